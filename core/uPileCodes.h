// SPDX-License-Identifier: MIT
// Compact form of one respondent's pile sort: item placements and the normalized proximity of every item pair
// coded as bit planes, with the counting of equal pairs between two respondents by popcount.
#pragma once

#include "core/uParallel.h"

#include <cstdint>
#include <utility>
#include <vector>

/// \brief One respondent's pile sort over N item rows, kept compactly.
///
/// Items are 0-based rows here. The pairs of distinct rows a > b are numbered row by row through the lower
/// triangle: pair (a, b) has index a (a - 1) / 2 + b, so there are K = N (N - 1) / 2 pairs.
///
/// The normalized proximity v(a, b) of a pair is one of: 0, 1, missing (one of the items was not sorted) or
/// another value (only when an item was placed more than once: a fraction, or above 1 when one pile holds an
/// item twice). Three bit planes code it: Together (v > 0 and not missing), Missing, Other (v > 0 and v !=
/// 1); the other values themselves are kept in a sparse list. A plane that would be all zeros is not stored.
class TPileCodes
{
public:
    /// Count of an item row that is disabled but placed; enabled rows count their placements.
    static constexpr int DisabledCount = -1;

    /// Builds placements and counts. Piles hold item rows, -1 for an ID that names no item (ignored). A
    /// placed row that is disabled gets the count -1 and takes part in no pair; an enabled row counts how
    /// often it was placed. Throws std::bad_alloc when memory runs out.
    void BuildPlacements(int itemCount, const std::vector<bool>& itemEnabled,
                         const std::vector<std::vector<int>>& piles);
    /// The same with the piles laid out one after another: pile p holds rows[pileStart[p] .. pileStart[p+1]).
    void BuildPlacements(int itemCount, const std::vector<bool>& itemEnabled, const std::vector<int>& rows,
                         const std::vector<int>& pileStart);
    /// Codes the normalized proximity of every pair from the placements (bit planes and other values).
    void BuildNormalized();
    /// Forgets everything (order 0).
    void Clear();

    int ItemCount() const { return m_itemCount; }
    bool HasPlacements() const { return m_itemCount > 0 && !m_counts.empty(); }
    bool HasNormalized() const { return m_normalized; }
    /// Placements of the row; -1 for a disabled row that was placed.
    int Count(int row) const { return m_counts[std::size_t(row)]; }
    const std::vector<int>& Counts() const { return m_counts; }

    /// Number of piles holding both rows (0 when either is disabled or a == b).
    int Proximity(int a, int b) const;
    /// Normalized proximity: 0 for a == b or a disabled row, 1e38 when one of two rows was not sorted,
    /// else proximity divided by the smaller count (single precision).
    float Normalized(int a, int b) const;

    static std::int64_t PairCount(int itemCount) { return std::int64_t(itemCount) * (itemCount - 1) / 2; }
    static std::int64_t PairIndex(int a, int b) { return std::int64_t(a) * (a - 1) / 2 + b; }
    /// 64-bit words of one plane: K bits rounded up to whole 512-bit blocks.
    static std::size_t PlaneWords(int itemCount);

    /// The planes; Missing and Other are empty when no pair is missing or has another value.
    const std::vector<std::uint64_t>& Together() const { return m_together; }
    const std::vector<std::uint64_t>& Missing() const { return m_missing; }
    const std::vector<std::uint64_t>& Other() const { return m_other; }
    /// Missing | Other: the pairs whose value is neither 0 nor 1; empty when the sort is plain.
    const std::vector<std::uint64_t>& Irregular() const { return m_irregular; }
    /// (pair index, value) of every pair with another value, by pair index.
    const std::vector<std::pair<std::uint32_t, float>>& OtherValues() const { return m_otherValues; }
    bool HasMissing() const { return !m_missing.empty(); }
    bool HasOther() const { return !m_other.empty(); }
    bool IsPlain() const { return m_missing.empty() && m_other.empty(); }

