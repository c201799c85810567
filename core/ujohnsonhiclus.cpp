// SPDX-License-Identifier: MIT
// Johnson's agglomerative hierarchical clustering: single, complete and average link, levels and partitions.
#include "core/ujohnsonhiclus.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <memory>
#include <new>
#include <stdexcept>

#include <sys/mman.h>

namespace {

constexpr float NoPair = std::numeric_limits<float>::infinity();
/// Cells at or beyond this (in the "smaller is closer" orientation) never merge: missing values.
constexpr float MergeBound = 1e37f;
/// No machine holds a working matrix beyond this (2^48 bytes); asking the allocator would only risk an abort.
constexpr std::size_t MaxCostBytes = std::size_t{1} << 48;

/// The working matrix in "smaller is closer" orientation: similarities are negated, which is exact in Single
/// and maps max to min and the average to the negated average, so one search serves both orientations.
/// Only the strict lower triangle is kept, row by row; every cell is written before it is read, so the
/// storage is not cleared first.
class TCostMatrix
{
public:
    explicit TCostMatrix(int n)
    {
        // Merges walk columns, one cell per row: with large pages such walks do not miss the TLB at every
        // cell. The hint is advisory; without it the cells work the same, only slower on large orders.
        constexpr std::size_t largePage = std::size_t{1} << 21;
        const std::size_t bytes = (static_cast<std::size_t>(n) * (n - 1) / 2 + 1) * sizeof(float);
        if (bytes > MaxCostBytes) {
            throw std::bad_alloc(); // more than any address space holds
        }
        const std::size_t rounded = (bytes + largePage - 1) / largePage * largePage;
        m_cells.reset(static_cast<float*>(std::aligned_alloc(largePage, rounded)));
        if (!m_cells) {
            throw std::bad_alloc();
        }
#ifdef MADV_HUGEPAGE
        madvise(m_cells.get(), rounded, MADV_HUGEPAGE);
#endif
    }
    /// Cell (row, col), 1-based, row > col.
    float& Lower(int row, int col)
    {
        return m_cells
            .get()[static_cast<std::size_t>(row - 1) * (row - 2) / 2 + static_cast<std::size_t>(col - 1)];
    }
    float& operator()(int a, int b)
    {
        return a > b ? Lower(a, b) : Lower(b, a);
    }
    /// Row r's cells (r, 1..r - 1), 0-based.
    const float* Row(int row) const
    {
        return m_cells.get() + static_cast<std::size_t>(row - 1) * (row - 2) / 2;
    }

private:
    struct TFree
    {
        void operator()(float* cells) const { std::free(cells); }
    };
    std::unique_ptr<float, TFree> m_cells;
};

/// Single link through a minimum spanning tree (Prim, O(n^2) with the lower triangle read once per added
/// subject). Single link combines by min alone, so after all merges of one value the clusters are the
/// connected components of the cells at or below it, whatever order ties are merged in: the levels and
/// partitions equal those of the scan. False when the cells that can merge do not connect every subject.
bool SingleLinkBySpanningTree(int n, TCostMatrix& cost, TJohnsonResult& result)
{
    std::vector<float> reach(static_cast<std::size_t>(n) + 1, NoPair); // to the tree, for subjects not in it
    std::vector<int> via(static_cast<std::size_t>(n) + 1, 0);
    std::vector<bool> inTree(static_cast<std::size_t>(n) + 1, false);
    struct TEdge
    {
        float value;
        int a;
        int b;
    };
    std::vector<TEdge> edges;
    edges.reserve(static_cast<std::size_t>(n));
    int added = 1;
    inTree[1] = true;
    for (int step = 1; step < n; ++step) {
        // cells between the subject just added and every subject outside the tree
        const float* row = cost.Row(added);
        for (int u = 1; u < added; ++u) {
            if (!inTree[u] && row[u - 1] < reach[u]) {
                reach[u] = row[u - 1];
                via[u] = added;
            }
        }
        for (int u = added + 1; u <= n; ++u) {
            if (!inTree[u]) {
                const float v = cost.Lower(u, added);
                if (v < reach[u]) {
                    reach[u] = v;
                    via[u] = added;
                }
            }
        }
        int next = 0;
        float best = MergeBound;
        for (int u = 1; u <= n; ++u) {
            if (!inTree[u] && reach[u] < best) {
                best = reach[u];
                next = u;
            }
        }
        if (next == 0) {
            return false; // only missing values connect the rest
        }
        inTree[next] = true;
        edges.push_back({best, next, via[next]});
        added = next;
    }
    std::stable_sort(edges.begin(), edges.end(),
                     [](const TEdge& x, const TEdge& y) { return x.value < y.value; });
    // union-find whose roots carry the cluster number, the largest member
    std::vector<int> parent(static_cast<std::size_t>(n) + 1);
    std::vector<int> number(static_cast<std::size_t>(n) + 1);
    for (int s = 1; s <= n; ++s) {
        parent[s] = s;
        number[s] = s;
    }
    auto root = [&parent](int s) {
        while (parent[s] != s) {
            parent[s] = parent[parent[s]];
            s = parent[s];
        }
        return s;
    };
    float lastValue = 0;
    for (const TEdge& edge : edges) {
        const int ra = root(edge.a);
        const int rb = root(edge.b);
        const int p = std::max(number[ra], number[rb]);
        const int q = std::min(number[ra], number[rb]);
        parent[rb] = ra;
        number[ra] = p;
        if (result.levels.empty() || edge.value != lastValue) {
            result.levels.push_back(edge.value);
            lastValue = edge.value;
        }
        result.merges.emplace_back(p, q);
        result.levelOfMerge.push_back(static_cast<int>(result.levels.size()));
    }
    return true;
}

} // namespace

