// SPDX-License-Identifier: MIT
// Graph model: node defaults, label rule, deep copies, selection, half-open rectangles, scaling, finders,
// colour texts.
#include "network/DGraphs.h"

#include "common/TestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>

namespace {

// Builds a default node whose label is "label " followed by the ID, then sets its enabled and
// selected flags, so tests can tell a node's label from its ID.
std::shared_ptr<TCustomGraphNode> MakeNode(const QString& id, QPoint position, bool enabled = true,
                                           bool selected = false)
{
    auto node = TCustomGraphNode::CreateDefault(QStringLiteral("label ") + id, id, position);
    node->SetEnabled(enabled);
    node->SetSelected(selected);
    return node;
}

// The selected flag of every node, in model order, so a whole selection can be compared at once.
std::vector<bool> Selection(const IGraphModel& model)
{
    std::vector<bool> selected;
    for (int index = 0; index < model.Count(); ++index) {
        selected.push_back(model.GetNode(index)->GetSelected());
    }
    return selected;
}

} // namespace

TEST(TNodeFont, PixelHeightIsPointSizeAtNinetySixDotsPerInch)
{
    TNodeFont font;
    EXPECT_EQ(font.PixelHeight(), 15); // 11 × 96 / 72 = 14.67
    font.Size = 9;
    EXPECT_EQ(font.PixelHeight(), 12);
    font.Size = 3; // 4.0 exactly
    EXPECT_EQ(font.PixelHeight(), 4);
    font.Size = -11; // a height stored with its sign counts by magnitude
    EXPECT_EQ(font.PixelHeight(), 15);
    font.Size = 12;
    // With 120 dots per inch passed in, the height is 12 × 120 / 72 = 20.
    EXPECT_EQ(font.PixelHeight(120), 20);
}

TEST(TCustomGraphNode, DefaultsAndLabelRule)
{
    auto node =
        TCustomGraphNode::CreateDefault(QStringLiteral("Apple"), QStringLiteral("a1"), QPoint(100, 50));
    EXPECT_EQ(node->GetLabel(), QStringLiteral("Apple"));
    EXPECT_EQ(node->GetID(), QStringLiteral("a1"));
    EXPECT_EQ(node->GetShape(), Circle);
    // 0x00DE7B00 is DefaultNodeColor, which paints as RGB (0, 123, 222) because the low byte holds
    // red.
    EXPECT_EQ(node->GetColor(), 0x00DE7B00u);
    EXPECT_EQ(node->GetSize(), 11);
    EXPECT_EQ(node->GetCluster(), -1);
    EXPECT_TRUE(node->GetEnabled());
    EXPECT_FALSE(node->GetSelected());
    EXPECT_FALSE(node->GetLabelMoved());
    EXPECT_EQ(node->GetFont().Name, QStringLiteral("Arial"));
    EXPECT_EQ(node->GetFont().Size, 11);
    EXPECT_EQ(node->GetFont().Color, 0u);
    // (X + 11 div 2 + 5, Y − 15 div 2 − 3)
    EXPECT_EQ(node->GetLabelPos(), QPoint(110, 40));
}

TEST(TCustomGraphNode, CreationRaisesSizeToEightButSetSizeStoresAnyValue)
{
    // The arguments are label, ID, position, selected flag, font (none gives the default), shape,
    // colour, size and cluster.
    TCustomGraphNode node(QStringLiteral("x"), QStringLiteral("x"), QPoint(0, 0), false, std::nullopt, 0, 0,
                          5, -1);
    // The constructor raises a size of 5 to 8. SetSize stores 5 as given and moves the label to
    // suit it: x 0 + 5 / 2 + 5 = 7, and y 0 − 15 / 2 − 3 = −10 with the default 15-pixel font.
    EXPECT_EQ(node.GetSize(), 8);
    node.SetSize(5);
    EXPECT_EQ(node.GetSize(), 5);
    EXPECT_EQ(node.GetLabelPos(), QPoint(7, -10));
}

