// SPDX-License-Identifier: MIT
// The Text Data editor on the key sequences that once changed its text, on drops, grapheme clusters at
// the cuts, word keys over a cut, the mark of a continued line and the TAB gap.
#include "core/ui/uSourceEditor.h"

#include "common/SourceEditorTestAccess.h"
#include "common/TextDrops.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QDropEvent>
#include <QImage>
#include <QInputMethodEvent>
#include <QMimeData>
#include <QPrinter>
#include <QSignalSpy>
#include <QTest>
#include <QTextBlock>
#include <QTextBoundaryFinder>
#include <QTextLayout>

#include <cstdio>
#include <functional>
#include <utility>

#include <gtest/gtest.h>

namespace {

/// The seams of the cuts are met at lines of a few thousand characters (the limit of the editor itself is
/// tested on its own).
const TSourceEditorTestAccess::TCutLength ShortCuts(TestCutLength);

/// The editor as both windows set it up, shown.
struct TEditor : TSourceEditor
{
    TEditor()
    {
        QFont fixedPitch(QStringLiteral("Courier New"));
        fixedPitch.setStyleHint(QFont::Monospace);
        SetTextFont(fixedPitch);
        setLineWrapMode(QPlainTextEdit::NoWrap);
        setUndoRedoEnabled(false);
        resize(700, 400);
        show();
    }
    using QAbstractScrollArea::viewportMargins;
    using TSourceEditor::DropAt;
    using TSourceEditor::insertFromMimeData;
    void Place(int anchor, int position)
    {
        QTextCursor cursor = CursorAt(anchor);
        cursor.setPosition(CursorAt(position).position(), QTextCursor::KeepAnchor);
        setTextCursor(cursor);
    }
    int Position() const { return TextPosition(textCursor().position()); }
    std::vector<int> LineLengths() const
    {
        std::vector<int> lengths;
        for (const QString& line : Lines()) {
            lengths.push_back(int(line.size()));
        }
        return lengths;
    }
    /// The text positions of the cuts.
    std::vector<int> Cuts() const
    {
        std::vector<int> cuts;
        for (QTextBlock block = document()->begin(); block.isValid(); block = block.next()) {
            if (IsContinuation(block)) {
                cuts.push_back(TextPosition(block.position()));
            }
        }
        return cuts;
    }
};

void Keys(QWidget* widget, std::initializer_list<Qt::Key> keys, Qt::KeyboardModifiers modifiers = {})
{
    for (Qt::Key key : keys) {
        QTest::keyClick(widget, key, modifiers);
    }
}

void Drop(TEditor& editor, int at, const QString& text)
{
    editor.Place(at, at);
    editor.ensureCursorVisible();
    DropText(&editor, editor.cursorRect().center(), text);
    QApplication::processEvents();
}

const QString Letters5000 = QString(5000, u'a');

} // namespace

