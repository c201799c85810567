// SPDX-License-Identifier: MIT
// The researcher's road through the example study, driven through menus, tool buttons and dialogs: open,
// both maps, clustering of items and respondents, clustering by attribute, consensus, one respondent's
// matrix.
#include "pilesorts/uManager.h"

#include "core/uGlobalVars.h"
#include "core/uPilesorts.h"
#include "core/uRegistry.h"
#include "core/ui/fLog.h"
#include "network/ui/fClustering.h"
#include "network/ui/fClusteringOptions.h"
#include "network/ui/fSelectResp.h"
#include "pilesorts/fDisplayWin.h"
#include "pilesorts/fGraphTab.h"
#include "pilesorts/fMain.h"
#include "platform/uEvents.h"
#include "platform/uPageControl.h"
#include "platform/uStringAlignGrid.h"

#include "GraphTabTestAccess.h"
#include "WindowTestSupport.h"

#include "common/DialogScript.h"
#include "common/DisplayWinBaseTestAccess.h"
#include "common/TestSupport.h"
#include "network/ui/ClusteringOptionsTestAccess.h"
#include "network/ui/SelectRespTestAccess.h"

#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QTest>
#include <QTextEdit>
#include <QToolButton>

using Access = TGraphTabTestAccess;

namespace {

/// A shown main window with settings in a throw-away folder and no waiting.
class TJourneyTest : public TPilesortsWindowTest
{
protected:
    // The start size is assigned before the base SetUp runs, so it is in place throughout that
    // set-up.
    void SetUp() override
    {
        m_startSize = QSize(1280, 900);
        TPilesortsWindowTest::SetUp();
    }

    // Counts every node in the map's model, enabled or not.
    static int NodeCount(const TfrmGraphTab* map) { return Access::Map(*map)->GetModel()->Count(); }
    /// "Nodes: n,  Iterations: k,  Stress: s" with the node count checked; the stress is returned.
    static double MapInfo(const TfrmGraphTab* map, int nodes)
    {
        // The stress is captured as exactly six characters and read as a double. If the header
        // does not match, the expectations fail and the result is 0.
        const QString info = map->InfoText();
        const QRegularExpression format(
            QStringLiteral("^Nodes: (\\d+),  Iterations: (\\d+),  Stress: (.{6})$"));
        const QRegularExpressionMatch match = format.match(info);
        EXPECT_TRUE(match.hasMatch()) << info.toStdString();
        EXPECT_EQ(match.captured(1).toInt(), nodes) << info.toStdString();
        EXPECT_GE(match.captured(2).toInt(), 1) << info.toStdString();
        return match.captured(3).toDouble();
    }
    // Registers the reply to the next Clustering Options dialog. It first requires the dialog's
    // defaults, then sets the 1-based method as a 0-based index and the largest cluster count, and
    // accepts. The defaults are checked on every call, so the dialog must open with them again
    // after an earlier answer changed its choices.
    static void AnswerOptions(TDialogScript& script, int method, int maxClusters)
    {
        script.Form(QStringLiteral("Clustering Options"), [=](QDialog& dialog) {
            auto& form = static_cast<TfrmClusteringOptions&>(dialog);
            EXPECT_EQ(TClusteringOptionsTestAccess::MethodBox(form)->currentIndex(), 2)
                << "average link first";
            EXPECT_EQ(TClusteringOptionsTestAccess::MaxClustersEdit(form)->text(), QStringLiteral("5"));
            TClusteringOptionsTestAccess::MethodBox(form)->setCurrentIndex(method - 1);
            TClusteringOptionsTestAccess::MaxClustersEdit(form)->setText(QString::number(maxClusters));
            return int(mrOk);
        });
    }
    // The frame is null-checked before its visibility is read, so a map without a clustering frame
    // counts as not shown.
    static bool PanelShown(const TfrmGraphTab* map)
    {
        return Access::ClusteringFrame(*map) && Access::ClusteringFrame(*map)->isVisible();
    }
};

} // namespace

