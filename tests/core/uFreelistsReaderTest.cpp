// SPDX-License-Identifier: MIT
#include "core/uFreelistsReader.h"

#include "core/uFreelists.h"

#include "common/TestSupport.h"

#include <QDir>

namespace {

QString FixturePath(const char* name)
{
    return TestDataPath(QStringLiteral("core/uFreelistsReader/") + QLatin1String(name));
}

// Collects the ID of each respondent list in order, so a test can check which respondent lines
// started a list.
QStringList ListIDs(const TFreelistsObject& data)
{
    QStringList ids;
    for (const TRespFreelist& list : data.Freelists.Lists) {
        ids << list.ID;
    }
    return ids;
}

} // namespace

TEST(TrimNonAlphanumerics, TrimsOnlyNonAsciiLettersAndDigitsAtBothEnds)
{
    struct Case
    {
        const char* name;
        QString text;
        QString expected;
    };
    // Only ASCII letters and digits stop the trimming, and only the ends are trimmed: "!a b?"
    // gives "a b" and "R-07." gives "R-07". Accented letters count as punctuation, so accents at
    // both ends are cut and only the middle "t" is left; "--" trims to empty.
    const Case cases[] = {
        {"two hyphens", "--", ""},
        {"single letter", "a", "a"},
        {"punctuation around", "!a b?", "a b"},
        {"already clean", "R-07", "R-07"},
        {"full stop after", "R-07.", "R-07"},
        {"brackets", "(cold)", "cold"},
        {"accented letters count as punctuation", QString::fromUtf8("\xC3\xA9t\xC3\xA9"), "t"},
        {"empty", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(TrimNonAlphanumerics(c.text), c.expected);
    }
}

TEST(GetFreelistsErrorText, GivesEachCodeItsMessageWithTheDetail)
{
    struct Case
    {
        int code;
        const char* detail;
        const char* expected;
    };
    // Each known code has a fixed text. The detail goes in quotes for -117 and -120, is appended
    // after the text for -118, and is not used by the other codes. Codes outside the known set,
    // such as -100, -127 or positive 5, fall back to the pile sort message.
    const Case cases[] = {
        {-115, "", "Respondents/Freelists data not found"},
        {-116, "", "One or more respondents ID is empty"},
        {-117, "R9", "Respondent ID not found in respondents list: \"R9\""},
        {-118, "Respondent \"R7\"", "Freelists section:  freelists missed. Respondent \"R7\""},
        {-118, "", "Freelists section:  freelists missed. "},
        {-119, "", "Freelists item ID not found in items list. "},
        {-120, "r1", "Freelists section:  ID and data missed for respondent \"r1\""},
        {-121, "", "Freelists section: empty list. "},
        {-122, "", "Not enough enabled Items to continue processing"},
        {-123, "", "Not enough enabled Respondents to continue processing"},
        {-124, "", "Freelists section: Not enough enabled Respondents to continue processing"},
        {-125, "", "Items data section - Incompatible data format (number of columns)"},
        {-126, "", "Respondents data section - Incompatible data format (number of columns)"},
        {-2, "", "Empy file"},
        {-100, "", "Pilesorts: unknown error"},
        {-127, "", "Pilesorts: unknown error"},
        {5, "", "Pilesorts: unknown error"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(GetFreelistsErrorText(c.code, QString::fromUtf8(c.detail)), QString::fromUtf8(c.expected));
    }
}

TEST(GetFreelistsErrorText, TakesTheDetailAsPlainText)
{
    // The detail is inserted as it is, so printf-style markers in it are never expanded.
    EXPECT_EQ(GetFreelistsErrorText(-120, "%d %s"),
              "Freelists section:  ID and data missed for respondent \"%d %s\"");
}

TEST(GetFreelistsErrorText, FillsPileSortCodesFromTheirOwnDetail)
{
    // -17 belongs to the pile sort codes and gets the same respondent-not-found text as -117, with
    // its detail filled in.
    EXPECT_EQ(GetFreelistsErrorText(-17, "R9"), "Respondent ID not found in respondents list: \"R9\"");
}

TEST(IsFreelistsKeyword, AcceptsEveryWordBeginningWithFreelist)
{
    // A word matches when it begins with "freelist", so the singular and longer forms are
    // accepted, while "free" is too short.
    EXPECT_TRUE(IsFreelistsKeyword("freelists"));
    EXPECT_TRUE(IsFreelistsKeyword("freelist"));
    EXPECT_TRUE(IsFreelistsKeyword("freelistdata"));
    EXPECT_FALSE(IsFreelistsKeyword("free"));
    EXPECT_FALSE(IsFreelistsKeyword("pilesorts"));
}

TEST(TFreelistsReader, ReadsTheExampleStudy)
{
    TFreelistsObject data;
    TFreelistsReader reader(data);
    ASSERT_EQ(reader.LoadFromFile(FixturePath("example_a.txt")), 0);

    EXPECT_EQ(data.Title, "Fruit free lists, pilot");
    // The label keeps its leading keyword "label" as part of the stored text.
    EXPECT_EQ(data.Freelists.Label, "label Name all the fruits you know");
    EXPECT_EQ(data.Respondents.GetVariableNames(), (QStringList{"ID", "Sex", "Age"}));
    // Column kinds come out as key for the first column, categorical for Sex and numeric for Age.
    EXPECT_EQ(data.Respondents.Variables().Kind(0), vkKey);
    EXPECT_EQ(data.Respondents.Variables().Kind(1), vkCategorical);
    EXPECT_EQ(data.Respondents.Variables().Kind(2), vkNumeric);
    EXPECT_EQ(data.Respondents.GetIDs(), (QStringList{"R1", "R2", "R3", "R4", "R5"}));
    EXPECT_EQ(data.Respondents.EnabledCount(), 5);
    EXPECT_EQ(data.Items.GetVariableNames(), (QStringList{"ID", "Colour"}));
    ASSERT_EQ(ListIDs(data), (QStringList{"R1", "R2", "R3", "R4", "R5"}));
    // Items keep their case and their order as read, and R5's repeated "apple" is not merged.
    EXPECT_EQ(data.Freelists.Lists[2].Items, (QStringList{"Apple", "cherry", "banana", "grape", "kiwi"}));
    EXPECT_EQ(data.Freelists.Lists[2].ItemsAsRead, data.Freelists.Lists[2].Items);
    EXPECT_EQ(data.Freelists.Lists[4].Items, (QStringList{"cherry", "apple", "apple"}));
}

TEST(TFreelistsReader, ReadsEveryFormOfTheListLines)
{
    TFreelistsObject data;
    TFreelistsReader reader(data);
    // Each of these spellings starts a new list, and its ID is trimmed with the same end-trimming
    // as TrimNonAlphanumerics.
    ASSERT_EQ(reader.LoadFromFile(FixturePath("line_forms.txt")), 0);
    // "Respondent: R-07." keeps R-07; "resp 12", RESP TAB 13 and "respondent14" give the numbers;
    // "#respondent R3" is a respondent line; the item before any list is passed over.
    ASSERT_EQ(ListIDs(data), (QStringList{"R-07", "12", "13", "14", "R3"}));
    EXPECT_EQ(data.Freelists.Lists[0].Items, (QStringList{"Big Apple"}));
    EXPECT_EQ(data.Freelists.Lists[1].Items, (QStringList{"x"}));
    EXPECT_EQ(data.Freelists.Lists[2].Items, (QStringList{"y"}));
    EXPECT_EQ(data.Freelists.Lists[3].Items, (QStringList{"z"}));
    EXPECT_EQ(data.Freelists.Lists[4].Items, (QStringList{"w"}));
}

TEST(TFreelistsReader, TakesTheIDOfRespWithoutBlankFromAfterTheKeyword)
{
    TFreelistsObject data;
    TFreelistsReader reader(data);
    // The file is written at run time into the folder named by OLM_DATA_DIR: "resp12" with no
    // blank gives ID 12, while a bare "resp" still starts a list, with an empty ID.
    const QString path = QDir(qEnvironmentVariable("OLM_DATA_DIR")).filePath("resp12.txt");
    ASSERT_TRUE(WriteFileBytes(path, "*freelists\nresp12\napple\nresp\npear\n"));
    ASSERT_EQ(reader.LoadFromFile(path), 0);
    EXPECT_EQ(ListIDs(data), (QStringList{"12", ""}));
}

TEST(TFreelistsReader, JoinsTitleLinesUntilACommentLine)
{
    TFreelistsObject data;
    TFreelistsReader reader(data);
    ASSERT_EQ(reader.LoadFromFile(FixturePath("title_forms.txt")), 0);
    // Title lines are joined with one blank, and the title ends at the first comment line, giving
    // "A B".
    EXPECT_EQ(data.Title, "A B");
    EXPECT_EQ(ListIDs(data), (QStringList{"R1"}));
}

TEST(TFreelistsReader, ReportsFilesItCannotRead)
{
    struct Case
    {
        const char* name;
        QString path;
        int expected;
    };
    // An empty file name fails like a missing file with -1; a file with pile sorts only gives -3
    // because it holds no freelist section.
    const Case cases[] = {
        {"missing file", FixturePath("no_such_file.txt"), -1},
        {"empty file name", QString(), -1},
        {"empty file", FixturePath("empty.txt"), -2},
        {"pile sorts only", FixturePath("pilesorts_only.txt"), -3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TFreelistsObject data;
        TFreelistsReader reader(data);
        EXPECT_EQ(reader.LoadFromFile(c.path), c.expected);
    }
}

TEST(TFreelistsReader, ReadsTheFreelistSectionOnlyWhenAsked)
{
    TFreelistsObject data;
    TFreelistsReader reader(data);
    // ReadSections reads only the sections in the flag set; clearing dsFreelists keeps the five
    // respondent rows but reads no lists.
    ASSERT_EQ(reader.ReadSections(FixturePath("example_a.txt"), AllDLSections & ~TDLSections(dsFreelists)),
              0);
    EXPECT_EQ(data.Freelists.Count(), 0);
    EXPECT_EQ(data.Respondents.Data().RowCount(), 5);
}

TEST(TFreelistsReader, ScansTheSectionsPresent)
{
    TFreelistsObject data;
    TFreelistsReader reader(data);
    // ScanSections stores in data.Sections the kinds of section a file holds. Each scan replaces
    // the earlier set, so pilesorts_only.txt leaves only dsPilesorts, and for an empty file it
    // returns false and leaves the set empty.
    ASSERT_TRUE(reader.ScanSections(FixturePath("example_a.txt")));
    EXPECT_EQ(data.Sections, TDLSections(dsTitle | dsItemData | dsRespondentData | dsFreelists));
    ASSERT_TRUE(reader.ScanSections(FixturePath("pilesorts_only.txt")));
    EXPECT_EQ(data.Sections, TDLSections(dsPilesorts));
    EXPECT_FALSE(reader.ScanSections(FixturePath("empty.txt")));
    EXPECT_EQ(data.Sections, TDLSections());
}

TEST(TFreelistsReader, AddsARespondentSectionWhoseHeaderFitsTheVariables)
{
    TFreelistsObject data;
    TFreelistsReader reader(data);
    ASSERT_EQ(reader.LoadFromFile(FixturePath("add_base.txt")), 0);
    // A second file's respondent section is taken when its header fits the existing variables; its
    // rows join the rows already read, with R2 given Age "na".
    ASSERT_EQ(reader.ReadSections(FixturePath("add_fits.txt"), AllDLSections), 0);
    EXPECT_EQ(data.Respondents.GetVariableNames(), (QStringList{"ID", "Sex", "Age"}));
    EXPECT_EQ(data.Respondents.Data().GetRow(1), (QStringList{"R2", "M", "na"}));
    EXPECT_EQ(ListIDs(data), (QStringList{"R1", "R2"}));
}

TEST(TFreelistsReader, RefusesDataHeadersThatDoNotFit)
{
    struct Case
    {
        const char* name;
        const char* base;
        const char* added;
        int expected;
    };
    // A header is refused when its columns come in a different order or one is missing, with -126
    // for respondents and -125 for items. The item case needs no base file, because its second
    // item section clashes with the first one in the same file.
    const Case cases[] = {
        {"respondent columns swapped", "add_base.txt", "add_misfit_order.txt", -126},
        {"respondent column missing", "add_base.txt", "add_misfit_name.txt", -126},
        {"second item section in one file", nullptr, "add_item_misfit.txt", -125},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TFreelistsObject data;
        TFreelistsReader reader(data);
        if (c.base) {
            ASSERT_EQ(reader.LoadFromFile(FixturePath(c.base)), 0);
        }
        const int rowsBefore = data.Respondents.Data().RowCount();
        EXPECT_EQ(reader.ReadSections(FixturePath(c.added), AllDLSections), c.expected);
        // the misfit section adds nothing, and reading stops before the lists
        EXPECT_EQ(data.Respondents.Data().RowCount(), rowsBefore);
        EXPECT_LE(data.Freelists.Count(), 1);
    }
}
