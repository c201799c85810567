// SPDX-License-Identifier: MIT
#include "core/uTStringMatrix.h"

#include "common/TestSupport.h"

namespace {

// Builds a QStringList from UTF-8 literals, so expected rows and columns can be written as brace
// lists such as L({"a", "", "c"}).
QStringList L(std::initializer_list<const char*> cells)
{
    QStringList list;
    for (const char* cell : cells) {
        list.append(QString::fromUtf8(cell));
    }
    return list;
}

/// A 3 x 3 table with rows a b c / d e f / g h i.
TStringMatrix ThreeByThree()
{
    TStringMatrix table;
    table.AddRow(L({"a", "b", "c"}));
    table.AddRow(L({"d", "e", "f"}));
    table.AddRow(L({"g", "h", "i"}));
    return table;
}

} // namespace

// Any index outside the table reads as an empty string, and a write outside it is dropped: the
// table never grows from SetCell.
TEST(TStringMatrix, NewTableIsEmptyAndIgnoresCellsOutside)
{
    TStringMatrix table;
    EXPECT_EQ(table.RowCount(), 0);
    EXPECT_EQ(table.ColCount(), 0);
    EXPECT_EQ(table.GetCell(0, 0), QString());
    table.SetCell(0, 0, QStringLiteral("x"));
    EXPECT_EQ(table.RowCount(), 0);
    EXPECT_EQ(table.GetCell(0, 0), QString());
    EXPECT_TRUE(table.GetRow(0).isEmpty());
    EXPECT_TRUE(table.GetCol(-1).isEmpty());
    EXPECT_EQ(table.EnabledRowCount(), 0);
}

// The first row fixes the width (here 3) and gives one empty name per column.
TEST(TStringMatrix, AddRowSizesAnEmptyTableWithEmptyNamesAndEnabledFlag)
{
    TStringMatrix table;
    table.AddRow(L({"a", "b", "c"}));
    EXPECT_EQ(table.RowCount(), 1);
    EXPECT_EQ(table.ColCount(), 3);
    EXPECT_EQ(table.ColNames(), L({"", "", ""}));
    EXPECT_TRUE(table.IsRowEnabled(0));
    EXPECT_EQ(table.GetRow(0), L({"a", "b", "c"}));
}

TEST(TStringMatrix, ShortRowIsPaddedAndLongRowWidensTheTable)
{
    TStringMatrix table = ThreeByThree();
    // A row shorter than the width is padded at its end with empty cells: {"j", "k"} becomes {"j",
    // "k", ""}.
    table.AddRow(L({"j", "k"}));
    EXPECT_EQ(table.GetRow(3), L({"j", "k", ""}));
    // A row longer than the width widens every row already there, and the name list too: row 0
    // gains a fourth empty cell.
    table.AddRow(L({"l", "m", "n", "o"}));
    EXPECT_EQ(table.ColCount(), 4);
    EXPECT_EQ(table.ColNames().size(), 4);
    EXPECT_EQ(table.GetRow(0), L({"a", "b", "c", ""}));
    EXPECT_EQ(table.GetRow(4), L({"l", "m", "n", "o"}));
    // An empty list adds a row of empty cells.
    table.AddRow();
    EXPECT_EQ(table.GetRow(5), L({"", "", "", ""}));
    // Every row added by AddRow starts enabled, so all six rows count.
    EXPECT_EQ(table.EnabledRowCount(), 6);
}

TEST(TStringMatrix, SetRowAndSetColBlankOrGrow)
{
    TStringMatrix table = ThreeByThree();
    // An empty list blanks the row in place instead of removing it.
    table.SetRow(1, {});
    EXPECT_EQ(table.GetRow(1), L({"", "", ""}));
    // SetRow past the last row (7 with 3 rows) is ignored: only columns can add rows.
    table.SetRow(7, L({"x"}));
    EXPECT_EQ(table.RowCount(), 3);

    // A short column is padded with empty cells below, as with rows.
    table.SetCol(0, L({"p"}));
    EXPECT_EQ(table.GetCol(0), L({"p", "", ""}));
    table.SetRowEnabled(2, false);
    // A column longer than the table appends rows: 5 values into 3 rows gives 5 rows, empty in the
    // other columns and enabled, while row 2 keeps its disabled flag.
    table.SetCol(1, L({"1", "2", "3", "4", "5"}));
    EXPECT_EQ(table.RowCount(), 5);
    EXPECT_EQ(table.GetCol(1), L({"1", "2", "3", "4", "5"}));
    EXPECT_EQ(table.GetRow(4), L({"", "5", ""}));
    EXPECT_FALSE(table.IsRowEnabled(2));
    EXPECT_TRUE(table.IsRowEnabled(3));
    EXPECT_TRUE(table.IsRowEnabled(4));
    // SetCol at index 3 of a 3-column table is ignored, so the width stays 3.
    table.SetCol(3, L({"z"}));
    EXPECT_EQ(table.ColCount(), 3);
}

