// SPDX-License-Identifier: MIT
// Comma-text splitting and quoting.
#include "interchange/uString.h"

namespace {

// Characters 1..32 separate elements; 0 ends the text and is handled by the callers.
bool IsSeparatorBlank(QChar c)
{
    // Character 0 is left out because SplitCommaText cuts the text at the first NUL before
    // scanning.
    return c.unicode() >= 1 && c.unicode() <= 32;
}

} // namespace

QStringList SplitCommaText(const QString& source)
{
    // Everything from the first NUL on is dropped: "a\0b" splits as ["a"].
    const qsizetype nul = source.indexOf(QChar(u'\0'));
    const QString text = nul >= 0 ? source.left(nul) : source;
    const qsizetype size = text.size();
    QStringList elements;
    qsizetype pos = 0;
    while (pos < size && IsSeparatorBlank(text[pos])) {
        ++pos;
    }
    while (pos < size) {
        QString element;
        if (text[pos] == u'"') {
            ++pos;
            while (pos < size) {
                if (text[pos] == u'"') {
                    // A doubled quote inside stands for one: "a""b" in quotes gives a"b.
                    if (pos + 1 < size && text[pos + 1] == u'"') {
                        element += u'"';
                        pos += 2;
                        continue;
                    }
                    ++pos; // the closing quote
                    break;
                }
                // An unclosed quote runs to the end of the text.
                element += text[pos++];
            }
        } else {
            const qsizetype start = pos;
            while (pos < size && text[pos].unicode() > 32 && text[pos] != u',') {
                ++pos;
            }
            element = text.mid(start, pos - start);
        }
        elements << element;
        while (pos < size && IsSeparatorBlank(text[pos])) {
            ++pos;
        }
        if (pos < size && text[pos] == u',') {
            // Only a comma at the very end adds the empty element: "a," gives ["a", ""]; "a,,b"
            // gives ["a", "", "b"] because the second comma starts an empty unquoted element.
            if (pos + 1 == size) {
                elements << QString();
            }
            do {
                ++pos;
            } while (pos < size && IsSeparatorBlank(text[pos]));
        }
    }
    return elements;
}

QString QuoteIfNeeded(const QString& text)
{
    // "a b" splits into two elements and is quoted; "ab" is returned as it stands.
    if (SplitCommaText(text).size() > 1) {
        return u'"' + text + u'"';
    }
    return text;
}
