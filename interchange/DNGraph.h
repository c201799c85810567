// SPDX-License-Identifier: MIT
// DyNetML networks: graphs and their edges.
#pragma once

#include "interchange/DNComElm.h"
#include "interchange/DNDef.h"

/// \brief An edge of a graph: record "Edge".
class TDyNetEdge : public TDyNetElement
{
public:
    using TDyNetElement::TDyNetElement;
    // The number is the index fixed when the view was made: GetItem(2) gives "Edge 2", while a
    // view made without a list, or returned for an index outside it, gives "Edge -1".
    QString DisplayName() const { return DisplayNameOf("Edge %d"); }
    QString Name() const { return Get("Name"); }
    void SetName(const QString& value) const { Set("Name", value); }
    QString Source() const { return Get("Source"); }
    void SetSource(const QString& value) const { Set("Source", value); }
    QString Target() const { return Get("Target"); }
    void SetTarget(const QString& value) const { Set("Target", value); }
    QString Value() const { return Get("Value"); }
    void SetValue(const QString& value) const { Set("Value", value); }
    // The edge keeps its data type in field "Type", where the pile-sort records use "Data_Type";
    // an empty or unmatched text gives DyNetNoMember (255), which is no member of TDyNetDataTypes,
    // so check for it before switching on the result.
    TDyNetDataTypes DataType() const { return StrToDataType(Get("Type")); }
    // A value outside the enumeration, such as DyNetNoMember, is written as the empty text, which
    // then reads back as 255.
    void SetDataType(TDyNetDataTypes value) const { Set("Type", DataTypeToStr(value)); }
    // Without a record, Child gives nullptr, and the returned list then counts zero and ignores
    // Add, Delete and Clear; with one, it views the edge's own Property set, which the edge owns.
    TDyNetProperties Properties() const { return TDyNetProperties(Child(TDNSet::Property)); }
    TDyNetMeasures Measures() const { return TDyNetMeasures(Child(TDNSet::Measure)); }
    QString SourcePort() const { return Get("SourcePort"); }
    void SetSourcePort(const QString& value) const { Set("SourcePort", value); }
    QString TargetPort() const { return Get("TargetPort"); }
    void SetTargetPort(const QString& value) const { Set("TargetPort", value); }
};
using TDyNetEdgeList = TDyNetList<TDyNetEdge>;

/// \brief A graph between two node sets: record "Graph".
class TDyNetGraph : public TDyNetElement
{
public:
    using TDyNetElement::TDyNetElement;
    QString DisplayName() const { return DisplayNameOf("Graph %d"); }
    // A fresh graph record holds an empty Edge set, so Count is 0 and Add appends an edge record
    // owned by the graph; deleting the graph through its list deletes its edges with it.
    TDyNetEdgeList Edges() const { return TDyNetEdgeList(Child(TDNSet::Edge)); }
    QString ID() const { return Get("ID"); }
    void SetID(const QString& value) const { Set("ID", value); }
    // Same conversion as the data types: characters up to 32 trimmed at both ends, A-Z
    // lower-cased, exact match, and 255 when nothing matches, an empty field included.
    TDyNetNodeTypes SourceType() const { return StrToNodeType(Get("SourceType")); }
    void SetSourceType(TDyNetNodeTypes value) const { Set("SourceType", NodeTypeToStr(value)); }
    TDyNetNodeTypes TargetType() const { return StrToNodeType(Get("TargetType")); }
    void SetTargetType(TDyNetNodeTypes value) const { Set("TargetType", NodeTypeToStr(value)); }
    /// Field "IsDirected": empty reads false; a number reads true when not zero; "true"/"false" in any
    /// letter case; any other text is a conversion error.
    TResult<bool> Directed() const;
    /// Stores "True" or "False".
    void SetDirected(bool value) const;
    TDyNetMeasures Measures() const { return TDyNetMeasures(Child(TDNSet::Measure)); }
    TDyNetProperties Properties() const { return TDyNetProperties(Child(TDNSet::Property)); }
    QString Source() const { return Get("Source"); }
    void SetSource(const QString& value) const { Set("Source", value); }
    QString Target() const { return Get("Target"); }
    void SetTarget(const QString& value) const { Set("Target", value); }
};
using TDyNetNetworks = TDyNetList<TDyNetGraph>;
