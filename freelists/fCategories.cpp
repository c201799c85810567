// SPDX-License-Identifier: MIT
#include "freelists/fCategories.h"

#include "core/uFreelists.h"
#include "core/uGlobalVars.h"
#include "freelists/tvUtils.h"
#include "freelists/uDialogButtons.h"
#include "platform/uDialogs.h"

#include <QApplication>
#include <QCheckBox>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QGridLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPointer>
#include <QPushButton>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace {

/// Text order of the tree and of the item list: without regard to case, a lower-case letter before its
/// capital when the texts differ only in case.
bool TextLess(const QString& a, const QString& b)
{
    // Case-folded order decides first: "apple" before "Banana" because the folded compare is
    // negative.
    const int folded = a.compare(b, Qt::CaseInsensitive);
    if (folded != 0) {
        return folded < 0;
    }
    // Only texts equal apart from case reach here, and the operands are swapped: for "a" and "A",
    // "A".compare("a") is negative (65 < 97), so "a" sorts before "A".
    return b.compare(a, Qt::CaseSensitive) < 0;
}

/// \brief A folder or an item of the category tree, ordered by TextLess.
class TCategoryNode : public QTreeWidgetItem
{
public:
    using QTreeWidgetItem::QTreeWidgetItem;
    // QTreeWidget::sortItems calls this operator, so every SortTree call orders folders and items
    // by TextLess rather than by Qt's default text comparison.
    bool operator<(const QTreeWidgetItem& other) const override { return TextLess(text(0), other.text(0)); }
};

} // namespace

/// \brief Edits folder names. The name is not written by the editor: the dialog checks it once the editor
/// has closed, so that its message box never interrupts a closing editor.
class TFolderNameDelegate : public QStyledItemDelegate
{
public:
    // The dialog is the QObject parent, so the delegate lives exactly as long as the dialog it
    // reports to.
    explicit TFolderNameDelegate(TfrmCategories* dialog) : QStyledItemDelegate(dialog), m_dialog(dialog) {}

    // The model argument is left unused, so the edited text never reaches the item from here; only
    // FolderEdited may set it.
    void setModelData(QWidget* editor, QAbstractItemModel*, const QModelIndex& index) const override
    {
        auto* lineEdit = qobject_cast<QLineEdit*>(editor);
        QTreeWidgetItem* folder = m_dialog->tvCategories->itemFromIndex(index);
        if (lineEdit == nullptr || folder == nullptr) {
            return;
        }
        const QString text = lineEdit->text();
        // The guarded pointer becomes null if the dialog is destroyed before the deferred call
        // runs.
        QPointer<TfrmCategories> dialog(m_dialog);
        // A zero timeout runs the lambda from the event loop after the editor has finished
        // closing, so a message box raised by FolderEdited does not appear during the close.
        QTimer::singleShot(0, m_dialog, [dialog, folder, text]() {
            // The folder may have been deleted while the call was queued (for example by
            // RemoveSelectedNodes); indexOfTopLevelItem returns -1 when it is no longer a folder
            // of the tree, and then nothing happens.
            if (dialog != nullptr && dialog->tvCategories->indexOfTopLevelItem(folder) >= 0) {
                dialog->FolderEdited(folder, text);
            }
        });
    }

private:
    // Not owned: it is the delegate's parent.
    TfrmCategories* m_dialog;
};

// ---- item list --------------------------------------------------------------------------------------------

namespace {

// Where a drag comes from is told by the format its data carries, so that only the dialog's own two views
// take part.
bool FromList(const QDropEvent* event)
{
    // The marker format has an empty payload: only its presence counts, so drags from other
    // widgets or programs carry neither marker and are refused.
    return event->mimeData()->hasFormat(TCategoryItemList::MimeType());
}
bool FromTree(const QDropEvent* event)
{
    return event->mimeData()->hasFormat(TCategoryTree::MimeType());
}

// A drag is always a copy for the views: the dialog itself decides what leaves where.
void AcceptCopy(QDropEvent* event, bool accepted)
{
    // Any drag that carries neither of the dialog's two marker formats ends up here with accepted
    // false and is ignored.
    if (accepted) {
        event->setDropAction(Qt::CopyAction);
        event->accept();
    } else {
        event->ignore();
    }
}

} // namespace

