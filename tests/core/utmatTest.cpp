// SPDX-License-Identifier: MIT
#include "core/utmat.h"

#include "common/TestSupport.h"

#include <limits>
#include <vector>

namespace {

/// A rows x cols Single matrix whose cell (r, c) is 10 r + c, labelled "r<r>" and "c<c>".
void FillNumbered(tsmat& matrix, int rows, int cols)
{
    // The ASSERTs only end this helper, not the calling test, which then runs on with a partly
    // filled matrix.
    ASSERT_TRUE(matrix.SetSize(rows, cols));
    ASSERT_TRUE(matrix.RowLabels().SetSize(rows));
    ASSERT_TRUE(matrix.ColLabels().SetSize(cols));
    for (int r = 1; r <= rows; ++r) {
        matrix.RowLabels().SetItem(r, QStringLiteral("r%1").arg(r));
        for (int c = 1; c <= cols; ++c) {
            matrix.SetCell(r, c, static_cast<float>(10 * r + c));
        }
    }
    for (int c = 1; c <= cols; ++c) {
        matrix.ColLabels().SetItem(c, QStringLiteral("c%1").arg(c));
    }
}

} // namespace

TEST(tmat, OnlySingleMatricesSetTheirCountsOnAllocation)
{
    timat ints;
    // Integer and text matrices only reserve capacity on SetSize; their row and column counts stay
    // 0 until set.
    ASSERT_TRUE(ints.SetSize(3, 4));
    EXPECT_EQ(ints.Rows(), 0);
    EXPECT_EQ(ints.Cols(), 0);
    EXPECT_EQ(ints.RowCapacity(), 3);
    EXPECT_EQ(ints.ColCapacity(), 4);

    tstrmat texts;
    ASSERT_TRUE(texts.SetSize(2, 2));
    EXPECT_EQ(texts.Rows(), 0);

    tsmat singles;
    ASSERT_TRUE(singles.SetSize(3, 4));
    EXPECT_EQ(singles.Rows(), 3);
    EXPECT_EQ(singles.Cols(), 4);
    // Allocate raises the capacity to 5 x 5 but leaves the counts as they were, at 3 x 4.
    ASSERT_TRUE(singles.Allocate(5, 5, false));
    EXPECT_EQ(singles.Rows(), 3);
    EXPECT_EQ(singles.RowCapacity(), 5);
}

TEST(tmat, EnlargingKeepsOldCellsAndZeroesNewOnes)
{
    tsmat matrix;
    ASSERT_TRUE(matrix.SetSize(2, 2));
    matrix.SetCell(1, 1, 1);
    matrix.SetCell(1, 2, 2);
    matrix.SetCell(2, 1, 3);
    matrix.SetCell(2, 2, 4);
    // Growing from 2 x 2 to 3 x 3 keeps the old 2 x 2 block in the top-left corner and zeroes the
    // new cells.
    ASSERT_TRUE(matrix.SetSize(3, 3));
    const float expected[3][3] = {{1, 2, 0}, {3, 4, 0}, {0, 0, 0}};
    for (int r = 1; r <= 3; ++r) {
        for (int c = 1; c <= 3; ++c) {
            EXPECT_EQ(matrix.GetCell(r, c), expected[r - 1][c - 1]) << r << "," << c;
        }
    }
    // Shrinking keeps the overlap too, and growing rows only keeps every row.
    ASSERT_TRUE(matrix.SetSize(1, 2));
    EXPECT_EQ(matrix.GetCell(1, 2), 2);
    ASSERT_TRUE(matrix.SetSize(3, 2));
    EXPECT_EQ(matrix.GetCell(1, 1), 1);
    // The shrink to 1 x 2 dropped row 2, so after growing again that row reads 0, not its old 3.
    EXPECT_EQ(matrix.GetCell(2, 1), 0);

    tstrmat texts;
    ASSERT_TRUE(texts.SetSize(1, 1));
    texts.SetCell(1, 1, QStringLiteral("x"));
    ASSERT_TRUE(texts.SetSize(2, 3));
    EXPECT_EQ(texts.GetCell(1, 1), QStringLiteral("x"));
    EXPECT_TRUE(texts.GetCell(2, 3).isEmpty());
}

