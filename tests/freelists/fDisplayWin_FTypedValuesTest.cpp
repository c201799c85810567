// SPDX-License-Identifier: MIT
// What the user typed stays what the user typed: a value left in an open cell editor, and a flag typed
// against a filtering tree.
#include "core/uCommonObjects.h"
#include "core/uFreelists.h"
#include "core/uGlobalVars.h"
#include "core/ui/uCommand.h"
#include "freelists/DisplayWin_FTestAccess.h"
#include "freelists/fTools_F.h"
#include "freelists/fTools_FTree.h"
#include "freelists/tvUtils.h"
#include "freelists/uManager_F.h"
#include "platform/uStringAlignGrid.h"

#include "WorkbenchTestSupport.h"

#include "common/CellEditorKeys.h"
#include "common/DialogScript.h"
#include "common/DisplayWinBaseTestAccess.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>

#include <functional>
#include <vector>

namespace {

// The free-list grids key their rows by the first column.
std::pair<int, int> CellOf(const TStringAlignGrid* grid, const QString& id, const QString& column)
{
    return ::CellOf(grid, 0, id, column);
}

/// Double-clicks the cell of respondent or item id and types text over it, without Enter.
void TypeWithoutEnter(TStringAlignGrid* grid, const QString& id, const QString& column, const QString& text)
{
    ::TypeWithoutEnter(grid, 0, id, column, text);
}

} // namespace

// R3's "Age" typed as 31 in R - Attr.Matrix and the editor left open: whatever the user does next (a command
// by key, menu or tool bar, Save As, a click on a tab, closing the tab), the value is in the grid, the data,
// the Text Data and what is saved.
TEST_F(TFreelistsWorkbenchTest, AValueLeftInAnOpenCellEditorIsKeptWhicheverWayTheEditorIsLeft)
{
    QTemporaryDir folder;
    struct TRoute
    {
        const char* Name;
        std::function<void(TDialogScript&, const QString& saved)> Leave;
        bool Saves = false;
    };
    const std::vector<TRoute> routes = {
        {"F9",
         [](TDialogScript&, const QString&) { QTest::keyClick(QApplication::focusWidget(), Qt::Key_F9); }},
        {"Items/Frequency", [this](TDialogScript&, const QString&) { Trigger(TCommand::ItemsFrequency1); }},
        {"File/Save As",
         [this](TDialogScript& script, const QString& saved) {
             script.SaveFile(saved);
             Trigger(TCommand::FileSaveAs1);
         },
         true},
        {"Ctrl+S",
         [](TDialogScript& script, const QString& saved) {
             script.SaveFile(saved);
             QTest::keyClick(QApplication::focusWidget(), Qt::Key_S, Qt::ControlModifier);
         },
         true},
        {"File/Save All Matrices",
         [this](TDialogScript& script, const QString& saved) {
             ASSERT_TRUE(QDir().mkpath(saved + QStringLiteral(".d")));
             script.Folder(saved + QStringLiteral(".d"));
             Trigger(TCommand::FileSaveAll1);
             ASSERT_TRUE(QFile::copy(saved + QStringLiteral(".d/OLM_FLSource.txt"), saved));
         },
         true},
        {"a click on the Text Data tab",
         [this](TDialogScript&, const QString&) { ClickTab(QStringLiteral("Text Data")); }},
        {"a click on I - Attr.Matrix",
         [this](TDialogScript&, const QString&) { ClickTab(QStringLiteral("I - Attr.Matrix")); }},
        {"closing the tab", [this](TDialogScript&, const QString&) { Display().HideCurrentTab(); }},
    };
    for (const TRoute& route : routes) {
        SCOPED_TRACE(route.Name);
        TDialogScript opening;
        Open(opening, Fixture("exampleA.txt"));
        m_main->activateWindow();
        QApplication::setActiveWindow(m_main.get());
        ClickTab(QStringLiteral("R - Attr.Matrix"));
        TStringAlignGrid* grid = TDisplayWinBaseTestAccess::Grid(Display(), TTabKind::RespAttr);
        TypeWithoutEnter(grid, QStringLiteral("R3"), QStringLiteral("Age"), QStringLiteral("31"));
        TDialogScript script;
        const QString saved = folder.filePath(QString::fromLatin1(route.Name).replace(u'/', u'_') + ".txt");
        route.Leave(script, saved);
        QApplication::processEvents();
        EXPECT_TRUE(script.Done());
        EXPECT_FALSE(grid->EditorMode());
        const auto [col, row] = CellOf(grid, QStringLiteral("R3"), QStringLiteral("Age"));
        EXPECT_EQ(grid->Cell(col, row), QStringLiteral("31")) << "the grid";
        if (route.Saves) {
            QFile file(saved);
            ASSERT_TRUE(file.open(QIODevice::ReadOnly));
            EXPECT_TRUE(QString::fromUtf8(file.readAll()).contains(QStringLiteral("31"))) << "the file";
        }
        ClickTab(QStringLiteral("Text Data"));
        const TSubjects& respondents = Manager().Data().Respondents;
        EXPECT_EQ(respondents.Data().GetCell(respondents.Variables().IndexOf(QStringLiteral("Age")),
                                             respondents.IndexOfID(QStringLiteral("R3"))),
                  QStringLiteral("31"))
            << "the data";
        EXPECT_TRUE(
            TDisplayWinBaseTestAccess::Source(Display())->toPlainText().contains(QStringLiteral("31")))
            << "the Text Data";
    }
}

