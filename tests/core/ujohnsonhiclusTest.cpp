// SPDX-License-Identifier: MIT
// Tests of Johnson's hierarchical clustering against scipy linkage + cophenet, hand-worked ties and a naive
// scan.
#include "core/ujohnsonhiclus.h"

#include "core/NumericReference.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

namespace {

using TCells = std::vector<std::vector<float>>; // 0-based full matrix

tsmat MatrixOf(const TCells& cells)
{
    // The tsmat is sized n x n and filled with 1-based indices from the 0-based cells, upper
    // triangle included, so tests of the full matrix and of the lower triangle build their input
    // the same way.
    const int n = static_cast<int>(cells.size());
    tsmat m;
    m.SetSize(n, n);
    for (int i = 1; i <= n; ++i) {
        for (int j = 1; j <= n; ++j) {
            m.SetCell(i, j, cells[i - 1][j - 1]);
        }
    }
    return m;
}

// Holds one clustering in 0-based vectors: levels[k] is the merge value of level k+1, and
// columns[k][s] is the 1-based cluster number of subject s+1 at that level, so columns and levels
// run in parallel.
struct TClustering
{
    bool ok = false;
    std::vector<float> levels;
    std::vector<std::vector<int>> columns; // columns[k][s], 0-based
};

// Runs JohnsonClustering and copies its partition out one column per level, as many columns as
// partition.Cols() reports. On failure it returns at once with ok false and both vectors empty.
TClustering Cluster(const tsmat& prox, bool similarities, int method)
{
    TClustering result;
    timat partition;
    tsngvec levels;
    result.ok = JohnsonClustering(prox, partition, similarities, levels, method);
    if (!result.ok) {
        return result;
    }
    // Order() is the smaller of the row and column counts, so for the square inputs used here it
    // is the number of subjects.
    const int n = prox.Order();
    for (int k = 1; k <= partition.Cols(); ++k) {
        result.levels.push_back(static_cast<float>(levels.GetItem(k)));
        std::vector<int> column;
        for (int s = 1; s <= n; ++s) {
            column.push_back(partition.GetCell(s, k));
        }
        result.columns.push_back(column);
    }
    return result;
}

/// The merge value of the first level at which two subjects share a cluster (by definition).
double UltrametricOf(const TClustering& c, int r, int s)
{
    // Columns are tried in level order, so the first one that puts r and s in the same cluster
    // gives the level at which they joined; r and s are 0-based subject indices.
    for (std::size_t k = 0; k < c.columns.size(); ++k) {
        if (c.columns[k][r] == c.columns[k][s]) {
            return c.levels[k];
        }
    }
    // NaN compares unequal to everything, so a pair never joined makes any EXPECT_NEAR on it fail.
    return std::nan("");
}

/// The method read literally: a full scan of the active clusters per merge, lower triangle as (max, min).
TClustering NaiveJohnson(const TCells& input, bool similarities, int method)
{
    const int n = static_cast<int>(input.size());
    TCells prox = input;
    // Maps any pair to the lower triangle, so only cells below the diagonal are read or written,
    // and an update written through (p, k) is found again through (k, p).
    auto cell = [&](int a, int b) -> float& { return prox[std::max(a, b)][std::min(a, b)]; };
    // clusterOf[s] is the 0-based number of the cluster holding subject s; size[c] counts the
    // members of the cluster numbered c and is only kept up to date for clusters still active.
    std::vector<int> clusterOf(n), size(n, 1);
    std::vector<bool> merged(n, false);
    for (int s = 0; s < n; ++s) {
        clusterOf[s] = s;
    }
    TClustering result;
    result.ok = true;
    // Starting above any usable value means the first merge always differs from last and so opens
    // the first level.
    float last = 1e37f;
    // n subjects take n - 1 merges, after which one cluster holds everyone.
    for (int step = 1; step < n; ++step) {
        std::vector<int> active;
        for (int s = 0; s < n; ++s) {
            if (!merged[s]) {
                active.push_back(s);
            }
        }
        int p = -1;
        int q = -1;
        float best = similarities ? -1e37f : 1e37f;
        // Rows ascending, then columns, with a strict comparison: on a tie the first pair in this
        // order wins. Because active is ascending, p = active[i] is the larger number and
        // survives, so every cluster stays numbered by its largest member.
        for (std::size_t i = 1; i < active.size(); ++i) {
            for (std::size_t j = 0; j < i; ++j) {
                const float v = cell(active[i], active[j]);
                if (similarities ? v > best : v < best) {
                    best = v;
                    p = active[i];
                    q = active[j];
                }
            }
        }
        // Only q is retired; p stays active and carries the merged cluster.
        merged[q] = true;
        // A level opens only when the merge value changes, so equal consecutive merges share one
        // level. The partition of the level just finished is recorded before this merge relabels
        // anything, and the first level's column waits until the second level opens. For merge
        // values 1, 1, 2 the levels are {1, 2} and the column for 1 holds both earlier merges.
        if (best != last) {
            if (!result.levels.empty()) {
                std::vector<int> column(clusterOf.begin(), clusterOf.end());
                result.columns.push_back(column);
            }
            result.levels.push_back(best);
            last = best;
        }
        // Every member of q, not just q itself, takes p's number.
        for (int& c : clusterOf) {
            if (c == q) {
                c = p;
            }
        }
        // Updates the distance from the merged cluster to every other active cluster, in the form
        // reused by ScanMerges below.
        for (const int k : active) {
            if (k == p || k == q) {
                continue;
            }
            const float a = cell(p, k);
            const float b = cell(q, k);
            float v;
            // Average link: the size-weighted mean of the two old values, worked in double. Sizes
            // 2 and 1 with values 4 and 1 give (8 + 1) / 3 = 3.
            if (method == 3) {
                v = static_cast<float>((size[p] * static_cast<double>(a) + size[q] * static_cast<double>(b)) /
                                       (size[p] + size[q]));
            } else {
                // Single link on similarities and complete link on dissimilarities keep the larger
                // value; the other two pairings keep the smaller. Dissimilarities 1 and 3 give 3
                // under complete link and 1 under single link.
                const bool takeLarger = (method == 1) == similarities;
                v = takeLarger ? std::max(a, b) : std::min(a, b);
            }
            cell(p, k) = v;
        }
        // Summed only after the update because the average needs the sizes from before the merge.
        size[p] += size[q];
    }
    // The last level's column is the partition after the final merge, which the loop never
    // records.
    result.columns.push_back(clusterOf);
    for (std::vector<int>& column : result.columns) {
        for (int& c : column) {
            // JohnsonClustering numbers subjects from 1, so the naive result is shifted to compare
            // equal.
            c += 1; // subject numbers are 1-based
        }
    }
    return result;
}

} // namespace