namespace {

bool ClusterLower(int n, const float* cells, std::size_t stride, bool similarities, int method,
                  TJohnsonResult& result)
{
    result = TJohnsonResult();
    if (method < JohnsonSingleLink || method > JohnsonAverageLink || n < 0) {
        return false;
    }
    if (n <= 1) {
        return true; // nothing to merge: no level
    }
    TCostMatrix cost(n);
    for (int row = 2; row <= n; ++row) {
        const float* source = cells + static_cast<std::size_t>(row) * stride;
        for (int col = 1; col < row; ++col) {
            const float x = source[col];
            const bool usable = std::isfinite(x) && x < MergeBound && (!similarities || x > -MergeBound);
            cost.Lower(row, col) = usable ? (similarities ? -x : x) : NoPair;
        }
    }
    if (method == JohnsonSingleLink) {
        const bool ok = SingleLinkBySpanningTree(n, cost, result);
        if (!ok) {
            result = TJohnsonResult();
        } else if (similarities) {
            for (float& level : result.levels) {
                level = -level;
            }
        }
        return ok;
    }

    std::vector<int> active(n);
    std::vector<int> size(n + 1, 1);
    for (int s = 1; s <= n; ++s) {
        active[s - 1] = s;
    }
    // Invariant: for every active row r, (bestValue[r], bestCol[r]) is the smallest cost(r, c) over active
    // c < r, and the first such c in ascending order (NoPair and 0 when there is none).
    std::vector<float> bestValue(n + 1, NoPair);
    std::vector<int> bestCol(n + 1, 0);
    auto rescanRow = [&](int row) {
        float value = NoPair;
        int col = 0;
        const float* cells = cost.Row(row);
        for (const int c : active) {
            if (c >= row) {
                break;
            }
            const float v = cells[c - 1];
            if (v < value) {
                value = v;
                col = c;
            }
        }
        bestValue[row] = value;
        bestCol[row] = col;
    };
    for (const int row : active) {
        rescanRow(row);
    }

    float lastValue = 0;
    for (int merge = 1; merge < n; ++merge) {
        // the rows in ascending order, strictly smaller replaces: the first pair of the full scan wins ties
        int p = 0;
        float best = MergeBound;
        for (const int row : active) {
            if (bestValue[row] < best) {
                best = bestValue[row];
                p = row;
            }
        }
        if (p == 0) {
            result = TJohnsonResult();
            return false; // only missing values left: no pair to merge
        }
        const int q = bestCol[p];
        const float x = similarities ? -best : best;
        if (result.levels.empty() || x != lastValue) {
            result.levels.push_back(x);
            lastValue = x;
        }
        result.merges.emplace_back(p, q);
        result.levelOfMerge.push_back(static_cast<int>(result.levels.size()));
        active.erase(std::lower_bound(active.begin(), active.end(), q));

        const double np = size[p];
        const double nq = size[q];
        for (const int k : active) {
            if (k == p) {
                continue;
            }
            const float a = cost(p, k);
            const float b = cost(q, k);
            float merged;
            if (method == JohnsonSingleLink) {
                merged = std::min(a, b);
            } else if (method == JohnsonCompleteLink) {
                merged = std::max(a, b);
            } else {
                merged = static_cast<float>((np * a + nq * b) / (np + nq));
            }
            cost(p, k) = merged;
        }
        size[p] += size[q];

        rescanRow(p);
        for (const int k : active) {
            if (k < p) {
                if (bestCol[k] == q) {
                    rescanRow(k);
                }
            } else if (k > p) {
                if (bestCol[k] == q || bestCol[k] == p) {
                    rescanRow(k);
                } else {
                    const float v = cost.Lower(k, p);
                    if (v < bestValue[k] || (v == bestValue[k] && p < bestCol[k])) {
                        bestValue[k] = v;
                        bestCol[k] = p;
                    }
                }
            }
        }
    }
    return true;
}

} // namespace

