// SPDX-License-Identifier: MIT
// The respondent picker.
#include "network/ui/fSelectResp.h"

#include "platform/uDialogs.h"

#include <QLabel>
#include <QListWidget>
#include <QPushButton>

// Neither button is the default or auto-default, so pressing Return does not trigger OK through
// the dialog's default-button handling.
TfrmSelectResp::TfrmSelectResp() : QDialog(nullptr)
{
    setWindowTitle(QStringLiteral("Respondents"));
    setFixedSize(250, 246);
    auto* label = new QLabel(QStringLiteral("Select Respondent:"), this);
    label->setGeometry(8, 8, 234, 16);
    ListBox1 = new QListWidget(this);
    ListBox1->setObjectName(QStringLiteral("ListBox1"));
    ListBox1->setGeometry(8, 26, 234, 180);
    btnOK = new QPushButton(QStringLiteral("OK"), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnOK->setAutoDefault(false);
    btnOK->setDefault(false);
    btnOK->setGeometry(86, 213, 75, 25);
    btnCancel = new QPushButton(QStringLiteral("Cancel"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    btnCancel->setAutoDefault(false);
    btnCancel->setGeometry(167, 213, 75, 25);
    connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

int TfrmSelectResp::Execute(const QStringList& texts, QString& chosen)
{
    // Cleared first, so Cancel, an empty list or no selection all leave chosen empty.
    chosen.clear();
    TfrmSelectResp form;
    form.ListBox1->addItems(texts);
    // An empty list gets no current row, so currentItem() stays null and the OK test below fails.
    if (form.ListBox1->count() > 0) {
        form.ListBox1->setCurrentRow(0);
    }
    const int result = TDialogs::ExecModal(form);
    // A current item can exist without being selected (for instance after the user deselects it),
    // so OK then still returns mrOk with chosen empty.
    if (result == mrOk && form.ListBox1->currentItem() != nullptr &&
        form.ListBox1->currentItem()->isSelected()) {
        chosen = form.ListBox1->currentItem()->text();
    }
    return result;
}