TEST(JohnsonClustering, UltrametricsMatchScipyLinkage)
{
    const TRefFile ref(QStringLiteral("core/ujohnsonhiclus/reference.txt"));
    const char* methods[] = {"single", "complete", "average"};
    for (const char* name : {"n6s", "n10s", "n25s", "n60s", "n9d", "n40d"}) {
        const QString base = QString::fromLatin1(name);
        const TRefBlock& matrix = ref.Block(base + ".matrix");
        // The first value of the similarities block is 1 for similarity matrices; any other value
        // selects dissimilarities.
        const bool similarities = ref.Block(base + ".similarities").at(0) == 1;
        const int n = matrix.rows;
        tsmat prox;
        prox.SetSize(n, n);
        for (int i = 1; i <= n; ++i) {
            for (int j = 1; j <= n; ++j) {
                prox.SetCell(i, j, static_cast<float>(matrix(i - 1, j - 1)));
            }
        }
        for (int method = 1; method <= 3; ++method) {
            // Labels each failure with the matrix and the method, since the same loop body runs
            // for all six matrices and three methods.
            SCOPED_TRACE(std::string(name) + " " + methods[method - 1]);
            const QString key = base + "." + methods[method - 1];
            const TClustering c = Cluster(prox, similarities, method);
            ASSERT_TRUE(c.ok);
            const TRefBlock& levels = ref.Block(key + ".levels");
            // The level count must match exactly before the values are compared one by one.
            ASSERT_EQ(static_cast<int>(c.levels.size()), levels.rows);
            for (int k = 0; k < levels.rows; ++k) {
                EXPECT_NEAR(c.levels[k], levels.at(k), 1e-6) << "level " << k + 1;
            }
            const TRefBlock& ultrametric = ref.Block(key + ".ultrametric");
            // Only pairs below the diagonal are checked; the ultrametric is symmetric and its
            // diagonal has no merge.
            for (int r = 1; r < n; ++r) {
                for (int s = 0; s < r; ++s) {
                    EXPECT_NEAR(UltrametricOf(c, r, s), ultrametric(r, s), 1e-6) << r + 1 << "," << s + 1;
                }
            }
            // every cluster is numbered by its largest member
            for (const std::vector<int>& column : c.columns) {
                for (int s = 0; s < n; ++s) {
                    const int number = column[s];
                    // A cluster number no smaller than the subject's own, together with the
                    // numbered subject being in that same cluster, means the number is the
                    // cluster's largest member.
                    EXPECT_GE(number, s + 1);
                    EXPECT_EQ(column[number - 1], number);
                }
            }
        }
    }
}

