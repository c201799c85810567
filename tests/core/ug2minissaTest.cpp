// SPDX-License-Identifier: MIT
// Tests of the non-metric scaling: stress recomputed independently, recovery of a known map, vegan monoMDS.
#include "core/ug2minissa.h"

#include "core/NumericReference.h"
#include "core/uParallel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <initializer_list>
#include <numeric>
#include <string>
#include <utility>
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
        const TStatus scaled = MinissaPairs(pairs, c.n, 2, true, options, config);
        EXPECT_FALSE(scaled);
        EXPECT_EQ(scaled.code(), msRefused);
        EXPECT_FALSE(scaled.error().isEmpty());
    }
}

namespace {

/// The containers' Shell sort written as it reads, with swaps: the reference order for tied values.
void SwapShellSort(std::vector<TMdsPair>& pairs, std::size_t first, std::size_t last)
{
    const std::size_t count = last - first + 1;
    for (std::size_t gap = count / 2; gap != 0; gap /= 2) {
        for (std::size_t i = first; i + gap <= last; ++i) {
            for (std::ptrdiff_t j = static_cast<std::ptrdiff_t>(i);
                 j >= static_cast<std::ptrdiff_t>(first) && pairs[j + gap].value < pairs[j].value;
                 j -= static_cast<std::ptrdiff_t>(gap)) {
                std::swap(pairs[j], pairs[j + gap]);
            }
        }
    }
}

/// \brief The scaling written step by step as the method reads (1-based pair positions in a 0-based list,
/// one pass per step, no shortcuts): the reference for runs on tied data.
class TStepByStepScaling
{
public:
    TStepByStepScaling(std::vector<TMdsPair> pairs, int n, std::vector<float> start = {})
        : m_x(std::move(start)), m_pairs(std::move(pairs)), m_n(n)
    {
    }

    /// Similarities, two dimensions, default options (the start from the data unless one was given); false
    /// when the start cannot be computed.
    bool Run()
    {
        float lo = m_pairs[0].value, hi = m_pairs[0].value;
        for (const TMdsPair& p : m_pairs) {
            lo = std::min(lo, p.value);
            hi = std::max(hi, p.value);
        }
        for (TMdsPair& p : m_pairs) {
            p.value = static_cast<float>(static_cast<double>(lo) + hi - p.value);
        }
        SwapShellSort(m_pairs, 0, m_pairs.size() - 1);
        if (m_x.empty() && !StartConfiguration(m_pairs, 2, m_n, m_x)) {
            return false;
        }
        // tie vector with the sentinel after the last value
        m_ties.assign(m_pairs.size(), 0);
        std::size_t b = 0;
        for (std::size_t a = 1; a <= m_pairs.size(); ++a) {
            const double value = a < m_pairs.size() ? m_pairs[a].value : m_pairs.back().value + 1.0 + 1e-15;
            if (!(value - m_pairs[b].value <= 1e-15)) {
                m_ties[b] = static_cast<int>(a - b - 1);
                b = a;
            }
        }
        m_fitted.assign(m_pairs.size(), 0);
        Iterate();
        return true;
    }

    double stress = 0;
    int iterations = 0;
    std::vector<float> m_x; // n x 2, row by row

private:
    void Normalize()
    {
        double squares = 0;
        for (int a = 0; a < 2; ++a) {
            double mean = 0;
            for (int i = 0; i < m_n; ++i) {
                mean += m_x[i * 2 + a];
            }
            mean /= m_n;
            for (int i = 0; i < m_n; ++i) {
                m_x[i * 2 + a] = static_cast<float>(m_x[i * 2 + a] - mean);
                squares += static_cast<double>(m_x[i * 2 + a]) * m_x[i * 2 + a];
            }
        }
        const double scale = std::sqrt(m_n / squares);
        for (float& x : m_x) {
            x = static_cast<float>(x * scale);
        }
    }

    void Distances()
    {
        for (TMdsPair& p : m_pairs) {
            const double dx = static_cast<double>(m_x[(p.from - 1) * 2]) - m_x[(p.to - 1) * 2];
            const double dy = static_cast<double>(m_x[(p.from - 1) * 2 + 1]) - m_x[(p.to - 1) * 2 + 1];
            p.value = static_cast<float>(std::sqrt(dx * dx + dy * dy));
        }
    }

