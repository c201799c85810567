// SPDX-License-Identifier: MIT
#include "core/ui/uSourceEditor.h"

#include <QAbstractTextDocumentLayout>
#include <QClipboard>
#include <QDropEvent>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QPainter>
#include <QPrinter>
#include <QScopeGuard>
#include <QTextBlock>
#include <QTextBoundaryFinder>
#include <QTextCursor>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <limits>
#include <memory>
#include <utility>
#include <vector>

namespace {

/// The length beyond which a line is held cut (LongLineLength but in the tests of the seams).
int CutLengthNow = LongLineLength;

/// The length of the pieces a long line is cut into: short, so that a key lays out little and the layouts
/// of the pieces shown stay small (a piece of 150,000 characters holds about 10 MB of layout), with a quarter
/// of the cut length at least left for typing before a piece must be cut again.
int PieceLength()
{
    return std::min(CutLengthNow - CutLengthNow / 4, 3072);
}

/// How far around the caret the shadow editor first holds the text, and the widest window it grows to
/// before it holds the whole lines: the last window reaches a little past 128K characters on either side,
/// so that a word of 128K letters is seen whole with the blanks after it; a key whose effect reaches
/// farther still is played on the whole lines.
constexpr int FirstReach = 256;
constexpr int LastReach = 1 << 17;
constexpr int LastReachMargin = 4096;

/// Whether the character ends a block when the text goes into a document (QTextCursor::insertText).
bool EndsBlock(QChar ch)
{
    const char16_t code = ch.unicode();
    return code == u'\n' || code == u'\r' || code == QChar::ParagraphSeparator || code == 0xfdd0 ||
           code == 0xfdd1;
}

char32_t CodePointAt(QStringView text, qsizetype at)
{
    const QChar ch = text.at(at);
    if (ch.isHighSurrogate() && at + 1 < text.size() && text.at(at + 1).isLowSurrogate()) {
        return QChar::surrogateToUcs4(ch, text.at(at + 1));
    }
    return ch.unicode();
}

/// Whether the character at at may belong to the grapheme cluster of the one before it, or needs the
/// characters before it to be judged (regional indicators pair by their count): no safe place to start
/// or end a stretch of text that is judged on its own.
bool Leans(QStringView text, qsizetype at)
{
    if (at <= 0 || at >= text.size()) {
        return false;
    }
    if (text.at(at).isLowSurrogate() || text.at(at - 1).unicode() == 0x200d) {
        return true;
    }
    const char32_t code = CodePointAt(text, at);
    return QChar::isMark(code) || code == 0x200d || code == 0x200c || (code >= 0xfe00 && code <= 0xfe0f) ||
           (code >= 0xe0000 && code <= 0xe0fff) || (code >= 0x1f1e6 && code <= 0x1f1ff) ||
           (code >= 0x1f3fb && code <= 0x1f3ff) || (code >= 0x1160 && code <= 0x11ff) ||
           (code >= 0xd7b0 && code <= 0xd7ff);
}

/// The stretch of text around at that can be judged on its own: from a character that leans on none
/// before it to one that leans on none before it.
std::pair<qsizetype, qsizetype> StretchAround(QStringView text, qsizetype at, qsizetype reach)
{
    qsizetype start = std::max<qsizetype>(0, at - reach);
    while (start > 0 && Leans(text, start)) {
        --start;
    }
    qsizetype end = std::min(text.size(), at + reach);
    while (end < text.size() && Leans(text, end)) {
        ++end;
    }
    return {start, end};
}

/// The grapheme cluster boundary nearest before or at at and after floor (itself a boundary); the first
/// one after at when there is none; text.size() when there is none either. The text judged starts at floor
/// at the earliest and runs a bounded way past at, so that cutting a line that is one run of characters
/// leaning on each other (regional indicators) costs the same per cut however long the run.
qsizetype ClusterBoundaryNear(QStringView text, qsizetype at, qsizetype floor)
{
    qsizetype start = std::max<qsizetype>(floor, at - 64);
    while (start > floor && Leans(text, start)) {
        --start;
    }
    qsizetype end = std::min(text.size(), at + 64);
    const qsizetype farthest = std::min(text.size(), at + 64 + 1024);
    while (end < farthest && Leans(text, end)) {
        ++end;
    }
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text.mid(start, end - start).toString());
    finder.setPosition(at - start);
    if (finder.isAtBoundary()) {
        return at;
    }
    const qsizetype before = finder.toPreviousBoundary();
    if (before >= 0 && start + before > floor) {
        return start + before;
    }
    finder.setPosition(at - start);
    const qsizetype after = finder.toNextBoundary();
    // The end of the text judged is no boundary when the cluster runs on past it: no cut there.
    if (after < 0 || (start + after == end && end < text.size() && Leans(text, end))) {
        return text.size();
    }
    return start + after;
}

/// The offsets in a line at which it is cut, ascending; none for a short line. A cut never parts a
/// grapheme cluster.
std::vector<qsizetype> CutOffsets(QStringView line)
{
    std::vector<qsizetype> offsets;
    if (line.size() <= CutLengthNow) {
        return offsets;
    }
    const qsizetype pieceLength = PieceLength();
    qsizetype previous = 0;
    for (qsizetype at = pieceLength; at < line.size(); at += pieceLength) {
        const qsizetype cut = ClusterBoundaryNear(line, at, previous);
        if (cut > previous && cut < line.size()) {
            offsets.push_back(cut);
            previous = cut;
        }
    }
    return offsets;
}

/// text, one character per document position from from on, without the characters at the cuts.
QString WithoutCuts(const QString& text, int from, const std::vector<int>& cuts)
{
    if (cuts.empty()) {
        return text;
    }
    // In one pass: a line of megabytes has thousands of cuts.
    QString joined;
    joined.reserve(text.size());
    qsizetype copied = 0;
    for (int cut : cuts) {
        joined.append(QStringView(text).mid(copied, cut - from - copied));
        copied = cut - from + 1;
    }
    joined.append(QStringView(text).mid(copied));
    return joined;
}

/// text as it goes into the document, cut as SetText cuts it: each line end one block separator (U+2029;
/// CR LF as one), and one more block separator at each cut of a long line, whose offsets in the result go
/// to cuts.
QString CutForInsertion(const QString& text, std::vector<int>& cuts)
{
    QString pieces;
    pieces.reserve(text.size() + text.size() / PieceLength() + 1);
    const QChar* data = text.constData();
    const qsizetype size = text.size();
    qsizetype lineStart = 0;
    for (qsizetype at = 0; at <= size; ++at) {
        if (at < size && !EndsBlock(data[at])) {
            continue;
        }
        const QStringView line = QStringView(text).mid(lineStart, at - lineStart);
        qsizetype copied = 0;
        for (qsizetype offset : CutOffsets(line)) {
            pieces.append(line.mid(copied, offset - copied));
            cuts.push_back(int(pieces.size()));
            pieces.append(QChar::ParagraphSeparator);
            copied = offset;
        }
        pieces.append(line.mid(copied));
        if (at < size) {
            pieces.append(QChar::ParagraphSeparator);
            if (data[at] == u'\r' && at + 1 < size && data[at + 1] == u'\n') {
                ++at;
            }
        }
        lineStart = at + 1;
    }
    return pieces;
}

/// Whether a paste or drop of source brings plain text long enough to hold a line to be cut: such a text is
/// put in cut, as SetText puts it in, never laid out whole.
bool IsLongPlainText(const QMimeData* source)
{
    return source && source->hasText() && !source->hasFormat(QStringLiteral("text/markdown")) &&
           source->text().size() > CutLengthNow;
}

