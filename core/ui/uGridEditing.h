// SPDX-License-Identifier: MIT
// Editing the cells of a display window's grid: pasting the clipboard, clearing the selection, adding and
// deleting attribute columns.
#pragma once

#include <QString>

#include <functional>

class TStringAlignGrid;

/// Pastes the clipboard's table of rows x cols into the selection, which must start in a data cell and leave
/// room for the whole block: the grid never grows, and otherwise nothing happens.
void PasteIntoGrid(TStringAlignGrid* grid, int cols, int rows);

/// Pastes the clipboard's TAB-separated table into the grid at its selection. The selection must start at
/// or right of firstCol and below the header row, and the table must fit inside the grid; otherwise an
/// information box says why and nothing changes. beforeChange runs just before the cells change (the data
/// changed flag and the undo snapshot). False when nothing was pasted.
bool PasteClipboardIntoSelection(TStringAlignGrid* grid, int firstCol,
                                 const std::function<void()>& beforeChange);

/// The Delete key on an editable grid outside its cell editor: empties the selected cells below the header
/// row. False (nothing done) without a selection or when the grid is not being edited that way.
bool ClearSelectedCells(TStringAlignGrid* grid);

/// Asks the name of a new attribute column ("Add Column (new Attribute)"); false when cancelled or empty.
bool AskNewColumnHeader(QString& header);

/// Fills the newly added last column col of the grid: every cell emptied, the header set, its first data
/// cell selected and the column scrolled into view from the top.
void ShowNewColumn(TStringAlignGrid* grid, int col, const QString& header);

/// Deletes the columns first to last (right to left), keeping every column whose header is "enabled" (any
/// case).
void DeleteColumnsButEnabled(TStringAlignGrid* grid, int first, int last);
