// SPDX-License-Identifier: MIT
// Tests of the consensus analysis: agreement, the minimum-residual fit against iterated principal axes,
// the exact rank-one case and the worked example of four items and three respondents.
#include "core/uconsensus.h"

#include "core/NumericReference.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

namespace {

using TCells = std::vector<std::vector<double>>;

// tsmat is 1-based, so cell [i-1][j-1] goes to (i, j); values are narrowed to float, and the
// matrix is n by n, with n taken from the row count.
tsmat MatrixOf(const TCells& cells)
{
    const int n = static_cast<int>(cells.size());
    tsmat m;
    m.SetSize(n, n);
    for (int i = 1; i <= n; ++i) {
        for (int j = 1; j <= n; ++j) {
            m.SetCell(i, j, static_cast<float>(cells[i - 1][j - 1]));
        }
    }
    return m;
}

// The column count is taken from the first row, so an empty list gives a 0 by 0 profile; SetRows
// and SetCols set the used size after Allocate.
timat ProfileOf(const std::vector<std::vector<int>>& rows)
{
    timat p;
    const int n = static_cast<int>(rows.size());
    const int k = n ? static_cast<int>(rows[0].size()) : 0;
    p.Allocate(n, k, false);
    p.SetRows(n);
    p.SetCols(k);
    for (int i = 1; i <= n; ++i) {
        for (int j = 1; j <= k; ++j) {
            p.SetCell(i, j, rows[i - 1][j - 1]);
        }
    }
    return p;
}

// A zero diagonal matches the agreement matrices that BuildAgreement yields.
TCells Constant(int n, double value)
{
    TCells cells(n, std::vector<double>(n, value));
    for (int i = 0; i < n; ++i) {
        cells[i][i] = 0;
    }
    return cells;
}

// Four items a-d; pairs (b,a) (c,a) (c,b) (d,a) (d,b) (d,c). R1 sorts {a,b}{c,d}, R2 {a,b,c}{d}, R3
// {a}{b}{c,d}.
const std::vector<std::vector<int>> FourItemProfile = {
    {1, 0, 0, 0, 0, 1}, {1, 1, 1, 0, 0, 0}, {0, 0, 0, 0, 0, 1}};

} // namespace

