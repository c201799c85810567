// SPDX-License-Identifier: MIT
#include "freelists/grUtils_F.h"

#include "core/uFreelistsStats.h"
#include "platform/uDialogs.h"
#include "platform/uStringAlignGrid.h"

#include <algorithm>
#include <numeric>
#include <vector>

void SelectGridColumn(TStringAlignGrid* grid, int col)
{
    // Row 0 is taken as the header; the selection needs at least one row below it.
    if (grid && grid->RowCount() > 1) {
        grid->SetSelection({col, 1, col, grid->RowCount() - 1});
    }
}

void ShowGridColumnTop(TStringAlignGrid* grid, int col)
{
    if (!grid || col > grid->ColCount() - 1 || grid->RowCount() <= 1) {
        return;
    }
    // Only the single cell in row 1 is selected before the view scrolls to the top.
    grid->SetSelection({col, 1, col, 1});
    grid->scrollToTop();
}

namespace {

/// The rows first..last in their sorted order by one column, each cell read as a number or a text once.
std::vector<int> SortedRows(const TStringAlignGrid* grid, int first, int last, int col, bool ascending)
{
    // Each cell is turned into a key once, so the sort does not read it again on every comparison.
    std::vector<TReportCellKey> keys;
    keys.reserve(size_t(last - first + 1));
    for (int row = first; row <= last; ++row) {
        keys.push_back(ReportCellKey(grid->Cell(col, row)));
    }
    // order holds positions relative to first and is shifted to grid rows below. Example: first 1,
    // cells 5, 2, 9 ascending give 1, 0, 2, then rows 2, 1, 3.
    std::vector<int> order(keys.size());
    std::iota(order.begin(), order.end(), 0);
    // The stable sort keeps rows whose keys compare equal in their old order.
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        const int compared = CompareReportKeys(keys[size_t(a)], keys[size_t(b)]);
        return ascending ? compared < 0 : compared > 0;
    });
    for (int& row : order) {
        row += first;
    }
    return order;
}

} // namespace

bool SortGridBySelectedColumn(TStringAlignGrid* grid, bool ascending)
{
    // With two rows or fewer there is at most one data row, so nothing is sorted.
    if (!grid || grid->RowCount() <= 2) {
        return false;
    }
    const TGridRect selection = grid->Selection();
    // A negative edge means no column is selected.
    if (selection.Left < 0 || selection.Right < 0) {
        return false;
    }
    if (selection.Right != selection.Left) {
        TDialogs::MessageDlg(QStringLiteral("Please select single column to sort."),
                             TMsgDlgType::Information);
        return false;
    }
    const bool wasEnabled = grid->isEnabled();
    // The grid is enabled while its rows are reordered, then put back as it was.
    grid->setEnabled(true);
    // Sorting starts at the first non-fixed row, not at row 1.
    const int first = grid->FixedRows();
    grid->OrderRows(first, SortedRows(grid, first, grid->RowCount() - 1, selection.Left, ascending));
    grid->setEnabled(wasEnabled);
    return true;
}

void SortGridRows(TStringAlignGrid* grid, int first, int last, int col, bool ascending)
{
    // A range that leaves the grid or has fewer than two rows is ignored; col is not checked.
    if (!grid || first < 0 || last >= grid->RowCount() || last <= first) {
        return;
    }
    grid->OrderRows(first, SortedRows(grid, first, last, col, ascending));
}
