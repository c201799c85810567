// SPDX-License-Identifier: MIT
#include "core/utvec.h"

#include "common/TestSupport.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <limits>
#include <random>
#include <vector>

namespace {

// Sizes the vector to the list's length with SetSize, which must succeed, then writes the values
// to positions 1 upward. It relies on SetSize setting Count to that length for every class,
// including the clearing ones that zero their elements.
template <typename Vec> void Fill(Vec& vec, std::initializer_list<typename Vec::Value> values)
{
    // A failed ASSERT inside this helper returns only from Fill, not from the calling test, so the
    // caller goes on with a vector of whatever size it had.
    ASSERT_TRUE(vec.SetSize(static_cast<int>(values.size())));
    // Elements are addressed from 1; element 0 is storage that no test reads.
    int i = 1;
    for (const auto& value : values) {
        vec.SetItem(i++, value);
    }
}

// Reads positions 1 to Count only, so elements beyond Count but inside Capacity never take part in
// a comparison.
template <typename Vec> std::vector<typename Vec::Value> Items(const Vec& vec)
{
    std::vector<typename Vec::Value> items;
    for (int i = 1; i <= vec.Count(); ++i) {
        items.push_back(vec.GetItem(i));
    }
    return items;
}

} // namespace

// Sorting moves each entry of the companion together with its value. The companion here starts at
// 1, 2, 3, so afterwards each entry names where its value used to be.
TEST(tvec, SortDescendingCarriesCompanion)
{
    // Given values 3, 1, 2 with companion 1, 2, 3
    tsvec values;
    Fill(values, {3, 1, 2});
    tivec companion;
    // SetSizeIndexed is expected to number the entries 1 to 3, which is what lets the result below
    // be read as old positions.
    ASSERT_TRUE(companion.SetSizeIndexed(3));
    // When sorted descending
    values.Sort('d', &companion);
    // Then the values descend and the companion holds their old positions
    EXPECT_EQ(Items(values), (std::vector<double>{3, 2, 1}));
    // Trace: 3 sits at position 1, 2 at position 3 and 1 at position 2, so the descending order 3,
    // 2, 1 carries the companion to 1, 3, 2.
    EXPECT_EQ(Items(companion), (std::vector<int>{1, 3, 2}));
}

TEST(tvec, SortWithCompanionIsAPermutationOfTheOriginal)
{
    // Checked against std::sort on random data with many ties, both orders and every vector class.
    std::mt19937 random(20261214);
    // With only ten distinct values over 257 entries, nearly every value is tied many times, which
    // exercises how the sort handles equal keys.
    std::uniform_int_distribution<int> value(0, 9);
    // The other tests use both 'd' and 'D', so the order code is accepted in either case.
    for (char order : {'A', 'D'}) {
        SCOPED_TRACE(order);
        tdvec doubles;
        tintvec ints;
        tstrvec texts;
        const int count = 257;
        ASSERT_TRUE(doubles.SetSize(count));
        ASSERT_TRUE(ints.SetSize(count));
        ASSERT_TRUE(texts.SetSize(count));
        // Holds count + 1 entries so that original[i] lines up with the 1-based position i;
        // original[0] is never used.
        std::vector<double> original(count + 1);
        for (int i = 1; i <= count; ++i) {
            // Multiples of 0.5 are exact in binary, so doubling them gives exact integers 0 to 9,
            // and the int and text vectors sort in the same order as the doubles.
            original[i] = value(random) * 0.5;
            doubles.SetItem(i, original[i]);
            ints.SetItem(i, static_cast<int>(original[i] * 2));
            texts.SetItem(i, QString::number(static_cast<int>(original[i] * 2)));
        }
        tivec companion;
        ASSERT_TRUE(companion.SetSizeIndexed(count));
        doubles.Sort(order, &companion);
        // The copy starts past the unused slot 0, so the expected vector has exactly count
        // entries.
        std::vector<double> expected(original.begin() + 1, original.end());
        std::sort(expected.begin(), expected.end());
        if (order == 'D') {
            std::reverse(expected.begin(), expected.end());
        }
        EXPECT_EQ(Items(doubles), expected);
        // Among ties, the companion order is not fixed. This check only requires that each
        // companion entry points at an original with the same value, so any order among equal keys
        // passes.
        for (int i = 1; i <= count; ++i) {
            EXPECT_EQ(original[companion.GetItem(i)], doubles.GetItem(i)) << "position " << i;
        }
        // The companion can be a floating vector. Its entries are read back with GetInt, and
        // whole-number indexes convert exactly.
        tsngvec companionOfInts;
        ASSERT_TRUE(companionOfInts.SetSizeIndexed(count));
        ints.Sort(order, &companionOfInts);
        // The texts are single digits "0" to "9", so their ordinal order matches their numeric
        // order and the same expected list applies.
        texts.Sort(order);
        for (int i = 1; i <= count; ++i) {
            EXPECT_EQ(ints.GetItem(i), static_cast<int>(expected[i - 1] * 2));
            EXPECT_EQ(ints.GetItem(i), static_cast<int>(original[companionOfInts.GetInt(i)] * 2));
            EXPECT_EQ(texts.GetItem(i), QString::number(static_cast<int>(expected[i - 1] * 2)));
        }
    }
}

