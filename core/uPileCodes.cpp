// SPDX-License-Identifier: MIT
#include "core/uPileCodes.h"

#include "core/utvec.h"

#include <algorithm>
#include <bit>
#include <limits>
#include <new>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define OLM_X86_KERNELS 1
#endif

namespace {

// Eight 64-bit words make one 512-bit register. PlaneWords rounds every plane up to a multiple of
// this, so the wide kernels never need a partial block, and the scalar kernel's two-words-per-step
// loop always meets an even count.
constexpr std::size_t WordsPerBlock = 8; // one 512-bit register

// Word bit >> 6 and bit bit & 63 inside it. For example, bit 130 sets bit 2 of word 2. The plane
// must already be long enough, because the index is not checked.
inline void SetBit(std::vector<std::uint64_t>& plane, std::int64_t bit)
{
    plane[std::size_t(bit >> 6)] |= std::uint64_t(1) << (bit & 63);
}

// Same as the vector form, for the per-pile and per-row masks that are indexed by row number.
inline void SetBit(std::uint64_t* words, int bit)
{
    words[std::size_t(bit) >> 6] |= std::uint64_t(1) << (bit & 63);
}

/// ORs the first count bits of source into target from bit position at on; no bit of target beyond at + count
/// is touched.
inline void OrBits(std::uint64_t* target, std::int64_t at, const std::uint64_t* source, int count)
{
    // The target word that holds bit position at. Bits of source then go in from bit shift of this
    // word upward.
    std::uint64_t* word = target + std::size_t(at >> 6);
    const int shift = int(at & 63);
    const int whole = count / 64;
    // Each whole source word is split over two target words. For example, at = 70 gives shift 6:
    // source bits 0..57 land in word 1 at bits 6..63, and source bits 58..63 land in word 2 at
    // bits 0..5.
    for (int k = 0; k < whole; ++k) {
        const std::uint64_t bits = source[k];
        word[k] |= bits << shift;
        // A shift by 64 is undefined in C++. When at is word-aligned, each source word fits
        // exactly in one target word and nothing spills.
        if (shift != 0) {
            word[k + 1] |= bits >> (64 - shift);
        }
    }
    const int rest = count % 64;
    if (rest != 0) {
        // The mask keeps only the low rest bits. This lets a caller pass a full row mask and copy
        // just the rows below its own row. With rest = 5 the mask is 0b11111.
        const std::uint64_t bits = source[whole] & ((std::uint64_t(1) << rest) - 1);
        word[whole] |= bits << shift;
        // The next word is written only when the tail crosses a word boundary. For example, shift
        // 62 with rest 5 reaches bit 67, so 3 bits spill. A tail that fits leaves the next word,
        // which may lie past the plane's end, untouched.
        if (shift != 0 && shift + rest > 64) {
            word[whole + 1] |= bits >> (64 - shift);
        }
    }
}

// ---- popcount kernels
// ----------------------------------------------------------------------------------------- Each returns the
// number of pairs whose codes differ: popcount of a ^ b (plain), or of (ta ^ tb) | (ma ^ mb) | (oa ^ ob)
// (full). Word counts are whole multiples of WordsPerBlock.

std::uint64_t DiffPlainPortable(const std::uint64_t* a, const std::uint64_t* b, std::size_t words)
{
    // One popcount per word of a ^ b. This works on any target and is the fallback when no x86
    // kernel is chosen.
    std::uint64_t sum = 0;
    for (std::size_t i = 0; i < words; ++i) {
        sum += std::uint64_t(std::popcount(a[i] ^ b[i]));
    }
    return sum;
}

// A pair's code is spread over three planes. ORing the three per-plane differences before counting
// makes a pair that differs in several planes count only once.
std::uint64_t DiffFullPortable(const std::uint64_t* ta, const std::uint64_t* ma, const std::uint64_t* oa,
                               const std::uint64_t* tb, const std::uint64_t* mb, const std::uint64_t* ob,
                               std::size_t words)
{
    std::uint64_t sum = 0;
    for (std::size_t i = 0; i < words; ++i) {
        sum += std::uint64_t(std::popcount((ta[i] ^ tb[i]) | (ma[i] ^ mb[i]) | (oa[i] ^ ob[i])));
    }
    return sum;
}

#ifdef OLM_X86_KERNELS
// Adds the eight 64-bit lane totals of an accumulator. The aligned store needs the 64-byte
// alignment given to parts.
__attribute__((target("avx512f"))) std::uint64_t SumLanes(__m512i lanes)
{
    alignas(64) std::uint64_t parts[WordsPerBlock];
    _mm512_store_si512(parts, lanes);
    std::uint64_t sum = 0;
    for (std::uint64_t part : parts) {
        sum += part;
    }
    return sum;
}

// Two independent sums let consecutive popcounts overlap. The loop reads words i and i + 1, so it
// relies on words being even, which the multiple-of-WordsPerBlock rule gives.
__attribute__((target("popcnt"))) std::uint64_t DiffPlainScalar(const std::uint64_t* a,
                                                                const std::uint64_t* b, std::size_t words)
{
    std::uint64_t sum0 = 0;
    std::uint64_t sum1 = 0;
    for (std::size_t i = 0; i < words; i += 2) {
        sum0 += std::uint64_t(__builtin_popcountll(a[i] ^ b[i]));
        sum1 += std::uint64_t(__builtin_popcountll(a[i + 1] ^ b[i + 1]));
    }
    return sum0 + sum1;
}

// Scalar form of the three-plane count, one word at a time. It uses the hardware popcount when the
// CPU reports it.
__attribute__((target("popcnt"))) std::uint64_t
DiffFullScalar(const std::uint64_t* ta, const std::uint64_t* ma, const std::uint64_t* oa,
               const std::uint64_t* tb, const std::uint64_t* mb, const std::uint64_t* ob, std::size_t words)
{
    std::uint64_t sum = 0;
    for (std::size_t i = 0; i < words; ++i) {
        sum += std::uint64_t(__builtin_popcountll((ta[i] ^ tb[i]) | (ma[i] ^ mb[i]) | (oa[i] ^ ob[i])));
    }
    return sum;
}

// Plain count with 512-bit XOR and per-lane popcount. Each lane accumulator sums its own word's
// counts, and SumLanes adds them at the end.
__attribute__((target("avx512f,avx512vpopcntdq"))) std::uint64_t
DiffPlainWide(const std::uint64_t* a, const std::uint64_t* b, std::size_t words)
{
    __m512i acc0 = _mm512_setzero_si512();
    __m512i acc1 = _mm512_setzero_si512();
    std::size_t i = 0;
    // Two blocks per step on two accumulators. For example, 24 words take one step here (words
    // 0..15) and one step of the tail loop (words 16..23).
    for (; i + 2 * WordsPerBlock <= words; i += 2 * WordsPerBlock) {
        const __m512i x0 = _mm512_xor_si512(_mm512_loadu_si512(a + i), _mm512_loadu_si512(b + i));
        const __m512i x1 = _mm512_xor_si512(_mm512_loadu_si512(a + i + WordsPerBlock),
                                            _mm512_loadu_si512(b + i + WordsPerBlock));
        acc0 = _mm512_add_epi64(acc0, _mm512_popcnt_epi64(x0));
        acc1 = _mm512_add_epi64(acc1, _mm512_popcnt_epi64(x1));
    }
    // Leftover single block when words is an odd multiple of WordsPerBlock.
    for (; i < words; i += WordsPerBlock) {
        const __m512i x = _mm512_xor_si512(_mm512_loadu_si512(a + i), _mm512_loadu_si512(b + i));
        acc0 = _mm512_add_epi64(acc0, _mm512_popcnt_epi64(x));
    }
    // The two accumulators are combined lane by lane before the one horizontal sum.
    return SumLanes(_mm512_add_epi64(acc0, acc1));
}

// Wide form of the three-plane count. Per block it loads six registers and merges the three
// differences with one ternary-logic OR.
__attribute__((target("avx512f,avx512vpopcntdq"))) std::uint64_t
DiffFullWide(const std::uint64_t* ta, const std::uint64_t* ma, const std::uint64_t* oa,
             const std::uint64_t* tb, const std::uint64_t* mb, const std::uint64_t* ob, std::size_t words)
{
    __m512i acc = _mm512_setzero_si512();
    for (std::size_t i = 0; i < words; i += WordsPerBlock) {
        const __m512i t = _mm512_xor_si512(_mm512_loadu_si512(ta + i), _mm512_loadu_si512(tb + i));
        const __m512i m = _mm512_xor_si512(_mm512_loadu_si512(ma + i), _mm512_loadu_si512(mb + i));
        const __m512i o = _mm512_xor_si512(_mm512_loadu_si512(oa + i), _mm512_loadu_si512(ob + i));
        const __m512i any = _mm512_ternarylogic_epi64(t, m, o, 0xFE); // t | m | o
        acc = _mm512_add_epi64(acc, _mm512_popcnt_epi64(any));
    }
    return SumLanes(acc);
}

// One sort against four: the first sort's words are loaded once for all four pairs, which halves the loads
// of the quadratic step.
__attribute__((target("avx512f,avx512vpopcntdq"))) void
DiffPlainWide4(const std::uint64_t* a, const std::uint64_t* const* b, std::size_t words, std::uint64_t* out)
{
    const std::uint64_t* b0 = b[0];
    const std::uint64_t* b1 = b[1];
    const std::uint64_t* b2 = b[2];
    const std::uint64_t* b3 = b[3];
    __m512i acc0 = _mm512_setzero_si512();
    __m512i acc1 = _mm512_setzero_si512();
    __m512i acc2 = _mm512_setzero_si512();
    __m512i acc3 = _mm512_setzero_si512();
    // Each block of a is loaded once and XORed with the matching block of all four partners. The
    // per-partner totals stay in separate lane accumulators.
    for (std::size_t i = 0; i < words; i += WordsPerBlock) {
        const __m512i x = _mm512_loadu_si512(a + i);
        acc0 = _mm512_add_epi64(acc0, _mm512_popcnt_epi64(_mm512_xor_si512(x, _mm512_loadu_si512(b0 + i))));
        acc1 = _mm512_add_epi64(acc1, _mm512_popcnt_epi64(_mm512_xor_si512(x, _mm512_loadu_si512(b1 + i))));
        acc2 = _mm512_add_epi64(acc2, _mm512_popcnt_epi64(_mm512_xor_si512(x, _mm512_loadu_si512(b2 + i))));
        acc3 = _mm512_add_epi64(acc3, _mm512_popcnt_epi64(_mm512_xor_si512(x, _mm512_loadu_si512(b3 + i))));
    }
    // out[g] receives the differing count against b[g], in the order the partners were passed.
    out[0] = SumLanes(acc0);
    out[1] = SumLanes(acc1);
    out[2] = SumLanes(acc2);
    out[3] = SumLanes(acc3);
}

/// Lanes of t | m | o differing from the partner's words, counted per lane.
__attribute__((target("avx512f,avx512vpopcntdq"), always_inline)) inline __m512i
DifferingWide(__m512i t, __m512i m, __m512i o, const std::uint64_t* tr, const std::uint64_t* mr,
              const std::uint64_t* orr)
{
    // Differences of the first sort's three planes against one partner. The caller loads t, m and
    // o once per block and reuses them for all four partners.
    const __m512i dt = _mm512_xor_si512(t, _mm512_loadu_si512(tr));
    const __m512i dm = _mm512_xor_si512(m, _mm512_loadu_si512(mr));
    const __m512i dOther = _mm512_xor_si512(o, _mm512_loadu_si512(orr));
    return _mm512_popcnt_epi64(_mm512_ternarylogic_epi64(dt, dm, dOther, 0xFE)); // dt | dm | dOther
}

__attribute__((target("avx512f,avx512vpopcntdq"))) void
DiffFullWide4(const std::uint64_t* ta, const std::uint64_t* ma, const std::uint64_t* oa,
              const std::uint64_t* const* tb, const std::uint64_t* const* mb, const std::uint64_t* const* ob,
              std::size_t words, std::uint64_t* out)
{
    // Pointers and sums in named locals, so that they stay in registers.
    const std::uint64_t* t0 = tb[0];
    const std::uint64_t* t1 = tb[1];
    const std::uint64_t* t2 = tb[2];
    const std::uint64_t* t3 = tb[3];
    const std::uint64_t* m0 = mb[0];
    const std::uint64_t* m1 = mb[1];
    const std::uint64_t* m2 = mb[2];
    const std::uint64_t* m3 = mb[3];
    const std::uint64_t* o0 = ob[0];
    const std::uint64_t* o1 = ob[1];
    const std::uint64_t* o2 = ob[2];
    const std::uint64_t* o3 = ob[3];
    __m512i acc0 = _mm512_setzero_si512();
    __m512i acc1 = _mm512_setzero_si512();
    __m512i acc2 = _mm512_setzero_si512();
    __m512i acc3 = _mm512_setzero_si512();
    // One block of the first sort's three planes per step, compared with the same block of each of
    // the four partners.
    for (std::size_t i = 0; i < words; i += WordsPerBlock) {
        const __m512i t = _mm512_loadu_si512(ta + i);
        const __m512i m = _mm512_loadu_si512(ma + i);
        const __m512i o = _mm512_loadu_si512(oa + i);
        acc0 = _mm512_add_epi64(acc0, DifferingWide(t, m, o, t0 + i, m0 + i, o0 + i));
        acc1 = _mm512_add_epi64(acc1, DifferingWide(t, m, o, t1 + i, m1 + i, o1 + i));
        acc2 = _mm512_add_epi64(acc2, DifferingWide(t, m, o, t2 + i, m2 + i, o2 + i));
        acc3 = _mm512_add_epi64(acc3, DifferingWide(t, m, o, t3 + i, m3 + i, o3 + i));
    }
    out[0] = SumLanes(acc0);
    out[1] = SumLanes(acc1);
    out[2] = SumLanes(acc2);
    out[3] = SumLanes(acc3);
}

/// A sort without missing or other values against four that may have them: a pair differs where the
/// together bits differ or the partner's pair is irregular (missing or another value), since the first's pair
/// is always 0 or 1. Two loads per partner instead of three, and none for the first's empty planes.
__attribute__((target("avx512f,avx512vpopcntdq"))) void DiffMixedWide4(const std::uint64_t* ta,
                                                                       const std::uint64_t* const* tb,
                                                                       const std::uint64_t* const* ib,
                                                                       std::size_t words, std::uint64_t* out)
{
    const std::uint64_t* t0 = tb[0];
    const std::uint64_t* t1 = tb[1];
    const std::uint64_t* t2 = tb[2];
    const std::uint64_t* t3 = tb[3];
    const std::uint64_t* i0 = ib[0];
    const std::uint64_t* i1 = ib[1];
    const std::uint64_t* i2 = ib[2];
    const std::uint64_t* i3 = ib[3];
    __m512i acc0 = _mm512_setzero_si512();
    __m512i acc1 = _mm512_setzero_si512();
    __m512i acc2 = _mm512_setzero_si512();
    __m512i acc3 = _mm512_setzero_si512();
    // With a = first's together, b = partner's together and c = partner's irregular, a pair counts
    // as differing where the together bits differ or the partner's pair is missing or another
    // value.
    constexpr int XorOr = 0xBE; // (a ^ b) | c
    for (std::size_t i = 0; i < words; i += WordsPerBlock) {
        const __m512i t = _mm512_loadu_si512(ta + i);
        // Only two partner loads per block here, against three in DiffFullWide4. The first sort
        // contributes its together plane alone.
        acc0 = _mm512_add_epi64(acc0, _mm512_popcnt_epi64(_mm512_ternarylogic_epi64(
                                          t, _mm512_loadu_si512(t0 + i), _mm512_loadu_si512(i0 + i), XorOr)));
        acc1 = _mm512_add_epi64(acc1, _mm512_popcnt_epi64(_mm512_ternarylogic_epi64(
                                          t, _mm512_loadu_si512(t1 + i), _mm512_loadu_si512(i1 + i), XorOr)));
        acc2 = _mm512_add_epi64(acc2, _mm512_popcnt_epi64(_mm512_ternarylogic_epi64(
                                          t, _mm512_loadu_si512(t2 + i), _mm512_loadu_si512(i2 + i), XorOr)));
        acc3 = _mm512_add_epi64(acc3, _mm512_popcnt_epi64(_mm512_ternarylogic_epi64(
                                          t, _mm512_loadu_si512(t3 + i), _mm512_loadu_si512(i3 + i), XorOr)));
    }
    out[0] = SumLanes(acc0);
    out[1] = SumLanes(acc1);
    out[2] = SumLanes(acc2);
    out[3] = SumLanes(acc3);
}
#endif

using TPlainKernel = std::uint64_t (*)(const std::uint64_t*, const std::uint64_t*, std::size_t);
using TFullKernel = std::uint64_t (*)(const std::uint64_t*, const std::uint64_t*, const std::uint64_t*,
                                      const std::uint64_t*, const std::uint64_t*, const std::uint64_t*,
                                      std::size_t);

using TPlainKernel4 = void (*)(const std::uint64_t*, const std::uint64_t* const*, std::size_t,
                               std::uint64_t*);
using TFullKernel4 = void (*)(const std::uint64_t*, const std::uint64_t*, const std::uint64_t*,
                              const std::uint64_t* const*, const std::uint64_t* const*,
                              const std::uint64_t* const*, std::size_t, std::uint64_t*);
using TMixedKernel4 = void (*)(const std::uint64_t*, const std::uint64_t* const*, const std::uint64_t* const*,
                               std::size_t, std::uint64_t*);

// The kernel set in use. The defaults are the portable single-pair kernels and no four-partner
// kernels, which makes CountEqualPairsRow fall back to one CountEqualPairs call per partner.
struct TKernels
{
    TPopcountPath Path = TPopcountPath::Portable;
    TPlainKernel Plain = DiffPlainPortable;
    TFullKernel Full = DiffFullPortable;
    // Scalar and portable sets leave all three four-partner pointers null. Only the wide set fills
    // them.
    TPlainKernel4 Plain4 = nullptr; // null: four single calls
    TFullKernel4 Full4 = nullptr;
    TMixedKernel4 Mixed4 = nullptr; // null: Full4
};

// Both features are required because the wide kernels use 512-bit registers and the 64-bit lane
// popcount.
bool CpuHasWide()
{
#ifdef OLM_X86_KERNELS
    return __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512vpopcntdq");
#else
    return false;
#endif
}

// Hardware popcount for the scalar kernels. It is checked at run time, so one binary runs on CPUs
// with and without it.
bool CpuHasScalar()
{
#ifdef OLM_X86_KERNELS
    return __builtin_cpu_supports("popcnt");
#else
    return false;
#endif
}

// Picks the best set allowed by the request and the CPU. Auto and Wide try the wide set first. Any
// request other than Portable then tries the scalar set. Everything else ends with the portable
// defaults. Asking for Wide on a CPU without it therefore yields Scalar or Portable, and Path
// records which one.
TKernels ChooseKernels(TPopcountPath wanted)
{
    TKernels kernels;
#ifdef OLM_X86_KERNELS
    if ((wanted == TPopcountPath::Auto || wanted == TPopcountPath::Wide) && CpuHasWide()) {
        return {TPopcountPath::Wide, DiffPlainWide, DiffFullWide,
                DiffPlainWide4,      DiffFullWide4, DiffMixedWide4};
    }
    if (wanted != TPopcountPath::Portable && CpuHasScalar()) {
        // Mixed4 is not listed and keeps its null default, like Plain4 and Full4 here.
        return {TPopcountPath::Scalar, DiffPlainScalar, DiffFullScalar, nullptr, nullptr};
    }
#else
    (void)wanted;
#endif
    // Portable set: the request was Portable, or the CPU offers neither feature, or this is not an
    // x86 build.
    return kernels;
}

// One set shared by every thread. It is chosen with Auto on first use, and SetPopcountPath
// overwrites it in place.
TKernels& Kernels()
{
    static TKernels kernels = ChooseKernels(TPopcountPath::Auto);
    return kernels;
}

/// A plane of zeros at least Words long, standing in for a plane a sort does not store.
const std::uint64_t* ZeroPlane(std::size_t words)
{
    // Each thread has its own buffer, which only ever grows. A returned pointer stays usable until
    // a longer request on the same thread reallocates the buffer.
    thread_local std::vector<std::uint64_t> zeros;
    if (zeros.size() < words) {
        zeros.assign(words, 0);
    }
    return zeros.data();
}

/// Pairs that carry another value in both sorts but not the same one: their codes agree, their values do not.
std::int64_t CountUnequalOtherValues(const TPileCodes& first, const TPileCodes& second)
{
    // Merge walk over two lists sorted by pair index, linear in their total length. Only pairs
    // listed in both are compared. Such pairs have equal bits in every plane, so the kernels count
    // them as agreeing, and this adds the ones whose stored fractions differ. For example, 0.5
    // against 0.25 on the same pair counts 1.
    const auto& a = first.OtherValues();
    const auto& b = second.OtherValues();
    std::int64_t unequal = 0;
    std::size_t i = 0;
    std::size_t j = 0;
    while (i < a.size() && j < b.size()) {
        if (a[i].first < b[j].first) {
            ++i;
        } else if (b[j].first < a[i].first) {
            ++j;
        } else {
            if (a[i].second != b[j].second) {
                ++unequal;
            }
            ++i;
            ++j;
        }
    }
    return unequal;
}

} // namespace

