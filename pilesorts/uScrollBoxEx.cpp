// SPDX-License-Identifier: MIT
#include "pilesorts/uScrollBoxEx.h"

#include <QScrollBar>

TScrollBoxEx::TScrollBoxEx(QWidget* parent) : QScrollArea(parent)
{
    // Automatic resizing is off, so the child keeps its own size and that size alone sets the
    // ranges.
    setWidgetResizable(false);
    horizontalScrollBar()->setTracking(true);
    verticalScrollBar()->setTracking(true);
}

int TScrollBoxEx::HorzRange() const
{
    const QScrollBar* bar = horizontalScrollBar();
    // The bar's maximum is the child's width less the viewport's, so adding the viewport back
    // gives the child's width: a 900-wide child in a 300-wide viewport gives maximum 600 and range
    // 900.
    return bar->maximum() > 0 ? bar->maximum() + viewport()->width() : 0;
}

int TScrollBoxEx::VertRange() const
{
    const QScrollBar* bar = verticalScrollBar();
    return bar->maximum() > 0 ? bar->maximum() + viewport()->height() : 0;
}

int TScrollBoxEx::HorzPosition() const
{
    return horizontalScrollBar()->value();
}

int TScrollBoxEx::VertPosition() const
{
    return verticalScrollBar()->value();
}

void TScrollBoxEx::SetHorzPosition(int position)
{
    horizontalScrollBar()->setValue(position);
}

void TScrollBoxEx::SetVertPosition(int position)
{
    verticalScrollBar()->setValue(position);
}

int TScrollBoxEx::ClientWidth() const
{
    return viewport()->width();
}

int TScrollBoxEx::ClientHeight() const
{
    return viewport()->height();
}

void TScrollBoxEx::scrollContentsBy(int dx, int dy)
{
    // The base class moves the child first, so a handler sees the new position.
    QScrollArea::scrollContentsBy(dx, dy);
    // Each signal fires only for its own axis.
    if (dx != 0) {
        emit OnHScroll();
    }
    if (dy != 0) {
        emit OnVScroll();
    }
}
