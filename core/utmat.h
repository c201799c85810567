// SPDX-License-Identifier: MIT
// Typed 1-based matrices of Single, Integer and text cells with title, labels and selections.
#pragma once

#include "core/utvec.h"

#include <QString>
#include <QVariant>

#include <cstdint>
#include <memory>
#include <new>
#include <vector>

/// \brief Abstract base of the 1-based matrix family: shape, title, labels, selections, and the typed cell
/// operations as virtual slots.
///
/// Rows and columns are numbered from 1; row 0 and column 0 of the storage exist and are left aside. Cell
/// access has no range check: callers keep 1 <= r <= RowCapacity and 1 <= c <= ColCapacity. Operations that
/// return a success flag return true exactly when their own allocations succeeded (and set `AllocError` := 1
/// when one failed).
class tmat
{
public:
    virtual ~tmat() = default;

    const QString& Title() const { return m_title; }
    void SetTitle(const QString& title) { m_title = title; }
    /// Cell type code, an index into `ElementSizes`: 7 Single, 17 Integer, 14 text.
    std::uint8_t ElemType() const { return m_elemType; }
    int Rows() const { return m_rows; }
    int Cols() const { return m_cols; }
    /// Logical counts; `timat` and `tstrmat` leave them to the caller after an allocation.
    void SetRows(int rows);
    void SetCols(int cols);
    int RowCapacity() const { return m_rowCapacity; }
    int ColCapacity() const { return m_colCapacity; }
    /// min(Rows, Cols).
    int Order() const { return m_rows < m_cols ? m_rows : m_cols; }

    tstrvec& RowLabels() { return m_rowLabels; }
    const tstrvec& RowLabels() const { return m_rowLabels; }
    tstrvec& ColLabels() { return m_colLabels; }
    const tstrvec& ColLabels() const { return m_colLabels; }
    /// A third label list that travels with the shape copies.
    tstrvec& ExtraLabels() { return m_extraLabels; }
    const tstrvec& ExtraLabels() const { return m_extraLabels; }
    /// Row numbers kept by `ApplySelection` and read by the indexed copies (empty: all rows).
    tivec& SelectedRows() { return m_selectedRows; }
    const tivec& SelectedRows() const { return m_selectedRows; }
    tivec& SelectedCols() { return m_selectedCols; }
    const tivec& SelectedCols() const { return m_selectedCols; }

    /// Releases the cells; capacities, Rows and Cols become 0.
    virtual void FreeData() = 0;
    /// (rows + 1) x (cols + 1) cells; cells in both the old and new shape keep their values, new cells are 0
    /// (empty text). Only `tsmat` sets Rows and Cols (when setCounts). Failure: no cells, capacities 0,
    /// `AllocError` := 1, false.
    virtual bool Allocate(int rows, int cols, bool setCounts) = 0;
    virtual bool Resize(int rows, int cols, bool setCounts);
    /// True when cells exist or a capacity is positive.
    virtual bool IsAllocated() const = 0;
    /// Rows, Cols, selections and labels of the source (unallocated source vectors leave ours); no cells.
    virtual bool AssignShape(const tmat& source);
    /// The shape of the part the source's selections pick (an empty selection means all), labels gathered.
    virtual bool AssignShapeIndexed(const tmat& source);
    /// Copies the source's cells 1..Rows x 1..Cols, allocating this matrix first when it has no cells (or too
    /// few); converts through variants between different classes.
    virtual bool CopyData(const tmat& source) = 0;
    /// Cell (i, j) := source cell (selected row i, selected column j).
    virtual bool CopyDataIndexed(const tmat& source) = 0;
    /// `AssignShape`, then `CopyData`.
    virtual bool Assign(const tmat& source);
    /// `AssignShapeIndexed`, then `CopyDataIndexed`.
    virtual bool AssignIndexed(const tmat& source);
    virtual QVariant GetVariant(int r, int c) const = 0;
    /// `tstrmat`: the text read as a decimal number (EConvertError when it is none; an overflow gives 1e38).
    virtual double GetFloat(int r, int c) const = 0;
    /// `tsmat` rounds halves to even; EConvertError for a missing or out-of-range value.
    virtual int GetInt(int r, int c) const = 0;
    virtual void SetVariant(int r, int c, const QVariant& value) = 0;
    /// `timat` rounds halves to even, taking the fallback when value is out of integer range.
    virtual void SetFloat(int r, int c, double value, double fallback) = 0;
    virtual void SetInt(int r, int c, int value) = 0;
    /// cell := cell + x (no effect on text cells).
    virtual void AddFloat(int r, int c, double x) = 0;
    /// cell := cell + x when the cell is not missing, else x (no effect on text cells).
    virtual void AddFloatOrSet(int r, int c, double x) = 0;
    virtual void AddVariantOrSet(int r, int c, const QVariant& value) = 0;
    /// The cell holds 1e37 or more (`tstrmat`: the text "NA", or a number of 1e37 or more).
    virtual bool IsMissing(int r, int c) const;
    /// New row r := old row index[r] for r = 1..Rows; labels stay. False when the temporary storage fails or
    /// an index is out of range (then nothing changes).
    virtual bool PermuteRows(const tvec& index) = 0;
    virtual bool PermuteCols(const tvec& index) = 0;
    /// Keeps the selected rows and columns (both sorted ascending first), with their labels; Rows and Cols
    /// become the selection counts and the selections are released. False (nothing changed) on an index out
    /// of range or a failed allocation.
    virtual bool ApplySelection() = 0;
    /// Cells 1..Rows x 1..Cols become 0 (empty text).
    virtual void FillZero() = 0;
    /// Cells 1..Rows x 1..Cols become the missing value: 1e38, Integer 0, text "NA".
    virtual void FillMissing() = 0;

