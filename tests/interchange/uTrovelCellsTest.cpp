// SPDX-License-Identifier: MIT
#include "interchange/uTrovelCells.h"

#include "core/uCommonObjects.h"

#include <gtest/gtest.h>

// 0 and 32767 pass and 32768 fails. The message joins the count, the noun passed in and the limit.
TEST(CheckTrovelCount, RefusesCountsBeyondSixteenBits)
{
    EXPECT_TRUE(CheckTrovelCount(0, QStringLiteral("rows")).ok());
    EXPECT_TRUE(CheckTrovelCount(32767, QStringLiteral("rows")).ok());
    const TStatus over = CheckTrovelCount(32768, QStringLiteral("levels"));
    ASSERT_FALSE(over.ok());
    EXPECT_EQ(over.error(), QStringLiteral("32768 levels; at most 32767 fit"));
}

TEST(TrovelCellText, IsTheShortestTextOfTheSingle)
{
    struct TCase
    {
        float Value;
        const char* Text;
    };
    // The text is the shortest that reads back as the same single, so 0.1f prints as 0.1 rather
    // than its longer exact decimal. Exponents carry a sign and at least two digits, as in 1e+38
    // and 1e-04, while 16777216 (2 to the 24th) prints whole.
    const TCase cases[] = {{0.0f, "0"},      {1.0f, "1"},      {-2.5f, "-2.5"},    {0.1f, "0.1"},
                           {0.3f, "0.3"},    {1e38f, "1e+38"}, {0.0001f, "1e-04"}, {16777216.0f, "16777216"},
                           {0.675f, "0.675"}};
    for (const TCase& c : cases) {
        EXPECT_EQ(TrovelCellText(c.Value), QString::fromLatin1(c.Text)) << c.Text;
    }
}

TEST(CollectTrovelAttributeCells, KeepsNumbersAndNumbersOtherValuesAlphabetically)
{
    TSubjects subjects;
    const TColumnMap columns = subjects.AddDataHeader(QStringLiteral("id size colour"));
    for (const QString& row :
         {QStringLiteral("1 10 Red"), QStringLiteral("2 9 blue"), QStringLiteral("3 2.5 red")}) {
        subjects.AddDataRow(row, columns);
    }
    subjects.AssignVariableKinds();
    QStringList rows;
    QStringList cols;
    QStringList cells;
    // Rows are the values of the first column, columns are the header names, and cells run row by
    // row. "1", "10" and "2" are the id, size and colour of the first subject, whose "Red" counts
    // as "red".
    ASSERT_TRUE(CollectTrovelAttributeCells(subjects, rows, cols, cells).ok());
    EXPECT_EQ(rows, (QStringList{"1", "2", "3"}));
    EXPECT_EQ(cols, (QStringList{"id", "size", "colour"}));
    // Colours in alphabetical order, any case: blue 1, red 2.
    EXPECT_EQ(cells, (QStringList{"1", "10", "2", "2", "9", "1", "3", "2.5", "2"}));
}
