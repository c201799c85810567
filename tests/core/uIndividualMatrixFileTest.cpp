// SPDX-License-Identifier: MIT
#include "core/uIndividualMatrixFile.h"

#include "core/utmat.h"

#include <gtest/gtest.h>

#include <initializer_list>

namespace {

/// A square matrix from its rows.
tsmat MatrixOf(std::initializer_list<std::initializer_list<float>> rows)
{
    // The order is the number of rows, and each inner list must be that long for the matrix to be
    // filled. For example, {{0, 2}, {2, 9}} gives a 2 by 2 matrix.
    tsmat matrix;
    const int order = int(rows.size());
    matrix.SetSize(order, order);
    // Rows and columns are counted from 1 here, so the first value goes to cell (1, 1).
    int row = 1;
    for (const auto& cells : rows) {
        int col = 1;
        for (const float cell : cells) {
            matrix.SetCell(row, col++, cell);
        }
        ++row;
    }
    return matrix;
}

} // namespace

TEST(MakeIndividualMatrixFile, WritesTheHeadAndTheCountsUnderTheLabels)
{
    const TIndividualFileParts parts(QStringLiteral("Fruit sort"),
                                     {QStringLiteral("apple"), QStringLiteral("p\u00eache")});
    // The buffer starts with unrelated bytes, so the expected text proves the function replaces
    // the buffer's content rather than appending to it.
    QByteArray text = "left over from the last file";
    MakeIndividualMatrixFile(parts, QStringLiteral("R7"), MatrixOf({{0, 2}, {2, 9}}), text);
    // Lines end in CR LF, and labels are written as UTF-8. The literal is split after "\xaa"
    // because a following "c" would otherwise be read as part of the hex escape.
    EXPECT_EQ(text, QByteArray("*title\r\n"
                               "Fruit sort\r\n"
                               "Respondent R7. Individual Proximity Matrix\r\n"
                               "*matrix dimensions\r\n"
                               "rows 2\r\n"
                               "columns 2\r\n"
                               "*matrix data\r\n"
                               "\tapple\tp\xc3\xaa"
                               "che\r\n"
                               "apple\t 0.000\t 2.000\r\n"
                               "p\xc3\xaa"
                               "che\t 2.000\t 9.000\r\n"
                               "\r\n\r\n"));
}

// Values take six places with three decimals: 0.5 gives " 0.500", while 12 and -1 fill the width
// as "12.000" and "-1.000". Larger values widen the field rather than being cut, as 123456 gives
// "123456.000". Negative zero keeps its sign as "-0.000", and 1e38 is written as "na". With three
// labels for four items, the header lists three names and the fourth row starts with an empty
// label and a tab.
TEST(MakeIndividualMatrixFile, WritesOtherValuesAsSixPlacesWithThreeDecimals)
{
    // Three labels for four items: the last row has none.
    const TIndividualFileParts parts(QStringLiteral("T"),
                                     {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")});
    QByteArray text;
    MakeIndividualMatrixFile(
        parts, QStringLiteral("x"),
        MatrixOf({{12, -1, 0.5f, 10}, {-0.0f, 1e38f, 123456, 99999}, {0, 1, 9, 3}, {-12, 2.25f, 10, 0}}),
        text);
    EXPECT_EQ(text, QByteArray("*title\r\nT\r\nRespondent x. Individual Proximity Matrix\r\n"
                               "*matrix dimensions\r\nrows 4\r\ncolumns 4\r\n*matrix data\r\n"
                               "\ta\tb\tc\r\n"
                               "a\t12.000\t-1.000\t 0.500\t10.000\r\n"
                               "b\t-0.000\tna\t123456.000\t99999.000\r\n"
                               "c\t 0.000\t 1.000\t 9.000\t 3.000\r\n"
                               "\t-12.000\t 2.250\t10.000\t 0.000\r\n"
                               "\r\n\r\n"));
}

TEST(IsSafeFileNamePart, RefusesWhatNamesAnotherFolderOrNoFile)
{
    struct TCase
    {
        // The name part under test.
        QString Part;
        // Whether IsSafeFileNamePart should accept it.
        bool Safe;
    };
    // Spaces, parentheses, accented letters and a leading dot are accepted. An empty part is
    // refused, as are either separator, ".." alone or inside a name, and control characters such
    // as a tab or DEL.
    const TCase cases[] = {
        {QStringLiteral("R1"), true},
        {QStringLiteral("Resp 12 (b)"), true},
        {QStringLiteral("\u00e9t\u00e9"), true},
        {QString(), false},
        {QStringLiteral("a/b"), false},
        {QStringLiteral("a\\b"), false},
        {QStringLiteral(".."), false},
        {QStringLiteral("x..y"), false},
        {QStringLiteral("tab\there"), false},
        {QStringLiteral("del\u007f"), false},
        {QStringLiteral(".hidden"), true},
    };
    for (const TCase& c : cases) {
        // Streaming the part into the failure message names the failing case, since the table has
        // no name column.
        EXPECT_EQ(IsSafeFileNamePart(c.Part), c.Safe) << c.Part.toStdString();
    }
}
