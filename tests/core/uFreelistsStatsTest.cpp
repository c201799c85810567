// SPDX-License-Identifier: MIT
#include "core/uFreelistsStats.h"

#include "common/TestSupport.h"

#include <algorithm>

namespace {

/// The fruit study worked by hand: rows R1..R5, items apple, banana, cherry, grape, kiwi.
/// R5 named apple twice (places 2 and 3): the last mention counts and the length counts both.
struct FruitStudy
{
    // Builds the five-respondent study directly as a TFreelistStatsInput, with no file or parser
    // in between, so only the statistics code is exercised.
    FruitStudy()
    {
        // Each row is a respondent (R1..R5) and each column an item in ItemIds order. A value is
        // the 1-based place in that respondent's list, and 0 means not named. R5's apple holds 3,
        // the place of its last mention.
        const int positions[5][5] = {
            {1, 2, 3, 0, 4}, {2, 1, 0, 3, 0}, {1, 3, 2, 4, 5}, {0, 2, 0, 1, 0}, {3, 0, 1, 0, 0},
        };
        input.ItemIds = {"apple", "banana", "cherry", "grape", "kiwi"};
        input.ItemEnabled.assign(5, true);
        input.RespondentIds = {"R1", "R2", "R3", "R4", "R5"};
        input.RespondentEnabled.assign(5, true);
        // Lengths count every mention, so R5 has 3 although it names only two distinct items.
        // Salience and the respondent averages divide by these lengths.
        input.ListLength = {4, 3, 5, 2, 3};
        // ItemPlaces is indexed by item and holds (respondent index, place) pairs, filled only
        // from the non-zero cells above.
        input.ItemPlaces.resize(5);
        for (int respondent = 0; respondent < 5; ++respondent) {
            for (int item = 0; item < 5; ++item) {
                if (positions[respondent][item] > 0) {
                    input.ItemPlaces[item].emplace_back(respondent, positions[respondent][item]);
                }
            }
        }
        // Answers only the variable "sex", matched ignoring case; any other variable gets an empty
        // string. The lambda captures this, so the input must not outlive the study object.
        input.RespondentValue = [this](int respondent, const QString& variable) {
            return variable.compare("sex", Qt::CaseInsensitive) == 0 ? sex[respondent] : QString();
        };
    }
    // R5's lower-case "f" checks that group values are matched ignoring case.
    QStringList sex{"F", "M", "F", "M", "f"};
    TFreelistStatsInput input;
};

// One group variable whose values F and M are both checked, so each value gets its own columns.
std::vector<TGroupVariable> SexGroups()
{
    return {TGroupVariable{"Sex", {{"F", true}, {"M", true}}}};
}

} // namespace

// Apple worked by hand: R1, R2, R3 and R5 name it, so 4 of 5 gives 80.0%. Its places 1, 2, 1 and 3
// average 1.75. Salience sums (L - place + 1)/L: 4/4 + 2/3 + 5/5 + 1/3 = 3, and 3 / 5 respondents
// = 0.600.
TEST(TFreelistStats, ItemReportMatchesHandComputedValues)
{
    FruitStudy study;
    TFreelistStats stats(study.input);
    // No groups, no categories and a statistics set of 0 still give all three statistic columns.
    const TFreelistReport report = stats.ItemReport({}, {}, 0);
    EXPECT_EQ(report.Header, (QStringList{"Item", "Frequency (%)", "Average Rank", "Salience"}));
    // Cells are fixed-width text with leading spaces, so the comparison is exact string equality.
    // For kiwi, places 4 of 4 and 5 of 5 give (1/4 + 1/5) / 5 = 0.090.
    const std::vector<QStringList> expected = {
        {"apple", " 80.0", " 1.75", " 0.600"},  {"banana", " 80.0", " 2.00", " 0.570"},
        {"cherry", " 60.0", " 2.00", " 0.460"}, {"grape", " 60.0", " 2.67", " 0.347"},
        {"kiwi", " 40.0", " 4.50", " 0.090"},
    };
    EXPECT_EQ(report.Rows, expected);
}

