// SPDX-License-Identifier: MIT
// The analysis commands of the pile-sort workbench driven through the main window's menus: scaling,
// clustering, attribute clustering, consensus with its verdict, one respondent's proximity matrix.
#include "pilesorts/uManager.h"

#include "core/uGlobalVars.h"
#include "core/uPilesorts.h"
#include "core/uRegistry.h"
#include "core/ui/fLog.h"
#include "network/DGraphs.h"
#include "network/ui/DGraphDisplay.h"
#include "network/ui/fClusterSelectionLogic.h"
#include "network/ui/fClustering.h"
#include "network/ui/fClusteringOptions.h"
#include "network/ui/fFilterBox.h"
#include "network/ui/fObjectSpaceQueryIntf.h"
#include "network/ui/fSelectResp.h"
#include "pilesorts/fDisplayWin.h"
#include "pilesorts/fGraphTab.h"
#include "pilesorts/fMain.h"
#include "platform/uEvents.h"
#include "platform/uPageControl.h"
#include "platform/uStringAlignGrid.h"

#include "AnalysesTestSupport.h"
#include "GraphTabTestAccess.h"
#include "QuerySteps.h"
#include "StateChecks.h"
#include "WindowTestSupport.h"

#include "common/CellEditorKeys.h"
#include "common/DialogScript.h"
#include "common/DisplayWinBaseTestAccess.h"
#include "common/TestSupport.h"
#include "network/ui/ClusterSelectionLogicTestAccess.h"
#include "network/ui/ClusteringOptionsTestAccess.h"
#include "network/ui/FilterBoxTestAccess.h"
#include "network/ui/SelectRespTestAccess.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTextCursor>
#include <QTextEdit>
#include <QToolButton>

#include <functional>
#include <string>
#include <utility>

using Access = TGraphTabTestAccess;

namespace {

const QString StrongFit = QStringLiteral(
    "Your data exhibit strong fit to the consensus model, supporting an assertion that, despite individual "
    "differences, all respondents in the sample belong to a single culture with respect to this domain.");
const QString AppearsToFit =
    QStringLiteral("Your data appear to fit the consensus model. \r\nThere is no clear "
                   "evidence subcultural variation among the respondents.");
const QString DoesNotFit =
    QStringLiteral("Your data do not fit the consensus model. \r\nIt appears that you have "
                   "subcultural differences within your sample of respondents.");

} // namespace

TEST_F(TAnalysesTest, ConsensusShowsCompetenceEigenLineAndVerdict)
{
    Open(Fixture("small.txt"));
    // Before any consensus the competence tab stays empty, also after processing.
    ASSERT_TRUE(Globals().DataProcessed());
    EXPECT_TRUE(Display().TabInfo(TTabKind::RespComp).isEmpty());
    EXPECT_TRUE(Display().CompetenceText().isEmpty());
    EXPECT_LE(TDisplayWinBaseTestAccess::Grid(Display(), TTabKind::RespComp)->RowCount(), 1);

    TDialogScript script;
    const int mark = LogMark();
    Trigger(TCommand::RespondentsConsensus1);
    EXPECT_EQ(LogSince(mark), (QStringList{QStringLiteral("Running Respondents consensus"),
                                           QStringLiteral("   Creating profile matrices"),
                                           QStringLiteral("   Calculating competence matrices")}));
    EXPECT_EQ(Display().CurrentTabKind(), TTabKind::RespComp);
    EXPECT_TRUE(Globals().DataProcessed());

    // Worked by hand for r1 {a b}{c d}, r2 {a b c}{d}, r3 {a}{b}{c d} (one step of the residual fit):
    // loadings 0.627, -0.167, 0.706; first eigenvalue 0.920, ratio 6.20.
    const QString eigenLine = Display().TabInfo(TTabKind::RespComp);
    const QRegularExpression format(QStringLiteral("^EigenValue: (.{6})    EigenRatio: (.{6})$"));
    const QRegularExpressionMatch match = format.match(eigenLine);
    ASSERT_TRUE(match.hasMatch()) << eigenLine.toStdString();
    EXPECT_NEAR(match.captured(1).toDouble(), 0.920, 2e-3);
    EXPECT_NEAR(match.captured(2).toDouble(), 6.20, 1e-2);

    EXPECT_EQ(Cell(TTabKind::RespComp, 1, 0), QStringLiteral("Competence"));
    EXPECT_EQ(RowHeads(TTabKind::RespComp), (QStringList{"r1", "r2", "r3"}));
    EXPECT_NEAR(Number(TTabKind::RespComp, 1, 1), 0.627, 2e-3);
    EXPECT_NEAR(Number(TTabKind::RespComp, 1, 2), -0.167, 2e-3);
    EXPECT_NEAR(Number(TTabKind::RespComp, 1, 3), 0.706, 2e-3);
    EXPECT_EQ(Display().CompetenceText(), StrongFit);

    // The respondents carry the competence as a variable, shown in the Text Data and their grid.
    EXPECT_GE(Data().Respondents.Variables().IndexOf(QStringLiteral("_competence")), 0);
    EXPECT_TRUE(
        TDisplayWinBaseTestAccess::Source(Display())->toPlainText().contains(QStringLiteral("_competence")));
}

TEST(TConsensusVerdict, BoundariesBelongToTheMiddleClass)
{
    const struct
    {
        double ratio;
        const QString& verdict;
    } cases[] = {
        {0.0, DoesNotFit},     {2.999, DoesNotFit}, {3.000, AppearsToFit},
        {6.000, AppearsToFit}, {6.001, StrongFit},  {100.0, StrongFit},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(TOLMManager::ConsensusVerdict(c.ratio), c.verdict) << c.ratio;
    }
}

TEST_F(TAnalysesTest, ConsensusOnStaleDataRunsTheRespondentsScalingFirst)
{
    Open(Fixture("small.txt"));
    TouchTextData();
    TDialogScript script;
    const int mark = LogMark();
    Trigger(TCommand::RespondentsConsensus1);
    const QStringList log = LogSince(mark);
    const qsizetype scaling = log.indexOf(QStringLiteral("Running Items/Respondents MDS"));
    const qsizetype processing = log.indexOf(QStringLiteral("Running data processing"));
    const qsizetype consensus = log.indexOf(QStringLiteral("Running Respondents consensus"));
    ASSERT_GE(scaling, 0) << log.join(u'|').toStdString();
    EXPECT_LT(scaling, processing);
    EXPECT_LT(processing, consensus);
    EXPECT_EQ(Display().CurrentTabKind(), TTabKind::RespComp);
    EXPECT_EQ(Display().CompetenceText(), StrongFit);
}

TEST_F(TAnalysesTest, ItemsClusteringAddsLevelPartitionsAndTheUltrametricMatrix)
{
    Open(Fixture("small.txt"));
    TDialogScript script;
    AnswerOptions(script, 3, 5);
    const int mark = LogMark();
    Trigger(TCommand::ItemsClusterAnalysis1);
    EXPECT_EQ(LogSince(mark).mid(0, 3), (QStringList{QStringLiteral("Running Items clustering"),
                                                     QStringLiteral("   Creating clustering matrices"),
                                                     QStringLiteral("   Calculating ultrametric matrix")}));
    EXPECT_EQ(Display().CurrentTabKind(), TTabKind::ItemMDS);
    EXPECT_TRUE(Globals().DataProcessed());
    EXPECT_FALSE(Globals().DataChanged());
    EXPECT_GE(Data().Items.Variables().IndexOf(QStringLiteral("_partition1")), 0);
    EXPECT_TRUE(
        TDisplayWinBaseTestAccess::Source(Display())->toPlainText().contains(QStringLiteral("_partition1")));

    // Average link on the aggregate proximities (a-b 2/3, c-d 2/3, a-c b-c 1/3, a-d b-d 0), worked by hand:
    // {a b} and {c d} merge at 2/3, the two groups at (1/3 + 0 + 1/3 + 0) / 4 = 1/6.
    const TTabKind u = TTabKind::ItemUltr;
    EXPECT_EQ(RowHeads(u), (QStringList{"a", "b", "c", "d"}));
    EXPECT_NEAR(Number(u, 2, 1), 2.0 / 3, 1e-3);
    EXPECT_NEAR(Number(u, 4, 3), 2.0 / 3, 1e-3);
    EXPECT_NEAR(Number(u, 3, 1), 1.0 / 6, 1e-3);
    EXPECT_NEAR(Number(u, 4, 2), 1.0 / 6, 1e-3);
}

