// SPDX-License-Identifier: MIT
// Text cleaning and tokenising shared by every reader, table and list of the system, and the string-list
// services.
#include "core/uStrings6.h"

#include <algorithm>

namespace {

// BlankChars alone decides what counts as a blank here, for both TrimBlanks and CollapseBlanks.
bool IsBlank(QChar c)
{
    return BlankChars.Contains(c);
}

/// Characters of code 32 or less, which the tokeniser and Unquote trim (no-break space is not one of them).
bool IsLowChar(QChar c)
{
    return c.unicode() <= 32;
}

// When nothing is trimmed the same QString is handed back without a copy. For example "  ab\t"
// gives first 2 and last 4, so the result is "ab"; an all-low text meets in the middle and gives
// an empty string.
QString TrimLowChars(const QString& text)
{
    qsizetype first = 0;
    qsizetype last = text.size();
    while (first < last && IsLowChar(text[first])) {
        ++first;
    }
    while (last > first && IsLowChar(text[last - 1])) {
        --last;
    }
    return (first == 0 && last == text.size()) ? text : text.mid(first, last - first);
}

/// Steps 1 to 3 of tokenising: trim, turn every quoted part into one blank-enclosed token, trim again.
QString ResolveQuotes(const QString& text, const TCharSet& delimiters)
{
    const QString trimmed = TrimLowChars(text);
    if (!trimmed.contains(u'"')) {
        return trimmed;
    }
    // Pairs of quotes are taken left to right; a last unpaired quote stays as an ordinary character.
    QString result;
    // For example, with blank and comma as delimiters, a "b,c" d becomes "a  b_c  d": delimiters
    // inside the quotes turn into underscores, so the quoted part stays one token.
    result.reserve(trimmed.size() + 8);
    qsizetype pos = 0;
    while (true) {
        const qsizetype open = trimmed.indexOf(u'"', pos);
        const qsizetype close = open < 0 ? -1 : trimmed.indexOf(u'"', open + 1);
        if (close < 0) {
            result += QStringView(trimmed).mid(pos);
            break;
        }
        result += QStringView(trimmed).mid(pos, open - pos);
        // The blanks put around the quoted part keep it apart from the text touching its quotes,
        // wherever the blank is a delimiter.
        result += u' ';
        for (qsizetype i = open + 1; i < close; ++i) {
            result += delimiters.Contains(trimmed[i]) ? QChar(u'_') : trimmed[i];
        }
        result += u' ';
        pos = close + 1;
    }
    // An added blank can sit at either end, for example when the text starts or ends with a quote,
    // so the result is trimmed again.
    return TrimLowChars(result);
}

// SplitToList uses this to choose the AssignText route, where CR, LF and NUL break lines.
bool HasLineBreakOrNul(const QString& text)
{
    for (QChar c : text) {
        const char16_t code = c.unicode();
        if (code == u'\r' || code == u'\n' || code == 0) {
            return true;
        }
    }
    return false;
}

} // namespace

// Works like TrimLowChars, but with BlankChars; the text is shared when nothing is cut.
QString TrimBlanks(const QString& text)
{
    qsizetype first = 0;
    qsizetype last = text.size();
    while (first < last && IsBlank(text[first])) {
        ++first;
    }
    while (last > first && IsBlank(text[last - 1])) {
        --last;
    }
    return (first == 0 && last == text.size()) ? text : text.mid(first, last - first);
}

QString CollapseBlanks(const QString& text)
{
    // A lone blank collapses to nothing.
    if (text.isEmpty() || (text.size() == 1 && IsBlank(text[0]))) {
        return QString();
    }
    // The quick return looks only for two equal blanks side by side (two spaces, two tabs or two
    // no-break spaces); any other text comes back unchanged and shared.
    if (!text.contains(QStringLiteral("  ")) && !text.contains(QStringLiteral("\t\t")) &&
        !text.contains(QStringLiteral("\u00A0\u00A0"))) {
        return text;
    }
    // Each run of blanks keeps its last character, whatever the mix of blanks in it.
    QString result;
    result.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        // A character is dropped while the next one is also a blank, so each run keeps its last
        // character: "a \t b" gives "a b".
        const bool runGoesOn = i + 1 < text.size() && IsBlank(text[i]) && IsBlank(text[i + 1]);
        if (!runGoesOn) {
            result += text[i];
        }
    }
    // A trailing run leaves one blank, which goes here; a leading run's blank stays.
    if (!result.isEmpty() && IsBlank(result.back())) {
        result.chop(1);
    }
    return result;
}

