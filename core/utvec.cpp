// SPDX-License-Identifier: MIT
// Typed 1-based vectors of numbers and texts, the pair list of the scaling and the shared allocation flag.
#include "core/utvec.h"

#include "core/uAssert.h"

#include <QLocale>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <limits>
#include <new>

// Per thread: failing allocations of the matrix and of vector policies that touch it set it to 1,
// and successful SetCapacity calls of those policies reset it to 0. Callers read it after a call,
// on the same thread.
thread_local int AllocError = 0;

namespace {

// The C locale, built once, with group separators left out on output and refused on input. A text
// such as "1,000" therefore fails to parse instead of reading as 1000.
const QLocale& NumberLocale()
{
    static const QLocale locale = [] {
        QLocale c = QLocale::c();
        c.setNumberOptions(QLocale::OmitGroupSeparator | QLocale::RejectGroupSeparator);
        return c;
    }();
    return locale;
}

[[noreturn]] void ThrowNotInteger(const QString& text)
{
    throw EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(text));
}

[[noreturn]] void ThrowNotFloat(const QString& text)
{
    throw EConvertError(QStringLiteral("'%1' is not a valid floating point value").arg(text));
}

// Bool counts as integral, so true reaches VariantToInt as 1 through toLongLong rather than
// through the double path.
bool IsIntegralVariant(const QVariant& value)
{
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
    case QMetaType::Bool:
        return true;
    default:
        return false;
    }
}

} // namespace

// An invalid variant reads as 0. Text goes through the C-locale parser: " 2.5 " gives 2.5, while
// "1,5" and non-finite results throw EConvertError. Every other type uses QVariant's own
// conversion and throws when that reports failure.
double VariantToDouble(const QVariant& value)
{
    if (!value.isValid()) {
        return 0.0;
    }
    if (value.typeId() == QMetaType::QString) {
        double result = 0.0;
        if (!TryParseDecimalFloat(value.toString(), result)) {
            ThrowNotFloat(value.toString());
        }
        return result;
    }
    bool ok = false;
    const double result = value.toDouble(&ok);
    if (!ok) {
        ThrowNotFloat(value.toString());
    }
    return result;
}

// Integral variants are checked against the int range, so a qlonglong of 3000000000 throws.
// Everything else goes through VariantToDouble and RoundToIntChecked, so the text "2.5" becomes 2
// and 3.5 becomes 4.
int VariantToInt(const QVariant& value)
{
    if (IsIntegralVariant(value)) {
        bool ok = false;
        const qlonglong wide = value.toLongLong(&ok);
        if (!ok || wide < std::numeric_limits<int>::min() || wide > std::numeric_limits<int>::max()) {
            ThrowNotInteger(value.toString());
        }
        return static_cast<int>(wide);
    }
    return RoundToIntChecked(VariantToDouble(value));
}

// Double and Float variants are formatted by FormatGeneralFloat, giving the same 15-digit text as
// the vectors' GetStr. Other types use QVariant::toString.
QString VariantToString(const QVariant& value)
{
    if (value.typeId() == QMetaType::Double || value.typeId() == QMetaType::Float) {
        return FormatGeneralFloat(value.toDouble());
    }
    return value.toString();
}

namespace {

// Chooses the converter by element type at compile time. Each branch may throw EConvertError on
// input it cannot convert.
template <typename T> T ElementFromVariant(const QVariant& value)
{
    if constexpr (std::is_same_v<T, int>) {
        return VariantToInt(value);
    } else if constexpr (std::is_same_v<T, float>) {
        return ToSingle(VariantToDouble(value));
    } else if constexpr (std::is_same_v<T, double>) {
        return VariantToDouble(value);
    } else {
        return VariantToString(value);
    }
}

} // namespace

// Rounds in the current rounding mode, which by default sends halves to the even neighbour. NaN,
// infinities and results outside int leave out untouched and return false. For example,
// 2147483647.6 rounds to 2147483648 and fails.
bool TryRoundToInt(double x, int& out)
{
    if (!std::isfinite(x)) {
        return false;
    }
    const double rounded = std::nearbyint(x);
    if (rounded < static_cast<double>(std::numeric_limits<int>::min()) ||
        rounded > static_cast<double>(std::numeric_limits<int>::max())) {
        return false;
    }
    out = static_cast<int>(rounded);
    return true;
}