    /// Value of a pair; only for pairs whose Other bit is set.
    float OtherAt(std::uint32_t pair) const;

private:
    /// The piles that hold the row: the first placement, then any further ones.
    void PilesOf(int row, std::vector<int>& piles) const;

    int m_itemCount = 0;
    std::vector<int> m_counts;                          // per row: placements, or DisabledCount
    std::vector<int> m_firstPile;                       // per row: pile of the first placement, -1 when none
    std::vector<std::pair<int, int>> m_extraPlacements; // (row, pile) of every further placement, by row
    int m_pileCount = 0;

    bool m_normalized = false;
    std::vector<std::uint64_t> m_together;
    std::vector<std::uint64_t> m_missing;
    std::vector<std::uint64_t> m_other;
    std::vector<std::uint64_t> m_irregular;
    std::vector<std::pair<std::uint32_t, float>> m_otherValues;
};

/// How the popcount loops run; Auto takes the widest the processor offers.
enum class TPopcountPath
{
    Auto,
    Portable,
    Scalar,
    Wide
};
/// Chooses the path for the following counts (tests compare them); returns the path that will run.
TPopcountPath SetPopcountPath(TPopcountPath path);
TPopcountPath ActivePopcountPath();

/// Number of pairs whose normalized values are equal in both sort (a missing value equals a missing value).
/// Both must be coded over the same number of items.
std::int64_t CountEqualPairs(const TPileCodes& first, const TPileCodes& second);

/// Equal pairs of First with each of Others[0 .. count): Equal[k] for Others[k]. Takes four partners at a
/// time.
void CountEqualPairsRow(const TPileCodes& first, const TPileCodes* const* others, int count,
                        std::int64_t* equal);

/// Side of the square tiles CountEqualPairsAll walks: a tile's planes and its partner's stay in the cache.
int EqualPairsTile(const std::vector<const TPileCodes*>& sorts);

/// Calls report(q, r, equal pairs) for every pair q < r of the given sorts (coded over the same items),
/// tile by tile; sorts without missing or other values are walked together, so that their pairs take the
/// cheapest kernel. The tiles are spread over the threads: report is called at the same time for different
/// pairs and must write only to what belongs to its pair. The counts are exact whatever the thread count.
template <typename TReport>
void CountEqualPairsAll(const std::vector<const TPileCodes*>& sorts, TReport&& report)
{
    const int n = int(sorts.size());
    if (n < 2) {
        return;
    }
    std::vector<int> order;
    order.reserve(sorts.size());
    for (int pass = 0; pass < 2; ++pass) {
        for (int k = 0; k < n; ++k) {
            if (sorts[std::size_t(k)]->IsPlain() == (pass == 0)) {
                order.push_back(k);
            }
        }
    }
    std::vector<const TPileCodes*> ordered;
    ordered.reserve(sorts.size());
    for (int k : order) {
        ordered.push_back(sorts[std::size_t(k)]);
    }
    const int tile = EqualPairsTile(sorts);
    // Every (row tile, column tile) with column tile >= row tile is one chunk of work.
    std::vector<std::pair<int, int>> tiles;
    for (int q0 = 0; q0 < n; q0 += tile) {
        for (int r0 = q0; r0 < n; r0 += tile) {
            tiles.emplace_back(q0, r0);
        }
    }
    ParallelFor(tiles.size(), [&](std::size_t chunk) {
        const auto [q0, r0] = tiles[chunk];
        const int q1 = q0 + tile < n ? q0 + tile : n;
        const int r1 = r0 + tile < n ? r0 + tile : n;
        std::vector<std::int64_t> equal(std::size_t(r1 - r0));
        for (int q = q0; q < q1; ++q) {
            const int first = r0 > q + 1 ? r0 : q + 1;
            if (first >= r1) {
                continue;
            }
            CountEqualPairsRow(*ordered[std::size_t(q)], ordered.data() + first, r1 - first, equal.data());
            for (int r = first; r < r1; ++r) {
                const int a = order[std::size_t(q)];
                const int b = order[std::size_t(r)];
                report(a < b ? a : b, a < b ? b : a, equal[std::size_t(r - first)]);
            }
        }
    });
}
