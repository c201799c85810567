// SPDX-License-Identifier: MIT
// The map page: layout of a scaling, the query with the manual list, enabling, zoom, cluster members, and
// the map as a picture or a print job from the display window.
#include "pilesorts/fGraphTab.h"

#include "core/uCommonObjects.h"
#include "core/uGlobalVars.h"
#include "core/uRegistry.h"
#include "core/ui/fLog.h"
#include "network/ui/fEnabling.h"
#include "network/ui/fFilterBox.h"
#include "network/ui/fLabeling.h"
#include "network/ui/fObjectSpaceQueryIntf.h"
#include "pilesorts/fDisplayWin.h"
#include "pilesorts/fMain.h"
#include "pilesorts/uGraphTabHost.h"
#include "pilesorts/uManager.h"
#include "pilesorts/uScrollBoxEx.h"
#include "platform/uPageControl.h"
#include "platform/uStringAlignGrid.h"

#include "GraphTabTestAccess.h"
#include "WindowTestSupport.h"
#include "network/ui/ObjectSpaceQueryIntfTestAccess.h"

#include "common/DialogScript.h"
#include "common/DisplayWinBaseTestAccess.h"
#include "common/TestSupport.h"
#include "network/SubjectTables.h"
#include "network/ui/EnablingTestAccess.h"
#include "network/ui/ExternalTools.h"
#include "network/ui/FilterBoxTestAccess.h"

#include <QApplication>
#include <QComboBox>
#include <QDeadlineTimer>
#include <QDir>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QRadioButton>
#include <QScrollBar>
#include <QStyle>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QToolButton>
#include <QtEndian>

#include <cmath>

using Access = TGraphTabTestAccess;

namespace {

/// A manager stand-in that counts what the page asks of it.
class TFakeHost : public IGraphTabHost
{
public:
    void ClusterByAttribute(TfrmGraphTab* page) override { ClusteredPages << page; }
    void RefreshAttributeTabs() override { ++AttributeRefreshes; }
    void RefreshMatrixTabs() override { ++MatrixRefreshes; }
    void Undo() override { ++Undos; }
    void SetDataChanged(bool value) override { Globals().SetDataChanged(value); }

    QList<TfrmGraphTab*> ClusteredPages;
    int AttributeRefreshes = 0;
    int MatrixRefreshes = 0;
    int Undos = 0;
};

/// A square similarity matrix of the points' distances: 100 − distance, so nearer points are more alike.
tsmat SimilaritiesOf(const QList<QPointF>& points)
{
    tsmat matrix;
    const int n = int(points.size());
    matrix.SetSize(n, n);
    for (int i = 1; i <= n; ++i) {
        for (int j = 1; j <= n; ++j) {
            const QPointF d = points[i - 1] - points[j - 1];
            matrix.SetCell(i, j, i == j ? 0.0f : float(100.0 - std::hypot(d.x(), d.y())));
        }
    }
    return matrix;
}

QString NodeIDs(const IGraphModel& model)
{
    QStringList ids;
    for (int node = 0; node < model.Count(); ++node) {
        ids << model.GetNode(node)->GetID();
    }
    return ids.join(' ');
}

QString EnabledNodeIDs(const IGraphModel& model)
{
    QStringList ids;
    for (int node = 0; node < model.Count(); ++node) {
        if (model.GetNode(node)->GetEnabled()) {
            ids << model.GetNode(node)->GetID();
        }
    }
    return ids.join(' ');
}

QString SelectedNodeIDs(const IGraphModel& model)
{
    QStringList ids;
    for (int node = 0; node < model.Count(); ++node) {
        if (model.GetNode(node)->GetSelected()) {
            ids << model.GetNode(node)->GetID();
        }
    }
    return ids.join(' ');
}

/// Five items in general position (distinct distances): a map a scaling can reproduce without stress.
const QList<QPointF> FivePoints = {{0, 0}, {10, 1}, {3, 9}, {14, 12}, {7, 20}};

class GraphTabFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Globals().SetDataChanged(false);
        Globals().SetDataProcessed(true);
        items = MakeSubjectTable("ID Label", {"1 apple", "2 pear", "3 plum", "4 fig", "5 kiwi"});
        page.SetHost(&host);
        page.resize(1000, 700);
        page.show();
        QApplication::processEvents();
        page.FitMap();
    }

    void ShowFive() { page.ShowMap(SimilaritiesOf(FivePoints), *items, true); }

    /// Ticks (Checked), unticks (Unchecked) or grays the manual list's item of the ID without re-running
    /// the query.
    void SetManual(const QString& id, Qt::CheckState state)
    {
        const QSignalBlocker blocker(Access::ManualList(page));
        for (int row = 0; row < Access::ManualList(page)->count(); ++row) {
            if (Access::ManualList(page)->item(row)->text() == id) {
                Access::ManualList(page)->item(row)->setCheckState(state);
            }
        }
    }

    IGraphModel& Model() { return *Access::Map(page)->GetModel(); }

    TFakeHost host;
    std::unique_ptr<TSubjects> items;
    TfrmGraphTab page;
};

TEST_F(GraphTabFixture, OneEnabledSubjectSitsAtTheViewCornerAndTheDisabledOnesInTheTopRow)
{
    // Given three items of which only the second is enabled
    items = MakeSubjectTable("ID Label", {"a x", "b y", "c z"});
    items->SetEnabled(0, false);
    items->SetEnabled(2, false);
    tsmat prox;
    prox.SetSize(3, 3);
    prox.FillZero();

    // When the map is shown
    page.ShowMap(prox, *items, true);

    // Then the scaling is the single point, drawn at the view rectangle's top-left corner, and the disabled
    // items take the places (30, 20) and (60, 20) in row order
    EXPECT_EQ(page.InfoText(), "Nodes: 1,  Iterations: 1,  Stress:  0.000");
    const int bar = page.style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    ASSERT_EQ(Model().Count(), 3);
    EXPECT_EQ(Model().GetNode(1)->GetPosition(), QPoint(bar + 50, 2 * bar));
    EXPECT_EQ(Model().GetNode(0)->GetPosition(), QPoint(30, 20));
    EXPECT_EQ(Model().GetNode(2)->GetPosition(), QPoint(60, 20));
    EXPECT_FALSE(Model().GetNode(0)->GetEnabled());
    EXPECT_TRUE(Model().GetNode(1)->GetEnabled());
    // The configuration has one row per enabled item; the base places one per node
    EXPECT_EQ(page.Coordinates().Rows(), 1);
    EXPECT_EQ(Access::BaseCoords(page).Rows(), 3);
}