TEST(TFreelistStats, SmithExampleOfTenRespondents)
{
    // Three of ten respondents name the item at places 1, 2 and 4 in lists of 5, 4 and 4:
    // S = (5/5 + 3/4 + 1/4) / 10 = 0.2.
    TFreelistStatsInput input;
    input.ItemIds = {"x"};
    input.ItemEnabled = {true};
    for (int respondent = 0; respondent < 10; ++respondent) {
        input.RespondentIds << QString("R%1").arg(respondent);
    }
    input.RespondentEnabled.assign(10, true);
    // Respondents 3 to 9 have one-item lists that do not name x; they count only in the divisor of
    // 10.
    input.ListLength = {5, 4, 4, 1, 1, 1, 1, 1, 1, 1};
    // The only item has these places: respondent 0 at 1, respondent 1 at 2 and respondent 2 at 4,
    // so the average rank is 7/3 = 2.33.
    input.ItemPlaces = {{{0, 1}, {1, 2}, {2, 4}}};
    TFreelistStats stats(input);
    const TFreelistReport report = stats.ItemReport({}, {}, flsAll);
    EXPECT_EQ(report.Rows[0], (QStringList{"x", " 30.0", " 2.33", " 0.200"}));

    // A disabled item keeps its row, but every statistic in it is zero.
    input.ItemEnabled = {false};
    TFreelistStats disabled(input);
    EXPECT_EQ(disabled.ItemReport({}, {}, flsAll).Rows[0], (QStringList{"x", "  0.0", " 0.00", " 0.000"}));
}

TEST(TFreelistStats, GroupColumnsFollowCheckedValuesAndIgnoreCase)
{
    FruitStudy study;
    TFreelistStats stats(study.input);
    const TFreelistReport report = stats.ItemReport(SexGroups(), {}, flsAll);
    // Columns are grouped by statistic, and within each statistic the overall column comes first,
    // then each checked value in the order listed.
    EXPECT_EQ(report.Header,
              (QStringList{"Item", "OVERALL_FREQUENCY (%)", "F_Frequency", "M_Frequency", "OVERALL_AVG.RANK",
                           "F_Avg.Rank", "M_Avg.Rank", "OVERALL_SALIENCE", "F_Salience", "M_Salience"}));
    // R5's "f" belongs to the group F.
    EXPECT_EQ(report.Rows[0], (QStringList{"apple", " 80.0", "100.0", " 50.0", " 1.75", " 1.67", " 2.00",
                                           " 0.600", " 0.778", " 0.333"}));
    // R1, R3 and R5, all in F, name cherry, so F gets 100.0 and M gets 0.0, with rank 0.00 rather
    // than empty cells. For apple in F, places 1, 1 and 3 give 1.67, and (1 + 1 + 1/3) / 3 =
    // 0.778.
    EXPECT_EQ(report.Rows[2], (QStringList{"cherry", " 60.0", "100.0", "  0.0", " 2.00", " 2.00", " 0.00",
                                           " 0.460", " 0.767", " 0.000"}));

    // Groups with only Frequency chosen; a statistics set of 0 means Frequency.
    EXPECT_EQ(stats.ItemReport(SexGroups(), {}, 0).Header,
              (QStringList{"Item", "OVERALL_FREQUENCY (%)", "F_Frequency", "M_Frequency"}));
    // Nothing checked: the three plain columns whatever the set.
    const std::vector<TGroupVariable> unchecked = {TGroupVariable{"Sex", {{"F", false}, {"M", false}}}};
    // With no value checked the group adds no columns: 4 is Item plus the three overall columns.
    EXPECT_EQ(stats.ItemReport(unchecked, {}, flsFrequency).Header.size(), 4);
    // A value nobody has gives zeros.
    const std::vector<TGroupVariable> nobody = {TGroupVariable{"Sex", {{"X", true}}}};
    // A checked value that no respondent has adds a column of zeros, not an error. Only Frequency
    // appears because the set is flsFrequency.
    EXPECT_EQ(stats.ItemReport(nobody, {}, flsFrequency).Rows[0], (QStringList{"apple", " 80.0", "  0.0"}));
}