// Respondents - Filtering with only M of Sex ticked (REPLACE): R2 and R4 enabled. "yes" typed into R1's
// "enabled" cell (or "no" into R4's), then F9: the tree is applied again to the edited table, and the typed
// flag is the user's own decision on that respondent, kept over the tree, as the pile-sort map keeps it in
// its manual list. Later edits and runs keep it; a change of the ticks by the user sets every row anew.
TEST_F(TFreelistsWorkbenchTest, AFlagTypedAgainstTheFilteringTreeIsKeptAsTheUsersDecision)
{
    struct TCase
    {
        const char* Id;
        const char* Typed;
        QStringList Enabled;
    };
    for (const TCase& c : {TCase{"R1", "yes", {"R1", "R2", "R4"}}, TCase{"R4", "no", {"R2"}}}) {
        SCOPED_TRACE(c.Id);
        TDialogScript script;
        Open(script, Fixture("exampleA.txt"));
        TfrmToolsTree* tree = TDisplayWin_FTestAccess::Tools(Display())->RespondentsTree();
        tree->ClickNode(Node(tree, QStringLiteral("Sex"), QStringLiteral("M")));
        const auto respondents = [this]() -> const TSubjects& { return Manager().Data().Respondents; };
        ASSERT_EQ(respondents().GetEnabledIDs(), (QStringList{"R2", "R4"}));
        Trigger(TCommand::ItemsFrequency1);

        ClickTab(QStringLiteral("R - Attr.Matrix"));
        TStringAlignGrid* grid = TDisplayWinBaseTestAccess::Grid(Display(), TTabKind::RespAttr);
        TypeIntoCell(grid, CellOf(grid, QString::fromLatin1(c.Id), QStringLiteral("enabled")).first,
                     CellOf(grid, QString::fromLatin1(c.Id), QStringLiteral("enabled")).second,
                     QString::fromLatin1(c.Typed));
        Trigger(TCommand::ItemsFrequency1);
        EXPECT_EQ(respondents().GetEnabledIDs(), c.Enabled) << "the typed flag stands";
        EXPECT_TRUE(IsNodeChecked(Node(tree, QStringLiteral("Sex"), QStringLiteral("M"))));
        EXPECT_FALSE(IsNodeChecked(Node(tree, QStringLiteral("Sex"), QStringLiteral("F"))));
        EXPECT_EQ(tree->TypedDecisions().Decision(QString::fromLatin1(c.Id)),
                  QString::fromLatin1(c.Typed) == "yes" ? 1 : 0);
        const auto [col, row] = CellOf(grid, QString::fromLatin1(c.Id), QStringLiteral("enabled"));
        EXPECT_EQ(grid->Cell(col, row), QString::fromLatin1(c.Typed)) << "the grid shows it";

        // Another edit of the table keeps the decision.
        ClickTab(QStringLiteral("R - Attr.Matrix"));
        grid = TDisplayWinBaseTestAccess::Grid(Display(), TTabKind::RespAttr);
        TypeIntoCell(grid, CellOf(grid, QStringLiteral("R5"), QStringLiteral("Age")).first,
                     CellOf(grid, QStringLiteral("R5"), QStringLiteral("Age")).second, QStringLiteral("63"));
        Trigger(TCommand::ItemsFrequency1);
        EXPECT_EQ(respondents().GetEnabledIDs(), c.Enabled);

        // The user's new ticks set every row.
        tree->ClickNode(Node(tree, QStringLiteral("Sex"), QStringLiteral("M")));
        tree->ClickNode(Node(tree, QStringLiteral("Sex"), QStringLiteral("M")));
        ASSERT_TRUE(IsNodeChecked(Node(tree, QStringLiteral("Sex"), QStringLiteral("M"))));
        EXPECT_EQ(respondents().GetEnabledIDs(), (QStringList{"R2", "R4"}));
        EXPECT_TRUE(tree->TypedDecisions().IsEmpty());
    }
}