TEST(TSourceEditor, EnterAndBackspaceAtTheEndOfAPieceKeepTheLine)
{
    struct Case
    {
        const char* name;
        int lineLength;
        int caret;
        std::vector<Qt::Key> keys;
        int backspaces;
        std::vector<int> expected;
    };
    const Case cases[] = {
        {"Enter, Enter, Backspace, Backspace",
         5000,
         3072,
         {Qt::Key_Return, Qt::Key_Return, Qt::Key_Backspace, Qt::Key_Backspace},
         0,
         {5000}},
        {"Enter, Enter", 5000, 3072, {Qt::Key_Return, Qt::Key_Return}, 0, {3072, 0, 1928}},
        {"3,072 Backspaces, then Enter", 4097, 3072, {}, 3072, {0, 1025}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TEditor editor;
        editor.SetText(QString(c.lineLength, u'a'));
        ASSERT_EQ(editor.Cuts(), std::vector<int>{3072}) << "the line is held cut at 3,072";
        editor.Place(c.caret, c.caret);
        for (int i = 0; i < c.backspaces; ++i) {
            QTest::keyClick(&editor, Qt::Key_Backspace);
        }
        if (c.backspaces > 0) {
            QTest::keyClick(&editor, Qt::Key_Return);
        }
        for (Qt::Key key : c.keys) {
            QTest::keyClick(&editor, key);
        }
        QApplication::processEvents();
        EXPECT_EQ(editor.LineLengths(), c.expected);
    }
}

TEST(TSourceEditor, APasteOrDropAtTheStartOfALongLineGoesIntoThatLine)
{
    const QString expected = QStringLiteral("X") + Letters5000;
    {
        TEditor editor;
        editor.SetText(Letters5000);
        QGuiApplication::clipboard()->setText(QStringLiteral("X"));
        editor.Place(0, 0);
        QTest::keyClick(&editor, Qt::Key_V, Qt::ControlModifier);
        EXPECT_EQ(editor.Lines(), QStringList{expected}) << "pasted";
    }
    {
        TEditor editor;
        editor.SetText(Letters5000);
        QGuiApplication::clipboard()->setText(QStringLiteral("X"));
        editor.Place(0, 1);
        QTest::keyClick(&editor, Qt::Key_V, Qt::ControlModifier);
        EXPECT_EQ(editor.Lines(), QStringList{QStringLiteral("X") + Letters5000.mid(1)})
            << "over a selection";
    }
    {
        TEditor editor;
        editor.SetText(Letters5000);
        Drop(editor, 0, QStringLiteral("X"));
        EXPECT_EQ(editor.Lines(), QStringList{expected}) << "dropped";
        EXPECT_EQ(editor.Position(), 1) << "the caret after the text dropped";
    }
}

TEST(TSourceEditor, DropsGoInWithAndWithoutCutLines)
{
    // Held cut (and so wrapped) or not, short and long texts dropped in the middle and at the end.
    for (const QString& text : {QStringLiteral("short\nlines"), Letters5000 + QStringLiteral("\nnext")}) {
        for (const QString& dropped : {QStringLiteral("Y"), QString(9000, u'b') + QStringLiteral("\r\nz")}) {
            TEditor editor;
            editor.SetText(text);
            const int at = int(text.indexOf(u'\n')) - 2;
            Drop(editor, at, dropped);
            QString expected = text;
            expected.insert(at, QString(dropped).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
            EXPECT_EQ(editor.Lines(), expected.split(u'\n'));
            EXPECT_EQ(editor.Position(), at + dropped.size() - (dropped.contains(u'\r') ? 1 : 0));
        }
    }
}

/// A line of length letters, none the same as the one before it nor any close by, so that a change can
/// be placed only where it was made.
QString VariedLine(int length)
{
    QString line;
    line.reserve(length);
    for (int i = 0; i < length; ++i) {
        line.append(QChar(u'A' + (i * 7 + i / 26) % 26));
    }
    return line;
}

TEST(TSourceEditor, MovingTheSelectionByDragKeepsTheTextBetween)
{
    // A drag of the selection within the editor moves it: the selection goes, the text goes in where it
    // was dropped, and all else stays, near or far (farther than the editor plays each edit over), before
    // the selection or after it, and into the selection itself (the text stays where it was).
    struct Case
    {
        const char* name;
        int from;
        int to;
        int target;
    };
    const Case cases[] = {
        {"far after", 100, 110, 4000},  {"far before", 4000, 4010, 100},       {"near after", 100, 110, 130},
        {"near before", 300, 320, 290}, {"into the selection", 100, 110, 105},
    };
    const QString line = VariedLine(5000);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TEditor editor;
        editor.SetText(line);
        ASSERT_FALSE(editor.Cuts().empty()) << "the line is held cut";
        editor.Place(c.from, c.to);
        QMimeData data;
        data.setText(line.mid(c.from, c.to - c.from));
        QSignalSpy changes(&editor, &QPlainTextEdit::textChanged);
        editor.DropAt(c.target, &data, true);
        QString expected = line;
        expected.remove(c.from, c.to - c.from);
        const int at = c.target <= c.from ? c.target : c.target >= c.to ? c.target - (c.to - c.from) : c.from;
        expected.insert(at, data.text());
        EXPECT_EQ(editor.Lines(), QStringList{expected});
        EXPECT_EQ(editor.Position(), at + (c.to - c.from)) << "the caret after the text moved";
        EXPECT_EQ(changes.count(), 1) << "one change said";
    }
}

TEST(TSourceEditor, AFarSelectionOverRepeatedLettersGoesWhole)
{
    // The selection reaches over 270,000 letters from one long run of a letter to another, farther apart
    // than the most the editor plays a key over, with other text between them: deleting it takes the
    // text between too, and typing the runs' own letter over it leaves that letter alone in its place.
    const int from = 10000;
    const int to = 280000;
    const QString text = QString(142000, u'a') + QString(1000, u'b') + QString(277000, u'a');
    struct Case
    {
        const char* name;
        Qt::Key key;
        QString typed;
    };
    const Case cases[] = {
        {"Delete", Qt::Key_Delete, QString()},
        {"the letter of the runs", Qt::Key_A, QStringLiteral("a")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TEditor editor;
        editor.SetText(text);
        editor.Place(from, to);
        QTest::keyClick(&editor, c.key);
        const QString expected = QString(from, u'a') + c.typed + QString(int(text.size()) - to, u'a');
        const QStringList lines = editor.Lines();
        ASSERT_EQ(lines.size(), 1);
        EXPECT_EQ(lines[0].size(), expected.size());
        EXPECT_EQ(lines[0].count(u'b'), 0) << "the text between the ends of the selection is gone";
        EXPECT_TRUE(lines[0] == expected);
        EXPECT_EQ(editor.Position(), from + c.typed.size());
    }
}

TEST(TSourceEditor, CutsNeverPartAGraphemeCluster)
{
    // Each cluster is put over the place where the line would be cut (3,072).
    struct Case
    {
        const char* name;
        QString cluster;
        int before; ///< letters before it
    };
    const Case cases[] = {
        {"a letter and its combining mark", QStringLiteral("e\u0301"), 3071},
        {"the halves of a flag", QStringLiteral("\U0001F1EB\U0001F1F7"), 3070},
        {"a ZWJ emoji", QStringLiteral("\U0001F468\u200D\U0001F469\u200D\U0001F467"), 3069},
        {"a flag after another", QStringLiteral("\U0001F1EB\U0001F1F7\U0001F1E9\U0001F1EA"), 3068},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString line = QString(c.before, u'a') + c.cluster + QString(2000, u'a');
        TEditor editor;
        editor.SetText(line);
        const std::vector<int> cuts = editor.Cuts();
        ASSERT_EQ(cuts.size(), 1u);
        QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, line);
        finder.setPosition(cuts.front());
        EXPECT_TRUE(finder.isAtBoundary()) << "cut at " << cuts.front();
        // Delete before the cluster takes all of it.
        editor.Place(c.before, c.before);
        int clusterLength = int(c.cluster.size());
        if (c.cluster.size() == 8 && c.cluster.startsWith(QStringLiteral("\U0001F1EB"))) {
            clusterLength = 4; // two flags
        }
        QTest::keyClick(&editor, Qt::Key_Delete);
        EXPECT_EQ(editor.Lines(), QStringList{QString(line).remove(c.before, clusterLength)});
    }
    // A cluster made by an edit at a cut: the mark typed right after it joins the letter before it.
    TEditor editor;
    editor.SetText(Letters5000);
    editor.Place(3072, 3072);
    QKeyEvent mark(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QStringLiteral("\u0301"));
    QApplication::sendEvent(&editor, &mark);
    const QString line = editor.Lines().front();
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, line);
    for (int cut : editor.Cuts()) {
        finder.setPosition(cut);
        EXPECT_TRUE(finder.isAtBoundary()) << "cut at " << cut;
    }
    editor.Place(3071, 3071);
    QTest::keyClick(&editor, Qt::Key_Delete);
    EXPECT_EQ(editor.Lines(), QStringList{QString(4999, u'a')});
}