TEST_F(GraphTabFixture, ExactDistancesAreScaledWithoutStressAndKeepTheirOrder)
{
    ShowFive();

    // Five points of the plane are reproduced exactly by a two-dimensional scaling: stress 0.
    const QString info = page.InfoText();
    EXPECT_TRUE(info.startsWith("Nodes: 5,  Iterations: ")) << info.toStdString();
    EXPECT_TRUE(info.endsWith(",  Stress:  0.000")) << info.toStdString();
    ASSERT_EQ(Model().Count(), 5);
    EXPECT_EQ(NodeIDs(Model()), "1 2 3 4 5");
    // The map keeps the ranks of the distances: the nearest pair (1 and 2... by construction 10.05) is
    // nearer on screen than the farthest (1 and 5, 21.19).
    const auto screenDistance = [&](int a, int b) {
        const QPoint d = Model().GetNode(a)->GetPosition() - Model().GetNode(b)->GetPosition();
        return std::hypot(double(d.x()), double(d.y()));
    };
    EXPECT_LT(screenDistance(0, 1), screenDistance(0, 4));
    EXPECT_LT(screenDistance(2, 4), screenDistance(0, 3));
}

TEST_F(GraphTabFixture, AStressOfAnImperfectConfigurationIsReportedWithThreeDecimals)
{
    // Four points whose similarities cannot lie in a plane with the same ranks: a tetrahedron (all six
    // distances equal but one pair) is flattened with some stress.
    tsmat prox;
    prox.SetSize(4, 4);
    const float cells[4][4] = {{0, 5, 5, 5}, {5, 0, 5, 5}, {5, 5, 0, 5}, {5, 5, 5, 0}};
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j) {
            prox.SetCell(i + 1, j + 1, cells[i][j]);
        }
    }
    items = MakeSubjectTable("ID Label", {"1 a", "2 b", "3 c", "4 d"});
    page.ShowMap(prox, *items, true);
    const QString info = page.InfoText();
    const QString stress = info.section("Stress: ", 1);
    ASSERT_EQ(stress.size(), 6) << info.toStdString();
    EXPECT_EQ(stress.indexOf('.'), 2);
}

TEST_F(GraphTabFixture, AnEmptyOrNonSquareMatrixIsIgnored)
{
    ShowFive();
    const QString info = page.InfoText();
    tsmat wide;
    wide.SetSize(2, 3);
    page.ShowMap(wide, *items, true);
    tsmat empty;
    page.ShowMap(empty, *items, true);
    EXPECT_EQ(page.InfoText(), info);
    EXPECT_EQ(Model().Count(), 5);
}

TEST_F(GraphTabFixture, AFailedScalingSaysSoAndLeavesTheMapAsItWas)
{
    ShowFive();
    const QPoint before = Model().GetNode(0)->GetPosition();
    tsmat broken = SimilaritiesOf(FivePoints);
    broken.SetCell(1, 2, std::nanf(""));
    broken.SetCell(2, 1, std::nanf(""));
    {
        TDialogScript script;
        script.Message("Coordinates conversion error. Cannot show the graph.", TMsgDlgType::Error);
        page.ShowMap(broken, *items, true);
    }
    EXPECT_EQ(page.InfoText(), "");
    EXPECT_EQ(Model().Count(), 5);
    EXPECT_EQ(Model().GetNode(0)->GetPosition(), before);
}

struct TMemoCase
{
    const char* Name;
    const char* Text;
    QStringList Excluded;
    QStringList Included;
    const char* Memo;
};

TEST_F(GraphTabFixture, TheMemoStatesTheQueryWithTheManualDecisions)
{
    const TMemoCase cases[] = {
        {"query alone", "Label in [apple]", {}, {}, "Label in [apple]"},
        {"query, one excluded", "Label in [apple]", {"2"}, {}, "(Label in [apple]) AND not ID in [2]"},
        {"query, one included", "Label in [apple]", {}, {"3"}, "(Label in [apple]) OR ID in[3]"},
        {"query, both", "q", {"1", "2"}, {"3", "5"}, "((q) AND not ID in [1,2]) OR ID in[3,5]"},
        {"no query, excluded", "", {"4"}, {}, "Not ID in [4]"},
        {"no query, included", "", {}, {"4", "5"}, "ID in[4,5]"},
        {"no query, both", "", {"1"}, {"4"}, "(Not ID in [1]) OR ID in[4]"},
        {"nothing", "", {}, {}, ""},
    };
    ShowFive();
    for (const TMemoCase& c : cases) {
        SCOPED_TRACE(c.Name);
        for (const char* id : {"1", "2", "3", "4", "5"}) {
            SetManual(id, Qt::PartiallyChecked);
        }
        for (const QString& id : c.Excluded) {
            SetManual(id, Qt::Unchecked);
        }
        for (const QString& id : c.Included) {
            SetManual(id, Qt::Checked);
        }
        page.ApplyQuery(QString::fromUtf8(c.Text), "1\r\n");
        EXPECT_EQ(Access::QueryMemo(page)->toPlainText(), QString::fromUtf8(c.Memo));
    }
}

TEST_F(GraphTabFixture, FilteringEnablesTheFoundIDsWithTheManualDecisionsOnTopAndTellsTheData)
{
    ShowFive();
    ASSERT_TRUE(TObjectSpaceQueryIntfTestAccess::FilteringButton(*Access::QueryPanel(page))->isChecked());
    SetManual("4", Qt::Checked);
    SetManual("1", Qt::Unchecked);
    Model().GetNode(1)->SetSelected(true);
    Globals().SetDataProcessed(true);
    const int refreshes = host.AttributeRefreshes;

    // IDs are matched without regard to case; the manual list is exact
    page.ApplyQuery("q", "1\r\n3\r\n");

    EXPECT_EQ(EnabledNodeIDs(Model()), "3 4");
    EXPECT_EQ(items->GetEnabledIDs().join(' '), "3 4");
    EXPECT_EQ(SelectedNodeIDs(Model()), "");
    EXPECT_EQ(host.AttributeRefreshes, refreshes + 1);
    EXPECT_TRUE(Globals().DataChanged());
    EXPECT_FALSE(Globals().DataProcessed());

    // No category ticked: every node disabled but those ticked in the manual list
    page.ApplyQuery("q", "");
    EXPECT_EQ(EnabledNodeIDs(Model()), "4");
    EXPECT_EQ(items->GetEnabledIDs().join(' '), "4");
}

