// SPDX-License-Identifier: MIT
#include "interchange/uString.h"

#include "common/TestSupport.h"

// Each case checks both functions on the same text. In every row of this table, QuoteIfNeeded adds
// quotes exactly when SplitCommaText yields more than one element. For example, "a b" splits in
// two and comes back quoted, while "\"a b\"" stays one element and is left alone.
TEST(SplitCommaText, FollowsTheCommaTextRule)
{
    struct Case
    {
        const char* name;
        QString text;
        QStringList elements;
        bool quoted;
    };
    // Blanks, tabs and commas separate elements. Blanks around a comma join it into one separator,
    // but each extra comma adds an empty element. A doubled quote inside quotes stands for one
    // quote, and an unclosed quote runs to the end. Semicolons, characters above 127 and the
    // no-break space belong to elements.
    const Case cases[] = {
        {"plain word", QStringLiteral("a"), {QStringLiteral("a")}, false},
        {"inner blank", QStringLiteral("a b"), {QStringLiteral("a"), QStringLiteral("b")}, true},
        {"inner comma", QStringLiteral("a,b"), {QStringLiteral("a"), QStringLiteral("b")}, true},
        {"comma with blanks", QStringLiteral("a , b"), {QStringLiteral("a"), QStringLiteral("b")}, true},
        {"two commas", QStringLiteral("a,,b"), {QStringLiteral("a"), QString(), QStringLiteral("b")}, true},
        {"empty", QString(), {}, false},
        {"only blanks", QStringLiteral("   "), {}, false},
        {"outer blanks", QStringLiteral(" a "), {QStringLiteral("a")}, false},
        {"quoted whole", QStringLiteral("\"a b\""), {QStringLiteral("a b")}, false},
        {"trailing comma", QStringLiteral("a,"), {QStringLiteral("a"), QString()}, true},
        {"leading comma", QStringLiteral(",a"), {QString(), QStringLiteral("a")}, true},
        {"tab", QStringLiteral("a\tb"), {QStringLiteral("a"), QStringLiteral("b")}, true},
        {"doubled quotes", QStringLiteral("\"x \"\"y\"\"\""), {QStringLiteral("x \"y\"")}, false},
        {"quote inside a word", QStringLiteral("x\"y"), {QStringLiteral("x\"y")}, false},
        {"quoted part then word", QStringLiteral("\"a\"b"), {QStringLiteral("a"), QStringLiteral("b")}, true},
        {"unclosed quote runs to the end", QStringLiteral("\"a b"), {QStringLiteral("a b")}, false},
        {"semicolon is no separator", QStringLiteral("a;b"), {QStringLiteral("a;b")}, false},
        {"character above 127 is part of an element",
         QStringLiteral("\u00c4b"),
         {QStringLiteral("\u00c4b")},
         false},
        {"character above 127 then blank",
         QStringLiteral("\u00c4 b"),
         {QStringLiteral("\u00c4"), QStringLiteral("b")},
         true},
        {"no-break space is part of an element",
         QStringLiteral("a\u00a0b"),
         {QStringLiteral("a\u00a0b")},
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(SplitCommaText(c.text), c.elements);
        EXPECT_EQ(QuoteIfNeeded(c.text), c.quoted ? u'"' + c.text + u'"' : c.text);
    }
}
