// SPDX-License-Identifier: MIT
#include "core/ui/uGridCellSources.h"

#include "core/uCommonObjects.h"
#include "core/utmat.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

TEST(TMatrixCellSource, TextLengthIsTheLengthOfTheShownTextForEveryKindOfValue)
{
    struct Case
    {
        const char* name;
        float value;
    };
    // 9.9996 and -9.9996 round up to ten at three decimals, which makes the text one character
    // longer than 9.999. The last three values are expected to be shown as a mark rather than as
    // digits.
    const Case cases[] = {
        {"proportion", 0.5f},          {"just below ten", 9.9989f},
        {"rounds up to ten", 9.9996f}, {"negative, rounds to minus ten", -9.9996f},
        {"tiny negative", -0.0004f},   {"hundreds", 123.4567f},
        {"large negative", -98765.4f}, {"missing mark", 1e37f},
        {"missing value", 1e38f},      {"not a number", std::numeric_limits<float>::quiet_NaN()},
    };
    tsmat matrix;
    // The matrix has one row and one column per case. Columns are numbered from 1, so case i sits
    // in column i + 1.
    ASSERT_TRUE(matrix.SetSize(1, int(std::size(cases))));
    for (int col = 1; col <= int(std::size(cases)); ++col) {
        matrix.SetCell(1, col, cases[col - 1].value);
    }
    TSubjects subjects;
    // There are no column names. The colours are black, gray and an invalid QColor.
    const TMatrixCellSource source(matrix, subjects, QStringList(), {Qt::black, Qt::gray, QColor()});
    for (int col = 1; col <= int(std::size(cases)); ++col) {
        SCOPED_TRACE(cases[col - 1].name);
        // TextLength must equal the length of the text actually shown, for each value in row 1.
        EXPECT_EQ(source.TextLength(col, 1), int(source.Text(col, 1).size()))
            << source.Text(col, 1).toStdString();
    }
    // Values are padded to six characters: " 9.999" has a leading blank. 10.000 fills all six, and
    // -10.000 needs seven.
    EXPECT_EQ(source.Text(2, 1), QStringLiteral(" 9.999"));
    EXPECT_EQ(source.Text(3, 1), QStringLiteral("10.000"));
    EXPECT_EQ(source.Text(4, 1), QStringLiteral("-10.000"));
    // Column 8 holds 1e37, the case named "missing mark", and it is shown as "na".
    EXPECT_EQ(source.Text(8, 1), QStringLiteral("na"));
}

TEST(TReportCellSource, ServesTheReportWithRowColoursByItemState)
{
    // Items apple (enabled) and pear (disabled); the report has a category row, a separator row, an
    // empty value and a row naming no item in lower case.
    TSubjects items;
    const TColumnMap columns = items.AddDataHeader(QStringLiteral("ID"));
    items.AddDataRow(QStringLiteral("apple"), columns);
    items.AddDataRow(QStringLiteral("pear"), columns);
    items.AssignVariableKinds();
    // Index 1 is pear, the second row added, so only pear is disabled.
    items.SetEnabled(1, false);
    TStringMatrix report;
    report.AddNamedCol(QStringLiteral("Item"));
    report.AddNamedCol(QStringLiteral("Frequency"));
    report.AddRow({QStringLiteral("FRUIT"), QStringLiteral("3")});
    report.AddRow({QStringLiteral("Apple"), QStringLiteral("2")});
    report.AddRow({QStringLiteral("pear"), QString()});
    // A row with an empty item name and the text "left over" stands for the separator row. It is
    // expected to show two empty cells.
    report.AddRow({QString(), QStringLiteral("left over")});
    report.AddRow({QStringLiteral("plum"), QStringLiteral("1")});
    const QColor enabled(Qt::black);
    // The grey used for disabled rows. The test compares against it exactly.
    const QColor disabled(0x8C, 0x8C, 0x8C);
    const TReportCellSource source(report, items, {enabled, disabled, QColor()});
    EXPECT_EQ(source.ColCount(), 2);
    // There are 6 rows: the header row from the column names plus the 5 report rows.
    EXPECT_EQ(source.RowCount(), 6);

    struct Case
    {
        const char* name;
        int row;
        QString item;
        QString value;
        QColor colour;
    };
    // The header row has no colour (an invalid QColor). "FRUIT" is all upper case and gets the
    // enabled colour. "Apple" is matched to the item apple through its lower-case form. "plum"
    // names no item and is not upper case, so it gets the disabled colour.
    const Case cases[] = {
        {"header row", 0, QStringLiteral("Item"), QStringLiteral("Frequency"), QColor()},
        {"category row in upper case", 1, QStringLiteral("FRUIT"), QStringLiteral("3"), enabled},
        {"an item found through its lower-case form", 2, QStringLiteral("Apple"), QStringLiteral("2"),
         enabled},
        {"a disabled item, empty value", 3, QStringLiteral("pear"), QStringLiteral("na"), disabled},
        {"separator row", 4, QString(), QString(), QColor()},
        {"no such item, not upper case", 5, QStringLiteral("plum"), QStringLiteral("1"), disabled},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(source.Text(0, c.row), c.item);
        EXPECT_EQ(source.Text(1, c.row), c.value);
        EXPECT_EQ(source.FontColor(0, c.row), c.colour);
        // Both columns share a colour, so the colour follows the row, not the cell.
        EXPECT_EQ(source.FontColor(1, c.row), c.colour);
    }
}

