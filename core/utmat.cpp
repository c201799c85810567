// SPDX-License-Identifier: MIT
// Typed 1-based matrices of Single, Integer and text cells with title, labels and selections.
#include "core/utmat.h"

#include "core/uAssert.h"

#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <mutex>
#include <new>
#include <utility>

#ifdef __linux__
#include <sys/mman.h>
#endif
#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace {

/// The numbers picked by a selection, or 1..total when the selection is empty.
std::vector<int> SelectionOrAll(const tivec& selection, int total)
{
    // An empty selection stands for every number from 1 to total, in order; a negative total gives
    // an empty list. For example, total 3 gives {1, 2, 3}.
    std::vector<int> picked;
    if (selection.Count() == 0) {
        picked.resize(static_cast<std::size_t>(std::max(total, 0)));
        for (int k = 1; k <= total; ++k) {
            picked[static_cast<std::size_t>(k - 1)] = k;
        }
    } else {
        // Selection vectors are 1-based, so DataPtr() + 1 is the first picked number. The picks
        // are copied as they stand, with no sorting, range check or removal of duplicates; callers
        // check ranges with AllWithin.
        picked.assign(selection.DataPtr() + 1, selection.DataPtr() + 1 + selection.Count());
    }
    return picked;
}

bool AllWithin(const std::vector<int>& indices, int last)
{
    // True only when every index lies in 1..last. An empty list is always within.
    return std::all_of(indices.begin(), indices.end(), [last](int k) { return k >= 1 && k <= last; });
}

/// Labels picked by index from source; a label the source does not have is empty.
bool GatherLabels(tstrvec& target, const tstrvec& source, const std::vector<int>& picked)
{
    // All labels are collected before target is resized, so the source is read in full before the
    // target changes.
    std::vector<QString> labels;
    labels.reserve(picked.size());
    for (int k : picked) {
        // An index beyond the source's capacity, or a source with no labels, gives an empty label
        // rather than a failure. For example, picks {2, 5} from three labels give {label 2, ""}.
        labels.push_back(source.IsAllocated() && k >= 1 && k <= source.Capacity() ? source.GetItem(k)
                                                                                  : QString());
    }
    // On a failed resize nothing is written; callers set AllocError.
    if (!target.SetSize(static_cast<int>(labels.size()))) {
        return false;
    }
    for (std::size_t k = 0; k < labels.size(); ++k) {
        target.SetItem(static_cast<int>(k) + 1, labels[k]);
    }
    return true;
}

/// A text that has the form of a decimal number, whatever its size.
bool LooksLikeNumber(const QString& text)
{
    // The pattern is compiled once, on first use. It accepts forms such as "12", "-3.", ".5" and
    // "4e-7", with spaces around them, but not words like "inf" or "nan".
    static const QRegularExpression pattern(
        QStringLiteral("^\\s*[+-]?(\\d+\\.?\\d*|\\.\\d+)([eE][+-]?\\d+)?\\s*$"));
    return pattern.match(text).hasMatch();
}

double TextToFloat(const QString& text)
{
    double value = 0.0;
    // Parsing comes first. The pattern decides only the texts the parser refused, separating
    // numbers too large to read from text that is not a number.
    if (TryParseDecimalFloat(text, value)) {
        return value;
    }
    if (LooksLikeNumber(text)) {
        // A number beyond the double range: the invalid operation of reading it gives the missing value.
        return MissingValue;
    }
    // Any other text is an error, and the offending text is quoted in the message.
    throw EConvertError(QStringLiteral("'%1' is not a valid floating point value").arg(text));
}

} // namespace

namespace {

/// The last large block given back, kept (one for the whole program) for the next request of its size
/// class: a matrix sized again and again (a partition matrix per clustering, the result matrices per
/// processing) then takes it without a round trip through the kernel (mapping, faulting in and clearing
/// fresh pages, unmapping), which costs more than filling it. Only blocks up to CachedBlockLimit are kept.
constexpr std::size_t CachedBlockLimit = std::size_t(32) << 20;

// Holds at most one block. The lock guards both fields.
struct TCachedBlock
{
    std::mutex lock;
    // bytes is the usable size recorded when the block was given back; it is zero when the slot is
    // empty.
    void* block = nullptr;
    std::size_t bytes = 0;
};

/// Never destroyed: matrices held in static objects may give their blocks back after every other static
/// object is gone.
TCachedBlock& CachedBlock()
{
    // The object is created on first call (thread-safe for a function-local static) and is
    // deliberately never deleted.
    static TCachedBlock* cached = new TCachedBlock;
    return *cached;
}

} // namespace

