// SPDX-License-Identifier: MIT
#include "pilesorts/uManager.h"

#include "core/uGlobalVars.h"
#include "core/uPilesorts.h"
#include "core/uRegistry.h"
#include "core/ui/fLog.h"
#include "core/ui/uSourceEditor.h"
#include "network/DGraphs.h"
#include "network/ui/DGraphDisplay.h"
#include "network/ui/fClusteringOptions.h"
#include "network/ui/fFilterBox.h"
#include "network/ui/fObjectSpaceQueryIntf.h"
#include "pilesorts/fDisplayWin.h"
#include "pilesorts/fGraphTab.h"
#include "pilesorts/fMain.h"
#include "platform/uEvents.h"
#include "platform/uStringAlignGrid.h"

#include "GraphTabTestAccess.h"
#include "WindowTestSupport.h"

#include "common/CellEditorKeys.h"
#include "common/DialogScript.h"
#include "common/DisplayWinBaseTestAccess.h"
#include "common/SourceEditorTestAccess.h"
#include "common/TestSupport.h"
#include "common/TextDrops.h"
#include "network/ui/ClusteringOptionsTestAccess.h"
#include "network/ui/FilterBoxTestAccess.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDropEvent>
#include <QInputMethodEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMimeData>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextStream>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <iterator>
#include <optional>
#include <random>
#include <vector>

using Access = TGraphTabTestAccess;

namespace {

/// The seams of the cuts are met at lines of a few thousand characters (the limit of the editor itself is
/// tested on its own).
const TSourceEditorTestAccess::TCutLength ShortCuts(TestCutLength);

/// What the user sees of the workbench: the Text Data, both attribute grids, the tab shown.
struct TSeenState
{
    QString Text;
    QString ItemGrid;
    QString RespondentGrid;
    TTabKind Tab = TTabKind::Source;
    bool operator==(const TSeenState& other) const = default;
};

void PrintTo(const TSeenState& state, std::ostream* out)
{
    *out << "tab " << int(state.Tab) << "\n"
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
        OpenSmallStudy();
        ASSERT_TRUE(Globals().DataProcessed());
    }

    /// File/Open of the small study the undo tests start from.
    void OpenSmallStudy() const
    {
        TDialogScript script;
        script.OpenFile(TestDataPath(QStringLiteral("pilesorts/uManager/small.txt")));
        Trigger(TCommand::FileOpen1);
    }
    /// The edit that turned `loaded` into `edited` is one step: Undo gives `loaded` back, Redo `edited`.
    void ExpectOneStepUndoneAndRedone(const QString& loaded, const QString& edited)
    {
        EXPECT_EQ(Manager().UndoCount(), 1);
        ASSERT_TRUE(Action(TCommand::EditUndo1)->isEnabled());
        Trigger(TCommand::EditUndo1);
        EXPECT_EQ(Display().SourceText(), loaded);
        Trigger(TCommand::EditRedo1);
        EXPECT_EQ(Display().SourceText(), edited);
    }

    QAction* Action(TCommand command) const { return m_main->Action(command); }
    void Trigger(TCommand command) const { Action(command)->trigger(); }
    int Processings() const
    {
        return int(m_main->Log()->Lines().count(QStringLiteral("Running data processing")));
    }

    TSeenState Seen() const
    {
        return {
            TDisplayWinBaseTestAccess::Source(Display())->toPlainText(),
            TDisplayWinBaseTestAccess::Grid(Display(), TTabKind::ItemAttr)->CopyText({-1, -1, -1, -1}, u'|'),
            TDisplayWinBaseTestAccess::Grid(Display(), TTabKind::RespAttr)->CopyText({-1, -1, -1, -1}, u'|'),
            Display().CurrentTabKind()};
    }
    /// Leaves the current tab as the user does (a pending edit taken over) and shows the tab of a kind.
    bool GoToTab(TTabKind kind)
    {
        if (Display().CurrentTabKind() != kind && !Display().ApplyEdits()) {
            return false;
        }
        Display().ShowTab(kind, true);
        return Display().CurrentTabKind() == kind;
    }
    /// Types at the end of the title line of the Text Data.
    void TypeIntoTitle(const QString& text)
    {
        QPlainTextEdit* editor = TDisplayWinBaseTestAccess::Source(Display());
        editor->setFocus();
        QTextCursor cursor(editor->document()->findBlockByNumber(1));
        cursor.movePosition(QTextCursor::EndOfBlock);
        editor->setTextCursor(cursor);
        QTest::keyClicks(editor, text);
    }
    /// Edits an item's name (grid column 2) as the cell editor does: opened, then the snapshot just before
    /// the cell changes, then the cell.
    void EditItemName(int row, const QString& name)
    {
        emit TDisplayWinBaseTestAccess::Grid(Display(), TTabKind::ItemAttr)->BeforeEdit(2, row);
        emit TDisplayWinBaseTestAccess::Grid(Display(), TTabKind::ItemAttr)->BeforeCellEdited(2, row);
        TDisplayWinBaseTestAccess::Grid(Display(), TTabKind::ItemAttr)->SetCell(2, row, name);
    }

    TSubjects m_mapItems; // the items a map is drawn for; outlives the window
};

} // namespace

TEST_F(TUndoTest, TypingARunTakesOneSnapshotAndUndoRedoBringItBack)
{
    ASSERT_TRUE(GoToTab(TTabKind::Source));
    const TSeenState loaded = Seen();
    EXPECT_FALSE(Action(TCommand::EditUndo1)->isEnabled()) << "nothing to undo after a load";
    EXPECT_FALSE(Action(TCommand::EditRedo1)->isEnabled());

    TypeIntoTitle(QStringLiteral("abc"));
    EXPECT_EQ(Manager().UndoCount(), 1) << "one snapshot for the whole run";
    EXPECT_TRUE(Action(TCommand::EditUndo1)->isEnabled());
    EXPECT_FALSE(Action(TCommand::EditRedo1)->isEnabled()) << "no redo before an undo";
    const TSeenState typed = Seen();
    ASSERT_NE(typed, loaded);

    Trigger(TCommand::EditUndo1);
    EXPECT_EQ(Seen(), loaded);
    EXPECT_EQ(Manager().UndoCount(), 0);
    EXPECT_FALSE(Action(TCommand::EditUndo1)->isEnabled());
    EXPECT_TRUE(Action(TCommand::EditRedo1)->isEnabled());

    // The typed text was never read back; redo still brings it, pending as it was.
    Trigger(TCommand::EditRedo1);
    EXPECT_EQ(Seen(), typed);
    EXPECT_TRUE(Globals().DataChanged());
    EXPECT_EQ(Manager().UndoCount(), 1);
    EXPECT_EQ(Manager().RedoCount(), 0);

    // After a redo the next key starts a new run; that edit ends the redo chain of an undo before it.
    Trigger(TCommand::EditUndo1);
    ASSERT_EQ(Manager().RedoCount(), 1);
    TypeIntoTitle(QStringLiteral("d"));
    TypeIntoTitle(QStringLiteral("e"));
    EXPECT_EQ(Manager().UndoCount(), 1);
    EXPECT_EQ(Manager().RedoCount(), 0);
    EXPECT_FALSE(Action(TCommand::EditRedo1)->isEnabled());
}

