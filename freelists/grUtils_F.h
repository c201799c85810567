// SPDX-License-Identifier: MIT
// Grid routines of the free-list window: selecting a column, showing its top and sorting by it.
#pragma once

class TStringAlignGrid;

/// When the grid has rows, selects column col from row 1 to the last row.
void SelectGridColumn(TStringAlignGrid* grid, int col);
/// When col is a column and the grid has more than one row: selects the cell (col, 1) and scrolls to the top.
void ShowGridColumnTop(TStringAlignGrid* grid, int col);
/// Sorts the non-fixed rows by the selected column. False with at most two rows or no selection; several
/// columns selected give "Please select single column to sort." and false. Cells that both read as numbers
/// compare by value, other texts by their characters; equal cells keep their order.
bool SortGridBySelectedColumn(TStringAlignGrid* grid, bool ascending);
/// Sorts rows first..last (inclusive) by one column as SortGridBySelectedColumn compares; texts and looks
/// of the cells move with their rows.
void SortGridRows(TStringAlignGrid* grid, int first, int last, int col, bool ascending);
