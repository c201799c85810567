// SPDX-License-Identifier: MIT
#include "freelists/fFreelistsSections.h"

namespace {

// Each box is given as its widget name, its caption and its section flag; flag 32 is left out, so
// no box can tick it.
constexpr TSectionBoxSpec SectionBoxes[] = {{"cbTitle", "Title", 1},
                                            {"cbItemVariables", "Item Variables", 2},
                                            {"cbItemData", "Item Data", 4},
                                            {"cbRespondentVariables", "Respondent Variables", 8},
                                            {"cbRespondentData", "Respondent Data", 16},
                                            {"cbFreelists", "Freelists", 64}};

} // namespace

TfrmFreelistsSections::TfrmFreelistsSections(QWidget* parent)
    : TSectionPicker(QStringLiteral("Freelists Sections"), SectionBoxes, parent)
{
}

int TfrmFreelistsSections::Execute(unsigned char& sections)
{
    // A fresh dialog without a parent is built on each call; ExecutePicker reads the found
    // sections from sections and writes the ticked ones back.
    TfrmFreelistsSections dialog;
    return ExecutePicker(dialog, sections);
}
