// SPDX-License-Identifier: MIT
// Pixel conventions of the map in one place: label boxes from the drawing font, boxes that exclude their
// right and bottom edges, pens drawn inside the box, arcs given by points, wide pens with round ends.
#pragma once

#include "network/DGraphs.h"

#include <QColor>
#include <QFont>
#include <QFontMetrics>
#include <QHash>
#include <QPen>
#include <QPoint>
#include <QRect>
#include <QStaticText>

class QPainter;

/// The font a label is drawn and measured in. Its size is set in pixels (the label rule's character height
/// at the screen resolution), so the widget, a picture and a printer page lay labels out alike.
QFont NodeQFont(const TNodeFont& font);

/// \brief Width and height of labels in one node font, measured once per label text.
class TLabelMetrics
{
public:
    /// The metrics of the font; kept for the life of the program (a map uses a handful of fonts).
    static TLabelMetrics& For(const TNodeFont& font);

    const QFont& Font() const { return m_font; }
    /// The text height of "H": the font's ascent plus descent.
    int Height() const { return m_height; }
    int Ascent() const { return m_ascent; }
    /// The advance width of the text.
    int Width(const QString& text);
    /// The text laid out once in this font, for drawing it again and again.
    const QStaticText& Layout(const QString& text);

    explicit TLabelMetrics(const TNodeFont& font);

private:
    QFont m_font;
    QFontMetrics m_metrics;
    int m_height = 0;
    int m_ascent = 0;
    QHash<QString, int> m_widths;
    QHash<QString, QStaticText> m_layouts;
};

/// The label box of a node: its label position as top-left, the label's width and the height of "H" in the
/// node's font. Hit tests and drawing both use this.
QRect LabelBox(const IGraphNode& node);

/// True when (x, y) lies in the box Left ≤ x < Right, Top ≤ y < Bottom; computed in 64 bits so that
/// coordinates near the integer limits cannot overflow.
inline bool BoxContains(long long left, long long top, long long right, long long bottom, long long x,
                        long long y)
{
    return left <= x && x < right && top <= y && y < bottom;
}

/// A rectangle from (left, top) to (right, bottom), right and bottom excluded: filled with the brush and
/// outlined inside the box with a one-pixel pen.
void DrawBoxRectangle(QPainter& painter, int left, int top, int right, int bottom);
/// An ellipse in the same box convention.
void DrawBoxEllipse(QPainter& painter, int left, int top, int right, int bottom);
/// A closed one-pixel outline of the box in the colour, nothing filled.
void FrameBox(QPainter& painter, int left, int top, int right, int bottom, const QColor& color);
/// The focus rectangle of a rubber band: a dotted one-pixel outline of the box.
void DrawFocusBox(QPainter& painter, const QRect& box);
/// An arc of the circle of radius around centre, counter-clockwise as seen on the screen from the point
/// start to the point end (both taken by their direction from the centre); the painter's pen draws it.
void DrawArcBetween(QPainter& painter, QPoint centre, int radius, QPoint start, QPoint end);
/// A straight line with the painter's pen; a line of no length draws nothing.
void DrawSegment(QPainter& painter, QPoint from, QPoint to);
/// A pen of the width in the colour with round ends and joins, as wide outline pens are drawn.
QPen WidePen(const QColor& color, int width);
