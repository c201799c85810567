// SPDX-License-Identifier: MIT
// Small tree-view functions shared by the free-list trees, built on one check-mark convention: a node's
// state index 2 means checked, 1 unchecked, any other index neither.
#pragma once

#include <QString>
#include <QStringList>

class QTreeWidget;
class QTreeWidgetItem;

/// State indexes of the two state pictures.
constexpr int StateUnchecked = 1;
constexpr int StateChecked = 2;

/// \brief The node's state index (StateChecked, StateUnchecked, or another value meaning neither); 0 for a
/// node that never got one, and for no node.
int NodeStateIndex(const QTreeWidgetItem* node);
/// Sets the state index and shows the matching picture: a checked or an unchecked box, no box otherwise.
/// Nothing for no node. The box is drawn only: clicks on it are the tree owner's to handle.
void SetNodeStateIndex(QTreeWidgetItem* node, int index);

bool TreeIsEmpty(const QTreeWidget* tree);
/// The first child whose text equals text exactly (case-sensitive); none for no node, an empty text or no
/// match.
QTreeWidgetItem* FindChildNode(const QTreeWidgetItem* node, const QString& text);
bool IsTopLevelNode(const QTreeWidgetItem* node);
int TopLevelCount(const QTreeWidget* tree);
/// True when the tree is not empty and some node lies below level 0.
bool TreeHasChildLevel(const QTreeWidget* tree);
/// Empties list, then adds the texts of the node's children in order; true when at least one was added.
bool GetChildTexts(const QTreeWidgetItem* node, QStringList& list);
/// The first level-0 node whose text equals text exactly; none otherwise.
QTreeWidgetItem* FindTopLevelNode(const QTreeWidget* tree, const QString& text);
void SetNodeChecked(QTreeWidgetItem* node, bool checked);
bool IsNodeChecked(const QTreeWidgetItem* node);
void ToggleNodeChecked(QTreeWidgetItem* node);
/// True when no node is unchecked (an empty tree gives true).
bool AllNodesChecked(const QTreeWidget* tree);
/// True when no node is checked (an empty tree gives true).
bool NoNodeChecked(const QTreeWidget* tree);
void SetAllNodesChecked(QTreeWidget* tree, bool checked);
/// True when every child of the node's parent is checked; false for no node or a node without a parent.
bool AllSiblingsChecked(const QTreeWidgetItem* node);
