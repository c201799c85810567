// SPDX-License-Identifier: MIT
// Johnson's agglomerative hierarchical clustering: single, complete and average link, levels and partitions.
#pragma once

#include "core/utmat.h"
#include "core/utvec.h"

#include <algorithm>
#include <cstddef>
#include <utility>
#include <vector>

/// Linkage codes of `JohnsonClustering`.
enum TJohnsonMethod : int
{
    JohnsonSingleLink = 1,
    JohnsonCompleteLink = 2,
    JohnsonAverageLink = 3,
};

/// \brief The merge history of one clustering: the distinct merge values and the merges of each level.
struct TJohnsonResult
{
    /// levels[k - 1] is the merge value of level k, in the order the levels arise.
    std::vector<float> levels;
    /// (P, Q) of every merge in order: cluster P (the larger number) absorbed cluster Q.
    std::vector<std::pair<int, int>> merges;
    /// levelOfMerge[m] is the level (1-based) that merge m belongs to.
    std::vector<int> levelOfMerge;

    /// Writes the partition after all merges of every level into row-major storage: rowOf(s) (s: 0-based
    /// subject) gives the start of subject s + 1's row, whose element k receives its cluster number after
    /// level k (1-based), a cluster being numbered by its largest subject. Every cell written is one of the
    /// n x levels the partition holds: merges move the members of the smaller cluster into the larger, O(n
    /// log n) moves in all, and the columns are gathered in blocks of levels and written row by row.
    template <typename TRowOf> void WritePartitions(int n, TRowOf&& rowOf) const
    {
        const std::size_t count = static_cast<std::size_t>(n);
        // Each subject belongs to a member list (named by one of its subjects), labelled with the cluster
        // number; the lists are chained through next, ending in -1.
        std::vector<int> listOf(count), label(count), head(count), tail(count), size(count, 1), next(count, -1);
        for (int s = 0; s < n; ++s) {
            listOf[s] = head[s] = tail[s] = s;
            label[s] = s + 1;
        }
        constexpr int block = 64;
        std::vector<int> columns;
        columns.reserve(count * static_cast<std::size_t>(std::min<std::size_t>(block, levels.size())));
        int firstLevel = 1;
        for (std::size_t m = 0; m < merges.size(); ++m) {
            int big = listOf[static_cast<std::size_t>(merges[m].first - 1)];
            int small = listOf[static_cast<std::size_t>(merges[m].second - 1)];
            if (size[big] < size[small]) {
                std::swap(big, small);
            }
            for (int s = head[small]; s >= 0; s = next[s]) {
                listOf[s] = big;
            }
            next[tail[big]] = head[small];
            tail[big] = tail[small];
            size[big] += size[small];
            label[big] = merges[m].first;
            const bool levelEnds = m + 1 == merges.size() || levelOfMerge[m + 1] != levelOfMerge[m];
            if (!levelEnds) {
                continue;
            }
            for (int s = 0; s < n; ++s) {
                columns.push_back(label[listOf[s]]);
            }
            const int level = levelOfMerge[m];
            if (level - firstLevel + 1 == block || m + 1 == merges.size()) {
                for (int s = 0; s < n; ++s) {
                    int* row = rowOf(s);
                    for (int k = firstLevel; k <= level; ++k) {
                        row[k] = columns[static_cast<std::size_t>(k - firstLevel) * count + s];
                    }
                }
                columns.clear();
                firstLevel = level + 1;
            }
        }
    }
};

/// Johnson's hierarchical clustering (S. C. Johnson, Psychometrika 32, 1967) of the n subjects of the square
/// matrix whose cell (row, col), row > col, is lowerCell(row, col) (1-based); nothing above the diagonal is
/// read. Similarities true merges the largest value first, false the smallest. At each of the n - 1 merges
/// the best cell over the active clusters is taken in scan order (rows ascending, then columns ascending; the
/// first strictly better value wins ties), the larger cluster number P absorbs the smaller Q, and the values
/// between P and every other active cluster k become the method's combination (single: the closer value,
/// complete: the farther, average: (nP v(P,k) + nQ v(Q,k)) / (nP + nQ) rounded to Single). Merges with equal
/// values (exact Single comparison) form one level. Missing cells (1e37 or more, or not a number) and, for
/// similarities, values at or below -1e37 never merge: when no pair qualifies the result is false.
///
/// When memory runs out the result is false with AllocError 1 and an empty result; nothing is thrown.
///
/// Cost: n^2 / 2 Single cells; each row caches its best cell (first in scan order), so a merge costs O(n)
/// plus a rescan of the rows whose cached cell went away, O(n^2) in total on typical data and O(n^3) at
/// worst.
bool JohnsonClusteringLower(int n, const float* cells, std::size_t stride, bool similarities, int method,
                            TJohnsonResult& result);

/// Johnson's clustering of the order-n `tsmat` Prox (lower triangle read, never written) into Partition
/// (column k: the cluster numbers after level k, column count := the number of levels; sized n x n when not
/// allocated; its row count is left to the caller) and Levels (element k: the merge value of level k; sized
/// to n when not allocated; Count left to the caller). Method: 1 single, 2 complete, 3 average link.
/// False for another method, when the outputs cannot be allocated, or when at some merge no pair qualifies
/// (missing values); the outputs are then not changed by the merging. When memory runs out the result is
/// false with AllocError 1; nothing is thrown.
bool JohnsonClustering(const tsmat& Prox, timat& Partition, bool Similarities, tsngvec& Levels, int Method);
