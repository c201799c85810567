// SPDX-License-Identifier: MIT
#include "pilesorts/fDisplayWin.h"

#include "core/uCommonObjects.h"
#include "core/uGlobalVars.h"
#include "core/ui/uDisplayShared.h"
#include "core/ui/uSourceEditor.h"
#include "platform/uEvents.h"
#include "platform/uFindDialog.h"
#include "platform/uPageControl.h"
#include "platform/uStringAlignGrid.h"

#include "common/DialogScript.h"
#include "common/DisplayWinBaseTestAccess.h"
#include "common/SourceEditorTestAccess.h"
#include "common/TestSupport.h"
#include "common/TextDrops.h"

#include <QApplication>
#include <QClipboard>
#include <QDropEvent>
#include <QMenu>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTextBlock>

namespace {

/// The seams of the cuts are met at lines of a few thousand characters (the limit of the editor itself is
/// tested on its own).
const TSourceEditorTestAccess::TCutLength ShortCuts(TestCutLength);

/// A manager stand-in that counts the snapshots asked for and takes every edit.
class TSnapshotCounter : public IDisplayClient
{
public:
    // Every call adds one to Snapshots, so the tests can tell how many snapshots an edit asked
    // for; SetSourceText sets the count back to zero.
    void TakeSnapshot() override { ++Snapshots; }
    // Returning true accepts every reparse, edit and map change, so a test never stops at a
    // refused edit.
    bool ReparseSourceText() override { return true; }
    bool ApplyAttributeEdits(TTabKind) override { return true; }
    bool ApplyMapEdits(TTabKind) override { return true; }
    // Sets the global processed flag, as processing would, so the window sees its data as
    // processed.
    void ProcessData() override { Globals().SetDataProcessed(true); }
    // Hands out the fixture's items only when items are asked for; the other side gets nullptr.
    const TSubjects* Subjects(bool items) const override { return items ? Items : nullptr; }

    int Snapshots = 0;
    // Set in SetUp to the fixture's m_items, before the window is given this client.
    const TSubjects* Items = nullptr;
};

/// A shown display window whose item attribute grid holds items a, b, c with "name", "colour" and
/// "enabled" columns.
class TDisplayEditingTest : public ::testing::Test
{
protected:
    // Each test starts from reset globals with delays off, and a shown window whose item grid is
    // filled from three subjects. The later tests show that the filled grid has a blank row-head
    // column, then ID, name, colour and an enabled column whose cells read "yes". That makes 5
    // columns (0–4) and 4 rows (0–3).
    void SetUp() override
    {
        Globals().Reset();
        SetDelaysEnabled(false);
        // The header names the variables and each row gives one subject, with its fields split by
        // spaces.
        m_items.AddDataHeader(QStringLiteral("ID name colour"));
        m_items.AddDataRow(QStringLiteral("a apple red"));
        m_items.AddDataRow(QStringLiteral("b banana yellow"));
        m_items.AddDataRow(QStringLiteral("c cherry red"));
        // Kinds are assigned before the window reads the subjects in FillAttributeMatrix.
        m_items.AssignVariableKinds();
        m_client.Items = &m_items;
        // The client is attached before the grid is filled, so any snapshot or data request from
        // the window reaches the counter.
        m_window.SetClient(&m_client);
        m_window.resize(900, 600);
        m_window.show();
        // Key clicks and focus need a shown and exposed window; a failed ASSERT here stops the
        // test before its body runs.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&m_window));
        m_window.FillAttributeMatrix(TTabKind::ItemAttr, m_items.Data(), m_items, m_items.GetVariableNames());
    }
    void TearDown() override
    {
        // Resetting again keeps flags such as DataChanged and TextEditRecorded from leaking into
        // the next test, and delays are turned back on for code outside this fixture.
        Globals().Reset();
        SetDelaysEnabled(true);
    }

    TStringAlignGrid* Items() const { return TDisplayWinBaseTestAccess::Grid(m_window, TTabKind::ItemAttr); }
    void ShowItems() { m_window.ShowTab(TTabKind::ItemAttr, true); }
    // Reads row 0 of every column, column 0 included, so the row-head column shows up as an empty
    // first entry.
    QStringList Headers() const
    {
        QStringList headers;
        for (int col = 0; col < Items()->ColCount(); ++col) {
            headers << Items()->Cell(col, 0);
        }
        return headers;
    }
    // UpdatePopupMenu is called first, so that visibility matches the tab shown now. Object names
    // of the visible actions come back in menu order, hidden ones left out.
    QStringList VisiblePopupItems()
    {
        m_window.UpdatePopupMenu();
        QStringList names;
        for (QAction* action : TDisplayWinBaseTestAccess::PopupMenu(m_window)->actions()) {
            if (action->isVisible()) {
                names << action->objectName();
            }
        }
        return names;
    }
    // setPlainText may itself count as an edit, so the run flag and the snapshot count are cleared
    // after it, and the next key starts a fresh run.
    void SetSourceText(const QString& text)
    {
        TDisplayWinBaseTestAccess::Source(m_window)->setPlainText(text);
        Globals().TextEditRecorded = false;
        m_client.Snapshots = 0;
    }

