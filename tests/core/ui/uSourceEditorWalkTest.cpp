// SPDX-License-Identifier: MIT
// The Text Data editor against a plain editor holding the same text uncut: random walks of real keys,
// pastes, drops and searches over texts whose long lines are cut, compared after every step; and the
// sequences once found to change the text, as fixed cases.
#include "core/ui/uSourceEditor.h"

#include "common/SourceEditorTestAccess.h"
#include "common/TextDrops.h"

#include <QApplication>
#include <QClipboard>
#include <QDropEvent>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QTextBlock>
#include <QTextBoundaryFinder>
#include <QTextDocumentFragment>
#include <QTextLayout>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <random>
#include <string>

namespace {

/// The seams of the cuts are met at lines of a few thousand characters (the limit of the editor itself is
/// tested on its own).
const TSourceEditorTestAccess::TCutLength ShortCuts(TestCutLength);

/// The editor, with the drop its own drags make open to the walk (a test cannot give a drop the editor
/// as its source).
struct TWalkEditor : TSourceEditor
{
    using TSourceEditor::DropAt;
};

/// The editor as both windows set it up, and the uncut plain editor it is held against.
struct TPair
{
    TPair()
    {
        QFont fixedPitch(QStringLiteral("Courier New"));
        fixedPitch.setStyleHint(QFont::Monospace);
        Editor.SetTextFont(fixedPitch);
        Editor.setLineWrapMode(QPlainTextEdit::NoWrap);
        Editor.setUndoRedoEnabled(false);
        Oracle.setFont(Editor.font());
        Oracle.setTabStopDistance(Editor.tabStopDistance());
        Oracle.setLineWrapMode(QPlainTextEdit::NoWrap);
        Oracle.setUndoRedoEnabled(false);
        Editor.resize(700, 400);
        Oracle.resize(700, 400);
        Editor.show();
        Oracle.show();
    }
    void SetText(const QString& text)
    {
        Editor.SetText(text);
        Oracle.setPlainText(text);
    }
    TWalkEditor Editor;
    QPlainTextEdit Oracle;
};

/// The anchor and caret of the editor in the text as typed.
std::pair<int, int> EditorCaret(const TSourceEditor& editor)
{
    const QTextCursor cursor = editor.textCursor();
    return {editor.TextPosition(cursor.anchor()), editor.TextPosition(cursor.position())};
}

std::pair<int, int> OracleCaret(const QPlainTextEdit& oracle)
{
    const QTextCursor cursor = oracle.textCursor();
    return {cursor.anchor(), cursor.position()};
}

void Select(TPair& pair, int anchor, int position)
{
    QTextCursor ours = pair.Editor.CursorAt(anchor);
    ours.setPosition(pair.Editor.CursorAt(position).position(), QTextCursor::KeepAnchor);
    pair.Editor.setTextCursor(ours);
    QTextCursor theirs(pair.Oracle.document());
    theirs.setPosition(anchor);
    theirs.setPosition(position, QTextCursor::KeepAnchor);
    pair.Oracle.setTextCursor(theirs);
}

/// Sends a key to a widget as typed: the press and the release.
void Press(QWidget* widget, int key, Qt::KeyboardModifiers modifiers, const QString& text = {})
{
    QTest::keyPress(widget, Qt::Key(key), modifiers);
    QTest::keyRelease(widget, Qt::Key(key), modifiers);
    Q_UNUSED(text);
}

/// Types text as one key (a cluster, an emoji, a combining mark alone).
void TypeText(QWidget* widget, const QString& text)
{
    QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, text);
    QApplication::sendEvent(widget, &press);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, text);
    QApplication::sendEvent(widget, &release);
}

/// The point of the viewport where a drop lands at a position of the document; none where the pointer
/// cannot say that position (between the halves of a cluster drawn as one glyph, say).
std::optional<QPoint> DropPoint(QPlainTextEdit* editor, const QTextCursor& at)
{
    editor->setTextCursor(at);
    editor->ensureCursorVisible();
    const QPoint point = editor->cursorRect().center();
    if (editor->cursorForPosition(point).position() != at.position()) {
        return std::nullopt;
    }
    return point;
}

/// Pieces of text the walk builds its texts and typing from: letters, blanks, marks, clusters.
const QString& Piece(std::mt19937& random)
{
    static const QString pieces[] = {
        QStringLiteral("a"),
        QStringLiteral("word"),
        QStringLiteral(" "),
        QStringLiteral("  "),
        QStringLiteral("\t"),
        QString(QChar::Nbsp),
        QStringLiteral(","),
        QStringLiteral("\"q\""),
        QStringLiteral("{b}"),
        QStringLiteral("e\u0301"),
        QStringLiteral("\u0301"),
        QStringLiteral("\U0001F600"),
        QStringLiteral("\U0001F1EB"),
        QStringLiteral("\U0001F1F7"),
        QStringLiteral("\U0001F1EB\U0001F1F7"),
        QStringLiteral("\U0001F468\u200D\U0001F469\u200D\U0001F467"),
        QStringLiteral("\u200D"),
        QStringLiteral("x"),
        QStringLiteral("1.5"),
        QStringLiteral("-"),
        QStringLiteral("\u2028"),
    };
    // Letters and blanks mostly, so that words are long enough to cross a cut.
    const int weighted = std::uniform_int_distribution<int>(0, 99)(random);
    if (weighted < 55) {
        return pieces[0];
    }
    if (weighted < 65) {
        return pieces[2];
    }
    return pieces[std::uniform_int_distribution<int>(0, int(std::size(pieces)) - 1)(random)];
}

/// Where the editor cuts: the walk puts clusters and carets there most.
const int CutPlaces[] = {3072, 4096, 6144, 9216, 12288};

QString RandomLine(std::mt19937& random, int length)
{
    QString line;
    while (line.size() < length) {
        line += Piece(random);
    }
    // Now and then a run of regional indicators, which pair by their count from the run's start.
    if (length > 100 && std::uniform_int_distribution<int>(0, 3)(random) == 0) {
        const int count = std::uniform_int_distribution<int>(50, 3000)(random);
        QString run;
        for (int i = 0; i < count; ++i) {
            run += i % 2 == 0 ? QStringLiteral("\U0001F1EB") : QStringLiteral("\U0001F1F7");
        }
        line.insert(std::uniform_int_distribution<int>(0, int(line.size()))(random), run);
    }
    // Now and then a run of one letter, over which a change could be placed anywhere along it.
    if (length > 100 && std::uniform_int_distribution<int>(0, 2)(random) == 0) {
        const int count = std::uniform_int_distribution<int>(300, 2000)(random);
        line.insert(std::uniform_int_distribution<int>(0, int(line.size()))(random),
                    QString(count, std::uniform_int_distribution<int>(0, 1)(random) == 0 ? u'a' : u'w'));
    }
    // Clusters around the cut places.
    for (int place : CutPlaces) {
        if (place + 4 < line.size() && std::uniform_int_distribution<int>(0, 1)(random) == 1) {
            const int at = place + std::uniform_int_distribution<int>(-3, 1)(random);
            line.insert(at, Piece(random) + Piece(random));
        }
    }
    return line;
}

QString RandomText(std::mt19937& random)
{
    static const QString ends[] = {QStringLiteral("\n"), QStringLiteral("\r\n"), QStringLiteral("\r")};
    QString text;
    const int lines = std::uniform_int_distribution<int>(1, 4)(random);
    for (int i = 0; i < lines; ++i) {
        if (i > 0) {
            text += ends[std::uniform_int_distribution<int>(0, 2)(random)];
        }
        const bool isLong = std::uniform_int_distribution<int>(0, 2)(random) != 0;
        text += RandomLine(random, isLong ? std::uniform_int_distribution<int>(4000, 20000)(random)
                                          : std::uniform_int_distribution<int>(0, 40)(random));
    }
    return text;
}