// ---- TPileCodes
// -----------------------------------------------------------------------------------------------

std::size_t TPileCodes::PlaneWords(int itemCount)
{
    // A negative item count is treated as zero. The pair bits are rounded up to whole words and
    // then to whole blocks. For example, 100 pair bits need 2 words, which become 8.
    const std::int64_t bits = PairCount(std::max(itemCount, 0));
    const std::int64_t words = (bits + 63) / 64;
    return std::size_t((words + std::int64_t(WordsPerBlock) - 1) / std::int64_t(WordsPerBlock)) *
           WordsPerBlock;
}

// Assigning a default object resets every member, including the planes and placement lists.
void TPileCodes::Clear()
{
    *this = TPileCodes();
}

void TPileCodes::BuildPlacements(int itemCount, const std::vector<bool>& itemEnabled,
                                 const std::vector<std::vector<int>>& piles)
{
    // Flattens the piles into one row list plus start offsets. For example, piles {{3, 1}, {2}}
    // become rows {3, 1, 2} and pileStart {0, 2, 3}.
    std::vector<int> rows;
    std::vector<int> pileStart{0};
    for (const std::vector<int>& pile : piles) {
        rows.insert(rows.end(), pile.begin(), pile.end());
        pileStart.push_back(int(rows.size()));
    }
    BuildPlacements(itemCount, itemEnabled, rows, pileStart);
}

