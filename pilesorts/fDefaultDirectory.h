// SPDX-License-Identifier: MIT
// The dialog that chooses the folder in which the Open, Import and Trovel export dialogs start.
#pragma once

#include <QDialog>

class QComboBox;
class QFileSystemModel;
class QStatusBar;
class QTreeView;

/// \brief Shows the stored default folder (or, when none was ever stored, the folder the file dialogs start
/// in: that of the study shown, else the user's home) in a folder tree; OK stores the tree's current folder
/// as "DefaultDirectory". The main window reads it at its next show.
class TfrmDefaultDirectory : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmDefaultDirectory(QWidget* parent = nullptr);

    /// Creates the dialog, shows it modally (through the dialog service) and stores the folder on OK.
    static int Execute(QWidget* parent, const QString& studyFile);

    /// Puts the stored folder into the folder tree (without one, the start folder of the study studyFile).
    void LoadDirectory(const QString& studyFile);
    /// Writes the current folder under the key, creating it when missing; false when that fails.
    bool StoreDirectory() const;

    QString CurrentFolder() const { return m_currentFolder; }
    void SetCurrentFolder(const QString& folder);
    QString StatusText() const;

    static const QString& KeyPath();
    static const QString& ValueName();

private:
    QTreeView* dlbDefaultDirectory = nullptr;
    QComboBox* dcbDrive = nullptr;
    QStatusBar* StatusBar = nullptr;
    QFileSystemModel* m_folders = nullptr;
    QString m_currentFolder;
};
