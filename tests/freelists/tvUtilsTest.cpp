// SPDX-License-Identifier: MIT
#include "freelists/tvUtils.h"

#include <QStyle>
#include <QStyleOptionButton>
#include <QTest>
#include <QTreeWidget>
#include <QTreeWidgetItem>

#include <gtest/gtest.h>

#include <memory>

namespace {

/// Sex (female, male) and Region (north, south, North), every node unchecked.
class TvUtilsTest : public ::testing::Test
{
protected:
    // Every node starts unchecked, so each test begins from StateUnchecked; Region's children are
    // added in the order north, south, North, which the tests rely on when they name child(0) and
    // child(2).
    void SetUp() override
    {
        m_sex = AddTop("Sex", {"female", "male"});
        m_region = AddTop("Region", {"north", "south", "North"});
        SetAllNodesChecked(&m_tree, false);
    }
    QTreeWidgetItem* AddTop(const QString& text, const QStringList& children)
    {
        // Passing m_tree as the parent puts the item in the tree, and the tree deletes its items
        // with itself, so the pointers kept in m_sex and m_region stay valid for the whole test.
        auto* top = new QTreeWidgetItem(&m_tree, QStringList{text});
        for (const QString& child : children) {
            new QTreeWidgetItem(top, QStringList{child});
        }
        return top;
    }

