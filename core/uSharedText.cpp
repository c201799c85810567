// SPDX-License-Identifier: MIT
#include "core/uSharedText.h"

#include <algorithm>
#include <cstring>

namespace {

/// Compared a block at a time: memcmp finds a block that differs far faster than a loop finds the
/// character.
constexpr qsizetype CompareBlock = 1024;

/// The longest piece beside a splice that is copied into the text put in rather than kept apart.
constexpr qsizetype ShortPiece = 256;

/// How many characters from the start of a and b are the same, of at most n.
qsizetype SameFromStart(const QChar* a, const QChar* b, qsizetype n)
{
    qsizetype same = 0;
    while (same < n) {
        // Whole blocks go to memcmp, and the last block is cut to what is left: for n = 2500 the
        // blocks are 1024, 1024 and 452.
        const qsizetype block = std::min(CompareBlock, n - same);
        if (std::memcmp(a + same, b + same, std::size_t(block) * sizeof(QChar)) != 0) {
            break;
        }
        same += block;
    }
    // memcmp only tells that a block differs; this walk finds the first differing character inside
    // it. After a run with no break it does nothing, since same already equals n.
    while (same < n && a[same] == b[same]) {
        ++same;
    }
    return same;
}

/// How many characters before the ends aEnd and bEnd are the same, of at most n.
qsizetype SameBeforeEnd(const QChar* aEnd, const QChar* bEnd, qsizetype n)
{
    qsizetype same = 0;
    while (same < n) {
        const qsizetype block = std::min(CompareBlock, n - same);
        // Blocks are taken backwards: each block compared ends where the equal run found so far
        // begins, same characters before aEnd and bEnd.
        if (std::memcmp(aEnd - same - block, bEnd - same - block, std::size_t(block) * sizeof(QChar)) != 0) {
            break;
        }
        same += block;
    }
    // aEnd[-same - 1] is the character just before the equal run found so far.
    while (same < n && aEnd[-same - 1] == bEnd[-same - 1]) {
        ++same;
    }
    return same;
}

} // namespace

TSharedText TSharedText::Capture(const QString& text, const TSharedText& earlier)
{
    TSharedText captured;
    captured.m_null = false;
    if (earlier.IsNull()) {
        captured.Append({text, 0, text.size()}); // the string itself: nothing is copied
        return captured;
    }
    const qsizetype head = earlier.CommonHead(text);
    // Head and tail are measured against the pieces of earlier, and the tail limit leaves out the
    // head, so the two never overlap. Example: earlier "abcXdef" and text "abcYYdef" give head 3,
    // limit min(8, 7) - 3 = 4 and tail 3, so only "YY" is copied.
    const qsizetype tail = earlier.CommonTail(text, std::min(text.size(), earlier.Size()) - head);
    earlier.AppendSlice(0, head, captured);
    if (head == 0 && tail == 0) {
        captured.Append({text, 0, text.size()});
        return captured;
    }
    const qsizetype changed = text.size() - head - tail;
    // changed is 0 when text equals earlier (head is then its whole size) or when text only lost
    // characters ("abcdef" to "abef": head 2, tail 2). The capture is then made of pieces of
    // earlier alone.
    if (changed > 0) {
        captured.Append({text.mid(head, changed), 0, changed}); // a copy of the changed stretch alone
    }
    // The tail is taken from the end of earlier, which lines up with the end of text because both
    // end in the same tail characters.
    earlier.AppendSlice(earlier.Size() - tail, earlier.Size(), captured);
    return captured;
}

TSharedText TSharedText::Capture(int count, qsizetype size, const std::function<QString(int)>& piece,
                                 const TSharedText& earlier)
{
    // With nothing to share, the pieces are joined into one string and captured whole; size only
    // reserves room here.
    if (earlier.IsNull()) {
        QString text;
        text.reserve(size);
        for (int i = 0; i < count; ++i) {
            text += piece(i);
        }
        return Capture(text, earlier);
    }
    // The pieces the same as the start of earlier; first is the one where they part, firstStart where it
    // starts.
    qsizetype head = 0;
    qsizetype firstStart = 0;
    int first = 0;
    for (; first < count; ++first) {
        const QString text = piece(first);
        const qsizetype same = earlier.SameFrom(head, text);
        head += same;
        // A piece that is only partly equal ends the head. A wholly equal piece moves firstStart
        // past itself, so firstStart stays the start of piece first.
        if (same < text.size()) {
            break;
        }
        firstStart += text.size();
    }
    // The same from the end, never into the head.
    const qsizetype limit = std::min(size, earlier.Size()) - head;
    qsizetype tail = 0;
    int last = count - 1;
    // Pieces are compared from the last one back, with at most limit characters in all. Where
    // limit cuts a piece, only its right n characters are compared, so same < text.size() and the
    // walk stops there without moving last.
    for (; last >= first && tail < limit; --last) {
        const QString text = piece(last);
        const qsizetype n = std::min(text.size(), limit - tail);
        const qsizetype same = earlier.SameBefore(earlier.Size() - tail, QStringView(text).right(n));
        tail += same;
        if (same < text.size()) {
            break;
        }
    }
    TSharedText captured;
    captured.m_null = false;
    earlier.AppendSlice(0, head, captured);
    // size must be the total length of the pieces: head, tail and changed all come from it, and
    // changed is the stretch between head and tail.
    const qsizetype changed = size - head - tail;
    if (changed > 0) {
        QString middle;
        middle.reserve(changed);
        qsizetype start = firstStart;
        // Only pieces first to last can hold the changed stretch. Each is cut to its part inside
        // [head, size - tail), so a piece shared partly with the head or the tail adds only its
        // middle.
        for (int i = first; i <= last && i < count; ++i) {
            const QString text = piece(i);
            const qsizetype from = std::max(head, start);
            const qsizetype to = std::min(size - tail, start + text.size());
            if (from < to) {
                middle.append(QStringView(text).mid(from - start, to - from));
            }
            start += text.size();
        }
        captured.Append({middle, 0, middle.size()});
    }
    earlier.AppendSlice(earlier.Size() - tail, earlier.Size(), captured);
    return captured;
}

