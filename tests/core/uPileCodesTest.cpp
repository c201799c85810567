// SPDX-License-Identifier: MIT
#include "core/uPileCodes.h"

#include "common/TestSupport.h"

#include <atomic>
#include <random>

namespace {

// The value that both the naive form and TPileCodes::Normalized must give a pair of enabled items
// when either item was never placed. The tests compare it with ==, so the two must match exactly.
constexpr float Missing = 1e38f;

/// The plain definition: co-occurrence counted over the positions of each pile, counts per placement, the
/// normalized value the co-occurrence over the smaller count. Written independently of the compact form.
struct TNaiveSort
{
    // Number of items. Rows and columns of both tables run over 0..n-1.
    int n = 0;
    // Placements per item. An item placed in two piles counts 2. A disabled item becomes -1 once
    // it is placed at all. An enabled item that is never placed stays 0.
    std::vector<int> counts;
    // A symmetric n x n table holding co-occurrence over the smaller count. The diagonal and every
    // pair that touches a disabled item stay 0.
    std::vector<std::vector<float>> normalized;

    TNaiveSort(int itemCount, const std::vector<bool>& enabled, const std::vector<std::vector<int>>& piles)
        : n(itemCount), counts(std::size_t(itemCount), 0)
    {
        std::vector<std::vector<float>> proximity(std::size_t(n), std::vector<float>(std::size_t(n), 0.0f));
        for (const auto& pile : piles) {
            for (int row : pile) {
                // Negative IDs name no item, so they are skipped here and again in the pair loop.
                if (row < 0) {
                    continue;
                }
                if (enabled[std::size_t(row)]) {
                    ++counts[std::size_t(row)];
                } else {
                    counts[std::size_t(row)] = -1;
                }
            }
        }
        for (const auto& pile : piles) {
            for (std::size_t i = 0; i < pile.size(); ++i) {
                for (std::size_t j = i + 1; j < pile.size(); ++j) {
                    const int a = pile[i];
                    const int b = pile[j];
                    // An item listed twice in one pile is never paired with itself. It adds to its
                    // count but to no co-occurrence.
                    if (a < 0 || b < 0 || a == b || !enabled[std::size_t(a)] || !enabled[std::size_t(b)]) {
                        continue;
                    }
                    proximity[std::size_t(a)][std::size_t(b)] += 1;
                    // Mirroring the sum keeps proximity symmetric, so the later loop can read
                    // [c][e] with e < c only.
                    proximity[std::size_t(b)][std::size_t(a)] = proximity[std::size_t(a)][std::size_t(b)];
                }
            }
        }
        normalized.assign(std::size_t(n), std::vector<float>(std::size_t(n), 0.0f));
        for (int c = 0; c < n; ++c) {
            // Only e < c is visited, and both halves are written each time, so the diagonal keeps
            // its 0.
            for (int e = 0; e < c; ++e) {
                const int cc = counts[std::size_t(c)];
                const int ce = counts[std::size_t(e)];
                if (cc == -1 || ce == -1) {
                    continue;
                }
                // Worked example: counts 2 and 1 with a co-occurrence of 1 give 1/min(2,1) = 1. A
                // count of 0 on either side gives Missing in place of a division by zero.
                const int m = std::min(cc, ce);
                const float v =
                    m > 0 ? float(double(proximity[std::size_t(c)][std::size_t(e)]) / m) : Missing;
                normalized[std::size_t(c)][std::size_t(e)] = v;
                normalized[std::size_t(e)][std::size_t(c)] = v;
            }
        }
    }
};

// Counts the pairs i < k whose normalized values compare equal with ==. Two Missing values, or two
// zeros from disabled pairs, therefore agree.
std::int64_t NaiveEqualPairs(const TNaiveSort& x, const TNaiveSort& y)
{
    std::int64_t equal = 0;
    for (int i = 0; i < x.n; ++i) {
        for (int k = i + 1; k < x.n; ++k) {
            if (x.normalized[std::size_t(i)][std::size_t(k)] ==
                y.normalized[std::size_t(i)][std::size_t(k)]) {
                ++equal;
            }
        }
    }
    return equal;
}

/// A random sort: most items once, some left out, some placed twice (even twice in one pile), a few IDs
/// that name no item.
std::vector<std::vector<int>> RandomPiles(std::mt19937& random, int n, bool messy)
{
    // One to six piles. A sort with a single pile puts every placed item together.
    const int pileCount = std::uniform_int_distribution<int>(1, 6)(random);
    std::vector<std::vector<int>> piles(static_cast<std::size_t>(pileCount));
    std::uniform_int_distribution<int> pick(0, pileCount - 1);
    std::uniform_real_distribution<double> chance(0.0, 1.0);
    for (int item = 0; item < n; ++item) {
        // In a messy sort about 8% of items are left unplaced and about 8% get a second placement,
        // which may land in the same pile. About 30% of messy sorts also get an ID of -1.
        if (messy && chance(random) < 0.08) {
            continue;
        }
        piles[std::size_t(pick(random))].push_back(item);
        if (messy && chance(random) < 0.08) {
            piles[std::size_t(pick(random))].push_back(item);
        }
    }
    if (messy && chance(random) < 0.3) {
        piles[0].push_back(-1);
    }
    return piles;
}

// Sets the popcount choice back to Auto when the test ends, including after a failed ASSERT, so
// later tests do not run on a forced path.
class PopcountPathGuard
{
public:
    ~PopcountPathGuard() { SetPopcountPath(TPopcountPath::Auto); }
};

} // namespace

