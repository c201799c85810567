// SPDX-License-Identifier: MIT
// The dialog that chooses the method of hierarchical clustering and how many clusters to show.
#pragma once

#include <QDialog>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
struct TClusteringOptionsTestAccess;

/// \brief "Clustering Options" (client area 332 x 156): the method with its explanation and the largest
/// number of clusters to show.
class TfrmClusteringOptions : public QDialog
{
    Q_OBJECT
public:
    TfrmClusteringOptions();

    /// method: 1 Single link, 2 Complete link, 3 Average link (any other opens on Average link); maxClusters:
    /// shown in the edit. On OK the method is the chosen item's position + 1 and the number the edit's, 1
    /// when that is 0 or less; on Cancel both stay. Returns 1 for OK, 2 for Cancel.
    static int Execute(int& method, int& maxClusters);

private:
    void btnOKClick();

    QComboBox* cbMethod = nullptr;
    QLabel* lbExplanation = nullptr;
    QLineEdit* edMaxClusters = nullptr;
    QPushButton* btnOK = nullptr;
    QPushButton* btnCancel = nullptr;

    friend struct TClusteringOptionsTestAccess;
};
