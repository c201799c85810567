// SPDX-License-Identifier: MIT
// The dialog that picks which sections of a second free-list file File/Add Freelists merges.
#pragma once

#include "core/ui/uSectionPicker.h"

/// \brief One check box per section and "All Sections". Section flags: 1 title, 2 item variables, 4 item
/// data, 8 respondent variables, 16 respondent data, 64 free lists (pile sorts, 32, have no box).
class TfrmFreelistsSections : public TSectionPicker
{
    Q_OBJECT
public:
    explicit TfrmFreelistsSections(QWidget* parent = nullptr);

    /// In: the sections found; out: the sections ticked on OK, else none. Returns mrOk or mrCancel.
    static int Execute(unsigned char& sections);
};
