// SPDX-License-Identifier: MIT
#include "pilesorts/fDefaultDirectory.h"

#include "core/uRegistry.h"
#include "core/ui/uLoadSteps.h"
#include "platform/uDialogs.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileSystemModel>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QStatusBar>
#include <QStorageInfo>
#include <QTreeView>
#include <QVBoxLayout>

// Lets the user pick a folder from a tree of the file system and keeps it in the registry as a
// string value. Execute builds the dialog and calls LoadDirectory, which places the stored folder
// in the tree; when the key cannot be opened, it uses the start folder derived from the study
// file. On mrOk, Execute writes the folder back through StoreDirectory. m_currentFolder is the
// state these steps share: selecting a tree node, activating a root in the combo box and calling
// SetCurrentFolder each set it in native separators and echo it in the status bar.
const QString& TfrmDefaultDirectory::KeyPath()
{
    static const QString key = QStringLiteral("\\SOFTWARE\\KORVANTA\\OLM_PILESORTS");
    return key;
}

const QString& TfrmDefaultDirectory::ValueName()
{
    static const QString name = QStringLiteral("DefaultDirectory");
    return name;
}

TfrmDefaultDirectory::TfrmDefaultDirectory(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Select Default Directory"));
    resize(274, 289);

    m_folders = new QFileSystemModel(this);
    // Only folders are listed; NoDotAndDotDot keeps "." and ".." from appearing as children of
    // every folder.
    m_folders->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot);
    m_folders->setRootPath(QDir::rootPath());

    dlbDefaultDirectory = new QTreeView(this);
    dlbDefaultDirectory->setModel(m_folders);
    dlbDefaultDirectory->setFrameShape(QFrame::Box);
    dlbDefaultDirectory->setHeaderHidden(true);
    // Every column after the first is hidden, so the tree shows folder names only.
    for (int column = 1; column < m_folders->columnCount(); ++column) {
        dlbDefaultDirectory->hideColumn(column);
    }

    // The places to start from: the home folder and every mounted volume.
    dcbDrive = new QComboBox(this);
    QStringList roots{QDir::homePath()};
    for (const QStorageInfo& volume : QStorageInfo::mountedVolumes()) {
        // A volume that is invalid or not ready is skipped. A root already in the list is added
        // only once, whether it is the home path or a root shared by two volumes.
        if (volume.isValid() && volume.isReady() && !roots.contains(volume.rootPath())) {
            roots << volume.rootPath();
        }
    }
    dcbDrive->addItems(roots);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    StatusBar = new QStatusBar(this);
    StatusBar->setSizeGripEnabled(false);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 0);
    layout->addWidget(dlbDefaultDirectory, 1);
    layout->addWidget(dcbDrive);
    layout->addWidget(buttons);
    layout->addWidget(StatusBar);

    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(dlbDefaultDirectory->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& current) {
                // An invalid index leaves the last folder and status text in place.
                if (current.isValid()) {
                    m_currentFolder = QDir::toNativeSeparators(m_folders->filePath(current));
                    StatusBar->showMessage(m_currentFolder);
                }
            });
    connect(dcbDrive, &QComboBox::textActivated, this,
            [this](const QString& root) { SetCurrentFolder(root); });
}

int TfrmDefaultDirectory::Execute(QWidget* parent, const QString& studyFile)
{
    TfrmDefaultDirectory dialog(parent);
    dialog.LoadDirectory(studyFile);
    const int result = TDialogs::ExecModal(dialog);
    if (result == mrOk) {
        dialog.StoreDirectory();
    }
    return result;
}

void TfrmDefaultDirectory::LoadDirectory(const QString& studyFile)
{
    QString folder;
    TRegistry registry;
    // OpenKey with false does not create the key. A missing key falls back to the study's start
    // folder, while an existing key without the value gives an empty folder and leaves the tree
    // untouched.
    if (registry.OpenKey(KeyPath(), false)) {
        folder = registry.ReadString(ValueName()).value_or(QString());
    } else {
        folder = DialogStartFolder(studyFile);
    }
    if (!folder.isEmpty()) {
        SetCurrentFolder(folder);
    }
}

void TfrmDefaultDirectory::SetCurrentFolder(const QString& folder)
{
    // The folder is normalised for the model first: for example, "/data/old/../maps/" becomes
    // "/data/maps", and it is then kept in native separators.
    QString clean = QDir::cleanPath(QDir::fromNativeSeparators(folder));
    const QModelIndex index = m_folders->index(clean);
    // The folder is kept and shown even when the model has no node for it, so StoreDirectory
    // writes exactly what was set here.
    m_currentFolder = QDir::toNativeSeparators(clean);
    StatusBar->showMessage(m_currentFolder);
    if (index.isValid()) {
        dlbDefaultDirectory->setCurrentIndex(index);
        dlbDefaultDirectory->scrollTo(index);
        dlbDefaultDirectory->expand(index);
    }
}

QString TfrmDefaultDirectory::StatusText() const
{
    return StatusBar->currentMessage();
}

bool TfrmDefaultDirectory::StoreDirectory() const
{
    TRegistry registry;
    // Passing true lets OpenKey create the key when it is missing.
    if (!registry.OpenKey(KeyPath(), true)) {
        return false;
    }
    return registry.WriteString(ValueName(), m_currentFolder);
}
