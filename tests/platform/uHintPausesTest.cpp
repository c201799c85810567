// SPDX-License-Identifier: MIT
#include "platform/uHintPauses.h"

#include <QApplication>
#include <QHelpEvent>
#include <QLabel>
#include <QStyle>

#include <gtest/gtest.h>

TEST(HintPauses, SetTheStylesPauseAndTheDurationOfEveryHintThatHasNoneOfItsOwn)
{
    // The wake-up pause is 250 ms and the hide pause 60000 ms. The pause must also reach the
    // application style, which is where Qt reads SH_ToolTip_WakeUpDelay.
    SetHintPauses(250, 60000);
    EXPECT_EQ(HintPause(), 250);
    EXPECT_EQ(QApplication::style()->styleHint(QStyle::SH_ToolTip_WakeUpDelay), 250);
    EXPECT_EQ(HintHidePause(), 60000);

    // `plain` keeps the default duration, which is none of its own; `own` sets 5000 ms, which the
    // pause must not override.
    QLabel plain(QStringLiteral("plain"));
    plain.setToolTip(QStringLiteral("a hint"));
    QLabel own(QStringLiteral("own"));
    own.setToolTip(QStringLiteral("its own duration"));
    own.setToolTipDuration(5000);
    for (QLabel* label : {&plain, &own}) {
        // Sending a ToolTip help event to each label is what gives it a hint duration, so the
        // checks below see the effect.
        QHelpEvent event(QEvent::ToolTip, QPoint(1, 1), label->mapToGlobal(QPoint(1, 1)));
        QApplication::sendEvent(label, &event);
    }
    EXPECT_EQ(plain.toolTipDuration(), 60000);
    EXPECT_EQ(own.toolTipDuration(), 5000) << "a control's own duration stays";

    // Set again, the pauses change for controls that already showed a hint; the style is not wrapped twice.
    QStyle* style = QApplication::style();
    SetHintPauses(300, 30000);
    // The same style pointer shows the second call reuses the style from the first call rather
    // than installing another one.
    EXPECT_EQ(QApplication::style(), style);
    QHelpEvent again(QEvent::ToolTip, QPoint(1, 1), plain.mapToGlobal(QPoint(1, 1)));
    QApplication::sendEvent(&plain, &again);
    EXPECT_EQ(plain.toolTipDuration(), 30000);
    EXPECT_EQ(HintPause(), 300);
}