TEST(TFreelistStats, CategoryTakesFirstItemInFolderOrder)
{
    FruitStudy study;
    TFreelistStats stats(study.input);
    // plum sits in a folder but is not an item of the study.
    const std::vector<TCategoryFolder> folders = {{"Other", {"apple", "cherry", "kiwi"}},
                                                  {"Sweet", {"banana", "grape", "plum"}}};
    const TFreelistReport report = stats.ItemReport({}, folders, flsAll);
    // Folders add a leading Category column, and category names are turned to upper case.
    EXPECT_EQ(report.Header, (QStringList{"Category", "Item", "Frequency (%)", "Average Rank", "Salience"}));
    // Each folder gives an empty row, then a category row, then its items in folder order. A
    // respondent's category place is the place of the first folder item they named, so R5 gives
    // OTHER apple's 3, not cherry's 1, and OTHER equals apple. SWEET equals banana because every
    // respondent naming grape also names banana. plum is no item, so its cells are empty.
    const std::vector<QStringList> expected = {
        {"", "", "", "", ""},
        {"OTHER", "OTHER", " 80.0", " 1.75", " 0.600"},
        {"OTHER", "apple", " 80.0", " 1.75", " 0.600"},
        {"OTHER", "cherry", " 60.0", " 2.00", " 0.460"},
        {"OTHER", "kiwi", " 40.0", " 4.50", " 0.090"},
        {"", "", "", "", ""},
        {"SWEET", "SWEET", " 80.0", " 2.00", " 0.570"},
        {"SWEET", "banana", " 80.0", " 2.00", " 0.570"},
        {"SWEET", "grape", " 60.0", " 2.67", " 0.347"},
        {"SWEET", "plum", "", "", ""},
    };
    EXPECT_EQ(report.Rows, expected);
}

TEST(TFreelistStats, ProgressNeverExceedsTotal)
{
    FruitStudy study;
    TFreelistStats stats(study.input);
    int calls = 0;
    // The callback gets a message, a step and a total; every call must keep 1 <= step <= total.
    auto check = [&](const QString&, int current, int total) {
        ++calls;
        EXPECT_LE(current, total);
        EXPECT_GE(current, 1);
    };
    // Both reports share the callback, so calls counts the steps of the two together.
    stats.ItemReport({}, {{"Other", {"apple"}}, {"Sweet", {"banana"}}}, flsAll, check);
    stats.RespondentReport(check);
    // At least one call is required, since a report that never called back would pass the range
    // checks vacuously.
    EXPECT_GT(calls, 0);
}

TEST(TFreelistStats, RespondentReportCountsEachItemOnce)
{
    FruitStudy study;
    // R6 has no item places, so N becomes 6 and every item frequency shrinks.
    study.input.RespondentIds << "R6";
    study.input.RespondentEnabled.push_back(true);
    // -1 marks a respondent without a list; the report gives it empty cells, not zeros.
    study.input.ListLength.push_back(-1); // a respondent without a list
    TFreelistStats stats(study.input);
    const TFreelistReport report = stats.RespondentReport();
    EXPECT_EQ(report.Header,
              (QStringList{"Respondent", "Length of List", "Frequency Sum", "Avg. Frequency (%)"}));
    // N = 6 now: R1 named apple, banana, cherry, kiwi: (4 + 4 + 3 + 2) * 100 / 6.
    EXPECT_EQ(report.Rows[0], (QStringList{"R1", " 4.0", "216.7", "54.17"}));
    // R5 named apple twice, but apple counts once: (4 + 3) * 100 / 6 = 116.7. Dividing by list
    // length 3, not by the two distinct items, gives 38.89.
    EXPECT_EQ(report.Rows[4], (QStringList{"R5", " 3.0", "116.7", "38.89"}));
    EXPECT_EQ(report.Rows[5], (QStringList{"R6", "", "", ""}));

    FruitStudy five;
    TFreelistStats plain(five.input);
    const TFreelistReport hand = plain.RespondentReport();
    // With N = 5, R1 gives (4 + 4 + 3 + 2) * 100 / 5 = 260.0, and 260 / 4 = 65.00.
    EXPECT_EQ(hand.Rows[0], (QStringList{"R1", " 4.0", "260.0", "65.00"}));
    // R2 names apple (4), banana (4) and grape (3): 1100 / 5 = 220.0, and 220 / 3 = 73.33.
    EXPECT_EQ(hand.Rows[1], (QStringList{"R2", " 3.0", "220.0", "73.33"}));
    EXPECT_EQ(hand.Rows[4], (QStringList{"R5", " 3.0", "140.0", "46.67"}));

    // A disabled respondent keeps its row and list length, but its sum and average become zero.
    five.input.RespondentEnabled[1] = false;
    TFreelistStats withDisabled(five.input);
    EXPECT_EQ(withDisabled.RespondentReport().Rows[1], (QStringList{"R2", " 3.0", " 0.0", " 0.00"}));
}

