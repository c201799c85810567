// SPDX-License-Identifier: MIT
// The attribute clustering dialog.
#include "network/ui/fClustering.h"

#include "network/uStylingRules.h"
#include "network/ui/uDialogParts.h"
#include "platform/uDialogs.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>

TfrmClustering::TfrmClustering(const TSubjects& subjects) : QDialog(nullptr)
{
    setWindowTitle(QStringLiteral("Clusters"));
    setFixedSize(332, 120);
    cbAttributes = AddAttributeBox(this);
    lbInfo = new QLabel(this);
    lbInfo->setObjectName(QStringLiteral("lbInfo"));
    lbInfo->setWordWrap(true);
    lbInfo->setGeometry(8, 56, 225, 48);
    AddOkCancel(this, btnOK, btnCancel, false);

    // Adding the first item already makes index 0 current before the signal is connected, so the
    // info line is set by hand for "All attributes".
    cbAttributes->addItem(AllAttributes);
    cbAttributes->addItems(ClusteringAttributes(subjects));
    cbAttributes->setCurrentIndex(0);
    lbInfo->setText(ClusteringInfoText(AllAttributes));
    connect(cbAttributes, &QComboBox::currentIndexChanged, this, [this](int index) {
        // Index -1 follows a ChooseAttribute whose name matched no item; the info line is then
        // emptied.
        lbInfo->setText(index < 0 ? QString() : ClusteringInfoText(cbAttributes->currentText()));
    });
}

int TfrmClustering::Execute(const TSubjects& subjects, QString& attribute)
{
    TfrmClustering form(subjects);
    const int result = TDialogs::ExecModal(form);
    // The attribute is read whatever the result, so after Cancel it holds the item shown when the
    // dialog closed.
    attribute = form.cbAttributes->currentIndex() < 0 ? QString() : form.cbAttributes->currentText();
    return result;
}

void TfrmClustering::ChooseAttribute(const QString& name)
{
    // MatchFixedString compares without case; a name that matches nothing sets index -1 and leaves
    // no item chosen.
    cbAttributes->setCurrentIndex(cbAttributes->findText(name, Qt::MatchFixedString));
}
