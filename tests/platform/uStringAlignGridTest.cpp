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
    // Row and column counts are set before the fixed counts, so the grid already has a row and
    // column for them.
    auto grid = std::make_unique<TStringAlignGrid>();
    grid->SetColCount(cols);
    grid->SetRowCount(rows);
    grid->SetFixedCols(1);
    grid->SetFixedRows(1);
    // Every cell, fixed ones included, gets its "col,row" text, so a moved or misplaced cell shows
    // which one it is.
    for (int col = 0; col < cols; ++col) {
        for (int row = 0; row < rows; ++row) {
            grid->SetCell(col, row, QStringLiteral("%1,%2").arg(col).arg(row));
        }
    }
    return grid;
}

/// The text the grid's header shows for a section, as the user sees it.
QString HeaderText(const TStringAlignGrid& grid, Qt::Orientation orientation, int section)
{
    // Header text comes from the model's headerData, the same source the header views draw from.
    return grid.model()->headerData(section, orientation, Qt::DisplayRole).toString();
}

} // namespace

TEST(TStringAlignGrid, CountsNeverFallBelowOneAndFixedCountsFollow)
{
    auto grid = MakeGrid(3, 3);
    // Zero is raised to one cell in each direction. With one row and one column left, the fixed
    // counts drop to 0, and cell (0,0) keeps its text.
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
    // A cell is fixed when it lies in the fixed column 0 or the fixed row 0.
    EXPECT_TRUE(grid->IsFixedCell(0, 2));
    EXPECT_TRUE(grid->IsFixedCell(2, 0));
    EXPECT_FALSE(grid->IsFixedCell(1, 1));
    // Horizontal section 2 shows cell (2,0), and vertical section 3 shows cell (0,3).
    EXPECT_EQ(HeaderText(*grid, Qt::Horizontal, 2), QStringLiteral("2,0"));
    EXPECT_EQ(HeaderText(*grid, Qt::Vertical, 3), QStringLiteral("0,3"));
    EXPECT_TRUE(grid->isRowHidden(0)) << "the fixed row is drawn by the header";
    EXPECT_TRUE(grid->isColumnHidden(0));
    // Writing a fixed cell updates the header that shows it.
    grid->SetCell(1, 0, QStringLiteral("ID"));
    EXPECT_EQ(HeaderText(*grid, Qt::Horizontal, 1), QStringLiteral("ID")) << "headers follow their cells";

    grid->SetFixedRows(0);
    EXPECT_FALSE(grid->isRowHidden(0)) << "without a fixed row, row 0 is an ordinary row";
    EXPECT_EQ(grid->Cell(1, 0), QStringLiteral("ID"));
}

TEST(TStringAlignGrid, CopyTextEndsEveryLineWithCrLfAndReadsNegativeBoundsAsTheEdges)
{
    auto grid = MakeGrid(3, 3);
    // TGridRect is {left, top, right, bottom}; all -1 means the whole grid. Every line ends in
    // CRLF, the last line included.
    EXPECT_EQ(grid->CopyText({-1, -1, -1, -1}, u'\t'),
              QStringLiteral("0,0\t1,0\t2,0\r\n0,1\t1,1\t2,1\r\n0,2\t1,2\t2,2\r\n"));
    EXPECT_EQ(grid->CopyText({1, 1, 1, 2}, u'\t'), QStringLiteral("1,1\r\n1,2\r\n"));
    // Right 0 and bottom 0 are below left 2 and top 2, so they read as the last column and row:
    // only cell (2,2) remains, and no separator appears.
    EXPECT_EQ(grid->CopyText({2, 2, 0, 0}, u';'), QStringLiteral("2,2\r\n"))
        << "right/bottom below left/top: to the end";
}

