// SPDX-License-Identifier: MIT
#include "core/uPilesorts.h"

#include "core/uLogSink.h"
#include "core/uParallel.h"
#include "core/uStrings6.h"

#include "common/TestSupport.h"

#include <QDir>

#include <random>

namespace {

// Value the tests expect in a normalized cell when the smaller of the two items' placement counts
// is zero; the hand-computed checks below treat anything at or above 1e37 as this value.
constexpr float Missing = 1e38f;

/// A study built through the model's own interface: items "i1".."iN", respondents "r1".."rR".
struct TStudy
{
    // The model under test. The constructor fills its item and respondent tables first, so the
    // pile sorts added later can refer to their rows by ID.
    TPilesortsObject Data;

    // Each table gets its key variable "id" before any row is added. Rows hold "i1".."iN" and
    // "r1".."rR", so item k is row k-1 for SetEnabled and index k for 1-based GetCell.
    TStudy(int items, int respondents)
    {
        Data.Items.AddVariable(QStringLiteral("id"), vkKey);
        for (int k = 1; k <= items; ++k) {
            Data.Items.AddDataRow(QStringLiteral("i%1").arg(k));
        }
        Data.Respondents.AddVariable(QStringLiteral("id"), vkKey);
        for (int r = 1; r <= respondents; ++r) {
            Data.Respondents.AddDataRow(QStringLiteral("r%1").arg(r));
        }
    }
    /// Piles given as text, one string per pile ("i1 i2").
    void AddSort(const QString& respondent, const QStringList& piles)
    {
        // Piles are numbered "1", "2", … in the order given. AddItems splits the text into IDs as
        // written; the model test shows spaces, commas and semicolons all separate IDs.
        TRespPiles block;
        block.ID = respondent;
        int number = 0;
        for (const QString& items : piles) {
            TPile pile;
            pile.ID = QString::number(++number);
            pile.AddItems(items);
            block.AddPile(pile);
        }
        // The block is added as it stands; duplicates are not removed and nothing is checked until
        // the test calls CheckIntegrity, SynchronizeWithSubjects or Process.
        Data.Pilesorts.Add(block);
    }
};

/// The study of the reading notes: 6 items, 4 respondents.
void LoadFruitStudy(TPilesortsObject& data)
{
    // A status code of 0 means the file loaded; several tests build on this study, whose
    // hand-computed matrices appear in the first matrix test.
    ASSERT_EQ(
        data.LoadFromFile(TestDataPath(QStringLiteral("core/uPilesortsReader/fruit_and_nuts.txt"))).code(),
        0);
}

// Compares a square matrix, read through 1-based GetCell, with a 0-based table. Both dimensions
// must equal the table's row count, and a tolerance of 0 asks for exact equality.
void ExpectMatrixNear(const tsmat& matrix, const std::vector<std::vector<double>>& expected, double tolerance)
{
    ASSERT_EQ(matrix.Rows(), int(expected.size()));
    ASSERT_EQ(matrix.Cols(), int(expected.size()));
    for (std::size_t i = 0; i < expected.size(); ++i) {
        for (std::size_t j = 0; j < expected.size(); ++j) {
            // Streaming the 0-based indices names the failing cell in the message.
            EXPECT_NEAR(matrix.GetCell(int(i) + 1, int(j) + 1), expected[i][j], tolerance) << i << "," << j;
        }
    }
}

} // namespace

// Aggregate cells are the average, over enabled respondents, of each sort's normalized pair
// values. The diagonal is the share of respondents who sorted the item, so here it is 1 for all
// six items. Agreement cells are twice the number of equal item pairs divided by n(n-1).
TEST(TPilesortsMatrices, WorkedStudyGivesTheHandComputedAggregateAndAgreement)
{
    TPilesortsObject data;
    LoadFruitStudy(data);
    // Integrity is checked before processing, in the same order a loaded file goes through.
    ASSERT_EQ(data.CheckIntegrity().code(), 0);
    ASSERT_EQ(data.Process().code(), 0);
    EXPECT_EQ(data.ItemMatrix.Title(), QStringLiteral("Aggregate Proximity Matrix"));
    ExpectMatrixNear(data.ItemMatrix,
                     {{1.000, 0.750, 0.750, 0.250, 0.000, 0.000},
                      {0.750, 1.000, 0.500, 0.500, 0.250, 0.250},
                      {0.750, 0.500, 1.000, 0.250, 0.000, 0.000},
                      {0.250, 0.500, 0.250, 1.000, 0.750, 0.750},
                      {0.000, 0.250, 0.000, 0.750, 1.000, 1.000},
                      {0.000, 0.250, 0.000, 0.750, 1.000, 1.000}},
                     1e-7);
    EXPECT_EQ(data.RespondentMatrix.Title(), QStringLiteral("Respondent by Respondent Agreement Matrix"));
    // 13, 10, 10, 8, 10 and 7 of the 15 item pairs agree
    const double a12 = 26.0 / 30, a13 = 20.0 / 30, a14 = 20.0 / 30, a23 = 16.0 / 30, a24 = 20.0 / 30,
                 a34 = 14.0 / 30;
    // The agreement diagonal is 0, not 1. With 6 items there are 15 pairs: 13 equal pairs give
    // 2·13/(6·5) = 26/30 for r1 and r2.
    ExpectMatrixNear(data.RespondentMatrix,
                     {{0, a12, a13, a14}, {a12, 0, a23, a24}, {a13, a23, 0, a34}, {a14, a24, a34, 0}}, 1e-6);
    // A clean input file leaves every block with no unsorted items and no items placed more often
    // than the others.
    for (const TRespPiles& block : data.Pilesorts.Respondents) {
        EXPECT_TRUE(block.MissingItems.isEmpty());
        EXPECT_TRUE(block.ProblemItems.isEmpty());
    }
}