void* AllocateLargeCellBlock(std::size_t bytes)
{
    // Rounds the request up to a whole number of LargeCellBlock units, since aligned_alloc expects
    // a size that is a multiple of the alignment. A request one byte over one unit becomes two
    // units.
    const std::size_t rounded = (bytes + LargeCellBlock - 1) / LargeCellBlock * LargeCellBlock;
    {
        TCachedBlock& cached = CachedBlock();
        const std::lock_guard<std::mutex> guard(cached.lock);
        // The cached block is reused only for the same size class: it must be at least rounded and
        // exceed it by less than one unit. A cached block two units larger is left for a request
        // that fits it better. Taking the block empties the slot.
        if (cached.block && cached.bytes >= rounded && cached.bytes - rounded < LargeCellBlock) {
            cached.bytes = 0;
            return std::exchange(cached.block, nullptr);
        }
    }
    // On a cache miss a fresh aligned block is allocated. Null is passed back to the caller on
    // failure.
    void* block = std::aligned_alloc(LargeCellBlock, rounded);
#ifdef __linux__
    if (block) {
        // The block starts aligned and spans whole units, so the advice can cover all of it.
        madvise(block, rounded, MADV_HUGEPAGE); // a hint: without huge pages the block still works
    }
#endif
    return block;
}

void FreeLargeCellBlock(void* block)
{
#ifdef __GLIBC__
    // The size is the usable size the allocator reports, which may exceed the rounded request. It
    // becomes the cached size class that AllocateLargeCellBlock compares against.
    const std::size_t bytes = block ? malloc_usable_size(block) : 0;
    // Only blocks from one unit up to CachedBlockLimit are cached; all others are freed at once.
    // Without glibc, every block is freed at once.
    if (bytes >= LargeCellBlock && bytes <= CachedBlockLimit) {
        TCachedBlock& cached = CachedBlock();
        void* previous = nullptr;
        {
            const std::lock_guard<std::mutex> guard(cached.lock);
            // The newest block replaces the cached one.
            previous = std::exchange(cached.block, block);
            cached.bytes = bytes;
        }
        // The displaced block is freed outside the lock, so free never runs while the mutex is
        // held. free(nullptr) does nothing.
        std::free(previous);
        return;
    }
#endif
    std::free(block);
}

void AdviseHugePages(void* block, std::size_t bytes)
{
#ifdef __linux__
    // Advises only the whole LargeCellBlock-aligned spans inside [block, block + bytes). first
    // rounds the start up and last rounds the end down. With unit B, start B/2 and bytes 3B, the
    // range is B..3B, which is 2B advised.
    const auto start = reinterpret_cast<std::uintptr_t>(block);
    const std::uintptr_t first = (start + LargeCellBlock - 1) / LargeCellBlock * LargeCellBlock;
    const std::uintptr_t last = (start + bytes) / LargeCellBlock * LargeCellBlock;
    // When the range holds no full aligned unit, last <= first and nothing is advised.
    if (block && last > first) {
        madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
    }
#else
    (void)block;
    (void)bytes;
#endif
}

// ---------------------------------------------------------------------------------------------------------
// tmat

void tmat::SetRows(int rows)
{
    // A negative count fails the assertion and is then clamped to zero.
    OLM_ASSERT(rows >= 0);
    m_rows = std::max(rows, 0);
}

void tmat::SetCols(int cols)
{
    OLM_ASSERT(cols >= 0);
    m_cols = std::max(cols, 0);
}

bool tmat::Resize(int rows, int cols, bool setCounts)
{
    // Resize is the same as Allocate: capacity for rows x cols, and counts only where the class
    // sets them.
    return Allocate(rows, cols, setCounts);
}

