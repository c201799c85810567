// SPDX-License-Identifier: MIT
#include "core/ui/uMainIcons.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace {

// Colours shared by several icons. Every shape is drawn in a 24 x 24 space, which CommandIcon
// scales to each pixmap size.
const QColor Ink(0x3C, 0x46, 0x55);
const QColor Paper(0xFF, 0xFF, 0xFF);
const QColor Blue(0x1F, 0x6F, 0xC5);
const QColor Orange(0xDE, 0x7B, 0x00);
const QColor Green(0x3A, 0x9A, 0x4A);
const QColor Folder(0xE8, 0xB9, 0x4A);

// A page whose top right corner is cut 5 units deep, filled with Paper and outlined. The two extra
// lines draw the folded flap.
void DrawPage(QPainter& p, const QRectF& r)
{
    QPainterPath page;
    page.moveTo(r.left(), r.top());
    page.lineTo(r.right() - 5, r.top());
    page.lineTo(r.right(), r.top() + 5);
    page.lineTo(r.right(), r.bottom());
    page.lineTo(r.left(), r.bottom());
    page.closeSubpath();
    p.setPen(QPen(Ink, 1.2));
    p.setBrush(Paper);
    p.drawPath(page);
    p.drawLine(QPointF(r.right() - 5, r.top()), QPointF(r.right() - 5, r.top() + 5));
    p.drawLine(QPointF(r.right() - 5, r.top() + 5), QPointF(r.right(), r.top() + 5));
}

// Draws count grey text lines, 3 units apart, starting 3 below r.top and inset 2.5 on each side.
// Example: count 3 in a rect starting at y 4.5 puts the lines at 7.5, 10.5 and 13.5.
void DrawLines(QPainter& p, const QRectF& r, int count)
{
    p.setPen(QPen(QColor(0x8A, 0x96, 0xA8), 1.2));
    for (int line = 0; line < count; ++line) {
        const qreal y = r.top() + 3 + line * 3;
        p.drawLine(QPointF(r.left() + 2.5, y), QPointF(r.right() - 2.5, y));
    }
}