// Aggregate (1,2): r1 and r2 pair i1 with i2 and r3 does not, giving 2/3. Aggregate (1,3): only r2
// pairs them, giving 1/3. Agreement r1–r2: pairs (1,2), (1,4) and (2,4) match, 3 of 6, so 2·3/12 =
// 0.5. Agreement r1–r3: all pairs except (1,2) match, 5 of 6, so 5/6. Agreement r2–r3: only (1,4)
// and (2,4) match, so 1/3.
TEST(TPilesortsMatrices, SecondWorkedStudyAndItsConsensus)
{
    // R1 {a,b}{c,d}; R2 {a,b,c}{d}; R3 {a}{b}{c,d}
    TStudy study(4, 3);
    study.AddSort(QStringLiteral("r1"), {QStringLiteral("i1 i2"), QStringLiteral("i3 i4")});
    study.AddSort(QStringLiteral("r2"), {QStringLiteral("i1 i2 i3"), QStringLiteral("i4")});
    study.AddSort(QStringLiteral("r3"),
                  {QStringLiteral("i1"), QStringLiteral("i2"), QStringLiteral("i3 i4")});
    TPilesortsObject& data = study.Data;
    ASSERT_EQ(data.CheckIntegrity().code(), 0);
    ASSERT_EQ(data.Process().code(), 0);
    // The two values that appear in the expected tables: two of three respondents, and one of
    // three.
    const double t = 2.0 / 3, h = 1.0 / 3;
    ExpectMatrixNear(data.ItemMatrix, {{1, t, h, 0}, {t, 1, h, 0}, {h, h, 1, t}, {0, 0, t, 1}}, 1e-6);
    ExpectMatrixNear(data.RespondentMatrix, {{0, 0.5, 5.0 / 6}, {0.5, 0, h}, {5.0 / 6, h, 0}}, 1e-6);

    // The sink collects log lines for as long as it lives. Consensus logs its two steps indented
    // by three spaces.
    TCaptureLogSink log;
    ASSERT_EQ(data.RunConsensus().code(), 0);
    EXPECT_EQ(log.lines(), QStringList({QStringLiteral("   Creating profile matrices"),
                                        QStringLiteral("   Calculating competence matrices")}));
    // profile rows: pairs (2,1) (3,1) (3,2) (4,1) (4,2) (4,3)
    const int profile[3][6] = {{1, 0, 0, 0, 0, 1}, {1, 1, 1, 0, 0, 0}, {0, 0, 0, 0, 0, 1}};
    // The profile has one row per block and one column per item pair below the diagonal. Columns
    // are ordered by the larger index and then the smaller one, so (4,3) is the sixth column.
    ASSERT_EQ(data.Pilesorts.Profile.Rows(), 3);
    ASSERT_EQ(data.Pilesorts.Profile.Cols(), 6);
    // A profile cell is 1 when the respondent put the pair in one pile. r1 puts together (2,1) and
    // (4,3); r2 puts together (2,1), (3,1) and (3,2).
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 6; ++c) {
            EXPECT_EQ(data.Pilesorts.Profile.GetCell(r + 1, c + 1), profile[r][c]) << r << "," << c;
        }
    }
    // values of the reading notes (both fits stop after their first iteration)
    ASSERT_EQ(data.Pilesorts.Competence.Count(), 3);
    // r2 gets a negative competence because its sort disagrees with the other two on most pairs.
    EXPECT_NEAR(data.Pilesorts.Competence.GetItem(1), 0.627, 2e-3);
    EXPECT_NEAR(data.Pilesorts.Competence.GetItem(2), -0.167, 2e-3);
    EXPECT_NEAR(data.Pilesorts.Competence.GetItem(3), 0.706, 2e-3);
    EXPECT_NEAR(data.Pilesorts.EigenValue, 0.920, 2e-3);
    EXPECT_NEAR(data.Pilesorts.EigenRatio, 6.20, 1e-2);
    // The consensus run adds a "_competence" variable to the respondent table, right after the key
    // "id".
    EXPECT_EQ(data.Respondents.Variables().IndexOf(QStringLiteral("_competence")), 1);
}

TEST(TPilesortsMatrices, OneRespondentWithTwoPiles)
{
    // One respondent whose every item is placed once: each count is 1, so the normalized matrix
    // equals the plain co-occurrence matrix.
    TStudy study(3, 1);
    study.AddSort(QStringLiteral("r1"), {QStringLiteral("i1 i2"), QStringLiteral("i3")});
    TCaptureLogSink log;
    ASSERT_EQ(study.Data.Process().code(), 0);
    const TRespPiles& block = study.Data.Pilesorts.Respondents[0];
    // ItemCount is 1-based and counts the piles that hold the item.
    EXPECT_EQ(block.ItemCount(1), 1);
    EXPECT_EQ(block.ItemCount(2), 1);
    EXPECT_EQ(block.ItemCount(3), 1);
    tsmat proximity;
    ASSERT_TRUE(block.GetProximityMatrix(proximity));
    EXPECT_EQ(proximity.Title(), QStringLiteral("Respondent r1. Individual Proximity Matrix"));
    // Individual proximity is 1 for two items that share a pile; the diagonal is 0, and i3, alone
    // in its pile, pairs with nothing.
    ExpectMatrixNear(proximity, {{0, 1, 0}, {1, 0, 0}, {0, 0, 0}}, 0);
    tsmat normalized;
    ASSERT_TRUE(block.GetNormalizedMatrix(normalized));
    ExpectMatrixNear(normalized, {{0, 1, 0}, {1, 0, 0}, {0, 0, 0}}, 0);
    EXPECT_TRUE(block.ProblemItems.isEmpty());
    // with one enabled respondent the agreement is all zeros and is not announced
    ExpectMatrixNear(study.Data.RespondentMatrix, {{0}}, 0);
    EXPECT_EQ(log.lines(), QStringList({QStringLiteral("Processing pilesorts data"),
                                        QStringLiteral("Creating Individual Proximity Matrices"),
                                        QStringLiteral("Creating Aggregate Proximity Matrix")}));
}

// Counts for r1 are i1 = 2 and 1 for each other item. The average 5/4 rounds to 1, so i1 alone
// differs and is reported as a problem item.
TEST(TPilesortsMatrices, ProcessingLogsDuplicatesAndProblemItemsInOrder)
{
    // r1 places i1 twice (two piles) and repeats i2 in one pile; r2 sorts plainly.
    TStudy study(4, 2);
    study.AddSort(QStringLiteral("r1"), {QStringLiteral("i2 i1 I2"), QStringLiteral("i1 i3 i4")});
    study.AddSort(QStringLiteral("r2"), {QStringLiteral("i1 i2"), QStringLiteral("i3 i4")});
    TCaptureLogSink log;
    ASSERT_EQ(study.Data.Process().code(), 0);
    // The order is fixed: the duplicate notice comes while piles are read, and the problem-item
    // lines come while individual matrices are built, before the aggregate step.
    EXPECT_EQ(log.lines(),
              QStringList({QStringLiteral("Processing pilesorts data"),
                           QStringLiteral("   Resp r1, pile 1: Duplicate item IDs have been removed"),
                           QStringLiteral("Creating Individual Proximity Matrices"),
                           QStringLiteral("   Respondent r1 sorted certain items more often than others."),
                           QStringLiteral("   Problem items: i1"),
                           QStringLiteral("Creating Aggregate Proximity Matrix"),
                           QStringLiteral("Creating Respondent by Respondent Agreement Matrix")}));
    const TRespPiles& block = study.Data.Pilesorts.Respondents[0];
    // duplicates removed, the pile in alphabetical order, the first spelling kept
    EXPECT_EQ(block.Piles[0].Items, QStringList({"i1", "i2"}));
    EXPECT_TRUE(block.Piles[0].HadDuplicates);
    EXPECT_EQ(block.ItemCount(1), 2);
    // the twice-placed item against partners of count 1: co-occurrence over the partner's count
    tsmat normalized;
    ASSERT_TRUE(block.GetNormalizedMatrix(normalized));
    EXPECT_EQ(normalized.GetCell(1, 2), 1.0f);
    EXPECT_EQ(normalized.GetCell(1, 3), 1.0f);
    EXPECT_EQ(normalized.GetCell(2, 3), 0.0f);

    // the flag stays, so a second run reports the pile again
    log.clear();
    ASSERT_EQ(study.Data.Process().code(), 0);
    EXPECT_EQ(log.lines().at(1), QStringLiteral("   Resp r1, pile 1: Duplicate item IDs have been removed"));
}

