// SPDX-License-Identifier: MIT
// The free-list display window driven as a user drives it: the Text Data as typed, pastes, the mouse on the
// grids.
#include "freelists/fDisplayWin_F.h"

#include "core/uFreelists.h"
#include "core/uGlobalVars.h"
#include "core/ui/uSourceEditor.h"
#include "freelists/uManager_F.h"
#include "platform/uDialogs.h"
#include "platform/uFindDialog.h"

#include "WorkbenchTestSupport.h"

#include "common/DialogScript.h"
#include "common/DisplayWinBaseTestAccess.h"
#include "common/SourceEditorTestAccess.h"
#include "common/TestSupport.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QWheelEvent>

namespace {

/// The seams of the cuts are met at lines of a few thousand characters (the limit of the editor itself is
/// tested on its own).
const TSourceEditorTestAccess::TCutLength ShortCuts(TestCutLength);

const QChar NoBreak(0x00A0);

/// The position, in the text as typed, of the editor's first cut; -1 without one.
int FirstCut(const TSourceEditor* editor)
{
    for (QTextBlock block = editor->document()->begin(); block.isValid(); block = block.next()) {
        if (editor->IsContinuation(block)) {
            return editor->TextPosition(block.position());
        }
    }
    return -1;
}

} // namespace

TEST_F(TFreelistsWorkbenchTest, NoBreakSpacesSurviveTheTextDataReadBackAndSaveAs)
{
    TDialogScript script;
    Open(script, Fixture("exampleA.txt"));
    // Given an item typed with a no-break space in one list
    ClickTab(QStringLiteral("Text Data"));
    const QString spelling = QStringLiteral("big") + NoBreak + QStringLiteral("apple");
    {
        QPlainTextEdit* editor = TDisplayWinBaseTestAccess::Source(Display());
        QString text = editor->toPlainText();
        text.replace(QStringLiteral("respondent R4\ngrape"), QStringLiteral("respondent R4\n") + spelling);
        ASSERT_TRUE(text.contains(spelling));
        editor->setPlainText(text);
    }
    // When the tab is left (the text is read back) and the Text Data saved
    ClickTab(QStringLiteral("I - Attr.Matrix"));
    ASSERT_FALSE(Globals().DataChanged());
    // Then the item keeps its spelling, apart from "big apple" with a blank
    EXPECT_TRUE(Manager().Data().Items.GetIDs().contains(spelling));
    ClickTab(QStringLiteral("Text Data"));
    QTemporaryDir folder;
    const QString saved = folder.filePath(QStringLiteral("saved.txt"));
    script.SaveFile(saved);
    m_main->Action(TCommand::FileSaveAs1)->trigger();
    EXPECT_TRUE(ReadFileBytes(saved).contains(spelling.toUtf8()));
    EXPECT_TRUE(Display().SourceLines().contains(spelling)) << "what is printed is the text as typed";
}

TEST_F(TFreelistsWorkbenchTest, PasteIntoTheFirstColumnIsRefusedAndChangesNothing)
{
    TDialogScript script;
    Open(script, Fixture("exampleA.txt"));
    struct Case
    {
        const char* name;
        const char* tab;
        TTabKind kind;
    };
    const Case cases[] = {
        {"item attributes", "I - Attr.Matrix", TTabKind::ItemAttr},
        {"respondent attributes", "R - Attr.Matrix", TTabKind::RespAttr},
        {"item report", "I - Frequencies", TTabKind::ItemFreq},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ClickTab(QString::fromLatin1(c.tab));
        ASSERT_EQ(Display().CurrentTabKind(), c.kind);
        TStringAlignGrid* grid = TDisplayWinBaseTestAccess::Grid(Display(), c.kind);
        const QString before = grid->Cell(0, 2);
        const bool processed = Globals().DataProcessed();
        QGuiApplication::clipboard()->setText(QStringLiteral("pasted"));
        grid->SetSelection({0, 2, 0, 2});
        script.Message(QStringLiteral("Select paste area or single cell first."), TMsgDlgType::Information);
        m_main->Action(TCommand::EditPaste1)->trigger();
        EXPECT_TRUE(script.Done());
        EXPECT_EQ(grid->Cell(0, 2), before);
        EXPECT_FALSE(Globals().DataChanged()) << "no change is marked";
        EXPECT_EQ(Globals().DataProcessed(), processed);
        EXPECT_FALSE(Manager().CanUndo()) << "no undo step for a paste that did not happen";
    }
}