TEST(JohnsonClustering, HandWorkedCases)
{
    // Each case gives the expected levels in full but only as many leading columns as it lists;
    // later columns go unchecked.
    struct Case
    {
        const char* name;
        TCells prox;
        bool similarities;
        int method;
        std::vector<float> levels;
        std::vector<std::vector<int>> columns; // the first columns to check
    };
    const float two3 = 2.0f / 3;
    const float one3 = 1.0f / 3;
    // four items a-d sorted by three respondents: {a,b}{c,d}, {a,b,c}{d}, {a}{b}{c,d}
    const TCells fourItems = {{1, two3, one3, 0}, {two3, 1, one3, 0}, {one3, one3, 1, two3}, {0, 0, two3, 1}};
    // The three-subject dissimilarity cases first merge subjects 1 and 2 at value 1. The value to
    // subject 3 is then min(3, 2) = 2 for single link, max(3, 2) = 3 for complete link and (4 + 2)
    // / 2 = 3 for average link.
    const std::vector<Case> cases = {
        {"single link", {{0, 1, 3}, {1, 0, 2}, {3, 2, 0}}, false, 1, {1, 2}, {{2, 2, 3}, {3, 3, 3}}},
        {"complete link", {{0, 1, 3}, {1, 0, 2}, {3, 2, 0}}, false, 2, {1, 3}, {{2, 2, 3}, {3, 3, 3}}},
        {"average link", {{0, 1, 4}, {1, 0, 2}, {4, 2, 0}}, false, 3, {1, 3}, {{2, 2, 3}}},
        {"equal merges form one level", {{0, 1, 1}, {1, 0, 1}, {1, 1, 0}}, false, 1, {1}, {{3, 3, 3}}},
        {"similarities",
         {{1, 0.9f, 0.1f}, {0.9f, 1, 0.5f}, {0.1f, 0.5f, 1}},
         true,
         1,
         {0.9f, 0.5f},
         {{2, 2, 3}}},
        {"a complete-link tie goes to the first pair in scan order",
         {{0, 1, 5}, {1, 0, 1}, {5, 1, 0}},
         false,
         2,
         {1, 5},
         {{2, 2, 3}}},
        {"four items, single link", fourItems, true, 1, {two3, one3}, {{2, 2, 4, 4}}},
        {"four items, complete link", fourItems, true, 2, {two3, 0}, {{2, 2, 4, 4}}},
        {"four items, average link", fourItems, true, 3, {two3, static_cast<float>(1.0 / 6)}, {{2, 2, 4, 4}}},
        {"one subject", {{1}}, true, 3, {}, {}},
    };
    // In the four-item cases, {a,b} and {c,d} both merge at 2/3 and share one level. The cross
    // similarities 1/3, 1/3, 0, 0 then give 1/3 under single link, 0 under complete link and their
    // mean 1/6 under average link.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // In the tie case, the pairs (2,1) and (3,2) are both 1. Scan order meets (2,1) first, so
        // the first column is {2, 2, 3} and not {1, 3, 3}.
        const TClustering result = Cluster(MatrixOf(c.prox), c.similarities, c.method);
        ASSERT_TRUE(result.ok);
        ASSERT_EQ(result.levels.size(), c.levels.size());
        for (std::size_t k = 0; k < c.levels.size(); ++k) {
            // A tolerance of 1e-7 absorbs the rounding of the float thirds and sixths without
            // letting a different level through.
            EXPECT_NEAR(result.levels[k], c.levels[k], 1e-7);
        }
        // The single-subject case lists no columns, so for it only the empty level list is
        // checked.
        for (std::size_t k = 0; k < c.columns.size(); ++k) {
            EXPECT_EQ(result.columns[k], c.columns[k]) << "column " << k + 1;
        }
    }
}