/// Whether source brings no format at all, and so nothing to put in: Qt's own insertion reads the first
/// format without looking whether there is one. Such data is what an X11 clipboard or selection that nobody
/// holds (a new session, a clipboard just cleared, the program that copied gone) gives to a paste, by key,
/// menu, tool bar or middle button alike.
bool HoldsNoFormat(const QMimeData* source)
{
    return source == nullptr || source->formats().isEmpty();
}

bool IsLineKey(QKeyEvent* event, bool& toEnd, bool& select)
{
    if (event == QKeySequence::MoveToStartOfLine || event == QKeySequence::SelectStartOfLine) {
        toEnd = false;
        select = event == QKeySequence::SelectStartOfLine;
        return true;
    }
    if (event == QKeySequence::MoveToEndOfLine || event == QKeySequence::SelectEndOfLine) {
        toEnd = true;
        select = event == QKeySequence::SelectEndOfLine;
        return true;
    }
    return false;
}

/// Keys that move through the text as it is laid out on screen: the wrapped pieces have rows of their
/// own, which an uncut text would not, so these act on the pieces as shown.
bool IsScreenKey(QKeyEvent* event)
{
    return event == QKeySequence::MoveToNextLine || event == QKeySequence::MoveToPreviousLine ||
           event == QKeySequence::SelectNextLine || event == QKeySequence::SelectPreviousLine ||
           event == QKeySequence::MoveToNextPage || event == QKeySequence::MoveToPreviousPage ||
           event == QKeySequence::SelectNextPage || event == QKeySequence::SelectPreviousPage ||
           event == QKeySequence::MoveToStartOfDocument || event == QKeySequence::MoveToEndOfDocument ||
           event == QKeySequence::SelectStartOfDocument || event == QKeySequence::SelectEndOfDocument ||
           event == QKeySequence::SelectAll;
}

} // namespace

/// The hidden, uncut editor on which the keys, pastes and drops are played while a line is held cut: a
/// plain editor, so that each acts exactly as on the text never cut.
class TSourceShadow : public QPlainTextEdit
{
public:
    TSourceShadow()
    {
        setLineWrapMode(QPlainTextEdit::NoWrap);
        setUndoRedoEnabled(false);
        connect(this, &QPlainTextEdit::textChanged, this, [this]() { ++Changes; });
    }
    void Key(QKeyEvent* event) { keyPressEvent(event); }
    void InputMethod(QInputMethodEvent* event) { inputMethodEvent(event); }
    void Insert(const QMimeData* source) { insertFromMimeData(source); }

    int Changes = 0;

protected:
    // A paste key played here reaches the clipboard itself, past the shown editor's own check.
    void insertFromMimeData(const QMimeData* source) override
    {
        if (!HoldsNoFormat(source)) {
            QPlainTextEdit::insertFromMimeData(source);
        }
    }
};

/// The left margin that marks each piece continuing a line.
class TCutMargin : public QWidget
{
public:
    explicit TCutMargin(TSourceEditor* editor) : QWidget(editor), m_editor(editor) {}

protected:
    void paintEvent(QPaintEvent* event) override { m_editor->PaintMargin(this, event->rect()); }

private:
    TSourceEditor* m_editor;
};

bool IsClusterBoundary(QStringView text, qsizetype at)
{
    if (at <= 0 || at >= text.size()) {
        return true;
    }
    const auto [start, end] = StretchAround(text, at, 32);
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text.mid(start, end - start).toString());
    finder.setPosition(at - start);
    return finder.isAtBoundary();
}

TSourceEditor::TSourceEditor(QWidget* parent)
    : QPlainTextEdit(parent), m_shadow(std::make_unique<TSourceShadow>()), m_margin(new TCutMargin(this))
{
    // Undo belongs to the workbench's own history.
    setUndoRedoEnabled(false);
    m_margin->hide();
    connect(this, &QPlainTextEdit::updateRequest, m_margin, [this](const QRect& rect, int dy) {
        if (dy != 0) {
            m_margin->scroll(0, dy);
        } else {
            m_margin->update(0, rect.y(), m_margin->width(), rect.height());
        }
    });
    // The editor's own changes keep the cuts themselves. A change made past it (setPlainText, a drag out
    // of the editor taking its text away) moves the cuts after it and takes those inside what it
    // replaced; it is cut again once the document has finished announcing it.
    connect(document(), &QTextDocument::contentsChange, this, [this](int from, int removed, int added) {
        if (m_cutting || m_writing) {
            return;
        }
        const auto first = std::lower_bound(m_cuts.begin(), m_cuts.end(), from);
        const auto last = std::lower_bound(first, m_cuts.end(), from + removed);
        const int cutsBefore = int(first - m_cuts.begin());
        const int cutsRemoved = int(last - first);
        for (auto cut = last; cut != m_cuts.end(); ++cut) {
            *cut += added - removed;
        }
        // A block told as changed in place (a composition taken off the piece by a click, the text
        // itself as it was) keeps the cut at its end: the separator there is still the cut, no line break.
        const auto kept = std::remove_if(first, last, [&](int cut) {
            return removed != added || document()->characterAt(cut) != QChar::ParagraphSeparator;
        });
        const int cutsKept = int(kept - first);
        m_cuts.erase(kept, last);
        if (!m_replacing) {
            // The document counts the separator after its last block in a change that reaches it, which
            // is no character of the text.
            const int past = std::max(0, from + added - (document()->characterCount() - 1));
            TellChange({from - cutsBefore, std::max(0, removed - cutsRemoved - past),
                        std::max(0, added - cutsKept - past)});
        }
        if (m_changedFrom < 0) {
            m_changedFrom = from;
            m_changedTo = from + added;
        } else {
            if (m_changedTo > from) {
                m_changedTo = std::max(from, m_changedTo + added - removed);
            }
            m_changedFrom = std::min(m_changedFrom, from);
            m_changedTo = std::max(m_changedTo, from + added);
        }
        if (!m_cutQueued) {
            m_cutQueued = true;
            QMetaObject::invokeMethod(
                this,
                [this]() {
                    m_cutQueued = false;
                    CutChangedLines();
                },
                Qt::QueuedConnection);
        }
    });
}

TSourceEditor::~TSourceEditor() = default;

int TSourceEditor::CutLength()
{
    return CutLengthNow;
}

void TSourceEditor::SetCutLength(int length)
{
    CutLengthNow = length;
}

void TSourceEditor::SetTextFont(const QFont& font)
{
    QFont unshaped = font;
    unshaped.setStyleStrategy(QFont::PreferNoShaping);
    setFont(unshaped);
    m_shadow->setFont(unshaped);
    UpdateTabStops();
}

void TSourceEditor::UpdateTabStops()
{
    // A TAB reaches the next stop of eight blanks, and never less than a blank away: with stops a whole
    // number of blanks apart, the text before a TAB always ends a blank or more before the next stop.
    const qreal blank = QFontMetricsF(font()).horizontalAdvance(u' ');
    setTabStopDistance(8 * blank);
    m_shadow->setTabStopDistance(8 * blank);
}

bool TSourceEditor::IsContinuation(const QTextBlock& block) const
{
    return block.isValid() && std::binary_search(m_cuts.begin(), m_cuts.end(), block.position() - 1);
}

std::vector<int> TSourceEditor::CutsBetween(int from, int to) const
{
    return {std::lower_bound(m_cuts.begin(), m_cuts.end(), from),
            std::lower_bound(m_cuts.begin(), m_cuts.end(), to)};
}

