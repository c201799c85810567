// SPDX-License-Identifier: MIT
// The key sequences that once changed a long line of the Text Data, played through a display window of
// either program (its event filters, its snapshots and its editor), with the text each must leave.
#pragma once

#include "core/uGlobalVars.h"
#include "core/ui/uDisplayWinBase.h"
#include "core/ui/uSourceEditor.h"

#include "common/DisplayWinBaseTestAccess.h"
#include "common/SourceEditorTestAccess.h"
#include "common/TextDrops.h"

#include <QApplication>
#include <QClipboard>
#include <QDropEvent>
#include <QInputMethodEvent>
#include <QMimeData>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>
#include <QTextBoundaryFinder>
#include <QTextLayout>

#include <cmath>

#include <gtest/gtest.h>

#include <functional>
#include <vector>

/// Plays each sequence on the Text Data of a shown display window and compares the lines it leaves.
/// The Text Data position of the first place `lines` (joined with line breaks) hold `text`, or -1.
inline int TextDataPosition(const QStringList& lines, const QString& text)
{
    int position = 0;
    for (const QString& line : lines) {
        const qsizetype at = line.indexOf(text);
        if (at >= 0) {
            return position + int(at);
        }
        position += int(line.size()) + 1;
    }
    return -1;
}

inline void ExpectLongLineEditsKeepTheText(TDisplayWinBase& display)
{
    const QString line5000(5000, u'a');
    struct Case
    {
        const char* name;
        QString text;
        int caret;
        std::function<void(TSourceEditor*)> play;
        QStringList expected;
    };
    const auto keys = [](std::initializer_list<Qt::Key> pressed, Qt::KeyboardModifiers modifiers = {}) {
        // Copied: the initializer list's array lives only as long as the call that builds the case.
        return [pressed = std::vector<Qt::Key>(pressed), modifiers](TSourceEditor* editor) {
            for (Qt::Key key : pressed) {
                QTest::keyClick(editor, key, modifiers);
            }
        };
    };
    const Case cases[] = {
        {"Enter, Enter, Backspace, Backspace at the end of a piece",
         line5000,
         3072,
         keys({Qt::Key_Return, Qt::Key_Return, Qt::Key_Backspace, Qt::Key_Backspace}),
         {line5000}},
        {"Enter, Enter at the end of a piece",
         line5000,
         3072,
         keys({Qt::Key_Return, Qt::Key_Return}),
         {line5000.left(3072), QString(), line5000.mid(3072)}},
        {"3,072 Backspaces, then Enter",
         QString(4097, u'a'),
         3072,
         [](TSourceEditor* editor) {
             for (int i = 0; i < 3072; ++i) {
                 QTest::keyClick(editor, Qt::Key_Backspace);
             }
             QTest::keyClick(editor, Qt::Key_Return);
         },
         {QString(), QString(1025, u'a')}},
        {"Ctrl+V at the start",
         line5000,
         0,
         [](TSourceEditor* editor) {
             QGuiApplication::clipboard()->setText(QStringLiteral("X"));
             QTest::keyClick(editor, Qt::Key_V, Qt::ControlModifier);
         },
         {QStringLiteral("X") + line5000}},
        {"a drop at the start",
         line5000,
         0,
         [](TSourceEditor* editor) {
             editor->ensureCursorVisible();
             DropText(editor, editor->cursorRect().center(), QStringLiteral("X"));
         },
         {QStringLiteral("X") + line5000}},
        {"Ctrl+Backspace at the end of a long word",
         QStringLiteral("one ") + line5000,
         5004,
         keys({Qt::Key_Backspace}, Qt::ControlModifier),
         {QStringLiteral("one ")}},
        {"Delete before a letter with its mark at the cut",
         QString(3071, u'a') + QStringLiteral("e\u0301") + QString(2000, u'a'),
         3071,
         keys({Qt::Key_Delete}),
         {QString(5071, u'a')}},
        {"Shift+Right, Shift+Left, Backspace at the end of a piece",
         line5000 + QStringLiteral("b"),
         3072,
         [](TSourceEditor* editor) {
             QTest::keyClick(editor, Qt::Key_Right, Qt::ShiftModifier);
             QTest::keyClick(editor, Qt::Key_Left, Qt::ShiftModifier);
             QTest::keyClick(editor, Qt::Key_Backspace);
         },
         {QString(4999, u'a') + QStringLiteral("b")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        display.SetSourceText(c.text);
        TSourceEditor* editor = TDisplayWinBaseTestAccess::Source(display); // the text handed over
        ASSERT_GT(editor->blockCount(), int(c.text.count(u'\n')) + 1) << "the long line is held cut";
        editor->setFocus();
        editor->setTextCursor(editor->CursorAt(c.caret));
        c.play(editor);
        QApplication::processEvents();
        EXPECT_EQ(display.SourceLines(), c.expected);
    }
}

/// Column names of every length up to three TAB stops, each followed by a TAB and a value, in the Text Data
/// of a shown display window: each TAB shows as a gap of a blank or more, and every value starts on a
/// stop.
inline void ExpectATabAfterALongNameIsAGap(TDisplayWinBase& display)
{
    QStringList names;
    for (int length = 1; length <= 24; ++length) {
        names += QStringLiteral("_partition") + QString(length, u'x');
    }
    display.SetSourceText(QStringLiteral("id\t") + names.join(u'\t') + QStringLiteral("\nr1\t") +
                          QStringList(names.size(), QStringLiteral("1")).join(u'\t'));
    TSourceEditor* editor = TDisplayWinBaseTestAccess::Source(display);
    editor->moveCursor(QTextCursor::Start);
    QApplication::processEvents();
    const qreal blank = QFontMetricsF(editor->font()).horizontalAdvance(u' ');
    const qreal stop = editor->tabStopDistance();
    ASSERT_GT(stop, 4 * blank);
    const QTextBlock header = editor->document()->firstBlock();
    const QString text = header.text();
    const int left = editor->cursorRect(QTextCursor(header)).left();
    for (qsizetype tab = text.indexOf(u'\t'); tab >= 0; tab = text.indexOf(u'\t', tab + 1)) {
        QTextCursor before(header);
        before.setPosition(header.position() + int(tab));
        QTextCursor after(header);
        after.setPosition(header.position() + int(tab) + 1);
        const int nameEnd = editor->cursorRect(before).left();
        const int valueStart = editor->cursorRect(after).left();
        EXPECT_GE(valueStart - nameEnd, int(blank) - 1) << "a gap after column " << tab;
        EXPECT_NEAR(std::fmod(valueStart - left + 0.5, stop), 0.5, 1.5) << "on a stop after column " << tab;
    }
}

/// One edit of the Text Data of a shown display window as the user makes it, with the lines an uncut editor
/// leaves and what else must hold after it.
struct TLongLineEdit
{
    const char* name;
    QString text;
    std::function<void(TSourceEditor*)> play;
    QStringList expected;
};

inline void ExpectLongLineEdits(TDisplayWinBase& display, const std::vector<TLongLineEdit>& edits)
{
    for (const TLongLineEdit& edit : edits) {
        SCOPED_TRACE(edit.name);
        display.SetSourceText(edit.text);
        TSourceEditor* editor = TDisplayWinBaseTestAccess::Source(display);
        ASSERT_GT(editor->blockCount(), int(edit.text.count(u'\n')) + 1) << "a line held cut";
        editor->setFocus();
        edit.play(editor);
        QApplication::processEvents();
        EXPECT_EQ(display.SourceLines(), edit.expected);
    }
}

/// Selects from anchor to position (Text Data positions).
inline void SelectTextData(TSourceEditor* editor, int anchor, int position)
{
    QTextCursor cursor = editor->CursorAt(anchor);
    cursor.setPosition(editor->CursorAt(position).position(), QTextCursor::KeepAnchor);
    editor->setTextCursor(cursor);
}

/// A word key with a far selection acts at the caret, on the text as typed: it neither stops at the cut
/// nor runs on into the text at the other end of the selection.
inline void ExpectWordKeysWithAFarSelectionActOnTheUncutText(TDisplayWinBase& display)
{
    const QString underscores(9000, u'_');
    const QString longWords = QString(20000, u'w') + u' ' + QString(1829, u'v') + u' ' + QString(6040, u'u');
    const auto select = [](int anchor, int position, Qt::Key key, Qt::KeyboardModifiers modifiers,
                           const QString& typed) {
        return [=](TSourceEditor* editor) {
            SelectTextData(editor, anchor, position);
            QTest::keyClick(editor, key, modifiers);
            if (typed.isEmpty()) {
                QTest::keyClick(editor, Qt::Key_Delete);
            } else {
                QTest::keyClicks(editor, typed);
            }
        };
    };
    const Qt::KeyboardModifiers word = Qt::ControlModifier | Qt::ShiftModifier;
    ExpectLongLineEdits(display,
                        {
                            {"descriptions of 9,000 letters: Ctrl+Shift+Left, Delete",
                             QStringLiteral("a\t") + underscores + QStringLiteral("\nb\t") + underscores +
                                 QStringLiteral("\nc\tgamma"),
                             select(102, 9005 + 3000, Qt::Key_Left, word, {}),
                             {QStringLiteral("a\t") + QString(9100, u'_'), QStringLiteral("c\tgamma")}},
                            {"a blank between words: Ctrl+Shift+Left, X",
                             QString(800, u'a') + u' ' + QString(2000, u'b') + u' ' + QString(6000, u'c'),
                             select(1000, 5000, Qt::Key_Left, word, QStringLiteral("X")),
                             {QString(800, u'a') + u' ' + QString(199, u'b') + u'X' + QString(6000, u'c')}},
                            {"long words: Ctrl+Shift+Right, Y",
                             longWords,
                             select(27871, 20147, Qt::Key_Right, word, QStringLiteral("Y")),
                             {longWords.left(21831) + u'Y'}},
                            {"long words: Ctrl+Right, Y",
                             longWords,
                             select(27871, 20147, Qt::Key_Right, Qt::ControlModifier, QStringLiteral("Y")),
                             {longWords.left(21831) + u'Y' + longWords.mid(21831)}},
                            {"long words: Ctrl+Left, Y",
                             longWords,
                             select(27871, 20147, Qt::Key_Left, Qt::ControlModifier, QStringLiteral("Y")),
                             {longWords.left(20001) + u'Y' + longWords.mid(20001)}},
                        });
}

/// A line of line separators (Shift+Enter) while a line is held cut: Home and Shift+Home at its start stay
/// there, and Delete then deletes one character.
inline void ExpectHomeAtTheStartOfALineOfLineSeparatorsStays(TDisplayWinBase& display)
{
    const QString separated = QStringLiteral("abc\u2028def\u2028ghi");
    const QString cut(5000, u'a');
    const auto homeShiftHomeDelete = [](int caret) {
        return [caret](TSourceEditor* editor) {
            editor->setTextCursor(editor->CursorAt(caret));
            QTest::keyClick(editor, Qt::Key_Home);
            QTest::keyClick(editor, Qt::Key_Home, Qt::ShiftModifier);
            QTest::keyClick(editor, Qt::Key_Delete);
        };
    };
    ExpectLongLineEdits(display,
                        {
                            {"the first line",
                             separated + u'\n' + cut,
                             homeShiftHomeDelete(0),
                             {QStringLiteral("bc"), QStringLiteral("def"), QStringLiteral("ghi"), cut}},
                            {"after the long line",
                             cut + u'\n' + separated,
                             homeShiftHomeDelete(5001),
                             {cut, QStringLiteral("bc"), QStringLiteral("def"), QStringLiteral("ghi")}},
                        });
}

/// An input method at a caret 600 into a line, cut or not, while a line is held cut: a Selection attribute
/// (two characters before the caret, as the input method sees the line) then a commit replaces those
/// two; a composition is shown at the caret until it is committed.
inline void ExpectInputMethodEventsActAtTheCaret(TDisplayWinBase& display)
{
    const QString shortLine(1000, u's');
    const QString longLine = QString(3000, u'l') + QString(3000, u'm');
    const auto reconvert = [](int caret) {
        return [caret](TSourceEditor* editor) {
            editor->setTextCursor(editor->CursorAt(caret));
            const int at = editor->inputMethodQuery(Qt::ImCursorPosition).toInt();
            QInputMethodEvent selection(
                {}, {QInputMethodEvent::Attribute(QInputMethodEvent::Selection, at - 2, 2, QVariant())});
            QApplication::sendEvent(editor, &selection);
            QInputMethodEvent commit;
            commit.setCommitString(QStringLiteral("X"));
            QApplication::sendEvent(editor, &commit);
        };
    };
    const auto compose = [](int caret, int inBlock) {
        return [caret, inBlock](TSourceEditor* editor) {
            editor->setTextCursor(editor->CursorAt(caret));
            const QString preedit = QStringLiteral("\u306b\u307b");
            QInputMethodEvent composition(preedit, {});
            QApplication::sendEvent(editor, &composition);
            const QTextLayout* layout = editor->textCursor().block().layout();
            EXPECT_EQ(layout->preeditAreaText(), preedit) << "shown";
            EXPECT_EQ(layout->preeditAreaPosition(), inBlock) << "at the caret";
            QInputMethodEvent commit;
            commit.setCommitString(QStringLiteral("\u65e5\u672c"));
            QApplication::sendEvent(editor, &commit);
            EXPECT_EQ(editor->textCursor().block().layout()->preeditAreaText(), QString());
        };
    };
    const QString text = shortLine + u'\n' + longLine;
    ExpectLongLineEdits(
        display, {
                     {"reconversion in the short line",
                      text,
                      reconvert(600),
                      {QString(598, u's') + u'X' + QString(400, u's'), longLine}},
                     {"reconversion in the cut line",
                      text,
                      reconvert(1001 + 600),
                      {shortLine, QString(598, u'l') + u'X' + longLine.mid(600)}},
                     {"reconversion in the cut line after its first cut",
                      text,
                      reconvert(1001 + 3600),
                      {shortLine, longLine.left(3598) + u'X' + longLine.mid(3600)}},
                     {"a composition in the short line",
                      text,
                      compose(600, 600),
                      {QString(600, u's') + QStringLiteral("\u65e5\u672c") + QString(400, u's'), longLine}},
                     {"a composition in the cut line",
                      text,
                      compose(1001 + 600, 600),
                      {shortLine, longLine.left(600) + QStringLiteral("\u65e5\u672c") + longLine.mid(600)}},
                 });
}

/// A line of 5,000 flags, Backspace after the first regional indicator: the flags after it pair anew, and
/// every cut still lies between two grapheme clusters of the line as typed.
inline void ExpectCutsStayBetweenClustersAfterAnEdit(TDisplayWinBase& display)
{
    QString flags;
    for (int i = 0; i < 5000; ++i) {
        flags += QStringLiteral("\U0001F1EB\U0001F1F7");
    }
    ExpectLongLineEdits(display, {{"Backspace after the first regional indicator",
                                   flags,
                                   [](TSourceEditor* editor) {
                                       editor->setTextCursor(editor->CursorAt(2));
                                       QTest::keyClick(editor, Qt::Key_Backspace);
                                       QApplication::processEvents();
                                       const QString line = editor->Lines().front();
                                       QTextBoundaryFinder clusters(QTextBoundaryFinder::Grapheme, line);
                                       int cuts = 0;
                                       for (QTextBlock block = editor->document()->begin(); block.isValid();
                                            block = block.next()) {
                                           if (editor->IsContinuation(block)) {
                                               ++cuts;
                                               clusters.setPosition(editor->TextPosition(block.position()));
                                               EXPECT_TRUE(clusters.isAtBoundary())
                                                   << "a cut at " << clusters.position();
                                           }
                                       }
                                       EXPECT_GT(cuts, 4);
                                   },
                                   {flags.mid(2)}}});
}

/// A line of length letters, none the same as the one before it nor any close by, so that text put in the
/// wrong place shows.
inline QString VariedLetters(int length, int shift = 0)
{
    QString line;
    line.reserve(length);
    for (int i = 0; i < length; ++i) {
        line.append(QChar(u'A' + (i * 7 + i / 26 + shift) % 26));
    }
    return line;
}

/// Pastes text over the whole Text Data with Ctrl+V, as a user does, and checks that the first line is held
/// cut.
inline void PasteOverTheTextData(TDisplayWinBase& display, TSourceEditor* editor, const QString& text)
{
    editor->setFocus();
    QApplication::clipboard()->setText(text);
    editor->selectAll();
    QTest::keyClick(editor, Qt::Key_V, Qt::ControlModifier);
    QApplication::processEvents();
    ASSERT_EQ(display.SourceLines(), text.split(u'\n'));
    ASSERT_GT(editor->blockCount(), 2) << "the first line held cut";
}

/// With the caret at caret and the view at the top, drops text at the start of the Text Data.
inline void DropAtTheStart(TSourceEditor* editor, int caret, const QString& text)
{
    editor->setFocus();
    editor->setTextCursor(editor->CursorAt(caret));
    editor->horizontalScrollBar()->setValue(0);
    editor->verticalScrollBar()->setValue(0);
    QApplication::processEvents();
    DropText(editor, editor->cursorRect(QTextCursor(editor->document())).center(), text);
    QApplication::processEvents();
}

/// The seams of a line held cut, each as the user meets it in the Text Data of a shown display window,
/// with the text worked out by hand: a drop and a drag to the start with the first line held cut, a drag
/// within runs of flags and of one letter, a click while a composition is shown at a cut, an input
/// method's commit replacing from a short line into a line held cut, a line that is one run of flags
/// pasted, word keys across a word of 131,072 letters.
inline void ExpectTheSeamsOfCutLinesKeepTheText(TDisplayWinBase& display)
{
    const QString first = VariedLetters(5987);
    const QString second = VariedLetters(300, 3);
    const QString flag = QStringLiteral("\U0001F1EB\U0001F1F7");
    const QString runs = QString(1200, u'a') + flag.repeated(300) + QString(800, u'b') + QString(1500, u'a') +
                         flag.repeated(100) + QString(619, u'a');
    const QString shortLine(1000, u's');
    const QString cutLine = VariedLetters(8011);
    const QString word(1 << 17, u'w');
    const auto dropXAtTheStart = [](TSourceEditor* editor) {
        editor->setTextCursor(editor->CursorAt(6100));
        editor->horizontalScrollBar()->setValue(0);
        editor->verticalScrollBar()->setValue(0);
        QApplication::processEvents();
        DropText(editor, editor->cursorRect(QTextCursor(editor->document())).center(), QStringLiteral("X"));
    };
    const auto drag = [](int anchor, int position, int target, QString text) {
        return [=](TSourceEditor* editor) {
            SelectTextData(editor, anchor, position);
            QMimeData data;
            data.setText(text);
            TSourceEditorTestAccess::DropAt(*editor, target, &data, true);
        };
    };
    ExpectLongLineEdits(
        display, {
                     {"an X dropped at the start, the caret at 6,100",
                      first + u'\n' + second,
                      dropXAtTheStart,
                      {QStringLiteral("X") + first, second}},
                     {"ten letters at 6,100 dragged to the start",
                      first + u'\n' + second,
                      drag(6100, 6110, 0, second.mid(112, 10)),
                      {second.mid(112, 10) + first, second.left(112) + second.mid(122)}},
                     {"260 letters of a run dragged into another run",
                      runs,
                      drag(5719, 5459, 860, QString(260, u'a')),
                      {QString(1460, u'a') + flag.repeated(300) + QString(800, u'b') + QString(1500, u'a') +
                       flag.repeated(100) + QString(359, u'a')}},
                     {"a click while a composition is shown in a piece ending at a cut",
                      shortLine + u'\n' + cutLine,
                      [](TSourceEditor* editor) {
                          editor->setTextCursor(editor->CursorAt(1001 + 3000));
                          QInputMethodEvent composition(QStringLiteral("\u306b\u307b"), {});
                          QApplication::sendEvent(editor, &composition);
                          EXPECT_EQ(editor->textCursor().block().layout()->preeditAreaText(),
                                    QStringLiteral("\u306b\u307b"));
                          editor->horizontalScrollBar()->setValue(0);
                          editor->verticalScrollBar()->setValue(0);
                          QApplication::processEvents();
                          QTest::mouseClick(editor->viewport(), Qt::LeftButton, {},
                                            editor->cursorRect(editor->CursorAt(500)).center());
                      },
                      {shortLine, cutLine}},
                     {"a commit replacing from a short line into the line held cut",
                      shortLine + u'\n' + cutLine,
                      [](TSourceEditor* editor) {
                          editor->setTextCursor(editor->CursorAt(990));
                          QInputMethodEvent commit;
                          commit.setCommitString(QStringLiteral("X"), 0, 7055);
                          QApplication::sendEvent(editor, &commit);
                      },
                      {QString(990, u's') + u'X' + cutLine.mid(7055 - 11)}},
                     {"a run of 1,500 flags pasted after another",
                      flag.repeated(1500),
                      [flag](TSourceEditor* editor) {
                          editor->setTextCursor(editor->CursorAt(6000));
                          QGuiApplication::clipboard()->setText(flag.repeated(1500));
                          QTest::keyClick(editor, Qt::Key_V, Qt::ControlModifier);
                          const QString line = editor->Lines().front();
                          QTextBoundaryFinder clusters(QTextBoundaryFinder::Grapheme, line);
                          for (QTextBlock block = editor->document()->begin(); block.isValid();
                               block = block.next()) {
                              if (editor->IsContinuation(block)) {
                                  clusters.setPosition(editor->TextPosition(block.position()));
                                  EXPECT_TRUE(clusters.isAtBoundary()) << "a cut at " << clusters.position();
                              }
                          }
                      },
                      {flag.repeated(3000)}},
                     {"Ctrl+Right across a word of 131,072 letters, then Y",
                      QStringLiteral("one ") + word + QStringLiteral(" two"),
                      [](TSourceEditor* editor) {
                          editor->setTextCursor(editor->CursorAt(4));
                          QTest::keyClick(editor, Qt::Key_Right, Qt::ControlModifier);
                          QTest::keyClicks(editor, QStringLiteral("Y"));
                      },
                      {QStringLiteral("one ") + word + QStringLiteral(" Ytwo")}},
                 });
}

/// Lines up to the editor's own limit, 200,000 characters as measured, are held whole in the Text Data of a
/// shown display window, a line one longer is held cut; either is read back as typed.
inline void ExpectLinesUpToTheLimitHeldWhole(TDisplayWinBase& display)
{
    const TSourceEditorTestAccess::TCutLength limit(LongLineLength);
    for (const int length : {200000, 200001}) {
        SCOPED_TRACE(length);
        const QString text = QStringLiteral("head\n") + VariedLetters(length) + QStringLiteral("\nlast");
        display.SetSourceText(text);
        const TSourceEditor* editor = TDisplayWinBaseTestAccess::Source(display);
        if (length <= 200000) {
            EXPECT_EQ(editor->blockCount(), 3) << "held whole";
        } else {
            EXPECT_GT(editor->blockCount(), 3) << "held cut";
        }
        EXPECT_EQ(display.SourceLines(), text.split(u'\n'));
    }
}

/// The roads no event of the editor announces, in a line held cut of the Text Data of a shown display window:
/// a selection over cuts dragged out to another program (the text control takes it away itself once the
/// drop there ended as a move), Qt's cut and paste bindings (Shift+Delete, Shift+Insert). Each changes the
/// text as a plain editor's does and marks the data changed; a line they bring down to the cut length or
/// below is held whole again.
inline void ExpectDragsOutAndKeyBindingsChangeTheTextAsAPlainEditor(TDisplayWinBase& display)
{
    const QString line = VariedLetters(TestCutLength + 3000);
    const QString text = QStringLiteral("head\n") + line;
    const int from = 5 + 1000;
    const int to = 5 + 5000;
    struct Case
    {
        const char* name;
        std::function<void(TSourceEditor*)> play;
        QStringList expected;
        bool whole; ///< the long line held whole after it
    };
    const Case cases[] = {
        {"a selection over a cut dragged out, ended as a move",
         [=](TSourceEditor* editor) {
             SelectTextData(editor, to, from);
             QTextCursor dragged = editor->textCursor();
             dragged.removeSelectedText();
         },
         {QStringLiteral("head"), line.left(1000) + line.mid(5000)},
         true},
        {"Shift+Delete of a selection over a cut",
         [=](TSourceEditor* editor) {
             SelectTextData(editor, from, to);
             QTest::keyClick(editor, Qt::Key_Delete, Qt::ShiftModifier);
         },
         {QStringLiteral("head"), line.left(1000) + line.mid(5000)},
         true},
        {"Shift+Insert at a cut",
         [=](TSourceEditor* editor) {
             QGuiApplication::clipboard()->setText(QStringLiteral("XY"));
             SelectTextData(editor, 5 + 3072, 5 + 3072);
             QTest::keyClick(editor, Qt::Key_Insert, Qt::ShiftModifier);
         },
         {QStringLiteral("head"), line.left(3072) + QStringLiteral("XY") + line.mid(3072)},
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        display.SetSourceText(text);
        display.SetDataChanged(false);
        TSourceEditor* editor = TDisplayWinBaseTestAccess::Source(display);
        ASSERT_GT(editor->blockCount(), 2) << "a line held cut";
        editor->setFocus();
        c.play(editor);
        QApplication::processEvents();
        EXPECT_EQ(display.SourceLines(), c.expected);
        EXPECT_TRUE(Globals().DataChanged());
        if (c.whole) {
            EXPECT_EQ(editor->blockCount(), 2) << "the line held whole again";
        }
    }
}