// Same rounding as TryRoundToInt, but a failure throws with the value formatted by
// FormatGeneralFloat, e.g. "1E20".
int RoundToIntChecked(double x)
{
    int result = 0;
    if (!TryRoundToInt(x, result)) {
        throw EConvertError(QStringLiteral("Invalid floating point operation: %1 is no integer value")
                                .arg(FormatGeneralFloat(x)));
    }
    return result;
}

// Builds a general-format text: NaN, infinities and zero are named directly. Other values keep at
// most 15 significant digits with trailing zeros dropped. Example: 1234.5 prints as
// "1.23450000000000e+03", which gives digits "12345" and exponent 3, so the result is "1234.5".
QString FormatGeneralFloat(double x)
{
    if (std::isnan(x)) {
        return QStringLiteral("NAN");
    }
    if (std::isinf(x)) {
        return x > 0 ? QStringLiteral("INF") : QStringLiteral("-INF");
    }
    if (x == 0.0) {
        return QStringLiteral("0");
    }
    // 15 significant digits: one before the point and 14 after, in scientific form to read the exponent.
    char buffer[40];
    // Finite nonzero input yields one digit, a point, 14 digits, 'e', a sign and an exponent of at
    // least two digits, which fits the buffer.
    std::snprintf(buffer, sizeof buffer, "%.14e", x);
    const std::string text(buffer);
    // x is finite and nonzero here, so the 'e' is always present.
    const std::size_t ePos = text.find('e');
    const bool negative = text[0] == '-';
    std::string digits;
    for (std::size_t k = negative ? 1 : 0; k < ePos; ++k) {
        if (text[k] != '.') {
            digits.push_back(text[k]);
        }
    }
    // stoi accepts the leading sign, e.g. "+03" gives 3 and "-06" gives -6.
    const int exponent = std::stoi(text.substr(ePos + 1));
    // At least one digit stays, so digits[0] below is always valid.
    while (digits.size() > 1 && digits.back() == '0') {
        digits.pop_back();
    }
    std::string result = negative ? "-" : "";
    // Scientific from 15 integer digits on and below 1e-5: the plain form would show digits beyond the 15
    // that are significant, or a long run of leading zeros.
    if (exponent >= 15 || exponent < -5) {
        result += digits[0];
        if (digits.size() > 1) {
            result += '.';
            result += digits.substr(1);
        }
        result += 'E';
        result += std::to_string(exponent);
    } else if (exponent < 0) {
        result += "0.";
        result += std::string(static_cast<std::size_t>(-exponent - 1), '0');
        result += digits;
    } else {
        const std::size_t integerDigits = static_cast<std::size_t>(exponent) + 1;
        // Fewer digits than the integer part needs are padded with zeros: 1200 has digits "12" and
        // exponent 3, so the result is "1200".
        if (digits.size() <= integerDigits) {
            result += digits;
            result += std::string(integerDigits - digits.size(), '0');
        } else {
            result += digits.substr(0, integerDigits);
            result += '.';
            result += digits.substr(integerDigits);
        }
    }
    return QString::fromLatin1(result.c_str());
}

// Leading and trailing whitespace is ignored, and only a whole decimal integer within int
// succeeds. On failure out keeps its old value.
bool TryParseDecimalInt(const QString& text, int& out)
{
    bool ok = false;
    const int value = NumberLocale().toInt(text.trimmed(), &ok);
    if (!ok) {
        return false;
    }
    out = value;
    return true;
}

// Also fails on infinite or NaN results, so callers only ever receive finite numbers. On failure
// out keeps its old value.
bool TryParseDecimalFloat(const QString& text, double& out)
{
    bool ok = false;
    const double value = NumberLocale().toDouble(text.trimmed(), &ok);
    if (!ok || !std::isfinite(value)) {
        return false;
    }
    out = value;
    return true;
}

// ---------------------------------------------------------------------------------------------------------
// tvec: the generic operations, in terms of the typed slots.

void tvec::SetCount(int count)
{
    // The clamp holds even when the assertion does not stop execution: -1 becomes 0, and counts
    // above the capacity become the capacity.
    OLM_ASSERT(count >= 0 && count <= m_capacity);
    m_count = std::clamp(count, 0, m_capacity);
}

// Whether elements survive is decided by the subclass's SetCapacity.
bool tvec::Resize(int n, bool setCount)
{
    return SetCapacity(n, setCount);
}