TCategoryItemList::TCategoryItemList(QWidget* parent) : QListWidget(parent)
{
    // Ctrl and Shift clicks select several entries, and AddSelectedItems then moves all of them at
    // once.
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setDragEnabled(true);
    setAcceptDrops(true);
    // Drop handlers never look at the drop position, so no insertion mark is drawn.
    setDropIndicatorShown(false);
    setDefaultDropAction(Qt::CopyAction);
}

QMimeData* TCategoryItemList::mimeData(const QList<QListWidgetItem*>& items) const
{
    // The base class builds the standard item data; a null result (no data to export) gets no
    // marker and is returned as is.
    QMimeData* data = QListWidget::mimeData(items);
    if (data != nullptr) {
        data->setData(MimeType(), QByteArray());
    }
    return data;
}

void TCategoryItemList::dragEnterEvent(QDragEnterEvent* event)
{
    // A drag of the list's own entries is accepted only while something is selected; a drop of
    // them back onto the list does nothing, because dropEvent reacts only to tree nodes.
    AcceptCopy(event, FromTree(event) || (FromList(event) && !selectedItems().isEmpty()));
}

void TCategoryItemList::dragMoveEvent(QDragMoveEvent* event)
{
    QListWidget::dragMoveEvent(event); // scrolls near the edges
    // This runs after the base call so that its accept or ignore replaces whatever the base class
    // decided for the position.
    AcceptCopy(event, FromTree(event) || FromList(event));
}

void TCategoryItemList::dropEvent(QDropEvent* event)
{
    // Enter and move events have already filtered the source, and the base dropEvent is not
    // called, so Qt inserts no items itself; the callback performs the whole change.
    AcceptCopy(event, true);
    // The callback is empty until the dialog assigns it; a drop on an unwired list is only
    // accepted.
    if (FromTree(event) && OnTreeDrop) {
        OnTreeDrop();
    }
}

void TCategoryItemList::mousePressEvent(QMouseEvent* event)
{
    // A press on empty space clears the selection first, so a following Add reports that no item
    // is selected instead of reusing an old selection.
    if (itemAt(event->position().toPoint()) == nullptr) {
        clearSelection();
    }
    QListWidget::mousePressEvent(event);
}

// ---- tree -------------------------------------------------------------------------------------------------

TCategoryTree::TCategoryTree(QWidget* parent) : QTreeWidget(parent)
{
    setHeaderHidden(true);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    // Folder items still carry Qt::ItemIsEditable; this only stops clicks and keys from opening
    // the editor by themselves.
    setEditTriggers(QAbstractItemView::NoEditTriggers); // renaming goes through the dialog's command
    setDragEnabled(true);
    setAcceptDrops(true);
    setDropIndicatorShown(false);
    setDefaultDropAction(Qt::CopyAction);
    setAutoScroll(true);
    // While a drag hovers within 15 pixels of an edge, the view scrolls so that far folders can be
    // reached.
    setAutoScrollMargin(15);
    // The dialog connects the customContextMenuRequested signal to its own pop-up menu.
    setContextMenuPolicy(Qt::CustomContextMenu);
}

void TCategoryTree::SortTree()
{
    // Sorts the top level and, below it, each folder's children, all by TCategoryNode::operator<.
    sortItems(0, Qt::AscendingOrder);
}

QMimeData* TCategoryTree::mimeData(const QList<QTreeWidgetItem*>& items) const
{
    QMimeData* data = QTreeWidget::mimeData(items);
    if (data != nullptr) {
        // Same marker scheme as the item list, with the tree's own format, so the receiving view
        // can tell which view a drag came from.
        data->setData(MimeType(), QByteArray());
    }
    return data;
}

