// SPDX-License-Identifier: MIT
// What the display windows of both programs share: the blank-cell check of a tab being left, reading an
// attribute grid back, a grid's text as the clipboard carries it, showing a tab after the visible ones and
// printing plain text.
#pragma once

#include <QString>
#include <QStringList>

class QPrinter;
class QWidget;
class TPageControl;
class TStringAlignGrid;
class TSubjects;

/// The blank-cell check made before a grid tab is left. A grid of at most one row and one column (an empty
/// grid) passes. A blank data cell shows the information box `prefix` + " tab contains empty value(s). Check
/// attribute "<header>"." for its leftmost column and fails.
bool CheckGridTabForBlanks(TStringAlignGrid* grid, const QString& prefix);

/// Reads an attribute grid back into subjects: the variables are the headers of the columns from firstCol
/// on (the first column whose header is "enabled", any case, excluded), each row one TAB-joined line; then
/// the enabled flags (every row enabled without an enabled column). False for a grid without data rows or
/// columns; the blank-cell check is the caller's.
bool ReadAttributeGridInto(TStringAlignGrid* grid, int firstCol, TSubjects& subjects);

/// The whole grid, header row and label column included, one line per row with TAB-separated cells, taken
/// the way it always went: every cell selected and copied to the clipboard. The selection is cleared after.
QStringList WholeGridLines(TStringAlignGrid* grid);

/// Shows a tab after the last visible one (or where it is, when it is already shown) and makes it current,
/// without asking the tab bar. Hides it with visible false.
void ShowPage(TPageControl* tabs, QWidget* sheet, bool visible);

/// Prints the lines as plain text in "Courier New" 9 points as the print job docName.
void PrintPlainText(const QStringList& lines, QPrinter* printer, const QString& docName);
