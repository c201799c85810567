// SPDX-License-Identifier: MIT
// The controls of the cluster-by-attribute dialog the tests set, read or click, kept out of its public face.
#pragma once

#include "network/ui/fClustering.h"

class QComboBox;
class QLabel;
class QPushButton;

/// \brief The attribute box, the information line and OK and Cancel as the tests reach them; callers ask
/// through Execute.
struct TClusteringTestAccess
{
    static QComboBox* AttributeBox(const TfrmClustering& form) { return form.cbAttributes; }
    static QLabel* Info(const TfrmClustering& form) { return form.lbInfo; }
    static QPushButton* OkButton(const TfrmClustering& form) { return form.btnOK; }
    static QPushButton* CancelButton(const TfrmClustering& form) { return form.btnCancel; }
};
