// SPDX-License-Identifier: MIT
// A scrolling box that tells its owner when the user scrolled it.
#pragma once

#include <QScrollArea>

/// \brief A scroll area holding one child it never resizes (automatic scrolling off): the child's size sets
/// the scroll ranges. `OnHScroll` and `OnVScroll` fire after the box has moved its child.
///
/// A range is the extent scrolled over, as a scroll box counts it: the child's width (height) while it is
/// wider (higher) than the viewport, else 0. A position is the scroll bar's value.
class TScrollBoxEx : public QScrollArea
{
    Q_OBJECT
public:
    explicit TScrollBoxEx(QWidget* parent = nullptr);

    int HorzRange() const;
    int VertRange() const;
    int HorzPosition() const;
    int VertPosition() const;
    void SetHorzPosition(int position);
    void SetVertPosition(int position);
    /// The viewport's size: the area the child is seen through.
    int ClientWidth() const;
    int ClientHeight() const;

signals:
    void OnHScroll();
    void OnVScroll();

protected:
    void scrollContentsBy(int dx, int dy) override;
};