// With i1 and i2 each placed once, the average over sorted items is 1, so neither counts as a
// problem.
TEST(TPilesortsMatrices, ProblemItemsAreJudgedAgainstTheItemsThatWereSorted)
{
    // 2 of 4 items unsorted: the average over all items would round 0.5 down to 0 and call every sorted item
    // a problem; over the sorted items the average is 1 and nothing is a problem.
    TStudy study(4, 1);
    study.AddSort(QStringLiteral("r1"), {QStringLiteral("i1 i2")});
    ASSERT_EQ(study.Data.Process().code(), 0);
    const TRespPiles& block = study.Data.Pilesorts.Respondents[0];
    EXPECT_EQ(block.MissingItems, QStringList({"i3", "i4"}));
    EXPECT_TRUE(block.ProblemItems.isEmpty());
}

// Averages are rounded half to even before they are compared with each item's count.
TEST(TPilesortsMatrices, AnAverageOfExactlyOneHalfRoundsToTheEvenCount)
{
    // Two items placed 2 and 3 times average 2.5, which rounds to 2: the item placed three times is the
    // problem. Placed 1 and 2 times they average 1.5, which rounds to 2: the item placed once is the problem.
    // Rounding halves up or down would name the other item in one of the two cases.
    struct Case
    {
        const char* name;
        QStringList piles;
        QStringList problems;
    };
    // Each case gives a pile list for a two-item sort and the problem items expected from it.
    const Case cases[] = {
        {"counts 2 and 3", {QStringLiteral("i1 i2"), QStringLiteral("i1 i2"), QStringLiteral("i2")}, {"i2"}},
        {"counts 1 and 2", {QStringLiteral("i1 i2"), QStringLiteral("i2")}, {"i1"}},
    };
    for (const Case& c : cases) {
        // Prefixes any failure with the case name, because both cases run in one test.
        SCOPED_TRACE(c.name);
        TStudy study(2, 1);
        study.AddSort(QStringLiteral("r1"), c.piles);
        ASSERT_EQ(study.Data.Process().code(), 0);
        EXPECT_EQ(study.Data.Pilesorts.Respondents[0].ProblemItems, c.problems);
    }
}

// r1 leaves i3 out, so its count is 0. Every normalized cell pairing i3 with an item placed at
// least once holds Missing, while i3's own diagonal cell stays 0.
TEST(TPilesortsMatrices, UnsortedItemIsMissingInTheNormalizedMatrixAndWrittenBack)
{
    TStudy study(3, 2);
    study.AddSort(QStringLiteral("r1"), {QStringLiteral("i1 i2")});
    study.AddSort(QStringLiteral("r2"), {QStringLiteral("i1 i2 i3")});
    ASSERT_EQ(study.Data.Process().code(), 0);
    const TRespPiles& block = study.Data.Pilesorts.Respondents[0];
    EXPECT_EQ(block.ItemCount(3), 0);
    EXPECT_EQ(block.MissingItems, QStringList{QStringLiteral("i3")});
    tsmat normalized;
    ASSERT_TRUE(block.GetNormalizedMatrix(normalized));
    EXPECT_EQ(normalized.GetCell(3, 1), Missing);
    EXPECT_EQ(normalized.GetCell(2, 3), Missing);
    EXPECT_EQ(normalized.GetCell(3, 3), 0.0f);
    // aggregate: missing pairs add nothing but the divisor stays 2
    EXPECT_FLOAT_EQ(study.Data.ItemMatrix.GetCell(3, 1), 0.5f);
    EXPECT_FLOAT_EQ(study.Data.ItemMatrix.GetCell(3, 3), 0.5f);
    // agreement: only (1,2) agrees
    EXPECT_FLOAT_EQ(study.Data.RespondentMatrix.GetCell(1, 2), float(2.0 / 6));
    QStringList lines;
    study.Data.WritePilesortsSection(lines);
    // The section starts with "*pilesorts". Each block has a "respondent" line, "pile N:" lines, a
    // "nopile:" line listing unsorted items, and a blank line, and a final blank line closes the
    // section.
    EXPECT_EQ(lines, QStringList({"*pilesorts", "respondent r1", "pile 1: i1 i2", "nopile: i3", "",
                                  "respondent r2", "pile 1: i1 i2 i3", "", ""}));
}

// Row 1 of the item table is i2, so i2 is disabled and its ItemCount is -1 instead of a count.
TEST(TPilesortsMatrices, DisabledItemHasZeroRowsEverywhere)
{
    TStudy study(3, 2);
    study.AddSort(QStringLiteral("r1"), {QStringLiteral("i1 i2 i3")});
    study.AddSort(QStringLiteral("r2"), {QStringLiteral("i1 i2"), QStringLiteral("i3")});
    study.Data.Items.SetEnabled(1, false);
    ASSERT_EQ(study.Data.Process().code(), 0);
    const TRespPiles& block = study.Data.Pilesorts.Respondents[0];
    EXPECT_EQ(block.ItemCount(2), -1);
    tsmat proximity;
    tsmat normalized;
    ASSERT_TRUE(block.GetProximityMatrix(proximity));
    ASSERT_TRUE(block.GetNormalizedMatrix(normalized));
    // A disabled item's row and column are 0 in the individual, normalized and aggregate matrices
    // alike.
    for (int k = 1; k <= 3; ++k) {
        EXPECT_EQ(proximity.GetCell(2, k), 0.0f);
        EXPECT_EQ(normalized.GetCell(k, 2), 0.0f);
        EXPECT_EQ(study.Data.ItemMatrix.GetCell(2, k), 0.0f);
        EXPECT_EQ(study.Data.ItemMatrix.GetCell(k, 2), 0.0f);
    }
    EXPECT_EQ(proximity.GetCell(1, 3), 1.0f);
    // For (1,3), r1 adds 1 and r2, which splits them, adds 0, so the aggregate is 1/2.
    EXPECT_FLOAT_EQ(study.Data.ItemMatrix.GetCell(1, 3), 0.5f);
    // pairs with the disabled item agree (0 = 0): (1,2) and (2,3) agree, (1,3) does not
    EXPECT_FLOAT_EQ(study.Data.RespondentMatrix.GetCell(1, 2), float(4.0 / 6));
}