QString StripControlChars(const QString& text)
{
    // Most lines hold no control character: hand the text back shared instead of copying it.
    if (std::none_of(text.begin(), text.end(), [](QChar c) { return ControlChars.Contains(c); })) {
        return text;
    }
    QString result;
    result.reserve(text.size());
    for (QChar c : text) {
        if (!ControlChars.Contains(c)) {
            result += c;
        }
    }
    return result;
}

// Cuts at the first "//", then removes one span from the first '{' or '}' to the other, both
// included, whichever comes first. Both "a{b}c" and "a}b{c" give "ac".
QString StripComment(const QString& text)
{
    QString result = text;
    const qsizetype comment = result.indexOf(QStringLiteral("//"));
    if (comment >= 0) {
        result.truncate(comment);
    }
    const qsizetype open = result.indexOf(u'{');
    const qsizetype close = result.indexOf(u'}');
    if (open >= 0 && close >= 0) {
        const qsizetype first = std::min(open, close);
        const qsizetype last = std::max(open, close);
        result.remove(first, last - first + 1);
    }
    return result;
}

namespace {

/// The comment cut; one cut removes one span in braces, and braces it leaves on both sides would be cut on
/// the next reading, so they go too (in one pass, whatever their number).
QString CutCommentForGood(const QString& text)
{
    // A lone brace of one kind is kept, since StripComment would not cut it either.
    QString result = StripComment(text);
    if (result.contains(u'{') && result.contains(u'}')) {
        result.remove(u'{').remove(u'}');
    }
    return result;
}

} // namespace

QString CleanListLine(const QString& line)
{
    // Control characters go first, so they cannot hide a "//" or a brace. Trimming comes last, so
    // that blanks left before a cut comment go too.
    return TrimBlanks(CutCommentForGood(StripControlChars(line)));
}

// Keeps tab but drops the other codes below 32 and DEL, then cuts the comment. Nothing is trimmed.
QString CarriedValue(const QString& value)
{
    QString result;
    result.reserve(value.size());
    for (QChar c : value) {
        // DEL is a control character as much as those below 32: no value (nor a file name made of one)
        // keeps it.
        if ((c.unicode() >= 32 && c.unicode() != 0x7F) || c == u'\t') {
            result.append(c);
        }
    }
    return CutCommentForGood(result);
}

QString Unquote(const QString& text)
{
    const QString trimmed = TrimLowChars(text);
    // Only a text with exactly two quotes, at its two ends, loses them. For example "a"b" stays as
    // it is, and a single quote stays because the size must be over 1.
    if (trimmed.size() > 1 && trimmed.front() == u'"' && trimmed.back() == u'"' && trimmed.count(u'"') == 2) {
        return trimmed.mid(1, trimmed.size() - 2);
    }
    return trimmed;
}

// Only the space and the no-break space are changed; tabs stay.
QString BlanksToUnderscores(const QString& text)
{
    QString result = text;
    for (QChar& c : result) {
        if (c == u' ' || c == u'\u00A0') {
            c = u'_';
        }
    }
    return result;
}

QString ReplaceSetChars(const QString& text, const TCharSet& delimiters)
{
    QString result = text;
    for (QChar& c : result) {
        if (delimiters.Contains(c)) {
            c = u'_';
        }
    }
    return result;
}

