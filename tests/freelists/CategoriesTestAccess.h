// SPDX-License-Identifier: MIT
// The controls of the categories dialog the tests click or read, kept out of the dialog's public face.
#pragma once

#include "freelists/fCategories.h"

class QCheckBox;
class QListWidget;
class QMenu;
class QPushButton;
class TCategoryTree;

/// \brief The item list, the tree, the box, the buttons and the popup of the categories dialog as the tests
/// reach them; the main window and the manager go through Categorize, Fill and Folders.
struct TCategoriesTestAccess
{
    static QListWidget* ItemList(const TfrmCategories& dialog) { return dialog.ItemList(); }
    static TCategoryTree* Tree(const TfrmCategories& dialog) { return dialog.Tree(); }
    static QCheckBox* ExclusiveBox(const TfrmCategories& dialog) { return dialog.ExclusiveBox(); }
    static QPushButton* AddButton(const TfrmCategories& dialog) { return dialog.AddButton(); }
    static QPushButton* RemoveButton(const TfrmCategories& dialog) { return dialog.RemoveButton(); }
    static QPushButton* NewButton(const TfrmCategories& dialog) { return dialog.NewButton(); }
    static QPushButton* DeleteButton(const TfrmCategories& dialog) { return dialog.DeleteButton(); }
    static QPushButton* RenameButton(const TfrmCategories& dialog) { return dialog.RenameButton(); }
    static QPushButton* ResetButton(const TfrmCategories& dialog) { return dialog.ResetButton(); }
    static QPushButton* OkButton(const TfrmCategories& dialog) { return dialog.OkButton(); }
    static QPushButton* CancelButton(const TfrmCategories& dialog) { return dialog.CancelButton(); }
    static QMenu* PopupMenu(const TfrmCategories& dialog) { return dialog.PopupMenu(); }
};