TEST(TPileCodes, OneRespondentWithTwoPilesGivesItsCountsAndValues)
{
    // a, b together and c alone
    TPileCodes codes;
    // Every count is 1. The pair (0,1) shares one pile, so its value is 1/min(1,1) = 1.
    codes.BuildPlacements(3, {true, true, true}, {{0, 1}, {2}});
    codes.BuildNormalized();
    EXPECT_EQ(codes.Counts(), (std::vector<int>{1, 1, 1}));
    EXPECT_EQ(codes.Proximity(0, 1), 1);
    EXPECT_EQ(codes.Proximity(0, 2), 0);
    EXPECT_EQ(codes.Normalized(1, 0), 1.0f);
    EXPECT_EQ(codes.Normalized(2, 0), 0.0f);
    // The diagonal is never set, so it reads 0.
    EXPECT_EQ(codes.Normalized(2, 2), 0.0f);
    EXPECT_TRUE(codes.IsPlain());
}

TEST(TPileCodes, UnsortedDisabledAndTwicePlacedItemsGetTheirSpecialValues)
{
    // items 0..4; 3 is disabled but placed, 4 is not placed, 0 is placed in both piles
    TPileCodes codes;
    codes.BuildPlacements(5, {true, true, true, false, true}, {{0, 1, 3}, {0, 2}});
    codes.BuildNormalized();
    // Item 0 lies in both piles, so its count is 2. Disabled item 3 reads -1 although it is
    // placed. Unplaced item 4 reads 0.
    EXPECT_EQ(codes.Counts(), (std::vector<int>{2, 1, 1, -1, 0}));
    EXPECT_EQ(codes.Normalized(0, 1), 1.0f); // co-occurrence 1 over the partner's count 1
    EXPECT_EQ(codes.Normalized(1, 2), 0.0f);
    EXPECT_EQ(codes.Normalized(3, 0), 0.0f);    // disabled: 0, never missing
    EXPECT_EQ(codes.Normalized(4, 0), Missing); // unsorted
    EXPECT_EQ(codes.Normalized(4, 3), 0.0f);    // unsorted against disabled stays 0
    EXPECT_TRUE(codes.HasMissing());
    EXPECT_FALSE(codes.HasOther());
}

TEST(TPileCodes, DecodedPlanesEqualThePlainDefinitionOnRandomSorts)
{
    // A fixed seed makes a failing round repeat. Each round draws 1 to 40 items, with about one in
    // ten disabled.
    std::mt19937 random(7);
    for (int round = 0; round < 200; ++round) {
        const int n = std::uniform_int_distribution<int>(1, 40)(random);
        std::vector<bool> enabled(static_cast<std::size_t>(n));
        for (int k = 0; k < n; ++k) {
            enabled[std::size_t(k)] = std::uniform_int_distribution<int>(0, 9)(random) != 0;
        }
        const auto piles = RandomPiles(random, n, true);
        SCOPED_TRACE(testing::Message() << "round " << round << " n " << n);
        const TNaiveSort naive(n, enabled, piles);
        TPileCodes codes;
        codes.BuildPlacements(n, enabled, piles);
        codes.BuildNormalized();
        ASSERT_EQ(codes.Counts(), naive.counts);
        for (int a = 1; a < n; ++a) {
            for (int b = 0; b < a; ++b) {
                const float expected = naive.normalized[std::size_t(a)][std::size_t(b)];
                ASSERT_EQ(codes.Normalized(a, b), expected) << a << "," << b;
                // and the planes say the same
                const std::int64_t pair = TPileCodes::PairIndex(a, b);
                // Reads one bit of a plane: word pair/64, bit pair%64. An empty plane means no
                // pair has that bit. Worked example: pair 70 is bit 6 of word 1.
                auto bit = [pair](const std::vector<std::uint64_t>& plane) {
                    return !plane.empty() && ((plane[std::size_t(pair >> 6)] >> (pair & 63)) & 1u);
                };
                const bool missing = bit(codes.Missing());
                const bool together = bit(codes.Together());
                const bool other = bit(codes.Other());
                // The planes code four states. Missing alone marks an unplaced item. Together
                // alone marks a value of 1. Together plus other marks a fraction. No bit at all
                // marks 0.
                ASSERT_EQ(missing, expected == Missing);
                ASSERT_EQ(together, expected > 0 && expected != Missing);
                ASSERT_EQ(other, together && expected != 1.0f);
                if (other) {
                    // Only pairs with the other bit have a stored fraction to look up.
                    ASSERT_EQ(codes.OtherAt(std::uint32_t(pair)), expected);
                }
            }
        }
    }
}

