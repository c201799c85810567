// SPDX-License-Identifier: MIT
// Non-metric multidimensional scaling after the Minissa method: rank images, then Kruskal's monotone
// regression.
#include "core/ug2minissa.h"

#include "core/uParallel.h"
#include "core/ug2eigen.h"
#include "core/utmat.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <new>
#include <stdexcept>
#include <utility>

namespace {

/// Large work buffers on huge pages where the system gives them: fresh pages are slow to touch.
template <typename T> using TLargeVector = std::vector<T, TCellAllocator<T>>;

/// Distances and coordinate differences at or below this take no part in the gradient.
constexpr double GradientEpsilon = 1e-7;
/// A phase ends when the stress changes by less than this share.
constexpr double RelativeChangeStop = 1e-5;
/// A new best that improves by less than this times gap^2 times the stress ends the phase (slow progress).
constexpr double SlowProgressFactor = 0.0002;
/// Phase 1 ends its steps when the raw stress shrinks by less than this ratio.
constexpr double RawStressRatio = 0.99;
/// Steps per iteration in the rank-image phase.
constexpr int RankImageSteps = 5;

const QString EigenFailureText =
    QStringLiteral("The eigen decomposition of the start configuration did not converge.");

const QString OutOfMemoryText = QStringLiteral("Not enough memory for the scaling.");

TStatus Refused(const QString& message)
{
    return TStatus::Failure(message, msRefused);
}

/// Order-preserving map of a float to an unsigned key (negative values flipped), for the radix sort.
inline std::uint32_t SortKey(float x)
{
    if (x == 0) {
        x = 0.0f; // -0 and +0 compare equal, so they share a key
    }
    std::uint32_t bits;
    std::memcpy(&bits, &x, sizeof bits);
    return (bits & 0x80000000u) ? ~bits : (bits | 0x80000000u);
}

inline float FromSortKey(std::uint32_t key)
{
    const std::uint32_t bits = (key & 0x80000000u) ? (key & 0x7fffffffu) : ~key;
    float x;
    std::memcpy(&x, &bits, sizeof x);
    return x;
}

/// \brief 8-byte sort items of pairs: the value's order key above a payload. When the subject numbers fit
/// 16 bits each and no value is -0 the payload is the pair itself and the sorted pairs are read back from
/// the items in order; otherwise it is the pair's place, and the pairs are gathered from a copy.
class TPairItems
{
public:
    explicit TPairItems(const TMdsPair* pairs, std::size_t count) : m_pairs(pairs), m_count(count)
    {
        const std::size_t chunks = ChunksOf(count, ChunkSize);
        std::vector<char> packed(chunks, 1);
        ParallelFor(chunks, [&](std::size_t chunk) {
            const std::size_t last = std::min(count, (chunk + 1) * ChunkSize);
            for (std::size_t k = chunk * ChunkSize; k < last; ++k) {
                const TMdsPair& p = pairs[k];
                if (!(p.from >= 0 && p.from <= 0xffff && p.to >= 0 && p.to <= 0xffff &&
                      !(p.value == 0 && std::signbit(p.value)))) {
                    packed[chunk] = 0;
                    break;
                }
            }
        });
        m_packed = std::find(packed.begin(), packed.end(), 0) == packed.end();
        Fill();
    }

    /// The items of the pairs in their order.
    void Fill()
    {
        items.resize(m_count);
        ParallelFor(ChunksOf(m_count, ChunkSize), [this](std::size_t chunk) {
            const std::size_t last = std::min(m_count, (chunk + 1) * ChunkSize);
            for (std::size_t k = chunk * ChunkSize; k < last; ++k) {
                const TMdsPair& p = m_pairs[k];
                const std::uint64_t payload =
                    m_packed ? (static_cast<std::uint64_t>(p.from) << 16) | static_cast<std::uint64_t>(p.to)
                             : k;
                items[k] = (static_cast<std::uint64_t>(SortKey(p.value)) << 32) | payload;
            }
        });
    }

    /// Writes the pairs in the order of the items over pairs (the list the items were made from).
    void WriteBack(TMdsPair* pairs)
    {
        TLargeVector<TMdsPair> unsorted;
        if (!m_packed) {
            unsorted.assign(pairs, pairs + m_count);
        }
        ParallelFor(ChunksOf(m_count, ChunkSize), [&](std::size_t chunk) {
            const std::size_t last = std::min(m_count, (chunk + 1) * ChunkSize);
            for (std::size_t k = chunk * ChunkSize; k < last; ++k) {
                const std::uint64_t item = items[k];
                if (m_packed) {
                    pairs[k] = {FromSortKey(static_cast<std::uint32_t>(item >> 32)),
                                static_cast<int>((item >> 16) & 0xffff), static_cast<int>(item & 0xffff)};
                } else {
                    pairs[k] = unsorted[static_cast<std::size_t>(item & 0xffffffffu)];
                }
            }
        });
    }

    static std::uint32_t KeyOf(std::uint64_t item) { return static_cast<std::uint32_t>(item >> 32); }