// The filter stands through an edit of the Text Data: the text carries no enabled flags, and its take-over
// is no decision of the user's.
TEST_F(TFreelistsWorkbenchTest, AnEditOfTheTextDataLeavesTheFilteringTreesWorkAsItWas)
{
    TDialogScript script;
    Open(script, Fixture("exampleA.txt"));
    TfrmToolsTree* tree = TDisplayWin_FTestAccess::Tools(Display())->RespondentsTree();
    tree->ClickNode(Node(tree, QStringLiteral("Sex"), QStringLiteral("M")));
    Trigger(TCommand::ItemsFrequency1);
    ClickTab(QStringLiteral("Text Data"));
    QPlainTextEdit* editor = TDisplayWinBaseTestAccess::Source(Display());
    editor->setFocus();
    QTextCursor cursor(editor->document()->findBlockByNumber(1));
    cursor.movePosition(QTextCursor::EndOfBlock);
    editor->setTextCursor(cursor);
    QTest::keyClicks(editor, QStringLiteral(" v3"));
    Trigger(TCommand::ItemsFrequency1);
    EXPECT_TRUE(Manager().Data().Title.contains(QStringLiteral("v3")));
    EXPECT_EQ(Manager().Data().Respondents.GetEnabledIDs(), (QStringList{"R2", "R4"}));
    EXPECT_TRUE(tree->TypedDecisions().IsEmpty());
}

// File/Print of an attribute table of a study that fails its check prints nothing and says why: the data fail
// their check (the log shows the check's words), not that the frequencies are to be run first.
TEST_F(TFreelistsWorkbenchTest, PrintingAnAttributeTableOfAStudyThatFailsItsCheckSaysSo)
{
    if (QPrinterInfo::availablePrinterNames().isEmpty()) {
        GTEST_SKIP() << "no printer: File/Print offers no print dialog (scripts/cups-pdf-queue makes one)";
    }
    TDialogScript script;
    m_main->OpenSource(Fixture("missing_respondent.txt"));
    ASSERT_FALSE(Globals().DataProcessed());
    m_main->Log()->hide();
    QTemporaryDir folder;
    for (const char* tab : {"I - Attr.Matrix", "R - Attr.Matrix"}) {
        SCOPED_TRACE(tab);
        ClickTab(QString::fromLatin1(tab));
        const QString file = folder.filePath(QString::fromLatin1(tab) + QStringLiteral(".pdf"));
        script.Form(QStringLiteral("Print"), [&](QDialog& form) {
            static_cast<QPrintDialog&>(form).printer()->setOutputFileName(file);
            return int(mrOk);
        });
        script.Message(
            QStringLiteral("Nothing to print: the data fail their check. The log shows what to mend."),
            TMsgDlgType::Information);
        const int mark = LogMark();
        Trigger(TCommand::FilePrint1);
        EXPECT_TRUE(script.Done());
        EXPECT_FALSE(QFile::exists(file));
        EXPECT_TRUE(
            LogSince(mark).contains(QStringLiteral("Error:  Respondent ID not found in respondents list: "
                                                   "\"R9\"\r\nPlease add to the line:\r\nR9 NA NA")));
        EXPECT_TRUE(m_main->Log()->isVisible());
        m_main->Log()->hide();
    }
}

