// SPDX-License-Identifier: MIT
#include "freelists/tvUtils.h"

#include <QTreeWidget>
#include <QTreeWidgetItem>
#include <QTreeWidgetItemIterator>

#include <functional>

namespace {

// The state index lives in its own role so that indexes other than the two pictures survive; the check
// box the user sees is only its mirror.
constexpr int StateIndexRole = Qt::UserRole + 0x5e1;

// True when some node of the tree satisfies the test.
bool AnyNode(const QTreeWidget* tree, const std::function<bool(const QTreeWidgetItem*)>& test)
{
    if (tree == nullptr) {
        return false;
    }
    // The iterator visits every node depth-first, children of collapsed nodes included. It takes a
    // non-const tree, hence the const_cast. A null tree yields false, so AllNodesChecked and
    // NoNodeChecked both report true for it.
    for (QTreeWidgetItemIterator it(const_cast<QTreeWidget*>(tree)); *it != nullptr; ++it) {
        if (test(*it)) {
            return true;
        }
    }
    return false;
}

} // namespace

int NodeStateIndex(const QTreeWidgetItem* node)
{
    if (node == nullptr) {
        return 0;
    }
    // A node whose index was never set reads as 0, the value of an empty QVariant.
    return node->data(0, StateIndexRole).toInt();
}

void SetNodeStateIndex(QTreeWidgetItem* node, int index)
{
    if (node == nullptr) {
        return;
    }
    // This role, not the visible check state, is what IsNodeChecked and the other tests read.
    node->setData(0, StateIndexRole, index);
    if (index == StateChecked) {
        node->setData(0, Qt::CheckStateRole, Qt::Checked);
    } else if (index == StateUnchecked) {
        node->setData(0, Qt::CheckStateRole, Qt::Unchecked);
    } else {
        // Any other index clears the check state, so the node shows no box.
        node->setData(0, Qt::CheckStateRole, QVariant());
    }
    // Shown, never toggled by the view itself: the owner's click handler carries the marks.
    node->setFlags(node->flags() & ~Qt::ItemIsUserCheckable);
}

bool TreeIsEmpty(const QTreeWidget* tree)
{
    return tree == nullptr || tree->topLevelItemCount() == 0;
}

QTreeWidgetItem* FindChildNode(const QTreeWidgetItem* node, const QString& text)
{
    // An empty text never matches, even against an empty child.
    if (node == nullptr || text.isEmpty()) {
        return nullptr;
    }
    for (int child = 0; child < node->childCount(); ++child) {
        // The match is exact and case-sensitive.
        if (node->child(child)->text(0) == text) {
            return node->child(child);
        }
    }
    return nullptr;
}

bool IsTopLevelNode(const QTreeWidgetItem* node)
{
    return node != nullptr && node->parent() == nullptr;
}

int TopLevelCount(const QTreeWidget* tree)
{
    return tree == nullptr ? 0 : tree->topLevelItemCount();
}

bool TreeHasChildLevel(const QTreeWidget* tree)
{
    if (TreeIsEmpty(tree)) {
        return false;
    }
    for (int top = 0; top < tree->topLevelItemCount(); ++top) {
        if (tree->topLevelItem(top)->childCount() > 0) {
            return true;
        }
    }
    return false;
}

bool GetChildTexts(const QTreeWidgetItem* node, QStringList& list)
{
    list.clear();
    if (node == nullptr) {
        return false;
    }
    for (int child = 0; child < node->childCount(); ++child) {
        list.append(node->child(child)->text(0));
    }
    // False both for a null node and for one with no children; the list is cleared either way.
    return !list.isEmpty();
}

QTreeWidgetItem* FindTopLevelNode(const QTreeWidget* tree, const QString& text)
{
    if (tree == nullptr) {
        return nullptr;
    }
    for (int top = 0; top < tree->topLevelItemCount(); ++top) {
        if (tree->topLevelItem(top)->text(0) == text) {
            return tree->topLevelItem(top);
        }
    }
    return nullptr;
}

void SetNodeChecked(QTreeWidgetItem* node, bool checked)
{
    SetNodeStateIndex(node, checked ? StateChecked : StateUnchecked);
}

bool IsNodeChecked(const QTreeWidgetItem* node)
{
    return NodeStateIndex(node) == StateChecked;
}

void ToggleNodeChecked(QTreeWidgetItem* node)
{
    SetNodeChecked(node, !IsNodeChecked(node));
}

bool AllNodesChecked(const QTreeWidget* tree)
{
    // Only a node whose index is StateUnchecked breaks it; a node holding any other index does
    // not.
    return !AnyNode(tree, [](const QTreeWidgetItem* node) { return NodeStateIndex(node) == StateUnchecked; });
}

bool NoNodeChecked(const QTreeWidget* tree)
{
    return !AnyNode(tree, [](const QTreeWidgetItem* node) { return NodeStateIndex(node) == StateChecked; });
}

void SetAllNodesChecked(QTreeWidget* tree, bool checked)
{
    if (tree == nullptr) {
        return;
    }
    // Every node is set, children of collapsed nodes included.
    for (QTreeWidgetItemIterator it(tree); *it != nullptr; ++it) {
        SetNodeChecked(*it, checked);
    }
}

bool AllSiblingsChecked(const QTreeWidgetItem* node)
{
    // A null or top-level node has no siblings to check, so the answer is false.
    if (node == nullptr || node->parent() == nullptr) {
        return false;
    }
    const QTreeWidgetItem* parent = node->parent();
    for (int child = 0; child < parent->childCount(); ++child) {
        if (NodeStateIndex(parent->child(child)) != StateChecked) {
            return false;
        }
    }
    return true;
}