TEST(TSourceEditor, WordKeysActOnTheWholeWord)
{
    struct Case
    {
        const char* name;
        int caret;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        QString expected;
        int position;
        int anchor;
    };
    const QString word = Letters5000;
    const Case cases[] = {
        {"Ctrl+Backspace at the end", 5004, Qt::Key_Backspace, Qt::ControlModifier,
         QStringLiteral("one  two"), 4, 4},
        {"Ctrl+Delete at the start", 4, Qt::Key_Delete, Qt::ControlModifier, QStringLiteral("one two"), 4, 4},
        {"Ctrl+Right from the start", 4, Qt::Key_Right, Qt::ControlModifier, {}, 5005, 5005},
        {"Ctrl+Left from the end", 5004, Qt::Key_Left, Qt::ControlModifier, {}, 4, 4},
        {"Ctrl+Shift+Right from the start",
         4,
         Qt::Key_Right,
         Qt::ControlModifier | Qt::ShiftModifier,
         {},
         5005,
         4},
        {"Ctrl+Shift+Left from the end",
         5004,
         Qt::Key_Left,
         Qt::ControlModifier | Qt::ShiftModifier,
         {},
         4,
         5004},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TEditor editor;
        const QString text = QStringLiteral("one ") + word + QStringLiteral(" two");
        editor.SetText(text);
        ASSERT_FALSE(editor.Cuts().empty());
        editor.Place(c.caret, c.caret);
        QTest::keyClick(&editor, c.key, c.modifiers);
        EXPECT_EQ(editor.Lines(), QStringList{c.expected.isNull() ? text : c.expected});
        EXPECT_EQ(editor.Position(), c.position);
        EXPECT_EQ(editor.TextPosition(editor.textCursor().anchor()), c.anchor);
    }
}

TEST(TSourceEditor, ASelectionOverACutIsTheTextSelected)
{
    TEditor editor;
    editor.SetText(Letters5000 + QStringLiteral("b"));
    QSignalSpy changes(&editor, &QPlainTextEdit::textChanged);
    // Shift+Right, Shift+Left at the end of a piece leave no selection; the keys after it act as on the
    // uncut text.
    const auto there = [&]() {
        editor.Place(3072, 3072);
        Keys(&editor, {Qt::Key_Right}, Qt::ShiftModifier);
        Keys(&editor, {Qt::Key_Left}, Qt::ShiftModifier);
        EXPECT_FALSE(editor.textCursor().hasSelection() &&
                     editor.TextPosition(editor.textCursor().anchor()) == editor.Position());
        EXPECT_EQ(editor.SelectedText(), QString());
    };
    there();
    QTest::keyClick(&editor, Qt::Key_Backspace);
    EXPECT_EQ(editor.LineLengths(), std::vector<int>{5000}) << "Backspace erased the letter before";
    EXPECT_EQ(changes.count(), 1);

    editor.SetText(Letters5000 + QStringLiteral("b"));
    QGuiApplication::clipboard()->setText(QStringLiteral("kept"));
    there();
    QTest::keyClick(&editor, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("kept"))
        << "nothing selected, nothing copied";

    there();
    QTest::keyClick(&editor, Qt::Key_Left);
    EXPECT_EQ(editor.Position(), 3071);

    editor.Place(3072, 3072);
    changes.clear();
    QTest::keyClick(&editor, Qt::Key_Return);
    EXPECT_EQ(changes.count(), 1) << "one change for one Enter";
}

TEST(TSourceEditor, HomeAndEndReachTheEndsOfTheLineAsTyped)
{
    TEditor editor;
    editor.SetText(QStringLiteral("first\n") + QString(10000, u'a') + QStringLiteral("\nlast"));
    ASSERT_EQ(editor.Cuts().size(), 3u);
    editor.Place(6 + 7000, 6 + 7000);
    QTest::keyClick(&editor, Qt::Key_Home);
    EXPECT_EQ(editor.Position(), 6);
    QTest::keyClick(&editor, Qt::Key_End, Qt::ShiftModifier);
    EXPECT_EQ(editor.Position(), 6 + 10000);
    EXPECT_EQ(editor.SelectedText().size(), 10000);
}