// Each run of delimiters becomes one CR LF. "a,,b" gives "a\r\nb"; a leading run gives a leading
// line break, which AssignText reads as an empty first line.
QString DelimitersToLineBreaks(const QString& text, const TCharSet& delimiters)
{
    QString result;
    result.reserve(text.size() + 8);
    bool inRun = false;
    for (QChar c : text) {
        if (delimiters.Contains(c)) {
            if (!inRun) {
                result += QStringLiteral("\r\n");
                inRun = true;
            }
        } else {
            result += c;
            inRun = false;
        }
    }
    return result;
}

QString TokenizeToLines(const QString& text, const TCharSet& delimiters)
{
    return DelimitersToLineBreaks(ResolveQuotes(text, delimiters), delimiters);
}

void SplitToList(const QString& text, QStringList& list, const TCharSet& delimiters)
{
    const QString resolved = ResolveQuotes(text, delimiters);
    // A NUL here ends the list, and CR and LF break lines, as they do in AssignText.
    if (HasLineBreakOrNul(resolved)) {
        // Line ends inside a token split it as the list's text assignment does.
        AssignText(list, DelimitersToLineBreaks(resolved, delimiters));
        return;
    }
    // Same tokens as the line text would give: a leading run makes an empty first token, a trailing run none.
    list.clear();
    const qsizetype size = resolved.size();
    qsizetype pos = 0;
    // With ',' as the delimiter, ",a,,b," gives "", "a", "b". This matches AssignText on
    // "\r\na\r\nb\r\n"; an empty text gives an empty list.
    while (pos < size) {
        qsizetype runStart = pos;
        while (runStart < size && !delimiters.Contains(resolved[runStart])) {
            ++runStart;
        }
        list.append(resolved.mid(pos, runStart - pos));
        qsizetype runEnd = runStart;
        while (runEnd < size && delimiters.Contains(resolved[runEnd])) {
            ++runEnd;
        }
        pos = runEnd;
    }
}

QStringList SplitToList(const QString& text, const TCharSet& delimiters)
{
    QStringList list;
    SplitToList(text, list, delimiters);
    return list;
}

QString JoinWithBlanks(const QStringList& list)
{
    return list.join(u' ');
}

void ClipboardTableSize(const QString& clipboardText, int& rowCount, int& colCount)
{
    // "a\tb\tc\r\nd" gives 2 rows and 3 columns, counted from the tabs of the first line only. An
    // empty text gives 0 and 0.
    const QStringList lines = TextToLines(clipboardText);
    rowCount = int(lines.size());
    colCount = lines.isEmpty() ? 0 : int(lines.front().count(u'\t')) + 1;
}

void AssignText(QStringList& list, const QString& text)
{
    // CR, LF and CR LF each end one line, but LF CR ends two, with an empty line between. A line
    // end at the end of the text adds no empty last line, and the first NUL ends the whole list.
    list.clear();
    const qsizetype size = text.size();
    qsizetype pos = 0;
    while (pos < size && text[pos] != u'\0') {
        qsizetype end = pos;
        while (end < size) {
            const char16_t code = text[end].unicode();
            if (code == 0 || code == u'\r' || code == u'\n') {
                break;
            }
            ++end;
        }
        list.append(text.mid(pos, end - pos));
        pos = end;
        if (pos < size && text[pos] == u'\r') {
            ++pos;
        }
        if (pos < size && text[pos] == u'\n') {
            ++pos;
        }
    }
}

QStringList TextToLines(const QString& text)
{
    QStringList list;
    AssignText(list, text);
    return list;
}

int IndexOfText(const QStringList& list, const QString& text)
{
    for (qsizetype i = 0; i < list.size(); ++i) {
        // Returns the first entry equal to the text without regard to case, or -1.
        if (list[i].compare(text, Qt::CaseInsensitive) == 0) {
            return int(i);
        }
    }
    return -1;
}

namespace {

// Code points of these categories would print as nothing or as a box; VisibleText writes them as
// <U+hex> instead.
bool ShowsAsNothing(char32_t code)
{
    switch (QChar::category(code)) {
    case QChar::Other_Control:
    case QChar::Other_Format:
    case QChar::Other_Surrogate:
    case QChar::Other_PrivateUse:
    case QChar::Other_NotAssigned:
    case QChar::Separator_Line:
    case QChar::Separator_Paragraph:
        return true;
    default:
        return false;
    }
}

} // namespace

