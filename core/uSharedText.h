// SPDX-License-Identifier: MIT
// A text held in pieces of shared buffers: later copies of an edited text share what did not change.
#pragma once

#include <QString>

#include <cstddef>
#include <functional>
#include <vector>

/// \brief A text never changed once made, held as pieces of shared buffers.
///
/// A text captured after an earlier one shares with it everything before and after the stretch in which the
/// two differ, so a run of edits in one place of a long text costs its capture the stretch it changed, not a
/// copy of the whole text. What is shared stays valid for as long as any text holds it.
class TSharedText
{
public:
    /// A null text: nothing was captured.
    TSharedText() = default;
    /// text, sharing with earlier (null or not) its parts equal to the start and the end of text.
    static TSharedText Capture(const QString& text, const TSharedText& earlier);
    /// The same for a text read piece by piece: count pieces, piece(i) the i-th, size characters in all.
    /// Read so, a long text is never held whole: only the pieces from where it differs from earlier to
    /// where it is the same again are copied.
    static TSharedText Capture(int count, qsizetype size, const std::function<QString(int)>& piece,
                               const TSharedText& earlier);

    /// This text with removed characters from from on replaced by added (from and removed within the
    /// text): it shares all but added with this one, and short pieces beside the place join added, so that
    /// a run of typing at one place stays a piece or two.
    TSharedText Spliced(qsizetype from, qsizetype removed, const QString& added) const;
    /// Whether the characters from at on are text (at and the end of text within this text).
    bool Holds(qsizetype at, QStringView text) const;

    bool IsNull() const { return m_null; }
    qsizetype Size() const { return m_size; }
    /// The whole text in one string; a null string for a null text.
    QString Text() const;

    /// One buffer held: where it lives (a shared buffer has one address) and its size in bytes.
    struct TBuffer
    {
        const void* Address = nullptr;
        std::size_t Bytes = 0;
    };
    /// The buffers the pieces hold, for measuring what a stack of texts holds.
    std::vector<TBuffer> Buffers() const;

private:
    /// Length characters of Buffer from Offset on.
    struct TPiece
    {
        QString Buffer;
        qsizetype Offset = 0;
        qsizetype Length = 0;
    };
    /// The common length of the start of text and of this text.
    qsizetype CommonHead(const QString& text) const;
    /// The common length of the end of text and of this text, looking at no more than limit characters.
    qsizetype CommonTail(const QString& text, qsizetype limit) const;
    /// How many characters of text are the same as this text's from at on.
    qsizetype SameFrom(qsizetype at, QStringView text) const;
    /// How many characters at the end of text are the same as this text's before end.
    qsizetype SameBefore(qsizetype end, QStringView text) const;
    /// Appends the pieces that hold this text from from to to.
    void AppendSlice(qsizetype from, qsizetype to, TSharedText& target) const;
    void Append(TPiece piece);

    std::vector<TPiece> m_pieces;
    qsizetype m_size = 0;
    bool m_null = true;
};