bool tmat::AssignShape(const tmat& source)
{
    // Assigning a matrix to itself changes nothing.
    if (&source == this) {
        return true;
    }
    // The counts are taken before the label and selection vectors, so they already match the
    // source if a later copy fails.
    m_rows = source.m_rows;
    m_cols = source.m_cols;
    // Only source vectors that are allocated are copied. A target vector whose source is
    // unallocated keeps its present contents.
    const std::pair<tvec*, const tvec*> copies[] = {
        {&m_selectedRows, &source.m_selectedRows}, {&m_selectedCols, &source.m_selectedCols},
        {&m_rowLabels, &source.m_rowLabels},       {&m_colLabels, &source.m_colLabels},
        {&m_extraLabels, &source.m_extraLabels},
    };
    for (const auto& [target, from] : copies) {
        if (from->IsAllocated() && !target->Assign(*from)) {
            AllocError = 1;
            return false;
        }
    }
    return true;
}

bool tmat::AssignShapeIndexed(const tmat& source)
{
    // The shape becomes the selected rows and columns, or all of them when nothing is selected.
    // For example, row selection {4, 2} gives two rows labelled with source rows 4 and 2.
    const std::vector<int> rows = SelectionOrAll(source.m_selectedRows, source.m_rows);
    const std::vector<int> cols = SelectionOrAll(source.m_selectedCols, source.m_cols);
    tstrvec extra;
    // Extra labels are copied whole, not indexed.
    if (source.m_extraLabels.IsAllocated() && !extra.Assign(source.m_extraLabels)) {
        AllocError = 1;
        return false;
    }
    tstrvec rowLabels;
    tstrvec colLabels;
    if (!GatherLabels(rowLabels, source.m_rowLabels, rows) ||
        !GatherLabels(colLabels, source.m_colLabels, cols)) {
        AllocError = 1;
        return false;
    }
    // Built aside first, so that a matrix may take the indexed shape of itself.
    m_rowLabels = std::move(rowLabels);
    m_colLabels = std::move(colLabels);
    m_extraLabels = std::move(extra);
    // Counts are set last, only after every label has been built.
    m_rows = static_cast<int>(rows.size());
    m_cols = static_cast<int>(cols.size());
    return true;
}

bool tmat::Assign(const tmat& source)
{
    // Data is copied only when the shape was taken.
    return AssignShape(source) && CopyData(source);
}

bool tmat::AssignIndexed(const tmat& source)
{
    if (&source == this) {
        // On itself, the indexed copy is the in-place selection.
        return ApplySelection();
    }
    return AssignShapeIndexed(source) && CopyDataIndexed(source);
}

bool tmat::IsMissing(int r, int c) const
{
    // Goes through GetFloat, so for text cells it can throw EConvertError.
    return IsMissingValue(GetFloat(r, c));
}

// ---------------------------------------------------------------------------------------------------------
// TTypedMat

template <typename T, std::uint8_t ElemCode, bool SetsCounts>
T TTypedMat<T, ElemCode, SetsCounts>::MissingCell()
{
    // The Integer fill is 0, a plain value: IsMissing never reports an Integer cell as missing.
    if constexpr (std::is_same_v<T, float>) {
        return MissingSingle;
    } else if constexpr (std::is_same_v<T, int>) {
        return 0;
    } else {
        return QStringLiteral("NA");
    }
}

template <typename T, std::uint8_t ElemCode, bool SetsCounts> bool TTypedMat<T, ElemCode, SetsCounts>::Fail()
{
    // Swapping with an empty vector releases the memory, which clear() would keep. Capacity and
    // counts drop to zero, and AllocError is raised.
    TCells().swap(m_cells);
    m_rowCapacity = 0;
    m_colCapacity = 0;
    m_rows = 0;
    m_cols = 0;
    AllocError = 1;
    return false;
}

template <typename T, std::uint8_t ElemCode, bool SetsCounts>
void TTypedMat<T, ElemCode, SetsCounts>::FreeData()
{
    // Same release as Fail, but AllocError is left as it is.
    TCells().swap(m_cells);
    m_rowCapacity = 0;
    m_colCapacity = 0;
    m_rows = 0;
    m_cols = 0;
}

