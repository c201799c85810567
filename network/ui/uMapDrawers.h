// SPDX-License-Identifier: MIT
// The drawers every map installs: nodes as shapes with opaque labels, clusters as padded rounded outlines.
#pragma once

#include "network/DGraphs.h"

/// Fill, outline and label colours of a disabled node.
inline constexpr TColor DisabledNodeFill = 0x00E6E6E6;
inline constexpr TColor DisabledNodeOutline = 0x00808080;
inline constexpr TColor DisabledLabelColor = 0x00A0A0A0;
/// Frame around the label of a selected node.
inline constexpr TColor SelectedLabelFrame = 0x00808080;
/// Cluster outlines: pen width, and the least distance kept from a member's centre.
inline constexpr int ClusterPenWidth = 3;
inline constexpr int MinimumClusterMargin = 15;

/// \brief Draws a node: its shape filled with its colour (light grey when disabled), its label opaque on
/// white in its own font, and a grey frame around the label when it is selected. Leaves the painter's pen,
/// brush and font as it found them.
class TKorvantaNodeDrawer : public IGraphNodeDrawer
{
public:
    void Draw(QPainter& canvas, const IGraphNode& node) override;
};

/// \brief Draws the outline of one cluster: a circle around a single member, otherwise the members' convex
/// hull pushed out by the margin with rounded corners, in a 3-pixel pen of the colour. Nothing is filled;
/// the painter's pen is left as it was.
class TKorvantaClusterDrawer : public IGraphClusterDrawer
{
public:
    void Draw(QPainter& canvas, const IGraphModel& model, TColor color, int clusterIndex) override;
};