void TCategoryTree::dragEnterEvent(QDragEnterEvent* event)
{
    // Unlike the list, the tree accepts a drag of its own nodes without a selection check; a
    // tree-to-tree drop is accepted and then ignored by dropEvent.
    AcceptCopy(event, FromTree(event) || FromList(event));
}

void TCategoryTree::dragMoveEvent(QDragMoveEvent* event)
{
    QTreeWidget::dragMoveEvent(event); // scrolls near the edges
    AcceptCopy(event, FromTree(event) || FromList(event));
}

void TCategoryTree::dropEvent(QDropEvent* event)
{
    AcceptCopy(event, true);
    // The drop position is not used: AddSelectedItems files the entries under the current or
    // selected folder.
    if (FromList(event) && OnListDrop) {
        OnListDrop();
    }
}

// ---- dialog -----------------------------------------------------------------------------------------------

TfrmCategories::TfrmCategories(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Categories"));
    resize(600, 420);

    lboxItems = new TCategoryItemList(this);
    lboxItems->setObjectName(QStringLiteral("lboxItems"));
    tvCategories = new TCategoryTree(this);
    tvCategories->setObjectName(QStringLiteral("tvCategories"));
    // With this delegate, a finished name edit goes to FolderEdited instead of being written
    // straight into the item.
    tvCategories->setItemDelegate(new TFolderNameDelegate(this));

    btnAdd = NewHintButton(this, QStringLiteral("btnAdd"), QStringLiteral("-->"),
                           QStringLiteral("Add selected items"));
    btnRemove = NewHintButton(this, QStringLiteral("btnRemove"), QStringLiteral("<--"),
                              QStringLiteral("Remove selected items"));
    btnNew = NewHintButton(this, QStringLiteral("btnNew"), QStringLiteral("New"),
                           QStringLiteral("Add category folder"));
    btnDelete = NewHintButton(this, QStringLiteral("btnDelete"), QStringLiteral("Delete"),
                              QStringLiteral("Reform category folder"));
    btnRename = NewHintButton(this, QStringLiteral("btnRename"), QStringLiteral("Rename"),
                              QStringLiteral("Rename category folder"));
    btnReset = NewHintButton(this, QStringLiteral("btnReset"), QStringLiteral("Reset"),
                             QStringLiteral("Clear category tree"));
    btnOK = NewHintButton(this, QStringLiteral("btnOK"), QStringLiteral("OK"),
                          QStringLiteral("Apply categories."));
    btnCancel = NewHintButton(this, QStringLiteral("btnCancel"), QStringLiteral("Cancel"),
                              QStringLiteral("Quit without applying changes."));
    cbExclusive = new QCheckBox(QStringLiteral("Mutually excusive categories"), this);
    cbExclusive->setObjectName(QStringLiteral("cbExclusive"));
    // Checked by default, so each added item leaves the list as it is filed.
    cbExclusive->setChecked(true);

    auto* moves = new QVBoxLayout;
    moves->addStretch();
    moves->addWidget(btnAdd);
    moves->addWidget(btnRemove);
    moves->addStretch();
    auto* commands = new QVBoxLayout;
    commands->addWidget(btnNew);
    commands->addWidget(btnDelete);
    commands->addWidget(btnRename);
    commands->addWidget(btnReset);
    commands->addStretch();
    commands->addWidget(btnOK);
    commands->addWidget(btnCancel);

    auto* layout = new QGridLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("  Item"), this), 0, 0);
    layout->addWidget(new QLabel(QStringLiteral("  Belongs under:"), this), 0, 2);
    layout->addWidget(lboxItems, 1, 0);
    layout->addLayout(moves, 1, 1);
    layout->addWidget(tvCategories, 1, 2);
    layout->addLayout(commands, 1, 3);
    layout->addWidget(cbExclusive, 2, 2);
    layout->setColumnStretch(0, 2);
    // The item list and the tree share the extra width in the ratio 2 : 3; the button columns keep
    // their natural width.
    layout->setColumnStretch(2, 3);

    m_popup = new QMenu(this);
    m_popup->addAction(QStringLiteral("New"), this, [this]() { NewFolder(); });
    QAction* rename = m_popup->addAction(QStringLiteral("Rename"), this, [this]() { RenameFolder(); });
    rename->setShortcut(QKeySequence(Qt::Key_F2));
    rename->setShortcutContext(Qt::WidgetShortcut); // the tree's own key handler acts on F2
    QAction* remove = m_popup->addAction(QStringLiteral("Delete"), this, [this]() { RemoveSelectedNodes(); });
    // As with F2, the shortcut is only shown in the menu; the tree's event filter is what acts on
    // the Delete key.
    remove->setShortcut(QKeySequence(Qt::Key_Delete));
    remove->setShortcutContext(Qt::WidgetShortcut);
    m_popup->addAction(QStringLiteral("Clear"), this, [this]() { ClearTree(); });
    m_popup->addSeparator();
    m_popup->addAction(QStringLiteral("Expand All"), tvCategories, &QTreeWidget::expandAll);
    m_popup->addAction(QStringLiteral("Collapse All"), tvCategories, &QTreeWidget::collapseAll);

    connect(btnAdd, &QPushButton::clicked, this, [this]() { AddSelectedItems(); });
    connect(btnRemove, &QPushButton::clicked, this, [this]() { RemoveSelectedNodes(); });
    connect(btnNew, &QPushButton::clicked, this, [this]() { NewFolder(); });
    connect(btnDelete, &QPushButton::clicked, this, [this]() { RemoveSelectedNodes(); });
    connect(btnRename, &QPushButton::clicked, this, [this]() { RenameFolder(); });
    connect(btnReset, &QPushButton::clicked, this, [this]() { ClearTree(); });
    connect(btnOK, &QPushButton::clicked, this, [this]() { OkClick(); });
    connect(btnCancel, &QPushButton::clicked, this, [this]() { CancelClick(); });
    // Runs on every selection change of the tree so that the selection stays within one set of
    // siblings.
    connect(tvCategories, &QTreeWidget::itemSelectionChanged, this, [this]() { KeepSiblingSelection(); });
    connect(tvCategories, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { m_popup->popup(tvCategories->viewport()->mapToGlobal(at)); });
    // Dropping tree nodes onto the list removes them from the tree, and dropping list entries onto
    // the tree adds them.
    lboxItems->OnTreeDrop = [this]() { RemoveSelectedNodes(); };
    tvCategories->OnListDrop = [this]() { AddSelectedItems(); };
    // eventFilter maps Escape, Delete and F2 pressed in the tree onto the dialog's commands.
    tvCategories->installEventFilter(this);

    // The dialog starts with one empty folder and no items until Fill is called.
    ResetTree();
}

