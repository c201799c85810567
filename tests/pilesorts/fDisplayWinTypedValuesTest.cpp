// SPDX-License-Identifier: MIT
// What the user typed stays what the user typed: a value left in an open cell editor, a flag typed against a
// filter, and the filter's own state across an edit of the Text Data.
#include "core/uCommonObjects.h"
#include "core/uGlobalVars.h"
#include "core/uPilesorts.h"
#include "network/DGraphs.h"
#include "network/ui/DGraphDisplay.h"
#include "network/ui/fFilterBox.h"
#include "network/ui/fObjectSpaceQueryIntf.h"
#include "pilesorts/fDisplayWin.h"
#include "pilesorts/fGraphTab.h"
#include "platform/uPageControl.h"
#include "platform/uStringAlignGrid.h"

#include "GraphTabTestAccess.h"
#include "QuerySteps.h"
#include "WindowTestSupport.h"

#include "common/CellEditorKeys.h"
#include "common/DialogScript.h"
#include "common/DisplayWinBaseTestAccess.h"
#include "common/TestSupport.h"
#include "network/ui/FilterBoxTestAccess.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>

#include <functional>

namespace {

using Access = TGraphTabTestAccess;

class TTypedValuesTest : public TPilesortsWindowTest
{
protected:
    void Open(const QString& fileName)
    {
        TDialogScript script;
        script.OpenFile(fileName);
        Trigger(TCommand::FileOpen1);
        ASSERT_TRUE(script.Done());
    }
    QTabWidget* Tabs() const { return TDisplayWinBaseTestAccess::Tabs(Display()); }
    void ClickTab(const QString& caption)
    {
        ClickVisibleTab(Tabs(), caption);
        QApplication::processEvents();
        QApplication::processEvents();
    }
    TStringAlignGrid* Grid(TTabKind kind) const { return TDisplayWinBaseTestAccess::Grid(Display(), kind); }
    /// Double-clicks the cell of subject id (the grids' key column is the second) and types text over it,
    /// without Enter: the editor stays open.
    void TypeWithoutEnter(TTabKind kind, const QString& id, const QString& column, const QString& text)
    {
        ::TypeWithoutEnter(Grid(kind), 1, id, column, text);
    }
    /// The value of a subject's variable in the data.
    QString Value(bool items, const QString& id, const QString& variable) const
    {
        const TSubjects& subjects = items ? Data().Items : Data().Respondents;
        return subjects.Data().GetCell(subjects.Variables().IndexOf(variable), subjects.IndexOfID(id));
    }
    QString TextData() const { return TDisplayWinBaseTestAccess::Source(Display())->toPlainText(); }
    bool ItemEnabled(const QString& id) const { return Data().Items.IsEnabled(Data().Items.IndexOfID(id)); }
    QListWidgetItem* ManualItem(const TfrmGraphTab& tab, const QString& id) const
    {
        const QList<QListWidgetItem*> found = Access::ManualList(tab)->findItems(id, Qt::MatchExactly);
        return found.isEmpty() ? nullptr : found.first();
    }
    /// Types text at the end of a line (0-based) of the Text Data, as the user does.
    void TypeAtEndOfLine(int line, const QString& text)
    {
        ClickTab(QStringLiteral("Text Data"));
        QPlainTextEdit* editor = TDisplayWinBaseTestAccess::Source(Display());
        editor->setFocus();
        QTextCursor cursor(editor->document()->findBlockByNumber(line));
        cursor.movePosition(QTextCursor::EndOfBlock);
        editor->setTextCursor(cursor);
        QTest::keyClicks(editor, text);
    }
    /// The first line (0-based) of the Text Data that begins with start, after line from; -1 when none.
    int LineStarting(const QString& start, int from = -1) const
    {
        const QStringList lines = TextData().split(u'\n');
        for (int line = from + 1; line < lines.size(); ++line) {
            if (lines[line].startsWith(start)) {
                return line;
            }
        }
        return -1;
    }
    /// Items MDS filtered by use with "heat" unticked, processed: pan and pot are out.
    void FilterOutHeat()
    {
        TfrmGraphTab& tab = *Display().ItemsMap();
        UntickInQuery(tab, QStringLiteral("use"), QStringLiteral("heat"));
        Trigger(TCommand::ItemsMDS1);
        ASSERT_EQ(Data().Items.EnabledCount(), 7);
    }
    /// The popup's item of that name on the current tab.
    QAction* PopupItem(const char* name) const
    {
        for (QAction* action : TDisplayWinBaseTestAccess::PopupMenu(Display())->actions()) {
            if (action->objectName() == QLatin1String(name)) {
                return action;
            }
        }
        return nullptr;
    }
};

} // namespace

