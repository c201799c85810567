// SPDX-License-Identifier: MIT
// Tests of the non-metric scaling: stress recomputed independently, recovery of a known map, vegan monoMDS.
#include "core/ug2minissa.h"

#include "core/NumericReference.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numeric>
#include <vector>

namespace {

using TCells = std::vector<std::vector<float>>;

struct TScaling
{
    bool ok = false;
    double stress = 0;
    int iterations = 0;
    std::vector<std::vector<double>> points; // n x 2
    tedgelist pairs;
};

/// Runs the scaling as the map does: the lower triangle row by row, similarities, two dimensions.
TScaling Scale(const TCells& prox, bool similarities = true)
{
    const int n = static_cast<int>(prox.size());
    TScaling result;
    const int npairs = n * (n - 1) / 2;
    result.pairs.SetSize(npairs);
    int k = 0;
    for (int row = 2; row <= n; ++row) {
        for (int col = 1; col < row; ++col) {
            ++k;
            result.pairs.SetItem(k, prox[row - 1][col - 1]);
            result.pairs.FromIndex().SetItem(k, row);
            result.pairs.ToIndex().SetItem(k, col);
        }
    }
    tsmat config;
    tmdsoptions options;
    result.ok = Minissa(result.pairs, config, n, options, similarities, 2, npairs);
    result.stress = options.Stress;
    result.iterations = options.Iterations;
    if (result.ok) {
        for (int i = 1; i <= n; ++i) {
            result.points.push_back({config.GetCell(i, 1), config.GetCell(i, 2)});
        }
    }
    return result;
}

/// Kruskal stress-1 of a configuration under the primary approach to ties, computed from scratch: the pairs
/// in order of dissimilarity (ties by distance), disparities by rank images or by pool-adjacent-violators.
double IndependentStress(const TCells& prox, const std::vector<std::vector<double>>& points, bool rankImages,
                         bool similarities = true)
{
    struct TPair
    {
        double dissimilarity;
        double distance;
    };
    std::vector<TPair> pairs;
    const int n = static_cast<int>(prox.size());
    for (int i = 1; i < n; ++i) {
        for (int j = 0; j < i; ++j) {
            const double dx = points[i][0] - points[j][0];
            const double dy = points[i][1] - points[j][1];
            pairs.push_back({similarities ? -prox[i][j] : prox[i][j], std::sqrt(dx * dx + dy * dy)});
        }
    }
    std::sort(pairs.begin(), pairs.end(), [](const TPair& a, const TPair& b) {
        return a.dissimilarity < b.dissimilarity ||
               (a.dissimilarity == b.dissimilarity && a.distance < b.distance);
    });
    std::vector<double> fitted(pairs.size());
    if (rankImages) {
        for (std::size_t k = 0; k < pairs.size(); ++k) {
            fitted[k] = pairs[k].distance;
        }
        std::sort(fitted.begin(), fitted.end());
    } else {
        // textbook pool-adjacent-violators: merge backwards while the order is violated
        std::vector<double> sums;
        std::vector<std::size_t> counts;
        for (const TPair& p : pairs) {
            sums.push_back(p.distance);
            counts.push_back(1);
            while (sums.size() > 1 &&
                   sums[sums.size() - 2] / counts[counts.size() - 2] > sums.back() / counts.back()) {
                sums[sums.size() - 2] += sums.back();
                counts[counts.size() - 2] += counts.back();
                sums.pop_back();
                counts.pop_back();
            }
        }
        std::size_t k = 0;
        for (std::size_t b = 0; b < sums.size(); ++b) {
            for (std::size_t c = 0; c < counts[b]; ++c) {
                fitted[k++] = sums[b] / counts[b];
            }
        }
    }
    double raw = 0;
    double squares = 0;
    for (std::size_t k = 0; k < pairs.size(); ++k) {
        raw += (pairs[k].distance - fitted[k]) * (pairs[k].distance - fitted[k]);
        squares += pairs[k].distance * pairs[k].distance;
    }
    return std::sqrt(raw / squares);
}

/// 1 - (sum of singular values of Y^T X)^2 for centred, unit-size X and Y: 0 when Y is X rotated, reflected,
/// scaled and moved.
double ProcrustesDisparity(std::vector<std::vector<double>> x, std::vector<std::vector<double>> y)
{
    for (auto* points : {&x, &y}) {
        double mx = 0, my = 0;
        for (const auto& p : *points) {
            mx += p[0];
            my += p[1];
        }
        mx /= points->size();
        my /= points->size();
        double size = 0;
        for (auto& p : *points) {
            p[0] -= mx;
            p[1] -= my;
            size += p[0] * p[0] + p[1] * p[1];
        }
        for (auto& p : *points) {
            p[0] /= std::sqrt(size);
            p[1] /= std::sqrt(size);
        }
    }
    double a = 0, b = 0, c = 0, d = 0;
    for (std::size_t i = 0; i < x.size(); ++i) {
        a += y[i][0] * x[i][0];
        b += y[i][0] * x[i][1];
        c += y[i][1] * x[i][0];
        d += y[i][1] * x[i][1];
    }
    const double singularSum = std::max(std::hypot(a + d, b - c), std::hypot(a - d, b + c));
    return 1 - singularSum * singularSum;
}

TCells FromReference(const TRefBlock& block)
{
    TCells cells(block.rows, std::vector<float>(block.cols));
    for (int i = 0; i < block.rows; ++i) {
        for (int j = 0; j < block.cols; ++j) {
            cells[i][j] = static_cast<float>(block(i, j));
        }
    }
    return cells;
}

/// Known points on a slightly irregular grid and a monotone (decreasing) map of their distances.
std::vector<std::vector<double>> KnownPoints(int n)
{
    std::vector<std::vector<double>> points;
    for (int i = 0; i < n; ++i) {
        points.push_back({(i % 5) + 0.37 * std::sin(i * 1.7), (i / 5) * 1.3 + 0.29 * std::cos(i * 2.3)});
    }
    return points;
}

TCells SimilaritiesOf(const std::vector<std::vector<double>>& points)
{
    const std::size_t n = points.size();
    TCells cells(n, std::vector<float>(n, 1.0f));
    for (std::size_t i = 0; i < n; ++i) {
        for (std::size_t j = 0; j < n; ++j) {
            if (i != j) {
                const double d = std::hypot(points[i][0] - points[j][0], points[i][1] - points[j][1]);
                cells[i][j] = static_cast<float>(std::exp(-0.8 * d));
            }
        }
    }
    return cells;
}

bool AllFinite(const std::vector<std::vector<double>>& points)
{
    for (const auto& p : points) {
        if (!std::isfinite(p[0]) || !std::isfinite(p[1])) {
            return false;
        }
    }
    return true;
}

} // namespace