TEST_F(GraphTabFixture, SelectionModeEnablesEveryNodeAndSelectsTheFoundIDs)
{
    ShowFive();
    page.ApplyQuery("q", "2\r\n");
    ASSERT_EQ(EnabledNodeIDs(Model()), "2");
    const int refreshes = host.AttributeRefreshes;

    TObjectSpaceQueryIntfTestAccess::SelectionButton(*Access::QueryPanel(page))->setChecked(true);
    SetManual("5", Qt::Checked);
    SetManual("2", Qt::Unchecked);
    page.ApplyQuery("q", "1\r\n2\r\n3\r\n");

    EXPECT_EQ(EnabledNodeIDs(Model()), "1 2 3 4 5");
    EXPECT_EQ(SelectedNodeIDs(Model()), "1 3 5");
    // The subjects keep the flags of the last filtering
    EXPECT_EQ(items->GetEnabledIDs().join(' '), "2");
    EXPECT_EQ(host.AttributeRefreshes, refreshes);

    page.ApplyQuery("q", "");
    EXPECT_EQ(SelectedNodeIDs(Model()), "5");
}

TEST_F(GraphTabFixture, FlagsReachTheSubjectOfTheSameIDWhenNodesAndRowsDifferInOrder)
{
    // Given a map of items 1, 2, 4, 5 and then a table into which item 3 was inserted in the middle: the
    // update appends its node at the end, so node 2 is item 4 but row 2 is item 3
    items = MakeSubjectTable("ID Label", {"1 apple", "2 pear", "4 fig", "5 kiwi"});
    page.ShowMap(SimilaritiesOf({FivePoints[0], FivePoints[1], FivePoints[3], FivePoints[4]}), *items, true);
    auto grown = MakeSubjectTable("ID Label", {"1 apple", "2 pear", "3 plum", "4 fig", "5 kiwi"});
    page.ShowMap(SimilaritiesOf(FivePoints), *grown, true);
    ASSERT_EQ(NodeIDs(Model()), "1 2 4 5 3");
    // The base places follow the nodes: the appended node 3 has one of its own
    ASSERT_EQ(Access::BaseCoords(page).Rows(), 5);

    // When a filtering query keeps items 3 and 5
    page.ApplyQuery("q", "3\r\n5\r\n");

    // Then exactly those rows are enabled
    EXPECT_EQ(EnabledNodeIDs(Model()), "5 3");
    EXPECT_EQ(grown->GetEnabledIDs().join(' '), "3 5");
}

TEST_F(GraphTabFixture, DisableAsksForAllNodesOnlyWhenNothingIsSelected)
{
    ShowFive();
    {
        TDialogScript script;
        script.Message("Selected nodes not found. Disable all nodes?", TMsgDlgType::Confirmation, mrNo);
        page.DisableRequest();
    }
    EXPECT_EQ(EnabledNodeIDs(Model()), "1 2 3 4 5");

    Model().GetNode(2)->SetSelected(true);
    {
        TDialogScript script; // no question with a selection
        page.DisableRequest();
    }
    EXPECT_EQ(EnabledNodeIDs(Model()), "1 2 4 5");

    Model().UnselectAll();
    {
        TDialogScript script;
        script.Message("Selected nodes not found. Disable all nodes?", TMsgDlgType::Confirmation, mrYes);
        page.DisableRequest();
    }
    EXPECT_EQ(EnabledNodeIDs(Model()), "");
    {
        TDialogScript script; // every node disabled: nothing to ask
        page.DisableRequest();
    }
}

TEST_F(GraphTabFixture, EnableAllEnablesNodesAndRowsAndForgetsTheManualDecisions)
{
    ShowFive();
    page.ManualNodeAction("2", false);
    EXPECT_FALSE(Access::ManualPanel(page)->isHidden());
    page.ApplyQuery("q", "1\r\n3\r\n");
    ASSERT_EQ(EnabledNodeIDs(Model()), "1 3");

    // The query is run again afterwards: Enable All keeps what the query keeps
    page.ApplyQuery("q", "1\r\n2\r\n3\r\n4\r\n5\r\n");
    page.ManualNodeAction("2", false);
    page.EnableAll();
    EXPECT_EQ(EnabledNodeIDs(Model()), "1 2 3 4 5");
    EXPECT_EQ(items->EnabledCount(), 5);
    EXPECT_TRUE(Access::ManualPanel(page)->isHidden());
    for (int row = 0; row < Access::ManualList(page)->count(); ++row) {
        EXPECT_EQ(Access::ManualList(page)->item(row)->checkState(), Qt::PartiallyChecked);
    }
}

TEST_F(GraphTabFixture, ManualActionsTickTheListAndAnUnknownIDStillShowsIt)
{
    ShowFive();
    ASSERT_TRUE(Access::ManualPanel(page)->isHidden());
    page.ManualNodeAction("nope", true);
    EXPECT_FALSE(Access::ManualPanel(page)->isHidden());
    page.ManualNodeAction("3", true);
    page.ManualNodeDeleted("4");
    EXPECT_EQ(Access::ManualList(page)->item(2)->checkState(), Qt::Checked);
    EXPECT_EQ(Access::ManualList(page)->item(3)->checkState(), Qt::Unchecked);

    page.CloseManualList();
    EXPECT_TRUE(Access::ManualPanel(page)->isHidden());
    EXPECT_EQ(Access::ManualList(page)->item(2)->checkState(), Qt::PartiallyChecked);
}

TEST_F(GraphTabFixture, ZoomingOutEndsInTheFittedViewWithTheNodesAtTheirBasePlaces)
{
    ShowFive();
    const QSize fitted = Access::Map(page)->size();
    const QPoint base = Model().GetNode(3)->GetPosition();

    page.ZoomIn();
    page.ZoomIn();
    // 1.2 twice, each rounded to a pixel
    const int once = int(std::nearbyint(fitted.width() * 1.2));
    EXPECT_EQ(Access::Map(page)->width(), int(std::nearbyint(once * 1.2)));
    EXPECT_NE(Model().GetNode(3)->GetPosition(), base);

    page.ZoomOut();
    EXPECT_EQ(Access::Map(page)->width(), int(std::nearbyint(int(std::nearbyint(once * 1.2)) / 1.2)));
    page.ZoomOut();
    page.ZoomOut();
    EXPECT_EQ(Access::Map(page)->size(), fitted);
    EXPECT_EQ(Model().GetNode(3)->GetPosition(), base);
    EXPECT_EQ(Access::ScrollBox(page)->HorzPosition(), 0);
    EXPECT_EQ(Access::HorzRange(page), 0);
}

