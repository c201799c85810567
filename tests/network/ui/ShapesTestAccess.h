// SPDX-License-Identifier: MIT
// The OK and Cancel buttons of the shape picker as the tests click them, kept out of its public face.
#pragma once

#include "network/ui/fShapes.h"

class QPushButton;

/// \brief OK and Cancel as the tests reach them; the shape buttons are public through Shapes(), callers go
/// through Execute.
struct TShapesTestAccess
{
    static QPushButton* OkButton(const TfrmShapes& picker) { return picker.btnOK; }
    static QPushButton* CancelButton(const TfrmShapes& picker) { return picker.btnCancel; }
};