TEST(TCustomGraphNode, SettersOtherThanSizeLeaveTheLabelWhereItIs)
{
    auto node = TCustomGraphNode::CreateDefault(QStringLiteral("x"), QStringLiteral("x"), QPoint(0, 0));
    const QPoint before = node->GetLabelPos();
    node->SetPosition(QPoint(50, 50));
    node->SetLabel(QStringLiteral("a much longer label"));
    node->GetFont().Size = 30;
    // Moving the node, changing its label or changing its font leaves the stored label position
    // alone; UpdateLabelPos or SetSize recompute it.
    EXPECT_EQ(node->GetLabelPos(), before);
    node->UpdateLabelPos();
    // Size 11 and a 30-point font, 40 pixels high: x 50 + 5 + 5 = 60, y 50 − 20 − 3 = 27.
    EXPECT_EQ(node->GetLabelPos(), QPoint(60, 50 - 40 / 2 - 3));
}

TEST(TCustomGraphNode, DraggedLabelStaysWhenTheSizeChanges)
{
    auto node = TCustomGraphNode::CreateDefault(QStringLiteral("x"), QStringLiteral("x"), QPoint(10, 10));
    node->SetLabelPos(QPoint(70, 80));
    node->SetLabelMoved(true);
    node->SetSize(40);
    // A label marked as moved keeps its place when the size changes.
    EXPECT_EQ(node->GetLabelPos(), QPoint(70, 80));
    node->SetLabelMoved(false);
    node->SetSize(40);
    // Once the mark is cleared, SetSize recomputes the label: x 10 + 20 + 5 = 35, y 10 − 7 − 3 =
    // 0.
    EXPECT_EQ(node->GetLabelPos(), QPoint(35, 0));
}

TEST(TCustomGraphNode, AssignRecomputesTheLabelUnlessItWasDragged)
{
    TNodeFont bold;
    bold.Bold = true;
    bold.Size = 20; // 27 pixels high
    TCustomGraphNode source(QStringLiteral("Pear"), QStringLiteral("p"), QPoint(40, 60), true, bold, Diamond,
                            0x000000FF, 20, 3);
    source.SetEnabled(false);
    source.SetLabelPos(QPoint(1, 2)); // stale, LabelMoved false

    auto copy = TCustomGraphNode::CreateDefault(QString(), QString(), QPoint(0, 0));
    // Assign copies every property, including the enabled flag. The source's label is not marked
    // as moved, so Assign recomputes the label position instead of copying the stale (1, 2).
    EXPECT_TRUE(copy->Assign(source));
    EXPECT_EQ(copy->GetLabel(), QStringLiteral("Pear"));
    EXPECT_EQ(copy->GetID(), QStringLiteral("p"));
    EXPECT_EQ(copy->GetPosition(), QPoint(40, 60));
    EXPECT_TRUE(copy->GetSelected());
    EXPECT_EQ(copy->GetFont(), bold);
    EXPECT_EQ(copy->GetShape(), Diamond);
    EXPECT_EQ(copy->GetColor(), 0x000000FFu);
    EXPECT_EQ(copy->GetSize(), 20);
    EXPECT_EQ(copy->GetCluster(), 3);
    EXPECT_FALSE(copy->GetEnabled());
    EXPECT_EQ(copy->GetLabelPos(), QPoint(40 + 10 + 5, 60 - 13 - 3));

    source.SetLabelMoved(true);
    EXPECT_TRUE(copy->Assign(source));
    EXPECT_TRUE(copy->GetLabelMoved());
    // With the source's label marked as moved, both the mark and the stored position (1, 2) are
    // copied.
    EXPECT_EQ(copy->GetLabelPos(), QPoint(1, 2));

    // The copy has its own font.
    copy->GetFont().Name = QStringLiteral("Courier New");
    EXPECT_EQ(source.GetFont().Name, QStringLiteral("Arial"));
}

TEST(TCustomGraphModel, AddNodeOnceAndRemoveOnlyWhatIsThere)
{
    TCustomGraphModel model;
    auto a = MakeNode(QStringLiteral("a"), QPoint(0, 0));
    auto b = MakeNode(QStringLiteral("b"), QPoint(0, 0));
    // AddNode ignores a node the model already holds, and RemoveNode matches by identity, so a
    // separate node with equal values removes nothing.
    model.AddNode(a);
    model.AddNode(b);
    model.AddNode(a);
    EXPECT_EQ(model.Count(), 2);
    model.RemoveNode(MakeNode(QStringLiteral("a"), QPoint(0, 0))); // equal, but not that node
    EXPECT_EQ(model.Count(), 2);
    model.RemoveNode(a);
    ASSERT_EQ(model.Count(), 1);
    EXPECT_EQ(model.GetNode(0), b);
    model.AddNode(a);
    EXPECT_EQ(model.GetNode(1), a);
    // GetNode returns nullptr for any index outside 0 to Count() − 1.
    EXPECT_EQ(model.GetNode(2), nullptr);
    EXPECT_EQ(model.GetNode(-1), nullptr);
    model.Clear();
    EXPECT_EQ(model.Count(), 0);
    EXPECT_EQ(a.use_count(), 1); // the model gave its reference back
}