template <typename T, std::uint8_t ElemCode, bool SetsCounts>
bool TTypedMat<T, ElemCode, SetsCounts>::Allocate(int rows, int cols, bool setCounts)
{
    // Negative sizes fail and discard the existing cells.
    if (rows < 0 || cols < 0) {
        return Fail();
    }
    // Row 0 and column 0 are allocated but unused, so cells are indexed 1-based. A 3 x 4 matrix
    // holds 4 x 5 = 20 cells.
    const std::size_t newStride = static_cast<std::size_t>(cols) + 1;
    const std::size_t newRows = static_cast<std::size_t>(rows) + 1;
    // Refuse what cannot be addressed before asking for it (the product may not fit a size_t).
    if (newRows > std::numeric_limits<std::ptrdiff_t>::max() / sizeof(T) / newStride) {
        return Fail();
    }
    const std::size_t size = newRows * newStride;
    try {
        // A new row width needs a fresh layout. The overlapping rows 1..keepRows are copied, each
        // with its columns 0..min(cols, old capacity), into the new positions; all other cells are
        // value-initialised. Growing 3 x 4 to 3 x 6 copies 5 cells of each of three rows into rows
        // of width 7.
        if (m_cells.empty() || newStride != Stride()) {
            TCells fresh(size);
            const int keepRows = std::min(rows, m_rowCapacity);
            const std::size_t keepCols = static_cast<std::size_t>(std::min(cols, m_colCapacity)) + 1;
            for (int r = 1; r <= keepRows && !m_cells.empty(); ++r) {
                std::copy_n(m_cells.begin() + static_cast<std::ptrdiff_t>(r * Stride()), keepCols,
                            fresh.begin() + static_cast<std::ptrdiff_t>(r * newStride));
            }
            m_cells.swap(fresh);
        } else if (size > m_cells.size()) {
            m_cells.resize(size);
        } else if (size < m_cells.size()) {
            // Shrinking: copy the kept rows, so the released rows give their memory back.
            TCells fresh(m_cells.begin(), m_cells.begin() + static_cast<std::ptrdiff_t>(size));
            // The smaller vector replaces the old one, which is freed on leaving the block.
            m_cells.swap(fresh);
        }
    } catch (const std::bad_alloc&) {
        return Fail();
    } catch (const std::length_error&) {
        return Fail();
    }
    // Capacities always follow the request. Counts follow it only for the class instantiated with
    // SetsCounts, and only when the caller asks.
    m_rowCapacity = rows;
    m_colCapacity = cols;
    if (SetsCounts && setCounts) {
        m_rows = rows;
        m_cols = cols;
    }
    // Each successful allocation clears AllocError.
    AllocError = 0;
    return true;
}

template <typename T, std::uint8_t ElemCode, bool SetsCounts>
bool TTypedMat<T, ElemCode, SetsCounts>::IsAllocated() const
{
    // A 0 x 0 allocation still holds one cell, so it counts as allocated.
    return !m_cells.empty() || m_rowCapacity > 0 || m_colCapacity > 0;
}