// Three identical sorts with r3 disabled. The agreement row and column of a disabled respondent
// stay 0 even though the sorts match.
TEST(TPilesortsMatrices, IdenticalSortsAgreeFullyAndDisabledRespondentsStayZero)
{
    TStudy study(3, 3);
    for (const char* r : {"r1", "r2", "r3"}) {
        study.AddSort(QString::fromUtf8(r), {QStringLiteral("i1 i2"), QStringLiteral("i3")});
    }
    study.Data.Respondents.SetEnabled(2, false);
    ASSERT_EQ(study.Data.Process().code(), 0);
    ExpectMatrixNear(study.Data.RespondentMatrix, {{0, 1, 0}, {1, 0, 0}, {0, 0, 0}}, 0);
    // the aggregate divides by the two enabled respondents
    EXPECT_FLOAT_EQ(study.Data.ItemMatrix.GetCell(1, 2), 1.0f);
}

// Blocks are stored as r4, r1, r3. Agreement cells are placed by each block's respondent row, and
// r2, with no block, keeps a zero row.
TEST(TPilesortsMatrices, AgreementIsIndexedByRespondentRowThroughTheBlockID)
{
    // blocks in another order than the rows, and respondent r2 without a block
    TStudy study(3, 4);
    study.AddSort(QStringLiteral("r4"), {QStringLiteral("i1 i2"), QStringLiteral("i3")});
    study.AddSort(QStringLiteral("r1"), {QStringLiteral("i1 i2"), QStringLiteral("i3")});
    study.AddSort(QStringLiteral("r3"), {QStringLiteral("i1"), QStringLiteral("i2"), QStringLiteral("i3")});
    ASSERT_EQ(study.Data.CheckIntegrity().code(), 0);
    ASSERT_EQ(study.Data.Process().code(), 0);
    // r3 splits i1 from i2, but agrees with r1 and r4 that (1,3) and (2,3) are apart, so 2·2/(3·2)
    // = 4/6.
    const double third = 2.0 * 2 / 6; // r3 agrees with the others on 2 of 3 pairs
    ExpectMatrixNear(study.Data.RespondentMatrix,
                     {{0, 0, third, 1}, {0, 0, 0, 0}, {third, 0, 0, third}, {1, 0, third, 0}}, 1e-6);
    // BlockRespondentRows maps each block, in stored order, to its 0-based respondent row.
    EXPECT_EQ(study.Data.BlockRespondentRows(), (std::vector<int>{3, 0, 2}));
}

