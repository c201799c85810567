// SPDX-License-Identifier: MIT
// A one-line label that shows as much of its text as fits, the full text as its tool tip.
#pragma once

#include <QLabel>

/// \brief A one-line label for texts of any length (a study's title): it shows the text cut with "…" where
/// it does not fit, keeps the whole text as text() and tool tip, and never asks its window for more width
/// than a few characters, so a long text can neither widen the window nor stop it from shrinking.
class TElidedLabel : public QLabel
{
public:
    explicit TElidedLabel(QWidget* parent = nullptr);

    /// The whole text: shown as far as it fits, and as the tool tip.
    void SetFullText(const QString& text);
    /// The text as painted at the label's present width.
    QString DisplayedText() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
};
