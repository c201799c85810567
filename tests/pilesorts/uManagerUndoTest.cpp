// SPDX-License-Identifier: MIT
#include "pilesorts/uManager.h"

#include "core/uGlobalVars.h"
#include "core/uPilesorts.h"
#include "core/uRegistry.h"
#include "core/ui/fLog.h"
#include "network/DGraphs.h"
#include "network/ui/DGraphDisplay.h"
#include "pilesorts/fDisplayWin.h"
#include "pilesorts/fGraphTab.h"
#include "pilesorts/fMain.h"
#include "platform/uEvents.h"
#include "platform/uStringAlignGrid.h"

#include "WindowTestSupport.h"

#include "common/DialogScript.h"
#include "common/TestSupport.h"

#include <QApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>

#include <random>
#include <vector>

namespace {

/// What the user sees of the workbench: the Text Data, both attribute grids, the tab shown.
struct TSeenState
{
    QString Text;
    QString ItemGrid;
    QString RespondentGrid;
    int Tab = 0;
    bool operator==(const TSeenState& other) const = default;
};

void PrintTo(const TSeenState& state, std::ostream* out)
{
    *out << "tab " << state.Tab << "\n"
         << state.Text.toStdString() << "\n"
         << state.ItemGrid.toStdString() << "\n"
         << state.RespondentGrid.toStdString();
}

/// A shown main window on the small study, settings in a throw-away folder, no waiting.
class TUndoTest : public TPilesortsWindowTest
{
protected:
    void SetUp() override
    {
        TPilesortsWindowTest::SetUp();
        if (HasFatalFailure()) {
            return;
        }
        TDialogScript script;
        script.OpenFile(TestDataPath(QStringLiteral("pilesorts/uManager/small.txt")));
        Trigger("FileOpen1");
        ASSERT_TRUE(Globals().DataProcessed());
    }

    QAction* Action(const char* name) const { return m_main->Action(QString::fromLatin1(name)); }
    void Trigger(const char* name) const { Action(name)->trigger(); }
    int Processings() const
    {
        return int(m_main->Log()->Lines().count(QStringLiteral("Running data processing")));
    }

    TSeenState Seen() const
    {
        return {Display().Source()->toPlainText(),
                Display().Grid(tkItemAttr)->CopyText({-1, -1, -1, -1}, u'|'),
                Display().Grid(tkRespAttr)->CopyText({-1, -1, -1, -1}, u'|'), Display().CurrentTabKind()};
    }
    /// Leaves the current tab as the user does (a pending edit taken over) and shows the tab of a kind.
    bool GoToTab(int kind)
    {
        if (Display().CurrentTabKind() != kind && !Display().ApplyEdits()) {
            return false;
        }
        Display().ShowTab(Display().TabOfKind(kind), true);
        return Display().CurrentTabKind() == kind;
    }
    /// Types at the end of the title line of the Text Data.
    void TypeIntoTitle(const QString& text)
    {
        QPlainTextEdit* editor = Display().Source();
        editor->setFocus();
        QTextCursor cursor(editor->document()->findBlockByNumber(1));
        cursor.movePosition(QTextCursor::EndOfBlock);
        editor->setTextCursor(cursor);
        QTest::keyClicks(editor, text);
    }
    /// Edits an item's name (grid column 2) as the cell editor does: the snapshot first, then the cell.
    void EditItemName(int row, const QString& name)
    {
        emit Display().Grid(tkItemAttr)->BeforeEdit(2, row);
        Display().Grid(tkItemAttr)->SetCell(2, row, name);
    }

    TSubjects m_mapItems; // the items a map is drawn for; outlives the window
};

} // namespace

