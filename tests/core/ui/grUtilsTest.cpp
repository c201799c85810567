// SPDX-License-Identifier: MIT
#include "core/ui/grUtils.h"
#include "core/ui/uGridChecks.h"
#include "core/ui/uGridEditing.h"

#include "platform/uStringAlignGrid.h"

#include "common/TestSupport.h"

#include <QClipboard>
#include <QGuiApplication>

namespace {

/// An attribute-like grid: header row, label column, cols x rows cells in all; data cells "c,r".
std::unique_ptr<TStringAlignGrid> MakeGrid(int cols, int rows, int fixed = 1)
{
    auto grid = std::make_unique<TStringAlignGrid>();
    grid->SetColCount(cols);
    grid->SetRowCount(rows);
    grid->SetFixedCols(fixed);
    grid->SetFixedRows(fixed);
    for (int col = 0; col < cols; ++col) {
        for (int row = 0; row < rows; ++row) {
            grid->SetCell(col, row,
                          row == 0 ? QStringLiteral("H%1").arg(col)
                                   : QStringLiteral("%1,%2").arg(col).arg(row));
        }
    }
    return grid;
}

QString Clipboard()
{
    return QGuiApplication::clipboard()->text();
}

} // namespace

// Every grid function is handed a null grid, and the test only needs each call to return without
// touching anything.
TEST(grUtils, MissingGridIsHarmless)
{
    // The 7 is a value no result uses, so reading -1 afterwards proves that CheckNoEmptyCells
    // wrote its output even for a null grid.
    int col = 7;
    ClearGrid(nullptr);
    SelectAllCells(nullptr, true);
    CopyGridCells(nullptr, false);
    PasteIntoGrid(nullptr, 1, 1);
    EXPECT_FALSE(CheckNoEmptyCells(nullptr, col));
    EXPECT_EQ(col, -1);
}

TEST(grUtils, ClearGridLeavesOneEmptyCellWithoutFixedOnes)
{
    // The grid starts with one fixed row, one fixed column and twenty filled cells, so the test
    // would notice any leftover size, fixed count or text.
    auto grid = MakeGrid(4, 5);
    // After clearing, the grid is 1 by 1 with no fixed rows or columns, and its one cell holds a
    // null string.
    ClearGrid(grid.get());
    EXPECT_EQ(grid->ColCount(), 1);
    EXPECT_EQ(grid->RowCount(), 1);
    EXPECT_EQ(grid->FixedCols(), 0);
    EXPECT_EQ(grid->FixedRows(), 0);
    EXPECT_EQ(grid->Cell(0, 0), QString());
}

TEST(grUtils, SelectAllStartsAtTheFirstDataCellOrTheCorner)
{
    auto grid = MakeGrid(4, 5);
    // With false the selection starts at the first data cell (1, 1). The far corner is always
    // (ColCount - 1, RowCount - 1), which is (3, 4) here.
    SelectAllCells(grid.get(), false);
    EXPECT_EQ(grid->Selection(), (TGridRect{1, 1, 3, 4}));
    // With true the selection starts at the corner cell (0, 0), so the header row and label column
    // are included.
    SelectAllCells(grid.get(), true);
    EXPECT_EQ(grid->Selection(), (TGridRect{0, 0, 3, 4}));
    DeselectGridIfNotEditing(grid.get());
    EXPECT_EQ(grid->Selection(), TGridRect{});
}

TEST(grUtils, CopyTakesTheHeadersOnlyWhenEveryDataCellIsSelected)
{
    auto grid = MakeGrid(3, 3);
    SelectAllCells(grid.get(), false);
    CopyGridCells(grid.get(), false);
    // The selection from (1, 1) to (2, 2) covers every data cell of the 3 by 3 grid. The header
    // row H0 to H2, corner included, comes first. The label column also comes along as 0,1 and
    // 0,2. Cells are joined by TAB and each row ends with CR LF.
    EXPECT_EQ(Clipboard(), QStringLiteral("H0\tH1\tH2\r\n0,1\t1,1\t2,1\r\n0,2\t1,2\t2,2\r\n"));

    // This selection covers only row 1 and leaves out row 2, so only the two selected cells are
    // copied and no headers.
    SetGridSelection(grid.get(), 1, 1, 2, 1); // one row short
    CopyGridCells(grid.get(), false);
    EXPECT_EQ(Clipboard(), QStringLiteral("1,1\t2,1\r\n"));

    SelectAllCells(grid.get(), false);
    CopyGridCells(grid.get(), true); // from the corner, a selection from (1, 1) is only a block
    // The block is columns 1 to 2 by rows 1 to 2, with no header row and no label column.
    EXPECT_EQ(Clipboard(), QStringLiteral("1,1\t2,1\r\n1,2\t2,2\r\n"));
}

