// SPDX-License-Identifier: MIT
// Typed 1-based vectors of numbers and texts, the pair list of the scaling and the shared allocation flag.
#pragma once

#include <QString>
#include <QVariant>

#include <cstdint>
#include <limits>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <vector>

/// Flag of each thread: 1 after a failed allocation (or a failed iteration of an analysis) on this thread, 0
/// after a successful allocation by the containers that reset it. Each thread has its own, so the chunks of a
/// parallel loop that allocate never race with each other or with the caller; test it on the thread that
/// allocated, before its next allocation.
extern thread_local int AllocError;

/// Bytes per element by element type code 0..17. Codes in use: 7 Single cells, 9 Single and Double vectors,
/// 14 text cells, 17 Integer and text vectors and Integer cells. A code alone never decides a bulk copy.
inline constexpr int ElementSizes[18] = {0, 1, 1, 1, 2, 2, 4, 4, 6, 8, 8, 10, 256, 32, 256, 4, 1, 4};

/// Elements a vector grows by when `Add` finds it full.
inline constexpr int VectorGrowStep = 200;

/// What fills a missing number.
inline constexpr double MissingValue = 1e38;
/// A number at or above this is missing.
inline constexpr double MissingThreshold = 1e37;
/// The missing value as a Single cell holds it.
inline constexpr float MissingSingle = 1e38f;

/// True when x stands for a missing number (1e37 or more).
inline bool IsMissingValue(double x)
{
    return x >= MissingThreshold;
}

/// A matrix cell as grids and text files show it: "%6.3f" in the C locale, or "na" for a missing or
/// non-finite value. Cells are Singles, so the threshold is 1e37 as a Single holds it.
QString FormatMatrixValue(double value);

/// \brief A value that cannot be converted: text that is not a number, or a float out of integer range.
class EConvertError : public std::runtime_error
{
public:
    explicit EConvertError(const QString& message)
        : std::runtime_error(message.toStdString()), m_message(message)
    {
    }
    const QString& Message() const { return m_message; }

private:
    QString m_message;
};

/// Rounds to the nearest integer, halves to even; false (out untouched) when x is not finite or out of range.
bool TryRoundToInt(double x, int& out);
/// Rounds to the nearest integer, halves to even; throws EConvertError when x is not finite or out of range.
int RoundToIntChecked(double x);
/// General format with at most 15 significant digits ("0.5", "1E38", "1.5E-7"), C locale.
QString FormatGeneralFloat(double x);
/// Reads a decimal integer (optional sign, blanks around allowed); false when the text is not one.
bool TryParseDecimalInt(const QString& text, int& out);
/// Reads a decimal number in the C locale (blanks around allowed); false when the text is not a finite
/// number.
bool TryParseDecimalFloat(const QString& text, double& out);

/// A Single from a double; beyond the float range gives infinity rather than an undefined conversion.
inline float ToSingle(double x)
{
    constexpr double maxSingle = std::numeric_limits<float>::max();
    if (x > maxSingle) {
        return std::numeric_limits<float>::infinity();
    }
    if (x < -maxSingle) {
        return -std::numeric_limits<float>::infinity();
    }
    return static_cast<float>(x);
}
/// A variant as a number: numbers as they are, text parsed (EConvertError when it is no number), empty 0.
double VariantToDouble(const QVariant& value);
/// A variant as an integer: integers in range as they are, else the number rounded halves to even
/// (EConvertError when out of range or not a number).
int VariantToInt(const QVariant& value);
/// A variant as text: floats in the general format, the rest as Qt converts them.
QString VariantToString(const QVariant& value);

/// \brief Abstract base of the 1-based vector family: count and capacity, the typed element operations as
/// virtual slots, and the generic algorithms (sort with companion, search, extremes, reflection, growth).
///
/// Storage holds Capacity + 1 elements; element 0 exists and is left aside. Element access has no range
/// check: callers keep 1 <= i <= Capacity.
class tvec
{
public:
    virtual ~tvec() = default;

    /// Element type code, an index into `ElementSizes`.
    std::uint8_t ElemType() const { return m_elemType; }
    /// Elements in use; valid indices are 1..Count.
    int Count() const { return m_count; }
    /// Sets the elements in use; clamped to 0..Capacity.
    virtual void SetCount(int count);
    /// Elements allocated (storage holds Capacity + 1).
    int Capacity() const { return m_capacity; }

