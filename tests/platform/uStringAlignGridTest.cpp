// SPDX-License-Identifier: MIT
#include "platform/uStringAlignGrid.h"

#include "common/TestSupport.h"

#include <QApplication>
#include <QClipboard>
#include <QHeaderView>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>

namespace {

/// A grid of cols x rows with one fixed row and column; cell (c, r) holds "c,r".
std::unique_ptr<TStringAlignGrid> MakeGrid(int cols, int rows)
{
    auto grid = std::make_unique<TStringAlignGrid>();
    grid->SetColCount(cols);
    grid->SetRowCount(rows);
    grid->SetFixedCols(1);
    grid->SetFixedRows(1);
    for (int col = 0; col < cols; ++col) {
        for (int row = 0; row < rows; ++row) {
            grid->SetCell(col, row, QStringLiteral("%1,%2").arg(col).arg(row));
        }
    }
    return grid;
}

} // namespace

TEST(TStringAlignGrid, CountsNeverFallBelowOneAndFixedCountsFollow)
{
    auto grid = MakeGrid(3, 3);
    grid->SetColCount(0);
    grid->SetRowCount(0);
    EXPECT_EQ(grid->ColCount(), 1);
    EXPECT_EQ(grid->RowCount(), 1);
    EXPECT_EQ(grid->FixedCols(), 0);
    EXPECT_EQ(grid->FixedRows(), 0);
    EXPECT_EQ(grid->Cell(0, 0), QStringLiteral("0,0"));
}

TEST(TStringAlignGrid, FixedRowAndColumnAreCellsShownAsHeaders)
{
    auto grid = MakeGrid(3, 4);
    EXPECT_TRUE(grid->IsFixedCell(0, 2));
    EXPECT_TRUE(grid->IsFixedCell(2, 0));
    EXPECT_FALSE(grid->IsFixedCell(1, 1));
    EXPECT_EQ(grid->horizontalHeaderItem(2)->text(), QStringLiteral("2,0"));
    EXPECT_EQ(grid->verticalHeaderItem(3)->text(), QStringLiteral("0,3"));
    grid->SetCell(1, 0, QStringLiteral("ID"));
    EXPECT_EQ(grid->horizontalHeaderItem(1)->text(), QStringLiteral("ID")) << "headers follow their cells";

    grid->SetFixedRows(0);
    EXPECT_FALSE(grid->isRowHidden(0)) << "without a fixed row, row 0 is an ordinary row";
    EXPECT_EQ(grid->Cell(1, 0), QStringLiteral("ID"));
}

TEST(TStringAlignGrid, CopyTextEndsEveryLineWithCrLfAndReadsNegativeBoundsAsTheEdges)
{
    auto grid = MakeGrid(3, 3);
    EXPECT_EQ(grid->CopyText({-1, -1, -1, -1}, u'\t'),
              QStringLiteral("0,0\t1,0\t2,0\r\n0,1\t1,1\t2,1\r\n0,2\t1,2\t2,2\r\n"));
    EXPECT_EQ(grid->CopyText({1, 1, 1, 2}, u'\t'), QStringLiteral("1,1\r\n1,2\r\n"));
    EXPECT_EQ(grid->CopyText({2, 2, 0, 0}, u';'), QStringLiteral("2,2\r\n"))
        << "right/bottom below left/top: to the end";
}

TEST(TStringAlignGrid, PasteFillsTheRangeButNeverFixedOrLockedCellsAndNeverGrows)
{
    auto grid = MakeGrid(3, 3);
    grid->SetCellEditable(2, 2, false);
    grid->PasteText(QStringLiteral("a\tb\tc\r\nd\te\tf\r\ng\th\ti\r\n"), {0, 1, -1, -1}, u'\t');
    EXPECT_EQ(grid->Cell(0, 1), QStringLiteral("0,1")) << "fixed column untouched";
    EXPECT_EQ(grid->Cell(1, 1), QStringLiteral("b"));
    EXPECT_EQ(grid->Cell(2, 1), QStringLiteral("c"));
    EXPECT_EQ(grid->Cell(1, 2), QStringLiteral("e"));
    EXPECT_EQ(grid->Cell(2, 2), QStringLiteral("2,2")) << "locked cell untouched";
    EXPECT_EQ(grid->RowCount(), 3);
    EXPECT_EQ(grid->ColCount(), 3);

    grid->SetCellEditable(2, 2, true);
    grid->PasteText(QStringLiteral("x\ty\r\n"), {1, 2, 1, 2}, u'\t');
    EXPECT_EQ(grid->Cell(1, 2), QStringLiteral("x"));
    EXPECT_EQ(grid->Cell(2, 2), QStringLiteral("2,2")) << "the range's right edge stops the paste";
}

TEST(TStringAlignGrid, SelectionRectangleRoundTripsAndMinusOneClearsIt)
{
    auto grid = MakeGrid(4, 4);
    grid->SetSelection({1, 2, 3, 3});
    EXPECT_EQ(grid->Selection(), (TGridRect{1, 2, 3, 3}));
    grid->SetSelection({0, 0, 3, 3});
    EXPECT_EQ(grid->Selection(), (TGridRect{0, 0, 3, 3})) << "fixed cells can be selected from code";
    grid->SetSelection({-1, -1, -1, -1});
    EXPECT_EQ(grid->Selection(), TGridRect{});
}

