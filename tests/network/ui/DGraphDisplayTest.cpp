// SPDX-License-Identifier: MIT
// The map control: selection and enabling by click, the events a host sees for each gesture, label
// dragging, the rubber band, the Delete key, the context menu, hints and the bulk styling operations.
#include "MapFixture.h"

#include "network/ui/uMapPixels.h"

#include <QMenu>

#include <algorithm>
#include <climits>
#include <string>
#include <vector>

namespace {

// Node A stands here; a press on this point hits its shape.
const QPoint PlaceA(60, 60);
// Node B stands here; the hit test finds node 1 at (200, 60).
const QPoint PlaceB(200, 60);
// A point that hits neither a node nor a label, used for clicks on empty space.
const QPoint Empty(130, 130);

struct ClickCase
{
    const char* name;
    Qt::KeyboardModifiers modifiers;
    bool onNode; // press on node A, else on empty space
    // The state set before the click; showDisabled decides whether disabled nodes are drawn and
    // can be hit.
    bool aSelected, aEnabled, bSelected, showDisabled;
    // The expected state after the click.
    bool aSelectedAfter, aEnabledAfter, bSelectedAfter;
};

// Runs every ClickCase on a fresh MapFixture with the four standard nodes.
class ClickRules : public MapFixture, public ::testing::WithParamInterface<ClickCase>
{
};

TEST_P(ClickRules, ChangeSelectionAndEnabling)
{
    const ClickCase& c = GetParam();
    model->SetShowDisabled(c.showDisabled);
    Node(0).SetSelected(c.aSelected);
    Node(0).SetEnabled(c.aEnabled);
    Node(1).SetSelected(c.bSelected);

    // The whole click, press and release, lands either on A's shape or on empty space.
    Click(c.onNode ? PlaceA : Empty, c.modifiers);

    EXPECT_EQ(Node(0).GetSelected(), c.aSelectedAfter);
    EXPECT_EQ(Node(0).GetEnabled(), c.aEnabledAfter);
    EXPECT_EQ(Node(1).GetSelected(), c.bSelectedAfter);
}

// Rules the cases pin down: shift toggles A's selection, ctrl toggles A's enabling and selects it
// unless it ends hidden, ctrl with shift acts only on selection, and a hidden node is missed, so
// the click counts as one on empty space.
const ClickCase ClickCases[] = {
    {"PlainClickSelectsOnlyTheNode", Qt::NoModifier, true, false, true, true, false, true, true, false},
    {"PlainClickOnSelectedNodeKeepsTheOthers", Qt::NoModifier, true, true, true, true, false, true, true,
     true},
    {"ShiftClickAddsToSelection", Qt::ShiftModifier, true, false, true, true, false, true, true, true},
    {"ShiftClickTogglesSelectedOff", Qt::ShiftModifier, true, true, true, true, false, false, true, true},
    {"CtrlClickDisablesAndKeepsSelectedWhenShown", Qt::ControlModifier, true, false, true, false, true, true,
     false, false},
    {"CtrlClickDisablingAHiddenNodeUnselectsIt", Qt::ControlModifier, true, false, true, false, false, false,
     false, false},
    {"CtrlClickEnablesAShownDisabledNode", Qt::ControlModifier, true, false, false, false, true, true, true,
     false},
    {"CtrlShiftClickOnlyToggles", Qt::ControlModifier | Qt::ShiftModifier, true, false, true, false, false,
     true, true, false},
    {"ClickOnEmptySpaceUnselectsAll", Qt::NoModifier, false, true, true, true, false, false, true, false},
    {"HiddenNodeIsNotHit", Qt::ControlModifier, true, true, false, false, false, false, false, false},
};
// The lambda names each instance after its case, so a failing rule shows in the test name.
INSTANTIATE_TEST_SUITE_P(Map, ClickRules, ::testing::ValuesIn(ClickCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Ctrl with shift must leave A enabled, and a later middle-button press and release must not
// change that either.
TEST_F(MapFixture, MiddleButtonAfterCtrlShiftClickChangesNothing)
{
    Click(PlaceA, Qt::ControlModifier | Qt::ShiftModifier);
    Press(PlaceA, Qt::NoModifier, Qt::MiddleButton);
    Release(PlaceA, Qt::MiddleButton);
    EXPECT_TRUE(Node(0).GetEnabled());
}

struct GestureCase
{
    const char* name;
    std::function<void(MapFixture&)> gesture;
    QStringList expected;
};

// Each gesture must produce exactly the listed host events, in that order.
TEST_F(MapFixture, EventOrderOfEachGesture)
{
    // Label corner of A: (60 + 5 + 5, 60 − 7 − 3).
    const QPoint labelA(70, 50);
    // Worth noting: clicking empty space sends UnselectAll twice, the Delete key sends one
    // DeleteNode and one ManualAction per selected node around the disabling pair, and a band
    // sends Changing between two UnselectAll only when nothing was selected at the press.
    const std::vector<GestureCase> cases = {
        {"click on a node", [](MapFixture& f) { f.Click(PlaceA); }, {"Changing"}},
        {"click on empty space with a selection",
         [](MapFixture& f) {
             f.Node(1).SetSelected(true);
             f.Click(Empty);
         },
         {"Changing", "UnselectAll", "UnselectAll"}},
        {"click on empty space without selection",
         [](MapFixture& f) { f.Click(Empty); },
         {"UnselectAll", "UnselectAll"}},
        {"ctrl click",
         [](MapFixture& f) { f.Click(PlaceA, Qt::ControlModifier); },
         {"Changing", "DisablingNodes", "DisableNodes"}},
        {"label drag",
         [labelA](MapFixture& f) {
             // Three pixels into A's label, so the press starts a label drag, not a node
             // selection.
             f.Press(labelA + QPoint(3, 3));
             f.Move(labelA + QPoint(20, 20));
             f.Move(labelA + QPoint(40, 20));
             f.Release(labelA + QPoint(40, 20));
         },
         {"Changing", "Changing"}},
        {"band over two nodes without selection",
         [](MapFixture& f) {
             f.Press(QPoint(20, 20));
             f.Move(QPoint(300, 100));
             f.Release(QPoint(300, 100));
         },
         {"UnselectAll", "Changing", "UnselectAll"}},
        {"band with a selection at the press",
         [](MapFixture& f) {
             f.Node(3).SetSelected(true);
             f.Press(QPoint(20, 20));
             f.Move(QPoint(300, 100));
             f.Release(QPoint(300, 100));
         },
         {"Changing", "UnselectAll", "UnselectAll"}},
        {"delete key with two selected",
         [](MapFixture& f) {
             f.Node(0).SetSelected(true);
             f.Node(2).SetSelected(true);
             f.Key(Qt::Key_Delete);
         },
         {"DeleteNode(A)", "DeleteNode(C)", "DisablingNodes", "ManualAction(A,0)", "ManualAction(C,0)",
          "DisableNodes", "DeleteNodes"}},
        {"menu Reset All", [](MapFixture& f) { f.display->ResetAllNodes(); }, {"Changing", "ResetDisplay"}},
    };
    for (const GestureCase& c : cases) {
        SCOPED_TRACE(c.name);
        // TearDown then SetUp rebuilds the map and clears events, so no gesture sees the state
        // left by the one before.
        TearDown();
        SetUp();
        c.gesture(*this);
        EXPECT_EQ(events, c.expected);
    }
}

// A band selects only visible nodes, yet a hidden node inside it is still enough for the Changing
// announcement.
TEST_F(MapFixture, BandSelectsVisibleNodesInsideAndCountsHiddenOnesForTheAnnouncement)
{
    Node(0).SetEnabled(false); // hidden: ShowDisabled is off
    // The band from (20, 20) to (100, 100) encloses A at (60, 60) and no other node.
    Press(QPoint(20, 20));
    Move(QPoint(100, 100));
    Release(QPoint(100, 100));
    // Only A lies in the band and it is hidden: announced, but nothing selected.
    EXPECT_EQ(events, (QStringList{"UnselectAll", "Changing", "UnselectAll"}));
    // Checks that the hidden A, the only node in the band, did not get selected.
    EXPECT_EQ(model->SelectedCount(), 0);

    events.clear();
    // The larger band reaches B, C and D; A is still disabled and hidden.
    Press(QPoint(20, 20));
    Move(QPoint(300, 250));
    display->repaint(); // a repaint between the last move and the release keeps the band
    Release(QPoint(300, 250));
    // The band passes over the hidden A without selecting it.
    EXPECT_FALSE(Node(0).GetSelected());
    EXPECT_TRUE(Node(1).GetSelected() && Node(2).GetSelected() && Node(3).GetSelected());
}

// Dragging moves the label corner by the pointer's travel and sets the moved flag; the node keeps
// its place.
TEST_F(MapFixture, LabelDragMovesTheLabelNeverTheNode)
{
    const QPoint corner = Node(0).GetLabelPos();
    ASSERT_EQ(corner, QPoint(70, 50));

    // A press on the shape selects but its offset to the label corner is negative: no move.
    Press(PlaceA);
    Move(PlaceA + QPoint(30, 30));
    Release(PlaceA + QPoint(30, 30));
    EXPECT_TRUE(Node(0).GetSelected());
    EXPECT_EQ(Node(0).GetLabelPos(), corner);
    EXPECT_FALSE(Node(0).GetLabelMoved());

    // One pixel inside the label: nothing while the pointer is within 2 pixels of the corner.
    Press(corner + QPoint(1, 1));
    Move(corner + QPoint(2, 2));
    EXPECT_EQ(Node(0).GetLabelPos(), corner);
    // From the press at corner + (1, 1) to corner + (11, 21) the pointer travels (10, 20), and the
    // label moves by the same amount.
    Move(corner + QPoint(11, 21));
    Release(corner + QPoint(11, 21));
    EXPECT_EQ(Node(0).GetLabelPos(), corner + QPoint(10, 20));
    EXPECT_TRUE(Node(0).GetLabelMoved());
    // The node itself stays at (60, 60).
    EXPECT_EQ(Node(0).GetPosition(), PlaceA);
}

// Delete disables the selected nodes; a press on a label that starts a drag makes Delete do
// nothing.
TEST_F(MapFixture, DeleteKeyDisablesTheSelectionAndDoesNothingDuringADrag)
{
    Node(1).SetSelected(true);
    Key(Qt::Key_Delete);
    EXPECT_FALSE(Node(1).GetEnabled());
    EXPECT_FALSE(Node(1).GetSelected()); // hidden now
    EXPECT_EQ(model->Count(), 4);        // disabled, never removed

    events.clear();
    // The press inside A's label starts a drag; its only event is Changing, and Delete then adds
    // no event.
    Press(Node(0).GetLabelPos() + QPoint(2, 2));
    Key(Qt::Key_Delete);
    EXPECT_TRUE(Node(0).GetEnabled());
    EXPECT_EQ(events, QStringList{"Changing"});
}

// A handler that copies the model into the undo model on each ManualAction must not upset the loop
// that disables the selected nodes.
TEST_F(MapFixture, SnapshotsTakenInsideTheEventsDoNotBreakTheLoop)
{
    for (int node = 0; node < 4; ++node) {
        Node(node).SetSelected(true);
    }
    int snapshots = 0;
    // The handler copies the whole model at each call and counts the copies.
    QObject::connect(display.get(), &TDGraphDisplay::OnManualAction, display.get(),
                     [&](const QString&, bool) {
                         display->GetUndoModel()->Assign(*model);
                         ++snapshots;
                     });
    display->SetSelectedEnabled(false);
    // One ManualAction per selected node, four in all.
    EXPECT_EQ(snapshots, 4);
    EXPECT_EQ(model->DisabledCount(), 4);
    // The last snapshot was taken before D was disabled.
    EXPECT_EQ(display->GetUndoModel()->DisabledCount(), 3);
}

// A right press and release on A opens the context menu, leaving B selected and A unselected.
TEST_F(MapFixture, RightButtonOpensTheMenuWithoutChangingTheSelection)
{
    Node(1).SetSelected(true);
    Press(PlaceA, Qt::NoModifier, Qt::RightButton);
    Release(PlaceA, Qt::RightButton);
    EXPECT_TRUE(Node(1).GetSelected());
    EXPECT_FALSE(Node(0).GetSelected());
    // The menu is found as the active popup widget; without it the remaining checks could not run.
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    ASSERT_NE(menu, nullptr);
    QStringList captions;
    for (QAction* action : menu->actions()) {
        // Separators show as "-", so the expected list also fixes where they sit.
        captions << (action->isSeparator() ? QStringLiteral("-") : action->text());
    }
    EXPECT_EQ(captions, (QStringList{"Color", "Shape", "Size", "Font", "Labels", "Clusters", "-",
                                     "Select All", "Inverse Selection", "-", "Disable\tDEL", "Enable/Disable",
                                     "Show/Hide Disabled Nodes", "-", "Reset Clusters", "Reset All", "-",
                                     "Undo\tCtrl+Z"}));
    // Select All changes the map itself, whereas Disable, Undo and Color only send requests to the
    // host, as the event list below shows.
    menu->actions()[7]->trigger(); // Select All
    EXPECT_EQ(model->SelectedCount(), 4);
    menu->actions()[10]->trigger(); // Disable
    menu->actions()[17]->trigger(); // Undo
    menu->actions()[0]->trigger();  // Color
    EXPECT_EQ(events, (QStringList{"Changing", "JustDisableRequest", "UndoRequest", "ColorRequest"}));
    // Closing the popup keeps it from staying open after the test.
    menu->close();
}

// Shapes are hit first, then labels; the label box is as wide as the label text and as high as one
// line of the node's font.
TEST_F(MapFixture, HitTestFindsShapesFirstThenLabelsAndSkipsHiddenNodes)
{
    const QRect box = LabelBox(Node(1));
    EXPECT_EQ(box.size(), QSize(QFontMetrics(NodeQFont(Node(1).GetFont())).horizontalAdvance("LabelB"),
                                QFontMetrics(NodeQFont(Node(1).GetFont())).height()));
    EXPECT_EQ(display->HitTest(60, 60), 0);
    // Five pixels right of A's centre already misses, so the right edge of the shape box does not
    // count.
    EXPECT_EQ(display->HitTest(65, 60), -1); // right edge of the shape box is excluded
    EXPECT_EQ(display->HitTest(box.left() + 1, box.top() + 1), 1);
    // QRect right() and bottom() are the last pixels inside the box, so this corner still hits B's
    // label.
    EXPECT_EQ(display->HitTest(box.right(), box.bottom()), 1);
    EXPECT_EQ(display->HitTest(box.right() + 1, box.top() + 1), -1);
    // Once disabled, B is hidden and missed, until disabled nodes are shown.
    Node(1).SetEnabled(false);
    EXPECT_EQ(display->HitTest(200, 60), -1);
    display->SetShowDisabled(true);
    EXPECT_EQ(display->HitTest(200, 60), 1);
}

// Coordinates near the int limits, an empty model and a null model must neither crash nor emit
// events.
TEST_F(MapFixture, ExtremeCoordinatesAndEmptyMapsAreHarmless)
{
    // D and its label sit next to INT_MAX, where adding the shape or label extent could overflow.
    Node(3).SetPosition(QPoint(INT_MAX - 1, INT_MAX - 1));
    Node(3).SetLabelPos(QPoint(INT_MAX - 2, INT_MAX - 2));
    EXPECT_EQ(display->HitTest(INT_MAX - 1, INT_MAX - 1), 3);
    EXPECT_EQ(display->HitTest(INT_MIN, INT_MIN), -1);
    display->repaint();

    // On an empty model the bulk operations, the click and Delete must emit nothing.
    model->Clear();
    display->SetNodesColor(0xFF);
    display->SetSelectedEnabled(false);
    display->SetClusters({"A"}, "clRed");
    Click(Empty);
    Key(Qt::Key_Delete);
    EXPECT_TRUE(events.isEmpty());
    // With no model at all, hit tests miss and painting still runs.
    display->SetModel(nullptr);
    EXPECT_EQ(display->HitTest(1, 1), -1);
    display->repaint();
}

// The hint lists each column as "Name: value" joined by CR LF; a node with no row or one that is
// hidden gets an empty hint.
TEST_F(MapFixture, HintListsTheSubjectsAttributes)
{
    // Rows are matched to nodes by ID; D has no row, and B's row is one value short.
    auto subjects = MakeMapSubjects("ID Name Group", {"A Apple fruit", "B Bean", "C Cherry fruit"});
    display->SetSubjects(subjects.get());
    EXPECT_EQ(display->HintText(0), QStringLiteral("ID: A\r\nName: Apple\r\nGroup: fruit"));
    EXPECT_EQ(display->HintText(3), QString()); // no row for D
    Node(2).SetEnabled(false);
    EXPECT_EQ(display->HintText(2), QString());
    display->SetShowDisabled(true);
    EXPECT_EQ(display->HintText(2), QStringLiteral("ID: C\r\nName: Cherry\r\nGroup: fruit"));
}

// ---- Bulk styling ----------------------------------------------------------------------------------------

class StylingFixture : public MapFixture
{
protected:
    // Replaces the four nodes with ten, n0 to n9, 30 pixels apart on y = 100, each paired with a
    // row giving Odd or even and Low or high.
    void SetUp() override
    {
        MapFixture::SetUp();
        // Clear empties the base fixture's nodes before the ten are added.
        model->Clear();
        QStringList rows;
        for (int node = 0; node < 10; ++node) {
            const QString id = QStringLiteral("n%1").arg(node);
            model->AddNode(TCustomGraphNode::CreateDefault(id, id, QPoint(20 + 30 * node, 100)));
            // Mixed capitals (Odd against even, Low against high) let the tests check that
            // attribute values are matched without regard to case.
            rows << QStringLiteral("%1 %2 %3").arg(id, node % 2 ? "Odd" : "even", node < 5 ? "Low" : "high");
        }
        subjects = MakeMapSubjects("ID Parity Half", rows);
        display->SetSubjects(subjects.get());
    }
    // Owned by the fixture; the display is given only the raw pointer from get().
    std::unique_ptr<TSubjects> subjects;
};

// With a selection only the selected nodes are styled, one node counting as a selection; with
// none, every node is styled, and each operation sends a single Changing.
TEST_F(StylingFixture, DirectStylingActsOnTheSelectionOrOnAll)
{
    struct Case
    {
        const char* name;
        std::function<void(TDGraphDisplay&)> apply;
        std::function<bool(const IGraphNode&)> changed;
    };
    const Case cases[] = {
        {"color", [](TDGraphDisplay& d) { d.SetNodesColor(0x0000FF); },
         [](const IGraphNode& n) { return n.GetColor() == 0x0000FF; }},
        {"shape", [](TDGraphDisplay& d) { d.SetNodesShape(Diamond); },
         [](const IGraphNode& n) { return n.GetShape() == Diamond; }},
        {"size", [](TDGraphDisplay& d) { d.SetNodesSize(30); },
         [](const IGraphNode& n) { return n.GetSize() == 30; }},
        {"font",
         [](TDGraphDisplay& d) {
             TNodeFont font;
             font.Bold = true;
             d.SetNodesFont(font);
         },
         [](const IGraphNode& n) { return n.GetFont().Bold; }},
    };
    for (const Case& c : cases) {
        // one selected node is a selection too: only it is styled
        for (const std::vector<int>& selected : {std::vector<int>{3, 7}, {3}, {}}) {
            SCOPED_TRACE(std::string(c.name) + " with " + std::to_string(selected.size()) + " selected");
            // Each operation and selection starts from a freshly built map of ten nodes.
            TearDown();
            SetUp();
            for (int node : selected) {
                Node(node).SetSelected(true);
            }
            c.apply(*display);
            for (int node = 0; node < 10; ++node) {
                // Empty selection means every node is in scope.
                const bool inScope =
                    selected.empty() || std::find(selected.begin(), selected.end(), node) != selected.end();
                EXPECT_EQ(c.changed(Node(node)), inScope) << "node " << node;
            }
            EXPECT_EQ(events, QStringList{"Changing"});
        }
    }
}

// Resizing moves only labels that were never dragged; a moved label keeps its place.
TEST_F(StylingFixture, SizeMovesLabelsThatWereNotDragged)
{
    Node(1).SetLabelPos(QPoint(5, 5));
    Node(1).SetLabelMoved(true);
    display->SetNodesSize(30);
    // (X + 15 + 5, Y − 7 − 3) for 11-point labels.
    EXPECT_EQ(Node(0).GetLabelPos(), QPoint(20 + 20, 90));
    EXPECT_EQ(Node(1).GetLabelPos(), QPoint(5, 5));
}

// Attribute names and category values are matched without regard to case, the selection is
// cleared, and nodes whose value matches no category keep what they had.
TEST_F(StylingFixture, LooksByAttributeValue)
{
    Node(4).SetSelected(true);
    TCategoryList colors = {{"ODD", 0x0000FF}, {"Nothing", 0x00FF00}};
    // "parity" finds the Parity column and "ODD" matches the value Odd, so all five odd nodes turn
    // red.
    display->ColorByAttribute("parity", colors);
    EXPECT_EQ(model->SelectedCount(), 0);
    EXPECT_EQ(colors[0].first, QStringLiteral("odd")); // the caller's list comes back in lower case
    for (int node = 0; node < 10; ++node) {
        EXPECT_EQ(Node(node).GetColor(), node % 2 ? TColor(0x0000FF) : DefaultNodeColor) << node;
    }

    TCategoryList shapes = {{"low", Triangle}};
    display->ShapeByAttribute("HALF", shapes);
    // Node 0 is Low and takes Triangle; node 9 is high, not listed, and keeps Circle.
    EXPECT_EQ(Node(0).GetShape(), Triangle);
    EXPECT_EQ(Node(9).GetShape(), Circle);

    Node(9).SetSize(40);
    TCategoryList sizes = {{"high", 25}};
    display->SizeByAttribute("Half", sizes);
    EXPECT_EQ(Node(9).GetSize(), 25);
    // Node 0 is not in the list and keeps 11 because it is never matched.
    EXPECT_EQ(Node(0).GetSize(), 11);
    // Each of the three by-attribute calls sends one Changing.
    EXPECT_EQ(events, (QStringList{"Changing", "Changing", "Changing"}));

    TCategoryList unknownVariable = {{"", 0x00FF00}};
    display->ColorByAttribute("nosuch", unknownVariable); // every value is empty and matches ""
    EXPECT_EQ(Node(0).GetColor(), TColor(0x00FF00));
}

// The bulk enabling calls always send the DisablingNodes and DisableNodes pair, even when nothing
// changes.
TEST_F(StylingFixture, EnablingInBulk)
{
    // Nothing selected: both events, no change.
    display->SetSelectedEnabled(false);
    EXPECT_EQ(events, (QStringList{"DisablingNodes", "DisableNodes"}));
    EXPECT_EQ(model->DisabledCount(), 0);

    events.clear();
    Node(2).SetSelected(true);
    // Disables all nine unselected nodes; the selected n2 stays enabled and selected.
    display->SetUnselectedEnabled(false);
    EXPECT_EQ(model->DisabledCount(), 9);
    EXPECT_TRUE(Node(2).GetEnabled() && Node(2).GetSelected());
    EXPECT_FALSE(Node(3).GetSelected());
    // ManualAction comes once for each node that is disabled, here checked for n0.
    EXPECT_EQ(events.count("ManualAction(n0,0)"), 1);

    events.clear();
    display->SetAllEnabled(true);
    EXPECT_EQ(model->DisabledCount(), 0);
    EXPECT_EQ(events, (QStringList{"DisablingNodes", "DisableNodes"}));

    events.clear();
    // The pair ("ODD", 0) disables the five odd nodes; values not named are left as they are.
    display->EnableByAttribute("Parity", {{"ODD", 0}});
    EXPECT_EQ(model->DisabledCount(), 5);
    EXPECT_FALSE(Node(1).GetEnabled());
    EXPECT_TRUE(Node(0).GetEnabled()); // "even" is not among the categories: left alone
    EXPECT_EQ(events, (QStringList{"DisablingNodes", "DisableNodes"}));
}

// Each line is one cluster, its IDs split by blanks, semicolons or commas; IDs are matched with
// case, unknown ones are skipped, and no event is sent.
TEST_F(StylingFixture, ClustersFromLinesOfIDs)
{
    display->SetClusters({"n1 n2", "n3;N4,nX", "n2"}, "clRed\r\nclBlue\r\nclLime");
    EXPECT_EQ(Node(1).GetCluster(), 0);
    EXPECT_EQ(Node(2).GetCluster(), 2); // named in two lines: the later one
    EXPECT_EQ(Node(3).GetCluster(), 1);
    EXPECT_EQ(Node(4).GetCluster(), -1); // other capitals
    EXPECT_EQ(model->GetClusterCount(), 3);
    EXPECT_EQ(display->GetClusterColors(), QStringLiteral("clRed\r\nclBlue\r\nclLime"));
    EXPECT_TRUE(events.isEmpty());

    // An empty list of lines leaves the existing clusters and count untouched.
    display->SetClusters({}, "clBlack");
    EXPECT_EQ(model->GetClusterCount(), 3);
}

// Labels are looked up by node ID, not by position, so reordering nodes keeps each label with its
// own row.
TEST_F(StylingFixture, LabelsComeFromTheSubjectWithTheNodesID)
{
    // A node appended after the subjects changed order still gets its own subject's label.
    model->RemoveNode(model->GetNode(0));
    model->AddNode(TCustomGraphNode::CreateDefault("n0", "n0", QPoint(5, 5)));
    model->AddNode(TCustomGraphNode::CreateDefault("zz", "zz", QPoint(5, 5)));
    display->LabelsFromAttribute("parity");
    EXPECT_EQ(Node(0).GetLabel(), QStringLiteral("Odd"));  // n1
    EXPECT_EQ(Node(9).GetLabel(), QStringLiteral("even")); // n0
    EXPECT_EQ(Node(10).GetLabel(), QStringLiteral("zz"));  // no subject: unchanged
    // The column name matches without case and the value comes back in lower case, "odd" for the
    // stored "Odd".
    EXPECT_EQ(display->GetNodeAttribute(0, "PARITY"), QStringLiteral("odd"));
    EXPECT_EQ(display->GetNodeAttribute(10, "parity"), QString());
}

} // namespace