TEST(TCustomGraphModel, AssignIsADeepCopyThatSharesNoNode)
{
    // Given a source with two styled nodes, clusters and disabled nodes shown
    TCustomGraphModel source;
    auto a = MakeNode(QStringLiteral("a"), QPoint(10, 20));
    a->SetColor(0x0000FF);
    a->SetCluster(0);
    auto b = MakeNode(QStringLiteral("b"), QPoint(30, 40), false, true);
    b->SetLabelPos(QPoint(99, 99));
    b->SetLabelMoved(true);
    source.AddNode(a);
    source.AddNode(b);
    source.SetClusterCount(1);
    source.SetShowDisabled(true);

    // When it is copied into a model that already holds a node
    TCustomGraphModel copy;
    copy.AddNode(MakeNode(QStringLiteral("old"), QPoint(0, 0)));
    // Assign drops what the target held, so the "old" node is gone, and builds new nodes from the
    // source. The show-disabled flag is the one setting it does not copy.
    EXPECT_TRUE(copy.Assign(source));

    // Then the copy equals it, but for the show-disabled flag
    ASSERT_EQ(copy.Count(), 2);
    EXPECT_EQ(copy.GetClusterCount(), 1);
    EXPECT_FALSE(copy.GetShowDisabled());
    EXPECT_EQ(copy.GetNode(0)->GetID(), QStringLiteral("a"));
    EXPECT_EQ(copy.GetNode(0)->GetColor(), 0x0000FFu);
    EXPECT_EQ(copy.GetNode(0)->GetCluster(), 0);
    EXPECT_EQ(copy.GetNode(1)->GetLabelPos(), QPoint(99, 99));
    EXPECT_FALSE(copy.GetNode(1)->GetEnabled());
    EXPECT_TRUE(copy.GetNode(1)->GetSelected());

    // and later changes of the source leave the copy alone
    a->SetPosition(QPoint(500, 500));
    a->GetFont().Size = 30;
    b->SetEnabled(true);
    source.ScaleBy(2.0L);
    source.ResetClusters();
    EXPECT_NE(copy.GetNode(0), a);
    EXPECT_EQ(copy.GetNode(0)->GetPosition(), QPoint(10, 20));
    EXPECT_EQ(copy.GetNode(0)->GetFont().Size, 11);
    EXPECT_FALSE(copy.GetNode(1)->GetEnabled());
    EXPECT_EQ(copy.GetClusterCount(), 1);

    // and the other way round
    copy.GetNode(1)->SetLabel(QStringLiteral("changed"));
    EXPECT_EQ(b->GetLabel(), QStringLiteral("label b"));
}

