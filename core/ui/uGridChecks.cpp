// SPDX-License-Identifier: MIT
#include "core/ui/uGridChecks.h"

#include "core/uStrings6.h"
#include "platform/uDialogs.h"
#include "platform/uStringAlignGrid.h"

#include <algorithm>

bool CheckNoEmptyCells(TStringAlignGrid* grid, int& col)
{
    col = -1;
    if (!grid) {
        return false;
    }
    // Fixed columns and rows are skipped, with negative counts taken as zero. The outer loop runs
    // over columns, so the first blank found lies in the leftmost such column.
    for (int column = std::max(grid->FixedCols(), 0); column < grid->ColCount(); ++column) {
        for (int row = std::max(grid->FixedRows(), 0); row < grid->RowCount(); ++row) {
            // A cell that is empty after TrimBlanks counts as blank.
            if (TrimBlanks(grid->Cell(column, row)).isEmpty()) {
                col = column;
                return false;
            }
        }
    }
    return true;
}

bool CheckGridTabForBlanks(TStringAlignGrid* grid, const QString& prefix)
{
    // A grid of at most one row and one column passes without being scanned.
    if (!grid || (grid->RowCount() <= 1 && grid->ColCount() <= 1)) {
        return true;
    }
    int col = -1;
    if (CheckNoEmptyCells(grid, col)) {
        return true;
    }
    // The offending column is named by its header cell in row 0.
    TDialogs::MessageDlg(prefix + QStringLiteral(" tab contains empty value(s). Check attribute \"") +
                             grid->Cell(col, 0) + QStringLiteral("\"."),
                         TMsgDlgType::Information);
    return false;
}
