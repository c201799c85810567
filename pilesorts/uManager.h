// SPDX-License-Identifier: MIT
// The pile-sort manager: the workbench's data, its display and its undo history.
#pragma once

#include "core/uMemento.h"

#include <QObject>
#include <QString>

class QWidget;
class TfrmDisplayWin;

/// \brief Owns the workbench's state behind the main window's commands: the source file, the undo and
/// redo stacks. Destroying it removes the temporary source file.
class TOLMManager : public QObject
{
    Q_OBJECT
public:
    explicit TOLMManager(QWidget* owner);
    ~TOLMManager() override;

    /// Shows the display window; called once, at the main window's first show.
    void ShowDisplay();
    /// The display window: created hidden with the manager, owned and parented by the main window.
    TfrmDisplayWin* Display() const { return m_display; }

    const QString& SourceFile() const { return m_sourceFile; }
    void SetSourceFile(const QString& fileName) { m_sourceFile = fileName; }

    bool CanUndo() const { return !m_undo.IsEmpty(); }
    bool CanRedo() const { return !m_redo.IsEmpty(); }

    /// "OLM_Source.txt" in the per-user data folder: the Text Data as last written for re-reading.
    static QString SourceTempFileName();

signals:
    /// The undo or redo stack changed (the Undo and Redo commands follow it).
    void StacksChanged();

private:
    QWidget* m_owner = nullptr;
    TfrmDisplayWin* m_display = nullptr;
    QString m_sourceFile;
    TCaretaker m_undo;
    TCaretaker m_redo;
};
