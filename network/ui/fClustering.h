// SPDX-License-Identifier: MIT
// The dialog that chooses the attribute of an attribute-based clustering.
#pragma once

#include <QDialog>

class QComboBox;
class QLabel;
class QPushButton;
class TSubjects;
struct TClusteringTestAccess;

/// \brief "Clusters": "All attributes" or one user variable, with an information line that follows the
/// choice.
class TfrmClustering : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmClustering(const TSubjects& subjects);

    /// Afterwards attribute holds the chosen item ("All attributes" or a variable name). Returns 1 for OK,
    /// 2 for Cancel.
    static int Execute(const TSubjects& subjects, QString& attribute);

    void ChooseAttribute(const QString& name);

private:
    QComboBox* cbAttributes = nullptr;
    QLabel* lbInfo = nullptr;
    QPushButton* btnOK = nullptr;
    QPushButton* btnCancel = nullptr;

    friend struct TClusteringTestAccess;
};