TEST(TSourceEditor, APieceContinuingALineIsMarkedInTheMargin)
{
    TEditor editor;
    editor.SetText(QStringLiteral("short"));
    EXPECT_EQ(editor.viewportMargins().left(), 0) << "no margin without a cut";
    editor.SetText(QStringLiteral("first\n") + Letters5000);
    QApplication::processEvents();
    ASSERT_GT(editor.viewportMargins().left(), 0);
    const QTextBlock piece = editor.document()->findBlockByNumber(2);
    ASSERT_TRUE(editor.IsContinuation(piece));
    editor.setTextCursor(QTextCursor(piece));
    editor.ensureCursorVisible();
    QApplication::processEvents();
    const QImage shot = editor.grab().toImage();
    const int frame = editor.frameWidth();
    // Whether the margin has ink beside the rows from top to bottom (viewport coordinates).
    const auto inked = [&](int top, int bottom) {
        const QColor background = shot.pixelColor(frame, frame);
        for (int y = std::max(top, 0); y <= bottom && frame + y < shot.height(); ++y) {
            for (int x = 0; x < editor.viewportMargins().left(); ++x) {
                if (shot.pixelColor(frame + x, frame + y) != background) {
                    return true;
                }
            }
        }
        return false;
    };
    const QRect row = editor.cursorRect(QTextCursor(piece));
    ASSERT_GE(row.top() - row.height(), 0) << "the row before the piece is shown too";
    EXPECT_TRUE(inked(row.top(), row.bottom())) << "the continuing piece is marked";
    EXPECT_FALSE(inked(row.top() - row.height(), row.top() - 2)) << "the row before it (a wrap) is not";
}

TEST(TSourceEditor, ATabAfterALongNameIsAlwaysAGap)
{
    // Names of every length up to three stops: the value after the TAB starts a blank or more after the
    // name's end, on the same stops for every line.
    TEditor editor;
    QStringList lines;
    for (int length = 1; length <= 24; ++length) {
        lines += QStringLiteral("_partition%1").arg(QString(length, u'x')) + QStringLiteral("\tvalue");
    }
    editor.SetText(lines.join(u'\n'));
    QApplication::processEvents();
    const qreal blank = QFontMetricsF(editor.font()).horizontalAdvance(u' ');
    const qreal stop = editor.tabStopDistance();
    EXPECT_GT(stop, blank * 4);
    for (int number = 0; number < lines.size(); ++number) {
        const QTextBlock block = editor.document()->findBlockByNumber(number);
        const int tab = int(lines[number].indexOf(u'\t'));
        QTextCursor atTab(block);
        atTab.setPosition(block.position() + tab);
        QTextCursor afterTab(block);
        afterTab.setPosition(block.position() + tab + 1);
        const int nameEnd = editor.cursorRect(atTab).left();
        const int valueStart = editor.cursorRect(afterTab).left();
        EXPECT_GE(valueStart - nameEnd, int(blank) - 1) << lines[number].toStdString();
        const qreal fromStart = valueStart - editor.cursorRect(QTextCursor(block)).left();
        EXPECT_NEAR(std::fmod(fromStart + 0.5, stop), 0.5, 1.5)
            << "on a stop: " << lines[number].toStdString();
    }
}

TEST(TSourceEditor, ThePrintoutKeepsTheTabGapsAndJoinsThePieces)
{
    TEditor editor;
    const QString header = QStringLiteral("id\t_partition1\t_partition12\t_partition123\t") + Letters5000;
    editor.SetText(header + QStringLiteral("\nr1\t1\t2\t3"));
    ASSERT_FALSE(editor.Cuts().empty());
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(QDir::temp().filePath(QStringLiteral("olm-print-test.pdf")));
    const std::unique_ptr<QTextDocument> printed = editor.PrintDocument(&printer);
    ASSERT_EQ(printed->blockCount(), 2) << "one block per line";
    EXPECT_EQ(printed->firstBlock().text(), header);
    printed->setPageSize(QSizeF(printer.pageLayout().paintRectPixels(printer.resolution()).size()));
    (void)printed->pageCount(); // lays the text out
    const QTextBlock block = printed->firstBlock();
    const qreal blank = QFontMetricsF(editor.font(), &printer).horizontalAdvance(u' ');
    const QString text = block.text();
    int wrapped = 0;
    for (qsizetype tab = text.indexOf(u'\t'); tab >= 0; tab = text.indexOf(u'\t', tab + 1)) {
        // On paper the long line wraps: a TAB is a gap on its row, or the row ends after it.
        const QTextLine row = block.layout()->lineForTextPosition(int(tab));
        const QTextLine next = block.layout()->lineForTextPosition(int(tab) + 1);
        if (row.lineNumber() != next.lineNumber()) {
            ++wrapped;
            continue;
        }
        const qreal gap = row.cursorToX(int(tab) + 1) - row.cursorToX(int(tab));
        EXPECT_GE(gap, blank * 0.99) << "a gap after column " << tab;
    }
    EXPECT_GT(block.layout()->lineCount(), 10) << "the long line wraps on paper";
    EXPECT_LT(wrapped, 4);
}