    TSubjects m_items;
    TSnapshotCounter m_client;
    TfrmDisplayWin m_window;
};

/// A line of numbered words, length characters long: far past TestCutLength, no two stretches alike.
QString WordLine(int length)
{
    // Appends "w0 ", "w1 ", … until the line is at least length long, then truncates. For example,
    // WordLine(10) builds "w0 w1 w2 w3 " (12 characters) and returns "w0 w1 w2 w". Because the
    // words are numbered, a misplaced piece changes the text. A length of 0 or less gives an empty
    // line.
    QString line;
    for (int word = 0; line.size() < length; ++word) {
        line += QStringLiteral("w%1 ").arg(word);
    }
    line.truncate(length);
    return line;
}

/// The position, in the text as typed, of the editor's first cut; -1 without one.
int FirstCut(const TSourceEditor* editor)
{
    // Walks the blocks in order and stops at the first one the editor marks as a continuation. Its
    // start is mapped back to a position in the text as typed, so the result leaves out the
    // editor's own cuts.
    for (QTextBlock block = editor->document()->begin(); block.isValid(); block = block.next()) {
        if (editor->IsContinuation(block)) {
            return editor->TextPosition(block.position());
        }
    }
    return -1;
}

/// Whether every block of the editor is at most TestCutLength long.
bool AllBlocksShort(const TSourceEditor* editor)
{
    for (QTextBlock block = editor->document()->begin(); block.isValid(); block = block.next()) {
        // A block's length counts its separator, so one is taken off before it is compared with
        // the limit.
        if (block.length() - 1 > TestCutLength) {
            return false;
        }
    }
    return true;
}

/// Puts the caret at a position of the text as typed; at a cut, on the side asked for.
void PlaceCaret(TSourceEditor* editor, int textPosition, bool afterCut)
{
    // A text position at a cut lands at the end of the piece before it. For the other side, the
    // test checks that the caret is indeed at a block end followed by a continuation, then steps
    // one character into that block. Both carets stand for the same typed position.
    QTextCursor cursor = editor->CursorAt(textPosition);
    if (afterCut) {
        // ASSERT in a void helper only returns from it; the calling test goes on and fails later
        // on the text it reads back.
        ASSERT_TRUE(cursor.atBlockEnd() && editor->IsContinuation(cursor.block().next()));
        cursor.movePosition(QTextCursor::NextCharacter);
    }
    editor->setTextCursor(cursor);
}

} // namespace

TEST_F(TDisplayEditingTest, ThePopupMenuShowsWhatTheCurrentTabAllows)
{
    // The text tab offers select, copy and find, but no paste, grid editing or Close.
    m_window.ShowTab(TTabKind::Source, true);
    EXPECT_EQ(VisiblePopupItems(),
              (QStringList{QStringLiteral("SelectAll1"), QStringLiteral("Copy1"), QStringLiteral("Find1"),
                           QStringLiteral("N2"), QStringLiteral("N1"), QStringLiteral("N3")}));
    // The item attribute tab adds paste, adding columns and rows, deleting columns and Close, and
    // drops Find.
    ShowItems();
    EXPECT_EQ(VisiblePopupItems(),
              (QStringList{QStringLiteral("SelectAll1"), QStringLiteral("Copy1"), QStringLiteral("Paste1"),
                           QStringLiteral("N2"), QStringLiteral("AddColumn1"), QStringLiteral("AddRow1"),
                           QStringLiteral("N1"), QStringLiteral("DeleteColumn1"), QStringLiteral("N3"),
                           QStringLiteral("Close1")}));
    // The aggregate proximity tab is read-only: select, copy and Close only.
    m_window.ShowTab(TTabKind::ItemAggProx, true);
    EXPECT_EQ(VisiblePopupItems(),
              (QStringList{QStringLiteral("SelectAll1"), QStringLiteral("Copy1"), QStringLiteral("N2"),
                           QStringLiteral("N1"), QStringLiteral("N3"), QStringLiteral("Close1")}));
}