    static constexpr std::size_t ChunkSize = std::size_t{1} << 16;
    TLargeVector<std::uint64_t> items;

private:
    const TMdsPair* m_pairs;
    std::size_t m_count;
    bool m_packed = false;
};

/// Stable LSD radix sort of items by their 32-bit order key, three passes of 11 bits. The items are cut into
/// chunks of chunkSize, each counted and scattered by one thread, a chunk's items of a bucket following the
/// earlier chunks' ones: the order is the stable one whatever the number of threads. A pass in which every
/// key has the same digit is left out. scratch and starts are work buffers.
template <typename TVector, typename TKeyOf>
void ParallelRadixSort(TVector& items, TVector& scratch, std::vector<std::size_t>& starts,
                       std::size_t chunkSize, TKeyOf keyOf)
{
    constexpr int bits = 11;
    constexpr std::size_t buckets = std::size_t{1} << bits;
    const std::size_t count = items.size();
    const std::size_t chunks = ChunksOf(count, chunkSize);
    scratch.resize(count);
    starts.resize(chunks * buckets);
    for (int pass = 0; pass < 3; ++pass) {
        const int shift = pass * bits;
        ParallelFor(chunks, [&](std::size_t chunk) {
            std::size_t* counts = starts.data() + chunk * buckets;
            std::fill_n(counts, buckets, 0);
            const std::size_t last = std::min(count, (chunk + 1) * chunkSize);
            for (std::size_t k = chunk * chunkSize; k < last; ++k) {
                ++counts[(keyOf(items[k]) >> shift) & (buckets - 1)];
            }
        });
        // bucket by bucket, chunk by chunk
        std::size_t sum = 0;
        bool oneBucket = false;
        for (std::size_t bucket = 0; bucket < buckets; ++bucket) {
            const std::size_t before = sum;
            for (std::size_t chunk = 0; chunk < chunks; ++chunk) {
                std::size_t& start = starts[chunk * buckets + bucket];
                const std::size_t here = start;
                start = sum;
                sum += here;
            }
            oneBucket = oneBucket || sum - before == count;
        }
        if (oneBucket) {
            continue; // this digit is the same in every key: the pass would move nothing
        }
        ParallelFor(chunks, [&](std::size_t chunk) {
            std::size_t* next = starts.data() + chunk * buckets;
            const std::size_t last = std::min(count, (chunk + 1) * chunkSize);
            for (std::size_t k = chunk * chunkSize; k < last; ++k) {
                scratch[next[(keyOf(items[k]) >> shift) & (buckets - 1)]++] = items[k];
            }
        });
        items.swap(scratch);
    }
}

/// Shell sort of items[0..count) by key ascending as the containers sort: gap count div 2, halving; for
/// every i from 0 to count - gap - 1 the item at i + gap moves back by the gap while its key is strictly
/// smaller than the one before it. Equal keys may change order, and that order matters (the start weights,
/// the rank images of tied data), so no other sort may stand in for it. A pass whose gap exceeds the longest
/// distance between two items out of order swaps nothing; such passes are left out, which changes nothing
/// but makes nearly sorted ranges cost about count x log2(that distance).
/// One pass of the Shell sort at the given gap over the positions [first, last) (first >= gap): each item
/// moves back by the gap while its key is strictly smaller than the key there.
template <typename T, typename TKeyOf>
inline void ShellPass(T* items, std::size_t first, std::size_t last, std::size_t gap, TKeyOf keyOf)
{
    for (std::size_t i = first; i < last; ++i) {
        if (!(keyOf(items[i]) < keyOf(items[i - gap]))) {
            continue;
        }
        const T moving = items[i];
        const auto key = keyOf(moving);
        std::size_t j = i;
        do {
            items[j] = items[j - gap];
            j -= gap;
        } while (j >= gap && key < keyOf(items[j - gap]));
        items[j] = moving;
    }
}

template <typename T, typename TKeyOf> void ShellSort(T* items, std::size_t count, TKeyOf keyOf)
{
    if (count < 2) {
        return;
    }
    using TKey = decltype(keyOf(items[0]));
    std::size_t gap = count / 2;
    if (count > 32) {
        // The longest inversion from the prefix maxima and the suffix minima (both non-decreasing): walking
        // both, a prefix maximum above a suffix minimum further on is an inversion that long.
        thread_local std::vector<TKey> suffixMin;
        suffixMin.resize(count);
        TKey low = keyOf(items[count - 1]);
        for (std::size_t j = count; j-- > 0;) {
            const TKey key = keyOf(items[j]);
            low = key < low ? key : low;
            suffixMin[j] = low;
        }
        std::size_t longest = 0;
        TKey high = keyOf(items[0]);
        for (std::size_t i = 0, j = 0; i < count && j < count;) {
            if (suffixMin[j] < high) {
                longest = std::max(longest, j - i);
                ++j;
            } else {
                ++i;
                if (i < count) {
                    const TKey key = keyOf(items[i]);
                    high = high < key ? key : high;
                }
                j = std::max(j, i);
            }
        }
        while (gap > longest) {
            gap /= 2;
        }
    }
    for (; gap != 0; gap /= 2) {
        ShellPass(items, gap, count, gap, keyOf);
    }
}

/// The Shell sort of the sort items of a long range of pairs (8-byte items instead of the pairs, which are
/// written back once at the end). Within one pass every chain of positions i, i + gap,
/// i + 2 gap, ... is an insertion sort of its own, untouched by the others, so the passes of gap 16 and more
/// sort blocks of neighbouring chains on all threads, row by row through the block; the result is the same
/// item for item.
/// Ranges from this length on are Shell sorted as items on all threads.
constexpr std::size_t ShellItemsFrom = 4096;

/// Places where the list may be cut for the rest of a Shell sort: s is such a place when no item before s
/// has a larger key than an item from s on. A pass then moves no item across s (an item stops at the first
/// key that is not larger than its own), the items on either side stay on their side, and so every later
/// pass sorts the stretches between such places exactly as it sorts the whole list. One place at most is
/// taken in each of about parts equal parts (the first that qualifies); returns the stretches' starts and
/// n at the end.
std::vector<std::size_t> StretchStarts(const std::uint64_t* items, std::size_t n, std::size_t parts)
{
    parts = std::max<std::size_t>(1, std::min(parts, n / 1024));
    std::vector<std::uint32_t> highs(parts);
    std::vector<std::uint32_t> lows(parts);
    ParallelFor(parts, [&](std::size_t part) {
        std::uint32_t high = 0;
        std::uint32_t low = std::numeric_limits<std::uint32_t>::max();
        const std::size_t last = n * (part + 1) / parts;
        for (std::size_t k = n * part / parts; k < last; ++k) {
            const std::uint32_t key = TPairItems::KeyOf(items[k]);
            high = std::max(high, key);
            low = std::min(low, key);
        }
        highs[part] = high;
        lows[part] = low;
    });
    // the largest key before each part, the smallest after it
    std::vector<std::uint32_t> highBefore(parts, 0);
    std::vector<std::uint32_t> lowAfter(parts, std::numeric_limits<std::uint32_t>::max());
    for (std::size_t part = 1; part < parts; ++part) {
        highBefore[part] = std::max(highBefore[part - 1], highs[part - 1]);
    }
    for (std::size_t part = parts - 1; part-- > 0;) {
        lowAfter[part] = std::min(lowAfter[part + 1], lows[part + 1]);
    }
    std::vector<std::size_t> found(parts, 0); // 0: none in this part
    ParallelFor(parts, [&](std::size_t part) {
        const std::size_t first = n * part / parts;
        const std::size_t last = n * (part + 1) / parts;
        thread_local std::vector<std::uint32_t> lowFrom;
        lowFrom.resize(last - first);
        std::uint32_t low = lowAfter[part];
        for (std::size_t k = last; k-- > first;) {
            low = std::min(low, TPairItems::KeyOf(items[k]));
            lowFrom[k - first] = low;
        }
        std::uint32_t high = highBefore[part];
        for (std::size_t k = first; k < last; ++k) {
            if (k > 0 && high <= lowFrom[k - first]) {
                found[part] = k;
                return;
            }
            high = std::max(high, TPairItems::KeyOf(items[k]));
        }
    });
    std::vector<std::size_t> starts{0};
    for (const std::size_t place : found) {
        if (place > 0) {
            starts.push_back(place);
        }
    }
    starts.push_back(n);
    return starts;
}

void ShellSortItems(TLargeVector<std::uint64_t>& items)
{
    static constexpr auto KeyOfItem = [](std::uint64_t item) { return TPairItems::KeyOf(item); };
    const std::size_t n = items.size();
    std::size_t gap = n / 2;
    for (; gap >= 16; gap /= 2) {
        // rows of at least 8 items (a cache line), at most 256
        const std::size_t chainsPerBlock = std::clamp<std::size_t>(gap / 16, 8, 256);
        std::uint64_t* data = items.data();
        ParallelFor(ChunksOf(gap, chainsPerBlock), [data, gap, n, chainsPerBlock](std::size_t block) {
            const std::size_t firstChain = block * chainsPerBlock;
            const std::size_t lastChain = std::min(gap, firstChain + chainsPerBlock);
            for (std::size_t row = gap; row < n; row += gap) {
                ShellPass(data, row + firstChain, std::min(n, row + lastChain), gap, KeyOfItem);
            }
        });
    }
    // The narrow passes: by now the list usually falls into stretches that no item leaves (see
    // `StretchStarts`), each sorted on its own, groups of them on all threads.
    const std::vector<std::size_t> starts = StretchStarts(items.data(), n, 64);
    const std::size_t firstGap = gap;
    std::uint64_t* data = items.data();
    ParallelFor(starts.size() - 1, [&starts, data, firstGap](std::size_t stretch) {
        const std::size_t first = starts[stretch];
        const std::size_t count = starts[stretch + 1] - first;
        for (std::size_t g = firstGap; g != 0; g /= 2) {
            ShellPass(data + first, g, count, g, KeyOfItem);
        }
    });
}

void ShellSortPairs(TMdsPair* pairs, std::size_t n)
{
    TPairItems sortItems(pairs, n);
    ShellSortItems(sortItems.items);
    sortItems.WriteBack(pairs);
}

/// Sorts the pairs by value ascending exactly as the Shell sort would: when no two values are equal any sort
/// gives that order (here a radix sort of value key and place), so the Shell sort is only run for data with
/// ties.
void SortPairsByValue(std::vector<TMdsPair>& pairs)
{
    const std::size_t count = pairs.size();
    TPairItems sortItems(pairs.data(), count);
    // Equal keys are equal values (+0 and -0 share a key). Proximities of pile sorts take few values, so
    // two equal ones among the first few thousand save the radix sort that would only find the tie.
    bool tied = false;
    {
        std::vector<std::uint32_t> sample(std::min<std::size_t>(count, 4096));
        for (std::size_t k = 0; k < sample.size(); ++k) {
            sample[k] = TPairItems::KeyOf(sortItems.items[k]);
        }
        std::sort(sample.begin(), sample.end());
        tied = std::adjacent_find(sample.begin(), sample.end()) != sample.end();
    }
    if (!tied) {
        {
            TLargeVector<std::uint64_t> scratch;
            std::vector<std::size_t> starts;
            ParallelRadixSort(sortItems.items, scratch, starts, TPairItems::ChunkSize, TPairItems::KeyOf);
        }
        const TLargeVector<std::uint64_t>& items = sortItems.items;
        for (std::size_t k = 1; k < count && !tied; ++k) {
            tied = (items[k] >> 32) == (items[k - 1] >> 32);
        }
        if (tied) {
            sortItems.Fill();
        }
    }
    if (tied) {
        if (count >= ShellItemsFrom) {
            ShellSortItems(sortItems.items);
        } else {
            ShellSort(sortItems.items.data(), count, TPairItems::KeyOf);
        }
    }
    sortItems.WriteBack(pairs.data());
}

/// Pairs per chunk of the parallel passes. Fixed by the sizes alone, so the partial sums, and with them every
/// digit of the result, are the same whatever the number of threads; a list of up to 32768 pairs (an items
/// map of up to 256 items) is one chunk, summed in pair order.
std::size_t PairChunkSize(int n, int dims)
{
    return std::max<std::size_t>(std::size_t{1} << 15, std::size_t{8} * static_cast<std::size_t>(n) * dims);
}

/// \brief One block of pool-adjacent-violators: the sum and the number of its distances.
struct TBlock
{
    double sum;
    std::size_t count;
};

/// Appends a block to a stack of blocks with increasing means, joining it with the blocks before it while
/// their mean exceeds its own.
inline void PoolBlock(std::vector<TBlock>& blocks, TBlock block)
{
    while (!blocks.empty() && blocks.back().sum * static_cast<double>(block.count) >
                                  block.sum * static_cast<double>(blocks.back().count)) {
        block.sum += blocks.back().sum;
        block.count += blocks.back().count;
        blocks.pop_back();
    }
    blocks.push_back(block);
}

/// \brief The state of one run: pairs with 0-based subject numbers, coordinates, disparities, gradients.
///
/// The passes over the pairs run in chunks of `PairChunkSize` pairs on all threads; sums over the pairs are
/// summed per chunk and the chunk sums added in chunk order.
///
/// The plane, the maps' case, has its passes over the pairs written out (`DistancesOf`, `GradientOf`,
/// `PlaneStressAndGradientOf`) beside the general ones, which give the same numbers to the bit: they are kept
/// for speed. On one thread the scaling of 2000 respondents (bench/AnalysesBench,
/// RespondentScalingOnThreads) took 3.1 to 3.3 s of processor time with them and 3.9 to 4.1 s without.
class TMinissaRun
{
public:
    TMinissaRun(std::vector<TMdsPair>& pairs, int n, int dims, tmdsoptions& options,
                std::vector<float>& config)
        : m_pairs(pairs), m_n(n), m_dims(dims), m_options(options), m_config(config),
          m_chunkSize(PairChunkSize(n, dims)), m_chunks(ChunksOf(pairs.size(), m_chunkSize))
    {
    }

