// SPDX-License-Identifier: MIT
// Johnson's agglomerative hierarchical clustering: single, complete and average link, levels and partitions.
#include "core/ujohnsonhiclus.h"

#include "core/utmat.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <memory>
#include <new>
#include <stdexcept>

#ifdef __SSE2__
#include <immintrin.h>
#endif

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
        // Merges walk columns, one cell per row: on large pages such walks do not miss the TLB at every cell.
        const std::size_t bytes = (static_cast<std::size_t>(n) * (n - 1) / 2 + 1) * sizeof(float);
        if (bytes > MaxCostBytes) {
            throw std::bad_alloc(); // more than any address space holds
        }
        m_cells.reset(static_cast<float*>(AllocateLargeCellBlock(bytes)));
        if (!m_cells) {
            throw std::bad_alloc();
        }
    }
    /// Cell (row, col), 1-based, row > col.
    float& Lower(int row, int col)
    {
        return m_cells
            .get()[static_cast<std::size_t>(row - 1) * (row - 2) / 2 + static_cast<std::size_t>(col - 1)];
    }
    float& operator()(int a, int b) { return a > b ? Lower(a, b) : Lower(b, a); }
    /// Row r's cells (r, 1..r - 1), 0-based.
    const float* Row(int row) const
    {
        return m_cells.get() + static_cast<std::size_t>(row - 1) * (row - 2) / 2;
    }

private:
    struct TFree
    {
        void operator()(float* cells) const { FreeLargeCellBlock(cells); }
    };
    std::unique_ptr<float, TFree> m_cells;
};

/// The cost of source cell x in "smaller is closer" orientation; NoPair for a value that never merges.
inline float CostOf(float x, bool similarities)
{
    const bool usable = std::isfinite(x) && x < MergeBound && (!similarities || x > -MergeBound);
    return usable ? (similarities ? -x : x) : NoPair;
}

/// count costs (CostOf) of source cells into target; four lanes at a time where SSE2 is there.
inline void CostsOf(const float* source, int count, bool similarities, float* target)
{
    int c = 0;
#ifdef __SSE2__
    // usable: below MergeBound and above -MergeBound (similarities) or -infinity (distances); not-a-number
    // fails both comparisons
    const __m128 upper = _mm_set1_ps(MergeBound);
    const __m128 lower = _mm_set1_ps(similarities ? -MergeBound : -std::numeric_limits<float>::infinity());
    const __m128 none = _mm_set1_ps(NoPair);
    const __m128 sign = _mm_set1_ps(similarities ? -0.0f : 0.0f);
    for (; c + 4 <= count; c += 4) {
        const __m128 x = _mm_loadu_ps(source + c);
        const __m128 usable = _mm_and_ps(_mm_cmplt_ps(x, upper), _mm_cmpgt_ps(x, lower));
        const __m128 value = _mm_xor_ps(x, sign);
        _mm_storeu_ps(target + c, _mm_or_ps(_mm_and_ps(usable, value), _mm_andnot_ps(usable, none)));
    }
#endif
    for (; c < count; ++c) {
        target[c] = CostOf(source[c], similarities);
    }
}