QTreeWidgetItem* TfrmCategories::AddFolder()
{
    // Every new folder gets the same default name; a second one with that name is reported only by
    // FolderEdited or OkClick.
    auto* folder = new TCategoryNode(tvCategories, QStringList{NewFolderName()});
    folder->setIcon(0, style()->standardIcon(QStyle::SP_DirIcon));
    // The editable flag is what lets editItem open the name editor later.
    folder->setFlags(folder->flags() | Qt::ItemIsEditable);
    // Sorting first places the folder in order; making it current then selects it, so a following
    // Add or Rename uses it.
    tvCategories->SortTree();
    tvCategories->setCurrentItem(folder);
    return folder;
}

void TfrmCategories::ResetTree()
{
    lboxItems->clear();
    tvCategories->clear();
    // The flag is cleared before AddFolder, so the default folder does not count as a change.
    m_changed = false;
    AddFolder();
}

void TfrmCategories::Fill(const TFreelistsObject* data)
{
    // ResetTree runs before m_data is stored; a null study leaves the dialog with an empty list
    // and one empty folder.
    ResetTree();
    // Kept even when null, because ClearTree refills from it.
    m_data = data;
    if (data == nullptr) {
        return;
    }
    lboxItems->addItems(data->Items.GetEnabledIDs());
    if (lboxItems->count() > 0) {
        // The first entry becomes current and selected, so Add works without a click.
        lboxItems->setCurrentRow(0, QItemSelectionModel::ClearAndSelect);
    }
}

