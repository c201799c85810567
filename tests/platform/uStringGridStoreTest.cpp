// SPDX-License-Identifier: MIT
#include "platform/uStringGridStore.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

/// A source of cols x rows cells; cell (c, r) reads "s c,r", and the cells of column 1 are red.
class TTableSource : public IGridCellSource
{
public:
    // Each cell's text is built from its coordinates, so cell (1, 2) reads "s1,2", which is four
    // characters long; the source has no cells of its own to change.
    TTableSource(int cols, int rows) : m_cols(cols), m_rows(rows) {}
    int ColCount() const override { return m_cols; }
    int RowCount() const override { return m_rows; }
    QString Text(int col, int row) const override { return QStringLiteral("s%1,%2").arg(col).arg(row); }
    // Only column 1 gets a valid colour; every other column returns a default-constructed QColor,
    // whose isValid() is false, and the tests rely on that.
    QColor FontColor(int col, int row) const override
    {
        Q_UNUSED(row);
        return col == 1 ? QColor(Qt::red) : QColor();
    }

private:
    int m_cols;
    int m_rows;
};

/// A store of cols x rows cells without a source; cell (c, r) holds "c,r".
TStringGridStore MakeStore(int cols, int rows)
{
    TStringGridStore store;
    // The sizes are set before any text, because SetText on a cell outside the current counts is
    // dropped rather than growing the store.
    store.SetColCount(cols);
    store.SetRowCount(rows);
    for (int col = 0; col < cols; ++col) {
        for (int row = 0; row < rows; ++row) {
            store.SetText(col, row, QStringLiteral("%1,%2").arg(col).arg(row));
        }
    }
    // The store is returned by value, so each test gets its own fresh copy.
    return store;
}

} // namespace

TEST(TStringGridStore, StartsWithOneEmptyCellAndCountsNeverFallBelowOne)
{
    TStringGridStore store;
    EXPECT_EQ(store.ColCount(), 1);
    EXPECT_EQ(store.RowCount(), 1);
    EXPECT_EQ(store.Text(0, 0), QString());
    // A negative count and a zero count are both raised to 1, so the store always keeps at least
    // one cell.
    store.SetColCount(-3);
    store.SetRowCount(0);
    EXPECT_EQ(store.ColCount(), 1);
    EXPECT_EQ(store.RowCount(), 1);
    // Column 1 does not exist in a 1 x 1 store, so this write is ignored; the next line finds the
    // cell still empty.
    store.SetText(1, 0, QStringLiteral("outside"));
    EXPECT_EQ(store.Text(1, 0), QString());
    EXPECT_EQ(store.Text(-1, 0), QString());
    // Reading outside the grid does not fail: text comes back empty and the length comes back as
    // 0.
    EXPECT_EQ(store.TextLength(5, 5), 0);
}

TEST(TStringGridStore, TextsSetOnCellsCoverTheSourceAndOutgrowItEmpty)
{
    TStringGridStore store;
    store.SetColCount(2);
    store.SetRowCount(3);
    // The source is 2 x 3, matching the counts set above; text set on a cell afterwards takes
    // precedence over the source's text for that cell.
    store.SetSource(std::make_shared<TTableSource>(2, 3));
    store.SetText(0, 1, QStringLiteral("own"));
    // The column added after the source was set has no source cells behind it, so column 2 reads
    // empty.
    store.SetColCount(3);
    EXPECT_EQ(store.Text(1, 2), QStringLiteral("s1,2"));
    EXPECT_EQ(store.Text(0, 1), QStringLiteral("own"));
    EXPECT_EQ(store.TextLength(1, 2), 4);
    EXPECT_EQ(store.Text(2, 0), QString()) << "a column beyond the source starts empty";
    EXPECT_EQ(store.SourceFontColor(1, 0), QColor(Qt::red));
    EXPECT_FALSE(store.SourceFontColor(2, 0).isValid());
    // Each row joins all three columns with '|', so the empty column 2 leaves a trailing separator
    // before "\r\n"; cell (0, 1) shows its own "own" in place of "s0,1".
    EXPECT_EQ(store.CopyText({-1, -1, -1, -1}, u'|'),
              QStringLiteral("s0,0|s1,0|\r\nown|s1,1|\r\ns0,2|s1,2|\r\n"));
}