TEST(TStringAlignGrid, PasteFillsTheRangeButNeverFixedOrLockedCellsAndNeverGrows)
{
    auto grid = MakeGrid(3, 3);
    grid->SetCellEditable(2, 2, false);
    // Paste starts at column 0, row 1. The fixed column 0 takes "a" without being written, so "b"
    // lands in column 1. The third text row falls past row 2 and is dropped, because the grid
    // never grows.
    grid->PasteText(QStringLiteral("a\tb\tc\r\nd\te\tf\r\ng\th\ti\r\n"), {0, 1, -1, -1}, u'\t');
    EXPECT_EQ(grid->Cell(0, 1), QStringLiteral("0,1")) << "fixed column untouched";
    EXPECT_EQ(grid->Cell(1, 1), QStringLiteral("b"));
    EXPECT_EQ(grid->Cell(2, 1), QStringLiteral("c"));
    EXPECT_EQ(grid->Cell(1, 2), QStringLiteral("e"));
    EXPECT_EQ(grid->Cell(2, 2), QStringLiteral("2,2")) << "locked cell untouched";
    EXPECT_EQ(grid->RowCount(), 3);
    EXPECT_EQ(grid->ColCount(), 3);

    grid->SetCellEditable(2, 2, true);
    // A one-cell range: "x" fills (1,2), and "y", which would go to column 2, is cut off by the
    // range's right edge.
    grid->PasteText(QStringLiteral("x\ty\r\n"), {1, 2, 1, 2}, u'\t');
    EXPECT_EQ(grid->Cell(1, 2), QStringLiteral("x"));
    EXPECT_EQ(grid->Cell(2, 2), QStringLiteral("2,2")) << "the range's right edge stops the paste";
}

TEST(TStringAlignGrid, SelectionRectangleRoundTripsAndMinusOneClearsIt)
{
    auto grid = MakeGrid(4, 4);
    // The rectangle read back equals the one set; setting all -1 gives back a default-constructed
    // TGridRect.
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
    // Editing must be on for Return to open the editor; AutoEditNextCell makes each commit reopen
    // the editor on the next cell.
    grid->SetEditing(true);
    grid->SetAutoEditNextCell(true);
    QSignalSpy beforeEdit(grid.get(), &TStringAlignGrid::BeforeEdit);
    grid->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(grid.get()));
    grid->setFocus();
    grid->setCurrentCell(1, 1);

    const auto typeAndEnter = [&](const QString& text) {
        // Once the editor is open it holds focus, so the focus widget is the cell's line edit.
        auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
        ASSERT_NE(editor, nullptr) << "the editor is open";
        // Selecting all first makes the typed text replace the cell's "col,row" content.
        editor->selectAll();
        QTest::keyClicks(editor, text);
        QTest::keyClick(editor, Qt::Key_Return);
        QCoreApplication::processEvents(); // the delegate commits on Return through a queued call
    };
    // Row 0 and column 0 are fixed, so the walk below covers (1,1), (1,2), (2,1), (2,2) and then
    // wraps to (1,1).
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

    // "a" and "b" fill column 1 top to bottom, and "c" and "d" fill column 2, which confirms the
    // walk goes down each column before moving right.
    EXPECT_EQ(grid->CopyText({1, 1, 2, 2}, u'\t'), QStringLiteral("a\tc\r\nb\td\r\n"));
    // 5 = the first opening plus four reopenings after the commits; the fifth editor, on (1,1), is
    // cancelled with Escape.
    EXPECT_EQ(beforeEdit.count(), 5) << "each cell opened once, the last one cancelled";
}

