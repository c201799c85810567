// SPDX-License-Identifier: MIT
#include "core/uSharedText.h"

#include "common/TestSupport.h"

#include <set>
#include <vector>

namespace {

/// The bytes of the buffers text holds that earlier does not.
std::size_t BytesOwnedBeside(const TSharedText& text, const TSharedText& earlier)
{
    std::set<const void*> shared;
    for (const TSharedText::TBuffer& buffer : earlier.Buffers()) {
        shared.insert(buffer.Address);
    }
    std::set<const void*> counted;
    std::size_t bytes = 0;
    for (const TSharedText::TBuffer& buffer : text.Buffers()) {
        if (!shared.contains(buffer.Address) && counted.insert(buffer.Address).second) {
            bytes += buffer.Bytes;
        }
    }
    return bytes;
}

} // namespace

TEST(TSharedText, ACaptureHoldsTheTextAndSharesWithTheEarlierOneAllButTheStretchChanged)
{
    const QString base = QStringLiteral("word, \"quoted\" {brace} ").repeated(20000); // 460,000 characters
    struct Case
    {
        const char* name;
        QString text;
        std::size_t mostBytesOwned; ///< of the buffers beside the earlier capture
    };
    const Case cases[] = {
        {"a letter typed in the middle", QString(base).insert(230001, u'x'), 64},
        {"a letter typed in a run of the same letters", QString(base).insert(230001, u'w'), 64},
        {"a stretch deleted", QString(base).remove(1000, 5000), 0},
        {"a stretch replaced", QString(base).replace(1000, 5, QStringLiteral("12345678")), 64},
        {"at the start", QStringLiteral("X") + base, 64},
        {"at the end", base + QStringLiteral("X"), 64},
        {"the same text", base, 0},
        {"all of it deleted", QStringLiteral(""), 0},
        {"shorter at the end", base.left(400000), 0},
        {"the start and the end changed",
         QStringLiteral("X") + base.mid(1, base.size() - 2) + QStringLiteral("Y"),
         std::size_t(base.size()) * 4},
    };
    const TSharedText earlier = TSharedText::Capture(base, TSharedText());
    ASSERT_EQ(earlier.Text(), base);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TSharedText captured = TSharedText::Capture(c.text, earlier);
        EXPECT_FALSE(captured.IsNull());
        EXPECT_EQ(captured.Size(), c.text.size());
        EXPECT_EQ(captured.Text(), c.text);
        EXPECT_LE(BytesOwnedBeside(captured, earlier), c.mostBytesOwned);
        // The earlier capture is untouched.
        EXPECT_EQ(earlier.Text(), base);
    }
}

TEST(TSharedText, AChainOfCapturesKeepsEveryTextAndTheirNullness)
{
    EXPECT_TRUE(TSharedText().IsNull());
    EXPECT_TRUE(TSharedText().Text().isNull());
    const TSharedText empty = TSharedText::Capture(QString(), TSharedText());
    EXPECT_FALSE(empty.IsNull()) << "an empty text captured is still a text";
    EXPECT_FALSE(empty.Text().isNull());
    EXPECT_TRUE(empty.Text().isEmpty());

    // Edits at the start, the middle and the end, each captured after the one before: every text stays as
    // it was captured, and together they hold one copy of the text and the stretches typed.
    QString text = QString(100000, u'a');
    std::vector<QString> texts{text};
    std::vector<TSharedText> captures{TSharedText::Capture(text, TSharedText())};
    const int places[] = {0, 50000, 100000, 3, 99990, 50001, 0, 77777};
    for (int at : places) {
        text.insert(std::min<qsizetype>(at, text.size()), QStringLiteral("bc"));
        texts.push_back(text);
        captures.push_back(TSharedText::Capture(text, captures.back()));
    }
    std::set<const void*> buffers;
    std::size_t bytes = 0;
    for (std::size_t i = 0; i < texts.size(); ++i) {
        EXPECT_EQ(captures[i].Text(), texts[i]) << "capture " << i;
        for (const TSharedText::TBuffer& buffer : captures[i].Buffers()) {
            if (buffers.insert(buffer.Address).second) {
                bytes += buffer.Bytes;
            }
        }
    }
    EXPECT_LT(bytes, std::size_t(100000) * 2 + 2048);
}

