// SPDX-License-Identifier: MIT
#include "freelists/fFreelistsSections.h"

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
    unsigned char flag;
};

constexpr TSectionBox SectionBoxes[6] = {{"cbTitle", "Title", 1},
                                         {"cbItemVariables", "Item Variables", 2},
                                         {"cbItemData", "Item Data", 4},
                                         {"cbRespondentVariables", "Respondent Variables", 8},
                                         {"cbRespondentData", "Respondent Data", 16},
                                         {"cbFreelists", "Freelists", 64}};

} // namespace

TfrmFreelistsSections::TfrmFreelistsSections(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Freelists Sections"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Select Sections to Read:"), this));
    for (size_t index = 0; index < m_boxes.size(); ++index) {
        m_boxes[index] = new QCheckBox(QString::fromLatin1(SectionBoxes[index].caption), this);
        m_boxes[index]->setObjectName(QString::fromLatin1(SectionBoxes[index].name));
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

int TfrmFreelistsSections::Execute(unsigned char& sections)
{
    TfrmFreelistsSections dialog;
    dialog.SetAvailable(sections);
    const int result = TDialogs::ExecModal(dialog);
    sections = result == mrOk ? dialog.Chosen() : 0;
    return result;
}

void TfrmFreelistsSections::SetAvailable(unsigned char sections)
{
    for (size_t index = 0; index < m_boxes.size(); ++index) {
        m_boxes[index]->setEnabled((sections & SectionBoxes[index].flag) != 0);
    }
    cbAll->setChecked(true);
    cbAllClick();
}

void TfrmFreelistsSections::cbAllClick()
{
    for (QCheckBox* box : m_boxes) {
        box->setChecked(box->isEnabled() && cbAll->isChecked());
    }
}

unsigned char TfrmFreelistsSections::Chosen() const
{
    unsigned char chosen = 0;
    for (size_t index = 0; index < m_boxes.size(); ++index) {
        if (m_boxes[index]->isChecked()) {
            chosen |= SectionBoxes[index].flag;
        }
    }
    return chosen;
}

QCheckBox* TfrmFreelistsSections::Box(unsigned char flag) const
{
    for (size_t index = 0; index < m_boxes.size(); ++index) {
        if (flag == SectionBoxes[index].flag) {
            return m_boxes[index];
        }
    }
    return nullptr;
}