TEST_F(GraphTabFixture, ZoomKeepsTheScrolledShareAndASavedRangeOfTheBoxExtentStartsAtTheEdge)
{
    ShowFive();
    const int client = Access::ScrollBox(page)->ClientWidth();
    const QSize fitted = Access::Map(page)->size();

    // Nothing scrolled yet (saved range 0): the zoomed map is centred
    page.ZoomTo(fitted.width() * 2, fitted.height() * 2, false);
    const int extent = Access::Map(page)->width() - Access::ScrollBox(page)->ClientWidth();
    EXPECT_EQ(Access::ScrollBox(page)->HorzPosition(), int(std::nearbyint(extent * 0.5)));

    // A saved range equal to the box extent leaves no proportion to keep: the map starts at its edge
    Access::SetHorzScrollState(page, client, 40);
    page.ZoomTo(fitted.width() * 3, fitted.height() * 2, false);
    EXPECT_EQ(Access::ScrollBox(page)->HorzPosition(), 0);
    EXPECT_TRUE(Access::Map(page)->isVisible());

    // A saved quarter of the way stays a quarter of the way
    Access::SetHorzScrollState(page, client + 400, 100);
    page.ZoomTo(fitted.width() * 3, fitted.height() * 2, false);
    const int newExtent = Access::Map(page)->width() - Access::ScrollBox(page)->ClientWidth();
    EXPECT_EQ(Access::ScrollBox(page)->HorzPosition(), int(std::nearbyint(newExtent * 0.25)));
}

TEST_F(GraphTabFixture, AUserScrollIsSavedAndTheFitMessageFitsTheMapLater)
{
    ShowFive();
    page.ZoomIn();
    page.ZoomIn();
    ASSERT_GT(Access::ScrollBox(page)->horizontalScrollBar()->maximum(), 30);

    // The user drags the bar: the page keeps range and position
    Access::ScrollBox(page)->horizontalScrollBar()->setValue(30);
    EXPECT_EQ(Access::HorzPosition(page), 30);
    EXPECT_EQ(Access::HorzRange(page), Access::Map(page)->width());

    // The fit message is handled when the event loop reaches it, not when it is posted
    page.PostFitMap();
    EXPECT_NE(Access::Map(page)->size(), Access::ScrollBox(page)->maximumViewportSize());
    QApplication::processEvents();
    EXPECT_EQ(Access::Map(page)->size(), Access::ScrollBox(page)->maximumViewportSize());
    EXPECT_EQ(Access::HorzRange(page), 0);
    EXPECT_EQ(Access::HorzPosition(page), 0);
}

struct TMembersCase
{
    const char* Line;
    QStringList IDs;
    int DisabledNode;
    const char* Kept;
};

TEST_F(GraphTabFixture, DisabledMembersLeaveTheClusterLinesAsWholeWords)
{
    const TMembersCase cases[] = {
        {"r1 r2 r3", {"r1", "r2", "r3"}, 1, "r1 r3"}, {"1 12 2", {"1", "2", "12"}, 0, "12 2"},
        {"1 12 2", {"1", "2", "12"}, 1, "1 12 "},     {"a b", {"a", "b", "c"}, 2, "a b"},
        {"Ab ab", {"ab", "Ab", "x"}, 0, "Ab "},
    };
    for (const TMembersCase& c : cases) {
        SCOPED_TRACE(c.Line);
        auto subjects = MakeSubjectTable("ID", {c.IDs[0], c.IDs[1], c.IDs[2]});
        page.ClearGraph();
        page.ShowMap(SimilaritiesOf({FivePoints[0], FivePoints[1], FivePoints[2]}), *subjects, true);
        Model().GetNode(c.DisabledNode)->SetEnabled(false);
        EXPECT_EQ(page.RemoveDisabledMembers(QString::fromUtf8(c.Line)), QString::fromUtf8(c.Kept));
    }
}

TEST_F(GraphTabFixture, ClearGraphEmptiesTheMapAndItsMatrices)
{
    ShowFive();
    page.ZoomIn();
    page.ClearGraph();
    EXPECT_EQ(Model().Count(), 0);
    EXPECT_EQ(page.Coordinates().Rows(), 0);
    EXPECT_EQ(Access::BaseCoords(page).Rows(), 0);
    EXPECT_EQ(Access::Map(page)->size(), Access::ScrollBox(page)->maximumViewportSize());
    EXPECT_EQ(page.LabelVariable(), "");
}

TEST_F(GraphTabFixture, TheClustersButtonAndTheUndoRequestReachTheManager)
{
    ShowFive();
    Access::ClustersButton(page)->click();
    ASSERT_EQ(host.ClusteredPages.size(), 1);
    EXPECT_EQ(host.ClusteredPages[0], &page);
    emit Access::Map(page)->OnUndoRequest();
    EXPECT_EQ(host.Undos, 1);
}

TEST_F(GraphTabFixture, TheEnablingDialogStartsFromTheSelectionAndActsOnTheOtherNodes)
{
    ShowFive();
    // Nothing selected and nothing disabled: the dialog starts on "Disabled"
    bool startedEnabled = true;
    {
        TDialogScript script;
        script.Form("Enable/Disable", [&](QDialog& form) {
            auto& dialog = static_cast<TfrmEnabling&>(form);
            startedEnabled = TEnablingTestAccess::EnabledButton(dialog)->isChecked();
            return 2;
        });
        page.EnableRequest();
    }
    EXPECT_FALSE(startedEnabled);
    EXPECT_EQ(EnabledNodeIDs(Model()), "1 2 3 4 5");

    // Two selected: "All - except selected nodes" with "Disabled" disables the three others, and the query
    // run afterwards keeps that as manual decisions
    Model().GetNode(0)->SetSelected(true);
    Model().GetNode(4)->SetSelected(true);
    {
        TDialogScript script;
        script.Form("Enable/Disable", [&](QDialog& form) {
            auto& dialog = static_cast<TfrmEnabling&>(form);
            dialog.ChooseAttribute("All - except selected nodes");
            TEnablingTestAccess::DisabledButton(dialog)->setChecked(true);
            return 1;
        });
        page.EnableRequest();
    }
    EXPECT_EQ(EnabledNodeIDs(Model()), "1 5");
    EXPECT_EQ(items->GetEnabledIDs().join(' '), "1 5");
    EXPECT_FALSE(Access::ManualPanel(page)->isHidden());
}

