// SPDX-License-Identifier: MIT
// The colour grid of the colour dialog as the tests click it, kept out of the dialog's public face.
#pragma once

#include "network/ui/fColoring.h"

class QButtonGroup;

/// \brief The sixteen colour buttons as the tests reach them; callers go through Execute, MarkColor and
/// MarkedColor.
struct TColoringTestAccess
{
    static QButtonGroup* ColorGrid(const TfrmColoring& form) { return form.ColorGrid(); }
};