void TPileCodes::BuildPlacements(int itemCount, const std::vector<bool>& itemEnabled,
                                 const std::vector<int>& rows, const std::vector<int>& pileStart)
{
    // Cleared first, so the object is left empty when the size check below throws.
    Clear();
    // Pair indexes are kept in 32 bits.
    if (itemCount < 0 || PairCount(itemCount) > std::int64_t(std::numeric_limits<std::uint32_t>::max())) {
        // Negative counts, and counts with more pairs than a 32-bit index can hold, are refused as
        // an allocation failure. The pair index is stored as std::uint32_t in the other-value
        // list.
        throw std::bad_alloc();
    }
    m_itemCount = itemCount;
    // Count 0 means not sorted, and firstPile -1 means no pile yet. A disabled row that appears in
    // no pile keeps count 0.
    m_counts.assign(std::size_t(itemCount), 0);
    m_firstPile.assign(std::size_t(itemCount), -1);
    // pileStart has one more entry than there are piles, since each pile runs from its entry to
    // the next.
    m_pileCount = pileStart.empty() ? 0 : int(pileStart.size()) - 1;
    for (int pile = 0; pile < m_pileCount; ++pile) {
        for (int k = pileStart[std::size_t(pile)]; k < pileStart[std::size_t(pile) + 1]; ++k) {
            const int row = rows[std::size_t(k)];
            if (row < 0 || row >= itemCount) {
                continue; // names no item
            }
            int& count = m_counts[std::size_t(row)];
            // A disabled row that does appear in a pile gets DisabledCount and no pile. Later
            // appearances set the same value again.
            if (!itemEnabled[std::size_t(row)]) {
                count = DisabledCount;
                continue;
            }
            // A row listed twice in one pile counts twice and gets an extra placement with that
            // same pile.
            ++count;
            if (m_firstPile[std::size_t(row)] < 0) {
                m_firstPile[std::size_t(row)] = pile;
            } else {
                // Every placement after the first is kept as (row, pile), so rows placed once cost
                // no list entry.
                m_extraPlacements.emplace_back(row, pile);
            }
        }
    }
    // Stable by row only, so each row's extra piles keep their pile order. PilesOf relies on this
    // grouping for its binary search.
    std::stable_sort(m_extraPlacements.begin(), m_extraPlacements.end(),
                     [](const auto& x, const auto& y) { return x.first < y.first; });
}

