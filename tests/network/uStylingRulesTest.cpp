// SPDX-License-Identifier: MIT
// Rules of the map's attribute dialogs: offered attributes, category defaults, sizes, number entry and texts.
#include "network/uStylingRules.h"

#include "common/TestSupport.h"
#include "network/SubjectTables.h"

#include <gtest/gtest.h>

#include <set>

// The enabled column is dropped from both lists whatever its case, but only the clustering list
// also drops the two _partition columns; the row gives every column a value.
TEST(StylingRules, AttributeListsLeaveOutEnabledAndSystemVariables)
{
    // The enabled column in any case; a header names it once (a second one would be read as a column of
    // its own, "ENABLED_2").
    for (const QString& enabled :
         {QStringLiteral("Enabled"), QStringLiteral("ENABLED"), QStringLiteral("enabled")}) {
        // SCOPED_TRACE tags each failure with the spelling of the enabled column under test, so
        // the three passes can be told apart.
        SCOPED_TRACE(enabled.toStdString());
        // Header words become column names and the one row fills them in order, so "yes" sits
        // under the enabled column.
        const auto subjects =
            MakeSubjectTable(QStringLiteral("ID Name _partition1 %1 _partition_Name").arg(enabled),
                             {QStringLiteral("1 a 1 yes 1")});
        EXPECT_EQ(StylingAttributes(*subjects),
                  (QStringList{"ID", "Name", "_partition1", "_partition_Name"}));
        // Of the four columns kept for styling, only ID and Name are offered for clustering.
        EXPECT_EQ(ClusteringAttributes(*subjects), (QStringList{"ID", "Name"}));
    }
}

TEST(StylingRules, CategoryColorsFollowTheTableThenComeAtRandom)
{
    // black, red, blue, maroon, yellow, aqua, green, fuchsia, lime, purple, gray, navy, teal, olive, silver,
    // white, written as $00BBGGRR.
    const TColor expected[16] = {0x000000, 0x0000FF, 0xFF0000, 0x000080, 0x00FFFF, 0xFFFF00,
                                 0x008000, 0xFF00FF, 0x00FF00, 0x800080, 0x808080, 0x800000,
                                 0x808000, 0x008080, 0xC0C0C0, 0xFFFFFF};
    // Counts the calls into the random source, so the test can prove the table's sixteen
    // categories never consume one.
    int draws = 0;
    // Stands in for the random source: it checks that five levels are always requested and hands
    // out 0, 1, 2, 3, 4 in turn, making the colours past the table predictable.
    const auto draw = [&](int bound) {
        EXPECT_EQ(bound, 5);
        return draws++ % 5;
    };
    // Indices 0 to 15 must come straight from the table, in the order given above.
    for (int index = 0; index < 16; ++index) {
        EXPECT_EQ(DefaultCategoryColor(index, draw), expected[index]) << "category " << index;
    }
    EXPECT_EQ(draws, 0) << "the table's categories draw nothing";
    // Draws 0, 1, 2 give red -1 -> 0, green 63, blue 127.
    EXPECT_EQ(DefaultCategoryColor(16, draw), TColor(0x7F3F00));
    // Draws 3, 4, 0 give 191, 255, 0.
    EXPECT_EQ(DefaultCategoryColor(17, draw), TColor(0x00FFBF));
}

// Whatever the random source returns, each channel must land on one of five levels and the top
// byte must stay zero.
TEST(StylingRules, RandomColorsUseOnlyFiveLevelsPerChannel)
{
    const std::set<int> levels{0, 63, 127, 191, 255};
    // A fixed seed makes the fifty draws the same on every run.
    int seed = 7;
    const auto draw = [&](int bound) {
        // A linear congruential step masked to 31 bits keeps seed non-negative, so seed % bound
        // lies in [0, bound).
        seed = int((unsigned(seed) * 1103515245u + 12345u) & 0x7FFFFFFFu);
        return seed % bound;
    };
    for (int trial = 0; trial < 50; ++trial) {
        const TColor color = RandomCategoryColor(draw);
        // The byte above blue must stay clear, as in the $00BBGGRR layout.
        EXPECT_EQ(color >> 24, 0u);
        // Channel 0 is red, 1 green and 2 blue; each byte is checked against the five levels.
        for (int channel = 0; channel < 3; ++channel) {
            EXPECT_TRUE(levels.count(int((color >> (8 * channel)) & 0xFF)) == 1) << std::hex << color;
        }
    }
}

// Shapes repeat every six categories, so index 7 gets the shape of index 1; text categories take
// seven sizes from 10 to 50 and then start again at 10.
TEST(StylingRules, ShapesAndSizesTakeTheirTablesInTurn)
{
    EXPECT_EQ(DefaultCategoryShape(0), Rectangle);
    EXPECT_EQ(DefaultCategoryShape(5), Ellipse);
    EXPECT_EQ(DefaultCategoryShape(7), Circle) << "7 mod 6 = 1";
    const QStringList values{"a", "b", "c", "d", "e", "f", "g", "h", "i"};
    // false asks for the text rule: sizes come from the table by position and each text is kept.
    const std::vector<TCategorySize> sizes = DefaultCategorySizes(values, false);
    const int expected[9] = {10, 15, 20, 25, 30, 40, 50, 10, 15};
    ASSERT_EQ(sizes.size(), 9u);
    for (int index = 0; index < 9; ++index) {
        EXPECT_EQ(sizes[std::size_t(index)].Size, expected[index]) << "category " << index;
        EXPECT_EQ(sizes[std::size_t(index)].Text, values[index]);
    }
}

