// SPDX-License-Identifier: MIT
#include "interchange/DNNodes.h"

#include "common/TestSupport.h"

// Each new node gets empty child lists of its own, so children added to the first node never show
// up under the second.
TEST(TDyNetNode, NewNodeHasEmptyChildListsOfItsOwn)
{
    TDNRecordSet set(TDNSet::NodeSet);
    const TDyNetNodeList nodes = TDyNetNodes(&set).Add().NodeList();
    const TDyNetNode first = nodes.Add();
    first.Properties().Add().SetName(QStringLiteral("Age"));
    first.Responses().Add();

    const TDyNetNode second = nodes.Add();
    EXPECT_EQ(second.Properties().Count(), 0);
    EXPECT_EQ(second.Measures().Count(), 0);
    EXPECT_EQ(second.Ports().Count(), 0);
    EXPECT_EQ(second.Responses().Count(), 0);
    // The first node's children are still its own.
    EXPECT_EQ(nodes.GetItem(0).Properties().GetItem(0).Name(), QStringLiteral("Age"));
    EXPECT_EQ(nodes.GetItem(0).Responses().Count(), 1);
}

TEST(TDyNetNodeSet, NodeTypeIsStoredAsItsText)
{
    TDNRecordSet set(TDNSet::NodeSet);
    const TDyNetNodeSet nodeSet = TDyNetNodes(&set).Add();
    // SetNodeType writes the lower-case text into Type, and NodeType reads it back through that
    // text.
    nodeSet.SetNodeType(ntAgent);
    EXPECT_EQ(nodeSet.Record()->Field("Type"), QStringLiteral("agent"));
    EXPECT_EQ(nodeSet.NodeType(), ntAgent);
}