// A long line pasted into the Text Data is held cut by the editor; the snapshots of the pending text carry it
// as typed.
TEST_F(TUndoTest, APendingLongLineComesBackAsTyped)
{
    ASSERT_TRUE(GoToTab(TTabKind::Source));
    const QStringList loaded = Display().SourceLines();
    QString line;
    for (int word = 0; line.size() < 3 * TestCutLength; ++word) {
        line += QStringLiteral("w%1 ").arg(word);
    }
    TSourceEditor* editor = TDisplayWinBaseTestAccess::Source(Display());
    m_main->activateWindow();
    editor->setFocus();
    QApplication::processEvents();
    ASSERT_TRUE(editor->hasFocus());
    QTextCursor cursor(editor->document()->findBlockByNumber(1));
    cursor.movePosition(QTextCursor::EndOfBlock);
    editor->setTextCursor(cursor);
    QGuiApplication::clipboard()->setText(line);
    Display().PasteIntoTab();
    QApplication::processEvents();
    const QStringList pasted = Display().SourceLines();
    ASSERT_EQ(pasted.size(), loaded.size());
    ASSERT_EQ(pasted[1], loaded[1] + line);
    ASSERT_GT(editor->blockCount(), loaded.size()) << "the long line is held cut";
    EXPECT_EQ(Manager().UndoCount(), 1);

    Trigger(TCommand::EditUndo1);
    EXPECT_EQ(Display().SourceLines(), loaded);
    Trigger(TCommand::EditRedo1);
    EXPECT_EQ(Display().SourceLines(), pasted) << "the pending text comes back as it was typed";
    EXPECT_TRUE(Globals().DataChanged());
}

// Grid edits are read back only when the tab is left: undo and redo keep such pending edits as they were
// shown, so undoing the second of two edits keeps the first, and redo brings the second back.
TEST_F(TUndoTest, PendingGridEditsComeBackAsTheyWereShown)
{
    ASSERT_TRUE(GoToTab(TTabKind::ItemAttr));
    const TSeenState loaded = Seen();
    EditItemName(1, QStringLiteral("alpha"));
    const TSeenState first = Seen();
    EditItemName(2, QStringLiteral("bravo"));
    const TSeenState second = Seen();
    ASSERT_TRUE(Globals().DataChanged()) << "the edits are pending";
    EXPECT_EQ(Manager().UndoCount(), 2);

    Trigger(TCommand::EditUndo1);
    EXPECT_EQ(Seen(), first);
    EXPECT_TRUE(Globals().DataChanged());
    Trigger(TCommand::EditUndo1);
    EXPECT_EQ(Seen(), loaded);
    Trigger(TCommand::EditRedo1);
    EXPECT_EQ(Seen(), first);
    Trigger(TCommand::EditRedo1);
    EXPECT_EQ(Seen(), second);
    EXPECT_EQ(Manager().Data().Items.Data().GetCell(1, 0), QStringLiteral("New_York")) << "still pending";

    ASSERT_TRUE(GoToTab(TTabKind::Source));
    EXPECT_EQ(Manager().Data().Items.Data().GetCell(1, 0), QStringLiteral("alpha"));
    EXPECT_EQ(Manager().Data().Items.Data().GetCell(1, 1), QStringLiteral("bravo"));
    EXPECT_TRUE(Seen().Text.contains(QStringLiteral("a\talpha\nb\tbravo")))
        << "the Text Data shows the edits";
}

// After Enter the editor opens on the next cell by itself; left unchanged, that cell adds no undo step, so
// the first undo takes the edit back. Two cells typed in one run are two steps.
TEST_F(TUndoTest, EachGridEditEndedWithEnterIsOneUndoStep)
{
    ASSERT_TRUE(GoToTab(TTabKind::ItemAttr));
    TStringAlignGrid* grid = TDisplayWinBaseTestAccess::Grid(Display(), TTabKind::ItemAttr);
    const TSeenState loaded = Seen();
    // The cell editor open on the grid (the window need not have the focus).
    const auto openEditor = [grid]() -> QLineEdit* {
        for (QLineEdit* editor : grid->viewport()->findChildren<QLineEdit*>()) {
            if (editor->isVisible()) {
                return editor;
            }
        }
        return nullptr;
    };
    const auto typeAndEnter = [&](const QString& text) {
        QLineEdit* editor = openEditor();
        ASSERT_NE(editor, nullptr) << "the editor is open";
        editor->selectAll();
        QTest::keyClicks(editor, text);
        QTest::keyClick(editor, Qt::Key_Return);
        QCoreApplication::processEvents(); // the delegate commits on Return through a queued call
    };
    ASSERT_TRUE(grid->EditCell(2, 1));
    typeAndEnter(QStringLiteral("alpha"));
    const TSeenState first = Seen();
    ASSERT_TRUE(grid->EditorMode()) << "the editor moved on to the next cell";
    typeAndEnter(QStringLiteral("bravo"));
    ASSERT_TRUE(grid->EditorMode());
    QTest::keyClick(openEditor(), Qt::Key_Escape);
    EXPECT_EQ(grid->Cell(2, 2), QStringLiteral("bravo"));
    EXPECT_EQ(Manager().UndoCount(), 2) << "one step per changed cell";

    Trigger(TCommand::EditUndo1);
    EXPECT_EQ(Seen(), first) << "the first undo takes the last edit back";
    Trigger(TCommand::EditUndo1);
    EXPECT_EQ(Seen(), loaded);
    EXPECT_FALSE(Action(TCommand::EditUndo1)->isEnabled());

    // An editor opened and closed with its text as it was is no edit either.
    ASSERT_TRUE(GoToTab(TTabKind::ItemAttr));
    ASSERT_TRUE(grid->EditCell(2, 3));
    QTest::keyClick(openEditor(), Qt::Key_Return);
    QCoreApplication::processEvents();
    QTest::keyClick(openEditor(), Qt::Key_Escape);
    EXPECT_FALSE(Action(TCommand::EditUndo1)->isEnabled());
}

// Ctrl+A, Ctrl+C, Ctrl+V, Ctrl+X, Ctrl+Z, Home and End in an open cell editor edit its text, although the
// window's Select All, Copy, Paste and Undo have the same keys; the Edit menu, chosen meanwhile, works on
// that text too.
TEST_F(TUndoTest, CellEditorKeysActOnTheEditedTextNotOnTheWindow)
{
    ASSERT_TRUE(GoToTab(TTabKind::ItemAttr));
    TStringAlignGrid* grid = TDisplayWinBaseTestAccess::Grid(Display(), TTabKind::ItemAttr);
    ASSERT_EQ(grid->Cell(2, 2), QStringLiteral("beta")) << "the name of item b";
    ExpectCellEditorKeysActOnTheEditedText(*m_main, grid, 2, 2);
    EXPECT_EQ(grid->Cell(1, 2), QStringLiteral("b"));
}

TEST_F(TUndoTest, UndoBringsBackTheTabOfTheSnapshot)
{
    ASSERT_TRUE(GoToTab(TTabKind::RespAttr));
    Globals().GraphChanged = true; // as a map change asks for a snapshot
    Manager().TakeSnapshot();
    ASSERT_TRUE(GoToTab(TTabKind::ItemAggProx));
    Trigger(TCommand::EditUndo1);
    EXPECT_EQ(Display().CurrentTabKind(), TTabKind::RespAttr);
    Trigger(TCommand::EditRedo1);
    EXPECT_EQ(Display().CurrentTabKind(), TTabKind::ItemAggProx);
}

