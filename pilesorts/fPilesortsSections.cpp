// SPDX-License-Identifier: MIT
#include "pilesorts/fPilesortsSections.h"

#include "platform/uDialogs.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QVBoxLayout>

namespace {

struct TSectionBox
{
    const char* name;
    const char* caption;
    bool shown;
};

constexpr TSectionBox SectionBoxes[6] = {{"cbTitle", "Title", true},
                                         {"cbItemVariables", "Item Variables", false},
                                         {"cbItemData", "Item Data", true},
                                         {"cbRespondentVariables", "Respondent Variables", false},
                                         {"cbRespondentData", "Respondent Data", true},
                                         {"cbPilesorts", "Pilesorts", true}};

} // namespace

TfrmPilesortsSections::TfrmPilesortsSections(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Pilesorts Sections"));
    setFixedSize(240, 193);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Select Sections to Read:"), this));
    for (size_t index = 0; index < m_boxes.size(); ++index) {
        m_boxes[index] = new QCheckBox(QString::fromLatin1(SectionBoxes[index].caption), this);
        m_boxes[index]->setObjectName(QString::fromLatin1(SectionBoxes[index].name));
        m_boxes[index]->setVisible(SectionBoxes[index].shown);
        layout->addWidget(m_boxes[index]);
    }
    cbAll = new QCheckBox(QStringLiteral("All Sections"), this);
    cbAll->setObjectName(QStringLiteral("cbAll"));
    layout->addWidget(cbAll);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(cbAll, &QCheckBox::clicked, this, [this]() { cbAllClick(); });
}

int TfrmPilesortsSections::Execute(unsigned char& sections)
{
    TfrmPilesortsSections dialog;
    dialog.SetAvailable(sections);
    const int result = TDialogs::ExecModal(dialog);
    sections = result == mrOk ? dialog.Chosen() : 0;
    return result;
}

void TfrmPilesortsSections::SetAvailable(unsigned char sections)
{
    for (size_t index = 0; index < m_boxes.size(); ++index) {
        m_boxes[index]->setEnabled((sections & (1u << index)) != 0);
    }
    cbAll->setChecked(true);
    cbAllClick();
}

void TfrmPilesortsSections::cbAllClick()
{
    for (QCheckBox* box : m_boxes) {
        box->setChecked(box->isEnabled() && cbAll->isChecked());
    }
}

unsigned char TfrmPilesortsSections::Chosen() const
{
    unsigned char chosen = 0;
    for (size_t index = 0; index < m_boxes.size(); ++index) {
        if (m_boxes[index]->isChecked()) {
            chosen |= static_cast<unsigned char>(1u << index);
        }
    }
    return chosen;
}

QCheckBox* TfrmPilesortsSections::Box(unsigned char flag) const
{
    for (size_t index = 0; index < m_boxes.size(); ++index) {
        if (flag == (1u << index)) {
            return m_boxes[index];
        }
    }
    return nullptr;
}