// Rebuilds the normalized, agreement and aggregate matrices from their plain definitions and
// compares them exactly. The fixed seed makes each of the 25 rounds reproducible.
TEST(TPilesortsMatrices, FastMatricesEqualThePlainDefinitionOnRandomStudies)
{
    std::mt19937 random(2026);
    std::uniform_real_distribution<double> chance(0.0, 1.0);
    for (int round = 0; round < 25; ++round) {
        const int n = std::uniform_int_distribution<int>(2, 45)(random);
        const int respondents = std::uniform_int_distribution<int>(2, 12)(random);
        TStudy study(n, respondents);
        // plain per-block values, computed from the piles as the definition reads
        std::vector<std::vector<std::vector<float>>> normalized;
        std::vector<int> blockRow;
        // About one item in ten is disabled, about 15% of respondents are disabled, and about 15%
        // of respondents have no sort.
        std::vector<bool> itemEnabled(static_cast<std::size_t>(n));
        for (int k = 0; k < n; ++k) {
            itemEnabled[std::size_t(k)] = chance(random) > 0.1;
            study.Data.Items.SetEnabled(k, itemEnabled[std::size_t(k)]);
        }
        for (int r = 0; r < respondents; ++r) {
            study.Data.Respondents.SetEnabled(r, chance(random) > 0.15);
            if (chance(random) < 0.15) {
                continue; // no pile sort
            }
            const int pileCount = std::uniform_int_distribution<int>(1, 5)(random);
            std::vector<std::vector<int>> piles(static_cast<std::size_t>(pileCount));
            for (int k = 0; k < n; ++k) {
                if (chance(random) < 0.1) {
                    continue; // unsorted
                }
                // Each kept item goes into one random pile. About one time in ten it also goes
                // into another pile, which makes its count 2.
                const int first = std::uniform_int_distribution<int>(0, pileCount - 1)(random);
                piles[std::size_t(first)].push_back(k);
                const int second = std::uniform_int_distribution<int>(0, pileCount - 1)(random);
                if (chance(random) < 0.1 && second != first) {
                    piles[std::size_t(second)].push_back(k); // a fraction appears
                }
            }
            QStringList texts;
            for (const auto& pile : piles) {
                QStringList ids;
                for (int k : pile) {
                    ids << QStringLiteral("i%1").arg(k + 1);
                }
                texts << ids.join(QLatin1Char(' '));
            }
            study.AddSort(QStringLiteral("r%1").arg(r + 1), texts);
            blockRow.push_back(r);
            // counts, co-occurrence, normalized
            std::vector<int> counts(static_cast<std::size_t>(n), 0);
            std::vector<std::vector<int>> together(static_cast<std::size_t>(n),
                                                   std::vector<int>(static_cast<std::size_t>(n), 0));
            for (const auto& pile : piles) {
                for (int k : pile) {
                    counts[std::size_t(k)] = itemEnabled[std::size_t(k)] ? counts[std::size_t(k)] + 1 : -1;
                }
                for (std::size_t i = 0; i < pile.size(); ++i) {
                    for (std::size_t j = i + 1; j < pile.size(); ++j) {
                        // Only pairs of enabled items add co-occurrences; disabled rows stay zero.
                        if (itemEnabled[std::size_t(pile[i])] && itemEnabled[std::size_t(pile[j])]) {
                            ++together[std::size_t(pile[i])][std::size_t(pile[j])];
                            ++together[std::size_t(pile[j])][std::size_t(pile[i])];
                        }
                    }
                }
            }
            std::vector<std::vector<float>> values(static_cast<std::size_t>(n),
                                                   std::vector<float>(static_cast<std::size_t>(n), 0.0f));
            // Pairs that involve a disabled item stay 0. A zero smaller count gives Missing;
            // otherwise the cell is co-occurrence over the smaller count, for example 1 together
            // with counts 2 and 1 gives 1.
            for (int c = 0; c < n; ++c) {
                for (int e = 0; e < c; ++e) {
                    const int cc = counts[std::size_t(c)];
                    const int ce = counts[std::size_t(e)];
                    if (cc == -1 || ce == -1) {
                        continue;
                    }
                    const int m = std::min(cc, ce);
                    values[std::size_t(c)][std::size_t(e)] = values[std::size_t(e)][std::size_t(c)] =
                        m > 0 ? float(double(together[std::size_t(c)][std::size_t(e)]) / m) : Missing;
                }
            }
            normalized.push_back(values);
        }
        SCOPED_TRACE(testing::Message()
                     << "round " << round << " items " << n << " respondents " << respondents);
        // A study without any block is skipped; Process refuses it with -24, as another test
        // shows.
        if (normalized.empty()) {
            continue;
        }
        const int code = study.Data.Process().code();
        // With no enabled respondent or no enabled item, Process must return a non-zero code.
        if (study.Data.Respondents.EnabledCount() == 0 || study.Data.Items.EnabledCount() == 0) {
            EXPECT_NE(code, 0);
            continue;
        }
        ASSERT_EQ(code, 0);
        const int enabledRespondents = study.Data.Respondents.EnabledCount();
        for (std::size_t q = 0; q < normalized.size(); ++q) {
            for (std::size_t r = q + 1; r < normalized.size(); ++r) {
                const int rowQ = blockRow[q];
                const int rowR = blockRow[r];
                double expected = 0;
                // The expected agreement stays 0 unless more than one respondent is enabled and
                // both are. Missing-with-Missing and 0-with-0 pairs count as equal, and the
                // divisor is n(n-1)/2 pairs, written as 2·equal/(n(n-1)).
                if (enabledRespondents > 1 && study.Data.Respondents.IsEnabled(rowQ) &&
                    study.Data.Respondents.IsEnabled(rowR)) {
                    int equal = 0;
                    for (int i = 0; i < n; ++i) {
                        for (int k = i + 1; k < n; ++k) {
                            equal += normalized[q][std::size_t(i)][std::size_t(k)] ==
                                     normalized[r][std::size_t(i)][std::size_t(k)];
                        }
                    }
                    expected = 2.0 * equal / (double(n) * (n - 1));
                }
                EXPECT_EQ(study.Data.RespondentMatrix.GetCell(rowQ + 1, rowR + 1), float(expected))
                    << rowQ << "," << rowR;
            }
        }
        for (int a = 0; a < n; ++a) {
            for (int b = 0; b < a; ++b) {
                double sum = 0;
                for (std::size_t q = 0; q < normalized.size(); ++q) {
                    const float v = normalized[q][std::size_t(a)][std::size_t(b)];
                    // The aggregate adds enabled respondents' values that are neither 0 nor
                    // Missing. It then divides by all enabled respondents, including any without a
                    // sort.
                    if (study.Data.Respondents.IsEnabled(blockRow[q]) && v != 0 && v < 1e37f) {
                        sum += v;
                    }
                }
                EXPECT_NEAR(study.Data.ItemMatrix.GetCell(a + 1, b + 1), sum / enabledRespondents, 1e-6);
            }
        }
    }
}

// Results must match to the last bit for 1, 2 and 7 threads. Every seventh respondent is "untidy":
// items are dropped, doubled into the next pile, or repeated with a capital "I", so duplicate and
// problem-item paths run too.
TEST(TPilesortsMatrices, ThreadCountChangesNoDigitOfALargeStudy)
{
    // Large enough that respondents, pair ranges and agreement tiles are cut into many pieces; some sorts
    // leave items out, place items twice and repeat IDs, so every kind of value and log line takes part.
    const int n = 150;
    const int respondents = 300;
    std::mt19937 random(7);
    std::uniform_real_distribution<double> chance(0.0, 1.0);
    TStudy study(n, respondents);
    // i4 and r11 are disabled so that zero rows and excluded respondents also take part.
    study.Data.Items.SetEnabled(3, false);
    study.Data.Respondents.SetEnabled(10, false);
    for (int r = 0; r < respondents; ++r) {
        const int pileCount = std::uniform_int_distribution<int>(2, 9)(random);
        std::vector<QStringList> piles(static_cast<std::size_t>(pileCount));
        const bool untidy = r % 7 == 0;
        for (int k = 0; k < n; ++k) {
            if (untidy && chance(random) < 0.05) {
                continue;
            }
            const int pile = std::uniform_int_distribution<int>(0, pileCount - 1)(random);
            piles[std::size_t(pile)] << QStringLiteral("i%1").arg(k + 1);
            if (untidy && chance(random) < 0.05) {
                piles[std::size_t((pile + 1) % pileCount)] << QStringLiteral("i%1").arg(k + 1);
            }
            if (untidy && chance(random) < 0.02) {
                piles[std::size_t(pile)] << QStringLiteral("I%1").arg(k + 1);
            }
        }
        QStringList texts;
        for (const QStringList& pile : piles) {
            texts << pile.join(QLatin1Char(' '));
        }
        study.AddSort(QStringLiteral("r%1").arg(r + 1), texts);
    }

    struct TRun
    {
        QStringList Log;
        std::vector<float> Items;
        std::vector<float> Agreement;
    };
    auto cells = [](const tsmat& matrix) {
        std::vector<float> values;
        for (int i = 1; i <= matrix.Rows(); ++i) {
            for (int j = 1; j <= matrix.Cols(); ++j) {
                values.push_back(matrix.GetCell(i, j));
            }
        }
        return values;
    };
    std::vector<TRun> runs;
    for (int threads : {1, 2, 7}) {
        // The guard sets the worker thread count for this scope only.
        const TParallelThreadsGuard guard(threads);
        TPilesortsObject data;
        // Each run processes a fresh copy, so no result from an earlier run carries over.
        data.Assign(study.Data);
        TCaptureLogSink log;
        ASSERT_EQ(data.Process().code(), 0) << threads;
        runs.push_back({log.lines(), cells(data.ItemMatrix), cells(data.RespondentMatrix)});
        if (threads == 1) {
            // A few cells worked out from each sort's own pair values, one pair at a time.
            const auto& blocks = data.Pilesorts.Respondents;
            auto equalPairs = [&](int q, int r) {
                int equal = 0;
                for (int a = 1; a < n; ++a) {
                    for (int b = 0; b < a; ++b) {
                        equal += blocks[std::size_t(q)].Codes()->Normalized(a, b) ==
                                 blocks[std::size_t(r)].Codes()->Normalized(a, b);
                    }
                }
                return equal;
            };
            for (const auto& [q, r] : {std::pair{0, 1}, {0, 299}, {7, 250}, {140, 141}, {298, 299}}) {
                EXPECT_EQ(data.RespondentMatrix.GetCell(q + 1, r + 1),
                          float(2.0 * equalPairs(q, r) / (double(n) * (n - 1))))
                    << q << "," << r;
            }
            for (const auto& [a, b] : {std::pair{1, 0}, {149, 148}, {77, 5}, {120, 64}}) {
                double sum = 0;
                for (int q = 0; q < respondents; ++q) {
                    const float v = blocks[std::size_t(q)].Codes()->Normalized(a, b);
                    // Row 10 is the disabled respondent. Missing values are skipped, and the
                    // divisor is the 299 enabled respondents.
                    if (q != 10 && v < 1e37f) {
                        sum += v;
                    }
                }
                EXPECT_NEAR(data.ItemMatrix.GetCell(a + 1, b + 1), sum / (respondents - 1), 1e-6)
                    << a << "," << b;
            }
        }
    }
    // Both kinds of log line must appear more than once, so that comparing logs across thread
    // counts tests real output.
    EXPECT_GT(runs[0].Log.filter(QStringLiteral("Duplicate item IDs have been removed")).size(), 1);
    EXPECT_GT(runs[0].Log.filter(QStringLiteral("Problem items:")).size(), 1);
    for (std::size_t k = 1; k < runs.size(); ++k) {
        EXPECT_EQ(runs[k].Log, runs[0].Log);
        // Whole vectors are compared with ==, so equality is exact rather than within a tolerance.
        EXPECT_TRUE(runs[k].Items == runs[0].Items);
        EXPECT_TRUE(runs[k].Agreement == runs[0].Agreement);
    }
}