TEST(TStringMatrix, AddRowTextAndAddColTextTokenise)
{
    TStringMatrix table;
    // Commas, semicolons and runs of blanks all separate cells, and a quoted phrase is one cell
    // with its blank turned into an underscore.
    table.AddRowText(QStringLiteral("ID, Name;\"New York\"  x"));
    EXPECT_EQ(table.GetRow(0), L({"ID", "Name", "New_York", "x"}));
    table.AddRowText(QStringLiteral("1 a"));
    // The second row was padded to width 4, so the new column is index 4 and holds one value per
    // row.
    table.AddColText(QStringLiteral("c1 c2"));
    EXPECT_EQ(table.ColCount(), 5);
    EXPECT_EQ(table.GetCol(4), L({"c1", "c2"}));
}

TEST(TStringMatrix, AddColFromEmptyTextAddsEmptyColumnAndKeepsFlags)
{
    TStringMatrix table;
    table.AddRow(L({"a"}));
    table.AddRow(L({"b"}));
    table.SetRowEnabled(1, false);
    // Empty text still adds a column, with an empty name, and leaves the row count and the row
    // flags as they were.
    table.AddColText(QString());
    EXPECT_EQ(table.ColCount(), 2);
    EXPECT_EQ(table.RowCount(), 2);
    EXPECT_EQ(table.GetCol(1), L({"", ""}));
    EXPECT_EQ(table.ColNames(), L({"", ""}));
    EXPECT_TRUE(table.IsRowEnabled(0));
    EXPECT_FALSE(table.IsRowEnabled(1));

    // A longer column adds enabled rows.
    table.AddCol(L({"x", "y", "z"}));
    // One value more than there are rows adds a third row, padded with empty cells and enabled.
    EXPECT_EQ(table.RowCount(), 3);
    EXPECT_EQ(table.GetRow(2), L({"", "", "z"}));
    EXPECT_TRUE(table.IsRowEnabled(2));

    table.AddNamedCol(QStringLiteral("Frequency"));
    EXPECT_EQ(table.ColName(3), QStringLiteral("Frequency"));
    EXPECT_EQ(table.GetCol(3), L({"", "", ""}));
}

TEST(TStringMatrix, DeleteRowKeepsTheFlagsOfTheOthers)
{
    TStringMatrix table = ThreeByThree();
    table.SetRowEnabled(1, false);
    // Flags move with their rows: the disabled row 1 becomes row 0 after row 0 is deleted.
    table.DeleteRow(0);
    EXPECT_EQ(table.RowCount(), 2);
    EXPECT_EQ(table.GetRow(0), L({"d", "e", "f"}));
    EXPECT_EQ(table.GetRow(1), L({"g", "h", "i"}));
    EXPECT_FALSE(table.IsRowEnabled(0));
    EXPECT_TRUE(table.IsRowEnabled(1));
    // Index 2 is past the end once two rows are left, and -1 is negative: both deletions are
    // ignored.
    table.DeleteRow(2);
    table.DeleteRow(-1);
    EXPECT_EQ(table.RowCount(), 2);
}

TEST(TStringMatrix, DeleteColRemovesItsName)
{
    TStringMatrix table = ThreeByThree();
    table.SetColName(0, QStringLiteral("ID"));
    table.SetColName(1, QStringLiteral("Name"));
    table.SetColName(2, QStringLiteral("Size"));
    table.DeleteCol(1);
    EXPECT_EQ(table.ColCount(), 2);
    EXPECT_EQ(table.ColNames(), L({"ID", "Size"}));
    EXPECT_EQ(table.GetRow(2), L({"g", "i"}));
    // Only columns 0 and 1 are left, so deleting column 2 changes nothing.
    table.DeleteCol(2);
    EXPECT_EQ(table.ColCount(), 2);
}