// Gives the first pile and then the row's extra piles found by binary search. The list is empty
// for rows with no pile, that is, unsorted or disabled rows.
void TPileCodes::PilesOf(int row, std::vector<int>& piles) const
{
    piles.clear();
    if (m_firstPile[std::size_t(row)] < 0) {
        return;
    }
    piles.push_back(m_firstPile[std::size_t(row)]);
    auto it =
        std::lower_bound(m_extraPlacements.begin(), m_extraPlacements.end(), row,
                         [](const std::pair<int, int>& entry, int value) { return entry.first < value; });
    for (; it != m_extraPlacements.end() && it->first == row; ++it) {
        piles.push_back(it->second);
    }
}

// Counts the matches between a's and b's placements. Each pile placement of a is paired with each
// equal pile placement of b. For example, a in piles {0, 2} and b in {2, 2} gives 2.
int TPileCodes::Proximity(int a, int b) const
{
    // A row paired with itself gives 0, as does any row whose count is zero or less.
    if (a == b || m_counts[std::size_t(a)] <= 0 || m_counts[std::size_t(b)] <= 0) {
        return 0;
    }
    // Fast path for two rows placed once: they are together exactly when their only piles match,
    // and no lists are built.
    if (m_counts[std::size_t(a)] == 1 && m_counts[std::size_t(b)] == 1) {
        return m_firstPile[std::size_t(a)] == m_firstPile[std::size_t(b)] ? 1 : 0;
    }
    std::vector<int> pilesA;
    std::vector<int> pilesB;
    PilesOf(a, pilesA);
    PilesOf(b, pilesB);
    int together = 0;
    for (int x : pilesA) {
        together += int(std::count(pilesB.begin(), pilesB.end(), x));
    }
    return together;
}

