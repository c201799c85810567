// SPDX-License-Identifier: MIT
#include "core/uSoundex.h"

namespace {

/// Digit of an upper-cased counted character, or 0 when it gives none.
char DigitOf(char16_t upper)
{
    switch (upper) {
    case u'B':
    case u'F':
    case u'P':
    case u'V':
        return '1';
    case u'C':
    case u'G':
    case u'J':
    case u'K':
    case u'Q':
    case u'S':
    case u'X':
    case u'Z':
        return '2';
    case u'D':
    case u'T':
        return '3';
    case u'L':
        return '4';
    case u'M':
    case u'N':
        return '5';
    case u'R':
        return '6';
    default:
        return 0;
    }
}

std::int32_t Pack(const char (&code)[4])
{
    std::uint32_t packed = 0;
    // Walking from the last character to the first leaves code[0] in the lowest byte.
    for (int position = 3; position >= 0; --position) {
        packed = (packed << 8) | static_cast<unsigned char>(code[position]);
    }
    return static_cast<std::int32_t>(packed);
}

} // namespace

std::int32_t Soundex(const QString& text)
{
    char code[4] = {'0', '0', '0', '0'};
    int written = 0;
    char lastDigit = 0;
    // Example "Robert": R is kept, o and e give no digit, and b, r and t give 1, 6 and 3. The
    // fourth character ends the walk, giving "R163".
    for (const QChar character : text) {
        const char16_t unit = character.unicode();
        if (unit < 65 || unit > 122) {
            continue;
        }
        const char16_t upper = unit & 0x5F;
        if (written == 0) {
            code[written++] = static_cast<char>(upper);
            continue;
        }
        const char digit = DigitOf(upper);
        // lastDigit is not reset by a skipped character, so equal digits with vowels between them
        // count once: "Babab" gives "B100".
        if (digit == 0 || digit == lastDigit) {
            continue;
        }
        code[written++] = digit;
        lastDigit = digit;
        if (written == 4) {
            break;
        }
    }
    return Pack(code);
}

QString SoundexText(std::int32_t code)
{
    // Bytes are read lowest first, so the first character of the code comes first.
    const auto packed = static_cast<std::uint32_t>(code);
    QString text;
    for (int position = 0; position < 4; ++position) {
        text += QChar(static_cast<char16_t>((packed >> (8 * position)) & 0xFF));
    }
    return text;
}