TEST(TStringGridStore, ARowRemovedAndAddedAgainComesBackEmpty)
{
    TStringGridStore store = MakeStore(2, 3);
    // Shrinking to two rows discards row 2's texts, so growing back to three brings that row back
    // empty while row 1 keeps "1,1".
    store.SetRowCount(2);
    store.SetRowCount(3);
    EXPECT_EQ(store.Text(1, 1), QStringLiteral("1,1"));
    EXPECT_EQ(store.Text(1, 2), QString());
    EXPECT_EQ(store.Text(0, 2), QString());
}

TEST(TStringGridStore, CopyTextReadsRangesAsTheGridDoes)
{
    const TStringGridStore store = MakeStore(3, 3);
    struct TCase
    {
        TGridRect Range;
        QString Expected;
    };
    // An edge of -1 reaches the grid's edge. In {2, 2, 0, 0} both far edges lie before the near
    // ones, so only cell (2, 2) is copied. In {1, 0, 9, 0} the right edge 9 is cut back to the
    // last column, 2.
    const TCase cases[] = {
        {{-1, -1, -1, -1}, QStringLiteral("0,0;1,0;2,0\r\n0,1;1,1;2,1\r\n0,2;1,2;2,2\r\n")},
        {{1, 1, 1, 2}, QStringLiteral("1,1\r\n1,2\r\n")},
        {{2, 2, 0, 0}, QStringLiteral("2,2\r\n")}, // far edges before the near ones reach the last cell
        {{1, 0, 9, 0}, QStringLiteral("1,0;2,0\r\n")},
    };
    for (const TCase& c : cases) {
        EXPECT_EQ(store.CopyText(c.Range, u';'), c.Expected)
            << c.Range.Left << ' ' << c.Range.Top << ' ' << c.Range.Right << ' ' << c.Range.Bottom;
    }
    // Only the -1 edges are widened: left becomes 0, right 2 and bottom 2, while top stays at 1.
    EXPECT_EQ(store.Span({-1, 1, -1, -1}), (TGridRect{0, 1, 2, 2}));
}

TEST(TStringGridStore, SortingMovesTextsLooksAndLocksWithTheirRows)
{
    TStringGridStore store;
    store.SetColCount(2);
    store.SetRowCount(4);
    const QString keys[] = {QStringLiteral("key"), QStringLiteral("b"), QStringLiteral("c"),
                            QStringLiteral("a")};
    for (int row = 0; row < 4; ++row) {
        store.SetText(0, row, keys[row]);
        store.SetText(1, row, QString::number(row));
    }
    store.EditLook(1, 3).Background = Qt::yellow;
    store.SetReadOnly(1, 2, true);

    // Row 0, holding "key", keeps its place, and rows 1 to 3 are ordered by column 0. Before
    // sorting they hold b/1, c/2 and a/3; afterwards a/3, b/1 and c/2. The yellow look of (1, 3)
    // follows "a" to row 1, and the lock on (1, 2) follows "c" to row 3.
    store.SortRows(1, 0, true, {});
    EXPECT_EQ(store.CopyText({-1, -1, -1, -1}, u' '), QStringLiteral("key 0\r\na 3\r\nb 1\r\nc 2\r\n"));
    ASSERT_NE(store.Look(1, 1), nullptr);
    EXPECT_EQ(store.Look(1, 1)->Background, QColor(Qt::yellow));
    EXPECT_EQ(store.Look(1, 3), nullptr);
    EXPECT_TRUE(store.ReadOnly(1, 3));
    EXPECT_FALSE(store.ReadOnly(1, 2));

    // Descending by a comparison that reads the texts backwards: "c" < "b" < "a".
    store.SortRows(1, 0, false, [](const QString& a, const QString& b) { return QString::compare(b, a); });
    // Descending order under the reversed comparison lists the rows as plain ascending text would,
    // a, b, c.
    EXPECT_EQ(store.CopyText({0, 1, 0, 3}, u' '), QStringLiteral("a\r\nb\r\nc\r\n"));
}