void TSourceEditor::SetChangeListener(TChangeListener listener)
{
    m_listener = std::move(listener);
}

QString TSourceEditor::PlainTextBetween(int from, int to) const
{
    QString text = TextBetween(from, to);
    text.replace(QChar::ParagraphSeparator, u'\n');
    text.replace(QChar::LineSeparator, u'\n');
    return text;
}

void TSourceEditor::BeginChange()
{
    ++m_changeDepth;
}

void TSourceEditor::EndChange()
{
    if (--m_changeDepth > 0) {
        return;
    }
    if (m_pendingChange) {
        const TPendingChange change = *m_pendingChange;
        m_pendingChange.reset();
        const int added = change.NewEnd - change.From;
        if (m_listener) {
            m_listener({change.From, added - change.Delta, added}, !signalsBlocked());
        }
    }
    const int held = std::exchange(m_heldTextChanges, 0);
    for (int i = 0; i < held; ++i) {
        emit textChanged();
    }
}

void TSourceEditor::TellChange(const TTextChange& change)
{
    if (m_changeDepth == 0) {
        if (m_listener) {
            m_listener(change, !signalsBlocked());
        }
        return;
    }
    // The change joined to those before it: the span now holding what they and it changed.
    const int delta = change.Added - change.Removed;
    if (!m_pendingChange) {
        m_pendingChange = TPendingChange{change.From, change.From + change.Added, delta};
        return;
    }
    TPendingChange& pending = *m_pendingChange;
    if (pending.NewEnd > change.From) {
        pending.NewEnd = std::max(change.From, pending.NewEnd + delta);
    }
    pending.From = std::min(pending.From, change.From);
    pending.NewEnd = std::max(pending.NewEnd, change.From + change.Added);
    pending.Delta += delta;
}

void TSourceEditor::SetText(const QString& text)
{
    PutText(text, TextLength());
}

void TSourceEditor::PutText(const QString& text, int oldLength)
{
    // The text is cut before it goes in, so that no long line is ever laid out whole; the blocks are
    // counted the way the document will split them.
    std::vector<qsizetype> cutAt;
    std::vector<int> continuations;
    const QChar* data = text.constData();
    const qsizetype size = text.size();
    int blockNumber = 0;
    qsizetype lineStart = 0;
    for (qsizetype at = 0; at <= size; ++at) {
        if (at < size && !EndsBlock(data[at])) {
            continue;
        }
        for (qsizetype offset : CutOffsets(QStringView(text).mid(lineStart, at - lineStart))) {
            cutAt.push_back(lineStart + offset);
            continuations.push_back(++blockNumber);
        }
        if (at + 1 < size && data[at] == u'\r' && data[at + 1] == u'\n') {
            ++at;
        }
        ++blockNumber;
        lineStart = at + 1;
    }
    // The wrap is set before the text goes in: a long line is laid out once, wrapped.
    const bool cut = !cutAt.empty();
    const auto mode = cut ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap;
    if (lineWrapMode() != mode) {
        setLineWrapMode(mode);
    }
    // Told below, once the cuts are known: the document's report counts them as characters.
    m_replacing = true;
    if (!cut) {
        setPlainText(text);
    } else {
        QString pieces;
        pieces.reserve(size + qsizetype(cutAt.size()));
        qsizetype copied = 0;
        for (qsizetype at : cutAt) {
            pieces.append(QStringView(text).mid(copied, at - copied));
            pieces.append(u'\n');
            copied = at;
        }
        pieces.append(QStringView(text).mid(copied));
        setPlainText(pieces);
    }
    m_replacing = false;
    // The change emptied the cuts; the separators put in for them are the new ones.
    for (int number : continuations) {
        m_cuts.push_back(document()->findBlockByNumber(number).position() - 1);
    }
    m_changedFrom = -1;
    m_changedTo = -1;
    UpdateWrap();
    TellChange({0, oldLength, TextLength()});
}

void TSourceEditor::CutChangedLines()
{
    if (m_changedFrom < 0) {
        return;
    }
    const int last = document()->characterCount() - 1;
    const int from = std::min(m_changedFrom, last);
    const int to = std::min(m_changedTo, last);
    m_changedFrom = -1;
    m_changedTo = -1;
    Recut(from, to);
}

void TSourceEditor::Recut(int from, int to)
{
    QTextDocument* document = this->document();
    // No edit of the user's: neither textChanged nor a change of the text as read.
    const QSignalBlocker quiet(this);
    m_cutting = true;
    QTextCursor cursor(document);
    const auto removeCut = [&](int cut) {
        cursor.setPosition(cut);
        cursor.setPosition(cut + 1, QTextCursor::KeepAnchor);
        cursor.removeSelectedText();
        auto at = std::lower_bound(m_cuts.begin(), m_cuts.end(), cut);
        for (auto later = m_cuts.erase(at); later != m_cuts.end(); ++later) {
            --*later;
        }
    };
    // The cuts at the edges of the change, inside it and in the run of characters after it that lean on
    // the ones before them (a run of regional indicators pairs anew to its end): one that leaves an empty
    // piece or parts a grapheme cluster goes (the pieces it joined are cut again below). Each is judged
    // in the text as typed from a character that leans on none before it. From the end back, so that the
    // positions found stay where they were.
    const QTextBlock first = document->findBlock(from);
    const QTextBlock last = document->findBlock(to);
    const int textFrom = TextPosition(first.position());
    const int textTo = TextPosition(last.position() + last.length() - 1);
    const int judgedFrom = LeanFreeBefore(std::max(0, textFrom - 1));
    const int judgedTo = LeanFreeAfter(TextPosition(last.position() + last.length() - 1));
    const int length = TextLength();
    QTextBoundaryFinder clusters(QTextBoundaryFinder::Grapheme,
                                 TextBetween(judgedFrom, std::min(length, judgedTo + 1)));
    const auto firstCut = std::lower_bound(m_cuts.begin(), m_cuts.end(), first.position() - 1);
    const auto lastCut = std::lower_bound(firstCut, m_cuts.end(), DocumentPosition(judgedTo, true) + 1);
    std::vector<int> mended;
    for (auto cut = firstCut; cut != lastCut; ++cut) {
        const QTextBlock before = document->findBlock(*cut);
        bool mend = before.length() == 1 || before.next().length() == 1;
        if (!mend) {
            clusters.setPosition(*cut - int(cut - m_cuts.begin()) - judgedFrom);
            mend = !clusters.isAtBoundary();
        }
        if (mend) {
            mended.push_back(*cut);
        }
    }
    for (auto cut = mended.rbegin(); cut != mended.rend(); ++cut) {
        removeCut(*cut);
    }
    // The long blocks of the change and of the run after it, from the end back.
    const int end = DocumentPosition(judgedTo, false);
    std::vector<int> longBlocks;
    for (QTextBlock block = document->findBlock(std::min(DocumentPosition(textFrom, true), end));
         block.isValid() && block.position() <= end; block = block.next()) {
        if (block.length() - 1 > CutLengthNow) {
            longBlocks.push_back(block.position());
        }
    }
    for (auto start = longBlocks.rbegin(); start != longBlocks.rend(); ++start) {
        const std::vector<qsizetype> offsets = CutOffsets(document->findBlock(*start).text());
        for (auto offset = offsets.rbegin(); offset != offsets.rend(); ++offset) {
            const int at = *start + int(*offset);
            cursor.setPosition(at);
            cursor.insertBlock();
            auto later = std::lower_bound(m_cuts.begin(), m_cuts.end(), at);
            for (auto cut = later; cut != m_cuts.end(); ++cut) {
                ++*cut;
            }
            m_cuts.insert(later, at);
        }
    }
    // A line the change brought down to the cut length or below is held whole again, as it would be had it
    // been typed so.
    for (const int at : {textTo, textFrom}) {
        const int lineStart = ParagraphStart(at);
        if (ParagraphEnd(at) - lineStart > CutLengthNow) {
            continue;
        }
        const std::vector<int> inside =
            CutsBetween(DocumentPosition(lineStart, false), DocumentPosition(ParagraphEnd(at), false));
        if (inside.empty()) {
            continue;
        }
        // Qt lays a long block out again after every removal, and wrapped at the widget's width a line
        // with few break opportunities takes seconds each time: the line is joined in one edit, and where
        // it was the last line held cut it is laid out unwrapped, as a line held whole always is.
        if (inside.size() == m_cuts.size()) {
            setLineWrapMode(QPlainTextEdit::NoWrap);
        }
        cursor.beginEditBlock();
        for (auto cut = inside.rbegin(); cut != inside.rend(); ++cut) {
            removeCut(*cut);
        }
        cursor.endEditBlock();
    }
    m_cutting = false;
    UpdateWrap();
}