template <typename T, std::uint8_t ElemCode, bool SetsCounts>
bool TTypedMat<T, ElemCode, SetsCounts>::GatherFrom(const tmat& source, const std::vector<int>& rowIndex,
                                                    const std::vector<int>& colIndex)
{
    const int rows = static_cast<int>(rowIndex.size());
    const int cols = static_cast<int>(colIndex.size());
    // OLM_ASSERT yields the tested condition. Every index must lie within the source's capacities,
    // not its counts.
    if (!OLM_ASSERT(AllWithin(rowIndex, source.RowCapacity()) && AllWithin(colIndex, source.ColCapacity()))) {
        return false;
    }
    // The target never shrinks here. Counts are set only on its first allocation; otherwise the
    // caller's counts stand.
    const bool wasEmpty = m_cells.empty();
    if (wasEmpty || m_rowCapacity < rows || m_colCapacity < cols) {
        // An existing target grows to the larger of each dimension, so cells outside the gathered
        // block survive.
        const int rowsWanted = wasEmpty ? rows : std::max(rows, m_rowCapacity);
        const int colsWanted = wasEmpty ? cols : std::max(cols, m_colCapacity);
        if (!Allocate(rowsWanted, colsWanted, wasEmpty)) {
            return false;
        }
    }
    // Between the two numeric classes, convert directly: the same results as through variants.
    const auto gatherConverted = [&](const auto& typed, auto convert) {
        for (int i = 1; i <= rows; ++i) {
            T* target = Row(i);
            const auto* sourceRow = typed.Row(rowIndex[static_cast<std::size_t>(i - 1)]);
            for (int j = 1; j <= cols; ++j) {
                target[j] = convert(sourceRow[colIndex[static_cast<std::size_t>(j - 1)]]);
            }
        }
    };
    if constexpr (std::is_same_v<T, float>) {
        // A Single target reading an Integer source converts each int to float.
        if (const auto* ints = dynamic_cast<const TTypedMat<int, 17, false>*>(&source)) {
            gatherConverted(*ints, [](int value) { return static_cast<float>(value); });
            return true;
        }
    } else if constexpr (std::is_same_v<T, int>) {
        if (const auto* singles = dynamic_cast<const TTypedMat<float, 7, true>*>(&source)) {
            // An Integer target reading a Single source rounds each value through
            // RoundToIntChecked.
            gatherConverted(*singles, [](float value) { return RoundToIntChecked(value); });
            return true;
        }
    }
    // Same class: cells are copied as they are. Any other class: each cell goes through GetVariant
    // and SetVariant, so a text source is parsed by the target's conversion.
    const auto* same = dynamic_cast<const TTypedMat*>(&source);
    for (int i = 1; i <= rows; ++i) {
        T* target = Row(i);
        const int from = rowIndex[static_cast<std::size_t>(i - 1)];
        if (same) {
            const T* sourceRow = same->Row(from);
            for (int j = 1; j <= cols; ++j) {
                target[j] = sourceRow[colIndex[static_cast<std::size_t>(j - 1)]];
            }
        } else {
            for (int j = 1; j <= cols; ++j) {
                SetVariant(i, j, source.GetVariant(from, colIndex[static_cast<std::size_t>(j - 1)]));
            }
        }
    }
    return true;
}

template <typename T, std::uint8_t ElemCode, bool SetsCounts>
bool TTypedMat<T, ElemCode, SetsCounts>::CopyData(const tmat& source)
{
    if (&source == this) {
        return true;
    }
    // Copies only cells that are both counted and allocated in the source.
    const int rows = std::min(source.Rows(), source.RowCapacity());
    const int cols = std::min(source.Cols(), source.ColCapacity());
    const auto* same = dynamic_cast<const TTypedMat*>(&source);
    // A different class is gathered with the identity indices 1..rows and 1..cols.
    if (!same) {
        std::vector<int> rowIndex(static_cast<std::size_t>(rows));
        std::vector<int> colIndex(static_cast<std::size_t>(cols));
        for (int k = 0; k < rows; ++k) {
            rowIndex[static_cast<std::size_t>(k)] = k + 1;
        }
        for (int k = 0; k < cols; ++k) {
            colIndex[static_cast<std::size_t>(k)] = k + 1;
        }
        return GatherFrom(source, rowIndex, colIndex);
    }
    const bool wasEmpty = m_cells.empty();
    // Grows under the same rule as GatherFrom.
    if (wasEmpty || m_rowCapacity < rows || m_colCapacity < cols) {
        const int rowsWanted = wasEmpty ? rows : std::max(rows, m_rowCapacity);
        const int colsWanted = wasEmpty ? cols : std::max(cols, m_colCapacity);
        if (!Allocate(rowsWanted, colsWanted, wasEmpty)) {
            return false;
        }
    }
    // Copied row by row, since the two matrices may have different strides.
    for (int r = 1; r <= rows; ++r) {
        std::copy_n(same->RowPtr(r), cols, RowPtr(r));
    }
    return true;
}

template <typename T, std::uint8_t ElemCode, bool SetsCounts>
bool TTypedMat<T, ElemCode, SetsCounts>::CopyDataIndexed(const tmat& source)
{
    const std::vector<int> rows = SelectionOrAll(source.SelectedRows(), source.Rows());
    const std::vector<int> cols = SelectionOrAll(source.SelectedCols(), source.Cols());
    // On itself the gather would overwrite cells it still has to read, and could reallocate the
    // cells it reads, so it reads from a copy.
    if (&source == this) {
        TTypedMat copy(*this);
        return GatherFrom(copy, rows, cols);
    }
    return GatherFrom(source, rows, cols);
}