// A paste of a long text goes in cut, as SetText puts a text in; what it leaves is what a plain editor
// leaves: the text, the caret, the change signal once, the clipboard as it was.
TEST(TSourceEditor, ALongPasteLeavesWhatThePlainEditorLeaves)
{
    const QString flags = QStringLiteral("\U0001F1EB\U0001F1F7").repeated(1600);
    const QString marks = QStringLiteral("e\u0301").repeated(2600);
    struct Case
    {
        const char* name;
        QString text;
        int anchor; ///< the selection before the paste, in the text as typed (-1: Ctrl+A)
        int position;
        QString pasted;
        bool byKey; ///< Ctrl+V, else the editor's paste(), as the Edit menu calls it
    };
    const Case cases[] = {
        {"one long line into an empty editor", QString(), 0, 0, QString(10000, u'w'), true},
        {"mixed line ends into a short line", QStringLiteral("abc\ndef"), 1, 1,
         QString(5000, u'x') + QStringLiteral("\r\n") + QString(9000, u'y') + QStringLiteral("\rz\n"), true},
        {"over a selection across a cut", Letters5000 + QStringLiteral("\nnext"), 100, 4000,
         QString(9000, u'b'), true},
        {"Ctrl+A over a line held cut", QString(20000, u'c'), -1, -1, QString(30000, u'd'), true},
        {"Ctrl+A over a line of 300,000, farther than the shadow reaches", QString(300000, u'c'), -1, -1,
         QString(300000, u'd'), true},
        {"at the start of a line held cut", Letters5000, 0, 0, QString(8000, u'e'), true},
        {"at the end of a line held cut", Letters5000, 5000, 5000, QString(8000, u'f'), false},
        {"beside a line held cut, through paste()", Letters5000 + QStringLiteral("\nshort"), 5003, 5003,
         QString(12000, u'g'), false},
        {"flags and marks over the places a line is cut", QStringLiteral("ab"), 1, 1, flags + marks, true},
        {"short lines only", QStringLiteral("ab"), 2, 2, QStringLiteral("line\n").repeated(2000), true},
        {"one run of flags", QString(), 0, 0, flags.repeated(20), true},
        {"line separators and no-break spaces", QString(), 0, 0,
         QStringLiteral("a\u00A0b\u2028").repeated(3000) + QChar(0x2029) + QStringLiteral("end"), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TEditor editor;
        editor.SetText(c.text);
        QPlainTextEdit plain;
        plain.setUndoRedoEnabled(false);
        plain.setPlainText(c.text);
        if (c.anchor < 0) {
            editor.selectAll();
            plain.selectAll();
        } else {
            editor.Place(c.anchor, c.position);
            QTextCursor cursor = plain.textCursor();
            cursor.setPosition(c.anchor);
            cursor.setPosition(c.position, QTextCursor::KeepAnchor);
            plain.setTextCursor(cursor);
        }
        QGuiApplication::clipboard()->setText(c.pasted);
        QSignalSpy editorChanges(&editor, &QPlainTextEdit::textChanged);
        QSignalSpy plainChanges(&plain, &QPlainTextEdit::textChanged);
        if (c.byKey) {
            QTest::keyClick(&editor, Qt::Key_V, Qt::ControlModifier);
            QTest::keyClick(&plain, Qt::Key_V, Qt::ControlModifier);
        } else {
            editor.paste();
            plain.paste();
        }
        QApplication::processEvents();
        ASSERT_EQ(editor.RawText(), plain.document()->toRawText());
        EXPECT_EQ(editor.Position(), plain.textCursor().position());
        EXPECT_FALSE(editor.textCursor().hasSelection());
        EXPECT_EQ(editorChanges.count(), plainChanges.count());
        EXPECT_EQ(QGuiApplication::clipboard()->text(), c.pasted);
        // The pieces: none longer than a long line, none empty, every cut between grapheme clusters.
        for (QTextBlock block = editor.document()->begin(); block.isValid(); block = block.next()) {
            EXPECT_LE(block.length() - 1, TestCutLength) << "block " << block.blockNumber();
            if (editor.IsContinuation(block)) {
                EXPECT_GT(block.previous().length(), 1) << "block " << block.blockNumber();
                EXPECT_GT(block.length(), 1) << "block " << block.blockNumber();
            }
        }
        const QString raw = editor.RawText();
        for (int cut : editor.Cuts()) {
            QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, raw);
            finder.setPosition(cut);
            EXPECT_TRUE(finder.isAtBoundary()) << "cut at " << cut;
        }
    }
}

TEST(TSourceEditor, ALongPasteIntoAReadOnlyEditorChangesNothing)
{
    TEditor editor;
    editor.SetText(Letters5000);
    editor.setReadOnly(true);
    editor.Place(10, 10);
    QGuiApplication::clipboard()->setText(QString(9000, u'z'));
    QTest::keyClick(&editor, Qt::Key_V, Qt::ControlModifier);
    editor.paste();
    EXPECT_EQ(editor.Lines(), QStringList{Letters5000});
}

