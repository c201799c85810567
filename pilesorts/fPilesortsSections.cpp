// SPDX-License-Identifier: MIT
#include "pilesorts/fPilesortsSections.h"

#include "platform/uDialogs.h"

#include <algorithm>

namespace {

// Each flag is its own power of two, so any set of sections fits in one byte: ticking Title and
// Pilesorts gives 1 + 32 = 33. The fourth field is false only on the two variable sections.
constexpr TSectionBoxSpec SectionBoxes[] = {{"cbTitle", "Title", 1, true},
                                            {"cbItemVariables", "Item Variables", 2, false},
                                            {"cbItemData", "Item Data", 4, true},
                                            {"cbRespondentVariables", "Respondent Variables", 8, false},
                                            {"cbRespondentData", "Respondent Data", 16, true},
                                            {"cbPilesorts", "Pilesorts", 32, true}};

} // namespace

// The base class builds the dialog's boxes from SectionBoxes. The height stays fixed at 193, and
// the width never drops below 240.
TfrmPilesortsSections::TfrmPilesortsSections(QWidget* parent)
    : TSectionPicker(QStringLiteral("Pilesorts Sections"), SectionBoxes, parent)
{
    // Wide enough for the whole caption in the title bar.
    setFixedSize(std::max(240, CaptionFitWidth(windowTitle())), 193);
}

int TfrmPilesortsSections::Execute(unsigned char& sections)
{
    // The dialog lives on the stack for this call alone and is destroyed when Execute returns.
    TfrmPilesortsSections dialog;
    return ExecutePicker(dialog, sections);
}