template <typename T, std::uint8_t ElemCode, bool SetsCounts>
QVariant TTypedMat<T, ElemCode, SetsCounts>::GetVariant(int r, int c) const
{
    if constexpr (std::is_same_v<T, float>) {
        // A Single cell is widened to double for the variant.
        return QVariant(static_cast<double>(GetCell(r, c)));
    } else {
        return QVariant(GetCell(r, c));
    }
}

template <typename T, std::uint8_t ElemCode, bool SetsCounts>
double TTypedMat<T, ElemCode, SetsCounts>::GetFloat(int r, int c) const
{
    if constexpr (std::is_same_v<T, QString>) {
        // Text is parsed. It may give the missing value or throw EConvertError.
        return TextToFloat(GetCell(r, c));
    } else {
        return static_cast<double>(GetCell(r, c));
    }
}

template <typename T, std::uint8_t ElemCode, bool SetsCounts>
int TTypedMat<T, ElemCode, SetsCounts>::GetInt(int r, int c) const
{
    if constexpr (std::is_same_v<T, QString>) {
        int value = 0;
        // Text that is not a decimal integer throws, quoting the cell.
        if (!TryParseDecimalInt(GetCell(r, c), value)) {
            throw EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(GetCell(r, c)));
        }
        return value;
    } else if constexpr (std::is_same_v<T, int>) {
        return GetCell(r, c);
    } else {
        // A Single cell is rounded through RoundToIntChecked.
        return RoundToIntChecked(GetCell(r, c));
    }
}

template <typename T, std::uint8_t ElemCode, bool SetsCounts>
void TTypedMat<T, ElemCode, SetsCounts>::SetVariant(int r, int c, const QVariant& value)
{
    if constexpr (std::is_same_v<T, float>) {
        // The variant is read as a double and then narrowed to Single.
        SetCell(r, c, ToSingle(VariantToDouble(value)));
    } else if constexpr (std::is_same_v<T, int>) {
        SetCell(r, c, VariantToInt(value));
    } else {
        SetCell(r, c, VariantToString(value));
    }
}

template <typename T, std::uint8_t ElemCode, bool SetsCounts>
void TTypedMat<T, ElemCode, SetsCounts>::SetFloat(int r, int c, double value, double fallback)
{
    if constexpr (std::is_same_v<T, float>) {
        SetCell(r, c, ToSingle(value));
    } else if constexpr (std::is_same_v<T, int>) {
        int rounded = 0;
        // A value TryRoundToInt refuses is replaced by the rounded fallback.
        if (!TryRoundToInt(value, rounded)) {
            rounded = RoundToIntChecked(fallback);
        }
        SetCell(r, c, rounded);
    } else {
        // A value that is not finite is replaced by the fallback before it is formatted.
        SetCell(r, c, FormatGeneralFloat(std::isfinite(value) ? value : fallback));
    }
}

template <typename T, std::uint8_t ElemCode, bool SetsCounts>
void TTypedMat<T, ElemCode, SetsCounts>::SetInt(int r, int c, int value)
{
    if constexpr (std::is_same_v<T, QString>) {
        SetCell(r, c, QString::number(value));
    } else {
        SetCell(r, c, static_cast<T>(value));
    }
}

template <typename T, std::uint8_t ElemCode, bool SetsCounts>
void TTypedMat<T, ElemCode, SetsCounts>::AddFloat(int r, int c, double x)
{
    if constexpr (std::is_same_v<T, float>) {
        // Added in double, then narrowed to Single once.
        SetCell(r, c, ToSingle(static_cast<double>(GetCell(r, c)) + x));
    } else if constexpr (std::is_same_v<T, int>) {
        SetCell(r, c, RoundToIntChecked(static_cast<double>(GetCell(r, c)) + x));
    } else {
        // Text cells ignore additions.
        Q_UNUSED(r);
        Q_UNUSED(c);
        Q_UNUSED(x);
    }
}

template <typename T, std::uint8_t ElemCode, bool SetsCounts>
void TTypedMat<T, ElemCode, SetsCounts>::AddFloatOrSet(int r, int c, double x)
{
    if constexpr (std::is_same_v<T, float>) {
        // A missing cell takes x instead of adding x to the missing code. Missing plus 2 gives 2.
        const double cell = GetCell(r, c);
        SetCell(r, c, ToSingle(IsMissingValue(cell) ? x : cell + x));
    } else {
        // Integer cells have no missing value, so this is a plain addition.
        AddFloat(r, c, x);
    }
}