    void SortTiedRuns()
    {
        for (std::size_t a = 0; a < m_pairs.size(); ++a) {
            if (m_ties[a] > 0) {
                SwapShellSort(m_pairs, a, a + m_ties[a]);
            }
        }
    }

    void RankImages()
    {
        std::vector<float> sorted;
        for (const TMdsPair& p : m_pairs) {
            sorted.push_back(p.value);
        }
        std::sort(sorted.begin(), sorted.end());
        m_fitted = sorted;
        SortTiedRuns();
    }

    void Regression()
    {
        SortTiedRuns();
        std::vector<double> sums;
        std::vector<std::size_t> counts;
        for (const TMdsPair& p : m_pairs) {
            sums.push_back(p.value);
            counts.push_back(1);
            while (sums.size() > 1 && sums[sums.size() - 2] * static_cast<double>(counts.back()) >
                                          sums.back() * static_cast<double>(counts[counts.size() - 2])) {
                sums[sums.size() - 2] += sums.back();
                counts[counts.size() - 2] += counts.back();
                sums.pop_back();
                counts.pop_back();
            }
        }
        std::size_t k = 0;
        for (std::size_t block = 0; block < sums.size(); ++block) {
            for (std::size_t c = 0; c < counts[block]; ++c) {
                m_fitted[k++] = static_cast<float>(sums[block] / static_cast<double>(counts[block]));
            }
        }
    }

    double Stress()
    {
        double squares = 0;
        m_raw = 0;
        for (std::size_t k = 0; k < m_pairs.size(); ++k) {
            const double d = m_pairs[k].value;
            m_raw += (d - m_fitted[k]) * (d - m_fitted[k]);
            squares += d * d;
        }
        return std::sqrt(m_raw / squares);
    }

    void Iterate()
    {
        std::vector<float> best(m_x);
        std::vector<double> gradient(m_x.size()), previous(m_x.size());
        double previousSquares = 0;
        bool previousCall = false;
        int& it = iterations;
        it = 1;
        int phase = 1, bestIt = 0, minEnd = 0, maxEnd = 0, gap = 0, previousStep = -2, steps = 5;
        double bestStress = 0, improvement = 0, factor = 1;
        bool finished = false;
        auto restart = [&] {
            minEnd = 6 + it - 1;
            maxEnd = it + 25 - 1;
            bestStress = 1e37;
            previousStep = -2;
            previousCall = false;
            steps = phase == 1 ? 5 : 1;
        };
        restart();
        for (;;) {
            Normalize();
            Distances();
            if (phase == 1) {
                RankImages();
            } else {
                Regression();
            }
            const double s = Stress();
            stress = s;
            if (finished) {
                return;
            }
            if (s < 0.0005) {
                finished = true;
                continue;
            }
            bool endPhase = false;
            if (std::abs(bestStress - s) / s < 1e-5) {
                endPhase = true;
            } else {
                if (bestStress - s >= 0) {
                    gap = it - bestIt;
                    improvement = bestStress - s;
                    bestStress = s;
                    bestIt = it;
                    best = m_x;
                }
                if (it < minEnd) {
                } else if (it > 50) {
                    finished = true;
                    continue;
                } else if (it >= maxEnd || it - 4 >= bestIt) {
                    m_x = best;
                    it = bestIt;
                    endPhase = true;
                } else if (it == bestIt && improvement < 0.0002 * gap * gap * s) {
                    endPhase = true;
                }
            }
            if (endPhase) {
                if (phase == 1) {
                    phase = 2;
                    it += 1;
                    restart();
                } else {
                    finished = true;
                }
                continue;
            }
            it += 1;
            const double f = phase == 1 ? 1 : 1 - s * s;
            for (int k = 1; k <= steps; ++k) {
                std::fill(gradient.begin(), gradient.end(), 0.0);
                for (std::size_t q = 0; q < m_pairs.size(); ++q) {
                    const TMdsPair& p = m_pairs[q];
                    const double d = p.value;
                    if (!(std::abs(d) > 1e-7)) {
                        continue;
                    }
                    const double w = f - m_fitted[q] / d;
                    for (int a = 0; a < 2; ++a) {
                        const double t =
                            static_cast<double>(m_x[(p.from - 1) * 2 + a]) - m_x[(p.to - 1) * 2 + a];
                        if (std::abs(t) > 1e-7) {
                            gradient[(p.from - 1) * 2 + a] += w * t;
                            gradient[(p.to - 1) * 2 + a] -= w * t;
                        }
                    }
                }
                // the angle factor
                double squares = 0, dot = 0;
                for (std::size_t i = 0; i < gradient.size(); ++i) {
                    squares += gradient[i] * gradient[i];
                    dot += gradient[i] * previous[i];
                }
                double angle = 1;
                if (previousCall && squares * previousSquares > 0) {
                    const double cosine = dot / std::sqrt(squares * previousSquares);
                    angle = std::pow(4.0, cosine * cosine * cosine) * std::cbrt(factor);
                }
                previous = gradient;
                previousSquares = squares;
                previousCall = true;
                factor = angle;
                const int stepIndex = it - 2 + k;
                if (!(bestIt == it - 1 && stepIndex == previousStep + 1)) {
                    factor = 1;
                }
                previousStep = stepIndex;
                const double scale = factor / (m_n * (phase == 1 ? 1 : 1 - s * s));
                for (std::size_t i = 0; i < m_x.size(); ++i) {
                    m_x[i] = static_cast<float>(m_x[i] - scale * gradient[i]);
                }
                if (phase == 2) {
                    break;
                }
                const double previousRaw = m_raw;
                Distances();
                const double stepStress = Stress();
                if (stepStress < 0.001 || m_raw > 0.99 * previousRaw) {
                    break;
                }
            }
        }
    }

