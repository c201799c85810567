// SPDX-License-Identifier: MIT
// The controls of the Enable/Disable dialog the tests set, read or click, kept out of its public face.
#pragma once

#include "network/ui/fEnabling.h"

class QComboBox;
class QFrame;
class QLabel;
class QPushButton;
class QRadioButton;
class QTreeWidget;

/// \brief The attribute box, the category list, the state buttons and OK and Cancel as the tests reach them;
/// callers ask through Execute.
struct TEnablingTestAccess
{
    static QComboBox* AttributeBox(const TfrmEnabling& form) { return form.cbAttributes; }
    static QLabel* CategoriesLabel(const TfrmEnabling& form) { return form.lbCategories; }
    static QTreeWidget* CategoryList(const TfrmEnabling& form) { return form.lvCategories; }
    static QFrame* StatePanel(const TfrmEnabling& form) { return form.pnRadioBtns; }
    static QLabel* StateLabel(const TfrmEnabling& form) { return form.lbSelectState; }
    static QRadioButton* EnabledButton(const TfrmEnabling& form) { return form.rbEnabled; }
    static QRadioButton* DisabledButton(const TfrmEnabling& form) { return form.rbDisabled; }
    static QPushButton* EnableAllButton(const TfrmEnabling& form) { return form.btnEnableAll; }
    static QPushButton* DisableAllButton(const TfrmEnabling& form) { return form.btnDisableAll; }
    static QPushButton* OkButton(const TfrmEnabling& form) { return form.btnOK; }
    static QPushButton* CancelButton(const TfrmEnabling& form) { return form.btnCancel; }
};
