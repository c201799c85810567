// SPDX-License-Identifier: MIT
// The controls of the groups dialog the tests click or read, kept out of the dialog's public face.
#pragma once

#include "freelists/fGroups.h"

class QAction;
class QCheckBox;
class QMenu;
class QPushButton;
class QTreeWidget;

/// \brief The tree, the statistics boxes, the buttons and the popup's commands of the groups dialog as the
/// tests reach them; the main window and the manager go through CompareGroups, Fill and Groups.
struct TGroupsTestAccess
{
    static QTreeWidget* Tree(const TfrmGroups& dialog) { return dialog.Tree(); }
    static QCheckBox* FrequencyBox(const TfrmGroups& dialog) { return dialog.FrequencyBox(); }
    static QCheckBox* AverageRankBox(const TfrmGroups& dialog) { return dialog.AverageRankBox(); }
    static QCheckBox* SalienceBox(const TfrmGroups& dialog) { return dialog.SalienceBox(); }
    static QPushButton* OkButton(const TfrmGroups& dialog) { return dialog.OkButton(); }
    static QPushButton* CancelButton(const TfrmGroups& dialog) { return dialog.CancelButton(); }
    static QPushButton* ResetButton(const TfrmGroups& dialog) { return dialog.ResetButton(); }
    static QMenu* PopupMenu(const TfrmGroups& dialog) { return dialog.PopupMenu(); }
    static QAction* CheckAllAction(const TfrmGroups& dialog) { return dialog.CheckAllAction(); }
    static QAction* UncheckAllAction(const TfrmGroups& dialog) { return dialog.UncheckAllAction(); }
    static QAction* ExpandAllAction(const TfrmGroups& dialog) { return dialog.ExpandAllAction(); }
    static QAction* CollapseAllAction(const TfrmGroups& dialog) { return dialog.CollapseAllAction(); }
};