TSharedText TSharedText::Spliced(qsizetype from, qsizetype removed, const QString& added) const
{
    // from and removed are clamped into the text: a splice past the end appends, and too large a
    // removal stops at the end.
    from = std::clamp<qsizetype>(from, 0, m_size);
    removed = std::clamp<qsizetype>(removed, 0, m_size - from);
    // Short pieces at either side of the place join the text put in: they are copied, the rest is shared.
    qsizetype before = from;
    qsizetype pieceEnd = 0;
    // Finds the piece holding from; a piece ending exactly at from counts. When from lies at most
    // ShortPiece characters into it, that part is copied into the middle. Example: with pieces of
    // 1000 and 100 characters and from 1050, before becomes 1000 and 50 characters are copied.
    for (const TPiece& piece : m_pieces) {
        const qsizetype pieceStart = pieceEnd;
        pieceEnd += piece.Length;
        if (pieceEnd >= from) {
            if (from - pieceStart <= ShortPiece) {
                before = pieceStart;
            }
            break;
        }
    }
    qsizetype after = from + removed;
    pieceEnd = 0;
    // Likewise for the piece holding the end of the removed stretch: when at most ShortPiece of it
    // follows, that rest is copied too. In the example, with removed 0, after becomes 1100 and the
    // middle is 50 + added + 50 characters.
    for (const TPiece& piece : m_pieces) {
        const qsizetype pieceStart = pieceEnd;
        pieceEnd += piece.Length;
        if (pieceEnd > from + removed) {
            if (pieceEnd - (from + removed) <= ShortPiece && pieceStart <= from + removed) {
                after = pieceEnd;
            }
            break;
        }
    }
    QString middle;
    middle.reserve((from - before) + added.size() + (after - from - removed));
    // head and tail gather the short neighbouring stretches as slices only so that their
    // characters can be copied into middle.
    TSharedText head;
    AppendSlice(before, from, head);
    TSharedText tail;
    AppendSlice(from + removed, after, tail);
    for (const TPiece& piece : head.m_pieces) {
        middle.append(QStringView(piece.Buffer).mid(piece.Offset, piece.Length));
    }
    middle.append(added);
    for (const TPiece& piece : tail.m_pieces) {
        middle.append(QStringView(piece.Buffer).mid(piece.Offset, piece.Length));
    }
    TSharedText spliced;
    spliced.m_null = false;
    // Everything before before and from after on stays shared with this text.
    AppendSlice(0, before, spliced);
    spliced.Append({middle, 0, middle.size()});
    AppendSlice(after, m_size, spliced);
    return spliced;
}

bool TSharedText::Holds(qsizetype at, QStringView text) const
{
    // The bounds are checked first, so SameFrom never reads outside the text; the match must then
    // cover all of text.
    return at >= 0 && at + text.size() <= m_size && SameFrom(at, text) == text.size();
}

QString TSharedText::Text() const
{
    if (m_null) {
        return {};
    }
    // A single piece covering its whole buffer is returned as that QString, which shares its data
    // rather than copying it.
    if (m_pieces.size() == 1 && m_pieces.front().Offset == 0 &&
        m_pieces.front().Length == m_pieces.front().Buffer.size()) {
        return m_pieces.front().Buffer;
    }
    QString text;
    text.reserve(m_size);
    for (const TPiece& piece : m_pieces) {
        text.append(QStringView(piece.Buffer).mid(piece.Offset, piece.Length));
    }
    if (text.isNull()) {
        text = QStringLiteral(""); // an empty text captured is still a text
    }
    return text;
}