    /// The iterations from the start configuration to the final one; a failure (msNotFinite, with the
    /// reason) when the configuration stops being finite.
    TStatus Run();

private:
    /// \brief What follows an evaluation.
    enum class TVerdict
    {
        /// One more evaluation, and that is the result.
        Finish,
        /// Evaluate again at once: the second phase has started.
        Evaluate,
        /// The steps of one iteration, then the next evaluation.
        Step
    };

    /// The runs of tied values in the sorted pairs, and the groups of runs that one thread sorts.
    void FindTiedRuns();
    /// The work buffers, sized for the pairs and the configuration.
    void AllocateWork();
    /// Limits and step-size memory for the phase about to start (m_phase), from the current iteration.
    void StartPhase();
    /// Normalises the configuration, fits the disparities to its distances (rank images in the first phase,
    /// the monotone regression in the second) and returns the stress.
    double Evaluate();
    /// Decides from the stress of the last evaluation whether to finish, to change phase or to step, and
    /// keeps the best configuration of the phase (going back to it where the phase ends without progress).
    TVerdict Judge(double stress);
    /// The gradient steps of one iteration.
    void TakeSteps(double stress);
    void Normalize();
    /// Distances of every pair into the pair values.
    void ComputeDistances();
    /// `ComputeDistances` that also keeps every distance's sort key and each chunk's smallest and largest
    /// key, for the rank images.
    void DistancesAndKeys();
    void RankImages();
    void Regression();
    /// Sorts the pairs of every tied run by their distances with the Shell sort, from the order the last
    /// sort left: equal distances keep the order that sort gives them, and it decides which disparity each
    /// of them meets.
    void SortRunsByDistance();
    /// The chunk's raw stress and sum of squared distances into m_chunkSums.
    void StressSumsOf(std::size_t chunk);
    /// Stress against the current disparities; sets m_raw.
    double ComputeStress();
    /// `ComputeStress` and the chunks' parts of the rank-image gradient (`Gradient`(1)) in one pass over the
    /// pairs; `ReduceGradient` completes the gradient when the step is taken.
    double StressAndGradient();
    /// `ComputeStress` and the chunks' parts of the rank-image gradient of the distances of the current
    /// configuration in one pass over the pairs (in the plane the pairs keep the distances they held).
    double DistancesStressAndGradient();
    /// `DistancesStressAndGradient` of one chunk in the plane, in one pass that leaves the pairs as they are.
    void PlaneStressAndGradientOf(std::size_t chunk, double* g);
    /// The stress from the chunks' sums (raw sum, sum of squared distances); sets m_raw.
    double CombineStress();
    void Gradient(double f);
    /// Adds the gradient terms of the pairs [first, last) with the weight f - disparity / distance into g.
    void GradientOf(std::size_t first, std::size_t last, double f, double* g) const;
    /// The chunk's gradient: m_gradient itself when there is one chunk.
    double* ChunkGradient(std::size_t chunk)
    {
        return m_chunks == 1 ? m_gradient.data() : m_chunkGradients.data() + chunk * m_gradient.size();
    }
    /// Adds the chunks' gradients in chunk order into m_gradient.
    void ReduceGradient();
    double AngleFactor(double factor);
    bool ConfigFinite() const;
    /// Adds by to both subject numbers of every pair.
    void ShiftSubjects(int by);
    /// The distances of the pairs [first, last) into their values.
    void DistancesOf(std::size_t first, std::size_t last);
    /// Sorts the distance keys into the disparities: the k-th smallest distance to position k.
    void SortKeysIntoDisparities();
    /// The pairs [first, last) of a chunk.
    std::pair<std::size_t, std::size_t> ChunkRange(std::size_t chunk) const
    {
        const std::size_t first = chunk * m_chunkSize;
        return {first, std::min(m_pairs.size(), first + m_chunkSize)};
    }

    struct TRun
    {
        std::size_t first;
        std::size_t length;
    };

    std::vector<TMdsPair>& m_pairs;
    int m_n;
    /// The 0-based subject numbers fit 16 bits each: sort items carry the pair itself.
    bool m_packedSubjects = m_n <= 0x10000;
    int m_dims;
    tmdsoptions& m_options;
    std::vector<float>& m_config;
    std::size_t m_chunkSize;
    std::size_t m_chunks;

    std::vector<TRun> m_runs;
    /// Groups of consecutive runs sorted by one thread: group g holds runs [m_runGroups[g], [g + 1]).
    std::vector<std::size_t> m_runGroups;
    TLargeVector<float> m_disparities;
    std::vector<double> m_gradient;
    std::vector<double> m_chunkGradients; // chunks x (n x dims)
    std::vector<double> m_previousGradient;
    std::vector<double> m_chunkSums; // per chunk: raw sum, sum of squared distances
    std::vector<std::vector<TBlock>> m_chunkBlocks;
    std::vector<TBlock> m_blocks;
    std::vector<std::size_t> m_blockEnds; // one past the last position of every block
    double m_previousGradientSquares = 0;
    int m_previousAngleCall = -1;
    TLargeVector<std::uint32_t> m_keys;
    TLargeVector<std::uint32_t> m_scratch;
    std::vector<std::pair<std::uint32_t, std::uint32_t>> m_keyRanges; // per chunk: smallest, largest key
    std::vector<std::size_t> m_bucketStarts;                          // parts x buckets
    std::vector<std::size_t> m_bucketFirst;
    std::vector<std::size_t> m_bucketGroups;
    double m_raw = 0;

