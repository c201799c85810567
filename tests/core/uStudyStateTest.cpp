// SPDX-License-Identifier: MIT
// Tests of the study's state: what is current, what is marked, what the status says, what a save computes
// first.
#include "core/uStudyState.h"

#include "SubjectsSupport.h"
#include "core/uCommonObjects.h"
#include "core/uPilesorts.h"

#include <gtest/gtest.h>

TEST(TStudyState, AResultIsCurrentExactlyWhileItIsOfTheDataAsTheyStand)
{
    TStudyState state;
    // Nothing shown: nothing current, nothing marked.
    EXPECT_FALSE(state.Current(TTabKind::ItemMDS, 3));
    EXPECT_FALSE(state.Marked(TTabKind::ItemMDS, 3));
    state.SetShown(TTabKind::ItemMDS, 3);
    state.SetShown(TTabKind::RespComp, 2);
    EXPECT_TRUE(state.Current(TTabKind::ItemMDS, 3));
    EXPECT_FALSE(state.Marked(TTabKind::ItemMDS, 3));
    EXPECT_TRUE(state.Marked(TTabKind::RespComp, 3));
    // Undo back to the data a result came from makes it current again, and the other one marked.
    EXPECT_TRUE(state.Current(TTabKind::RespComp, 2));
    EXPECT_TRUE(state.Marked(TTabKind::ItemMDS, 2));
    EXPECT_FALSE(state.Marked(TTabKind::ItemUltr, 3)) << "a view that shows nothing is never marked";
    const TTabKind kinds[] = {TTabKind::ItemMDS, TTabKind::RespComp};
    EXPECT_TRUE(state.MarkedInSight(kinds, 3, [](TTabKind kind) { return kind == TTabKind::RespComp; }));
    EXPECT_FALSE(state.MarkedInSight(kinds, 3, [](TTabKind kind) { return kind == TTabKind::ItemMDS; }));
    // A view emptied, and then every view: no record is left to mark.
    state.SetShown(TTabKind::RespComp, 0);
    EXPECT_FALSE(state.Marked(TTabKind::RespComp, 3));
    state.Forget();
    EXPECT_EQ(state.Shown(TTabKind::ItemMDS), 0u);
    EXPECT_FALSE(state.Marked(TTabKind::ItemMDS, 4));
}

TEST(TStudyState, TheStatusSaysDoneExactlyWhileEveryResultShownIsCurrent)
{
    const QString done = QStringLiteral("Processed.");
    struct Case
    {
        QString Status;
        bool AllCurrent;
        QString Expected;
    };
    const Case cases[] = {
        {done, false, QString()},      // one result is of other data
        {QString(), true, done},       // all are again
        {done, true, done},            // stays
        {QString(), false, QString()}, // stays empty
        {QStringLiteral("Print error."), true,
         QStringLiteral("Print error.")}, // another command's word stays
        {QStringLiteral("Print error."), false, QStringLiteral("Print error.")},
        {QStringLiteral("Done."), false, QStringLiteral("Done.")}, // another program's word is not ours
    };
    for (const Case& c : cases) {
        EXPECT_EQ(TStudyState::StatusAfter(c.Status, c.AllCurrent, done), c.Expected)
            << c.Status.toStdString() << " " << c.AllCurrent;
    }
}

TEST(TStudyState, TheColumnsASaveComputesAreTheProgramsOfOtherData)
{
    TSubjects subjects;
    FillSubjects(
        subjects,
        QStringLiteral("id sex _competence _Partition2 _partition1 _partition_sex _partition_age _note "
                       "_partition3"),
        {QStringLiteral("c1 f 0.9 1 1 1 1 seen 1"), QStringLiteral("c2 m 0.8 2 1 2 2 seen 2")});
    // Filled by runs of revision 5, except the level partition 3 typed by the user (no revision) and the
    // note (typed, no revision either).
    for (const char* name :
         {"_competence", "_partition2", "_partition1", "_partition_sex", "_partition_age"}) {
        subjects.SetColumnRevision(QString::fromLatin1(name), 5);
    }
    // Everything of revision 5 is current at 5.
    EXPECT_TRUE(TStudyState::ColumnsToCompute(subjects, 5).IsEmpty());

    subjects.SetColumnRevision(QStringLiteral("_partition1"), 7);
    const TColumnsToCompute columns = TStudyState::ColumnsToCompute(subjects, 7);
    EXPECT_TRUE(columns.Competence);
    EXPECT_EQ(columns.LevelPartitions, QStringList{QStringLiteral("_Partition2")});
    // "sex" is still an attribute: its partition is made again; "age" is gone: nothing makes its partition.
    EXPECT_EQ(columns.Attributes, QStringList{QStringLiteral("sex")});
    EXPECT_EQ(columns.Unmakeable, QStringList{QStringLiteral("_partition_age")});
}