TEST(TStringAlignGrid, AnEditIsAnnouncedOnceBeforeItChangesTheCellAndNeverWhenNothingChanged)
{
    auto grid = MakeGrid(3, 3);
    grid->SetEditing(true);
    grid->SetAutoEditNextCell(true);
    QStringList announced; // the cell and the text it held when the change was announced
    // The slot reads the cell while the signal is delivered, so "held 1,1" shows the signal comes
    // before the new text is written.
    QObject::connect(grid.get(), &TStringAlignGrid::BeforeCellEdited, grid.get(), [&](int col, int row) {
        announced << QStringLiteral("(%1,%2) held %3").arg(col).arg(row).arg(grid->Cell(col, row));
    });
    grid->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(grid.get()));
    grid->setFocus();
    grid->setCurrentCell(1, 1);
    QTest::keyClick(grid.get(), Qt::Key_Return); // opens the editor on (1, 1)
    auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    ASSERT_NE(editor, nullptr);
    editor->selectAll();
    QTest::keyClicks(editor, QStringLiteral("a"));
    QTest::keyClick(editor, Qt::Key_Return);
    QCoreApplication::processEvents();
    ASSERT_TRUE(grid->EditorMode()) << "the editor moved on to (1, 2)";
    // Return commits (1,2) with its text unchanged; the expectation below requires that no
    // announcement comes for it.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return); // committed as it was
    QCoreApplication::processEvents();
    ASSERT_TRUE(grid->EditorMode()) << "and on to (2, 1)";
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);

    EXPECT_EQ(announced, QStringList{QStringLiteral("(1,1) held 1,1")});
    EXPECT_EQ(grid->Cell(1, 1), QStringLiteral("a"));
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
        // EditCell returns false both for the locked cell (2,2) and for the fixed-column cell
        // (0,2), and leaves the grid out of editor mode.
        EXPECT_FALSE(grid->EditCell(col, row));
        EXPECT_FALSE(grid->EditorMode());
    }
    EXPECT_EQ(beforeEdit.count(), 0);
}

TEST(TStringAlignGrid, SortKeepsFixedRowAndEqualTextsInOrder)
{
    auto grid = MakeGrid(3, 5);
    const QStringList keys = {QStringLiteral("b"), QStringLiteral("a"), QStringLiteral("b"),
                              QStringLiteral("c")};
    // Column 1 of rows 1..4 becomes b, a, b, c; the two "b" rows, 1 and 3, test whether equal
    // texts keep their order.
    for (int row = 1; row <= 4; ++row) {
        grid->SetCell(1, row, keys.at(row - 1));
    }
    // Ascending: a (row 2), b (row 1), b (row 3), c (row 4). The fixed row 0 stays on top.
    grid->SortByColumn(1, true);
    EXPECT_EQ(grid->CopyText({0, 0, 1, 4}, u' '),
              QStringLiteral("0,0 1,0\r\n0,2 a\r\n0,1 b\r\n0,3 b\r\n0,4 c\r\n"));
    // Vertical section 1 now shows cell (0,1), which holds "0,2" because row 2 moved up.
    EXPECT_EQ(HeaderText(*grid, Qt::Vertical, 1), QStringLiteral("0,2"))
        << "row headers move with their rows";

    // The comparator returns negative, zero or positive like QString::compare. Descending gives c,
    // b, b, a, and the equal "b" rows still keep the order 1 then 3.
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
    // Clicks 5 px inside section 2 of the top header and section 3 of the side header; each
    // signal's argument must be that section.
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
    // Deleting column 1 shifts column 2 left, and its header follows: section 1 now shows "2,0".
    grid->DeleteColumn(1);
    EXPECT_EQ(grid->CopyText({-1, -1, -1, -1}, u'\t'), QStringLiteral("0,0\t2,0\r\n0,1\t2,1\r\n"));
    EXPECT_EQ(HeaderText(*grid, Qt::Horizontal, 1), QStringLiteral("2,0"));
    grid->DeleteColumn(1);
    // With one column left, deleting it still leaves a count of 1.
    grid->DeleteColumn(0);
    EXPECT_EQ(grid->ColCount(), 1);
}