TEST_F(TAnalysesTest, CancelledClusteringOptionsRunNothing)
{
    Open(Fixture("small.txt"));
    TDialogScript script;
    AnswerOptions(script, 1, 2, mrCancel);
    const int mark = LogMark();
    const QString text = TDisplayWinBaseTestAccess::Source(Display())->toPlainText();
    Trigger(TCommand::RespondentsClusterAnalysis1);
    EXPECT_TRUE(LogSince(mark).isEmpty());
    EXPECT_EQ(TDisplayWinBaseTestAccess::Source(Display())->toPlainText(), text);
    EXPECT_LT(Data().Respondents.Variables().IndexOf(QStringLiteral("_partition1")), 0);
    // A later run opens on the options as they were.
    script.Form(QStringLiteral("Clustering Options"), [](QDialog& dialog) {
        auto& form = static_cast<TfrmClusteringOptions&>(dialog);
        EXPECT_EQ(TClusteringOptionsTestAccess::MethodBox(form)->currentIndex(), 2);
        EXPECT_EQ(TClusteringOptionsTestAccess::MaxClustersEdit(form)->text(), QStringLiteral("5"));
        return int(mrCancel);
    });
    Trigger(TCommand::RespondentsClusterAnalysis1);
}

TEST_F(TAnalysesTest, RespondentsClusteringUsesTheAgreementMatrix)
{
    Open(Fixture("small.txt"));
    TDialogScript script;
    AnswerOptions(script, 1, 2);
    const int mark = LogMark();
    Trigger(TCommand::RespondentsClusterAnalysis1);
    ASSERT_FALSE(LogSince(mark).isEmpty());
    EXPECT_EQ(LogSince(mark).first(), QStringLiteral("Running Respondents clustering"));
    EXPECT_EQ(Display().CurrentTabKind(), TTabKind::RespMDS);
    // Single link on the agreement (r1-r2 1/2, r1-r3 5/6, r2-r3 1/3): r1 and r3 at 5/6, r2 joins at 1/2.
    const TTabKind u = TTabKind::RespUltr;
    EXPECT_EQ(RowHeads(u), (QStringList{"r1", "r2", "r3"}));
    EXPECT_NEAR(Number(u, 3, 1), 5.0 / 6, 1e-3);
    EXPECT_NEAR(Number(u, 2, 1), 0.5, 1e-3);
    EXPECT_NEAR(Number(u, 3, 2), 0.5, 1e-3);
    EXPECT_GE(Data().Respondents.Variables().IndexOf(QStringLiteral("_partition1")), 0);
    EXPECT_GE(Data().Respondents.Variables().IndexOf(QStringLiteral("_partition2")), 0);
    EXPECT_LT(Data().Respondents.Variables().IndexOf(QStringLiteral("_partition3")), 0);
}

TEST_F(TAnalysesTest, ClusteringByAttributeGroupsByOneOrEveryUserVariable)
{
    Open(Fixture("small.txt"));
    TDialogScript script;
    script.Form(QStringLiteral("Clusters"), [](QDialog& dialog) {
        static_cast<TfrmClustering&>(dialog).ChooseAttribute(QStringLiteral("sex"));
        return int(mrOk);
    });
    const int mark = LogMark();
    m_main->Manager()->ClusterByAttribute(false);
    EXPECT_EQ(LogSince(mark), QStringList{QStringLiteral("Running Attribute clustering")});
    const TSubjects& respondents = Data().Respondents;
    const int column = respondents.Variables().IndexOf(QStringLiteral("_partition_sex"));
    ASSERT_GE(column, 0);
    // r1 and r3 are "f", r2 "m": two groups, r1 and r3 together.
    EXPECT_EQ(respondents.Data().GetCell(column, 0), respondents.Data().GetCell(column, 2));
    EXPECT_NE(respondents.Data().GetCell(column, 0), respondents.Data().GetCell(column, 1));
    EXPECT_EQ(Display().CurrentTabKind(), TTabKind::RespMDS);

    script.Form(QStringLiteral("Clusters"), [](QDialog& dialog) {
        static_cast<TfrmClustering&>(dialog).ChooseAttribute(QStringLiteral("All attributes"));
        return int(mrOk);
    });
    m_main->Manager()->ClusterByAttribute(true);
    const TSubjects& items = Data().Items;
    EXPECT_GE(items.Variables().IndexOf(QStringLiteral("_partition_id")), 0);
    EXPECT_GE(items.Variables().IndexOf(QStringLiteral("_partition_name")), 0);
    EXPECT_TRUE(TDisplayWinBaseTestAccess::Source(Display())->toPlainText().contains(
        QStringLiteral("_partition_name")));
    EXPECT_EQ(Display().CurrentTabKind(), TTabKind::ItemMDS);
}

TEST_F(TAnalysesTest, IndividualProximityOfOneRespondent)
{
    Open(Fixture("small.txt"));
    TDialogScript script;
    script.Form(QStringLiteral("Respondents"), [](QDialog& dialog) {
        auto& form = static_cast<TfrmSelectResp&>(dialog);
        EXPECT_EQ(TSelectRespTestAccess::List(form)->count(), 3);
        TSelectRespTestAccess::List(form)->setCurrentRow(1);
        return int(mrOk);
    });
    Trigger(TCommand::ItemsIndividualProximity1);
    EXPECT_EQ(Display().CurrentTabKind(), TTabKind::ItemIndProx);
    EXPECT_EQ(Display().TabInfo(TTabKind::ItemIndProx), QStringLiteral("Respondent:  r2"));
    // r2 sorted {a b c}{d}: 1 for items in one pile, 0 otherwise.
    const TTabKind k = TTabKind::ItemIndProx;
    EXPECT_EQ(RowHeads(k), (QStringList{"a", "b", "c", "d"}));
    EXPECT_EQ(Cell(k, 2, 1), QStringLiteral(" 1.000"));
    EXPECT_EQ(Cell(k, 3, 2), QStringLiteral(" 1.000"));
    EXPECT_EQ(Cell(k, 4, 1), QStringLiteral(" 0.000"));
    EXPECT_EQ(Cell(k, 4, 3), QStringLiteral(" 0.000"));

    // The ID is matched ignoring case and surrounding blanks; an unknown one gets its message and an
    // empty tab.
    m_main->Manager()->ShowIndividualProximity(QStringLiteral("  R3 "));
    EXPECT_EQ(Display().TabInfo(k), QStringLiteral("Respondent:  R3"));
    EXPECT_EQ(Cell(k, 2, 1), QStringLiteral(" 0.000")); // r3 {a}{b}{c d}
    EXPECT_EQ(Cell(k, 4, 3), QStringLiteral(" 1.000"));
    script.Message(QStringLiteral("Respondent zz:   Individual Proximity Matrix not found."),
                   TMsgDlgType::Information);
    m_main->Manager()->ShowIndividualProximity(QStringLiteral("zz"));
    EXPECT_LE(TDisplayWinBaseTestAccess::Grid(Display(), k)->RowCount(), 1);
    EXPECT_TRUE(Display().TabInfo(k).isEmpty());

    // Cancelling the choice changes nothing: the tab shown stays current and the individual tab keeps what
    // it showed.
    m_main->Manager()->ShowIndividualProximity(QStringLiteral("r2"));
    script.Form(QStringLiteral("Respondents"), [](QDialog&) { return int(mrCancel); });
    Display().ShowTab(TTabKind::ItemAggProx, true);
    const QStringList tabs = Display().VisibleTabCaptions();
    Trigger(TCommand::ItemsIndividualProximity1);
    EXPECT_TRUE(script.Done());
    EXPECT_EQ(Display().CurrentTabKind(), TTabKind::ItemAggProx);
    EXPECT_EQ(Display().VisibleTabCaptions(), tabs);
    EXPECT_EQ(Display().TabInfo(k), QStringLiteral("Respondent:  r2"));
}

// Cancel in the respondent picker before any individual matrix was shown adds no tab, empty or not.
TEST_F(TAnalysesTest, CancelInTheRespondentPickerAddsNoTab)
{
    Open(Fixture("small.txt"));
    const QStringList tabs = Display().VisibleTabCaptions();
    ASSERT_FALSE(tabs.contains(QStringLiteral("I - Ind.Prox.Matrix"))) << tabs.join(u' ').toStdString();
    const TTabKind current = Display().CurrentTabKind();
    TDialogScript script;
    script.Form(QStringLiteral("Respondents"), [](QDialog&) { return int(mrCancel); });
    Trigger(TCommand::ItemsIndividualProximity1);
    EXPECT_TRUE(script.Done());
    EXPECT_EQ(Display().VisibleTabCaptions(), tabs);
    EXPECT_EQ(Display().CurrentTabKind(), current);
}

TEST_F(TAnalysesTest, EmptyWorkbenchAnswersAsEachCommandSays)
{
    TDialogScript script;
    const QString empty =
        QStringLiteral("Empty source.\r\nUse File/Open or File/Import menu items to load data.");
    // The menu's scaling and analyses say nothing; the tool buttons and the individual matrix say why.
    for (const TCommand silent :
         {TCommand::ItemsMDS1, TCommand::RespondentsMDS1, TCommand::ItemsClusterAnalysis1,
          TCommand::RespondentsClusterAnalysis1, TCommand::RespondentsConsensus1}) {
        Trigger(silent);
        EXPECT_TRUE(script.Done()) << CommandName(silent).toStdString();
    }
    for (const TCommand told :
         {TCommand::ItemsMDS2, TCommand::RespondentsMDS2, TCommand::ItemsIndividualProximity1}) {
        script.Message(empty, TMsgDlgType::Information);
        Trigger(told);
    }
    EXPECT_EQ(Display().VisibleTabCaptions(), QStringList{QStringLiteral("Text Data")});
}