// A study written into the Text Data File/New left empty is a study of its own: the trees start afresh from
// it, as for an opened study, and no flag of the study shown before counts as typed.
TEST_F(TFreelistsWorkbenchTest, AStudyWrittenAfterFileNewStartsItsFilteringTreesAfresh)
{
    TDialogScript script;
    Open(script, Fixture("exampleA.txt"));
    const QString text = TDisplayWinBaseTestAccess::Source(Display())->toPlainText();
    TfrmToolsTree* tree = TDisplayWin_FTestAccess::Tools(Display())->RespondentsTree();
    tree->ClickNode(Node(tree, QStringLiteral("Sex"), QStringLiteral("M")));
    ASSERT_EQ(Manager().Data().Respondents.GetEnabledIDs(), (QStringList{"R2", "R4"}));
    Trigger(TCommand::FileNew1);
    ASSERT_TRUE(Manager().IsSourceEmpty());
    QPlainTextEdit* editor = TDisplayWinBaseTestAccess::Source(Display());
    editor->setFocus();
    QApplication::clipboard()->setText(text);
    QTest::keyClick(editor, Qt::Key_V, Qt::ControlModifier);
    Trigger(TCommand::ItemsFrequency1);
    EXPECT_EQ(Manager().Data().Respondents.EnabledCount(), 5);
    EXPECT_TRUE(IsNodeChecked(Node(tree, QStringLiteral("Sex"), QStringLiteral("F"))));
    EXPECT_TRUE(tree->TypedDecisions().IsEmpty());
}

// An edit of one attribute table taken over replaces the study: the filtering tree of the other table then
// sets the flags of the study as it now is, never those of the one replaced (which freed it under the tree:
// the click enabled nothing or crashed). Apple ticked alone (REPLACE) after an edit of R3's Age: apple
// enabled; Sex M ticked alone after kiwi's flag was typed: R2 and R4.
TEST_F(TFreelistsWorkbenchTest, TheOtherTablesTreeFiltersTheStudyAfterAnEditWasTakenOver)
{
    struct TCase
    {
        const char* Edited;
        const char* Id;
        const char* Column;
        const char* Value;
        const char* Attribute;
        const char* Ticked;
        QStringList Enabled;
    };
    for (const TCase& c : {TCase{"R - Attr.Matrix", "R3", "Age", "31", "ID", "apple", {"apple"}},
                           TCase{"I - Attr.Matrix", "kiwi", "enabled", "no", "Sex", "M", {"R2", "R4"}}}) {
        SCOPED_TRACE(c.Edited);
        TDialogScript script;
        Open(script, Fixture("exampleA.txt"));
        const bool respondentsEdited = QLatin1String(c.Edited) == QLatin1String("R - Attr.Matrix");
        ClickTab(QString::fromLatin1(c.Edited));
        TStringAlignGrid* grid = TDisplayWinBaseTestAccess::Grid(
            Display(), respondentsEdited ? TTabKind::RespAttr : TTabKind::ItemAttr);
        const auto [col, row] = CellOf(grid, QString::fromLatin1(c.Id), QString::fromLatin1(c.Column));
        TypeIntoCell(grid, col, row, QString::fromLatin1(c.Value));
        ClickTab(QStringLiteral("Text Data"));
        ASSERT_FALSE(Globals().DataChanged());
        TfrmTools* tools = TDisplayWin_FTestAccess::Tools(Display());
        TfrmToolsTree* tree = respondentsEdited ? tools->ItemsTree() : tools->RespondentsTree();
        tree->ClickNode(Node(tree, QString::fromLatin1(c.Attribute), QString::fromLatin1(c.Ticked)));
        // The run takes the study over again (a new object): the table is looked up anew each time.
        const auto filtered = [&]() -> const TSubjects& {
            return respondentsEdited ? Manager().Data().Items : Manager().Data().Respondents;
        };
        EXPECT_EQ(filtered().GetEnabledIDs(), c.Enabled);
        Trigger(TCommand::ItemsFrequency1);
        EXPECT_EQ(filtered().GetEnabledIDs(), c.Enabled) << "the run keeps the filter";
    }
}

