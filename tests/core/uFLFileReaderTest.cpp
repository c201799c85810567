// SPDX-License-Identifier: MIT
#include "core/uFLFileReader.h"

#include "core/uFreelists.h"

#include "common/TestSupport.h"

namespace {

QString FixturePath(const char* name)
{
    // The name goes through QLatin1String, so fixture names passed here must be plain ASCII.
    return TestDataPath(QStringLiteral("core/uFLFileReader/") + QLatin1String(name));
}

} // namespace

TEST(TFLFileReader, ReadsRespondentsAndTheirItems)
{
    TFreelistsObject data;
    TFLFileReader reader(data);
    // This reader returns a plain int code rather than a TStatus; 0 means the file was read.
    ASSERT_EQ(reader.LoadFromFile(FixturePath("lists.fl")), 0);
    // The file carries no title, so the default "No title" stays in place.
    EXPECT_EQ(data.Title, "No title");
    EXPECT_EQ(data.Respondents.GetVariableNames(), (QStringList{"id"}));
    EXPECT_EQ(data.Respondents.Variables().Kind(0), vkKey);
    EXPECT_EQ(data.Respondents.GetIDs(), (QStringList{"1", "2"}));
    EXPECT_EQ(data.Respondents.EnabledCount(), 2);
    ASSERT_EQ(data.Freelists.Count(), 2);
    // A respondent's list keeps repeated items, and ItemsAsRead equals Items right after reading.
    EXPECT_EQ(data.Freelists.Lists[0].Items, (QStringList{"apple_pie", "apple_pie"}));
    EXPECT_EQ(data.Freelists.Lists[0].ItemsAsRead, data.Freelists.Lists[0].Items);
    EXPECT_EQ(data.Freelists.Lists[1].Items, (QStringList{"banana"}));
    // BuildItemList gathers the distinct items over all lists in first-seen order, so the two
    // apple_pie entries give one ID, followed by banana.
    ASSERT_TRUE(data.BuildItemList());
    EXPECT_EQ(data.Items.GetIDs(), (QStringList{"apple_pie", "banana"}));
}

TEST(TFLFileReader, CleansIDsAndItems)
{
    TFreelistsObject data;
    TFLFileReader reader(data);
    ASSERT_EQ(reader.LoadFromFile(FixturePath("forms.fl")), 0);
    // "item #3" starts respondent 3; "#" alone gives an empty ID; the line before the first "#" is dropped,
    // and so is a line of punctuation alone.
    EXPECT_EQ(data.Respondents.GetIDs(), (QStringList{"1", "2", "3", "Mary_Ann", ""}));
    ASSERT_EQ(data.Freelists.Count(), 5);
    EXPECT_EQ(data.Freelists.Lists[1].Items, (QStringList{"banana"}));
    EXPECT_EQ(data.Freelists.Lists[2].Items, (QStringList{"cold", "flu"}));
    EXPECT_EQ(data.Freelists.Lists[3].Items, (QStringList{"fig"}));
    EXPECT_EQ(data.Freelists.Lists[4].Items, (QStringList{"plum"}));
    data.BuildItemList();
    // The empty fifth ID makes CheckIntegrity return -116, the code GetFreelistsErrorText words as
    // an empty respondent ID.
    EXPECT_EQ(data.CheckIntegrity().code(), -116);
}

TEST(TFLFileReader, ReportsFilesWithoutRespondents)
{
    struct Case
    {
        const char* name;
        const char* file;
        int expected;
    };
    const Case cases[] = {
        {"missing", "no_such_file.fl", -1},
        {"empty", "empty.fl", -2},
        {"items but no # line", "no_respondent.fl", -3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TFreelistsObject data;
        TFLFileReader reader(data);
        // -1 is a missing file, -2 an empty one and -3 items with no # line; in every case no list
        // is kept.
        EXPECT_EQ(reader.LoadFromFile(FixturePath(c.file)), c.expected);
        EXPECT_EQ(data.Freelists.Count(), 0);
    }
}

TEST(TFLFileReader, KeepsAnExistingKeyAndReportsARepeatedRespondent)
{
    TFreelistsObject data;
    TFLFileReader reader(data);
    ASSERT_EQ(reader.LoadFromFile(FixturePath("lists.fl")), 0);
    // Read appends to the data that LoadFromFile already filled rather than clearing it; the "id"
    // key is not added a second time, but the IDs repeat, and CheckIntegrity then reports the
    // repeated respondents with -14.
    ASSERT_EQ(reader.Read(FixturePath("lists.fl")), 0);
    EXPECT_EQ(data.Respondents.GetVariableNames(), (QStringList{"id"}));
    EXPECT_EQ(data.Respondents.GetIDs(), (QStringList{"1", "2", "1", "2"}));
    data.BuildItemList();
    EXPECT_EQ(data.CheckIntegrity().code(), -14);
}