TEST_F(TDisplayEditingTest, PasteChecksTheAreaBeforeItChangesAnything)
{
    ShowItems();
    // The grid text, taken with the all -1 rectangle, is kept so the refused pastes can be shown
    // to change no cell.
    const QString before = Items()->CopyText({-1, -1, -1, -1}, u'|');
    struct Case
    {
        TGridRect selection;
        QString clipboard;
        QString message;
    };
    // Refused are a selection in the row-head column, in the header row, or none at all. Also
    // refused are "x\ty" at column 4, which would need column 5 of a 0–4 grid, and two lines at
    // row 3, which would need row 4 of a 0–3 grid.
    const Case refused[] = {
        {{0, 1, 0, 1}, QStringLiteral("x"), QStringLiteral("Select paste area or single cell first.")},
        {{1, 0, 1, 0}, QStringLiteral("x"), QStringLiteral("Select paste area or single cell first.")},
        {{-1, -1, -1, -1}, QStringLiteral("x"), QStringLiteral("Select paste area or single cell first.")},
        {{4, 1, 4, 1},
         QStringLiteral("x\ty"),
         QStringLiteral(
             "The information cannot be pasted because the paste area exceedes size of the grid.")},
        {{1, 3, 1, 3},
         QStringLiteral("x\r\ny"),
         QStringLiteral(
             "The information cannot be pasted because the paste area exceedes size of the grid.")},
    };
    for (const Case& c : refused) {
        Items()->SetSelection(c.selection);
        QGuiApplication::clipboard()->setText(c.clipboard);
        // A new script for each case expects its own information message; it leaves scope before
        // the next case.
        TDialogScript script;
        script.Message(c.message, TMsgDlgType::Information);
        m_window.PasteIntoTab();
    }
    EXPECT_EQ(Items()->CopyText({-1, -1, -1, -1}, u'|'), before);
    EXPECT_FALSE(Globals().DataChanged());
    // No refused paste may mark the data changed or ask for a snapshot, so the area check comes
    // before any edit.
    EXPECT_EQ(m_client.Snapshots, 0);

    // A block that reaches exactly to the last column and row fits.
    Items()->SetSelection({2, 2, 2, 2});
    // Three columns by two rows from cell (2,2) end at column 4 and row 3, the grid's last ones.
    // The trailing line end adds no third row.
    QGuiApplication::clipboard()->setText(QStringLiteral("plum\tpurple\tno\r\nlime\tgreen\tyes\r\n"));
    m_window.PasteIntoTab();
    EXPECT_EQ(Items()->Cell(2, 2), QStringLiteral("plum"));
    EXPECT_EQ(Items()->Cell(3, 2), QStringLiteral("purple"));
    EXPECT_EQ(Items()->Cell(2, 3), QStringLiteral("lime"));
    EXPECT_EQ(Items()->Cell(3, 3), QStringLiteral("green"));
    EXPECT_TRUE(Globals().DataChanged());
    // A paste that fits asks for exactly one snapshot, however many cells it fills.
    EXPECT_EQ(m_client.Snapshots, 1);
}

TEST_F(TDisplayEditingTest, DeletingColumnsAsksFirstAndNeverDeletesTheEnabledColumn)
{
    ShowItems();
    ASSERT_EQ(Headers(), (QStringList{QString(), QStringLiteral("ID"), QStringLiteral("name"),
                                      QStringLiteral("colour"), QStringLiteral("enabled")}));
    // The enabled column alone: no question, nothing deleted.
    Items()->SetSelection({4, 1, 4, 3});
    // Selecting only the enabled column asks nothing and deletes nothing; no script is set up, so
    // the test expects no dialog at all.
    m_window.DeleteColumn();
    EXPECT_EQ(Headers().size(), 5);
    {
        TDialogScript script;
        Items()->SetSelection({2, 1, 2, 3});
        // For a single column, the question names it; answering mrNo leaves all five columns and
        // takes no snapshot.
        script.Message(QStringLiteral("This will permanently delete category \"name\".\r\n\r\nContinue?"),
                       TMsgDlgType::Confirmation, mrNo);
        m_window.DeleteColumn();
    }
    EXPECT_EQ(Headers().size(), 5);
    EXPECT_EQ(m_client.Snapshots, 0);
    {
        // Columns on both sides of "enabled" go; it stays.
        TDialogScript script;
        // The header is renamed to "Enabled" and a sixth column "size" is added, so that the
        // selection from colour (3) to size (5) spans the kept column.
        Items()->SetCell(4, 0, QStringLiteral("Enabled"));
        Items()->SetColCount(6);
        Items()->SetCell(5, 0, QStringLiteral("size"));
        Items()->SetSelection({3, 1, 5, 1});
        // More than one column gives the plural question; on mrYes, colour and size go, while
        // "Enabled" is kept even with its capital letter.
        script.Message(QStringLiteral("This will permanently delete selected categories.\r\n\r\nContinue?"),
                       TMsgDlgType::Confirmation, mrYes);
        m_window.DeleteColumn();
    }
    EXPECT_EQ(Headers(), (QStringList{QString(), QStringLiteral("ID"), QStringLiteral("name"),
                                      QStringLiteral("Enabled")}));
    EXPECT_TRUE(Globals().DataChanged());
    EXPECT_EQ(m_client.Snapshots, 1);
}

