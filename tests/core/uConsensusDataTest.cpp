// SPDX-License-Identifier: MIT
#include "core/uConsensusData.h"

#include "core/uGlobalVars.h"
#include "core/uLogSink.h"

#include "common/TestSupport.h"

namespace {

// Builds the path of a test data file in the folder shared with the consensus reader tests, where
// only_comments.txt and no_such_file.txt are found.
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
        // SetInfoBox hands back the handler it replaces; keeping it lets the destructor restore
        // it, so later tests see the earlier handler again.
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
    QStringList messages;
    // Each pass uses a fresh data object, so the expected lists show that every load logs once and
    // reports "Done" on its own, with nothing carried between passes.
    for (int press = 0; press < 2; ++press) {
        TConsensusObject data;
        const TStatus loaded = data.Load(Fixture("only_comments.txt"));
        EXPECT_EQ(loaded.code(), 0);
        messages << ConsensusLoadMessage(loaded);
        EXPECT_EQ(data.Title, QStringLiteral("No title"));
    }
    EXPECT_EQ(log.lines(), QStringList({"Loading objects", "Loading objects"}));
    EXPECT_EQ(messages, QStringList({"Done", "Done"}));
    // Shown is checked after both loads, so neither Load nor ConsensusLoadMessage may raise an
    // information box.
    EXPECT_TRUE(boxes.Shown.isEmpty()) << "the command shows the box, never the data object";
}

TEST(TConsensusObject, MissingFileGivesAClearMessageInsteadOfDone)
{
    TCaptureLogSink log;
    TConsensusObject data;
    const QString path = Fixture("no_such_file.txt");
    const TStatus loaded = data.Load(path);
    EXPECT_EQ(loaded.code(), -1);
    // LoadFromFile is also called directly and fails with the same code; each call logs "Loading
    // objects", which accounts for the two log lines.
    EXPECT_EQ(data.LoadFromFile(path).code(), -1);
    EXPECT_EQ(log.lines(),
              QStringList({QStringLiteral("Loading objects"), QStringLiteral("Loading objects")}));
    EXPECT_EQ(QStringList{ConsensusLoadMessage(loaded)},
              QStringList{QStringLiteral("Cannot read the consensus data file \"") + path +
                          QStringLiteral("\": the file does not exist.")});
}

TEST(TConsensusObject, DataFileIsASettingWithAFileInTheUserDataFolderByDefault)
{
    // The default path is UserDataDir() with "aaa.txt" appended by plain string concatenation,
    // with no separator added here.
    EXPECT_EQ(ConsensusDataFile(), UserDataDir() + QStringLiteral("aaa.txt"));
    // the default file does not exist in the test's data folder: a message, no crash
    TCaptureLogSink log;
    const TStatus loaded = LoadConsensusDataFile();
    EXPECT_EQ(loaded.code(), -1);
    const QStringList shown{ConsensusLoadMessage(loaded)};
    ASSERT_EQ(shown.size(), 1);
    EXPECT_TRUE(shown[0].startsWith(QStringLiteral("Cannot read the consensus data file")));
}
