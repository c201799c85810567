// SPDX-License-Identifier: MIT
// A tab widget whose tab bar asks before the user changes the tab, and may be refused.
#pragma once

#include <QTabBar>
#include <QTabWidget>

#include <functional>

/// Asked before the user changes the tab; false keeps the current tab.
using TTabChanging = std::function<bool()>;

/// \brief The tab bar of TPageControl: clicks, keys and the wheel ask first.
class TPageTabBar : public QTabBar
{
    Q_OBJECT
public:
    explicit TPageTabBar(QWidget* parent = nullptr);
    void SetOnChanging(TTabChanging changing) { m_changing = std::move(changing); }
    /// True when no question is set or the question allows the change.
    bool AllowChange() const;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    TTabChanging m_changing;
};

/// \brief A tab widget whose user-driven changes of tab can be refused before they happen. A change made
/// from code (setCurrentIndex) is not asked: callers that switch tabs apply pending work first.
class TPageControl : public QTabWidget
{
    Q_OBJECT
public:
    explicit TPageControl(QWidget* parent = nullptr);

    void SetOnChanging(TTabChanging changing);
    TPageTabBar* PageTabBar() const { return m_tabBar; }

    /// Moves a page to a new index, keeping the current page current.
    void MovePage(int from, int to);
    /// Indexes of the visible tabs, left to right.
    QList<int> VisiblePages() const;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    TPageTabBar* m_tabBar = nullptr;
};
