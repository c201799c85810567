// SPDX-License-Identifier: MIT
// The dialog that picks which sections of a second data file File/Add merges.
#pragma once

#include "core/ui/uSectionPicker.h"

/// \brief One check box per section found in the file (the two variable sections exist but stay hidden)
/// and "All Sections". Section flags: 1 title, 2 item variables, 4 item data, 8 respondent variables,
/// 16 respondent data, 32 pile sorts.
class TfrmPilesortsSections : public TSectionPicker
{
    Q_OBJECT
public:
    explicit TfrmPilesortsSections(QWidget* parent = nullptr);

    /// In: the sections found; out: the sections ticked on OK, else none. Returns mrOk or mrCancel.
    static int Execute(unsigned char& sections);
};