    /// `Allocate`(rows, cols, true).
    bool SetSize(int rows, int cols) { return Allocate(rows, cols, true); }

protected:
    explicit tmat(std::uint8_t elemType) : m_elemType(elemType) {}
    tmat(const tmat&) = default;
    tmat& operator=(const tmat&) = default;
    tmat(tmat&&) = default;
    tmat& operator=(tmat&&) = default;

    /// Rows and columns that both count and have cells.
    int UsedRows() const { return m_rows < m_rowCapacity ? m_rows : m_rowCapacity; }
    int UsedCols() const { return m_cols < m_colCapacity ? m_cols : m_colCapacity; }

    QString m_title;
    std::uint8_t m_elemType = 0;
    int m_rows = 0;
    int m_cols = 0;
    int m_rowCapacity = 0;
    int m_colCapacity = 0;
    tstrvec m_rowLabels;
    tstrvec m_colLabels;
    tstrvec m_extraLabels;
    tivec m_selectedRows;
    tivec m_selectedCols;
};

/// Memory of a block of at least LargeCellBlock bytes, on huge pages where the system gives them (fresh
/// pages are slow to touch on some systems: a 16 MB matrix took a tenth of a second to clear); null when
/// there is none. Free it with FreeLargeCellBlock.
void* AllocateLargeCellBlock(std::size_t bytes);
void FreeLargeCellBlock(void* block);
inline constexpr std::size_t LargeCellBlock = std::size_t(2) << 20;
/// Asks for huge pages under the whole LargeCellBlock spans of a block not yet touched (a large vector just
/// reserved): its first touch then costs a few faults instead of one per small page. Only a hint.
void AdviseHugePages(void* block, std::size_t bytes);

/// \brief The allocator of matrix cells: large blocks through AllocateLargeCellBlock, small ones as usual.
template <typename T> struct TCellAllocator
{
    using value_type = T;
    TCellAllocator() = default;
    template <typename U> TCellAllocator(const TCellAllocator<U>&) noexcept {}
    T* allocate(std::size_t n)
    {
        if (n * sizeof(T) >= LargeCellBlock) {
            if (void* block = AllocateLargeCellBlock(n * sizeof(T))) {
                return static_cast<T*>(block);
            }
            throw std::bad_alloc();
        }
        return std::allocator<T>().allocate(n);
    }
    void deallocate(T* block, std::size_t n) noexcept
    {
        if (n * sizeof(T) >= LargeCellBlock) {
            FreeLargeCellBlock(block);
        } else {
            std::allocator<T>().deallocate(block, n);
        }
    }
    template <typename U> bool operator==(const TCellAllocator<U>&) const noexcept { return true; }
};