// Data of no format at all, which is what a paste gets from an X11 clipboard or selection that nobody holds
// (a new session, a clipboard just cleared), puts nothing in and tells of no change, on a short text and
// on one held cut (where a paste key is played on the hidden editor), by every paste road: on a clipboard
// given such data, and on one cleared (which hands such data over only on X11).
TEST(TSourceEditor, APasteOfDataWithoutAnyFormatChangesNothing)
{
    const std::pair<const char*, std::function<void(QClipboard::Mode)>> empties[] = {
        {"data of no format",
         [](QClipboard::Mode mode) { QGuiApplication::clipboard()->setMimeData(new QMimeData, mode); }},
        {"cleared", [](QClipboard::Mode mode) { QGuiApplication::clipboard()->clear(mode); }},
    };
    for (const QString& text : {QStringLiteral("short\nlines"), Letters5000 + QStringLiteral("\nnext")}) {
        for (const auto& [name, empty] : empties) {
            SCOPED_TRACE(name);
            TEditor editor;
            editor.SetText(text);
            editor.Place(3, 3);
            int changes = 0;
            editor.SetChangeListener([&](const TSourceEditor::TTextChange&, bool) { ++changes; });
            const QSignalSpy changed(&editor, &QPlainTextEdit::textChanged);
            const QMimeData nothing;
            editor.insertFromMimeData(&nothing);
            EXPECT_EQ(editor.PlainText(), text) << "put in directly";
            empty(QClipboard::Clipboard);
            if (QGuiApplication::clipboard()->supportsSelection()) {
                empty(QClipboard::Selection);
            }
            editor.paste();
            EXPECT_EQ(editor.PlainText(), text) << "pasted by command";
            QTest::keyClick(&editor, Qt::Key_V, Qt::ControlModifier);
            QTest::keyClick(&editor, Qt::Key_Insert, Qt::ShiftModifier);
            EXPECT_EQ(editor.PlainText(), text) << "pasted by key";
            const QPoint at = editor.cursorRect(editor.CursorAt(3)).center();
            QTest::mouseClick(editor.viewport(), Qt::MiddleButton, Qt::NoModifier, at);
            QApplication::processEvents();
            EXPECT_EQ(editor.PlainText(), text) << "pasted by the middle button";
            EXPECT_EQ(changes, 0);
            EXPECT_EQ(changed.count(), 0);
        }
    }
}

// Every line up to the editor's own limit is held whole, laid out as a plain editor lays it out; a line one
// character longer is held cut, in pieces none longer than the limit, whether set, pasted or typed to it.
TEST(TSourceEditor, LinesUpToTheLimitAreHeldWholeAndLongerOnesCut)
{
    // The limit as measured, written out: a line of 200,000 characters is held whole.
    const TSourceEditorTestAccess::TCutLength limit(LongLineLength);
    const QString under(200000, u'a');
    const QString over(200001, u'a');
    const auto pieces = [](const TEditor& editor) { return editor.blockCount(); };
    {
        TEditor editor;
        editor.SetText(QStringLiteral("head\n") + under);
        EXPECT_EQ(pieces(editor), 2) << "a line of the limit held whole";
        EXPECT_TRUE(editor.Cuts().empty());
        editor.Place(5 + 100, 5 + 100);
        QTest::keyClick(&editor, Qt::Key_B);
        QApplication::processEvents();
        EXPECT_GT(pieces(editor), 2) << "one key more: held cut";
        EXPECT_EQ(editor.Lines(),
                  (QStringList{QStringLiteral("head"), under.left(100) + u'b' + under.mid(100)}));
        QTest::keyClick(&editor, Qt::Key_Backspace);
        EXPECT_EQ(editor.Lines(), (QStringList{QStringLiteral("head"), under}));
        EXPECT_EQ(pieces(editor), 2) << "back at the limit: held whole again";
    }
    {
        TEditor editor;
        editor.SetText(over);
        EXPECT_GT(pieces(editor), 1) << "a line one longer held cut";
        for (QTextBlock block = editor.document()->begin(); block.isValid(); block = block.next()) {
            EXPECT_LE(block.length() - 1, 200000);
        }
        EXPECT_EQ(editor.Lines(), QStringList{over});
    }
    {
        TEditor editor;
        QGuiApplication::clipboard()->setText(under);
        QTest::keyClick(&editor, Qt::Key_V, Qt::ControlModifier);
        EXPECT_EQ(pieces(editor), 1) << "a paste of the limit held whole";
        EXPECT_EQ(editor.Lines(), QStringList{under});
    }
}

// A paste of a text longer than the limit goes in already cut: at no moment does the document hold a block
// longer than the limit, which Qt would lay out whole (a paste cut only after it went in takes seconds).
TEST(TSourceEditor, ALongPasteGoesInAlreadyCut)
{
    for (const int limit : {TestCutLength, LongLineLength}) {
        SCOPED_TRACE(limit);
        const TSourceEditorTestAccess::TCutLength cutLength(limit);
        struct Case
        {
            const char* name;
            QString text;
            int caret;
            QString pasted;
        };
        const Case cases[] = {
            {"into an empty editor", QString(), 0, QString(limit + 1, u'p')},
            {"into a short line", QStringLiteral("abc\ndef"), 5,
             QString(2 * limit, u'q') + u'\n' + QString(10, u'r')},
            {"into a line held cut", QString(limit + 100, u'a'), 50, QString(limit + 10, u's')},
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            TEditor editor;
            editor.SetText(c.text);
            editor.Place(c.caret, c.caret);
            int longest = 0;
            const QMetaObject::Connection watch = QObject::connect(
                editor.document(), &QTextDocument::contentsChange, [&](int from, int, int added) {
                    const QTextBlock last = editor.document()->findBlock(from + added);
                    for (QTextBlock block = editor.document()->findBlock(from); block.isValid();
                         block = block.next()) {
                        longest = std::max(longest, block.length() - 1);
                        if (block == last) {
                            break;
                        }
                    }
                });
            QGuiApplication::clipboard()->setText(c.pasted);
            QTest::keyClick(&editor, Qt::Key_V, Qt::ControlModifier);
            QApplication::processEvents();
            QObject::disconnect(watch);
            EXPECT_LE(longest, limit) << "a block of " << longest << " laid out";
            QString expected = c.text;
            expected.insert(c.caret, c.pasted);
            EXPECT_TRUE(editor.PlainText() == expected);
        }
    }
}