TEST_F(GraphTabFixture, ALabelVariableRelabelsTheNodesAndRefreshesTheTables)
{
    items = MakeSubjectTable("ID Label Kind",
                             {"1 apple fruit", "2 pear fruit", "3 plum stone", "4 fig fig", "5 kiwi berry"});
    ShowFive();
    const int refreshes = host.AttributeRefreshes;
    {
        TDialogScript script;
        script.Form("Labels", [](QDialog& form) {
            static_cast<TfrmLabeling&>(form).ChooseAttribute("Kind");
            return 1;
        });
        Access::LabelsButton(page)->click();
    }
    EXPECT_EQ(Model().GetNode(2)->GetLabel(), "stone");
    EXPECT_EQ(page.LabelVariable(), "Kind");
    EXPECT_EQ(items->GetLabels().join(' '), "fruit fruit stone fig berry");
    EXPECT_EQ(host.AttributeRefreshes, refreshes + 1);
    EXPECT_EQ(host.MatrixRefreshes, 1);
}

TEST_F(GraphTabFixture, TheClusterPanelOutlinesTheTickedClustersWithoutTheDisabledMembers)
{
    items = MakeSubjectTable("ID Label _partition1",
                             {"1 apple 1", "2 pear 1", "3 plum 2", "4 fig 2", "5 kiwi 2"});
    ShowFive();
    page.ShowClusterPanel(*items);
    ASSERT_NE(Access::ClusterPanel(page), nullptr);
    EXPECT_FALSE(Access::ClusteringFrame(page)->isHidden());
    const auto clusters = [&]() {
        QStringList list;
        for (int node = 0; node < Model().Count(); ++node) {
            list << QString::number(Model().GetNode(node)->GetCluster());
        }
        return list.join(' ');
    };
    EXPECT_EQ(clusters(), "0 0 1 1 1");
    EXPECT_EQ(Model().GetClusterCount(), 2);

    // A node filtered out leaves its outline
    page.ApplyQuery("q", "1\r\n2\r\n3\r\n5\r\n");
    EXPECT_EQ(clusters(), "0 0 1 -1 1");

    // Closing the panel removes every outline
    Access::ClosePartitionButton(page)->click();
    EXPECT_TRUE(Access::ClusteringFrame(page)->isHidden());
    EXPECT_EQ(Access::ClusterPanel(page), nullptr);
    EXPECT_EQ(clusters(), "-1 -1 -1 -1 -1");
}

// ---------------------------------------------------------------------------------------------------------
// The display window's maps

class DisplayMapsFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        items = MakeSubjectTable("ID Label", {"1 apple", "2 pear", "3 plum", "4 fig", "5 kiwi"});
        window.resize(1100, 750);
        window.show();
        window.ShowTab(TTabKind::ItemMDS, true);
        QApplication::processEvents();
        window.ItemsMap()->FitMap();
        window.DrawItemMap(SimilaritiesOf(FivePoints), *items, true);
    }

    std::unique_ptr<TSubjects> items;
    TfrmDisplayWin window;
};

TEST_F(DisplayMapsFixture, EachMapPageCarriesItsHeaderAndIcon)
{
    EXPECT_EQ(Access::HeaderLabel(*window.ItemsMap())->text(), "Select items such that:");
    EXPECT_EQ(Access::HeaderLabel(*window.RespondentsMap())->text(), "Select resps such that:");
    EXPECT_TRUE(Access::RespondentIcon(*window.ItemsMap())->isHidden());
    EXPECT_FALSE(Access::ItemIcon(*window.ItemsMap())->isHidden());
    EXPECT_TRUE(Access::ItemIcon(*window.RespondentsMap())->isHidden());
    EXPECT_FALSE(Access::RespondentIcon(*window.RespondentsMap())->isHidden());
    EXPECT_EQ(Access::TitleLabel(*window.ItemsMap())->text(), "Multi-dimensional Scaling");
    EXPECT_EQ(Access::Map(*window.ItemsMap())->GetModel()->Count(), 5);
}

TEST_F(DisplayMapsFixture, MapEditsReachTheRowsByIDAndNeverDeleteOne)
{
    // Given a table that grew by a row the map has not seen
    auto grown = MakeSubjectTable("ID Label", {"1 apple", "2 pear", "3 plum", "4 fig", "5 kiwi", "6 lime"});
    grown->SetEnabled(5, false);
    IGraphModel& model = *Access::Map(*window.ItemsMap())->GetModel();
    model.GetNode(1)->SetEnabled(false);

    ASSERT_TRUE(window.ReadMapEdits(TTabKind::ItemMDS, *grown));
    EXPECT_EQ(grown->Data().RowCount(), 6);
    EXPECT_EQ(grown->GetEnabledIDs().join(' '), "1 3 4 5");
    EXPECT_FALSE(window.ReadMapEdits(TTabKind::ItemAggProx, *grown));
}

TEST_F(DisplayMapsFixture, ClearAllClearsBothMaps)
{
    window.ClearAll();
    EXPECT_EQ(Access::Map(*window.ItemsMap())->GetModel()->Count(), 0);
}