TEST(TStringGridStore, OrderRowsTakesOnlyAPermutationInsideTheStore)
{
    TStringGridStore store = MakeStore(1, 4);
    // The first call repeats row 1 in its list and the second names row 4, which lies beyond the
    // four rows 0 to 3. The third starts at row 2, so three entries would reach row 4. Each call
    // returns false.
    EXPECT_FALSE(store.OrderRows(1, {1, 1, 2}));
    EXPECT_FALSE(store.OrderRows(1, {1, 2, 4}));
    EXPECT_FALSE(store.OrderRows(2, {2, 3, 4}));
    // A rejected order leaves every row where it was.
    EXPECT_EQ(store.CopyText({-1, -1, -1, -1}, u' '), QStringLiteral("0,0\r\n0,1\r\n0,2\r\n0,3\r\n"));
    // Each entry names the old row that goes to the position counted from row 1: row 1 gets old
    // row 3, row 2 gets old row 1 and row 3 gets old row 2.
    EXPECT_TRUE(store.OrderRows(1, {3, 1, 2}));
    EXPECT_EQ(store.CopyText({-1, -1, -1, -1}, u' '), QStringLiteral("0,0\r\n0,3\r\n0,1\r\n0,2\r\n"));
}

TEST(TStringGridStore, RemovingAColumnShiftsTheOnesRightOfItButNeverTheLast)
{
    TStringGridStore store = MakeStore(3, 1);
    store.EditLook(2, 0).Family = QStringLiteral("Serif");
    // Column 2 slides into index 1, taking its text and its "Serif" look with it.
    store.RemoveColumn(1);
    EXPECT_EQ(store.CopyText({-1, -1, -1, -1}, u' '), QStringLiteral("0,0 2,0\r\n"));
    ASSERT_NE(store.Look(1, 0), nullptr);
    EXPECT_EQ(store.Look(1, 0)->Family, QStringLiteral("Serif"));
    store.RemoveColumn(0);
    // After the first removal one column, "2,0", is left. Removing column 0 again keeps that last
    // column and its text, because the column count stays at 1.
    store.RemoveColumn(0);
    EXPECT_EQ(store.ColCount(), 1);
    EXPECT_EQ(store.Text(0, 0), QStringLiteral("2,0"));
}

TEST(TStringGridStore, ANewSourceDropsWhatWasSetOnCellsAndUndoesTheOrder)
{
    TStringGridStore store;
    store.SetColCount(2);
    store.SetRowCount(3);
    store.SetSource(std::make_shared<TTableSource>(2, 3));
    store.SetText(1, 1, QStringLiteral("own"));
    store.EditLook(0, 0).Foreground = Qt::blue;
    store.SetReadOnly(1, 2, true);
    // Rows 1 and 2 are sorted descending by column 0, which swaps "s0,1" and "s0,2"; row 0 stays
    // in place.
    store.SortRows(1, 0, false, {});
    ASSERT_EQ(store.Text(0, 1), QStringLiteral("s0,2"));

    // The new source restores the source order and drops the cell's own text, look and lock.
    store.SetSource(std::make_shared<TTableSource>(2, 3));
    EXPECT_EQ(store.CopyText({-1, -1, -1, -1}, u' '),
              QStringLiteral("s0,0 s1,0\r\ns0,1 s1,1\r\ns0,2 s1,2\r\n"));
    EXPECT_EQ(store.Look(0, 0), nullptr);
    EXPECT_FALSE(store.ReadOnly(1, 2));

    store.SetSource(nullptr);
    EXPECT_EQ(store.Source(), nullptr);
    // Without a source every cell is empty, so each of the three rows is just the separator
    // between its two empty cells.
    EXPECT_EQ(store.CopyText({-1, -1, -1, -1}, u' '), QStringLiteral(" \r\n \r\n \r\n"));
}

