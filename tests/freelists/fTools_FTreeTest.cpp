// SPDX-License-Identifier: MIT
// The filtering tree driven with the keyboard as a user drives it.
#include "freelists/fTools_FTree.h"

#include "core/uCommonObjects.h"
#include "core/uFreelists.h"
#include "core/uGlobalVars.h"
#include "core/ui/uCommand.h"
#include "freelists/DisplayWin_FTestAccess.h"
#include "freelists/ToolsTreeTestAccess.h"
#include "freelists/fTools_F.h"
#include "freelists/tvUtils.h"
#include "freelists/uManager_F.h"

#include "WorkbenchTestSupport.h"

#include "common/CellEditorKeys.h"
#include "common/DialogScript.h"

#include <QCoreApplication>
#include <QCursor>
#include <QLineEdit>
#include <QTest>
#include <QTreeWidget>

TEST_F(TFreelistsWorkbenchTest, ReleasingAnArrowKeyOverANodeActsLikeAClickOnTheNodeItSelected)
{
    TDialogScript script;
    Open(script, Fixture("exampleA.txt"));
    ASSERT_EQ(Display().CurrentTabKind(), TTabKind::ItemFreq);
    TfrmToolsTree* tree = TDisplayWin_FTestAccess::Tools(Display())->ItemsTree();
    QTreeWidget* view = TToolsTreeTestAccess::Tree(*tree);
    QTreeWidgetItem* apple = Node(tree, QStringLiteral("ID"), QStringLiteral("apple"));
    QTreeWidgetItem* banana = Node(tree, QStringLiteral("ID"), QStringLiteral("banana"));
    ASSERT_TRUE(apple && banana);
    ASSERT_TRUE(IsNodeChecked(apple) && IsNodeChecked(banana));

    {
        SCOPED_TRACE("the pointer away from every node: the key only moves the selection");
        view->setCurrentItem(apple);
        QCursor::setPos(view->viewport()->mapToGlobal(QPoint(-40, -40)));
        QTest::keyClick(view, Qt::Key_Down);
        EXPECT_EQ(view->currentItem(), banana);
        EXPECT_TRUE(IsNodeChecked(apple) && IsNodeChecked(banana));
        EXPECT_FALSE(Globals().DataChanged());
    }
    {
        SCOPED_TRACE("the pointer on a node: the node the key selected is clicked");
        view->setCurrentItem(apple);
        QCursor::setPos(view->viewport()->mapToGlobal(view->visualItemRect(apple).center()));
        QTest::keyClick(view, Qt::Key_Down);
        ASSERT_EQ(view->currentItem(), banana);
        // REPLACE, the starting logic: the clicked value is the only one ticked.
        EXPECT_TRUE(IsNodeChecked(banana));
        EXPECT_FALSE(IsNodeChecked(apple));
        EXPECT_EQ(Manager().Data().Items.EnabledCount(), 1);
        EXPECT_TRUE(Globals().DataChanged());
        EXPECT_TRUE(Display().NeedUpdateBlinking());
    }
    {
        SCOPED_TRACE("a key other than Up or Down does nothing");
        QTest::keyClick(view, Qt::Key_Right);
        EXPECT_TRUE(IsNodeChecked(banana));
        EXPECT_FALSE(IsNodeChecked(apple));
    }
}

namespace {

/// Types text over the cell of the respondent id in the column headed column of R - Attr.Matrix, through the
/// grid's cell editor.
void EditRespondentCell(TStringAlignGrid* grid, const QString& id, const QString& column, const QString& text)
{
    int col = -1;
    int row = -1;
    for (int c = 0; c < grid->ColCount(); ++c) {
        col = grid->Cell(c, 0) == column ? c : col;
    }
    for (int r = 1; r < grid->RowCount(); ++r) {
        row = grid->Cell(0, r) == id ? r : row;
    }
    ASSERT_GE(col, 0);
    ASSERT_GE(row, 0);
    TypeIntoCell(grid, col, row, text);
}

} // namespace