TEST_F(TAnalysesTest, ScalingCommandsShowTheirMapAndRevealTheOther)
{
    Open(Fixture("small.txt"));
    TDialogScript script;
    const int mark = LogMark();
    Trigger(TCommand::RespondentsMDS1);
    EXPECT_EQ(LogSince(mark), QStringList{QStringLiteral("Running Items/Respondents MDS")});
    EXPECT_EQ(Display().CurrentTabKind(), TTabKind::RespMDS);
    EXPECT_TRUE(Display().VisibleTabCaptions().contains(QStringLiteral("Items MDS")));
    Trigger(TCommand::ItemsMDS2);
    EXPECT_EQ(Display().CurrentTabKind(), TTabKind::ItemMDS);
    EXPECT_TRUE(Display().VisibleTabCaptions().contains(QStringLiteral("Resp. MDS")));
}

TEST_F(TAnalysesTest, RespondentsWithoutPileSortOrBlocksOutOfOrderArePairedByID)
{
    // Blocks r3, r1, r2 and a respondent r4 without a pile sort.
    Open(Fixture("unsorted_respondent.txt"));
    ASSERT_TRUE(Globals().DataProcessed());
    const TTabKind a = TTabKind::RespAgr;
    EXPECT_EQ(RowHeads(a), (QStringList{"r1", "r2", "r3", "r4"}));
    // The same sorts as the worked study: r1-r2 1/2, r1-r3 5/6, r2-r3 1/3; r4 took no part.
    EXPECT_NEAR(Number(a, 2, 1), 0.5, 1e-3);
    EXPECT_NEAR(Number(a, 3, 1), 5.0 / 6, 1e-3);
    EXPECT_NEAR(Number(a, 3, 2), 1.0 / 3, 1e-3);
    EXPECT_NEAR(Number(a, 4, 1), 0.0, 1e-6);

    TDialogScript script;
    Trigger(TCommand::RespondentsConsensus1);
    ASSERT_EQ(Display().CurrentTabKind(), TTabKind::RespComp);
    EXPECT_EQ(RowHeads(TTabKind::RespComp), (QStringList{"r1", "r2", "r3", "r4"}));
    EXPECT_NEAR(Number(TTabKind::RespComp, 1, 1), 0.627, 2e-3);
    EXPECT_NEAR(Number(TTabKind::RespComp, 1, 2), -0.167, 2e-3);
    EXPECT_NEAR(Number(TTabKind::RespComp, 1, 3), 0.706, 2e-3);
    EXPECT_EQ(Cell(TTabKind::RespComp, 1, 4), QStringLiteral("na"));

    // r4's individual matrix does not exist.
    script.Message(QStringLiteral("Respondent r4:   Individual Proximity Matrix not found."),
                   TMsgDlgType::Information);
    m_main->Manager()->ShowIndividualProximity(QStringLiteral("r4"));
}

TEST_F(TAnalysesTest, FailedProcessingShowsNoResultsAndIsNotReportedAsProcessed)
{
    Open(Fixture("small.txt"));
    Display().ShowTab(TTabKind::ItemAttr, true);
    TStringAlignGrid* grid = TDisplayWinBaseTestAccess::Grid(Display(), TTabKind::ItemAttr);
    ASSERT_EQ(grid->Cell(3, 0), QStringLiteral("enabled"));
    Display().SetDataChanged(true); // what opening the cell editor does
    for (int row = 1; row <= 4; ++row) {
        grid->SetCell(3, row, QStringLiteral("no"));
    }
    TDialogScript script;
    script.Message(QStringLiteral("Not enough enabled Items to continue processing"),
                   TMsgDlgType::Information);
    const int mark = LogMark();
    Trigger(TCommand::ItemsMDS1);
    EXPECT_TRUE(
        LogSince(mark).contains(QStringLiteral("Error:  Not enough enabled Items to continue processing")));
    EXPECT_NE(m_main->StatusText(), QStringLiteral(" Processed."));
    EXPECT_FALSE(Globals().DataProcessed());
    // No result of the earlier data stays on show; the items map the scaling was asked for stays and becomes
    // current, its nodes disabled as the items now are, with Enable All to enable them again.
    EXPECT_EQ(Display().VisibleTabCaptions(),
              (QStringList{QStringLiteral("Text Data"), QStringLiteral("I - Attr.Matrix"),
                           QStringLiteral("R - Attr.Matrix"), QStringLiteral("Items MDS")}));
    EXPECT_EQ(Display().CurrentTabKind(), TTabKind::ItemMDS);
    EXPECT_TRUE(Access::EnableAllButton(*Display().ItemsMap())->isVisible());
    EXPECT_LE(TDisplayWinBaseTestAccess::Grid(Display(), TTabKind::ItemAggProx)->RowCount(), 1);
    const IGraphModel& model = *Access::Map(*Display().ItemsMap())->GetModel();
    ASSERT_EQ(model.Count(), 4);
    for (int node = 0; node < model.Count(); ++node) {
        EXPECT_FALSE(model.GetNode(node)->GetEnabled()) << "node " << node;
    }
    EXPECT_EQ(Access::Map(*Display().RespondentsMap())->GetModel()->Count(), 0);

    // The respondents' scaling fails the same way: it has no map to show, and the user stays on the items
    // map.
    script.Message(QStringLiteral("Not enough enabled Items to continue processing"),
                   TMsgDlgType::Information);
    Trigger(TCommand::RespondentsMDS1);
    EXPECT_TRUE(script.Done());
    EXPECT_EQ(Display().VisibleTabCaptions(),
              (QStringList{QStringLiteral("Text Data"), QStringLiteral("I - Attr.Matrix"),
                           QStringLiteral("R - Attr.Matrix"), QStringLiteral("Items MDS")}));
    EXPECT_EQ(Display().CurrentTabKind(), TTabKind::ItemMDS);

    // The analyses then ask for the scaling first.
    script.Message(QStringLiteral("Not enough enabled Items to continue processing"),
                   TMsgDlgType::Information);
    script.Message(QStringLiteral("Please run Multi-dimensional Scaling first."), TMsgDlgType::Information);
    Trigger(TCommand::ItemsClusterAnalysis1);
}

TEST_F(TAnalysesTest, AllAttributesWithoutUserVariablesChangesNothing)
{
    Open(Fixture("small.txt"));
    // A study whose items have only system variables: the key "_id" and an attribute partition made earlier.
    QStringList text = TDisplayWinBaseTestAccess::Source(Display())->toPlainText().split(u'\n');
    const qsizetype header = text.indexOf(QStringLiteral("*item data")) + 1;
    ASSERT_GT(header, 0);
    text[header] = QStringLiteral("_id _partition_x");
    for (int row = 1; row <= 4; ++row) {
        text[header + row] = text[header + row].split(QRegularExpression(QStringLiteral("\\s+"))).first() +
                             (row <= 2 ? " 1" : " 2");
    }
    Display().ShowTab(TTabKind::Source, true);
    TDisplayWinBaseTestAccess::Source(Display())->setPlainText(text.join(u'\n'));
    TDialogScript script;
    // The items map's query box chose the key "id", which is gone now.
    script.Message(QStringLiteral("Variable name not found"), TMsgDlgType::Information);
    const int loaded = LogMark();
    Trigger(TCommand::ItemsMDS1);
    ASSERT_TRUE(Globals().DataProcessed()) << LogSince(loaded).join(u'|').toStdString();
    ASSERT_TRUE(Data().Items.GetUserVariableNames().isEmpty());
    const QString before = TDisplayWinBaseTestAccess::Source(Display())->toPlainText();
    ASSERT_TRUE(before.contains(QStringLiteral("_partition_x")));

    script.Form(QStringLiteral("Clusters"), [](QDialog& dialog) {
        static_cast<TfrmClustering&>(dialog).ChooseAttribute(QStringLiteral("All attributes"));
        return int(mrOk);
    });
    const int mark = LogMark();
    m_main->Manager()->ClusterByAttribute(true);
    EXPECT_EQ(LogSince(mark), QStringList{QStringLiteral("Running Attribute clustering")});
    EXPECT_GE(Data().Items.Variables().IndexOf(QStringLiteral("_partition_x")), 0);
    EXPECT_EQ(TDisplayWinBaseTestAccess::Source(Display())->toPlainText(), before);
}