// A grid is refreshed by showing its source again only when a new source of the same arguments would serve
// the same cells: any changed cell, label, flag, column name or colour asks for a new one.
TEST(TMatrixCellSource, ShowsOnlyWhatItWouldServeAgain)
{
    TSubjects subjects;
    const TColumnMap columns = subjects.AddDataHeader(QStringLiteral("ID"));
    subjects.AddDataRow(QStringLiteral("a"), columns);
    subjects.AddDataRow(QStringLiteral("b"), columns);
    subjects.AssignVariableKinds();
    tsmat matrix;
    ASSERT_TRUE(matrix.SetSize(2, 2));
    // Only the two off-diagonal cells are set. The matrix named changed differs from this one only
    // at (2, 1), where it holds 0.25.
    matrix.SetCell(1, 2, 0.5f);
    matrix.SetCell(2, 1, 0.5f);
    const TGridColours colours{Qt::black, Qt::gray, Qt::blue};
    // Three kinds of source: square with no names, rect with column names, and labelled with its
    // own row labels and flags. Each Shows overload must match the way its source was built.
    const TMatrixCellSource square(matrix, subjects, colours);
    const QStringList names{QStringLiteral("X"), QStringLiteral("Y")};
    const TMatrixCellSource rect(matrix, subjects, names, colours);
    const QStringList rowLabels{QStringLiteral("a"), QStringLiteral("b")};
    const TMatrixCellSource labelled(matrix, rowLabels, {true, false}, names, colours);
    EXPECT_TRUE(square.Shows(matrix, subjects, colours));
    EXPECT_TRUE(rect.Shows(matrix, subjects, names, colours));
    EXPECT_TRUE(labelled.Shows(matrix, rowLabels, {true, false}, names, colours));
    // The names overload asks about a rectangle, so a square source answers no even when the
    // matrix and subjects are the same.
    EXPECT_FALSE(square.Shows(matrix, subjects, names, colours)) << "a square source is no rectangle";

    tsmat changed;
    ASSERT_TRUE(changed.SetSize(2, 2));
    changed.SetCell(1, 2, 0.5f);
    changed.SetCell(2, 1, 0.25f);
    EXPECT_FALSE(square.Shows(changed, subjects, colours)) << "a cell";
    EXPECT_FALSE(labelled.Shows(changed, rowLabels, {true, false}, names, colours)) << "a cell";
    // Only the third colour differs: an invalid QColor here against blue in the source.
    EXPECT_FALSE(square.Shows(matrix, subjects, {Qt::black, Qt::gray, QColor()})) << "a colour";
    EXPECT_FALSE(rect.Shows(matrix, subjects, {QStringLiteral("X"), QStringLiteral("Z")}, colours))
        << "a name";
    EXPECT_FALSE(
        labelled.Shows(matrix, {QStringLiteral("a"), QStringLiteral("c")}, {true, false}, names, colours))
        << "a row label";
    EXPECT_FALSE(labelled.Shows(matrix, rowLabels, {true, true}, names, colours)) << "a row flag";
    // Subject 1 is disabled and then enabled again, so the label check after it fails for the
    // label alone.
    subjects.SetEnabled(1, false);
    EXPECT_FALSE(square.Shows(matrix, subjects, colours)) << "a subject's flag";
    subjects.SetEnabled(1, true);
    // One cell of the subjects' data is changed, which the expectation below calls a subject's
    // label.
    subjects.EditData().SetCell(0, 1, QStringLiteral("c"));
    EXPECT_FALSE(rect.Shows(matrix, subjects, names, colours)) << "a subject's label";
}