int TSourceEditor::LeanFreeBefore(int at) const
{
    // The text looked at grows only while every character in it leans.
    for (int look = 64;; look *= 8) {
        if (at <= 0) {
            return 0;
        }
        const int base = std::max(0, at - look);
        // Two characters past at: a character from beyond the basic plane needs both halves to be judged.
        const QString around = TextBetween(base, std::min(TextLength(), at + 2));
        qsizetype offset = at - base;
        while (offset > 0 && Leans(around, offset)) {
            --offset;
        }
        if (offset > 0 || base == 0) {
            return base + int(offset);
        }
    }
}

int TSourceEditor::LeanFreeAfter(int at) const
{
    const int length = TextLength();
    for (int look = 64;; look *= 8) {
        if (at >= length) {
            return length;
        }
        const int base = std::max(0, at - 1);
        const QString around = TextBetween(base, std::min(length, at + look));
        qsizetype offset = at - base;
        while (offset < around.size() && Leans(around, offset)) {
            ++offset;
        }
        if (offset < around.size() || base + around.size() >= length) {
            return base + int(offset);
        }
    }
}

void TSourceEditor::UpdateWrap()
{
    const bool cut = !m_cuts.empty();
    const auto mode = cut ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap;
    if (lineWrapMode() != mode) {
        setLineWrapMode(mode);
    }
    // A column of its own, wide enough that the mark reads as one at a glance.
    const int width =
        cut ? fontMetrics().horizontalAdvance(QChar(0x21aa)) + fontMetrics().averageCharWidth() : 0;
    if (viewportMargins().left() != width) {
        setViewportMargins(width, 0, 0, 0);
        m_margin->setVisible(cut);
        const QRect area = contentsRect();
        m_margin->setGeometry(area.left(), area.top(), width, area.height());
    }
    if (cut) {
        m_margin->update();
    }
}

void TSourceEditor::resizeEvent(QResizeEvent* event)
{
    QPlainTextEdit::resizeEvent(event);
    const QRect area = contentsRect();
    m_margin->setGeometry(area.left(), area.top(), viewportMargins().left(), area.height());
}

void TSourceEditor::PaintMargin(QWidget* margin, const QRect& rect)
{
    QPainter painter(margin);
    painter.fillRect(rect, palette().window());
    painter.setPen(palette().color(QPalette::Text));
    painter.setFont(font());
    const int height = fontMetrics().height();
    for (QTextBlock block = firstVisibleBlock(); block.isValid(); block = block.next()) {
        const QRectF shape = blockBoundingGeometry(block).translated(contentOffset());
        if (shape.top() > rect.bottom()) {
            break;
        }
        if (IsContinuation(block) && shape.bottom() >= rect.top()) {
            painter.drawText(QRectF(0, shape.top(), margin->width(), height), Qt::AlignCenter,
                             QString(QChar(0x21aa)));
        }
    }
}

int TSourceEditor::TextLength() const
{
    return document()->characterCount() - 1 - int(m_cuts.size());
}

int TSourceEditor::DocumentPosition(int textPosition, bool afterCut) const
{
    // The cuts before the position, as typed: the k-th cut (from 0) stands at text position cut - k.
    std::size_t low = 0;
    std::size_t high = m_cuts.size();
    while (low < high) {
        const std::size_t middle = (low + high) / 2;
        if (m_cuts[middle] - int(middle) < textPosition) {
            low = middle + 1;
        } else {
            high = middle;
        }
    }
    int position = textPosition + int(low);
    while (afterCut && low < m_cuts.size() && m_cuts[low] == position) {
        ++position;
        ++low;
    }
    return position;
}

int TSourceEditor::TextPosition(int documentPosition) const
{
    return documentPosition - int(CutsBetween(0, documentPosition).size());
}

QTextCursor TSourceEditor::CursorAt(int textPosition) const
{
    QTextCursor cursor(document());
    cursor.setPosition(
        std::clamp(DocumentPosition(textPosition, false), 0, document()->characterCount() - 1));
    return cursor;
}

QString TSourceEditor::TextBetween(int from, int to) const
{
    const int start = DocumentPosition(from, true);
    const int end = DocumentPosition(to, false);
    if (end <= start) {
        return {};
    }
    QTextCursor cursor(document());
    cursor.setPosition(start);
    cursor.setPosition(end, QTextCursor::KeepAnchor);
    return WithoutCuts(cursor.selectedText(), start, CutsBetween(start, end));
}

int TSourceEditor::LineStart(int textPosition) const
{
    QTextBlock block = document()->findBlock(DocumentPosition(textPosition, false));
    int offset = TextPosition(DocumentPosition(textPosition, false)) - TextPosition(block.position());
    for (;;) {
        // Nothing before the start of a piece (lastIndexOf from -1 would search from its end).
        const qsizetype separator =
            offset > 0 ? block.text().lastIndexOf(QChar::LineSeparator, offset - 1) : qsizetype(-1);
        if (separator >= 0) {
            return TextPosition(block.position()) + int(separator) + 1;
        }
        if (!IsContinuation(block)) {
            return TextPosition(block.position());
        }
        block = block.previous();
        offset = block.length() - 1;
    }
}

int TSourceEditor::LineEnd(int textPosition) const
{
    QTextBlock block = document()->findBlock(DocumentPosition(textPosition, true));
    int offset = TextPosition(DocumentPosition(textPosition, true)) - TextPosition(block.position());
    for (;;) {
        const qsizetype separator = block.text().indexOf(QChar::LineSeparator, offset);
        if (separator >= 0) {
            return TextPosition(block.position()) + int(separator);
        }
        if (!IsContinuation(block.next())) {
            return TextPosition(block.position() + block.length() - 1);
        }
        block = block.next();
        offset = 0;
    }
}

int TSourceEditor::ParagraphStart(int textPosition) const
{
    QTextBlock block = document()->findBlock(DocumentPosition(textPosition, false));
    while (IsContinuation(block)) {
        block = block.previous();
    }
    return TextPosition(block.position());
}

int TSourceEditor::ParagraphEnd(int textPosition) const
{
    QTextBlock block = document()->findBlock(DocumentPosition(textPosition, true));
    while (IsContinuation(block.next())) {
        block = block.next();
    }
    return TextPosition(block.position() + block.length() - 1);
}

