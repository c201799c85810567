// SPDX-License-Identifier: MIT
#include "core/ui/uSourceEditor.h"

#include <QDropEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QPrinter>
#include <QTextBlock>
#include <QTextCursor>

#include <algorithm>
#include <memory>
#include <vector>

namespace {

/// The length of the pieces a long line is cut into: a quarter of LongLineLength is left for typing
/// before a piece must be cut again.
constexpr int PieceLength = LongLineLength - LongLineLength / 4;

/// Whether the character ends a block when the text goes into a document (QTextCursor::insertText).
bool EndsBlock(QChar ch)
{
    const char16_t code = ch.unicode();
    return code == u'\n' || code == u'\r' || code == QChar::ParagraphSeparator || code == 0xfdd0 ||
           code == 0xfdd1;
}

/// The offsets in a line of length characters at which it is cut, ascending; none for a short line. A cut
/// never parts the two halves of a surrogate pair.
std::vector<qsizetype> CutOffsets(QStringView line)
{
    std::vector<qsizetype> offsets;
    if (line.size() <= LongLineLength) {
        return offsets;
    }
    for (qsizetype at = PieceLength; at < line.size(); at += PieceLength) {
        offsets.push_back(line.at(at - 1).isHighSurrogate() ? at - 1 : at);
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

} // namespace

TSourceEditor::TSourceEditor(QWidget* parent) : QPlainTextEdit(parent)
{
    // The cuts are known by their positions only: an undone change could not tell a cut from a line break.
    // Undo belongs to the workbench's own history anyway.
    setUndoRedoEnabled(false);
    // Every change moves the cuts after it and takes those inside what it replaced. The document reports
    // each change exactly (an edit block only groups changes at one place; a drop is split in two below).
    // The cut itself waits until the document has finished announcing its change; a key, a paste or a drop
    // cuts at once after it is handled, before the change is drawn.
    connect(document(), &QTextDocument::contentsChange, this, [this](int from, int removed, int added) {
        if (m_cutting) {
            return;
        }
        const auto first = std::lower_bound(m_cuts.begin(), m_cuts.end(), from);
        const auto last = std::lower_bound(first, m_cuts.end(), from + removed);
        for (auto cut = last; cut != m_cuts.end(); ++cut) {
            *cut += added - removed;
        }
        m_cuts.erase(first, last);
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
                    if (!m_dropping) {
                        CutChangedLines();
                    }
                },
                Qt::QueuedConnection);
        }
    });
}

void TSourceEditor::SetTextFont(const QFont& font)
{
    QFont unshaped = font;
    unshaped.setStyleStrategy(QFont::PreferNoShaping);
    setFont(unshaped);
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

void TSourceEditor::SetText(const QString& text)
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
    // The change emptied the cuts; the separators put in for them are the new ones.
    for (int number : continuations) {
        m_cuts.push_back(document()->findBlockByNumber(number).position() - 1);
    }
    m_changedFrom = -1;
    m_changedTo = -1;
    UpdateWrap();
}

void TSourceEditor::CutChangedLines()
{
    if (m_changedFrom < 0) {
        return;
    }
    QTextDocument* document = this->document();
    const int from = std::min(m_changedFrom, document->characterCount() - 1);
    const int to = std::min(m_changedTo, document->characterCount() - 1);
    m_changedFrom = -1;
    m_changedTo = -1;
    std::vector<int> longBlocks;
    for (QTextBlock block = document->findBlock(from); block.isValid() && block.position() <= to;
         block = block.next()) {
        if (block.length() - 1 > LongLineLength) {
            longBlocks.push_back(block.position());
        }
    }
    if (!longBlocks.empty()) {
        // No edit of the user's: neither textChanged nor a change of the text as read.
        const QSignalBlocker quiet(this);
        m_cutting = true;
        QTextCursor cursor(document);
        cursor.beginEditBlock();
        // From the end back, so that the positions found stay where they were.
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
        cursor.endEditBlock();
        m_cutting = false;
    }
    UpdateWrap();
}

void TSourceEditor::UpdateWrap()
{
    const auto mode = m_cuts.empty() ? QPlainTextEdit::NoWrap : QPlainTextEdit::WidgetWidth;
    if (lineWrapMode() != mode) {
        setLineWrapMode(mode);
    }
}

QStringList TSourceEditor::Lines() const
{
    // The raw text separates blocks by the paragraph separator and keeps every character as typed.
    QString text = document()->toRawText();
    if (!m_cuts.empty()) {
        text = WithoutCuts(text, 0, m_cuts);
    }
    text.replace(QChar::LineSeparator, QChar::ParagraphSeparator);
    return text.split(QChar::ParagraphSeparator);
}