TEST_F(DisplayMapsFixture, TheMapIsSavedAsBitmapJpegAndMetafile)
{
    if (!ToolExists("convert")) {
        GTEST_SKIP() << "ImageMagick is not installed (scripts/install-deps installs it)";
    }
    QTemporaryDir folder;
    const TfrmGraphTab* map = window.ItemsMap();
    const QSize area(Access::ScrollBox(*map)->ClientWidth(), Access::ScrollBox(*map)->ClientHeight());
    // The first node's centre in the picture: the node is drawn in its colour (default red family) on white
    const QPoint node = Access::Map(*map)->GetModel()->GetNode(0)->GetPosition();
    for (const QString name : {"map.bmp", "map.JPG"}) {
        SCOPED_TRACE(name.toStdString());
        const QString file = folder.filePath(name);
        ASSERT_TRUE(window.SaveOrPrintMap(TTabKind::ItemMDS, true, file, 24));
        const QImage picture = DecodeWithImageMagick(file);
        ASSERT_FALSE(picture.isNull());
        EXPECT_EQ(picture.size(), area);
        // A one-pixel black border around white
        EXPECT_LT(qGray(picture.pixel(0, area.height() / 2)), 40);
        EXPECT_GT(qGray(picture.pixel(area.width() / 2, 3)), 215);
        EXPECT_LT(qGray(picture.pixel(node)), 200);
    }
    // ImageMagick reads no metafile here: its header and its one bitmap record are read back instead.
    const QString metafile = folder.filePath("map.emf");
    ASSERT_TRUE(window.SaveOrPrintMap(TTabKind::ItemMDS, true, metafile, 8));
    const QByteArray emf = ReadFileBytes(metafile);
    const auto u32 = [&](qsizetype at) { return qFromLittleEndian<quint32>(emf.constData() + at); };
    const auto i32 = [&](qsizetype at) { return qFromLittleEndian<qint32>(emf.constData() + at); };
    ASSERT_GT(emf.size(), 100);
    EXPECT_EQ(u32(0), 1u); // the header record
    EXPECT_EQ(emf.mid(40, 4), QByteArray(" EMF"));
    qsizetype at = 0;
    qsizetype stretch = -1;
    while (at + 8 <= emf.size() && u32(at + 4) >= 8) {
        if (u32(at) == 81) { // the stretch-DIB record
            stretch = at;
        }
        at += u32(at + 4);
    }
    ASSERT_GE(stretch, 0);
    EXPECT_EQ(i32(stretch + 40), area.width()); // source width and height
    EXPECT_EQ(i32(stretch + 44), area.height());
    const qsizetype info = stretch + u32(stretch + 48);
    EXPECT_EQ(i32(info + 4), area.width()); // the bitmap's own header
    EXPECT_EQ(std::abs(i32(info + 8)), area.height());
    EXPECT_EQ(qFromLittleEndian<quint16>(emf.constData() + info + 14), 8);

    EXPECT_FALSE(window.SaveOrPrintMap(TTabKind::ItemMDS, true, QString(), 8));
    EXPECT_FALSE(window.SaveOrPrintMap(TTabKind::ItemAggProx, true, folder.filePath("x.bmp"), 8));
}

TEST_F(DisplayMapsFixture, TheMapIsPrintedAsOneJobOfTheChosenQueue)
{
    if (!ToolExists("pdfinfo") || !ToolExists("lpstat")) {
        GTEST_SKIP() << "poppler-utils or CUPS are not installed (scripts/install-deps installs them)";
    }
    const TToolRun queue = RunTool(QStringLiteral(TEST_DATA_DIR "/../../scripts/cups-pdf-queue"), {});
    if (queue.ExitCode != 0) {
        GTEST_SKIP() << "cupsd could not be started here: " << queue.Errors.toStdString();
    }
    const QDir folder(QString::fromUtf8(queue.Output).trimmed());
    const QStringList before = folder.entryList({"*.pdf"}, QDir::Files);
    window.SetSourceTitle(QStringLiteral("Map tab print %1").arg(QCoreApplication::applicationPid()));
    QPrinter chosen;
    chosen.setPrinterName(QStringLiteral("OLM_PDF"));
    ASSERT_TRUE(window.SaveOrPrintMap(TTabKind::ItemMDS, false, QString(), 8, &chosen));

    const QStringList printed = WaitForPrintedFiles(folder, before, QStringLiteral("Map_tab_print"), 1);
    ASSERT_EQ(printed.size(), 1) << "no job in " << folder.path().toStdString();
    const QString fresh = printed.front();
    const TToolRun info = RunTool("pdfinfo", {folder.filePath(fresh)});
    EXPECT_TRUE(info.Output.contains("Pages:           1")) << info.Output.toStdString();
    QFile::remove(folder.filePath(fresh));
}

// ---------------------------------------------------------------------------------------------------------
// Save As and Print of a map tab in the main window

class MapSaveAsFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        TRegistry::SetStorageFolder(settings.path());
        main = std::make_unique<TfrmMain>();
        main->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(main.get()));
        {
            TDialogScript script;
            script.OpenFile(TestDataPath(QStringLiteral("pilesorts/uManager/small.txt")));
            main->Action(TCommand::FileOpen1)->trigger();
        }
        items = MakeSubjectTable("ID Label", {"1 apple", "2 pear", "3 plum", "4 fig", "5 kiwi"});
        Display().ShowTab(TTabKind::ItemMDS, true);
        Display().ItemsMap()->FitMap();
        Display().DrawItemMap(SimilaritiesOf(FivePoints), *items, true);
        // The results are taken as current: the map shown is what Save As writes
        Globals().SetDataChanged(false);
        Globals().SetDataProcessed(true);
    }
    void TearDown() override
    {
        main.reset();
        TRegistry::SetStorageFolder(QString());
        Globals().Reset();
    }
    TfrmDisplayWin& Display() const { return *main->Manager()->Display(); }
    QString Out(const QString& name) const { return out.path() + u'/' + name; }

    QTemporaryDir settings;
    QTemporaryDir out;
    std::unique_ptr<TfrmMain> main;
    std::unique_ptr<TSubjects> items;
};

TEST_F(MapSaveAsFixture, TheChosenFilterGivesTheDepthAndTheExtensionTheFormat)
{
    ASSERT_TRUE(Globals().DataProcessed());
    ASSERT_EQ(Display().CurrentTabKind(), TTabKind::ItemMDS);
    struct TCase
    {
        const char* Name;
        int FilterIndex;
        int Bits; // of a bitmap file; 0 for a JPEG
    };
    const TCase cases[] = {
        {"mono.bmp", 1, 1}, {"c16.bmp", 2, 4}, {"c256.bmp", 3, 8}, {"full.bmp", 4, 24}, {"photo.jpg", 5, 0}};
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        const QString file = Out(QString::fromLatin1(c.Name));
        const int mark = int(main->Log()->Lines().size());
        {
            TDialogScript script;
            script.SaveFile(file, c.FilterIndex);
            main->Action(TCommand::FileSaveAs1)->trigger();
        }
        const QByteArray bytes = ReadFileBytes(file);
        ASSERT_GT(bytes.size(), 54);
        if (c.Bits > 0) {
            EXPECT_EQ(bytes.left(2), QByteArray("BM"));
            EXPECT_EQ(qFromLittleEndian<quint16>(bytes.constData() + 28), c.Bits);
        } else {
            EXPECT_EQ(bytes.left(2), QByteArray("\xFF\xD8"));
        }
        EXPECT_TRUE(
            main->Log()->Lines().mid(mark).contains(QStringLiteral("Saving pilesorts data:  ") + file));
    }
}

