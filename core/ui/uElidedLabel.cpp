// SPDX-License-Identifier: MIT
#include "core/ui/uElidedLabel.h"

#include <QFontMetrics>
#include <QPainter>
#include <QStyle>

TElidedLabel::TElidedLabel(QWidget* parent) : QLabel(parent)
{
    setTextFormat(Qt::PlainText);
    setWordWrap(false);
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
}

namespace {

/// A tool tip is laid out whole when it shows: a longer text is cut there, with "…".
constexpr qsizetype MaxToolTipLength = 4096;

} // namespace

void TElidedLabel::SetFullText(const QString& text)
{
    setText(text);
    setToolTip(text.size() > MaxToolTipLength ? text.left(MaxToolTipLength) + QStringLiteral("…") : text);
    update();
}

QString TElidedLabel::DisplayedText() const
{
    const int width = qMax(0, contentsRect().width());
    // Eliding lays out the whole text at every paint: a text far longer than the strip could ever show (a
    // title of megabytes) is cut to a few characters per pixel first, which shows the same.
    const qsizetype room = 4 * qsizetype(width) + 64;
    const bool cut = text().size() > room;
    // A line end in the text would start a second line the strip has no room for.
    QString line = cut ? text().left(room) : text();
    line.replace(u'\n', u' ').replace(u'\r', u' ');
    const QString shown = fontMetrics().elidedText(line, Qt::ElideRight, width);
    return cut && shown == line ? shown + QStringLiteral("…") : shown;
}

QSize TElidedLabel::sizeHint() const
{
    return minimumSizeHint();
}

QSize TElidedLabel::minimumSizeHint() const
{
    const QFontMetrics metrics = fontMetrics();
    const QMargins margins = contentsMargins();
    return {metrics.horizontalAdvance(QStringLiteral("…")) + margins.left() + margins.right(),
            metrics.height() + margins.top() + margins.bottom()};
}

void TElidedLabel::paintEvent(QPaintEvent* /*event*/)
{
    QPainter painter(this);
    style()->drawItemText(&painter, contentsRect(), int(alignment()) | Qt::TextSingleLine, palette(),
                          isEnabled(), DisplayedText(), foregroundRole());
}
