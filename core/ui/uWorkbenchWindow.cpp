// SPDX-License-Identifier: MIT
#include "core/ui/uWorkbenchWindow.h"

#include "core/uGlobalVars.h"
#include "core/uNotepad.h"
#include "core/ui/fLog.h"
#include "core/ui/uLoadSteps.h"
#include "core/ui/uMainIcons.h"
#include "core/ui/uWorkAreaPlacement.h"
#include "platform/uDialogs.h"
#include "platform/uEvents.h"
#include "platform/uHintPauses.h"
#include "platform/uStringAlignGrid.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QLoggingCategory>
#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>
#include <QtGlobal>

namespace {

/// The commands that work on the text of an open cell editor while it has the focus (the Edit menu and the
/// tool bar's Cut, Copy and Paste): they leave the editor open.
bool ActsOnEditorText(TCommand command)
{
    // AddCommand skips the cell commit for these commands. A tool bar Copy therefore copies the
    // open editor's selection instead of first closing the editor.
    switch (command) {
    case TCommand::EditUndo1:
    case TCommand::EditRedo1:
    case TCommand::EditCut1:
    case TCommand::EditCopy1:
    case TCommand::EditPaste1:
    case TCommand::EditSelectAll1:
    case TCommand::EditCut2:
    case TCommand::EditCopy2:
    case TCommand::EditPaste2:
        return true;
    default:
        return false;
    }
}

// Every status text as it is shown, for timing the program from outside (bench/window_road.sh): off unless
// QT_LOGGING_RULES="olm.status.info=true".
Q_LOGGING_CATEGORY(StatusTrace, "olm.status", QtWarningMsg)

} // namespace

void SetHint(QAction* action, const QString& hint)
{
    // The hint is split at the first bar, and any later bar stays in the long part. "Copy|Copies
    // the selection..." gives the tool tip "Copy"; a hint with no bar gives both tips the whole
    // text.
    const int bar = hint.indexOf(u'|');
    const QString shortHint = bar < 0 ? hint : hint.left(bar);
    const QString longHint = bar < 0 ? hint : hint.mid(bar + 1);
    action->setToolTip(shortHint);
    action->setStatusTip(longHint);
}

TWorkbenchWindow::TWorkbenchWindow(const QString& objectName, const QString& title, QWidget* parent)
    : QMainWindow(parent)
{
    setObjectName(objectName);
    // AppTitle is set first because SetFileCaption reads it: the empty name here gives the bare
    // title as caption.
    Globals().AppTitle = title;
    SetApplicationTitle(Globals().AppTitle);
    SetFileCaption(QString());
    Globals().AppDir = AddBackslash(QCoreApplication::applicationDirPath());
    Globals().MatricesDir = Globals().AppDir;

    // The placement's QObject parent is this window, which owns and deletes it, so no pointer is
    // kept.
    new TWorkAreaPlacement(this);
    SetHintPauses(HintPauseMs, HintHidePauseMs);
}

TWorkbenchWindow::~TWorkbenchWindow()
{
    // The Notepad guard goes before the log. The global frmLog is cleared only while it still
    // points at this window's log.
    m_notepad.reset();
    if (frmLog == m_log) {
        frmLog = nullptr;
    }
    delete m_log;
    m_log = nullptr;
}

void TWorkbenchWindow::StartStatusAndLog()
{
    // SetStatusText and StatusText use the label without a null check, so this must run before
    // them. Stretch 1 gives it the bar's free width.
    m_statusLabel = new QLabel(this);
    m_statusLabel->setObjectName(QStringLiteral("StatusText"));
    statusBar()->addWidget(m_statusLabel, 1);

    m_notepad = std::make_unique<TNotepad>();
    m_log = new TfrmLog(this);
    frmLog = m_log;
    m_log->StartLog(UserDataDir() + QStringLiteral("OLM_LogFile.txt"), Globals().AppTitle);
}

void TWorkbenchWindow::ReleaseNotepad()
{
    m_notepad.reset();
}

void TWorkbenchWindow::SetStatusText(const QString& text)
{
    // An empty text is traced as "(none)", so clearing the status still shows as a line in the
    // trace.
    qCInfo(StatusTrace).noquote() << (text.isEmpty() ? QStringLiteral("(none)") : text);
    m_statusLabel->setText(text.isEmpty() ? QString() : u' ' + text);
    // repaint draws at once rather than at the next paint event.
    m_statusLabel->repaint();
    ProcessMessages();
}