TEST(tmat, FillMissingWritesEachClassMissingValue)
{
    tsmat singles;
    ASSERT_TRUE(singles.SetSize(2, 2));
    singles.FillMissing();
    for (int r = 1; r <= 2; ++r) {
        for (int c = 1; c <= 2; ++c) {
            EXPECT_EQ(singles.GetCell(r, c), 1e38f);
            EXPECT_TRUE(singles.IsMissing(r, c));
            // 1e37 is the threshold the code reads as missing; the value stored is 1e38.
            EXPECT_GE(singles.GetFloat(r, c), 1e37);
        }
    }
    // The missing value has no integer.
    EXPECT_THROW(singles.GetInt(1, 1), EConvertError);

    tstrmat texts;
    ASSERT_TRUE(texts.SetSize(2, 2));
    // The counts are set by hand because SetSize left them at 0 for text cells.
    texts.SetRows(2);
    texts.SetCols(2);
    texts.FillMissing();
    EXPECT_EQ(texts.GetCell(2, 1), QStringLiteral("NA"));
    EXPECT_TRUE(texts.IsMissing(2, 1));

    timat ints;
    ASSERT_TRUE(ints.SetSize(2, 2));
    ints.SetRows(2);
    ints.SetCols(2);
    ints.SetCell(1, 1, 5);
    ints.FillMissing();
    // Integer cells have no missing value, so FillMissing writes 0, and 0 is not missing.
    EXPECT_EQ(ints.GetCell(1, 1), 0);
    EXPECT_FALSE(ints.IsMissing(1, 1));

    singles.FillZero();
    EXPECT_EQ(singles.GetCell(2, 2), 0.0f);
    EXPECT_FALSE(singles.IsMissing(2, 2));
}

TEST(tmat, AddFloatOrSetReplacesOnlyMissingCells)
{
    tsmat matrix;
    ASSERT_TRUE(matrix.SetSize(1, 2));
    matrix.FillMissing();
    matrix.SetCell(1, 2, 0.5f);
    // Cell (1,1) is missing and is replaced by 0.25; cell (1,2) holds 0.5 and gains 0.25 to give
    // 0.75. The variant 1 then makes it 1.75.
    matrix.AddFloatOrSet(1, 1, 0.25);
    matrix.AddFloatOrSet(1, 2, 0.25);
    EXPECT_EQ(matrix.GetCell(1, 1), 0.25f);
    EXPECT_EQ(matrix.GetCell(1, 2), 0.75f);
    matrix.AddVariantOrSet(1, 2, QVariant(1));
    EXPECT_EQ(matrix.GetCell(1, 2), 1.75f);

    timat ints;
    ASSERT_TRUE(ints.SetSize(1, 1));
    // A fresh Integer cell is 0 and not missing, so the first call adds 2. Adding 2.5 then gives
    // 4.5, which is stored as 4.
    ints.AddFloatOrSet(1, 1, 2);
    ints.AddFloat(1, 1, 2.5);
    EXPECT_EQ(ints.GetCell(1, 1), 4);
}

TEST(tmat, AssignCopiesShapeCellsAndLabels)
{
    tsmat source;
    FillNumbered(source, 3, 3);
    source.SetTitle(QStringLiteral("Aggregate Proximity Matrix"));
    tsmat copy;
    ASSERT_TRUE(copy.Assign(source));
    EXPECT_EQ(copy.Rows(), 3);
    EXPECT_EQ(copy.Cols(), 3);
    for (int r = 1; r <= 3; ++r) {
        EXPECT_EQ(copy.RowLabels().GetItem(r), source.RowLabels().GetItem(r));
        EXPECT_EQ(copy.ColLabels().GetItem(r), source.ColLabels().GetItem(r));
        for (int c = 1; c <= 3; ++c) {
            EXPECT_EQ(copy.GetCell(r, c), source.GetCell(r, c));
        }
    }
    // The copy is deep.
    source.SetCell(1, 1, -1);
    EXPECT_EQ(copy.GetCell(1, 1), 11);

    // Between classes the cells are converted.
    timat ints;
    // Assign converts Single cells to Integer, which works here because every cell holds a whole
    // number.
    ASSERT_TRUE(ints.Assign(copy));
    EXPECT_EQ(ints.Rows(), 3);
    EXPECT_EQ(ints.GetCell(3, 2), 32);
    tstrmat texts;
    ASSERT_TRUE(texts.Assign(ints));
    EXPECT_EQ(texts.GetCell(2, 3), QStringLiteral("23"));
    // The text "23" reads back as the number 23.
    EXPECT_EQ(texts.GetFloat(2, 3), 23.0);
    tsmat back;
    ASSERT_TRUE(back.Assign(ints));
    EXPECT_EQ(back.GetCell(3, 1), 31.0f);
    // A missing Single has no Integer form.
    copy.SetCell(2, 2, MissingSingle);
    // A single missing cell makes the whole Integer conversion throw EConvertError.
    EXPECT_THROW(ints.Assign(copy), EConvertError);
}