// Respondents - Filtering with only M of Sex ticked (REPLACE); R2's Sex changed from M to F in R -
// Attr.Matrix and F9: the filter is applied again to the edited table, so the tree's ticks say what is
// enabled and the reports come from the enabled respondents. With every node ticked an edit of the flags
// stands.
TEST_F(TFreelistsWorkbenchTest, AnEditTakenOverIsFilteredAgainSoTheTreeSaysWhatIsEnabled)
{
    TDialogScript script;
    Open(script, Fixture("exampleA.txt"));
    TfrmToolsTree* tree = TDisplayWin_FTestAccess::Tools(Display())->RespondentsTree();
    tree->ClickNode(Node(tree, QStringLiteral("Sex"), QStringLiteral("M")));
    // The study is replaced at each take-over: read it afresh.
    const auto respondents = [this]() -> const TSubjects& { return Manager().Data().Respondents; };
    ASSERT_EQ(respondents().EnabledCount(), 2);
    EXPECT_TRUE(m_main->StatusText().trimmed().isEmpty()) << "\"Done.\" of the last run no longer stands";
    m_main->Action(TCommand::ItemsFrequency1)->trigger();
    EXPECT_EQ(m_main->StatusText(), QStringLiteral(" Done."));

    ClickTab(QStringLiteral("R - Attr.Matrix"));
    EditRespondentCell(TDisplayWinBaseTestAccess::Grid(Display(), TTabKind::RespAttr), QStringLiteral("R2"),
                       QStringLiteral("Sex"), QStringLiteral("F"));
    m_main->Action(TCommand::ItemsFrequency1)->trigger();
    EXPECT_TRUE(Globals().DataProcessed());
    EXPECT_TRUE(IsNodeChecked(Node(tree, QStringLiteral("Sex"), QStringLiteral("M"))));
    EXPECT_FALSE(IsNodeChecked(Node(tree, QStringLiteral("Sex"), QStringLiteral("F"))));
    EXPECT_EQ(respondents().EnabledCount(), 1);
    EXPECT_FALSE(respondents().IsEnabled(respondents().IndexOfID(QStringLiteral("R2"))));
    EXPECT_TRUE(respondents().IsEnabled(respondents().IndexOfID(QStringLiteral("R4"))));
    // Hand-worked over R4 alone (grape, banana): frequency 100 M / N, average rank, salience (L - d + 1) / L;
    // the tie in frequency in the report's own order.
    const std::vector<QStringList> report =
        Rows(TDisplayWinBaseTestAccess::Grid(Display(), TTabKind::ItemFreq), 1, 2);
    EXPECT_EQ(report, (std::vector<QStringList>{{"banana", "100.0", " 2.00", " 0.500"},
                                                {"grape", "100.0", " 1.00", " 1.000"}}));
    const TStringAlignGrid* grid = TDisplayWinBaseTestAccess::Grid(Display(), TTabKind::RespAttr);
    EXPECT_EQ(grid->Cell(grid->ColCount() - 1, 2), QStringLiteral("no")) << "R2's row shows the flag";

    // Every node ticked again: an edit of the enabled column stands as the user made it.
    tree->CheckAll();
    m_main->Action(TCommand::ItemsFrequency1)->trigger();
    ClickTab(QStringLiteral("R - Attr.Matrix"));
    EditRespondentCell(TDisplayWinBaseTestAccess::Grid(Display(), TTabKind::RespAttr), QStringLiteral("R5"),
                       QStringLiteral("enabled"), QStringLiteral("no"));
    m_main->Action(TCommand::ItemsFrequency1)->trigger();
    EXPECT_EQ(respondents().EnabledCount(), 4);
    EXPECT_FALSE(respondents().IsEnabled(respondents().IndexOfID(QStringLiteral("R5"))));
}