template <typename T, std::uint8_t ElemCode, bool SetsCounts>
void TTypedMat<T, ElemCode, SetsCounts>::AddVariantOrSet(int r, int c, const QVariant& value)
{
    // Text cells ignore additions.
    if constexpr (!std::is_same_v<T, QString>) {
        AddFloatOrSet(r, c, VariantToDouble(value));
    } else {
        Q_UNUSED(r);
        Q_UNUSED(c);
        Q_UNUSED(value);
    }
}

template <typename T, std::uint8_t ElemCode, bool SetsCounts>
bool TTypedMat<T, ElemCode, SetsCounts>::IsMissing(int r, int c) const
{
    if constexpr (std::is_same_v<T, float>) {
        return IsMissingValue(GetCell(r, c));
    } else if constexpr (std::is_same_v<T, int>) {
        // An Integer 0, even when filled by FillMissing, is an ordinary value.
        return false;
    } else {
        // The class's own fill value is missing, not a conversion error.
        const QString& text = GetCell(r, c);
        // "NA" matches ignoring case and surrounding spaces, so " na " is missing.
        if (text.trimmed().compare(QStringLiteral("NA"), Qt::CaseInsensitive) == 0) {
            return true;
        }
        // Any other text must parse as a number; text that is not a number throws.
        return IsMissingValue(TextToFloat(text));
    }
}

template <typename T, std::uint8_t ElemCode, bool SetsCounts>
bool TTypedMat<T, ElemCode, SetsCounts>::PermuteRows(const tvec& index)
{
    // Only the used block is permuted. The index must name a source row for each used row.
    const int rows = UsedRows();
    const int cols = UsedCols();
    if (!OLM_ASSERT(index.Count() >= rows)) {
        return false;
    }
    std::vector<int> from(static_cast<std::size_t>(rows));
    for (int r = 1; r <= rows; ++r) {
        // from[r - 1] is the old row that becomes row r. Index {3, 1, 2} puts old row 3 first.
        from[static_cast<std::size_t>(r - 1)] = index.GetInt(r);
    }
    if (!OLM_ASSERT(AllWithin(from, m_rowCapacity))) {
        return false;
    }
    // The whole used block is copied out first, since a row may be read after another row has
    // overwritten it.
    std::vector<T> copy;
    try {
        copy.resize(static_cast<std::size_t>(rows) * static_cast<std::size_t>(cols));
    } catch (const std::bad_alloc&) {
        AllocError = 1;
        return false;
    }
    for (int r = 1; r <= rows; ++r) {
        std::copy_n(RowPtr(from[static_cast<std::size_t>(r - 1)]), cols,
                    copy.begin() + static_cast<std::ptrdiff_t>(r - 1) * cols);
    }
    for (int r = 1; r <= rows; ++r) {
        std::move(copy.begin() + static_cast<std::ptrdiff_t>(r - 1) * cols,
                  copy.begin() + static_cast<std::ptrdiff_t>(r) * cols, RowPtr(r));
    }
    return true;
}

template <typename T, std::uint8_t ElemCode, bool SetsCounts>
bool TTypedMat<T, ElemCode, SetsCounts>::PermuteCols(const tvec& index)
{
    const int rows = UsedRows();
    const int cols = UsedCols();
    if (!OLM_ASSERT(index.Count() >= cols)) {
        return false;
    }
    std::vector<int> from(static_cast<std::size_t>(cols));
    for (int c = 1; c <= cols; ++c) {
        from[static_cast<std::size_t>(c - 1)] = index.GetInt(c);
    }
    if (!OLM_ASSERT(AllWithin(from, m_colCapacity))) {
        return false;
    }
    // Columns move only within their row, so a single row buffer is enough.
    std::vector<T> rowCopy;
    try {
        rowCopy.resize(static_cast<std::size_t>(cols));
    } catch (const std::bad_alloc&) {
        AllocError = 1;
        return false;
    }
    for (int r = 1; r <= rows; ++r) {
        T* row = Row(r);
        for (int c = 1; c <= cols; ++c) {
            rowCopy[static_cast<std::size_t>(c - 1)] = row[from[static_cast<std::size_t>(c - 1)]];
        }
        // Row(r) is indexed by 1-based column, so row + 1 is column 1.
        std::move(rowCopy.begin(), rowCopy.end(), row + 1);
    }
    return true;
}

