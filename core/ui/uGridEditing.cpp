// SPDX-License-Identifier: MIT
#include "core/ui/uGridEditing.h"

#include "core/uStrings6.h"
#include "core/ui/grUtils.h"
#include "platform/uDialogs.h"
#include "platform/uStringAlignGrid.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QScrollBar>

#include <algorithm>

void PasteIntoGrid(TStringAlignGrid* grid, int cols, int rows)
{
    if (!grid || cols < 1 || rows < 1) {
        return;
    }
    const TGridRect selection = grid->Selection();
    // The top-left cell must lie below row 0 and right of column 0. A block that would overflow
    // the grid is dropped without a message, so callers wanting one must check first, as
    // PasteClipboardIntoSelection does.
    if (selection.Left <= 0 || selection.Top <= 0) {
        return;
    }
    if (selection.Left + cols > grid->ColCount() || selection.Top + rows > grid->RowCount()) {
        return;
    }
    // For example, a selection at (2,3) with 4 columns and 2 rows gives the block (2,3)-(5,4). The
    // selection is widened to this block before the paste.
    const TGridRect block{selection.Left, selection.Top, selection.Left + cols - 1, selection.Top + rows - 1};
    grid->SetSelection(block);
    grid->PasteFromClipboard(block, GridSeparator);
}

bool PasteClipboardIntoSelection(TStringAlignGrid* grid, int firstCol,
                                 const std::function<void()>& beforeChange)
{
    const TGridRect selection = grid->Selection();
    // firstCol lets a caller keep pasting out of its leading columns.
    if (selection.Left < firstCol || selection.Top < 1) {
        TDialogs::MessageDlg(QStringLiteral("Select paste area or single cell first."),
                             TMsgDlgType::Information);
        return false;
    }
    int rows = 0;
    int cols = 0;
    // The block size is measured from the clipboard text itself, not from the selection.
    ClipboardTableSize(QGuiApplication::clipboard()->text(), rows, cols);
    if (selection.Left + cols > grid->ColCount() || selection.Top + rows > grid->RowCount()) {
        TDialogs::MessageDlg(
            QStringLiteral(
                "The information cannot be pasted because the paste area exceedes size of the grid."),
            TMsgDlgType::Information);
        return false;
    }
    // beforeChange runs only after both checks pass, that is, only when the paste will go ahead.
    if (beforeChange) {
        beforeChange();
    }
    PasteIntoGrid(grid, cols, rows);
    return true;
}

bool ClearSelectedCells(TStringAlignGrid* grid)
{
    // Nothing is cleared unless Editing() is true and no cell editor is open (EditorMode() false).
    if (!grid->Editing() || grid->EditorMode()) {
        return false;
    }
    const TGridRect selection = grid->Selection();
    if (selection.Left < 0 || selection.Top < 0 || selection.Right < 0 || selection.Bottom < 0) {
        return false;
    }
    // Fixed rows are never cleared. If the selection lies entirely in them, nothing is cleared,
    // yet the result is still true.
    const int top = std::max(selection.Top, grid->FixedRows());
    if (top <= selection.Bottom && selection.Left <= selection.Right) {
        grid->ClearCells({selection.Left, top, selection.Right, selection.Bottom});
    }
    return true;
}

bool AskNewColumnHeader(QString& header)
{
    // Cancelling the box or entering an empty header gives false.
    header.clear();
    return TDialogs::InputQuery(QStringLiteral("Add Column (new Attribute)"),
                                QStringLiteral("Enter column header (Attribute name):"), header) &&
           !header.isEmpty();
}

void ShowNewColumn(TStringAlignGrid* grid, int col, const QString& header)
{
    // The whole column, header included, is cleared first, then the header is written. The first
    // data cell is selected if there is one, and the view scrolls to the top and to the far right.
    grid->ClearCells({col, 0, col, grid->RowCount() - 1});
    grid->SetCell(col, 0, header);
    if (grid->RowCount() > 1) {
        grid->SetSelection({col, 1, col, 1});
    }
    grid->verticalScrollBar()->setValue(0);
    grid->horizontalScrollBar()->setValue(grid->horizontalScrollBar()->maximum());
}

void DeleteColumnsButEnabled(TStringAlignGrid* grid, int first, int last)
{
    // Walking from last to first keeps the indices of columns not yet visited valid after a
    // deletion. A column headed "enabled", in any case, is kept.
    for (int col = last; col >= first; --col) {
        if (grid->Cell(col, 0).compare(QStringLiteral("enabled"), Qt::CaseInsensitive) != 0) {
            grid->DeleteColumn(col);
        }
    }
}