TEST_F(TDisplayEditingTest, AddColumnAndAddRowTakeTheNameTyped)
{
    ShowItems();
    {
        TDialogScript script;
        // The first dialog is cancelled and the second answered with an empty name; neither adds a
        // column, and no snapshot is taken.
        script.Input(QString(), mrCancel);
        script.Input(QString());
        m_window.AddColumn();
        m_window.AddColumn();
    }
    EXPECT_EQ(Headers().size(), 5) << "cancelled or empty: nothing added";
    EXPECT_EQ(m_client.Snapshots, 0);
    {
        TDialogScript script;
        // The two answers are used in order: "taste" names the new column and "d" heads the new
        // row.
        script.Input(QStringLiteral("taste"));
        script.Input(QStringLiteral("d"));
        m_window.AddColumn();
        m_window.AddRow();
    }
    EXPECT_EQ(Headers().constLast(), QStringLiteral("taste"));
    EXPECT_EQ(Items()->Cell(5, 1), QString());
    EXPECT_EQ(Items()->RowCount(), 5);
    EXPECT_EQ(Items()->Cell(0, 4), QStringLiteral("d"));
    EXPECT_EQ(Items()->Cell(2, 4), QString());
    // After AddRow the grid has rows 0–4, and the selection moves to column 1 of the new row 4.
    EXPECT_EQ(Items()->Selection(), (TGridRect{1, 4, 1, 4})) << "the new row's first cell is selected";
    EXPECT_TRUE(Globals().DataChanged());
    // One snapshot for each addition.
    EXPECT_EQ(m_client.Snapshots, 2);
}

TEST_F(TDisplayEditingTest, TheDeleteKeyEmptiesTheSelectedCellsWithoutASnapshot)
{
    ShowItems();
    Items()->setFocus();
    Items()->SetSelection({2, 1, 3, 2});
    QTest::keyClick(Items(), Qt::Key_Delete);
    // Columns 2–3 of rows 1–2 are emptied, while row 3 (cherry, red) is untouched. The Delete key
    // marks the data changed but takes no snapshot.
    EXPECT_EQ(Items()->CopyText({2, 1, 3, 3}, u'|'), QStringLiteral("|\r\n|\r\ncherry|red\r\n"));
    EXPECT_TRUE(Globals().DataChanged());
    EXPECT_EQ(m_client.Snapshots, 0);
}

TEST_F(TDisplayEditingTest, CopyAndSelectAllTakeTheWholeGridWithItsHeaders)
{
    ShowItems();
    m_window.SelectAllInTab();
    m_window.CopySelection();
    // Select all copies the header row and the row-head column too. Cells are split by tabs, and
    // every row ends with CR LF, the last one included. In each item row the row head and ID both
    // hold the item's letter.
    EXPECT_EQ(
        QGuiApplication::clipboard()->text(),
        QStringLiteral("\tID\tname\tcolour\tenabled\r\na\ta\tapple\tred\tyes\r\nb\tb\tbanana\tyellow\tyes\r\n"
                       "c\tc\tcherry\tred\tyes\r\n"));
    Items()->SetSelection({2, 2, 3, 2});
    m_window.CopySelection();
    // A partial selection copies just its cells, still ending with CR LF.
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("banana\tyellow\r\n"));
}

TEST_F(TDisplayEditingTest, OnlyTheFirstEditingKeyOfARunTakesASnapshot)
{
    SetSourceText(QStringLiteral("*title\nFruit\n"));
    TDisplayWinBaseTestAccess::Source(m_window)->setFocus();
    // Three keys in one run ask for a single snapshot and set the run flag.
    QTest::keyClicks(TDisplayWinBaseTestAccess::Source(m_window), QStringLiteral("abc"));
    EXPECT_EQ(m_client.Snapshots, 1);
    EXPECT_TRUE(Globals().TextEditRecorded);
    // An undo or redo clears the flag: the next key starts a new run.
    Globals().TextEditRecorded = false;
    QTest::keyClick(TDisplayWinBaseTestAccess::Source(m_window), Qt::Key_Backspace);
    EXPECT_EQ(m_client.Snapshots, 2);
    // Shift and Left edit nothing, so neither takes a snapshot.
    QTest::keyClick(TDisplayWinBaseTestAccess::Source(m_window), Qt::Key_Shift);
    QTest::keyClick(TDisplayWinBaseTestAccess::Source(m_window), Qt::Key_Left);
    EXPECT_EQ(m_client.Snapshots, 2);
    EXPECT_TRUE(Globals().DataChanged());
}

