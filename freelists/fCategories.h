// SPDX-License-Identifier: MIT
// The categories dialog: items filed into named category folders.
#pragma once

#include "core/uFreelistsStats.h"

#include <QDialog>
#include <QListWidget>
#include <QTreeWidget>

#include <functional>
#include <vector>

class QAction;
class QCheckBox;
class QMenu;
class QPushButton;
class TFreelistsObject;

/// \brief The item list of the categories dialog: a drag source that takes back nodes dragged from the tree.
class TCategoryItemList : public QListWidget
{
    Q_OBJECT
public:
    explicit TCategoryItemList(QWidget* parent = nullptr);
    /// Format that marks a drag of entries of the item list.
    static QString MimeType() { return QStringLiteral("application/x-olm-category-items"); }
    /// Runs for a drop of tree nodes.
    std::function<void()> OnTreeDrop;

protected:
    QMimeData* mimeData(const QList<QListWidgetItem*>& items) const override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
};

/// \brief The category tree: folders at the top level, item IDs below them, kept sorted by text without
/// regard to case; several nodes may be selected, siblings only.
class TCategoryTree : public QTreeWidget
{
    Q_OBJECT
public:
    explicit TCategoryTree(QWidget* parent = nullptr);
    /// Format that marks a drag of nodes of the tree.
    static QString MimeType() { return QStringLiteral("application/x-olm-category-nodes"); }
    /// Runs for a drop of entries dragged from the item list.
    std::function<void()> OnListDrop;
    /// Sorts folders, and the items of each folder, by text without regard to case.
    void SortTree();
    bool IsEditing() const { return state() == QAbstractItemView::EditingState; }

protected:
    QMimeData* mimeData(const QList<QTreeWidgetItem*>& items) const override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
};

/// \brief The dialog "Categories", one instance for the whole run. Its tree is the category definition of
/// every frequency run, whether the dialog was left with OK or Cancel.
class TfrmCategories : public QDialog
{
    Q_OBJECT
public:
    static QString NewFolderName() { return QStringLiteral("[new category]"); }

    explicit TfrmCategories(QWidget* parent = nullptr);

    /// A fresh tree, then the IDs of the enabled items in the item list, the first current and selected.
    void Fill(const TFreelistsObject* data);
    /// The study that Clear fills from again, when the study was replaced by a copy that the tree still
    /// describes; the tree and the item list stay.
    void SetDataObject(const TFreelistsObject* data) { m_data = data; }
    /// Empties the item list and the tree, clears Changed, and adds one selected folder "[new category]".
    void ResetTree();
    /// The folders in tree order with the texts of their items.
    std::vector<TCategoryFolder> Folders() const;
    bool Changed() const { return m_changed; }

    /// Items/Categorizing: shows the dialog modally; true when it closed with OK, so that the reports must
    /// be recomputed. (After Cancel the changes stay and count at the next run.)
    bool Categorize();

    /// The commands of the buttons and the pop-up menu.
    void NewFolder();
    void RenameFolder();
    void AddSelectedItems();
    void RemoveSelectedNodes();
    void ClearTree();
    /// Checks the tree and closes with OK, or closes with Cancel when nothing changed.
    void OkClick();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    /// The tests reach the widgets through it (tests/freelists/CategoriesTestAccess.h).
    friend struct TCategoriesTestAccess;

    QListWidget* ItemList() const { return lboxItems; }
    TCategoryTree* Tree() const { return tvCategories; }
    QCheckBox* ExclusiveBox() const { return cbExclusive; }
    QPushButton* AddButton() const { return btnAdd; }
    QPushButton* RemoveButton() const { return btnRemove; }
    QPushButton* NewButton() const { return btnNew; }
    QPushButton* DeleteButton() const { return btnDelete; }
    QPushButton* RenameButton() const { return btnRename; }
    QPushButton* ResetButton() const { return btnReset; }
    QPushButton* OkButton() const { return btnOK; }
    QPushButton* CancelButton() const { return btnCancel; }
    QMenu* PopupMenu() const { return m_popup; }

    friend class TFolderNameDelegate;
    /// A folder's name was edited to text: kept unless another folder (or the folder itself) has that name.
    void FolderEdited(QTreeWidgetItem* folder, const QString& text);
    void KeepSiblingSelection();
    void CancelClick();
    QTreeWidgetItem* AddFolder();

    const TFreelistsObject* m_data = nullptr;
    TCategoryItemList* lboxItems = nullptr;
    TCategoryTree* tvCategories = nullptr;
    QCheckBox* cbExclusive = nullptr;
    QPushButton* btnAdd = nullptr;
    QPushButton* btnRemove = nullptr;
    QPushButton* btnNew = nullptr;
    QPushButton* btnDelete = nullptr;
    QPushButton* btnRename = nullptr;
    QPushButton* btnReset = nullptr;
    QPushButton* btnOK = nullptr;
    QPushButton* btnCancel = nullptr;
    QMenu* m_popup = nullptr;
    bool m_changed = false;
    bool m_selecting = false;
};
