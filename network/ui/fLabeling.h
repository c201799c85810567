// SPDX-License-Identifier: MIT
// The labeling dialog of a map: the attribute whose values become the node labels.
#pragma once

#include <QDialog>

class QComboBox;
class QLabel;
class QPushButton;
class TSubjects;
struct TLabelingTestAccess;

/// \brief "Labels": the attribute box, an information line that names the chosen attribute, OK and Cancel.
class TfrmLabeling : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmLabeling(const TSubjects& subjects);

    /// attribute: in, the attribute used for the labels so far (chosen when the box holds it, any case);
    /// out on OK, the chosen item; left as it came on Cancel. Returns 1 for OK, 2 for Cancel.
    static int Execute(const TSubjects& subjects, QString& attribute);

    void ChooseAttribute(const QString& name);

private:
    QComboBox* cbAttributes = nullptr;
    QLabel* lbInfo = nullptr;
    QPushButton* btnOK = nullptr;
    QPushButton* btnCancel = nullptr;

    friend struct TLabelingTestAccess;
};