QString VisibleText(const QString& text)
{
    const auto hidden = [](QChar c) { return c.isSurrogate() || ShowsAsNothing(c.unicode()); };
    // Surrogates count as hidden in this check, so any text outside the BMP takes the slow path,
    // where valid pairs are joined and judged as one code point.
    if (std::none_of(text.begin(), text.end(), hidden)) {
        return text; // nearly every value: no copy
    }
    QString shown;
    shown.reserve(text.size() + 16);
    for (qsizetype k = 0; k < text.size(); ++k) {
        char32_t code = text.at(k).unicode();
        qsizetype width = 1;
        if (QChar::isHighSurrogate(code) && k + 1 < text.size() && text.at(k + 1).isLowSurrogate()) {
            code = QChar::surrogateToUcs4(text.at(k), text.at(k + 1));
            width = 2;
        }
        if (ShowsAsNothing(code)) {
            // U+200B gives "<U+200B>"; a lone surrogate, such as D800, gives "<U+D800>". The hex
            // has at least 4 digits, and toUpper makes it capital.
            shown += QStringLiteral("<U+%1>").arg(uint(code), 4, 16, QLatin1Char('0')).toUpper();
        } else {
            shown += text.mid(k, width);
        }
        k += width - 1;
    }
    return shown;
}

QString CaseBlindKey(const QString& text)
{
    // Folding whole code points folds letters outside the BMP too. Add uses this key to find
    // duplicates.
    QList<uint> codes = QStringView(text).toUcs4();
    for (uint& code : codes) {
        code = QChar::toCaseFolded(char32_t(code));
    }
    return QString::fromUcs4(reinterpret_cast<const char32_t*>(codes.constData()), codes.size());
}

namespace {

bool LessWithoutCase(const QString& a, const QString& b)
{
    return a.compare(b, Qt::CaseInsensitive) < 0;
}

} // namespace

int TSortedStringList::LowerBound(const QString& text) const
{
    // m_items must be sorted by LessWithoutCase, so callers settle the list first.
    const auto it = std::lower_bound(m_items.cbegin(), m_items.cend(), text, LessWithoutCase);
    return int(it - m_items.cbegin());
}

void TSortedStringList::Settle() const
{
    // Settle is const yet changes m_items and m_pending, so Add stays cheap and the sort waits
    // until the order is read. Items [a, c] with pending [d, b] sort to [b, d], are appended, then
    // merge to [a, b, c, d].
    if (m_pending.isEmpty()) {
        return;
    }
    std::sort(m_pending.begin(), m_pending.end(), LessWithoutCase);
    const qsizetype before = m_items.size();
    m_items.append(m_pending);
    m_pending.clear();
    std::inplace_merge(m_items.begin(), m_items.begin() + before, m_items.end(), LessWithoutCase);
}

bool TSortedStringList::Add(const QString& text)
{
    const QString key = CaseBlindKey(text);
    // A text equal to an earlier one after case folding is refused with false, even while the
    // earlier one is still pending.
    if (m_keys.contains(key)) {
        return false;
    }
    m_keys.insert(key);
    m_pending.append(text);
    return true;
}

void TSortedStringList::AddStrings(const QStringList& list)
{
    for (const QString& text : list) {
        Add(text);
    }
}

int TSortedStringList::IndexOf(const QString& text) const
{
    // The Contains check comes first, so a missing text gives -1 rather than the place where it
    // would go.
    if (!Contains(text)) {
        return -1;
    }
    Settle();
    return LowerBound(text);
}

const QStringList& TSortedStringList::Items() const
{
    // The reference stays valid only until the next change to the list.
    Settle();
    return m_items;
}

void TSortedStringList::Clear()
{
    // All three are cleared together, so m_keys always names exactly what m_items and m_pending
    // hold.
    m_items.clear();
    m_pending.clear();
    m_keys.clear();
}
