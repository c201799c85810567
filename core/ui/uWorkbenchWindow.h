// SPDX-License-Identifier: MIT
// What the main windows of both programs share: start-up, status text, caption, commands, log and help.
#pragma once

#include "core/uWorkbenchHost.h"
#include "core/ui/uCommand.h"

#include <QMainWindow>

#include <array>
#include <functional>
#include <memory>

class QLabel;
class QMenu;
class TfrmLog;
class TNotepad;

/// \brief The base of both programs' main windows. It sets the program title and folders, keeps the frame
/// inside the work area, owns the Notepad settings guard and the log window, shows the status text and the
/// caption, and holds the commands (`TCommand`). The program's window builds its menus and tool bar, then
/// calls StartStatusAndLog, then creates its manager; at the first show it shows the manager's display
/// (`FirstShow`).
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
    /// The action of a command; never null. A command this program has not created is a programming error
    /// that stops the program here.
    QAction* Action(TCommand command) const;

    /// Gives every open cell editor of the window's grids its text, as Enter would: the commands (but the
    /// Edit menu's, which work on the editor's own text) and closing the window call it before they act, so
    /// that no route out of an open editor loses what was typed.
    void CommitCellEditors();

    /// Opens a data file as File/Open does after its dialog (the program's start on a study).
    virtual void OpenSource(const QString& fileName) = 0;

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
    /// The actions of the commands created so far, null for the others, in `TCommand` order.
    const std::array<QAction*, CommandCount>& Actions() const { return m_actions; }

    /// The action of a command (object name `CommandName`) with its caption, shortcut and "Short|Long"
    /// hint, added to menu when given.
    QAction* AddCommand(QMenu* menu, TCommand command, const QString& caption,
                        const QKeySequence& shortcut = {}, const QString& hint = {});
    /// The Help menu both programs have (Korvanta Help on F1, Methods Guide, About), returned; the programs
    /// connect its commands themselves, since they run them differently.
    QMenu* AddHelpMenu();
    /// File/Exit, which closes the window.
    void AddExitCommand(QMenu* file);
    /// The File menu's Source Text and Log (after a separator), alike in both programs.
    void AddSourceTextAndLogCommands(QMenu* file);
    /// The File menu's end in both programs: Print and Exit, each after a separator.
    void AddPrintAndExitCommands(QMenu* file);
    /// The folder Save All Matrices writes into, with its closing separator, chosen from the matrix folder
    /// once one was chosen, else from the folder of the study shown (studyFile; DialogStartFolder); empty
    /// when the user cancels.
    static QString ChooseMatricesFolder(const QString& studyFile);
    /// Undo and Redo enabled as their stacks allow.
    void ShowUndoRedo(bool canUndo, bool canRedo);
    /// The standard edit actions of an edit control.
    enum class TEditAction
    {
        Cut,
        Copy,
        Paste
    };
    /// Runs a standard edit action on the focused edit control, whichever window or tab it is in; nothing
    /// when no control has the focus or the control has no such action.
    static void OnFocusedEditor(TEditAction action);
    /// The text commands of a line editor, as the Edit menu names them.
    enum class TLineEditCommand
    {
        Undo,
        Redo,
        Cut,
        Copy,
        Paste,
        SelectAll
    };
    /// An Edit menu command given while a line editor of this window (a grid's cell editor, an input field)
    /// has the focus acts on the editor's text, as the editor's own keys do: true when one took it, false
    /// (nothing done) otherwise.
    bool ToFocusedLineEditor(TLineEditCommand command) const;
    /// A tool button's Cut, Copy or Paste: the command runs the standard edit action on the focused control
    /// (a change it makes to the Text Data is recorded for undo as any other). It has the action's name as
    /// caption, its picture and its hint ("Copy|Copies the selection and puts it on the Clipboard", ...).
    QAction* AddFocusedEditCommand(TCommand command, TEditAction action);

    /// Calls `FirstShow` at the first show.
    void showEvent(QShowEvent* event) override;
    /// What was typed into an open cell editor is given to its cell before the window goes.
    void closeEvent(QCloseEvent* event) override;
    /// What the window does when it shows for the first time (its manager shows the display).
    virtual void FirstShow() = 0;

private:
    std::unique_ptr<TNotepad> m_notepad;
    TfrmLog* m_log = nullptr;
    QLabel* m_statusLabel = nullptr;
    std::array<QAction*, CommandCount> m_actions{};
    bool m_firstShow = true;
};

/// The pause before a hint shows and how long it stays, application-wide, in both programs.
constexpr int HintPauseMs = 250;
constexpr int HintHidePauseMs = 60000;

/// Sets a command's hint written as "Short|Long": the short part as tool tip, the long one in the status bar.
void SetHint(QAction* action, const QString& hint);
