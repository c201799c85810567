// SPDX-License-Identifier: MIT
// Ticked clusters of a partition: member lines and colour lines in the same order.
#include "network/uClusterSelection.h"

#include "network/uObjectSpaceQuery.h"

#include "common/TestSupport.h"
#include "network/SubjectTables.h"

#include <gtest/gtest.h>

namespace {

// Builds the partition columns; a failure is reported as a non-fatal expectation and an empty list
// comes back, so the test goes on and fails at its later checks.
TDLColumnList Partitions(const TSubjects& subjects)
{
    TResult<TDLColumnList> columns = TDLColumnList::CreatePartitions(subjects);
    EXPECT_TRUE(columns.ok()) << columns.error().toStdString();
    return columns.ok() ? std::move(columns.value()) : TDLColumnList();
}

} // namespace

TEST(ClusterSelection, OnlyPartitionsAreColumnsAndTheirValuesMatchExactly)
{
    // Of the four header columns only the two whose names begin with "_partition" become columns,
    // while the ID column supplies the names that SelectIDsEqual returns.
    const auto subjects = MakeSubjectTable(QStringLiteral("ID Color _partition1 _partition_Color"),
                                           {QStringLiteral("a Red 1 1"), QStringLiteral("b red 2 na"),
                                            QStringLiteral("c Blue 1 2"), QStringLiteral("d Blue 3 2")});
    const TDLColumnList columns = Partitions(*subjects);
    ASSERT_EQ(columns.Count(), 2);
    EXPECT_EQ(columns.Name(0), QStringLiteral("_partition1"));
    EXPECT_EQ(columns.Name(1), QStringLiteral("_partition_Color"));
    // Rows a and c hold "1" under _partition1, so their IDs come back in row order.
    EXPECT_EQ(columns.SelectIDsEqual(QStringLiteral("_partition1"), QStringLiteral("1")).value(),
              (QStringList{"a", "c"}));
    // Color is in the table but is not a partition column, so the lookup fails instead of matching
    // "Red".
    EXPECT_EQ(columns.SelectIDsEqual(QStringLiteral("Color"), QStringLiteral("Red")).error(),
              QStringLiteral("Variable name not found"));
    // Lines run column by column in row order, one per row, with repeated values kept:
    // _partition_Color gives three lines because row b holds na.
    EXPECT_EQ(columns.GetColumnLines(),
              (QStringList{"_partition1=1", "_partition1=2", "_partition1=1", "_partition1=3",
                           "_partition_Color=1", "_partition_Color=2", "_partition_Color=2"}))
        << "na is never a category";
}

TEST(ClusterSelection, TickedClustersGiveMemberLinesAndTheirColours)
{
    const auto subjects =
        MakeSubjectTable(QStringLiteral("ID _partition1"),
                         {QStringLiteral("a 1"), QStringLiteral("b 2"), QStringLiteral("c 1"),
                          QStringLiteral("d 3"), QStringLiteral("e na")});
    const TDLColumnList columns = Partitions(*subjects);
    // Ticked values and colours pair by position, "1" with clBlack and "3" with clFuchsia, and row
    // e's na matches neither.
    const TResult<TClusterTexts> texts =
        BuildClusterTexts(columns, QStringLiteral("_partition1"), {"1", "3"}, {"clBlack", "clFuchsia"});
    ASSERT_TRUE(texts.ok());
    // Members of a cluster are joined by a space and clusters by CRLF: cluster 1 gives "a c",
    // cluster 3 gives "d".
    EXPECT_EQ(texts.value().Clusters, QStringLiteral("a c\r\nd"));
    EXPECT_EQ(texts.value().Colors, QStringLiteral("clBlack\r\nclFuchsia"));

    // Nothing ticked yields empty texts rather than an error, which the unchecked value() calls
    // rely on.
    const TResult<TClusterTexts> none = BuildClusterTexts(columns, QStringLiteral("_partition1"), {}, {});
    EXPECT_TRUE(none.value().Clusters.isEmpty());
    EXPECT_TRUE(none.value().Colors.isEmpty());
}

TEST(ClusterSelection, AClusterWithoutMembersDropsItsColourToo)
{
    // "x" and "X" are different clusters to the exact match: "X" has no member. Its colour line goes with
    // its cluster line, so that the colours stay paired with the clusters that follow.
    const auto subjects = MakeSubjectTable(QStringLiteral("ID _partition_Kind"),
                                           {QStringLiteral("a x"), QStringLiteral("b y")});
    const TDLColumnList columns = Partitions(*subjects);
    const TResult<TClusterTexts> texts =
        BuildClusterTexts(columns, QStringLiteral("_partition_Kind"), {"X", "y"}, {"clBlack", "clBlue"});
    ASSERT_TRUE(texts.ok());
    EXPECT_EQ(texts.value().Clusters, QStringLiteral("b"));
    EXPECT_EQ(texts.value().Colors, QStringLiteral("clBlue"));
}