TEST(TStringAlignGrid, ClipboardCarriesTheCopiedRange)
{
    auto grid = MakeGrid(2, 2);
    grid->CopyToClipboard({-1, -1, -1, -1}, u'\t');
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("0,0\t1,0\r\n0,1\t1,1\r\n"));
    QGuiApplication::clipboard()->setText(QStringLiteral("z\r\n"));
    // The pasted "z" fills the one-cell range (1,1); the trailing CRLF ends the row without adding
    // an empty one.
    grid->PasteFromClipboard({1, 1, 1, 1}, u'\t');
    EXPECT_EQ(grid->Cell(1, 1), QStringLiteral("z"));
}

namespace {

/// cols x rows cells "c:r" computed on demand, red on the diagonal; counts how often a text was asked for.
class TCountingSource : public IGridCellSource
{
public:
    // Serves "col:row" texts for a fixed size. Cells on the diagonal are red; every other cell
    // returns an invalid QColor, meaning no colour.
    TCountingSource(int cols, int rows) : m_cols(cols), m_rows(rows) {}
    int ColCount() const override { return m_cols; }
    int RowCount() const override { return m_rows; }
    QString Text(int col, int row) const override
    {
        ++Asked;
        return QStringLiteral("%1:%2").arg(col).arg(row);
    }
    QColor FontColor(int col, int row) const override { return col == row ? QColor(Qt::red) : QColor(); }

    // Mutable because Text() is const; each Text() call adds one, which lets tests see whether
    // cells were read.
    mutable int Asked = 0;

private:
    int m_cols;
    int m_rows;
};

QString ShownText(const TStringAlignGrid& grid, int col, int row)
{
    // The model indexes by (row, col), while the grid's own calls take (col, row).
    return grid.model()->index(row, col).data(Qt::DisplayRole).toString();
}

} // namespace

TEST(TStringAlignGrid, SourceCellsAreServedOnDemandAndSetCellsOverlayThem)
{
    TStringAlignGrid grid;
    grid.SetCell(2, 0, QStringLiteral("old"));
    auto source = std::make_shared<TCountingSource>(4, 3);
    // Setting a source replaces the cells set before it and takes the counts from the source, all
    // without calling Text().
    grid.SetCellSource(source);
    EXPECT_EQ(source->Asked, 0) << "setting a source reads no cell";
    EXPECT_EQ(grid.ColCount(), 4);
    EXPECT_EQ(grid.RowCount(), 3);
    EXPECT_EQ(grid.Cell(2, 0), QStringLiteral("2:0")) << "cells set before the source are gone";
    EXPECT_EQ(ShownText(grid, 3, 2), QStringLiteral("3:2"));
    EXPECT_EQ(grid.model()->index(1, 1).data(Qt::ForegroundRole).value<QColor>(), QColor(Qt::red));
    EXPECT_EQ(grid.CellFontColor(1, 1), QColor(Qt::red));
    // For a cell whose source gives no colour, CellFontColor falls back to the grid palette's Text
    // colour.
    EXPECT_EQ(grid.CellFontColor(2, 1), grid.palette().color(QPalette::Text)) << "no colour: the grid's";

    // SetCell and SetCellFontColor lay over the source: the shown text and the colour come from
    // the overlay.
    grid.SetCell(1, 2, QStringLiteral("mine"));
    grid.SetCellFontColor(1, 1, QColor(Qt::blue));
    EXPECT_EQ(ShownText(grid, 1, 2), QStringLiteral("mine"));
    EXPECT_EQ(grid.CellFontColor(1, 1), QColor(Qt::blue)) << "a colour set on the cell wins";

    grid.SetColCount(5);
    grid.SetRowCount(4);
    EXPECT_EQ(grid.Cell(4, 1), QString()) << "new columns start empty";
    EXPECT_EQ(grid.Cell(1, 3), QString()) << "new rows start empty";
    // Column 4 lies beyond the source's 4 columns and is empty, so the line ends in a bare
    // separator before the CRLF.
    EXPECT_EQ(grid.CopyText({0, 1, 4, 1}, u'\t'), QStringLiteral("0:1\t1:1\t2:1\t3:1\t\r\n"));

    // A null source empties every cell but keeps the counts set above, 5 columns and 4 rows.
    grid.SetCellSource(nullptr);
    EXPECT_EQ(grid.Cell(1, 2), QString()) << "without a source every cell is empty";
    EXPECT_EQ(grid.ColCount(), 5) << "and the counts stay";
}