TEST(TPileCodes, EqualPairsMatchThePlainDefinitionOnEveryPopcountPath)
{
    PopcountPathGuard guard;
    std::mt19937 random(11);
    // Each path runs on its own random draws. The trace records the path that SetPopcountPath
    // reports as active, which is the path actually tested.
    for (TPopcountPath path : {TPopcountPath::Portable, TPopcountPath::Scalar, TPopcountPath::Wide}) {
        const TPopcountPath active = SetPopcountPath(path);
        SCOPED_TRACE(testing::Message() << "path " << int(active));
        for (int round = 0; round < 60; ++round) {
            // sizes around the 512-bit block edges
            const int n = std::uniform_int_distribution<int>(2, 70)(random);
            std::vector<bool> enabled(std::size_t(n), true);
            // The middle item is disabled in one round of three: rounds 0, 3, 6 and so on.
            enabled[std::size_t(n / 2)] = round % 3 != 0;
            std::vector<TNaiveSort> naive;
            std::vector<TPileCodes> codes(6);
            for (int s = 0; s < 6; ++s) {
                // a mix of plain sorts and sorts with missing and other values
                const auto piles = RandomPiles(random, n, s % 2 == 1);
                naive.emplace_back(n, enabled, piles);
                codes[std::size_t(s)].BuildPlacements(n, enabled, piles);
                codes[std::size_t(s)].BuildNormalized();
            }
            std::vector<const TPileCodes*> sorts;
            for (const TPileCodes& c : codes) {
                sorts.push_back(&c);
            }
            // The counter is atomic, so the count stays exact if the callback is invoked from
            // several threads.
            std::atomic<int> reported = 0;
            CountEqualPairsAll(sorts, [&](int q, int r, std::int64_t equal) {
                ++reported;
                ASSERT_LT(q, r);
                EXPECT_EQ(equal, NaiveEqualPairs(naive[std::size_t(q)], naive[std::size_t(r)]))
                    << "n " << n << " sorts " << q << "," << r;
            });
            // Six sorts give 6*5/2 = 15 pairs, and each must be reported exactly once with q < r.
            EXPECT_EQ(reported, 15);
        }
    }
}

TEST(TPileCodes, OtherValuesEqualOnlyWhenTheyAreTheSameNumber)
{
    // In both sorts item 0 lies in two piles; its partner 1 shares one of them (1/1 = 1), partner 2 shares
    // one with count 2 each (1/2) in the first, and two (2/2 = 1) in the second.
    TPileCodes first;
    // Counts are 2, 1 and 2. This gives (0,1) = 1/1, (0,2) = 1/2 and (1,2) = 1/1.
    first.BuildPlacements(3, {true, true, true}, {{0, 1, 2}, {0}, {2}});
    first.BuildNormalized();
    TPileCodes second;
    second.BuildPlacements(3, {true, true, true}, {{0, 1, 2}, {0, 2}});
    second.BuildNormalized();
    EXPECT_EQ(first.Normalized(2, 0), 0.5f);
    EXPECT_EQ(second.Normalized(2, 0), 1.0f);
    // Pairs (0,1) and (1,2) are 1 in both sorts, while (0,2) is 0.5 against 1. So 2 of the 3 pairs
    // agree.
    EXPECT_EQ(CountEqualPairs(first, second), 2);
    // A third sort where (0,2) is also 1/2: the two other values are the same number and agree.
    TPileCodes fourth;
    // Counts are 2, 1 and 3, so (0,2) = 1/min(2,3) = 0.5. Item 1 shares no pile, so (0,1) and
    // (1,2) are both 0.
    fourth.BuildPlacements(3, {true, true, true}, {{2, 0}, {1}, {0}, {2}, {2}});
    fourth.BuildNormalized();
    EXPECT_EQ(fourth.Normalized(2, 0), 0.5f);
    EXPECT_EQ(fourth.Normalized(1, 0), 0.0f);
    EXPECT_EQ(CountEqualPairs(first, fourth), 1); // only (0,2) agrees
}