// The logic is part of the filter: Sex F ticked alone (REPLACE), then OR and Age 34 ticked: R1, R3, R5; a
// click on AND sets the rows at once to F and 34: R1 alone, with the reports marked out of date. Before, the
// rows kept OR's verdict under a tree that said AND, "Done." stayed, and the next edit taken over changed
// them without a word.
TEST_F(TFreelistsWorkbenchTest, AChangeOfTheFilteringTreesLogicSetsTheRowsAtOnce)
{
    TDialogScript script;
    Open(script, Fixture("exampleA.txt"));
    TfrmToolsTree* tree = TDisplayWin_FTestAccess::Tools(Display())->RespondentsTree();
    const auto enabled = [this] { return Manager().Data().Respondents.GetEnabledIDs(); };
    tree->ClickNode(Node(tree, QStringLiteral("Sex"), QStringLiteral("F")));
    TToolsTreeTestAccess::OrButton(*tree)->click();
    tree->ClickNode(Node(tree, QStringLiteral("Age"), QStringLiteral("34")));
    ASSERT_EQ(enabled(), (QStringList{"R1", "R3", "R5"}));
    Trigger(TCommand::ItemsFrequency1);
    ASSERT_EQ(m_main->StatusText().trimmed(), QStringLiteral("Done."));

    TToolsTreeTestAccess::AndButton(*tree)->click();
    EXPECT_EQ(enabled(), QStringList{"R1"});
    EXPECT_TRUE(Display().NeedUpdateBlinking());
    EXPECT_NE(m_main->StatusText().trimmed(), QStringLiteral("Done."));
    Trigger(TCommand::ItemsFrequency1);
    EXPECT_EQ(enabled(), QStringList{"R1"});
}

// The logic is not the ticks: Sex M ticked alone (REPLACE) enables R2 and R4; R1 typed "yes" (or R4 "no")
// and F9 make the user's decision, and a click on OR or AND, which gives M's rows the same verdict, leaves it
// standing through the next run. Before, the logic's click set every row from the ticks alone and R1 was out
// again (R4 back in). A flag typed and left pending (no tab left, no run) is as much the user's decision:
// before, the click wrote the tree's verdict over the typed cell and the take-over found nothing typed.
TEST_F(TFreelistsWorkbenchTest, AChangeOfTheFilteringTreesLogicKeepsAFlagTheUserTyped)
{
    struct TCase
    {
        const char* Name;
        const char* Id;
        const char* Typed;
        bool Or;
        QStringList Enabled;
        bool Pending = false;
    };
    const TCase cases[] = {
        {"R1 yes, OR", "R1", "yes", true, {"R1", "R2", "R4"}},
        {"R1 yes, AND", "R1", "yes", false, {"R1", "R2", "R4"}},
        {"R4 no, OR", "R4", "no", true, {"R2"}},
        {"R1 yes pending, AND", "R1", "yes", false, {"R1", "R2", "R4"}, true},
        {"R4 no pending, OR", "R4", "no", true, {"R2"}, true},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TDialogScript script;
        Open(script, Fixture("exampleA.txt"));
        TfrmToolsTree* tree = TDisplayWin_FTestAccess::Tools(Display())->RespondentsTree();
        const auto enabled = [this] { return Manager().Data().Respondents.GetEnabledIDs(); };
        // A load keeps the logic chosen before: each case starts from REPLACE.
        TToolsTreeTestAccess::ReplaceButton(*tree)->click();
        tree->ClickNode(Node(tree, QStringLiteral("Sex"), QStringLiteral("M")));
        Trigger(TCommand::ItemsFrequency1);
        ClickTab(QStringLiteral("R - Attr.Matrix"));
        TStringAlignGrid* grid = TDisplayWinBaseTestAccess::Grid(Display(), TTabKind::RespAttr);
        const auto [col, row] = CellOf(grid, QString::fromLatin1(c.Id), QStringLiteral("enabled"));
        TypeIntoCell(grid, col, row, QString::fromLatin1(c.Typed));
        if (!c.Pending) {
            Trigger(TCommand::ItemsFrequency1);
            ASSERT_EQ(enabled(), c.Enabled) << "the typed flag stands";
        }

        (c.Or ? TToolsTreeTestAccess::OrButton(*tree) : TToolsTreeTestAccess::AndButton(*tree))->click();
        EXPECT_EQ(grid->Cell(col, row), QString::fromLatin1(c.Typed)) << "the grid shows what was typed";
        ClickTab(QStringLiteral("Text Data"));
        EXPECT_EQ(enabled(), c.Enabled) << "the logic's click";
        EXPECT_NE(tree->TypedDecisions().Decision(QString::fromLatin1(c.Id)), -1);
        Trigger(TCommand::ItemsFrequency1);
        EXPECT_EQ(enabled(), c.Enabled) << "the run after it";
        EXPECT_TRUE(IsNodeChecked(Node(tree, QStringLiteral("Sex"), QStringLiteral("M"))));
    }
}

