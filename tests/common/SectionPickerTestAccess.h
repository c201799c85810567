// SPDX-License-Identifier: MIT
// The check boxes of a section picker the tests click or read, kept out of the dialog's public face.
#pragma once

#include "core/ui/uSectionPicker.h"
#include "platform/uDialogs.h"

#include <QApplication>
#include <QFont>
#include <QFontMetrics>

#include <gtest/gtest.h>

class QCheckBox;

/// \brief The boxes of either program's section picker as the tests reach them; callers ask through the
/// program's Execute.
struct TSectionPickerTestAccess
{
    /// The box of a section flag, or null.
    static QCheckBox* Box(const TSectionPicker& picker, unsigned char flag) { return picker.Box(flag); }
    static QCheckBox* AllBox(const TSectionPicker& picker) { return picker.AllBox(); }
};

/// The picker, shown as the user sees it, is wide enough for its whole caption in the title bar: the caption
/// in a bold title font with room for the frame's icon and buttons.
inline void ExpectThePickerShowsItsWholeCaption(TSectionPicker& picker)
{
    picker.show();
    QApplication::processEvents();
    QFont bold = QApplication::font();
    bold.setBold(true);
    EXPECT_GE(picker.width(), QFontMetrics(bold).horizontalAdvance(picker.windowTitle()) + 100);
    EXPECT_GE(picker.width(), CaptionFitWidth(picker.windowTitle()));
    picker.hide();
}