/// A text with one line of 50,000 to 300,000 characters, or one word of 130,000 to 131,000 letters
/// (within the reach of a word key, 128K characters) among short words.
QString LongText(std::mt19937& random)
{
    QString line;
    if (std::uniform_int_distribution<int>(0, 1)(random) == 0) {
        line = RandomLine(random, std::uniform_int_distribution<int>(50000, 300000)(random));
    } else {
        line = QStringLiteral("one two ") +
               QString(std::uniform_int_distribution<int>(130000, 131000)(random), u'w') +
               QStringLiteral(" three four");
    }
    return RandomLine(random, 20) + u'\n' + line + u'\n' + RandomLine(random, 20);
}

int AnyPosition(std::mt19937& random, const TSourceEditor& editor, int length);

/// A position of the text, mostly near the editor's cuts and the cut places of the lines; never between
/// the halves of a surrogate pair, where no key or click puts the caret.
int RandomPosition(std::mt19937& random, const TSourceEditor& editor, const QTextDocument& text, int length)
{
    const int position = AnyPosition(random, editor, length);
    return text.characterAt(position).isLowSurrogate() && text.characterAt(position - 1).isHighSurrogate()
               ? position - 1
               : position;
}

int AnyPosition(std::mt19937& random, const TSourceEditor& editor, int length)
{
    const int choice = std::uniform_int_distribution<int>(0, 9)(random);
    if (choice < 5) {
        std::vector<int> cuts;
        for (QTextBlock block = editor.document()->begin(); block.isValid(); block = block.next()) {
            if (editor.IsContinuation(block)) {
                cuts.push_back(editor.TextPosition(block.position()));
            }
        }
        if (!cuts.empty()) {
            const int cut = cuts[std::uniform_int_distribution<std::size_t>(0, cuts.size() - 1)(random)];
            return std::clamp(cut + std::uniform_int_distribution<int>(-3, 3)(random), 0, length);
        }
    }
    return std::uniform_int_distribution<int>(0, length)(random);
}

/// Where the walk drops or drags text: mostly as RandomPosition, and often at the start of the text or
/// inside a run of one letter (where a change could be placed anywhere along the run).
int DropTarget(std::mt19937& random, const TSourceEditor& editor, const QTextDocument& text, int length)
{
    const int choice = std::uniform_int_distribution<int>(0, 5)(random);
    if (choice == 0) {
        return 0;
    }
    if (choice == 1) {
        const QString raw = text.toRawText();
        const QString run(4, std::uniform_int_distribution<int>(0, 1)(random) == 0 ? u'a' : u'w');
        qsizetype at = raw.indexOf(run, std::uniform_int_distribution<int>(0, length)(random));
        if (at < 0) {
            at = raw.indexOf(run);
        }
        if (at >= 0) {
            return int(at) + 2;
        }
    }
    return RandomPosition(random, editor, text, length);
}

/// The UTF-16 codes of a text, for a failure message.
std::string Codes(const QString& text)
{
    std::string codes;
    for (QChar ch : text) {
        codes += QString::number(ch.unicode(), 16).toStdString() + " ";
    }
    return codes;
}

struct TKey
{
    int Key;
    Qt::KeyboardModifiers Modifiers;
    const char* Name;
};

const TKey Keys[] = {
    {Qt::Key_Return, Qt::NoModifier, "Enter"},
    {Qt::Key_Return, Qt::ShiftModifier, "Shift+Enter"},
    {Qt::Key_Backspace, Qt::NoModifier, "Backspace"},
    {Qt::Key_Delete, Qt::NoModifier, "Delete"},
    {Qt::Key_Backspace, Qt::ControlModifier, "Ctrl+Backspace"},
    {Qt::Key_Delete, Qt::ControlModifier, "Ctrl+Delete"},
    {Qt::Key_Left, Qt::NoModifier, "Left"},
    {Qt::Key_Right, Qt::NoModifier, "Right"},
    {Qt::Key_Left, Qt::ControlModifier, "Ctrl+Left"},
    {Qt::Key_Right, Qt::ControlModifier, "Ctrl+Right"},
    {Qt::Key_Left, Qt::ShiftModifier, "Shift+Left"},
    {Qt::Key_Right, Qt::ShiftModifier, "Shift+Right"},
    {Qt::Key_Left, Qt::ControlModifier | Qt::ShiftModifier, "Ctrl+Shift+Left"},
    {Qt::Key_Right, Qt::ControlModifier | Qt::ShiftModifier, "Ctrl+Shift+Right"},
    {Qt::Key_Home, Qt::NoModifier, "Home"},
    {Qt::Key_End, Qt::NoModifier, "End"},
    {Qt::Key_Home, Qt::ShiftModifier, "Shift+Home"},
    {Qt::Key_End, Qt::ShiftModifier, "Shift+End"},
    {Qt::Key_C, Qt::ControlModifier, "Ctrl+C"},
    {Qt::Key_X, Qt::ControlModifier, "Ctrl+X"},
    {Qt::Key_V, Qt::ControlModifier, "Ctrl+V"},
    {Qt::Key_Z, Qt::ControlModifier, "Ctrl+Z"},
    {Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier, "Ctrl+Shift+Z"},
    {Qt::Key_Tab, Qt::NoModifier, "Tab"},
    // Qt's own editing bindings (those of X11 change nothing where the platform does not bind them).
    {Qt::Key_Delete, Qt::ShiftModifier, "Shift+Delete"},
    {Qt::Key_Insert, Qt::ShiftModifier, "Shift+Insert"},
    {Qt::Key_K, Qt::ControlModifier, "Ctrl+K"},
    {Qt::Key_U, Qt::ControlModifier, "Ctrl+U"},
    {Qt::Key_Backspace, Qt::ControlModifier | Qt::ShiftModifier, "Ctrl+Shift+Backspace"},
    {Qt::Key_Delete, Qt::ControlModifier | Qt::ShiftModifier, "Ctrl+Shift+Delete"},
    {Qt::Key_Backspace, Qt::AltModifier, "Alt+Backspace"},
};

/// Sends an input method's event to a widget, built from what the widget tells an input method.
using TInputMethodEvent = std::function<std::unique_ptr<QInputMethodEvent>(const QWidget&)>;

void SendInputMethod(QWidget* widget, const TInputMethodEvent& make)
{
    const std::unique_ptr<QInputMethodEvent> event = make(*widget);
    QApplication::sendEvent(widget, event.get());
}

/// Both editors the same: the text, the caret and anchor.
void ExpectSame(const TPair& pair)
{
    const QString ours = pair.Editor.RawText();
    const QString theirs = pair.Oracle.document()->toRawText();
    qsizetype at = 0;
    while (at < std::min(ours.size(), theirs.size()) && ours.at(at) == theirs.at(at)) {
        ++at;
    }
    EXPECT_TRUE(ours == theirs) << "lengths " << ours.size() << ", " << theirs.size()
                                << ", first difference at " << at;
    EXPECT_EQ(EditorCaret(pair.Editor), OracleCaret(pair.Oracle));
}

/// The text positions at which the editor cuts a line that are no grapheme cluster boundary of the line
/// as typed, or leave an empty piece.
std::vector<int> CutsInsideClusters(const TSourceEditor& editor)
{
    std::vector<int> wrong;
    const QString text = editor.RawText();
    QTextBoundaryFinder clusters(QTextBoundaryFinder::Grapheme, text);
    for (QTextBlock block = editor.document()->begin(); block.isValid(); block = block.next()) {
        if (!editor.IsContinuation(block)) {
            continue;
        }
        const int at = editor.TextPosition(block.position());
        clusters.setPosition(at);
        if (!clusters.isAtBoundary() || block.length() == 1 || block.previous().length() == 1) {
            wrong.push_back(at);
        }
    }
    return wrong;
}