TEST(TStudyState, ALevelPartitionIsNotAnAttributesPartition)
{
    for (const char* name : {"_partition1", "_PARTITION12", "_partition"}) {
        EXPECT_TRUE(TStudyState::IsLevelPartition(QString::fromLatin1(name))) << name;
    }
    for (const char* name : {"_partition_sex", "_Partition_", "_competence", "partition1", "_part"}) {
        EXPECT_FALSE(TStudyState::IsLevelPartition(QString::fromLatin1(name))) << name;
    }
}

TEST(TStudyState, AColumnTheDataDoNotGiveSaysNotAvailableForEverySubject)
{
    TSubjects subjects;
    FillSubjects(subjects, QStringLiteral("id _partition_age"),
                 {QStringLiteral("a 1"), QStringLiteral("b 2"), QStringLiteral("c 1")});
    subjects.SetColumnRevision(QStringLiteral("_partition_age"), 2);
    ASSERT_TRUE(TStudyState::MarkNotAvailable(subjects, QStringLiteral("_partition_age"), 9));
    for (int row = 0; row < 3; ++row) {
        EXPECT_EQ(subjects.Data().GetCell(1, row), QStringLiteral("na"));
    }
    // It is the answer for the data of revision 9: not out of date there.
    EXPECT_TRUE(subjects.SystemColumnsNotOf(9).isEmpty());
    EXPECT_FALSE(TStudyState::MarkNotAvailable(subjects, QStringLiteral("_competence"), 9));
}

TEST(TStudyState, ASaveComputesFirstOnlyWhatIsOfOtherData)
{
    TPilesortsObject data;
    data.Revision = 4;
    for (const TTabKind kind : {TTabKind::Source, TTabKind::ItemAttr, TTabKind::RespAttr}) {
        EXPECT_EQ(TStudyState::ComputeFirst(kind, data), TComputeFirst::Columns) << int(kind);
    }
    // No consensus run: nothing to bring up to date; one of other data: run again; one of these data: none.
    EXPECT_EQ(TStudyState::ComputeFirst(TTabKind::RespComp, data), TComputeFirst::Nothing);
    data.Pilesorts.EigenRatio = 3.5;
    data.Pilesorts.ConsensusRevision = 3;
    EXPECT_EQ(TStudyState::ComputeFirst(TTabKind::RespComp, data), TComputeFirst::Consensus);
    data.Pilesorts.ConsensusRevision = 4;
    EXPECT_EQ(TStudyState::ComputeFirst(TTabKind::RespComp, data), TComputeFirst::Nothing);

    // No clustering of the items: nothing; one of revision 3: cluster again; of 4: nothing.
    EXPECT_EQ(TStudyState::ComputeFirst(TTabKind::ItemUltr, data), TComputeFirst::Nothing);
    FillSubjects(data.Items, QStringLiteral("id"),
                 {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")});
    tsmat source;
    source.SetSize(3, 3);
    const float cells[3][3] = {{1.0f, 0.9f, 0.1f}, {0.9f, 1.0f, 0.5f}, {0.1f, 0.5f, 1.0f}};
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c) {
            source.SetCell(r + 1, c + 1, cells[r][c]);
        }
    }
    data.Items.Partitions().SourceMatrix = &source;
    ASSERT_TRUE(data.Items.RunClustering());
    data.Items.Partitions().Revision = 3;
    EXPECT_EQ(TStudyState::ComputeFirst(TTabKind::ItemUltr, data), TComputeFirst::Clustering);
    EXPECT_EQ(TStudyState::ComputeFirst(TTabKind::RespUltr, data), TComputeFirst::Nothing);
    data.Items.Partitions().Revision = 4;
    EXPECT_EQ(TStudyState::ComputeFirst(TTabKind::ItemUltr, data), TComputeFirst::Nothing);
    // Tabs that hold no result of their own compute nothing first.
    for (const TTabKind kind : {TTabKind::ItemMDS, TTabKind::ItemAggProx, TTabKind::ItemFreq}) {
        EXPECT_EQ(TStudyState::ComputeFirst(kind, data), TComputeFirst::Nothing) << int(kind);
    }
}