TEST(ConsensusAgreement, CountsEqualColumnsCorrectedForGuessing)
{
    struct Case
    {
        const char* name;
        std::vector<std::vector<int>> profile;
        std::vector<double> lower; // (2,1), (3,1), (3,2), ...
    };
    // Agreement is 2 x equal / columns - 1: 3 of 4 equal gives 0.5, 0 of 2 gives -1. In the
    // four-item profile, R1 and R3 agree in 5 of 6 columns, which gives 2/3.
    const std::vector<Case> cases = {
        {"three of four columns agree", {{1, 0, 1, 1}, {1, 0, 1, 0}}, {0.5}},
        {"two of four columns agree", {{1, 0, 1, 1}, {1, 1, 0, 1}}, {0.0}},
        {"opposite rows", {{1, 0}, {0, 1}}, {-1.0}},
        {"four items, three respondents", FourItemProfile, {0.0, 2.0 / 3, -1.0 / 3}},
        {"values other than 0 and 1 compare as they are", {{2, 0, 1, 1}, {2, 0, 1, 0}}, {0.5}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        tconsensus consensus;
        ASSERT_TRUE(consensus.BuildAgreement(ProfileOf(c.profile)));
        std::size_t k = 0;
        const int n = static_cast<int>(c.profile.size());
        for (int i = 2; i <= n; ++i) {
            // k walks the lower triangle row by row, in the order of lower, and each cell is also
            // checked against its mirror.
            for (int j = 1; j < i; ++j, ++k) {
                EXPECT_NEAR(consensus.Agreement.GetCell(i, j), c.lower[k], 1e-6);
                EXPECT_EQ(consensus.Agreement.GetCell(j, i), consensus.Agreement.GetCell(i, j));
            }
        }
        for (int i = 1; i <= n; ++i) {
            EXPECT_EQ(consensus.Agreement.GetCell(i, i), 0.0f);
        }
    }
}

TEST(ConsensusAgreement, PackedCountsEqualAColumnByColumnCount)
{
    // 0/1 rows longer than one 64-bit word, against a plain count
    std::mt19937 random(5);
    // Nine rows of 200 random 0/1 values from the fixed seed 5, so the run is repeatable and each
    // row spans more than three 64-bit words.
    std::vector<std::vector<int>> rows(9, std::vector<int>(200));
    for (auto& row : rows) {
        for (int& v : row) {
            v = static_cast<int>(random() % 2);
        }
    }
    tconsensus consensus;
    ASSERT_TRUE(consensus.BuildAgreement(ProfileOf(rows)));
    for (int i = 1; i < 9; ++i) {
        for (int j = 0; j < i; ++j) {
            int equal = 0;
            for (int col = 0; col < 200; ++col) {
                equal += rows[i][col] == rows[j][col];
            }
            EXPECT_FLOAT_EQ(consensus.Agreement.GetCell(i + 1, j + 1),
                            static_cast<float>(2.0 * equal / 200 - 1));
        }
    }
}

TEST(ConsensusAgreement, RefusesAProfileWithoutColumns)
{
    tconsensus consensus;
    timat empty;
    // Three respondents but no columns: BuildAgreement returns a failed status that carries an
    // error text.
    empty.Allocate(3, 0, false);
    empty.SetRows(3);
    const TStatus built = consensus.BuildAgreement(empty);
    EXPECT_FALSE(built);
    EXPECT_FALSE(built.error().isEmpty());
}

TEST(MinimumResidualFit, MatchesIteratedPrincipalAxes)
{
    const TRefFile ref(QStringLiteral("core/uconsensus/reference.txt"));
    for (const char* name : {"latent8", "latent20", "latent60"}) {
        SCOPED_TRACE(name);
        const QString base = QString::fromLatin1(name);
        const TRefBlock& agreement = ref.Block(base + ".agreement");
        const TRefBlock& loadings = ref.Block(base + ".loadings");
        TCells cells(agreement.rows, std::vector<double>(agreement.cols));
        for (int i = 0; i < agreement.rows; ++i) {
            for (int j = 0; j < agreement.cols; ++j) {
                cells[i][j] = agreement(i, j);
            }
        }
        tminres fitter;
        tdvec result;
        double eigenvalue = 0;
        ASSERT_TRUE(fitter.Fit(MatrixOf(cells), result, eigenvalue));
        ASSERT_TRUE(fitter.Converged);
        double sum = 0;
        for (int i = 1; i <= agreement.rows; ++i) {
            sum += result.GetItem(i);
        }
        // The test flips the fitted loadings so that they sum to zero or more, which puts them in
        // the same orientation as the reference before comparing.
        const double sign = sum < 0 ? -1 : 1;
        for (int i = 1; i <= agreement.rows; ++i) {
            EXPECT_NEAR(sign * result.GetItem(i), loadings.at(i - 1), 1e-3) << "respondent " << i;
        }
        // The eigenvalue tolerance grows with the number of respondents.
        EXPECT_NEAR(eigenvalue, ref.Block(base + ".eigenvalue").at(0), 1e-3 * agreement.rows);
    }
}

TEST(MinimumResidualFit, StopsOnceTheFirstEigenvalueIsNotAboveTwo)
{
    struct Case
    {
        const char* name;
        int respondents;
        int iterations;
        double loading;
        double eigenvalue;
        bool converged;
    };
    // five respondents converge to 0.9; three stop after one iteration because 3 x 0.81^2 is not above 2
    const std::vector<Case> cases = {
        {"five respondents at 0.81", 5, 2, 0.9, 4.05, true},
        {"three respondents at 0.81", 3, 1, 0.81, 1.9683, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        tminres fitter;
        tdvec loadings;
        double eigenvalue = 0;
        ASSERT_TRUE(fitter.Fit(MatrixOf(Constant(c.respondents, 0.81)), loadings, eigenvalue));
        EXPECT_EQ(fitter.Iterations, c.iterations);
        EXPECT_EQ(fitter.Converged, c.converged);
        for (int i = 1; i <= c.respondents; ++i) {
            EXPECT_NEAR(loadings.GetItem(i), c.loading, 1e-6);
        }
        EXPECT_NEAR(eigenvalue, c.eigenvalue, 1e-5);
    }
}

TEST(ConsensusAnalysis, RecoversAnExactRankOneAgreement)
{
    // Off-diagonal cells a[i] x a[j] with a zero diagonal form an exact rank-one agreement, so the
    // fit should return a itself.
    const std::vector<double> a = {0.9, 0.8, 0.7, 0.6, 0.5, 0.4};
    TCells cells(6, std::vector<double>(6, 0.0));
    for (int i = 0; i < 6; ++i) {
        for (int j = 0; j < 6; ++j) {
            cells[i][j] = i == j ? 0.0 : a[i] * a[j];
        }
    }
    tconsensus consensus;
    consensus.Agreement = MatrixOf(cells);
    ASSERT_TRUE(consensus.Analyse());
    for (int i = 1; i <= 6; ++i) {
        EXPECT_NEAR(consensus.FirstLoadings.GetItem(i), a[i - 1], 2.1e-4);
    }
    EXPECT_NEAR(consensus.FirstEigenvalue, 2.7097, 5e-4);
    EXPECT_LT(consensus.SecondEigenvalue, 1e-7);
    // When the second eigenvalue is this close to zero, the ratio is reported as exactly 100.
    EXPECT_EQ(consensus.EigenRatio, 100);
}

TEST(ConsensusAnalysis, WorkedExampleOfFourItemsAndThreeRespondents)
{
    tconsensus consensus;
    ASSERT_TRUE(consensus.BuildAgreement(ProfileOf(FourItemProfile)));
    ASSERT_TRUE(consensus.Analyse());
    // Respondent 2 gets a negative loading; its agreements with the others are 0 and -1/3.
    const double competence[] = {0.627, -0.167, 0.706};
    for (int i = 1; i <= 3; ++i) {
        EXPECT_NEAR(consensus.FirstLoadings.GetItem(i), competence[i - 1], 5e-4) << "respondent " << i;
    }
    EXPECT_NEAR(consensus.FirstEigenvalue, 0.920, 5e-4);
    EXPECT_NEAR(consensus.EigenRatio, 6.20, 5e-3);
}

TEST(ConsensusAnalysis, NoCommonFactorGivesRatioZero)
{
    tconsensus consensus;
    // With no agreement at all, the first eigenvalue is about zero and the ratio is set to 0.
    consensus.Agreement = MatrixOf(Constant(4, 0.0));
    ASSERT_TRUE(consensus.Analyse());
    EXPECT_LT(consensus.FirstEigenvalue, 1e-7);
    EXPECT_EQ(consensus.EigenRatio, 0);
}

TEST(ConsensusAnalysis, RefusesDegenerateInput)
{
    struct Case
    {
        const char* name;
        TCells agreement;
    };
    TCells missing = Constant(4, 0.5);
    // A cell of 1e38, which the case below calls a missing agreement; fewer than three respondents
    // are refused as well.
    missing[2][1] = 1e38;
    TCells notANumber = Constant(3, 0.5);
    notANumber[0][2] = std::nan("");
    const std::vector<Case> cases = {
        {"one respondent", Constant(1, 0)},
        {"two respondents", Constant(2, 0.4)},
        {"a missing agreement", missing},
        {"an agreement that is not a number", notANumber},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        tconsensus consensus;
        consensus.Agreement = MatrixOf(c.agreement);
        const TStatus analysed = consensus.Analyse();
        EXPECT_FALSE(analysed);
        EXPECT_FALSE(analysed.error().isEmpty());
    }
}
