// SPDX-License-Identifier: MIT
// Variables and values of a condition box: merging column lines, sorting categories, the colours in turn.
#include "network/uFilterBoxModel.h"

#include "common/TestSupport.h"

#include <gtest/gtest.h>

TEST(TBoxVariables, MergesLinesKeepingTheFirstFormOfEachValue)
{
    TBoxVariables variables;
    // Names match without regard to case and keep their first spelling, as do values, so
    // "color=red" adds nothing; a line with no "=" is skipped.
    variables.MergeText(
        QStringLiteral("Color=Red\r\ncolor=red\r\nColor=Blue\r\nno equals sign\r\nNote=a=b\r\n"));
    EXPECT_EQ(variables.Names(), (QStringList{"Color", "Note"}));
    // Lookup by name ignores case too, and an unknown name gives an empty list.
    EXPECT_EQ(variables.Values(QStringLiteral("COLOR")), (QStringList{"Red", "Blue"}));
    EXPECT_EQ(variables.Values(QStringLiteral("Note")), QStringList{"a=b"}) << "split at the first \"=\"";
    EXPECT_TRUE(variables.Values(QStringLiteral("Size")).isEmpty());
}

TEST(TBoxVariables, LaterTextsOnlyAdd)
{
    TBoxVariables variables;
    variables.Merge({QStringLiteral("ID=1"), QStringLiteral("Color=Red")});
    // A second merge only adds: Size joins after the earlier names, ID gains "2", and the repeated
    // "ID=1" is not listed again.
    variables.Merge({QStringLiteral("ID=2"), QStringLiteral("Size=4"), QStringLiteral("ID=1")});
    EXPECT_EQ(variables.Names(), (QStringList{"ID", "Color", "Size"})) << "Color left the table but stays";
    EXPECT_EQ(variables.Values(QStringLiteral("ID")), (QStringList{"1", "2"}));
}

TEST(TBoxVariables, EmptyValuesFormACategory)
{
    TBoxVariables variables;
    // An empty right side still counts as one value, the empty string.
    variables.Merge({QStringLiteral("Note=")});
    EXPECT_EQ(variables.Values(QStringLiteral("Note")), QStringList{QString()});
}

TEST(FilterBoxModel, CategoriesSortAsTextWithoutRegardToCase)
{
    QStringList categories{"2", "10", "b", "A", "1"};
    // Comparison is by characters, so "10" precedes "2", and case is ignored, so "A" precedes "b".
    SortCategories(categories);
    EXPECT_EQ(categories, (QStringList{"1", "10", "2", "A", "b"}));
}

TEST(FilterBoxModel, ThirteenColoursComeInTurn)
{
    // black, blue, fuchsia, gray, green, lime, maroon, navy, olive, purple, red, teal, yellow.
    const QStringList names{"clBlack", "clBlue",  "clFuchsia", "clGray", "clGreen", "clLime",  "clMaroon",
                            "clNavy",  "clOlive", "clPurple",  "clRed",  "clTeal",  "clYellow"};
    // Running to 15 checks the wrap: indexes 13 and 14 give black and blue again.
    for (int index = 0; index < 15; ++index) {
        EXPECT_EQ(ColorToText(BoxColor(index)), names[index % 13]) << "category " << index;
    }
}