// Worked cases: for 1, 5, 10 the middle gives 4 * 40 / 9 + 10 = 27.78, so 28; for 0, 1, 16 it
// gives 40 / 16 + 10 = 12.5, which goes to the even 12.
TEST(StylingRules, NumericAttributesAreSizedFromTenToFifty)
{
    struct Case
    {
        const char* name;
        QStringList values;
        std::vector<int> sizes;
        QStringList texts;
    };
    // (v - min) * 40 / (max - min) + 10, to the nearest integer with halves to even.
    const Case cases[] = {
        {"evenly spread", {"2", "4", "6"}, {10, 30, 50}, {"2", "4", "6"}},
        {"one value", {"4"}, {10}, {"4"}},
        {"27.78 rounds up", {"1", "5", "10"}, {10, 28, 50}, {"1", "5", "10"}},
        {"a value that is no number", {"1", "3", "x"}, {10, 50, 10}, {"1", "3", "na"}},
        {"the missing value", {"1", "3", "1e38"}, {10, 50, 10}, {"1", "3", "1e38"}},
        {"a half goes to the even neighbour", {"0", "1", "16"}, {10, 12, 50}, {"0", "1", "16"}},
        {"texts kept as written", {"2.50", "7.5"}, {10, 50}, {"2.50", "7.5"}},
        {"all equal numbers use the table", {"3", "3.0"}, {10, 15}, {"3", "3.0"}},
    };
    // Each case runs under its own trace name, so a failure shows which rule broke.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // true asks for the numeric rule; non-numbers and 1e38 take the bottom size 10, and only
        // the non-number's text becomes "na".
        const std::vector<TCategorySize> sizes = DefaultCategorySizes(c.values, true);
        // ASSERT ends the whole test on a count mismatch, before the index loop could read past
        // c.sizes.
        ASSERT_EQ(sizes.size(), c.sizes.size());
        for (std::size_t index = 0; index < sizes.size(); ++index) {
            EXPECT_EQ(sizes[index].Size, c.sizes[index]) << "category " << index;
            EXPECT_EQ(sizes[index].Text, c.texts[qsizetype(index)]);
        }
    }
}

// Surrounding blanks are allowed, but any other character, a fraction, an empty text or a value
// above 2147483647 gives no number.
TEST(StylingRules, NumberEntryReadsWholeDecimalNumbersOnly)
{
    struct Case
    {
        const char* text;
        std::optional<int> number;
    };
    const Case cases[] = {{"11", 11},
                          {" 40 ", 40},
                          {"0", 0},
                          {"", std::nullopt},
                          {"12a", std::nullopt},
                          {"1.5", std::nullopt},
                          {"2147483647", 2147483647},
                          {"2147483648", std::nullopt},
                          {"99999999999", std::nullopt}};
    for (const Case& c : cases) {
        EXPECT_EQ(ReadInteger(QString::fromLatin1(c.text)), c.number) << '"' << c.text << '"';
    }
    // The message names the two bounds it is given, here 4 and 1000 for node sizes.
    EXPECT_EQ(IntegerRangeMessage(MinNodeSize, MaxNodeSize),
              QStringLiteral("Enter integer number between 4 and 1000"));
}

// Letters, signs, punctuation, space and accented letters are refused, while digits and the
// backspace, return and escape control keys pass through so editing keys still work.
TEST(StylingRules, NumberEditsRefuseEveryPrintableCharacterButDigits)
{
    for (char32_t c : {U'a', U'-', U'.', U' ', U'/', U':', U'Z', U'\u00E9'}) {
        EXPECT_TRUE(IsRefusedNumberKey(c)) << int(c);
    }
    for (char32_t c : {U'0', U'7', U'9', U'\b', U'\r', U'\x1B'}) {
        EXPECT_FALSE(IsRefusedNumberKey(c)) << int(c);
    }
}

// Button names map to shape codes by position in ShapeButtonNames; an unknown name falls back to
// Rectangle.
TEST(StylingRules, ShapeButtonNamesGiveTheirShapeCodes)
{
    // "tbInvTriangle" also contains "Triangle", so this proves the name is matched whole, not by
    // the part it contains.
    EXPECT_EQ(ShapeFromButtonName(QStringLiteral("tbInvTriangle")), InvTriangle) << "not Triangle";
    EXPECT_EQ(ShapeFromButtonName(QStringLiteral("tbTriangle")), Triangle);
    EXPECT_EQ(ShapeFromButtonName(QStringLiteral("something")), Rectangle);
    // Round trip: every listed name must give back its own index, which ties the shape codes to
    // the order of the list.
    for (std::size_t shape = 0; shape < ShapeButtonNames.size(); ++shape) {
        EXPECT_EQ(ShapeFromButtonName(QLatin1String(ShapeButtonNames[shape])), shape);
    }
}

// The labelling text quotes the attribute; the clustering text takes the AllAttributes choice
// without quotes and names a single attribute in quotes.
TEST(StylingRules, InformationTextsNameTheChoice)
{
    EXPECT_EQ(LabelingInfoText(QStringLiteral("Shape")),
              QStringLiteral("Click OK to use \"Shape\" attribute values as labels."));
    EXPECT_EQ(ClusteringInfoText(AllAttributes),
              QStringLiteral("Click OK to run attribute-based clustering for All attributes."));
    EXPECT_EQ(ClusteringInfoText(QStringLiteral("Name")),
              QStringLiteral("Click OK to run attribute-based clustering for attribute \"Name\"."));
    // Method 3 is the one marked as recommended, while method 0 has no explanation at all.
    EXPECT_TRUE(ClusteringMethodExplanation(3).startsWith(QStringLiteral("Recommended. ")));
    EXPECT_TRUE(ClusteringMethodExplanation(0).isEmpty());
}