// Shared placements divided by the smaller placement count. For example, a in 2 piles and b in 3
// piles sharing 1 gives 1 / 2 = 0.5. A disabled row gives 0, and an unsorted row gives
// MissingSingle.
float TPileCodes::Normalized(int a, int b) const
{
    const int countA = m_counts[std::size_t(a)];
    const int countB = m_counts[std::size_t(b)];
    if (a == b || countA == DisabledCount || countB == DisabledCount) {
        return 0.0f;
    }
    const int smaller = std::min(countA, countB);
    if (smaller <= 0) {
        return MissingSingle;
    }
    return float(double(Proximity(a, b)) / double(smaller));
}

void TPileCodes::BuildNormalized()
{
    // Stays false while the planes are rebuilt and is set true only at the end. All planes and
    // lists are emptied first, so nothing from an earlier build survives.
    m_normalized = false;
    m_together.clear();
    m_missing.clear();
    m_other.clear();
    m_irregular.clear();
    m_otherValues.clear();
    const int n = m_itemCount;
    const std::size_t words = PlaneWords(n);
    m_together.assign(words, 0);

    // Rows placed exactly once: a pair of them is together (value 1) exactly when they share that pile. Each
    // pile keeps the rows placed once in it as a bit mask over the rows; row a's pairs (a, b < a) are the
    // first a bits of its pile's mask, copied whole into the plane where the row's pairs begin.
    const std::size_t rowWords = (static_cast<std::size_t>(n) + 63) / 64;
    // One row mask of rowWords words per pile, holding the rows placed in that pile exactly once.
    std::vector<std::uint64_t> pileRows(static_cast<std::size_t>(m_pileCount) * rowWords, 0);
    bool anyMulti = false;
    bool anyMissing = false;
    int takingPart = 0; // rows that are not disabled
    for (int row = 0; row < n; ++row) {
        const int count = m_counts[std::size_t(row)];
        if (count == 1) {
            // Only rows placed once go into the masks. Rows placed several times are handled
            // pairwise below, and unsorted rows are handled by the missing plane.
            SetBit(pileRows.data() + std::size_t(m_firstPile[std::size_t(row)]) * rowWords, row);
        } else if (count > 1) {
            anyMulti = true;
        } else if (count == 0) {
            anyMissing = true;
        }
        takingPart += count != DisabledCount ? 1 : 0;
    }
    // Row 0 has no pair with a lower row. OrBits keeps only the first row bits of the mask. For
    // example, if pile 0 holds rows 1, 4 and 6, row 6 copies bits 1 and 4 and so sets pairs (6, 1)
    // and (6, 4).
    for (int row = 1; row < n; ++row) {
        if (m_counts[std::size_t(row)] == 1) {
            OrBits(m_together.data(), PairIndex(row, 0),
                   pileRows.data() + std::size_t(m_firstPile[std::size_t(row)]) * rowWords, row);
        }
    }

    // Rows placed more than once: count shared piles with every other placed row.
    if (anyMulti) {
        // occurrences[p] counts how often row a sits in pile p. Summing it over b's piles gives
        // Proximity(a, b) without building both lists per pair. It is set up per a and undone
        // after.
        std::vector<int> occurrences(static_cast<std::size_t>(m_pileCount), 0);
        std::vector<int> piles;
        std::vector<int> partnerPiles;
        for (int a = 0; a < n; ++a) {
            const int countA = m_counts[std::size_t(a)];
            if (countA < 2) {
                continue;
            }
            PilesOf(a, piles);
            for (int pile : piles) {
                ++occurrences[std::size_t(pile)];
            }
            for (int b = 0; b < n; ++b) {
                const int countB = m_counts[std::size_t(b)];
                // each pair once: skip partners that are multi-placed rows handled as "a" before
                if (b == a || countB <= 0 || (countB > 1 && b < a)) {
                    continue;
                }
                int together = 0;
                if (countB == 1) {
                    together = occurrences[std::size_t(m_firstPile[std::size_t(b)])];
                } else {
                    PilesOf(b, partnerPiles);
                    for (int pile : partnerPiles) {
                        together += occurrences[std::size_t(pile)];
                    }
                }
                // No shared pile: the pair keeps value 0 and sets no bit.
                if (together == 0) {
                    continue;
                }
                // The larger row comes first, so the pair index is the one the masks and the
                // missing plane use.
                const std::int64_t pair = a > b ? PairIndex(a, b) : PairIndex(b, a);
                SetBit(m_together, pair);
                const int smaller = std::min(countA, countB);
                // A share equal to the smaller count is value 1 and needs only the together bit.
                // Any other share also sets the other bit and stores the exact fraction. For
                // example, counts 2 and 3 sharing 1 store 0.5.
                if (together != smaller) {
                    if (m_other.empty()) {
                        // Allocated on first need, so an empty other plane means no such pair.
                        // Callers substitute ZeroPlane for it.
                        m_other.assign(words, 0);
                    }
                    SetBit(m_other, pair);
                    m_otherValues.emplace_back(std::uint32_t(pair),
                                               float(double(together) / double(smaller)));
                }
            }
            for (int pile : piles) {
                --occurrences[std::size_t(pile)];
            }
        }
        // Sorted by pair index for OtherAt's binary search and the merge walk in
        // CountUnequalOtherValues. The skip rule above adds each pair once.
        std::sort(m_otherValues.begin(), m_otherValues.end());
    }

    // Rows not sorted: every pair with a row that is not disabled is missing. Row a's pairs (a, b < a) are
    // those with the rows that take part when a is not sorted, else those with the rows not sorted.
    if (anyMissing && takingPart > 1) {
        // Allocated only when some row is unsorted and at least two rows take part. Otherwise it
        // stays empty and reads as all zeros.
        m_missing.assign(words, 0);
        std::vector<std::uint64_t> unsorted(rowWords, 0);
        std::vector<std::uint64_t> present(rowWords, 0);
        for (int row = 0; row < n; ++row) {
            const int count = m_counts[std::size_t(row)];
            if (count == 0) {
                SetBit(unsorted.data(), row);
            }
            if (count != DisabledCount) {
                SetBit(present.data(), row);
            }
        }
        for (int row = 1; row < n; ++row) {
            const int count = m_counts[std::size_t(row)];
            if (count != DisabledCount) {
                // For example, with row 0 sorted, row 1 unsorted and row 2 sorted: row 1 copies
                // present's bit 0, so (1, 0) is missing. Row 2 copies unsorted's bit 1, so (2, 1)
                // is missing, and (2, 0) is not.
                OrBits(m_missing.data(), PairIndex(row, 0), count == 0 ? present.data() : unsorted.data(),
                       row);
            }
        }
    }
    if (!IsPlain()) {
        // irregular is missing | other, so DiffMixedWide4 can read one plane in place of two. The
        // plane is copied from whichever of the two exists and ORed only when both exist.
        m_irregular = m_missing.empty() ? m_other : m_missing;
        if (!m_missing.empty() && !m_other.empty()) {
            for (std::size_t w = 0; w < words; ++w) {
                m_irregular[w] |= m_other[w];
            }
        }
    }
    m_normalized = true;
}