TSourceEditor::TCaret TSourceEditor::Caret() const
{
    const QTextCursor cursor = textCursor();
    return {TextPosition(cursor.anchor()), TextPosition(cursor.position())};
}

void TSourceEditor::SetCaret(const TCaret& caret)
{
    QTextCursor cursor(document());
    cursor.setPosition(DocumentPosition(caret.Anchor, true));
    cursor.setPosition(DocumentPosition(caret.Position, true), QTextCursor::KeepAnchor);
    setTextCursor(cursor);
}

void TSourceEditor::Replace(int from, int to, const QString& text)
{
    const int start = DocumentPosition(from, true);
    const int end = std::max(start, DocumentPosition(to, false));
    const int oldLength = TextLength();
    if (start == 0 && end == document()->characterCount() - 1 && text.size() > CutLengthNow) {
        // All of the text replaced by a long one: put in as SetText puts a text in, without taking the old
        // pieces apart one by one first.
        m_cuts.clear();
        PutText(text, oldLength);
        return;
    }
    // A text that may hold a long line goes in cut, as SetText puts it in: a line of a million characters
    // laid out whole, or cut piece by piece after it went in, takes many seconds.
    std::vector<int> newCuts;
    const QString pieces = text.size() > CutLengthNow ? CutForInsertion(text, newCuts) : text;
    if (!newCuts.empty() && lineWrapMode() != QPlainTextEdit::WidgetWidth) {
        setLineWrapMode(QPlainTextEdit::WidgetWidth); // before it goes in: the long line is laid out wrapped
    }
    m_writing = true;
    QTextCursor cursor(document());
    cursor.setPosition(start);
    cursor.setPosition(end, QTextCursor::KeepAnchor);
    const int before = document()->characterCount();
    if (pieces.isEmpty()) {
        cursor.removeSelectedText();
    } else {
        cursor.insertText(pieces);
    }
    const int added = document()->characterCount() - before + (end - start);
    const auto first = std::lower_bound(m_cuts.begin(), m_cuts.end(), start);
    const auto last = std::lower_bound(first, m_cuts.end(), end);
    for (auto cut = last; cut != m_cuts.end(); ++cut) {
        *cut += added - (end - start);
    }
    const auto place = m_cuts.erase(first, last);
    for (int& cut : newCuts) {
        cut += start;
    }
    m_cuts.insert(place, newCuts.begin(), newCuts.end());
    m_writing = false;
    if (newCuts.empty()) {
        Recut(start, start + added);
    } else {
        // The pieces put in are cut as SetText cuts them: only where they meet the text around them may a
        // piece be too long or empty, or a cut part a cluster. The far edge first, so that the near one
        // stays where it is.
        Recut(start + added, start + added);
        Recut(start, start);
    }
    TellChange({from, to - from, TextLength() - oldLength + (to - from)});
}

void TSourceEditor::InsertLongText(const QString& text)
{
    if (isReadOnly()) {
        return;
    }
    // What the plain editor does with a paste: the selection replaced, the caret after the text put in.
    const TCaret caret = Caret();
    TPlayed played;
    played.Changed = true;
    played.From = std::min(caret.Anchor, caret.Position);
    played.To = std::max(caret.Anchor, caret.Position);
    played.Text = text;
    const int inserted = int(text.size() - text.count(QStringLiteral("\r\n")));
    played.Caret = {played.From + inserted, played.From + inserted};
    played.TextChanges = 1;
    Apply(played);
}

template <typename Operation>
void TSourceEditor::PlayOnShadow(Operation operation, std::vector<int> extra, std::optional<TCaret> start)
{
    const TCaret caret = start ? *start : Caret();
    const int length = TextLength();
    extra.push_back(caret.Anchor);
    extra.push_back(caret.Position);
    std::sort(extra.begin(), extra.end());
    TSourceShadow& shadow = *m_shadow;
    shadow.setReadOnly(isReadOnly());
    shadow.setTabChangesFocus(tabChangesFocus());
    // A stretch may start or end only where a grapheme cluster must (see Leans).
    const auto safeStart = [this](int at) { return LeanFreeBefore(at); };
    const auto safeEnd = [this](int at) { return LeanFreeAfter(at); };
    for (int reach = FirstReach;; reach *= 8) {
        // Past the last window, an effect that still reaches farther (a key binding deleting to the end of
        // the line, a word longer than the window) is played on the whole lines of the positions.
        const bool lastTry = reach > LastReach;
        // The stretches of text the shadow holds: reach around each position, joined where they meet.
        std::vector<std::pair<int, int>> stretches;
        const int span = reach >= LastReach ? LastReach + LastReachMargin : reach;
        for (int at : extra) {
            const int from = safeStart(lastTry ? std::min(at - span, ParagraphStart(at)) : at - span);
            const int to = safeEnd(lastTry ? std::max(at + span, ParagraphEnd(at)) : at + span);
            if (!stretches.empty() && from <= stretches.back().second) {
                stretches.back().second = std::max(stretches.back().second, to);
            } else {
                stretches.emplace_back(from, to);
            }
        }
        QString window;
        std::vector<int> starts; // where each stretch begins in the window
        for (const auto& [from, to] : stretches) {
            starts.push_back(int(window.size()));
            window += TextBetween(from, to);
        }
        const auto toWindow = [&](int textPosition) {
            for (std::size_t i = 0; i < stretches.size(); ++i) {
                if (textPosition <= stretches[i].second) {
                    return starts[i] + std::max(0, textPosition - stretches[i].first);
                }
            }
            return int(window.size());
        };
        const auto toText = [&](int windowPosition) {
            for (std::size_t i = stretches.size(); i-- > 0;) {
                if (windowPosition >= starts[i]) {
                    return stretches[i].first + windowPosition - starts[i];
                }
            }
            return 0;
        };
        shadow.setPlainText(window);
        QTextCursor cursor(shadow.document());
        cursor.setPosition(toWindow(caret.Anchor));
        cursor.setPosition(toWindow(caret.Position), QTextCursor::KeepAnchor);
        shadow.setTextCursor(cursor);
        shadow.setOverwriteMode(overwriteMode());
        shadow.Changes = 0;
        // Where the operation's edits of the shadow's document ended: the text after the last one
        // (counted from the end of the document) stayed as it was.
        int keptAtEnd = std::numeric_limits<int>::max();
        const QMetaObject::Connection edits = connect(
            shadow.document(), &QTextDocument::contentsChange, this, [&](int position, int, int added) {
                keptAtEnd = std::min(keptAtEnd, shadow.document()->characterCount() - position - added);
            });
        operation(shadow, toWindow);
        disconnect(edits);
        const QString after = shadow.document()->toRawText();
        const QTextCursor moved = shadow.textCursor();
        // What changed: the part between the common head and tail. Over a repeating text (a run of one
        // letter) the common head could run on past the edit, across a join into the next stretch, and
        // the change would be placed there, the text between the stretches changing places with it: the
        // head stops where the shadow's document says its edit ended (it tells a block changed whole at
        // times, never less than what changed), and the tail is sought after it.
        const bool changed = window != after;
        const int editedTo =
            keptAtEnd == std::numeric_limits<int>::max()
                ? int(window.size())
                : int(window.size()) -
                      std::max(0, keptAtEnd - (shadow.document()->characterCount() - int(after.size())));
        const qsizetype shorter = std::min(window.size(), after.size());
        qsizetype head = 0;
        while (head < std::min(shorter, qsizetype(std::max(editedTo, 0))) &&
               window.at(head) == after.at(head)) {
            ++head;
        }
        qsizetype tail = 0;
        while (tail < shorter - head &&
               window.at(window.size() - 1 - tail) == after.at(after.size() - 1 - tail)) {
            ++tail;
        }
        // A change over a join of two stretches takes the text between them: only the selection may have
        // gone so (a far selection typed over or deleted), and the change is then the selection's whole
        // stretch, wherever a repeating text let the common head or tail run to. A change over any other
        // join is a guess the window cannot settle: it is held larger and played again.
        bool overJoin = false;
        if (changed) {
            const int selectionFrom = toWindow(std::min(caret.Anchor, caret.Position));
            const int selectionTo = toWindow(std::max(caret.Anchor, caret.Position));
            const auto crosses = [&](int join) { return head < join && join < window.size() - tail; };
            if (std::any_of(starts.begin() + 1, starts.end(), crosses)) {
                head = std::min(head, qsizetype(selectionFrom));
                tail = std::min(tail, window.size() - selectionTo);
                overJoin = std::any_of(starts.begin() + 1, starts.end(), [&](int join) {
                    return crosses(join) && (join < selectionFrom || join > selectionTo);
                });
            }
        }
        const int oldEnd = int(window.size() - tail);
        const int newEnd = int(after.size() - tail);
        // A window position after the change, as it was before it (inside the inserted text: -1).
        const auto before = [&](int position) {
            if (!changed || position <= head) {
                return position;
            }
            return position >= newEnd ? position - (newEnd - oldEnd) : -1;
        };
        // The effect reached an edge of a stretch that is not an end of the text: hold more and again.
        bool reached = overJoin && !lastTry;
        for (std::size_t i = 0; i < stretches.size() && !lastTry; ++i) {
            const int ends[2] = {
                stretches[i].first > 0 ? starts[i] : -1,
                stretches[i].second < length ? starts[i] + stretches[i].second - stretches[i].first : -1};
            for (int edge : ends) {
                reached = reached ||
                          (edge >= 0 && ((changed && (head == edge || oldEnd == edge)) ||
                                         before(moved.anchor()) == edge || before(moved.position()) == edge));
            }
        }
        if (reached) {
            continue;
        }
        TPlayed played;
        played.Changed = changed;
        played.From = toText(int(head));
        played.To = changed ? std::max(played.From, toText(oldEnd)) : played.From;
        played.Text = after.mid(head, newEnd - head);
        const int grown = int(played.Text.size()) - (played.To - played.From);
        const auto toNewText = [&](int position) {
            if (!changed || position <= head) {
                return toText(position);
            }
            if (position >= newEnd) {
                return toText(position - (newEnd - oldEnd)) + grown;
            }
            return played.From + position - int(head);
        };
        played.Caret = {toNewText(moved.anchor()), toNewText(moved.position())};
        played.TextChanges = shadow.Changes;
        setOverwriteMode(shadow.overwriteMode());
        Apply(played);
        return;
    }
}

