// SPDX-License-Identifier: MIT
// Text cleaning and tokenising shared by every reader, table and list of the system, and the string-list
// services.
#pragma once

#include <QChar>
#include <QSet>
#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>
#include <initializer_list>

/// \brief A set of characters of code 0 to 255; characters of higher code are never members.
class TCharSet
{
public:
    constexpr TCharSet() = default;
    constexpr TCharSet(std::initializer_list<char16_t> chars)
    {
        for (char16_t c : chars) {
            Add(c);
        }
    }
    /// The characters first..last inclusive.
    static constexpr TCharSet Range(char16_t first, char16_t last)
    {
        TCharSet set;
        for (char16_t c = first; c <= last && c < 256; ++c) {
            set.Add(c);
        }
        return set;
    }

    constexpr TCharSet& Add(char16_t c)
    {
        if (c < 256) {
            m_bits[c >> 6] |= std::uint64_t(1) << (c & 63);
        }
        return *this;
    }
    constexpr TCharSet& Remove(char16_t c)
    {
        if (c < 256) {
            m_bits[c >> 6] &= ~(std::uint64_t(1) << (c & 63));
        }
        return *this;
    }
    constexpr TCharSet operator+(const TCharSet& other) const
    {
        TCharSet set = *this;
        for (std::size_t i = 0; i < m_bits.size(); ++i) {
            set.m_bits[i] |= other.m_bits[i];
        }
        return set;
    }
    constexpr bool Contains(char16_t c) const { return c < 256 && ((m_bits[c >> 6] >> (c & 63)) & 1u) != 0; }
    constexpr bool Contains(QChar c) const { return Contains(c.unicode()); }

private:
    std::array<std::uint64_t, 4> m_bits{};
};

/// TAB, space and no-break space.
inline constexpr TCharSet BlankChars{u'\t', u' ', u'\u00A0'};
/// Codes 0 to 31 except TAB, LF and CR.
inline constexpr TCharSet ControlChars = TCharSet::Range(0, 31).Remove(u'\t').Remove(u'\n').Remove(u'\r');
/// The one token rule of the system: TAB, space, comma, semicolon; a run of them separates two tokens.
inline constexpr TCharSet TokenDelimiters{u'\t', u' ', u',', u';'};

/// Removes leading and trailing blanks (TAB, space, no-break space); other control characters stay.
QString TrimBlanks(const QString& text);
/// Shortens every run of blanks to its last character and drops one trailing blank, but only when the text
/// holds two equal blanks in a row; otherwise the text comes back unchanged (a single blank gives "").
QString CollapseBlanks(const QString& text);
/// Deletes every member of ControlChars.
QString StripControlChars(const QString& text);
/// Cuts from the first "//" on; then deletes the one span between the first "{" and the first "}" (either
/// order).
QString StripComment(const QString& text);
/// A line of a list reader with its control characters deleted, then its comment cut (braces the cut leaves
/// on both sides deleted too) and its blanks trimmed.
/// The control characters go first: deleted after the cut, one between two slashes ("/<VT>/") would leave a
/// "//" that the written study then cuts as a comment.
QString CleanListLine(const QString& line);
/// Trims characters up to code 32; a text enclosed in double quotes holding no other quote loses its quotes.
QString Unquote(const QString& text);
/// Replaces every space and no-break space by "_" (TAB stays).
QString BlanksToUnderscores(const QString& text);
/// Replaces every member of the set by "_".
QString ReplaceSetChars(const QString& text, const TCharSet& delimiters);
/// Copies the characters outside the set; each run of set characters becomes one CR LF.
QString DelimitersToLineBreaks(const QString& text, const TCharSet& delimiters);
/// The quote-aware tokeniser: one token per CR LF separated line. A part in double quotes stays one token
/// with its delimiters turned into "_"; a lone double quote is an ordinary character.
QString TokenizeToLines(const QString& text, const TCharSet& delimiters);
/// Replaces the list's entries by the tokens of the text (TokenizeToLines, then AssignText).
void SplitToList(const QString& text, QStringList& list, const TCharSet& delimiters = TokenDelimiters);
/// The tokens of the text, as SplitToList gives them.
QStringList SplitToList(const QString& text, const TCharSet& delimiters = TokenDelimiters);
/// The entries joined with one space between them.
QString JoinWithBlanks(const QStringList& list);
/// What a value read from any source becomes so that the data language can write it and read it back
/// unchanged: characters below 32 but TAB (a delimiter wherever values are split) dropped, comments ("//" to
/// the end, spans in braces) cut as a data-language line cuts them; braces left on both sides after that cut
/// are dropped.
QString CarriedValue(const QString& value);
/// Measures a tab-separated table given as text (the clipboard's text): the number of lines (a line end at
/// the very end makes no extra line) and, when there is a line, the number of TABs of the first line plus
/// one.
void ClipboardTableSize(const QString& clipboardText, int& rowCount, int& colCount);

// String-list services the data model relies on.

/// Replaces the list's entries by the lines of the text: CR LF, CR or LF end a line, a line end at the very
/// end makes no empty entry, and a NUL character ends the text.
void AssignText(QStringList& list, const QString& text);
/// The lines of the text, as AssignText gives them.
QStringList TextToLines(const QString& text);
/// Index of the first entry equal to the text without regard to case, or -1.
int IndexOfText(const QStringList& list, const QString& text);

/// A value as a log line quotes it: every character that shows as nothing or would break the line (a control
/// or format character, an unassigned or private code, a line or paragraph separator, a lone surrogate) is
/// written as its code point between angle brackets, "<U+007F>", so that the reader sees what was there.
QString VisibleText(const QString& text);

/// A key equal for two texts exactly when they compare equal without regard to case (each code point
/// folded on its own, as the case-blind comparison does), for hashing.
QString CaseBlindKey(const QString& text);

/// \brief A list kept sorted without regard to case that ignores duplicates: of entries differing only in
/// case, the one added first stays.
///
/// Additions are collected unsorted and merged in on the next read, so filling a list costs n log n rather
/// than a move of the list's tail per entry.
class TSortedStringList
{
public:
    /// Inserts the text at its sorted place; returns false (and changes nothing) when an entry equal to it
    /// without regard to case is already there.
    bool Add(const QString& text);
    /// Adds every entry of the list in order.
    void AddStrings(const QStringList& list);
    /// Index of the entry equal to the text without regard to case, or -1.
    int IndexOf(const QString& text) const;
    bool Contains(const QString& text) const { return m_keys.contains(CaseBlindKey(text)); }
    int Count() const { return int(m_keys.size()); }
    const QString& At(int index) const { return Items().at(index); }
    const QStringList& Items() const;
    void Clear();

private:
    /// First index whose entry is not less than the text (without regard to case).
    int LowerBound(const QString& text) const;
    /// Merges the entries added since the last read into their sorted places.
    void Settle() const;

    mutable QStringList m_items;
    mutable QStringList m_pending;
    QSet<QString> m_keys;
};