TEST_F(TAnalysesTest, CoordinateRowsAreHeadedByTheSubjectsTheyBelongTo)
{
    Open(Fixture("small.txt"));
    // Four items whose proximities (a-b and c-d 2/3, a-c and b-c 1/3, the rest 0) a plane shows in perfect
    // order: the stress of the items map is 0.
    const QString info = Display().ItemsMap()->InfoText();
    const QRegularExpressionMatch match =
        QRegularExpression(QStringLiteral("^Nodes: 4,  Iterations: \\d+,  Stress: (.{6})$")).match(info);
    ASSERT_TRUE(match.hasMatch()) << info.toStdString();
    EXPECT_NEAR(match.captured(1).toDouble(), 0.0, 1e-3);
    EXPECT_EQ(RowHeads(TTabKind::ItemCoord), (QStringList{"a", "b", "c", "d"}));

    // With item c disabled the map scales three items: the rows are a, b and d, not the first three.
    Display().ShowTab(TTabKind::ItemAttr, true);
    TStringAlignGrid* grid = TDisplayWinBaseTestAccess::Grid(Display(), TTabKind::ItemAttr);
    ASSERT_EQ(grid->Cell(3, 0), QStringLiteral("enabled"));
    Display().SetDataChanged(true); // what opening the cell editor does
    grid->SetCell(3, 3, QStringLiteral("no"));
    TDialogScript script;
    Trigger(TCommand::ItemsMDS1);
    ASSERT_TRUE(Globals().DataProcessed());
    EXPECT_FALSE(Data().Items.IsEnabled(2));
    EXPECT_TRUE(Display().ItemsMap()->InfoText().startsWith(QStringLiteral("Nodes: 3,")));
    EXPECT_EQ(RowHeads(TTabKind::ItemCoord), (QStringList{"a", "b", "d"}));
    EXPECT_EQ(Cell(TTabKind::ItemCoord, 1, 0), QStringLiteral("X"));
    EXPECT_EQ(Cell(TTabKind::ItemCoord, 2, 0), QStringLiteral("Y"));
    EXPECT_EQ(RowHeads(TTabKind::RespCoord), (QStringList{"r1", "r2", "r3"}));
}

TEST_F(TAnalysesTest, TooFewEnabledItemsLeaveTheirMapWithEnableAllAsTheWayBack)
{
    Open(Fixture("small.txt"));
    ASSERT_EQ(Display().CurrentTabKind(), TTabKind::ItemMDS);
    TfrmGraphTab* tab = Display().ItemsMap();
    const IGraphModel& model = *Access::Map(*tab)->GetModel();
    TDialogScript script;
    script.Message(QStringLiteral("Selected nodes not found. Disable all nodes?"), TMsgDlgType::Confirmation,
                   mrYes);
    emit Access::Map(*tab)->OnJustDisableRequest();

    // The change of tab takes the map's flags over and processes: the processing's message, and the user
    // lands on the items map, the one result tab left.
    script.Message(QStringLiteral("Not enough enabled Items to continue processing"),
                   TMsgDlgType::Information);
    QTabBar* bar = TDisplayWinBaseTestAccess::Tabs(Display())->tabBar();
    const int respondentsTab = Display().TabIndex(TTabKind::RespMDS);
    ASSERT_TRUE(bar->isTabVisible(respondentsTab));
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(respondentsTab).center());
    QApplication::processEvents();
    EXPECT_FALSE(Globals().DataProcessed());
    EXPECT_EQ(Display().VisibleTabCaptions(),
              (QStringList{QStringLiteral("Text Data"), QStringLiteral("I - Attr.Matrix"),
                           QStringLiteral("R - Attr.Matrix"), QStringLiteral("Items MDS")}));
    EXPECT_EQ(Display().CurrentTabKind(), TTabKind::ItemMDS);
    ASSERT_EQ(model.Count(), 4);
    EXPECT_TRUE(Access::EnableAllButton(*tab)->isVisible());

    // Enable All, and the scaling runs again on every item.
    Access::EnableAllButton(*tab)->click();
    for (int node = 0; node < model.Count(); ++node) {
        EXPECT_TRUE(model.GetNode(node)->GetEnabled()) << "node " << node;
    }
    Trigger(TCommand::ItemsMDS1);
    EXPECT_TRUE(Globals().DataProcessed());
    EXPECT_EQ(Data().Items.EnabledCount(), 4);
    EXPECT_EQ(Display().CurrentTabKind(), TTabKind::ItemMDS);
    EXPECT_TRUE(tab->InfoText().startsWith(QStringLiteral("Nodes: 4,"))) << tab->InfoText().toStdString();
}

// "Unselect All" under the ID list of one map, then the other side's scaling asked from the Text Data: the
// processing fails for too few enabled subjects, and the map of the side that failed becomes current, as when
// its own scaling is asked for, with Enable All as the way back. Once enabled again, both maps come back in
// their usual order, Items MDS first.
TEST_F(TAnalysesTest, TooFewEnabledOnOneSideShowsThatSidesMapAndTheMapsKeepTheirOrder)
{
    struct TCase
    {
        const char* Name;
        bool ItemsFail; // which side's list is unselected
        TCommand Asked;
        const char* Message;
    };
    for (const TCase& c :
         {TCase{"respondents unselected, items scaling asked", false, TCommand::ItemsMDS1,
                "Not enough enabled Respondents to continue processing"},
          TCase{"items unselected, respondents scaling asked", true, TCommand::RespondentsMDS1,
                "Not enough enabled Items to continue processing"}}) {
        SCOPED_TRACE(c.Name);
        Open(Fixture("small.txt"));
        ASSERT_TRUE(Globals().DataProcessed());
        const TTabKind failing = c.ItemsFail ? TTabKind::ItemMDS : TTabKind::RespMDS;
        const QString failingCaption =
            c.ItemsFail ? QStringLiteral("Items MDS") : QStringLiteral("Resp. MDS");
        TfrmGraphTab* tab = c.ItemsFail ? Display().ItemsMap() : Display().RespondentsMap();
        QTabWidget* tabs = TDisplayWinBaseTestAccess::Tabs(Display());
        ClickVisibleTab(tabs, failingCaption);
        QApplication::processEvents(); // the entered tab's own step, queued as a user's click queues it
        ASSERT_EQ(Display().CurrentTabKind(), failing);
        TfrmObjectSpaceQueryIntf* panel = Access::QueryPanel(*tab);
        ASSERT_FALSE(panel->Boxes().empty());
        TFilterBoxTestAccess::UncheckAllButton(*panel->Boxes().front())->click();
        ClickVisibleTab(tabs, QStringLiteral("Text Data"));
        QApplication::processEvents();
        ASSERT_EQ(Display().CurrentTabKind(), TTabKind::Source);

        TDialogScript script;
        script.Message(QString::fromLatin1(c.Message), TMsgDlgType::Information);
        Trigger(c.Asked);
        EXPECT_TRUE(script.Done());
        ASSERT_FALSE(Globals().DataProcessed());
        EXPECT_EQ(Display().VisibleTabCaptions(),
                  (QStringList{QStringLiteral("Text Data"), QStringLiteral("I - Attr.Matrix"),
                               QStringLiteral("R - Attr.Matrix"), failingCaption}));
        EXPECT_EQ(Display().CurrentTabKind(), failing) << "the side that failed shows its map";
        EXPECT_EQ(tabs->tabText(tabs->currentIndex()), failingCaption);
        ASSERT_TRUE(Access::EnableAllButton(*tab)->isVisible()) << "the way back";

        Access::EnableAllButton(*tab)->click();
        QApplication::processEvents();
        Trigger(c.Asked);
        EXPECT_TRUE(Globals().DataProcessed());
        EXPECT_EQ(Display().VisibleTabCaptions(),
                  (QStringList{QStringLiteral("Text Data"), QStringLiteral("I - Attr.Matrix"),
                               QStringLiteral("R - Attr.Matrix"), QStringLiteral("Items MDS"),
                               QStringLiteral("Resp. MDS")}));
        EXPECT_EQ(Display().CurrentTabKind(), c.ItemsFail ? TTabKind::RespMDS : TTabKind::ItemMDS);
    }
}

