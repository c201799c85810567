// SPDX-License-Identifier: MIT
// The controls of the clustering options the tests set, read or click, kept out of the dialog's public face.
#pragma once

#include "network/ui/fClusteringOptions.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

/// \brief The method, its explanation, the number of clusters and the buttons as the tests reach them;
/// callers ask through Execute.
struct TClusteringOptionsTestAccess
{
    static QComboBox* MethodBox(const TfrmClusteringOptions& form) { return form.cbMethod; }
    static QLabel* Explanation(const TfrmClusteringOptions& form) { return form.lbExplanation; }
    static QLineEdit* MaxClustersEdit(const TfrmClusteringOptions& form) { return form.edMaxClusters; }
    static QPushButton* OkButton(const TfrmClusteringOptions& form) { return form.btnOK; }
    static QPushButton* CancelButton(const TfrmClusteringOptions& form) { return form.btnCancel; }
};