TEST(TPilesortsMatrices, ProcessingStopsWhenTooFewSubjectsAreEnabled)
{
    TStudy study(3, 2);
    study.AddSort(QStringLiteral("r1"), {QStringLiteral("i1 i2 i3")});
    study.Data.Items.EnableAll(false);
    // -22 is returned when no item is enabled.
    EXPECT_EQ(study.Data.Process().code(), -22);
    EXPECT_EQ(GetPilesortsErrorText(-22), QStringLiteral("Not enough enabled Items to continue processing"));
    study.Data.Items.EnableAll(true);
    study.Data.Respondents.EnableAll(false);
    // -23 is returned when items are enabled again but no respondent is.
    EXPECT_EQ(study.Data.Process().code(), -23);
    EXPECT_EQ(GetPilesortsErrorText(-23),
              QStringLiteral("Not enough enabled Respondents to continue processing"));

    TStudy noBlocks(3, 2);
    // A study with tables but no block returns -24.
    EXPECT_EQ(noBlocks.Data.Process().code(), -24);
    EXPECT_EQ(GetPilesortsErrorText(-24),
              QStringLiteral("Pilesorts section: Not enough enabled Respondents to continue processing"));
}

TEST(TPilesortsMatrices, ConsensusRefusesTooFewSubjects)
{
    TStudy study(3, 4);
    for (const char* r : {"r1", "r2", "r3"}) {
        study.AddSort(QString::fromUtf8(r), {QStringLiteral("i1 i2"), QStringLiteral("i3")});
    }
    ASSERT_EQ(study.Data.Process().code(), 0);
    // With two of three items disabled, too few items remain for consensus.
    study.Data.Items.SetEnabled(0, false);
    study.Data.Items.SetEnabled(1, false);
    EXPECT_EQ(study.Data.RunConsensus().code(), -22);
    study.Data.Items.EnableAll(true);
    // three enabled respondents with a pile sort are the least; r4 has none
    study.Data.Respondents.SetEnabled(0, false);
    EXPECT_EQ(study.Data.RunConsensus().code(), -23);
    study.Data.Respondents.EnableAll(true);
    // Four respondents are enabled, and the three with a sort are enough.
    EXPECT_EQ(study.Data.RunConsensus().code(), 0);
    // competence by respondent row: r4 took no part
    ASSERT_EQ(study.Data.Pilesorts.Competence.Count(), 4);
    EXPECT_GE(study.Data.Pilesorts.Competence.GetItem(4), 1e37);
    EXPECT_EQ(study.Data.Respondents.GetAttributeRow(QStringLiteral("r4")).last(), QStringLiteral("na"));

    TStudy noBlocks(3, 3);
    // Consensus without any block also returns -24.
    EXPECT_EQ(noBlocks.Data.RunConsensus().code(), -24);
}

