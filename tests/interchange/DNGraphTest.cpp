// SPDX-License-Identifier: MIT
#include "interchange/DNGraph.h"

#include "common/TestSupport.h"

TEST(TDyNetGraph, DirectedReadsNumbersAndTrueFalseInAnyCase)
{
    struct Case
    {
        const char* name;
        const char* stored;
        bool ok;
        bool expected;
    };
    // IsDirected reads empty text as false, any nonzero number such as -1 or 2.5 as true, and
    // True/False in any case; other text such as "yes" gives an error result carrying the quoted
    // value.
    const Case cases[] = {
        {"empty", "", true, false},      {"one", "1", true, true},        {"minus one", "-1", true, true},
        {"fraction", "2.5", true, true}, {"zero", "0", true, false},      {"True", "True", true, true},
        {"true", "true", true, true},    {"FALSE", "FALSE", true, false}, {"yes", "yes", false, false},
    };
    TDNRecordSet set(TDNSet::Graph);
    const TDyNetGraph graph = TDyNetNetworks(&set).Add();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        graph.Record()->SetField("IsDirected", QString::fromLatin1(c.stored));
        const TResult<bool> directed = graph.Directed();
        ASSERT_EQ(directed.ok(), c.ok);
        if (c.ok) {
            EXPECT_EQ(directed.value(), c.expected);
        } else {
            EXPECT_EQ(directed.error(), QStringLiteral("'yes' is not a valid boolean value"));
        }
    }
    // Writing stores capitalised "True" or "False", unlike the lower-case node type texts.
    graph.SetDirected(true);
    EXPECT_EQ(graph.Record()->Field("IsDirected"), QStringLiteral("True"));
    graph.SetDirected(false);
    EXPECT_EQ(graph.Record()->Field("IsDirected"), QStringLiteral("False"));
}

TEST(TDyNetGraph, NodeTypesReadThroughTheTable)
{
    TDNRecordSet set(TDNSet::Graph);
    const TDyNetGraph graph = TDyNetNetworks(&set).Add();
    // Stored type texts go through StrToNodeType, so "Agent" folds to ntAgent and "people", not a
    // node type text, reads as 255.
    graph.Record()->SetField("SourceType", QStringLiteral("Agent"));
    graph.Record()->SetField("TargetType", QStringLiteral("people"));
    EXPECT_EQ(graph.SourceType(), ntAgent);
    EXPECT_EQ(static_cast<int>(graph.TargetType()), 255);
}