template <typename T, std::uint8_t ElemCode, bool SetsCounts>
bool TTypedMat<T, ElemCode, SetsCounts>::ApplySelection()
{
    // Sorting lets adjacent_find detect duplicates. It also gives the ascending order that makes
    // the in-place copy below valid.
    m_selectedRows.Sort();
    m_selectedCols.Sort();
    std::vector<int> rows;
    std::vector<int> cols;
    if (m_selectedRows.Count() > 0) {
        rows.assign(m_selectedRows.DataPtr() + 1, m_selectedRows.DataPtr() + 1 + m_selectedRows.Count());
    }
    if (m_selectedCols.Count() > 0) {
        cols.assign(m_selectedCols.DataPtr() + 1, m_selectedCols.DataPtr() + 1 + m_selectedCols.Count());
    }
    if (!OLM_ASSERT(AllWithin(rows, m_rowCapacity) && AllWithin(cols, m_colCapacity))) {
        return false;
    }
    // After sorting, a duplicate pick shows up as two equal neighbours.
    const bool distinct = std::adjacent_find(rows.begin(), rows.end()) == rows.end() &&
                          std::adjacent_find(cols.begin(), cols.end()) == cols.end();
    if (distinct) {
        // Both lists ascend strictly, so selected row i >= i and column j >= j: every cell is read before
        // anything overwrites it.
        for (std::size_t i = 1; i <= rows.size(); ++i) {
            const T* from = Row(rows[i - 1]);
            T* to = Row(static_cast<int>(i));
            for (std::size_t j = 1; j <= cols.size(); ++j) {
                to[j] = from[cols[j - 1]];
            }
        }
    } else {
        // A row or column picked twice would be overwritten before it is read: gather into fresh cells.
        TTypedMat gathered;
        if (!gathered.GatherFrom(*this, rows, cols)) {
            return false;
        }
        // Takes the gathered cells, with capacities equal to the selection sizes.
        m_cells.swap(gathered.m_cells);
        m_rowCapacity = gathered.m_rowCapacity;
        m_colCapacity = gathered.m_colCapacity;
    }
    // Labels are gathered from temporary copies, since each label vector is both the source and
    // the target.
    if ((m_rowLabels.IsAllocated() && !GatherLabels(m_rowLabels, tstrvec(m_rowLabels), rows)) ||
        (m_colLabels.IsAllocated() && !GatherLabels(m_colLabels, tstrvec(m_colLabels), cols))) {
        AllocError = 1;
        return false;
    }
    // Counts become the selection sizes. The selections are freed so that they are not applied a
    // second time.
    m_rows = static_cast<int>(rows.size());
    m_cols = static_cast<int>(cols.size());
    m_selectedRows.FreeData();
    m_selectedCols.FreeData();
    return true;
}

template <typename T, std::uint8_t ElemCode, bool SetsCounts>
void TTypedMat<T, ElemCode, SetsCounts>::FillBlock(int rows, int cols, const T& value)
{
    // Fills the first rows x cols cells of each row, leaving row 0 and column 0 alone.
    for (int r = 1; r <= rows; ++r) {
        std::fill_n(RowPtr(r), cols, value);
    }
}

template <typename T, std::uint8_t ElemCode, bool SetsCounts>
void TTypedMat<T, ElemCode, SetsCounts>::FillZero()
{
    // T{} is 0.0, 0 or an empty text.
    FillBlock(UsedRows(), UsedCols(), T{});
}

template <typename T, std::uint8_t ElemCode, bool SetsCounts>
void TTypedMat<T, ElemCode, SetsCounts>::FillMissing()
{
    // For the Integer class this fill is 0, the same as FillZero.
    FillBlock(UsedRows(), UsedCols(), MissingCell());
}

// Explicit instantiations for Single, Integer and text cells. Only the Single class sets counts in
// Allocate.
template class TTypedMat<float, 7, true>;
template class TTypedMat<int, 17, false>;
template class TTypedMat<QString, 14, false>;