    // Declared before the two pointers it owns the items behind; m_sex and m_region never delete
    // anything.
    QTreeWidget m_tree;
    QTreeWidgetItem* m_sex = nullptr;
    QTreeWidgetItem* m_region = nullptr;
};

TEST_F(TvUtilsTest, FindsNodesByExactText)
{
    // The match is exact and case-sensitive, and only top-level nodes are searched, so "region"
    // and the value "male" both give nullptr.
    EXPECT_EQ(FindTopLevelNode(&m_tree, "Region"), m_region);
    EXPECT_EQ(FindTopLevelNode(&m_tree, "region"), nullptr);
    EXPECT_EQ(FindTopLevelNode(&m_tree, "male"), nullptr) << "values are not top-level nodes";
    // Region holds both north and North: each text finds its own child, and "NORTH" finds neither.
    EXPECT_EQ(FindChildNode(m_region, "North"), m_region->child(2));
    EXPECT_EQ(FindChildNode(m_region, "north"), m_region->child(0));
    EXPECT_EQ(FindChildNode(m_region, "NORTH"), nullptr);
    EXPECT_EQ(FindChildNode(m_region, ""), nullptr);
    EXPECT_EQ(FindChildNode(nullptr, "north"), nullptr);
    EXPECT_EQ(FindChildNode(m_sex, "north"), nullptr);
}

TEST_F(TvUtilsTest, TellsLevelsAndChildren)
{
    EXPECT_FALSE(TreeIsEmpty(&m_tree));
    EXPECT_EQ(TopLevelCount(&m_tree), 2);
    EXPECT_TRUE(TreeHasChildLevel(&m_tree));
    EXPECT_TRUE(IsTopLevelNode(m_sex));
    EXPECT_FALSE(IsTopLevelNode(m_sex->child(0)));
    EXPECT_FALSE(IsTopLevelNode(nullptr));

    // The list starts with a stale entry to show that GetChildTexts clears it before it fills it.
    QStringList texts{"stale"};
    EXPECT_TRUE(GetChildTexts(m_region, texts));
    EXPECT_EQ(texts, (QStringList{"north", "south", "North"}));
    // A leaf has no children, so the call returns false, and the list is still left empty.
    EXPECT_FALSE(GetChildTexts(m_region->child(0), texts));
    EXPECT_TRUE(texts.isEmpty()) << "the list is emptied even when nothing is added";
    texts = {"stale"};
    EXPECT_FALSE(GetChildTexts(nullptr, texts));
    EXPECT_TRUE(texts.isEmpty());
}

TEST(TvUtils, EmptyAndFlatTrees)
{
    QTreeWidget tree;
    // With no node to contradict either claim, an empty tree counts as both all checked and none
    // checked.
    EXPECT_TRUE(TreeIsEmpty(&tree));
    EXPECT_EQ(TopLevelCount(&tree), 0);
    EXPECT_FALSE(TreeHasChildLevel(&tree));
    EXPECT_TRUE(AllNodesChecked(&tree));
    EXPECT_TRUE(NoNodeChecked(&tree));
    EXPECT_EQ(FindTopLevelNode(&tree, "Sex"), nullptr);

    new QTreeWidgetItem(&tree, QStringList{"Fruit"});
    new QTreeWidgetItem(&tree, QStringList{"Tree"});
    EXPECT_FALSE(TreeIsEmpty(&tree));
    EXPECT_EQ(TopLevelCount(&tree), 2);
    EXPECT_FALSE(TreeHasChildLevel(&tree)) << "top-level nodes only";
}

TEST_F(TvUtilsTest, CheckMarksFollowTheStateIndexes)
{
    QTreeWidgetItem* male = m_sex->child(1);
    // A toggle moves the index from unchecked to 2, and a second toggle gives 1; the drawn check
    // state follows each move.
    EXPECT_EQ(NodeStateIndex(male), StateUnchecked);
    EXPECT_FALSE(IsNodeChecked(male));
    ToggleNodeChecked(male);
    EXPECT_EQ(NodeStateIndex(male), 2);
    EXPECT_TRUE(IsNodeChecked(male));
    EXPECT_EQ(male->checkState(0), Qt::Checked) << "the checked box is the picture shown";
    ToggleNodeChecked(male);
    EXPECT_EQ(NodeStateIndex(male), 1);
    EXPECT_EQ(male->checkState(0), Qt::Unchecked);

    // Nothing happens, nothing breaks, for no node.
    SetNodeChecked(nullptr, true);
    ToggleNodeChecked(nullptr);
    EXPECT_FALSE(IsNodeChecked(nullptr));
    EXPECT_FALSE(AllSiblingsChecked(nullptr));
}

TEST_F(TvUtilsTest, WholeTreeQueriesCountOnlyTheirOwnIndex)
{
    EXPECT_TRUE(NoNodeChecked(&m_tree));
    EXPECT_FALSE(AllNodesChecked(&m_tree));

    SetNodeChecked(m_region->child(1), true);
    EXPECT_FALSE(NoNodeChecked(&m_tree));
    EXPECT_FALSE(AllNodesChecked(&m_tree));

    SetAllNodesChecked(&m_tree, true);
    EXPECT_TRUE(AllNodesChecked(&m_tree));
    EXPECT_FALSE(NoNodeChecked(&m_tree));

    // A node with an index that is neither picture is neither checked nor unchecked: it keeps a
    // fully checked tree fully checked and an unchecked tree free of checks.
    SetNodeStateIndex(m_sex, 0);
    EXPECT_TRUE(AllNodesChecked(&m_tree));
    EXPECT_FALSE(m_sex->data(0, Qt::CheckStateRole).isValid()) << "no box drawn for another index";
    SetAllNodesChecked(&m_tree, false);
    // Index 3 is neither picture either, so the other nodes, all unchecked, decide both whole-tree
    // answers.
    SetNodeStateIndex(m_sex, 3);
    EXPECT_TRUE(NoNodeChecked(&m_tree));
    EXPECT_FALSE(AllNodesChecked(&m_tree));
    EXPECT_EQ(NodeStateIndex(m_sex), 3);
}

TEST_F(TvUtilsTest, AllSiblingsCheckedLooksAtEveryChildOfTheParent)
{
    QTreeWidgetItem* north = m_region->child(0);
    SetNodeChecked(north, true);
    SetNodeChecked(m_region->child(1), true);
    EXPECT_FALSE(AllSiblingsChecked(north)) << "North is still unchecked";
    SetNodeChecked(m_region->child(2), true);
    EXPECT_TRUE(AllSiblingsChecked(north));
    EXPECT_TRUE(AllSiblingsChecked(m_region->child(2)));
    EXPECT_FALSE(AllSiblingsChecked(m_region)) << "a top-level node has no parent";
    EXPECT_FALSE(AllSiblingsChecked(m_sex->child(0)));
}

TEST_F(TvUtilsTest, AClickOnTheBoxLeavesTheMarkToTheOwner)
{
    // The view must not toggle the box on its own, or the owner's propagation would run on a state
    // that has already changed.
    m_tree.resize(300, 200);
    m_tree.show();
    // The tree must be on screen before visualItemRect and the click map to real pixels.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&m_tree));
    const QRect rect = m_tree.visualItemRect(m_sex);
    QStyleOptionButton box;
    box.rect = rect;
    // The style gives the checkbox indicator's rectangle inside the row, so the click lands on the
    // box and not on the text.
    const QRect indicator = m_tree.style()->subElementRect(QStyle::SE_CheckBoxIndicator, &box, &m_tree);
    QTest::mouseClick(m_tree.viewport(), Qt::LeftButton, {},
                      QPoint(indicator.center().x() + 3, rect.center().y()));
    // Both the state index and the drawn box stay unchecked, because the click itself changes
    // neither.
    EXPECT_EQ(NodeStateIndex(m_sex), StateUnchecked);
    EXPECT_EQ(m_sex->checkState(0), Qt::Unchecked);
}

} // namespace
