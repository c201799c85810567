// SPDX-License-Identifier: MIT
// What the display windows of both programs share: the blank-cell check of a tab being left, reading an
// attribute grid back, a grid's text as the clipboard carries it, showing a tab after the visible ones and
// printing plain text.
#pragma once

#include "core/uResult.h"

#include <QString>
#include <QStringList>

#include <functional>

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

/// The bytes before, then the text WholeGridLines takes, each row ended by CR LF, as UTF-8: made from the
/// cells directly, rows at the same time, without reading the clipboard back. As on the clipboard route, the
/// grid's text is left on the clipboard and the grid without a selection.
QByteArray WholeGridBytes(TStringAlignGrid* grid, const QByteArray& before = {});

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

/// The Delete key on an editable grid outside its cell editor: empties the selected cells below the header
/// row. False (nothing done) without a selection or when the grid is not being edited that way.
bool ClearSelectedCells(TStringAlignGrid* grid);

/// The mouse on a grid of a display window: the wheel does not scroll the grid while it has no selection,
/// and a press of another button than the right one outside every cell ends the selection unless the cell
/// editor is open. The right button is left to the popup menu.
void InstallGridMouseRules(TStringAlignGrid* grid);

/// Pastes the clipboard's TAB-separated table into the grid at its selection. The selection must start at
/// or right of firstCol and below the header row, and the table must fit inside the grid; otherwise an
/// information box says why and nothing changes. beforeChange runs just before the cells change (the data
/// changed flag and the undo snapshot). False when nothing was pasted.
bool PasteClipboardIntoSelection(TStringAlignGrid* grid, int firstCol,
                                 const std::function<void()>& beforeChange);

/// Asks the name of a new attribute column ("Add Column (new Attribute)"); false when cancelled or empty.
bool AskNewColumnHeader(QString& header);

/// Fills the newly added last column col of the grid: every cell emptied, the header set, its first data
/// cell selected and the column scrolled into view from the top.
void ShowNewColumn(TStringAlignGrid* grid, int col, const QString& header);

/// Deletes the columns first to last (right to left), keeping every column whose header is "enabled" (any
/// case).
void DeleteColumnsButEnabled(TStringAlignGrid* grid, int first, int last);

/// Hands the grid, headers included, to the spreadsheet program: the information box noGridMessage without a
/// grid, and "Can't export more than 256 columns to Excel.\r\nColumn count in current <what>:  N." for a grid
/// too wide, both giving false. The grid's selection is kept. True when the export was handed over.
bool ExportGridToExcel(TStringAlignGrid* grid, const QString& noGridMessage, const QString& what);
