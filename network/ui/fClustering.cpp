// SPDX-License-Identifier: MIT
// The attribute clustering dialog.
#include "network/ui/fClustering.h"

#include "network/uStylingRules.h"
#include "platform/uDialogs.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>

TfrmClustering::TfrmClustering(const TSubjects& subjects) : QDialog(nullptr)
{
    setWindowTitle(QStringLiteral("Clusters"));
    setFixedSize(332, 120);
    auto* attributeLabel = new QLabel(QStringLiteral("Attribute:"), this);
    attributeLabel->setGeometry(8, 8, 225, 16);
    cbAttributes = new QComboBox(this);
    cbAttributes->setObjectName(QStringLiteral("cbAttributes"));
    cbAttributes->setEditable(false);
    cbAttributes->setGeometry(8, 24, 225, 22);
    lbInfo = new QLabel(this);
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

    cbAttributes->addItem(AllAttributes);
    cbAttributes->addItems(ClusteringAttributes(subjects));
    cbAttributes->setCurrentIndex(0);
    lbInfo->setText(ClusteringInfoText(AllAttributes));
    connect(cbAttributes, &QComboBox::currentIndexChanged, this, [this](int index) {
        lbInfo->setText(index < 0 ? QString() : ClusteringInfoText(cbAttributes->currentText()));
    });
    connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

int TfrmClustering::Execute(const TSubjects& subjects, QString& attribute)
{
    TfrmClustering form(subjects);
    const int result = TDialogs::ExecModal(form);
    attribute = form.cbAttributes->currentIndex() < 0 ? QString() : form.cbAttributes->currentText();
    return result;
}

void TfrmClustering::ChooseAttribute(const QString& name)
{
    cbAttributes->setCurrentIndex(cbAttributes->findText(name, Qt::MatchFixedString));
}
