// SPDX-License-Identifier: MIT
#include "core/uFreelists.h"

#include "core/uFLFileReader.h"
#include "core/uFreelistsReader.h"
#include "core/uLogSink.h"
#include "core/uPilesorts.h"

#include "common/TestSupport.h"

#include <QDir>
#include <QRegularExpression>

#include <algorithm>

namespace {

// Paths of the fixtures kept under core/uFreelists in the test data.
QString FixturePath(const char* name)
{
    return TestDataPath(QStringLiteral("core/uFreelists/") + QLatin1String(name));
}

QString TempPath(const char* name)
{
    // Scratch files go into the directory named by OLM_DATA_DIR.
    return QDir(qEnvironmentVariable("OLM_DATA_DIR")).filePath(QLatin1String(name));
}

/// Loads a study as the workbench does: read, item list from the lists, position matrix.
void Load(TFreelistsObject& data, const QString& path)
{
    // Every fixture must load with code 0. The item list is built before the position matrix,
    // whose columns are the items.
    ASSERT_EQ(data.LoadFromFile(path).code(), 0);
    data.BuildItemList();
    data.BuildPositionMatrix();
}

/// The position matrix as rows of 0-based (respondent, item) cells.
std::vector<std::vector<int>> Positions(const TFreelistsObject& data)
{
    // One row per respondent row in table order and one column per item row; Position gives 0 for
    // an item not named.
    std::vector<std::vector<int>> rows(data.Respondents.Data().RowCount());
    for (int respondent = 0; respondent < static_cast<int>(rows.size()); ++respondent) {
        for (int item = 0; item < data.Items.Data().RowCount(); ++item) {
            rows[respondent].push_back(data.Position(respondent, item));
        }
    }
    return rows;
}

/// The data-language text the workbench shows: title and data sections, then the lists.
QStringList WrittenText(const TFreelistsObject& data)
{
    QStringList lines;
    // Data sections are appended first, then the freelists section, into the same list of lines.
    data.WriteDataSections(lines);
    data.WriteFreelistsSection(lines);
    return lines;
}

std::vector<QStringList> TableRows(const TStringMatrix& table)
{
    std::vector<QStringList> rows;
    for (int row = 0; row < table.RowCount(); ++row) {
        rows.push_back(table.GetRow(row));
    }
    return rows;
}

std::vector<QStringList> ListItems(const TFreelistsObject& data)
{
    std::vector<QStringList> items;
    for (const TRespFreelist& list : data.Freelists.Lists) {
        items.push_back(list.Items);
    }
    return items;
}

// The hand-worked fruit study values, shared by the processing tests below.
const std::vector<QStringList> ExampleItemReport = {
    {"apple", " 80.0", " 1.75", " 0.600"},  {"banana", " 80.0", " 2.00", " 0.570"},
    {"cherry", " 60.0", " 2.00", " 0.460"}, {"grape", " 60.0", " 2.67", " 0.347"},
    {"kiwi", " 40.0", " 4.50", " 0.090"},
};

// The sum adds the frequencies (%) of the distinct items a respondent named, and the average
// divides it by list length. For R3: 80 + 80 + 60 + 60 + 40 = 320, and 320 / 5 = 64.00.
const std::vector<QStringList> ExampleRespondentReport = {
    {"R1", " 4.0", "260.0", "65.00"}, {"R2", " 3.0", "220.0", "73.33"}, {"R3", " 5.0", "320.0", "64.00"},
    {"R4", " 2.0", "140.0", "70.00"}, {"R5", " 3.0", "140.0", "46.67"},
};

} // namespace

// ---- item list and position matrix ------------------------------------------------------------------------

TEST(TFreelistsObject, BuildsItemsAndPositionsOfTheExampleStudy)
{
    // Captures the log lines so that the exact messages of a load can be compared.
    TCaptureLogSink log;
    TFreelistsObject data;
    Load(data, FixturePath("example_a.txt"));

    // The item data of the file are replaced by the spellings named; "Apple" of R3 joins "apple".
    EXPECT_EQ(data.Items.GetVariableNames(), (QStringList{"ID"}));
    // Item IDs come out sorted ignoring case, not in the order first named; R1's kiwi comes before
    // R2's grape in the lists.
    EXPECT_EQ(data.Items.GetIDs(), (QStringList{"apple", "banana", "cherry", "grape", "kiwi"}));
    EXPECT_EQ(data.Items.EnabledCount(), 5);
    // The same matrix as the hand-worked study: R5's apple holds 3, its last place.
    const std::vector<std::vector<int>> expected = {
        {1, 2, 3, 0, 4}, {2, 1, 0, 3, 0}, {1, 3, 2, 4, 5}, {0, 2, 0, 1, 0}, {3, 0, 1, 0, 0},
    };
    EXPECT_EQ(Positions(data), expected);
    // Only the load and the matrix update log; building the item list adds no line.
    EXPECT_EQ(log.lines(), (QStringList{"Loading objects", "Updating item Position Matrix"}));
    EXPECT_EQ(data.CheckIntegrity().code(), 0);
}

