// SPDX-License-Identifier: MIT
// The one routine that draws a map: the widget, saved pictures and printed pages all go through it.
#pragma once

#include "network/DGraphs.h"

#include <QColor>
#include <QRect>
#include <QString>

class QPainter;

/// How a map frames its client area.
enum class TMapBorder
{
    None,
    Single
};

/// \brief Everything the map routine draws from: the model, the two drawers, the cluster colours, the
/// rubber band and the frame. Borrowed pointers; nothing is owned.
struct TMapScene
{
    const IGraphModel* Model = nullptr;
    IGraphNodeDrawer* NodeDrawer = nullptr;
    IGraphClusterDrawer* ClusterDrawer = nullptr;
    /// One colour text per line ("clRed", "$00DE7B00"), line i for cluster i.
    QString ClusterColors;
    TColor DefaultClusterColor = 0;
    /// Filled before anything is drawn.
    QColor Background = Qt::white;
    /// The client area: filled with the background and framed.
    QRect ClientRect;
    /// The rubber band being drawn, or an empty rectangle.
    QRect Band;
    TMapBorder Border = TMapBorder::None;
    /// With a single border: a one-pixel 3-D frame (shadow top-left, highlight bottom-right), else a plain
    /// frame in the brush colour.
    bool Ctl3D = true;
};

/// The colour of each cluster: the lines of the colour text when, trimmed, it has exactly one line per
/// cluster, else the default colour for all. A line that names no colour gets the default colour.
std::vector<TColor> ClusterOutlineColors(const QString& clusterColors, int clusterCount, TColor defaultColor);

/// Draws the scene with antialiasing off: background, cluster outlines in index order, then the nodes in
/// three passes over the list (disabled ones when shown, enabled unselected, enabled selected, so that
/// selected nodes lie on top), the rubber band and the frame. Missing drawers draw nothing of their kind.
void PaintMap(QPainter& painter, const TMapScene& scene);
