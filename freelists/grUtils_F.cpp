// SPDX-License-Identifier: MIT
#include "freelists/grUtils_F.h"

#include "core/uFreelistsStats.h"
#include "platform/uDialogs.h"
#include "platform/uStringAlignGrid.h"

#include <QColor>

#include <algorithm>
#include <numeric>
#include <vector>

void SelectGridColumn(TStringAlignGrid* grid, int col)
{
    if (grid && grid->RowCount() > 1) {
        grid->SetSelection({col, 1, col, grid->RowCount() - 1});
    }
}

void ShowGridColumnTop(TStringAlignGrid* grid, int col)
{
    if (!grid || col > grid->ColCount() - 1 || grid->RowCount() <= 1) {
        return;
    }
    grid->SetSelection({col, 1, col, 1});
    grid->scrollToTop();
}

bool SortGridBySelectedColumn(TStringAlignGrid* grid, bool ascending)
{
    if (!grid || grid->RowCount() <= 2) {
        return false;
    }
    const TGridRect selection = grid->Selection();
    if (selection.Left < 0 || selection.Right < 0) {
        return false;
    }
    if (selection.Right != selection.Left) {
        TDialogs::MessageDlg(QStringLiteral("Please select single column to sort."),
                             TMsgDlgType::Information);
        return false;
    }
    const bool wasEnabled = grid->isEnabled();
    grid->setEnabled(true);
    grid->SortByColumn(selection.Left, ascending, CompareReportCells);
    grid->setEnabled(wasEnabled);
    return true;
}

void SortGridRows(TStringAlignGrid* grid, int first, int last, int col, bool ascending)
{
    if (!grid || first < 0 || last >= grid->RowCount() || last <= first) {
        return;
    }
    const int cols = grid->ColCount();
    struct TCell
    {
        QString Text;
        QColor Colour;
    };
    std::vector<std::vector<TCell>> rows;
    rows.reserve(last - first + 1);
    for (int row = first; row <= last; ++row) {
        std::vector<TCell> cells;
        cells.reserve(cols);
        for (int c = 0; c < cols; ++c) {
            cells.push_back({grid->Cell(c, row), grid->CellFontColor(c, row)});
        }
        rows.push_back(std::move(cells));
    }
    std::vector<int> order(rows.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        const int compared = CompareReportCells(rows[a][col].Text, rows[b][col].Text);
        return ascending ? compared < 0 : compared > 0;
    });
    for (int index = 0; index < int(order.size()); ++index) {
        const std::vector<TCell>& cells = rows[order[index]];
        for (int c = 0; c < cols; ++c) {
            grid->SetCell(c, first + index, cells[c].Text);
            grid->SetCellFontColor(c, first + index, cells[c].Colour);
        }
    }
}