TEST(grUtils, PasteMustStartInADataCellAndFitTheGrid)
{
    struct Case
    {
        const char* name;
        TGridRect selection;
        bool pasted;
    };
    // In the 4 by 5 grid the data rows are 1 to 4 and the data columns are 1 to 3. A 2 by 2 block
    // at row 4 would need a row 5, so it does not fit. At row 3 it covers rows 3 and 4, so it
    // fits. At column 3 it would need a column 4, so it does not fit. The selection {-1, -1, -1,
    // -1} means nothing is selected.
    const Case cases[] = {
        {"selection in the header row", {1, 0, 1, 0}, false},
        {"selection in the label column", {0, 2, 0, 2}, false},
        {"no selection", {-1, -1, -1, -1}, false},
        {"at the last data row", {1, 4, 1, 4}, false},
        {"one row above the last", {1, 3, 1, 3}, true},
        {"past the last column", {3, 1, 3, 1}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto grid = MakeGrid(4, 5);
        // The clipboard holds two rows of two cells, in the same TAB and CR LF form that
        // CopyGridCells writes.
        QGuiApplication::clipboard()->setText(QStringLiteral("a\tb\r\nc\td\r\n"));
        grid->SetSelection(c.selection);
        // A snapshot taken before the paste. A refused paste must give back exactly this text.
        const QString before = grid->CopyText({-1, -1, -1, -1}, u'\t');
        PasteIntoGrid(grid.get(), 2, 2);
        if (c.pasted) {
            EXPECT_EQ(grid->CopyText({1, 3, 2, 4}, u'\t'), QStringLiteral("a\tb\r\nc\td\r\n"));
            EXPECT_EQ(grid->Selection(), (TGridRect{1, 3, 2, 4}));
            // A paste that fits leaves the grid at 5 rows. The block is selected after it goes in.
            EXPECT_EQ(grid->RowCount(), 5);
        } else {
            EXPECT_EQ(grid->CopyText({-1, -1, -1, -1}, u'\t'), before);
        }
    }
}

TEST(grUtils, CheckNoEmptyCellsFindsTheLeftmostBlankColumn)
{
    struct Case
    {
        const char* name;
        int fixed;
        std::vector<std::tuple<int, int, const char*>> cells; // col, row, text
        bool ok;
        int col;
    };
    // TAB, space and no-break space alone all count as blank, while "0" does not. Column 2 at row
    // 4 is reported ahead of column 3 at row 1 because the leftmost column wins, whatever the row.
    // A header cell or label cell left blank is not checked while it is fixed.
    const Case cases[] = {
        {"no blank", 1, {}, true, -1},
        {"a single TAB is blank", 1, {{2, 3, "\t"}}, false, 2},
        {"a single blank is blank", 1, {{3, 1, " "}}, false, 3},
        {"a no-break space is blank", 1, {{1, 2, "\u00a0"}}, false, 1},
        {"zero is not blank", 1, {{1, 2, "0"}}, true, -1},
        {"leftmost column wins over an upper cell", 1, {{3, 1, ""}, {2, 4, ""}}, false, 2},
        {"header cells are not examined", 1, {{2, 0, ""}, {0, 2, ""}}, true, -1},
        {"without fixed cells row 0 and column 0 count", 0, {{0, 0, ""}}, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // With fixed set to 0, row 0 and column 0 become data cells and are checked like the
        // others.
        auto grid = MakeGrid(4, 5, c.fixed);
        for (const auto& [col, row, text] : c.cells) {
            grid->SetCell(col, row, QString::fromUtf8(text));
        }
        // No case expects 99, so every case shows that the function always writes col: -1 when the
        // grid passes, otherwise the blank column.
        int col = 99;
        EXPECT_EQ(CheckNoEmptyCells(grid.get(), col), c.ok);
        EXPECT_EQ(col, c.col);
    }
}
