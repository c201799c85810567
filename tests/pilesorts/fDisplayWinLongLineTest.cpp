// SPDX-License-Identifier: MIT
// A long line of the pile-sort Text Data edited, taken over, saved, undone and redone: the study changes by
// exactly the edit.
#include "core/uGlobalVars.h"
#include "core/ui/uSourceEditor.h"

#include "WindowTestSupport.h"

#include "common/DialogScript.h"
#include "common/DisplayWinBaseTestAccess.h"
#include "common/LongLineEdits.h"
#include "common/SourceEditorTestAccess.h"
#include "common/TestSupport.h"

#include <QClipboard>
#include <QFile>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>

namespace {

/// The seams of the cuts are met at lines of a few thousand characters (the limit of the editor itself is
/// tested on its own).
const TSourceEditorTestAccess::TCutLength ShortCuts(TestCutLength);

class TPilesortsLongLineTest : public TPilesortsWindowTest
{
protected:
    /// Opens a study whose item a is described by one word of 8,999 letters; the Text Data shown.
    void OpenLongDescription()
    {
        QFile file(m_folder.filePath(QStringLiteral("long.txt")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(
            "*title\r\nLong description\r\n\r\n*item data\r\nid name\r\na " + Word.toLatin1() +
            "\r\nb beta\r\nc gamma\r\nd delta\r\n\r\n*respondent data\r\nid sex\r\nr1 f\r\nr2 m\r\n\r\n"
            "*pilesorts\r\nrespondent r1\r\npile 1: a b\r\npile 2: c d\r\nrespondent r2\r\n"
            "pile 1: a b c\r\npile 2: d\r\n");
        file.close();
        TDialogScript script;
        Open(script, file.fileName());
        ASSERT_TRUE(Globals().DataProcessed());
        Display().ShowTab(TTabKind::Source, true);
        ASSERT_EQ(Display().CurrentTabKind(), TTabKind::Source);
    }
    /// The Text Data position of the word's start.
    int WordStart() const { return TextDataPosition(Display().SourceLines(), Word.left(20)); }
    /// Leaves the Text Data (the edit taken over) and comes back to it.
    void LeaveAndComeBack()
    {
        Display().ShowTab(TTabKind::ItemAttr, true);
        ASSERT_EQ(Display().CurrentTabKind(), TTabKind::ItemAttr);
        Display().ShowTab(TTabKind::Source, true);
    }
    QByteArray SaveAs(const char* name)
    {
        const QString target = m_folder.filePath(QString::fromLatin1(name));
        TDialogScript script;
        script.SaveFile(target);
        Trigger(TCommand::FileSaveAs1);
        return ReadFileBytes(target);
    }
    void Type(std::initializer_list<Qt::Key> keys, const QString& text = {})
    {
        TSourceEditor* editor = TDisplayWinBaseTestAccess::Source(Display());
        m_main->activateWindow();
        editor->setFocus();
        const int at = WordStart() + 3070; // the line "a<TAB><word>" is cut at 3,072
        EXPECT_EQ(editor->TextPosition(editor->CursorAt(at).block().next().position()), at)
            << "the caret at the cut";
        editor->setTextCursor(editor->CursorAt(at));
        for (Qt::Key key : keys) {
            QTest::keyClick(editor, key);
        }
        QTest::keyClicks(editor, text);
        QApplication::processEvents();
    }

    const QString Word = QString(8999, u'w');
    QTemporaryDir m_folder;
};

} // namespace

TEST_F(TPilesortsLongLineTest, EnterEnterBackspaceBackspaceAtTheCutLeavesTheStudyAsItWas)
{
    OpenLongDescription();
    const QByteArray loaded = SaveAs("loaded.txt");
    ASSERT_TRUE(loaded.contains(Word.toLatin1()));
    Type({Qt::Key_Return, Qt::Key_Return, Qt::Key_Backspace, Qt::Key_Backspace});
    LeaveAndComeBack();
    EXPECT_EQ(Data().Items.Data().GetCell(1, 0), Word);
    EXPECT_EQ(SaveAs("edited.txt"), loaded);
}

TEST_F(TPilesortsLongLineTest, ALetterTypedAtTheCutIsSavedThereAndUndoneAndRedone)
{
    OpenLongDescription();
    const QByteArray loaded = SaveAs("loaded.txt");
    Type({}, QStringLiteral("Z"));
    LeaveAndComeBack();
    QByteArray expected = loaded;
    expected.replace(Word.toLatin1(), (Word.left(3070) + QStringLiteral("Z") + Word.mid(3070)).toLatin1());
    ASSERT_NE(expected, loaded);
    EXPECT_EQ(SaveAs("typed.txt"), expected);
    Trigger(TCommand::EditUndo1);
    const QByteArray undone = SaveAs("undone.txt");
    EXPECT_EQ(undone, loaded);
    Trigger(TCommand::EditRedo1);
    EXPECT_EQ(SaveAs("redone.txt"), expected);
}

TEST_F(TPilesortsLongLineTest, TheLongLineSequencesKeepTheText)
{
    OpenLongDescription();
    ExpectLongLineEditsKeepTheText(Display());
}

TEST_F(TPilesortsLongLineTest, ATabAfterALongColumnNameShowsAsAGap)
{
    OpenLongDescription();
    ExpectATabAfterALongNameIsAGap(Display());
}

TEST_F(TPilesortsLongLineTest, WordKeysWithAFarSelectionActOnTheUncutText)
{
    OpenLongDescription();
    ExpectWordKeysWithAFarSelectionActOnTheUncutText(Display());
}

TEST_F(TPilesortsLongLineTest, HomeAtTheStartOfALineOfLineSeparatorsStays)
{
    OpenLongDescription();
    ExpectHomeAtTheStartOfALineOfLineSeparatorsStays(Display());
}

TEST_F(TPilesortsLongLineTest, InputMethodEventsActAtTheCaret)
{
    OpenLongDescription();
    ExpectInputMethodEventsActAtTheCaret(Display());
}

TEST_F(TPilesortsLongLineTest, CutsStayBetweenClustersAfterAnEdit)
{
    OpenLongDescription();
    ExpectCutsStayBetweenClustersAfterAnEdit(Display());
}

TEST_F(TPilesortsLongLineTest, TheSeamsOfCutLinesKeepTheText)
{
    OpenLongDescription();
    ExpectTheSeamsOfCutLinesKeepTheText(Display());
}

TEST_F(TPilesortsLongLineTest, DragsOutAndKeyBindingsChangeTheTextAsAPlainEditor)
{
    OpenLongDescription();
    ExpectDragsOutAndKeyBindingsChangeTheTextAsAPlainEditor(Display());
}

TEST_F(TPilesortsLongLineTest, LinesUpToTheLimitAreHeldWhole)
{
    OpenLongDescription();
    ExpectLinesUpToTheLimitHeldWhole(Display());
}

// File/New, a text of a line of 5,987 characters (held cut) and one of 300 pasted (its run of typing ended by
// Undo and Redo: a paste and a drop in one run are one step), an X dropped at the start with the caret at
// 6,100: the text has the X at 0, Edit/Undo takes back the drop alone and Redo brings it back.
TEST_F(TPilesortsLongLineTest, ADropAtTheStartOfACutFirstLineIsUndoneAlone)
{
    Trigger(TCommand::FileNew1);
    TSourceEditor* editor = TDisplayWinBaseTestAccess::Source(Display());
    m_main->activateWindow();
    const QString text = VariedLetters(5987) + u'\n' + VariedLetters(300, 3);
    PasteOverTheTextData(Display(), editor, text);
    Trigger(TCommand::EditUndo1);
    Trigger(TCommand::EditRedo1);
    ASSERT_EQ(Display().SourceLines(), text.split(u'\n'));
    DropAtTheStart(editor, 6100, QStringLiteral("X"));
    const QStringList dropped = (QStringLiteral("X") + text).split(u'\n');
    EXPECT_EQ(Display().SourceLines(), dropped);
    Trigger(TCommand::EditUndo1);
    EXPECT_EQ(Display().SourceLines(), text.split(u'\n')) << "the drop alone undone";
    Trigger(TCommand::EditRedo1);
    EXPECT_EQ(Display().SourceLines(), dropped);
}