    std::vector<TMdsPair> m_pairs;
    int m_n;
    std::vector<int> m_ties;
    std::vector<float> m_fitted;
    double m_raw = 0;
};

/// Pairs of the lower triangle row by row, as the map hands them over.
std::vector<TMdsPair> LowerTrianglePairs(const TCells& prox)
{
    std::vector<TMdsPair> pairs;
    for (int row = 2; row <= static_cast<int>(prox.size()); ++row) {
        for (int col = 1; col < row; ++col) {
            pairs.push_back({prox[row - 1][col - 1], row, col});
        }
    }
    return pairs;
}

/// Scales prox (similarities, two dimensions) on each number of threads in turn: stress and iterations as the
/// step-by-step reference has them, and every digit of the map and the stress the same on all. Returns the
/// map of the first.
std::vector<float> ExpectTheSameOnThreads(const TCells& prox, const TStepByStepScaling& reference,
                                          std::initializer_list<int> threadCounts)
{
    const int n = static_cast<int>(prox.size());
    std::vector<float> first;
    double firstStress = 0;
    for (const int threads : threadCounts) {
        SCOPED_TRACE(threads);
        const TParallelThreadsGuard guard(threads);
        std::vector<TMdsPair> pairs = LowerTrianglePairs(prox);
        std::vector<float> config;
        tmdsoptions options;
        const bool ok = MinissaPairs(pairs, n, 2, true, options, config).ok();
        EXPECT_TRUE(ok);
        if (!ok) {
            break;
        }
        EXPECT_NEAR(options.Stress, reference.stress, 1e-6);
        EXPECT_EQ(options.Iterations, reference.iterations);
        if (first.empty()) {
            first = config;
            firstStress = options.Stress;
        } else {
            EXPECT_EQ(config, first); // every digit
            EXPECT_EQ(options.Stress, firstStress);
        }
    }
    return first;
}

} // namespace