void TSourceEditor::Apply(const TPlayed& played)
{
    BeginChange();
    if (!signalsBlocked()) {
        m_heldTextChanges += played.TextChanges;
    }
    if (played.Changed) {
        const QSignalBlocker quiet(this);
        Replace(played.From, played.To, played.Text);
    }
    SetCaret(played.Caret);
    EndChange();
    ensureCursorVisible();
    m_margin->update();
}

void TSourceEditor::keyPressEvent(QKeyEvent* event)
{
    if (m_cuts.empty() || IsScreenKey(event) || (event->key() == Qt::Key_Tab && tabChangesFocus())) {
        QPlainTextEdit::keyPressEvent(event);
        CutChangedLines();
        return;
    }
    if (event == QKeySequence::Copy) {
        copy();
        return;
    }
    if (event == QKeySequence::Cut) {
        cut();
        return;
    }
    if (event == QKeySequence::Paste && IsLongPlainText(QGuiApplication::clipboard()->mimeData())) {
        if (!isReadOnly()) {
            paste(); // cut as it goes in, never played on the shadow
        }
        return;
    }
    bool toEnd = false;
    bool select = false;
    if (IsLineKey(event, toEnd, select)) {
        // To the start or end of the line as typed, however many pieces away.
        TCaret caret = Caret();
        caret.Position = toEnd ? LineEnd(caret.Position) : LineStart(caret.Position);
        if (!select) {
            caret.Anchor = caret.Position;
        }
        SetCaret(caret);
        ensureCursorVisible();
        return;
    }
    bool accepted = true;
    const auto play = [&](TSourceShadow& shadow, const auto&) {
        const std::unique_ptr<QKeyEvent> copy(event->clone());
        copy->setAccepted(true);
        shadow.Key(copy.get());
        accepted = copy->isAccepted();
    };
    const bool wordSelect =
        event == QKeySequence::SelectNextWord || event == QKeySequence::SelectPreviousWord;
    const TCaret caret = Caret();
    if (caret.Anchor != caret.Position &&
        (wordSelect || event == QKeySequence::MoveToNextWord || event == QKeySequence::MoveToPreviousWord)) {
        // A word key moves the caret from where it is, the anchor staying or following. Played with the
        // caret alone: the shadow would hold the text at the far end of the selection joined to the text
        // at the caret, in one line, and the word would run on over the join.
        PlayOnShadow(play, {}, TCaret{caret.Position, caret.Position});
        if (wordSelect) {
            SetCaret({caret.Anchor, Caret().Position});
        }
    } else {
        PlayOnShadow(play);
    }
    event->setAccepted(accepted);
}

void TSourceEditor::inputMethodEvent(QInputMethodEvent* event)
{
    if (m_cuts.empty()) {
        QPlainTextEdit::inputMethodEvent(event);
        CutChangedLines();
        return;
    }
    if (isReadOnly()) {
        QPlainTextEdit::inputMethodEvent(event);
        return;
    }
    // As an uncut editor takes the event: the selection goes and the commit replaces what the input
    // method names (both played on the shadow); a Selection attribute then selects in the paragraph as
    // typed, where the input method saw it (inputMethodQuery); the composition is shown at the caret.
    const bool input = !event->commitString().isEmpty() || event->preeditString() != ShownPreedit() ||
                       event->replacementLength() > 0;
    bool played = false;
    if (input) {
        ClearPreedit();
        const TCaret caret = Caret();
        if (caret.Anchor != caret.Position || !event->commitString().isEmpty() ||
            event->replacementLength() > 0) {
            played = true;
            const int length = TextLength();
            const int at = std::min(caret.Anchor, caret.Position) + event->replacementStart();
            const int reach = std::max(std::abs(event->replacementStart()),
                                       std::abs(event->replacementStart() + event->replacementLength()));
            if (reach > FirstReach / 2) {
                CommitFar(event);
            } else {
                PlayOnShadow(
                    [&](TSourceShadow& shadow, const auto&) {
                        // A composition of its own, so that the shadow takes the event as input too.
                        QInputMethodEvent composing(QStringLiteral("\u2026"), {});
                        composing.setCommitString(event->commitString(), event->replacementStart(),
                                                  event->replacementLength());
                        shadow.InputMethod(&composing);
                    },
                    {std::clamp(at, 0, length), std::clamp(at + event->replacementLength(), 0, length)});
            }
        }
    }
    QList<QInputMethodEvent::Attribute> shown;
    for (const QInputMethodEvent::Attribute& attribute : event->attributes()) {
        if (attribute.type != QInputMethodEvent::Selection) {
            shown.push_back(attribute);
            continue;
        }
        // A position out of the text leaves that end where it is, as QTextCursor::setPosition does.
        const int length = TextLength();
        const int start = ParagraphStart(Caret().Position) + attribute.start;
        TCaret caret = Caret();
        if (start >= 0 && start <= length) {
            caret = {start, start};
        }
        if (start + attribute.length >= 0 && start + attribute.length <= length) {
            caret.Position = start + attribute.length;
        }
        SetCaret(caret);
        ensureCursorVisible();
    }
    // The composition and its formats, in the piece of the caret: the shown editor places them itself.
    // It would take a selection away as input: the caret alone goes to it, the anchor stays.
    const TCaret caret = Caret();
    const QString pieceHolds = textCursor().block().layout()->preeditAreaText();
    QInputMethodEvent composition(input ? event->preeditString() : pieceHolds, shown);
    if (input && caret.Anchor != caret.Position) {
        QTextCursor alone = textCursor();
        alone.clearSelection();
        const QSignalBlocker quiet(this);
        setTextCursor(alone);
    }
    // The layout tells the document its block changed: no change of the text, no cut goes. The event is
    // one edit, told once: by the shadow when it changed the text.
    m_writing = true;
    {
        const QSignalBlocker quiet(played ? this : nullptr);
        QPlainTextEdit::inputMethodEvent(&composition);
    }
    m_writing = false;
    if (input && caret.Anchor != caret.Position) {
        SetCaret(caret);
    }
    if (input && !event->preeditString().isEmpty()) {
        m_preedit = textCursor();
    }
    m_margin->update();
}

