// SPDX-License-Identifier: MIT
// The family of the map's styling dialogs: one value for the selected nodes, or a value per category of an
// attribute.
#pragma once

#include "network/uStylingRules.h"

#include <QDialog>

#include <functional>

class QComboBox;
class QLabel;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;
class TSubjects;
struct TAttributeStylingTestAccess;

/// \brief The common form (client area 332 x 224): the attribute box, the category list with its select
/// button, and OK and Cancel; the single-value control of a member lies where the list is and shows while
/// "All/Selected nodes" is chosen.
class TfrmAttributeStyling : public QDialog
{
    Q_OBJECT
public:
    /// The chosen item of the attribute box (empty when none).
    QString ChosenAttribute() const;
    /// The categories in list order with the value each carries now.
    TCategoryList CategoryValues() const;
    /// Chooses an item of the attribute box as the user would.
    void ChooseAttribute(const QString& name);

protected:
    QComboBox* cbAttributes = nullptr;
    QLabel* lbCategories = nullptr;
    QTreeWidget* lvCategories = nullptr;
    QPushButton* btnSelect = nullptr;
    QPushButton* btnOK = nullptr;
    QPushButton* btnCancel = nullptr;

    TfrmAttributeStyling(const TSubjects& subjects, const QString& caption, const QString& selectCaption);

    /// Places the member's single-value control in the list's rectangle and fills the attribute box.
    void SetSingleValueControl(QWidget* control);
    /// The starting value (and shown text) of each of the attribute's distinct values.
    virtual TCategoryList DefaultValues(const QStringList& values, bool numeric) = 0;
    /// Shows a category's value in its row.
    virtual void ShowValue(QTreeWidgetItem* item, int value) = 0;
    /// Opens the member's value picker at the value; true and the value changed on OK.
    virtual bool PickValue(int& value) = 0;
    /// Called after each choice in the attribute box.
    virtual void AttributeChosen(bool allNodes) { (void)allNodes; }
    /// OK: closes the dialog with result 1, unless a member refuses.
    virtual void btnOKClick();

    /// The rows of a member that shows its value in a column of its own keep the text in column 1.
    int m_textColumn = 0;

private:
    void AttributeIndexChanged();
    void SelectCategoryValue();
    void SetValue(QTreeWidgetItem* item, int value);

    const TSubjects& m_subjects;
    QWidget* m_singleValue = nullptr;

    friend struct TAttributeStylingTestAccess;
};

/// Runs a styling dialog of the family and hands back the attribute and the category values (see the members'
/// Execute); readSingle takes the single value on OK.
int ExecuteStyling(TfrmAttributeStyling& form, QString& attribute, TCategoryList& categories,
                   const std::function<void()>& readSingle);
