// SPDX-License-Identifier: MIT
#include "core/ui/uSectionPicker.h"

#include "platform/uDialogs.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QVBoxLayout>

// Builds one check box per spec, in the order given, with "All Sections" and OK/Cancel below them.
// ExecutePicker enables the boxes for the sections found (SetAvailable), runs the dialog modally
// and, on OK, reads the flags of the ticked boxes back (Chosen). All of these rely on m_specs and
// m_boxes matching index for index.
TSectionPicker::TSectionPicker(const QString& caption, std::span<const TSectionBoxSpec> boxes,
                               QWidget* parent)
    : QDialog(parent), m_specs(boxes.begin(), boxes.end())
{
    setWindowTitle(caption);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Select Sections to Read:"), this));
    for (const TSectionBoxSpec& spec : m_specs) {
        auto* box = new QCheckBox(QString::fromLatin1(spec.caption), this);
        box->setObjectName(QString::fromLatin1(spec.name));
        // A hidden box still takes part: "All Sections" can tick it and Chosen counts its flag.
        box->setVisible(spec.shown);
        layout->addWidget(box);
        m_boxes.push_back(box);
    }
    cbAll = new QCheckBox(QStringLiteral("All Sections"), this);
    cbAll->setObjectName(QStringLiteral("cbAll"));
    layout->addWidget(cbAll);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // clicked comes only from the user, not from setChecked, so SetAvailable calls cbAllClick
    // itself.
    connect(cbAll, &QCheckBox::clicked, this, [this]() { cbAllClick(); });
    // The boxes alone make a narrow dialog, whose title bar would cut the caption short.
    setMinimumWidth(CaptionFitWidth(caption));
}

int TSectionPicker::ExecutePicker(TSectionPicker& dialog, unsigned char& sections)
{
    dialog.SetAvailable(sections);
    const int result = TDialogs::ExecModal(dialog);
    // Cancel or closing the dialog leaves sections at 0.
    sections = result == mrOk ? dialog.Chosen() : 0;
    return result;
}

void TSectionPicker::SetAvailable(unsigned char sections)
{
    for (size_t index = 0; index < m_boxes.size(); ++index) {
        // A box is enabled when any bit of its flag is found: sections 0x05 enables the boxes of
        // 0x01 and 0x04.
        m_boxes[index]->setEnabled((sections & m_specs[index].flag) != 0);
    }
    cbAll->setChecked(true);
    cbAllClick();
}

void TSectionPicker::cbAllClick()
{
    for (QCheckBox* box : m_boxes) {
        // A disabled box is always unticked, so Chosen never holds a section that was not found.
        box->setChecked(box->isEnabled() && cbAll->isChecked());
    }
}

unsigned char TSectionPicker::Chosen() const
{
    unsigned char chosen = 0;
    for (size_t index = 0; index < m_boxes.size(); ++index) {
        if (m_boxes[index]->isChecked()) {
            chosen |= m_specs[index].flag;
        }
    }
    return chosen;
}

QCheckBox* TSectionPicker::Box(unsigned char flag) const
{
    for (size_t index = 0; index < m_boxes.size(); ++index) {
        // With duplicate flags, the first matching box is returned.
        if (flag == m_specs[index].flag) {
            return m_boxes[index];
        }
    }
    return nullptr;
}