    // the iterations
    /// 1: rank images; 2: monotone regression.
    int m_phase = 1;
    /// Iterations before the phase-length tests apply, and the last one of the phase.
    int m_minEnd = 0;
    int m_maxEnd = 0;
    /// The best stress of the phase, its iteration and configuration.
    double m_best = 0;
    int m_bestIteration = 0;
    std::vector<float> m_bestConfig;
    /// How much the last new best improved, and after how many iterations.
    double m_improvement = 0;
    int m_gap = 0;
    int m_stepsPerIteration = 1;
    int m_previousStepIndex = -2;
    /// The step size factor from the angles of the gradients.
    double m_factor = 1;
    /// The weight of the squared stress in the divisor of the second phase's steps: n / (n - 2) for a line of
    /// more than two points, else 1.
    double m_stepCorrection = 1;
    /// The gradient of the first step came with the evaluation.
    bool m_gradientReady = false;
};

void TMinissaRun::Normalize()
{
    const std::size_t n = static_cast<std::size_t>(m_n);
    double squares = 0;
    for (int a = 0; a < m_dims; ++a) {
        double mean = 0;
        for (std::size_t i = 0; i < n; ++i) {
            mean += m_config[i * m_dims + a];
        }
        mean /= m_n;
        for (std::size_t i = 0; i < n; ++i) {
            float& x = m_config[i * m_dims + a];
            x = static_cast<float>(x - mean);
            squares += static_cast<double>(x) * x;
        }
    }
    if (squares > 0) {
        const double scale = std::sqrt(m_n / squares);
        for (float& x : m_config) {
            x = static_cast<float>(x * scale);
        }
    }
}

void TMinissaRun::DistancesOf(std::size_t first, std::size_t last)
{
    const float* x = m_config.data();
    TMdsPair* pairs = m_pairs.data();
    if (m_dims == 2) { // the plane, written out for speed (see the class)
        for (std::size_t k = first; k < last; ++k) {
            TMdsPair& p = pairs[k];
            const double dx = static_cast<double>(x[2 * p.from]) - x[2 * p.to];
            const double dy = static_cast<double>(x[2 * p.from + 1]) - x[2 * p.to + 1];
            p.value = static_cast<float>(std::sqrt(dx * dx + dy * dy));
        }
        return;
    }
    for (std::size_t k = first; k < last; ++k) {
        TMdsPair& p = pairs[k];
        double sum = 0;
        for (int a = 0; a < m_dims; ++a) {
            const double t = static_cast<double>(x[p.from * m_dims + a]) - x[p.to * m_dims + a];
            sum += t * t;
        }
        p.value = static_cast<float>(std::sqrt(sum));
    }
}

void TMinissaRun::ComputeDistances()
{
    ParallelFor(m_chunks, [this](std::size_t chunk) {
        const auto [first, last] = ChunkRange(chunk);
        DistancesOf(first, last);
    });
}

void TMinissaRun::DistancesAndKeys()
{
    m_keys.resize(m_pairs.size());
    m_keyRanges.resize(m_chunks);
    ParallelFor(m_chunks, [this](std::size_t chunk) {
        const auto [first, last] = ChunkRange(chunk);
        DistancesOf(first, last);
        std::uint32_t low = std::numeric_limits<std::uint32_t>::max();
        std::uint32_t high = 0;
        for (std::size_t k = first; k < last; ++k) {
            const std::uint32_t key = SortKey(m_pairs[k].value);
            m_keys[k] = key;
            low = std::min(low, key);
            high = std::max(high, key);
        }
        m_keyRanges[chunk] = {low, high};
    });
}

/// Stable insertion sort of items[0..count) ascending.
template <typename T> void InsertionSort(T* items, std::size_t count)
{
    for (std::size_t i = 1; i < count; ++i) {
        const T moving = items[i];
        std::size_t j = i;
        for (; j > 0 && moving < items[j - 1]; --j) {
            items[j] = items[j - 1];
        }
        items[j] = moving;
    }
}

/// Sorts one tied run of pairs by value ascending exactly as the Shell sort does. Distinct values have only
/// one order, which a bucket sort of (value key, place) finds: two bucket passes over the keys' range, then
/// one insertion pass; a run in which two values are equal (coinciding points) is left to the Shell sort
/// itself, from the order it came in, since where equal ones end up depends on that order. With
/// packedSubjects (both subject numbers of every pair in 0..65535) the items carry the pair itself instead of
/// its place, and the sorted pairs are written straight from them.
void SortRunByValue(TMdsPair* run, std::size_t count, bool packedSubjects = false)
{
    static constexpr auto KeyOfPair = [](const TMdsPair& p) { return p.value; };
    std::size_t k = 1;
    while (k < count && !(run[k].value < run[k - 1].value)) {
        ++k;
    }
    if (k >= count) {
        return; // in order already: no pass of the Shell sort moves anything
    }
    if (count <= 16) {
        ShellSort(run, count, KeyOfPair);
        return;
    }
    thread_local std::vector<std::uint64_t> items;
    thread_local std::vector<std::uint64_t> sorted;
    thread_local std::vector<TMdsPair> copy;
    items.resize(count);
    sorted.resize(count);
    std::uint32_t low = SortKey(run[0].value);
    std::uint32_t high = low;
    for (k = 0; k < count; ++k) {
        const std::uint32_t key = SortKey(run[k].value);
        low = std::min(low, key);
        high = std::max(high, key);
        const std::uint64_t payload = packedSubjects ? (static_cast<std::uint64_t>(run[k].from) << 16) |
                                                           static_cast<std::uint64_t>(run[k].to)
                                                     : k;
        items[k] = (static_cast<std::uint64_t>(key) << 32) | payload;
    }
    if (high > SortKey(std::numeric_limits<float>::infinity())) {
        ShellSort(run, count, KeyOfPair); // a value that is not a number has no order of its own
        return;
    }
    // Two stable bucket passes over the top bits of the key's offset from the smallest (the lower digit
    // first, about one bucket per item), then one insertion pass for the keys that share those bits.
    constexpr int maxDigitBits = 10;
    const int digitBits = std::clamp(static_cast<int>(std::bit_width(count)) - 1, 4, maxDigitBits);
    const int rangeBits = static_cast<int>(std::bit_width(high - low));
    const int shift = std::max(0, rangeBits - 2 * digitBits);
    const std::uint32_t mask = (std::uint32_t{1} << digitBits) - 1;
    for (int pass = 0; pass < 2; ++pass) {
        const int digitShift = shift + pass * digitBits;
        if (digitShift >= rangeBits) {
            break; // every key has 0 there
        }
        std::uint32_t starts[std::size_t{1} << maxDigitBits];
        std::fill_n(starts, mask + 1, 0);
        for (const std::uint64_t item : items) {
            ++starts[((static_cast<std::uint32_t>(item >> 32) - low) >> digitShift) & mask];
        }
        std::uint32_t sum = 0;
        for (std::uint32_t digit = 0; digit <= mask; ++digit) {
            const std::uint32_t here = starts[digit];
            starts[digit] = sum;
            sum += here;
        }
        for (const std::uint64_t item : items) {
            sorted[starts[((static_cast<std::uint32_t>(item >> 32) - low) >> digitShift) & mask]++] = item;
        }
        items.swap(sorted);
    }
    items.swap(sorted);
    InsertionSort(sorted.data(), count);
    for (k = 1; k < count; ++k) {
        if ((sorted[k] >> 32) == (sorted[k - 1] >> 32)) {
            ShellSort(run, count, KeyOfPair);
            return;
        }
    }
    if (packedSubjects) {
        for (k = 0; k < count; ++k) {
            const std::uint64_t item = sorted[k];
            run[k] = {FromSortKey(static_cast<std::uint32_t>(item >> 32)),
                      static_cast<int>((item >> 16) & 0xffff), static_cast<int>(item & 0xffff)};
        }
        return;
    }
    copy.assign(run, run + count);
    for (k = 0; k < count; ++k) {
        run[k] = copy[static_cast<std::size_t>(sorted[k] & 0xffffffffu)];
    }
}

void TMinissaRun::SortRunsByDistance()
{
    ParallelFor(m_runGroups.size() - 1, [this](std::size_t group) {
        for (std::size_t r = m_runGroups[group]; r < m_runGroups[group + 1]; ++r) {
            SortRunByValue(m_pairs.data() + m_runs[r].first, m_runs[r].length, m_packedSubjects);
        }
    });
}

/// Sorts keys[0..count) ascending, where every key lies in [low, low + 2^bits): a bucket's worth of the rank
/// images, small enough for the cache. Insertion below 48 keys, else LSD radix passes of 8 bits.
void SortBucketKeys(std::uint32_t* keys, std::size_t count, std::uint32_t low, int bits)
{
    if (count < 48 || bits <= 0) {
        if (bits > 0) {
            InsertionSort(keys, count);
        }
        return;
    }
    thread_local std::vector<std::uint32_t> scratch;
    scratch.resize(count);
    std::uint32_t* from = keys;
    std::uint32_t* to = scratch.data();
    for (int shift = 0; shift < bits; shift += 8) {
        std::size_t starts[256] = {};
        for (std::size_t k = 0; k < count; ++k) {
            ++starts[((from[k] - low) >> shift) & 0xffu];
        }
        std::size_t sum = 0;
        bool oneDigit = false;
        for (std::size_t& start : starts) {
            const std::size_t here = start;
            oneDigit = oneDigit || here == count;
            start = sum;
            sum += here;
        }
        if (oneDigit) {
            continue; // every key has this digit: the pass would move nothing
        }
        for (std::size_t k = 0; k < count; ++k) {
            to[starts[((from[k] - low) >> shift) & 0xffu]++] = from[k];
        }
        std::swap(from, to);
    }
    if (from != keys) {
        std::copy_n(from, count, keys);
    }
}

void TMinissaRun::SortKeysIntoDisparities()
{
    // Sorted values are one sequence however they are sorted, so the parts here follow the threads. One
    // most-significant pass spreads the keys over up to 4096 buckets of their range; each bucket is then
    // sorted in the cache by one thread and written out as disparities.
    const std::size_t count = m_keys.size();
    std::uint32_t low = std::numeric_limits<std::uint32_t>::max();
    std::uint32_t high = 0;
    for (const auto& [chunkLow, chunkHigh] : m_keyRanges) {
        low = std::min(low, chunkLow);
        high = std::max(high, chunkHigh);
    }
    const int rangeBits = static_cast<int>(std::bit_width(high - low));
    const int topBits = std::min(rangeBits, 12);
    const int shift = rangeBits - topBits;
    const std::size_t buckets = std::size_t{1} << topBits;
    const std::size_t parts = std::clamp<std::size_t>(static_cast<std::size_t>(ParallelThreads()), 1,
                                                      std::max<std::size_t>(1, count >> 15));
    m_bucketStarts.assign(parts * buckets, 0);
    m_scratch.resize(count);
    ParallelFor(parts, [&](std::size_t part) {
        std::size_t* counts = m_bucketStarts.data() + part * buckets;
        const std::size_t last = count * (part + 1) / parts;
        for (std::size_t k = count * part / parts; k < last; ++k) {
            ++counts[(m_keys[k] - low) >> shift];
        }
    });
    // bucket by bucket, part by part; buckets in groups of about count / (8 x parts) keys
    m_bucketFirst.resize(buckets + 1);
    m_bucketGroups.assign(1, 0);
    const std::size_t groupSize = std::max<std::size_t>(4096, count / (8 * parts));
    std::size_t sum = 0;
    std::size_t groupStart = 0;
    for (std::size_t bucket = 0; bucket < buckets; ++bucket) {
        m_bucketFirst[bucket] = sum;
        for (std::size_t part = 0; part < parts; ++part) {
            std::size_t& start = m_bucketStarts[part * buckets + bucket];
            const std::size_t here = start;
            start = sum;
            sum += here;
        }
        if (sum - groupStart >= groupSize) {
            m_bucketGroups.push_back(bucket + 1);
            groupStart = sum;
        }
    }
    m_bucketFirst[buckets] = sum;
    if (m_bucketGroups.back() != buckets) {
        m_bucketGroups.push_back(buckets);
    }
    ParallelFor(parts, [&](std::size_t part) {
        std::size_t* next = m_bucketStarts.data() + part * buckets;
        const std::size_t last = count * (part + 1) / parts;
        for (std::size_t k = count * part / parts; k < last; ++k) {
            const std::uint32_t key = m_keys[k];
            m_scratch[next[(key - low) >> shift]++] = key;
        }
    });
    ParallelFor(m_bucketGroups.size() - 1, [&](std::size_t group) {
        for (std::size_t bucket = m_bucketGroups[group]; bucket < m_bucketGroups[group + 1]; ++bucket) {
            const std::size_t first = m_bucketFirst[bucket];
            const std::size_t length = m_bucketFirst[bucket + 1] - first;
            SortBucketKeys(m_scratch.data() + first, length,
                           low + static_cast<std::uint32_t>(bucket << shift), shift);
            for (std::size_t k = first; k < first + length; ++k) {
                m_disparities[k] = FromSortKey(m_scratch[k]);
            }
        }
    });
}

void TMinissaRun::RankImages()
{
    // position k receives the k-th smallest distance
    SortKeysIntoDisparities();
    // within a tied run the smaller distance meets the smaller disparity
    SortRunsByDistance();
}

void TMinissaRun::Regression()
{
    SortRunsByDistance();
    // Pool adjacent violators chunk by chunk, then the chunks' blocks in order; invariant: the block means
    // on a stack are strictly increasing. The regression is unique, so only the rounding of the block sums
    // depends on the chunks, and they depend on the sizes alone.
    m_chunkBlocks.resize(m_chunks);
    ParallelFor(m_chunks, [this](std::size_t chunk) {
        // a stack of its own while it grows: the vectors' ends side by side would share cache lines
        std::vector<TBlock> blocks = std::move(m_chunkBlocks[chunk]);
        blocks.clear();
        const auto [first, last] = ChunkRange(chunk);
        for (std::size_t k = first; k < last; ++k) {
            PoolBlock(blocks, {m_pairs[k].value, 1});
        }
        m_chunkBlocks[chunk] = std::move(blocks);
    });
    // A chunk's blocks join the stack one by one until one of them is pushed without pooling: from there on
    // the chunk's own increasing means follow it unchanged, and they are appended as they are.
    m_blocks.clear();
    for (const std::vector<TBlock>& blocks : m_chunkBlocks) {
        std::size_t b = 0;
        while (b < blocks.size()) {
            const std::size_t before = m_blocks.size();
            PoolBlock(m_blocks, blocks[b++]);
            if (m_blocks.size() == before + 1) {
                break;
            }
        }
        m_blocks.insert(m_blocks.end(), blocks.begin() + static_cast<std::ptrdiff_t>(b), blocks.end());
    }
    // the means written out chunk by chunk, each chunk from the block that holds its first pair
    m_blockEnds.resize(m_blocks.size());
    std::size_t position = 0;
    for (std::size_t b = 0; b < m_blocks.size(); ++b) {
        position += m_blocks[b].count;
        m_blockEnds[b] = position;
    }
    ParallelFor(m_chunks, [this](std::size_t chunk) {
        const auto [first, last] = ChunkRange(chunk);
        std::size_t b = static_cast<std::size_t>(
            std::upper_bound(m_blockEnds.begin(), m_blockEnds.end(), first) - m_blockEnds.begin());
        for (std::size_t k = first; k < last; ++b) {
            const std::size_t end = std::min(last, m_blockEnds[b]);
            const float mean = static_cast<float>(m_blocks[b].sum / static_cast<double>(m_blocks[b].count));
            std::fill(m_disparities.begin() + static_cast<std::ptrdiff_t>(k),
                      m_disparities.begin() + static_cast<std::ptrdiff_t>(end), mean);
            k = end;
        }
    });
}

double TMinissaRun::CombineStress()
{
    double raw = 0;
    double squares = 0;
    for (std::size_t chunk = 0; chunk < m_chunks; ++chunk) {
        raw += m_chunkSums[2 * chunk];
        squares += m_chunkSums[2 * chunk + 1];
    }
    m_raw = raw;
    if (!(squares > 0)) {
        return std::nan(""); // every distance 0: the configuration collapsed
    }
    return std::sqrt(raw / squares);
}

void TMinissaRun::StressSumsOf(std::size_t chunk)
{
    const auto [first, last] = ChunkRange(chunk);
    double raw = 0;
    double squares = 0;
    for (std::size_t k = first; k < last; ++k) {
        const double d = m_pairs[k].value;
        const double t = d - m_disparities[k];
        raw += t * t;
        squares += d * d;
    }
    m_chunkSums[2 * chunk] = raw;
    m_chunkSums[2 * chunk + 1] = squares;
}

double TMinissaRun::ComputeStress()
{
    ParallelFor(m_chunks, [this](std::size_t chunk) { StressSumsOf(chunk); });
    return CombineStress();
}

double TMinissaRun::StressAndGradient()
{
    ParallelFor(m_chunks, [this](std::size_t chunk) {
        StressSumsOf(chunk);
        const auto [first, last] = ChunkRange(chunk);
        double* g = ChunkGradient(chunk);
        std::fill_n(g, m_gradient.size(), 0.0);
        GradientOf(first, last, 1.0, g);
    });
    return CombineStress();
}

double TMinissaRun::DistancesStressAndGradient()
{
    ParallelFor(m_chunks, [this](std::size_t chunk) {
        const auto [first, last] = ChunkRange(chunk);
        double* g = ChunkGradient(chunk);
        std::fill_n(g, m_gradient.size(), 0.0);
        if (m_dims == 2) { // one pass in the plane, for speed (see the class)
            PlaneStressAndGradientOf(chunk, g);
            return;
        }
        // other dimensions: the distances through the pairs, three passes over the chunk
        DistancesOf(first, last);
        StressSumsOf(chunk);
        GradientOf(first, last, 1.0, g);
    });
    return CombineStress();
}

void TMinissaRun::PlaneStressAndGradientOf(std::size_t chunk, double* g)
{
    // The distances only pass through: the next evaluation computes them again after normalising, so the
    // pairs are only read here.
    const auto [first, last] = ChunkRange(chunk);
    const float* x = m_config.data();
    const TMdsPair* pairs = m_pairs.data();
    const float* disparities = m_disparities.data();
    double raw = 0;
    double squares = 0;
    for (std::size_t k = first; k < last; ++k) {
        const TMdsPair& p = pairs[k];
        const double dx = static_cast<double>(x[2 * p.from]) - x[2 * p.to];
        const double dy = static_cast<double>(x[2 * p.from + 1]) - x[2 * p.to + 1];
        const double d = static_cast<float>(std::sqrt(dx * dx + dy * dy));
        const double t = d - disparities[k];
        raw += t * t;
        squares += d * d;
        if (!(std::abs(d) > GradientEpsilon)) {
            continue;
        }
        const double w = 1.0 - disparities[k] / d;
        const double wx = std::abs(dx) > GradientEpsilon ? w * dx : 0.0;
        const double wy = std::abs(dy) > GradientEpsilon ? w * dy : 0.0;
        g[2 * p.from] += wx;
        g[2 * p.to] -= wx;
        g[2 * p.from + 1] += wy;
        g[2 * p.to + 1] -= wy;
    }
    m_chunkSums[2 * chunk] = raw;
    m_chunkSums[2 * chunk + 1] = squares;
}

void TMinissaRun::GradientOf(std::size_t first, std::size_t last, double f, double* g) const
{
    const float* x = m_config.data();
    const TMdsPair* pairs = m_pairs.data();
    const float* disparities = m_disparities.data();
    if (m_dims == 2) {
        // the plane, written out for speed (see the class): a difference at or below the threshold adds
        // nothing
        for (std::size_t k = first; k < last; ++k) {
            const TMdsPair& p = pairs[k];
            const double d = p.value;
            if (!(std::abs(d) > GradientEpsilon)) {
                continue;
            }
            const double w = f - disparities[k] / d;
            const double tx = static_cast<double>(x[2 * p.from]) - x[2 * p.to];
            const double ty = static_cast<double>(x[2 * p.from + 1]) - x[2 * p.to + 1];
            const double wx = std::abs(tx) > GradientEpsilon ? w * tx : 0.0;
            const double wy = std::abs(ty) > GradientEpsilon ? w * ty : 0.0;
            g[2 * p.from] += wx;
            g[2 * p.to] -= wx;
            g[2 * p.from + 1] += wy;
            g[2 * p.to + 1] -= wy;
        }
        return;
    }
    for (std::size_t k = first; k < last; ++k) {
        const TMdsPair& p = pairs[k];
        const double d = p.value;
        if (!(std::abs(d) > GradientEpsilon)) {
            continue;
        }
        const double w = f - disparities[k] / d;
        for (int a = 0; a < m_dims; ++a) {
            const double t = static_cast<double>(x[p.from * m_dims + a]) - x[p.to * m_dims + a];
            if (std::abs(t) > GradientEpsilon) {
                g[p.from * m_dims + a] += w * t;
                g[p.to * m_dims + a] -= w * t;
            }
        }
    }
}

void TMinissaRun::Gradient(double f)
{
    ParallelFor(m_chunks, [&](std::size_t chunk) {
        double* g = ChunkGradient(chunk);
        std::fill_n(g, m_gradient.size(), 0.0);
        const auto [first, last] = ChunkRange(chunk);
        GradientOf(first, last, f, g);
    });
    ReduceGradient();
}

void TMinissaRun::ReduceGradient()
{
    if (m_chunks == 1) {
        return;
    }
    // the chunks' gradients added in chunk order, a block of coordinates per thread
    const std::size_t cells = m_gradient.size();
    constexpr std::size_t block = 512;
    ParallelFor(ChunksOf(cells, block), [&](std::size_t b) {
        const std::size_t first = b * block;
        const std::size_t last = std::min(cells, first + block);
        double* g = m_gradient.data();
        std::fill(g + first, g + last, 0.0);
        for (std::size_t chunk = 0; chunk < m_chunks; ++chunk) {
            const double* part = m_chunkGradients.data() + chunk * cells;
            for (std::size_t c = first; c < last; ++c) {
                g[c] += part[c];
            }
        }
    });
}

double TMinissaRun::AngleFactor(double factor)
{
    // Kruskal's step-size factor from the angle between this gradient and the previous one.
    double squares = 0;
    for (const double v : m_gradient) {
        squares += v * v;
    }
    double result = 1;
    if (m_previousAngleCall >= 0) {
        double dot = 0;
        for (std::size_t i = 0; i < m_gradient.size(); ++i) {
            dot += m_gradient[i] * m_previousGradient[i];
        }
        const double norms = std::sqrt(squares * m_previousGradientSquares);
        if (norms > 0 && std::isfinite(norms)) {
            const double cosine = dot / norms;
            result = std::pow(4.0, cosine * cosine * cosine) * std::cbrt(factor);
        }
    }
    m_previousGradient = m_gradient;
    m_previousGradientSquares = squares;
    m_previousAngleCall = 1;
    return result;
}

bool TMinissaRun::ConfigFinite() const
{
    for (const float x : m_config) {
        if (!std::isfinite(x)) {
            return false;
        }
    }
    return true;
}

void TMinissaRun::ShiftSubjects(int by)
{
    ParallelFor(m_chunks, [this, by](std::size_t chunk) {
        const auto [first, last] = ChunkRange(chunk);
        for (std::size_t k = first; k < last; ++k) {
            m_pairs[k].from += by;
            m_pairs[k].to += by;
        }
    });
}

void TMinissaRun::FindTiedRuns()
{
    // the tied runs as `MarkTies` finds them, read straight from the pairs
    const std::size_t npairs = m_pairs.size();
    const double tolerance = m_options.TieTolerance;
    const double sentinel = static_cast<double>(m_pairs[npairs - 1].value) + 1.0 + std::abs(tolerance);
    std::size_t b = 0;
    for (std::size_t a = 1; a <= npairs; ++a) {
        const double value = a < npairs ? static_cast<double>(m_pairs[a].value) : sentinel;
        if (!(value - m_pairs[b].value <= tolerance)) {
            if (a - b > 1) {
                m_runs.push_back({b, a - b});
            }
            b = a;
        }
    }
    // consecutive runs in groups of about a chunk's pairs, each group sorted by one thread
    m_runGroups.push_back(0);
    std::size_t grouped = 0;
    for (std::size_t r = 0; r < m_runs.size(); ++r) {
        grouped += m_runs[r].length;
        if (grouped >= m_chunkSize) {
            m_runGroups.push_back(r + 1);
            grouped = 0;
        }
    }
    if (m_runGroups.back() != m_runs.size()) {
        m_runGroups.push_back(m_runs.size());
    }
}

void TMinissaRun::AllocateWork()
{
    m_disparities.assign(m_pairs.size(), 0.0f);
    m_gradient.assign(static_cast<std::size_t>(m_n) * m_dims, 0.0);
    if (m_chunks > 1) {
        m_chunkGradients.assign(m_chunks * m_gradient.size(), 0.0);
    }
    m_chunkSums.assign(2 * m_chunks, 0.0);
    m_bestConfig = m_config;
}

void TMinissaRun::StartPhase()
{
    const int iterations = m_options.Iterations;
    m_minEnd = m_options.MinPhaseIterations + iterations - 1;
    m_maxEnd = iterations + m_options.MaxPhaseIterations - 1;
    m_best = 1e37;
    m_previousStepIndex = -2;
    m_previousAngleCall = -1;
    m_stepsPerIteration = (m_phase == 1 && m_dims != 1) ? RankImageSteps : 1;
    if (m_phase == 2) {
        m_stepCorrection = (m_dims == 1 && m_n > 2) ? static_cast<double>(m_n) / (m_n - 2) : 1.0;
    }
}

double TMinissaRun::Evaluate()
{
    Normalize();
    if (m_phase == 1) {
        DistancesAndKeys();
        RankImages();
        // the gradient of the first step (f = 1) comes with the stress; it is used only when the iteration
        // takes a step
        m_gradientReady = true;
        return StressAndGradient();
    }
    m_gradientReady = false;
    ComputeDistances();
    Regression();
    return ComputeStress();
}

TMinissaRun::TVerdict TMinissaRun::Judge(double stress)
{
    if (stress < m_options.StopStress) {
        return TVerdict::Finish;
    }
    int& iterations = m_options.Iterations;
    if (!(std::abs(m_best - stress) / stress < RelativeChangeStop)) {
        if (m_best - stress >= 0) {
            m_gap = iterations - m_bestIteration;
            m_improvement = m_best - stress;
            m_best = stress;
            m_bestIteration = iterations;
            m_bestConfig = m_config;
        }
        if (iterations < m_minEnd) {
            return TVerdict::Step;
        }
        if (iterations > m_options.MaxIterations) {
            return TVerdict::Finish; // the current configuration stays
        }
        if (iterations >= m_maxEnd || iterations - 4 >= m_bestIteration) {
            // too long, or no new best for four iterations: back to the best
            m_config = m_bestConfig;
            iterations = m_bestIteration;
        } else if (!(iterations == m_bestIteration &&
                     m_improvement < SlowProgressFactor * static_cast<double>(m_gap) * m_gap * stress)) {
            return TVerdict::Step;
        }
    }
    // the phase ends: the stress no longer changes, the phase ran too long, or the last new best came too
    // slowly
    if (m_phase == 1) {
        m_phase = 2;
        iterations += 1;
        StartPhase();
        return TVerdict::Evaluate;
    }
    return TVerdict::Finish;
}

void TMinissaRun::TakeSteps(double stress)
{
    int& iterations = m_options.Iterations;
    iterations += 1;
    const double sq = stress * stress;
    const double f = m_phase == 1 ? 1.0 : 1.0 - sq;
    const double e = m_phase == 1 ? 1.0 : 1.0 - m_stepCorrection * sq;
    for (int k = 1; k <= m_stepsPerIteration; ++k) {
        if (m_gradientReady) {
            ReduceGradient();
        } else {
            Gradient(f);
        }
        m_gradientReady = false;
        // The step size keeps its memory of the angles only while the steps follow one another from the
        // best configuration; otherwise it starts again at 1.
        const int stepIndex = iterations - 2 + k;
        m_factor = AngleFactor(m_factor);
        if (!(m_bestIteration == iterations - 1 && stepIndex == m_previousStepIndex + 1)) {
            m_factor = 1;
        }
        m_previousStepIndex = stepIndex;
        const double scale = m_factor / (m_n * e);
        for (std::size_t i = 0; i < m_config.size(); ++i) {
            m_config[i] = static_cast<float>(m_config[i] - scale * m_gradient[i]);
        }
        if (m_phase == 2) {
            break;
        }
        const double previousRaw = m_raw;
        const double stepStress = DistancesStressAndGradient(); // and the next step's gradient (f = 1)
        m_gradientReady = true;
        if (!std::isfinite(stepStress)) {
            break; // the evaluation that follows reports it
        }
        if (stepStress < m_options.PhaseStopStress || m_raw > RawStressRatio * previousRaw) {
            break;
        }
    }
}

TStatus TMinissaRun::Run()
{
    FindTiedRuns();
    ShiftSubjects(-1); // 0-based from here on
    AllocateWork();
    m_options.Iterations = 1;
    StartPhase();
    // Every verdict is followed by one more evaluation, the last one included: the stress reported is the
    // one of the configuration returned.
    bool finished = false;
    double stress = 0;
    for (;;) {
        stress = Evaluate();
        if (!std::isfinite(stress) || !ConfigFinite()) {
            return TStatus::Failure(
                QStringLiteral("The scaling lost its configuration (the stress is not a finite number)."),
                msNotFinite);
        }
        if (finished) {
            break;
        }
        switch (Judge(stress)) {
        case TVerdict::Finish:
            finished = true;
            break;
        case TVerdict::Evaluate:
            break;
        case TVerdict::Step:
            TakeSteps(stress);
            break;
        }
    }
    m_options.Stress = stress;
    m_options.ExpectedStress = ExpectedStressOf(m_n, m_dims);
    ShiftSubjects(1);
    return TStatus();
}

} // namespace