std::vector<TCategoryFolder> TfrmCategories::Folders() const
{
    std::vector<TCategoryFolder> folders;
    // Folders come in tree order, which after SortTree is TextLess order.
    for (int top = 0; top < tvCategories->topLevelItemCount(); ++top) {
        TCategoryFolder folder;
        folder.Name = tvCategories->topLevelItem(top)->text(0);
        GetChildTexts(tvCategories->topLevelItem(top), folder.Items);
        folders.push_back(std::move(folder));
    }
    return folders;
}

bool TfrmCategories::Categorize()
{
    // ExecModal runs the dialog as a modal window; only a result of mrOk counts as a request to
    // recompute.
    return TDialogs::ExecModal(*this) == mrOk;
}

void TfrmCategories::NewFolder()
{
    QTreeWidgetItem* folder = AddFolder();
    tvCategories->scrollToItem(folder);
    // The editor's commit goes through the delegate to FolderEdited, which keeps or refuses the
    // new name.
    tvCategories->editItem(folder);
    // The change flag is set even if the edit is then cancelled.
    m_changed = true;
}

void TfrmCategories::RenameFolder()
{
    QTreeWidgetItem* node = tvCategories->currentItem();
    // The current item has to be selected and be a folder; renaming an item node is refused.
    if (node == nullptr || !node->isSelected() || !IsTopLevelNode(node)) {
        TDialogs::MessageDlg(QStringLiteral("Select category folder to rename."), TMsgDlgType::Information);
        return;
    }
    tvCategories->editItem(node);
    m_changed = true;
}

void TfrmCategories::FolderEdited(QTreeWidgetItem* folder, const QString& text)
{
    // The folder being edited counts too: confirming an unchanged name is reported as well.
    if (FindTopLevelNode(tvCategories, text) != nullptr) {
        // Confirming the name a folder already has, for example "[new category]" unchanged, also
        // lands here and the text is kept as it was.
        TDialogs::MessageDlg(
            QStringLiteral("Category folder \"") + text + QStringLiteral("\" already exists.\r\n") +
                QStringLiteral("Please provide unique name for correct category clustering."),
            TMsgDlgType::Information);
        return;
    }
    // The new name can move the folder, so the tree is sorted again and the folder scrolled back
    // into view.
    folder->setText(0, text);
    tvCategories->SortTree();
    tvCategories->scrollToItem(folder);
}

