// SPDX-License-Identifier: MIT
// Clearing, selecting and copying the string grids of the display windows.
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