void SortPairRange(std::vector<TMdsPair>& pairs, std::size_t first, std::size_t last)
{
    if (first >= last || last >= pairs.size()) {
        return;
    }
    const std::size_t count = last - first + 1;
    if (count >= ShellItemsFrom) {
        ShellSortPairs(pairs.data() + first, count);
    } else {
        SortRunByValue(pairs.data() + first, count);
    }
}

std::vector<int> MarkTies(const std::vector<float>& values, double tolerance)
{
    const std::size_t n = values.size();
    std::vector<int> ties(n, 0);
    if (n == 0) {
        return ties;
    }
    // The sentinel after the last value closes the last run: last value + 1 + |tolerance|.
    const double sentinel = static_cast<double>(values[n - 1]) + 1.0 + std::abs(tolerance);
    std::size_t b = 0;
    for (std::size_t a = 1; a <= n; ++a) {
        const double value = a < n ? static_cast<double>(values[a]) : sentinel;
        if (!(value - values[b] <= tolerance)) {
            ties[b] = static_cast<int>(a - b - 1);
            b = a;
        }
    }
    return ties;
}

std::vector<float> MonotoneRegression(const std::vector<float>& values)
{
    std::vector<TBlock> blocks;
    for (const float v : values) {
        PoolBlock(blocks, {v, 1});
    }
    std::vector<float> result;
    result.reserve(values.size());
    for (const TBlock& block : blocks) {
        result.insert(result.end(), block.count,
                      static_cast<float>(block.sum / static_cast<double>(block.count)));
    }
    return result;
}

