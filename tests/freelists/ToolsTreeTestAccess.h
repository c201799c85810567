// SPDX-License-Identifier: MIT
// The controls of a filtering tree the tests click or read, kept out of the tree's public face.
#pragma once

#include "freelists/fTools_FTree.h"

class QMenu;
class QRadioButton;
class QTreeWidget;

/// \brief The tree, the three logic buttons and the popup of a filtering tree as the tests reach them; the
/// display window goes through Fill, ClickNode and the filter.
struct TToolsTreeTestAccess
{
    static QTreeWidget* Tree(const TfrmToolsTree& tree) { return tree.Tree(); }
    static QRadioButton* AndButton(const TfrmToolsTree& tree) { return tree.AndButton(); }
    static QRadioButton* OrButton(const TfrmToolsTree& tree) { return tree.OrButton(); }
    static QRadioButton* ReplaceButton(const TfrmToolsTree& tree) { return tree.ReplaceButton(); }
    static QMenu* PopupMenu(const TfrmToolsTree& tree) { return tree.PopupMenu(); }
};