// A Sort call on an empty vector must return without touching anything, and a one-element vector
// must leave both the value and its companion as they were.
TEST(tvec, SortOfEmptyAndSingleChangesNothing)
{
    tivec empty;
    empty.Sort('d');
    EXPECT_EQ(empty.Count(), 0);
    tivec single;
    Fill(single, {7});
    tivec companion;
    Fill(companion, {4});
    single.Sort('D', &companion);
    EXPECT_EQ(single.GetItem(1), 7);
    EXPECT_EQ(companion.GetItem(1), 4);
}

TEST(tvec, TextSortIsOrdinalAndCaseSensitive)
{
    tstrvec texts;
    // The letters are Unicode code points, and ordinal order puts every capital before every small
    // letter.
    Fill(texts, {QStringLiteral("b"), QStringLiteral("B"), QStringLiteral("a"), QStringLiteral("A")});
    texts.Sort();
    EXPECT_EQ(Items(texts), (std::vector<QString>{"A", "B", "a", "b"}));
    // IndexOf works on the sorted contents, so "a" is found at 3. A text that is not present gives
    // 0, which is never a valid position.
    EXPECT_EQ(texts.IndexOf(QStringLiteral("a")), 3);
    EXPECT_EQ(texts.IndexOf(QStringLiteral("c")), 0);
}