// "Unselect All" under the ID list of the items map disables every item. Undo brings back the state before
// it (the nodes, the ticked list and the query), and after F9 has failed for too few items, Enable All is the
// way back: whichever control disabled the items, it enables them all.
TEST_F(TAnalysesTest, UnselectAllUnderTheIDListIsUndoneAndEnableAllIsTheWayBackFromIt)
{
    Open(Fixture("small.txt"));
    TfrmGraphTab* tab = Display().ItemsMap();
    TfrmObjectSpaceQueryIntf* panel = Access::QueryPanel(*tab);
    const IGraphModel& model = *Access::Map(*tab)->GetModel();
    const auto firstBox = [panel]() -> TfrmFilterBox& { return *panel->Boxes().front(); };
    const auto enabledNodes = [&model] {
        int enabled = 0;
        for (int node = 0; node < model.Count(); ++node) {
            enabled += model.GetNode(node)->GetEnabled() ? 1 : 0;
        }
        return enabled;
    };
    ASSERT_EQ(panel->Boxes().size(), 1u);
    ASSERT_EQ(model.Count(), 4);
    const QString query = tab->QueryText();
    const QStringList everyItem{"a", "b", "c", "d"};
    ASSERT_EQ(firstBox().GetCheckedCategories(), everyItem);

    TFilterBoxTestAccess::UncheckAllButton(firstBox())->click();
    ASSERT_EQ(Data().Items.EnabledCount(), 0);
    ASSERT_EQ(enabledNodes(), 0);
    ASSERT_TRUE(m_main->Action(TCommand::EditUndo1)->isEnabled());
    Trigger(TCommand::EditUndo1);
    QApplication::processEvents();
    EXPECT_EQ(Data().Items.EnabledCount(), 4);
    EXPECT_EQ(enabledNodes(), 4);
    EXPECT_EQ(tab->QueryText(), query);
    ASSERT_EQ(panel->Boxes().size(), 1u);
    EXPECT_EQ(firstBox().GetVariable(), QStringLiteral("id"));
    EXPECT_EQ(firstBox().GetCheckedCategories(), everyItem) << "the list is ticked as it was";
    Trigger(TCommand::ItemsMDS1);
    EXPECT_TRUE(Globals().DataProcessed());
    EXPECT_TRUE(tab->InfoText().startsWith(QStringLiteral("Nodes: 4,"))) << tab->InfoText().toStdString();

    // Unselected again and F9: too few items, the respondents map goes. Enable All brings every item back.
    TFilterBoxTestAccess::UncheckAllButton(firstBox())->click();
    TDialogScript script;
    script.Message(QStringLiteral("Not enough enabled Items to continue processing"),
                   TMsgDlgType::Information);
    Trigger(TCommand::ItemsMDS1);
    ASSERT_FALSE(Globals().DataProcessed());
    ASSERT_TRUE(Access::EnableAllButton(*tab)->isVisible());
    Access::EnableAllButton(*tab)->click();
    QApplication::processEvents();
    EXPECT_EQ(enabledNodes(), 4);
    EXPECT_EQ(Data().Items.EnabledCount(), 4);
    ASSERT_EQ(panel->Boxes().size(), 1u);
    EXPECT_EQ(firstBox().GetCheckedCategories(), everyItem);
    Trigger(TCommand::ItemsMDS1);
    EXPECT_TRUE(Globals().DataProcessed());
    EXPECT_TRUE(tab->InfoText().startsWith(QStringLiteral("Nodes: 4,"))) << tab->InfoText().toStdString();
    EXPECT_TRUE(Display().VisibleTabCaptions().contains(QStringLiteral("Resp. MDS")));
}

// Drawing a map again closes its cluster panel, and Show Clusters opens a new panel on the first partition:
// the workbench keeps no cluster choice across a new drawing of the map.
TEST_F(TAnalysesTest, ANewDrawingOfTheItemsMapClosesItsClustersAndShowClustersStartsAfresh)
{
    Open(Fixture("small.txt"));
    TDialogScript script;
    AnswerOptions(script, 3, 3);
    Trigger(TCommand::ItemsClusterAnalysis1);
    TfrmGraphTab* tab = Display().ItemsMap();
    ASSERT_NE(Access::ClusterPanel(*tab), nullptr);
    const QString first = TClusterSelectionLogicTestAccess::Box(*Access::ClusterPanel(*tab))->GetVariable();
    ASSERT_TRUE(first.startsWith(QStringLiteral("_partition"))) << first.toStdString();
    TFilterBoxTestAccess::Variables(*TClusterSelectionLogicTestAccess::Box(*Access::ClusterPanel(*tab)))
        ->setCurrentIndex(1);
    ASSERT_NE(TClusterSelectionLogicTestAccess::Box(*Access::ClusterPanel(*tab))->GetVariable(), first);
    ASSERT_GT(Access::Map(*tab)->GetModel()->GetClusterCount(), 0);

    // Consensus draws both maps again.
    Trigger(TCommand::RespondentsConsensus1);
    EXPECT_EQ(Access::ClusterPanel(*tab), nullptr);
    EXPECT_TRUE(Access::ClusteringFrame(*tab)->isHidden());
    EXPECT_EQ(Access::Map(*tab)->GetModel()->GetClusterCount(), 0);

    Trigger(TCommand::ItemsShowClusters1);
    ASSERT_NE(Access::ClusterPanel(*tab), nullptr);
    EXPECT_EQ(TClusterSelectionLogicTestAccess::Box(*Access::ClusterPanel(*tab))->GetVariable(), first);
}

namespace {

/// One change of the data under a consensus and its figures, worked out by
/// tests/reference/tools_consensus_values.py (the same method written apart from the program, with the exact
/// minimum-residual fit beside it).
struct TConsensusChange
{
    const char* name;
    std::function<void()> change;
    double eigenvalue;
    double ratio;
    const char* c4;
    int rows;
};

} // namespace

// The consensus of the tools study, then a change of the data: the competence tab keeps its numbers, marked
// as out of date with "Tab data need update!" while it is shown, until Consensus runs again on the data as
// they are. The ultrametric matrices of a clustering go the same way.
TEST_F(TOutOfDateTest, ResultsOfChangedDataAreMarkedOutOfDateUntilTheAnalysisRunsAgain)
{
    const TConsensusChange changes[] = {
        {"c4 disabled in R - Attr.Matrix",
         [this] {
             EditAttribute(TTabKind::RespAttr, QStringLiteral("c4"), QStringLiteral("enabled"),
                           QStringLiteral("no"));
             ClickTab(QStringLiteral("Resp. MDS"));
         },
         3.275, 14.711, "na", 6},
        {"File/Add of respondent c7",
         [this] {
             TDialogScript script;
             script.OpenFile(Tools("add_c7.txt")).Form(QStringLiteral("Pilesorts Sections"), [](QDialog&) {
                 return int(mrOk);
             });
             Trigger(TCommand::FileAddAttributes1);
             EXPECT_TRUE(script.Done());
         },
         4.318, 2.260, "0.426", 7},
    };
    for (const TConsensusChange& change : changes) {
        SCOPED_TRACE(change.name);
        Open(Tools("tools.txt"));
        TDialogScript script;
        AnswerOptions(script, 3, 3);
        Trigger(TCommand::ItemsClusterAnalysis1);
        Trigger(TCommand::RespondentsConsensus1);
        ASSERT_EQ(Display().CurrentTabKind(), TTabKind::RespComp);
        EXPECT_NEAR(EigenLine().first, 3.482, 1e-3);
        EXPECT_NEAR(EigenLine().second, 4.664, 1e-3);
        EXPECT_EQ(Competence(QStringLiteral("c4")), QStringLiteral("0.464"));
        EXPECT_FALSE(Blinking()) << "the results of the data as they are";

        change.change();
        EXPECT_TRUE(Globals().DataProcessed());
        ClickTab(QStringLiteral("R - Comp.Matrix"));
        EXPECT_TRUE(Blinking()) << "the consensus of the data before the change";
        EXPECT_NEAR(EigenLine().first, 3.482, 1e-3) << "kept, marked as out of date";
        ClickTab(QStringLiteral("I - Attr.Matrix"));
        EXPECT_FALSE(Blinking()) << "only on the tab of an out-of-date result";
        Trigger(TCommand::ItemsClusteringUltrametric1);
        EXPECT_TRUE(Blinking()) << "the clustering of the data before the change";

        Trigger(TCommand::RespondentsConsensus1);
        ASSERT_EQ(Display().CurrentTabKind(), TTabKind::RespComp);
        EXPECT_FALSE(Blinking());
        EXPECT_NEAR(EigenLine().first, change.eigenvalue, 1e-3);
        EXPECT_NEAR(EigenLine().second, change.ratio, 1e-3);
        EXPECT_EQ(Competence(QStringLiteral("c4")), QString::fromLatin1(change.c4));
        EXPECT_EQ(RowHeads(TTabKind::RespComp).size(), change.rows);

        AnswerOptions(script, 3, 3);
        Trigger(TCommand::ItemsClusterAnalysis1);
        Trigger(TCommand::ItemsClusteringUltrametric1);
        EXPECT_FALSE(Blinking()) << "clustered again";
        EXPECT_TRUE(script.Done());
    }
}

// Undo brings a consensus back with the data it was computed from: it is not out of date.
TEST_F(TOutOfDateTest, UndoOfTheChangeBringsTheConsensusBackAsCurrent)
{
    Open(Tools("tools.txt"));
    Trigger(TCommand::RespondentsConsensus1);
    EditAttribute(TTabKind::RespAttr, QStringLiteral("c4"), QStringLiteral("enabled"), QStringLiteral("no"));
    ClickTab(QStringLiteral("R - Comp.Matrix"));
    ASSERT_TRUE(Blinking());
    Trigger(TCommand::EditUndo1);
    QApplication::processEvents();
    Display().ShowTab(TTabKind::RespComp, true);
    EXPECT_FALSE(Blinking());
    EXPECT_EQ(Competence(QStringLiteral("c4")), QStringLiteral("0.464"));
}