TEST(SortPairRange, OrdersTiedValuesAsTheShellSortDoes)
{
    // Worked by hand. 5a 5b 1 9, gap 2: 1 < 5a swaps (1 5b 5a 9), 9 < 5b does not; gap 1: nothing moves.
    // A stable sort would give 1 5a 5b 9.
    struct Case
    {
        const char* name;
        std::vector<TMdsPair> pairs;
        std::size_t first;
        std::size_t last;
        std::vector<int> expectedFrom; // the pairs are told apart by their first subject
    };
    const std::vector<Case> cases = {
        {"5a 5b 1 9", {{5, 1, 0}, {5, 2, 0}, {1, 3, 0}, {9, 4, 0}}, 0, 3, {3, 2, 1, 4}},
        // range 3a 3b 3c 1 inside the list, gap 2: 1 < 3b swaps (3a 1 3c 3b); gap 1: 1 < 3a swaps
        {"inside a longer list",
         {{0, 9, 0}, {3, 1, 0}, {3, 2, 0}, {3, 3, 0}, {1, 4, 0}, {7, 8, 0}},
         1,
         4,
         {9, 4, 1, 3, 2, 8}},
        // gap 3 div 2 = 1 only: a plain insertion, so the equal values keep their order
        {"three", {{2, 1, 0}, {2, 2, 0}, {1, 3, 0}}, 0, 2, {3, 1, 2}},
        {"one pair", {{4, 1, 0}}, 0, 0, {1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<TMdsPair> pairs = c.pairs;
        SortPairRange(pairs, c.first, c.last);
        std::vector<int> from;
        for (const TMdsPair& p : pairs) {
            from.push_back(p.from);
        }
        EXPECT_EQ(from, c.expectedFrom);
    }
}

TEST(SortPairRange, FollowsTheSwappingShellSortOnLongRangesWithManyTies)
{
    // long ranges (nearly sorted, shuffled, reversed) with few distinct values, against the sort written
    // with swaps as it reads
    std::vector<std::vector<TMdsPair>> inputs;
    for (const int length : {33, 100, 1000, 20000}) {
        std::vector<TMdsPair> nearly, shuffled, reversed;
        for (int k = 0; k < length; ++k) {
            nearly.push_back({static_cast<float>(k / 7 + ((k * 37) % 11 == 0 ? 2 : 0)), k, 0});
            shuffled.push_back({static_cast<float>((k * 7919) % 13), k, 0});
            reversed.push_back({static_cast<float>((length - k) / 3), k, 0});
        }
        inputs.insert(inputs.end(), {nearly, shuffled, reversed});
    }
    // as long as the proximities of a few hundred respondents, with as few values as pile sorts give: the
    // last passes run on stretches of the list on all threads
    std::vector<TMdsPair> proximities;
    for (int k = 0; k < 200000; ++k) {
        proximities.push_back({static_cast<float>((static_cast<long long>(k) * 7919) % 400) / 400.0f, k, 0});
    }
    inputs.push_back(proximities);
    for (const std::vector<TMdsPair>& input : inputs) {
        std::vector<TMdsPair> ours = input, reference = input;
        SortPairRange(ours, 0, ours.size() - 1);
        SwapShellSort(reference, 0, reference.size() - 1);
        for (std::size_t k = 0; k < ours.size(); ++k) {
            ASSERT_EQ(ours[k].from, reference[k].from) << "length " << input.size() << ", place " << k;
        }
    }
}

TEST(SortPairRange, FollowsTheSwappingShellSortWhereFewValuesAreEqual)
{
    // Ranges whose values are distinct but for a few equal ones, in shuffled order (as tied runs are when
    // sorted by distance): equal values must land where the Shell sort puts them, the rest in order.
    struct Case
    {
        const char* name;
        int length;
        int equalEvery; // every this many a value repeats the one before it; 0: all distinct
    };
    const Case cases[] = {
        {"distinct, short", 17, 0},       {"distinct", 300, 0},           {"distinct, long", 4000, 0},
        {"one pair equal", 300, 299},     {"every 37th equal", 1000, 37}, {"every 5th equal, long", 4095, 5},
        {"distinct, sorted runs", 64, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<TMdsPair> input;
        for (int k = 0; k < c.length; ++k) {
            // a spread of magnitudes, as distances have, shuffled by a multiplicative step
            const int place = static_cast<int>((static_cast<long long>(k) * 7919) % c.length);
            float value = 0.01f + 3.0f * std::pow(static_cast<float>(place) / c.length, 1.7f);
            if (c.equalEvery > 0 && place % c.equalEvery == 0 && place > 0) {
                value = 0.01f + 3.0f * std::pow(static_cast<float>(place - 1) / c.length, 1.7f);
            }
            input.push_back({value, k, 0});
        }
        if (std::string(c.name) == "distinct, sorted runs") {
            std::sort(input.begin(), input.begin() + 32,
                      [](const TMdsPair& a, const TMdsPair& b) { return a.value < b.value; });
        }
        std::vector<TMdsPair> ours = input, reference = input;
        SortPairRange(ours, 0, ours.size() - 1);
        SwapShellSort(reference, 0, reference.size() - 1);
        for (std::size_t k = 0; k < ours.size(); ++k) {
            ASSERT_EQ(ours[k].from, reference[k].from) << "place " << k;
            ASSERT_EQ(ours[k].value, reference[k].value) << "place " << k;
        }
    }
}

TEST(Minissa, TiedDataFollowTheStepsAsTheyRead)
{
    // Aggregates of 25 sorts (values k / 25, many ties), the second with three items repeated so that equal
    // distances meet inside tied runs; each against the method carried out step by step with the Shell sort.
    const TRefFile data(QStringLiteral("core/ug2minissa/pilesorts.txt"));
    const TCells pile30 = FromReference(data.Block(QStringLiteral("pile30.matrix")));
    TCells repeated = pile30;
    for (int copy : {0, 4, 9}) {
        for (auto& row : repeated) {
            row.push_back(row[copy]);
        }
        std::vector<float> row = repeated[copy];
        row.back() = 1;
        repeated.push_back(row);
    }
    for (const auto& [name, prox] :
         {std::pair{"pile30", pile30}, std::pair{"with repeated items", repeated}}) {
        SCOPED_TRACE(name);
        const int n = static_cast<int>(prox.size());
        TStepByStepScaling reference(LowerTrianglePairs(prox), n);
        ASSERT_TRUE(reference.Run());
        std::vector<TMdsPair> pairs = LowerTrianglePairs(prox);
        std::vector<float> config;
        tmdsoptions options;
        ASSERT_TRUE(MinissaPairs(pairs, n, 2, true, options, config));
        EXPECT_NEAR(options.Stress, reference.stress, 1e-6);
        EXPECT_EQ(options.Iterations, reference.iterations);
        ASSERT_EQ(config.size(), reference.m_x.size());
        double largest = 0;
        for (std::size_t i = 0; i < config.size(); ++i) {
            largest = std::max(largest, std::abs(static_cast<double>(config[i]) - reference.m_x[i]));
        }
        EXPECT_LT(largest, 1e-4);
    }
}

TEST(Minissa, EqualDistancesInTiedRunsMeetTheirDisparitiesInShellSortOrder)
{
    // Data and start both symmetric under x -> -x and y -> -y: mirrored pairs are tied in the data and have
    // exactly equal distances at the start, so the order the Shell sort leaves them in decides which
    // disparity each one meets.
    const auto mirrored = [](std::vector<std::pair<double, double>> quarter) {
        std::vector<std::pair<double, double>> points;
        for (const auto& [x, y] : quarter) {
            points.insert(points.end(), {{x, y}, {-x, y}, {x, -y}, {-x, -y}});
        }
        return points;
    };
    const auto data = mirrored({{1, 2}, {3, 0.5}, {2.5, 3}});
    const auto start = mirrored({{1.5, 1}, {2, 2.5}, {0.5, 3}});
    const int n = static_cast<int>(data.size());
    TCells prox(n, std::vector<float>(n, 0));
    for (int i = 0; i < n; ++i) {
        for (int j = 0; j < n; ++j) {
            const double d = std::hypot(data[i].first - data[j].first, data[i].second - data[j].second);
            prox[i][j] = static_cast<float>(std::round(d * 2) / 2); // dissimilarities in steps of 0.5
        }
    }
    std::vector<float> startCells;
    for (const auto& [x, y] : start) {
        startCells.insert(startCells.end(), {static_cast<float>(x), static_cast<float>(y)});
    }
    // the step-by-step reference reflects similarities; hand it the data negated so that the order is kept
    TCells negated = prox;
    for (auto& row : negated) {
        for (float& cell : row) {
            cell = -cell;
        }
    }
    TStepByStepScaling reference(LowerTrianglePairs(negated), n, startCells);
    ASSERT_TRUE(reference.Run());
    std::vector<TMdsPair> pairs = LowerTrianglePairs(negated);
    std::vector<float> config = startCells;
    tmdsoptions options;
    options.InitialConfiguration = false;
    ASSERT_TRUE(MinissaPairs(pairs, n, 2, true, options, config));
    EXPECT_NEAR(options.Stress, reference.stress, 1e-6);
    EXPECT_EQ(options.Iterations, reference.iterations);
    double largest = 0;
    for (std::size_t i = 0; i < config.size(); ++i) {
        largest = std::max(largest, std::abs(static_cast<double>(config[i]) - reference.m_x[i]));
    }
    EXPECT_LT(largest, 1e-4);
}

TEST(Minissa, ReturnsFalseWhenMemoryRunsOut)
{
    // a point count whose start matrix no machine holds
    const int n = 2147483647;
    std::vector<TMdsPair> pairs = {{0.5f, 2, 1}, {0.3f, 3, 1}, {0.1f, 3, 2}};
    std::vector<float> config;
    tmdsoptions options;
    AllocError = 0;
    const TStatus scaled = MinissaPairs(pairs, n, 2, true, options, config);
    EXPECT_FALSE(scaled);
    EXPECT_EQ(scaled.code(), msOutOfMemory);
    EXPECT_EQ(scaled.error(), QStringLiteral("Not enough memory for the scaling."));
    EXPECT_EQ(AllocError, 1);
    AllocError = 0;
}

TEST(Minissa, LargeRunsGiveTheSameResultOnAnyNumberOfThreads)
{
    // 300 points (44,850 pairs: two chunks of the parallel passes) with proximities rounded to 1/40,
    // so that long tied runs are sorted at every evaluation; against the steps carried out one by one
    const std::vector<std::vector<double>> known = KnownPoints(300);
    TCells prox = SimilaritiesOf(known);
    for (auto& row : prox) {
        for (float& cell : row) {
            cell = std::round(cell * 40) / 40;
        }
    }
    const int n = static_cast<int>(prox.size());
    TStepByStepScaling reference(LowerTrianglePairs(prox), n);
    ASSERT_TRUE(reference.Run());

    const int machine = std::max(3, ParallelThreads());
    ExpectTheSameOnThreads(prox, reference, {1, 2, machine});
}

TEST(Minissa, TiedDataWithCoincidingPointsGiveTheSameResultOnOneTwoOrSevenThreads)
{
    // 400 points (79,800 pairs: three chunks of the parallel passes, a first sort of the whole list on the
    // threads) with proximities rounded to 1/25, so that tied runs are thousands of pairs long, and every
    // 50th point a copy of the one before it, so that equal distances meet inside tied runs; against the
    // steps carried out one by one, and every digit the same on 1, 2 and 7 threads.
    const int n = 400;
    std::vector<std::vector<double>> known = KnownPoints(n);
    for (int i = 50; i < n; i += 50) {
        known[i] = known[i - 1];
    }
    TCells prox = SimilaritiesOf(known);
    for (auto& row : prox) {
        for (float& cell : row) {
            cell = std::round(cell * 25) / 25;
        }
    }
    TStepByStepScaling reference(LowerTrianglePairs(prox), n);
    ASSERT_TRUE(reference.Run());

    const std::vector<float> config = ExpectTheSameOnThreads(prox, reference, {1, 2, 7});
    ASSERT_EQ(config.size(), reference.m_x.size());
    double largest = 0;
    for (std::size_t i = 0; i < config.size(); ++i) {
        largest = std::max(largest, std::abs(static_cast<double>(config[i]) - reference.m_x[i]));
    }
    EXPECT_LT(largest, 1e-4);
}

TEST(Minissa, ThreeDimensionsRecoverAKnownSpaceAndGiveTheSameResultOnAnyNumberOfThreads)
{
    // 300 points of a box in three dimensions (44,850 pairs: two chunks of the parallel passes), the
    // proximities their Euclidean distances: a map with stress 0 exists, so the run must end below its stop
    // stress, and every digit is the same on 1 and 3 threads.
    const int n = 300;
    std::vector<std::array<double, 3>> points;
    for (int i = 0; i < n; ++i) {
        points.push_back({(i % 7) + 0.31 * std::sin(i * 1.3), ((i / 7) % 6) + 0.27 * std::cos(i * 2.1),
                          (i / 42) * 0.9 + 0.23 * std::sin(i * 0.7)});
    }
    std::vector<TMdsPair> list;
    for (int row = 2; row <= n; ++row) {
        for (int col = 1; col < row; ++col) {
            const std::array<double, 3>& a = points[row - 1];
            const std::array<double, 3>& b = points[col - 1];
            const double d = std::sqrt((a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1]) +
                                       (a[2] - b[2]) * (a[2] - b[2]));
            list.push_back({static_cast<float>(d), row, col});
        }
    }
    std::vector<float> first;
    double firstStress = 0;
    for (const int threads : {1, 3}) {
        SCOPED_TRACE(threads);
        const TParallelThreadsGuard guard(threads);
        std::vector<TMdsPair> pairs = list;
        std::vector<float> config;
        tmdsoptions options;
        ASSERT_TRUE(MinissaPairs(pairs, n, 3, false, options, config));
        ASSERT_EQ(config.size(), static_cast<std::size_t>(n) * 3);
        EXPECT_LT(options.Stress, options.StopStress);
        if (first.empty()) {
            first = config;
            firstStress = options.Stress;
        } else {
            EXPECT_EQ(config, first);
            EXPECT_EQ(options.Stress, firstStress);
        }
    }
}
