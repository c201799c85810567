// SPDX-License-Identifier: MIT
// The controls of the labelling dialog the tests set, read or click, kept out of its public face.
#pragma once

#include "network/ui/fLabeling.h"

class QComboBox;
class QLabel;
class QPushButton;

/// \brief The attribute box, the information line and OK and Cancel as the tests reach them; callers ask
/// through Execute.
struct TLabelingTestAccess
{
    static QComboBox* AttributeBox(const TfrmLabeling& form) { return form.cbAttributes; }
    static QLabel* Info(const TfrmLabeling& form) { return form.lbInfo; }
    static QPushButton* OkButton(const TfrmLabeling& form) { return form.btnOK; }
    static QPushButton* CancelButton(const TfrmLabeling& form) { return form.btnCancel; }
};
