// SPDX-License-Identifier: MIT
#include "platform/uHintPauses.h"

#include <QApplication>
#include <QEvent>
#include <QPointer>
#include <QProxyStyle>
#include <QStyleFactory>
#include <QWidget>

namespace {

/// The application's style, unchanged but for the pause before a hint shows.
class THintStyle : public QProxyStyle
{
public:
    explicit THintStyle(QStyle* base) : QProxyStyle(base) {}

    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* returnData) const override
    {
        // Only the wake-up delay is replaced; every other hint is answered by the wrapped style.
        if (hint == QStyle::SH_ToolTip_WakeUpDelay) {
            return Pause;
        }
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }

    // Milliseconds before a hint shows; 700 until SetHintPauses sets it.
    int Pause = 700;
};

/// Gives each control that is about to show its hint the application's hide pause, unless the control has
/// one of its own.
class THintDuration : public QObject
{
public:
    using QObject::QObject;

    // Milliseconds a hint stays; -1 leaves Qt's own duration, which it derives from the text
    // length.
    int HidePause = -1;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::ToolTip && watched->isWidgetType()) {
            auto* widget = static_cast<QWidget*>(watched);
            // A control gets the pause if it has no duration of its own (below zero), or if this
            // filter set its duration before. The property marks the controls set here, so later
            // changes of HidePause reach them, while a duration a control set itself is kept.
            if (widget->toolTipDuration() < 0 || widget->property(OwnDuration).isValid()) {
                widget->setProperty(OwnDuration, true);
                widget->setToolTipDuration(HidePause);
            }
        }
        // The event is not consumed, so the hint still shows.
        return QObject::eventFilter(watched, event);
    }

private:
    static constexpr const char* OwnDuration = "olmHintHidePause";
};

// QPointer turns null if the filter object is deleted with the application.
QPointer<THintDuration> g_duration;

THintStyle* HintStyle()
{
    // Null while the application style is not a THintStyle.
    return dynamic_cast<THintStyle*>(QApplication::style());
}

} // namespace

void SetHintPauses(int pauseMs, int hidePauseMs)
{
    THintStyle* style = HintStyle();
    if (!style) {
        // The first call wraps a fresh instance of the current style; later calls reuse it and
        // only change the pause.
        style = new THintStyle(QStyleFactory::create(QApplication::style()->name()));
        QApplication::setStyle(style);
    }
    style->Pause = pauseMs;
    if (!g_duration) {
        // The filter is created and installed once and is owned by the application object.
        g_duration = new THintDuration(qApp);
        qApp->installEventFilter(g_duration);
    }
    g_duration->HidePause = hidePauseMs;
}

int HintPause()
{
    return QApplication::style()->styleHint(QStyle::SH_ToolTip_WakeUpDelay);
}

int HintHidePause()
{
    // -1 until SetHintPauses has run.
    return g_duration ? g_duration->HidePause : -1;
}
