// SPDX-License-Identifier: MIT
// Places a main window's frame inside the screen's work area, once the window manager has framed it.
#pragma once

#include <QMargins>
#include <QObject>

class QWidget;

/// \brief Keeps a main window's frame (title bar and borders included) 2 pixels inside the work area's
/// top-left corner and 2 pixels smaller than the work area, so its title bar can always be grabbed.
///
/// The frame's size is known only once the window manager has framed the window, which it does some time
/// after the first show and says so by no event the window gets in every case: after the first show the
/// frame is looked for a few times a second for two seconds at most. A placement happens only when the
/// frame's size changed, so the user's own moves are left alone.
class TWorkAreaPlacement : public QObject
{
public:
    /// Places \p window at once (by its inner geometry while it has no frame yet) and again after its first
    /// show.
    explicit TWorkAreaPlacement(QWidget* window);

    /// Places the window when it has not been placed yet or its frame's size changed since.
    void Place();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void SettleAfterFirstShow();

    QWidget* m_window;
    bool m_placed = false;
    bool m_shown = false;
    QMargins m_placedMargins;
};