TEST_F(TDisplayEditingTest, PasteIntoTheTextDataTakesTheFirstEditSnapshot)
{
    SetSourceText(QStringLiteral("one\n"));
    QGuiApplication::clipboard()->setText(QStringLiteral("two "));
    // Without focus in the editor, PasteIntoTab leaves the text alone.
    m_window.PasteIntoTab();
    EXPECT_EQ(TDisplayWinBaseTestAccess::Source(m_window)->toPlainText(), QStringLiteral("one\n"))
        << "only while the editor has the focus";
    TDisplayWinBaseTestAccess::Source(m_window)->setFocus();
    // Pending events are processed so that the focus change has reached the editor before the
    // check.
    QApplication::processEvents();
    ASSERT_TRUE(TDisplayWinBaseTestAccess::Source(m_window)->hasFocus());
    m_window.PasteIntoTab();
    // The clipboard goes in at the caret, which sits at the start after setPlainText; one paste
    // gives one snapshot.
    EXPECT_EQ(TDisplayWinBaseTestAccess::Source(m_window)->toPlainText(), QStringLiteral("two one\n"));
    EXPECT_EQ(m_client.Snapshots, 1);
}

TEST_F(TDisplayEditingTest, TypingIntoALongLineReadsBackAsTyped)
{
    // A line far past TestCutLength between two short ones, as a one-line file that is no study shows it.
    QString line = QStringLiteral("*title ");
    // Quotes, braces and commas are repeated until the line reaches five times the cut length, so
    // the line is cut several times and takes more than word characters.
    while (line.size() < 5 * TestCutLength) {
        line += QStringLiteral("word, \"quoted\" {brace} ");
    }
    const qsizetype middle = line.size() / 2;
    struct Case
    {
        const char* name;
        qsizetype at;
        QString keys;
        int backspaces;
        QString expected;
    };
    // "typed then erased" types ab and then erases b, leaving only a at middle. "erased at the
    // start" puts the caret at 3 and erases 3, so line.mid(3) is left.
    const Case cases[] = {
        {"typed in the middle", middle, QStringLiteral("xyz"), 0,
         line.left(middle) + QStringLiteral("xyz") + line.mid(middle)},
        {"erased in the middle", middle, QString(), 3, line.left(middle - 3) + line.mid(middle)},
        {"typed then erased", middle, QStringLiteral("ab"), 1,
         line.left(middle) + QStringLiteral("a") + line.mid(middle)},
        {"typed at the end", line.size(), QStringLiteral(" end"), 0, line + QStringLiteral(" end")},
        {"erased at the start", 3, QString(), 3, line.mid(3)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The text is set again for every case, so each case starts from the same cut-up line.
        TDisplayWinBaseTestAccess::Source(m_window)->SetText(QStringLiteral("first\n") + line +
                                                             QStringLiteral("\nlast"));
        TDisplayWinBaseTestAccess::Source(m_window)->setFocus();
        TDisplayWinBaseTestAccess::Source(m_window)->setTextCursor(
            TDisplayWinBaseTestAccess::Source(m_window)->CursorAt(
                int(QStringLiteral("first\n").size() + c.at)));
        QTest::keyClicks(TDisplayWinBaseTestAccess::Source(m_window), c.keys);
        for (int i = 0; i < c.backspaces; ++i) {
            QTest::keyClick(TDisplayWinBaseTestAccess::Source(m_window), Qt::Key_Backspace);
        }
        QApplication::processEvents();
        // SourceLines joins the pieces back, so exactly three lines must come back, whatever cuts
        // the editor holds.
        const QStringList lines = m_window.SourceLines();
        ASSERT_EQ(lines.size(), 3);
        EXPECT_EQ(lines[0], QStringLiteral("first"));
        // A bool comparison keeps a failure from printing both lines of many thousand characters.
        EXPECT_TRUE(lines[1] == c.expected) << "the long line reads back as typed";
        EXPECT_EQ(lines[2], QStringLiteral("last"));
    }
}

TEST_F(TDisplayEditingTest, FindContinuesAfterTheMatchAndStartsAgainForANewText)
{
    SetSourceText(QStringLiteral("red apple\nRed cherry\nyellow banana\n"));
    QTextCursor cursor = TDisplayWinBaseTestAccess::Source(m_window)->textCursor();
    // Selecting "red" (0–3) before Find seeds the dialog's text with the selection.
    cursor.setPosition(0);
    cursor.setPosition(3, QTextCursor::KeepAnchor);
    TDisplayWinBaseTestAccess::Source(m_window)->setTextCursor(cursor);
    m_window.Find();
    TFindDialog* dialog = TDisplayWinBaseTestAccess::FindDialog(m_window);
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_FALSE(dialog->isModal());
    EXPECT_EQ(dialog->FindText(), QStringLiteral("red"));
    EXPECT_FALSE(TDisplayWinBaseTestAccess::Source(m_window)->textCursor().hasSelection())
        << "the caret goes to the start";

    // Clicks Find Next and returns where the match begins in the editor.
    const auto findNext = [&]() {
        dialog->FindNextButton()->click();
        return TDisplayWinBaseTestAccess::Source(m_window)->textCursor().selectionStart();
    };
    EXPECT_EQ(findNext(), 0);
    // "red apple\n" is 10 characters long, so the case-blind match "Red" starts at 10.
    EXPECT_EQ(findNext(), 10) << "without Match case \"Red\" matches";
    {
        TDialogScript script;
        script.Message(QStringLiteral("End of the text."), TMsgDlgType::Information);
        // No match is left after 10: the message is shown and the caret goes back to position 0.
        findNext();
    }
    EXPECT_EQ(TDisplayWinBaseTestAccess::Source(m_window)->textCursor().position(), 0);

    dialog->SetMatchCase(true);
    // With Match case, the search from 0 finds the lowercase "red" at 0 again.
    EXPECT_EQ(findNext(), 0);
    dialog->SetFindText(QStringLiteral("yellow"));
    // 10 + 11 for "Red cherry\n" puts "yellow" at 21. A changed find text starts the search again
    // from the top, not from the last match.
    EXPECT_EQ(findNext(), 21) << "a changed text searches from the top";

    dialog->close();
    m_window.Find();
    dialog->SetFindText(QStringLiteral("plum"));
    TDialogScript script;
    // When a text has never matched, the message also names it.
    script.Message(QStringLiteral("End of the text.\r\n\"plum\" not found."), TMsgDlgType::Information);
    findNext();
}

TEST_F(TDisplayEditingTest, TheSpreadsheetExportTakesAtMost256Columns)
{
    ShowItems();
    // 257 columns is one past the spreadsheet limit.
    Items()->SetColCount(257);
    {
        TDialogScript script;
        script.Message(
            QStringLiteral("Can't export more than 256 columns to Excel.\r\nColumn count in current "
                           "grid:  257."),
            TMsgDlgType::Information);
        EXPECT_FALSE(m_window.ExportToExcel());
        // Refused exports launch nothing and return false.
        EXPECT_TRUE(script.Launches().empty());
    }
    Items()->SetColCount(256);
    Items()->SetSelection({2, 2, 2, 2});
    TDialogScript script;
    EXPECT_TRUE(m_window.ExportToExcel());
    // At exactly 256 columns the export goes ahead and launches once.
    EXPECT_EQ(script.Launches().size(), 1u);
    EXPECT_EQ(Items()->Selection(), (TGridRect{2, 2, 2, 2})) << "the selection is kept";
}

TEST_F(TDisplayEditingTest, KeysAtACutActOnTheLineAsTyped)
{
    // Three times the cut length ensures at least one cut. cut is counted from the start of the
    // long line, leaving out "first\n".
    const QString line = WordLine(3 * TestCutLength);
    const QString first = QStringLiteral("first\n");
    TSourceEditor* editor = TDisplayWinBaseTestAccess::Source(m_window);
    editor->SetText(first + line + QStringLiteral("\nlast"));
    const int cut = FirstCut(editor) - int(first.size());
    ASSERT_GT(cut, 0) << "the long line is held cut";
    ASSERT_LT(cut, line.size());
    // Each case: the caret at cut + at (on which side of the cut), the keys, the text typed after them;
    // what the line reads as then: erased characters from cut + eraseAt, inserted text at cut + insertAt.
    struct Case
    {
        const char* name;
        int at;
        bool afterCut;
        std::vector<Qt::Key> keys;
        QString typed;
        int eraseAt;
        int erased;
        int insertAt;
        QString inserted;
    };
    // Offsets are counted from cut. Backspace on either side erases line[cut-1], because the cut
    // holds no character. Two Backspaces from cut+1 erase line[cut] and line[cut-1]. Delete erases
    // line[cut]. Left from after the cut lands at cut-1 and Right from before it at cut+1, so
    // typing goes in there. Enter inserts a real newline.
    const Case cases[] = {
        {"Backspace after the cut", 0, true, {Qt::Key_Backspace}, {}, -1, 1, 0, {}},
        {"Backspace before the cut", 0, false, {Qt::Key_Backspace}, {}, -1, 1, 0, {}},
        {"two Backspaces over the cut", 1, false, {Qt::Key_Backspace, Qt::Key_Backspace}, {}, -1, 2, 0, {}},
        {"Delete before the cut", 0, false, {Qt::Key_Delete}, {}, 0, 1, 0, {}},
        {"Delete after the cut", 0, true, {Qt::Key_Delete}, {}, 0, 1, 0, {}},
        {"Enter after the cut", 0, true, {Qt::Key_Return}, {}, 0, 0, 0, QStringLiteral("\n")},
        {"Enter before the cut", 0, false, {Qt::Key_Return}, {}, 0, 0, 0, QStringLiteral("\n")},
        {"Enter inside the piece after the cut",
         5,
         false,
         {Qt::Key_Return},
         {},
         0,
         0,
         5,
         QStringLiteral("\n")},
        {"Enter inside the piece before the cut",
         -5,
         false,
         {Qt::Key_Return},
         {},
         0,
         0,
         -5,
         QStringLiteral("\n")},
        {"Enter then Backspace", 5, false, {Qt::Key_Return, Qt::Key_Backspace}, {}, 0, 0, 0, {}},
        {"typed after the cut", 0, true, {}, QStringLiteral("xy"), 0, 0, 0, QStringLiteral("xy")},
        {"typed before the cut", 0, false, {}, QStringLiteral("xy"), 0, 0, 0, QStringLiteral("xy")},
        {"Left steps over the cut",
         0,
         true,
         {Qt::Key_Left},
         QStringLiteral("x"),
         0,
         0,
         -1,
         QStringLiteral("x")},
        {"Right steps over the cut",
         0,
         false,
         {Qt::Key_Right},
         QStringLiteral("x"),
         0,
         0,
         1,
         QStringLiteral("x")},
        {"Enter after the cut, then typed",
         0,
         true,
         {Qt::Key_Return},
         QStringLiteral("x"),
         0,
         0,
         0,
         QStringLiteral("\nx")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        editor->SetText(first + line + QStringLiteral("\nlast"));
        // Each case sets the text again and checks that the line is cut at the same place, so the
        // offsets stay valid.
        ASSERT_EQ(FirstCut(editor), first.size() + cut) << "the same line is cut at the same place";
        editor->setFocus();
        PlaceCaret(editor, int(first.size()) + cut + c.at, c.afterCut);
        for (Qt::Key key : c.keys) {
            QTest::keyClick(editor, key);
        }
        QTest::keyClicks(editor, c.typed);
        QApplication::processEvents();
        // Only one of erase and insert is non-empty in each case, so doing them in this order
        // never shifts the other's position.
        QString expected = line;
        expected.remove(cut + c.eraseAt, c.erased);
        expected.insert(cut + c.insertAt, c.inserted);
        // Splitting on newlines turns an inserted Enter into an extra expected line.
        EXPECT_EQ(m_window.SourceLines(), (first + expected + QStringLiteral("\nlast")).split(u'\n'));
    }
}

TEST_F(TDisplayEditingTest, ALongLineGrownByTypingOrPasteIsCutAgainAsNoEdit)
{
    TSourceEditor* editor = TDisplayWinBaseTestAccess::Source(m_window);
    const QString line = WordLine(3 * TestCutLength);
    // Counts textChanged signals, to show that cutting a grown line gives no change signal of its
    // own.
    QSignalSpy changes(editor, &QPlainTextEdit::textChanged);

    // Typed into a piece until it is longer than a line may be held.
    SetSourceText(QStringLiteral("head ") + line);
    // DataChanged is cleared before each part, so each part is checked from a clean state.
    m_window.SetDataChanged(false);
    changes.clear();
    editor->setFocus();
    // Position 10 of "head " plus the line is line position 5, the place where the expected text
    // puts typed.
    PlaceCaret(editor, 10, false);
    const QString typed = WordLine(TestCutLength / 3);
    QTest::keyClicks(editor, typed);
    QApplication::processEvents();
    // One signal per typed key; cutting the grown piece adds none.
    EXPECT_EQ(changes.count(), typed.size()) << "one change per key, none for the cuts";
    EXPECT_TRUE(AllBlocksShort(editor));
    EXPECT_EQ(m_window.SourceLines(),
              QStringList{QStringLiteral("head ") + line.left(5) + typed + line.mid(5)});

    // Pasted, the focus in the editor.
    SetSourceText(QStringLiteral("one\n"));
    m_window.SetDataChanged(false);
    changes.clear();
    PlaceCaret(editor, 3, false);
    QGuiApplication::clipboard()->setText(line);
    m_window.PasteIntoTab();
    QApplication::processEvents();
    EXPECT_EQ(changes.count(), 1) << "the paste, and nothing for its cuts";
    EXPECT_TRUE(AllBlocksShort(editor));
    EXPECT_GT(FirstCut(editor), 0);
    // The line goes in after "one", before its newline, so an empty last line follows.
    EXPECT_EQ(m_window.SourceLines(), (QStringList{QStringLiteral("one") + line, QString()}));
    EXPECT_EQ(m_client.Snapshots, 1) << "one snapshot, for the paste";

    // Dropped from another program: the drop goes in as one change, cut after it.
    SetSourceText(QStringLiteral("one\n"));
    m_window.SetDataChanged(false);
    changes.clear();
    // The drop point is the screen centre of the caret rectangle at typed position 3, the end of
    // "one".
    DropText(editor, editor->cursorRect(editor->CursorAt(3)).center(), line);
    QApplication::processEvents();
    EXPECT_EQ(changes.count(), 1) << "the drop, and nothing for its cuts";
    EXPECT_TRUE(AllBlocksShort(editor));
    EXPECT_EQ(m_window.SourceLines(), (QStringList{QStringLiteral("one") + line, QString()}));

    // Written into the editor quietly: cut later, still no edit.
    m_window.SetDataChanged(false);
    {
        // With signals blocked while the text is written, the editor gets no change signal for it.
        const QSignalBlocker quiet(editor);
        editor->setPlainText(line);
    }
    changes.clear();
    // The editor cuts the line when events are processed, and still reports no change and leaves
    // DataChanged false.
    QApplication::processEvents();
    EXPECT_EQ(changes.count(), 0);
    EXPECT_FALSE(Globals().DataChanged());
    EXPECT_TRUE(AllBlocksShort(editor));
    EXPECT_EQ(m_window.SourceLines(), QStringList{line});
}

TEST_F(TDisplayEditingTest, CopyAndCutOverACutCarryTheTextAsTyped)
{
    TSourceEditor* editor = TDisplayWinBaseTestAccess::Source(m_window);
    const QString line = WordLine(3 * TestCutLength);
    const QString text = QStringLiteral("first\n") + line + QStringLiteral("\nlast");
    editor->SetText(text);
    // Here cut counts from the start of the whole text, so text.mid can be used on it directly.
    const int cut = FirstCut(editor);
    ASSERT_GT(cut, 0);
    const auto select = [&](int from, int to) {
        QTextCursor cursor = editor->CursorAt(from);
        cursor.setPosition(editor->CursorAt(to).position(), QTextCursor::KeepAnchor);
        editor->setTextCursor(cursor);
    };
    // Six characters, three on each side of the cut.
    select(cut - 3, cut + 3);
    m_window.CopySelection();
    // The clipboard and SelectedText hold the text as typed, with no line break where the cut is.
    EXPECT_EQ(QGuiApplication::clipboard()->text(), text.mid(cut - 3, 6));
    EXPECT_EQ(editor->SelectedText(), text.mid(cut - 3, 6));

    m_window.SelectAllInTab();
    m_window.CopySelection();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), text);

    select(cut - 3, cut + 3);
    // Cut removes the six characters across both pieces, and the line joins again around them.
    editor->cut();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), text.mid(cut - 3, 6));
    EXPECT_EQ(m_window.SourceLines().join(u'\n'), text.left(cut - 3) + text.mid(cut + 3));
}