// A curved stroke with a filled triangular head. The two directions mirror each other about x =
// 12: every x of one is 24 minus the x of the other (18 and 6, 3 and 21).
void DrawArrow(QPainter& p, bool toLeft, const QColor& colour)
{
    QPainterPath arc;
    if (toLeft) {
        arc.moveTo(18, 17);
        arc.cubicTo(20, 9, 13, 5, 6, 10);
    } else {
        arc.moveTo(6, 17);
        arc.cubicTo(4, 9, 11, 5, 18, 10);
    }
    p.setPen(QPen(colour, 2.4, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    p.drawPath(arc);
    QPolygonF head;
    if (toLeft) {
        head << QPointF(3, 7) << QPointF(10, 6) << QPointF(6.5, 13);
    } else {
        head << QPointF(21, 7) << QPointF(14, 6) << QPointF(17.5, 13);
    }
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    p.drawPolygon(head);
}

// Draws two axes along the left and bottom edges and seven points. When people is set, each point
// is a head above a rounded body instead of a dot.
void DrawScatter(QPainter& p, const QColor& colour, bool people)
{
    p.setPen(QPen(QColor(0xB8, 0xC2, 0xD0), 1));
    p.drawLine(QPointF(2.5, 21.5), QPointF(21.5, 21.5));
    p.drawLine(QPointF(2.5, 2.5), QPointF(2.5, 21.5));
    const QPointF points[] = {{7, 15}, {9, 18}, {11, 14}, {16, 7}, {19, 9}, {17, 11}, {14, 17}};
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    for (const QPointF& point : points) {
        if (people) {
            // The head's centre is 1.4 above the point and the body starts 0.4 below it, so the
            // figure spans y - 2.8 to y + 3.0.
            p.drawEllipse(point - QPointF(0, 1.4), 1.4, 1.4);
            p.drawRoundedRect(QRectF(point.x() - 1.9, point.y() + 0.4, 3.8, 2.6), 1.2, 1.2);
        } else {
            p.drawEllipse(point, 2.0, 2.0);
        }
    }
}

// Draws one command in 24 x 24 units; each case sets the pen and brush it needs before it draws.
void Draw(QPainter& p, TCommandIcon icon)
{
    switch (icon) {
    case TCommandIcon::New:
        // A page with a plus sign in Orange centred at (16, 18).
        DrawPage(p, QRectF(5, 2.5, 14, 19));
        p.setPen(QPen(Orange, 2));
        p.drawLine(QPointF(16, 15), QPointF(16, 21));
        p.drawLine(QPointF(13, 18), QPointF(19, 18));
        break;
    case TCommandIcon::Open: {
        // The folder's back is a darker shade of Folder. The front polygon is drawn over it, with
        // its top edge at y 10 and its sides sloping down to the bottom.
        p.setPen(QPen(Ink.darker(110), 1.2));
        p.setBrush(Folder.darker(115));
        p.drawRoundedRect(QRectF(2.5, 5.5, 18, 14), 1.5, 1.5);
        QPolygonF front;
        front << QPointF(5, 10) << QPointF(22, 10) << QPointF(19.5, 19.5) << QPointF(2.5, 19.5);
        p.setBrush(Folder);
        p.drawPolygon(front);
        break;
    }
    case TCommandIcon::SaveAs:
        p.setPen(QPen(Ink, 1.2));
        p.setBrush(Blue);
        p.drawRoundedRect(QRectF(3.5, 3.5, 17, 17), 1.5, 1.5);
        p.setBrush(Paper);
        // The label rectangle and the lower rectangle meet the body's top and bottom edges, at y
        // 3.5 and 20.5.
        p.drawRect(QRectF(6.5, 3.5, 11, 7));
        p.setBrush(QColor(0xD0, 0xD8, 0xE4));
        p.drawRect(QRectF(7.5, 13.5, 9, 7));
        p.setPen(QPen(Orange, 1.8));
        p.drawLine(QPointF(9, 8), QPointF(15, 8));
        break;
    case TCommandIcon::Import:
        DrawPage(p, QRectF(3.5, 2.5, 13, 17));
        DrawLines(p, QRectF(3.5, 4.5, 13, 12), 3);
        p.setPen(QPen(Green, 2.4, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(18, 9), QPointF(18, 19));
        p.setPen(Qt::NoPen);
        p.setBrush(Green);
        // A downward arrowhead at the foot of the shaft, tip at (18, 22.5), just right of the
        // page.
        p.drawPolygon(QPolygonF() << QPointF(13.5, 16.5) << QPointF(22.5, 16.5) << QPointF(18, 22.5));
        break;
    case TCommandIcon::Print:
        p.setPen(QPen(Ink, 1.2));
        p.setBrush(Paper);
        p.drawRect(QRectF(6.5, 2.5, 11, 8));
        p.setBrush(QColor(0x9A, 0xA6, 0xB6));
        p.drawRoundedRect(QRectF(2.5, 9.5, 19, 9), 2, 2);
        p.setBrush(Paper);
        p.drawRect(QRectF(6.5, 15.5, 11, 6));
        p.setPen(Qt::NoPen);
        p.setBrush(Green);
        p.drawEllipse(QPointF(18.5, 12.5), 1.2, 1.2);
        break;
    case TCommandIcon::Cut:
        p.setPen(QPen(Ink, 1.8));
        p.drawLine(QPointF(7, 3), QPointF(15.5, 15));
        p.drawLine(QPointF(17, 3), QPointF(8.5, 15));
        p.setBrush(Paper);
        p.setPen(QPen(QColor(0xC0, 0x2B, 0x2B), 1.8));
        p.drawEllipse(QPointF(7, 18), 3.2, 3.2);
        p.drawEllipse(QPointF(17, 18), 3.2, 3.2);
        break;
    case TCommandIcon::Copy:
        // Two overlapping pages, the second drawn on top; only the front page gets lines.
        DrawPage(p, QRectF(3.5, 2.5, 11, 14));
        DrawPage(p, QRectF(9.5, 7.5, 11, 14));
        DrawLines(p, QRectF(9.5, 9.5, 11, 10), 3);
        break;
    case TCommandIcon::Paste:
        p.setPen(QPen(Ink, 1.2));
        p.setBrush(QColor(0xB7, 0x8A, 0x4E));
        p.drawRoundedRect(QRectF(3.5, 4.5, 14, 17), 1.5, 1.5);
        p.setBrush(QColor(0xD0, 0xD8, 0xE4));
        p.drawRoundedRect(QRectF(7.5, 2.5, 6, 4), 1, 1);
        DrawPage(p, QRectF(10.5, 9.5, 10, 12));
        DrawLines(p, QRectF(10.5, 11.5, 10, 8), 2);
        break;
    case TCommandIcon::Undo:
        DrawArrow(p, true, Blue);
        break;
    case TCommandIcon::Redo:
        DrawArrow(p, false, Blue);
        break;
    case TCommandIcon::ItemsMap:
        DrawScatter(p, Blue, false);
        break;
    case TCommandIcon::RespondentsMap:
        DrawScatter(p, Orange, true);
        break;
    case TCommandIcon::Log:
        DrawPage(p, QRectF(4.5, 2.5, 15, 19));
        DrawLines(p, QRectF(4.5, 5.5, 15, 14), 5);
        break;
    case TCommandIcon::Help:
    // Help and About share a disc and differ only in colour and in the letter drawn on it.
    case TCommandIcon::About: {
        p.setPen(Qt::NoPen);
        p.setBrush(icon == TCommandIcon::Help ? Blue : Green);
        p.drawEllipse(QPointF(12, 12), 9.5, 9.5);
        QFont mark(QStringLiteral("Liberation Sans"));
        mark.setPixelSize(15);
        mark.setBold(true);
        p.setFont(mark);
        p.setPen(Paper);
        // The text rectangle spans 2 to 22, centred on (12, 12) like the disc, so AlignCenter puts
        // the mark in the disc's middle.
        p.drawText(QRectF(2, 2, 20, 20), Qt::AlignCenter,
                   icon == TCommandIcon::Help ? QStringLiteral("?") : QStringLiteral("i"));
        break;
    }
    case TCommandIcon::Exit:
        p.setPen(QPen(Ink, 1.2));
        p.setBrush(QColor(0xC9, 0x9A, 0x62));
        p.drawRect(QRectF(4.5, 2.5, 10, 19));
        p.setPen(QPen(QColor(0xC0, 0x2B, 0x2B), 2.2, Qt::SolidLine, Qt::RoundCap));
        // An arrow pointing right out of the door: a shaft from x 11 to 21 and two strokes meeting
        // at its tip.
        p.drawLine(QPointF(11, 12), QPointF(21, 12));
        p.drawLine(QPointF(17.5, 8.5), QPointF(21, 12));
        p.drawLine(QPointF(17.5, 15.5), QPointF(21, 12));
        break;
    case TCommandIcon::Table:
        p.setPen(QPen(Ink, 1.2));
        p.setBrush(Paper);
        p.drawRect(QRectF(2.5, 3.5, 19, 17));
        p.setBrush(QColor(0xFF, 0xF4, 0xC2));
        // The header row and the label column are shaded first; the grid lines drawn after divide
        // the rest into cells.
        p.drawRect(QRectF(2.5, 3.5, 19, 4));
        p.drawRect(QRectF(2.5, 3.5, 5, 17));
        p.setPen(QPen(QColor(0x8A, 0x96, 0xA8), 1));
        for (qreal y : {11.5, 15.5}) {
            p.drawLine(QPointF(2.5, y), QPointF(21.5, y));
        }
        for (qreal x : {12.5, 17.0}) {
            p.drawLine(QPointF(x, 3.5), QPointF(x, 20.5));
        }
        break;
    }
}

} // namespace

// One pixmap per size, each cleared to transparent and drawn at a scale of size / 24: 16 gives 2/3
// and 32 gives 4/3 of the drawing units.
QIcon CommandIcon(TCommandIcon icon)
{
    QIcon result;
    for (int size : {16, 24, 32}) {
        QPixmap pixmap(size, size);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.scale(size / 24.0, size / 24.0);
        Draw(painter, icon);
        // The painter is ended before the pixmap is added, so the drawing is finished when the
        // icon takes it.
        painter.end();
        result.addPixmap(pixmap);
    }
    return result;
}