// Each snapshot carries whether the change before it was a map change; only such snapshots are put back by
// refreshing the maps, without processing again.
TEST_F(TUndoTest, OnlySnapshotsAfterAMapChangeAreFinishedWithoutProcessing)
{
    ASSERT_TRUE(GoToTab(TTabKind::ItemAggProx));
    Globals().GraphChanged = true;
    Manager().TakeSnapshot(); // first after the load: put back by a data restore
    Globals().GraphChanged = true;
    Manager().TakeSnapshot(); // after a map change: put back by refreshing the maps
    EXPECT_FALSE(Globals().GraphChanged);

    const int processed = Processings();
    Trigger(TCommand::EditUndo1);
    EXPECT_EQ(Processings(), processed) << "maps only";
    Trigger(TCommand::EditUndo1);
    EXPECT_EQ(Processings(), processed + 1) << "results were current: they are computed again";
    EXPECT_TRUE(Globals().DataProcessed());
}

// A map change takes its snapshot before it reaches the map: undoing the second of two map changes (the
// first snapshot put back by refreshing the maps only) brings back the node's style and place and the map's
// view state as they were after the first change, without processing.
TEST_F(TUndoTest, AMapOnlyUndoBringsBackTheNodesAndTheViewState)
{
    Display().ShowTab(TTabKind::ItemMDS, true);
    QApplication::processEvents();
    Access::Map(*Display().ItemsMap())->resize(600, 400); // the size a shown workbench gives it
    m_mapItems.Assign(Manager().Data().Items);
    Display().DrawItemMap(Manager().Data().ItemMatrix, m_mapItems, true);
    TfrmGraphTab* map = Display().ItemsMap();
    ASSERT_GT(Access::Map(*map)->GetModel()->Count(), 0)
        << "the items map is drawn " << Manager().Data().ItemMatrix.Rows() << " "
        << Access::Map(*map)->width() << " " << Access::Map(*map)->height() << " "
        << map->InfoText().toStdString();
    std::shared_ptr<IGraphNode> node = Access::Map(*map)->GetModel()->GetNode(0);
    const TColor color = node->GetColor();
    const QPoint position = node->GetPosition();
    const int rows = Access::BaseCoords(*map).Rows();
    for (int change = 1; change <= 2; ++change) {
        Globals().GraphChanged = true; // as the map's change handler asks for the snapshot
        Manager().TakeSnapshot();
        node->SetColor(color ^ TColor(0x00FF00 * change));
        node->SetPosition(position + QPoint(7 * change, 3 * change));
        Access::BaseCoords(*map).SetCell(1, 1, 1000 * change);
    }
    const int processed = Processings();
    Trigger(TCommand::EditUndo1);
    EXPECT_EQ(Processings(), processed) << "maps only";
    const std::shared_ptr<IGraphNode> restored = Access::Map(*map)->GetModel()->GetNode(0);
    EXPECT_EQ(restored->GetColor(), color ^ TColor(0x00FF00));
    EXPECT_EQ(restored->GetPosition(), position + QPoint(7, 3));
    EXPECT_NE(restored.get(), node.get()) << "the snapshot never shares nodes with the live map";
    EXPECT_EQ(Access::BaseCoords(*map).Rows(), rows);
    EXPECT_EQ(Access::BaseCoords(*map).GetCell(1, 1), 1000);

    Trigger(TCommand::EditRedo1);
    EXPECT_EQ(Access::Map(*map)->GetModel()->GetNode(0)->GetColor(), color ^ TColor(0x00FF00 * 2));
    EXPECT_EQ(Access::BaseCoords(*map).GetCell(1, 1), 2000);
}

TEST_F(TUndoTest, UndoWithAnEmptyStackKeepsTheStateAndRedoPutsItBack)
{
    const TSeenState loaded = Seen();
    const int processed = Processings();
    Manager().Undo(); // the map's undo request does not look at the stack
    EXPECT_EQ(Seen(), loaded);
    EXPECT_EQ(Manager().UndoCount(), 0);
    EXPECT_EQ(Manager().RedoCount(), 1);
    EXPECT_TRUE(Action(TCommand::EditRedo1)->isEnabled());
    Trigger(TCommand::EditRedo1);
    EXPECT_EQ(Seen(), loaded);
    EXPECT_EQ(Processings(), processed + 1) << "results that were current are computed again";
    EXPECT_TRUE(Globals().DataProcessed());
}

TEST_F(TUndoTest, ALoadEmptiesBothStacksAndTheNextTypingIsRecorded)
{
    ASSERT_TRUE(GoToTab(TTabKind::Source));
    TypeIntoTitle(QStringLiteral("x"));
    Trigger(TCommand::EditUndo1);
    TypeIntoTitle(QStringLiteral("y"));
    ASSERT_TRUE(Manager().CanUndo());
    OpenSmallStudy();
    EXPECT_FALSE(Action(TCommand::EditUndo1)->isEnabled());
    EXPECT_FALSE(Action(TCommand::EditRedo1)->isEnabled());
    ASSERT_TRUE(GoToTab(TTabKind::Source));
    TypeIntoTitle(QStringLiteral("z"));
    EXPECT_EQ(Manager().UndoCount(), 1) << "typing after a load can be undone";
}

namespace {

/// The ways a first edit of the Text Data is made, each as the user makes it.
enum class TSourceEdit
{
    Key,
    Enter,
    Tab,
    ShiftEnter,
    Drop,
    InputMethod,
    MultiLinePaste,
    MenuPaste,
};

/// What an edit puts in, as the Text Data's lines read it (a line separator ends a line).
QString InsertedText(TSourceEdit edit, const QString& text)
{
    switch (edit) {
    case TSourceEdit::Key:
    case TSourceEdit::Drop:
    case TSourceEdit::InputMethod:
    case TSourceEdit::MultiLinePaste:
    case TSourceEdit::MenuPaste:
        return QString(text).replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    case TSourceEdit::Enter:
    case TSourceEdit::ShiftEnter:
        return QStringLiteral("\n");
    case TSourceEdit::Tab:
        return QStringLiteral("\t");
    }
    return {};
}

/// The Text Data's editor, focused as the user leaves it after a click, its caret at a position of the text.
TSourceEditor* PlaceSourceCaret(TfrmMain& main, TfrmDisplayWin& display, int position)
{
    TSourceEditor* editor = TDisplayWinBaseTestAccess::Source(display);
    main.activateWindow();
    editor->setFocus();
    QApplication::processEvents();
    editor->setTextCursor(editor->CursorAt(position));
    editor->ensureCursorVisible();
    return editor;
}

/// Makes an edit at a position of the Text Data as the user does; text is what a key, a drop, an input
/// method or a paste brings. The position where the text went in, as the caret after it shows.
int MakeSourceEdit(TfrmMain& main, TfrmDisplayWin& display, TSourceEdit edit, int position,
                   const QString& text)
{
    TSourceEditor* editor = PlaceSourceCaret(main, display, position);
    switch (edit) {
    case TSourceEdit::Key:
        QTest::keyClicks(editor, text);
        break;
    case TSourceEdit::Enter:
        QTest::keyClick(editor, Qt::Key_Return);
        break;
    case TSourceEdit::Tab:
        QTest::keyClick(editor, Qt::Key_Tab);
        break;
    case TSourceEdit::ShiftEnter:
        QTest::keyClick(editor, Qt::Key_Return, Qt::ShiftModifier);
        break;
    case TSourceEdit::Drop:
        DropText(editor, editor->cursorRect().center(), text);
        break;
    case TSourceEdit::InputMethod: {
        QInputMethodEvent preedit(text, {});
        QApplication::sendEvent(editor, &preedit);
        QInputMethodEvent commit;
        commit.setCommitString(text);
        QApplication::sendEvent(editor, &commit);
        break;
    }
    case TSourceEdit::MultiLinePaste:
        QGuiApplication::clipboard()->setText(text);
        QTest::keyClick(editor, Qt::Key_V, Qt::ControlModifier);
        break;
    case TSourceEdit::MenuPaste:
        QGuiApplication::clipboard()->setText(text);
        main.Action(TCommand::EditPaste1)->trigger();
        break;
    }
    QApplication::processEvents();
    return editor->TextPosition(editor->textCursor().position()) - int(InsertedText(edit, text).size());
}

} // namespace