TEST(TPilesortsModel, PileDuplicatesAreRemovedFirstSpellingKept)
{
    TPile pile;
    // AddItems keeps every ID as written, case included, so duplicates survive until
    // RemoveDuplicates.
    pile.AddItems(QStringLiteral("pear apple, Apple;Pear banana"));
    EXPECT_EQ(pile.Items, QStringList({"pear", "apple", "Apple", "Pear", "banana"}));
    pile.RemoveDuplicates();
    // Duplicates are matched without regard to case. The first spelling is kept ("pear" before
    // "Pear"), the rest are sorted case-insensitively, and HadDuplicates is set.
    EXPECT_EQ(pile.Items, QStringList({"apple", "banana", "pear"}));
    EXPECT_TRUE(pile.HadDuplicates);
    // the order is Qt's comparison without regard to case, also beyond ASCII
    TPile accents;
    const QStringList words{QStringLiteral("\u00c4pfel"),  QStringLiteral("zebra"),
                            QStringLiteral("apfel"),       QStringLiteral("\u00e4pfel"),
                            QStringLiteral("\u00e9clair"), QStringLiteral("Eclair"),
                            QStringLiteral("ab"),          QStringLiteral("A")};
    accents.Items = words;
    accents.RemoveDuplicates();
    // TSortedStringList serves as the reference order for each pile checked here.
    TSortedStringList sorted;
    sorted.AddStrings(words);
    EXPECT_EQ(accents.Items, sorted.Items());
    // a large pile takes another sort with the same result
    TPile large;
    std::mt19937 random(3);
    // 150 IDs drawn from 100 values in mixed case, so many collide.
    for (int k = 0; k < 150; ++k) {
        const int id = std::uniform_int_distribution<int>(0, 99)(random);
        large.Items << (k % 2 ? QStringLiteral("Item%1") : QStringLiteral("item%1")).arg(id);
    }
    TSortedStringList largeSorted;
    largeSorted.AddStrings(large.Items);
    large.RemoveDuplicates();
    EXPECT_EQ(large.Items, largeSorted.Items());
    EXPECT_TRUE(large.HadDuplicates);
    // a pile of mid size is sorted on the IDs' first eight characters where they decide: IDs that share
    // them, differ only in case, end early or have other characters before or after the eighth
    TPile keyed;
    const QStringList prefixes{QStringLiteral("category"), QStringLiteral("CATEGORY"),
                               QStringLiteral("cat"),      QStringLiteral("categ\u00f6ry"),
                               QStringLiteral("\u00c4"),   QStringLiteral("i")};
    // Prefixes, case variants, digits and an optional trailing "é" make IDs that tie or differ
    // around the eighth character.
    for (int k = 0; k < 60; ++k) {
        const int id = std::uniform_int_distribution<int>(0, 40)(random);
        keyed.Items << prefixes[k % prefixes.size()] + QString::number(id) +
                           (k % 7 == 0 ? QStringLiteral("\u00e9") : QString());
    }
    // Short IDs, a case pair and an empty ID must sort the same way as the reference.
    keyed.Items << QStringLiteral("a") << QStringLiteral("A") << QStringLiteral("ab") << QString();
    TSortedStringList keyedSorted;
    keyedSorted.AddStrings(keyed.Items);
    keyed.RemoveDuplicates();
    EXPECT_EQ(keyed.Items, keyedSorted.Items());
    EXPECT_TRUE(keyed.HadDuplicates);
    TPile plain;
    plain.AddItems(QStringLiteral("b a"));
    plain.RemoveDuplicates();
    EXPECT_EQ(plain.Items, QStringList({"a", "b"}));
    // A pile without repeats is still sorted, and HadDuplicates stays false.
    EXPECT_FALSE(plain.HadDuplicates);
}

TEST(TPilesortsModel, WriterPutsEachLabelBeforeItsPile)
{
    TStudy study(4, 1);
    TRespPiles block;
    block.ID = QStringLiteral("r1");
    TPile first;
    first.ID = QStringLiteral("1");
    first.Label = QStringLiteral("Fruits");
    first.AddItems(QStringLiteral("i1 i2"));
    // The copy carries the items and label of the first pile, so both are overwritten before use.
    TPile second = first;
    second.ID = QStringLiteral("2");
    second.Label = QStringLiteral("Nuts");
    second.Items = QStringList{QStringLiteral("i3")};
    block.AddPile(first);
    block.AddPile(second);
    study.Data.Pilesorts.Add(block);
    ASSERT_EQ(study.Data.Process().code(), 0);
    QStringList lines;
    study.Data.WritePilesortsSection(lines);
    // Each "pile label N:" line comes right before its "pile N:" line, and the unsorted i4 is
    // listed under "nopile:".
    EXPECT_EQ(lines, QStringList({"*pilesorts", "respondent r1", "pile label 1: Fruits", "pile 1: i1 i2",
                                  "pile label 2: Nuts", "pile 2: i3", "nopile: i4", "", ""}));
}

TEST(TPilesortsModel, SynchronizeFollowsEditedTablesButNeverWipesWithoutAKey)
{
    TPilesortsObject data;
    LoadFruitStudy(data);
    // an item row deleted and a respondent row deleted in the attribute grids
    data.Items.EditData().DeleteRow(2);       // item 3
    data.Respondents.EditData().DeleteRow(3); // r4
    // The sync drops the block of a deleted respondent, removes deleted items from piles, and
    // drops piles that become empty.
    data.SynchronizeWithSubjects();
    ASSERT_EQ(data.Pilesorts.Count(), 3);
    const TRespPiles& r2 = data.Pilesorts.Respondents[1];
    ASSERT_EQ(r2.Piles.size(), 2u); // pile 2 held only item 3
    EXPECT_EQ(r2.Piles[0].Items, QStringList({"1", "2"}));
    EXPECT_TRUE(r2.MissingItems.isEmpty());

    TPilesortsObject keyless;
    LoadFruitStudy(keyless);
    // The replaced item table has no key variable, so the sync cannot match IDs. It leaves all
    // four blocks and their piles as they were, and integrity then fails with -6.
    keyless.Items.ReplaceData(
        {QStringLiteral("code"), QStringLiteral("name"), QStringLiteral("kind"), QStringLiteral("price")},
        {QStringLiteral("1\tapple\tfruit\t0.5")});
    ASSERT_LT(keyless.Items.Variables().IndexOfKind(vkKey), 0);
    keyless.SynchronizeWithSubjects();
    EXPECT_EQ(keyless.Pilesorts.Count(), 4);
    EXPECT_EQ(keyless.Pilesorts.Respondents[0].Piles[1].Items, QStringList({"4", "5", "6"}));
    EXPECT_EQ(keyless.CheckIntegrity().code(), -6);
}

TEST(TPilesortsModel, SynchronizeListsUnsortedItemsInLowerCase)
{
    TStudy study(3, 1);
    study.Data.Items.EditData().SetCell(0, 2, QStringLiteral("Fig"));
    study.AddSort(QStringLiteral("r1"), {QStringLiteral("i1 i2 gone")});
    // The unknown ID "gone" is removed from the pile, and the item renamed "Fig" counts as
    // unsorted, listed in lower case.
    study.Data.SynchronizeWithSubjects();
    EXPECT_EQ(study.Data.Pilesorts.Respondents[0].Piles[0].Items, QStringList({"i1", "i2"}));
    EXPECT_EQ(study.Data.Pilesorts.Respondents[0].MissingItems, QStringList{QStringLiteral("fig")});
}