QString TWorkbenchWindow::StatusText() const
{
    // This includes the leading blank: after SetStatusText("Ready") it returns " Ready".
    return m_statusLabel->text();
}

void TWorkbenchWindow::SetFileCaption(const QString& fileName)
{
    setWindowTitle(fileName.isEmpty() ? Globals().AppTitle
                                      : fileName + QStringLiteral(" - ") + Globals().AppTitle);
}

void TWorkbenchWindow::SetApplicationTitle(const QString& title)
{
    // Not the toolkit's display name: on X11 it would be appended to every dialog's caption.
    TDialogs::SetApplicationTitle(title);
}

QAction* TWorkbenchWindow::Action(TCommand command) const
{
    // m_actions is zero-initialized and indexed by the command's value, so a command never added
    // reads null and qFatal ends the program.
    QAction* action = m_actions[static_cast<std::size_t>(command)];
    if (!action) {
        qFatal("%s has no command %s", qPrintable(objectName()), qPrintable(CommandName(command)));
    }
    return action;
}

QAction* TWorkbenchWindow::AddCommand(QMenu* menu, TCommand command, const QString& caption,
                                      const QKeySequence& shortcut, const QString& hint)
{
    // The window is the action's parent and owns it.
    auto* action = new QAction(caption, this);
    action->setObjectName(CommandName(command));
    if (!shortcut.isEmpty()) {
        action->setShortcut(shortcut);
    }
    if (!hint.isEmpty()) {
        SetHint(action, hint);
    }
    // A null menu leaves the action for a tool bar only, as AddFocusedEditCommand does.
    if (menu) {
        menu->addAction(action);
    }
    if (!ActsOnEditorText(command)) {
        // Connected before the program's own handler, so it runs first: the command finds the typed value
        // in its cell (and in the data once the cell is taken over), whatever the command is.
        connect(action, &QAction::triggered, this, &TWorkbenchWindow::CommitCellEditors);
    }
    m_actions[static_cast<std::size_t>(command)] = action;
    return action;
}

void TWorkbenchWindow::OnFocusedEditor(TEditAction action)
{
    // The slot names follow TEditAction's order: Cut, Copy, Paste.
    static constexpr const char* Slots[] = {"cut", "copy", "paste"};
    if (QWidget* focused = QApplication::focusWidget()) {
        // The widget may sit in any window. If it has no slot of that name, invokeMethod returns
        // false and nothing happens.
        QMetaObject::invokeMethod(focused, Slots[static_cast<int>(action)]);
    }
}

bool TWorkbenchWindow::ToFocusedLineEditor(TLineEditCommand command) const
{
    auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    // qobject_cast gives null for any focused widget that is no QLineEdit, as well as for no focus
    // at all. Editors in other windows are refused as well.
    if (!editor || editor->window() != this) {
        return false;
    }
    switch (command) {
    case TLineEditCommand::Undo:
        editor->undo();
        break;
    case TLineEditCommand::Redo:
        editor->redo();
        break;
    case TLineEditCommand::Cut:
        editor->cut();
        break;
    case TLineEditCommand::Copy:
        editor->copy();
        break;
    case TLineEditCommand::Paste:
        editor->paste();
        break;
    case TLineEditCommand::SelectAll:
        editor->selectAll();
        break;
    }
    // The result is true once an editor took the command, even when it had nothing to undo or
    // paste.
    return true;
}

QAction* TWorkbenchWindow::AddFocusedEditCommand(TCommand command, TEditAction action)
{
    struct TLook
    {
        const char* caption;
        const char* hint;
        TCommandIcon icon;
    };
    // Indexed by TEditAction, so the entries keep its order.
    static constexpr TLook Looks[] = {
        {"Cut", "Cut|Cuts the selection and puts it on the Clipboard", TCommandIcon::Cut},
        {"Copy", "Copy|Copies the selection and puts it on the Clipboard", TCommandIcon::Copy},
        {"Paste", "Paste|Inserts Clipboard contents", TCommandIcon::Paste},
    };
    const TLook& look = Looks[static_cast<int>(action)];
    // No menu and no shortcut. The commit connection follows ActsOnEditorText, so EditCut2,
    // EditCopy2 and EditPaste2 leave the editor open.
    QAction* added =
        AddCommand(nullptr, command, QString::fromLatin1(look.caption), {}, QString::fromLatin1(look.hint));
    added->setIcon(CommandIcon(look.icon));
    // action is captured by value, and OnFocusedEditor is static, so no this is needed.
    connect(added, &QAction::triggered, this, [action]() { OnFocusedEditor(action); });
    return added;
}

