// SPDX-License-Identifier: MIT
#include "core/uSoundex.h"

#include "common/TestSupport.h"

#include <algorithm>
#include <vector>

TEST(Soundex, WorkedExamples)
{
    struct Case
    {
        const char* text;
        const char* code;
    };
    const Case cases[] = {
        {"Robert", "R163"},
        {"Rupert", "R163"},
        {"Tymczak", "T520"},
        {"Pfister", "P123"},
        {"Ashcraft", "A261"},
        {"Lee", "L000"},
        {"1984", "0000"},
        {"", "0000"},
        // Characters outside 65..122 are skipped: a leading digit or blank does not become the first
        // character.
        {"  7up", "U100"},
        // The backquote (96) counts and becomes "@" (64); "[" stays itself; neither gives a digit.
        {"`bb", "@100"},
        {"[ss", "[200"},
        // Letters passed over do not separate equal digits: S, A, S writes one "2".
        {"Tsas", "T200"},
        // A non-ASCII letter is skipped like punctuation.
        {"M\u00fcller", "M460"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(SoundexText(Soundex(QString::fromUtf8(c.text))), QString::fromLatin1(c.code));
    }
}

TEST(Soundex, CodesSortByFourthCharacterFirstAndEmptyComesFirst)
{
    // Packed with the first character lowest: "A261" sorts after "L000" because its last digit is larger.
    EXPECT_LT(Soundex(QStringLiteral("Lee")), Soundex(QStringLiteral("Ashcraft")));
    const std::vector<QString> spellings = {QStringLiteral("apple"), QStringLiteral("12"),
                                            QStringLiteral("zebra"), QString()};
    std::vector<std::int32_t> codes;
    for (const QString& spelling : spellings) {
        codes.push_back(Soundex(spelling));
    }
    EXPECT_EQ(*std::min_element(codes.begin(), codes.end()), Soundex(QString()));
    EXPECT_EQ(Soundex(QStringLiteral("12")), Soundex(QString()));
}