TEST_F(TDisplayEditingTest, FindMatchesAcrossACut)
{
    TSourceEditor* editor = TDisplayWinBaseTestAccess::Source(m_window);
    QString line = WordLine(3 * TestCutLength);
    const QString first = QStringLiteral("first\n");
    editor->SetText(first + line);
    const int cut = FirstCut(editor) - int(first.size());
    ASSERT_GT(cut, 0);
    // A word over the cut (a line of the same length is cut at the same place), and the same word later.
    line.replace(cut - 4, 8, QStringLiteral(" needle "));
    // The second copy begins at cut+101, after its leading space.
    line.replace(cut + 100, 8, QStringLiteral(" needle "));
    editor->SetText(first + line);
    ASSERT_EQ(FirstCut(editor), first.size() + cut);

    m_window.Find();
    TFindDialog* dialog = TDisplayWinBaseTestAccess::FindDialog(m_window);
    ASSERT_NE(dialog, nullptr);
    dialog->SetFindText(QStringLiteral("needle"));
    dialog->SetWholeWord(true);
    const auto findNext = [&]() {
        dialog->FindNextButton()->click();
        // The selection start is mapped back to the text as typed, so the expected positions leave
        // out the cuts.
        return editor->TextPosition(editor->textCursor().selectionStart());
    };
    EXPECT_EQ(findNext(), first.size() + cut - 3);
    EXPECT_EQ(editor->SelectedText(), QStringLiteral("needle"));
    // The search goes on after the first match, not from the cut, and finds the later word.
    EXPECT_EQ(findNext(), first.size() + cut + 101) << "the search goes on after the match";
    EXPECT_EQ(editor->SelectedText(), QStringLiteral("needle"));
    dialog->close();
}