/// The composition shown in the paragraph of the caret and its place there; none: empty and -1.
std::pair<QString, int> ShownComposition(const QPlainTextEdit& editor, const TSourceEditor* cut)
{
    QTextBlock block = editor.textCursor().block();
    while (cut != nullptr && cut->IsContinuation(block)) {
        block = block.previous();
    }
    const int start = cut != nullptr ? cut->TextPosition(block.position()) : block.position();
    for (; block.isValid(); block = block.next()) {
        const QTextLayout* layout = block.layout();
        if (!layout->preeditAreaText().isEmpty()) {
            const int at = cut != nullptr ? cut->TextPosition(block.position()) : block.position();
            return {layout->preeditAreaText(), at + layout->preeditAreaPosition() - start};
        }
        if (cut == nullptr || !cut->IsContinuation(block.next())) {
            break;
        }
    }
    return {QString(), -1};
}

/// What an input method asks, as it asks it.
const Qt::InputMethodQuery Queries[] = {
    Qt::ImCursorPosition,   Qt::ImAnchorPosition,   Qt::ImSurroundingText, Qt::ImCurrentSelection,
    Qt::ImAbsolutePosition, Qt::ImTextBeforeCursor, Qt::ImTextAfterCursor};

/// The first query the editors answer differently; none when they agree.
std::optional<Qt::InputMethodQuery> QueryDiffering(const TPair& pair)
{
    for (Qt::InputMethodQuery query : Queries) {
        if (pair.Editor.inputMethodQuery(query) != pair.Oracle.inputMethodQuery(query)) {
            return query;
        }
    }
    return std::nullopt;
}

/// An input method's event, built from what the widget tells the input method: a Selection attribute
/// around the caret (when allowed), a commit replacing characters around it, a composition, or some of
/// them at once.
TInputMethodEvent RandomInputMethodEvent(std::mt19937& random, const QString& preedit, bool commit,
                                         bool selectionAllowed)
{
    const int start = std::uniform_int_distribution<int>(-6, 3)(random);
    const int length = std::uniform_int_distribution<int>(-2, 6)(random);
    const bool select = selectionAllowed && std::uniform_int_distribution<int>(0, 1)(random) == 0;
    int replaceFrom = std::uniform_int_distribution<int>(-3, 1)(random);
    int replaced = std::uniform_int_distribution<int>(0, 3)(random) == 0
                       ? std::uniform_int_distribution<int>(0, 3)(random)
                       : 0;
    if (commit && std::uniform_int_distribution<int>(0, 5)(random) == 0) {
        // A replacement reaching far, over lines and cuts (and now and then past an end of the text).
        replaceFrom = std::uniform_int_distribution<int>(-9000, 300)(random);
        replaced = std::uniform_int_distribution<int>(0, 12000)(random);
    }
    // No line separator (see the drops).
    const QString committed = commit ? QString(Piece(random)).replace(QChar::LineSeparator, u' ') : QString();
    return [=](const QWidget& widget) {
        QList<QInputMethodEvent::Attribute> attributes;
        if (select) {
            const int at = widget.inputMethodQuery(Qt::ImCursorPosition).toInt();
            attributes.push_back(
                QInputMethodEvent::Attribute(QInputMethodEvent::Selection, at + start, length, QVariant()));
        }
        if (!preedit.isEmpty()) {
            attributes.push_back(
                QInputMethodEvent::Attribute(QInputMethodEvent::Cursor, int(preedit.size()), 1));
        }
        auto event = std::make_unique<QInputMethodEvent>(preedit, attributes);
        if (commit) {
            event->setCommitString(committed, replaceFrom, replaced);
        }
        return event;
    };
}

