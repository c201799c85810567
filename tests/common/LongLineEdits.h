// SPDX-License-Identifier: MIT
// The key sequences that once changed a long line of the Text Data, played through a display window of
// either program (its event filters, its snapshots and its editor), with the text each must leave.
#pragma once

#include "core/ui/uDisplayWinBase.h"
#include "core/ui/uSourceEditor.h"

#include "common/DisplayWinBaseTestAccess.h"

#include <QApplication>
#include <QClipboard>
#include <QDropEvent>
#include <QMimeData>
#include <QTest>
#include <QTextBlock>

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
             const QPoint point = editor->cursorRect().center();
             QMimeData data;
             data.setText(QStringLiteral("X"));
             QDragEnterEvent enter(point, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
             QApplication::sendEvent(editor->viewport(), &enter);
             QDropEvent drop(point, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
             QApplication::sendEvent(editor->viewport(), &drop);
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