// dog's "class" typed as "pet" in I - Attr.Matrix and the editor left open: whatever the user does next
// (a command by key, menu or tool bar, Save As, a click on a tab, closing the tab), the value is in the grid,
// the data, the Text Data and what is saved. Only a click on another cell kept it before.
TEST_F(TTypedValuesTest, AValueLeftInAnOpenCellEditorIsKeptWhicheverWayTheEditorIsLeft)
{
    QTemporaryDir folder;
    struct TRoute
    {
        const char* Name;
        std::function<void(TDialogScript&, const QString& saved)> Leave;
        bool Saves = false;
    };
    const std::vector<TRoute> routes = {
        {"F9", [this](TDialogScript&,
                      const QString&) { QTest::keyClick(QApplication::focusWidget(), Qt::Key_F9); }},
        {"Items/Multi-dimensional Scaling",
         [this](TDialogScript&, const QString&) { Trigger(TCommand::ItemsMDS1); }},
        {"the tool bar's Respondents map",
         [this](TDialogScript&, const QString&) { Trigger(TCommand::RespondentsMDS2); }},
        {"Respondents/Consensus",
         [this](TDialogScript&, const QString&) { Trigger(TCommand::RespondentsConsensus1); }},
        {"File/Save As",
         [this](TDialogScript& script, const QString& saved) {
             script.SaveFile(saved);
             Trigger(TCommand::FileSaveAs1);
         },
         true},
        {"the tool bar's Save As",
         [this](TDialogScript& script, const QString& saved) {
             script.SaveFile(saved);
             Trigger(TCommand::tbSaveAs);
         },
         true},
        {"File/Save All Matrices",
         [this](TDialogScript& script, const QString& saved) {
             ASSERT_TRUE(QDir().mkpath(saved + QStringLiteral(".d")));
             script.Folder(saved + QStringLiteral(".d"));
             Trigger(TCommand::FileSaveAll1);
         }},
        {"a click on the Text Data tab",
         [this](TDialogScript&, const QString&) { ClickTab(QStringLiteral("Text Data")); }},
        {"a click on R - Attr.Matrix",
         [this](TDialogScript&, const QString&) { ClickTab(QStringLiteral("R - Attr.Matrix")); }},
        {"closing the tab", [this](TDialogScript&, const QString&) { Display().HideCurrentTab(); }},
    };
    for (const TRoute& route : routes) {
        SCOPED_TRACE(route.Name);
        Open(ExampleDataPath(QStringLiteral("animals.txt")));
        m_main->Log()->hide();
        m_main->activateWindow();
        QApplication::setActiveWindow(m_main.get());
        ClickTab(QStringLiteral("I - Attr.Matrix"));
        ASSERT_EQ(Value(true, QStringLiteral("dog"), QStringLiteral("class")), QStringLiteral("mammal"));
        TypeWithoutEnter(TTabKind::ItemAttr, QStringLiteral("dog"), QStringLiteral("class"),
                         QStringLiteral("pet"));
        TDialogScript script;
        const QString saved = folder.filePath(QString::fromLatin1(route.Name).replace(u'/', u'_') + ".txt");
        route.Leave(script, saved);
        QApplication::processEvents();
        EXPECT_TRUE(script.Done());
        EXPECT_FALSE(Grid(TTabKind::ItemAttr)->EditorMode());
        const auto [col, row] =
            CellOf(Grid(TTabKind::ItemAttr), 1, QStringLiteral("dog"), QStringLiteral("class"));
        EXPECT_EQ(Grid(TTabKind::ItemAttr)->Cell(col, row), QStringLiteral("pet")) << "the grid";
        if (route.Saves) {
            QFile file(saved);
            ASSERT_TRUE(file.open(QIODevice::ReadOnly));
            EXPECT_TRUE(QString::fromUtf8(file.readAll()).contains(QStringLiteral("pet"))) << "the file";
        }
        // Whatever the route, the value reaches the data at the latest when the tab is left.
        ClickTab(QStringLiteral("Text Data"));
        EXPECT_EQ(Value(true, QStringLiteral("dog"), QStringLiteral("class")), QStringLiteral("pet"))
            << "the data";
        EXPECT_TRUE(TextData().contains(QStringLiteral("pet"))) << "the Text Data";
    }
}

// The same in the respondent table: c3's "sex" typed as "m" in R - Attr.Matrix of the tools study, then
// Respondents/Multi-dimensional Scaling.
TEST_F(TTypedValuesTest, AValueLeftInTheRespondentTableIsTakenByTheRespondentsMap)
{
    Open(TestDataPath(QStringLiteral("pilesorts/uManagerAnalyses/tools.txt")));
    m_main->Log()->hide();
    ClickTab(QStringLiteral("R - Attr.Matrix"));
    TypeWithoutEnter(TTabKind::RespAttr, QStringLiteral("c3"), QStringLiteral("sex"), QStringLiteral("m"));
    Trigger(TCommand::RespondentsMDS1);
    EXPECT_EQ(Value(false, QStringLiteral("c3"), QStringLiteral("sex")), QStringLiteral("m"));
    EXPECT_EQ(Display().CurrentTabKind(), TTabKind::RespMDS);
}