TEST_F(MapSaveAsFixture, NothingIsWrittenBeforeTheDataAreProcessedOrAfterACancel)
{
    {
        TDialogScript script;
        script.Cancel(TDialogKind::SaveFile);
        main->Action(TCommand::FileSaveAs1)->trigger();
    }
    Globals().SetDataProcessed(false);
    {
        TDialogScript script; // no dialog at all
        main->Action(TCommand::FileSaveAs1)->trigger();
    }
    EXPECT_TRUE(QDir(out.path()).isEmpty());
}

} // namespace

// ---------------------------------------------------------------------------------------------------------
// The maps of the workbench window, driven as the user does

namespace {

class TMapWindowTest : public TPilesortsWindowTest
{
protected:
    void SetUp() override
    {
        m_startSize = QSize(1100, 800);
        TPilesortsWindowTest::SetUp();
        if (HasFatalFailure()) {
            return;
        }
        TDialogScript script;
        script.OpenFile(TestDataPath(QStringLiteral("pilesorts/uManager/small.txt")));
        Trigger(TCommand::FileOpen1);
        ASSERT_TRUE(Globals().DataProcessed());
        QApplication::processEvents();
    }
    void ClickTab(const QString& caption)
    {
        ClickVisibleTab(TDisplayWinBaseTestAccess::Tabs(Display()), caption);
        QApplication::processEvents(); // the processing after the change runs when the loop gets there
    }
    void ResizeWindow(int width, int height)
    {
        m_main->resize(width, height);
        QApplication::processEvents();
    }
    /// Fails unless the map is fitted to its box and its nodes are laid out over the whole view of that
    /// box: inside the view, and the outermost node on each axis at the view's edge (the layout stretches
    /// each axis to the view).
    static void ExpectFittedLayout(const TfrmGraphTab* tab)
    {
        const QSize box = Access::ScrollBox(*tab)->maximumViewportSize();
        EXPECT_EQ(Access::Map(*tab)->size(), box);
        const int bar = tab->style()->pixelMetric(QStyle::PM_ScrollBarExtent);
        const int halfWidth = (box.width() - 2 * (bar + 50) + 1) / 2;
        const int halfHeight = (box.height() - 4 * bar + 1) / 2;
        const QPoint centre(bar + 50 + halfWidth, 2 * bar + halfHeight);
        const IGraphModel& model = *Access::Map(*tab)->GetModel();
        ASSERT_GT(model.Count(), 1);
        int reachX = 0;
        int reachY = 0;
        for (int node = 0; node < model.Count(); ++node) {
            const QPoint offset = model.GetNode(node)->GetPosition() - centre;
            EXPECT_LE(std::abs(offset.x()), halfWidth + 2) << "node " << node;
            EXPECT_LE(std::abs(offset.y()), halfHeight + 2) << "node " << node;
            reachX = std::max(reachX, std::abs(offset.x()));
            reachY = std::max(reachY, std::abs(offset.y()));
        }
        EXPECT_GE(reachX, halfWidth - 3) << "the layout spans the width of the box " << box.width();
        EXPECT_GE(reachY, halfHeight - 3) << "the layout spans the height of the box " << box.height();
    }
    /// Chooses a box's variable and ticks exactly the categories given.
    static void SetBox(TfrmFilterBox& box, const QString& variable, const QStringList& categories)
    {
        TFilterBoxTestAccess::Variables(box)->setCurrentIndex(
            TFilterBoxTestAccess::Variables(box)->findText(variable));
        TFilterBoxTestAccess::UncheckAllButton(box)->click();
        for (const QString& category : categories) {
            const QList<QListWidgetItem*> found =
                TFilterBoxTestAccess::Categories(box)->findItems(category, Qt::MatchExactly);
            ASSERT_EQ(found.size(), 1) << category.toStdString();
            found.first()->setCheckState(Qt::Checked);
        }
    }
};

} // namespace

TEST_F(TMapWindowTest, TheMapFollowsTheWindowAndZoomOutEndsInTheFittedView)
{
    TfrmGraphTab* tab = Display().ItemsMap();
    ASSERT_EQ(Display().CurrentTabKind(), TTabKind::ItemMDS);
    {
        SCOPED_TRACE("as opened");
        ExpectFittedLayout(tab);
    }
    const QSize large = Access::ScrollBox(*tab)->maximumViewportSize();

    // The trial's road: a small window, Zoom Out, the window as it was, Zoom Out again.
    ResizeWindow(700, 500);
    {
        SCOPED_TRACE("small window");
        ExpectFittedLayout(tab);
        EXPECT_LT(Access::ScrollBox(*tab)->maximumViewportSize().width(), large.width());
    }
    Access::ZoomOutButton(*tab)->click();
    {
        SCOPED_TRACE("zoomed out in the small window");
        ExpectFittedLayout(tab);
    }
    ResizeWindow(1100, 800);
    {
        SCOPED_TRACE("large again");
        ExpectFittedLayout(tab);
        EXPECT_GE(Access::ScrollBox(*tab)->maximumViewportSize().width(), large.width());
    }
    Access::ZoomOutButton(*tab)->click();
    {
        SCOPED_TRACE("zoomed out in the large window");
        ExpectFittedLayout(tab);
    }

    // Zoomed in, a smaller window keeps the zoom; zooming out ends in the fitted view of the window as it
    // is now, with the bars gone.
    Access::ZoomInButton(*tab)->click();
    Access::ZoomInButton(*tab)->click();
    const QSize zoomed = Access::Map(*tab)->size();
    ResizeWindow(900, 650);
    EXPECT_EQ(Access::Map(*tab)->size(), zoomed);
    for (int step = 0; step < 4; ++step) {
        Access::ZoomOutButton(*tab)->click();
    }
    {
        SCOPED_TRACE("zoomed out after the window changed while zoomed in");
        ExpectFittedLayout(tab);
        EXPECT_EQ(Access::ScrollBox(*tab)->horizontalScrollBar()->maximum(), 0);
        EXPECT_EQ(Access::HorzRange(*tab), 0);
    }

    // F9 draws the map again in the window as it is.
    Trigger(TCommand::ItemsMDS1);
    {
        SCOPED_TRACE("scaled again");
        ExpectFittedLayout(tab);
    }
}