TEST(TStringGridStore, TheLatestOfCellRowAndColumnAlignmentHolds)
{
    enum class TWhere
    {
        Cell,
        Row,
        Col
    };
    struct TStep
    {
        TWhere Where;
        Qt::Alignment Alignment;
    };
    struct TCase
    {
        const char* Name;
        std::vector<TStep> Steps; // all on cell (1, 1), its row 1 or its column 1, in this order
        Qt::Alignment Expected;
    };
    const Qt::Alignment left = Qt::AlignLeft | Qt::AlignVCenter;
    const Qt::Alignment right = Qt::AlignRight | Qt::AlignVCenter;
    const Qt::Alignment centre = Qt::AlignHCenter | Qt::AlignVCenter;
    const Qt::Alignment top = Qt::AlignLeft | Qt::AlignTop;
    const TCase cases[] = {
        {"nothing set", {}, left},
        {"the cell's own", {{TWhere::Cell, right}}, right},
        {"row over an older cell", {{TWhere::Cell, right}, {TWhere::Row, centre}}, centre},
        {"cell over an older row", {{TWhere::Row, centre}, {TWhere::Cell, right}}, right},
        {"column over an older row", {{TWhere::Row, centre}, {TWhere::Col, top}}, top},
        {"row over an older column", {{TWhere::Col, top}, {TWhere::Row, centre}}, centre},
        {"cell over older row and column",
         {{TWhere::Col, top}, {TWhere::Row, centre}, {TWhere::Cell, right}},
         right},
        {"column set again after the cell",
         {{TWhere::Col, top}, {TWhere::Cell, right}, {TWhere::Col, centre}},
         centre},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // A fresh store for each case keeps the alignments of one case from leaking into the next.
        TStringGridStore store = MakeStore(3, 3);
        for (const TStep& step : c.Steps) {
            switch (step.Where) {
            case TWhere::Cell:
                store.SetCellAlignment(1, 1, step.Alignment);
                break;
            case TWhere::Row:
                store.SetRowAlignment(1, step.Alignment);
                break;
            case TWhere::Col:
                store.SetColAlignment(1, step.Alignment);
                break;
            }
        }
        EXPECT_EQ(store.CellAlignment(1, 1), c.Expected);
        EXPECT_EQ(store.CellAlignment(2, 2), left) << "a cell of another row and column keeps the default";
    }
}

TEST(TStringGridStore, FixedCellsTakeTheFixedFontAndColour)
{
    TStringGridStore store = MakeStore(3, 3);
    QFont cellFont(QStringLiteral("Courier New"));
    cellFont.setPointSize(9);
    QFont fixedFont(QStringLiteral("Times New Roman"));
    fixedFont.setPointSize(14);
    store.SetCellFont(cellFont);
    store.SetFixedFont(fixedFont);
    store.SetFixedColor(Qt::yellow);
    // One fixed column and one fixed row make row 0 and column 0 fixed, so (2, 0) and (0, 2) count
    // as fixed as well as (0, 0).
    store.SetFixedCols(1);
    store.SetFixedRows(1);
    struct TCase
    {
        int Col;
        int Row;
        bool Fixed;
        QString Family;
        int PointSize;
    };
    const TCase cases[] = {
        {0, 0, true, QStringLiteral("Times New Roman"), 14},
        {2, 0, true, QStringLiteral("Times New Roman"), 14},
        {0, 2, true, QStringLiteral("Times New Roman"), 14},
        {1, 1, false, QStringLiteral("Courier New"), 9},
        {2, 2, false, QStringLiteral("Courier New"), 9},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.Col << ',' << c.Row);
        EXPECT_EQ(store.IsFixedCell(c.Col, c.Row), c.Fixed);
        // A fixed cell reports a font of its own, the fixed font. The other cells use the shared
        // cell font and report none.
        EXPECT_EQ(store.HasOwnFont(c.Col, c.Row), c.Fixed) << "only fixed cells differ from the cell font";
        EXPECT_EQ(store.FontOfCell(c.Col, c.Row).family(), c.Family);
        EXPECT_EQ(store.FontOfCell(c.Col, c.Row).pointSize(), c.PointSize);
    }
    EXPECT_EQ(store.FixedColor(), QColor(Qt::yellow));
}

TEST(TStringGridStore, FixedCountsAlwaysLeaveOneScrollingColumnAndRow)
{
    TStringGridStore store = MakeStore(3, 3);
    // With three columns, 5 is cut to 2 so one column still scrolls, and -1 is raised to 0.
    store.SetFixedCols(5);
    store.SetFixedRows(-1);
    EXPECT_EQ(store.FixedCols(), 2);
    EXPECT_EQ(store.FixedRows(), 0);
    // Shrinking to two columns lowers the fixed column count from 2 to 1.
    store.SetColCount(2);
    EXPECT_EQ(store.FixedCols(), 1);
    store.RemoveColumn(0);
    EXPECT_EQ(store.FixedCols(), 0) << "removing the fixed column removes it from the fixed count";
    store.SetFixedRows(2);
    // One row leaves no room for a fixed row, so the fixed row count drops from 2 to 0.
    store.SetRowCount(1);
    EXPECT_EQ(store.FixedRows(), 0);
}

