// SPDX-License-Identifier: MIT
#include "core/uStrings6.h"

#include "common/TestSupport.h"

#include <cstdint>
#include <iterator>

namespace {

QString U(const char* utf8)
{
    return QString::fromUtf8(utf8);
}

// Tokens builds the QStringList that the functions under test return; an empty brace list gives an
// empty list, which is what the empty-text rows compare against.
QStringList Tokens(std::initializer_list<const char*> tokens)
{
    QStringList list;
    for (const char* token : tokens) {
        list.append(U(token));
    }
    return list;
}

} // namespace

// Every row is checked through three entry points: the one-argument SplitToList, the form that
// fills a caller's list, and TokenizeToLines read back through TextToLines, so all three must
// agree on each text.
TEST(SplitToList, FollowsTheTokenRule)
{
    struct Case
    {
        const char* name;
        const char* text;
        QStringList expected;
    };
    // Read together, the rows give the rule: blanks leave the ends, a run of delimiters splits
    // once, a paired quote span turns its delimiters into underscores and stands as its own token,
    // an unpaired quote is plain text, and a leading delimiter run gives one empty token where a
    // trailing one gives none.
    const Case cases[] = {
        {"blanks around one word", "   word \t ", Tokens({"word"})},
        {"empty text", "", Tokens({})},
        {"only blanks", " \t ", Tokens({})},
        {"mixed runs count once", "a, b;;c", Tokens({"a", "b", "c"})},
        {"tabs and semicolons", "a\t;\t b", Tokens({"a", "b"})},
        {"quoted part keeps its delimiters as underscores", "\"New York\" Boston",
         Tokens({"New_York", "Boston"})},
        {"quoted comma", "\"a,b\"", Tokens({"a_b"})},
        {"quoted part inside a word splits it", "a\"b c\"d", Tokens({"a", "b_c", "d"})},
        {"two quoted parts", "\"a b\" \"c;d\"", Tokens({"a_b", "c_d"})},
        {"empty quotes disappear", "\"\" x", Tokens({"x"})},
        {"lone quote stays", "a\"b", Tokens({"a\"b"})},
        {"last unpaired quote stays", "\"a b\" c\"d", Tokens({"a_b", "c\"d"})},
        {"leading comma gives an empty first token", ",a", Tokens({"", "a"})},
        {"leading semicolon run gives one empty token", "; ,a b", Tokens({"", "a", "b"})},
        {"trailing delimiters give no token", "a; ,", Tokens({"a"})},
        {"a lone delimiter is one empty token", ";", Tokens({""})},
        {"no-break space is no delimiter", "a\u00A0b c", Tokens({"a\u00A0b", "c"})},
        {"multi-byte letters stay whole", "caf\u00E9 \u00E0\u00A0la",
         Tokens({"caf\u00E9", "\u00E0\u00A0la"})},
        {"line break inside the text splits too", "a\r\nb c", Tokens({"a", "b", "c"})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(SplitToList(U(c.text)), c.expected);
        // The list form replaces whatever the list held.
        QStringList list{QStringLiteral("old")};
        SplitToList(U(c.text), list, TokenDelimiters);
        EXPECT_EQ(list, c.expected);
        // The fast path agrees with the line text it stands for.
        EXPECT_EQ(TextToLines(TokenizeToLines(U(c.text), TokenDelimiters)), c.expected);
    }
}

namespace {

/// The tokeniser written out literally, step by step, as a reference for the one-pass version.
QString LiteralTokenizeToLines(const QString& text)
{
    // trimLow drops every character of code 32 or less from both ends, which covers space, tab,
    // CR, LF and other controls but not the no-break space 0xA0.
    auto trimLow = [](QString t) {
        while (!t.isEmpty() && t.front().unicode() <= 32) {
            t.remove(0, 1);
        }
        while (!t.isEmpty() && t.back().unicode() <= 32) {
            t.chop(1);
        }
        return t;
    };
    QString t = trimLow(text);
    // Each pass takes the first quote pair and swaps it, quotes included, for its inner text with
    // delimiters made underscores and one space on each side; "a\"b c\"d" becomes "a b_c d". A
    // quote without a partner ends the loop and stays as text.
    while (t.contains(u'"')) {
        const qsizetype p = t.indexOf(u'"');
        const qsizetype q = t.indexOf(u'"', p + 1);
        if (q < 0) {
            break;
        }
        const QString inner = ReplaceSetChars(t.mid(p + 1, q - p - 1), TokenDelimiters);
        t = t.left(p) + u' ' + inner + u' ' + t.mid(q + 1);
    }
    // The second trim removes the padding left by a quote pair at either end, for example "\"\" x"
    // becoming "   x" and then "x", before each delimiter run turns into one CR LF.
    return DelimitersToLineBreaks(trimLow(t), TokenDelimiters);
}

} // namespace

TEST(SplitToList, AgreesWithTheLiteralTokeniserOnRandomTexts)
{
    // The quote appears twice, so it is drawn twice as often as the other characters; CR, LF,
    // 0xA0, the underscore and code 1 test the trim bound of 32 and the delimiter set.
    const char16_t alphabet[] = {u'a', u'b',  u' ',  u',', u';', u'\t', u'"',
                                 u'"', u'\r', u'\n', 0xA0, u'_', 1};
    std::uint32_t seed = 20261214; // fixed: a failure names its text below
    for (int round = 0; round < 3000; ++round) {
        QString text;
        // The generator wraps modulo 2^32 through unsigned overflow; the top four bits give a
        // length from 0 to 15, and each character is picked by (seed >> 16) modulo the 13 entries.
        seed = seed * 1664525u + 1013904223u;
        const int length = int(seed >> 28);
        for (int i = 0; i < length; ++i) {
            seed = seed * 1664525u + 1013904223u;
            text += QChar(alphabet[(seed >> 16) % std::size(alphabet)]);
        }
        // Percent-encoding the UTF-8 makes controls, line ends and the no-break space readable in
        // a failure message, so the failing text can be rebuilt.
        SCOPED_TRACE(text.toUtf8().toPercentEncoding().toStdString());
        const QString lines = LiteralTokenizeToLines(text);
        // ASSERT stops the loop at the first text that disagrees, so a fault reports one traced
        // text rather than many.
        ASSERT_EQ(TokenizeToLines(text, TokenDelimiters), lines);
        ASSERT_EQ(SplitToList(text), TextToLines(lines));
    }
}

TEST(TokenizeToLines, PutsOneTokenPerCrLfLine)
{
    // The outer blanks are trimmed before splitting, so there is no empty first or last line; the
    // second check shows DelimitersToLineBreaks trims nothing, so the leading and trailing commas
    // each become a line break.
    EXPECT_EQ(TokenizeToLines(QStringLiteral("  a, \"b c\";d  "), TokenDelimiters),
              QStringLiteral("a\r\nb_c\r\nd"));
    EXPECT_EQ(DelimitersToLineBreaks(QStringLiteral(",a;; b,"), TokenDelimiters),
              QStringLiteral("\r\na\r\nb\r\n"));
}

TEST(CollapseBlanks, ShortensRunsOnlyWhenAnEqualPairOccurs)
{
    struct Case
    {
        const char* name;
        const char* text;
        const char* expected;
    };
    // CollapseBlanks changes nothing unless two equal blanks sit side by side; when they do, every
    // blank run shrinks to its last character and a trailing blank goes, while a single leading
    // blank stays, as "a  b \tc" to "a b\tc" shows.
    const Case cases[] = {
        {"empty", "", ""},
        {"one blank", " ", ""},
        {"one no-break space", "\u00A0", ""},
        {"double spaces and trailing pair", "a  b  ", "a b"},
        {"mixed pair alone changes nothing", "a \tb ", "a \tb "},
        {"a pair elsewhere collapses mixed runs to their last blank", "a  b \tc", "a b\tc"},
        {"leading blank is kept", " a  b", " a b"},
        {"no-break spaces pair", "a\u00A0\u00A0b", "a\u00A0b"},
        {"multi-byte text untouched", "\u00E0  \u00E9", "\u00E0 \u00E9"},
        {"no blanks", "abc", "abc"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(CollapseBlanks(U(c.text)), U(c.expected));
    }
}

TEST(CollapseBlanks, AgreesWithTheLiteralWalkOnRandomTexts)
{
    // Blanks here are only space, tab and the no-break space, matching the table rows.
    auto isBlank = [](QChar c) { return c == u' ' || c == u'\t' || c.unicode() == 0xA0; };
    // The walk as written: delete the character before whenever it and the current one are both blanks.
    auto literal = [&](QString t) {
        if (t.isEmpty() || (t.size() == 1 && isBlank(t[0]))) {
            return QString();
        }
        // With no equal pair, the text returns untouched, trailing blank and mixed runs included,
        // which is why "a \tb " survives in the table.
        if (!t.contains(QStringLiteral("  ")) && !t.contains(QStringLiteral("\t\t")) &&
            !t.contains(QString(2, QChar(0xA0)))) {
            return t;
        }
        // Deleting the earlier of two adjacent blanks and staying at the same index shrinks a run
        // of any length to its last blank: in "a \t b" the space goes, then the tab, leaving "a
        // b".
        qsizetype i = 1;
        while (i < t.size()) {
            if (isBlank(t[i]) && isBlank(t[i - 1])) {
                t.remove(i - 1, 1);
            } else {
                ++i;
            }
        }
        // After the walk at most one blank can end the text, so one chop is enough.
        if (!t.isEmpty() && isBlank(t.back())) {
            t.chop(1);
        }
        return t;
    };
    // Space is listed twice, so equal pairs, the case that triggers collapsing, come up often.
    const char16_t alphabet[] = {u'a', u' ', u' ', u'\t', 0xA0};
    std::uint32_t seed = 7;
    for (int round = 0; round < 2000; ++round) {
        QString text;
        seed = seed * 1664525u + 1013904223u;
        const int length = int(seed >> 28);
        for (int i = 0; i < length; ++i) {
            seed = seed * 1664525u + 1013904223u;
            text += QChar(alphabet[(seed >> 16) % std::size(alphabet)]);
        }
        SCOPED_TRACE(text.toUtf8().toPercentEncoding().toStdString());
        ASSERT_EQ(CollapseBlanks(text), literal(text));
    }
}

TEST(TrimBlanks, RemovesOnlyBlankCharacters)
{
    // Spaces, tabs and no-break spaces go from both ends in any mixture, while the blank inside
    // stays.
    EXPECT_EQ(TrimBlanks(U(" \t\u00A0a b\u00A0 \t")), U("a b"));
    EXPECT_EQ(TrimBlanks(QStringLiteral(" ")), QString());
    // Controls and CR count as no blank here, so the text comes back whole, whereas trimLow above
    // would trim both ends.
    EXPECT_EQ(TrimBlanks(QStringLiteral("\x01 a \r")), QStringLiteral("\x01 a \r"));
    // "à" is one character: trimming a no-break space never cuts into it.
    EXPECT_EQ(TrimBlanks(U("\u00E0\u00A0")), U("\u00E0"));
}

TEST(StripControlChars, DeletesControlsButKeepsTabAndLineEnds)
{
    // The explicit length of 10 covers every listed character; codes below 32 go except tab, CR
    // and LF, and DEL (127) stays.
    EXPECT_EQ(StripControlChars(QString::fromLatin1("a\x01\tb\x0b\x0c\r\n\x1f\x7f", 10)),
              QString::fromLatin1("a\tb\r\n\x7f"));
    // The NUL is inserted after construction, and "b" surviving after it shows that processing
    // does not stop at an embedded NUL.
    QString withNul(QStringLiteral("ab"));
    withNul.insert(1, QChar(u'\0'));
    EXPECT_EQ(StripControlChars(withNul), QStringLiteral("ab"));
}

TEST(StripComment, CutsLineCommentThenOneBraceSpan)
{
    struct Case
    {
        const char* name;
        const char* text;
        const char* expected;
    };
    // Text from "//" on goes first, braces included; after that, the span from the first brace of
    // either kind through the next brace is removed once, so "} y {" counts as a span and a lone
    // brace stays.
    const Case cases[] = {
        {"line comment takes braces with it", "a//b{c}", "a"},
        {"closing brace first", "x } y { z", "x  z"},
        {"only the first span", "a{b}c{d}", "ac{d}"},
        {"one brace alone", "{a", "{a"},
        {"no comment", "a b", "a b"},
        {"comment at start", "// all", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(StripComment(U(c.text)), U(c.expected));
    }
}

TEST(Unquote, RemovesOneEnclosingPairOnly)
{
    struct Case
    {
        const char* name;
        const char* text;
        const char* expected;
    };
    // Blanks are trimmed first, and the quotes come off only when the trimmed text starts and ends
    // with one and holds no other; a single quote is no pair.
    const Case cases[] = {
        {"enclosed and trimmed", "  \"x y\"  ", "x y"},
        {"third quote inside", "\"a\"b\"", "\"a\"b\""},
        {"one quote", "\"", "\""},
        {"empty pair", "\"\"", ""},
        {"not enclosed", " a\"b ", "a\"b"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Unquote(U(c.text)), U(c.expected));
    }
}

TEST(BlanksToUnderscores, ReplacesSpacesAndNoBreakSpacesButNotTabs)
{
    // BlanksToUnderscores changes space and no-break space but not tab; ReplaceSetChars with
    // TokenDelimiters does the opposite for those two and also changes comma and semicolon.
    EXPECT_EQ(BlanksToUnderscores(U("a b\u00A0c\td")), U("a_b_c\td"));
    EXPECT_EQ(ReplaceSetChars(U("a b,c;d\te\u00A0f"), TokenDelimiters), U("a_b_c_d_e\u00A0f"));
}

TEST(JoinWithBlanks, JoinsWithOneSpace)
{
    EXPECT_EQ(JoinWithBlanks({}), QString());
    // Each entry after the first, an empty one included, is preceded by one space, so an empty
    // last entry leaves a trailing space.
    EXPECT_EQ(JoinWithBlanks(Tokens({"a", "b c", ""})), U("a b c "));
}

TEST(ClipboardTableSize, CountsLinesAndTabsOfTheFirstLine)
{
    struct Case
    {
        const char* name;
        const char* text;
        int rows;
        int cols;
    };
    // Rows count lines, and a final line end adds no row; columns are the first line's tab count
    // plus one; empty text gives zero for both.
    const Case cases[] = {
        {"empty", "", 0, 0},
        {"one line two tabs", "a\tb\tc", 1, 3},
        {"final line end makes no row", "a\tb\r\nc\td\r\n", 2, 2},
        {"LF line ends", "a\nb\n", 2, 1},
        {"empty line inside counts", "a\r\n\r\nb", 3, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both outputs start at -1, so the empty row shows they are written even when there is
        // nothing to count.
        int rows = -1;
        int cols = -1;
        ClipboardTableSize(U(c.text), rows, cols);
        EXPECT_EQ(rows, c.rows);
        EXPECT_EQ(cols, c.cols);
    }
}

TEST(AssignText, SplitsAtEveryKindOfLineEnd)
{
    struct Case
    {
        const char* name;
        const char* text;
        QStringList expected;
    };
    // CR LF is one line end, while a lone CR or LF is one each, so LF followed by CR makes two; a
    // final line end adds no entry, yet a line end alone gives one empty entry.
    const Case cases[] = {
        {"empty", "", Tokens({})},
        {"final line end makes no entry", "a\r\n", Tokens({"a"})},
        {"one line end alone is one empty entry", "\r\n", Tokens({""})},
        {"CR LF, CR and LF", "a\r\nb\rc\nd", Tokens({"a", "b", "c", "d"})},
        {"LF CR is two line ends", "a\n\rb", Tokens({"a", "", "b"})},
        {"empty line kept", "a\r\n\r\nb", Tokens({"a", "", "b"})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QStringList list{QStringLiteral("old")};
        AssignText(list, U(c.text));
        EXPECT_EQ(list, c.expected);
    }
    // The NUL replaces "c", and the expected result shows TextToLines stops there: "b" is kept and
    // everything after it is dropped.
    QString withNul(QStringLiteral("a\r\nbc\r\nd"));
    withNul[4] = QChar(u'\0');
    EXPECT_EQ(TextToLines(withNul), Tokens({"a", "b"}));
}

TEST(IndexOfText, FindsFirstEntryIgnoringCase)
{
    // The match ignores case for accented letters too, and the first match wins, so "apple" finds
    // 0 rather than 2; a missing text and an empty list both give -1.
    const QStringList list = Tokens({"Apple", "pear", "APPLE", "\u00C9t\u00E9"});
    EXPECT_EQ(IndexOfText(list, QStringLiteral("apple")), 0);
    EXPECT_EQ(IndexOfText(list, QStringLiteral("PEAR")), 1);
    EXPECT_EQ(IndexOfText(list, U("\u00E9T\u00C9")), 3);
    EXPECT_EQ(IndexOfText(list, QStringLiteral("plum")), -1);
    EXPECT_EQ(IndexOfText({}, QStringLiteral("a")), -1);
}

// Order and duplicates both ignore case; a rejected Add keeps the first spelling, and AddStrings
// skips "Banana" because "banana" is already there, which also puts "a" before "Apple".
TEST(TSortedStringList, KeepsSortedWithoutRegardToCaseAndFirstSpellingWins)
{
    TSortedStringList list;
    EXPECT_TRUE(list.Add(QStringLiteral("pear")));
    EXPECT_TRUE(list.Add(QStringLiteral("Apple")));
    EXPECT_TRUE(list.Add(QStringLiteral("banana")));
    EXPECT_FALSE(list.Add(QStringLiteral("APPLE")));
    EXPECT_FALSE(list.Add(QStringLiteral("pear")));
    EXPECT_EQ(list.Items(), Tokens({"Apple", "banana", "pear"}));
    EXPECT_EQ(list.IndexOf(QStringLiteral("BANANA")), 1);
    EXPECT_EQ(list.IndexOf(QStringLiteral("cherry")), -1);
    EXPECT_TRUE(list.Contains(QStringLiteral("apple")));

    list.AddStrings(Tokens({"b", "Banana", "a"}));
    EXPECT_EQ(list.Items(), Tokens({"a", "Apple", "b", "banana", "pear"}));
    list.Clear();
    EXPECT_EQ(list.Count(), 0);
}

TEST(TCharSet, HoldsOnlyTheNamedCharacters)
{
    EXPECT_TRUE(BlankChars.Contains(QChar(0xA0)));
    EXPECT_FALSE(BlankChars.Contains(QChar(0x20AC)));
    EXPECT_FALSE(TokenDelimiters.Contains(QChar(0xA0)));
    // Among the first 256 codes, ControlChars holds exactly the codes below 32 other than tab, LF
    // and CR, so DEL and 128 to 159 are left out.
    for (char16_t c = 0; c < 256; ++c) {
        const bool control = c < 32 && c != u'\t' && c != u'\n' && c != u'\r';
        EXPECT_EQ(ControlChars.Contains(c), control) << int(c);
    }
    // A character of higher code whose low byte is a delimiter is not one.
    EXPECT_FALSE(TokenDelimiters.Contains(QChar(0x012C)));
}

/// A value quoted in a log line shows every character: those that show as nothing are named by their code.
TEST(VisibleText, NamesTheCharactersThatShowAsNothing)
{
    struct Case
    {
        const char* name;
        QString text;
        QString shown;
    };
    // Each character that shows as nothing becomes <U+code> with at least four uppercase hex
    // digits; tab is named here even though StripControlChars keeps it, and a character beyond the
    // first plane is named by its full code rather than by its two halves.
    const Case cases[] = {
        {"plain text stays", QStringLiteral("sex na \u00E9"), QStringLiteral("sex na \u00E9")},
        {"DEL", QStringLiteral("\x7f"), QStringLiteral("<U+007F>")},
        {"controls and a TAB", QStringLiteral("a\x01\tb"), QStringLiteral("a<U+0001><U+0009>b")},
        {"a C1 control", QStringLiteral("x\u0085"), QStringLiteral("x<U+0085>")},
        {"zero width space and byte order mark", QStringLiteral("\u200Bid\uFEFF"),
         QStringLiteral("<U+200B>id<U+FEFF>")},
        {"line separator", QStringLiteral("a\u2028b"), QStringLiteral("a<U+2028>b")},
        {"a lone surrogate", QString(QChar(0xD800)), QStringLiteral("<U+D800>")},
        {"a letter beyond the first plane stays", QString::fromUcs4(U"\U0001D11E"),
         QString::fromUcs4(U"\U0001D11E")},
        {"a format character beyond the first plane", QString::fromUcs4(U"\U000E0001"),
         QStringLiteral("<U+E0001>")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(VisibleText(c.text), c.shown);
    }
}