// A Shell sort over 1..Count with halving gaps, e.g. 2 then 1 for a count of 5. It sorts ascending
// by LessAt and is not stable. Each swap is repeated on the companion, which must hold at least
// Count elements. 'D' or 'd' reverses the result, so equal items end in reverse order; any other
// order code means ascending.
void tvec::Sort(char order, tvec* companion)
{
    for (int gap = m_count / 2; gap != 0; gap /= 2) {
        for (int i = 1; i <= m_count - gap; ++i) {
            for (int j = i; j >= 1 && LessAt(j + gap, j); j -= gap) {
                Swap(j, j + gap);
                if (companion) {
                    companion->Swap(j, j + gap);
                }
            }
        }
    }
    if (order == 'D' || order == 'd') {
        for (int i = 1; i <= m_count / 2; ++i) {
            Swap(i, m_count + 1 - i);
            if (companion) {
                companion->Swap(i, m_count + 1 - i);
            }
        }
    }
}

// Swaps mirrored pairs; with an odd count the middle element stays put.
void tvec::Reverse()
{
    for (int i = 1; i <= m_count / 2; ++i) {
        Swap(i, m_count + 1 - i);
    }
}

// Assigning to itself only reports whether it is allocated. Otherwise elements pass through
// variants, so types convert: a text source into an Integer vector parses each text, and a bad
// text throws. The capacity follows the source, the count is copied, and elements past the count
// keep what SetCapacity left.
bool tvec::Assign(const tvec& source)
{
    if (&source == this) {
        return IsAllocated();
    }
    if (!source.IsAllocated() || !SetCapacity(source.Capacity(), false)) {
        return false;
    }
    SetCount(source.Count());
    for (int k = 1; k <= m_count; ++k) {
        SetVariant(k, source.GetVariant(k));
    }
    return true;
}

// The count becomes index.Count, and element k takes source element index[k]. The check is against
// the source's capacity, not its count. An index failing it leaves element k as SetCapacity left
// it.
bool tvec::AssignGather(const tvec& source, const tvec& index)
{
    OLM_ASSERT(&source != this && &index != this);
    if (!source.IsAllocated() || !SetCapacity(index.Count(), true)) {
        return false;
    }
    for (int k = 1; k <= m_count; ++k) {
        const int from = index.GetInt(k);
        if (OLM_ASSERT(from >= 1 && from <= source.Capacity())) {
            SetVariant(k, source.GetVariant(from));
        }
    }
    return true;
}

// Linear search returning the first match, or 0 since positions start at 1. For numeric vectors a
// non-numeric text value throws from the conversion.
int tvec::IndexOf(const QVariant& value) const
{
    for (int k = 1; k <= m_count; ++k) {
        if (EqualsVariant(k, value)) {
            return k;
        }
    }
    return 0;
}

bool tvec::Add(const QVariant& value)
{
    // Grows by VectorGrowStep when full, so a run of adds reallocates only once per step. Resize
    // keeps the elements under every policy.
    if (m_count >= m_capacity && !Resize(m_count + VectorGrowStep, false)) {
        return false;
    }
    SetCount(m_count + 1);
    SetVariant(m_count, value);
    return true;
}

// Returns the existing position, the new last position, or 0 when the add fails.
int tvec::IndexOfOrAdd(const QVariant& value)
{
    const int found = IndexOf(value);
    if (found != 0) {
        return found;
    }
    return Add(value) ? m_count : 0;
}

namespace {

/// Index in [first, last] (last 0: the count) of the non-missing value that `better` prefers over every other
/// (the first of equal ones); first when every value is missing or the range is empty.
template <typename ValueAt, typename Better>
int IndexOfExtremeValue(int first, int last, int count, ValueAt valueAt, Better better)
{
    // A last of 0 stands for the count; no other value is replaced.
    if (last == 0) {
        last = count;
    }
    // An empty or one-element range returns first unchecked, even when that value is missing.
    if (last <= first) {
        return first;
    }
    // best 0 marks "none found yet", because valid positions start at 1.
    int best = 0;
    double bestValue = 0.0;
    for (int k = first; k <= last; ++k) {
        const double value = valueAt(k);
        // Values at or above MissingThreshold are skipped. The strict comparison keeps the first
        // of equal values.
        if (value < MissingThreshold && (best == 0 || better(value, bestValue))) {
            best = k;
            bestValue = value;
        }
    }
    return best == 0 ? first : best;
}

} // namespace

// Reads through the virtual GetFloat. A text vector therefore parses each element as an integer
// and throws on text such as "1.5".
int tvec::IndexOfMax(int first, int last) const
{
    return IndexOfExtremeValue(
        first, last, m_count, [this](int k) { return GetFloat(k); }, std::greater<double>());
}