TEST_F(TFreelistsWorkbenchTest, TheWheelAndTheMouseOnTheGridsFollowTheSelection)
{
    TDialogScript script;
    Open(script, Fixture("exampleA.txt"));
    ClickTab(QStringLiteral("R - Attr.Matrix"));
    TStringAlignGrid* grid = TDisplayWinBaseTestAccess::Grid(Display(), TTabKind::RespAttr);
    grid->setFixedHeight(60); // a grid that scrolls
    QCoreApplication::processEvents();
    QScrollBar* bar = grid->verticalScrollBar();
    ASSERT_GT(bar->maximum(), 0);
    const auto wheel = [grid]() {
        const QPointF at(10, 10);
        QWheelEvent event(at, grid->viewport()->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(grid->viewport(), &event);
    };
    {
        SCOPED_TRACE("no selection: the wheel does not scroll");
        grid->SetSelection({-1, -1, -1, -1});
        bar->setValue(0);
        wheel();
        EXPECT_EQ(bar->value(), 0);
    }
    {
        SCOPED_TRACE("a selection: the wheel scrolls");
        grid->SetSelection({1, 1, 1, 1});
        bar->setValue(0);
        wheel();
        EXPECT_GT(bar->value(), 0);
    }
    grid->setMinimumHeight(0);
    grid->setMaximumHeight(QWIDGETSIZE_MAX);
    QCoreApplication::processEvents();
    // Below the last row no cell is hit.
    const QPoint outside(5, grid->viewport()->height() - 2);
    ASSERT_FALSE(grid->indexAt(outside).isValid());
    struct Case
    {
        const char* name;
        Qt::MouseButton button;
        bool deselected;
    };
    const Case cases[] = {
        {"left button outside every cell", Qt::LeftButton, true},
        {"middle button outside every cell", Qt::MiddleButton, true},
        {"right button: the popup's", Qt::RightButton, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        grid->SetSelection({1, 1, 2, 2});
        QMouseEvent press(QEvent::MouseButtonPress, outside, grid->viewport()->mapToGlobal(outside), c.button,
                          c.button, Qt::NoModifier);
        QCoreApplication::sendEvent(grid->viewport(), &press);
        QMouseEvent release(QEvent::MouseButtonRelease, outside, grid->viewport()->mapToGlobal(outside),
                            c.button, Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(grid->viewport(), &release);
        EXPECT_EQ(grid->Selection().Left < 0, c.deselected);
    }
}

TEST_F(TFreelistsWorkbenchTest, ALongLineOfTheTextDataIsEditedCopiedAndFoundAsTyped)
{
    TDialogScript script;
    Open(script, Fixture("exampleA.txt"));
    ClickTab(QStringLiteral("Text Data"));
    // A line far past TestCutLength, given as the manager gives the text (kept back until shown), with a
    // no-break space in it: the text as typed keeps it.
    QString line;
    for (int word = 0; line.size() < 3 * TestCutLength; ++word) {
        line += QStringLiteral("w%1").arg(word) + (word == 7 ? NoBreak : QChar(u' '));
    }
    const QString text = QStringLiteral("first\n") + line + QStringLiteral("\nlast");
    Display().SetSourceText(text);
    TSourceEditor* editor = TDisplayWinBaseTestAccess::Source(Display());
    const int cut = FirstCut(editor);
    ASSERT_GT(cut, 6) << "the long line is held cut";
    EXPECT_EQ(Display().SourceLines(), text.split(u'\n'));

    // Copied over the cut.
    QTextCursor cursor = editor->CursorAt(cut - 2);
    cursor.setPosition(editor->CursorAt(cut + 2).position(), QTextCursor::KeepAnchor);
    editor->setTextCursor(cursor);
    Display().CopySelection();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), text.mid(cut - 2, 4));

    // Found over the cut.
    const QString word = text.mid(cut - 2, 4);
    Display().Find();
    ASSERT_NE(TDisplayWinBaseTestAccess::FindDialog(Display()), nullptr);
    TDisplayWinBaseTestAccess::FindDialog(Display())->SetFindText(word);
    TDisplayWinBaseTestAccess::FindDialog(Display())->FindNextButton()->click();
    QString blanks = text; // a no-break space matches a blank
    blanks.replace(NoBreak, u' ');
    EXPECT_EQ(editor->TextPosition(editor->textCursor().selectionStart()), blanks.indexOf(word));
    EXPECT_EQ(editor->SelectedText(), word);
    TDisplayWinBaseTestAccess::FindDialog(Display())->close();

    // Backspace just after the cut, then Enter: the character before the cut goes, the new break is real.
    editor->setFocus();
    cursor = editor->CursorAt(cut);
    cursor.movePosition(QTextCursor::NextCharacter);
    ASSERT_TRUE(editor->IsContinuation(cursor.block()));
    editor->setTextCursor(cursor);
    QTest::keyClick(editor, Qt::Key_Backspace);
    QTest::keyClick(editor, Qt::Key_Return);
    QApplication::processEvents();
    QString expected = text;
    expected.replace(cut - 1, 1, QStringLiteral("\n"));
    EXPECT_EQ(Display().SourceLines(), expected.split(u'\n'));
    EXPECT_TRUE(Globals().DataChanged());
}