namespace {

/// What Qt's text control does when a drag of the selection ends in another program as a move: it takes the
/// selection away itself, through its own cursor, past every method of the editor.
void DragOutAsAMove(QPlainTextEdit* editor)
{
    QTextCursor dragged = editor->textCursor();
    dragged.removeSelectedText();
}

/// Selects the first place text stands in the Text Data.
void SelectInSource(TSourceEditor* editor, const QString& text)
{
    const int at = int(editor->PlainText().indexOf(text));
    ASSERT_GE(at, 0);
    QTextCursor cursor = editor->CursorAt(at);
    cursor.setPosition(editor->CursorAt(at + int(text.size())).position(), QTextCursor::KeepAnchor);
    editor->setTextCursor(cursor);
}

/// Presses the first key the platform gives a binding; false when it gives none.
bool PressBinding(QWidget* widget, QKeySequence::StandardKey binding)
{
    const QList<QKeySequence> keys = QKeySequence::keyBindings(binding);
    if (keys.isEmpty()) {
        return false;
    }
    QTest::keyClick(widget, keys.front()[0].key(), keys.front()[0].keyboardModifiers());
    return true;
}

} // namespace

// Whatever makes the first change of the Text Data after a load, it is recorded: Edit/Undo brings the text
// back and Edit/Redo the edit.
TEST_F(TUndoTest, EveryFirstEditOfTheTextDataCanBeUndone)
{
    struct Case
    {
        const char* name;
        TSourceEdit edit;
        QString text;
    };
    const Case cases[] = {
        {"a printable key", TSourceEdit::Key, QStringLiteral("Q")},
        {"Enter", TSourceEdit::Enter, QString()},
        {"Tab", TSourceEdit::Tab, QString()},
        {"Shift+Enter", TSourceEdit::ShiftEnter, QString()},
        {"a drop", TSourceEdit::Drop, QStringLiteral("DROPPED")},
        {"an input method's commit", TSourceEdit::InputMethod, QStringLiteral("\u306B\u307B")},
        {"a multi-line paste with Ctrl+V", TSourceEdit::MultiLinePaste, QStringLiteral("p1\r\np2\np3")},
        {"a multi-line paste from the Edit menu", TSourceEdit::MenuPaste, QStringLiteral("m1\nm2")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OpenSmallStudy();
        ASSERT_TRUE(GoToTab(TTabKind::Source));
        const QString loaded = Display().SourceText();
        ASSERT_FALSE(Action(TCommand::EditUndo1)->isEnabled());
        const int at = MakeSourceEdit(*m_main, Display(), c.edit, 5, c.text);
        const QString edited = Display().SourceText();
        ASSERT_EQ(edited, QString(loaded).insert(at, InsertedText(c.edit, c.text)));
        EXPECT_EQ(at, 5);
        ExpectOneStepUndoneAndRedone(loaded, edited);
    }
}

// An edit made after an undo ends the redo chain, whatever made it: Redo cannot throw it away.
TEST_F(TUndoTest, AnEditAfterAnUndoIsNeverLostToARedo)
{
    for (const TSourceEdit edit : {TSourceEdit::Drop, TSourceEdit::InputMethod, TSourceEdit::Enter,
                                   TSourceEdit::Tab, TSourceEdit::MultiLinePaste}) {
        SCOPED_TRACE(int(edit));
        OpenSmallStudy();
        ASSERT_TRUE(GoToTab(TTabKind::Source));
        const QString loaded = Display().SourceText();
        MakeSourceEdit(*m_main, Display(), TSourceEdit::Key, 3, QStringLiteral("Q"));
        Trigger(TCommand::EditUndo1);
        ASSERT_EQ(Display().SourceText(), loaded);
        ASSERT_TRUE(Action(TCommand::EditRedo1)->isEnabled());
        const int at = MakeSourceEdit(*m_main, Display(), edit, 3, QStringLiteral("DROPPED\nX"));
        const QString edited = Display().SourceText();
        ASSERT_EQ(edited, QString(loaded).insert(at, InsertedText(edit, QStringLiteral("DROPPED\nX"))));
        EXPECT_FALSE(Action(TCommand::EditRedo1)->isEnabled()) << "the edit ended the redo chain";
        Trigger(TCommand::EditRedo1);
        EXPECT_EQ(Display().SourceText(), edited);
        Trigger(TCommand::EditUndo1);
        EXPECT_EQ(Display().SourceText(), loaded);
        Trigger(TCommand::EditRedo1);
        EXPECT_EQ(Display().SourceText(), edited);
    }
}

// A seeded walk through the Text Data of the real window: runs of typing, Enter, Tab, Shift+Enter, drops,
// input-method commits, multi-line pastes, drags out to another program, Shift+Delete, keys that delete
// nothing and drops onto the selection at random places, and chains of Undo and Redo, against a model
// of the history: the texts of its steps and the step shown. An edit after an undo or a redo starts a step
// (dropping the steps after the one shown), further edits change it; Undo and Redo move along the steps.
// 600 steps in every run; OLM_UNDO_WALK_STEPS=N walks N steps.
TEST_F(TUndoTest, AWalkOfTextEditsUndoesAndRedoesAsTheModelOfItsHistory)
{
    const int total = std::max(600, qEnvironmentVariableIntValue("OLM_UNDO_WALK_STEPS"));
    std::mt19937 random(20261215);
    ASSERT_TRUE(GoToTab(TTabKind::Source));
    std::vector<QString> steps{Display().SourceText()};
    std::size_t shown = 0;
    bool inRun = false;
    const QString pieces[] = {QStringLiteral("ab"),
                              QStringLiteral("x\ny"),
                              QStringLiteral("\u00E9\u0301"),
                              QStringLiteral("l1\r\nl2\nl3"),
                              QStringLiteral("\U0001F1EB\U0001F1F7"),
                              QStringLiteral("\t7\t")};
    int edits = 0;
    int undos = 0;
    int redos = 0;
    int longestChain = 0;
    std::size_t deepest = 0;
    int removals = 0;
    int nothings = 0;
    // A selection of the Text Data from a random place, of a few characters; never between the halves of
    // a surrogate pair, where no key or click puts the caret.
    const auto selectSome = [&](TSourceEditor* editor) {
        const QString text = Display().SourceText();
        const auto whole = [&](int at) {
            return at > 0 && at < text.size() && text.at(at).isLowSurrogate() ? at - 1 : at;
        };
        const int from = whole(int(random() % (text.size() + 1)));
        const int to = whole(std::min(int(text.size()), from + 1 + int(random() % 6)));
        QTextCursor cursor = editor->CursorAt(from);
        cursor.setPosition(editor->CursorAt(to).position(), QTextCursor::KeepAnchor);
        editor->setTextCursor(cursor);
        return std::pair{from, to};
    };
    for (int step = 0; step < total; ++step) {
        const int action = int(random() % 18);
        if (action >= 14) {
            // The roads no event announces and those that change nothing: a selection dragged out to another
            // program (ended as a move), Shift+Delete of a selection, keys that delete nothing where they are
            // pressed, a selection dropped onto itself.
            const QString before = Display().SourceText();
            TSourceEditor* editor = PlaceSourceCaret(*m_main, Display(), 0);
            QString expected = before;
            if (action <= 15) {
                const auto [from, to] = selectSome(editor);
                if (action == 14) {
                    DragOutAsAMove(editor);
                } else {
                    QTest::keyClick(editor, Qt::Key_Delete, Qt::ShiftModifier);
                }
                expected.remove(from, to - from);
            } else if (action == 16) {
                editor->setTextCursor(editor->CursorAt(0));
                QTest::keyClick(editor, Qt::Key_Backspace, Qt::ControlModifier | Qt::ShiftModifier);
                QTest::keyClick(editor, Qt::Key_Backspace, Qt::AltModifier);
                editor->setTextCursor(editor->CursorAt(int(before.size())));
                QTest::keyClick(editor, Qt::Key_Delete, Qt::ControlModifier | Qt::ShiftModifier);
            } else {
                const auto [from, to] = selectSome(editor);
                QMimeData data;
                data.setText(before.mid(from, to - from));
                TSourceEditorTestAccess::DropAt(*editor, from + int(random() % (to - from + 1)), &data, true);
            }
            QApplication::processEvents();
            const QString after = Display().SourceText();
            ASSERT_EQ(after, expected) << "step " << step;
            if (after == before) {
                ++nothings;
            } else if (!inRun) {
                steps.resize(shown + 1);
                steps.push_back(after);
                ++shown;
                inRun = true;
                ++removals;
            } else {
                steps[shown] = after;
                ++removals;
            }
        } else if (action <= 7) {
            const auto edit = TSourceEdit(action);
            const QString text = edit == TSourceEdit::Key ? QString(QChar(u'a' + int(random() % 26)))
                                                          : pieces[random() % std::size(pieces)];
            const QString before = Display().SourceText();
            const int position = int(random() % (before.size() + 1));
            const int at = MakeSourceEdit(*m_main, Display(), edit, position, text);
            const QString after = Display().SourceText();
            ASSERT_EQ(after, QString(before).insert(at, InsertedText(edit, text))) << "step " << step;
            if (!inRun) {
                steps.resize(shown + 1);
                steps.push_back(after);
                ++shown;
                inRun = true;
            } else {
                steps[shown] = after;
            }
            ++edits;
        } else {
            // A chain of undos, of redos, or of undos and as many redos back to the step shown (which ends
            // the run, so that the history grows deeper).
            const int chain = 1 + int(random() % 6);
            std::vector<bool> moves(chain, action != 9);
            if (action >= 10) {
                moves.insert(moves.end(), chain, false);
            }
            for (std::size_t i = 0; i < moves.size(); ++i) {
                const bool undo = moves[i];
                const bool possible = undo ? shown > 0 : shown + 1 < steps.size();
                Trigger(undo ? TCommand::EditUndo1 : TCommand::EditRedo1);
                if (possible) {
                    undo ? --shown : ++shown;
                    inRun = false;
                    ++(undo ? undos : redos);
                    longestChain = std::max(longestChain, int(i) + 1);
                }
                ASSERT_EQ(Display().SourceText(), steps[shown])
                    << "step " << step << (undo ? " undo " : " redo ") << i;
            }
        }
        deepest = std::max(deepest, steps.size());
        ASSERT_EQ(Display().SourceText(), steps[shown]) << "step " << step;
        ASSERT_EQ(Manager().UndoCount(), int(shown)) << "step " << step;
        ASSERT_EQ(Manager().RedoCount(), int(steps.size() - 1 - shown)) << "step " << step;
        ASSERT_EQ(Action(TCommand::EditUndo1)->isEnabled(), shown > 0) << "step " << step;
        ASSERT_EQ(Action(TCommand::EditRedo1)->isEnabled(), shown + 1 < steps.size()) << "step " << step;
    }
    EXPECT_GT(edits, total / 3);
    EXPECT_GT(removals, total / 20);
    EXPECT_GT(nothings, total / 20);
    EXPECT_GT(undos, total / 10);
    EXPECT_GT(redos, total / 10);
    EXPECT_GE(longestChain, 3);
    EXPECT_GE(deepest, 6u) << "the history grew several steps deep";
}

/// The manual list as the user sees it: shown or hidden, then each ID with its decision (+ ticked,
/// - unticked, ? none).
QString ManualSeen(const TfrmGraphTab* tab)
{
    QString seen =
        Access::ManualPanel(*tab)->isHidden() ? QStringLiteral("manual hidden") : QStringLiteral("manual");
    for (int row = 0; row < Access::ManualList(*tab)->count(); ++row) {
        const QListWidgetItem* item = Access::ManualList(*tab)->item(row);
        seen += u' ' + item->text() +
                (item->checkState() == Qt::Checked     ? u'+'
                 : item->checkState() == Qt::Unchecked ? u'-'
                                                       : u'?');
    }
    return seen;
}

/// What the user sees of a map: every node with its flags, style and places, the cluster count, and the map
/// tab's view state (control size, scroll state, base places), the manual list and the query in words.
QString MapSeen(const TfrmGraphTab* tab)
{
    QString seen;
    QTextStream out(&seen);
    const IGraphModel& model = *Access::Map(*tab)->GetModel();
    out << "clusters " << model.GetClusterCount() << "\n";
    for (int index = 0; index < model.Count(); ++index) {
        const std::shared_ptr<IGraphNode> node = model.GetNode(index);
        out << node->GetID() << " " << node->GetLabel() << " e" << node->GetEnabled() << " c"
            << node->GetColor() << " s" << node->GetShape() << " z" << node->GetSize() << " "
            << node->GetFont().Name << node->GetFont().Size << " p" << node->GetPosition().x() << ","
            << node->GetPosition().y() << " l" << node->GetLabelPos().x() << "," << node->GetLabelPos().y()
            << " m" << node->GetLabelMoved() << " k" << node->GetCluster() << "\n";
    }
    out << "view " << Access::Map(*tab)->width() << "x" << Access::Map(*tab)->height() << " h"
        << Access::HorzRange(*tab) << "," << Access::HorzPosition(*tab) << " v" << Access::VertRange(*tab)
        << "," << Access::VertPosition(*tab) << " base";
    for (int row = 1; row <= Access::BaseCoords(*tab).Rows(); ++row) {
        out << " " << Access::BaseCoords(*tab).GetCell(row, 1) << ","
            << Access::BaseCoords(*tab).GetCell(row, 2);
    }
    out << "\n" << ManualSeen(tab) << "\nquery " << Access::QueryMemo(*tab)->toPlainText();
    return seen;
}

/// The whole state an undo snapshot stands for: what the user sees of the workbench and of both maps.
struct TWalkState
{
    TSeenState Workbench;
    QString ItemMap;
    QString RespondentMap;
    bool operator==(const TWalkState& other) const = default;
};

void PrintTo(const TWalkState& state, std::ostream* out)
{
    PrintTo(state.Workbench, out);
    *out << "\nitems map\n"
         << state.ItemMap.toStdString() << "\nrespondents map\n"
         << state.RespondentMap.toStdString();
}

// A seeded walk of typing, grid edits, map edits (styles, enabling and disabling, label drags), clustering,
// tab changes, undos and redos. Whenever the workbench pushes a snapshot, the walk records what the user saw
// at that moment; every undo and redo must bring back exactly the state recorded for the snapshot it pops,
// the maps' nodes and view state included.
TEST_F(TUndoTest, ARandomWalkOfEditsUndoesAndRedoesToTheRecordedStates)
{
    std::mt19937 random(20261214);
    std::vector<TWalkState> undoModel;
    std::vector<TWalkState> redoModel;
    const auto walkState = [this] {
        return TWalkState{Seen(), MapSeen(Display().ItemsMap()), MapSeen(Display().RespondentsMap())};
    };
    // An edit's snapshot is taken before the edit reaches the workbench: the state seen then is the one to
    // come back to. A change of the Text Data is recorded once the editor made it, with the text as it was:
    // the state before the typing. Undo and redo record their own states below.
    bool steppingBack = false;
    std::optional<TWalkState> beforeTyping;
    const QMetaObject::Connection recorder = QObject::connect(&Manager(), &TOLMManager::StacksChanged, [&] {
        if (!steppingBack && Manager().UndoCount() > int(undoModel.size())) {
            undoModel.push_back(beforeTyping ? *beforeTyping : walkState());
            redoModel.clear();
        }
    });
    const auto tabOfMap = [](bool items) { return items ? TTabKind::ItemMDS : TTabKind::RespMDS; };
    int undos = 0;
    int redos = 0;
    int mapEdits = 0;
    int clusterings = 0;
    int labelsMoved = 0;
    int dataRestores = 0;
    for (int step = 0; step < 240; ++step) {
        const int action = int(random() % 14);
        if (action <= 1) {
            ASSERT_TRUE(GoToTab(TTabKind::Source)) << "step " << step;
            beforeTyping = walkState();
            TypeIntoTitle(QString(QChar(u'a' + int(random() % 26))));
            beforeTyping.reset();
        } else if (action <= 3) {
            ASSERT_TRUE(GoToTab(TTabKind::ItemAttr)) << "step " << step;
            EditItemName(1 + int(random() % 4), QStringLiteral("n%1").arg(step));
        } else if (action == 4) {
            ASSERT_TRUE(GoToTab(random() % 2 ? TTabKind::RespAttr : TTabKind::ItemAggProx))
                << "step " << step;
        } else if (action <= 7) {
            const bool items = random() % 2 == 0;
            if (!GoToTab(tabOfMap(items))) {
                continue; // a map not drawn (its side was never processed) has no tab to go to
            }
            TfrmGraphTab* tab = items ? Display().ItemsMap() : Display().RespondentsMap();
            TDGraphDisplay* map = Access::Map(*tab);
            const int count = map->GetModel()->Count();
            ASSERT_GT(count, 0) << "step " << step;
            const std::shared_ptr<IGraphNode> node = map->GetModel()->GetNode(int(random() % count));
            const int kind = int(random() % 3);
            if (kind == 0) {
                map->SetNodesColor(TColor(random() % 0x1000000));
            } else if (kind == 1) {
                map->GetModel()->UnselectAll();
                node->SetSelected(true);
                map->SetSelectedEnabled(!node->GetEnabled());
            } else {
                // A label dragged with the mouse: pressed inside it, moved, let go.
                const QPoint grip = node->GetLabelPos() + QPoint(3, 3);
                const QPoint to = grip + QPoint(int(random() % 40) - 20, int(random() % 40) - 20);
                QTest::mousePress(map, Qt::LeftButton, Qt::NoModifier, grip);
                QMouseEvent move(QEvent::MouseMove, QPointF(to), map->mapToGlobal(QPointF(to)), Qt::NoButton,
                                 Qt::LeftButton, Qt::NoModifier);
                QApplication::sendEvent(map, &move);
                QTest::mouseRelease(map, Qt::LeftButton, Qt::NoModifier, to);
                labelsMoved += node->GetLabelPos() != grip - QPoint(3, 3);
            }
            ++mapEdits;
        } else if (action == 8) {
            const bool items = random() % 2 == 0;
            TDialogScript script;
            const int method = 1 + int(random() % 3);
            const int maxClusters = 2 + int(random() % 2);
            script.Form(QStringLiteral("Clustering Options"), [=](QDialog& dialog) {
                auto& form = static_cast<TfrmClusteringOptions&>(dialog);
                TClusteringOptionsTestAccess::MethodBox(form)->setCurrentIndex(method - 1);
                TClusteringOptionsTestAccess::MaxClustersEdit(form)->setText(QString::number(maxClusters));
                return int(mrOk);
            });
            Trigger(items ? TCommand::ItemsClusterAnalysis1 : TCommand::RespondentsClusterAnalysis1);
            ++clusterings;
        } else {
            const bool undo = action <= 10; // 11 to 13 redo
            std::vector<TWalkState>& from = undo ? undoModel : redoModel;
            std::vector<TWalkState>& to = undo ? redoModel : undoModel;
            if (from.empty()) {
                // The command is disabled: nothing happens.
                const TWalkState before = walkState();
                undo ? Trigger(TCommand::EditUndo1) : Trigger(TCommand::EditRedo1);
                ASSERT_EQ(walkState(), before) << "step " << step;
                continue;
            }
            to.push_back(walkState());
            steppingBack = true;
            const int processed =
                int(m_main->Log()->Lines().count(QStringLiteral("Running data processing")));
            undo ? Trigger(TCommand::EditUndo1) : Trigger(TCommand::EditRedo1);
            dataRestores +=
                int(m_main->Log()->Lines().count(QStringLiteral("Running data processing"))) > processed;
            steppingBack = false;
            ++(undo ? undos : redos);
            ASSERT_EQ(walkState(), from.back()) << "step " << step << (undo ? " undo" : " redo");
            from.pop_back();
        }
        ASSERT_EQ(Manager().UndoCount(), int(undoModel.size())) << "step " << step;
        ASSERT_EQ(Manager().RedoCount(), int(redoModel.size())) << "step " << step;
        ASSERT_EQ(Action(TCommand::EditUndo1)->isEnabled(), !undoModel.empty()) << "step " << step;
        ASSERT_EQ(Action(TCommand::EditRedo1)->isEnabled(), !redoModel.empty()) << "step " << step;
    }
    QObject::disconnect(recorder);
    EXPECT_GT(undos, 30) << "the walk reaches deep into the stacks";
    EXPECT_GT(redos, 10);
    EXPECT_GT(mapEdits, 30);
    EXPECT_GT(labelsMoved, 5) << "the drags moved labels";
    EXPECT_GT(clusterings, 5);
    EXPECT_GT(dataRestores, 3) << "undos finished by computing the results again, the maps put back on top";
}

TEST_F(TUndoTest, UndoOfDisableAllBringsBackTheManualListAndTheQueryWithTheNodes)
{
    ASSERT_TRUE(GoToTab(TTabKind::ItemMDS));
    TfrmGraphTab* tab = Display().ItemsMap();
    const IGraphModel& model = *Access::Map(*tab)->GetModel();
    ASSERT_EQ(model.Count(), 4);
    const QString manualBefore = ManualSeen(tab);
    const QString queryBefore = Access::QueryMemo(*tab)->toPlainText();
    EXPECT_EQ(manualBefore, QStringLiteral("manual hidden a? b? c? d?"));

    // Right click on the empty map, Disable, Yes.
    {
        TDialogScript script;
        script.Message(QStringLiteral("Selected nodes not found. Disable all nodes?"),
                       TMsgDlgType::Confirmation, mrYes);
        emit Access::Map(*tab)->OnJustDisableRequest();
    }
    for (int node = 0; node < model.Count(); ++node) {
        ASSERT_FALSE(model.GetNode(node)->GetEnabled());
    }
    EXPECT_EQ(ManualSeen(tab), QStringLiteral("manual a- b- c- d-"));
    EXPECT_TRUE(Access::QueryMemo(*tab)->toPlainText().endsWith(QStringLiteral("not ID in [a,b,c,d]")))
        << Access::QueryMemo(*tab)->toPlainText().toStdString();

    // Ctrl+Z: the nodes, the manual list and the query come back together.
    Trigger(TCommand::EditUndo1);
    for (int node = 0; node < model.Count(); ++node) {
        EXPECT_TRUE(model.GetNode(node)->GetEnabled()) << "node " << node;
    }
    EXPECT_EQ(ManualSeen(tab), manualBefore);
    EXPECT_EQ(Access::QueryMemo(*tab)->toPlainText(), queryBefore);

    // The next tick of the query box filters by the query alone.
    TfrmFilterBox* box = Access::QueryPanel(*tab)->Boxes().front();
    const QList<QListWidgetItem*> a =
        TFilterBoxTestAccess::Categories(*box)->findItems(QStringLiteral("a"), Qt::MatchExactly);
    ASSERT_EQ(a.size(), 1);
    a.first()->setCheckState(Qt::Unchecked);
    QStringList enabled;
    for (int node = 0; node < model.Count(); ++node) {
        if (model.GetNode(node)->GetEnabled()) {
            enabled << model.GetNode(node)->GetID();
        }
    }
    EXPECT_EQ(enabled, (QStringList{"b", "c", "d"}));
    EXPECT_EQ(Access::QueryMemo(*tab)->toPlainText(), QStringLiteral("id in [b,c,d]"));
}

namespace {

/// A study written as a user writes it, not as the program writes it: blanks between the IDs, its piles'
/// items out of the items' order, a comment.
const QByteArray HandWrittenStudy =
    "*title\r\nKitchen  tools\r\n\r\n*item data\r\nid name\r\nknife Knife\r\n"
    "pan Pan\r\npot Pot\r\nspoon Spoon\r\n\r\n*respondent data\r\nid sex\r\n"
    "c1 f\r\nc2 m\r\n\r\n*pilesorts\r\nrespondent c1\r\npile 1:  pot   pan\r\n"
    "pile 2: spoon knife\r\nrespondent c2   // the second one\r\n"
    "pile 1: spoon pot pan\r\npile 2: knife\r\n";

} // namespace

// After File/Open, keys that change nothing in the Text Data (moving, selecting, copying, a function key,
// Backspace at the start, Delete at the end) take no undo step. The first key that changes it takes one, and
// Undo gives back the text exactly as it was, not as the program would write it from the data; so it does
// after the edit was taken over and the program wrote the text anew.
TEST_F(TUndoTest, AKeyThatChangesNothingIsNoStepAndUndoGivesBackTheTextAsItWas)
{
    QTemporaryDir folder;
    const QString study = folder.filePath(QStringLiteral("kitchen.txt"));
    QFile file(study);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_EQ(file.write(HandWrittenStudy), HandWrittenStudy.size());
    file.close();
    {
        TDialogScript script;
        script.OpenFile(study);
        Trigger(TCommand::FileOpen1);
    }
    ASSERT_TRUE(GoToTab(TTabKind::Source));
    const QString loaded = Display().SourceText();
    ASSERT_TRUE(loaded.contains(QStringLiteral("pile 1: pot pan"))) << loaded.toStdString();
    TSourceEditor* editor = PlaceSourceCaret(*m_main, Display(), 0);
    struct TKey
    {
        Qt::Key Key;
        Qt::KeyboardModifiers Modifiers;
    };
    const TKey nothing[] = {
        {Qt::Key_Backspace, Qt::NoModifier}, // at the start
        {Qt::Key_Right, Qt::NoModifier},     {Qt::Key_Down, Qt::NoModifier},
        {Qt::Key_End, Qt::ControlModifier},  {Qt::Key_Delete, Qt::NoModifier}, // at the end
        {Qt::Key_Home, Qt::ControlModifier}, {Qt::Key_PageDown, Qt::NoModifier},
        {Qt::Key_Right, Qt::ShiftModifier},  {Qt::Key_C, Qt::ControlModifier},
        {Qt::Key_F5, Qt::NoModifier},        {Qt::Key_Insert, Qt::NoModifier},
        {Qt::Key_Insert, Qt::NoModifier},    {Qt::Key_Left, Qt::NoModifier},
    };
    for (const TKey& key : nothing) {
        QTest::keyClick(editor, key.Key, key.Modifiers);
    }
    EXPECT_EQ(Display().SourceText(), loaded);
    EXPECT_EQ(Manager().UndoCount(), 0);
    EXPECT_FALSE(Action(TCommand::EditUndo1)->isEnabled());
    EXPECT_FALSE(Globals().DataChanged());

    TypeIntoTitle(QStringLiteral(" x"));
    ASSERT_EQ(Manager().UndoCount(), 1);
    Trigger(TCommand::EditUndo1);
    EXPECT_EQ(Display().SourceText(), loaded)
        << "the text as it was, piles and blanks as the user wrote them";

    // Taken over, the edit is written by the program; Undo still gives back the user's text.
    TypeIntoTitle(QStringLiteral(" y"));
    ASSERT_TRUE(GoToTab(TTabKind::ItemAttr));
    ASSERT_NE(Display().SourceText(), loaded);
    Trigger(TCommand::EditUndo1);
    EXPECT_EQ(Display().SourceText(), loaded);
    EXPECT_EQ(Data().Title, QStringLiteral("Kitchen  tools"));
}

// An input method's composition started over a selection removes the selected text: as the first edit of
// a run it takes the snapshot, and Undo gives the selected text back, whether the composition is committed,
// given up, or committed at once.
TEST_F(TUndoTest, ACompositionOverASelectionIsUndoneWithTheSelectedText)
{
    struct TCase
    {
        const char* Name;
        QString Preedit;
        QString Commit;
    };
    const TCase cases[] = {
        {"composed, then committed", QStringLiteral("\u306B"), QStringLiteral("\u306B\u307B")},
        {"composed, then given up", QStringLiteral("\u306B"), QString()},
        {"committed at once", QString(), QStringLiteral("\u306B")},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        OpenSmallStudy();
        ASSERT_TRUE(GoToTab(TTabKind::Source));
        const QString loaded = Display().SourceText();
        TSourceEditor* editor = PlaceSourceCaret(*m_main, Display(), 0);
        // The title line selected, as a double click or Shift+End selects it.
        QTextCursor cursor(editor->document()->findBlockByNumber(1));
        cursor.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
        editor->setTextCursor(cursor);
        ASSERT_TRUE(editor->textCursor().hasSelection());
        if (!c.Preedit.isEmpty()) {
            QInputMethodEvent preedit(c.Preedit, {});
            QApplication::sendEvent(editor, &preedit);
        }
        QInputMethodEvent end;
        end.setCommitString(c.Commit);
        QApplication::sendEvent(editor, &end);
        QApplication::processEvents();
        ASSERT_NE(Display().SourceText(), loaded);
        EXPECT_EQ(Manager().UndoCount(), 1);
        Trigger(TCommand::EditUndo1);
        EXPECT_EQ(Display().SourceText(), loaded);
    }
}

// The Text Data edited, then File/New (no template: the text stays, the study goes), then a key: Undo gives
// back the text as it stood after File/New, with the edits made before it, not the study as loaded.
TEST_F(TUndoTest, UndoAfterFileNewGivesBackTheTextAsFileNewLeftIt)
{
    ASSERT_TRUE(GoToTab(TTabKind::Source));
    TypeIntoTitle(QStringLiteral(" edited"));
    Trigger(TCommand::FileNew1);
    const QString kept = Display().SourceText();
    ASSERT_TRUE(kept.contains(QStringLiteral(" edited"))) << "no template: the text stays";
    PlaceSourceCaret(*m_main, Display(), 0);
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("z"));
    ASSERT_EQ(Display().SourceText(), u'z' + kept);
    ASSERT_TRUE(Action(TCommand::EditUndo1)->isEnabled());
    Trigger(TCommand::EditUndo1);
    EXPECT_EQ(Display().SourceText(), kept);
}