bool JohnsonClusteringLower(int n, const float* cells, std::size_t stride, bool similarities, int method,
                            TJohnsonResult& result)
{
    try {
        return ClusterLower(n, cells, stride, similarities, method, result);
    } catch (const std::bad_alloc&) {
    } catch (const std::length_error&) {
    }
    result = TJohnsonResult();
    AllocError = 1;
    return false;
}

namespace {

bool ClusterContainers(const tsmat& Prox, timat& Partition, bool Similarities, tsngvec& Levels, int Method)
{
    if (Method < JohnsonSingleLink || Method > JohnsonAverageLink) {
        return false;
    }
    const int n = Prox.Order();
    if (!Levels.IsAllocated() && !Levels.SetSize(n)) {
        return false;
    }
    if (!Partition.IsAllocated() && !Partition.Allocate(n, n, false)) {
        return false;
    }
    TJohnsonResult result;
    if (n > 0 && !JohnsonClusteringLower(n, Prox.DataRef(), Prox.Stride(), Similarities, Method, result)) {
        return false;
    }
    const int levelCount = static_cast<int>(result.levels.size());
    // a caller's smaller outputs grow rather than being written past their ends
    if (Levels.Capacity() < levelCount && !Levels.Resize(levelCount, false)) {
        return false;
    }
    if ((Partition.RowCapacity() < n || Partition.ColCapacity() < levelCount) &&
        !Partition.Allocate(std::max(n, Partition.RowCapacity()),
                            std::max(levelCount, Partition.ColCapacity()), false)) {
        return false;
    }
    for (int k = 1; k <= levelCount; ++k) {
        Levels.SetItem(k, result.levels[k - 1]);
    }
    // The columns arise one level at a time; they are gathered level by level and written row by row in
    // blocks, so that neither side walks the matrix across its rows.
    constexpr int block = 64;
    std::vector<int> columns;
    columns.reserve(static_cast<std::size_t>(block) * n);
    int firstLevel = 1;
    auto flush = [&](int lastLevel) {
        for (int s = 1; s <= n; ++s) {
            int* row = Partition.Row(s);
            for (int k = firstLevel; k <= lastLevel; ++k) {
                row[k] = columns[static_cast<std::size_t>(k - firstLevel) * n + (s - 1)];
            }
        }
        columns.clear();
        firstLevel = lastLevel + 1;
    };
    result.ForEachPartition(n, [&](int level, const std::vector<int>& clusterOf) {
        columns.insert(columns.end(), clusterOf.begin(), clusterOf.end());
        if (level - firstLevel + 1 == block || level == levelCount) {
            flush(level);
        }
    });
    Partition.SetCols(levelCount);
    return true;
}

} // namespace

bool JohnsonClustering(const tsmat& Prox, timat& Partition, bool Similarities, tsngvec& Levels, int Method)
{
    try {
        return ClusterContainers(Prox, Partition, Similarities, Levels, Method);
    } catch (const std::bad_alloc&) {
    } catch (const std::length_error&) {
    }
    AllocError = 1;
    return false;
}