/// Single link through Sibson's SLINK (The Computer Journal 16, 1973): the pointer representation is built
/// one subject at a time from that subject's row of the lower triangle, so the matrix is read once, row by
/// row, in the order it is stored, and nothing is copied; O(n^2) time, O(n) memory. Single link combines by
/// min alone, so after all merges of one value the clusters are the connected components of the cells at
/// or below it, whatever order ties are merged in: the levels and partitions equal those of the scan.
/// False when the cells that can merge do not connect every subject.
bool SingleLinkBySlink(int n, const float* cells, std::size_t stride, bool similarities,
                       TJohnsonResult& result)
{
    // pointer[j]: the largest subject of the cluster that j joins at height height[j], where j stops being
    // the largest subject of its own cluster; reach: the current row's cells.
    std::vector<int> pointer(static_cast<std::size_t>(n) + 1);
    std::vector<float> height(static_cast<std::size_t>(n) + 1);
    std::vector<float> reach(static_cast<std::size_t>(n) + 1);
    std::vector<float> passedRows(2 * (static_cast<std::size_t>(n) + 1), NoPair);
    float* evenPassed = passedRows.data();
    float* oddPassed = evenPassed + n + 1;
    for (int i = 1; i <= n; ++i) {
        pointer[i] = i;
        height[i] = NoPair;
        CostsOf(cells + static_cast<std::size_t>(i) * stride + 1, i - 1, similarities, &reach[1]);
        // Row i - 1's last step (j's pointer moves on to i - 1 when j's height reaches that of its pointer)
        // is done for each j just before row i's first step reads pointer[j]: the last step reads the height
        // of pointer[j] > j, which row i has not changed yet at j, so one pass does both.
        const int last = i - 1;
        for (int j = 1; j < i; ++j) {
            int target = pointer[j];
            if (j < last && height[j] >= height[target]) {
                target = last;
            }
            // What is passed on to a target is kept in one of two more rows, by the parity of j: runs of j
            // share their target, and one row would make each step wait on the previous step's store. A row's
            // cells beyond j are cleared for the next subject as they are read.
            float* passedTo = (j & 1) != 0 ? oddPassed : evenPassed;
            const float fromEven = evenPassed[j];
            const float fromOdd = oddPassed[j];
            evenPassed[j] = NoPair;
            oddPassed[j] = NoPair;
            const float own = reach[j];
            const float passedIn = fromEven < fromOdd ? fromEven : fromOdd;
            // Without branches: h >= r joins j to i at r and passes h on to j's target, else r is passed on.
            // (Written as the processor's min and max take them, values rather than references, so they
            // compile to those instructions: their outcome is as unforeseeable as the data.)
            const float h = height[j];
            const float r = own < passedIn ? own : passedIn;
            const float passed = r < h ? h : r;
            const float held = passedTo[target];
            passedTo[target] = held < passed ? held : passed;
            height[j] = h < r ? h : r;
            pointer[j] = h >= r ? i : target;
        }
    }
    for (int j = 1; j < n; ++j) {
        if (height[j] >= height[pointer[j]]) {
            pointer[j] = n;
        }
    }
    struct TEdge
    {
        float value;
        int a;
        int b;
    };
    std::vector<TEdge> edges;
    edges.reserve(static_cast<std::size_t>(n));
    for (int j = 1; j < n; ++j) {
        if (!(height[j] < MergeBound)) {
            return false; // only missing values connect j's cluster to the rest
        }
        edges.push_back({height[j], j, pointer[j]});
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

/// The first smallest of cells[0, count) and its position (1-based); NoPair and 0 when none is below NoPair.
/// Cells are never NaN (CostOf), so the minimum does not depend on the order it is taken in: eight lanes at a
/// time, then the first cell that equals it.
inline std::pair<float, int> FirstSmallest(const float* cells, int count)
{
    int c = 0;
    float value = NoPair;
#ifdef __SSE2__
    __m128 low = _mm_set1_ps(NoPair);
    __m128 high = low;
    for (; c + 8 <= count; c += 8) {
        low = _mm_min_ps(low, _mm_loadu_ps(cells + c));
        high = _mm_min_ps(high, _mm_loadu_ps(cells + c + 4));
    }
    alignas(16) float lanes[4];
    _mm_store_ps(lanes, _mm_min_ps(low, high));
    value = std::min(std::min(lanes[0], lanes[1]), std::min(lanes[2], lanes[3]));
#endif
    for (; c < count; ++c) {
        value = std::min(value, cells[c]);
    }
    if (!(value < NoPair)) {
        return {NoPair, 0};
    }
    c = 0;
#ifdef __SSE2__
    const __m128 wanted = _mm_set1_ps(value);
    for (; c + 8 <= count; c += 8) {
        const __m128 equal = _mm_or_ps(_mm_cmpeq_ps(_mm_loadu_ps(cells + c), wanted),
                                       _mm_cmpeq_ps(_mm_loadu_ps(cells + c + 4), wanted));
        if (_mm_movemask_ps(equal) != 0) {
            break;
        }
    }
#endif
    while (cells[c] != value) {
        ++c;
    }
    return {value, c + 1};
}

/// Asks for the cache line of a cell a few rows ahead of a column walk: rows lie far apart, so each cell of
/// a column is a cache miss the hardware does not foresee.
inline void PrefetchCell(const float* cell)
{
#ifdef __SSE2__
    _mm_prefetch(reinterpret_cast<const char*>(cell), _MM_HINT_T0);
#else
    (void)cell;
#endif
}

/// How many active rows ahead a column walk asks for its cells.
constexpr std::ptrdiff_t PrefetchRows = 32;

/// The method's combination of a = cost(P, k) and b = cost(Q, k).
template <int Method> inline float Combine(float a, float b, float np, float nq)
{
    if constexpr (Method == JohnsonCompleteLink) {
        return std::max(a, b);
    } else {
        return static_cast<float>((double(np) * a + double(nq) * b) / (double(np) + double(nq)));
    }
}

/// rowP[k] := the method's combination of rowP[k] and rowQ[k] for k < count. Four cells at a time where SSE2
/// is there, with the very operations of Combine (the same products, sum and quotient in double, one rounding
/// to Single; the larger of two equal values taken as Combine takes it), so the cells are exactly those the
/// cell by cell combination gives.
template <int Method> inline void CombineRows(float* rowP, const float* rowQ, int count, float np, float nq)
{
    int k = 0;
#ifdef __SSE2__
    if constexpr (Method == JohnsonCompleteLink) {
        for (; k + 4 <= count; k += 4) {
            // std::max(a, b) is a unless a < b: _mm_max_ps(b, a) is b when b > a, else a
            _mm_storeu_ps(rowP + k, _mm_max_ps(_mm_loadu_ps(rowQ + k), _mm_loadu_ps(rowP + k)));
        }
    } else {
        const __m128d weightP = _mm_set1_pd(double(np));
        const __m128d weightQ = _mm_set1_pd(double(nq));
        const __m128d total = _mm_set1_pd(double(np) + double(nq));
        for (; k + 4 <= count; k += 4) {
            const __m128 a = _mm_loadu_ps(rowP + k);
            const __m128 b = _mm_loadu_ps(rowQ + k);
            const __m128d low = _mm_div_pd(
                _mm_add_pd(_mm_mul_pd(weightP, _mm_cvtps_pd(a)), _mm_mul_pd(weightQ, _mm_cvtps_pd(b))),
                total);
            const __m128d high =
                _mm_div_pd(_mm_add_pd(_mm_mul_pd(weightP, _mm_cvtps_pd(_mm_movehl_ps(a, a))),
                                      _mm_mul_pd(weightQ, _mm_cvtps_pd(_mm_movehl_ps(b, b)))),
                           total);
            _mm_storeu_ps(rowP + k, _mm_movelh_ps(_mm_cvtpd_ps(low), _mm_cvtpd_ps(high)));
        }
    }
#endif
    for (; k < count; ++k) {
        rowP[k] = Combine<Method>(rowP[k], rowQ[k], np, nq);
    }
}

/// Complete or average link by the scan of Johnson's method, with each row's best cell cached. Invariants:
/// every active row r holds NoPair in its cells (r, c) for merged c, so a row's best over the active
/// clusters is its best over all its cells, found by a contiguous pass; when bestCol[r] > 0,
/// (bestValue[r], bestCol[r]) is the smallest cost(r, c) over c < r and the first such c; when bestCol[r] is
/// 0, bestValue[r] is only a lower bound of the row's smallest cell (NoPair: the row has no usable cell), and
/// the row is scanned when the search reaches it; a merged row holds NoPair.
///
/// The bounds hold because a merge never lowers a row's smallest cell below its cached value except through
/// the new cell of P itself: both combinations lie between their two inputs (the average rounds
/// monotonically, so it stays between them in Single as well), and a retired cell becomes NoPair. A row whose
/// best cell went away keeps its old value as the bound rather than being scanned at once: many such rows
/// lose their best again before the search reaches them, and each scan is a pass over the whole row.
template <int Method> bool MergeByScan(int n, TCostMatrix& cost, bool similarities, TJohnsonResult& result)
{
    std::vector<int> active(n);
    std::vector<float> size(n + 1, 1.0f); // member counts, exact in Single up to 2^24 subjects
    for (int s = 1; s <= n; ++s) {
        active[s - 1] = s;
    }
    std::vector<float> bestValue(n + 1, NoPair);
    std::vector<int> bestCol(n + 1, 0);
    auto rescanRow = [&](int row) {
        const auto [value, col] = FirstSmallest(cost.Row(row), row - 1);
        bestValue[row] = value;
        bestCol[row] = col;
    };
    for (int row = 2; row <= n; ++row) {
        rescanRow(row);
    }

    float lastValue = 0;
    for (int merge = 1; merge < n; ++merge) {
        // the rows in ascending order, strictly smaller replaces: the first pair of the full scan wins ties
        // (merged rows hold NoPair, so all rows can be searched side by side)
        // A bound reached first is scanned and the search repeated: every other row's smallest cell is at
        // least its cached value, so the first exact value found is the first pair of the full scan.
        float best = NoPair;
        int p = 0;
        for (;;) {
            const auto [value, position] = FirstSmallest(&bestValue[2], n - 1);
            if (position == 0) {
                result = TJohnsonResult();
                return false; // only missing values left: no pair to merge
            }
            p = position + 1;
            best = value;
            if (bestCol[p] > 0) {
                break;
            }
            rescanRow(p);
        }
        const int q = bestCol[p];
        bestValue[q] = NoPair;
        bestCol[q] = 0;
        const float x = similarities ? -best : best;
        if (result.levels.empty() || x != lastValue) {
            result.levels.push_back(x);
            lastValue = x;
        }
        result.merges.emplace_back(p, q);
        result.levelOfMerge.push_back(static_cast<int>(result.levels.size()));
        active.erase(std::lower_bound(active.begin(), active.end(), q));

        const float np = size[p];
        const float nq = size[q];
        size[p] = np + nq;
        // Columns k < Q: rows P and Q side by side (merged columns hold NoPair in both and keep it).
        float* rowP = &cost.Lower(p, 1);
        const float* rowQ = q > 1 ? &cost.Lower(q, 1) : nullptr;
        CombineRows<Method>(rowP, rowQ, q - 1, np, nq);
        rowP[q - 1] = NoPair;
        const auto first = std::upper_bound(active.begin(), active.end(), q);
        auto k = first;
        // Columns Q < k < P: row P against column Q; Q's cell in row k is retired.
        for (; k != active.end() && *k < p; ++k) {
            if (active.end() - k > PrefetchRows) {
                PrefetchCell(&cost.Lower(k[PrefetchRows], q));
            }
            float& cellQ = cost.Lower(*k, q);
            rowP[*k - 1] = Combine<Method>(rowP[*k - 1], cellQ, np, nq);
            cellQ = NoPair;
        }
        rescanRow(p);
        // Rows Q < k < P lost column Q (rows below Q never had it): their old best bounds the new one.
        for (auto middle = first; middle != k; ++middle) {
            if (bestCol[*middle] == q) {
                bestCol[*middle] = 0;
            }
        }
        // Rows k > P: columns P and Q, then the row's best.
        for (++k; k != active.end(); ++k) {
            const int row = *k;
            if (active.end() - k > PrefetchRows) {
                PrefetchCell(&cost.Lower(k[PrefetchRows], p));
                PrefetchCell(&cost.Lower(k[PrefetchRows], q));
            }
            float& cellP = cost.Lower(row, p);
            float& cellQ = cost.Lower(row, q);
            const float v = Combine<Method>(cellP, cellQ, np, nq);
            cellP = v;
            cellQ = NoPair;
            const int col = bestCol[row];
            if (col == q || col == p) {
                bestCol[row] = 0; // the new cell and the rest are no smaller than the old best
            } else if (v < bestValue[row] || (v == bestValue[row] && col > 0 && p < col)) {
                // below a bound, the new cell is the row's only smallest one
                bestValue[row] = v;
                bestCol[row] = p;
            }
        }
    }
    return true;
}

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
    if ((static_cast<std::size_t>(n) * (n - 1) / 2 + 1) * sizeof(float) > MaxCostBytes) {
        throw std::bad_alloc(); // no machine holds such a matrix: refused before anything is read
    }
    if (method == JohnsonSingleLink) {
        const bool ok = SingleLinkBySlink(n, cells, stride, similarities, result);
        if (!ok) {
            result = TJohnsonResult();
        } else if (similarities) {
            for (float& level : result.levels) {
                level = -level;
            }
        }
        return ok;
    }
    TCostMatrix cost(n);
    for (int row = 2; row <= n; ++row) {
        CostsOf(cells + static_cast<std::size_t>(row) * stride + 1, row - 1, similarities,
                &cost.Lower(row, 1));
    }

    if (method == JohnsonCompleteLink) {
        return MergeByScan<JohnsonCompleteLink>(n, cost, similarities, result);
    }
    return MergeByScan<JohnsonAverageLink>(n, cost, similarities, result);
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
    // An unallocated partition matrix is sized once the number of levels is known: n x levels cells
    // rather than n x n.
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
    result.WritePartitions(n, [&Partition](int s) { return Partition.Row(s + 1); });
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