TEST_F(TJourneyTest, ExampleStudyFromOpenToConsensus)
{
    TfrmGraphTab* items = Display().ItemsMap();
    TfrmGraphTab* respondents = Display().RespondentsMap();
    // Each reply is registered on the script before the command that opens its dialog; Done is
    // checked at the very end of the test.
    TDialogScript script;

    // Open: the study is read, checked, processed and both maps are drawn; the items map is current.
    const QString study = ExampleDataPath(QStringLiteral("animals.txt"));
    script.OpenFile(study);
    // LogMark and LogSince bracket each command, so only the lines that command wrote are checked.
    int mark = LogMark();
    Trigger(TCommand::FileOpen1);
    QStringList log = LogSince(mark);
    // The run is found by the "Successfully loaded." line rather than by a fixed index. An empty
    // line, then the MDS and processing lines, must follow it directly.
    const qsizetype loaded = log.indexOf(QStringLiteral("Successfully loaded."));
    ASSERT_GE(loaded, 0) << log.join(u'|').toStdString();
    EXPECT_EQ(log.mid(loaded + 1, 3), (QStringList{QString(), QStringLiteral("Running Items/Respondents MDS"),
                                                   QStringLiteral("Running data processing")}));
    EXPECT_EQ(log.last(), QStringLiteral("Creating Respondent by Respondent Agreement Matrix"));
    EXPECT_EQ(m_main->StatusText(), QStringLiteral(" Processed."));
    EXPECT_EQ(Display().VisibleTabCaptions(),
              (QStringList{QStringLiteral("Text Data"), QStringLiteral("I - Attr.Matrix"),
                           QStringLiteral("R - Attr.Matrix"), QStringLiteral("Items MDS"),
                           QStringLiteral("Resp. MDS")}));
    EXPECT_EQ(Display().CurrentTabKind(), TTabKind::ItemMDS);
    EXPECT_TRUE(items->isVisible());
    // The example study has 20 items and 15 respondents; MapInfo checks the same counts against
    // each map's header.
    EXPECT_EQ(NodeCount(items), 20);
    EXPECT_EQ(NodeCount(respondents), 15);
    const double itemStress = MapInfo(items, 20);
    const double respondentStress = MapInfo(respondents, 15);
    // Only a range is checked for the stress: at least 0 and below 0.3.
    EXPECT_GE(itemStress, 0.0);
    EXPECT_LT(itemStress, 0.3);
    EXPECT_GE(respondentStress, 0.0);
    EXPECT_LT(respondentStress, 0.3);
    // The coordinate grids hold the maps' configurations under the subjects' labels.
    EXPECT_EQ(Cell(TTabKind::ItemCoord, 1, 0), QStringLiteral("X"));
    EXPECT_EQ(Cell(TTabKind::ItemCoord, 2, 0), QStringLiteral("Y"));
    EXPECT_EQ(RowHeads(TTabKind::ItemCoord), Data().Items.GetLabels());
    EXPECT_EQ(RowHeads(TTabKind::RespCoord), Data().Respondents.GetLabels());

    // Items clustering with the options dialog: level partitions, the ultrametric grid, the cluster panel.
    AnswerOptions(script, 3, 4);
    mark = LogMark();
    Trigger(TCommand::ItemsClusterAnalysis1);
    log = LogSince(mark);
    EXPECT_EQ(log.mid(0, 3), (QStringList{QStringLiteral("Running Items clustering"),
                                          QStringLiteral("   Creating clustering matrices"),
                                          QStringLiteral("   Calculating ultrametric matrix")}));
    // Clustering items keeps the items map current and shows its cluster panel.
    EXPECT_EQ(Display().CurrentTabKind(), TTabKind::ItemMDS);
    EXPECT_TRUE(PanelShown(items));
    for (const char* name : {"_partition1", "_partition2", "_partition3", "_partition4"}) {
        EXPECT_GE(Data().Items.Variables().IndexOf(QString::fromLatin1(name)), 0) << name;
    }
    EXPECT_LT(Data().Items.Variables().IndexOf(QStringLiteral("_partition5")), 0);
    EXPECT_EQ(RowHeads(TTabKind::ItemUltr).size(), 20);

    // Respondents clustering: its map becomes current with its panel.
    AnswerOptions(script, 2, 3);
    mark = LogMark();
    Trigger(TCommand::RespondentsClusterAnalysis1);
    EXPECT_EQ(LogSince(mark).value(0), QStringLiteral("Running Respondents clustering"));
    EXPECT_EQ(Display().CurrentTabKind(), TTabKind::RespMDS);
    EXPECT_TRUE(PanelShown(respondents));
    EXPECT_GE(Data().Respondents.Variables().IndexOf(QStringLiteral("_partition3")), 0);

    // Clustering by attribute from the items map's clusters button.
    Trigger(TCommand::ItemsMDS1);
    ASSERT_EQ(Display().CurrentTabKind(), TTabKind::ItemMDS);
    script.Form(QStringLiteral("Clusters"), [](QDialog& dialog) {
        static_cast<TfrmClustering&>(dialog).ChooseAttribute(QStringLiteral("class"));
        return int(mrOk);
    });
    mark = LogMark();
    Access::ClustersButton(*items)->click();
    EXPECT_EQ(LogSince(mark).value(0), QStringLiteral("Running Attribute clustering"));
    // The new partition variable is named after the chosen attribute.
    EXPECT_GE(Data().Items.Variables().IndexOf(QStringLiteral("_partition_class")), 0);
    EXPECT_EQ(Display().CurrentTabKind(), TTabKind::ItemMDS);
    EXPECT_TRUE(PanelShown(items));

    // Consensus: the competence tab with the eigen line and the verdict that belongs to its ratio.
    mark = LogMark();
    Trigger(TCommand::RespondentsConsensus1);
    EXPECT_EQ(LogSince(mark).mid(0, 3), (QStringList{QStringLiteral("Running Respondents consensus"),
                                                     QStringLiteral("   Creating profile matrices"),
                                                     QStringLiteral("   Calculating competence matrices")}));
    EXPECT_EQ(Display().CurrentTabKind(), TTabKind::RespComp);
    const QRegularExpressionMatch eigen =
        QRegularExpression(QStringLiteral("^EigenValue: (.{6})    EigenRatio: (.{6})$"))
            .match(Display().TabInfo(TTabKind::RespComp));
    ASSERT_TRUE(eigen.hasMatch()) << Display().TabInfo(TTabKind::RespComp).toStdString();
    // The verdict is rebuilt from the ratio read off the eigen line. Its CRLF endings are turned
    // into LF before comparing, because the shown text uses plain line feeds.
    const double ratio = eigen.captured(2).toDouble();
    EXPECT_GT(ratio, 0.0);
    QString verdict = TOLMManager::ConsensusVerdict(ratio);
    EXPECT_EQ(Display().CompetenceText(), verdict.replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
    EXPECT_EQ(RowHeads(TTabKind::RespComp), Data().Respondents.GetLabels());
    EXPECT_EQ(Cell(TTabKind::RespComp, 1, 0), QStringLiteral("Competence"));

    // The individual proximity matrix of v03: mammals, birds, trout, and frog snake lizard.
    script.Form(QStringLiteral("Respondents"), [](QDialog& dialog) {
        // The respondent is chosen by exact label. If none is found the expectation fails, but OK
        // is still returned so the command completes.
        auto& form = static_cast<TfrmSelectResp&>(dialog);
        const QList<QListWidgetItem*> found =
            TSelectRespTestAccess::List(form)->findItems(QStringLiteral("v03"), Qt::MatchExactly);
        EXPECT_EQ(found.size(), 1);
        if (!found.isEmpty()) {
            TSelectRespTestAccess::List(form)->setCurrentItem(found.first());
        }
        return int(mrOk);
    });
    Trigger(TCommand::ItemsIndividualProximity1);
    EXPECT_EQ(Display().CurrentTabKind(), TTabKind::ItemIndProx);
    EXPECT_EQ(Display().TabInfo(TTabKind::ItemIndProx), QStringLiteral("Respondent:  v03"));
    EXPECT_EQ(RowHeads(TTabKind::ItemIndProx), Data().Items.GetLabels());
    // at(a, b) reads row a and column b, each shifted by one past the header row and column. 1.000
    // marks two items in the same group of v03's named above; 0.000 marks items in different
    // groups.
    const auto at = [&](const char* a, const char* b) {
        return Cell(TTabKind::ItemIndProx, Data().Items.IndexOfID(QString::fromLatin1(b)) + 1,
                    Data().Items.IndexOfID(QString::fromLatin1(a)) + 1);
    };
    EXPECT_EQ(at("dog", "bat"), QStringLiteral(" 1.000"));
    EXPECT_EQ(at("frog", "lizard"), QStringLiteral(" 1.000"));
    EXPECT_EQ(at("eagle", "owl"), QStringLiteral(" 1.000"));
    EXPECT_EQ(at("trout", "frog"), QStringLiteral(" 0.000"));
    EXPECT_EQ(at("owl", "bat"), QStringLiteral(" 0.000"));
    // Every dialog reply registered above must have been used by now.
    EXPECT_TRUE(script.Done());
}