// Items MDS filtered by use with "heat" unticked: pan and pot leave the map. An edit of the item table taken
// over is filtered again: knife, now used to heat, leaves the map too, under the same words; a flag the edit
// itself sets against the filter becomes a decision of the manual list, which the words then name.
TEST_F(TOutOfDateTest, AnEditTakenOverIsFilteredAgainSoTheWordsSayWhatIsEnabled)
{
    Open(Tools("tools.txt"));
    TfrmGraphTab* tab = Display().ItemsMap();
    // Without a filter that leaves something out, an edit of the enabled flags stands as the user made it.
    EditAttribute(TTabKind::ItemAttr, QStringLiteral("whisk"), QStringLiteral("enabled"),
                  QStringLiteral("no"));
    Trigger(TCommand::ItemsMDS1);
    EXPECT_FALSE(ItemEnabled(QStringLiteral("whisk")));
    EXPECT_EQ(EnabledNodes(tab), 8);
    EXPECT_TRUE(Access::ManualPanel(*tab)->isHidden());
    EditAttribute(TTabKind::ItemAttr, QStringLiteral("whisk"), QStringLiteral("enabled"),
                  QStringLiteral("yes"));
    Trigger(TCommand::ItemsMDS1);
    ASSERT_EQ(EnabledNodes(tab), 9);

    TfrmObjectSpaceQueryIntf* panel = Access::QueryPanel(*tab);
    TfrmFilterBox& box = *panel->Boxes().front();
    TFilterBoxTestAccess::Variables(box)->setCurrentIndex(
        TFilterBoxTestAccess::Variables(box)->findText("use"));
    const QList<QListWidgetItem*> heat =
        TFilterBoxTestAccess::Categories(box)->findItems(QStringLiteral("heat"), Qt::MatchExactly);
    ASSERT_EQ(heat.size(), 1);
    heat.first()->setCheckState(Qt::Unchecked);
    const QString words = Access::QueryMemo(*tab)->toPlainText();
    ASSERT_TRUE(words.contains(QStringLiteral("use"))) << words.toStdString();
    Trigger(TCommand::ItemsMDS1);
    ASSERT_EQ(EnabledNodes(tab), 7);
    ASSERT_FALSE(ItemEnabled(QStringLiteral("pan")));

    EditAttribute(TTabKind::ItemAttr, QStringLiteral("knife"), QStringLiteral("use"), QStringLiteral("heat"));
    Trigger(TCommand::ItemsMDS1);
    ASSERT_EQ(Display().CurrentTabKind(), TTabKind::ItemMDS);
    EXPECT_FALSE(ItemEnabled(QStringLiteral("knife"))) << "knife is used to heat now";
    EXPECT_EQ(EnabledNodes(tab), 6);
    EXPECT_TRUE(tab->InfoText().startsWith(QStringLiteral("Nodes: 6,"))) << tab->InfoText().toStdString();
    EXPECT_EQ(Access::QueryMemo(*tab)->toPlainText(), words);
    EXPECT_EQ(panel->Boxes().front()->GetCheckedCategories(),
              (QStringList{QStringLiteral("cut"), QStringLiteral("mix"), QStringLiteral("serve")}));

    EditAttribute(TTabKind::ItemAttr, QStringLiteral("pan"), QStringLiteral("enabled"),
                  QStringLiteral("yes"));
    Trigger(TCommand::ItemsMDS1);
    EXPECT_TRUE(ItemEnabled(QStringLiteral("pan"))) << "the user's own decision stays";
    EXPECT_FALSE(ItemEnabled(QStringLiteral("knife")));
    EXPECT_EQ(EnabledNodes(tab), 7);
    EXPECT_TRUE(Access::QueryMemo(*tab)->toPlainText().contains(QStringLiteral("ID in[pan]")))
        << Access::QueryMemo(*tab)->toPlainText().toStdString();
}

// "Processed." says what processing did; a change on a map leaves the results to be computed again, and the
// status no longer says they are processed until they are.
TEST_F(TOutOfDateTest, ProcessedLeavesTheStatusWhenAMapChangeMakesTheResultsStale)
{
    Open(Tools("tools.txt"));
    ASSERT_EQ(m_main->StatusText(), QStringLiteral(" Processed."));
    TfrmFilterBox& box = *Access::QueryPanel(*Display().ItemsMap())->Boxes().front();
    TFilterBoxTestAccess::Categories(box)
        ->findItems(QStringLiteral("pan"), Qt::MatchExactly)
        .first()
        ->setCheckState(Qt::Unchecked);
    ASSERT_FALSE(Globals().DataProcessed());
    EXPECT_TRUE(m_main->StatusText().trimmed().isEmpty()) << m_main->StatusText().toStdString();
    Trigger(TCommand::ItemsMDS1);
    EXPECT_EQ(m_main->StatusText(), QStringLiteral(" Processed."));
}