TEST(tmat, ApplySelectionKeepsPickedCellsAndLabels)
{
    // Given a 3 x 3 matrix with rows 3, 1 and column 2 selected
    tsmat matrix;
    FillNumbered(matrix, 3, 3);
    ASSERT_TRUE(matrix.SelectedRows().SetSize(2));
    matrix.SelectedRows().SetItem(1, 3);
    matrix.SelectedRows().SetItem(2, 1);
    ASSERT_TRUE(matrix.SelectedCols().SetSize(1));
    matrix.SelectedCols().SetItem(1, 2);
    // When the selection is applied
    ASSERT_TRUE(matrix.ApplySelection());
    // Then a 2 x 1 matrix holds old cells (1, 2) and (3, 2) with their labels, and no selection remains
    EXPECT_EQ(matrix.Rows(), 2);
    EXPECT_EQ(matrix.Cols(), 1);
    // Rows were picked as 3 then 1, yet row 1 of the result is old row 1: the rows come out in
    // ascending order.
    EXPECT_EQ(matrix.GetCell(1, 1), 12);
    EXPECT_EQ(matrix.GetCell(2, 1), 32);
    EXPECT_EQ(matrix.RowLabels().GetItem(1), QStringLiteral("r1"));
    EXPECT_EQ(matrix.RowLabels().GetItem(2), QStringLiteral("r3"));
    EXPECT_EQ(matrix.ColLabels().GetItem(1), QStringLiteral("c2"));
    EXPECT_EQ(matrix.SelectedRows().Count(), 0);
    EXPECT_EQ(matrix.SelectedCols().Count(), 0);
}