float TPileCodes::OtherAt(std::uint32_t pair) const
{
    // Binary search in the sorted list. Pairs with no stored fraction give 0.
    auto it = std::lower_bound(m_otherValues.begin(), m_otherValues.end(), pair,
                               [](const std::pair<std::uint32_t, float>& entry, std::uint32_t value) {
                                   return entry.first < value;
                               });
    return it != m_otherValues.end() && it->first == pair ? it->second : 0.0f;
}

// ---- counting equal pairs
// -------------------------------------------------------------------------------------

TPopcountPath SetPopcountPath(TPopcountPath path)
{
    // Replaces the shared kernel set. The returned path is the one actually chosen, which can
    // differ from the one asked for.
    Kernels() = ChooseKernels(path);
    return Kernels().Path;
}

TPopcountPath ActivePopcountPath()
{
    return Kernels().Path;
}

std::int64_t CountEqualPairs(const TPileCodes& first, const TPileCodes& second)
{
    // The result is the number of pairs minus the pairs whose codes differ. For example, 10 pairs
    // with 3 differing give 7.
    const std::int64_t pairs = TPileCodes::PairCount(first.ItemCount());
    const std::size_t words = first.Together().size();
    // Sorts of different plane sizes, no items, or no pairs give 0 rather than comparing planes of
    // unequal length.
    if (pairs <= 0 || words == 0 || second.Together().size() != words) {
        return 0;
    }
    const TKernels& kernels = Kernels();
    std::int64_t differing = 0;
    if (first.IsPlain() && second.IsPlain()) {
        // Both sorts store only the together plane, so one XOR per word decides each pair.
        differing = std::int64_t(kernels.Plain(first.Together().data(), second.Together().data(), words));
    } else {
        const std::uint64_t* zeros = ZeroPlane(words);
        // A plane a sort does not store is read as zeros of the same length, so the three-plane
        // kernel can run unchanged.
        auto planeOf = [zeros](const std::vector<std::uint64_t>& plane) {
            return plane.empty() ? zeros : plane.data();
        };
        differing = std::int64_t(kernels.Full(first.Together().data(), planeOf(first.Missing()),
                                              planeOf(first.Other()), second.Together().data(),
                                              planeOf(second.Missing()), planeOf(second.Other()), words));
        // Only when both sorts hold fractions can a pair agree in every plane yet differ in value.
        if (first.HasOther() && second.HasOther()) {
            differing += CountUnequalOtherValues(first, second);
        }
    }
    return pairs - differing;
}