TEST_F(TUndoTest, TypingARunTakesOneSnapshotAndUndoRedoBringItBack)
{
    ASSERT_TRUE(GoToTab(tkSource));
    const TSeenState loaded = Seen();
    EXPECT_FALSE(Action("EditUndo1")->isEnabled()) << "nothing to undo after a load";
    EXPECT_FALSE(Action("EditRedo1")->isEnabled());

    TypeIntoTitle(QStringLiteral("abc"));
    EXPECT_EQ(Manager().UndoCount(), 1) << "one snapshot for the whole run";
    EXPECT_TRUE(Action("EditUndo1")->isEnabled());
    EXPECT_FALSE(Action("EditRedo1")->isEnabled()) << "no redo before an undo";
    const TSeenState typed = Seen();
    ASSERT_NE(typed, loaded);

    Trigger("EditUndo1");
    EXPECT_EQ(Seen(), loaded);
    EXPECT_EQ(Manager().UndoCount(), 0);
    EXPECT_FALSE(Action("EditUndo1")->isEnabled());
    EXPECT_TRUE(Action("EditRedo1")->isEnabled());

    // The typed text was never read back; redo still brings it, pending as it was.
    Trigger("EditRedo1");
    EXPECT_EQ(Seen(), typed);
    EXPECT_TRUE(Globals().DataChanged());
    EXPECT_EQ(Manager().UndoCount(), 1);
    EXPECT_EQ(Manager().RedoCount(), 0);

    // After a redo the next key starts a new run; that edit ends the redo chain of an undo before it.
    Trigger("EditUndo1");
    ASSERT_EQ(Manager().RedoCount(), 1);
    TypeIntoTitle(QStringLiteral("d"));
    TypeIntoTitle(QStringLiteral("e"));
    EXPECT_EQ(Manager().UndoCount(), 1);
    EXPECT_EQ(Manager().RedoCount(), 0);
    EXPECT_FALSE(Action("EditRedo1")->isEnabled());
}

// Grid edits are read back only when the tab is left: undo and redo keep such pending edits as they were
// shown, so undoing the second of two edits keeps the first, and redo brings the second back.
TEST_F(TUndoTest, PendingGridEditsComeBackAsTheyWereShown)
{
    ASSERT_TRUE(GoToTab(tkItemAttr));
    const TSeenState loaded = Seen();
    EditItemName(1, QStringLiteral("alpha"));
    const TSeenState first = Seen();
    EditItemName(2, QStringLiteral("bravo"));
    const TSeenState second = Seen();
    ASSERT_TRUE(Globals().DataChanged()) << "the edits are pending";
    EXPECT_EQ(Manager().UndoCount(), 2);

    Trigger("EditUndo1");
    EXPECT_EQ(Seen(), first);
    EXPECT_TRUE(Globals().DataChanged());
    Trigger("EditUndo1");
    EXPECT_EQ(Seen(), loaded);
    Trigger("EditRedo1");
    EXPECT_EQ(Seen(), first);
    Trigger("EditRedo1");
    EXPECT_EQ(Seen(), second);
    EXPECT_EQ(Manager().Data().Items.Data().GetCell(1, 0), QStringLiteral("New_York")) << "still pending";

    ASSERT_TRUE(GoToTab(tkSource));
    EXPECT_EQ(Manager().Data().Items.Data().GetCell(1, 0), QStringLiteral("alpha"));
    EXPECT_EQ(Manager().Data().Items.Data().GetCell(1, 1), QStringLiteral("bravo"));
    EXPECT_TRUE(Seen().Text.contains(QStringLiteral("a\talpha\nb\tbravo")))
        << "the Text Data shows the edits";
}

TEST_F(TUndoTest, UndoBringsBackTheTabOfTheSnapshot)
{
    ASSERT_TRUE(GoToTab(tkRespAttr));
    Globals().GraphChanged = true; // as a map change asks for a snapshot
    Manager().TakeSnapshot();
    ASSERT_TRUE(GoToTab(tkItemAggProx));
    Trigger("EditUndo1");
    EXPECT_EQ(Display().CurrentTabKind(), int(tkRespAttr));
    Trigger("EditRedo1");
    EXPECT_EQ(Display().CurrentTabKind(), int(tkItemAggProx));
}

