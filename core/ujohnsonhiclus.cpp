// SPDX-License-Identifier: MIT
// Johnson's agglomerative hierarchical clustering: single, complete and average link, levels and partitions.
#include "core/ujohnsonhiclus.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

constexpr float NoPair = std::numeric_limits<float>::infinity();
/// Cells at or beyond this (in the "smaller is closer" orientation) never merge: missing values.
constexpr float MergeBound = 1e37f;

/// The working matrix in "smaller is closer" orientation: similarities are negated, which is exact in Single
/// and maps max to min and the average to the negated average, so one search serves both orientations.
class TCostMatrix
{
public:
    explicit TCostMatrix(int n)
        : m_stride(static_cast<std::size_t>(n) + 1), m_cells(m_stride * m_stride, NoPair)
    {
    }
    float& operator()(int row, int col) { return m_cells[static_cast<std::size_t>(row) * m_stride + col]; }

private:
    std::size_t m_stride;
    std::vector<float> m_cells;
};

} // namespace

bool JohnsonClusteringLower(int n, const float* cells, std::size_t stride, bool similarities, int method,
                            TJohnsonResult& result)
{
    result.levels.clear();
    result.partitions.clear();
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
            const float v = usable ? (similarities ? -x : x) : NoPair;
            cost(row, col) = v;
            cost(col, row) = v;
        }
    }

    std::vector<int> active(n);
    std::vector<int> clusterOf(n + 1);
    std::vector<int> size(n + 1, 1);
    for (int s = 1; s <= n; ++s) {
        active[s - 1] = s;
        clusterOf[s] = s;
    }
    // Invariant: for every active row r, (bestValue[r], bestCol[r]) is the smallest cost(r, c) over active
    // c < r, and the first such c in ascending order (NoPair and 0 when there is none).
    std::vector<float> bestValue(n + 1, NoPair);
    std::vector<int> bestCol(n + 1, 0);
    auto rescanRow = [&](int row) {
        float value = NoPair;
        int col = 0;
        for (const int c : active) {
            if (c >= row) {
                break;
            }
            const float v = cost(row, c);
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
            result.levels.clear();
            result.partitions.clear();
            return false; // only missing values left: no pair to merge
        }
        const int q = bestCol[p];
        const float x = similarities ? -best : best;
        if (result.levels.empty() || x != lastValue) {
            if (!result.levels.empty()) {
                result.partitions.emplace_back(clusterOf.begin() + 1, clusterOf.end());
            }
            result.levels.push_back(x);
            lastValue = x;
        }
        for (int s = 1; s <= n; ++s) {
            if (clusterOf[s] == q) {
                clusterOf[s] = p;
            }
        }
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
            cost(k, p) = merged;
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
                    const float v = cost(k, p);
                    if (v < bestValue[k] || (v == bestValue[k] && p < bestCol[k])) {
                        bestValue[k] = v;
                        bestCol[k] = p;
                    }
                }
            }
        }
    }
    result.partitions.emplace_back(clusterOf.begin() + 1, clusterOf.end());
    return true;
}

bool JohnsonClustering(const tsmat& Prox, timat& Partition, bool Similarities, tsngvec& Levels, int Method)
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
        const std::vector<int>& column = result.partitions[k - 1];
        for (int s = 1; s <= n; ++s) {
            Partition.SetCell(s, k, column[s - 1]);
        }
    }
    Partition.SetCols(levelCount);
    return true;
}