int tvec::IndexOfMin(int first, int last) const
{
    return IndexOfExtremeValue(
        first, last, m_count, [this](int k) { return GetFloat(k); }, std::less<double>());
}

// The indices are filled only when sizing succeeded, giving 1, 2, ..., n, an identity index for
// the permutation calls.
bool tvec::SetSizeIndexed(int n)
{
    const bool ok = SetSize(n);
    if (ok) {
        FillIndexed();
    }
    return ok;
}

void tvec::FillIndexed()
{
    for (int i = 1; i <= m_count; ++i) {
        // Element i := i; the fallback argument is also i.
        SetInt(i, i, i);
    }
}

// Mirrors the non-missing values inside their own range: each becomes low + high - value. For
// example 2, 5, 9 become 9, 6, 2. A last of 0 or less means the count. When every value is
// missing, the second loop changes nothing.
void tvec::Reflect(int first, int last)
{
    if (last <= 0) {
        last = m_count;
    }
    double low = 0.0;
    double high = 0.0;
    bool any = false;
    for (int k = first; k <= last; ++k) {
        const double value = GetFloat(k);
        if (value < MissingThreshold) {
            low = any ? std::min(low, value) : value;
            high = any ? std::max(high, value) : value;
            any = true;
        }
    }
    // A missing value stays missing: reflected it would turn into the most similar pair.
    for (int k = first; k <= last; ++k) {
        const double value = GetFloat(k);
        if (value < MissingThreshold) {
            SetFloat(k, low + high - value, 0.0);
        }
    }
}

// ---------------------------------------------------------------------------------------------------------
// TTypedVec: direct versions of every operation.

template <typename T, TVecPolicy Policy> bool TTypedVec<T, Policy>::Reallocate(int n, bool keep)
{
    // One slot more than n, because position 0 is stored but never used.
    const std::size_t size = static_cast<std::size_t>(n) + 1;
    try {
        if (keep) {
            // Keeps elements 1..min(old, n); new slots are value-initialized (0 or empty text).
            m_items.resize(size);
        } else {
            // Builds the fresh zeroed block before swapping, so on a failed allocation the old
            // block stays intact.
            std::vector<T> fresh(size);
            m_items.swap(fresh);
        }
    } catch (const std::bad_alloc&) {
        return false;
    } catch (const std::length_error&) {
        return false;
    }
    return true;
}

template <typename T, TVecPolicy Policy> bool TTypedVec<T, Policy>::IsAllocated() const
{
    // Policies that need a positive capacity also reject a capacity of 0, whose block holds only
    // the unused slot 0.
    return !m_items.empty() && (!Policy.needsPositiveCapacity || m_capacity > 0);
}

template <typename T, TVecPolicy Policy> bool TTypedVec<T, Policy>::SetCapacity(int n, bool setCount)
{
    // Fails on a negative n or a failed reallocation. The policy then decides whether AllocError
    // is set and whether the storage is released; otherwise the old elements, count and capacity
    // stay.
    if (n < 0 || !Reallocate(n, Policy.keepsOnSetCapacity)) {
        if (Policy.touchesAllocError) {
            AllocError = 1;
        }
        if (Policy.releasesOnFailure) {
            std::vector<T>().swap(m_items);
            m_capacity = 0;
            m_count = 0;
        }
        return false;
    }
    m_capacity = n;
    // The count becomes n, or 0 for clearing policies (whose elements were reset), or else
    // min(count, n). For example, a keeping vector with count 10 shrunk to 4 ends with count 4.
    if (setCount) {
        m_count = n;
    } else if (!Policy.keepsOnSetCapacity) {
        m_count = 0;
    } else {
        m_count = std::min(m_count, n);
    }
    if (Policy.touchesAllocError) {
        AllocError = 0;
    }
    return true;
}

template <typename T, TVecPolicy Policy> bool TTypedVec<T, Policy>::Resize(int n, bool setCount)
{
    if (Policy.keepsOnSetCapacity) {
        return SetCapacity(n, setCount);
    }
    // The clearing classes keep their elements and Count here, and leave AllocError alone.
    if (n < 0 || !Reallocate(n, true)) {
        return false;
    }
    m_capacity = n;
    m_count = std::min(m_count, n);
    return true;
}

template <typename T, TVecPolicy Policy> void TTypedVec<T, Policy>::FreeData()
{
    // Swapping with an empty vector returns the memory, which clear() would keep.
    std::vector<T>().swap(m_items);
    m_capacity = 0;
    m_count = 0;
}