TEST(TStringMatrix, FindInColMatchesTheTextOrItsLowerCaseOnly)
{
    TStringMatrix table;
    table.AddRow(L({"x", "ABC"}));
    table.AddRow(L({"y", "abc"}));
    table.AddRow(L({"z", "Abc"}));
    // The cell is compared with the search text as given and with its lower-case form, and the
    // first matching row wins: "ABC" matches row 0 exactly, while "aBC" lower-cases to "abc" and
    // matches row 1.
    EXPECT_EQ(table.FindInCol(QStringLiteral("ABC"), 1), 0);
    EXPECT_EQ(table.FindInCol(QStringLiteral("abc"), 1), 1);
    EXPECT_EQ(table.FindInCol(QStringLiteral("aBC"), 1), 1);
    EXPECT_EQ(table.FindInCol(QStringLiteral("Abc"), 1), 1);
    table.DeleteRow(1);
    // The cell is not lower-cased: "abc" finds neither "ABC" nor "Abc".
    EXPECT_EQ(table.FindInCol(QStringLiteral("abc"), 1), -1);
    // With "abc" gone, "Abc" now matches row 1 (formerly row 2) exactly.
    EXPECT_EQ(table.FindInCol(QStringLiteral("Abc"), 1), 1);
    EXPECT_EQ(table.FindInCol(QStringLiteral("x"), 5), -1);
}

TEST(TStringMatrix, FindInColContainingFindsFirstSubstring)
{
    TStringMatrix table;
    table.AddRow(L({"10"}));
    table.AddRow(L({"1"}));
    // The first row whose cell contains the text wins: "1" is inside "10" at row 0, ahead of the
    // exact "1" in row 1.
    EXPECT_EQ(table.FindInColContaining(QStringLiteral("1"), 0), 0);
    EXPECT_EQ(table.FindInColContaining(QStringLiteral("0"), 0), 0);
    EXPECT_EQ(table.FindInColContaining(QStringLiteral("2"), 0), -1);
    // Empty text finds nothing, although every string contains it, and a column past the width
    // also gives -1.
    EXPECT_EQ(table.FindInColContaining(QString(), 0), -1);
    EXPECT_EQ(table.FindInColContaining(QStringLiteral("1"), 1), -1);
}

TEST(TStringMatrix, EnabledFlags)
{
    TStringMatrix table = ThreeByThree();
    struct Case
    {
        const char* text;
        bool enabled;
    };
    // Only "y" or "yes" in any letter case enables a row; "true", "1", empty text and a leading
    // blank all disable it.
    const Case cases[] = {{"Y", true},  {"y", true}, {"yes", true}, {"YeS", true},  {"true", false},
                          {"1", false}, {"", false}, {"no", false}, {" yes", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // Each case first sets the opposite flag, so the text is shown to set the flag both ways.
        table.SetRowEnabled(0, !c.enabled);
        table.SetRowEnabledText(0, QString::fromUtf8(c.text));
        EXPECT_EQ(table.IsRowEnabled(0), c.enabled);
    }
    table.SetAllRowsEnabled(false);
    EXPECT_EQ(table.EnabledRowCount(), 0);
    table.SetRowEnabled(2, true);
    EXPECT_EQ(table.EnabledRowCount(), 1);
    table.SetAllRowsEnabled(true);
    EXPECT_EQ(table.EnabledRowCount(), 3);
}

TEST(TStringMatrix, FillColAndAssignCopyEverything)
{
    TStringMatrix table = ThreeByThree();
    // FillCol past the width is ignored.
    table.FillCol(2, QStringLiteral("na"));
    table.FillCol(3, QStringLiteral("ignored"));
    EXPECT_EQ(table.GetCol(2), L({"na", "na", "na"}));
    table.SetColName(0, QStringLiteral("ID"));
    table.SetRowEnabled(1, false);

    TStringMatrix copy;
    copy.AddRow(L({"old"}));
    // Assign replaces the old one-cell row with the source's cells, names and flags.
    copy.Assign(table);
    EXPECT_EQ(copy.RowCount(), 3);
    EXPECT_EQ(copy.ColCount(), 3);
    EXPECT_EQ(copy.ColNames(), table.ColNames());
    for (int row = 0; row < 3; ++row) {
        EXPECT_EQ(copy.GetRow(row), table.GetRow(row));
        EXPECT_EQ(copy.IsRowEnabled(row), table.IsRowEnabled(row));
    }
    // The copy is independent.
    copy.SetCell(0, 0, QStringLiteral("changed"));
    EXPECT_EQ(table.GetCell(0, 0), QStringLiteral("a"));

    // Clear empties the column names as well as the cells.
    table.Clear();
    EXPECT_EQ(table.RowCount(), 0);
    EXPECT_EQ(table.ColCount(), 0);
    EXPECT_TRUE(table.ColNames().isEmpty());
}