/// One walk: steps random operations on both editors and compares them after each (the text, the caret and
/// anchor, what an input method is told, the clipboard, the change signals, the cuts). Returns the steps
/// taken (fewer when a difference was found).
int Walk(unsigned seed, int steps)
{
    std::mt19937 random(seed);
    TPair pair;
    // What the editor tells of its changes, played on a copy of the text, gives the text it holds.
    QString told;
    pair.Editor.SetChangeListener([&](const TSourceEditor::TTextChange& change, bool) {
        told.replace(change.From, change.Removed,
                     pair.Editor.PlainTextBetween(change.From, change.From + change.Added));
    });
    QSignalSpy ourChanges(&pair.Editor, &QPlainTextEdit::textChanged);
    QSignalSpy theirChanges(&pair.Oracle, &QPlainTextEdit::textChanged);
    QClipboard* clipboard = QGuiApplication::clipboard();
    std::string log;
    // Texts set before and the text as edited now and then, to set again.
    std::vector<QString> earlier;
    // A long line for a few steps: once in a short walk, every 1,000 steps in a long one.
    const int longAt = steps <= 1000 ? std::uniform_int_distribution<int>(1, steps - 1)(random) : -1;
    int longLeft = 0;
    // A line just under or just over the editor's own limit (not the tests' short one) for a few steps:
    // once in a short walk of an even seed, every 1,000 steps in a long one.
    const int limitAt =
        steps <= 1000 && seed % 2 == 0 ? std::uniform_int_distribution<int>(1, steps - 1)(random) : -1;
    std::unique_ptr<TSourceEditorTestAccess::TCutLength> limit;
    int limitLeft = 0;
    for (int step = 0; step < steps; ++step) {
        const int length = int(pair.Oracle.document()->characterCount()) - 1;
        const int kind = std::uniform_int_distribution<int>(0, 99)(random);
        QString ourClipboard;
        QString theirClipboard;
        std::string what;
        std::string differs; // what else differed within the step
        if (step % 25 == 24 && length < 50000) {
            earlier.push_back(pair.Oracle.document()->toRawText());
        }
        if (limitLeft == 1) {
            limit.reset(); // the tests' cut length again, before the text goes in
            const QString text = RandomText(random);
            pair.SetText(text);
            limitLeft = 0;
            what = "text of " + std::to_string(text.size()) + ", cut at the tests' length again";
        } else if (step == limitAt || (limitAt < 0 && steps > 1000 && step % 1000 == 750)) {
            limit = std::make_unique<TSourceEditorTestAccess::TCutLength>(LongLineLength);
            const int lineLength = LongLineLength + std::uniform_int_distribution<int>(-2, 2)(random);
            QString line = RandomLine(random, lineLength);
            line.truncate(lineLength);
            if (line.back().isHighSurrogate()) {
                line.back() = u'x';
            }
            pair.SetText(RandomLine(random, 20) + u'\n' + line + u'\n' + RandomLine(random, 20));
            limitLeft = 8;
            longLeft = 0;
            what = "a line of " + std::to_string(lineLength) + " beside the limit of " +
                   std::to_string(LongLineLength);
        } else if (step == longAt || (longAt < 0 && step % 1000 == 500)) {
            const QString text = LongText(random);
            pair.SetText(text);
            longLeft = 8;
            what = "long text of " + std::to_string(text.size());
        } else if (step == 0 || kind < 2) {
            const QString text = RandomText(random);
            pair.SetText(text);
            earlier.push_back(text);
            longLeft = 0;
            what = "text of " + std::to_string(text.size());
        } else if (longLeft == 1 || (kind < 3 && !earlier.empty())) {
            const std::size_t which =
                std::uniform_int_distribution<std::size_t>(0, earlier.size() - 1)(random);
            pair.SetText(earlier[which]);
            longLeft = 0;
            what = "earlier text " + std::to_string(which) + " of " + std::to_string(earlier[which].size());
        } else if (kind < 22) {
            const int anchor = RandomPosition(random, pair.Editor, *pair.Oracle.document(), length);
            const int selection = std::uniform_int_distribution<int>(0, 5)(random);
            int position = anchor;
            if (selection == 0) {
                position =
                    std::clamp(anchor + std::uniform_int_distribution<int>(-20, 20)(random), 0, length);
            } else if (selection == 1) {
                // A far selection, and mostly a word key at once.
                position = RandomPosition(random, pair.Editor, *pair.Oracle.document(), length);
            }
            Select(pair, anchor, position);
            what = "caret " + std::to_string(anchor) + ".." + std::to_string(position);
            if (selection == 1 && std::uniform_int_distribution<int>(0, 3)(random) != 0) {
                static const int wordKeys[] = {4, 5, 8, 9, 12, 13}; // Ctrl+ and Ctrl+Shift+ word keys
                const TKey& key = Keys[wordKeys[std::uniform_int_distribution<int>(0, 5)(random)]];
                what += std::string(", ") + key.Name;
                Press(&pair.Editor, key.Key, key.Modifiers);
                Press(&pair.Oracle, key.Key, key.Modifiers);
            }
        } else if (kind < 38) {
            QString typed = Piece(random);
            if (typed == QStringLiteral("\t")) {
                typed = QStringLiteral("t");
            }
            TypeText(&pair.Editor, typed);
            TypeText(&pair.Oracle, typed);
            what = "typed " + typed.toStdString();
        } else if (kind < 84) {
            const TKey& key = Keys[std::uniform_int_distribution<int>(0, int(std::size(Keys)) - 1)(random)];
            what = key.Name;
            if (key.Key == Qt::Key_V) {
                clipboard->setText(
                    std::uniform_int_distribution<int>(0, 4)(random) == 0
                        ? RandomLine(random, std::uniform_int_distribution<int>(1, 5000)(random)) +
                              QStringLiteral("\r\n") + Piece(random)
                        : Piece(random) + Piece(random));
            }
            const QString clip = clipboard->text();
            Press(&pair.Editor, key.Key, key.Modifiers);
            ourClipboard = clipboard->text();
            clipboard->setText(clip);
            Press(&pair.Oracle, key.Key, key.Modifiers);
            theirClipboard = clipboard->text();
        } else if (kind < 92) {
            // An input method: what it sees, then a composition growing a step or two, then a commit (or
            // none), with replacements; or a Selection attribute (reconversion, autocorrect), then a
            // commit. A plain editor given a Selection attribute while it shows a composition may crash
            // (it looks for the caret's line in a layout the composition no longer fits), so none such.
            static const QString compositions[] = {QStringLiteral("\u306b"), QStringLiteral("\u306b\u307b"),
                                                   QStringLiteral("\u306b\u307b\u3093")};
            const int composed = std::uniform_int_distribution<int>(0, 3)(random);
            what = "input method, " + std::to_string(composed) + " compositions";
            // None in a line holding a line separator (see the drops): a plain editor crashes there too.
            const bool separated = pair.Oracle.textCursor().block().text().contains(QChar::LineSeparator);
            if (separated) {
                what += " (none: a line separator)";
            }
            for (int i = 0; i <= composed && differs.empty() && !separated; ++i) {
                if (const auto query = QueryDiffering(pair)) {
                    differs = "input method query " + std::to_string(int(*query));
                    break;
                }
                const bool last = i == composed;
                const bool commit = last && std::uniform_int_distribution<int>(0, 3)(random) != 0;
                if (composed == 0 && std::uniform_int_distribution<int>(0, 1)(random) == 0) {
                    const TInputMethodEvent selection =
                        RandomInputMethodEvent(random, QString(), false, true);
                    SendInputMethod(&pair.Editor, selection);
                    SendInputMethod(&pair.Oracle, selection);
                    if (const auto query = QueryDiffering(pair)) {
                        differs = "input method query after a selection " + std::to_string(int(*query));
                        break;
                    }
                }
                const TInputMethodEvent event = RandomInputMethodEvent(
                    random, last ? QString() : compositions[std::min(i, 2)], commit, composed == 0);
                SendInputMethod(&pair.Editor, event);
                SendInputMethod(&pair.Oracle, event);
                if (!last && std::uniform_int_distribution<int>(0, 3)(random) == 0) {
                    // A click in the text while the composition is shown: it ends as in the plain editor.
                    // Each editor is clicked where it shows the same position, before the composition (a
                    // click on the composition goes to the input method), when both show it; the carets are
                    // then put there alike.
                    const int caretAt = OracleCaret(pair.Oracle).second;
                    const int at = std::max(0, caretAt - std::uniform_int_distribution<int>(2, 200)(random));
                    QTextCursor theirs(pair.Oracle.document());
                    theirs.setPosition(at);
                    const QPoint ourPoint = pair.Editor.cursorRect(pair.Editor.CursorAt(at)).center();
                    const QPoint theirPoint = pair.Oracle.cursorRect(theirs).center();
                    if (caretAt < 2 || !pair.Editor.viewport()->rect().contains(ourPoint) ||
                        !pair.Oracle.viewport()->rect().contains(theirPoint)) {
                        what += ", no click (not shown)";
                        continue;
                    }
                    QTest::mouseClick(pair.Editor.viewport(), Qt::LeftButton, {}, ourPoint);
                    QTest::mouseClick(pair.Oracle.viewport(), Qt::LeftButton, {}, theirPoint);
                    what += ", a click at " + std::to_string(at) + " after event " + std::to_string(i);
                    if (pair.Editor.RawText() != pair.Oracle.document()->toRawText()) {
                        differs = "text after a click";
                        break;
                    }
                    if (ShownComposition(pair.Editor, &pair.Editor) !=
                        ShownComposition(pair.Oracle, nullptr)) {
                        differs = "composition shown after a click";
                        break;
                    }
                    Select(pair, at, at);
                    continue;
                }
                if (ShownComposition(pair.Editor, &pair.Editor) != ShownComposition(pair.Oracle, nullptr)) {
                    differs = "composition shown after event " + std::to_string(i);
                }
                if (EditorCaret(pair.Editor) != OracleCaret(pair.Oracle)) {
                    differs = "caret after event " + std::to_string(i);
                }
            }
            // The plain editor takes its own text again: after such events it has been seen to crash
            // (Qt 6.4) on the next drop or input method event, laying out a line it finds no longer there.
            if (differs.empty()) {
                const auto [anchor, position] = OracleCaret(pair.Oracle);
                const int theirChangesBefore = int(theirChanges.count());
                pair.Oracle.setPlainText(pair.Oracle.document()->toRawText());
                QTextCursor again(pair.Oracle.document());
                again.setPosition(anchor);
                again.setPosition(position, QTextCursor::KeepAnchor);
                pair.Oracle.setTextCursor(again);
                while (theirChanges.count() > theirChangesBefore) {
                    theirChanges.removeLast();
                }
            }
        } else if (kind < 96 && pair.Oracle.textCursor().hasSelection() &&
                   std::uniform_int_distribution<int>(0, 3)(random) == 0) {
            // The selection dragged out to another program, the drop there ended as a move: the text
            // control takes the selection away itself, through its own cursor.
            for (QPlainTextEdit* editor : {static_cast<QPlainTextEdit*>(&pair.Editor), &pair.Oracle}) {
                QTextCursor dragged = editor->textCursor();
                dragged.removeSelectedText();
            }
            what = "dragged out";
        } else if (kind < 96 && pair.Oracle.textCursor().hasSelection() &&
                   std::uniform_int_distribution<int>(0, 1)(random) == 0) {
            // The selection dragged within the editor: it goes, and goes in again where it is dropped,
            // one change for the plain editor as for a drag of its own; now and then onto itself.
            QTextCursor theirs = pair.Oracle.textCursor();
            const int from = theirs.selectionStart();
            const int to = theirs.selectionEnd();
            const int at = std::uniform_int_distribution<int>(0, 3)(random) == 0
                               ? std::uniform_int_distribution<int>(from, to)(random)
                               : DropTarget(random, pair.Editor, *pair.Oracle.document(), length);
            QMimeData data;
            data.setText(theirs.selection().toPlainText());
            pair.Editor.DropAt(at, &data, true);
            const int target = at <= from ? at : at >= to ? at - (to - from) : from;
            theirs.beginEditBlock();
            theirs.removeSelectedText();
            theirs.setPosition(target);
            theirs.insertText(data.text());
            theirs.endEditBlock();
            pair.Oracle.setTextCursor(theirs);
            what = "move " + std::to_string(from) + ".." + std::to_string(to) + " to " + std::to_string(at);
        } else if (kind < 96) {
            const int at = DropTarget(random, pair.Editor, *pair.Oracle.document(), length);
            // No line separator, nor a drop into a line holding one: a plain editor (Qt 6.4) has been
            // seen to crash there, looking for the caret's row in a layout not yet brought up to date.
            QString dropped = Piece(random) + Piece(random);
            dropped.replace(QChar::LineSeparator, u' ');
            QTextCursor theirs(pair.Oracle.document());
            theirs.setPosition(at);
            const std::optional<QPoint> ourPoint = DropPoint(&pair.Editor, pair.Editor.CursorAt(at));
            const std::optional<QPoint> theirPoint = DropPoint(&pair.Oracle, theirs);
            if (ourPoint && theirPoint && !theirs.block().text().contains(QChar::LineSeparator)) {
                DropText(&pair.Editor, *ourPoint, dropped);
                DropText(&pair.Oracle, *theirPoint, dropped);
                what = "drop at " + std::to_string(at);
            } else {
                what = "caret " + std::to_string(at) + " (no drop there)";
            }
        } else {
            const QString needle = std::uniform_int_distribution<int>(0, 1)(random) == 0
                                       ? QStringLiteral("a a")
                                       : QStringLiteral("word");
            const int from = RandomPosition(random, pair.Editor, *pair.Oracle.document(), length);
            const QTextCursor ours = pair.Editor.Find(needle, pair.Editor.CursorAt(from).position());
            const QTextCursor theirs = pair.Oracle.document()->find(needle, from);
            what = "find from " + std::to_string(from);
            const int ourStart = ours.isNull() ? -1 : pair.Editor.TextPosition(ours.selectionStart());
            const int theirStart = theirs.isNull() ? -1 : theirs.selectionStart();
            if (ourStart != theirStart) {
                differs = "found at " + std::to_string(ourStart) + " against " + std::to_string(theirStart);
            }
        }
        if (longLeft > 0) {
            --longLeft;
        }
        if (limitLeft > 0) {
            --limitLeft;
        }
        QApplication::processEvents();
        log += std::to_string(step) + ": " + what + "\n";
        if (differs.empty()) {
            if (const auto query = QueryDiffering(pair)) {
                differs = "input method query " + std::to_string(int(*query)) + " after the step";
            }
        }
        const QString ours = pair.Editor.RawText();
        const QString theirs = pair.Oracle.document()->toRawText();
        const bool sameText = ours == theirs;
        const bool sameCaret = EditorCaret(pair.Editor) == OracleCaret(pair.Oracle);
        const bool sameClipboard = ourClipboard == theirClipboard;
        const bool sameChanges = ourChanges.count() == theirChanges.count();
        const std::vector<int> inside = CutsInsideClusters(pair.Editor);
        if (differs.empty() && told != pair.Editor.PlainText()) {
            differs = "the changes told give another text";
        }
        if (!sameText || !sameCaret || !sameClipboard || !sameChanges || !inside.empty() ||
            !differs.empty()) {
            qsizetype at = 0;
            while (at < std::min(ours.size(), theirs.size()) && ours.at(at) == theirs.at(at)) {
                ++at;
            }
            ADD_FAILURE() << "seed " << seed << " step " << step << ": " << what << "\n"
                          << differs << (differs.empty() ? "" : "\n") << "text "
                          << (sameText ? "same" : "differs") << " (lengths " << ours.size() << ", "
                          << theirs.size() << ", first difference at " << at << ")\n"
                          << "caret " << EditorCaret(pair.Editor).first << ".."
                          << EditorCaret(pair.Editor).second << " against " << OracleCaret(pair.Oracle).first
                          << ".." << OracleCaret(pair.Oracle).second << "\n"
                          << "clipboard " << (sameClipboard ? "same" : "differs") << ", changes "
                          << ourChanges.count() << " against " << theirChanges.count() << "\n"
                          << "cuts inside a cluster: " << inside.size()
                          << (inside.empty() ? "" : " (first at ")
                          << (inside.empty() ? "" : std::to_string(inside.front()) + ")") << "\n"
                          << "around it: " << Codes(ours.mid(at - 6, 12)) << " against "
                          << Codes(theirs.mid(at - 6, 12)) << "\n"
                          << "last steps:\n"
                          << log.substr(log.size() > 1500 ? log.size() - 1500 : 0);
            return step;
        }
        ourChanges.clear();
        theirChanges.clear();
        if (earlier.size() > 20) {
            earlier.erase(earlier.begin());
        }
    }
    return steps;
}

} // namespace

