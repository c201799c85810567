// SPDX-License-Identifier: MIT
// Johnson's agglomerative hierarchical clustering: single, complete and average link, levels and partitions.
#pragma once

#include "core/utmat.h"
#include "core/utvec.h"

#include <algorithm>
#include <cstddef>
#include <utility>
#include <vector>

#ifdef __SSE2__
#include <immintrin.h>
#endif

/// Fills [first, last) with value, four cells a store where SSE2 is there: a partition row is written in
/// long runs, which a plain loop stores one cell at a time.
inline void FillPartitionRun(int* first, int* last, int value)
{
#ifdef __SSE2__
    const __m128i cells = _mm_set1_epi32(value);
    for (; last - first >= 4; first += 4) {
        _mm_storeu_si128(reinterpret_cast<__m128i*>(first), cells);
    }
#endif
    for (; first < last; ++first) {
        *first = value;
    }
}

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
    /// level k (1-based), a cluster being numbered by its largest subject. Every cell of the n x levels the
    /// partition holds is written once: a subject's number changes only when its cluster is absorbed, so its
    /// row is a few runs of one number, each written along the row when it ends.
    template <typename TRowOf> void WritePartitions(int n, TRowOf&& rowOf) const
    {
        const std::size_t count = static_cast<std::size_t>(n);
        const int levelCount = static_cast<int>(levels.size());
        // Subjects live in member lists (named by one of their subjects), a merge moving the members of the
        // smaller list into the larger: O(n log n) moves in all. A list logs its changes of number as (level,
        // number), one entry per level (a later change in the same level replaces the entry). A subject has
        // written its row up to level start - 1, holds number since start, and has taken its list's entries
        // up to position; it takes the rest when it moves to another list and at the end.
        struct TSubject
        {
            int list;
            std::size_t position;
            int number;
            int start;
        };
        std::vector<TSubject> subjects(count);
        std::vector<int> listOfCluster(count), head(count), tail(count), size(count, 1), next(count, -1);
        std::vector<std::vector<std::pair<int, int>>> log(count);
        for (int s = 0; s < n; ++s) {
            subjects[s] = {s, 0, s + 1, 1};
            listOfCluster[s] = head[s] = tail[s] = s;
        }
        auto catchUp = [&](int s) {
            TSubject& subject = subjects[s];
            const std::vector<std::pair<int, int>>& entries = log[subject.list];
            for (std::size_t e = subject.position; e < entries.size(); ++e) {
                const auto [level, number] = entries[e];
                if (level > subject.start) {
                    int* row = rowOf(s);
                    FillPartitionRun(row + subject.start, row + level, subject.number);
                    subject.start = level;
                }
                subject.number = number;
            }
            subject.position = entries.size();
        };
        for (std::size_t m = 0; m < merges.size(); ++m) {
            const int level = levelOfMerge[m];
            const auto [p, q] = merges[m];
            const int pList = listOfCluster[static_cast<std::size_t>(p - 1)];
            const int qList = listOfCluster[static_cast<std::size_t>(q - 1)];
            std::vector<std::pair<int, int>>& qLog = log[qList];
            if (!qLog.empty() && qLog.back().first == level) {
                qLog.back().second = p;
            } else {
                qLog.emplace_back(level, p);
            }
            const int keep = size[qList] < size[pList] ? pList : qList;
            const int drop = keep == pList ? qList : pList;
            // A subject joining at the entry of this level takes that entry's number when it is replaced
            // later in the level; taking it again now changes nothing, its number being the same.
            const std::vector<std::pair<int, int>>& keepLog = log[keep];
            const std::size_t join =
                !keepLog.empty() && keepLog.back().first == level ? keepLog.size() - 1 : keepLog.size();
            for (int s = head[drop]; s >= 0; s = next[s]) {
                catchUp(s);
                subjects[s].list = keep;
                subjects[s].position = join;
            }
            next[tail[keep]] = head[drop];
            tail[keep] = tail[drop];
            size[keep] += size[drop];
            std::vector<std::pair<int, int>>().swap(log[drop]);
            listOfCluster[static_cast<std::size_t>(p - 1)] = keep;
        }
        for (int s = 0; s < n; ++s) {
            catchUp(s);
            int* row = rowOf(s);
            FillPartitionRun(row + subjects[s].start, row + levelCount + 1, subjects[s].number);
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
/// Cost: single link reads the triangle once, row by row, in O(n^2) time and O(n) memory. Complete and
/// average link work on a copy of n^2 / 2 Single cells; each row caches its best cell (first in scan order),
/// so a merge costs O(n) plus a scan of each row whose cached cell went away once the search reaches it,
/// O(n^2) in total on typical data and O(n^3) at worst.
bool JohnsonClusteringLower(int n, const float* cells, std::size_t stride, bool similarities, int method,
                            TJohnsonResult& result);

/// Johnson's clustering of the order-n `tsmat` Prox (lower triangle read, never written) into Partition
/// (column k: the cluster numbers after level k, column count := the number of levels; sized n x levels when
/// not allocated, grown when smaller; its row count is left to the caller) and Levels (element k: the merge
/// value of level k; sized to n when not allocated; Count left to the caller). Method: 1 single, 2 complete,
/// 3 average link. False for another method, when the outputs cannot be allocated, or when at some merge no
/// pair qualifies (missing values); the outputs are then not changed by the merging. When memory runs out the
/// result is false with AllocError 1; nothing is thrown.
bool JohnsonClustering(const tsmat& Prox, timat& Partition, bool Similarities, tsngvec& Levels, int Method);