TEST(tmat, ApplySelectionMatchesAGatherCopy)
{
    // Against an independent gather of the original cells, including a row picked twice.
    struct Case
    {
        const char* name;
        std::vector<int> rows;
        std::vector<int> cols;
    };
    const Case cases[] = {
        {"ascending", {1, 2, 4}, {2, 3, 4}},
        {"unsorted", {4, 2}, {4, 1, 3}},
        {"all", {1, 2, 3, 4}, {1, 2, 3, 4}},
        {"row picked twice", {2, 2, 3}, {1, 4}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        tsmat matrix;
        FillNumbered(matrix, 4, 4);
        ASSERT_TRUE(matrix.SelectedRows().SetSize(static_cast<int>(c.rows.size())));
        ASSERT_TRUE(matrix.SelectedCols().SetSize(static_cast<int>(c.cols.size())));
        for (std::size_t k = 0; k < c.rows.size(); ++k) {
            matrix.SelectedRows().SetItem(static_cast<int>(k) + 1, c.rows[k]);
        }
        for (std::size_t k = 0; k < c.cols.size(); ++k) {
            matrix.SelectedCols().SetItem(static_cast<int>(k) + 1, c.cols[k]);
        }
        std::vector<int> rows = c.rows;
        std::vector<int> cols = c.cols;
        // The expected order is the picks sorted ascending with duplicates kept, so {2, 2, 3}
        // expects old row 2 twice.
        std::sort(rows.begin(), rows.end());
        std::sort(cols.begin(), cols.end());
        ASSERT_TRUE(matrix.ApplySelection());
        ASSERT_EQ(matrix.Rows(), static_cast<int>(rows.size()));
        ASSERT_EQ(matrix.Cols(), static_cast<int>(cols.size()));
        for (std::size_t i = 0; i < rows.size(); ++i) {
            EXPECT_EQ(matrix.RowLabels().GetItem(static_cast<int>(i) + 1),
                      QStringLiteral("r%1").arg(rows[i]));
            for (std::size_t j = 0; j < cols.size(); ++j) {
                EXPECT_EQ(matrix.GetCell(static_cast<int>(i) + 1, static_cast<int>(j) + 1),
                          static_cast<float>(10 * rows[i] + cols[j]));
            }
        }
    }
}

TEST(tmat, AssignIndexedTakesTheSelectedPart)
{
    tsmat source;
    FillNumbered(source, 3, 4);
    ASSERT_TRUE(source.SelectedRows().SetSize(2));
    source.SelectedRows().SetItem(1, 3);
    source.SelectedRows().SetItem(2, 1);
    // An empty column selection stands for all columns.
    tsmat part;
    ASSERT_TRUE(part.AssignIndexed(source));
    EXPECT_EQ(part.Rows(), 2);
    EXPECT_EQ(part.Cols(), 4);
    // Unlike ApplySelection, rows stay in pick order: old row 3 comes first (31) and old row 1
    // second (14 in column 4).
    EXPECT_EQ(part.GetCell(1, 1), 31);
    EXPECT_EQ(part.GetCell(2, 4), 14);
    EXPECT_EQ(part.RowLabels().GetItem(1), QStringLiteral("r3"));
    EXPECT_EQ(part.ColLabels().GetItem(4), QStringLiteral("c4"));
    // The source keeps its shape and selection.
    EXPECT_EQ(source.Rows(), 3);
    // AssignIndexed leaves the source's shape and selection unchanged.
    EXPECT_EQ(source.SelectedRows().Count(), 2);
}

TEST(tmat, PermuteMovesCellsButNotLabels)
{
    tsmat matrix;
    FillNumbered(matrix, 3, 2);
    tivec order;
    ASSERT_TRUE(order.SetSize(3));
    order.SetItem(1, 3);
    order.SetItem(2, 1);
    order.SetItem(3, 2);
    // New row k takes old row order[k]: with {3, 1, 2}, row 1 becomes 31, row 2 becomes 12 and row
    // 3 becomes 21. The labels stay where they were.
    ASSERT_TRUE(matrix.PermuteRows(order));
    EXPECT_EQ(matrix.GetCell(1, 1), 31);
    EXPECT_EQ(matrix.GetCell(2, 2), 12);
    EXPECT_EQ(matrix.GetCell(3, 1), 21);
    EXPECT_EQ(matrix.RowLabels().GetItem(1), QStringLiteral("r1"));

    tivec swapCols;
    ASSERT_TRUE(swapCols.SetSize(2));
    swapCols.SetItem(1, 2);
    swapCols.SetItem(2, 1);
    ASSERT_TRUE(matrix.PermuteCols(swapCols));
    // Row 1 held 31, 32 before the swap.
    EXPECT_EQ(matrix.GetCell(1, 1), 32);
    EXPECT_EQ(matrix.GetCell(1, 2), 31);
}

TEST(tmat, OrderIsTheSmallerCount)
{
    tsmat matrix;
    ASSERT_TRUE(matrix.SetSize(4, 2));
    EXPECT_EQ(matrix.Order(), 2);
}

TEST(tmat, AbsurdSizeFailsThroughAllocErrorAndLeavesNoCells)
{
    // Given an allocated matrix
    tsmat matrix;
    ASSERT_TRUE(matrix.SetSize(2, 2));
    EXPECT_EQ(AllocError, 0);
    // When asked for cells no machine holds
    EXPECT_FALSE(matrix.SetSize(2000000000, 2000000000));
    // Then the failure is reported and nothing half-built stays
    EXPECT_EQ(AllocError, 1);
    EXPECT_FALSE(matrix.IsAllocated());
    EXPECT_EQ(matrix.RowCapacity(), 0);
    EXPECT_EQ(matrix.ColCapacity(), 0);
    EXPECT_EQ(matrix.Rows(), 0);
    // And a copy into a failed matrix reports failure too
    timat ints;
    // A negative row count fails through the same AllocError flag.
    EXPECT_FALSE(ints.Allocate(-1, 3, true));
    EXPECT_EQ(AllocError, 1);
    ASSERT_TRUE(matrix.SetSize(1, 1));
    // A successful SetSize sets the flag back to 0. AssignShape, tested further on, does not.
    EXPECT_EQ(AllocError, 0);
}

TEST(tmat, TextCellsConvertOrRefuse)
{
    tstrmat texts;
    ASSERT_TRUE(texts.SetSize(1, 4));
    // The spaces around the number are accepted.
    texts.SetCell(1, 1, QStringLiteral(" 0.25 "));
    texts.SetCell(1, 2, QStringLiteral("1e400"));
    texts.SetCell(1, 3, QStringLiteral("abc"));
    texts.SetInt(1, 4, 7);
    EXPECT_EQ(texts.GetFloat(1, 1), 0.25);
    // A number beyond the double range reads as missing.
    EXPECT_EQ(texts.GetFloat(1, 2), 1e38);
    EXPECT_TRUE(texts.IsMissing(1, 2));
    // Text that is not a number throws instead of reading as 0.
    EXPECT_THROW(texts.GetFloat(1, 3), EConvertError);
    EXPECT_EQ(texts.GetInt(1, 4), 7);

    timat ints;
    ASSERT_TRUE(ints.SetSize(1, 2));
    // 2.5 is stored as 2, and the 1e38 (missing) in the next call is stored as that call's fourth
    // argument, -1.
    ints.SetFloat(1, 1, 2.5, 0);
    ints.SetFloat(1, 2, 1e38, -1);
    EXPECT_EQ(ints.GetCell(1, 1), 2);
    EXPECT_EQ(ints.GetCell(1, 2), -1);
}

TEST(tmat, ShapeCopiesReportTheirOwnOutcomeNotAStaleFlag)
{
    // Given a flag left set by an earlier failure elsewhere (a failed iteration, say)
    tsmat source;
    ASSERT_TRUE(source.SetSize(2, 3));
    AllocError = 1;
    // When a shape copy that allocates nothing succeeds
    tsmat target;
    // AssignShape allocates nothing here, so it reports its own success without touching
    // AllocError.
    EXPECT_TRUE(target.AssignShape(source));
    // Then it says so, and the earlier failure stays visible to whoever asks for it
    EXPECT_EQ(AllocError, 1);
    EXPECT_EQ(target.Rows(), 2);
    EXPECT_EQ(target.Cols(), 3);
    AllocError = 0;

    // Labels travel with the shape; an unlabelled source leaves the target's labels as they were.
    tsmat labelled;
    FillNumbered(labelled, 2, 3);
    ASSERT_TRUE(target.AssignShape(labelled));
    EXPECT_EQ(target.ColLabels().GetItem(3), QStringLiteral("c3"));
    // source has no labels, so the r2 left by the labelled copy stays.
    ASSERT_TRUE(target.AssignShape(source));
    EXPECT_EQ(target.RowLabels().GetItem(2), QStringLiteral("r2"));
}

TEST(tmat, CopyDataGrowsATooSmallTarget)
{
    tsmat source;
    FillNumbered(source, 3, 3);
    tsmat small;
    ASSERT_TRUE(small.SetSize(1, 2));
    small.SetCell(1, 1, -5);
    ASSERT_TRUE(small.CopyData(source));
    // Only lower bounds are checked: CopyData grows the capacity to at least 3 x 3 and may reserve
    // more.
    EXPECT_GE(small.RowCapacity(), 3);
    EXPECT_GE(small.ColCapacity(), 3);
    EXPECT_EQ(small.GetCell(3, 3), 33);
    // The old -5 at (1,1) is overwritten by the source's 11.
    EXPECT_EQ(small.GetCell(1, 1), 11);
}

TEST(tmat, ArithmeticOnCellsThatCannotHoldTheResult)
{
    // An Integer cell cannot take the missing value: a conversion error, never an undefined conversion.
    timat ints;
    ASSERT_TRUE(ints.SetSize(1, 1));
    ints.SetCell(1, 1, 3);
    EXPECT_THROW(ints.AddFloat(1, 1, 1e38), EConvertError);
    // The throw leaves the cell at its old 3.
    EXPECT_EQ(ints.GetCell(1, 1), 3);
    // NaN with 1e38 as the fourth argument throws as well.
    EXPECT_THROW(ints.SetFloat(1, 1, std::numeric_limits<double>::quiet_NaN(), 1e38), EConvertError);

    // Text cells take no arithmetic.
    tstrmat texts;
    ASSERT_TRUE(texts.SetSize(1, 1));
    texts.SetCell(1, 1, QStringLiteral("2"));
    texts.AddFloat(1, 1, 1);
    texts.AddFloatOrSet(1, 1, 1);
    texts.AddVariantOrSet(1, 1, QVariant(1));
    // Each of the three calls leaves the text "2" as it was.
    EXPECT_EQ(texts.GetCell(1, 1), QStringLiteral("2"));
}

TEST(tmat, FreeDataReleasesEverything)
{
    tsmat matrix;
    FillNumbered(matrix, 2, 2);
    matrix.FreeData();
    EXPECT_FALSE(matrix.IsAllocated());
    EXPECT_EQ(matrix.Rows(), 0);
    EXPECT_EQ(matrix.ColCapacity(), 0);
    EXPECT_EQ(matrix.DataRef(), nullptr);
    // Each class's element-type code is pinned, so any change to these numbers shows up as a
    // failure.
    EXPECT_EQ(tsmat().ElemType(), 7);
    EXPECT_EQ(timat().ElemType(), 17);
    EXPECT_EQ(tstrmat().ElemType(), 14);
}
