// SPDX-License-Identifier: MIT
// The desktop's modeless "Find" dialog: a text, match case and whole word, searching down only.
#pragma once

#include <QDialog>

class QCheckBox;
class QLineEdit;
class QPushButton;

/// \brief A modeless find dialog. It only asks: each press of "Find Next" emits Find, and the window that
/// owns the text does the searching. Closing it emits Closed.
class TFindDialog : public QDialog
{
    Q_OBJECT
public:
    explicit TFindDialog(QWidget* parent = nullptr);

    QString FindText() const;
    void SetFindText(const QString& text);
    bool MatchCase() const;
    void SetMatchCase(bool value);
    bool WholeWord() const;
    void SetWholeWord(bool value);
    /// The "Find Next" button, as a user presses it.
    QPushButton* FindNextButton() const { return m_findNext; }

signals:
    void Find();
    void Closed();

protected:
    void done(int result) override;

private:
    QLineEdit* m_text = nullptr;
    QCheckBox* m_matchCase = nullptr;
    QCheckBox* m_wholeWord = nullptr;
    QPushButton* m_findNext = nullptr;
};