std::vector<TSharedText::TBuffer> TSharedText::Buffers() const
{
    std::vector<TBuffer> buffers;
    for (const TPiece& piece : m_pieces) {
        // Gives one entry per piece, with the buffer's capacity rather than the piece's length.
        // Pieces of one buffer give one address, so a measurer can count each buffer once.
        buffers.push_back({piece.Buffer.constData(), std::size_t(piece.Buffer.capacity()) * sizeof(QChar)});
    }
    return buffers;
}

qsizetype TSharedText::CommonHead(const QString& text) const
{
    qsizetype same = 0;
    for (const TPiece& piece : m_pieces) {
        // n is bounded by what is left of text. The walk stops at the first piece that is not
        // wholly equal, including a piece longer than the rest of text.
        const qsizetype n = std::min(piece.Length, text.size() - same);
        const qsizetype equal =
            SameFromStart(piece.Buffer.constData() + piece.Offset, text.constData() + same, n);
        same += equal;
        if (equal < piece.Length) {
            break;
        }
    }
    return same;
}

qsizetype TSharedText::CommonTail(const QString& text, qsizetype limit) const
{
    qsizetype same = 0;
    for (auto piece = m_pieces.rbegin(); piece != m_pieces.rend() && same < limit; ++piece) {
        const qsizetype n = std::min(piece->Length, limit - same);
        // Both pointers stand just after the characters still to compare: the piece's end, and
        // text's end less the tail found so far.
        const QChar* pieceEnd = piece->Buffer.constData() + piece->Offset + piece->Length;
        const qsizetype equal = SameBeforeEnd(pieceEnd, text.constData() + text.size() - same, n);
        same += equal;
        if (equal < piece->Length) {
            break;
        }
    }
    return same;
}

qsizetype TSharedText::SameFrom(qsizetype at, QStringView text) const
{
    qsizetype same = 0;
    qsizetype start = 0;
    for (const TPiece& piece : m_pieces) {
        const qsizetype end = start + piece.Length;
        // Pieces ending at or before the place at + same are skipped; offset is how far into this
        // piece that place lies.
        if (end > at + same) {
            const qsizetype offset = at + same - start;
            const qsizetype n = std::min(piece.Length - offset, text.size() - same);
            const qsizetype equal =
                SameFromStart(piece.Buffer.constData() + piece.Offset + offset, text.data() + same, n);
            same += equal;
            // The walk stops at a difference or once all of text has matched; otherwise it goes on
            // at the start of the next piece.
            if (equal < n || same == text.size()) {
                break;
            }
        }
        start = end;
    }
    return same;
}

qsizetype TSharedText::SameBefore(qsizetype end, QStringView text) const
{
    qsizetype same = 0;
    // Pieces are walked from the end, with pieceEnd the text position where the current piece
    // ends.
    qsizetype pieceEnd = m_size;
    for (auto piece = m_pieces.rbegin(); piece != m_pieces.rend(); ++piece) {
        const qsizetype pieceStart = pieceEnd - piece->Length;
        if (pieceStart < end - same) {
            const qsizetype at = end - same - pieceStart; // characters of the piece before the place
            const qsizetype n = std::min(at, text.size() - same);
            const QChar* before = piece->Buffer.constData() + piece->Offset + at;
            const qsizetype equal = SameBeforeEnd(before, text.data() + text.size() - same, n);
            same += equal;
            if (equal < n || same == text.size()) {
                break;
            }
        }
        pieceEnd = pieceStart;
    }
    return same;
}

void TSharedText::AppendSlice(qsizetype from, qsizetype to, TSharedText& target) const
{
    qsizetype start = 0;
    for (const TPiece& piece : m_pieces) {
        const qsizetype end = start + piece.Length;
        // Each piece is cut to [from, to). A piece outside that range gives first >= last and adds
        // nothing, and the walk stops once a piece reaches to.
        const qsizetype first = std::max(from, start);
        const qsizetype last = std::min(to, end);
        if (first < last) {
            target.Append({piece.Buffer, piece.Offset + first - start, last - first});
        }
        start = end;
        if (start >= to) {
            break;
        }
    }
}

void TSharedText::Append(TPiece piece)
{
    // Empty pieces are dropped, so an empty text has no pieces at all.
    if (piece.Length <= 0) {
        return;
    }
    m_size += piece.Length;
    // A piece that continues the one before in the same buffer joins it.
    if (!m_pieces.empty()) {
        TPiece& last = m_pieces.back();
        // Continuity is judged by the buffer's data address: slices [0, 3) and [3, 7) of one
        // buffer become one piece again.
        if (last.Buffer.constData() == piece.Buffer.constData() &&
            last.Offset + last.Length == piece.Offset) {
            last.Length += piece.Length;
            return;
        }
    }
    m_pieces.push_back(std::move(piece));
}