TEST(JohnsonClustering, UltrametricOfTheFourItemExample)
{
    const float two3 = 2.0f / 3;
    const float one3 = 1.0f / 3;
    const TCells fourItems = {{1, two3, one3, 0}, {two3, 1, one3, 0}, {one3, one3, 1, two3}, {0, 0, two3, 1}};
    // Indices are 0-based, so (2, 0) is the pair c and a, whose join value depends on the method.
    // (1, 0) is b and a, which join at 2/3 under every method.
    const double expected[] = {1.0 / 3, 0.0, 1.0 / 6}; // u(a, c) for single, complete, average link
    for (int method = 1; method <= 3; ++method) {
        SCOPED_TRACE(method);
        const TClustering c = Cluster(MatrixOf(fourItems), true, method);
        EXPECT_NEAR(UltrametricOf(c, 2, 0), expected[method - 1], 1e-7);
        EXPECT_NEAR(UltrametricOf(c, 1, 0), two3, 1e-7);
    }
}

TEST(JohnsonClustering, CachedRowMinimaKeepTheScanOrderTieRule)
{
    // Integer-valued matrices full of ties: the cached search must merge exactly what the full scan merges.
    std::mt19937 random(8);
    for (int trial = 0; trial < 300; ++trial) {
        // n cycles through 2 to 30 while the method and the kind of proximity cycle on their own
        // periods, so the combinations vary across the 300 trials.
        const int n = 2 + trial % 29;
        const bool similarities = trial % 2 == 0;
        const int method = 1 + trial % 3;
        // Every fifth trial draws only 0 and 1, which packs the matrix with ties.
        std::uniform_int_distribution<int> value(0, trial % 5 == 0 ? 1 : 4);
        TCells prox(n, std::vector<float>(n, 0.0f));
        for (int i = 1; i < n; ++i) {
            for (int j = 0; j < i; ++j) {
                // Written to both triangles so the matrix is symmetric, with a zero diagonal.
                prox[i][j] = prox[j][i] = static_cast<float>(value(random));
            }
        }
        SCOPED_TRACE(::testing::Message() << "trial " << trial << " n " << n << " method " << method);
        const TClustering fast = Cluster(MatrixOf(prox), similarities, method);
        const TClustering naive = NaiveJohnson(prox, similarities, method);
        ASSERT_TRUE(fast.ok);
        // Exact equality: with integer inputs both sides must pick the same pairs in the same
        // order to agree.
        EXPECT_EQ(fast.levels, naive.levels);
        EXPECT_EQ(fast.columns, naive.columns);
    }
}

TEST(JohnsonClustering, LargerTiedMatricesMergeAsTheFullScan)
{
    // Rows longer than the search's blocks of cells, values from a handful of integers: ties everywhere,
    // merged columns deep inside rows, and single link's pointer representation over many subjects.
    std::mt19937 random(21);
    for (const int n : {64, 131, 200}) {
        for (int method = 1; method <= 3; ++method) {
            for (const bool similarities : {false, true}) {
                // Dividing by 4 keeps every value an exact float. For n = 131 only 0, 0.25 and 0.5
                // occur, the densest ties of the three sizes.
                std::uniform_int_distribution<int> value(0, n == 131 ? 2 : 6);
                TCells prox(n, std::vector<float>(n, 0.0f));
                for (int i = 1; i < n; ++i) {
                    for (int j = 0; j < i; ++j) {
                        prox[i][j] = prox[j][i] = static_cast<float>(value(random)) / 4;
                    }
                }
                SCOPED_TRACE(::testing::Message()
                             << "n " << n << " method " << method << " similarities " << similarities);
                const TClustering fast = Cluster(MatrixOf(prox), similarities, method);
                const TClustering naive = NaiveJohnson(prox, similarities, method);
                ASSERT_TRUE(fast.ok);
                EXPECT_EQ(fast.levels, naive.levels);
                EXPECT_EQ(fast.columns, naive.columns);
            }
        }
    }
}

