// SPDX-License-Identifier: MIT
#include "platform/uFindDialog.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

// Find Next starts disabled and then follows the text box: it is enabled only while the text is
// non-empty. It is also the default button, so pressing Enter in the text box presses it.
TFindDialog::TFindDialog(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FindDialog1"));
    setWindowTitle(QStringLiteral("Find"));
    // Modeless, so the owning window stays usable between presses of Find Next.
    setModal(false);
    auto* label = new QLabel(QStringLiteral("Fi&nd what:"), this);
    m_text = new QLineEdit(this);
    m_text->setObjectName(QStringLiteral("edFindText"));
    m_text->setMinimumWidth(200);
    // The ampersand in the label makes Alt+N move focus to the text box.
    label->setBuddy(m_text);
    m_wholeWord = new QCheckBox(QStringLiteral("Match &whole word only"), this);
    m_matchCase = new QCheckBox(QStringLiteral("Match &case"), this);
    m_findNext = new QPushButton(QStringLiteral("&Find Next"), this);
    m_findNext->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);

    auto* layout = new QGridLayout(this);
    layout->addWidget(label, 0, 0);
    layout->addWidget(m_text, 0, 1);
    layout->addWidget(m_wholeWord, 1, 0, 1, 2);
    layout->addWidget(m_matchCase, 2, 0, 1, 2);
    auto* buttons = new QVBoxLayout;
    buttons->addWidget(m_findNext);
    buttons->addWidget(cancel);
    buttons->addStretch(1);
    layout->addLayout(buttons, 0, 2, 3, 1);

    connect(m_text, &QLineEdit::textChanged, this,
            [this](const QString& text) { m_findNext->setEnabled(!text.isEmpty()); });
    // The box starts empty and emits no textChanged for that, so the button is disabled here
    // explicitly.
    m_findNext->setEnabled(false);
    connect(m_findNext, &QPushButton::clicked, this, &TFindDialog::Find);
    // reject ends the dialog through done, so Cancel also emits Closed.
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

QString TFindDialog::FindText() const
{
    return m_text->text();
}

void TFindDialog::SetFindText(const QString& text)
{
    m_text->setText(text);
    // The button state is set here too, so it matches the new text whether or not textChanged
    // fires.
    m_findNext->setEnabled(!text.isEmpty());
}

bool TFindDialog::MatchCase() const
{
    return m_matchCase->isChecked();
}

void TFindDialog::SetMatchCase(bool value)
{
    m_matchCase->setChecked(value);
}

bool TFindDialog::WholeWord() const
{
    return m_wholeWord->isChecked();
}

void TFindDialog::SetWholeWord(bool value)
{
    m_wholeWord->setChecked(value);
}

void TFindDialog::done(int result)
{
    QDialog::done(result);
    // Cancel, Escape and the window's close button all end the dialog through done, so Closed
    // follows each of them, after the dialog is hidden.
    emit Closed();
}