// Each snapshot carries whether the change before it was a map change; only such snapshots are put back by
// refreshing the maps, without processing again.
TEST_F(TUndoTest, OnlySnapshotsAfterAMapChangeAreFinishedWithoutProcessing)
{
    ASSERT_TRUE(GoToTab(tkItemAggProx));
    Globals().GraphChanged = true;
    Manager().TakeSnapshot(); // first after the load: put back by a data restore
    Globals().GraphChanged = true;
    Manager().TakeSnapshot(); // after a map change: put back by refreshing the maps
    EXPECT_FALSE(Globals().GraphChanged);

    const int processed = Processings();
    Trigger("EditUndo1");
    EXPECT_EQ(Processings(), processed) << "maps only";
    Trigger("EditUndo1");
    EXPECT_EQ(Processings(), processed + 1) << "results were current: they are computed again";
    EXPECT_TRUE(Globals().DataProcessed());
}

// A map change takes its snapshot before it reaches the map: undoing the second of two map changes (the
// first snapshot put back by refreshing the maps only) brings back the node's style and place and the map's
// view state as they were after the first change, without processing.
TEST_F(TUndoTest, AMapOnlyUndoBringsBackTheNodesAndTheViewState)
{
    Display().ShowTab(Display().TabOfKind(tkItemMDS), true);
    QApplication::processEvents();
    Display().ItemsMap()->Map()->resize(600, 400); // the size a shown workbench gives it
    m_mapItems.Assign(Manager().Data().Items);
    Display().DrawItemMap(Manager().Data().ItemMatrix, m_mapItems, true);
    TfrmGraphTab* map = Display().ItemsMap();
    ASSERT_GT(map->Map()->GetModel()->Count(), 0)
        << "the items map is drawn " << Manager().Data().ItemMatrix.Rows() << " " << map->Map()->width()
        << " " << map->Map()->height() << " " << map->lbInfoLabel->text().toStdString();
    std::shared_ptr<IGraphNode> node = map->Map()->GetModel()->GetNode(0);
    const TColor color = node->GetColor();
    const QPoint position = node->GetPosition();
    const int rows = map->BaseCoords.Rows();
    for (int change = 1; change <= 2; ++change) {
        Globals().GraphChanged = true; // as the map's change handler asks for the snapshot
        Manager().TakeSnapshot();
        node->SetColor(color ^ TColor(0x00FF00 * change));
        node->SetPosition(position + QPoint(7 * change, 3 * change));
        map->BaseCoords.SetCell(1, 1, 1000 * change);
    }
    const int processed = Processings();
    Trigger("EditUndo1");
    EXPECT_EQ(Processings(), processed) << "maps only";
    const std::shared_ptr<IGraphNode> restored = map->Map()->GetModel()->GetNode(0);
    EXPECT_EQ(restored->GetColor(), color ^ TColor(0x00FF00));
    EXPECT_EQ(restored->GetPosition(), position + QPoint(7, 3));
    EXPECT_NE(restored.get(), node.get()) << "the snapshot never shares nodes with the live map";
    EXPECT_EQ(map->BaseCoords.Rows(), rows);
    EXPECT_EQ(map->BaseCoords.GetCell(1, 1), 1000);

    Trigger("EditRedo1");
    EXPECT_EQ(map->Map()->GetModel()->GetNode(0)->GetColor(), color ^ TColor(0x00FF00 * 2));
    EXPECT_EQ(map->BaseCoords.GetCell(1, 1), 2000);
}

TEST_F(TUndoTest, UndoWithAnEmptyStackKeepsTheStateAndRedoPutsItBack)
{
    const TSeenState loaded = Seen();
    const int processed = Processings();
    Manager().Undo(); // the map's undo request does not look at the stack
    EXPECT_EQ(Seen(), loaded);
    EXPECT_EQ(Manager().UndoCount(), 0);
    EXPECT_EQ(Manager().RedoCount(), 1);
    EXPECT_TRUE(Action("EditRedo1")->isEnabled());
    Trigger("EditRedo1");
    EXPECT_EQ(Seen(), loaded);
    EXPECT_EQ(Processings(), processed + 1) << "results that were current are computed again";
    EXPECT_TRUE(Globals().DataProcessed());
}

