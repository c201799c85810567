// SPDX-License-Identifier: MIT
#include "core/uConsensusReader.h"
#include "core/uConsensusData.h"
#include "core/uLogSink.h"

#include "common/TestSupport.h"

namespace {

QStringList TokenTexts(const std::vector<TConsensusToken>& tokens)
{
    QStringList texts;
    for (const TConsensusToken& token : tokens) {
        texts << token.Text;
    }
    return texts;
}

} // namespace

TEST(TConsensusReader, CutsCommentsAndJoinsQuotedWords)
{
    const auto lines =
        TokenizeConsensusText({"// whole line", "", "a b // cut here", "   ", "k1 \"sweet  potato\"\tx",
                               "\"kept // whole\" y // too", "odd \"quote stays"});
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(TokenTexts(lines[0]), (QStringList{"a", "b"}));
    EXPECT_EQ(TokenTexts(lines[1]), (QStringList{"k1", "sweet__potato", "x"}));
    // A quote before the "//" keeps the whole line.
    EXPECT_EQ(TokenTexts(lines[2]), (QStringList{"kept_//_whole", "y", "//", "too"}));
    EXPECT_EQ(TokenTexts(lines[3]), (QStringList{"odd", "\"quote", "stays"}));
    // Lines are numbered after blank and comment lines are removed.
    EXPECT_EQ(lines[0].front().Line, 1);
    EXPECT_EQ(lines[3].front().Line, 4);
}

TEST(TConsensusReader, ReadsTablesAndStopsAtFirstBrokenRow)
{
    TConsensusObject consensus;
    ASSERT_EQ(consensus.LoadFromFile(TestDataPath("core/uConsensusReader/valid.txt")), 0);
    EXPECT_EQ(consensus.Title, QStringLiteral("Village consensus"));
    EXPECT_EQ(consensus.ItemTable.RowCount(), 1);
    EXPECT_EQ(consensus.ItemTable.GetCell(1, 0), QStringLiteral("sweet_potato"));
    EXPECT_EQ(consensus.RespondentTable.RowCount(), 2);
    EXPECT_EQ(consensus.ConsensusData.Matrix.RowCount(), 2);
    EXPECT_EQ(consensus.ConsensusData.Matrix.GetRow(1), (QStringList{"r2", "0", "1"}));
    EXPECT_EQ(consensus.StoppedAtLine, 0);

    TConsensusReader reader(&consensus);
    reader.LoadFromFile(TestDataPath("core/uConsensusReader/valid.txt"));
    reader.ReadText("*items\nID name\nk1 apple\nk2\nk3 pear\n*resps\nID\nr1\n");
    EXPECT_EQ(consensus.StoppedAtLine, 4) << "k2 has one token too few";
    EXPECT_EQ(consensus.RespondentTable.RowCount(), 2) << "nothing after the break is read";

    TConsensusObject other;
    TConsensusReader second(&other);
    second.ReadText("*title T\n*consensus matrix\n*items\nID\nk1\n");
    EXPECT_EQ(other.StoppedAtLine, 2) << "\"*consensus\" without \"data\" ends the reading";
    EXPECT_EQ(other.ItemTable.RowCount(), 0);
}

TEST(RunConsensusDataCommand, SaysDoneOrNamesTheFileAndLeavesALogLineEachTime)
{
    TCaptureLogSink log;
    EXPECT_EQ(RunConsensusDataCommand(TestDataPath("core/uConsensusReader/comments_only.txt")),
              QStringLiteral("Done"));
    EXPECT_EQ(RunConsensusDataCommand(TestDataPath("core/uConsensusReader/comments_only.txt")),
              QStringLiteral("Done"));
    EXPECT_EQ(log.lines(), (QStringList{"Loading objects", "Loading objects"}));

    const QString missing = TestDataPath("core/uConsensusReader/no_such_file.txt");
    EXPECT_EQ(RunConsensusDataCommand(missing), QStringLiteral("Consensus data file not found:  ") + missing);
}

TEST(ConsensusDataFile, DefaultsToTheUserDataFolder)
{
    EXPECT_TRUE(ConsensusDataFile().endsWith(QStringLiteral("/aaa.txt")));
}
