// SPDX-License-Identifier: MIT
#include "core/ui/grUtils.h"

#include "platform/uStringAlignGrid.h"

#include <algorithm>

void ClearGrid(TStringAlignGrid* grid)
{
    // A null grid is ignored, as in each helper of this file.
    if (!grid) {
        return;
    }
    grid->SetCellSource(nullptr); // lets go of the data the grid showed
    grid->SetColCount(0);
    grid->SetRowCount(0);
    grid->SetCell(0, 0, QString());
}

void SetGridSelection(TStringAlignGrid* grid, int left, int top, int right, int bottom)
{
    if (grid) {
        grid->SetSelection({left, top, right, bottom});
    }
}

void SelectAllCells(TStringAlignGrid* grid, bool includeFixed)
{
    // An empty grid has no cell to select, and fixed counts below zero count as zero. Example: a 5
    // x 4 grid with one fixed column and row and includeFixed false selects (1, 1) to (4, 3).
    if (!grid || grid->ColCount() < 1 || grid->RowCount() < 1) {
        return;
    }
    const int left = includeFixed ? 0 : std::max(grid->FixedCols(), 0);
    const int top = includeFixed ? 0 : std::max(grid->FixedRows(), 0);
    grid->SetSelection({left, top, grid->ColCount() - 1, grid->RowCount() - 1});
}

void DeselectGridIfNotEditing(TStringAlignGrid* grid)
{
    if (grid && !grid->EditorMode()) {
        grid->SetSelection({-1, -1, -1, -1});
    }
}

void CopyGridCells(TStringAlignGrid* grid, bool fromCorner)
{
    if (!grid) {
        return;
    }
    const TGridRect selection = grid->Selection();
    const int firstCol = fromCorner ? 0 : grid->FixedCols();
    const int firstRow = fromCorner ? 0 : grid->FixedRows();
    // Example: in a 5 x 4 grid with one fixed column and row and fromCorner false, the selection
    // (1, 1, 4, 3) counts as the whole grid, while (1, 1, 4, 2) copies that block alone.
    const bool wholeGrid = selection.Left == firstCol && selection.Top == firstRow &&
                           selection.Right == grid->ColCount() - 1 &&
                           selection.Bottom == grid->RowCount() - 1;
    // The all -1 rectangle is what asks CopyToClipboard for the whole grid, fixed cells included.
    grid->CopyToClipboard(wholeGrid ? TGridRect{-1, -1, -1, -1} : selection, GridSeparator);
}