TEST_F(TMapWindowTest, AQueryBoxOnADeletedAttributeIsNamedOnceAndDropped)
{
    TfrmGraphTab* tab = Display().ItemsMap();
    TfrmObjectSpaceQueryIntf* panel = Access::QueryPanel(*tab);
    ASSERT_EQ(panel->Boxes().size(), 1u);
    // name is beta or gamma AND id is b or c
    TFilterBoxTestAccess::JoinCondition(*panel->Boxes()[0])->setCurrentIndex(2);
    ASSERT_EQ(panel->Boxes().size(), 2u);
    SetBox(*panel->Boxes()[0], QStringLiteral("name"), {QStringLiteral("beta"), QStringLiteral("gamma")});
    SetBox(*panel->Boxes()[1], QStringLiteral("id"), {QStringLiteral("b"), QStringLiteral("c")});
    EXPECT_EQ(tab->QueryText(), QStringLiteral("( name in [beta,gamma] AND id in [b,c] )"));

    // The user deletes the name column and goes back to the map.
    ClickTab(QStringLiteral("I - Attr.Matrix"));
    ASSERT_EQ(Display().CurrentTabKind(), TTabKind::ItemAttr);
    TStringAlignGrid* grid = TDisplayWinBaseTestAccess::Grid(Display(), TTabKind::ItemAttr);
    ASSERT_EQ(grid->Cell(2, 0), QStringLiteral("name"));
    grid->SetSelection({2, 1, 2, 4});
    TDialogScript script;
    script.Message(QStringLiteral("This will permanently delete category \"name\".\r\n\r\nContinue?"),
                   TMsgDlgType::Confirmation, mrYes);
    Display().DeleteColumn();
    script.Message(QStringLiteral("Variable name not found"), TMsgDlgType::Information);
    ClickTab(QStringLiteral("Items MDS"));
    ASSERT_EQ(Display().CurrentTabKind(), TTabKind::ItemMDS);
    ASSERT_TRUE(Globals().DataProcessed());

    // The box on name is gone; the query is what the panel shows.
    ASSERT_EQ(panel->Boxes().size(), 1u);
    EXPECT_EQ(panel->Boxes()[0]->GetVariable(), QStringLiteral("id"));
    EXPECT_TRUE(panel->Boxes()[0]->GetJoin().isEmpty());
    EXPECT_TRUE(TFilterBoxTestAccess::CloseButton(*panel->Boxes()[0])->isHidden());
    EXPECT_EQ(tab->QueryText(), QStringLiteral("id in [b,c]"));
}

namespace {

/// The categories of a query box, each with its check mark as "+value" or "-value".
QStringList BoxCategories(const TfrmFilterBox& box)
{
    QStringList categories;
    const QListWidget* list = TFilterBoxTestAccess::Categories(box);
    for (int row = 0; row < list->count(); ++row) {
        categories << (list->item(row)->checkState() == Qt::Checked ? u'+' : u'-') + list->item(row)->text();
    }
    return categories;
}

} // namespace

// A study that fails its check, mended in the Text Data: once F9 draws the maps, the query panels list the
// items and respondents of the mended study, never those of the study before, and "Select All" under the
// list enables every item. A later edit of the Text Data is followed the same way.
TEST_F(TMapWindowTest, TheQueryListsFollowEveryNewStudyAndEveryEditTakenOver)
{
    const QString study = QDir(m_settings.path()).filePath(QStringLiteral("night.txt"));
    ASSERT_TRUE(WriteFileBytes(study, "*title\r\nNight animals\r\n\r\n"
                                      "*item data\r\nid\r\nbat\r\nfox\r\nowl\r\nwolf\r\n\r\n"
                                      "*respondent data\r\nid\r\ns1\r\ns2\r\ns3\r\n\r\n"
                                      "*pilesorts\r\n"
                                      "respondent s1\r\npile 1: bat owl\r\npile 2: fox wolff\r\n"
                                      "respondent s2\r\npile 1: bat owl fox\r\npile 2: wolf\r\n"
                                      "respondent s3\r\npile 1: bat\r\npile 2: owl fox wolf\r\n"));
    TDialogScript script;
    script.OpenFile(study);
    Trigger(TCommand::FileOpen1);
    ASSERT_FALSE(Globals().DataProcessed()) << "wolff is no item";
    ClickTab(QStringLiteral("Text Data"));
    ASSERT_TRUE(ReplaceInTextData(TDisplayWinBaseTestAccess::Source(Display()), QStringLiteral("wolff"),
                                  QStringLiteral("wolf")));
    ASSERT_TRUE(Globals().DataChanged());
    ClickTab(QStringLiteral("I - Attr.Matrix"));
    Trigger(TCommand::ItemsMDS1);
    ASSERT_TRUE(Globals().DataProcessed()) << m_main->Log()->Lines().join(u'\n').toStdString();

    TfrmObjectSpaceQueryIntf* items = Access::QueryPanel(*Display().ItemsMap());
    TfrmObjectSpaceQueryIntf* respondents = Access::QueryPanel(*Display().RespondentsMap());
    ASSERT_EQ(items->Boxes().size(), 1u);
    ASSERT_EQ(respondents->Boxes().size(), 1u);
    EXPECT_EQ(BoxCategories(*items->Boxes()[0]), (QStringList{"+bat", "+fox", "+owl", "+wolf"}));
    EXPECT_EQ(BoxCategories(*respondents->Boxes()[0]), (QStringList{"+s1", "+s2", "+s3"}));
    EXPECT_FALSE(Access::QueryMemo(*Display().ItemsMap())->toPlainText().contains(QStringLiteral("cat")))
        << "no query in words of the study before";

    TFilterBoxTestAccess::UncheckAllButton(*items->Boxes()[0])->click();
    TFilterBoxTestAccess::CheckAllButton(*items->Boxes()[0])->click();
    EXPECT_EQ(Display().ItemsMap()->QueryText(), QStringLiteral("id in [bat,fox,owl,wolf]"));
    EXPECT_EQ(Data().Items.EnabledCount(), 4);

    // An edit taken over renames an item: its list follows once the map is drawn again.
    ClickTab(QStringLiteral("Text Data"));
    ASSERT_TRUE(ReplaceInTextData(TDisplayWinBaseTestAccess::Source(Display()), QStringLiteral("owl"),
                                  QStringLiteral("owlet")));
    ASSERT_TRUE(Globals().DataChanged());
    ClickTab(QStringLiteral("I - Attr.Matrix"));
    Trigger(TCommand::ItemsMDS1);
    ASSERT_TRUE(Globals().DataProcessed());
    EXPECT_EQ(BoxCategories(*items->Boxes()[0]), (QStringList{"+bat", "+fox", "+owlet", "+wolf"}));
    EXPECT_EQ(Access::QueryMemo(*Display().ItemsMap())->toPlainText(),
              QStringLiteral("id in [bat,fox,owlet,wolf]"));
    EXPECT_EQ(Data().Items.EnabledCount(), 4);
    EXPECT_TRUE(script.Done());
}
