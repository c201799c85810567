// SPDX-License-Identifier: MIT
#include "core/uPSFileReader.h"

#include "core/uPilesorts.h"

#include "common/TestSupport.h"

namespace {

// Builds the path of a named fixture in this reader's test data folder.
QString Fixture(const char* name)
{
    return TestDataPath(QStringLiteral("core/uPSFileReader/") + QString::fromUtf8(name));
}

// Returns one column of the subjects' data as strings: column 0 holds the ids and column 1 the
// labels.
QStringList Column(const TSubjects& subjects, int col)
{
    return subjects.Data().GetCol(col);
}

} // namespace

TEST(TPSFileReader, ReadsLabelsRespondentsAndPiles)
{
    TPilesortsObject data;
    // A title set beforehand is replaced by "No title", so loading does not keep the previous
    // study's title.
    data.Title = QStringLiteral("Earlier study");
    TPSFileReader reader(data);
    ASSERT_EQ(reader.LoadFromFile(Fixture("fruit.ps")), 0);
    EXPECT_EQ(data.Title, QStringLiteral("No title"));
    EXPECT_EQ(data.Items.GetVariableNames(), QStringList({"id", "label"}));
    // Item ids are numbered from 1 in the order the labels appear.
    EXPECT_EQ(Column(data.Items, 0), QStringList({"1", "2", "3", "4", "5"}));
    // labels on the label line are lower-cased and split; each later line is one label
    EXPECT_EQ(Column(data.Items, 1), QStringList({"apple", "pear", "Green_Apple", "plum", "fig"}));
    EXPECT_EQ(data.Respondents.GetIDs(), QStringList({"R1", "R2"}));
    ASSERT_EQ(data.Pilesorts.Count(), 2);
    const TRespPiles& r1 = data.Pilesorts.Respondents[0];
    ASSERT_EQ(r1.Piles.size(), 2u); // the pile line before the first respondent is ignored
    // Piles of a respondent are numbered from 1 as well.
    EXPECT_EQ(r1.Piles[0].ID, QStringLiteral("1"));
    EXPECT_EQ(r1.Piles[0].Items, QStringList({"1", "2", "3"}));
    EXPECT_EQ(r1.Piles[1].ID, QStringLiteral("2"));
    EXPECT_EQ(r1.Piles[1].Items, QStringList({"4", "5"}));
    const TRespPiles& r2 = data.Pilesorts.Respondents[1];
    ASSERT_EQ(r2.Piles.size(), 1u);
    // Items in a pile keep the order of the file ("5" before "4") rather than being sorted.
    EXPECT_EQ(r2.Piles[0].Items, QStringList({"5", "4"}));
    EXPECT_EQ(data.Items.EnabledCount(), 5);
    EXPECT_EQ(data.CheckIntegrity().code(), 0);
}

// The imported data is written out with the object's own section writers, joined with "\n" and
// saved to a temporary file. It is then loaded by TPilesortsObject itself. Labels, the respondent
// count and the integrity check must all survive the round trip.
TEST(TPSFileReader, ImportedItemsAreWrittenBackAndReadAgain)
{
    TPilesortsObject data;
    TPSFileReader reader(data);
    ASSERT_EQ(reader.LoadFromFile(Fixture("fruit.ps")), 0);
    QStringList lines;
    data.WriteDataSections(lines);
    data.WritePilesortsSection(lines);
    EXPECT_TRUE(lines.contains(QStringLiteral("*item data")));
    QTemporaryDir dir;
    const QString path = dir.path() + QStringLiteral("/imported.txt");
    ASSERT_TRUE(WriteFileBytes(path, lines.join(QLatin1Char('\n')).toUtf8()));
    TPilesortsObject again;
    ASSERT_EQ(again.LoadFromFile(path).code(), 0);
    EXPECT_EQ(again.CheckIntegrity().code(), 0);
    EXPECT_EQ(Column(again.Items, 1), Column(data.Items, 1));
    EXPECT_EQ(again.Pilesorts.Count(), 2);
}

TEST(TPSFileReader, ResultCodes)
{
    struct Case
    {
        const char* name;
        QString path;
        int code;
    };
    // Result codes: -1 for a missing file and -2 for an empty one (its fixture lives in another
    // reader's folder). The two bad-header fixtures give -3, while the blank-first-line fixture,
    // whose header is in any case, and the labels-only file load with 0.
    const Case cases[] = {
        {"missing file", Fixture("no_such_file.ps"), -1},
        {"empty file", TestDataPath(QStringLiteral("core/uPilesortsReader/empty.txt")), -2},
        {"empty first line", Fixture("empty_first_line.ps"), -3},
        {"no dl header", Fixture("no_header.ps"), -3},
        {"blank first line, header in any case", Fixture("blank_first_line.ps"), 0},
        {"labels without data", Fixture("labels_only.ps"), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TPilesortsObject data;
        TPSFileReader reader(data);
        EXPECT_EQ(reader.LoadFromFile(c.path), c.code);
        if (c.code == -3) {
            // On -3 no item rows are created, so a wrong header leaves the object without items.
            EXPECT_EQ(data.Items.Data().RowCount(), 0); // nothing is read past a wrong header
        }
    }
}

TEST(TPSFileReader, LabelsWithoutDataGiveItemsOnly)
{
    TPilesortsObject data;
    TPSFileReader reader(data);
    // Loading succeeds with 0, yet CheckIntegrity reports -10 for items without any pile sorts. A
    // successful load alone does not mean the data is complete.
    ASSERT_EQ(reader.LoadFromFile(Fixture("labels_only.ps")), 0);
    EXPECT_EQ(Column(data.Items, 1), QStringList({"red_apple", "pear", "fig"}));
    EXPECT_EQ(data.Pilesorts.Count(), 0);
    EXPECT_EQ(data.CheckIntegrity().code(), -10);
}

TEST(TPSFileReader, CommentsNeverStartRespondentsAndQuotedNamesStayWhole)
{
    TPilesortsObject data;
    TPSFileReader reader(data);
    ASSERT_EQ(reader.LoadFromFile(Fixture("comments.ps")), 0);
    // a line with ":" ends the labels; the lines up to the data line are passed over
    EXPECT_EQ(Column(data.Items, 1), QStringList({"a", "b", "c", "d"}));
    // The second respondent's ID is read as one whole name even though it would otherwise split at
    // a separator.
    EXPECT_EQ(data.Respondents.GetIDs(), QStringList({"R1", "Ann_Lee"}));
    ASSERT_EQ(data.Pilesorts.Count(), 2);
    const TRespPiles& r1 = data.Pilesorts.Respondents[0];
    ASSERT_EQ(r1.Piles.size(), 2u);
    EXPECT_EQ(r1.Piles[0].Items, QStringList({"1", "2"}));
    EXPECT_EQ(r1.Piles[1].Items, QStringList({"3", "4"}));
    const TRespPiles& ann = data.Pilesorts.Respondents[1];
    ASSERT_EQ(ann.Piles.size(), 1u); // the comment line makes no pile; the label line ends the data
    EXPECT_EQ(ann.Piles[0].Items, QStringList({"1", "2", "3", "4"}));
}
