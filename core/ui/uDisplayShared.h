// SPDX-License-Identifier: MIT
// What the display windows of both programs share: showing a tab after the visible ones, printing plain text
// and the Text Data editor. The grids' helpers are in uGridText, uGridChecks, uGridEditing, uGridMouse and
// uGridExport.
#pragma once

#include "core/uResult.h"

#include <QString>
#include <QStringList>

class QKeyEvent;
class QPlainTextEdit;
class QPrinter;
class QWidget;
class TPageControl;

/// Shows a tab after the last visible one (or where it is, when it is already shown) and makes it current,
/// without asking the tab bar. Hides it with visible false.
void ShowPage(TPageControl* tabs, QWidget* sheet, bool visible);

/// Prints the lines as plain text in "Courier New" 9 points as the print job docName.
void PrintPlainText(const QStringList& lines, QPrinter* printer, const QString& docName);

/// Writes the lines to fileName (toFile, CR LF line ends, the whole file replaced at once) or prints them as
/// plain text as the print job docName. A failure for an empty file name or a missing printer, or when
/// writing fails (with the system's reason).
TStatus SaveOrPrintLines(const QStringList& lines, bool toFile, const QString& fileName, QPrinter* printer,
                         const QString& docName);

/// The keys that make the first edit of a run of typing in the Text Data: backspace, space, the cursor and
/// editing block, digits, letters, the function keys and every key that types a character.
bool IsSourceEditingKey(const QKeyEvent* event);

/// Readies a Text Data editor for lines of any length: no shaping of its monospaced text; a line longer
/// than LongLineLength keeps its glyphs once laid out, and while there is one the editor wraps its lines at
/// its edge, so that drawing (a scroll, the caret) touches only the rows in view.
void PrepareSourceEditor(QPlainTextEdit* editor);
constexpr int LongLineLength = 4096;
/// Puts a whole new text into a Text Data editor prepared so, its wrap set for the text first: a long line
/// is laid out once, wrapped, and not first in one piece.
void SetSourceEditorText(QPlainTextEdit* editor, const QString& text);
