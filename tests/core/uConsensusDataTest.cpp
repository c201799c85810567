// SPDX-License-Identifier: MIT
#include "core/uConsensusData.h"

#include "core/uGlobalVars.h"
#include "core/uLogSink.h"

#include "common/TestSupport.h"

namespace {

QString Fixture(const char* name)
{
    return TestDataPath(QStringLiteral("core/uConsensusReader/") + QString::fromUtf8(name));
}

/// Records the information boxes shown while it lives.
class TInfoBoxes
{
public:
    TInfoBoxes()
    {
        m_previous = SetInfoBox([this](const QString& text) { Shown << text; });
    }
    ~TInfoBoxes() { SetInfoBox(m_previous); }
    QStringList Shown;

private:
    TInfoBox m_previous;
};

} // namespace

TEST(TConsensusObject, LoadLogsShowsDoneAndLeavesNothingElse)
{
    TCaptureLogSink log;
    TInfoBoxes boxes;
    for (int press = 0; press < 2; ++press) {
        TConsensusObject data;
        EXPECT_EQ(data.LoadFromFile(Fixture("only_comments.txt")), 0);
        EXPECT_EQ(data.Title, QStringLiteral("No title"));
    }
    EXPECT_EQ(log.lines(), QStringList({"Loading objects", "Loading objects"}));
    EXPECT_EQ(boxes.Shown, QStringList({"Done", "Done"}));
}

TEST(TConsensusObject, MissingFileGivesAClearMessageInsteadOfDone)
{
    TCaptureLogSink log;
    TInfoBoxes boxes;
    TConsensusObject data;
    const QString path = Fixture("no_such_file.txt");
    EXPECT_EQ(data.LoadFromFile(path), -1);
    EXPECT_EQ(log.lines(), QStringList{QStringLiteral("Loading objects")});
    EXPECT_EQ(boxes.Shown, QStringList{QStringLiteral("Cannot read the consensus data file \"") + path +
                                       QStringLiteral("\": the file does not exist.")});
}

TEST(TConsensusObject, DataFileIsASettingWithAFileInTheUserDataFolderByDefault)
{
    EXPECT_EQ(ConsensusDataFile(), UserDataDir() + QStringLiteral("aaa.txt"));
    // the default file does not exist in the test's data folder: a message, no crash
    TInfoBoxes boxes;
    TCaptureLogSink log;
    EXPECT_EQ(LoadConsensusDataFile(), -1);
    ASSERT_EQ(boxes.Shown.size(), 1);
    EXPECT_TRUE(boxes.Shown[0].startsWith(QStringLiteral("Cannot read the consensus data file")));
}