// Read piece by piece, as the editor's blocks give it, a text is captured as it is in one string.
TEST(TSharedText, ATextReadInPiecesIsCapturedAsInOneString)
{
    const QString base = QStringLiteral("0123456789abcdef").repeated(500); // 8,000 characters
    const TSharedText earlier = TSharedText::Capture(base, TSharedText());
    struct Case
    {
        const char* name;
        QString text;
    };
    const Case cases[] = {
        {"a letter typed in the middle of a piece", QString(base).insert(1234, u'x')},
        {"a letter typed at the border of two pieces", QString(base).insert(3000, u'x')},
        {"a stretch over many pieces deleted", QString(base).remove(100, 5000)},
        {"the same text", base},
        {"at the start", QStringLiteral("X") + base},
        {"at the end", base + QStringLiteral("X")},
        {"shorter at the end", base.left(7000)},
        {"all of it deleted", QString()},
        {"a repeated stretch doubled", QString(base).insert(16, base.left(16))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const qsizetype pieceLength : {1, 7, 1000, 3000, 100000}) {
            SCOPED_TRACE(pieceLength);
            const int count = int((c.text.size() + pieceLength - 1) / pieceLength);
            const TSharedText captured = TSharedText::Capture(
                count, c.text.size(), [&](int i) { return c.text.mid(i * pieceLength, pieceLength); },
                earlier);
            EXPECT_FALSE(captured.IsNull());
            EXPECT_EQ(captured.Size(), c.text.size());
            EXPECT_TRUE(captured.Text() == c.text) << "a text of " << captured.Text().size() << " characters";
            EXPECT_LE(BytesOwnedBeside(captured, earlier),
                      std::size_t(std::abs(c.text.size() - base.size())) * 2 + 64);
        }
    }
}

// A text kept in step with an editor, edit by edit: every splice holds the text the same edits make of a
// plain string, and a long run of typing at one place, or a few places, stays a few pieces.
TEST(TSharedText, ASplicedTextHoldsEachEditAndARunOfTypingStaysAFewPieces)
{
    const QString base = QStringLiteral("word, \"quoted\" {brace} ").repeated(4000); // 92,000 characters
    struct Case
    {
        const char* name;
        std::vector<int> places; ///< where the typing goes, in turn
        int keys;
        bool backspaces; ///< every third key deletes the character before
    };
    const Case cases[] = {
        {"typing at one place", {50000}, 3000, false},
        {"typing and Backspace at one place", {50000}, 3000, true},
        {"typing at the start and at the end", {0, -1}, 2000, false},
        {"typing at three places in turn", {10, 40000, 91000}, 3000, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QString plain = base;
        TSharedText spliced = TSharedText::Capture(base, TSharedText());
        std::vector<qsizetype> places;
        for (int place : c.places) {
            places.push_back(place < 0 ? plain.size() : place);
        }
        for (int key = 0; key < c.keys; ++key) {
            qsizetype& at = places[std::size_t(key) % places.size()];
            if (c.backspaces && key % 3 == 2 && at > 0) {
                plain.remove(at - 1, 1);
                spliced = spliced.Spliced(at - 1, 1, QString());
                --at;
            } else {
                const QString typed(QChar(u'a' + key % 26));
                plain.insert(at, typed);
                spliced = spliced.Spliced(at, 0, typed);
                ++at;
            }
            // The places after the one typed at move with the text.
            for (qsizetype& other : places) {
                if (&other != &at && other > at) {
                    other += (c.backspaces && key % 3 == 2) ? -1 : 1;
                }
            }
        }
        EXPECT_EQ(spliced.Size(), plain.size());
        EXPECT_TRUE(spliced.Text() == plain);
        EXPECT_LE(spliced.Buffers().size(), 2 * places.size() + 2 + std::size_t(c.keys) / 200);
    }
    // A replacement, a deletion to the end and one from the start, each against the same edit of a string.
    const TSharedText text = TSharedText::Capture(base, TSharedText());
    EXPECT_TRUE(text.Spliced(100, 5, QStringLiteral("12345678")).Text() ==
                QString(base).replace(100, 5, QStringLiteral("12345678")));
    EXPECT_TRUE(text.Spliced(90000, 2000, QString()).Text() == base.left(90000));
    EXPECT_TRUE(text.Spliced(0, 300, QStringLiteral("X")).Text() == u'X' + base.mid(300));
    EXPECT_TRUE(text.Holds(23, QStringLiteral("word, ")));
    EXPECT_FALSE(text.Holds(23, QStringLiteral("word; ")));
    EXPECT_FALSE(text.Holds(base.size() - 2, QStringLiteral("abc")));
}