TEST(TStringAlignGrid, EditorWalksDownThenRightAndWrapsToTheFirstCell)
{
    auto grid = MakeGrid(3, 3);
    grid->SetEditing(true);
    grid->SetAutoEditNextCell(true);
    QSignalSpy beforeEdit(grid.get(), &TStringAlignGrid::BeforeEdit);
    grid->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(grid.get()));
    grid->setFocus();
    grid->setCurrentCell(1, 1);

    const auto typeAndEnter = [&](const QString& text) {
        auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
        ASSERT_NE(editor, nullptr) << "the editor is open";
        editor->selectAll();
        QTest::keyClicks(editor, text);
        QTest::keyClick(editor, Qt::Key_Return);
        QCoreApplication::processEvents(); // the delegate commits on Return through a queued call
    };
    QTest::keyClick(grid.get(), Qt::Key_Return); // opens the editor on (1, 1)
    ASSERT_TRUE(grid->EditorMode());
    typeAndEnter(QStringLiteral("a"));
    EXPECT_EQ(grid->currentRow(), 2);
    EXPECT_EQ(grid->currentColumn(), 1);
    typeAndEnter(QStringLiteral("b"));
    EXPECT_EQ(grid->currentRow(), 1) << "after the last row: top of the next column";
    EXPECT_EQ(grid->currentColumn(), 2);
    typeAndEnter(QStringLiteral("c"));
    typeAndEnter(QStringLiteral("d"));
    EXPECT_EQ(grid->currentRow(), 1) << "after the last cell: the first cell";
    EXPECT_EQ(grid->currentColumn(), 1);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);

    EXPECT_EQ(grid->CopyText({1, 1, 2, 2}, u'\t'), QStringLiteral("a\tc\r\nb\td\r\n"));
    EXPECT_EQ(beforeEdit.count(), 5) << "each cell opened once, the last one cancelled";
}

TEST(TStringAlignGrid, FixedAndLockedCellsNeverOpenTheEditor)
{
    auto grid = MakeGrid(3, 3);
    grid->SetEditing(true);
    grid->SetCellEditable(2, 2, false);
    QSignalSpy beforeEdit(grid.get(), &TStringAlignGrid::BeforeEdit);
    grid->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(grid.get()));
    for (auto [col, row] : {std::pair{2, 2}, std::pair{0, 2}}) {
        grid->setCurrentCell(row, col);
        grid->editItem(grid->item(row, col));
        EXPECT_FALSE(grid->EditorMode());
    }
    EXPECT_EQ(beforeEdit.count(), 0);
}

TEST(TStringAlignGrid, SortKeepsFixedRowAndEqualTextsInOrder)
{
    auto grid = MakeGrid(3, 5);
    const QStringList keys = {QStringLiteral("b"), QStringLiteral("a"), QStringLiteral("b"),
                              QStringLiteral("c")};
    for (int row = 1; row <= 4; ++row) {
        grid->SetCell(1, row, keys.at(row - 1));
    }
    grid->SortByColumn(1, true);
    EXPECT_EQ(grid->CopyText({0, 0, 1, 4}, u' '),
              QStringLiteral("0,0 1,0\r\n0,2 a\r\n0,1 b\r\n0,3 b\r\n0,4 c\r\n"));
    EXPECT_EQ(grid->verticalHeaderItem(1)->text(), QStringLiteral("0,2"))
        << "row headers move with their rows";

    grid->SortByColumn(1, false, [](const QString& a, const QString& b) { return QString::compare(a, b); });
    EXPECT_EQ(grid->CopyText({0, 1, 1, 4}, u' '), QStringLiteral("0,4 c\r\n0,1 b\r\n0,3 b\r\n0,2 a\r\n"));
}

TEST(TStringAlignGrid, HeaderClicksNameTheirColumnOrRow)
{
    auto grid = MakeGrid(4, 4);
    QSignalSpy columns(grid.get(), &TStringAlignGrid::ColumnHeaderClicked);
    QSignalSpy rows(grid.get(), &TStringAlignGrid::RowHeaderClicked);
    grid->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(grid.get()));
    QHeaderView* top = grid->horizontalHeader();
    QTest::mouseClick(top->viewport(), Qt::LeftButton, {},
                      QPoint(top->sectionViewportPosition(2) + 5, top->height() / 2));
    QHeaderView* side = grid->verticalHeader();
    QTest::mouseClick(side->viewport(), Qt::LeftButton, {},
                      QPoint(side->width() / 2, side->sectionViewportPosition(3) + 5));
    ASSERT_EQ(columns.count(), 1);
    EXPECT_EQ(columns.at(0).at(0).toInt(), 2);
    ASSERT_EQ(rows.count(), 1);
    EXPECT_EQ(rows.at(0).at(0).toInt(), 3);
}

TEST(TStringAlignGrid, DeleteColumnShiftsCellsAndKeepsTheLastColumn)
{
    auto grid = MakeGrid(3, 2);
    grid->DeleteColumn(1);
    EXPECT_EQ(grid->CopyText({-1, -1, -1, -1}, u'\t'), QStringLiteral("0,0\t2,0\r\n0,1\t2,1\r\n"));
    EXPECT_EQ(grid->horizontalHeaderItem(1)->text(), QStringLiteral("2,0"));
    grid->DeleteColumn(1);
    grid->DeleteColumn(0);
    EXPECT_EQ(grid->ColCount(), 1);
}

TEST(TStringAlignGrid, ClipboardCarriesTheCopiedRange)
{
    auto grid = MakeGrid(2, 2);
    grid->CopyToClipboard({-1, -1, -1, -1}, u'\t');
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("0,0\t1,0\r\n0,1\t1,1\r\n"));
    QGuiApplication::clipboard()->setText(QStringLiteral("z\r\n"));
    grid->PasteFromClipboard({1, 1, 1, 1}, u'\t');
    EXPECT_EQ(grid->Cell(1, 1), QStringLiteral("z"));
}