// Values of 1e38, and also 2e37, are skipped as missing, while 9.99e36 still counts. A last of 0
// reaches to the end of the vector, as the whole-vector cases show.
TEST(tvec, IndexOfMaxAndMinSkipMissingValues)
{
    struct Case
    {
        const char* name;
        std::vector<double> values;
        int first;
        int last;
        int max;
        int min;
    };
    // Trace of the first case: in 5, 1e38, 7, 7 the missing value is skipped, the first 7
    // (position 3) beats the later one, and 5 at position 1 is the minimum. When the range holds
    // nothing but missing values, the result falls back to first.
    const Case cases[] = {
        {"missing between ties: first of the tie wins", {5, 1e38, 7, 7}, 1, 0, 3, 1},
        {"leading missing value", {1e38, 2, 4}, 1, 0, 3, 2},
        {"only missing values give First", {1e38, 1e38, 2e37}, 1, 0, 1, 1},
        {"range holding only missing values", {1, 1e38, 1e38, 0}, 2, 3, 2, 2},
        {"last at or before first gives first", {1, 9, 0}, 2, 2, 2, 2},
        {"sub-range", {9, 1, 3, 2, 0}, 2, 4, 3, 2},
        {"just below the threshold counts", {9.99e36, 2e37, 5}, 1, 0, 1, 3},
        {"negative values", {-3, -1, -2}, 1, 0, 2, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The same table is run through single and double vectors. 1e38 lies within single range,
        // so the missing value survives narrowing.
        tsvec singles;
        tdvec doubles;
        ASSERT_TRUE(singles.SetSize(static_cast<int>(c.values.size())));
        ASSERT_TRUE(doubles.SetSize(static_cast<int>(c.values.size())));
        for (std::size_t k = 0; k < c.values.size(); ++k) {
            singles.SetItem(static_cast<int>(k) + 1, c.values[k]);
            doubles.SetItem(static_cast<int>(k) + 1, c.values[k]);
        }
        EXPECT_EQ(singles.IndexOfMax(c.first, c.last), c.max);
        EXPECT_EQ(singles.IndexOfMin(c.first, c.last), c.min);
        EXPECT_EQ(doubles.IndexOfMax(c.first, c.last), c.max);
        EXPECT_EQ(doubles.IndexOfMin(c.first, c.last), c.min);
    }
}

// Each value x becomes min + max - x. Here 0.2 and 0.9 give a sum of 1.1, so 0.5 becomes 0.6. The
// checks use EXPECT_FLOAT_EQ because the arithmetic is done in single precision.
TEST(tvec, ReflectKeepsRangeAndLeavesMissingValues)
{
    tsvec values;
    Fill(values, {0.2, 0.5, 0.9});
    values.Reflect();
    EXPECT_FLOAT_EQ(values.GetItem(1), 0.9f);
    EXPECT_FLOAT_EQ(values.GetItem(2), 0.6f);
    EXPECT_FLOAT_EQ(values.GetItem(3), 0.2f);

    tdvec withMissing;
    // Missing values stay where they are and take no part in finding the range. The min of 1 and
    // max of 3 give a sum of 4: 1 becomes 3, 3 becomes 1 and 2 stays 2.
    Fill(withMissing, {1, 1e38, 3, 2});
    withMissing.Reflect();
    EXPECT_EQ(Items(withMissing), (std::vector<double>{3, 1e38, 1, 2}));
}

// The first Add sets the capacity to 200. The 201st element grows it to 400, and the earlier
// elements are kept across the growth.
TEST(tvec, AddGrowsInStepsOfTwoHundred)
{
    tivec vec;
    ASSERT_TRUE(vec.Add(5));
    EXPECT_EQ(vec.Capacity(), 200);
    EXPECT_EQ(vec.Count(), 1);
    for (int k = 2; k <= 201; ++k) {
        ASSERT_TRUE(vec.AddItem(k));
    }
    EXPECT_EQ(vec.Capacity(), 400);
    EXPECT_EQ(vec.Count(), 201);
    EXPECT_EQ(vec.GetItem(1), 5);
    EXPECT_EQ(vec.GetItem(201), 201);

    // The clearing class zeroes its elements on SetSize, yet growth through AddItem keeps them, as
    // element 200 shows.
    tintvec zeroing;
    for (int k = 1; k <= 201; ++k) {
        ASSERT_TRUE(zeroing.AddItem(k));
    }
    EXPECT_EQ(zeroing.Capacity(), 400);
    EXPECT_EQ(zeroing.GetItem(200), 200);
}

TEST(tvec, IndexOfOrAddFindsOrAppends)
{
    tstrvec names;
    EXPECT_EQ(names.IndexOf(QStringLiteral("x")), 0);
    // Finds the text and returns its position, or appends it and returns the new Count. Adding "x"
    // a second time gives back 1 without growing the vector.
    EXPECT_EQ(names.IndexOfOrAdd(QStringLiteral("x")), 1);
    EXPECT_EQ(names.IndexOfOrAdd(QStringLiteral("y")), 2);
    EXPECT_EQ(names.IndexOfOrAdd(QStringLiteral("x")), 1);
    EXPECT_EQ(names.IndexOfOrAddItem(QStringLiteral("z")), 3);
    EXPECT_EQ(names.Count(), 3);

    tsvec singles;
    EXPECT_EQ(singles.IndexOfOrAdd(0.5), 1);
    EXPECT_EQ(singles.IndexOf(0.5), 1);
    // Equality is exact against the widened element: 0.1 is not the Single nearest to it.
    EXPECT_EQ(singles.IndexOfOrAdd(0.1), 2);
    EXPECT_EQ(singles.IndexOf(0.1), 0);
}

TEST(tvec, SetCapacityKeepsOrClearsByClass)
{
    // tivec keeps the first min(old, new) elements and adds zeros.
    tivec keeping;
    Fill(keeping, {1, 2, 3});
    ASSERT_TRUE(keeping.SetSize(5));
    // tivec grows with zeros after the kept elements and shrinks by dropping the tail.
    EXPECT_EQ(Items(keeping), (std::vector<int>{1, 2, 3, 0, 0}));
    ASSERT_TRUE(keeping.SetSize(2));
    EXPECT_EQ(Items(keeping), (std::vector<int>{1, 2}));

    // tintvec and tsngvec give n zeros, and Count 0 unless asked.
    tintvec clearing;
    Fill(clearing, {1, 2, 3});
    ASSERT_TRUE(clearing.SetSize(4));
    EXPECT_EQ(Items(clearing), (std::vector<int>{0, 0, 0, 0}));
    Fill(clearing, {1, 2, 3});
    // For tintvec the second argument false leaves Count at 0 and the elements zeroed, while the
    // same call on tdvec below keeps Count at 2 and the values.
    ASSERT_TRUE(clearing.SetCapacity(3, false));
    EXPECT_EQ(clearing.Count(), 0);
    EXPECT_EQ(clearing.GetItem(2), 0);
    tsngvec singles;
    Fill(singles, {1.5, 2.5});
    ASSERT_TRUE(singles.SetSize(2));
    EXPECT_EQ(Items(singles), (std::vector<double>{0, 0}));

    // Their Resize keeps the elements and the Count.
    Fill(clearing, {7, 8});
    // Resize on a clearing class keeps the elements and Count, and zeroes only the new room.
    ASSERT_TRUE(clearing.Resize(10, true));
    EXPECT_EQ(clearing.Count(), 2);
    EXPECT_EQ(clearing.Capacity(), 10);
    EXPECT_EQ(clearing.GetItem(2), 8);
    EXPECT_EQ(clearing.GetItem(10), 0);

    tdvec doubles;
    Fill(doubles, {0.25, 0.5});
    ASSERT_TRUE(doubles.SetCapacity(4, false));
    EXPECT_EQ(doubles.Count(), 2);
    EXPECT_EQ(doubles.GetItem(2), 0.5);
}

TEST(tvec, IsAllocatedByClass)
{
    tivec ints;
    tintvec clearingInts;
    tstrvec texts;
    tsngvec clearingSingles;
    tdvec doubles;
    tsvec singles;
    tedgelist pairs;
    // All seven classes go through one tvec pointer, so IsAllocated, SetCapacity, SetSize and
    // FreeData are shared entry points.
    tvec* all[] = {&ints, &clearingInts, &texts, &clearingSingles, &doubles, &singles, &pairs};
    for (tvec* vec : all) {
        EXPECT_FALSE(vec->IsAllocated());
        ASSERT_TRUE(vec->SetCapacity(0, true));
        // One storage element, element 0, exists: only tivec asks for a positive capacity.
        EXPECT_EQ(vec->IsAllocated(), vec != &ints);
        ASSERT_TRUE(vec->SetSize(3));
        EXPECT_TRUE(vec->IsAllocated());
        // FreeData returns the vector to its unallocated state: both Count and Capacity become 0.
        vec->FreeData();
        EXPECT_FALSE(vec->IsAllocated());
        EXPECT_EQ(vec->Count(), 0);
        EXPECT_EQ(vec->Capacity(), 0);
    }
}

TEST(tvec, ElementTypeCodesAndSizes)
{
    // Only the observed grouping is checked: the integer and text classes report one code, and the
    // floating and pair classes report another.
    EXPECT_EQ(tivec().ElemType(), 17);
    EXPECT_EQ(tintvec().ElemType(), 17);
    EXPECT_EQ(tstrvec().ElemType(), 17);
    EXPECT_EQ(tsngvec().ElemType(), 9);
    EXPECT_EQ(tdvec().ElemType(), 9);
    EXPECT_EQ(tsvec().ElemType(), 9);
    EXPECT_EQ(tedgelist().ElemType(), 9);
    const int expected[18] = {0, 1, 1, 1, 2, 2, 4, 4, 6, 8, 8, 10, 256, 32, 256, 4, 1, 4};
    // std::equal reads 18 entries from ElementSizes, so the table must hold at least that many.
    EXPECT_TRUE(std::equal(std::begin(expected), std::end(expected), std::begin(ElementSizes)));
}

TEST(tvec, FailedAllocationIsReportedThroughAllocError)
{
    // Given a flag left clear by a good allocation
    tdvec doubles;
    ASSERT_TRUE(doubles.SetSize(3));
    // AllocError is a process-wide flag. A successful allocation by tdvec or tivec sets it to 0.
    EXPECT_EQ(AllocError, 0);
    // When a size cannot be had
    EXPECT_FALSE(doubles.SetSize(-1));
    // Then the failure shows in the flag and the vector is left empty, never half-built
    EXPECT_EQ(AllocError, 1);
    // After a failed size request the vector is emptied rather than left with its old three
    // elements.
    EXPECT_EQ(doubles.Capacity(), 0);
    EXPECT_EQ(doubles.Count(), 0);
    EXPECT_FALSE(doubles.IsAllocated());
    // A good allocation clears it again
    tivec ints;
    EXPECT_TRUE(ints.SetSize(2));
    EXPECT_EQ(AllocError, 0);

    // The clearing classes report failure by their result only.
    tintvec clearing;
    EXPECT_FALSE(clearing.SetSize(-5));
    EXPECT_EQ(AllocError, 0);
    AllocError = 1;
    EXPECT_TRUE(clearing.SetSize(5));
    EXPECT_EQ(AllocError, 1);
    // The flag is shared by all tests, so it is cleared here so that no later test starts with it
    // set.
    AllocError = 0;
}

TEST(tvec, ConversionsRoundHalvesToEvenAndRefuseWhatDoesNotFit)
{
    tsvec singles;
    Fill(singles, {0.5, 1.5, 2.5, -2.5, 1e38});
    // Halves round to the even neighbour: 0.5 to 0, 1.5 to 2, 2.5 to 2 and -2.5 to -2.
    EXPECT_EQ(singles.GetInt(1), 0);
    EXPECT_EQ(singles.GetInt(2), 2);
    EXPECT_EQ(singles.GetInt(3), 2);
    EXPECT_EQ(singles.GetInt(4), -2);
    // The missing value has no integer: a conversion error, never an undefined conversion.
    EXPECT_THROW(singles.GetInt(5), EConvertError);

    tivec ints;
    ASSERT_TRUE(ints.SetSize(3));
    // The third argument is used in place of a value that has no integer. 3.5 still rounds to 4,
    // while 1e38 takes the default -1.
    ints.SetFloat(1, 3.5, 0);
    EXPECT_EQ(ints.GetItem(1), 4);
    ints.SetFloat(2, 1e38, -1);
    EXPECT_EQ(ints.GetItem(2), -1);
    // NaN falls back to the default, but 1e38 does not fit an int either, so the call throws.
    EXPECT_THROW(ints.SetFloat(3, std::numeric_limits<double>::quiet_NaN(), 1e38), EConvertError);
    // Surrounding spaces are ignored. An unparsable text falls back to the default text, and the
    // call throws only if that default is also unparsable.
    ints.SetStr(3, QStringLiteral(" 12 "), QStringLiteral("0"));
    EXPECT_EQ(ints.GetItem(3), 12);
    ints.SetStr(3, QStringLiteral("x"), QStringLiteral("-4"));
    EXPECT_EQ(ints.GetItem(3), -4);
    EXPECT_THROW(ints.SetStr(3, QStringLiteral("x"), QStringLiteral("y")), EConvertError);
    // "1.5" is not an integer text, and the empty default cannot stand in for it.
    EXPECT_THROW(ints.SetStr(3, QStringLiteral("1.5"), QStringLiteral("")), EConvertError);

    tstrvec texts;
    ASSERT_TRUE(texts.SetSize(3));
    texts.SetFloat(1, 0.5, 0);
    // Infinity, like a missing value, is replaced by the default and stored as text.
    texts.SetFloat(2, std::numeric_limits<double>::infinity(), 7);
    texts.SetInt(3, -12, 0);
    EXPECT_EQ(texts.GetItem(1), QStringLiteral("0.5"));
    EXPECT_EQ(texts.GetItem(2), QStringLiteral("7"));
    EXPECT_EQ(texts.GetInt(3), -12);
    EXPECT_EQ(texts.GetFloat(3), -12.0);
    // "0.5" has no integer reading, so GetInt throws rather than rounding.
    EXPECT_THROW(texts.GetInt(1), EConvertError);
}

TEST(tvec, GeneralFormatHasFifteenDigitsAndAPlainExponent)
{
    struct Case
    {
        const char* name;
        double value;
        const char* text;
    };
    // Output uses 15 significant digits and a capital E with a bare exponent. 1e-5 is still
    // written in fixed notation while 1.5e-7 is not. A sixteen-digit integer switches to exponent
    // form, rounded to 15 digits.
    const Case cases[] = {
        {"zero", 0.0, "0"},
        {"half", 0.5, "0.5"},
        {"integer", 12, "12"},
        {"negative", -3.25, "-3.25"},
        {"missing value", 1e38, "1E38"},
        {"smallest fixed", 1e-5, "0.00001"},
        {"below fixed range", 1.5e-7, "1.5E-7"},
        {"fifteen integer digits", 123456789012345.0, "123456789012345"},
        {"sixteen integer digits", 1234567890123456.0, "1.23456789012346E15"},
        {"rounded to fifteen digits", 0.1 + 0.2, "0.3"},
        {"Single widened", static_cast<double>(0.1f), "0.100000001490116"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(FormatGeneralFloat(c.value), QString::fromLatin1(c.text));
    }
}

TEST(tvec, AssignCopiesOrConverts)
{
    tsvec source;
    Fill(source, {1.5, 2.5, -0.5});
    ASSERT_TRUE(source.SetCapacity(5, false));

    tsvec same;
    // Assigning within the same class copies the capacity of 5 as well as the three counted
    // elements.
    ASSERT_TRUE(same.Assign(source));
    EXPECT_EQ(same.Capacity(), 5);
    EXPECT_EQ(Items(same), Items(source));

    tivec ints;
    ASSERT_TRUE(ints.Assign(source));
    // Conversion to int rounds half to even: 1.5 and 2.5 both give 2, and -0.5 gives 0.
    EXPECT_EQ(Items(ints), (std::vector<int>{2, 2, 0}));

    tstrvec texts;
    ASSERT_TRUE(texts.Assign(source));
    // Conversion to text follows the general float format checked above.
    EXPECT_EQ(Items(texts), (std::vector<QString>{"1.5", "2.5", "-0.5"}));

    tintvec clearing;
    ASSERT_TRUE(clearing.Assign(ints));
    EXPECT_EQ(Items(clearing), (std::vector<int>{2, 2, 0}));

    tdvec unallocated;
    Fill(same, {9});
    // Assigning from an unallocated source fails and leaves the target's contents untouched.
    EXPECT_FALSE(same.Assign(unallocated));
    EXPECT_EQ(Items(same), (std::vector<double>{9}));
}

TEST(tvec, AssignGatherPicksByIndex)
{
    tstrvec labels;
    Fill(labels, {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")});
    tivec index;
    Fill(index, {3, 1, 3});
    tstrvec picked;
    // Each result entry k is labels[index[k]]. Repeated indexes are allowed, so "c" appears twice.
    ASSERT_TRUE(picked.AssignGather(labels, index));
    EXPECT_EQ(Items(picked), (std::vector<QString>{"c", "a", "c"}));

    tdvec converted;
    tivec numbers;
    Fill(numbers, {10, 20, 30});
    ASSERT_TRUE(converted.AssignGather(numbers, index));
    EXPECT_EQ(Items(converted), (std::vector<double>{30, 10, 30}));

    tstrvec empty;
    // The indexes point past an empty source, so the gather fails.
    EXPECT_FALSE(picked.AssignGather(empty, index));
}

TEST(tvec, FillZeroCoversCountOrWholeCapacity)
{
    tdvec doubles;
    Fill(doubles, {1, 2, 3});
    ASSERT_TRUE(doubles.SetCapacity(5, false));
    doubles.SetItem(5, 9);
    // With Count at 3, only positions 1 to 3 are zeroed, and element 5 beyond Count keeps its 9.
    doubles.FillZero();
    EXPECT_EQ(Items(doubles), (std::vector<double>{0, 0, 0}));
    EXPECT_EQ(doubles.GetItem(5), 9);
    doubles.SetCount(0);
    // With Count at 0, the whole capacity is zeroed, including element 5.
    doubles.FillZero();
    EXPECT_EQ(doubles.GetItem(5), 0);

    tstrvec texts;
    Fill(texts, {QStringLiteral("a")});
    texts.FillZero();
    // For texts, the zero value is an empty string.
    EXPECT_TRUE(texts.GetItem(1).isEmpty());
}

TEST(tvec, VariantsAndSlotsAgreeAcrossClasses)
{
    tdvec doubles;
    ASSERT_TRUE(doubles.SetSize(3));
    // Variants are converted to the element type: an int, and numeric text such as "0.25"; text
    // that is not a number throws.
    doubles.SetVariant(1, QVariant(2));
    doubles.SetVariant(2, QVariant(QStringLiteral("0.25")));
    const double value = 7.5;
    doubles.SetFromPtr(3, &value);
    EXPECT_EQ(Items(doubles), (std::vector<double>{2, 0.25, 7.5}));
    EXPECT_TRUE(doubles.EqualsVariant(2, QVariant(0.25)));
    // LessAt, GreaterAt and EqualAt compare two stored positions of the same vector.
    EXPECT_TRUE(doubles.LessAt(2, 1));
    EXPECT_TRUE(doubles.GreaterAt(3, 1));
    EXPECT_FALSE(doubles.EqualAt(1, 2));
    EXPECT_EQ(doubles.GetVariant(3).toDouble(), 7.5);
    EXPECT_EQ(doubles.GetStr(2), QStringLiteral("0.25"));
    EXPECT_THROW(doubles.SetVariant(1, QVariant(QStringLiteral("abc"))), EConvertError);

    doubles.Reverse();
    EXPECT_EQ(Items(doubles), (std::vector<double>{7.5, 0.25, 2}));
    doubles.Swap(1, 3);
    EXPECT_EQ(Items(doubles), (std::vector<double>{2, 0.25, 7.5}));
}

TEST(tedgelist, ThreeVectorsShareCountAndCapacity)
{
    tedgelist pairs;
    // SetSize on the pair list also sizes FromIndex and ToIndex, so all three share one Count and
    // Capacity.
    ASSERT_TRUE(pairs.SetSize(3));
    EXPECT_EQ(pairs.FromIndex().Count(), 3);
    EXPECT_EQ(pairs.ToIndex().Capacity(), 3);
    for (int k = 1; k <= 3; ++k) {
        pairs.SetItem(k, 0.5 * k);
        pairs.FromIndex().SetItem(k, k + 1);
        pairs.ToIndex().SetItem(k, k);
    }
    // Add grows all three vectors together, so Count and Capacity stay in step and the earlier
    // companion entries are kept.
    ASSERT_TRUE(pairs.Add(9.0));
    EXPECT_EQ(pairs.Count(), 4);
    EXPECT_EQ(pairs.FromIndex().Count(), 4);
    EXPECT_EQ(pairs.ToIndex().Capacity(), pairs.Capacity());
    EXPECT_EQ(pairs.FromIndex().GetItem(3), 4);

    tedgelist copy;
    // Assign copies the values and both index vectors, as element 2 (1.0 with from-index 3) shows.
    ASSERT_TRUE(copy.Assign(pairs));
    EXPECT_EQ(copy.Count(), 4);
    EXPECT_EQ(copy.GetItem(2), 1.0);
    EXPECT_EQ(copy.FromIndex().GetItem(2), 3);
    EXPECT_EQ(copy.ToIndex().GetItem(3), 3);

    // FreeData also releases both companions.
    pairs.FreeData();
    EXPECT_FALSE(pairs.FromIndex().IsAllocated());
    EXPECT_EQ(pairs.ToIndex().Count(), 0);
}

TEST(tedgelist, FailedGrowthLeavesNoHalfBuiltPairs)
{
    tedgelist pairs;
    ASSERT_TRUE(pairs.SetSize(2));
    // A failed size request empties all three vectors and sets AllocError, and a later good
    // SetSize clears the flag again.
    EXPECT_FALSE(pairs.SetSize(-1));
    EXPECT_EQ(AllocError, 1);
    EXPECT_EQ(pairs.Capacity(), 0);
    EXPECT_EQ(pairs.FromIndex().Capacity(), 0);
    EXPECT_EQ(pairs.ToIndex().Count(), 0);
    ASSERT_TRUE(pairs.SetSize(1));
    EXPECT_EQ(AllocError, 0);
}

// Matrix cells read exactly as the C formatter writes "%6.3f": halves that binary values sit just above or
// below, negative values that round to zero, widths beyond six, and a sweep of random singles and doubles.
TEST(FormatMatrixValue, ReadsAsTheCFormatterWritesIt)
{
    // The reference is the C library's own "%6.3f", so every case must match it exactly, including
    // padding, sign and rounding of halves.
    const auto reference = [](double value) {
        char text[64];
        std::snprintf(text, sizeof text, "%6.3f", value);
        return QString::fromLatin1(text);
    };
    // The cases cover negative values that round to -0.000, binary values just above or below a
    // half of the last place (2.675, 0.0015), widths beyond six (1e11, 1.5e12), and widened
    // singles.
    const double cases[] = {0.0,      -0.0,    1.0,    0.0005,  0.0015, 2.675,  1.0005,   -0.0004,
                            -0.0005,  -0.0006, 9.9995, -9.9995, 0.125,  0.1235, 123.4565, 99999.9995,
                            -12345.6, 1e11,    -1e11,  1.5e12,  0.2f,   0.7f,   1.0 / 3,  2.0 / 3};
    for (const double value : cases) {
        EXPECT_EQ(FormatMatrixValue(value), reference(value)) << value;
    }
    std::mt19937_64 random(7);
    std::uniform_real_distribution<double> spread(-20.0, 20.0);
    for (int k = 0; k < 200000; ++k) {
        const double value = spread(random);
        // ASSERT_EQ stops the test at the first mismatch instead of reporting up to 200000
        // failures.
        ASSERT_EQ(FormatMatrixValue(value), reference(value)) << value;
        // Dividing by 16 and narrowing to float gives doubles that are exact singles within plus
        // or minus 1.25, with long binary tails.
        const double single = static_cast<float>(value / 16);
        ASSERT_EQ(FormatMatrixValue(single), reference(single)) << single;
        const double thousandths = std::round(value * 1000) / 1000 + 0.0005; // a half of the last place
        ASSERT_EQ(FormatMatrixValue(thousandths), reference(thousandths)) << thousandths;
    }
    // 1e37 and NaN print as "na" instead of a number.
    EXPECT_EQ(FormatMatrixValue(1e37), QStringLiteral("na"));
    EXPECT_EQ(FormatMatrixValue(std::nan("")), QStringLiteral("na"));
}
