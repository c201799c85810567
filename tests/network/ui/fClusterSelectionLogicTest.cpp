// SPDX-License-Identifier: MIT
// The cluster panel: members of the ticked clusters of a partition with one colour each.
#include "network/ui/fClusterSelectionLogic.h"

#include "network/ui/fFilterBox.h"

#include "ClusterSelectionLogicTestAccess.h"
#include "FilterBoxTestAccess.h"
#include "common/TestSupport.h"
#include "network/SubjectTables.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QListWidget>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

// One report from the panel's callback. Members has one line per ticked cluster, with the IDs
// separated by spaces, and Colors has the matching colour names, one per line.
struct TClusters
{
    QString Members;
    QString Colors;
};

class TfrmClusterSelectionLogicTest : public ::testing::Test
{
protected:
    // An ASSERT inside this void helper returns only from Start, not from the test that called it.
    void Start(const TSubjects& subjects)
    {
        ASSERT_TRUE(panel
                        .Init(subjects,
                              [this](const QString& members, const QString& colors) {
                                  reports.push_back({members, colors});
                              })
                        .ok());
    }
    // Posted deferred deletions are delivered here, so objects given to deleteLater are destroyed
    // without an event loop ever running.
    void TearDown() override { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

    TfrmClusterSelectionLogic panel;
    std::vector<TClusters> reports;
};

} // namespace

TEST_F(TfrmClusterSelectionLogicTest, ColoursTheMembersOfEachTickedCluster)
{
    // In _partition1, cluster 1 is {a,c}, cluster 2 is {b} and cluster 3 is {d}. In _partition2,
    // cluster 1 is {a,b,c} and cluster 2 is {d}. Row e holds "na" in both partitions.
    const auto subjects =
        MakeSubjectTable(QStringLiteral("ID Name _partition1 _partition2"),
                         {QStringLiteral("a x 1 1"), QStringLiteral("b y 2 1"), QStringLiteral("c z 1 1"),
                          QStringLiteral("d w 3 2"), QStringLiteral("e v na na")});
    Start(*subjects);
    // Init raises exactly one report, and it is empty.
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_TRUE(reports[0].Members.isEmpty()) << "no partition chosen yet";
    TfrmFilterBox* box = TClusterSelectionLogicTestAccess::Box(panel);
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(TFilterBoxTestAccess::CloseButton(*box)->isHidden());
    EXPECT_TRUE(TFilterBoxTestAccess::JoinCondition(*box)->isHidden());
    EXPECT_FALSE(TFilterBoxTestAccess::ColorSquare(*box)->isHidden());
    // Of the four columns, only the two _partition columns are offered as variables.
    EXPECT_EQ(TFilterBoxTestAccess::Variables(*box)->count(), 2) << "only the partitions";

    panel.SelectFirstVariable();
    EXPECT_EQ(box->GetCheckedCategories(), (QStringList{"1", "2", "3"})) << "na is no cluster";
    // Clusters appear in category order. Cluster 1 gives "a c" with clBlack, cluster 2 gives "b"
    // with clBlue, and cluster 3 gives "d" with clFuchsia.
    EXPECT_EQ(reports.back().Members, QStringLiteral("a c\r\nb\r\nd"));
    EXPECT_EQ(reports.back().Colors, QStringLiteral("clBlack\r\nclBlue\r\nclFuchsia"));

    // Unticking cluster 2 removes its line, but cluster 3 keeps clFuchsia. Colours therefore
    // follow a cluster's place among all categories, not among the ticked ones.
    TFilterBoxTestAccess::Categories(*box)->item(1)->setCheckState(Qt::Unchecked);
    EXPECT_EQ(reports.back().Members, QStringLiteral("a c\r\nd"));
    EXPECT_EQ(reports.back().Colors, QStringLiteral("clBlack\r\nclFuchsia"));

    TFilterBoxTestAccess::UncheckAllButton(*box)->click();
    EXPECT_TRUE(reports.back().Members.isEmpty());
    EXPECT_TRUE(reports.back().Colors.isEmpty());

    // Switching to _partition2 reports every cluster even though all boxes were just unticked, so
    // changing the variable ticks all categories again.
    TFilterBoxTestAccess::Variables(*box)->setCurrentIndex(1);
    EXPECT_EQ(reports.back().Members, QStringLiteral("a b c\r\nd"));
    EXPECT_EQ(reports.back().Colors, QStringLiteral("clBlack\r\nclBlue"));
}

TEST_F(TfrmClusterSelectionLogicTest, TenClustersComeInTextOrder)
{
    QStringList rows;
    // The cluster values are "1" to "10", and their order is textual, so "10" falls between "1"
    // and "2".
    for (int cluster = 1; cluster <= 10; ++cluster) {
        rows.append(QStringLiteral("s%1 %1").arg(cluster));
    }
    const auto subjects = MakeSubjectTable(QStringLiteral("ID _partition1"), rows);
    Start(*subjects);
    panel.SelectFirstVariable();
    EXPECT_EQ(reports.back().Members.split(QStringLiteral("\r\n")),
              (QStringList{"s1", "s10", "s2", "s3", "s4", "s5", "s6", "s7", "s8", "s9"}));
    // Ten clusters take the first ten colour names, in the same order as the members.
    EXPECT_EQ(reports.back().Colors.split(QStringLiteral("\r\n")),
              (QStringList{"clBlack", "clBlue", "clFuchsia", "clGray", "clGreen", "clLime", "clMaroon",
                           "clNavy", "clOlive", "clPurple"}));
}

TEST_F(TfrmClusterSelectionLogicTest, ATableWithoutPartitionsGivesNoClusters)
{
    // With no _partition column there is no variable to select, so SelectFirstVariable raises
    // nothing and only the report from Init remains.
    const auto subjects = MakeSubjectTable(QStringLiteral("ID Name"), {QStringLiteral("a x")});
    Start(*subjects);
    panel.SelectFirstVariable();
    ASSERT_EQ(reports.size(), 1u) << "nothing to choose, nothing raised";
    EXPECT_TRUE(reports[0].Members.isEmpty());
    EXPECT_TRUE(reports[0].Colors.isEmpty());
}
