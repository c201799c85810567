// SPDX-License-Identifier: MIT
// A long line of the free-list Text Data edited, taken over and saved: the study changes by exactly the
// edit; and the key sequences that once changed such a line.
#include "core/uGlobalVars.h"
#include "core/ui/uSourceEditor.h"

#include "WorkbenchTestSupport.h"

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

class TFreelistsLongLineTest : public TFreelistsWorkbenchTest
{
protected:
    /// Opens the fruit study with the sex of R1 one word of 8,999 letters; the Text Data shown.
    void OpenLongValue()
    {
        QFile fixture(Fixture("exampleA.txt"));
        ASSERT_TRUE(fixture.open(QIODevice::ReadOnly));
        QByteArray text = fixture.readAll();
        ASSERT_TRUE(text.contains("R1   F    34"));
        text.replace("R1   F    34", "R1   " + Word.toLatin1() + "    34");
        QFile file(m_folder.filePath(QStringLiteral("long.txt")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
        file.close();
        TDialogScript script;
        Open(script, file.fileName());
        ClickTab(QStringLiteral("Text Data"));
        ASSERT_EQ(Display().CurrentTabKind(), TTabKind::Source);
    }
    int WordStart() const { return TextDataPosition(Display().SourceLines(), Word.left(20)); }
    QByteArray SaveAs(const char* name)
    {
        const QString target = m_folder.filePath(QString::fromLatin1(name));
        TDialogScript script;
        script.SaveFile(target);
        Trigger(TCommand::FileSaveAs1);
        return ReadFileBytes(target);
    }

    const QString Word = QString(8999, u'w');
    QTemporaryDir m_folder;
};

} // namespace

TEST_F(TFreelistsLongLineTest, EditsAtTheCutAreSavedAsTyped)
{
    OpenLongValue();
    const QByteArray loaded = SaveAs("loaded.txt");
    ASSERT_TRUE(loaded.contains(Word.toLatin1()));
    TSourceEditor* editor = TDisplayWinBaseTestAccess::Source(Display());
    const int start = WordStart();
    ASSERT_GE(start, 0);
    // The caret at the cut in the line of R1.
    const QString line = Display().SourceLines().filter(Word.left(20)).front();
    const int at = start - int(line.indexOf(Word.left(20))) + 3072;
    ASSERT_EQ(editor->TextPosition(editor->CursorAt(at).block().next().position()), at);
    const int wordOffset = at - start;
    m_main->activateWindow();
    editor->setFocus();
    editor->setTextCursor(editor->CursorAt(at));
    for (Qt::Key key : {Qt::Key_Return, Qt::Key_Return, Qt::Key_Backspace, Qt::Key_Backspace}) {
        QTest::keyClick(editor, key);
    }
    ClickTab(QStringLiteral("I - Attr.Matrix"));
    ASSERT_FALSE(Globals().DataChanged()) << "the edit was taken over";
    ClickTab(QStringLiteral("Text Data"));
    EXPECT_EQ(SaveAs("unchanged.txt"), loaded);

    editor->setFocus();
    editor->setTextCursor(editor->CursorAt(at));
    QTest::keyClicks(editor, QStringLiteral("Z"));
    ClickTab(QStringLiteral("I - Attr.Matrix"));
    ASSERT_FALSE(Globals().DataChanged());
    ClickTab(QStringLiteral("Text Data"));
    QByteArray expected = loaded;
    expected.replace(Word.toLatin1(),
                     (Word.left(wordOffset) + QStringLiteral("Z") + Word.mid(wordOffset)).toLatin1());
    ASSERT_NE(expected, loaded);
    EXPECT_EQ(SaveAs("typed.txt"), expected);
}

TEST_F(TFreelistsLongLineTest, TheLongLineSequencesKeepTheText)
{
    OpenLongValue();
    ExpectLongLineEditsKeepTheText(Display());
}

TEST_F(TFreelistsLongLineTest, ATabAfterALongColumnNameShowsAsAGap)
{
    OpenLongValue();
    ExpectATabAfterALongNameIsAGap(Display());
}

TEST_F(TFreelistsLongLineTest, WordKeysWithAFarSelectionActOnTheUncutText)
{
    OpenLongValue();
    ExpectWordKeysWithAFarSelectionActOnTheUncutText(Display());
}

TEST_F(TFreelistsLongLineTest, HomeAtTheStartOfALineOfLineSeparatorsStays)
{
    OpenLongValue();
    ExpectHomeAtTheStartOfALineOfLineSeparatorsStays(Display());
}

TEST_F(TFreelistsLongLineTest, InputMethodEventsActAtTheCaret)
{
    OpenLongValue();
    ExpectInputMethodEventsActAtTheCaret(Display());
}

TEST_F(TFreelistsLongLineTest, CutsStayBetweenClustersAfterAnEdit)
{
    OpenLongValue();
    ExpectCutsStayBetweenClustersAfterAnEdit(Display());
}

TEST_F(TFreelistsLongLineTest, TheSeamsOfCutLinesKeepTheText)
{
    OpenLongValue();
    ExpectTheSeamsOfCutLinesKeepTheText(Display());
}

TEST_F(TFreelistsLongLineTest, DragsOutAndKeyBindingsChangeTheTextAsAPlainEditor)
{
    OpenLongValue();
    ExpectDragsOutAndKeyBindingsChangeTheTextAsAPlainEditor(Display());
}

TEST_F(TFreelistsLongLineTest, LinesUpToTheLimitAreHeldWhole)
{
    OpenLongValue();
    ExpectLinesUpToTheLimitHeldWhole(Display());
}

// File/New, a text of a line of 5,987 characters (held cut) and one of 300 pasted, an X dropped at the start
// with the caret at 6,100: the text has the X at 0 (the free-list window has no Undo).
TEST_F(TFreelistsLongLineTest, ADropAtTheStartOfACutFirstLineKeepsTheText)
{
    Trigger(TCommand::FileNew1);
    TSourceEditor* editor = TDisplayWinBaseTestAccess::Source(Display());
    m_main->activateWindow();
    const QString text = VariedLetters(5987) + u'\n' + VariedLetters(300, 3);
    PasteOverTheTextData(Display(), editor, text);
    DropAtTheStart(editor, 6100, QStringLiteral("X"));
    const QStringList dropped = (QStringLiteral("X") + text).split(u'\n');
    EXPECT_EQ(Display().SourceLines(), dropped);
}