TEST(TFreelistsObject, KeepsTheSpellingMetFirstAndPairsListsIgnoringCase)
{
    TFreelistsObject data;
    Load(data, FixturePath("case_variants.txt"));
    // The first spelling met becomes the ID, and later spellings differing only in case join it.
    EXPECT_EQ(data.Items.GetIDs(), (QStringList{"Apple", "banana", "Cherry"}));
    // List "R2" belongs to the respondent "r2" (the check accepts it, so the pairing must too).
    ASSERT_EQ(data.CheckIntegrity().code(), 0);
    // FindList matches the list ID ignoring case, so "r2" finds the list written as "R2".
    ASSERT_NE(data.FindList("r2"), nullptr);
    EXPECT_EQ(data.FindList("r2")->ID, "R2");
    const std::vector<std::vector<int>> expected = {{1, 2, 0}, {1, 2, 3}, {2, 0, 1}};
    EXPECT_EQ(Positions(data), expected);
}

TEST(TFreelistsObject, LeavesRespondentsWithoutAListAtZero)
{
    TFreelistsObject data;
    Load(data, FixturePath("empty_and_missing_lists.txt"));
    // R2 has no list, so its row stays all zero.
    const std::vector<std::vector<int>> expected = {{1, 2}, {0, 0}, {0, 1}};
    EXPECT_EQ(Positions(data), expected);
    // A respondent or item index out of range gives 0 rather than failing.
    EXPECT_EQ(data.Position(7, 0), 0);
    EXPECT_EQ(data.Position(0, -1), 0);
}

TEST(TFreelistsObject, BuildsNothingWithoutListsOrRespondents)
{
    TFreelistsObject data;
    // Both builds return false on an empty object and leave a 0 x 0 matrix.
    EXPECT_FALSE(data.BuildItemList());
    EXPECT_FALSE(data.BuildPositionMatrix());
    EXPECT_EQ(data.PositionMatrix.Rows(), 0);
    EXPECT_EQ(data.PositionMatrix.Cols(), 0);
}

// ---- checks -----------------------------------------------------------------------------------------------