TEST(TFreelistStats, AgreesWithTextbookSmithSalienceOnCleanLists)
{
    // Reference values from tests/reference/smith_salience.py (standard definition, double precision).
    const QStringList lines =
        QString::fromLatin1(ReadFileBytes(TestDataPath("core/uFreelistsStats/smith_reference.txt")))
            .split('\n', Qt::SkipEmptyParts);
    ASSERT_FALSE(lines.isEmpty());
    // The first line is split on single spaces; its words 1 and 3 hold the respondent and item
    // counts.
    const QStringList head = lines[0].split(' ');
    const int respondents = head[1].toInt();
    const int items = head[3].toInt();
    TFreelistStatsInput input;
    for (int item = 0; item < items; ++item) {
        input.ItemIds << QString("item%1").arg(item);
    }
    input.ItemEnabled.assign(items, true);
    input.ItemPlaces.resize(items);
    input.RespondentEnabled.assign(respondents, true);
    int respondent = 0;
    struct Expected
    {
        double frequency, rank, salience;
    };
    std::vector<Expected> expected;
    for (const QString& line : lines.mid(1)) {
        const QStringList words = line.split(' ', Qt::SkipEmptyParts);
        // A "list" line gives one respondent's items as 0-based item indices in order. A word's
        // position is its place, so the list length is the word count minus one.
        if (words[0] == "list") {
            input.RespondentIds << QString("R%1").arg(respondent);
            input.ListLength.push_back(static_cast<int>(words.size()) - 1);
            for (int place = 1; place < words.size(); ++place) {
                input.ItemPlaces[words[place].toInt()].emplace_back(respondent, place);
            }
            ++respondent;
        } else if (words[0] == "item") {
            expected.push_back({words[2].toDouble(), words[3].toDouble(), words[4].toDouble()});
        }
    }
    // Both counts read from the body must agree with the header before any value is compared.
    ASSERT_EQ(respondent, respondents);
    ASSERT_EQ(static_cast<int>(expected.size()), items);
    TFreelistStats stats(input);
    for (int item = 0; item < items; ++item) {
        SCOPED_TRACE(item);
        // ItemValues returns the unformatted numbers, so the comparison is numeric and uses
        // tolerances.
        const TFreelistValues values = stats.ItemValues(item);
        // Single-precision sums of at most 40 terms: relative error well below 1e-5.
        EXPECT_NEAR(values.Frequency, expected[item].frequency, 1e-4);
        EXPECT_NEAR(values.AverageRank, expected[item].rank, 1e-5);
        EXPECT_NEAR(values.Salience, expected[item].salience, 1e-6);
    }
}

// Each case is (a, b, expected sign). It is checked in both directions, so the comparator must
// also be antisymmetric.
TEST(CompareReportCells, SortsNumbersOfAnyWidthByValue)
{
    struct Case
    {
        const char* name;
        QString a;
        QString b;
        int sign;
    };
    // "Banana" sorts before "apple" because text compares by character code, and upper case comes
    // first.
    const Case cases[] = {
        {"frequency sums of different widths", " 80.0", "140.0", -1},
        {"average frequencies", "100.00", "73.33", 1},
        {"equal values written differently", " 5.0", "5.00", 0},
        {"negative number", "-1.5", " 0.0", -1},
        {"empty before a number", "", "  0.0", -1},
        {"number before text", "999.0", "apple", -1},
        {"texts by characters", "Banana", "apple", -1},
        {"two empty cells", "", "", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int result = CompareReportCells(c.a, c.b);
        // (x > 0) - (x < 0) turns any return value into -1, 0 or 1.
        EXPECT_EQ((result > 0) - (result < 0), c.sign);
        const int reverse = CompareReportCells(c.b, c.a);
        EXPECT_EQ((reverse > 0) - (reverse < 0), -c.sign);
    }
}

TEST(CompareReportCells, SortsTheRespondentReportColumn)
{
    // As plain strings, " 80.0" would sort first and "1000.0" would come before "140.0". By value,
    // the empty cell leads and the numbers follow in ascending order.
    QStringList cells = {"220.0", " 80.0", "", "140.0", "1000.0", " 9.5"};
    std::stable_sort(cells.begin(), cells.end(),
                     [](const QString& a, const QString& b) { return CompareReportCells(a, b) < 0; });
    EXPECT_EQ(cells, (QStringList{"", " 9.5", " 80.0", "140.0", "220.0", "1000.0"}));
}