// An edit pending when another logic is clicked is taken over first; when it is refused (R5 renamed R9 in
// the Text Data: no such respondent), the log says why, the edit stays pending and the logic and the rows
// stay as they were, so that nothing is set under a logic the tree does not show.
TEST_F(TFreelistsWorkbenchTest, AChangeOfTheFilteringTreesLogicOverARefusedEditKeepsTheLogic)
{
    TDialogScript script;
    Open(script, Fixture("exampleA.txt"));
    TfrmToolsTree* tree = TDisplayWin_FTestAccess::Tools(Display())->RespondentsTree();
    TToolsTreeTestAccess::ReplaceButton(*tree)->click();
    tree->ClickNode(Node(tree, QStringLiteral("Sex"), QStringLiteral("M")));
    Trigger(TCommand::ItemsFrequency1);
    ClickTab(QStringLiteral("Text Data"));
    ASSERT_TRUE(ReplaceInTextData(TDisplayWinBaseTestAccess::Source(Display()),
                                  QStringLiteral("respondent R5"), QStringLiteral("respondent R9")));
    m_main->Log()->hide();

    TToolsTreeTestAccess::AndButton(*tree)->click();
    EXPECT_TRUE(m_main->Log()->isVisible()) << "the log tells why";
    EXPECT_TRUE(Globals().DataChanged()) << "the edit stays pending for the user to mend";
    EXPECT_TRUE(TToolsTreeTestAccess::ReplaceButton(*tree)->isChecked());
    EXPECT_FALSE(TToolsTreeTestAccess::AndButton(*tree)->isChecked());
    EXPECT_EQ(tree->Filter().Logic, TFilterLogic::Replace);
    EXPECT_EQ(Manager().Data().Respondents.GetEnabledIDs(), (QStringList{"R2", "R4"}));
}

// File/Add keeps the enabled flags of the study it adds to: R4's "no", typed and left by Enter (still
// pending) or already taken over, stands after a respondent section is added.
TEST_F(TFreelistsWorkbenchTest, FileAddKeepsTheFlagsOfTheStudyItAddsTo)
{
    for (const bool takenOver : {false, true}) {
        SCOPED_TRACE(takenOver ? "taken over" : "pending");
        TDialogScript script;
        Open(script, Fixture("exampleA.txt"));
        ClickTab(QStringLiteral("R - Attr.Matrix"));
        TStringAlignGrid* grid = TDisplayWinBaseTestAccess::Grid(Display(), TTabKind::RespAttr);
        const auto [col, row] = CellOf(grid, QStringLiteral("R4"), QStringLiteral("enabled"));
        TypeIntoCell(grid, col, row, QStringLiteral("no"));
        if (takenOver) {
            ClickTab(QStringLiteral("Text Data"));
            ASSERT_EQ(Manager().Data().Respondents.GetEnabledIDs(), (QStringList{"R1", "R2", "R3", "R5"}));
        }
        script.OpenFile(Fixture("add_lists.txt"));
        script.Form(QStringLiteral("Freelists Sections"), [](QDialog&) { return int(mrOk); });
        Trigger(TCommand::FileAddFreelists1);
        EXPECT_EQ(Manager().Data().Respondents.GetEnabledIDs(), (QStringList{"R1", "R2", "R3", "R5", "R6"}));
    }
}

