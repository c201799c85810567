// SPDX-License-Identifier: MIT
// What the main windows of both programs share: start-up, status text, caption, commands, log and help.
#pragma once

#include "core/uWorkbenchHost.h"

#include <QHash>
#include <QMainWindow>

#include <memory>

class QLabel;
class QMenu;
class TfrmLog;
class TNotepad;

/// \brief The base of both programs' main windows. It sets the program title and folders, keeps the frame
/// inside the work area, owns the Notepad settings guard and the log window, shows the status text and the
/// caption, and holds the commands by object name. The program's window builds its menus and tool bar, then
/// calls StartStatusAndLog, then creates its manager.
class TWorkbenchWindow : public QMainWindow, public virtual IWorkbenchHost
{
    Q_OBJECT
public:
    ~TWorkbenchWindow() override;

    /// Status bar text: one blank and Text, or nothing; repainted at once.
    void SetStatusText(const QString& text) override;
    QString StatusText() const;
    /// Caption: FileName + " - " + the program title, or the title alone.
    void SetFileCaption(const QString& fileName) override;
    void SetApplicationTitle(const QString& title);

    TfrmLog* Log() const { return m_log; }
    /// The command of an object name ("FileOpen1", "EditUndo1", ...), or null.
    QAction* Action(const QString& name) const { return m_actions.value(name); }

    /// The commands both programs have alike: the log window and the two help files.
    void FileLog1Execute();
    void HelpKorvanta1Execute();
    void HelpMethods1Execute();

protected:
    /// Names the window, sets the program title, the caption and the program and matrix folders, keeps the
    /// frame inside the screen's work area and sets the hint pauses.
    TWorkbenchWindow(const QString& objectName, const QString& title, QWidget* parent);

    /// The status text panel, then the Notepad settings guard and the log window, in that order.
    void StartStatusAndLog();
    /// Notepad's settings go back first: the window calls this before it frees its manager; the log goes
    /// last, with the window.
    void ReleaseNotepad();
    QLabel* StatusLabel() const { return m_statusLabel; }
    const QHash<QString, QAction*>& Actions() const { return m_actions; }

    /// A command named name with its caption, shortcut and "Short|Long" hint, added to menu when given.
    QAction* AddCommand(QMenu* menu, const QString& name, const QString& caption,
                        const QKeySequence& shortcut = {}, const QString& hint = {});

private:
    std::unique_ptr<TNotepad> m_notepad;
    TfrmLog* m_log = nullptr;
    QLabel* m_statusLabel = nullptr;
    QHash<QString, QAction*> m_actions;
};

/// The pause before a hint shows and how long it stays, application-wide, in both programs.
constexpr int HintPauseMs = 250;
constexpr int HintHidePauseMs = 60000;

/// Sets a command's hint written as "Short|Long": the short part as tool tip, the long one in the status bar.
void SetHint(QAction* action, const QString& hint);