TEST(TStringAlignGrid, SortingAndDeletingMoveSourceCellsWithTheirLooks)
{
    TStringAlignGrid grid;
    grid.SetCellSource(std::make_shared<TCountingSource>(3, 4));
    grid.SetFixedRows(1);
    grid.SetFixedCols(1);
    grid.SetCell(1, 2, QStringLiteral("a")); // rows 1..3 of column 1: "1:1", "a", "1:3"
    grid.SetCellColor(2, 2, QColor(Qt::green));
    // Descending over "1:1", "a", "1:3": 'a' sorts above '1', so the rows come out as 2, 3, 1
    // below the fixed row.
    grid.SortByColumn(1, false);
    EXPECT_EQ(grid.CopyText({0, 1, 2, 3}, u' '),
              QStringLiteral("0:2 a 2:2\r\n0:3 1:3 2:3\r\n0:1 1:1 2:1\r\n"));
    // The green set on (2,2) is now at (2,1), because source row 2 became grid row 1.
    EXPECT_EQ(grid.CellColor(2, 1), QColor(Qt::green)) << "a cell's colour moves with its row";
    EXPECT_EQ(HeaderText(grid, Qt::Vertical, 1), QStringLiteral("0:2"));

    // Column 2 shifts to index 1 together with its header text "2:0". The row order from the sort
    // is kept.
    grid.DeleteColumn(1);
    EXPECT_EQ(grid.CopyText({-1, -1, -1, -1}, u' '),
              QStringLiteral("0:0 2:0\r\n0:2 2:2\r\n0:3 2:3\r\n0:1 2:1\r\n"));
    EXPECT_EQ(HeaderText(grid, Qt::Horizontal, 1), QStringLiteral("2:0"));
    grid.SetCell(1, 3, QStringLiteral("x"));
    // A new source discards the sorted order, the deleted column, the colours and the overlay text
    // "x".
    grid.SetCellSource(std::make_shared<TCountingSource>(3, 4));
    EXPECT_EQ(grid.Cell(1, 1), QStringLiteral("1:1")) << "a new source undoes sorting and deleting";
    EXPECT_FALSE(grid.CellColor(2, 1).isValid());
}

TEST(TStringAlignGrid, AlignmentOfACellIsTheLatestOfItsOwnItsRowsAndItsColumns)
{
    auto grid = MakeGrid(3, 3);
    const auto shown = [&](int col, int row) {
        // TextAlignmentRole comes back as an int, which is turned back into flags for the
        // comparison.
        return Qt::Alignment(grid->model()->index(row, col).data(Qt::TextAlignmentRole).toInt());
    };
    constexpr Qt::Alignment Left = Qt::AlignLeft | Qt::AlignVCenter;
    constexpr Qt::Alignment Right = Qt::AlignRight | Qt::AlignVCenter;
    // The later calls set columns 1 and 2 to Right, row 0 to Left and cell (2,2) to centre.
    // Whichever of these was set last decides a cell's alignment.
    EXPECT_EQ(shown(1, 1), Left) << "left by default";
    grid->SetColAlignment(1, Right);
    grid->SetColAlignment(2, Right);
    grid->SetRowAlignment(0, Left);
    grid->SetCellAlignment(2, 2, Qt::AlignCenter);
    EXPECT_EQ(shown(1, 1), Right);
    // Column 1 was set Right before row 0 was set Left, so (1,0) shows Left.
    EXPECT_EQ(shown(1, 0), Left) << "the row was set after the column";
    EXPECT_EQ(shown(2, 2), Qt::AlignCenter);
    grid->SetColAlignment(2, Right);
    // Setting column 2 again, after the cell was set, overrides the cell's centre alignment.
    EXPECT_EQ(shown(2, 2), Right) << "the column was set after the cell";
}

