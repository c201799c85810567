// SPDX-License-Identifier: MIT
#include "platform/uPageControl.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QWheelEvent>

TPageTabBar::TPageTabBar(QWidget* parent) : QTabBar(parent) {}

bool TPageTabBar::AllowChange() const
{
    // With no callback set, every change is allowed.
    return !m_changing || m_changing();
}

void TPageTabBar::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        const int index = tabAt(event->position().toPoint());
        // Only a press on a different tab asks. A press on the current tab or off the tabs (index
        // -1) goes to QTabBar unasked.
        if (index >= 0 && index != currentIndex() && !AllowChange()) {
            // Accepting and returning keeps QTabBar from seeing the press, so the tab stays.
            event->accept();
            return;
        }
    }
    QTabBar::mousePressEvent(event);
}

void TPageTabBar::keyPressEvent(QKeyEvent* event)
{
    // These are the keys QTabBar uses to move to another tab; other keys pass through unasked.
    switch (event->key()) {
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_Home:
    case Qt::Key_End:
        if (!AllowChange()) {
            event->accept();
            return;
        }
        break;
    default:
        break;
    }
    QTabBar::keyPressEvent(event);
}

void TPageTabBar::wheelEvent(QWheelEvent* event)
{
    // The wheel over the bar steps through tabs, so it is refused whole when the change is not
    // allowed.
    if (!AllowChange()) {
        event->accept();
        return;
    }
    QTabBar::wheelEvent(event);
}

TPageControl::TPageControl(QWidget* parent) : QTabWidget(parent), m_tabBar(new TPageTabBar(this))
{
    // The bar is set in the constructor, before any page is added, as QTabWidget requires.
    setTabBar(m_tabBar);
}

void TPageControl::SetOnChanging(TTabChanging changing)
{
    m_tabBar->SetOnChanging(std::move(changing));
}

void TPageControl::MovePage(int from, int to)
{
    // Equal or out-of-range indexes do nothing. For example, with 3 pages, MovePage(1, 3) is
    // ignored.
    if (from == to || from < 0 || to < 0 || from >= count() || to >= count()) {
        return;
    }
    m_tabBar->moveTab(from, to);
}

QList<int> TPageControl::VisiblePages() const
{
    QList<int> pages;
    for (int index = 0; index < count(); ++index) {
        if (isTabVisible(index)) {
            pages << index;
        }
    }
    return pages;
}

void TPageControl::keyPressEvent(QKeyEvent* event)
{
    // Ctrl+Tab, Ctrl+Shift+Tab (Backtab) and Ctrl+PageUp/PageDown are handled by the tab widget
    // itself, not the bar, so they are asked here.
    const bool switchKey = (event->modifiers() & Qt::ControlModifier) &&
                           (event->key() == Qt::Key_Tab || event->key() == Qt::Key_Backtab ||
                            event->key() == Qt::Key_PageUp || event->key() == Qt::Key_PageDown);
    if (switchKey && !m_tabBar->AllowChange()) {
        event->accept();
        return;
    }
    QTabWidget::keyPressEvent(event);
}