// A line held cut that an edit brings down to the cut length or below is held whole again, as it would be
// had it been typed so: every road that shortens it, each against a plain editor given the same edit.
TEST(TSourceEditor, ALineBroughtDownToTheLimitIsHeldWholeAgain)
{
    const QString line = VariedLine(TestCutLength + 60);
    const QString text = QStringLiteral("head\n") + line + QStringLiteral("\nlast");
    const int start = 5; // of the long line
    struct Case
    {
        const char* name;
        std::function<void(QPlainTextEdit&, bool ours)> edit;
    };
    const auto at = [](QPlainTextEdit& editor, bool ours, int anchor, int position) {
        if (ours) {
            static_cast<TEditor&>(editor).Place(anchor, position);
            return;
        }
        QTextCursor cursor(editor.document());
        cursor.setPosition(anchor);
        cursor.setPosition(position, QTextCursor::KeepAnchor);
        editor.setTextCursor(cursor);
    };
    const Case cases[] = {
        {"60 Backspaces",
         [&](QPlainTextEdit& editor, bool ours) {
             at(editor, ours, start + 3000, start + 3000);
             for (int i = 0; i < 60; ++i) {
                 QTest::keyClick(&editor, Qt::Key_Backspace);
             }
         }},
        {"a selection deleted",
         [&](QPlainTextEdit& editor, bool ours) {
             at(editor, ours, start + 2000, start + 3500);
             QTest::keyClick(&editor, Qt::Key_Delete);
         }},
        {"Ctrl+Backspace after a word of 100 letters",
         [&](QPlainTextEdit& editor, bool ours) {
             at(editor, ours, start + 1000, start + 1100);
             QTest::keyClick(&editor, Qt::Key_Space);
             at(editor, ours, start + 1000, start + 1000);
             QTest::keyClick(&editor, Qt::Key_Space);
             at(editor, ours, start + 1101, start + 1101);
             QTest::keyClick(&editor, Qt::Key_Backspace, Qt::ControlModifier);
         }},
        {"Enter in the middle",
         [&](QPlainTextEdit& editor, bool ours) {
             at(editor, ours, start + 2048, start + 2048);
             QTest::keyClick(&editor, Qt::Key_Return);
         }},
        {"a drag out of the line that ended as a move elsewhere",
         [&](QPlainTextEdit& editor, bool ours) {
             // What the text control does once the other program took the text: the selection goes.
             at(editor, ours, start + 3100, start + 2900);
             QTextCursor dragged = editor.textCursor();
             dragged.removeSelectedText();
         }},
        {"an input method's commit over a selection",
         [&](QPlainTextEdit& editor, bool ours) {
             at(editor, ours, start + 3000, start + 3090);
             QInputMethodEvent commit;
             commit.setCommitString(QStringLiteral("\u65e5"));
             QApplication::sendEvent(&editor, &commit);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TEditor editor;
        editor.SetText(text);
        ASSERT_FALSE(editor.Cuts().empty()) << "held cut";
        QPlainTextEdit plain;
        plain.setPlainText(text);
        c.edit(editor, true);
        c.edit(plain, false);
        QApplication::processEvents();
        EXPECT_EQ(editor.Lines(), plain.toPlainText().split(u'\n'));
        EXPECT_EQ(editor.Cuts(), std::vector<int>()) << "held whole again";
        EXPECT_EQ(editor.blockCount(), plain.blockCount());
    }
}

// A key whose effect reaches past the widest window around the caret (a word of 200,000 letters, which no
// window of 128K holds whole; on X11 Ctrl+K, deleting to the end of a line of 300,000 characters) acts on
// the whole line, as a plain editor's key does.
TEST(TSourceEditor, AKeyReachingPastTheWidestWindowActsOnTheWholeLine)
{
    const int word = 200000;
    const QString words = QStringLiteral("one ") + QString(word, u'w') + QStringLiteral(" two");
    const QString letters = VariedLine(300000);
    struct Case
    {
        const char* name;
        QString text;
        int caret;
        QKeySequence::StandardKey binding;
        QString left; ///< the text after the key
        int caretAfter;
    };
    const Case cases[] = {
        {"Ctrl+Delete at the start of the word", words, 4, QKeySequence::DeleteEndOfWord,
         QStringLiteral("one two"), 4},
        {"Ctrl+Backspace at the end of the word", words, 4 + word, QKeySequence::DeleteStartOfWord,
         QStringLiteral("one  two"), 4},
        {"Ctrl+Right from the start of the word", words, 4, QKeySequence::MoveToNextWord, words,
         4 + word + 1},
        {"Ctrl+Left from the end of the word", words, 4 + word, QKeySequence::MoveToPreviousWord, words, 4},
        {"deleting to the end of the line, 1,000 in", letters, 1000, QKeySequence::DeleteEndOfLine,
         letters.left(1000), 1000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QList<QKeySequence> keys = QKeySequence::keyBindings(c.binding);
        if (keys.isEmpty()) {
            std::printf("%s: no key for it on this platform\n", c.name);
            continue;
        }
        TEditor editor;
        editor.SetText(c.text);
        ASSERT_GT(editor.blockCount(), 40) << "held cut";
        editor.Place(c.caret, c.caret);
        const QKeyCombination key = keys.front()[0];
        QTest::keyClick(&editor, key.key(), key.keyboardModifiers());
        EXPECT_TRUE(editor.PlainText() == c.left) << "length " << editor.PlainText().size();
        EXPECT_EQ(editor.Position(), c.caretAfter);
    }
}

// Every change of the text is told once, whatever made it, with where it was and how long; what is told,
// played on a copy of the text, gives the text the editor holds. A change made by code is told as none of
// the user's; a selection dropped onto itself is told as the same text again.
TEST(TSourceEditor, EveryChangeIsToldOnceWithWhatItReplaced)
{
    struct Case
    {
        const char* name;
        QString text;
        std::function<void(TEditor&)> change;
        int tells; ///< how many changes are told
        bool same; ///< the text told is the text as it was
    };
    const QString cut = VariedLine(9000);
    const QString two = QStringLiteral("short\n") + cut;
    const auto key = [](int anchor, int position, Qt::Key key, Qt::KeyboardModifiers modifiers = {}) {
        return [=](TEditor& editor) {
            editor.Place(anchor, position);
            QTest::keyClick(&editor, key, modifiers);
        };
    };
    // What the text control does when a drag ends in another program as a move: the selection goes.
    const auto dragOut = [](int anchor, int position) {
        return [=](TEditor& editor) {
            editor.Place(anchor, position);
            QTextCursor dragged = editor.textCursor();
            dragged.removeSelectedText();
        };
    };
    // 100 letters of the line held cut dragged to a place in it.
    const auto dragWithin = [](int target) {
        return [=](TEditor& editor) {
            editor.Place(3000, 3100);
            QMimeData data;
            data.setText(editor.Lines().at(1).mid(3000 - 6, 100));
            editor.DropAt(target, &data, true);
        };
    };
    const Case cases[] = {
        {"a key in a text of short lines", QStringLiteral("ab\ncd"), key(1, 1, Qt::Key_X), 1, false},
        {"a selection of short lines dragged out, ended as a move", QStringLiteral("ab\ncd"), dragOut(1, 4),
         1, false},
        {"a key in a short line", two, key(2, 2, Qt::Key_X), 1, false},
        {"a key in a line held cut", two, key(4000, 4000, Qt::Key_X), 1, false},
        {"Backspace over a selection across a cut", two, key(3000, 7000, Qt::Key_Backspace), 1, false},
        {"Enter in a line held cut", two, key(5000, 5000, Qt::Key_Return), 1, false},
        {"Shift+Delete of a selection across a cut", two, key(3000, 7000, Qt::Key_Delete, Qt::ShiftModifier),
         1, false},
        {"a selection dragged out, ended as a move", two, dragOut(3000, 7000), 1, false},
        {"a selection dragged far within the line", two, dragWithin(8000), 1, false},
        {"a selection dropped onto itself", two, dragWithin(3050), 1, true},
        {"an input method's commit reaching into the line held cut", two,
         [](TEditor& editor) {
             editor.Place(3, 3);
             QInputMethodEvent commit;
             commit.setCommitString(QStringLiteral("Z"), 0, 5000);
             QApplication::sendEvent(&editor, &commit);
         },
         1, false},
        {"a paste of a long text over a selection", two,
         [](TEditor& editor) {
             editor.Place(1, 4000);
             QGuiApplication::clipboard()->setText(VariedLine(12000));
             QTest::keyClick(&editor, Qt::Key_V, Qt::ControlModifier);
         },
         1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TEditor editor;
        editor.SetText(c.text);
        QString told = editor.PlainText();
        int tells = 0;
        bool same = true;
        editor.SetChangeListener([&](const TSourceEditor::TTextChange& change, bool byUser) {
            ++tells;
            EXPECT_TRUE(byUser);
            const QString added = editor.PlainTextBetween(change.From, change.From + change.Added);
            same = same && told.mid(change.From, change.Removed) == added;
            told.replace(change.From, change.Removed, added);
        });
        QSignalSpy changed(&editor, &QPlainTextEdit::textChanged);
        c.change(editor);
        QApplication::processEvents();
        EXPECT_EQ(tells, c.tells);
        EXPECT_EQ(same, c.same);
        EXPECT_TRUE(told == editor.PlainText());
        EXPECT_GE(changed.count(), 1);
    }
    // Code that sets the text with the editor's signals blocked changes none of the user's text.
    TEditor editor;
    bool byUser = true;
    editor.SetChangeListener([&](const TSourceEditor::TTextChange& change, bool told) {
        byUser = told;
        EXPECT_EQ(change.From, 0);
        EXPECT_EQ(change.Removed, 0);
        EXPECT_EQ(change.Added, int(two.size()));
    });
    const QSignalBlocker quiet(&editor);
    editor.SetText(two);
    EXPECT_FALSE(byUser);
}