void TfrmCategories::AddSelectedItems()
{
    QList<QListWidgetItem*> entries;
    // Selected entries are collected first, in list order, because exclusive mode removes them
    // from the list inside the loop below.
    for (int row = 0; row < lboxItems->count(); ++row) {
        if (lboxItems->item(row)->isSelected()) {
            entries.append(lboxItems->item(row));
        }
    }
    if (entries.isEmpty()) {
        TDialogs::MessageDlg(QStringLiteral("Please select item or items to add to the category tree."),
                             TMsgDlgType::Information);
        return;
    }
    // With no folder in the tree, a new one is made; AddFolder makes it current and selected, so
    // it becomes the target below.
    if (TreeIsEmpty(tvCategories)) {
        AddFolder();
        m_changed = true;
    }
    QTreeWidgetItem* target = tvCategories->currentItem();
    // The current item counts only while it is selected; otherwise the first selected node is
    // taken.
    if (target == nullptr || !target->isSelected()) {
        const QList<QTreeWidgetItem*> selected = tvCategories->selectedItems();
        target = selected.isEmpty() ? nullptr : selected.first();
    }
    if (target != nullptr && !IsTopLevelNode(target)) {
        // Selecting an item node means "its folder", so the item's parent becomes the target.
        target = target->parent();
    }
    if (target == nullptr) {
        TDialogs::MessageDlg(QStringLiteral("Select category folder to add items to."),
                             TMsgDlgType::Information);
        return;
    }
    for (QListWidgetItem* entry : entries) {
        // An entry already under the target is not added twice, but in exclusive mode it still
        // leaves the list.
        if (FindChildNode(target, entry->text()) == nullptr) {
            auto* item = new TCategoryNode(target, QStringList{entry->text()});
            item->setIcon(0, style()->standardIcon(QStyle::SP_FileIcon));
            target->setExpanded(true);
            tvCategories->setCurrentItem(item);
            tvCategories->scrollToItem(item);
        }
        // With exclusive categories an item is filed once: it leaves the list as soon as it is in a folder.
        if (cbExclusive->isChecked()) {
            // The row is looked up again for each entry, since earlier removals shift rows;
            // takeItem hands the entry over and delete frees it.
            delete lboxItems->takeItem(lboxItems->row(entry));
        }
    }
    // All nodes are inserted before a single sort.
    tvCategories->SortTree();
    if (lboxItems->count() > 0) {
        if (lboxItems->currentItem() == nullptr) {
            // After removals the list can have no current item; the first row then becomes current
            // so a further Add has a selection.
            lboxItems->setCurrentRow(0);
        }
        lboxItems->currentItem()->setSelected(true);
    }
    m_changed = true;
}

void TfrmCategories::RemoveSelectedNodes()
{
    const QList<QTreeWidgetItem*> selected = tvCategories->selectedItems();
    if (selected.isEmpty()) {
        TDialogs::MessageDlg(QStringLiteral("Select item or items to remove from the category tree."),
                             TMsgDlgType::Information);
        return;
    }
    QStringList entries;
    // Duplicates are judged without case: "Rice" is not added when "rice" is already there.
    auto addUnique = [&entries](const QString& text) {
        const bool present = std::any_of(entries.cbegin(), entries.cend(), [&text](const QString& entry) {
            return entry.compare(text, Qt::CaseInsensitive) == 0;
        });
        if (!present) {
            entries.append(text);
        }
    };
    // Seeded with the present list, so an item that is still listed (possible when exclusive is
    // off) does not appear twice.
    for (int row = 0; row < lboxItems->count(); ++row) {
        addUnique(lboxItems->item(row)->text());
    }
    const qsizetype before = entries.size();
    QString last;
    // A folder returns all its items; an item node returns itself.
    for (const QTreeWidgetItem* node : selected) {
        if (IsTopLevelNode(node)) {
            for (int child = 0; child < node->childCount(); ++child) {
                last = node->child(child)->text(0);
                addUnique(last);
            }
        } else {
            last = node->text(0);
            addUnique(last);
        }
    }
    // Only when new texts came in is the list rebuilt, sorted by TextLess; e.g. list "b" plus
    // removed "A" and "b" gives "A", "b".
    if (entries.size() > before) {
        std::sort(entries.begin(), entries.end(), TextLess);
        lboxItems->clear();
        lboxItems->addItems(entries);
    }
    // The last returned text is selected so it can be filed again at once; removing only empty
    // folders leaves last empty and the selection as it was.
    if (!last.isEmpty()) {
        for (int row = 0; row < lboxItems->count(); ++row) {
            if (lboxItems->item(row)->text().compare(last, Qt::CaseInsensitive) == 0) {
                lboxItems->setCurrentRow(row, QItemSelectionModel::ClearAndSelect);
                break;
            }
        }
    }
    // A folder goes with everything under it; an item selected with its own folder must not go twice.
    for (QTreeWidgetItem* node : selected) {
        // Deleting a folder deletes its children with it, so a child whose folder is also selected
        // is skipped rather than deleted twice.
        if (node->parent() == nullptr || !selected.contains(node->parent())) {
            delete node;
        }
    }
    m_changed = true;
}