template <typename T, TVecPolicy Policy> QVariant TTypedVec<T, Policy>::GetVariant(int i) const
{
    if constexpr (std::is_same_v<T, float>) {
        // Single elements are handed out as Double variants. VariantToString then formats them
        // with FormatGeneralFloat, and EqualsVariant compares them as doubles.
        return QVariant(static_cast<double>(m_items[i]));
    } else {
        return QVariant(m_items[i]);
    }
}

template <typename T, TVecPolicy Policy> double TTypedVec<T, Policy>::GetFloat(int i) const
{
    if constexpr (std::is_same_v<T, QString>) {
        // Text elements read as decimal integers only: "7" gives 7.0, while "2.5" throws
        // EConvertError.
        int value = 0;
        if (!TryParseDecimalInt(m_items[i], value)) {
            ThrowNotInteger(m_items[i]);
        }
        return value;
    } else {
        return static_cast<double>(m_items[i]);
    }
}

template <typename T, TVecPolicy Policy> int TTypedVec<T, Policy>::GetInt(int i) const
{
    if constexpr (std::is_same_v<T, QString>) {
        int value = 0;
        if (!TryParseDecimalInt(m_items[i], value)) {
            ThrowNotInteger(m_items[i]);
        }
        return value;
    } else if constexpr (std::is_same_v<T, int>) {
        return m_items[i];
    } else {
        // Single and double elements round through RoundToIntChecked: 2.5 gives 2, and 1e10
        // throws.
        return RoundToIntChecked(static_cast<double>(m_items[i]));
    }
}

template <typename T, TVecPolicy Policy> void TTypedVec<T, Policy>::SetVariant(int i, const QVariant& value)
{
    // May throw EConvertError from the converter, in which case the element keeps its value.
    m_items[i] = ElementFromVariant<T>(value);
}

template <typename T, TVecPolicy Policy> void TTypedVec<T, Policy>::SetFromPtr(int i, const void* value)
{
    // The pointer must match the element kind: int for Integer vectors, double for Single and
    // double vectors, QString for text.
    if constexpr (std::is_same_v<T, int>) {
        m_items[i] = *static_cast<const int*>(value);
    } else if constexpr (std::is_same_v<T, float>) {
        m_items[i] = ToSingle(*static_cast<const double*>(value));
    } else if constexpr (std::is_same_v<T, double>) {
        m_items[i] = *static_cast<const double*>(value);
    } else {
        m_items[i] = *static_cast<const QString*>(value);
    }
}

// The fallback is ignored: any int can be stored by every element type. Above 2^24 a Single
// element keeps only the nearest representable value.
template <typename T, TVecPolicy Policy> void TTypedVec<T, Policy>::SetInt(int i, int value, int /*fallback*/)
{
    if constexpr (std::is_same_v<T, QString>) {
        m_items[i] = QString::number(value);
    } else {
        m_items[i] = static_cast<T>(value);
    }
}

template <typename T, TVecPolicy Policy>
void TTypedVec<T, Policy>::SetFloat(int i, double value, double fallback)
{
    // Integer elements take the rounded value. When it is not representable they take the rounded
    // fallback, throwing if that fails too. Example: value 1e12 with fallback 0 stores 0.
    if constexpr (std::is_same_v<T, int>) {
        int rounded = 0;
        if (!TryRoundToInt(value, rounded)) {
            rounded = RoundToIntChecked(fallback);
        }
        m_items[i] = rounded;
    } else if constexpr (std::is_same_v<T, float>) {
        m_items[i] = ToSingle(value);
    } else if constexpr (std::is_same_v<T, double>) {
        m_items[i] = value;
    } else {
        // Text elements store the formatted value, or the formatted fallback when the value is NaN
        // or infinite.
        m_items[i] = FormatGeneralFloat(std::isfinite(value) ? value : fallback);
    }
}

template <typename T, TVecPolicy Policy> QString TTypedVec<T, Policy>::GetStr(int i) const
{
    if constexpr (std::is_same_v<T, QString>) {
        return m_items[i];
    } else if constexpr (std::is_same_v<T, int>) {
        return QString::number(m_items[i]);
    } else {
        return FormatGeneralFloat(static_cast<double>(m_items[i]));
    }
}