QMenu* TWorkbenchWindow::AddHelpMenu()
{
    QMenu* help = menuBar()->addMenu(QStringLiteral("&Help"));
    AddCommand(help, TCommand::HelpKorvanta1, QStringLiteral("Korvanta Help"), QKeySequence(Qt::Key_F1))
        ->setIcon(CommandIcon(TCommandIcon::Help));
    AddCommand(help, TCommand::HelpMethods1, QStringLiteral("Methods Guide"));
    AddCommand(help, TCommand::HelpAbout1, QStringLiteral("&About"))
        ->setIcon(CommandIcon(TCommandIcon::About));
    return help;
}

void TWorkbenchWindow::AddExitCommand(QMenu* file)
{
    AddCommand(file, TCommand::FileExit1, QStringLiteral("E&xit"), {},
               QStringLiteral("Exit|Exit application"))
        ->setIcon(CommandIcon(TCommandIcon::Exit));
    // This is connected after AddCommand's commit, so cells are committed before close; closeEvent
    // commits again.
    connect(Action(TCommand::FileExit1), &QAction::triggered, this, &QWidget::close);
}

void TWorkbenchWindow::AddSourceTextAndLogCommands(QMenu* file)
{
    file->addSeparator();
    AddCommand(file, TCommand::FileSourceText1, QStringLiteral("Source Text"));
    AddCommand(file, TCommand::FileLog1, QStringLiteral("Log"))->setIcon(CommandIcon(TCommandIcon::Log));
}

void TWorkbenchWindow::AddPrintAndExitCommands(QMenu* file)
{
    file->addSeparator();
    AddCommand(file, TCommand::FilePrint1, QStringLiteral("Print..."), {}, QStringLiteral("Print"))
        ->setIcon(CommandIcon(TCommandIcon::Print));
    file->addSeparator();
    AddExitCommand(file);
}

QString TWorkbenchWindow::ChooseMatricesFolder(const QString& studyFile)
{
    // The matrices folder starts as the program's own folder: the picker starts there only once the user
    // chose it.
    const QString start = DialogStartFolder(studyFile, Globals().MatricesDir);
    const QString folder =
        TDialogs::SelectFolder(QStringLiteral("Select the folder for matrices data files"), start);
    // A cancelled picker gives an empty string, with no separator added.
    return folder.isEmpty() ? QString() : AddBackslash(folder);
}

void TWorkbenchWindow::ShowUndoRedo(bool canUndo, bool canRedo)
{
    Action(TCommand::EditUndo1)->setEnabled(canUndo);
    Action(TCommand::EditRedo1)->setEnabled(canRedo);
}

void TWorkbenchWindow::CommitCellEditors()
{
    // findChildren searches recursively, so grids nested in tabs or panels are committed too.
    for (TStringAlignGrid* grid : findChildren<TStringAlignGrid*>()) {
        grid->CommitEdit();
    }
}

void TWorkbenchWindow::closeEvent(QCloseEvent* event)
{
    // The commit runs before the base handler, so a typed value reaches its cell even when the
    // close goes ahead.
    CommitCellEditors();
    QMainWindow::closeEvent(event);
}

void TWorkbenchWindow::showEvent(QShowEvent* event)
{
    // m_firstShow makes FirstShow run only on the first show; later shows, such as a restore, skip
    // it.
    QMainWindow::showEvent(event);
    if (m_firstShow) {
        m_firstShow = false;
        FirstShow();
    }
}

void TWorkbenchWindow::FileLog1Execute()
{
    // m_log is null until StartStatusAndLog has run.
    m_log->ShowLog();
}

void TWorkbenchWindow::HelpKorvanta1Execute()
{
    // AppDir ends with its separator (AddBackslash in the constructor), so the file name is
    // appended directly.
    LaunchDefaultViewer(Globals().AppDir + QStringLiteral("OLMHelp.hlp"));
}

void TWorkbenchWindow::HelpMethods1Execute()
{
    LaunchDefaultViewer(Globals().AppDir + QStringLiteral("OLMMeth.doc"));
}