void TfrmCategories::ClearTree()
{
    int nodes = 0;
    for (int top = 0; top < tvCategories->topLevelItemCount(); ++top) {
        // Each folder counts once plus its direct items: one folder with two items gives 3.
        nodes += 1 + tvCategories->topLevelItem(top)->childCount();
    }
    // A tree of at most one node, such as the single default folder, is left as it is without
    // asking.
    if (nodes <= 1 || TDialogs::MessageDlg(QStringLiteral("Clear category tree?"), TMsgDlgType::Confirmation,
                                           TMsgButtons::YesNo) != mrYes) {
        return;
    }
    ResetTree();
    // Fill calls ResetTree again and reloads the enabled IDs from the stored study, so every filed
    // item returns to the list.
    Fill(m_data);
    // Set after Fill, since Fill clears it through ResetTree.
    m_changed = true;
}

void TfrmCategories::OkClick()
{
    if (!m_changed) {
        // Nothing changed: the dialog closes as Cancel, so Categorize returns false and no
        // recompute is requested.
        reject();
        return;
    }
    const int folders = tvCategories->topLevelItemCount();
    // The checks run only with two or more folders; a single folder passes even when it is empty.
    if (folders >= 2) {
        for (int first = 0; first < folders; ++first) {
            QTreeWidgetItem* folder = tvCategories->topLevelItem(first);
            for (int second = first + 1; second < folders; ++second) {
                // Names equal apart from case count as duplicates; each pair is compared once, and
                // the first one found is shown and focused.
                if (folder->text(0).toUpper() == tvCategories->topLevelItem(second)->text(0).toUpper()) {
                    TDialogs::MessageDlg(QStringLiteral("Duplicate category folder name:  \"") +
                                             folder->text(0) + QStringLiteral("\"."),
                                         TMsgDlgType::Information);
                    tvCategories->setCurrentItem(folder);
                    tvCategories->scrollToItem(folder);
                    tvCategories->setFocus();
                    return;
                }
            }
        }
        // TreeHasChildLevel decides whether there is any item under the folders; when it reports
        // none, the dialog stays open on the first folder.
        if (!TreeHasChildLevel(tvCategories)) {
            TDialogs::MessageDlg(QStringLiteral("Empty category folders."), TMsgDlgType::Information);
            tvCategories->setCurrentItem(tvCategories->topLevelItem(0));
            return;
        }
    }
    // Marks the reports as out of date before the dialog closes with OK.
    Globals().SetDataProcessed(false);
    accept();
}

void TfrmCategories::CancelClick()
{
    // While a folder name is being edited, the dialog does not close.
    if (tvCategories->IsEditing()) {
        return;
    }
    reject();
}

void TfrmCategories::KeepSiblingSelection()
{
    // setSelected below emits itemSelectionChanged again; the flag stops that nested call from
    // running this method again.
    if (m_selecting) {
        return;
    }
    const QTreeWidgetItem* current = tvCategories->currentItem();
    if (current == nullptr) {
        return;
    }
    m_selecting = true;
    for (QTreeWidgetItem* node : tvCategories->selectedItems()) {
        // Folders share a null parent and items share their folder, so only the current node's
        // siblings stay selected: with an item of folder A current, a selected folder B is
        // deselected.
        if (node->parent() != current->parent()) {
            node->setSelected(false);
        }
    }
    m_selecting = false;
}

bool TfrmCategories::eventFilter(QObject* watched, QEvent* event)
{
    // Keys are taken only while no name editor is open, so Escape, Delete and F2 still reach the
    // line edit during a rename.
    if (watched == tvCategories && event->type() == QEvent::KeyPress && !tvCategories->IsEditing()) {
        switch (static_cast<QKeyEvent*>(event)->key()) {
        case Qt::Key_Escape:
            CancelClick();
            // Consuming Escape stops QDialog's own Escape handling, so closing goes through
            // CancelClick.
            return true;
        case Qt::Key_Delete:
            RemoveSelectedNodes();
            return true;
        case Qt::Key_F2:
            RenameFolder();
            return true;
        default:
            break;
        }
    }
    return QDialog::eventFilter(watched, event);
}
