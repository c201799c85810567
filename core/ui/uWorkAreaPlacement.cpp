// SPDX-License-Identifier: MIT
#include "core/ui/uWorkAreaPlacement.h"

#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <QWindow>

TWorkAreaPlacement::TWorkAreaPlacement(QWidget* window) : QObject(window), m_window(window)
{
    // m_placed starts false, so this first call sets the geometry whenever a screen exists. With
    // no native window yet, the margins are empty and the window's inner rectangle fills the frame
    // rectangle.
    Place();
    window->installEventFilter(this);
}

void TWorkAreaPlacement::Place()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen) {
        return;
    }
    const QRect work = screen->availableGeometry();
    // For a work area of (0, 0, 1920, 1040) the frame is (2, 2, 1918, 1038): it is moved 2 pixels
    // in but narrowed by only 2, so its right and bottom edges stay at the work area's (1919,
    // 1039).
    const QRect frame(work.left() + 2, work.top() + 2, work.width() - 2, work.height() - 2);
    const QWindow* handle = m_window->windowHandle();
    const QMargins margins = handle ? handle->frameMargins() : QMargins();
    if (margins != m_placedMargins || !m_placed) {
        m_placed = true;
        m_placedMargins = margins;
        // setGeometry takes the inner rectangle, so the frame margins come off. With margins (1,
        // 30, 1, 1) the frame above becomes (3, 32, 1916, 1007).
        m_window->setGeometry(frame.marginsRemoved(margins));
    }
}

bool TWorkAreaPlacement::eventFilter(QObject* watched, QEvent* event)
{
    // Only the first Show starts the timer; later shows, such as a restore from minimized, do not.
    if (watched == m_window && event->type() == QEvent::Show && !m_shown) {
        m_shown = true;
        SettleAfterFirstShow();
    }
    // The base filter returns false, so the window still gets its Show event.
    return QObject::eventFilter(watched, event);
}

void TWorkAreaPlacement::SettleAfterFirstShow()
{
    Place();
    auto* settle = new QTimer(this);
    settle->setInterval(25);
    connect(settle, &QTimer::timeout, this, [this, settle, ticks = 0]() mutable {
        Place();
        // The timer ticks every 25 ms and stops once the frame margins are known, or after 80
        // ticks (2 s). The mutable captured ticks counts across the calls.
        if (!m_placedMargins.isNull() || ++ticks >= 80) {
            settle->stop();
            // Deleted later rather than at once, since this runs inside the timer's own timeout.
            settle->deleteLater();
        }
    });
    settle->start();
}