TEST(TFreelistsObject, ChecksReportTheFirstErrorWithItsMessage)
{
    struct Case
    {
        const char* file;
        int code;
        const char* message;
    };
    // The error demo, mended one fault at a time.
    const Case cases[] = {
        {"check_duplicate_respondent.txt", -14, "Respondent data section:  Duplicate ID \"R2\""},
        {"check_unknown_respondent.txt", -17, "Respondent ID not found in respondents list: \"R3\""},
        {"check_list_without_items.txt", -118, "Freelists section:  freelists missed. Respondent \"R4\""},
        {"check_empty_id.txt", -116, "One or more respondents ID is empty"},
        {"check_duplicate_list.txt", -120, "Freelists section:  ID and data missed for respondent \"R1\""},
        {"check_case_duplicate_list.txt", -120,
         "Freelists section:  ID and data missed for respondent \"r1\""},
        {"example_a.txt", 0, "No errors"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        TFreelistsObject data;
        Load(data, FixturePath(c.file));
        const TStatus checked = data.CheckIntegrity();
        EXPECT_EQ(checked.code(), c.code);
        // The text is built from the code plus the status detail, which supplies the quoted ID.
        EXPECT_EQ(GetFreelistsErrorText(c.code, checked.detail()), QString::fromUtf8(c.message));
    }
}

TEST(TFreelistsObject, ReportsAStudyWithoutLists)
{
    TFreelistsObject data;
    Load(data, FixturePath("check_no_lists.txt"));
    // Items come only from the lists, so the item check speaks first; the list check itself says -115.
    EXPECT_EQ(data.CheckIntegrity().code(), -5);
    EXPECT_EQ(data.CheckFreelists().code(), -115);
    // The -115 text needs no detail.
    EXPECT_EQ(GetFreelistsErrorText(-115), "Respondents/Freelists data not found");
}

TEST(TFreelistsObject, CountsEnabledRespondentsBeforeItems)
{
    TFreelistsObject data;
    Load(data, FixturePath("example_a.txt"));
    // 0 while both the item and respondent tables have enabled rows.
    EXPECT_EQ(data.CheckEnabledCounts(), 0);
    data.Items.EnableAll(false);
    EXPECT_EQ(data.CheckEnabledCounts(), -122);
    data.Respondents.EnableAll(false);
    // With both tables disabled the result is -123, not -122, so respondents are checked before
    // items.
    EXPECT_EQ(data.CheckEnabledCounts(), -123);
    // Process stops at the failing count and leaves the item table 0 x 0.
    EXPECT_EQ(data.Process({}, {}, flsAll).code(), -123);
    EXPECT_EQ(data.ItemStats.RowCount(), 0);
    EXPECT_EQ(data.ItemStats.ColCount(), 0);
}

// ---- writing ----------------------------------------------------------------------------------------------

TEST(TFreelistsObject, WritesTheListsBackAsText)
{
    TFreelistsObject data;
    Load(data, FixturePath("example_a.txt"));
    QStringList lines;
    data.WriteFreelistsSection(lines);
    // Each list is "respondent ID" followed by its mentions as written, not their item IDs: R3
    // keeps "Apple" and R5 keeps both apples. A blank line ends each list, and one more ends the
    // section.
    const QStringList expected = {
        "*freelists",
        "label Name all the fruits you know", // the label line read, so that it reads back
        "respondent R1",
        "apple",
        "banana",
        "cherry",
        "kiwi",
        "",
        "respondent R2",
        "banana",
        "apple",
        "grape",
        "",
        "respondent R3",
        "Apple",
        "cherry",
        "banana",
        "grape",
        "kiwi",
        "",
        "respondent R4",
        "grape",
        "banana",
        "",
        "respondent R5",
        "cherry",
        "apple",
        "apple",
        "",
        "",
    };
    EXPECT_EQ(lines, expected);
}

TEST(TFreelistsObject, ReadsBackWhatItWrites)
{
    struct Case
    {
        const char* name;
        QString path;
        bool older;
    };
    const Case cases[] = {
        {"example study", FixturePath("example_a.txt"), false},
        {"items named like keywords", FixturePath("keyword_items.txt"), false},
        {"older file", TestDataPath("core/uFLFileReader/lists.fl"), true},
        {"example data", ExampleDataPath("fruits_freelists.txt"), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TFreelistsObject first;
        // The older format is read by its own reader; only the item list is built, because writing
        // does not use the position matrix.
        if (c.older) {
            TFLFileReader reader(first);
            ASSERT_EQ(reader.LoadFromFile(c.path), 0);
            first.BuildItemList();
        } else {
            Load(first, c.path);
        }
        // These flags make WriteDataSections write the title and respondent data along with the
        // lists.
        first.Sections = dsTitle | dsRespondentData | dsFreelists;
        const QStringList text = WrittenText(first);
        const QString path = TempPath("round_trip.txt");
        // The lines are joined with CRLF and stored as UTF-8 before being read back.
        ASSERT_TRUE(WriteFileBytes(path, text.join("\r\n").toUtf8()));

        TFreelistsObject second;
        // The flags are copied so that the second object writes the same sections as the first.
        second.Sections = first.Sections;
        Load(second, path);
        EXPECT_EQ(second.Title, first.Title);
        EXPECT_EQ(ListItems(second), ListItems(first));
        EXPECT_EQ(second.Items.GetIDs(), first.Items.GetIDs());
        EXPECT_EQ(second.Respondents.GetIDs(), first.Respondents.GetIDs());
        // The written text must be a fixed point: writing what was read back gives the same lines.
        EXPECT_EQ(WrittenText(second), text);
    }
}

TEST(TFreelistsObject, QuotesItemLinesThatWouldReadAsSomethingElse)
{
    TFreelistsObject data;
    Load(data, FixturePath("keyword_items.txt"));
    // Reading dropped the quotes from the file, so the lists hold the bare texts.
    ASSERT_EQ(ListItems(data), (std::vector<QStringList>{{"Respiratory infection", "label maker", "#3 bus",
                                                          "*star fruit", "plain"}}));
    QStringList lines;
    data.WriteFreelistsSection(lines);
    // The first four items are written in quotes so that they read back as items; "plain" is
    // written bare.
    EXPECT_EQ(lines, (QStringList{"*freelists", "respondent R1", "\"Respiratory infection\"",
                                  "\"label maker\"", "\"#3 bus\"", "\"*star fruit\"", "plain", "", ""}));
}

// ---- loading and adding -----------------------------------------------------------------------------------

TEST(TFreelistsObject, FailedLoadLeavesThePreviousStudy)
{
    TFreelistsObject data;
    Load(data, FixturePath("example_a.txt"));
    // A missing file gives -1, and the title, five lists and five items of the first load stay in
    // place.
    EXPECT_EQ(data.LoadFromFile(FixturePath("no_such_file.txt")).code(), -1);
    EXPECT_EQ(data.Title, "Fruit free lists, pilot");
    EXPECT_EQ(data.Freelists.Count(), 5);
    EXPECT_EQ(data.Items.Data().RowCount(), 5);
}

TEST(TFreelistsObject, AddsListsWithTheirNewItems)
{
    TCaptureLogSink log;
    TFreelistsObject data;
    Load(data, FixturePath("add_base.txt"));
    // Disabling apple before the add checks that existing items keep their enabled flags.
    data.Items.SetEnabled(0, false); // apple
    const QString added = FixturePath("add_fits.txt");
    // Only respondent data and lists are added.
    ASSERT_EQ(data.AddFromFile(added, dsRespondentData | dsFreelists).code(), 0);
    EXPECT_TRUE(log.lines().contains("Adding freelists data from file " + added));
    EXPECT_EQ(data.Respondents.GetIDs(), (QStringList{"R1", "R2"}));
    // "pear", named only by the added list, is an item now (else the reports would leave out an item a
    // respondent named); apple stays disabled.
    EXPECT_EQ(data.Items.GetIDs(), (QStringList{"apple", "pear"}));
    EXPECT_FALSE(data.Items.IsEnabled(0));
    EXPECT_TRUE(data.Items.IsEnabled(1));
    EXPECT_EQ(data.CheckIntegrity().code(), 0);
}

TEST(TFreelistsObject, FailedAddLeavesTheStudyWhole)
{
    TFreelistsObject data;
    Load(data, FixturePath("add_base.txt"));
    // -126 rejects the file as a whole: respondents, lists and items stay exactly as they were
    // before.
    EXPECT_EQ(data.AddFromFile(FixturePath("add_misfit_order.txt"), AllDLSections).code(), -126);
    EXPECT_EQ(data.Respondents.GetIDs(), (QStringList{"R1"}));
    EXPECT_EQ(data.Freelists.Count(), 1);
    EXPECT_EQ(data.Items.GetIDs(), (QStringList{"apple"}));
}

// ---- statistics -------------------------------------------------------------------------------------------

TEST(TFreelistsObject, ProcessesTheExampleStudy)
{
    TCaptureLogSink log;
    TFreelistsObject data;
    Load(data, FixturePath("example_a.txt"));
    // Clearing after Load leaves only the log lines that Process writes.
    log.clear();
    int calls = 0;
    bool overshoot = false;
    data.OnProgress = [&](const QString&, int current, int total) {
        ++calls;
        overshoot = overshoot || current > total;
    };
    // A statistics set of 0 gives the three plain statistic columns.
    ASSERT_EQ(data.Process({}, {}, 0).code(), 0);
    EXPECT_EQ(data.ItemStats.ColNames(), (QStringList{"Item", "Frequency (%)", "Average Rank", "Salience"}));
    EXPECT_EQ(TableRows(data.ItemStats), ExampleItemReport);
    EXPECT_EQ(data.RespStats.ColNames(),
              (QStringList{"Respondent", "Length of List", "Frequency Sum", "Avg. Frequency (%)"}));
    EXPECT_EQ(TableRows(data.RespStats), ExampleRespondentReport);
    // Exactly ten progress calls for this study, none of them past its total.
    EXPECT_EQ(calls, 10);
    EXPECT_FALSE(overshoot);
    // Process runs the integrity check and rebuilds the position matrix itself before the two
    // reports.
    EXPECT_EQ(log.lines(), (QStringList{"Processing freelists data", "Checking integrity of data",
                                        "Updating item Position Matrix", "Processing item frequences",
                                        "Processing respondent frequences"}));
}

TEST(TFreelistsObject, ProcessesGroupsAndCategories)
{
    TFreelistsObject data;
    Load(data, FixturePath("example_a.txt"));
    // Column names keep the given spellings "f" and "M", while matching the data's values in any
    // case.
    const std::vector<TGroupVariable> groups = {TGroupVariable{"sex", {{"f", true}, {"M", true}}}};
    const std::vector<TCategoryFolder> categories = {{"Other", {"apple", "cherry", "kiwi"}},
                                                     {"Sweet", {"banana", "grape"}}};
    // Frequency and Salience only, so no rank columns appear.
    ASSERT_EQ(data.Process(groups, categories, flsFrequency | flsSalience).code(), 0);
    EXPECT_EQ(data.ItemStats.ColNames(),
              (QStringList{"Category", "Item", "OVERALL_FREQUENCY (%)", "f_Frequency", "M_Frequency",
                           "OVERALL_SALIENCE", "f_Salience", "M_Salience"}));
    // Group membership ignores case; a category's place is its first item in folder order that was named.
    EXPECT_EQ(data.ItemStats.GetRow(1),
              (QStringList{"OTHER", "OTHER", " 80.0", "100.0", " 50.0", " 0.600", " 0.778", " 0.333"}));
    EXPECT_EQ(data.ItemStats.GetRow(2),
              (QStringList{"OTHER", "apple", " 80.0", "100.0", " 50.0", " 0.600", " 0.778", " 0.333"}));
    // SWEET equals banana: every respondent naming grape also names banana, which comes first in
    // folder order.
    EXPECT_EQ(data.ItemStats.GetRow(6),
              (QStringList{"SWEET", "SWEET", " 80.0", " 66.7", "100.0", " 0.570", " 0.450", " 0.750"}));
    // Two empty rows, two category rows and five item rows make 9.
    EXPECT_EQ(data.ItemStats.RowCount(), 9);
}

TEST(TFreelistsObject, OffersSingleStatistics)
{
    TFreelistsObject data;
    Load(data, FixturePath("example_a.txt"));
    // Item index 1 is banana, with salience 0.57.
    EXPECT_FLOAT_EQ(data.ItemStatistics(1).Salience, 0.57f);
    // Statistic 1 is average rank: apple in group F sits at places 1, 1 and 3, which average 5/3.
    EXPECT_FLOAT_EQ(data.ItemStatistic(0, "Sex", 1, "F"), 5.0f / 3.0f);
    // Statistic 0 is frequency: both M respondents name grape, giving 100%.
    EXPECT_FLOAT_EQ(data.ItemStatistic(3, "Sex", 0, "M"), 100.0f);
    // An empty group means the whole sample, and statistic 2 is salience. The category banana plus
    // grape follows banana, 0.57.
    EXPECT_FLOAT_EQ(data.CategoryStatistic({"banana", "grape"}, "", 2, ""), 0.57f);
    // Kiwi in F sits at places 4 and 5, an average rank of 4.5.
    EXPECT_FLOAT_EQ(data.CategoryStatistics({"kiwi"}, "Sex", "F").AverageRank, 4.5f);
}

TEST(TFreelistsObject, ProcessRefusesDataThatFailTheCheck)
{
    TFreelistsObject data;
    Load(data, FixturePath("check_unknown_respondent.txt"));
    // Process returns the check's code and fills neither table.
    EXPECT_EQ(data.Process({}, {}, flsAll).code(), -17);
    EXPECT_EQ(data.ItemStats.RowCount(), 0);
    EXPECT_EQ(data.RespStats.RowCount(), 0);
}

TEST(TFreelistsObject, ProcessPairsReorderedRowsByID)
{
    // Given attribute tables re-sorted after the position matrix was built
    TFreelistsObject data;
    Load(data, FixturePath("example_a.txt"));
    QStringList respondentLines;
    // Respondent rows are rebuilt in reverse, tab-joined, so the table order no longer matches the
    // matrix rows.
    for (int row = data.Respondents.Data().RowCount() - 1; row >= 0; --row) {
        respondentLines << data.Respondents.Data().GetRow(row).join('\t');
    }
    data.Respondents.ReplaceData(data.Respondents.GetVariableNames(), respondentLines);
    QStringList itemLines = data.Items.GetIDs();
    std::reverse(itemLines.begin(), itemLines.end());
    // The item table is replaced by the IDs in reverse order.
    data.Items.ReplaceData({"ID"}, itemLines);

    // When processing
    ASSERT_EQ(data.Process({}, {}, flsAll).code(), 0);

    // Then every value stays with its own item and respondent
    std::vector<QStringList> items = ExampleItemReport;
    // Report rows follow the current table order, so the expected rows are the hand values
    // reversed.
    std::reverse(items.begin(), items.end());
    EXPECT_EQ(TableRows(data.ItemStats), items);
    std::vector<QStringList> respondents = ExampleRespondentReport;
    std::reverse(respondents.begin(), respondents.end());
    EXPECT_EQ(TableRows(data.RespStats), respondents);
}

TEST(TFreelistsObject, ProcessUsesTheRespondentsAddedSinceTheMatrixWasBuilt)
{
    TFreelistsObject data;
    Load(data, FixturePath("add_base.txt"));
    ASSERT_EQ(data.AddFromFile(FixturePath("add_fits.txt"), AllDLSections).code(), 0);
    // no position matrix rebuild in between: processing rebuilds it
    ASSERT_EQ(data.Process({}, {}, flsAll).code(), 0);
    // R1 names apple, and R2 names apple then pear. Apple is named by 2 of 2 at place 1, giving
    // 100% and salience 1. Pear is named by 1 of 2 at place 2 of 2: (2 - 2 + 1)/2 / 2 = 0.250.
    EXPECT_EQ(TableRows(data.ItemStats), (std::vector<QStringList>{{"apple", "100.0", " 1.00", " 1.000"},
                                                                   {"pear", " 50.0", " 2.00", " 0.250"}}));
    // R2: 100 + 50 = 150, divided by list length 2 gives 75.00.
    EXPECT_EQ(TableRows(data.RespStats), (std::vector<QStringList>{{"R1", " 1.0", "100.0", "100.00"},
                                                                   {"R2", " 2.0", "150.0", "75.00"}}));
}

TEST(TFreelistsObject, RespondentWithoutAListShowsEmptyCells)
{
    TFreelistsObject data;
    Load(data, FixturePath("empty_and_missing_lists.txt"));
    // the missing list of R2 fails no check: it is a respondent who named nothing
    ASSERT_EQ(data.Process({}, {}, flsAll).code(), 0);
    EXPECT_EQ(data.RespStats.GetRow(1), (QStringList{"R2", "", "", ""}));
    // Apple is named only by R1, at place 1, among 3 respondents: 33.3% and salience 1/3.
    EXPECT_EQ(data.ItemStats.GetRow(0), (QStringList{"apple", " 33.3", " 1.00", " 0.333"}));
}

// ---- re-coding --------------------------------------------------------------------------------------------

TEST(TFreelistsObject, IdentityMapResetsTheListsToTheSpellingsAsRead)
{
    TFreelistsObject data;
    Load(data, FixturePath("recode.txt"));
    // PrepareSpellingMap fills SpellingMap from the current lists, MapSpellings records merges,
    // and ApplySpellingMap rewrites the lists and rebuilds the items.
    data.PrepareSpellingMap();
    data.MapSpellings({"aple", "apel"}, "apple");
    data.ApplySpellingMap();
    // R2's "apple" joined "Apple" ignoring case, and aple and apel are gone.
    ASSERT_EQ(data.Items.GetIDs(), (QStringList{"Apple", "banana", "bananna"}));

    data.ResetSpellingMap(); // every spelling as read maps to itself
    data.ApplySpellingMap();
    // The lists return to their spellings as first read, which undoes the merge.
    EXPECT_EQ(ListItems(data), (std::vector<QStringList>{
                                   {"Apple", "aple", "banana"}, {"apel", "apple"}, {"banana", "bananna"}}));
    // IDs sort ignoring case: apel, aple, Apple.
    EXPECT_EQ(data.Items.GetIDs(), (QStringList{"apel", "aple", "Apple", "banana", "bananna"}));
}

TEST(TFreelistsObject, MergesChainsOfSpellings)
{
    TFreelistsObject data;
    Load(data, FixturePath("recode.txt"));
    data.PrepareSpellingMap();
    data.MapSpellings({"aple", "apel"}, "apple");
    // apple is itself mapped on, so aple, apel and both case forms of apple all follow the chain
    // to fruit.
    data.MapSpellings({"apple"}, "fruit");
    data.MapSpellings({"bananna"}, "banana");
    data.ApplySpellingMap();
    EXPECT_EQ(ListItems(data), (std::vector<QStringList>{
                                   {"fruit", "fruit", "banana"}, {"fruit", "fruit"}, {"banana", "banana"}}));
    // bananna became banana, so only two items remain.
    EXPECT_EQ(data.Items.GetIDs(), (QStringList{"banana", "fruit"}));
    data.BuildPositionMatrix();
    // The recoded lists pass the check once the matrix is rebuilt.
    EXPECT_EQ(data.CheckIntegrity().code(), 0);
}

TEST(TFreelistsObject, RecodingKeepsMentionsThatDifferInCase)
{
    // The item is shown as "Apple"; R2's "apple" is a mention of it and stays as written.
    TFreelistsObject data;
    Load(data, FixturePath("recode.txt"));
    data.PrepareSpellingMap();
    data.MapSpellings({"bananna"}, "banana");
    data.ApplySpellingMap();
    // Only bananna is merged; "Apple" and "apple" stay as written, as two mentions of one item.
    EXPECT_EQ(ListItems(data), (std::vector<QStringList>{
                                   {"Apple", "aple", "banana"}, {"apel", "apple"}, {"banana", "banana"}}));
}

TEST(TFreelistsObject, RecodingAfterAResetKeepsEarlierRecodedMentions)
{
    // Given lists re-coded once ("aple" and "apel" became "fruit")
    TFreelistsObject data;
    Load(data, FixturePath("recode.txt"));
    data.PrepareSpellingMap();
    // Mapping "Apple" also catches R2's "apple", since no apple is left among the IDs.
    data.MapSpellings({"aple", "apel", "Apple"}, "fruit");
    data.ApplySpellingMap();
    ASSERT_EQ(data.Items.GetIDs(), (QStringList{"banana", "bananna", "fruit"}));

    // When the dialog is reset to the spellings as read and one merge is applied
    data.PrepareSpellingMap();
    // The reset maps each spelling as first read, so the fruit mentions go back to their old
    // spellings.
    data.ResetSpellingMap();
    data.MapSpellings({"bananna"}, "banana");
    data.ApplySpellingMap();

    // Then no mention is lost: the reset undid the earlier merge
    EXPECT_EQ(ListItems(data), (std::vector<QStringList>{
                                   {"Apple", "aple", "banana"}, {"apel", "apple"}, {"banana", "banana"}}));
}

TEST(TFreelistsObject, SpellingWithoutARowLeavesTheLists)
{
    TFreelistsObject data;
    Load(data, FixturePath("recode.txt"));
    data.PrepareSpellingMap();
    // Deleting a spelling's row drops every mention of that spelling from the lists.
    const int row = data.SpellingMap.FindInCol("bananna", 0);
    ASSERT_GE(row, 0);
    data.SpellingMap.DeleteRow(row);
    data.SpellingMap.DeleteRow(data.SpellingMap.FindInCol("banana", 0));
    data.ApplySpellingMap();
    EXPECT_EQ(ListItems(data), (std::vector<QStringList>{{"Apple", "aple"}, {"apel", "apple"}, {}}));
    data.BuildPositionMatrix();
    // R3's list is now empty, which the check rejects with -118.
    EXPECT_EQ(data.CheckIntegrity().code(), -118);
}

// ---- the example study -----------------------------------------------------------------------------------

TEST(TFreelistsObject, ExampleStudyLoadsChecksAndProcesses)
{
    TFreelistsObject data;
    // ScanSections reports which sections the file holds, before any loading.
    ASSERT_TRUE(data.ScanSections(ExampleDataPath("fruits_freelists.txt")));
    EXPECT_TRUE(data.Sections.testFlag(dsFreelists));
    Load(data, ExampleDataPath("fruits_freelists.txt"));
    // 30 respondents, each with a list.
    EXPECT_EQ(data.Respondents.Data().RowCount(), 30);
    EXPECT_EQ(data.Freelists.Count(), 30);
    ASSERT_EQ(data.CheckIntegrity().code(), 0) << data.CheckIntegrity().error().toStdString();
    ASSERT_EQ(data.Process({}, {}, flsAll).code(), 0);
    // Without categories the item report has exactly one row per item.
    EXPECT_EQ(data.ItemStats.RowCount(), data.Items.Data().RowCount());
    EXPECT_EQ(data.RespStats.RowCount(), 30);
}

namespace {

/// The sections of a study's text and the column names of its data sections, as "section" and
/// "section/column" in lower case, each once.
QStringList SectionsAndColumns(const QStringList& lines)
{
    QStringList found;
    QString section;
    // True only between the heading of a data section and its first content line, which holds the
    // column names.
    bool headerDue = false;
    for (const QString& raw : lines) {
        const QString line = raw.trimmed();
        // Blank lines and // comment lines neither start a section nor count as the header.
        if (line.isEmpty() || line.startsWith(QStringLiteral("//"))) {
            continue;
        }
        if (line.startsWith(u'*')) {
            section = line.toLower();
            found << section;
            // Only the two data sections have a header line of column names.
            headerDue =
                section == QStringLiteral("*item data") || section == QStringLiteral("*respondent data");
            continue;
        }
        if (headerDue) {
            // Names are split on runs of whitespace, semicolons or commas. For example, "ID
            // Sex;Age" under "*respondent data" gives "*respondent data/id", "*respondent
            // data/sex" and "*respondent data/age".
            for (const QString& name :
                 line.split(QRegularExpression(QStringLiteral("[\\s;,]+")), Qt::SkipEmptyParts)) {
                found << section + u'/' + name.toLower();
            }
            headerDue = false;
        }
    }
    // Sections or columns that occur more than once are kept once.
    found.removeDuplicates();
    return found;
}

} // namespace

// The example studies hold only what the programs read: every section and every column of the file is in
// the study as the program writes it back into the Text Data (nothing is dropped without a word).
TEST(TFreelistsObject, TheExampleStudiesHoldOnlyWhatTheProgramsRead)
{
    const auto fileLines = [](const QString& path) {
        // Lines are split on LF or CRLF, so files with either line ending parse the same.
        return QString::fromUtf8(ReadFileBytes(path)).split(QRegularExpression(QStringLiteral("\r?\n")));
    };
    {
        SCOPED_TRACE("fruits_freelists.txt in OLM_Freelists");
        const QString path = ExampleDataPath("fruits_freelists.txt");
        TFreelistsObject data;
        Load(data, path);
        QStringList written;
        data.WriteDataSections(written);
        data.WriteFreelistsSection(written);
        const QStringList shown = SectionsAndColumns(written);
        // Every section and column in the file must appear in the written text; extra written
        // entries are allowed.
        for (const QString& held : SectionsAndColumns(fileLines(path))) {
            EXPECT_TRUE(shown.contains(held)) << held.toStdString() << " is dropped";
        }
    }
    {
        SCOPED_TRACE("animals.txt in OLM_Pilesorts");
        const QString path = ExampleDataPath("animals.txt");
        TPilesortsObject data;
        ASSERT_EQ(data.LoadFromFile(path).code(), 0);
        QStringList written;
        data.WriteDataSections(written);
        data.WritePilesortsSection(written);
        const QStringList shown = SectionsAndColumns(written);
        for (const QString& held : SectionsAndColumns(fileLines(path))) {
            EXPECT_TRUE(shown.contains(held)) << held.toStdString() << " is dropped";
        }
    }
}

TEST(TFreelistsObject, IdentityMapOverRecodedListsLeavesThemAsTheyAre)
{
    TFreelistsObject data;
    Load(data, FixturePath("recode.txt"));
    data.PrepareSpellingMap();
    data.MapSpellings({"aple", "apel"}, "apple");
    data.ApplySpellingMap();
    const std::vector<QStringList> recoded = ListItems(data);

    data.PrepareSpellingMap(); // every current spelling mapped to itself
    data.ApplySpellingMap();
    EXPECT_EQ(ListItems(data), recoded);
    // The IDs are the same as after the first apply.
    EXPECT_EQ(data.Items.GetIDs(), (QStringList{"Apple", "banana", "bananna"}));
}

TEST(TFreelistsObject, ListEmptiedByRecodingGivesAZeroRow)
{
    TFreelistsObject data;
    Load(data, FixturePath("recode.txt"));
    data.PrepareSpellingMap();
    // Both banana spellings lose their rows, so R3's list becomes empty.
    data.SpellingMap.DeleteRow(data.SpellingMap.FindInCol("banana", 0));
    data.SpellingMap.DeleteRow(data.SpellingMap.FindInCol("bananna", 0));
    data.ApplySpellingMap();
    ASSERT_EQ(data.Items.GetIDs(), (QStringList{"apel", "aple", "Apple"}));
    // Building the matrix still succeeds with an empty list, and R3 gets an all-zero row.
    ASSERT_TRUE(data.BuildPositionMatrix());
    // Items are apel, aple, Apple. R1 names Apple at 1 and aple at 2; R2 names apel at 1 and apple
    // at 2.
    EXPECT_EQ(Positions(data), (std::vector<std::vector<int>>{{0, 2, 1}, {1, 0, 2}, {0, 0, 0}}));
}
