// SPDX-License-Identifier: MIT
#include "pilesorts/fDisplayWin.h"

#include "core/uCommonObjects.h"
#include "core/uGlobalVars.h"
#include "core/ui/uDisplayShared.h"
#include "platform/uEvents.h"
#include "platform/uFindDialog.h"
#include "platform/uPageControl.h"
#include "platform/uStringAlignGrid.h"

#include "common/DialogScript.h"
#include "common/TestSupport.h"

#include <QApplication>
#include <QClipboard>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTextBlock>

namespace {

/// A manager stand-in that counts the snapshots asked for and takes every edit.
class TSnapshotCounter : public IDisplayClient
{
public:
    void TakeSnapshot() override { ++Snapshots; }
    bool ReparseSourceText() override { return true; }
    bool ApplyAttributeEdits(TTabKind) override { return true; }
    bool ApplyMapEdits(TTabKind) override { return true; }
    void ProcessData() override { Globals().SetDataProcessed(true); }
    const TSubjects* Subjects(bool items) const override { return items ? Items : nullptr; }

    int Snapshots = 0;
    const TSubjects* Items = nullptr;
};

/// A shown display window whose item attribute grid holds items a, b, c with "name", "colour" and
/// "enabled" columns.
class TDisplayEditingTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Globals().Reset();
        SetDelaysEnabled(false);
        m_items.AddDataHeader(QStringLiteral("ID name colour"));
        m_items.AddDataRow(QStringLiteral("a apple red"));
        m_items.AddDataRow(QStringLiteral("b banana yellow"));
        m_items.AddDataRow(QStringLiteral("c cherry red"));
        m_items.AssignVariableKinds();
        m_client.Items = &m_items;
        m_window.SetClient(&m_client);
        m_window.resize(900, 600);
        m_window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&m_window));
        m_window.FillAttributeMatrix(TTabKind::ItemAttr, m_items.Data(), m_items, m_items.GetVariableNames());
    }
    void TearDown() override
    {
        Globals().Reset();
        SetDelaysEnabled(true);
    }

    TStringAlignGrid* Items() const { return m_window.Grid(TTabKind::ItemAttr); }
    void ShowItems() { m_window.ShowTab(TTabKind::ItemAttr, true); }
    QStringList Headers() const
    {
        QStringList headers;
        for (int col = 0; col < Items()->ColCount(); ++col) {
            headers << Items()->Cell(col, 0);
        }
        return headers;
    }
    QStringList VisiblePopupItems()
    {
        m_window.UpdatePopupMenu();
        QStringList names;
        for (QAction* action : m_window.PopupMenu()->actions()) {
            if (action->isVisible()) {
                names << action->objectName();
            }
        }
        return names;
    }
    void SetSourceText(const QString& text)
    {
        m_window.Source()->setPlainText(text);
        Globals().TextEditRecorded = false;
        m_client.Snapshots = 0;
    }

    TSubjects m_items;
    TSnapshotCounter m_client;
    TfrmDisplayWin m_window;
};

} // namespace

TEST_F(TDisplayEditingTest, ThePopupMenuShowsWhatTheCurrentTabAllows)
{
    m_window.ShowTab(TTabKind::Source, true);
    EXPECT_EQ(VisiblePopupItems(),
              (QStringList{QStringLiteral("SelectAll1"), QStringLiteral("Copy1"), QStringLiteral("Find1"),
                           QStringLiteral("N2"), QStringLiteral("N1"), QStringLiteral("N3")}));
    ShowItems();
    EXPECT_EQ(VisiblePopupItems(),
              (QStringList{QStringLiteral("SelectAll1"), QStringLiteral("Copy1"), QStringLiteral("Paste1"),
                           QStringLiteral("N2"), QStringLiteral("AddColumn1"), QStringLiteral("AddRow1"),
                           QStringLiteral("N1"), QStringLiteral("DeleteColumn1"), QStringLiteral("N3"),
                           QStringLiteral("Close1")}));
    m_window.ShowTab(TTabKind::ItemAggProx, true);
    EXPECT_EQ(VisiblePopupItems(),
              (QStringList{QStringLiteral("SelectAll1"), QStringLiteral("Copy1"), QStringLiteral("N2"),
                           QStringLiteral("N1"), QStringLiteral("N3"), QStringLiteral("Close1")}));
}