TEST(TStringAlignGrid, OrderRowsMovesRowsWithTheirLooksAndRefusesWhatIsNoPermutation)
{
    TStringAlignGrid grid;
    grid.SetCellSource(std::make_shared<TCountingSource>(2, 5));
    grid.SetFixedRows(1);
    grid.SetCellFontColor(1, 3, QColor(Qt::red));
    // OrderRows(2, {4,2,3}): row 2 gets row 4's content, row 3 gets row 2's and row 4 gets row
    // 3's.
    grid.OrderRows(2, {4, 2, 3}); // rows 2..4 show what rows 4, 2 and 3 showed
    EXPECT_EQ(grid.CopyText({0, 0, 0, 4}, u' '), QStringLiteral("0:0\r\n0:1\r\n0:4\r\n0:2\r\n0:3\r\n"));
    // The red set on (1,3) follows old row 3's content to row 4.
    EXPECT_EQ(grid.CellFontColor(1, 4), QColor(Qt::red)) << "a cell's text colour moves with its row";

    struct Case
    {
        const char* name;
        int first;
        std::vector<int> order;
    };
    // Each call is refused as a whole: {1,1,2} repeats a row; {1,4} names row 4 for the range
    // 1..2; {3,4,5} passes the last row, 4; and a first row of -1 is negative.
    const Case refused[] = {
        {"a row twice", 1, {1, 1, 2}},
        {"a row outside the range", 1, {1, 4}},
        {"past the last row", 3, {3, 4, 5}},
        {"negative first row", -1, {-1, 0}},
    };
    // Snapshot of the whole grid; each refused call must leave the text identical to it.
    const QString before = grid.CopyText({-1, -1, -1, -1}, u' ');
    for (const Case& c : refused) {
        SCOPED_TRACE(c.name);
        grid.OrderRows(c.first, c.order);
        EXPECT_EQ(grid.CopyText({-1, -1, -1, -1}, u' '), before);
    }
}

TEST(TStringAlignGrid, ColumnFontFamilyGivesWayToACellsOwnAndShiftsWithDeletedColumns)
{
    auto grid = MakeGrid(3, 3);
    QFont base(QStringLiteral("Courier New"));
    base.setPixelSize(11);
    // Courier New at 11 px is the grid's base cell font. Column 2 then gets Times New Roman, and
    // cell (2,2) gets Arial.
    grid->SetCellFont(base);
    grid->SetColFontName(2, QStringLiteral("Times New Roman"));
    grid->SetCellFontName(2, 2, QStringLiteral("Arial"));
    // A cell's own family beats its column's, which beats the base font; the pixel size always
    // stays the base's 11.
    EXPECT_EQ(grid->FontOfCell(2, 1).family(), QStringLiteral("Times New Roman"));
    EXPECT_EQ(grid->FontOfCell(2, 2).family(), QStringLiteral("Arial"));
    EXPECT_EQ(grid->FontOfCell(1, 1).family(), base.family());
    EXPECT_EQ(grid->FontOfCell(2, 1).pixelSize(), 11) << "only the family changes";
    // The model's FontRole for row 1, column 2 carries the column's family, so drawing uses the
    // same font as FontOfCell.
    EXPECT_EQ(grid->model()->data(grid->model()->index(1, 2), Qt::FontRole).value<QFont>().family(),
              QStringLiteral("Times New Roman"))
        << "the cell is drawn in the column's family";

    // Deleting column 1 moves column 2's family setting to column 1; an empty name then clears it
    // back to the base family.
    grid->DeleteColumn(1);
    EXPECT_EQ(grid->FontOfCell(1, 1).family(), QStringLiteral("Times New Roman"));
    grid->SetColFontName(1, QString());
    EXPECT_EQ(grid->FontOfCell(1, 1).family(), base.family());
}
