// SPDX-License-Identifier: MIT
// Pixel conventions of the map in one place.
#include "network/ui/uMapPixels.h"

#include <QPainter>

#include <cmath>
#include <deque>
#include <numbers>

QFont NodeQFont(const TNodeFont& font)
{
    QFont result(font.Name);
    result.setPixelSize(std::max(1, font.PixelHeight()));
    result.setBold(font.Bold);
    result.setItalic(font.Italic);
    result.setUnderline(font.Underline);
    result.setStrikeOut(font.StrikeOut);
    // Exact pixels: the saved pictures keep few colours and the label boxes stay those of the metrics.
    result.setStyleStrategy(QFont::NoAntialias);
    result.setHintingPreference(QFont::PreferFullHinting);
    return result;
}

TLabelMetrics::TLabelMetrics(const TNodeFont& font)
    : m_font(NodeQFont(font)), m_metrics(m_font), m_height(m_metrics.height()), m_ascent(m_metrics.ascent())
{
}

TLabelMetrics& TLabelMetrics::For(const TNodeFont& font)
{
    // The colour does not change a label's size, so fonts that differ only in colour share an entry.
    struct Entry
    {
        TNodeFont Key;
        TLabelMetrics Metrics;
    };
    static std::deque<Entry> cache;
    TNodeFont key = font;
    key.Color = 0;
    for (Entry& entry : cache) {
        if (entry.Key == key) {
            return entry.Metrics;
        }
    }
    return cache.emplace_back(Entry{key, TLabelMetrics(key)}).Metrics;
}

int TLabelMetrics::Width(const QString& text)
{
    const auto found = m_widths.constFind(text);
    if (found != m_widths.constEnd()) {
        return *found;
    }
    // Bounded so that a long session with changing labels does not grow without end.
    if (m_widths.size() > 200000) {
        m_widths.clear();
    }
    const int width = m_metrics.horizontalAdvance(text);
    m_widths.insert(text, width);
    return width;
}

const QStaticText& TLabelMetrics::Layout(const QString& text)
{
    auto found = m_layouts.find(text);
    if (found == m_layouts.end()) {
        if (m_layouts.size() > 200000) {
            m_layouts.clear();
        }
        QStaticText layout(text);
        layout.setTextFormat(Qt::PlainText);
        layout.setPerformanceHint(QStaticText::AggressiveCaching);
        layout.prepare(QTransform(), m_font);
        found = m_layouts.insert(text, layout);
    }
    return *found;
}

QRect LabelBox(const IGraphNode& node)
{
    TLabelMetrics& metrics = TLabelMetrics::For(node.GetFont());
    return QRect(node.GetLabelPos(), QSize(metrics.Width(node.GetLabel()), metrics.Height()));
}

void DrawBoxRectangle(QPainter& painter, int left, int top, int right, int bottom)
{
    if (right <= left || bottom <= top) {
        return;
    }
    painter.fillRect(QRect(left, top, right - left, bottom - top), painter.brush());
    if (painter.pen().style() != Qt::NoPen) {
        // A one-pixel aliased outline of QRect(x, y, w, h) covers x .. x + w: one less keeps it in the box.
        painter.save();
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(QRect(left, top, right - left - 1, bottom - top - 1));
        painter.restore();
    }
}

void DrawBoxEllipse(QPainter& painter, int left, int top, int right, int bottom)
{
    if (right <= left || bottom <= top) {
        return;
    }
    painter.drawEllipse(QRect(left, top, right - left - 1, bottom - top - 1));
}

void FrameBox(QPainter& painter, int left, int top, int right, int bottom, const QColor& color)
{
    if (right <= left || bottom <= top) {
        return;
    }
    painter.save();
    painter.setPen(QPen(color, 1, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(QRect(left, top, right - left - 1, bottom - top - 1));
    painter.restore();
}

void DrawFocusBox(QPainter& painter, const QRect& box)
{
    if (box.width() <= 0 || box.height() <= 0) {
        return;
    }
    painter.save();
    QPen pen(Qt::black, 1, Qt::DotLine);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(box.adjusted(0, 0, -1, -1));
    painter.restore();
}

namespace {
/// Direction of the point seen from the centre, in degrees counter-clockwise on the screen (y grows down).
double ScreenAngle(QPoint centre, QPoint point)
{
    return std::atan2(-double(point.y() - centre.y()), double(point.x() - centre.x())) * 180.0 /
           std::numbers::pi;
}
} // namespace

void DrawArcBetween(QPainter& painter, QPoint centre, int radius, QPoint start, QPoint end)
{
    if (radius <= 0) {
        return;
    }
    const double from = ScreenAngle(centre, start);
    double span = ScreenAngle(centre, end) - from;
    while (span < 0) {
        span += 360.0;
    }
    while (span >= 360.0) {
        span -= 360.0;
    }
    // Equal directions mean the whole circle, as an arc from a point back to itself does.
    if (start == end || span == 0) {
        span = 360.0;
    }
    const QRect box(centre.x() - radius, centre.y() - radius, 2 * radius, 2 * radius);
    painter.drawArc(box, int(std::lround(from * 16)), int(std::lround(span * 16)));
}

void DrawSegment(QPainter& painter, QPoint from, QPoint to)
{
    if (from != to) {
        painter.drawLine(from, to);
    }
}

QPen WidePen(const QColor& color, int width)
{
    return QPen(color, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}
