// SPDX-License-Identifier: MIT
// The filtering tree driven with the keyboard as a user drives it.
#include "freelists/fTools_FTree.h"

#include "core/uFreelists.h"
#include "freelists/DisplayWin_FTestAccess.h"
#include "freelists/ToolsTreeTestAccess.h"
#include "freelists/fTools_F.h"
#include "freelists/tvUtils.h"
#include "freelists/uManager_F.h"

#include "WorkbenchTestSupport.h"

#include "common/DialogScript.h"

#include <QCursor>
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