template <typename T, TVecPolicy Policy>
void TTypedVec<T, Policy>::SetStr(int i, const QString& text, const QString& fallback)
{
    // The text is parsed first, then the fallback, and the error names the fallback. Example:
    // "abc" with fallback "0" stores 0.
    if constexpr (std::is_same_v<T, QString>) {
        m_items[i] = text;
    } else if constexpr (std::is_same_v<T, int>) {
        int value = 0;
        if (!TryParseDecimalInt(text, value) && !TryParseDecimalInt(fallback, value)) {
            ThrowNotInteger(fallback);
        }
        m_items[i] = value;
    } else {
        double value = 0.0;
        if (!TryParseDecimalFloat(text, value) && !TryParseDecimalFloat(fallback, value)) {
            ThrowNotFloat(fallback);
        }
        if constexpr (std::is_same_v<T, float>) {
            m_items[i] = ToSingle(value);
        } else {
            m_items[i] = value;
        }
    }
}

template <typename T, TVecPolicy Policy> bool TTypedVec<T, Policy>::GreaterAt(int i, int j) const
{
    // Only operator< is needed, so every element type supports it, including QString.
    return m_items[j] < m_items[i];
}

template <typename T, TVecPolicy Policy> bool TTypedVec<T, Policy>::LessAt(int i, int j) const
{
    return m_items[i] < m_items[j];
}

template <typename T, TVecPolicy Policy> bool TTypedVec<T, Policy>::EqualAt(int i, int j) const
{
    return m_items[i] == m_items[j];
}

template <typename T, TVecPolicy Policy>
bool TTypedVec<T, Policy>::EqualsVariant(int i, const QVariant& value) const
{
    if constexpr (std::is_same_v<T, QString>) {
        return m_items[i] == VariantToString(value);
    } else {
        // Compares in double, so a Single element 0.1f does not equal the variant 0.1, because
        // 0.1f widens to 0.100000001490116….
        return static_cast<double>(m_items[i]) == VariantToDouble(value);
    }
}

template <typename T, TVecPolicy Policy> void TTypedVec<T, Policy>::Swap(int i, int j)
{
    using std::swap;
    swap(m_items[i], m_items[j]);
}

template <typename T, TVecPolicy Policy> void TTypedVec<T, Policy>::Sort(char order, tvec* companion)
{
    // Same Shell sort as the base, without a virtual call per comparison.
    T* items = m_items.data();
    // Ascending by the element's own operator<, then reversed for 'D' or 'd', with the companion
    // swapped in step as in the base.
    for (int gap = m_count / 2; gap != 0; gap /= 2) {
        for (int i = 1; i <= m_count - gap; ++i) {
            for (int j = i; j >= 1 && items[j + gap] < items[j]; j -= gap) {
                std::swap(items[j], items[j + gap]);
                if (companion) {
                    companion->Swap(j, j + gap);
                }
            }
        }
    }
    if (order == 'D' || order == 'd') {
        for (int i = 1; i <= m_count / 2; ++i) {
            std::swap(items[i], items[m_count + 1 - i]);
            if (companion) {
                companion->Swap(i, m_count + 1 - i);
            }
        }
    }
}

template <typename T, TVecPolicy Policy> void TTypedVec<T, Policy>::Reverse()
{
    if (m_count > 1) {
        // Reverses positions 1..Count in place; position 0 is untouched.
        std::reverse(m_items.begin() + 1, m_items.begin() + 1 + m_count);
    }
}

template <typename T, TVecPolicy Policy> bool TTypedVec<T, Policy>::Assign(const tvec& source)
{
    if (&source == this) {
        return IsAllocated();
    }
    // Matches only this exact instantiation. A vector with the same element type under another
    // policy takes the per-element path.
    const auto* same = dynamic_cast<const TTypedVec*>(&source);
    if (!same) {
        if (!source.IsAllocated() || !SetCapacity(source.Capacity(), false)) {
            return false;
        }
        SetCount(source.Count());
        // Per element through the getter matching our type. A text source into a Single vector
        // therefore parses integers, and a Single source into an Integer vector rounds and may
        // throw.
        for (int k = 1; k <= m_count; ++k) {
            if constexpr (std::is_same_v<T, QString>) {
                m_items[k] = source.GetStr(k);
            } else if constexpr (std::is_same_v<T, int>) {
                m_items[k] = source.GetInt(k);
            } else {
                m_items[k] = static_cast<T>(source.GetFloat(k));
            }
        }
        return true;
    }
    if (!source.IsAllocated() || !SetCapacity(source.Capacity(), false)) {
        return false;
    }
    SetCount(source.Count());
    // Copies only the first Count elements; later slots keep what SetCapacity left.
    std::copy(same->m_items.begin() + 1, same->m_items.begin() + 1 + m_count, m_items.begin() + 1);
    return true;
}