void TSourceEditor::CommitFar(const QInputMethodEvent* event)
{
    // What a plain editor does with the event's commit, worked out here rather than on the shadow: the
    // shadow holds the text around the caret and around the far end of the replacement, and counts the
    // replacement over the text between them, which it does not hold. The selection goes; the replacement
    // is counted from the caret, each end that would fall outside the text staying where it was (as
    // QTextCursor::setPosition leaves it); the commit takes its place and the caret follows it. One change.
    BeginChange();
    const auto told = qScopeGuard([this] { EndChange(); });
    TCaret caret = Caret();
    const int from = std::min(caret.Anchor, caret.Position);
    const int to = std::max(caret.Anchor, caret.Position);
    bool changed = from != to;
    if (changed) {
        TPlayed removal;
        removal.Changed = true;
        removal.From = from;
        removal.To = to;
        removal.Caret = {from, from};
        Apply(removal);
    }
    const int length = TextLength();
    int start = from + event->replacementStart();
    if (start < 0 || start > length) {
        start = from;
    }
    int end = start + event->replacementLength();
    if (end < 0 || end > length) {
        end = start;
    }
    TPlayed played;
    played.From = std::min(start, end);
    played.To = std::max(start, end);
    played.Text = event->commitString();
    played.Changed = played.From != played.To || !played.Text.isEmpty();
    // The caret follows the text put in when it stood in or after what was replaced.
    int position = from;
    if (position > played.To) {
        position += int(played.Text.size()) - (played.To - played.From);
    } else if (position >= played.From) {
        position = played.From + int(played.Text.size());
    }
    played.Caret = {position, position};
    played.TextChanges = changed || played.Changed ? 1 : 0;
    Apply(played);
}

QString TSourceEditor::ShownPreedit() const
{
    const QTextBlock here = textCursor().block();
    if (!here.layout()->preeditAreaText().isEmpty()) {
        return here.layout()->preeditAreaText();
    }
    if (m_preedit.isNull() || m_preedit.document() != document()) {
        return {};
    }
    const QTextBlock block = m_preedit.block();
    if (ParagraphStart(TextPosition(block.position())) != ParagraphStart(Caret().Position)) {
        return {};
    }
    return block.layout()->preeditAreaText();
}

void TSourceEditor::ClearPreedit()
{
    // The layout tells the document its block changed; in an edit block of its own, so that the change
    // is told at once (while the editor writes: no cut goes) rather than with the next edit.
    const QSignalBlocker quiet(this);
    m_writing = true;
    QTextCursor cursor(document());
    cursor.beginEditBlock();
    textCursor().block().layout()->setPreeditArea(-1, {});
    if (!m_preedit.isNull() && m_preedit.document() == document()) {
        m_preedit.block().layout()->setPreeditArea(-1, {});
    }
    cursor.endEditBlock();
    m_writing = false;
    m_preedit = {};
}

QVariant TSourceEditor::inputMethodQuery(Qt::InputMethodQuery query) const
{
    return inputMethodQuery(query, QVariant());
}

QVariant TSourceEditor::inputMethodQuery(Qt::InputMethodQuery query, QVariant argument) const
{
    if (m_cuts.empty()) {
        return QPlainTextEdit::inputMethodQuery(query, argument);
    }
    const TCaret caret = Caret();
    const int start = ParagraphStart(caret.Position);
    const bool atPoint = argument.canConvert<QPointF>() && !argument.toPointF().isNull();
    switch (query) {
    case Qt::ImCursorPosition:
    case Qt::ImAbsolutePosition: {
        int position = caret.Position;
        if (atPoint) {
            position =
                TextPosition(QPlainTextEdit::inputMethodQuery(Qt::ImAbsolutePosition, argument).toInt());
        }
        return query == Qt::ImAbsolutePosition ? position : position - start;
    }
    case Qt::ImAnchorPosition:
        return caret.Anchor - start;
    case Qt::ImSurroundingText:
        return TextBetween(start, ParagraphEnd(caret.Position));
    case Qt::ImCurrentSelection:
        return SelectedText();
    case Qt::ImTextBeforeCursor: {
        // The paragraph up to the caret, after whole paragraphs before it until there are enough.
        const int enough = argument.isValid() ? argument.toInt() : 1024;
        int from = start;
        while (caret.Position - from < enough && from > 0) {
            from = ParagraphStart(from - 1);
        }
        QString text = TextBetween(from, caret.Position);
        text.replace(QChar::ParagraphSeparator, u'\n');
        return text;
    }
    case Qt::ImTextAfterCursor: {
        const int enough = argument.isValid() ? argument.toInt() : 1024;
        const int length = TextLength();
        int to = ParagraphEnd(caret.Position);
        while (to - caret.Position < enough && to < length) {
            to = ParagraphEnd(to + 1);
        }
        QString text = TextBetween(caret.Position, to);
        text.replace(QChar::ParagraphSeparator, u'\n');
        return text;
    }
    default:
        return QPlainTextEdit::inputMethodQuery(query, argument);
    }
}

void TSourceEditor::copy()
{
    const TCaret caret = Caret();
    if (caret.Anchor != caret.Position) {
        QPlainTextEdit::copy();
    }
}

void TSourceEditor::cut()
{
    if (m_cuts.empty()) {
        QPlainTextEdit::cut();
        CutChangedLines();
        return;
    }
    const TCaret caret = Caret();
    if (caret.Anchor == caret.Position || isReadOnly()) {
        return;
    }
    QPlainTextEdit::copy();
    TPlayed played;
    played.Changed = true;
    played.From = std::min(caret.Anchor, caret.Position);
    played.To = std::max(caret.Anchor, caret.Position);
    played.Caret = {played.From, played.From};
    played.TextChanges = 1;
    Apply(played);
}

QStringList TSourceEditor::Lines() const
{
    return PlainText().split(u'\n');
}

QString TSourceEditor::PlainText() const
{
    QString text = Joined(u'\n');
    text.replace(QChar::LineSeparator, u'\n');
    return text;
}

QString TSourceEditor::RawText() const
{
    return Joined(QChar::ParagraphSeparator);
}