QString TSourceEditor::SelectedText() const
{
    const QTextCursor cursor = textCursor();
    return WithoutCuts(cursor.selectedText(), cursor.selectionStart(),
                       CutsBetween(cursor.selectionStart(), cursor.selectionEnd()));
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
    const std::vector<int> cuts = m_cuts;
    if (cuts.empty()) {
        print(printer);
        return;
    }
    // A copy keeps the editor's font and layout settings; its cuts go.
    const std::unique_ptr<QTextDocument> copy(document()->clone());
    QTextCursor cursor(copy.get());
    cursor.beginEditBlock();
    for (auto cut = cuts.rbegin(); cut != cuts.rend(); ++cut) {
        cursor.setPosition(*cut);
        cursor.deleteChar();
    }
    cursor.endEditBlock();
    copy->print(printer);
}

int TSourceEditor::TextPosition(int documentPosition) const
{
    return documentPosition - int(CutsBetween(0, documentPosition).size());
}

QTextCursor TSourceEditor::CursorAt(int textPosition) const
{
    // Each cut before the position, as typed, moves it one place on in the document.
    int position = textPosition;
    for (int cut : m_cuts) {
        if (cut >= position) {
            break;
        }
        ++position;
    }
    QTextCursor cursor(document());
    cursor.setPosition(std::min(position, document()->characterCount() - 1));
    return cursor;
}

void TSourceEditor::StepOverCuts(bool forward, bool keepAnchor)
{
    QTextCursor cursor = textCursor();
    if (cursor.hasSelection() && !keepAnchor) {
        return;
    }
    const auto mode = keepAnchor ? QTextCursor::KeepAnchor : QTextCursor::MoveAnchor;
    bool moved = false;
    if (forward) {
        while (cursor.atBlockEnd() && IsContinuation(cursor.block().next())) {
            moved = cursor.movePosition(QTextCursor::NextCharacter, mode) || moved;
        }
    } else {
        while (cursor.atBlockStart() && IsContinuation(cursor.block())) {
            moved = cursor.movePosition(QTextCursor::PreviousCharacter, mode) || moved;
        }
    }
    if (moved) {
        setTextCursor(cursor);
    }
}

void TSourceEditor::keyPressEvent(QKeyEvent* event)
{
    // A key that would erase or step over a cut acts on the character beyond it, as on a line never cut.
    const bool backspace = event->key() == Qt::Key_Backspace && !(event->modifiers() & ~Qt::ShiftModifier);
    const bool erases = !isReadOnly() && !textCursor().hasSelection();
    if ((erases && (backspace || event == QKeySequence::DeleteStartOfWord)) ||
        event == QKeySequence::MoveToPreviousChar || event == QKeySequence::MoveToPreviousWord) {
        StepOverCuts(false, false);
    } else if ((erases && (event == QKeySequence::Delete || event == QKeySequence::DeleteEndOfWord)) ||
               event == QKeySequence::MoveToNextChar || event == QKeySequence::MoveToNextWord) {
        StepOverCuts(true, false);
    } else if (event == QKeySequence::SelectPreviousChar || event == QKeySequence::SelectPreviousWord) {
        StepOverCuts(false, true);
    } else if (event == QKeySequence::SelectNextChar || event == QKeySequence::SelectNextWord) {
        StepOverCuts(true, true);
    }
    QPlainTextEdit::keyPressEvent(event);
    CutChangedLines();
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
    QPlainTextEdit::insertFromMimeData(source);
    if (!m_dropping) {
        CutChangedLines();
    }
}

void TSourceEditor::dropEvent(QDropEvent* event)
{
    if ((event->source() != this && event->source() != viewport()) || event->dropAction() != Qt::MoveAction ||
        isReadOnly() || !textCursor().hasSelection()) {
        // One insertion (in an edit block of its own): cut after it.
        m_dropping = true;
        QPlainTextEdit::dropEvent(event);
        m_dropping = false;
        CutChangedLines();
        return;
    }
    // A move inside the editor: Qt would take the text away and put it in as one change reported over both
    // places, which tells nothing of the cuts in between. Taken away, then put in, each change on its own.
    const QTextCursor selection = textCursor();
    const int target = TextPosition(cursorForPosition(event->position().toPoint()).position());
    const int start = TextPosition(selection.selectionStart());
    const int end = TextPosition(selection.selectionEnd());
    event->acceptProposedAction();
    if (target >= start && target <= end) {
        return; // dropped on itself
    }
    const QString moved = SelectedText();
    QTextCursor cursor = selection;
    cursor.removeSelectedText();
    const int at = target > end ? target - (end - start) : target;
    cursor = CursorAt(at);
    cursor.insertText(moved);
    cursor.setPosition(CursorAt(at).position(), QTextCursor::KeepAnchor);
    setTextCursor(cursor);
    CutChangedLines();
}

bool IsSourceEditingKey(const QKeyEvent* event)
{
    const int key = event->key();
    return key == Qt::Key_Backspace || key == Qt::Key_Space || key == Qt::Key_Delete ||
           key == Qt::Key_Insert || (key >= Qt::Key_Home && key <= Qt::Key_PageDown) ||
           (key >= Qt::Key_0 && key <= Qt::Key_9) || (key >= Qt::Key_A && key <= Qt::Key_Z) ||
           (key >= Qt::Key_F1 && key <= Qt::Key_F16) ||
           (!event->text().isEmpty() && event->text().at(0).isPrint());
}