// Every road that changes the Text Data is an undo step, those no event announces included (a drag that
// ends in another program, Qt's own key bindings, the tool bar's paste): Undo brings back exactly the text
// before it, Redo the change.
TEST_F(TUndoTest, EveryRoadThatChangesTheTextDataIsAnUndoStep)
{
    struct Case
    {
        const char* name;
        std::function<bool(TfrmMain&, TSourceEditor*)> change; ///< false: the platform has no such road
    };
    const Case cases[] = {
        {"\"beta\" dragged out to another program, ended as a move",
         [](TfrmMain&, TSourceEditor* editor) {
             SelectInSource(editor, QStringLiteral("beta"));
             DragOutAsAMove(editor);
             return true;
         }},
        {"Shift+Delete of \"beta\"",
         [](TfrmMain&, TSourceEditor* editor) {
             SelectInSource(editor, QStringLiteral("beta"));
             QTest::keyClick(editor, Qt::Key_Delete, Qt::ShiftModifier);
             return true;
         }},
        {"Shift+Insert",
         [](TfrmMain&, TSourceEditor* editor) {
             QGuiApplication::clipboard()->setText(QStringLiteral("pasted"));
             QTest::keyClick(editor, Qt::Key_Insert, Qt::ShiftModifier);
             return true;
         }},
        {"Edit/Cut of \"beta\"",
         [](TfrmMain& main, TSourceEditor* editor) {
             SelectInSource(editor, QStringLiteral("beta"));
             main.Action(TCommand::EditCut1)->trigger();
             return true;
         }},
        {"the tool bar's Paste",
         [](TfrmMain& main, TSourceEditor*) {
             QGuiApplication::clipboard()->setText(QStringLiteral("pasted"));
             main.Action(TCommand::EditPaste2)->trigger();
             return true;
         }},
        {"the key deleting to the end of the line (Ctrl+K on X11) in \"beta\"",
         [](TfrmMain&, TSourceEditor* editor) {
             SelectInSource(editor, QStringLiteral("ta\n"));
             editor->setTextCursor(editor->CursorAt(editor->textCursor().selectionStart()));
             return PressBinding(editor, QKeySequence::DeleteEndOfLine);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OpenSmallStudy();
        ASSERT_TRUE(GoToTab(TTabKind::Source));
        const QString loaded = Display().SourceText();
        TSourceEditor* editor = PlaceSourceCaret(*m_main, Display(), 5);
        if (!c.change(*m_main, editor)) {
            std::printf("%s: no such key on this platform\n", c.name);
            continue;
        }
        QApplication::processEvents();
        const QString edited = Display().SourceText();
        ASSERT_NE(edited, loaded);
        ExpectOneStepUndoneAndRedone(loaded, edited);
    }
}

// After an Undo, what changes nothing takes no step and keeps the redo chain: keys that delete nothing
// where they are pressed, a selection dropped onto itself, a paste of an empty clipboard (cleared, or given
// data of no format). Redo then brings back the undone typing.
TEST_F(TUndoTest, WhatChangesNothingTakesNoStepAndKeepsTheRedoChain)
{
    struct Case
    {
        const char* name;
        std::function<void(TfrmMain&, TSourceEditor*)> nothing;
    };
    // The start of the title line and the end of the line "b beta": keys that delete to the start or the
    // end of a line, or nothing, delete nothing there.
    const auto lineStart = [](TSourceEditor* editor) {
        editor->setTextCursor(editor->CursorAt(int(editor->PlainText().indexOf(u'\n')) + 1));
    };
    const auto lineEnd = [](TSourceEditor* editor) {
        editor->setTextCursor(
            editor->CursorAt(int(editor->PlainText().indexOf(QStringLiteral("beta\n"))) + 4));
    };
    const Case cases[] = {
        {"Ctrl+Shift+Backspace at the start of a line",
         [&](TfrmMain&, TSourceEditor* editor) {
             lineStart(editor);
             QTest::keyClick(editor, Qt::Key_Backspace, Qt::ControlModifier | Qt::ShiftModifier);
         }},
        {"Alt+Backspace at the start of a line",
         [&](TfrmMain&, TSourceEditor* editor) {
             lineStart(editor);
             QTest::keyClick(editor, Qt::Key_Backspace, Qt::AltModifier);
         }},
        {"Ctrl+Shift+Delete at the end of a line",
         [&](TfrmMain&, TSourceEditor* editor) {
             lineEnd(editor);
             QTest::keyClick(editor, Qt::Key_Delete, Qt::ControlModifier | Qt::ShiftModifier);
         }},
        {"a selection dropped onto itself",
         [](TfrmMain&, TSourceEditor* editor) {
             SelectInSource(editor, QStringLiteral("gamma"));
             const int from = editor->TextPosition(editor->textCursor().selectionStart());
             QMimeData data;
             data.setText(QStringLiteral("gamma"));
             TSourceEditorTestAccess::DropAt(*editor, from + 2, &data, true);
         }},
        {"Edit/Paste of an empty clipboard",
         [](TfrmMain& main, TSourceEditor*) {
             QGuiApplication::clipboard()->clear();
             main.Action(TCommand::EditPaste1)->trigger();
         }},
        {"Edit/Paste of a clipboard of no format",
         [](TfrmMain& main, TSourceEditor*) {
             // What an X11 clipboard nobody holds gives, on every platform.
             QGuiApplication::clipboard()->setMimeData(new QMimeData);
             main.Action(TCommand::EditPaste1)->trigger();
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OpenSmallStudy();
        ASSERT_TRUE(GoToTab(TTabKind::Source));
        const QString loaded = Display().SourceText();
        MakeSourceEdit(*m_main, Display(), TSourceEdit::Key, 3, QStringLiteral("q"));
        const QString typed = Display().SourceText();
        Trigger(TCommand::EditUndo1);
        ASSERT_EQ(Display().SourceText(), loaded);
        ASSERT_TRUE(Action(TCommand::EditRedo1)->isEnabled());
        TSourceEditor* editor = PlaceSourceCaret(*m_main, Display(), 0);
        c.nothing(*m_main, editor);
        QApplication::processEvents();
        EXPECT_EQ(Display().SourceText(), loaded);
        EXPECT_EQ(Manager().UndoCount(), 0);
        EXPECT_TRUE(Action(TCommand::EditRedo1)->isEnabled()) << "the redo chain kept";
        Trigger(TCommand::EditRedo1);
        EXPECT_EQ(Display().SourceText(), typed);
    }
}