double ExpectedStressOf(int n, int dims)
{
    if (n < 10 || n > 60 || dims > 5 || dims < 1) {
        return 99;
    }
    return (588.35 * std::sqrt(std::log(static_cast<double>(n))) -
            307.26 * std::sqrt(std::log(static_cast<double>(dims))) - 2.54 * n + 33.8 * dims - 524.25) /
           1000.0;
}

bool StartConfiguration(const std::vector<TMdsPair>& pairs, int dims, int n, std::vector<float>& config,
                        int denseMaxOrder)
{
    // L in Single cells, as a matrix of the containers holds it (lower triangle by rows, packed); the
    // weights are summed in double first.
    const std::size_t order = static_cast<std::size_t>(n);
    auto packed = [](std::size_t row, std::size_t col) { return row * (row + 1) / 2 + col; }; // col <= row
    const std::size_t cellCount = order * (order + 1) / 2;
    TLargeVector<double> sums(cellCount);
    const double npairs = static_cast<double>(pairs.size());
    // Every cell sums its weights in pair order, whoever sums it: the cells in bands of rows, one band per
    // thread, each band reading all pairs. A diagonal cell takes +w for each end of a pair in its row (a
    // pair of a subject with itself: -2w first).
    const std::size_t bands = std::min(order, static_cast<std::size_t>(ParallelThreads()));
    ParallelFor(bands, [&](std::size_t band) {
        const std::size_t firstRow = order * band / bands;
        const std::size_t lastRow = order * (band + 1) / bands;
        std::fill(sums.begin() + static_cast<std::ptrdiff_t>(packed(firstRow, 0)),
                  sums.begin() + static_cast<std::ptrdiff_t>(packed(lastRow, 0)), 1.0);
        const auto inBand = [firstRow, lastRow](std::size_t row) { return row >= firstRow && row < lastRow; };
        for (std::size_t k = 0; k < pairs.size(); ++k) {
            const std::size_t f = static_cast<std::size_t>(pairs[k].from - 1);
            const std::size_t g = static_cast<std::size_t>(pairs[k].to - 1);
            if (!inBand(f) && !inBand(g)) {
                continue;
            }
            const double w = static_cast<double>(k + 1) / npairs;
            if (f == g) {
                double& diagonal = sums[packed(f, f)];
                diagonal -= 2 * w;
                diagonal += w;
                diagonal += w;
                continue;
            }
            if (inBand(f)) {
                sums[packed(f, f)] += w;
            }
            if (inBand(g)) {
                sums[packed(g, g)] += w;
            }
            const std::size_t row = std::max(f, g);
            if (inBand(row)) {
                sums[packed(row, std::min(f, g))] -= w;
            }
        }
    });
    TLargeVector<float> cells(cellCount);
    constexpr std::size_t cellsPerChunk = std::size_t{1} << 16;
    ParallelFor(ChunksOf(cellCount, cellsPerChunk), [&](std::size_t chunk) {
        const std::size_t first = chunk * cellsPerChunk;
        const std::size_t last = std::min(cellCount, first + cellsPerChunk);
        for (std::size_t c = first; c < last; ++c) {
            cells[c] = static_cast<float>(sums[c]);
        }
    });
    TLargeVector<double>().swap(sums);

    const int wanted = std::min(dims + 1, n);
    std::vector<double> values;
    std::vector<std::vector<double>> vectors;
    bool found = false;
    if (n > denseMaxOrder) {
        // The full square of Single cells, so that every row of the product is one thread's dot product;
        // four running sums per row, added in a fixed order.
        TLargeVector<float> full(order * order);
        ParallelFor(ChunksOf(order, 64), [&](std::size_t chunk) {
            const std::size_t last = std::min(order, (chunk + 1) * 64);
            for (std::size_t i = chunk * 64; i < last; ++i) {
                float* row = full.data() + i * order;
                for (std::size_t k = 0; k < order; ++k) {
                    row[k] = cells[packed(std::max(i, k), std::min(i, k))];
                }
            }
        });
        const auto multiply = [&full, order](const double* x, double* y) {
            ParallelFor(ChunksOf(order, 64), [&](std::size_t chunk) {
                const std::size_t last = std::min(order, (chunk + 1) * 64);
                for (std::size_t i = chunk * 64; i < last; ++i) {
                    const float* row = full.data() + i * order;
                    double sums[4] = {0, 0, 0, 0};
                    std::size_t k = 0;
                    for (; k + 4 <= order; k += 4) {
                        for (std::size_t u = 0; u < 4; ++u) {
                            sums[u] += row[k + u] * x[k + u];
                        }
                    }
                    for (; k < order; ++k) {
                        sums[0] += row[k] * x[k];
                    }
                    y[i] = (sums[0] + sums[1]) + (sums[2] + sums[3]);
                }
            });
        };
        found = LeadingEigenpairs(n, multiply, wanted, values, vectors);
    }
    if (!found) {
        TEigenMatrix l(n);
        for (int i = 1; i <= n; ++i) {
            for (int j = 1; j <= n; ++j) {
                l(i, j) = cells[packed(std::max(i, j) - 1, std::min(i, j) - 1)];
            }
        }
        if (!EigenDecomposeDense(l, values, true)) {
            return false;
        }
        vectors.assign(wanted + 1, std::vector<double>());
        for (int j = 2; j <= wanted; ++j) {
            vectors[j].resize(n + 1);
            for (int i = 1; i <= n; ++i) {
                vectors[j][i] = l(i, j);
            }
        }
    }
    config.assign(order * dims, 0.0f);
    for (int i = 2; i <= dims + 1; ++i) {
        const int column = i - 2;
        if (i <= n && values[i] > 0) {
            const double root = std::sqrt(values[i]);
            for (int j = 1; j <= n; ++j) {
                config[static_cast<std::size_t>(j - 1) * dims + column] =
                    static_cast<float>(root * vectors[i][j]);
            }
        } else {
            for (int j = 1; j <= n; ++j) {
                config[static_cast<std::size_t>(j - 1) * dims + column] = static_cast<float>(i * j * 0.002);
            }
        }
    }
    return true;
}

