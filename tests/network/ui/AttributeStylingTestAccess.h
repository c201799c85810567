// SPDX-License-Identifier: MIT
// The controls the styling dialogs share, as the tests set, read or click them, kept out of their public
// face.
#pragma once

#include "network/ui/fAttributeStyling.h"

class QComboBox;
class QLabel;
class QPushButton;
class QTreeWidget;

/// \brief The attribute box, the category list with its select button, and OK and Cancel of any member of the
/// family; callers go through the members' Execute.
struct TAttributeStylingTestAccess
{
    static QComboBox* AttributeBox(const TfrmAttributeStyling& form) { return form.cbAttributes; }
    static QLabel* CategoriesLabel(const TfrmAttributeStyling& form) { return form.lbCategories; }
    static QTreeWidget* CategoryList(const TfrmAttributeStyling& form) { return form.lvCategories; }
    static QPushButton* SelectButton(const TfrmAttributeStyling& form) { return form.btnSelect; }
    static QPushButton* OkButton(const TfrmAttributeStyling& form) { return form.btnOK; }
    static QPushButton* CancelButton(const TfrmAttributeStyling& form) { return form.btnCancel; }
};
