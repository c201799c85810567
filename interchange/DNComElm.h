// SPDX-License-Identifier: MIT
// DyNetML elements shared by many parents: ports, measure inputs, properties and measures.
#pragma once

#include "interchange/DNDef.h"

/// \brief A port of a node: record "Port".
class TDyNetPort : public TDyNetElement
{
public:
    using TDyNetElement::TDyNetElement;
    QString DisplayName() const { return DisplayNameOf("Port %d"); }
    QString Name() const { return Get("Name"); }
    void SetName(const QString& value) const { Set("Name", value); }
    TDyNetPortTypes PortType() const { return StrToPortType(Get("Port_Type")); }
    void SetPortType(TDyNetPortTypes value) const { Set("Port_Type", PortTypeToStr(value)); }
};
using TDyNetPorts = TDyNetList<TDyNetPort>;

/// \brief An input of a measure: record "Input".
class TDyNetInput : public TDyNetElement
{
public:
    using TDyNetElement::TDyNetElement;
    QString DisplayName() const { return DisplayNameOf("Input %d"); }
    QString ID() const { return Get("ID"); }
    void SetID(const QString& value) const { Set("ID", value); }
};
using TDyNetInputs = TDyNetList<TDyNetInput>;

/// \brief A named, typed value attached to a meta-matrix, node, graph, edge or question item: record
/// "Property".
class TDyNetProperty : public TDyNetElement
{
public:
    using TDyNetElement::TDyNetElement;
    QString DisplayName() const { return DisplayNameOf("Property %d"); }
    QString Name() const { return Get("Name"); }
    void SetName(const QString& value) const { Set("Name", value); }
    TDyNetDataTypes DataType() const { return StrToDataType(Get("Type")); }
    void SetDataType(TDyNetDataTypes value) const { Set("Type", DataTypeToStr(value)); }
    QString Value() const { return Get("Value"); }
    void SetValue(const QString& value) const { Set("Value", value); }
};
using TDyNetProperties = TDyNetList<TDyNetProperty>;

/// \brief A measure with its inputs: record "Measure".
class TDyNetMeasure : public TDyNetElement
{
public:
    using TDyNetElement::TDyNetElement;
    QString DisplayName() const { return DisplayNameOf("Measure %d"); }
    QString Name() const { return Get("Name"); }
    void SetName(const QString& value) const { Set("Name", value); }
    TDyNetDataTypes DataType() const { return StrToDataType(Get("Type")); }
    void SetDataType(TDyNetDataTypes value) const { Set("Type", DataTypeToStr(value)); }
    QString Value() const { return Get("Value"); }
    void SetValue(const QString& value) const { Set("Value", value); }
    TDyNetInputs Inputs() const { return TDyNetInputs(Child(TDNSet::Input)); }
};
using TDyNetMeasures = TDyNetList<TDyNetMeasure>;
