// SPDX-License-Identifier: MIT
// The enabling dialog of a map: one state for the selected or the other nodes, or a state per category.
#pragma once

#include "network/uStylingRules.h"

#include <QDialog>

class QComboBox;
class QFrame;
class QLabel;
class QPushButton;
class QRadioButton;
class QTreeWidget;
class TSubjects;
struct TEnablingTestAccess;

/// \brief "Enable/Disable" (client area 332 x 224).
class TfrmEnabling : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmEnabling(const TSubjects& subjects);

    /// attribute: "All/Selected nodes" on entry and after Cancel; the chosen item after OK. enabled: in, the
    /// radio button chosen at start; out on OK, whether "Enabled" is chosen. categories: on OK emptied, then,
    /// for an attribute, each category with 1 when ticked and 0 when not. Returns 1 for OK, 2 for Cancel.
    static int Execute(const TSubjects& subjects, QString& attribute, TCategoryList& categories,
                       bool& enabled);

    void ChooseAttribute(const QString& name);
    QString ChosenAttribute() const;
    TCategoryList CategoryStates() const;

private:
    void AttributeIndexChanged();
    void SetAllTicks(bool ticked);

    const TSubjects& m_subjects;

    QComboBox* cbAttributes = nullptr;
    QLabel* lbCategories = nullptr;
    QTreeWidget* lvCategories = nullptr;
    QFrame* pnRadioBtns = nullptr;
    QLabel* lbSelectState = nullptr;
    QRadioButton* rbEnabled = nullptr;
    QRadioButton* rbDisabled = nullptr;
    QPushButton* btnEnableAll = nullptr;
    QPushButton* btnDisableAll = nullptr;
    QPushButton* btnOK = nullptr;
    QPushButton* btnCancel = nullptr;

    friend struct TEnablingTestAccess;
};