// Snapshots of a map share with the one taken before: all of it when nothing changed, else the nodes that
// did not; every snapshot still reads as a deep copy of the map when it was taken.
TEST(TCustomGraphModel, FrozenCopiesShareWhatDidNotChange)
{
    TCustomGraphModel live;
    auto a = MakeNode(QStringLiteral("a"), QPoint(10, 20));
    auto b = MakeNode(QStringLiteral("b"), QPoint(30, 40), false, true);
    b->SetLabelPos(QPoint(99, 99));
    b->SetLabelMoved(true);
    auto c = MakeNode(QStringLiteral("c"), QPoint(50, 60));
    for (const auto& node : {a, b, c}) {
        live.AddNode(node);
    }
    live.SetClusterCount(1);

    // With no earlier snapshot, FrozenCopy builds every node anew. With an earlier one, it returns
    // that same snapshot when nothing changed; otherwise it reuses each unchanged node and copies
    // only the rest.
    const auto first = TCustomGraphModel::FrozenCopy(live, nullptr);
    ASSERT_EQ(first->Count(), 3);
    EXPECT_NE(first->GetNode(0), a) << "no node is shared with the live map";
    EXPECT_EQ(first->GetNode(1)->GetLabelPos(), QPoint(99, 99));
    EXPECT_EQ(TCustomGraphModel::FrozenCopy(live, first), first) << "nothing changed: the same snapshot";

    // Each property a copy takes over makes a node differ; only that node is copied anew.
    const std::vector<std::function<void()>> changes = {
        [&] { b->SetPosition(QPoint(31, 40)); },
        [&] { b->SetLabel(QStringLiteral("bee")); },
        [&] { b->SetSelected(false); },
        [&] { b->SetID(QStringLiteral("b2")); },
        [&] { b->SetLabelPos(QPoint(98, 99)); },
        [&] { b->GetFont().Size = 14; },
        [&] { b->SetShape(3); },
        [&] { b->SetColor(0x00FF00); },
        [&] { b->SetSize(20); },
        [&] { b->SetCluster(0); },
        [&] { b->SetLabelMoved(false); },
        [&] { b->SetEnabled(true); },
    };
    std::shared_ptr<const TCustomGraphModel> earlier = first;
    // Each change is compared with the snapshot just before it. Only node b, the one touched, is a
    // new object, while a and c stay shared.
    for (std::size_t k = 0; k < changes.size(); ++k) {
        changes[k]();
        const auto next = TCustomGraphModel::FrozenCopy(live, earlier);
        ASSERT_NE(next, earlier) << "change " << k;
        EXPECT_EQ(next->GetNode(0), earlier->GetNode(0)) << "change " << k;
        EXPECT_EQ(next->GetNode(2), earlier->GetNode(2)) << "change " << k;
        EXPECT_NE(next->GetNode(1), earlier->GetNode(1)) << "change " << k;
        // The expected values come from a plain deep copy of the live map, taken after the change.
        TCustomGraphModel expected;
        expected.Assign(live);
        for (int index = 0; index < 3; ++index) {
            const auto got = next->GetNode(index);
            const auto want = expected.GetNode(index);
            EXPECT_EQ(got->GetPosition(), want->GetPosition()) << "change " << k;
            EXPECT_EQ(got->GetLabel(), want->GetLabel()) << "change " << k;
            EXPECT_EQ(got->GetLabelPos(), want->GetLabelPos()) << "change " << k;
            EXPECT_EQ(got->GetFont(), want->GetFont()) << "change " << k;
            EXPECT_EQ(got->GetSize(), want->GetSize()) << "change " << k;
            EXPECT_EQ(got->GetEnabled(), want->GetEnabled()) << "change " << k;
        }
        earlier = next;
    }
    EXPECT_EQ(first->GetNode(1)->GetPosition(), QPoint(30, 40)) << "older snapshots keep what they held";
    EXPECT_EQ(first->GetNode(1)->GetLabel(), QStringLiteral("label b"));

    // A changed cluster count or node count is a new model too.
    live.SetClusterCount(2);
    EXPECT_NE(TCustomGraphModel::FrozenCopy(live, earlier), earlier);
    live.SetClusterCount(1);
    live.RemoveNode(c);
    // Removing c shortens the model, and the surviving first node is still shared.
    const auto shorter = TCustomGraphModel::FrozenCopy(live, earlier);
    ASSERT_EQ(shorter->Count(), 2);
    EXPECT_EQ(shorter->GetNode(0), earlier->GetNode(0));
}

TEST(TCustomGraphModel, AssignOfItselfKeepsTheNodes)
{
    TCustomGraphModel model;
    model.AddNode(MakeNode(QStringLiteral("a"), QPoint(1, 1)));
    model.SetClusterCount(2);
    const IGraphModel& same = model;
    // Assigning a model to itself through its interface keeps its node and its cluster count.
    EXPECT_TRUE(model.Assign(same));
    EXPECT_EQ(model.Count(), 1);
    EXPECT_EQ(model.GetClusterCount(), 2);
}