template <typename T, TVecPolicy Policy>
bool TTypedVec<T, Policy>::AssignGather(const tvec& source, const tvec& index)
{
    const auto* same = dynamic_cast<const TTypedVec*>(&source);
    // The direct copy needs the same class and no aliasing; any other case goes through variants
    // in the base.
    if (!same || &source == this || &index == this) {
        return tvec::AssignGather(source, index);
    }
    if (!source.IsAllocated() || !SetCapacity(index.Count(), true)) {
        return false;
    }
    for (int k = 1; k <= m_count; ++k) {
        const int from = index.GetInt(k);
        if (OLM_ASSERT(from >= 1 && from <= source.Capacity())) {
            m_items[k] = same->m_items[from];
        }
    }
    return true;
}

template <typename T, TVecPolicy Policy> void TTypedVec<T, Policy>::FillZero()
{
    // Zeros 1..Count, or the whole capacity when Count is 0. For example, count 0 with capacity 8
    // zeros eight elements.
    const int last = m_count > 0 ? m_count : m_capacity;
    if (!m_items.empty()) {
        std::fill(m_items.begin() + 1, m_items.begin() + 1 + last, T{});
    }
}

template <typename T, TVecPolicy Policy> int TTypedVec<T, Policy>::IndexOf(const QVariant& value) const
{
    if constexpr (std::is_same_v<T, QString>) {
        // Text vectors compare against the value's string form. Numeric vectors compare in double,
        // and a non-numeric text value throws.
        return IndexOfItem(VariantToString(value));
    } else {
        const double target = VariantToDouble(value);
        for (int k = 1; k <= m_count; ++k) {
            if (static_cast<double>(m_items[k]) == target) {
                return k;
            }
        }
        return 0;
    }
}

template <typename T, TVecPolicy Policy> int TTypedVec<T, Policy>::IndexOfItem(const Value& value) const
{
    // Returns the first equal position, or 0.
    for (int k = 1; k <= m_count; ++k) {
        if (static_cast<Value>(m_items[k]) == value) {
            return k;
        }
    }
    return 0;
}

template <typename T, TVecPolicy Policy> bool TTypedVec<T, Policy>::Add(const QVariant& value)
{
    return AddItem(ElementFromVariant<T>(value));
}

template <typename T, TVecPolicy Policy> bool TTypedVec<T, Policy>::AddItem(const Value& value)
{
    if (m_count >= m_capacity && !Resize(m_count + VectorGrowStep, false)) {
        return false;
    }
    SetCount(m_count + 1);
    if constexpr (std::is_same_v<T, float>) {
        // Single elements are narrowed through ToSingle, as on every other store.
        m_items[m_count] = ToSingle(value);
    } else {
        m_items[m_count] = value;
    }
    return true;
}

template <typename T, TVecPolicy Policy> int TTypedVec<T, Policy>::IndexOfOrAddItem(const Value& value)
{
    const int found = IndexOfItem(value);
    if (found != 0) {
        return found;
    }
    return AddItem(value) ? m_count : 0;
}

template <typename T, TVecPolicy Policy> int TTypedVec<T, Policy>::IndexOfMax(int first, int last) const
{
    // Text vectors use the base, which reads each element through GetFloat and so parses integers.
    if constexpr (std::is_same_v<T, QString>) {
        return tvec::IndexOfMax(first, last);
    } else {
        return IndexOfExtremeValue(
            first, last, m_count, [this](int k) { return static_cast<double>(m_items[k]); },
            std::greater<double>());
    }
}

template <typename T, TVecPolicy Policy> int TTypedVec<T, Policy>::IndexOfMin(int first, int last) const
{
    if constexpr (std::is_same_v<T, QString>) {
        return tvec::IndexOfMin(first, last);
    } else {
        return IndexOfExtremeValue(
            first, last, m_count, [this](int k) { return static_cast<double>(m_items[k]); },
            std::less<double>());
    }
}

// Defines the members of these six instantiations here; the element kinds and policies are exactly
// these.
template class TTypedVec<int, IntVecKeeping>;
template class TTypedVec<int, IntVecZeroing>;
template class TTypedVec<QString, StrVecPolicy>;
template class TTypedVec<float, SingleVecZeroing>;
template class TTypedVec<double, DoubleVecPolicy>;
template class TTypedVec<float, SingleVecKeeping>;

// ---------------------------------------------------------------------------------------------------------
// tedgelist