QString TSourceEditor::Joined(QChar lineEnd) const
{
    // Into one buffer, reserved once: a line of megabytes is copied once, never grown piece by piece.
    QString text;
    text.reserve(document()->characterCount());
    auto cut = m_cuts.begin();
    for (QTextBlock block = document()->begin(); block.isValid(); block = block.next()) {
        if (block.position() > 0) {
            const int separator = block.position() - 1;
            while (cut != m_cuts.end() && *cut < separator) {
                ++cut;
            }
            if (cut == m_cuts.end() || *cut != separator) {
                text += lineEnd;
            }
        }
        text += block.text();
    }
    return text;
}

QString TSourceEditor::SelectedText() const
{
    const TCaret caret = Caret();
    return TextBetween(std::min(caret.Anchor, caret.Position), std::max(caret.Anchor, caret.Position));
}

QTextCursor TSourceEditor::Find(const QString& text, int from, QTextDocument::FindFlags flags) const
{
    if (text.isEmpty()) {
        return {};
    }
    const Qt::CaseSensitivity sensitivity =
        flags.testFlag(QTextDocument::FindCaseSensitively) ? Qt::CaseSensitive : Qt::CaseInsensitive;
    QTextBlock first = document()->findBlock(std::max(from, 0));
    qsizetype offset = from - first.position();
    while (IsContinuation(first)) {
        first = first.previous();
        offset += first.length() - 1;
    }
    while (first.isValid()) {
        // The line as typed, with the blocks holding it.
        std::vector<QTextBlock> pieces{first};
        QString line = first.text();
        for (QTextBlock next = first.next(); IsContinuation(next); next = next.next()) {
            pieces.push_back(next);
            line += next.text();
        }
        line.replace(QChar::Nbsp, u' ');
        while (offset >= 0 && offset <= line.size()) {
            const qsizetype at = line.indexOf(text, offset, sensitivity);
            if (at < 0) {
                break;
            }
            const qsizetype end = at + text.size();
            if (flags.testFlag(QTextDocument::FindWholeWords) &&
                ((at != 0 && line.at(at - 1).isLetterOrNumber()) ||
                 (end != line.size() && line.at(end).isLetterOrNumber()))) {
                offset = end + 1; // as the document's own search goes on
                continue;
            }
            // A match starts after a cut at its edge and ends before it.
            int start = -1;
            int stop = -1;
            qsizetype pieceStart = 0;
            for (const QTextBlock& piece : pieces) {
                const qsizetype pieceEnd = pieceStart + piece.length() - 1;
                if (start < 0 && at < pieceEnd) {
                    start = piece.position() + int(at - pieceStart);
                }
                if (end <= pieceEnd) {
                    stop = piece.position() + int(end - pieceStart);
                    break;
                }
                pieceStart = pieceEnd;
            }
            QTextCursor found(document());
            found.setPosition(start);
            found.setPosition(stop, QTextCursor::KeepAnchor);
            return found;
        }
        first = pieces.back().next();
        offset = 0;
    }
    return {};
}

void TSourceEditor::PrintText(QPrinter* printer) const
{
    PrintDocument(printer)->print(printer);
}

std::unique_ptr<QTextDocument> TSourceEditor::PrintDocument(QPaintDevice* device) const
{
    // A copy keeps the editor's font and layout settings (its TAB stops, which Qt scales to the device
    // itself); its cuts go. A long line wraps on paper rather than running off the page.
    std::unique_ptr<QTextDocument> copy(document()->clone());
    QTextCursor cursor(copy.get());
    cursor.beginEditBlock();
    for (auto cut = m_cuts.rbegin(); cut != m_cuts.rend(); ++cut) {
        cursor.setPosition(*cut);
        cursor.setPosition(*cut + 1, QTextCursor::KeepAnchor);
        cursor.removeSelectedText();
    }
    cursor.endEditBlock();
    copy->setDefaultFont(font());
    copy->documentLayout()->setPaintDevice(device);
    QTextOption option = copy->defaultTextOption();
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    copy->setDefaultTextOption(option);
    return copy;
}

QMimeData* TSourceEditor::createMimeDataFromSelection() const
{
    QMimeData* data = QPlainTextEdit::createMimeDataFromSelection();
    const QTextCursor cursor = textCursor();
    const int from = cursor.selectionStart();
    const int to = cursor.selectionEnd();
    const std::vector<int> cuts = CutsBetween(from, to);
    if (cuts.empty()) {
        return data;
    }
    // The copied text has one character per position, as the selection; only the text travels, since
    // the formatted copies would hold the cuts as line breaks.
    QString text = data->text();
    delete data;
    if (text.size() != to - from) {
        text = cursor.selectedText();
        text.replace(QChar::ParagraphSeparator, u'\n');
        text.replace(QChar::LineSeparator, u'\n');
        text.replace(QChar::Nbsp, u' ');
    }
    auto* joined = new QMimeData;
    joined->setText(WithoutCuts(text, from, cuts));
    return joined;
}

void TSourceEditor::insertFromMimeData(const QMimeData* source)
{
    if (HoldsNoFormat(source)) {
        return;
    }
    if (IsLongPlainText(source)) {
        InsertLongText(source->text());
        return;
    }
    if (m_cuts.empty()) {
        QPlainTextEdit::insertFromMimeData(source);
        CutChangedLines();
        return;
    }
    PlayOnShadow([&](TSourceShadow& shadow, const auto&) { shadow.Insert(source); });
}

void TSourceEditor::dropEvent(QDropEvent* event)
{
    // The drop's own end: the editor forgets the drag and its marker (as a drag that left).
    QDragLeaveEvent left;
    QPlainTextEdit::dragLeaveEvent(&left);
    const QMimeData* data = event->mimeData();
    if (isReadOnly() || !canInsertFromMimeData(data)) {
        event->ignore();
        return;
    }
    // Played on the shadow, never in the shown editor: Qt moves the view to the caret inside the drop's
    // open edit block, on a layout not yet brought up to date, which a wrapping editor does not survive.
    const int target = TextPosition(cursorForPosition(event->position().toPoint()).position());
    const bool move =
        event->dropAction() == Qt::MoveAction && (event->source() == this || event->source() == viewport());
    DropAt(target, data, move);
    event->acceptProposedAction();
}

void TSourceEditor::DropAt(int target, const QMimeData* data, bool move)
{
    // One change: a selection dropped onto itself changes nothing.
    BeginChange();
    const auto told = qScopeGuard([this] { EndChange(); });
    const TCaret caret = Caret();
    const int from = std::min(caret.Anchor, caret.Position);
    const int to = std::max(caret.Anchor, caret.Position);
    if (move && from != to) {
        // Two edits, each played where it happens: played as one, the shadow would hold the selection and
        // the drop point in two stretches, and the change, worked out across their join, would take the
        // text between them away. The selection goes quietly: the drop says once that the text changed.
        {
            const QSignalBlocker quiet(this);
            PlayOnShadow([](TSourceShadow& shadow, const auto&) {
                QTextCursor selection = shadow.textCursor();
                selection.removeSelectedText();
            });
        }
        // The drop point as the plain editor's insertion cursor follows the removal.
        target = target <= from ? target : target >= to ? target - (to - from) : from;
    }
    PlayOnShadow(
        [&](TSourceShadow& shadow, const auto& toWindow) {
            QTextCursor insertion(shadow.document());
            insertion.setPosition(toWindow(target));
            insertion.beginEditBlock();
            shadow.setTextCursor(insertion);
            shadow.Insert(data);
            insertion.endEditBlock();
        },
        {target});
}