TEST(TStringGridStore, AColumnFamilyGivesWayToACellsOwnAndMovesWithRemovedColumns)
{
    TStringGridStore store = MakeStore(3, 3);
    QFont cellFont(QStringLiteral("Courier New"));
    cellFont.setPointSize(9);
    store.SetCellFont(cellFont);
    store.SetColFamily(2, QStringLiteral("Times New Roman"));
    store.SetColFamily(3, QStringLiteral("Outside")); // beyond the last column: ignored
    // The cell's own "Arial" takes precedence over its column's family, but only for cell (2, 2).
    store.EditLook(2, 2).Family = QStringLiteral("Arial");
    struct TCase
    {
        int Col;
        int Row;
        bool Own;
        QString Family;
    };
    const TCase cases[] = {
        {2, 1, true, QStringLiteral("Times New Roman")},
        {2, 2, true, QStringLiteral("Arial")},
        {1, 1, false, QStringLiteral("Courier New")},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.Col << ',' << c.Row);
        EXPECT_EQ(store.HasOwnFont(c.Col, c.Row), c.Own);
        EXPECT_EQ(store.FontOfCell(c.Col, c.Row).family(), c.Family);
        // A column family or a look family replaces only the family, so the 9-point size comes
        // from the cell font.
        EXPECT_EQ(store.FontOfCell(c.Col, c.Row).pointSize(), 9) << "only the family changes";
    }

    store.SetColAlignment(2, Qt::AlignRight);
    // Removing column 0 moves column 2's family and alignment to column 1. The store now has two
    // columns, so (2, 1) lies outside and reads the default alignment.
    store.RemoveColumn(0);
    EXPECT_EQ(store.FontOfCell(1, 1).family(), QStringLiteral("Times New Roman"));
    EXPECT_EQ(store.CellAlignment(1, 1), Qt::Alignment(Qt::AlignRight));
    EXPECT_EQ(store.CellAlignment(2, 1), GridDefaultAlignment);

    // Dropping the column drops its family but not its alignment, which waits for the column to come back.
    store.SetColCount(1);
    store.SetColCount(2);
    EXPECT_FALSE(store.HasOwnFont(1, 1));
    EXPECT_EQ(store.CellAlignment(1, 1), Qt::Alignment(Qt::AlignRight));
    store.SetColFamily(1, QStringLiteral("Arial"));
    store.SetColFamily(1, QString());
    // Setting an empty name after "Arial" leaves column 1 with no family of its own.
    EXPECT_FALSE(store.HasOwnFont(1, 1)) << "the empty name resets the column's family";
}

TEST(TStringGridStore, OnlyNonFixedUnlockedCellsAreEditableAndOnlyWhileEditingIsOn)
{
    TStringGridStore store = MakeStore(3, 3);
    // Row 0 becomes fixed; no columns are fixed, so column 0 is editable from row 1 on.
    store.SetFixedRows(1);
    store.SetReadOnly(1, 1, true);
    struct TCase
    {
        int Col;
        int Row;
        bool Editable;
    };
    const TCase cases[] = {
        {0, 0, false},                              // fixed
        {2, 0, false},                              // fixed
        {1, 1, false},                              // read-only
        {1, 2, true},  {2, 1, true}, {3, 1, false}, // outside
    };
    // CellEditable gives the same answer whether editing is off or on. InPlaceEditable also needs
    // editing to be on, so it is true only on the second pass.
    for (const bool editing : {false, true}) {
        store.SetEditing(editing);
        for (const TCase& c : cases) {
            SCOPED_TRACE(testing::Message() << c.Col << ',' << c.Row << " editing " << editing);
            EXPECT_EQ(store.CellEditable(c.Col, c.Row), c.Editable);
            EXPECT_EQ(store.InPlaceEditable(c.Col, c.Row), editing && c.Editable);
        }
    }
}