bool tedgelist::SetCapacity(int n, bool setCount)
{
    // All three lists are tried even when an earlier one fails, since the results are only
    // combined afterwards.
    const bool valuesOk = tsvec::SetCapacity(n, setCount);
    const bool fromOk = m_fromIndex.SetCapacity(n, setCount);
    const bool toOk = m_toIndex.SetCapacity(n, setCount);
    if (!(valuesOk && fromOk && toOk)) {
        // Half-grown lists would pair values with the wrong subjects: release all three.
        FreeData();
        // Set after FreeData and all three calls: a later call that succeeded could have reset it
        // to 0 under its policy.
        AllocError = 1;
        return false;
    }
    // Forces the two index lists to the value count, since their policies may have left different
    // counts.
    SetCount(m_count);
    return true;
}

bool tedgelist::Resize(int n, bool setCount)
{
    return SetCapacity(n, setCount);
}

void tedgelist::FreeData()
{
    tsvec::FreeData();
    m_fromIndex.FreeData();
    m_toIndex.FreeData();
}

// Values come through tsvec::Assign. An edge-list source also supplies its from and to indices for
// the first Count entries; any other source leaves both index lists zeroed.
bool tedgelist::Assign(const tvec& source)
{
    if (&source == this) {
        return IsAllocated();
    }
    if (!tsvec::Assign(source)) {
        return false;
    }
    const auto* pairs = dynamic_cast<const tedgelist*>(&source);
    // With a source edge list of count 0 there is nothing to copy.
    if (pairs && m_count > 0) {
        std::copy_n(pairs->m_fromIndex.DataPtr() + 1, m_count, m_fromIndex.DataPtr() + 1);
        std::copy_n(pairs->m_toIndex.DataPtr() + 1, m_count, m_toIndex.DataPtr() + 1);
    } else if (!pairs) {
        m_fromIndex.FillZero();
        m_toIndex.FillZero();
    }
    return true;
}

void tedgelist::SetCount(int count)
{
    // The three counts move together; each index list still clamps to its own capacity.
    tsvec::SetCount(count);
    m_fromIndex.SetCount(m_count);
    m_toIndex.SetCount(m_count);
}

QString FormatMatrixValue(double value)
{
    // Non-finite values and values at or above 1e37f (compared in double) show as "na".
    if (!std::isfinite(value) || value >= static_cast<double>(1e37f)) {
        return QStringLiteral("na");
    }
    // Thousandths by rounding the scaled value: the product is within a few units of 1e-13 of the exact
    // one, so away from a half it rounds as "%6.3f" does; near a half (and for a negative value that shows
    // as -0.000, or one too large for the shortcut) the formatter decides.
    const double scaled = value * 1000.0;
    const double fraction = std::fabs(scaled - std::trunc(scaled));
    // Below 1e12 in magnitude, the thousandths fit a long long and the 24-character buffer. A
    // fraction within 1e-6 of a half goes to snprintf.
    if (std::fabs(scaled) < 1e12 && std::fabs(fraction - 0.5) > 1e-6) {
        const auto thousandths = static_cast<long long>(std::nearbyint(scaled));
        // A negative value that rounds to 0 thousandths, e.g. -0.0001, goes to snprintf so it
        // prints as "-0.000".
        if (thousandths != 0 || !std::signbit(value)) {
            char reversed[24];
            int count = 0;
            // The magnitude is taken in unsigned arithmetic, so negating never overflows.
            unsigned long long digits = thousandths < 0 ? 0ULL - static_cast<unsigned long long>(thousandths)
                                                        : static_cast<unsigned long long>(thousandths);
            // Writes digits from the right, putting the point after three of them and at least one
            // digit before it. Example: 3142 gives "241.3", read backwards "3.142"; 5 gives
            // "0.005".
            while (count < 5 || digits != 0) {
                if (count == 3) {
                    reversed[count++] = '.';
                    continue;
                }
                reversed[count++] = char('0' + digits % 10);
                digits /= 10;
            }
            if (thousandths < 0) {
                reversed[count++] = '-';
            }
            char text[32];
            int length = 0;
            // Left-pads to width 6 as "%6.3f" does: " 3.142". The text "-2.500" already has six
            // characters, so it gets no padding.
            for (int pad = count; pad < 6; ++pad) {
                text[length++] = ' ';
            }
            while (count > 0) {
                text[length++] = reversed[--count];
            }
            return QString::fromLatin1(text, length);
        }
    }
    char buffer[64];
    // The formatter handles the near-half cases, negative zero thousandths, and magnitudes of 1e12
    // and above.
    std::snprintf(buffer, sizeof buffer, "%6.3f", value);
    return QString::fromLatin1(buffer);
}