// Respondents - Filtering at Sex M alone (REPLACE), R1 typed "yes", F9; then File/Add of a file with R7, of
// sex F: the tree keeps its ticks and filters the rows added, as a map's query filters them in the pile-sort
// workbench. R7 stays out, R1's decision stands. Before, the trees came back with every value ticked over the
// old flags and R7 was enabled: the tree no longer said what was enabled.
TEST_F(TFreelistsWorkbenchTest, FileAddUnderAFilteringTreeKeepsItsTicksAndFiltersTheRowsAdded)
{
    TDialogScript script;
    Open(script, Fixture("exampleA.txt"));
    TfrmToolsTree* tree = TDisplayWin_FTestAccess::Tools(Display())->RespondentsTree();
    tree->ClickNode(Node(tree, QStringLiteral("Sex"), QStringLiteral("M")));
    ClickTab(QStringLiteral("R - Attr.Matrix"));
    TStringAlignGrid* grid = TDisplayWinBaseTestAccess::Grid(Display(), TTabKind::RespAttr);
    const auto [col, row] = CellOf(grid, QStringLiteral("R1"), QStringLiteral("enabled"));
    TypeIntoCell(grid, col, row, QStringLiteral("yes"));
    Trigger(TCommand::ItemsFrequency1);
    ASSERT_EQ(Manager().Data().Respondents.GetEnabledIDs(), (QStringList{"R1", "R2", "R4"}));

    script.OpenFile(Fixture("add_female.txt"));
    script.Form(QStringLiteral("Freelists Sections"), [](QDialog&) { return int(mrOk); });
    Trigger(TCommand::FileAddFreelists1);
    EXPECT_TRUE(script.Done());
    ASSERT_GE(Manager().Data().Respondents.IndexOfID(QStringLiteral("R7")), 0);
    EXPECT_EQ(Manager().Data().Respondents.GetEnabledIDs(), (QStringList{"R1", "R2", "R4"}));
    EXPECT_TRUE(IsNodeChecked(Node(tree, QStringLiteral("Sex"), QStringLiteral("M"))));
    EXPECT_FALSE(IsNodeChecked(Node(tree, QStringLiteral("Sex"), QStringLiteral("F"))));
    EXPECT_EQ(tree->TypedDecisions().Decision(QStringLiteral("R1")), 1);
    Trigger(TCommand::ItemsFrequency1);
    EXPECT_EQ(Manager().Data().Respondents.GetEnabledIDs(), (QStringList{"R1", "R2", "R4"})) << "F9";
    ClickTab(QStringLiteral("R - Attr.Matrix"));
    grid = TDisplayWinBaseTestAccess::Grid(Display(), TTabKind::RespAttr);
    const auto [col7, row7] = CellOf(grid, QStringLiteral("R7"), QStringLiteral("enabled"));
    EXPECT_EQ(grid->Cell(col7, row7), QStringLiteral("no")) << "the grid says what is enabled";
}

// A study that fails its check (R9 has lists but no row): R1's Region typed over and typed back as it was
// loaded. Leaving the tab takes nothing over and checks nothing: the Text Data becomes the current tab and
// no edit is pending. Before, the unchanged table was checked as an edit and refused, and every later change
// of tab and F9 tried it again.
TEST_F(TFreelistsWorkbenchTest, ATableAsItWasLoadedHasNothingToTakeOver)
{
    TDialogScript script;
    m_main->OpenSource(Fixture("missing_respondent.txt"));
    m_main->Log()->hide();
    ClickTab(QStringLiteral("R - Attr.Matrix"));
    TStringAlignGrid* grid = TDisplayWinBaseTestAccess::Grid(Display(), TTabKind::RespAttr);
    const auto [col, row] = CellOf(grid, QStringLiteral("R1"), QStringLiteral("Region"));
    ASSERT_GE(row, 0);
    TypeIntoCell(grid, col, row, QStringLiteral("west"));
    TypeIntoCell(grid, col, row, QStringLiteral("north"));
    ASSERT_TRUE(Globals().DataChanged());
    const int mark = LogMark();
    ClickTab(QStringLiteral("Text Data"));
    EXPECT_FALSE(Globals().DataChanged()) << "nothing was pending";
    EXPECT_EQ(Display().CurrentTabKind(), TTabKind::Source);
    EXPECT_FALSE(LogSince(mark).contains(QStringLiteral("Checking integrity of data")))
        << LogSince(mark).join(u'|').toStdString();
    EXPECT_TRUE(script.Done());
}