TEST(JohnsonClustering, SingleLinkMergesAroundMissingCells)
{
    // Missing cells (1e38, not a number) never merge, but the values left still connect every subject: the
    // levels and partitions are those of the full scan, which never picks a missing cell either.
    std::mt19937 random(5);
    for (int trial = 0; trial < 40; ++trial) {
        const int n = 5 + trial;
        std::uniform_int_distribution<int> value(1, 5);
        std::uniform_real_distribution<double> chance(0, 1);
        TCells prox(n, std::vector<float>(n, 0.0f));
        for (int i = 1; i < n; ++i) {
            for (int j = 0; j < i; ++j) {
                // the chain i - (i - 1) is always present, so the subjects stay connected
                const bool missing = j != i - 1 && chance(random) < 0.3;
                prox[i][j] = prox[j][i] =
                    missing ? (trial % 2 ? 1e38f : std::nanf("")) : static_cast<float>(value(random));
            }
        }
        SCOPED_TRACE(trial);
        TCells forNaive = prox;
        for (auto& row : forNaive) {
            for (float& cell : row) {
                // 1e38 is above the naive scan's starting best of 1e37, so its strict comparison
                // never picks it, and single link's min leaves it out of each update. NaN is
                // turned into 1e38 because std::min would otherwise keep or drop it depending on
                // argument order.
                cell = std::isnan(cell) ? 1e38f : cell; // the scan reads not-a-number as missing, too
            }
        }
        // Only single link on dissimilarities is run: taking the smaller value lets a missing cell
        // drop out of each merged distance.
        const TClustering fast = Cluster(MatrixOf(prox), false, 1);
        const TClustering naive = NaiveJohnson(forNaive, false, 1);
        ASSERT_TRUE(fast.ok);
        EXPECT_EQ(fast.levels, naive.levels);
        EXPECT_EQ(fast.columns, naive.columns);
    }
}

TEST(JohnsonClustering, AnEmptyPartitionMatrixIsSizedToTheLevels)
{
    // Five subjects, dissimilarities with two equal smallest values: 3 levels, so 5 x 3 cells, not 5 x 5.
    const TCells prox = {{0, 1, 4, 6, 7}, {1, 0, 5, 6, 7}, {4, 5, 0, 1, 7}, {6, 6, 1, 0, 7}, {7, 7, 7, 7, 0}};
    for (int method = 1; method <= 3; ++method) {
        SCOPED_TRACE(method);
        timat partition;
        tsngvec levels;
        ASSERT_TRUE(JohnsonClustering(MatrixOf(prox), partition, false, levels, method));
        EXPECT_EQ(partition.Cols(), 3);
        // A column capacity of 3 shows the empty partition is allocated to the level count, not to
        // the subject count.
        EXPECT_EQ(partition.ColCapacity(), 3);
        EXPECT_EQ(partition.RowCapacity(), 5);
        // level 1 (value 1): {1, 2} and {3, 4}; the last level holds everyone in cluster 5
        const int firstLevel[] = {2, 2, 4, 4, 5};
        for (int s = 1; s <= 5; ++s) {
            EXPECT_EQ(partition.GetCell(s, 1), firstLevel[s - 1]) << s;
            EXPECT_EQ(partition.GetCell(s, 3), 5) << s;
        }
    }
}

TEST(JohnsonClustering, ReadsOnlyTheLowerTriangle)
{
    const TCells symmetric = {{0, 1, 4, 6}, {1, 0, 2, 5}, {4, 2, 0, 3}, {6, 5, 3, 0}};
    TCells lowerOnly = symmetric;
    for (int i = 0; i < 4; ++i) {
        for (int j = i; j < 4; ++j) {
            // Upper-triangle cells become NaN or 1e38 by column parity, the diagonal stays 0.
            // Equal results then show the upper triangle is never read.
            lowerOnly[i][j] = j == i ? 0.0f : (j % 2 ? std::nanf("") : 1e38f);
        }
    }
    for (int method = 1; method <= 3; ++method) {
        SCOPED_TRACE(method);
        const TClustering a = Cluster(MatrixOf(symmetric), false, method);
        const TClustering b = Cluster(MatrixOf(lowerOnly), false, method);
        ASSERT_TRUE(b.ok);
        EXPECT_EQ(a.levels, b.levels);
        EXPECT_EQ(a.columns, b.columns);
    }
}

