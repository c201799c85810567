// SPDX-License-Identifier: MIT
// The drawers every map installs.
#include "network/ui/uMapDrawers.h"

#include "network/uConvexHull6.h"
#include "network/ui/uMapPixels.h"

#include <QPainter>

void TKorvantaNodeDrawer::Draw(QPainter& canvas, const IGraphNode& node)
{
    // Saving here lets the restore at the end hand back the pen, brush and font, which the shape
    // and label steps both change.
    canvas.save();
    const bool enabled = node.GetEnabled();
    // A disabled node ignores its own colour and gets the fixed grey fill and grey outline; an
    // enabled one keeps its colour with a black outline.
    canvas.setBrush(QBrush(ColorToQColor(enabled ? node.GetColor() : DisabledNodeFill), Qt::SolidPattern));
    QPen pen = canvas.pen();
    pen.setColor(enabled ? QColor(Qt::black) : ColorToQColor(DisabledNodeOutline));
    canvas.setPen(pen);

    const int x = node.GetPosition().x();
    const int y = node.GetPosition().y();
    // Integer division rounds the half-size down: a size of 9 gives r = 4, so the square spans
    // from x - 4 up to but not including x + 4, eight pixels wide.
    const int r = node.GetSize() / 2;
    switch (node.GetShape()) {
    case Rectangle:
        DrawBoxRectangle(canvas, x - r, y - r, x + r, y + r);
        break;
    case Circle:
        DrawBoxEllipse(canvas, x - r, y - r, x + r, y + r);
        break;
    case Diamond: {
        const QPoint points[] = {{x, y - r}, {x + r, y}, {x, y + r}, {x - r, y}};
        canvas.drawPolygon(points, 4);
        break;
    }
    case Triangle: {
        // The base reaches one pixel past r on each side, so with r = 4 it runs from x - 5 to x +
        // 5 at y + 4, under an apex at y - 4.
        const QPoint points[] = {{x, y - r}, {x + r + 1, y + r}, {x - r - 1, y + r}};
        canvas.drawPolygon(points, 3);
        break;
    }
    case InvTriangle: {
        const QPoint points[] = {{x, y + r}, {x - r - 1, y - r}, {x + r + 1, y - r}};
        canvas.drawPolygon(points, 3);
        break;
    }
    case Ellipse:
        // The circle's box is widened by two pixels on each side: with r = 4 the ellipse is 12
        // pixels wide and 8 high.
        DrawBoxEllipse(canvas, x - r - 2, y - r, x + r + 2, y + r);
        break;
    default:
        // An unknown shape shows only the label.
        break;
    }

    // The label is opaque: it hides outlines and nodes drawn before it.
    TLabelMetrics& metrics = TLabelMetrics::For(node.GetFont());
    // The box is taken even for an empty label, because the selection frame below is placed around
    // it; an empty label gives a box of zero width.
    const QRect box = LabelBox(node);
    if (!node.GetLabel().isEmpty()) {
        canvas.fillRect(box, Qt::white);
        canvas.setFont(metrics.Font());
        canvas.setPen(ColorToQColor(enabled ? node.GetFont().Color : DisabledLabelColor));
        canvas.drawStaticText(box.topLeft(), metrics.Layout(node.GetLabel()));
    }
    if (node.GetSelected()) {
        // The frame stands two pixels out to the left and right and one above and below; FrameBox
        // drops its right and bottom edges, so the outline falls just outside the label box.
        FrameBox(canvas, box.left() - 2, box.top() - 1, box.left() + box.width() + 2,
                 box.top() + box.height() + 1, ColorToQColor(SelectedLabelFrame));
    }
    canvas.restore();
}

void TKorvantaClusterDrawer::Draw(QPainter& canvas, const IGraphModel& model, TColor color, int clusterIndex)
{
    // Members are the nodes whose cluster equals the index; the margin becomes the largest member
    // size, then at least MinimumClusterMargin, so sizes 10 and 20 give 20 and sizes of 8 give 15.
    TPoints members;
    int margin = 0;
    const int count = model.Count();
    for (int index = 0; index < count; ++index) {
        const std::shared_ptr<IGraphNode> node = model.GetNode(index);
        if (node && node->GetCluster() == clusterIndex) {
            members.push_back(node->GetPosition());
            margin = std::max(margin, node->GetSize());
        }
    }
    if (members.empty()) {
        return;
    }
    margin = std::max(margin, MinimumClusterMargin);

    const QPen saved = canvas.pen();
    const QBrush savedBrush = canvas.brush();
    canvas.setPen(WidePen(ColorToQColor(color), ClusterPenWidth));
    canvas.setBrush(Qt::NoBrush);
    if (members.size() == 1) {
        const QPoint centre = members.front();
        const QPoint start(centre.x() - margin, centre.y());
        // Start and end are the same point, which DrawArcBetween turns into the full circle of
        // radius margin.
        DrawArcBetween(canvas, centre, margin, start, start);
    } else {
        TNodeList hull;
        if (ConvexHull(members, margin, hull)) {
            const auto pixel = [](const TVector& v) { return QPoint(RoundToPixel(v.X), RoundToPixel(v.Y)); };
            // The loop stops one short of the end, so the last hull entry serves only as the next
            // vertex of the one before it.
            for (std::size_t entry = 0; entry + 1 < hull.size(); ++entry) {
                const TNode& vertex = hull[entry];
                const TNode& next = hull[entry + 1];
                const QPoint in = pixel(vertex.InOffset);
                const QPoint out = pixel(vertex.OutOffset);
                // Equal offsets skip the corner arc, since passing them on would make
                // DrawArcBetween draw a whole circle.
                if (in != out) {
                    DrawArcBetween(canvas, pixel(vertex.Point), margin, out, in);
                }
                DrawSegment(canvas, out, pixel(next.InOffset));
            }
        }
    }
    canvas.setBrush(savedBrush);
    canvas.setPen(saved);
}