// A study written into the Text Data of File/New (no template ships) shows the tabs File/Open of the same
// study shows, in the same order.
TEST_F(TOutOfDateTest, AStudyWrittenIntoANewTextDataShowsTheTabsOfAnOpenedStudy)
{
    Open(Tools("tools.txt"));
    const QStringList opened = Display().VisibleTabCaptions();
    ASSERT_TRUE(opened.contains(QStringLiteral("R - Attr.Matrix")));
    Trigger(TCommand::FileNew1);
    ASSERT_EQ(Display().VisibleTabCaptions(), QStringList{QStringLiteral("Text Data")});
    QFile file(Tools("tools.txt"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QPlainTextEdit* editor = TDisplayWinBaseTestAccess::Source(Display());
    editor->setFocus();
    QApplication::clipboard()->setText(QString::fromUtf8(file.readAll()));
    editor->selectAll();
    editor->paste();
    Trigger(TCommand::ItemsMDS1);
    EXPECT_TRUE(Globals().DataProcessed());
    EXPECT_EQ(Display().VisibleTabCaptions(), opened);
}

// Items MDS filtered by use with "heat" unticked (7 of 9 enabled), then File/New (no template ships) and F9,
// with or without a character typed into the Text Data first: the query is gone, and so are the flags it
// set: every item comes back enabled, and the words below the map name no filter. Before, F9 without typing
// scaled 7 items whose flags nothing on screen explained; a character typed first gave all 9.
TEST_F(TOutOfDateTest, FileNewLeavesNoFlagWithoutTheFilterThatSetIt)
{
    for (const bool typed : {false, true}) {
        SCOPED_TRACE(typed ? "a character typed first" : "F9 at once");
        Open(Tools("tools.txt"));
        TfrmGraphTab* tab = Display().ItemsMap();
        UntickInQuery(*tab, QStringLiteral("use"), QStringLiteral("heat"));
        Trigger(TCommand::ItemsMDS1);
        ASSERT_EQ(Data().Items.EnabledCount(), 7);

        Trigger(TCommand::FileNew1);
        if (typed) {
            TouchTextData();
        }
        Trigger(TCommand::ItemsMDS1); // F9
        EXPECT_EQ(Data().Items.EnabledCount(), 9);
        EXPECT_EQ(EnabledNodes(tab), 9);
        EXPECT_TRUE(tab->InfoText().startsWith(QStringLiteral("Nodes: 9,"))) << tab->InfoText().toStdString();
        EXPECT_TRUE(Access::QueryMemo(*tab)->toPlainText().isEmpty())
            << Access::QueryMemo(*tab)->toPlainText().toStdString();
    }
}

// Two respondents disabled in R - Attr.Matrix, Respondents/MDS, then Edit/Undo twice and Edit/Redo twice: at
// every step the map's header, the coordinates and the consensus belong to the data shown or are marked out
// of date, and "Processed." is said only of processed data. Before, the second redo put back the flags of
// the four enabled respondents under the header and coordinates of all six, as processed.
TEST_F(TStateTest, UndoAndRedoOfFlagEditsShowTheResultsOfTheDataShown)
{
    Open(Tools("tools.txt"));
    Trigger(TCommand::RespondentsConsensus1);
    Trigger(TCommand::RespondentsCoordinates1);
    EditAttribute(TTabKind::RespAttr, QStringLiteral("c4"), QStringLiteral("enabled"), QStringLiteral("no"));
    EditAttribute(TTabKind::RespAttr, QStringLiteral("c6"), QStringLiteral("enabled"), QStringLiteral("no"));
    Trigger(TCommand::RespondentsMDS1);
    ASSERT_EQ(Data().Respondents.EnabledCount(), 4);
    EXPECT_TRUE(Header(Display().RespondentsMap()).startsWith(QStringLiteral("Nodes: 4,")))
        << Header(Display().RespondentsMap()).toStdString();
    ExpectState("after Respondents/MDS");
    for (const TCommand command :
         {TCommand::EditUndo1, TCommand::EditUndo1, TCommand::EditRedo1, TCommand::EditRedo1}) {
        Trigger(command);
        QApplication::processEvents();
        const std::string step = command == TCommand::EditUndo1 ? "undo" : "redo";
        ExpectState(step.c_str());
        for (const TTabKind kind : {TTabKind::RespMDS, TTabKind::RespCoord, TTabKind::RespComp}) {
            if (SaysProcessed()) {
                EXPECT_FALSE(Display().ResultOutOfDate(kind)) << step << " " << int(kind);
            }
        }
    }
    EXPECT_EQ(Data().Respondents.EnabledCount(), 4);
    const bool current = !Display().ResultOutOfDate(TTabKind::RespMDS);
    EXPECT_TRUE(!current || Header(Display().RespondentsMap()).startsWith(QStringLiteral("Nodes: 4,")))
        << Header(Display().RespondentsMap()).toStdString();
    Trigger(TCommand::RespondentsMDS1);
    EXPECT_TRUE(Header(Display().RespondentsMap()).startsWith(QStringLiteral("Nodes: 4,")));
    ExpectState("processed again");
}

// Items MDS filtered by use with "heat" unticked leaves pan out; the user types pan "yes" and leaves the grid
// for another tab; a consensus draws the map again while its tab is out of sight; then c4 is disabled in
// R - Attr.Matrix: pan stays enabled. Edit/Undo and Edit/Redo bring back the decision with the flag at each
// step, and a later edit does not overrule it. Before, drawing the map out of sight emptied the manual list,
// and the query applied with the next edit put pan back to "no".
TEST_F(TStateTest, AFlagTypedAgainstTheQueryStandsThroughLaterEditsUndoAndRedo)
{
    Open(Tools("tools.txt"));
    TfrmGraphTab* tab = Display().ItemsMap();
    ClickTab(QStringLiteral("Items MDS"));
    UntickInQuery(*tab, QStringLiteral("use"), QStringLiteral("heat"));
    Trigger(TCommand::ItemsMDS1);
    ASSERT_FALSE(ItemEnabled(QStringLiteral("pan")));
    ASSERT_FALSE(ItemEnabled(QStringLiteral("pot")));

    EditAttribute(TTabKind::ItemAttr, QStringLiteral("pan"), QStringLiteral("enabled"),
                  QStringLiteral("yes"));
    ClickTab(QStringLiteral("Text Data"));
    EXPECT_TRUE(ItemEnabled(QStringLiteral("pan"))) << "taken over";
    // Processing draws both maps again, the items map out of sight.
    Trigger(TCommand::RespondentsConsensus1);
    ASSERT_NE(Display().CurrentTabKind(), TTabKind::ItemMDS);
    EXPECT_TRUE(ItemEnabled(QStringLiteral("pan"))) << "processed";
    EditAttribute(TTabKind::RespAttr, QStringLiteral("c4"), QStringLiteral("enabled"), QStringLiteral("no"));
    ClickTab(QStringLiteral("Text Data"));
    ASSERT_FALSE(Data().Respondents.IsEnabled(Data().Respondents.IndexOfID(QStringLiteral("c4"))));
    EXPECT_TRUE(ItemEnabled(QStringLiteral("pan"))) << "after an edit elsewhere";
    EXPECT_FALSE(ItemEnabled(QStringLiteral("pot"))) << "the query still holds";

    struct TStep
    {
        TCommand Command;
        bool C4;
        bool Pan;
        const char* Name;
    };
    const TStep steps[] = {
        {TCommand::EditUndo1, true, true, "undo of c4"},
        {TCommand::EditUndo1, true, false, "undo of pan"},
        {TCommand::EditRedo1, true, true, "redo of pan"},
        {TCommand::EditRedo1, false, true, "redo of c4"},
        {TCommand::EditUndo1, true, true, "undo of c4 again"},
    };
    for (const TStep& step : steps) {
        Trigger(step.Command);
        QApplication::processEvents();
        ASSERT_EQ(Data().Respondents.IsEnabled(Data().Respondents.IndexOfID(QStringLiteral("c4"))), step.C4)
            << step.Name;
        EXPECT_EQ(ItemEnabled(QStringLiteral("pan")), step.Pan) << step.Name;
        EXPECT_FALSE(ItemEnabled(QStringLiteral("pot"))) << step.Name;
        ExpectState(step.Name);
    }
    // A later edit after the undo: the decision brought back with the data stands.
    EditAttribute(TTabKind::RespAttr, QStringLiteral("c5"), QStringLiteral("enabled"), QStringLiteral("no"));
    ClickTab(QStringLiteral("Text Data"));
    EXPECT_TRUE(ItemEnabled(QStringLiteral("pan"))) << "an edit after the undo";
    EXPECT_FALSE(ItemEnabled(QStringLiteral("pot")));
    EXPECT_TRUE(Access::QueryMemo(*tab)->toPlainText().contains(QStringLiteral("ID in[pan]")))
        << Access::QueryMemo(*tab)->toPlainText().toStdString();
}

// whisk selected on Items MDS, Delete, F9: one Edit/Undo brings whisk back enabled, in the data and on the
// map, and the Manual Modifications list as it was before the Delete (whisk grayed, the panel hidden); there
// is no second step to undo. Before, the list was changed before the snapshot was taken: the first undo
// showed whisk unticked while it was enabled, and a second undo was needed.
TEST_F(TStateTest, UndoOfANodeDeletedOnTheMapIsOneStepAndTheManualListAgrees)
{
    Open(Tools("tools.txt"));
    ClickTab(QStringLiteral("Items MDS"));
    TfrmGraphTab* tab = Display().ItemsMap();
    TDGraphDisplay* map = Access::Map(*tab);
    const IGraphModel& model = *map->GetModel();
    const int whisk = model.FindByID(QStringLiteral("whisk"));
    ASSERT_GE(whisk, 0);
    ASSERT_FALSE(m_main->Action(TCommand::EditUndo1)->isEnabled());
    model.GetNode(whisk)->SetSelected(true);
    map->setFocus();
    QTest::keyClick(map, Qt::Key_Delete);
    ASSERT_FALSE(model.GetNode(whisk)->GetEnabled());
    Trigger(TCommand::ItemsMDS1);
    ASSERT_FALSE(ItemEnabled(QStringLiteral("whisk")));
    const QListWidgetItem* listed =
        Access::ManualList(*tab)->findItems(QStringLiteral("whisk"), Qt::MatchExactly).value(0);
    ASSERT_NE(listed, nullptr);
    EXPECT_EQ(listed->checkState(), Qt::Unchecked);

    Trigger(TCommand::EditUndo1);
    QApplication::processEvents();
    EXPECT_TRUE(ItemEnabled(QStringLiteral("whisk")));
    EXPECT_TRUE(model.GetNode(model.FindByID(QStringLiteral("whisk")))->GetEnabled());
    listed = Access::ManualList(*tab)->findItems(QStringLiteral("whisk"), Qt::MatchExactly).value(0);
    ASSERT_NE(listed, nullptr);
    EXPECT_EQ(listed->checkState(), Qt::PartiallyChecked) << "the list agrees with the data";
    EXPECT_TRUE(Access::ManualPanel(*tab)->isHidden());
    EXPECT_FALSE(m_main->Action(TCommand::EditUndo1)->isEnabled()) << "one step";
    ExpectState("after the undo");
}

// data/animals.txt: Items/Cluster Analysis outlines the clusters on Items MDS with the Clustering panel
// open; "bird" unticked in the query by class, F9 (a new drawing closes the panel), Edit/Undo: the outline
// comes back with its panel, on the partition and clusters it showed. Before, the outline came back alone,
// with no panel to change or close it.
TEST_F(TStateTest, UndoOfAMapFilterBringsTheClusterOutlineBackWithItsPanel)
{
    Open(ExampleDataPath(QStringLiteral("animals.txt")));
    m_main->Log()->hide();
    TDialogScript script;
    AnswerOptions(script, 3, 5);
    Trigger(TCommand::ItemsClusterAnalysis1);
    ASSERT_TRUE(script.Done());
    TfrmGraphTab* tab = Display().ItemsMap();
    const IGraphModel& model = *Access::Map(*tab)->GetModel();
    ASSERT_NE(Access::ClusterPanel(*tab), nullptr);
    ASSERT_FALSE(Access::ClusteringFrame(*tab)->isHidden());
    const int clusters = model.GetClusterCount();
    ASSERT_GT(clusters, 0);

    UntickInQuery(*tab, QStringLiteral("class"), QStringLiteral("bird"));
    Trigger(TCommand::ItemsMDS1);
    ASSERT_TRUE(Access::ClusteringFrame(*tab)->isHidden()) << "a new drawing closes the panel";

    Trigger(TCommand::EditUndo1);
    QApplication::processEvents();
    EXPECT_EQ(model.GetClusterCount(), clusters) << "the outline";
    EXPECT_FALSE(Access::ClusteringFrame(*tab)->isHidden()) << "with its panel";
    ASSERT_NE(Access::ClusterPanel(*tab), nullptr);
    EXPECT_EQ(Access::ClusterPanel(*tab)->Variable(), QStringLiteral("_partition1"));
    ExpectState("after the undo");
}

// c4's piles edited in the Text Data (pan taken from its pile with the knife) and the tab left: the
// individual proximity matrix shown follows the pile sort, as the aggregate one does. Knife and pan shared a
// pile (1) and no longer do (0).
TEST_F(TStateTest, TheIndividualProximityMatrixFollowsAnEditOfThePiles)
{
    Open(Tools("tools.txt"));
    TDialogScript script;
    script.Form(QStringLiteral("Respondents"), [](QDialog& dialog) {
        auto& form = static_cast<TfrmSelectResp&>(dialog);
        const QList<QListWidgetItem*> found =
            TSelectRespTestAccess::List(form)->findItems(QStringLiteral("c4"), Qt::MatchExactly);
        if (!found.isEmpty()) {
            TSelectRespTestAccess::List(form)->setCurrentItem(found.first());
        }
        return int(mrOk);
    });
    Trigger(TCommand::ItemsIndividualProximity1);
    ASSERT_TRUE(script.Done());
    const auto knifePan = [this] {
        return Cell(TTabKind::ItemIndProx, Data().Items.IndexOfID(QStringLiteral("pan")) + 1,
                    Data().Items.IndexOfID(QStringLiteral("knife")) + 1)
            .trimmed();
    };
    ASSERT_EQ(knifePan(), QStringLiteral("1.000"));

    ClickTab(QStringLiteral("Text Data"));
    QPlainTextEdit* editor = TDisplayWinBaseTestAccess::Source(Display());
    const QString line = QStringLiteral("pile 1: knife pan");
    const qsizetype at = editor->toPlainText().indexOf(line);
    ASSERT_GE(at, 0);
    QTextCursor cursor = editor->textCursor();
    cursor.setPosition(int(at + line.size()));
    editor->setTextCursor(cursor);
    for (int k = 0; k < 4; ++k) {
        QTest::keyClick(editor, Qt::Key_Backspace);
    }
    ClickTab(QStringLiteral("I - Ind.Prox.Matrix"));
    ASSERT_EQ(Display().CurrentTabKind(), TTabKind::ItemIndProx);
    EXPECT_FALSE(Display().NeedUpdateBlinking());
    EXPECT_EQ(Display().TabInfo(TTabKind::ItemIndProx), QStringLiteral("Respondent:  c4"));
    EXPECT_EQ(knifePan(), QStringLiteral("0.000"));
    ExpectState("after the edit of c4's piles");
}

// Undo back to the data a result was computed on brings the result back current: the competence and the
// ultrametric tabs of both sides stop blinking, with items and respondents both edited, at the end of the
// undo steps.
TEST_F(TStateTest, UndoBackToItsDataBringsEveryResultBackCurrent)
{
    Open(Tools("tools.txt"));
    TDialogScript script;
    AnswerOptions(script, 3, 3);
    Trigger(TCommand::ItemsClusterAnalysis1);
    AnswerOptions(script, 3, 3);
    Trigger(TCommand::RespondentsClusterAnalysis1);
    Trigger(TCommand::RespondentsConsensus1);
    ASSERT_TRUE(script.Done());
    EditAttribute(TTabKind::ItemAttr, QStringLiteral("whisk"), QStringLiteral("enabled"),
                  QStringLiteral("no"));
    Trigger(TCommand::ItemsMDS1);
    EditAttribute(TTabKind::RespAttr, QStringLiteral("c2"), QStringLiteral("enabled"), QStringLiteral("no"));
    Trigger(TCommand::RespondentsMDS1);
    const auto blinks = [this](TTabKind kind) {
        Display().ShowTab(kind, true);
        return Display().NeedUpdateBlinking();
    };
    ASSERT_TRUE(blinks(TTabKind::RespComp));
    ASSERT_TRUE(blinks(TTabKind::ItemUltr));
    ExpectState("after both edits");
    int undone = 0;
    while (Manager().CanUndo()) {
        Trigger(TCommand::EditUndo1);
        QApplication::processEvents();
        ++undone;
        ExpectState("undo");
    }
    EXPECT_GE(undone, 2);
    ASSERT_EQ(Data().Respondents.EnabledCount(), 6);
    ASSERT_EQ(Data().Items.EnabledCount(), 9);
    for (const TTabKind kind : {TTabKind::RespComp, TTabKind::ItemUltr, TTabKind::RespUltr}) {
        EXPECT_FALSE(blinks(kind)) << int(kind);
    }
    EXPECT_TRUE(Display().StaleColumns(TTabKind::ItemAttr).isEmpty());
    EXPECT_TRUE(Display().StaleColumns(TTabKind::RespAttr).isEmpty());
    EXPECT_EQ(Competence(QStringLiteral("c4")), QStringLiteral("0.464"));
}

// After an edit taken over, and after File/Add, the consensus of the data before is marked on its tab and in
// R - Attr.Matrix, and "Processed." is not said while a shown tab is out of date.
TEST_F(TStateTest, AConsensusOfOtherDataIsMarkedAndNotCalledProcessed)
{
    const std::pair<const char*, std::function<void()>> changes[] = {
        {"c6 disabled",
         [this] {
             EditAttribute(TTabKind::RespAttr, QStringLiteral("c6"), QStringLiteral("enabled"),
                           QStringLiteral("no"));
             ClickTab(QStringLiteral("R - Comp.Matrix"));
         }},
        {"File/Add of c7",
         [this] {
             TDialogScript script;
             script.OpenFile(Tools("add_c7.txt")).Form(QStringLiteral("Pilesorts Sections"), [](QDialog&) {
                 return int(mrOk);
             });
             Trigger(TCommand::FileAddAttributes1);
             EXPECT_TRUE(script.Done());
             ClickTab(QStringLiteral("R - Comp.Matrix"));
         }},
    };
    for (const auto& [name, change] : changes) {
        SCOPED_TRACE(name);
        Open(Tools("tools.txt"));
        Trigger(TCommand::RespondentsConsensus1);
        ASSERT_FALSE(Blinking());
        change();
        ASSERT_EQ(Display().CurrentTabKind(), TTabKind::RespComp);
        EXPECT_TRUE(Blinking());
        EXPECT_FALSE(SaysProcessed()) << m_main->StatusText().toStdString();
        EXPECT_EQ(Display().StaleColumns(TTabKind::RespAttr), QStringList{QStringLiteral("_competence")});
        EXPECT_TRUE(
            Display().TabInfo(TTabKind::RespAttr).endsWith(QStringLiteral("Out of date:  _competence")))
            << Display().TabInfo(TTabKind::RespAttr).toStdString();
        ExpectState("after the change");
    }
}

// c4 disabled after a consensus: File/Save As writes the competences of the data as they are (computed
// again first), never those of the run before; the figures are those of
// tests/reference/tools_consensus_values.py for c4 disabled (c1 0.959, c2 0.752, c3 0.729, c5 0.857,
// c6 0.724). Save As of R - Comp.Matrix while it is out of date writes the consensus computed again too.
TEST_F(TStateTest, SaveAsWritesResultsOfTheDataAsTheyAre)
{
    ASSERT_TRUE(m_dir.isValid());
    Open(Tools("tools.txt"));
    Trigger(TCommand::RespondentsConsensus1);
    ClickTab(QStringLiteral("Text Data"));
    ASSERT_EQ(SavedCompetence(SaveAs(QStringLiteral("before.txt"))),
              (QStringList{"0.946", "0.748", "0.740", "0.464", "0.832", "0.757"}));
    EditAttribute(TTabKind::RespAttr, QStringLiteral("c4"), QStringLiteral("enabled"), QStringLiteral("no"));
    ClickTab(QStringLiteral("Text Data"));
    ASSERT_FALSE(Globals().DataChanged());
    EXPECT_EQ(SavedCompetence(SaveAs(QStringLiteral("after.txt"))),
              (QStringList{"0.959", "0.752", "0.729", "na", "0.857", "0.724"}));
    EXPECT_TRUE(Display().StaleColumns(TTabKind::RespAttr).isEmpty());
    ExpectState("after Save As");

    // The competence tab of the run before, out of date until saved.
    Open(Tools("tools.txt"));
    Trigger(TCommand::RespondentsConsensus1);
    EditAttribute(TTabKind::RespAttr, QStringLiteral("c4"), QStringLiteral("enabled"), QStringLiteral("no"));
    ClickTab(QStringLiteral("R - Comp.Matrix"));
    ASSERT_TRUE(Blinking());
    const QString saved = SaveAs(QStringLiteral("competence.olm"));
    EXPECT_FALSE(Blinking());
    EXPECT_NEAR(EigenLine().first, 3.275, 1e-3);
    EXPECT_NEAR(EigenLine().second, 14.711, 1e-3);
    EXPECT_TRUE(saved.contains(QStringLiteral("0.959"))) << saved.toStdString();
    EXPECT_FALSE(saved.contains(QStringLiteral("0.946"))) << saved.toStdString();
    ExpectState("after Save As of the competence tab");
}