TEST_F(TUndoTest, ALoadEmptiesBothStacksAndTheNextTypingIsRecorded)
{
    ASSERT_TRUE(GoToTab(tkSource));
    TypeIntoTitle(QStringLiteral("x"));
    Trigger("EditUndo1");
    TypeIntoTitle(QStringLiteral("y"));
    ASSERT_TRUE(Manager().CanUndo());
    {
        TDialogScript script;
        script.OpenFile(TestDataPath(QStringLiteral("pilesorts/uManager/small.txt")));
        Trigger("FileOpen1");
    }
    EXPECT_FALSE(Action("EditUndo1")->isEnabled());
    EXPECT_FALSE(Action("EditRedo1")->isEnabled());
    ASSERT_TRUE(GoToTab(tkSource));
    TypeIntoTitle(QStringLiteral("z"));
    EXPECT_EQ(Manager().UndoCount(), 1) << "typing after a load can be undone";
}

// A seeded walk of typing, grid edits, tab changes, undos and redos. A model of the two stacks records what
// the user saw before each snapshot and at each undo or redo; every undo and redo must bring back exactly
// the state recorded for the snapshot it pops.
TEST_F(TUndoTest, ARandomWalkOfEditsUndoesAndRedoesToTheRecordedStates)
{
    std::mt19937 random(20261214);
    std::vector<TSeenState> undoModel;
    std::vector<TSeenState> redoModel;
    bool typingRecorded = false; // a run of typing has its snapshot; cleared by every undo and redo
    int undos = 0;
    int redos = 0;
    for (int step = 0; step < 300; ++step) {
        const int action = int(random() % 10);
        if (action <= 1) {
            ASSERT_TRUE(GoToTab(tkSource)) << "step " << step;
            const TSeenState before = Seen();
            TypeIntoTitle(QString(QChar(u'a' + int(random() % 26))));
            if (!typingRecorded) {
                typingRecorded = true;
                undoModel.push_back(before);
                redoModel.clear();
            }
        } else if (action <= 3) {
            ASSERT_TRUE(GoToTab(tkItemAttr)) << "step " << step;
            undoModel.push_back(Seen());
            redoModel.clear();
            EditItemName(1 + int(random() % 4), QStringLiteral("n%1").arg(step));
        } else if (action == 4) {
            ASSERT_TRUE(GoToTab(random() % 2 ? tkRespAttr : tkItemAggProx)) << "step " << step;
        } else {
            const bool undo = action <= 6; // 7 to 9 redo
            std::vector<TSeenState>& from = undo ? undoModel : redoModel;
            std::vector<TSeenState>& to = undo ? redoModel : undoModel;
            if (from.empty()) {
                // The command is disabled: nothing happens.
                const TSeenState before = Seen();
                undo ? Trigger("EditUndo1") : Trigger("EditRedo1");
                ASSERT_EQ(Seen(), before) << "step " << step;
                continue;
            }
            to.push_back(Seen());
            undo ? Trigger("EditUndo1") : Trigger("EditRedo1");
            ++(undo ? undos : redos);
            ASSERT_EQ(Seen(), from.back()) << "step " << step << (undo ? " undo" : " redo");
            from.pop_back();
            typingRecorded = false;
        }
        ASSERT_EQ(Manager().UndoCount(), int(undoModel.size())) << "step " << step;
        ASSERT_EQ(Manager().RedoCount(), int(redoModel.size())) << "step " << step;
        ASSERT_EQ(Action("EditUndo1")->isEnabled(), !undoModel.empty()) << "step " << step;
        ASSERT_EQ(Action("EditRedo1")->isEnabled(), !redoModel.empty()) << "step " << step;
    }
    EXPECT_GT(undos, 40) << "the walk reaches deep into the stacks";
    EXPECT_GT(redos, 20);
}
