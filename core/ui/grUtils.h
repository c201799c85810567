// SPDX-License-Identifier: MIT
// Clearing, selecting, copying, pasting and checking the string grids of the display windows.
#pragma once

#include <QChar>

class TStringAlignGrid;

/// The separator of the cells of a row copied from or pasted into a grid.
inline constexpr QChar GridSeparator = u'\t';

/// One column and one row, no fixed ones, an empty cell: what the display windows call an empty grid.
void ClearGrid(TStringAlignGrid* grid);
void SetGridSelection(TStringAlignGrid* grid, int left, int top, int right, int bottom);
/// Selects every cell, from (0, 0) with includeFixed, else from the first data cell.
void SelectAllCells(TStringAlignGrid* grid, bool includeFixed);
/// Clears the selection unless the cell editor is open.
void DeselectGridIfNotEditing(TStringAlignGrid* grid);
/// Copies the selection to the clipboard, TAB-separated. When the selection covers every cell from the
/// corner (fromCorner) or from the first data cell, the whole grid goes, header row and label column
/// included; otherwise the selected block alone.
void CopyGridCells(TStringAlignGrid* grid, bool fromCorner);
/// Pastes the clipboard's table of rows x cols into the selection, which must start in a data cell and leave
/// room for the whole block: the grid never grows, and otherwise nothing happens.
void PasteIntoGrid(TStringAlignGrid* grid, int cols, int rows);
/// True when no data cell is blank; otherwise false with col := the leftmost column holding a blank cell
/// (searched column by column, top to bottom). col is -1 with a true result and for a missing grid.
bool CheckNoEmptyCells(TStringAlignGrid* grid, int& col);