/// \brief The typed matrix: one contiguous row-major block of (RowCapacity + 1) x (ColCapacity + 1) cells.
///
/// `GetCell` and `SetCell` are the unchecked cell accessors the rest of the system uses; `Row`(r)[c] is cell
/// (r, c) for tight loops.
template <typename T, std::uint8_t ElemCode, bool SetsCounts> class TTypedMat : public tmat
{
public:
    using Cell = T;

    TTypedMat() : tmat(ElemCode) {}

    T GetCell(int r, int c) const { return m_cells[Index(r, c)]; }
    void SetCell(int r, int c, const T& value) { m_cells[Index(r, c)] = value; }
    /// Start of row r's storage: Row(r)[c] is cell (r, c).
    T* Row(int r) { return m_cells.data() + Index(r, 0); }
    const T* Row(int r) const { return m_cells.data() + Index(r, 0); }
    /// Cell (r, 1), the first used cell of row r.
    T* RowPtr(int r) { return Row(r) + 1; }
    const T* RowPtr(int r) const { return Row(r) + 1; }
    /// The whole block, row 0 first; rows are `Stride` cells apart. Null when there are no cells.
    T* DataRef() { return m_cells.empty() ? nullptr : m_cells.data(); }
    const T* DataRef() const { return m_cells.empty() ? nullptr : m_cells.data(); }
    std::size_t Stride() const { return static_cast<std::size_t>(m_colCapacity) + 1; }
    /// The class's missing value.
    static T MissingCell();

    void FreeData() override;
    bool Allocate(int rows, int cols, bool setCounts) override;
    bool IsAllocated() const override;
    bool CopyData(const tmat& source) override;
    bool CopyDataIndexed(const tmat& source) override;
    QVariant GetVariant(int r, int c) const override;
    double GetFloat(int r, int c) const override;
    int GetInt(int r, int c) const override;
    void SetVariant(int r, int c, const QVariant& value) override;
    void SetFloat(int r, int c, double value, double fallback) override;
    void SetInt(int r, int c, int value) override;
    void AddFloat(int r, int c, double x) override;
    void AddFloatOrSet(int r, int c, double x) override;
    void AddVariantOrSet(int r, int c, const QVariant& value) override;
    bool IsMissing(int r, int c) const override;
    bool PermuteRows(const tvec& index) override;
    bool PermuteCols(const tvec& index) override;
    bool ApplySelection() override;
    void FillZero() override;
    void FillMissing() override;

private:
    std::size_t Index(int r, int c) const
    {
        Q_ASSERT(r >= 0 && r <= m_rowCapacity && c >= 0 && c <= m_colCapacity);
        return static_cast<std::size_t>(r) * Stride() + static_cast<std::size_t>(c);
    }
    /// Fills rows [1, rows] x columns [1, cols] with value.
    void FillBlock(int rows, int cols, const T& value);
    /// Copies cells (rowIndex[i], colIndex[j]) of source into (i, j), allocating as needed.
    bool GatherFrom(const tmat& source, const std::vector<int>& rowIndex, const std::vector<int>& colIndex);
    bool Fail();

    using TCells = std::vector<T, TCellAllocator<T>>;
    TCells m_cells;
};

/// \brief Matrix of Single cells; missing cells hold 1e38. Allocation sets Rows and Cols when asked.
class tsmat : public TTypedMat<float, 7, true>
{
};
/// \brief Matrix of Integer cells; its missing value is 0. Allocation leaves Rows and Cols to the caller.
class timat : public TTypedMat<int, 17, false>
{
};
/// \brief Matrix of text cells; its missing value is "NA". Allocation leaves Rows and Cols to the caller.
class tstrmat : public TTypedMat<QString, 14, false>
{
};

extern template class TTypedMat<float, 7, true>;
extern template class TTypedMat<int, 17, false>;
extern template class TTypedMat<QString, 14, false>;