TEST(TPilesortsModel, AssignCopiesDataAndResultsIndependently)
{
    TPilesortsObject data;
    LoadFruitStudy(data);
    ASSERT_EQ(data.Process().code(), 0);
    TPilesortsObject copy;
    // Assign copies the sections, title, blocks and computed matrices, so the copy can be read
    // without being processed.
    copy.Assign(data);
    EXPECT_EQ(copy.Sections, data.Sections);
    EXPECT_EQ(copy.Title, data.Title);
    ASSERT_EQ(copy.Pilesorts.Count(), 4);
    EXPECT_FLOAT_EQ(copy.ItemMatrix.GetCell(1, 2), 0.75f);
    EXPECT_FLOAT_EQ(copy.RespondentMatrix.GetCell(1, 2), 26.0f / 30);
    tsmat proximity;
    ASSERT_TRUE(copy.Pilesorts.Respondents[0].GetProximityMatrix(proximity));
    EXPECT_EQ(proximity.GetCell(1, 2), 1.0f);
    // changing the copy leaves the original alone
    copy.Pilesorts.Respondents[0].Piles[0].Items = QStringList{QStringLiteral("1")};
    copy.Pilesorts.Respondents[0].Piles[1].Items = QStringList({"2", "3", "4", "5", "6"});
    ASSERT_EQ(copy.Process().code(), 0);
    ASSERT_TRUE(data.Pilesorts.Respondents[0].GetProximityMatrix(proximity));
    EXPECT_EQ(proximity.GetCell(1, 2), 1.0f);
    EXPECT_FLOAT_EQ(data.ItemMatrix.GetCell(1, 2), 0.75f);
}

TEST(TPilesortsModel, WriteProximityMatrixWithAndWithoutLabels)
{
    TStudy study(2, 1);
    study.AddSort(QStringLiteral("r1"), {QStringLiteral("i1 i2")});
    TRespPiles unprocessed = study.Data.Pilesorts.Respondents[0];
    QStringList lines;
    // Before Process, the individual matrix does not exist: the call returns false and writes
    // nothing.
    EXPECT_FALSE(unprocessed.WriteProximityMatrix(lines));
    EXPECT_TRUE(lines.isEmpty());
    ASSERT_EQ(study.Data.Process().code(), 0);
    const QStringList labels{QStringLiteral("Apple"), QStringLiteral("Pear")};
    ASSERT_TRUE(study.Data.Pilesorts.Respondents[0].WriteProximityMatrix(lines, &labels));
    // With labels, a header line starts with a tab and each row starts with its label. Cells use
    // three decimals with a leading space, and two blank lines follow.
    EXPECT_EQ(lines, QStringList({"\tApple\tPear", "Apple\t 0.000\t 1.000", "Pear\t 1.000\t 0.000", "", ""}));
    lines.clear();
    ASSERT_TRUE(study.Data.Pilesorts.Respondents[0].WriteProximityMatrix(lines));
    EXPECT_EQ(lines, QStringList({" 0.000\t 1.000", " 1.000\t 0.000", "", ""}));
}

TEST(TPilesortsModel, SaveMatricesWritesTheThreeFiles)
{
    TPilesortsObject data;
    LoadFruitStudy(data);
    ASSERT_EQ(data.Process().code(), 0);
    QTemporaryDir dir;
    TCaptureLogSink log;
    // SaveMatrices writes three files into the folder and logs each target path.
    ASSERT_TRUE(data.SaveMatrices(dir.path()));
    const QString folder = dir.path() + QLatin1Char('/');
    EXPECT_EQ(log.lines().mid(0, 2), QStringList({QStringLiteral("Saving pilesorts data"),
                                                  QStringLiteral("Saving Individual Proximity Matrices to ") +
                                                      folder + QStringLiteral("OLM_IndProxMatrices.olm")}));
    const QString individual =
        QString::fromUtf8(ReadFileBytes(folder + QStringLiteral("OLM_IndProxMatrices.olm")));
    // Files use CRLF line ends and start with a "*title" section holding the study title.
    EXPECT_TRUE(
        individual.startsWith(QStringLiteral("*title\r\nFruit and nut pile sorts (pilot study)\r\n")));
    EXPECT_TRUE(individual.contains(QStringLiteral(" 0.000\t 1.000\t 1.000\t 0.000\t 0.000\t 0.000\r\n")));
    const QString aggregate =
        QString::fromUtf8(ReadFileBytes(folder + QStringLiteral("OLM_AgProxMatrix.olm")));
    EXPECT_TRUE(aggregate.contains(QStringLiteral("*matrix type\r\nitem by item\r\n*matrix\r\n"
                                                  " 1.000\t 0.750\t 0.750\t 0.250\t 0.000\t 0.000\r\n")));
    const QString agreement =
        QString::fromUtf8(ReadFileBytes(folder + QStringLiteral("OLM_RespByRespMatrix.olm")));
    // 26/30 is written as 0.867 with three decimals.
    EXPECT_TRUE(
        agreement.contains(QStringLiteral("resp by resp\r\n*matrix\r\n 0.000\t 0.867\t 0.667\t 0.667\r\n")));
}

TEST(TPilesortsMatrices, OutOfMemoryHasItsOwnMessage)
{
    // The out-of-memory code has its own text, and an unknown code gets a generic one.
    EXPECT_EQ(GetPilesortsErrorText(PilesortsOutOfMemory, QString()),
              QStringLiteral("Not enough memory to build the pilesorts matrices"));
    EXPECT_EQ(GetPilesortsErrorText(-99, QString()), QStringLiteral("Pilesorts: unknown error"));
}

TEST(TPilesortsModel, ExampleStudyLoadsChecksAndProcesses)
{
    TPilesortsObject data;
    ASSERT_EQ(data.LoadFromFile(ExampleDataPath(QStringLiteral("animals.txt"))).code(), 0);
    EXPECT_EQ(data.Title, QStringLiteral("Animals of the valley (card sort, spring fieldwork)"));
    EXPECT_EQ(data.Items.Data().RowCount(), 20);
    EXPECT_EQ(data.Respondents.Data().RowCount(), 15);
    EXPECT_EQ(data.Respondents.VariableCount(), 3);
    ASSERT_EQ(data.CheckIntegrity().code(), 0);
    ASSERT_EQ(data.Process().code(), 0);
    // v12 left the bat card out: the share of respondents who sorted it is 14 of 15
    const int bat = data.Items.IndexOfID(QStringLiteral("bat")) + 1;
    // One of 15 respondents left bat unsorted, so its aggregate diagonal is 14/15.
    EXPECT_FLOAT_EQ(data.ItemMatrix.GetCell(bat, bat), 14.0f / 15);
    // Block index 11 is the twelfth respondent.
    EXPECT_EQ(data.Pilesorts.Respondents[11].MissingItems, QStringList{QStringLiteral("bat")});
    EXPECT_EQ(data.RunConsensus().code(), 0);
}