namespace {

TStatus ScalePairs(std::vector<TMdsPair>& pairs, int n, int dims, bool similarities, tmdsoptions& options,
                   std::vector<float>& config)
{
    if (n < 2) {
        return Refused(QStringLiteral("Scaling needs at least 2 points."));
    }
    if (dims < 1) {
        return Refused(QStringLiteral("Scaling needs at least 1 dimension."));
    }
    if (pairs.empty()) {
        return Refused(QStringLiteral("Scaling needs at least one proximity."));
    }
    // the first pair that cannot be used, chunk by chunk on all threads
    constexpr std::size_t chunkSize = std::size_t{1} << 16;
    const std::size_t count = pairs.size();
    const std::size_t chunks = ChunksOf(count, chunkSize);
    std::vector<std::size_t> firstUnusable(chunks, count);
    ParallelFor(chunks, [&](std::size_t chunk) {
        const std::size_t last = std::min(count, (chunk + 1) * chunkSize);
        for (std::size_t k = chunk * chunkSize; k < last; ++k) {
            const TMdsPair& p = pairs[k];
            if (p.from < 1 || p.from > n || p.to < 1 || p.to > n || !std::isfinite(p.value) ||
                p.value >= 1e37f) {
                firstUnusable[chunk] = k;
                break;
            }
        }
    });
    for (const std::size_t k : firstUnusable) {
        if (k == count) {
            continue;
        }
        const TMdsPair& p = pairs[k];
        if (p.from < 1 || p.from > n || p.to < 1 || p.to > n) {
            return Refused(QStringLiteral("A proximity names a point outside 1..%1.").arg(n));
        }
        return Refused(QStringLiteral("Scaling cannot use missing proximities (point %1 and %2).")
                           .arg(p.from)
                           .arg(p.to));
    }
    if (!options.InitialConfiguration && config.size() != static_cast<std::size_t>(n) * dims) {
        return Refused(
            QStringLiteral("The start configuration does not hold %1 x %2 coordinates.").arg(n).arg(dims));
    }
    if (similarities) {
        // larger means more dissimilar from here on, over the same range
        std::vector<std::pair<float, float>> ranges(chunks, {pairs.front().value, pairs.front().value});
        ParallelFor(chunks, [&](std::size_t chunk) {
            const std::size_t last = std::min(count, (chunk + 1) * chunkSize);
            auto& [lo, hi] = ranges[chunk];
            for (std::size_t k = chunk * chunkSize; k < last; ++k) {
                lo = std::min(lo, pairs[k].value);
                hi = std::max(hi, pairs[k].value);
            }
        });
        float lo = ranges.front().first;
        float hi = ranges.front().second;
        for (const auto& [chunkLow, chunkHigh] : ranges) {
            lo = std::min(lo, chunkLow);
            hi = std::max(hi, chunkHigh);
        }
        const double sum = static_cast<double>(lo) + hi;
        ParallelFor(chunks, [&](std::size_t chunk) {
            const std::size_t last = std::min(count, (chunk + 1) * chunkSize);
            for (std::size_t k = chunk * chunkSize; k < last; ++k) {
                pairs[k].value = static_cast<float>(sum - pairs[k].value);
            }
        });
    }
    if (options.SortPairs) {
        SortPairsByValue(pairs);
    }
    if (options.InitialConfiguration && !StartConfiguration(pairs, dims, n, config)) {
        return TStatus::Failure(EigenFailureText, msEigenFailed);
    }
    TMinissaRun run(pairs, n, dims, options, config);
    return run.Run();
}

} // namespace