// Fills equal[k] for each others[k]. Partners are taken four at a time with the four-partner
// kernels while that is possible, and the rest go through CountEqualPairs one at a time.
void CountEqualPairsRow(const TPileCodes& first, const TPileCodes* const* others, int count,
                        std::int64_t* equal)
{
    const std::int64_t pairs = TPileCodes::PairCount(first.ItemCount());
    const std::size_t words = first.Together().size();
    const TKernels& kernels = Kernels();
    int k = 0;
    if (words > 0 && pairs > 0) {
        const std::uint64_t* zeros = ZeroPlane(words);
        auto planeOf = [zeros](const std::vector<std::uint64_t>& plane) {
            return plane.empty() ? zeros : plane.data();
        };
        for (; k + 4 <= count; k += 4) {
            const TPileCodes* const* group = others + k;
            bool sameSize = true;
            bool allPlain = first.IsPlain();
            for (int g = 0; g < 4; ++g) {
                sameSize = sameSize && group[g]->Together().size() == words;
                allPlain = allPlain && group[g]->IsPlain();
            }
            // A group with a plane of another size, or a kernel set without the needed
            // four-partner kernel, ends the grouping. That group and all later partners then go
            // through single calls, which also return 0 for a size mismatch.
            if (!sameSize || (allPlain ? !kernels.Plain4 : !kernels.Full4)) {
                break;
            }
            std::uint64_t differing[4];
            const std::uint64_t* together[4];
            for (int g = 0; g < 4; ++g) {
                together[g] = group[g]->Together().data();
            }
            if (allPlain) {
                kernels.Plain4(first.Together().data(), together, words, differing);
            } else if (first.IsPlain() && kernels.Mixed4) {
                const std::uint64_t* irregular[4];
                for (int g = 0; g < 4; ++g) {
                    irregular[g] = planeOf(group[g]->Irregular());
                }
                kernels.Mixed4(first.Together().data(), together, irregular, words, differing);
            } else {
                const std::uint64_t* missing[4];
                const std::uint64_t* other[4];
                for (int g = 0; g < 4; ++g) {
                    missing[g] = planeOf(group[g]->Missing());
                    other[g] = planeOf(group[g]->Other());
                }
                kernels.Full4(first.Together().data(), planeOf(first.Missing()), planeOf(first.Other()),
                              together, missing, other, words, differing);
            }
            for (int g = 0; g < 4; ++g) {
                std::int64_t unequal = std::int64_t(differing[g]);
                // Same correction as in CountEqualPairs, applied per partner.
                if (first.HasOther() && group[g]->HasOther()) {
                    unequal += CountUnequalOtherValues(first, *group[g]);
                }
                equal[k + g] = pairs - unequal;
            }
        }
    }
    // Partners left after the groups of four: at most three when no group broke, otherwise
    // everything from the first group that could not be taken.
    for (; k < count; ++k) {
        equal[k] = CountEqualPairs(first, *others[k]);
    }
}

// Number of sorts per tile, sized by the first sort's together plane alone. For example, 1024
// words are 8192 bytes, and 262144 / 8192 gives 32 sorts. The result is clamped to 8..256, and an
// empty list gives 1.
int EqualPairsTile(const std::vector<const TPileCodes*>& sorts)
{
    if (sorts.empty()) {
        return 1;
    }
    // About 256 KB of planes per tile, so a tile and its partner fit the level-2 cache together.
    const std::size_t bytesPerSort = std::max<std::size_t>(1, sorts[0]->Together().size() * 8);
    return int(std::clamp<std::size_t>((256 * 1024) / bytesPerSort, 8, 256));
}