    virtual bool IsAllocated() const = 0;
    /// Storage of n + 1 elements, Capacity := n, Count := n when setCount; keeps or discards old elements as
    /// the class defines. A failure is reported by the result (and AllocError for the classes that keep it).
    virtual bool SetCapacity(int n, bool setCount) = 0;
    virtual bool Resize(int n, bool setCount);
    virtual void FreeData() = 0;
    virtual QVariant GetVariant(int i) const = 0;
    virtual double GetFloat(int i) const = 0;
    /// Float vectors round halves to even; throws EConvertError for a value out of integer range or missing.
    virtual int GetInt(int i) const = 0;
    virtual void SetVariant(int i, const QVariant& value) = 0;
    /// Integer vectors read an `int`, the float vectors a `double`, text vectors a `QString` at value.
    virtual void SetFromPtr(int i, const void* value) = 0;
    virtual void SetInt(int i, int value, int fallback) = 0;
    /// Integer vectors take the fallback when value cannot be rounded into range, and throw EConvertError
    /// when the fallback cannot be either.
    virtual void SetFloat(int i, double value, double fallback) = 0;
    virtual QString GetStr(int i) const = 0;
    /// Parses text (or, when it does not parse, the fallback; else throws EConvertError); text vectors store
    /// it.
    virtual void SetStr(int i, const QString& text, const QString& fallback) = 0;
    virtual bool GreaterAt(int i, int j) const = 0;
    virtual bool LessAt(int i, int j) const = 0;
    virtual bool EqualAt(int i, int j) const = 0;
    virtual bool EqualsVariant(int i, const QVariant& value) const = 0;
    virtual void Swap(int i, int j) = 0;
    /// Shell sort, ascending; order 'D' or 'd' then reverses. The companion (any vector of the family with at
    /// least Count elements) receives every swap, so it carries the same permutation. Not stable.
    virtual void Sort(char order = 'A', tvec* companion = nullptr);
    virtual void Reverse();
    /// Takes the source's capacity, count and elements (converted when the classes differ); false when the
    /// source is not allocated or the storage fails.
    virtual bool Assign(const tvec& source);
    /// Element k := source element index[k] for k = 1..index.Count.
    virtual bool AssignGather(const tvec& source, const tvec& index);
    /// Elements 1..Count become 0 (text: empty); 1..Capacity when Count is 0.
    virtual void FillZero() = 0;
    /// First index 1..Count whose element equals value, 0 when none.
    virtual int IndexOf(const QVariant& value) const;
    /// Appends value, growing by `VectorGrowStep` when full.
    virtual bool Add(const QVariant& value);
    /// `IndexOf`, else `Add` and the new Count (0 when the growth fails).
    virtual int IndexOfOrAdd(const QVariant& value);
    /// Index of the largest element in first..last below 1e37 (last 0: Count); first wins ties; first when
    /// last <= first or no element qualifies.
    virtual int IndexOfMax(int first = 1, int last = 0) const;
    virtual int IndexOfMin(int first = 1, int last = 0) const;

    bool SetSize(int n) { return SetCapacity(n, true); }
    /// `SetSize`(n), then element i := i.
    bool SetSizeIndexed(int n);
    void FillIndexed();
    /// Every non-missing x in first..last (last <= 0: Count) becomes min + max - x over the non-missing ones.
    void Reflect(int first = 1, int last = 0);

protected:
    explicit tvec(std::uint8_t elemType) : m_elemType(elemType) {}
    tvec(const tvec&) = default;
    tvec& operator=(const tvec&) = default;
    tvec(tvec&&) = default;
    tvec& operator=(tvec&&) = default;

    std::uint8_t m_elemType = 0;
    int m_count = 0;
    int m_capacity = 0;
};

/// \brief How a vector class allocates: whether it keeps elements on `SetCapacity`, resets `AllocError`,
/// and when it counts as allocated.
struct TVecPolicy
{
    std::uint8_t elemType;
    bool keepsOnSetCapacity;    // false: SetCapacity zeroes the storage (Resize then keeps it)
    bool touchesAllocError;     // false: AllocError is never changed
    bool releasesOnFailure;     // true: a failed SetCapacity leaves no storage and Capacity 0
    bool needsPositiveCapacity; // IsAllocated also asks Capacity > 0
};

inline constexpr TVecPolicy IntVecKeeping{17, true, true, true, true};
inline constexpr TVecPolicy IntVecZeroing{17, false, false, false, false};
inline constexpr TVecPolicy StrVecPolicy{17, true, true, true, false};
inline constexpr TVecPolicy SingleVecZeroing{9, false, false, false, false};
inline constexpr TVecPolicy DoubleVecPolicy{9, true, true, true, false};
inline constexpr TVecPolicy SingleVecKeeping{9, true, true, false, false};