TEST(JohnsonClustering, FailsWhenNoPairIsLeftToMerge)
{
    // only subjects 1 and 2 have a value; every other cell is missing
    const TCells prox = {{0, 1, 1e38f}, {1, 0, 1e38f}, {1e38f, 1e38f, 0}};
    for (const bool similarities : {false, true}) {
        SCOPED_TRACE(similarities);
        timat partition;
        tsngvec levels;
        EXPECT_FALSE(JohnsonClustering(MatrixOf(prox), partition, similarities, levels, 1));
    }
}

TEST(JohnsonClustering, RefusesUnknownMethods)
{
    const tsmat prox = MatrixOf({{0, 1}, {1, 0}});
    // Only methods 1 to 3 are accepted; values on both sides of that range are refused.
    for (const int method : {0, 4, -1}) {
        timat partition;
        tsngvec levels;
        EXPECT_FALSE(JohnsonClustering(prox, partition, false, levels, method)) << method;
    }
}

TEST(JohnsonClustering, ReturnsFalseWhenMemoryRunsOut)
{
    // a subject count whose working matrix no machine holds; nothing is read before it is refused
    const float cell = 0;
    for (const int method : {1, 2, 3}) {
        SCOPED_TRACE(method);
        AllocError = 0;
        TJohnsonResult result;
        // A preset level shows that a refused call clears the result.
        result.levels = {1.0f};
        EXPECT_FALSE(JohnsonClusteringLower(2147483647, &cell, 0, false, method, result));
        EXPECT_EQ(AllocError, 1);
        EXPECT_TRUE(result.levels.empty());
    }
    // AllocError is a shared flag, so it is reset so that later tests start clean.
    AllocError = 0;
}

namespace {

/// The documented scan taken literally, missing cells included: the first strictly best usable cell over the
/// active clusters (rows ascending, then columns), P = the larger number; a missing cell (1e37 or more, not a
/// number, or for similarities -1e37 or less) never merges and makes every complete or average link through
/// it missing, as it leaves a single link untouched. Returns the merges, and false when no pair is left.
bool ScanMerges(const TCells& input, bool similarities, int method, std::vector<std::pair<int, int>>& merges,
                std::vector<float>& mergeValues)
{
    const int n = static_cast<int>(input.size());
    // Infinity loses every strict comparison against a best that starts at the same value, so a
    // missing cell is never picked. Under complete or average link it spreads into each merged
    // value, while single link's max or min drops it.
    const float missing = similarities ? -INFINITY : INFINITY;
    TCells prox = input;
    for (auto& row : prox) {
        for (float& v : row) {
            // NaN, values of 1e37 or more, -infinity, and for similarities values of -1e37 or less
            // all count as missing.
            const bool usable =
                !std::isnan(v) && v < 1e37f && (!similarities || v > -1e37f) && v != -INFINITY;
            v = usable ? v : missing;
        }
    }
    auto cell = [&](int a, int b) -> float& { return prox[std::max(a, b)][std::min(a, b)]; };
    std::vector<bool> merged(n, false);
    std::vector<double> size(n, 1);
    for (int step = 1; step < n; ++step) {
        int p = -1;
        int q = -1;
        float best = missing;
        for (int i = 1; i < n; ++i) {
            // Rows of retired clusters are skipped by the loop condition and retired columns by
            // the test below, so only active pairs compete, in scan order.
            for (int j = 0; j < i && !merged[i]; ++j) {
                const float v = cell(i, j);
                if (!merged[j] && (similarities ? v > best : v < best)) {
                    best = v;
                    p = i;
                    q = j;
                }
            }
        }
        // With no usable pair left the function stops; the merges found so far stay in the output
        // vectors.
        if (p < 0) {
            return false;
        }
        merges.emplace_back(p + 1, q + 1);
        mergeValues.push_back(best);
        // q is marked before the update loop, so the loop skips it along with every earlier
        // retired cluster.
        merged[q] = true;
        for (int k = 0; k < n; ++k) {
            if (merged[k] || k == p) {
                continue;
            }
            const float a = cell(p, k);
            const float b = cell(q, k);
            if (method == 3) {
                // size is double, so the weighted mean is worked in double and only the result is
                // rounded to float.
                cell(p, k) = static_cast<float>((size[p] * a + size[q] * b) / (size[p] + size[q]));
            } else {
                const bool takeLarger = (method == 1) == similarities;
                cell(p, k) = takeLarger ? std::max(a, b) : std::min(a, b);
            }
        }
        size[p] += size[q];
    }
    return true;
}

} // namespace

