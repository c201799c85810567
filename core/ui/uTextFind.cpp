// SPDX-License-Identifier: MIT
#include "core/ui/uTextFind.h"

#include "core/ui/uSourceEditor.h"
#include "platform/uDialogs.h"
#include "platform/uFindDialog.h"

#include <QScrollBar>
#include <QTextCursor>
#include <QTextDocument>

// The editor is fetched through m_editor at each use rather than stored, so a window that gives
// its text to the editor late is still searched in the right one.
TTextFind::TTextFind(std::function<TSourceEditor*()> editor, QWidget* dialogParent)
    : QObject(dialogParent), m_editor(std::move(editor)), m_dialogParent(dialogParent)
{
}

void TTextFind::Open()
{
    TSourceEditor* editor = m_editor();
    if (m_dialog == nullptr) {
        m_dialog = new TFindDialog(m_dialogParent);
        connect(m_dialog, &TFindDialog::Find, this, [this]() { FindNext(); });
        // The editor repaints the lines the dialog covered.
        connect(m_dialog, &TFindDialog::Closed, this, [this]() { m_editor()->viewport()->update(); });
    }
    const QString selected = editor->SelectedText();
    QTextCursor cursor = editor->textCursor();
    m_dialog->SetFindText(selected);
    m_lastFindText = selected;
    // With the caret at the start and no selection, the first Find Next searches from position 0
    // whether or not the find text is edited.
    cursor.movePosition(QTextCursor::Start);
    editor->setTextCursor(cursor);
    m_dialog->move(editor->mapToGlobal(QPoint(editor->width() / 2, 40)));
    // Cleared so that reaching the end without any match since opening adds the "not found" line.
    m_findFound = false;
    m_dialog->show();
    m_dialog->raise();
    m_dialog->activateWindow();
}

bool TTextFind::FindNext()
{
    TSourceEditor* editor = m_editor();
    const QString text = m_dialog->FindText();
    int start = 0;
    if (text != m_lastFindText) {
        m_lastFindText = text;
    } else {
        const QTextCursor current = editor->textCursor();
        // The same text searches on after the current match: a match selected at 10, three
        // characters long, searches from 13; without a selection it starts again at 0.
        start = current.hasSelection() ? current.selectionStart() + int(current.selectedText().size()) : 0;
    }
    QTextDocument::FindFlags flags;
    if (m_dialog->MatchCase()) {
        flags |= QTextDocument::FindCaseSensitively;
    }
    if (m_dialog->WholeWord()) {
        flags |= QTextDocument::FindWholeWords;
    }
    // An empty find text gives a null cursor and goes straight to the end-of-text message.
    const QTextCursor found = text.isEmpty() ? QTextCursor() : editor->Find(text, start, flags);
    if (!found.isNull()) {
        editor->setTextCursor(found);
        editor->ensureCursorVisible();
        m_findFound = true;
        m_dialog->activateWindow();
        return true;
    }
    QString message = QStringLiteral("End of the text.");
    if (!m_findFound) {
        message += QStringLiteral("\r\n\"%1\" not found.").arg(text);
    }
    TDialogs::MessageDlg(message, TMsgDlgType::Information);
    // After the message the caret and the scroll bar go back to the top, so the next press
    // searches from the start again.
    QTextCursor top = editor->textCursor();
    top.movePosition(QTextCursor::Start);
    editor->setTextCursor(top);
    editor->verticalScrollBar()->setValue(0);
    return false;
}
