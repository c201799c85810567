// SPDX-License-Identifier: MIT
// The size picker of a category.
#include "network/ui/fSize.h"

#include "network/uStylingRules.h"
#include "network/ui/uDialogParts.h"
#include "platform/uDialogs.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <algorithm>

// Builds a fixed 260 x 100 dialog with a size edit limited by the number key filter. OK is the
// default button.
TfrmSize::TfrmSize() : QDialog(nullptr)
{
    setWindowTitle(QStringLiteral("Size"));
    setFixedSize(260, 100);
    auto* label = new QLabel(QStringLiteral("Size (height) of node symbol in pixels:"), this);
    label->setGeometry(8, 8, 244, 16);
    edSize = new QLineEdit(this);
    edSize->setObjectName(QStringLiteral("edSize"));
    edSize->setGeometry(8, 28, 80, 22);
    InstallNumberKeyFilter(edSize);
    btnOK = new QPushButton(QStringLiteral("OK"), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnOK->setDefault(true);
    btnOK->setGeometry(92, 66, 75, 25);
    btnCancel = new QPushButton(QStringLiteral("Cancel"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    btnCancel->setAutoDefault(false);
    btnCancel->setGeometry(176, 66, 75, 25);
    // OK is routed through btnOKClick rather than straight to accept, so an entry out of range
    // keeps the dialog open.
    connect(btnOK, &QPushButton::clicked, this, [this]() { btnOKClick(); });
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

int TfrmSize::Execute(int& size)
{
    TfrmSize form;
    form.edSize->setText(QString::number(size));
    const int result = TDialogs::ExecModal(form);
    const std::optional<int> number = ReadInteger(form.edSize->text());
    // After OK, btnOKClick has already checked the range, so the clamp and the fallback only
    // change the value after Cancel. For example, typing 2000 and cancelling stores MaxNodeSize;
    // clearing the edit stores FallbackNodeSize.
    size = number ? std::clamp(*number, MinNodeSize, MaxNodeSize) : FallbackNodeSize;
    return result;
}

void TfrmSize::btnOKClick()
{
    const std::optional<int> number = ReadInteger(edSize->text());
    // An empty entry, text that is not a number, or a number outside MinNodeSize..MaxNodeSize is
    // refused without closing.
    if (!number || *number < MinNodeSize || *number > MaxNodeSize) {
        RefuseNumber(edSize, MinNodeSize, MaxNodeSize);
        return;
    }
    accept();
}

// The edit's text is selected after the message, so the next keystroke replaces the refused
// number.
void RefuseNumber(QLineEdit* edit, int low, int high)
{
    TDialogs::MessageDlg(IntegerRangeMessage(low, high), TMsgDlgType::Information, TMsgButtons::Ok);
    edit->setFocus();
    edit->selectAll();
}