TEST(MarkTies, ClosesTheLastRunOfTiedValues)
{
    EXPECT_EQ(MarkTies({1, 1, 2, 3, 3, 3}, 1e-15), (std::vector<int>{1, 0, 0, 2, 0, 0}));
    EXPECT_EQ(MarkTies({5, 5, 5}, 1e-15), (std::vector<int>{2, 0, 0}));
    EXPECT_EQ(MarkTies({1, 2, 3}, 1e-15), (std::vector<int>{0, 0, 0}));
    // a run is measured from its first value
    EXPECT_EQ(MarkTies({1.0f, 1.5f, 2.0f, 2.5f}, 0.6), (std::vector<int>{1, 0, 1, 0}));
}

TEST(MonotoneRegression, PoolsEveryPositionOnce)
{
    struct Case
    {
        const char* name;
        std::vector<float> values;
        std::vector<float> expected;
    };
    const std::vector<Case> cases = {
        {"no ties", {1, 3, 2, 4}, {1, 2.5f, 2.5f, 4}},
        {"descending", {3, 2, 1}, {2, 2, 2}},
        {"the last position joins backwards", {6, 6, 6, 2}, {5, 5, 5, 5}},
        {"already ordered", {1, 2, 2, 7}, {1, 2, 2, 7}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(MonotoneRegression(c.values), c.expected);
    }
}

TEST(ExpectedStressOf, FollowsTheFormulaInsideItsRange)
{
    EXPECT_EQ(ExpectedStressOf(9, 2), 99);
    EXPECT_EQ(ExpectedStressOf(61, 2), 99);
    EXPECT_EQ(ExpectedStressOf(20, 6), 99);
    const double expected =
        (588.35 * std::sqrt(std::log(10.0)) - 307.26 * std::sqrt(std::log(2.0)) - 25.4 + 67.6 - 524.25) /
        1000;
    EXPECT_NEAR(ExpectedStressOf(10, 2), expected, 1e-12);
    EXPECT_NEAR(ExpectedStressOf(10, 2), 0.154918, 1e-6);
}

TEST(StartConfiguration, FallsBackToAFixedColumnWithoutAPositiveEigenvalue)
{
    // two points: L has the one eigenvalue pair 2, 2; eigenvalue 3 does not exist
    const std::vector<TMdsPair> pairs = {{0.5f, 2, 1}};
    std::vector<float> config;
    ASSERT_TRUE(StartConfiguration(pairs, 2, 2, config));
    EXPECT_FLOAT_EQ(config[1], 0.006f);
    EXPECT_FLOAT_EQ(config[3], 0.012f);
}

TEST(StartConfiguration, LanczosPathAgreesWithTheFullDecomposition)
{
    const TCells prox = SimilaritiesOf(KnownPoints(120));
    std::vector<TMdsPair> pairs;
    for (int row = 2; row <= 120; ++row) {
        for (int col = 1; col < row; ++col) {
            pairs.push_back({-prox[row - 1][col - 1], row, col});
        }
    }
    std::stable_sort(pairs.begin(), pairs.end(),
                     [](const TMdsPair& a, const TMdsPair& b) { return a.value < b.value; });
    std::vector<float> dense, lanczos;
    ASSERT_TRUE(StartConfiguration(pairs, 2, 120, dense, 1000));
    ASSERT_TRUE(StartConfiguration(pairs, 2, 120, lanczos, 50));
    for (int column = 0; column < 2; ++column) {
        double dot = 0, a2 = 0, b2 = 0;
        for (int i = 0; i < 120; ++i) {
            dot += dense[i * 2 + column] * lanczos[i * 2 + column];
            a2 += dense[i * 2 + column] * dense[i * 2 + column];
            b2 += lanczos[i * 2 + column] * lanczos[i * 2 + column];
        }
        EXPECT_NEAR(std::abs(dot) / std::sqrt(a2 * b2), 1.0, 1e-6) << "column " << column + 1;
        EXPECT_NEAR(a2, b2, 1e-5 * a2) << "column " << column + 1;
    }
}

TEST(Minissa, ReflectsSimilaritiesAndSortsThePairs)
{
    // similarities 0.2, 0.5, 0.9 become 0.9, 0.6, 0.2: the most similar pair (3, 2) comes first
    const TScaling s = Scale({{1, 0.2f, 0.5f}, {0.2f, 1, 0.9f}, {0.5f, 0.9f, 1}});
    ASSERT_TRUE(s.ok);
    EXPECT_EQ(s.pairs.FromIndex().GetItem(1), 3);
    EXPECT_EQ(s.pairs.ToIndex().GetItem(1), 2);
    EXPECT_EQ(s.pairs.ToIndex().GetItem(2), 1);
    EXPECT_EQ(s.pairs.FromIndex().GetItem(3), 2);
    EXPECT_LT(s.stress, 0.0005);
}

TEST(Minissa, TiedOrTrivialDataEndAtZeroStressOnTheFirstEvaluation)
{
    struct Case
    {
        const char* name;
        TCells prox;
    };
    TCells equal(12, std::vector<float>(12, 0.5f));
    const std::vector<Case> cases = {
        {"two points", {{1, 0.3f}, {0.3f, 1}}},
        {"all proximities equal", equal},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TScaling s = Scale(c.prox);
        ASSERT_TRUE(s.ok);
        EXPECT_EQ(s.stress, 0.0);
        EXPECT_EQ(s.iterations, 1);
        EXPECT_TRUE(AllFinite(s.points));
    }
}

TEST(Minissa, RecoversAKnownMapFromAMonotoneTransformOfItsDistances)
{
    const std::vector<std::vector<double>> known = KnownPoints(25);
    const TCells prox = SimilaritiesOf(known);
    const TScaling s = Scale(prox);
    ASSERT_TRUE(s.ok);
    EXPECT_LT(s.stress, 0.01);
    EXPECT_LT(ProcrustesDisparity(known, s.points), 1e-3);
    // the stress reported is the stress of the configuration returned (rank images when it ended early)
    const double ranks = IndependentStress(prox, s.points, true);
    const double monotone = IndependentStress(prox, s.points, false);
    EXPECT_LE(monotone, s.stress + 1e-6);
    EXPECT_TRUE(std::abs(s.stress - ranks) < 1e-6 || std::abs(s.stress - monotone) < 1e-6)
        << s.stress << " vs " << ranks << " / " << monotone;
}

TEST(Minissa, StressOfPileSortDataIsRecomputedAndComparesWithMonoMDS)
{
    const TRefFile data(QStringLiteral("core/ug2minissa/pilesorts.txt"));
    const TRefFile monomds(QStringLiteral("core/ug2minissa/monomds.txt"));
    struct Case
    {
        const char* name;
        bool nearBest; // within 0.02 of monoMDS's best over 41 starts
    };
    // pile30: the start from the data lies in the basin of a local minimum 0.03 above monoMDS's best; monoMDS
    // started from that configuration ends there as well (stress 0.1402).
    for (const Case c : {Case{"pile30", false}, Case{"pile60", true}}) {
        SCOPED_TRACE(c.name);
        const QString name = QString::fromLatin1(c.name);
        const TCells prox = FromReference(data.Block(name + ".matrix"));
        const TScaling s = Scale(prox);
        ASSERT_TRUE(s.ok);
        ASSERT_GE(s.stress, 0.0005); // so the run ended with monotone regression
        EXPECT_NEAR(IndependentStress(prox, s.points, false), s.stress, 1e-5);
        EXPECT_LE(s.iterations, 52);
        // the end is a local minimum that monoMDS reaches too, not a premature stop
        const TRefBlock& minima = monomds.Block(name + ".minima");
        double closest = 1;
        for (int k = 0; k < minima.rows; ++k) {
            closest = std::min(closest, std::abs(minima.at(k) - s.stress));
        }
        EXPECT_LE(closest, 0.002) << s.stress;
        if (c.nearBest) {
            EXPECT_LE(s.stress, monomds.Block(name + ".stress").at(0) + 0.02);
        }
    }
}

TEST(Minissa, TightClustersEndCleanly)
{
    // Real aggregates: a few groups whose members are always sorted together, nothing in between.
    for (const int groups : {2, 3, 5}) {
        SCOPED_TRACE(groups);
        const int n = 24;
        TCells prox(n, std::vector<float>(n));
        for (int i = 0; i < n; ++i) {
            for (int j = 0; j < n; ++j) {
                prox[i][j] = (i % groups == j % groups)
                                 ? 1.0f
                                 : (std::abs(i % groups - j % groups) == 1 ? 0.04f : 0.0f);
            }
        }
        const TScaling s = Scale(prox);
        ASSERT_TRUE(s.ok);
        EXPECT_TRUE(AllFinite(s.points));
        EXPECT_LT(s.stress, 0.05);
        EXPECT_LE(s.iterations, 52);
    }
}

TEST(Minissa, RefusesWhatItCannotScale)
{
    struct Case
    {
        const char* name;
        std::vector<TMdsPair> pairs;
        int n;
    };
    const std::vector<Case> cases = {
        {"one point", {{0.5f, 1, 1}}, 1},
        {"a missing proximity", {{0.5f, 2, 1}, {1e38f, 3, 1}, {0.2f, 3, 2}}, 3},
        {"not a number", {{0.5f, 2, 1}, {std::nanf(""), 3, 1}, {0.2f, 3, 2}}, 3},
        {"a point out of range", {{0.5f, 2, 1}, {0.4f, 4, 1}, {0.2f, 3, 2}}, 3},
        {"no pair", {}, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<TMdsPair> pairs = c.pairs;
        std::vector<float> config;
        tmdsoptions options;
        QString error;
        EXPECT_FALSE(MinissaPairs(pairs, c.n, 2, true, options, config, &error));
        EXPECT_FALSE(error.isEmpty());
    }
}