/// \brief The typed vector: contiguous storage of T with the family's operations given directly.
///
/// `Value` is what `GetItem` and `SetItem` exchange: int, double (Single vectors store it rounded to float)
/// or QString.
template <typename T, TVecPolicy Policy> class TTypedVec : public tvec
{
public:
    using Element = T;
    using Value = std::conditional_t<std::is_same_v<T, float>, double, T>;

    TTypedVec() : tvec(Policy.elemType) {}

    /// Element i, unchecked (1 <= i <= Capacity).
    Value GetItem(int i) const
    {
        Q_ASSERT(i >= 0 && i <= m_capacity);
        return m_items[static_cast<std::size_t>(i)];
    }
    void SetItem(int i, const Value& value)
    {
        Q_ASSERT(i >= 0 && i <= m_capacity);
        if constexpr (std::is_same_v<T, float>) {
            m_items[static_cast<std::size_t>(i)] = ToSingle(value);
        } else {
            m_items[static_cast<std::size_t>(i)] = value;
        }
    }
    /// The storage: DataPtr()[i] is element i (element 0 unused); null when not allocated.
    T* DataPtr() { return m_items.empty() ? nullptr : m_items.data(); }
    const T* DataPtr() const { return m_items.empty() ? nullptr : m_items.data(); }

    /// Typed forms of IndexOf, Add and IndexOfOrAdd (no variant on the way).
    int IndexOfItem(const Value& value) const;
    bool AddItem(const Value& value);
    int IndexOfOrAddItem(const Value& value);

    bool IsAllocated() const override;
    bool SetCapacity(int n, bool setCount) override;
    bool Resize(int n, bool setCount) override;
    void FreeData() override;
    QVariant GetVariant(int i) const override;
    double GetFloat(int i) const override;
    int GetInt(int i) const override;
    void SetVariant(int i, const QVariant& value) override;
    void SetFromPtr(int i, const void* value) override;
    void SetInt(int i, int value, int fallback) override;
    void SetFloat(int i, double value, double fallback) override;
    QString GetStr(int i) const override;
    void SetStr(int i, const QString& text, const QString& fallback) override;
    bool GreaterAt(int i, int j) const override;
    bool LessAt(int i, int j) const override;
    bool EqualAt(int i, int j) const override;
    bool EqualsVariant(int i, const QVariant& value) const override;
    void Swap(int i, int j) override;
    void Sort(char order = 'A', tvec* companion = nullptr) override;
    void Reverse() override;
    bool Assign(const tvec& source) override;
    bool AssignGather(const tvec& source, const tvec& index) override;
    void FillZero() override;
    int IndexOf(const QVariant& value) const override;
    bool Add(const QVariant& value) override;
    int IndexOfMax(int first = 1, int last = 0) const override;
    int IndexOfMin(int first = 1, int last = 0) const override;

protected:
    /// Reallocates to n + 1 elements; keep decides whether old elements survive. Unchecked n >= 0.
    bool Reallocate(int n, bool keep);

    std::vector<T> m_items;
};

/// \brief 1-based Integer vector that keeps its elements when resized; allocated only with Capacity > 0.
class tivec : public TTypedVec<int, IntVecKeeping>
{
};
/// \brief 1-based Integer vector whose `SetCapacity` clears it; never touches `AllocError`.
class tintvec : public TTypedVec<int, IntVecZeroing>
{
};
/// \brief 1-based text vector; comparisons are ordinal and case-sensitive.
class tstrvec : public TTypedVec<QString, StrVecPolicy>
{
};
/// \brief 1-based Single vector whose `SetCapacity` clears it; never touches `AllocError`.
class tsngvec : public TTypedVec<float, SingleVecZeroing>
{
};
/// \brief 1-based Double vector that keeps its elements when resized.
class tdvec : public TTypedVec<double, DoubleVecPolicy>
{
};
/// \brief 1-based Single vector that keeps its elements when resized.
class tsvec : public TTypedVec<float, SingleVecKeeping>
{
};

/// \brief The pair list of the scaling: element k is the pair (FromIndex[k], ToIndex[k]) with value k.
///
/// The three vectors always share Count and Capacity. Sorting and swapping act on the values only, as for
/// `tsvec`: callers that reorder pairs carry the index vectors along themselves.
class tedgelist : public tsvec
{
public:
    tivec& FromIndex() { return m_fromIndex; }
    const tivec& FromIndex() const { return m_fromIndex; }
    tivec& ToIndex() { return m_toIndex; }
    const tivec& ToIndex() const { return m_toIndex; }

    /// True only when the values and both index vectors succeed.
    bool SetCapacity(int n, bool setCount) override;
    bool Resize(int n, bool setCount) override;
    void FreeData() override;
    /// Copies the values and, from another pair list, the pairs; otherwise the pairs become 0.
    bool Assign(const tvec& source) override;
    void SetCount(int count) override;

private:
    tivec m_fromIndex;
    tivec m_toIndex;
};

extern template class TTypedVec<int, IntVecKeeping>;
extern template class TTypedVec<int, IntVecZeroing>;
extern template class TTypedVec<QString, StrVecPolicy>;
extern template class TTypedVec<float, SingleVecZeroing>;
extern template class TTypedVec<double, DoubleVecPolicy>;
extern template class TTypedVec<float, SingleVecKeeping>;