TStatus MinissaPairs(std::vector<TMdsPair>& pairs, int n, int dims, bool similarities, tmdsoptions& options,
                     std::vector<float>& config)
{
    try {
        return ScalePairs(pairs, n, dims, similarities, options, config);
    } catch (const std::bad_alloc&) {
    } catch (const std::length_error&) {
    }
    AllocError = 1;
    return TStatus::Failure(OutOfMemoryText, msOutOfMemory);
}

namespace {

bool ScaleContainers(tedgelist& Pairs, tsmat& Config, int N, tmdsoptions& Options, bool Similarities,
                     int Dims, int NPairs)
{
    if (NPairs < 0 || NPairs > Pairs.Capacity() || N < 0 || Dims < 0) {
        return false;
    }
    const std::size_t count = static_cast<std::size_t>(NPairs);
    constexpr std::size_t chunkSize = std::size_t{1} << 16;
    std::vector<TMdsPair> pairs;
    pairs.reserve(count);
    AdviseHugePages(pairs.data(), count * sizeof(TMdsPair)); // millions of pairs: fresh pages are slow
    pairs.resize(count);
    if (count > 0) {
        // element k of the containers is pair k - 1
        const float* values = Pairs.DataPtr();
        const int* from = Pairs.FromIndex().DataPtr();
        const int* to = Pairs.ToIndex().DataPtr();
        if (!values || !from || !to) {
            return false;
        }
        ParallelFor(ChunksOf(count, chunkSize), [&](std::size_t chunk) {
            const std::size_t last = std::min(count, (chunk + 1) * chunkSize);
            for (std::size_t k = chunk * chunkSize; k < last; ++k) {
                pairs[k] = {values[k + 1], from[k + 1], to[k + 1]};
            }
        });
    }
    std::vector<float> config;
    if (!Options.InitialConfiguration) {
        if (!Config.IsAllocated() || Config.RowCapacity() < N || Config.ColCapacity() < Dims) {
            return false;
        }
        config.resize(static_cast<std::size_t>(N) * Dims);
        for (int i = 1; i <= N; ++i) {
            for (int a = 1; a <= Dims; ++a) {
                config[static_cast<std::size_t>(i - 1) * Dims + a - 1] = Config.GetCell(i, a);
            }
        }
    }
    if (const TStatus scaled = MinissaPairs(pairs, N, Dims, Similarities, Options, config); !scaled) {
        if (scaled.code() == msEigenFailed) {
            AllocError = 1;
        }
        return false;
    }
    if (Pairs.Capacity() < NPairs + 2 && !Pairs.Resize(NPairs + 2, false)) {
        return false;
    }
    if (count > 0) {
        float* values = Pairs.DataPtr();
        int* from = Pairs.FromIndex().DataPtr();
        int* to = Pairs.ToIndex().DataPtr();
        if (!values || !from || !to) {
            return false;
        }
        ParallelFor(ChunksOf(count, chunkSize), [&](std::size_t chunk) {
            const std::size_t last = std::min(count, (chunk + 1) * chunkSize);
            for (std::size_t k = chunk * chunkSize; k < last; ++k) {
                values[k + 1] = pairs[k].value;
                from[k + 1] = pairs[k].from;
                to[k + 1] = pairs[k].to;
            }
        });
    }
    if ((!Config.IsAllocated() || Config.RowCapacity() < N || Config.ColCapacity() < Dims) &&
        !Config.SetSize(N, Dims)) {
        return false;
    }
    for (int i = 1; i <= N; ++i) {
        for (int a = 1; a <= Dims; ++a) {
            Config.SetCell(i, a, config[static_cast<std::size_t>(i - 1) * Dims + a - 1]);
        }
    }
    return true;
}

} // namespace

bool Minissa(tedgelist& Pairs, tsmat& Config, int N, tmdsoptions& Options, bool Similarities, int Dims,
             int NPairs)
{
    try {
        return ScaleContainers(Pairs, Config, N, Options, Similarities, Dims, NPairs);
    } catch (const std::bad_alloc&) {
    } catch (const std::length_error&) {
    }
    AllocError = 1;
    return false;
}
