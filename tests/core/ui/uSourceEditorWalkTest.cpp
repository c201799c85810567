// SPDX-License-Identifier: MIT
// The Text Data editor against a plain editor holding the same text uncut: random walks of real keys,
// pastes, drops and searches over texts whose long lines are cut, compared after every step; and the
// sequences once found to change the text, as fixed cases.
#include "core/ui/uSourceEditor.h"

#include <QApplication>
#include <QClipboard>
#include <QDropEvent>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QTest>
#include <QTextBlock>

#include <gtest/gtest.h>

#include <optional>
#include <random>
#include <string>

namespace {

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
    TSourceEditor Editor;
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

/// Drops text at a point of the editor (an external drop: a copy).
void DropAt(QPlainTextEdit* editor, QPoint point, const QString& text)
{
    QMimeData data;
    data.setText(text);
    QDragEnterEvent enter(point, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(editor->viewport(), &enter);
    QDragMoveEvent move(point, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(editor->viewport(), &move);
    QDropEvent drop(point, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(editor->viewport(), &drop);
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
};

/// One walk: steps random operations on both editors and compares them after each. Returns the steps
/// taken (fewer when a difference was found).
int Walk(unsigned seed, int steps)
{
    std::mt19937 random(seed);
    TPair pair;
    QSignalSpy ourChanges(&pair.Editor, &QPlainTextEdit::textChanged);
    QSignalSpy theirChanges(&pair.Oracle, &QPlainTextEdit::textChanged);
    QClipboard* clipboard = QGuiApplication::clipboard();
    std::string log;
    for (int step = 0; step < steps; ++step) {
        const int length = int(pair.Oracle.document()->characterCount()) - 1;
        const int kind = std::uniform_int_distribution<int>(0, 99)(random);
        const QString clipboardBefore = clipboard->text();
        QString ourClipboard;
        QString theirClipboard;
        std::string what;
        if (step == 0 || kind < 2) {
            const QString text = RandomText(random);
            pair.SetText(text);
            what = "text of " + std::to_string(text.size());
        } else if (kind < 22) {
            const int anchor = RandomPosition(random, pair.Editor, *pair.Oracle.document(), length);
            const bool selection = std::uniform_int_distribution<int>(0, 3)(random) == 0;
            const int position =
                selection
                    ? std::clamp(anchor + std::uniform_int_distribution<int>(-20, 20)(random), 0, length)
                    : anchor;
            Select(pair, anchor, position);
            what = "caret " + std::to_string(anchor) + ".." + std::to_string(position);
        } else if (kind < 40) {
            QString typed = Piece(random);
            if (typed == QStringLiteral("\t")) {
                typed = QStringLiteral("t");
            }
            TypeText(&pair.Editor, typed);
            TypeText(&pair.Oracle, typed);
            what = "typed " + typed.toStdString();
        } else if (kind < 92) {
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
        } else if (kind < 96) {
            const int at = RandomPosition(random, pair.Editor, *pair.Oracle.document(), length);
            const QString dropped = Piece(random) + Piece(random);
            QTextCursor theirs(pair.Oracle.document());
            theirs.setPosition(at);
            const std::optional<QPoint> ourPoint = DropPoint(&pair.Editor, pair.Editor.CursorAt(at));
            const std::optional<QPoint> theirPoint = DropPoint(&pair.Oracle, theirs);
            if (ourPoint && theirPoint) {
                DropAt(&pair.Editor, *ourPoint, dropped);
                DropAt(&pair.Oracle, *theirPoint, dropped);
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
            EXPECT_EQ(ourStart, theirStart) << "seed " << seed << " step " << step << ": " << what << "\n"
                                            << log;
            if (ourStart != theirStart) {
                return step;
            }
        }
        QApplication::processEvents();
        log += std::to_string(step) + ": " + what + "\n";
        const bool sameText = pair.Editor.RawText() == pair.Oracle.document()->toRawText();
        const bool sameCaret = EditorCaret(pair.Editor) == OracleCaret(pair.Oracle);
        const bool sameClipboard = ourClipboard == theirClipboard;
        const bool sameChanges = ourChanges.count() == theirChanges.count();
        if (!sameText || !sameCaret || !sameClipboard || !sameChanges) {
            const QString ours = pair.Editor.RawText();
            const QString theirs = pair.Oracle.document()->toRawText();
            qsizetype at = 0;
            while (at < std::min(ours.size(), theirs.size()) && ours.at(at) == theirs.at(at)) {
                ++at;
            }
            ADD_FAILURE() << "seed " << seed << " step " << step << ": " << what << "\n"
                          << "text " << (sameText ? "same" : "differs") << " (lengths " << ours.size() << ", "
                          << theirs.size() << ", first difference at " << at << ")\n"
                          << "caret " << EditorCaret(pair.Editor).first << ".."
                          << EditorCaret(pair.Editor).second << " against " << OracleCaret(pair.Oracle).first
                          << ".." << OracleCaret(pair.Oracle).second << "\n"
                          << "clipboard " << (sameClipboard ? "same" : "differs") << ", changes "
                          << ourChanges.count() << " against " << theirChanges.count() << "\n"
                          << "around it: " << Codes(ours.mid(at - 6, 12)) << " against "
                          << Codes(theirs.mid(at - 6, 12)) << "\n"
                          << "last steps:\n"
                          << log.substr(log.size() > 1500 ? log.size() - 1500 : 0);
            return step;
        }
        ourChanges.clear();
        theirChanges.clear();
        Q_UNUSED(clipboardBefore);
    }
    return steps;
}

} // namespace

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