TEST_F(TDisplayEditingTest, PasteChecksTheAreaBeforeItChangesAnything)
{
    ShowItems();
    const QString before = Items()->CopyText({-1, -1, -1, -1}, u'|');
    struct Case
    {
        TGridRect selection;
        QString clipboard;
        QString message;
    };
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
        TDialogScript script;
        script.Message(c.message, TMsgDlgType::Information);
        m_window.PasteIntoTab();
    }
    EXPECT_EQ(Items()->CopyText({-1, -1, -1, -1}, u'|'), before);
    EXPECT_FALSE(Globals().DataChanged());
    EXPECT_EQ(m_client.Snapshots, 0);

    // A block that reaches exactly to the last column and row fits.
    Items()->SetSelection({2, 2, 2, 2});
    QGuiApplication::clipboard()->setText(QStringLiteral("plum\tpurple\tno\r\nlime\tgreen\tyes\r\n"));
    m_window.PasteIntoTab();
    EXPECT_EQ(Items()->Cell(2, 2), QStringLiteral("plum"));
    EXPECT_EQ(Items()->Cell(3, 2), QStringLiteral("purple"));
    EXPECT_EQ(Items()->Cell(2, 3), QStringLiteral("lime"));
    EXPECT_EQ(Items()->Cell(3, 3), QStringLiteral("green"));
    EXPECT_TRUE(Globals().DataChanged());
    EXPECT_EQ(m_client.Snapshots, 1);
}

TEST_F(TDisplayEditingTest, DeletingColumnsAsksFirstAndNeverDeletesTheEnabledColumn)
{
    ShowItems();
    ASSERT_EQ(Headers(), (QStringList{QString(), QStringLiteral("ID"), QStringLiteral("name"),
                                      QStringLiteral("colour"), QStringLiteral("enabled")}));
    // The enabled column alone: no question, nothing deleted.
    Items()->SetSelection({4, 1, 4, 3});
    m_window.DeleteColumn();
    EXPECT_EQ(Headers().size(), 5);
    {
        TDialogScript script;
        Items()->SetSelection({2, 1, 2, 3});
        script.Message(QStringLiteral("This will permanently delete category \"name\".\r\n\r\nContinue?"),
                       TMsgDlgType::Confirmation, mrNo);
        m_window.DeleteColumn();
    }
    EXPECT_EQ(Headers().size(), 5);
    EXPECT_EQ(m_client.Snapshots, 0);
    {
        // Columns on both sides of "enabled" go; it stays.
        TDialogScript script;
        Items()->SetCell(4, 0, QStringLiteral("Enabled"));
        Items()->SetColCount(6);
        Items()->SetCell(5, 0, QStringLiteral("size"));
        Items()->SetSelection({3, 1, 5, 1});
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
        script.Input(QString(), mrCancel);
        script.Input(QString());
        m_window.AddColumn();
        m_window.AddColumn();
    }
    EXPECT_EQ(Headers().size(), 5) << "cancelled or empty: nothing added";
    EXPECT_EQ(m_client.Snapshots, 0);
    {
        TDialogScript script;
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
    EXPECT_EQ(Items()->Selection(), (TGridRect{1, 4, 1, 4})) << "the new row's first cell is selected";
    EXPECT_TRUE(Globals().DataChanged());
    EXPECT_EQ(m_client.Snapshots, 2);
}

TEST_F(TDisplayEditingTest, TheDeleteKeyEmptiesTheSelectedCellsWithoutASnapshot)
{
    ShowItems();
    Items()->setFocus();
    Items()->SetSelection({2, 1, 3, 2});
    QTest::keyClick(Items(), Qt::Key_Delete);
    EXPECT_EQ(Items()->CopyText({2, 1, 3, 3}, u'|'), QStringLiteral("|\r\n|\r\ncherry|red\r\n"));
    EXPECT_TRUE(Globals().DataChanged());
    EXPECT_EQ(m_client.Snapshots, 0);
}

TEST_F(TDisplayEditingTest, CopyAndSelectAllTakeTheWholeGridWithItsHeaders)
{
    ShowItems();
    m_window.SelectAllInTab();
    m_window.CopySelection();
    EXPECT_EQ(
        QGuiApplication::clipboard()->text(),
        QStringLiteral("\tID\tname\tcolour\tenabled\r\na\ta\tapple\tred\tyes\r\nb\tb\tbanana\tyellow\tyes\r\n"
                       "c\tc\tcherry\tred\tyes\r\n"));
    Items()->SetSelection({2, 2, 3, 2});
    m_window.CopySelection();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("banana\tyellow\r\n"));
}

TEST_F(TDisplayEditingTest, OnlyTheFirstEditingKeyOfARunTakesASnapshot)
{
    SetSourceText(QStringLiteral("*title\nFruit\n"));
    m_window.Source()->setFocus();
    QTest::keyClicks(m_window.Source(), QStringLiteral("abc"));
    EXPECT_EQ(m_client.Snapshots, 1);
    EXPECT_TRUE(Globals().TextEditRecorded);
    // An undo or redo clears the flag: the next key starts a new run.
    Globals().TextEditRecorded = false;
    QTest::keyClick(m_window.Source(), Qt::Key_Backspace);
    EXPECT_EQ(m_client.Snapshots, 2);
    QTest::keyClick(m_window.Source(), Qt::Key_Shift);
    QTest::keyClick(m_window.Source(), Qt::Key_Left);
    EXPECT_EQ(m_client.Snapshots, 2);
    EXPECT_TRUE(Globals().DataChanged());
}

