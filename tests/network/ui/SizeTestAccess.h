// SPDX-License-Identifier: MIT
// The edit and buttons of the one-size picker as the tests use them, kept out of its public face.
#pragma once

#include "network/ui/fSize.h"

class QLineEdit;
class QPushButton;

/// \brief The size edit and OK and Cancel as the tests reach them; callers go through Execute.
struct TSizeTestAccess
{
    static QLineEdit* SizeEdit(const TfrmSize& picker) { return picker.edSize; }
    static QPushButton* OkButton(const TfrmSize& picker) { return picker.btnOK; }
    static QPushButton* CancelButton(const TfrmSize& picker) { return picker.btnCancel; }
};
