// SPDX-License-Identifier: MIT
// The one routine that draws a map.
#include "network/ui/uMapPainter.h"

#include "network/ui/uMapPixels.h"

#include <QPainter>
#include <QPalette>

// A negative count gives an empty list; trimming first drops trailing line breaks, so two colour
// lines followed by a line break still count as two lines for two clusters, while one line for two
// clusters leaves both on the default.
std::vector<TColor> ClusterOutlineColors(const QString& clusterColors, int clusterCount, TColor defaultColor)
{
    std::vector<TColor> colors(std::size_t(std::max(0, clusterCount)), defaultColor);
    const QString trimmed = clusterColors.trimmed();
    if (trimmed.isEmpty()) {
        return colors;
    }
    QString text = trimmed;
    // Pairs are replaced before lone returns; the other order would turn each CR LF into two
    // breaks and add an empty line.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    const QStringList lines = text.split(QLatin1Char('\n'));
    if (lines.size() != clusterCount) {
        return colors;
    }
    for (int cluster = 0; cluster < clusterCount; ++cluster) {
        // A line that names no colour falls back instead of failing the whole paint.
        colors[std::size_t(cluster)] = TextToColor(lines[cluster].trimmed()).value_or(defaultColor);
    }
    return colors;
}

void PaintMap(QPainter& painter, const TMapScene& scene)
{
    painter.save();
    // Antialiasing stays off so shapes, lines and text keep hard pixel edges.
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setRenderHint(QPainter::TextAntialiasing, false);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    painter.setPen(QPen(Qt::black, 1));
    painter.setBrush(QBrush(scene.Background));
    if (scene.ClientRect.isValid()) {
        painter.fillRect(scene.ClientRect, scene.Background);
    }

    const IGraphModel* model = scene.Model;
    // A missing model counts as empty: clusters and nodes are skipped, but the band and the frame
    // are still drawn.
    const int count = model ? model->Count() : 0;
    // Outlines are drawn before any node, so nodes cover them.
    if (count > 0 && scene.ClusterDrawer && model->GetClusterCount() > 0) {
        const std::vector<TColor> colors =
            ClusterOutlineColors(scene.ClusterColors, model->GetClusterCount(), scene.DefaultClusterColor);
        for (int cluster = 0; cluster < int(colors.size()); ++cluster) {
            scene.ClusterDrawer->Draw(painter, *model, colors[std::size_t(cluster)], cluster);
        }
    }
    if (count > 0 && scene.NodeDrawer) {
        const bool showDisabled = model->GetShowDisabled();
        // Pass 0: disabled nodes (when shown); 1: enabled, unselected; 2: enabled, selected.
        for (int pass = showDisabled ? 0 : 1; pass < 3; ++pass) {
            for (int index = 0; index < count; ++index) {
                const std::shared_ptr<IGraphNode> node = model->GetNode(index);
                if (!node) {
                    continue;
                }
                const int nodePass = !node->GetEnabled() ? 0 : (node->GetSelected() ? 2 : 1);
                if (nodePass == pass) {
                    scene.NodeDrawer->Draw(painter, *node);
                }
            }
        }
    }
    DrawFocusBox(painter, scene.Band);

    // An invalid client rectangle gets neither the background fill nor a frame.
    if (scene.Border == TMapBorder::Single && scene.ClientRect.isValid()) {
        const QRect r = scene.ClientRect;
        if (scene.Ctl3D) {
            const QPalette palette;
            const QColor shadow = palette.color(QPalette::Dark);
            const QColor highlight = palette.color(QPalette::Light);
            painter.setPen(QPen(shadow, 1));
            // Shadow on the top and left edges, highlight on the bottom and right; a QRect's
            // bottom-right is its last pixel, so the lines stay inside the rectangle.
            painter.drawLine(r.topLeft(), r.topRight());
            painter.drawLine(r.topLeft(), r.bottomLeft());
            painter.setPen(QPen(highlight, 1));
            painter.drawLine(r.bottomLeft(), r.bottomRight());
            painter.drawLine(r.topRight(), r.bottomRight());
        } else {
            FrameBox(painter, r.left(), r.top(), r.left() + r.width(), r.top() + r.height(),
                     painter.brush().color());
        }
    }
    painter.restore();
}