TEST_F(TDisplayEditingTest, PasteIntoTheTextDataTakesTheFirstEditSnapshot)
{
    SetSourceText(QStringLiteral("one\n"));
    QGuiApplication::clipboard()->setText(QStringLiteral("two "));
    m_window.PasteIntoTab();
    EXPECT_EQ(m_window.Source()->toPlainText(), QStringLiteral("one\n"))
        << "only while the editor has the focus";
    m_window.Source()->setFocus();
    QApplication::processEvents();
    ASSERT_TRUE(m_window.Source()->hasFocus());
    m_window.PasteIntoTab();
    EXPECT_EQ(m_window.Source()->toPlainText(), QStringLiteral("two one\n"));
    EXPECT_EQ(m_client.Snapshots, 1);
}

TEST_F(TDisplayEditingTest, TypingIntoALongLineReadsBackAsTyped)
{
    // A line far past LongLineLength between two short ones, as a one-line file that is no study shows it.
    QString line = QStringLiteral("*title ");
    while (line.size() < 5 * LongLineLength) {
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
        SetSourceEditorText(m_window.Source(), QStringLiteral("first\n") + line + QStringLiteral("\nlast"));
        m_window.Source()->setFocus();
        QTextCursor cursor = m_window.Source()->textCursor();
        cursor.setPosition(int(QStringLiteral("first\n").size() + c.at));
        m_window.Source()->setTextCursor(cursor);
        QTest::keyClicks(m_window.Source(), c.keys);
        for (int i = 0; i < c.backspaces; ++i) {
            QTest::keyClick(m_window.Source(), Qt::Key_Backspace);
        }
        QApplication::processEvents();
        const QStringList lines = m_window.SourceLines();
        ASSERT_EQ(lines.size(), 3);
        EXPECT_EQ(lines[0], QStringLiteral("first"));
        EXPECT_TRUE(lines[1] == c.expected) << "the long line reads back as typed";
        EXPECT_EQ(lines[2], QStringLiteral("last"));
    }
}

TEST_F(TDisplayEditingTest, FindContinuesAfterTheMatchAndStartsAgainForANewText)
{
    SetSourceText(QStringLiteral("red apple\nRed cherry\nyellow banana\n"));
    QTextCursor cursor = m_window.Source()->textCursor();
    cursor.setPosition(0);
    cursor.setPosition(3, QTextCursor::KeepAnchor);
    m_window.Source()->setTextCursor(cursor);
    m_window.Find();
    TFindDialog* dialog = m_window.FindDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_FALSE(dialog->isModal());
    EXPECT_EQ(dialog->FindText(), QStringLiteral("red"));
    EXPECT_FALSE(m_window.Source()->textCursor().hasSelection()) << "the caret goes to the start";

    const auto findNext = [&]() {
        dialog->FindNextButton()->click();
        return m_window.Source()->textCursor().selectionStart();
    };
    EXPECT_EQ(findNext(), 0);
    EXPECT_EQ(findNext(), 10) << "without Match case \"Red\" matches";
    {
        TDialogScript script;
        script.Message(QStringLiteral("End of the text."), TMsgDlgType::Information);
        findNext();
    }
    EXPECT_EQ(m_window.Source()->textCursor().position(), 0);

    dialog->SetMatchCase(true);
    EXPECT_EQ(findNext(), 0);
    dialog->SetFindText(QStringLiteral("yellow"));
    EXPECT_EQ(findNext(), 21) << "a changed text searches from the top";

    dialog->close();
    m_window.Find();
    dialog->SetFindText(QStringLiteral("plum"));
    TDialogScript script;
    script.Message(QStringLiteral("End of the text.\r\n\"plum\" not found."), TMsgDlgType::Information);
    findNext();
}

TEST_F(TDisplayEditingTest, TheSpreadsheetExportTakesAtMost256Columns)
{
    ShowItems();
    Items()->SetColCount(257);
    {
        TDialogScript script;
        script.Message(
            QStringLiteral("Can't export more than 256 columns to Excel.\r\nColumn count in current "
                           "grid:  257."),
            TMsgDlgType::Information);
        EXPECT_FALSE(m_window.ExportToExcel());
        EXPECT_TRUE(script.Launches().empty());
    }
    Items()->SetColCount(256);
    Items()->SetSelection({2, 2, 2, 2});
    TDialogScript script;
    EXPECT_TRUE(m_window.ExportToExcel());
    EXPECT_EQ(script.Launches().size(), 1u);
    EXPECT_EQ(Items()->Selection(), (TGridRect{2, 2, 2, 2})) << "the selection is kept";
}
