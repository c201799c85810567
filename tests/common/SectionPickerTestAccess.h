// SPDX-License-Identifier: MIT
// The check boxes of a section picker the tests click or read, kept out of the dialog's public face.
#pragma once

#include "core/ui/uSectionPicker.h"

class QCheckBox;

/// \brief The boxes of either program's section picker as the tests reach them; callers ask through the
/// program's Execute.
struct TSectionPickerTestAccess
{
    /// The box of a section flag, or null.
    static QCheckBox* Box(const TSectionPicker& picker, unsigned char flag) { return picker.Box(flag); }
    static QCheckBox* AllBox(const TSectionPicker& picker) { return picker.AllBox(); }
};