// Items MDS of the tools study, grater unticked in the query's id list (or "heat" unticked): a
// processing, then " v3" added to the title in the Text Data and the tab left. The text carries no enabled
// flags: its take-over is no decision of the user's. The filter and the manual list stand as the user left
// them, and the map is processed without the items they leave out.
TEST_F(TTypedValuesTest, AnEditOfTheTextDataLeavesTheFilterAndTheManualListAsTheUserLeftThem)
{
    struct TCase
    {
        const char* Name;
        std::function<void(TfrmGraphTab&)> Filter;
        QStringList Out;
    };
    const std::vector<TCase> cases = {
        {"grater unticked in the id list of the query",
         [](TfrmGraphTab& tab) {
             TfrmFilterBox& box = *Access::QueryPanel(tab)->Boxes().front();
             ASSERT_EQ(box.GetVariable(), QStringLiteral("id"));
             const QList<QListWidgetItem*> grater =
                 TFilterBoxTestAccess::Categories(box)->findItems(QStringLiteral("grater"), Qt::MatchExactly);
             ASSERT_EQ(grater.size(), 1);
             grater.first()->setCheckState(Qt::Unchecked);
         },
         {QStringLiteral("grater")}},
        {"heat unticked in the query",
         [](TfrmGraphTab& tab) { UntickInQuery(tab, QStringLiteral("use"), QStringLiteral("heat")); },
         {QStringLiteral("pan"), QStringLiteral("pot")}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        Open(TestDataPath(QStringLiteral("pilesorts/uManagerAnalyses/tools.txt")));
        m_main->Log()->hide();
        TfrmGraphTab& tab = *Display().ItemsMap();
        c.Filter(tab);
        Trigger(TCommand::ItemsMDS1);
        for (const QString& id : c.Out) {
            ASSERT_FALSE(ItemEnabled(id)) << id.toStdString();
        }
        const QString words = Access::QueryMemo(tab)->toPlainText();
        const int enabled = Data().Items.EnabledCount();

        TypeAtEndOfLine(1, QStringLiteral(" v3"));
        ClickTab(QStringLiteral("Items MDS"));
        ASSERT_TRUE(Data().Title.contains(QStringLiteral("v3"))) << Data().Title.toStdString();
        for (const QString& id : c.Out) {
            EXPECT_FALSE(ItemEnabled(id)) << id.toStdString() << " stays out";
        }
        EXPECT_EQ(Data().Items.EnabledCount(), enabled);
        EXPECT_EQ(Access::QueryMemo(tab)->toPlainText(), words) << "no decision was recorded";
        EXPECT_FALSE(Access::QueryMemo(tab)->toPlainText().contains(QStringLiteral("ID in[")));
        for (int row = 0; row < Access::ManualList(tab)->count(); ++row) {
            const QListWidgetItem* item = Access::ManualList(tab)->item(row);
            EXPECT_EQ(item->checkState(), Qt::PartiallyChecked) << item->text().toStdString();
        }
        Trigger(TCommand::ItemsMDS1);
        EXPECT_TRUE(tab.InfoText().startsWith(QStringLiteral("Nodes: %1,").arg(enabled)))
            << tab.InfoText().toStdString();
    }
}

// c2 disabled in R - Attr.Matrix (its "enabled" cell typed "no"), taken over or still pending: File/Add of
// a respondent section keeps it disabled, and the added respondent comes in enabled.
TEST_F(TTypedValuesTest, FileAddKeepsTheFlagsOfTheStudyItAddsTo)
{
    for (const bool pending : {false, true}) {
        SCOPED_TRACE(pending ? "pending" : "taken over");
        Open(TestDataPath(QStringLiteral("pilesorts/uManagerAnalyses/tools.txt")));
        m_main->Log()->hide();
        ClickTab(QStringLiteral("R - Attr.Matrix"));
        TypeWithoutEnter(TTabKind::RespAttr, QStringLiteral("c2"), QStringLiteral("enabled"),
                         QStringLiteral("no"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QApplication::processEvents();
        if (!pending) {
            ClickTab(QStringLiteral("Text Data"));
            ASSERT_FALSE(Data().Respondents.IsEnabled(Data().Respondents.IndexOfID(QStringLiteral("c2"))));
        }
        QTemporaryDir folder;
        const QString added = folder.filePath(QStringLiteral("added.txt"));
        QFile file(added);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("*respondent data\r\nid sex\r\nc9 f\r\n");
        file.close();
        TDialogScript script;
        script.OpenFile(added).Form(QStringLiteral("Pilesorts Sections"), [](QDialog&) { return int(mrOk); });
        Trigger(TCommand::FileAddAttributes1);
        EXPECT_TRUE(script.Done());
        const TSubjects& respondents = Data().Respondents;
        ASSERT_GE(respondents.IndexOfID(QStringLiteral("c9")), 0);
        EXPECT_FALSE(respondents.IsEnabled(respondents.IndexOfID(QStringLiteral("c2"))));
        EXPECT_TRUE(respondents.IsEnabled(respondents.IndexOfID(QStringLiteral("c1"))));
        EXPECT_TRUE(respondents.IsEnabled(respondents.IndexOfID(QStringLiteral("c9"))));
    }
}

// Items MDS filtered by use with "heat" unticked (7 of 9 enabled); an item board, used to cut, comes in
// after the map was drawn, and "no" is typed into its "enabled" cell: F9 keeps it out, and the manual list
// names it. Board came by the Text Data (a row and a pile of c1's, taken over by a click on I - Attr.Matrix,
// then "no" typed) or by Add Row with "no" typed in the same edit. Before, the map told the flags before an
// edit from the nodes of its last drawing, which had no board: board took the query's verdict and was
// enabled.
TEST_F(TTypedValuesTest, AFlagTypedForARowAddedSinceTheMapWasDrawnStandsAgainstTheQuery)
{
    struct TCase
    {
        const char* Name;
        std::function<void()> AddBoard;
    };
    const std::vector<TCase> cases = {
        {"a row of the Text Data, then typed",
         [this] {
             const int pot = LineStarting(QStringLiteral("pot"));
             ASSERT_GT(pot, 0);
             TypeAtEndOfLine(pot, QString());
             QTest::keyClick(TDisplayWinBaseTestAccess::Source(Display()), Qt::Key_Return);
             QTest::keyClicks(TDisplayWinBaseTestAccess::Source(Display()),
                              QStringLiteral("board Board cut"));
             const int c1 = LineStarting(QStringLiteral("respondent c1"));
             const int pile4 = LineStarting(QStringLiteral("pile 4"), c1);
             ASSERT_GT(pile4, c1);
             TypeAtEndOfLine(pile4, QStringLiteral(" board"));
             ClickTab(QStringLiteral("I - Attr.Matrix"));
             ASSERT_GE(Data().Items.IndexOfID(QStringLiteral("board")), 0) << "taken over";
             ASSERT_TRUE(ItemEnabled(QStringLiteral("board"))) << "the query's verdict: board cuts";
             TStringAlignGrid* grid = Grid(TTabKind::ItemAttr);
             const auto [col, row] = CellOf(grid, 1, QStringLiteral("board"), QStringLiteral("enabled"));
             TypeIntoCell(grid, col, row, QStringLiteral("no"));
         }},
        {"Add Row, typed in the same edit",
         [this] {
             ClickTab(QStringLiteral("I - Attr.Matrix"));
             QAction* addRow = PopupItem("AddRow1");
             ASSERT_NE(addRow, nullptr);
             TDialogScript script;
             script.Input(QStringLiteral("board"));
             addRow->trigger();
             ASSERT_TRUE(script.Done());
             TStringAlignGrid* grid = Grid(TTabKind::ItemAttr);
             const int row = grid->RowCount() - 1;
             for (const auto& [column, text] : {std::pair{"id", "board"}, std::pair{"name", "Board"},
                                                std::pair{"use", "cut"}, std::pair{"enabled", "no"}}) {
                 const int col = CellOf(grid, 1, QString(), QString::fromLatin1(column)).first;
                 ASSERT_GE(col, 0) << column;
                 TypeIntoCell(grid, col, row, QString::fromLatin1(text));
             }
         }},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        Open(TestDataPath(QStringLiteral("pilesorts/uManagerAnalyses/tools.txt")));
        m_main->Log()->hide();
        FilterOutHeat();
        c.AddBoard();
        Trigger(TCommand::ItemsMDS1);
        ASSERT_GE(Data().Items.IndexOfID(QStringLiteral("board")), 0);
        EXPECT_FALSE(ItemEnabled(QStringLiteral("board"))) << "the user's decision";
        EXPECT_FALSE(ItemEnabled(QStringLiteral("pan"))) << "the query still holds";
        EXPECT_EQ(Data().Items.EnabledCount(), 7);
        TfrmGraphTab& tab = *Display().ItemsMap();
        const QListWidgetItem* board = ManualItem(tab, QStringLiteral("board"));
        ASSERT_NE(board, nullptr);
        EXPECT_EQ(board->checkState(), Qt::Unchecked);
        EXPECT_TRUE(Access::QueryMemo(tab)->toPlainText().contains(QStringLiteral("not ID in [board]")))
            << Access::QueryMemo(tab)->toPlainText().toStdString();
    }
}
