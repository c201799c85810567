// SPDX-License-Identifier: MIT
// Find in the Text Data of a display window: the modeless find dialog and the search it drives.
#pragma once

#include <QObject>
#include <QString>

#include <functional>

class QWidget;
class TFindDialog;
class TSourceEditor;

/// \brief Find in a display window's Text Data editor, in its lines as typed. Open places the modeless find
/// dialog over the editor with the selected text; each "Find Next" searches down from the top for a new text,
/// or after the current match for the same text, honouring Match case and Whole word. At the end of the text
/// an information box says so (adding that the text was not found when nothing was found since the dialog
/// opened) and the caret goes back to the start.
class TTextFind : public QObject
{
public:
    /// editor hands out the editor to search (a window may give its text to the editor late); the dialog is
    /// created on first use with dialogParent as its parent.
    TTextFind(std::function<TSourceEditor*()> editor, QWidget* dialogParent);

    /// Opens the dialog (modeless) with the editor's selected text, the caret at the start.
    void Open();
    /// One press of "Find Next"; true when a match is selected.
    bool FindNext();
    /// The dialog, or null before the first Open.
    TFindDialog* Dialog() const { return m_dialog; }

private:
    std::function<TSourceEditor*()> m_editor;
    QWidget* m_dialogParent = nullptr;
    TFindDialog* m_dialog = nullptr;
    QString m_lastFindText;
    bool m_findFound = false;
};
