// SPDX-License-Identifier: MIT
// DyNetML nodes and node sets.
#pragma once

#include "interchange/DNComElm.h"
#include "interchange/DNDef.h"
#include "interchange/DNKorvanta.h"

/// \brief A node with its properties, measures, ports and responses: record "Node".
class TDyNetNode : public TDyNetElement
{
public:
    using TDyNetElement::TDyNetElement;
    QString DisplayName() const { return DisplayNameOf("Node %d"); }
    QString ID() const { return Get("ID"); }
    // Like every setter here this is const: the value is written through the view into the
    // element, so even a const node can change its fields.
    void SetID(const QString& value) const { Set("ID", value); }
    QString Title() const { return Get("Title"); }
    void SetTitle(const QString& value) const { Set("Title", value); }
    // Each call wraps the node's nested Property set in a new view; Measures, Ports and Responses
    // below do the same for their own nested sets.
    TDyNetProperties Properties() const { return TDyNetProperties(Child(TDNSet::Property)); }
    TDyNetMeasures Measures() const { return TDyNetMeasures(Child(TDNSet::Measure)); }
    TDyNetPorts Ports() const { return TDyNetPorts(Child(TDNSet::Port)); }
    QString Prototype() const { return Get("Prototype"); }
    void SetPrototype(const QString& value) const { Set("Prototype", value); }
    // The field is stored under the key "Petri_Type", which differs from the method's name.
    QString PetriType() const { return Get("Petri_Type"); }
    void SetPetriType(const QString& value) const { Set("Petri_Type", value); }
    TDyNetKorvantaResponses Responses() const
    {
        return TDyNetKorvantaResponses(Child(TDNSet::KorvantaResponse));
    }
};
using TDyNetNodeList = TDyNetList<TDyNetNode>;

/// \brief A set of nodes of one type: record "NodeSet".
class TDyNetNodeSet : public TDyNetElement
{
public:
    using TDyNetElement::TDyNetElement;
    QString DisplayName() const { return DisplayNameOf("NodeSet %d"); }
    // The nodes are the set's nested Node records, wrapped as a list.
    TDyNetNodeList NodeList() const { return TDyNetNodeList(Child(TDNSet::Node)); }
    QString ID() const { return Get("ID"); }
    void SetID(const QString& value) const { Set("ID", value); }
    // The type is kept as text in the "Type" field and converted by StrToNodeType on each read;
    // SetNodeType stores it through NodeTypeToStr.
    TDyNetNodeTypes NodeType() const { return StrToNodeType(Get("Type")); }
    void SetNodeType(TDyNetNodeTypes value) const { Set("Type", NodeTypeToStr(value)); }
};
using TDyNetNodes = TDyNetList<TDyNetNodeSet>;