/// Far selections with word keys: the key acts at the caret, on the uncut text, whatever the far end.
TEST(TSourceEditorFixedCases, WordKeysWithAFarSelectionActOnTheUncutText)
{
    struct Case
    {
        const char* name;
        QString text;
        int anchor;
        int position;
        std::vector<TKey> keys;
        QString typed;
        std::pair<int, int> caret; ///< after the keys, before the typing
        std::vector<int> lineLengths;
    };
    const QString longWords = QString(20000, u'w') + u' ' + QString(1829, u'v') + u' ' + QString(6040, u'u');
    const Case cases[] = {
        {"descriptions of 9,000 letters, Ctrl+Shift+Left, Delete",
         QStringLiteral("a\t") + QString(9000, u'_') + QStringLiteral("\nb\t") + QString(9000, u'_') +
             QStringLiteral("\nc\tgamma"),
         102,
         12005,
         {{Qt::Key_Left, Qt::ControlModifier | Qt::ShiftModifier, "Ctrl+Shift+Left"},
          {Qt::Key_Delete, Qt::NoModifier, "Delete"}},
         {},
         {102, 9005},
         {2 + 100 + 9000, 7}},
        {"a blank between words, Ctrl+Shift+Left, X",
         QString(800, u'a') + u' ' + QString(2000, u'b') + u' ' + QString(6000, u'c'),
         1000,
         5000,
         {{Qt::Key_Left, Qt::ControlModifier | Qt::ShiftModifier, "Ctrl+Shift+Left"}},
         QStringLiteral("X"),
         {1000, 2802},
         {7001}},
        {"long words, Ctrl+Shift+Right",
         longWords,
         27871,
         20147,
         {{Qt::Key_Right, Qt::ControlModifier | Qt::ShiftModifier, "Ctrl+Shift+Right"}},
         {},
         {27871, 21831},
         {27871}},
        {"long words, Ctrl+Right",
         longWords,
         27871,
         20147,
         {{Qt::Key_Right, Qt::ControlModifier, "Ctrl+Right"}},
         {},
         {21831, 21831},
         {27871}},
        {"long words, Ctrl+Left",
         longWords,
         27871,
         20147,
         {{Qt::Key_Left, Qt::ControlModifier, "Ctrl+Left"}},
         {},
         {20001, 20001},
         {27871}},
        {"long words, the caret at the start, Ctrl+Shift+Left",
         longWords,
         20147,
         27000,
         {{Qt::Key_Left, Qt::ControlModifier | Qt::ShiftModifier, "Ctrl+Shift+Left"}},
         {},
         {20147, 21831},
         {27871}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TPair pair;
        pair.SetText(c.text);
        ASSERT_GT(pair.Editor.blockCount(), pair.Oracle.blockCount()) << "a line held cut";
        Select(pair, c.anchor, c.position);
        for (const TKey& key : c.keys) {
            if (key.Key == Qt::Key_Delete) {
                EXPECT_EQ(EditorCaret(pair.Editor), c.caret);
            }
            Press(&pair.Editor, key.Key, key.Modifiers);
            Press(&pair.Oracle, key.Key, key.Modifiers);
        }
        if (c.keys.back().Key != Qt::Key_Delete) {
            EXPECT_EQ(EditorCaret(pair.Editor), c.caret);
        }
        if (!c.typed.isEmpty()) {
            TypeText(&pair.Editor, c.typed);
            TypeText(&pair.Oracle, c.typed);
        }
        ExpectSame(pair);
        std::vector<int> lengths;
        for (const QString& line : pair.Editor.Lines()) {
            lengths.push_back(int(line.size()));
        }
        EXPECT_EQ(lengths, c.lineLengths);
    }
}

/// A line of line separators (Shift+Enter) while a line is held cut: Home at its start stays there.
TEST(TSourceEditorFixedCases, HomeAtTheStartOfALineOfLineSeparatorsStays)
{
    const QString separated = QStringLiteral("abc\u2028def\u2028ghi");
    const QString cut(5000, u'a');
    struct Case
    {
        const char* name;
        QString text;
        int caret;
    };
    const Case cases[] = {
        {"the first line", separated + u'\n' + cut, 0},
        {"after the long line", cut + u'\n' + separated, 5001},
        {"a long line of them", separated + u'\n' + cut + separated, 12 + 5000 + 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TPair pair;
        pair.SetText(c.text);
        ASSERT_GT(pair.Editor.blockCount(), pair.Oracle.blockCount()) << "a line held cut";
        Select(pair, c.caret, c.caret);
        for (const TKey& key :
             {TKey{Qt::Key_Home, Qt::NoModifier, "Home"}, TKey{Qt::Key_Home, Qt::ShiftModifier, "Shift+Home"},
              TKey{Qt::Key_Delete, Qt::NoModifier, "Delete"}}) {
            Press(&pair.Editor, key.Key, key.Modifiers);
            Press(&pair.Oracle, key.Key, key.Modifiers);
            EXPECT_EQ(EditorCaret(pair.Editor).second, c.caret) << key.Name;
            ExpectSame(pair);
        }
        EXPECT_EQ(pair.Editor.RawText().size(), c.text.size() - 1) << "one character deleted";
        Select(pair, c.caret + 5, c.caret + 5);
        for (const TKey& key :
             {TKey{Qt::Key_Home, Qt::NoModifier, "Home"}, TKey{Qt::Key_End, Qt::ShiftModifier, "Shift+End"},
              TKey{Qt::Key_Home, Qt::ShiftModifier, "Shift+Home"}}) {
            Press(&pair.Editor, key.Key, key.Modifiers);
            Press(&pair.Oracle, key.Key, key.Modifiers);
            ExpectSame(pair);
        }
    }
}

/// An input method's Selection attribute and commit (reconversion, autocorrect) and its composition, at a
/// caret 600 into a line cut or not, while a line is held cut.
TEST(TSourceEditorFixedCases, InputMethodEventsActWhereTheInputMethodSawTheText)
{
    const QString shortLine(1000, u's');
    const QString longLine = QString(3000, u'l') + QStringLiteral("xyz") + QString(3000, u'm');
    for (const int caret : {600, 1001 + 600, 1001 + 3000 + 2}) {
        SCOPED_TRACE(caret);
        TPair pair;
        pair.SetText(shortLine + u'\n' + longLine);
        ASSERT_GT(pair.Editor.blockCount(), pair.Oracle.blockCount()) << "a line held cut";
        Select(pair, caret, caret);
        // What the input method sees, as on the uncut editor.
        for (const Qt::InputMethodQuery query :
             {Qt::ImCursorPosition, Qt::ImAnchorPosition, Qt::ImSurroundingText, Qt::ImAbsolutePosition,
              Qt::ImTextBeforeCursor, Qt::ImTextAfterCursor}) {
            EXPECT_EQ(pair.Editor.inputMethodQuery(query), pair.Oracle.inputMethodQuery(query)) << query;
        }
        const auto selectTwoBefore = [](const QWidget& widget) {
            const int at = widget.inputMethodQuery(Qt::ImCursorPosition).toInt();
            return std::make_unique<QInputMethodEvent>(
                QString(), QList<QInputMethodEvent::Attribute>{QInputMethodEvent::Attribute(
                               QInputMethodEvent::Selection, at - 2, 2, QVariant())});
        };
        const auto commit = [](const QString& text) {
            return [text](const QWidget&) {
                auto event = std::make_unique<QInputMethodEvent>();
                event->setCommitString(text);
                return event;
            };
        };
        SendInputMethod(&pair.Editor, selectTwoBefore);
        SendInputMethod(&pair.Oracle, selectTwoBefore);
        EXPECT_EQ(EditorCaret(pair.Editor), std::make_pair(caret - 2, caret));
        EXPECT_EQ(pair.Editor.inputMethodQuery(Qt::ImCurrentSelection),
                  pair.Oracle.inputMethodQuery(Qt::ImCurrentSelection));
        SendInputMethod(&pair.Editor, commit(QStringLiteral("X")));
        SendInputMethod(&pair.Oracle, commit(QStringLiteral("X")));
        ExpectSame(pair);
        const QString expected =
            QString(shortLine + u'\n' + longLine).replace(caret - 2, 2, QStringLiteral("X"));
        EXPECT_EQ(pair.Editor.PlainText(), expected) << "the two characters before the caret replaced";

        // A composition, shown at the caret, then committed.
        const auto compose = [](const QString& text) {
            return [text](const QWidget&) {
                return std::make_unique<QInputMethodEvent>(text, QList<QInputMethodEvent::Attribute>());
            };
        };
        for (const QString& preedit : {QStringLiteral("\u306b"), QStringLiteral("\u306b\u307b")}) {
            SendInputMethod(&pair.Editor, compose(preedit));
            SendInputMethod(&pair.Oracle, compose(preedit));
            ExpectSame(pair);
            EXPECT_EQ(ShownComposition(pair.Editor, &pair.Editor),
                      std::make_pair(preedit, caret - 1 - (caret > 1000 ? 1001 : 0)));
            EXPECT_EQ(ShownComposition(pair.Editor, &pair.Editor), ShownComposition(pair.Oracle, nullptr));
        }
        SendInputMethod(&pair.Editor, commit(QStringLiteral("\u65e5\u672c")));
        SendInputMethod(&pair.Oracle, commit(QStringLiteral("\u65e5\u672c")));
        ExpectSame(pair);
        EXPECT_EQ(ShownComposition(pair.Editor, &pair.Editor).first, QString());
        EXPECT_EQ(ShownComposition(pair.Oracle, nullptr).first, QString());
    }
}

/// A line of 5,000 flags, Backspace after the first regional indicator: every flag after it pairs anew,
/// and every cut still lies between two of them; a letter with 2,000 combining marks (a cluster longer than
/// the text a cut is judged on) over the place of a cut: no cut inside it, after an edit before it or of it;
/// such a letter at the start of a line cut in pieces shorter than it (no cluster boundary between the
/// start and the place of the cut, the cluster running on past the text judged): no cut inside it either.
TEST(TSourceEditorFixedCases, CutsStayBetweenClustersAfterEveryEdit)
{
    QString flags;
    for (int i = 0; i < 5000; ++i) {
        flags += QStringLiteral("\U0001F1EB\U0001F1F7");
    }
    struct Case
    {
        const char* name;
        QString text;
        int caret;
        TKey key;
        int cutLength = TestCutLength; ///< pieces of three quarters of it
    };
    const Case cases[] = {
        {"Backspace after the first regional indicator",
         flags,
         2,
         {Qt::Key_Backspace, Qt::NoModifier, "Backspace"}},
        {"Delete of the first regional indicator", flags, 0, {Qt::Key_Delete, Qt::NoModifier, "Delete"}},
        {"Backspace of a letter before the flags",
         QStringLiteral("ab") + flags,
         1,
         {Qt::Key_Backspace, Qt::NoModifier, "Backspace"}},
        {"Backspace before a letter with 2,000 combining marks over the place of a cut",
         QString(3000, u'a') + u'e' + QString(2000, QChar(0x301)) + QString(3000, u'a'),
         3000,
         {Qt::Key_Backspace, Qt::NoModifier, "Backspace"}},
        {"Delete of a letter with 2,000 combining marks over the place of a cut",
         QString(3000, u'a') + u'e' + QString(2000, QChar(0x301)) + QString(3000, u'a'),
         3000,
         {Qt::Key_Delete, Qt::NoModifier, "Delete"}},
        {"Backspace after a letter with 2,000 combining marks starting a line cut in pieces of 750",
         u'e' + QString(2000, QChar(0x301)) + QString(3000, u'a'),
         2001,
         {Qt::Key_Backspace, Qt::NoModifier, "Backspace"},
         1000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TSourceEditorTestAccess::TCutLength pieces(c.cutLength);
        TPair pair;
        pair.SetText(c.text);
        ASSERT_TRUE(CutsInsideClusters(pair.Editor).empty());
        Select(pair, c.caret, c.caret);
        Press(&pair.Editor, c.key.Key, c.key.Modifiers);
        Press(&pair.Oracle, c.key.Key, c.key.Modifiers);
        QApplication::processEvents();
        ExpectSame(pair);
        EXPECT_EQ(CutsInsideClusters(pair.Editor), std::vector<int>());
        TypeText(&pair.Editor, QStringLiteral("\U0001F1EB"));
        TypeText(&pair.Oracle, QStringLiteral("\U0001F1EB"));
        QApplication::processEvents();
        ExpectSame(pair);
        EXPECT_EQ(CutsInsideClusters(pair.Editor), std::vector<int>());
    }
}

/// A line of length letters, none the same as the one before it nor any close by, so that text put in
/// the wrong place shows.
QString VariedLetters(int length, int shift = 0)
{
    QString line;
    line.reserve(length);
    for (int i = 0; i < length; ++i) {
        line.append(QChar(u'A' + (i * 7 + i / 26 + shift) % 26));
    }
    return line;
}

/// A drop of one letter at position 0 with the first line held cut, the caret far from it, and the
/// selection dragged there: the letter (the selection) goes in at 0, all else stays.
TEST(TSourceEditorFixedCases, ADropOrADragToTheStartKeepsTheText)
{
    const QString two = VariedLetters(5987) + u'\n' + VariedLetters(300, 3);
    const QString three =
        VariedLetters(5987) + u'\n' + VariedLetters(10213, 5) + u'\n' + VariedLetters(18864, 11);
    struct Case
    {
        const char* name;
        QString text;
        int caret;
        int selected; ///< the selection's length from the caret on, dragged to 0; 0: an X dropped at 0
        QString expected;
    };
    const Case cases[] = {
        {"an X dropped, lines of 5,987 and 300", two, 6100, 0, QStringLiteral("X") + two},
        {"an X dropped, lines of 5,987, 10,213 and 18,864", three, 6100, 0, QStringLiteral("X") + three},
        {"ten letters dragged, lines of 5,987 and 300", two, 6100, 10,
         two.mid(6100, 10) + two.left(6100) + two.mid(6110)},
        {"ten letters dragged, lines of 5,987, 10,213 and 18,864", three, 20000, 10,
         three.mid(20000, 10) + three.left(20000) + three.mid(20010)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TPair pair;
        pair.SetText(c.text);
        ASSERT_GT(pair.Editor.blockCount(), pair.Oracle.blockCount()) << "a line held cut";
        ASSERT_TRUE(pair.Editor.IsContinuation(pair.Editor.document()->findBlockByNumber(1)))
            << "the first line held cut";
        if (c.selected == 0) {
            // The caret where it is, the view scrolled to the start of the text.
            Select(pair, c.caret, c.caret);
            for (QPlainTextEdit* editor : {static_cast<QPlainTextEdit*>(&pair.Editor), &pair.Oracle}) {
                editor->horizontalScrollBar()->setValue(0);
                editor->verticalScrollBar()->setValue(0);
                QApplication::processEvents();
                const QPoint start = editor->cursorRect(QTextCursor(editor->document())).center();
                ASSERT_EQ(editor->cursorForPosition(start).position(), 0);
                DropText(editor, start, QStringLiteral("X"));
            }
        } else {
            Select(pair, c.caret, c.caret + c.selected);
            QMimeData data;
            data.setText(c.text.mid(c.caret, c.selected));
            pair.Editor.DropAt(0, &data, true);
            QTextCursor theirs = pair.Oracle.textCursor();
            theirs.beginEditBlock();
            theirs.removeSelectedText();
            theirs.setPosition(0);
            theirs.insertText(data.text());
            theirs.endEditBlock();
            pair.Oracle.setTextCursor(theirs);
        }
        QApplication::processEvents();
        EXPECT_TRUE(pair.Editor.PlainText() == c.expected)
            << "length " << pair.Editor.PlainText().size() << " of " << c.expected.size();
        ExpectSame(pair);
    }
}

/// One line of 5,719 code units of runs of one letter and runs of flags; the last 260 letters (a run of
/// "a") selected from its end back and dragged to 860, into the first run of "a": that run grows by 260,
/// the last one shrinks by as much, the flags and the "b" between stay where they were.
TEST(TSourceEditorFixedCases, ADragWithinRunsOfFlagsAndOfOneLetterMovesTheSelectionAlone)
{
    const QString flags = QStringLiteral("\U0001F1EB\U0001F1F7");
    const QString line = QString(1200, u'a') + flags.repeated(300) + QString(800, u'b') +
                         QString(1500, u'a') + flags.repeated(100) + QString(619, u'a');
    ASSERT_EQ(line.size(), 5719);
    const QString expected = QString(1460, u'a') + flags.repeated(300) + QString(800, u'b') +
                             QString(1500, u'a') + flags.repeated(100) + QString(359, u'a');
    TPair pair;
    pair.SetText(line);
    ASSERT_GT(pair.Editor.blockCount(), 1) << "held cut";
    Select(pair, 5719, 5459);
    QMimeData data;
    data.setText(QString(260, u'a'));
    pair.Editor.DropAt(860, &data, true);
    QTextCursor theirs = pair.Oracle.textCursor();
    theirs.beginEditBlock();
    theirs.removeSelectedText();
    theirs.setPosition(860);
    theirs.insertText(data.text());
    theirs.endEditBlock();
    pair.Oracle.setTextCursor(theirs);
    EXPECT_TRUE(pair.Editor.PlainText() == expected);
    EXPECT_EQ(EditorCaret(pair.Editor).second, 860 + 260) << "the caret after the text moved";
    ExpectSame(pair);
}

/// A composition shown in a piece that ends at a cut, then a click in the text: the composition ends as
/// in a plain editor (taken away: no input method commits it here) and the cut stays a cut.
TEST(TSourceEditorFixedCases, AClickWhileACompositionIsShownAtACutAddsNoLineBreak)
{
    const QString text = QString(1000, u's') + u'\n' + VariedLetters(8011);
    for (const int caret : {1001 + 3000, 1001 + 3072, 1001 + 6100}) {
        SCOPED_TRACE(caret);
        TPair pair;
        pair.SetText(text);
        ASSERT_EQ(pair.Editor.blockCount(), 4) << "the long line held in three pieces";
        Select(pair, caret, caret);
        const auto compose = [](const QWidget&) {
            return std::make_unique<QInputMethodEvent>(QStringLiteral("\u306b\u307b"),
                                                       QList<QInputMethodEvent::Attribute>());
        };
        SendInputMethod(&pair.Editor, compose);
        SendInputMethod(&pair.Oracle, compose);
        ASSERT_EQ(ShownComposition(pair.Editor, &pair.Editor).first, QStringLiteral("\u306b\u307b"));
        // A click at position 500 of the first line, in each editor where it shows it.
        for (QPlainTextEdit* editor : {static_cast<QPlainTextEdit*>(&pair.Editor), &pair.Oracle}) {
            QTextCursor at(editor->document());
            at.setPosition(500);
            const QRect shown = editor->cursorRect(at);
            editor->ensureCursorVisible();
            QTest::mouseClick(editor->viewport(), Qt::LeftButton, {}, editor->cursorRect(at).center());
            Q_UNUSED(shown);
        }
        QApplication::processEvents();
        EXPECT_EQ(pair.Editor.Lines(), text.split(u'\n')) << "no line break added";
        EXPECT_EQ(ShownComposition(pair.Editor, &pair.Editor).first, QString());
        EXPECT_TRUE(pair.Editor.RawText() == pair.Oracle.document()->toRawText());
        // The cuts are still cuts: typing after the click goes where a plain editor puts it.
        Select(pair, caret, caret);
        TypeText(&pair.Editor, QStringLiteral("y"));
        TypeText(&pair.Oracle, QStringLiteral("y"));
        ExpectSame(pair);
    }
}

/// An input method's commit whose replacement runs from a short line on into the next line, which is
/// held cut: what it names is replaced, as in a plain editor.
TEST(TSourceEditorFixedCases, ACommitReplacingIntoALineHeldCutReplacesWhatItNames)
{
    const QString text = QString(1000, u's') + u'\n' + VariedLetters(8011);
    struct Case
    {
        const char* name;
        int anchor;
        int position;
        int start;
        int length;
        QString commit;
        QString expected;
    };
    const Case cases[] = {
        {"from the caret into the cut line", 990, 990, 0, 7055, QStringLiteral("X"),
         text.left(990) + u'X' + text.mid(990 + 7055)},
        {"from before the caret, nothing committed", 990, 990, -10, 7065, QString(),
         text.left(980) + text.mid(980 + 7065)},
        {"back from the cut line into the short line", 8000, 8000, -7500, 7000, QStringLiteral("YZ"),
         text.left(500) + QStringLiteral("YZ") + text.mid(7500)},
        {"over a selection, from where it was", 900, 950, 0, 6000, QStringLiteral("W"),
         text.left(900) + u'W' + text.mid(950 + 6000)},
        {"reaching past the end: nothing replaced", 990, 990, 0, 9000, QStringLiteral("V"),
         text.left(990) + u'V' + text.mid(990)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TPair pair;
        pair.SetText(text);
        ASSERT_GT(pair.Editor.blockCount(), pair.Oracle.blockCount()) << "a line held cut";
        Select(pair, c.anchor, c.position);
        const auto commit = [&](const QWidget&) {
            auto event = std::make_unique<QInputMethodEvent>();
            event->setCommitString(c.commit, c.start, c.length);
            return event;
        };
        SendInputMethod(&pair.Editor, commit);
        SendInputMethod(&pair.Oracle, commit);
        EXPECT_TRUE(pair.Editor.PlainText() == c.expected)
            << "length " << pair.Editor.PlainText().size() << " of " << c.expected.size();
        ExpectSame(pair);
        EXPECT_EQ(QueryDiffering(pair), std::nullopt);
    }
}

/// Word keys in a word of exactly 131,072 letters (the reach of a word key, 128K characters) act as on the
/// uncut text.
TEST(TSourceEditorFixedCases, WordKeysReachAcrossAWordOf128KLetters)
{
    const int word = 1 << 17;
    const QString text = QStringLiteral("one ") + QString(word, u'w') + QStringLiteral(" two");
    const int start = 4;
    const int end = 4 + word;
    struct Case
    {
        const char* name;
        int caret;
        TKey key;
        std::pair<int, int> expected; ///< anchor and caret after the key
        QString left;                 ///< the text after the key, null: unchanged
    };
    const Case cases[] = {
        {"Ctrl+Right from its start",
         start,
         {Qt::Key_Right, Qt::ControlModifier, "Ctrl+Right"},
         {end + 1, end + 1},
         {}},
        {"Ctrl+Shift+Right from its start",
         start,
         {Qt::Key_Right, Qt::ControlModifier | Qt::ShiftModifier, "Ctrl+Shift+Right"},
         {start, end + 1},
         {}},
        {"Ctrl+Left from its end", end, {Qt::Key_Left, Qt::ControlModifier, "Ctrl+Left"}, {start, start}, {}},
        {"Ctrl+Backspace at its end",
         end,
         {Qt::Key_Backspace, Qt::ControlModifier, "Ctrl+Backspace"},
         {start, start},
         QStringLiteral("one  two")},
        {"Ctrl+Delete at its start",
         start,
         {Qt::Key_Delete, Qt::ControlModifier, "Ctrl+Delete"},
         {start, start},
         QStringLiteral("one two")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TPair pair;
        pair.SetText(text);
        ASSERT_GT(pair.Editor.blockCount(), 30) << "held cut";
        Select(pair, c.caret, c.caret);
        Press(&pair.Editor, c.key.Key, c.key.Modifiers);
        Press(&pair.Oracle, c.key.Key, c.key.Modifiers);
        EXPECT_EQ(EditorCaret(pair.Editor), c.expected);
        EXPECT_TRUE(pair.Editor.PlainText() == (c.left.isNull() ? text : c.left));
        ExpectSame(pair);
    }
}

/// A few short walks in every run; OLM_WALK_STEPS=N walks N steps in all (seeds of 2,000 steps each).
TEST(TSourceEditorWalk, KeysPastesDropsAndFindActAsOnTheUncutText)
{
    const int total = qEnvironmentVariableIntValue("OLM_WALK_STEPS");
    const int perSeed = total > 0 ? 2000 : 100;
    const int seeds = total > 0 ? std::max(1, total / perSeed) : 4;
    const unsigned first = unsigned(qEnvironmentVariableIntValue("OLM_WALK_SEED"));
    int walked = 0;
    for (int seed = 0; seed < seeds; ++seed) {
        const int steps = Walk(first + unsigned(seed), perSeed);
        walked += steps;
        if (steps < perSeed) {
            break;
        }
    }
    RecordProperty("steps", walked);
    std::printf("walked %d steps\n", walked);
}

/// A combining mark typed over a selection that starts right after a cut: it joins the character before
/// the cut, and the cut goes rather than part the two (a line of 209,222 characters at the editor's own
/// limit: "abcdef" typed at 0 moves a word start onto the cut; the word selected by Ctrl+Shift+Left from a
/// selection inside it, then U+0308 typed).
TEST(TSourceEditorFixedCases, AMarkTypedOverASelectionAfterACutKeepsItsBase)
{
    const TSourceEditorTestAccess::TCutLength limit(LongLineLength);
    const QString line = QString(9215, u'x') + u' ' + QString(209222 - 9216, u'y');
    TPair pair;
    pair.SetText(line);
    ASSERT_GT(pair.Editor.blockCount(), 60) << "held cut";
    Select(pair, 0, 0);
    for (const QString& letter : QStringLiteral("abcdef").split(QString(), Qt::SkipEmptyParts)) {
        TypeText(&pair.Editor, letter);
        TypeText(&pair.Oracle, letter);
    }
    QApplication::processEvents();
    ASSERT_TRUE(pair.Editor.CursorAt(9222).atBlockEnd() &&
                pair.Editor.IsContinuation(pair.Editor.CursorAt(9222).block().next()))
        << "a cut right before the word";
    Select(pair, 9227, 9224);
    Press(&pair.Editor, Qt::Key_Left, Qt::ControlModifier | Qt::ShiftModifier);
    Press(&pair.Oracle, Qt::Key_Left, Qt::ControlModifier | Qt::ShiftModifier);
    ExpectSame(pair);
    TypeText(&pair.Editor, QStringLiteral("\u0308"));
    TypeText(&pair.Oracle, QStringLiteral("\u0308"));
    QApplication::processEvents();
    ExpectSame(pair);
    EXPECT_EQ(CutsInsideClusters(pair.Editor), std::vector<int>());
}