TEST(JohnsonClustering, MergesOfTiedAndMissingCellsFollowTheScan)
{
    // Degenerate matrices, then random ones from a few values with missing cells: complete and average link
    // merge exactly the pairs of the scan in its order; every method finds the scan's merge values and
    // fails exactly when the scan finds no pair.
    const float m = 1e38f;
    const float x = std::nanf("");
    std::vector<std::pair<const char*, TCells>> cases = {
        {"all equal", TCells(7, std::vector<float>(7, 2.0f))},
        {"two values in a chequerboard", {}},
        {"values falling along the scan", {}},
        {"values rising along the scan", {}},
        {"one usable pair", {{0, 1, m, m}, {1, 0, m, m}, {m, m, 0, m}, {m, m, m, 0}}},
        {"missing cells around a chain", {{0, 3, x, m}, {3, 0, 3, x}, {x, 3, 0, 3}, {m, x, 3, 0}}},
        {"ties between the first and the last row", {{0, 1, 2, 1}, {1, 0, 2, 2}, {2, 2, 0, 2}, {1, 2, 2, 0}}},
    };
    // These matrices are filled in the loop below, as they depend on the indices.
    cases[1].second = TCells(9, std::vector<float>(9));
    cases[2].second = TCells(9, std::vector<float>(9));
    cases[3].second = TCells(9, std::vector<float>(9));
    for (int i = 0; i < 9; ++i) {
        for (int j = 0; j < 9; ++j) {
            cases[1].second[i][j] = static_cast<float>((i + j) % 2);
            // For a cell below the diagonal, i(i-1)/2 + j is its position in scan order: (3, 1) is
            // 3 + 1 = 4. Rising values make the first usable pair win; falling values from 100
            // make the last one win.
            cases[2].second[i][j] = static_cast<float>(100 - i * (i - 1) / 2 - j);
            cases[3].second[i][j] = static_cast<float>(i * (i - 1) / 2 + j);
        }
    }
    std::mt19937 random(22);
    for (int trial = 0; trial < 60; ++trial) {
        const int n = 5 + trial % 37;
        std::uniform_int_distribution<int> value(0, 3);
        std::uniform_real_distribution<double> chance(0, 1);
        TCells prox(n, std::vector<float>(n, 0.0f));
        for (int i = 1; i < n; ++i) {
            for (int j = 0; j < i; ++j) {
                // About 8% of the lower cells go missing, as 1e38 on odd trials and NaN on even
                // ones.
                prox[i][j] = chance(random) < 0.08 ? (trial % 2 ? m : x) : static_cast<float>(value(random));
                // A usable -5 would change every result if the upper triangle were read.
                prox[j][i] = -5; // never read
            }
        }
        cases.emplace_back("random", prox);
    }
    for (std::size_t c = 0; c < cases.size(); ++c) {
        for (int method = 1; method <= 3; ++method) {
            for (const bool similarities : {false, true}) {
                SCOPED_TRACE(::testing::Message() << cases[c].first << " " << c << " method " << method
                                                  << " similarities " << similarities);
                const TCells& prox = cases[c].second;
                const int n = static_cast<int>(prox.size());
                std::vector<std::pair<int, int>> merges;
                std::vector<float> values;
                const bool scanned = ScanMerges(prox, similarities, method, merges, values);
                const tsmat matrix = MatrixOf(prox);
                TJohnsonResult result;
                // JohnsonClusteringLower is handed the lower triangle through its data pointer and
                // row stride, and must succeed exactly when the scan does.
                ASSERT_EQ(JohnsonClusteringLower(n, matrix.DataRef(), matrix.Stride(), similarities, method,
                                                 result),
                          scanned);
                if (!scanned) {
                    EXPECT_TRUE(result.merges.empty());
                    continue;
                }
                ASSERT_EQ(result.merges.size(), merges.size());
                for (std::size_t k = 0; k < merges.size(); ++k) {
                    // levelOfMerge is 1-based, so each merge is traced through its level back to a
                    // value that must equal the scan's exactly.
                    EXPECT_EQ(result.levels[result.levelOfMerge[k] - 1], values[k]) << "merge " << k + 1;
                }
                // Under single link only the merge values are compared; the pairs are checked for
                // complete and average link.
                if (method != 1) {
                    EXPECT_EQ(result.merges, merges);
                }
            }
        }
    }
}
