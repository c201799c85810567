// SPDX-License-Identifier: MIT
// The labeling dialog of a map.
#include "network/ui/fLabeling.h"

#include "network/uStylingRules.h"
#include "network/ui/uDialogParts.h"
#include "platform/uDialogs.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>

// Builds a fixed 332 x 120 dialog and fills the attribute box from StylingAttributes; the
// information line follows whichever attribute is chosen.
TfrmLabeling::TfrmLabeling(const TSubjects& subjects) : QDialog(nullptr)
{
    setWindowTitle(QStringLiteral("Labels"));
    setFixedSize(332, 120);
    cbAttributes = AddAttributeBox(this);
    lbInfo = new QLabel(QStringLiteral("Click OK to use selected attribute values as labels."), this);
    lbInfo->setObjectName(QStringLiteral("lbInfo"));
    lbInfo->setWordWrap(true);
    lbInfo->setGeometry(8, 56, 225, 48);
    AddOkCancel(this, btnOK, btnCancel, false);

    cbAttributes->addItems(StylingAttributes(subjects));
    // With no attributes the box stays empty and the information line keeps its general wording.
    if (cbAttributes->count() > 0) {
        cbAttributes->setCurrentIndex(0);
        lbInfo->setText(LabelingInfoText(cbAttributes->currentText()));
    }
    connect(cbAttributes, &QComboBox::currentIndexChanged, this, [this](int index) {
        // An index of -1 comes when the choice is cleared, and then the line keeps its last text.
        if (index >= 0) {
            lbInfo->setText(LabelingInfoText(cbAttributes->currentText()));
        }
    });
}

int TfrmLabeling::Execute(const TSubjects& subjects, QString& attribute)
{
    TfrmLabeling form(subjects);
    // Qt::MatchFixedString matches without regard to case, so "id" finds "ID"; when nothing
    // matches, the first item stays chosen.
    const int incoming = form.cbAttributes->findText(attribute, Qt::MatchFixedString);
    if (incoming >= 0) {
        form.cbAttributes->setCurrentIndex(incoming);
    }
    const int result = TDialogs::ExecModal(form);
    if (result == mrOk) {
        // An empty box gives an empty attribute on OK.
        attribute = form.cbAttributes->currentIndex() < 0 ? QString() : form.cbAttributes->currentText();
    }
    return result;
}

void TfrmLabeling::ChooseAttribute(const QString& name)
{
    // An unknown name makes findText return -1, which leaves no item chosen.
    cbAttributes->setCurrentIndex(cbAttributes->findText(name, Qt::MatchFixedString));
}