TEST(TCustomGraphModel, CountsOfSelectedAndDisabledIncludeHiddenNodes)
{
    TCustomGraphModel model;
    model.AddNode(MakeNode(QStringLiteral("a"), QPoint(0, 0), true, true));
    model.AddNode(MakeNode(QStringLiteral("b"), QPoint(0, 0), false, true));
    model.AddNode(MakeNode(QStringLiteral("c"), QPoint(0, 0), false, false));
    // Both counts cover every node, whether or not disabled nodes are shown: two selected and two
    // disabled here.
    EXPECT_EQ(model.SelectedCount(), 2);
    EXPECT_EQ(model.DisabledCount(), 2);
}

TEST(TCustomGraphModel, SelectionOperationsFollowVisibility)
{
    // Nodes: enabled unselected, enabled selected, disabled unselected, disabled selected.
    struct Case
    {
        const char* name;
        bool showDisabled;
        void (*operation)(TCustomGraphModel&);
        std::vector<bool> expected;
    };
    // While disabled nodes are hidden, SelectAll and InverseSelection leave them unselected, so d
    // loses its selection. Once they are shown, disabled nodes take part like the rest.
    // SetAllSelected sets every node alike, and DisableAll and EnableAll change no selection.
    const Case cases[] = {
        {"select all, disabled hidden",
         false,
         [](TCustomGraphModel& m) { m.SelectAll(); },
         {true, true, false, false}},
        {"select all, disabled shown",
         true,
         [](TCustomGraphModel& m) { m.SelectAll(); },
         {true, true, true, true}},
        {"inverse, disabled hidden",
         false,
         [](TCustomGraphModel& m) { m.InverseSelection(); },
         {true, false, false, false}},
        {"inverse, disabled shown",
         true,
         [](TCustomGraphModel& m) { m.InverseSelection(); },
         {true, false, true, false}},
        {"unselect all", false, [](TCustomGraphModel& m) { m.UnselectAll(); }, {false, false, false, false}},
        {"set all selected ignores visibility",
         false,
         [](TCustomGraphModel& m) { m.SetAllSelected(true); },
         {true, true, true, true}},
        {"disable all keeps selection",
         false,
         [](TCustomGraphModel& m) { m.DisableAll(); },
         {false, true, false, true}},
        {"enable all keeps selection",
         false,
         [](TCustomGraphModel& m) { m.EnableAll(); },
         {false, true, false, true}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TCustomGraphModel model;
        model.AddNode(MakeNode(QStringLiteral("a"), QPoint(0, 0), true, false));
        model.AddNode(MakeNode(QStringLiteral("b"), QPoint(0, 0), true, true));
        model.AddNode(MakeNode(QStringLiteral("c"), QPoint(0, 0), false, false));
        model.AddNode(MakeNode(QStringLiteral("d"), QPoint(0, 0), false, true));
        model.SetShowDisabled(c.showDisabled);
        c.operation(model);
        EXPECT_EQ(Selection(model), c.expected);
    }
}

TEST(TCustomGraphModel, DisableAndEnableAllTouchOnlyTheFlags)
{
    TCustomGraphModel model;
    model.AddNode(MakeNode(QStringLiteral("a"), QPoint(0, 0), true, true));
    model.AddNode(MakeNode(QStringLiteral("b"), QPoint(0, 0), false, false));
    model.DisableAll();
    EXPECT_EQ(model.DisabledCount(), 2);
    model.EnableAll();
    EXPECT_EQ(model.DisabledCount(), 0);
}

TEST(TCustomGraphModel, SelectInRectUsesHalfOpenEdgesAndOnlyVisibleNodes)
{
    // Given nodes on every edge of the rectangle (10, 10, 20, 20) and one hidden node inside
    TCustomGraphModel model;
    const QPoint positions[] = {{10, 10}, {19, 19}, {20, 15}, {15, 20}, {9, 15}, {15, 9}, {19, 10}};
    for (QPoint position : positions) {
        model.AddNode(MakeNode(
            QString::number(position.x()) + QLatin1Char(',') + QString::number(position.y()), position));
    }
    model.AddNode(MakeNode(QStringLiteral("hidden"), QPoint(15, 15), false));
    // The fields are left, top, right and bottom, so this rectangle takes x and y from 10 up to
    // 19. Disabled nodes start hidden, since nothing sets show-disabled before the first
    // selection.
    const TGraphRect rect{10, 10, 20, 20};

    // Then left and top edges count, right and bottom edges do not
    EXPECT_EQ(model.CountInRect(rect), 4);
    // CountInRect gave 4: the three visible nodes inside plus the hidden one at (15, 15).
    // SelectInRect selects only the three visible ones, (10, 10), (19, 19) and (19, 10), and
    // returns that count.
    EXPECT_EQ(model.SelectInRect(rect), 3);
    EXPECT_EQ(Selection(model), (std::vector<bool>{true, true, false, false, false, false, true, false}));

    // and a disabled node counts once disabled nodes are shown
    model.UnselectAll();
    model.SetShowDisabled(true);
    EXPECT_EQ(model.SelectInRect(rect), 4);
    // A rectangle given right to left holds nothing.
    EXPECT_EQ(model.CountInRect(TGraphRect{20, 20, 10, 10}), 0);
    // A rectangle of zero width holds nothing either.
    EXPECT_EQ(model.CountInRect(TGraphRect{10, 10, 10, 20}), 0);
}

TEST(TCustomGraphModel, SelectInRectKeepsOtherNodesSelected)
{
    TCustomGraphModel model;
    model.AddNode(MakeNode(QStringLiteral("outside"), QPoint(100, 100), true, true));
    model.AddNode(MakeNode(QStringLiteral("inside"), QPoint(5, 5)));
    EXPECT_EQ(model.SelectInRect(TGraphRect{0, 0, 10, 10}), 1);
    // SelectInRect adds to the selection: the selected node outside stays selected, so two nodes
    // are selected.
    EXPECT_EQ(model.SelectedCount(), 2);
}

TEST(TCustomGraphModel, ScaleByRoundsHalvesToEvenAndKeepsLabelOffsets)
{
    TCustomGraphModel model;
    auto plain = MakeNode(QStringLiteral("a"), QPoint(5, 15));
    auto dragged = MakeNode(QStringLiteral("b"), QPoint(7, -3));
    dragged->SetLabelPos(QPoint(-20, 40));
    dragged->SetLabelMoved(true);
    model.AddNode(plain);
    model.AddNode(dragged);
    const QPoint plainOffset = plain->GetLabelPos() - plain->GetPosition();

    // 5 × 1.0005 and 15 × 1.0005 round back to 5 and 15, so a factor this close to 1 moves
    // nothing.
    model.ScaleBy(1.0005L);
    EXPECT_EQ(plain->GetPosition(), QPoint(5, 15));
    EXPECT_EQ(dragged->GetLabelPos(), QPoint(-20, 40));

    model.ScaleBy(0.5L);
    EXPECT_EQ(plain->GetPosition(), QPoint(2, 8));    // 2.5 → 2, 7.5 → 8
    EXPECT_EQ(dragged->GetPosition(), QPoint(4, -2)); // 3.5 → 4, −1.5 → −2
    EXPECT_EQ(plain->GetLabelPos() - plain->GetPosition(), plainOffset);
    // The dragged label keeps its offset (−27, 43) from its node, and the plain label keeps its
    // computed offset, so labels move with their nodes.
    EXPECT_EQ(dragged->GetLabelPos(), QPoint(4 - 27, -2 + 43));
}

TEST(TCustomGraphModel, ScaleByAHugeFactorClampsInsteadOfOverflowing)
{
    TCustomGraphModel model;
    model.AddNode(MakeNode(QStringLiteral("a"), QPoint(1000, -1000)));
    // 1000 × 1e12 and −1000 × 1e12 lie outside int, so they clamp to its maximum and minimum.
    model.ScaleBy(1e12L);
    EXPECT_EQ(model.GetNode(0)->GetPosition(),
              QPoint(std::numeric_limits<int>::max(), std::numeric_limits<int>::min()));
}

TEST(TCustomGraphModel, FindersCompareInLowerCase)
{
    TCustomGraphModel model;
    auto first = TCustomGraphNode::CreateDefault(QStringLiteral("Xylo"), QStringLiteral("ABC"), QPoint(0, 0));
    auto second = TCustomGraphNode::CreateDefault(QStringLiteral("abc"), QStringLiteral("Q7"), QPoint(0, 0));
    model.AddNode(first);
    model.AddNode(second);

    // IDs are compared without case, so "abc" finds the ID "ABC".
    EXPECT_EQ(model.FindByID(QStringLiteral("abc")), 0);
    EXPECT_EQ(model.FindByID(QStringLiteral("q7")), 1);
    EXPECT_EQ(model.FindByID(QStringLiteral("nope")), -1);
    // FindByLabelAndID needs both to match on the same node. Label "ABC" with ID "q7" matches node
    // 1, while "xylo" is node 0's label and "q7" is node 1's ID.
    EXPECT_EQ(model.FindByLabelAndID(QStringLiteral("ABC"), QStringLiteral("q7")), 1);
    EXPECT_EQ(model.FindByLabelAndID(QStringLiteral("xylo"), QStringLiteral("q7")), -1);
    // Node by node, the label first and then the ID: node 0's ID wins over node 1's label.
    EXPECT_EQ(model.FindByLabelOrID(QStringLiteral("Abc")), 0);
    EXPECT_EQ(model.FindByLabelOrID(QStringLiteral("XYLO")), 0);
    EXPECT_EQ(model.FindByLabelOrID(QStringLiteral("q7")), 1);
    // No node has an empty label or ID, so empty text finds nothing.
    EXPECT_EQ(model.FindByLabelOrID(QString()), -1);
}

TEST(TCustomGraphModel, GetIDsListsEveryNodeWithItsEnabledFlag)
{
    TCustomGraphModel model;
    model.AddNode(MakeNode(QStringLiteral("a"), QPoint(0, 0), true));
    model.AddNode(MakeNode(QStringLiteral("B"), QPoint(0, 0), false));
    const std::vector<std::pair<QString, bool>> expected{{QStringLiteral("a"), true},
                                                         {QStringLiteral("B"), false}};
    // Every node is listed in model order, enabled or not, with the case of its ID kept.
    EXPECT_EQ(model.GetIDs(), expected);
}

TEST(TCustomGraphModel, ResetAllRestoresTheDefaultLookButNotDraggedLabels)
{
    // Given a styled, selected, disabled, clustered node with a dragged label and a bold font
    TCustomGraphModel model;
    TNodeFont font;
    font.Name = QStringLiteral("Times New Roman");
    font.Size = 20;
    font.Color = 0x0000FF;
    font.Italic = true;
    auto dragged = std::make_shared<TCustomGraphNode>(QStringLiteral("a"), QStringLiteral("a"),
                                                      QPoint(50, 50), true, font, Triangle, 0x00FF00, 30, 2);
    dragged->SetEnabled(false);
    dragged->SetLabelPos(QPoint(0, 0));
    dragged->SetLabelMoved(true);
    auto plain = MakeNode(QStringLiteral("b"), QPoint(100, 100));
    plain->SetSize(40);
    model.AddNode(dragged);
    model.AddNode(plain);
    model.SetClusterCount(3);

    // ResetAll restores the default selection, enabled flag, shape, colour, size and cluster, and
    // the font's name, size and colour. It keeps the italic style and any label marked as moved.
    model.ResetAll();

    EXPECT_FALSE(dragged->GetSelected());
    EXPECT_TRUE(dragged->GetEnabled());
    EXPECT_EQ(dragged->GetShape(), Circle);
    EXPECT_EQ(dragged->GetColor(), DefaultNodeColor);
    EXPECT_EQ(dragged->GetSize(), 11);
    EXPECT_EQ(dragged->GetCluster(), -1);
    EXPECT_EQ(dragged->GetFont().Name, QStringLiteral("Arial"));
    EXPECT_EQ(dragged->GetFont().Size, 11);
    EXPECT_EQ(dragged->GetFont().Color, 0u);
    EXPECT_TRUE(dragged->GetFont().Italic); // the style stays
    EXPECT_TRUE(dragged->GetLabelMoved());
    EXPECT_EQ(dragged->GetLabelPos(), QPoint(0, 0));
    // The plain node is back at size 11 and its label is recomputed: x 100 + 5 + 5 = 110, y 100 −
    // 7 − 3 = 90.
    EXPECT_EQ(plain->GetLabelPos(), QPoint(110, 90));
    EXPECT_EQ(model.GetClusterCount(), 3); // clusters are reset on their own
}

TEST(TCustomGraphModel, ResetClustersEmptiesEveryCluster)
{
    TCustomGraphModel model;
    auto node = MakeNode(QStringLiteral("a"), QPoint(0, 0));
    node->SetCluster(4);
    model.AddNode(node);
    model.SetClusterCount(5);
    // ResetClusters sets every node's cluster to −1 and the cluster count to 0.
    model.ResetClusters();
    EXPECT_EQ(node->GetCluster(), -1);
    EXPECT_EQ(model.GetClusterCount(), 0);
}

TEST(RoundToPixel, HalvesGoToEvenAndTheRangeIsClamped)
{
    struct Case
    {
        const char* name;
        long double value;
        int expected;
    };
    // Halves go to the even neighbour, values beyond int clamp to its ends, and NaN gives 0.
    const Case cases[] = {
        {"half down to even", 2.5L, 2},
        {"half up to even", 3.5L, 4},
        {"negative half", -2.5L, -2},
        {"below half", 2.4999L, 2},
        {"above half", 2.5001L, 3},
        {"too large", 1e30L, std::numeric_limits<int>::max()},
        {"too small", -1e30L, std::numeric_limits<int>::min()},
        {"not a number", std::numeric_limits<long double>::quiet_NaN(), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(RoundToPixel(c.value), c.expected);
    }
}

TEST(ColorText, NamedColorsAndHexadecimalRoundTrip)
{
    struct Case
    {
        const char* name;
        TColor color;
        const char* text;
    };
    // The low byte is red, so 0x0000FF is clRed and 0xFF0000 is clBlue. A named colour is written
    // as its name; any other colour is written as "$" and eight upper-case hexadecimal digits,
    // high byte included. Each text reads back to the same value.
    const Case cases[] = {
        {"black", 0x000000, "clBlack"},
        {"red is the low byte", 0x0000FF, "clRed"},
        {"blue", 0xFF0000, "clBlue"},
        {"money green", 0xC0DCC0, "clMoneyGreen"},
        {"sky blue", 0xF0CAA6, "clSkyBlue"},
        {"cream", 0xF0FBFF, "clCream"},
        {"med gray", 0xA4A0A0, "clMedGray"},
        {"white", 0xFFFFFF, "clWhite"},
        {"default node", 0x00DE7B00, "$00DE7B00"},
        {"unnamed dark", 0x00000001, "$00000001"},
        {"high byte", 0x01ABCDEF, "$01ABCDEF"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ColorToText(c.color), QLatin1String(c.text));
        EXPECT_EQ(TextToColor(QLatin1String(c.text)), std::optional<TColor>(c.color));
    }
}

TEST(ColorText, ReadsNamesInAnyCaseAndNumbersButRefusesOtherText)
{
    EXPECT_EQ(TextToColor(QStringLiteral("CLRED")), std::optional<TColor>(0x0000FF));
    EXPECT_EQ(TextToColor(QStringLiteral("clfuchsia")), std::optional<TColor>(0xFF00FF));
    EXPECT_EQ(TextToColor(QStringLiteral("255")), std::optional<TColor>(0x0000FF));
    EXPECT_EQ(TextToColor(QStringLiteral("$de7b00")), std::optional<TColor>(0x00DE7B00));
    // Names match in any case and outer blanks are ignored. Plain decimals and "$" hexadecimal in
    // any case are read as colour values, so 255 gives red.
    EXPECT_EQ(TextToColor(QStringLiteral(" clTeal ")), std::optional<TColor>(0x808000));
    // Refused texts are: empty text, unknown names, "$" with no digits or with a non-hex digit,
    // signs, a "0x" prefix, fractions, and values above 32 bits, such as $100000000 or 4294967296
    // (2 to the 32nd).
    for (const char* bad :
         {"", "clNothing", "$", "$12G", "-5", "$-5", "0x10", "12.5", "$100000000", "4294967296"}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(TextToColor(QLatin1String(bad)).has_value());
    }
}

TEST(ColorText, ConvertsToAndFromPaintedColours)
{
    // DefaultNodeColor 0x00DE7B00 paints as red 0, green 0x7B (123) and blue 0xDE (222), and
    // converting back gives the same value.
    EXPECT_EQ(ColorToQColor(DefaultNodeColor), QColor(0, 123, 222));
    EXPECT_EQ(QColorToColor(QColor(0, 123, 222)), DefaultNodeColor);
    EXPECT_EQ(ColorToQColor(0x0000FF), QColor(Qt::red));
}
