// SPDX-License-Identifier: MIT
// The labeling dialog of a map.
#include "network/ui/fLabeling.h"

#include "network/uStylingRules.h"
#include "platform/uDialogs.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>

TfrmLabeling::TfrmLabeling(const TSubjects& subjects) : QDialog(nullptr)
{
    setWindowTitle(QStringLiteral("Labels"));
    setFixedSize(332, 120);
    auto* attributeLabel = new QLabel(QStringLiteral("Attribute:"), this);
    attributeLabel->setGeometry(8, 8, 225, 16);
    cbAttributes = new QComboBox(this);
    cbAttributes->setObjectName(QStringLiteral("cbAttributes"));
    cbAttributes->setEditable(false);
    cbAttributes->setGeometry(8, 24, 225, 22);
    lbInfo = new QLabel(QStringLiteral("Click OK to use selected attribute values as labels."), this);
    lbInfo->setObjectName(QStringLiteral("lbInfo"));
    lbInfo->setWordWrap(true);
    lbInfo->setGeometry(8, 56, 225, 48);
    btnOK = new QPushButton(QStringLiteral("OK"), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnOK->setDefault(true);
    btnOK->setGeometry(249, 8, 75, 25);
    btnCancel = new QPushButton(QStringLiteral("Cancel"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    btnCancel->setAutoDefault(false);
    btnCancel->setGeometry(249, 40, 75, 25);

    cbAttributes->addItems(StylingAttributes(subjects));
    if (cbAttributes->count() > 0) {
        cbAttributes->setCurrentIndex(0);
        lbInfo->setText(LabelingInfoText(cbAttributes->currentText()));
    }
    connect(cbAttributes, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (index >= 0) {
            lbInfo->setText(LabelingInfoText(cbAttributes->currentText()));
        }
    });
    connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

int TfrmLabeling::Execute(const TSubjects& subjects, QString& attribute)
{
    TfrmLabeling form(subjects);
    const int incoming = form.cbAttributes->findText(attribute, Qt::MatchFixedString);
    if (incoming >= 0) {
        form.cbAttributes->setCurrentIndex(incoming);
    }
    const int result = TDialogs::ExecModal(form);
    if (result == mrOk) {
        attribute = form.cbAttributes->currentIndex() < 0 ? QString() : form.cbAttributes->currentText();
    }
    return result;
}

void TfrmLabeling::ChooseAttribute(const QString& name)
{
    cbAttributes->setCurrentIndex(cbAttributes->findText(name, Qt::MatchFixedString));
}
