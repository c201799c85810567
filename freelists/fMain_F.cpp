// SPDX-License-Identifier: MIT
#include "freelists/fMain_F.h"

#include "core/uGlobalVars.h"
#include "core/uLogSink.h"
#include "core/ui/fLog.h"
#include "core/ui/fLogo.h"
#include "core/ui/uLoadSteps.h"
#include "core/ui/uMainIcons.h"
#include "freelists/fCategories.h"
#include "freelists/fGroups.h"
#include "platform/uDialogs.h"
#include "platform/uEvents.h"

#include <QApplication>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QMenuBar>
#include <QProgressBar>
#include <QScreen>
#include <QStatusBar>
#include <QToolBar>

namespace {

// Passed to TWorkbenchWindow in the constructor as the window's title.
const QString Title = QStringLiteral("Visual Korvanta 1.0 - Freelists");
// Used by File/Open and File/Add Freelists; ImportFilter is used only by File/Import and offers
// the .fl type first.
const QString SourceFilter = QStringLiteral("Text Files (*.txt)|*.TXT|All Files (*.*)|*.*");
const QString ImportFilter =
    QStringLiteral("Korvanta Freelists (DOS) Files (*.fl)|*.FL|Text Files (*.txt)|*.TXT|All Files (*.*)|*.*");
// Shown by the two analysis tool buttons when no source is loaded.
const QString EmptySource =
    QStringLiteral("Empty source.\r\nUse File/Open or File/Import menu items to load data.");

} // namespace

// Order matters here: the menu and tool bar must exist before the gauge and the manager, the
// manager before its display becomes the central widget, and both dialogs before SetDialogs hands
// them to the manager.
TfrmMain_F::TfrmMain_F(QWidget* parent) : TWorkbenchWindow(QStringLiteral("frmMain_F"), Title, parent)
{
    BuildMenu();
    BuildToolBar();
    StartStatusAndLog();
    // The gauge is a child of the status bar that is placed by absolute geometry in
    // ShowProgressGauge, not added to the bar's layout; it stays hidden until it is asked for.
    Gauge1 = new QProgressBar(statusBar());
    Gauge1->setObjectName(QStringLiteral("Gauge1"));
    Gauge1->setRange(0, 100);
    Gauge1->setTextVisible(true);
    Gauge1->setFormat(QStringLiteral("%p%"));
    Gauge1->hide();

    m_manager = new Freelists::TOLMManager(this, this);
    setCentralWidget(m_manager->Display());
    // The groups and categories dialogs live as long as the window and keep their state between calls.
    m_groups = new TfrmGroups(this);
    m_categories = new TfrmCategories(this);
    // The manager gets the two dialogs here; they are children of this window, which destroys
    // them.
    m_manager->SetDialogs(m_groups, m_categories);
    connect(m_manager, &Freelists::TOLMManager::StacksChanged, this, &TfrmMain_F::UpdateUndoRedo);
    // StacksChanged fires only when the stacks change, so the undo and redo state is set once here
    // for the start.
    UpdateUndoRedo();
    new TShortcutRouter(this, TShortcutRouter::EditCommandKeys());
    // The window starts with an empty status text and a hidden gauge.
    SetStatusText(QString());
    ShowProgressGauge(false);
}

TfrmMain_F::~TfrmMain_F()
{
    // The manager is deleted explicitly in the derived destructor, so it goes while the dialogs it
    // was given, which the QObject base destroys later, still exist. After it is cleared,
    // UpdateUndoRedo's null tests report neither undo nor redo.
    ReleaseNotepad();
    delete m_manager;
    m_manager = nullptr;
}

// Each call places the gauge again from the status bar's current size, resets it to 0 and clears
// the status label. For a bar 800 pixels wide and 24 high, the gauge sits at x 140, y 4 and is 640
// by 18; the max calls keep a very small bar from giving a negative size.
void TfrmMain_F::ShowProgressGauge(bool visible)
{
    QStatusBar* bar = statusBar();
    const QRect client = bar->contentsRect();
    Gauge1->setGeometry(140, 4, std::max(0, client.width() - 140 - 20), std::max(0, client.height() - 6));
    Gauge1->setValue(0);
    StatusLabel()->setText(QString());
    Gauge1->setTextVisible(visible);
    Gauge1->setVisible(visible);
    Gauge1->raise();
    // Lets pending events run, so the gauge appears before the long work that follows continues.
    ProcessMessages();
}

void TfrmMain_F::SetProgress(const QString& text, int percent)
{
    // The test uses the raw percent before clamping: with the gauge at 100, a call with 150 passes
    // the test and sets 100 again, while a repeated 40 changes neither the gauge nor the text.
    if (Gauge1->value() == percent) {
        return;
    }
    StatusLabel()->setText(text);
    Gauge1->setValue(std::clamp(percent, 0, 100));
    // repaint, not update, draws the gauge at once, because the work goes on in this thread.
    Gauge1->repaint();
    ProcessMessages();
}

void TfrmMain_F::Run(void (TfrmMain_F::*command)())
{
    // The command runs only when the scope reports Entered; otherwise the call does nothing. The
    // scope object lives until the command returns.
    const TCommandScope scope;
    if (scope.Entered()) {
        (this->*command)();
    }
}

// Builds the menus and their actions, then connects each action. AddCommand returns the action, so
// icons are set on the returned value.
void TfrmMain_F::BuildMenu()
{
    QMenuBar* bar = menuBar();
    QMenu* file = bar->addMenu(QStringLiteral("File"));
    AddCommand(file, TCommand::FileNew1, QStringLiteral("&New"), QKeySequence(Qt::CTRL | Qt::Key_N),
               QStringLiteral("New|Create a new file"))
        ->setIcon(CommandIcon(TCommandIcon::New));
    AddCommand(file, TCommand::FileOpen1, QStringLiteral("&Open"), QKeySequence(Qt::CTRL | Qt::Key_O),
               QStringLiteral("Open|Open a file"))
        ->setIcon(CommandIcon(TCommandIcon::Open));
    AddCommand(file, TCommand::FileSaveAs1, QStringLiteral("Save &As..."), QKeySequence(Qt::CTRL | Qt::Key_S),
               QStringLiteral("Save As|Save current tab data with different name"))
        ->setIcon(CommandIcon(TCommandIcon::SaveAs));
    AddCommand(file, TCommand::FileSaveAll1, QStringLiteral("Save All Matrices"));
    file->addSeparator();
    AddCommand(file, TCommand::FileAddFreelists1, QStringLiteral("Add Freelists"));
    AddCommand(file, TCommand::FileImport1, QStringLiteral("Import"), {}, QStringLiteral("Import"))
        ->setIcon(CommandIcon(TCommandIcon::Import));
    QMenu* exportMenu = file->addMenu(QStringLiteral("Export"));
    AddCommand(exportMenu, TCommand::FileMSExcel1, QStringLiteral("MS Excel"));
    AddCommand(file, TCommand::FileRunOLMPilesorts1, QStringLiteral("Run OLM-Pilesorts"));
    // The bind calls below look up FileSourceText1, FileLog1 and FilePrint1 through Action, so
    // these helpers, and AddHelpMenu for the help commands, must run first.
    AddSourceTextAndLogCommands(file);
    AddPrintAndExitCommands(file);

    QMenu* edit = bar->addMenu(QStringLiteral("Edit"));
    // Undo and redo hold empty tokens here: the commands are hidden from the menu and the tool bar, but
    // their keys work as in the pile-sort program (the window, not a menu, holds them).
    QAction* undo =
        AddCommand(nullptr, TCommand::EditUndo1, QStringLiteral("Undo Changes/Calculations"),
                   QKeySequence(Qt::CTRL | Qt::Key_Z), QStringLiteral("Undo last changes/calculations"));
    undo->setIcon(CommandIcon(TCommandIcon::Undo));
    QAction* redo = AddCommand(nullptr, TCommand::EditRedo1, QStringLiteral("Redo Changes/Calculations"),
                               QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z),
                               QStringLiteral("Redo last changes/calculations"));
    redo->setIcon(CommandIcon(TCommandIcon::Redo));
    // Added to the window itself, so their shortcuts work although neither action is in a menu or
    // on the tool bar.
    addAction(undo);
    addAction(redo);
    AddCommand(edit, TCommand::EditCut1, QStringLiteral("Cu&t"), QKeySequence(Qt::CTRL | Qt::Key_X),
               QStringLiteral("Cut|Cuts the selection and puts it on the Clipboard"))
        ->setIcon(CommandIcon(TCommandIcon::Cut));
    AddCommand(edit, TCommand::EditCopy1, QStringLiteral("&Copy"), QKeySequence(Qt::CTRL | Qt::Key_C),
               QStringLiteral("Copy|Copies the selection and puts it on the Clipboard"))
        ->setIcon(CommandIcon(TCommandIcon::Copy));
    AddCommand(edit, TCommand::EditPaste1, QStringLiteral("&Paste"), QKeySequence(Qt::CTRL | Qt::Key_V),
               QStringLiteral("Paste|Inserts Clipboard contents"))
        ->setIcon(CommandIcon(TCommandIcon::Paste));
    AddCommand(edit, TCommand::EditSelectAll1, QStringLiteral("Select All"),
               QKeySequence(Qt::CTRL | Qt::Key_A));

    QMenu* items = bar->addMenu(QStringLiteral("&Items"));
    AddCommand(items, TCommand::ItemsFrequency1, QStringLiteral("Frequency Analysis"),
               QKeySequence(Qt::Key_F9))
        ->setIcon(CommandIcon(TCommandIcon::ItemsMap));
    items->addSeparator();
    AddCommand(items, TCommand::ItemsSoundex1, QStringLiteral("Re-coding (Soundex)"));
    AddCommand(items, TCommand::ItemsCompareGroups1, QStringLiteral("Compare Groups"));
    AddCommand(items, TCommand::ItemsCategorizing1, QStringLiteral("Categorizing"));

    QMenu* respondents = bar->addMenu(QStringLiteral("&Respondents"));
    AddCommand(respondents, TCommand::RespondentsFrequency1, QStringLiteral("Frequency Analysis"))
        ->setIcon(CommandIcon(TCommandIcon::RespondentsMap));

    AddHelpMenu();

    // Connects a command's action so that its handler is always called through Run and its command
    // scope.
    const auto bind = [this](TCommand command, void (TfrmMain_F::*handler)()) {
        connect(Action(command), &QAction::triggered, this, [this, handler]() { Run(handler); });
    };
    bind(TCommand::FileNew1, &TfrmMain_F::FileNew1Execute);
    bind(TCommand::FileOpen1, &TfrmMain_F::FileOpen1Execute);
    bind(TCommand::FileSaveAs1, &TfrmMain_F::FileSaveAs1Execute);
    bind(TCommand::FileSaveAll1, &TfrmMain_F::FileSaveAll1Execute);
    bind(TCommand::FileAddFreelists1, &TfrmMain_F::FileAddFreelists1Execute);
    bind(TCommand::FileImport1, &TfrmMain_F::FileImport1Execute);
    bind(TCommand::FileMSExcel1, &TfrmMain_F::FileMSExcel1Execute);
    bind(TCommand::FileRunOLMPilesorts1, &TfrmMain_F::FileRunOLMPilesorts1Execute);
    bind(TCommand::FileSourceText1, &TfrmMain_F::FileSourceText1Execute);
    bind(TCommand::FileLog1, &TfrmMain_F::FileLog1Execute);
    bind(TCommand::FilePrint1, &TfrmMain_F::FilePrint1Execute);
    bind(TCommand::ItemsFrequency1, &TfrmMain_F::ItemsFrequency1Execute);
    bind(TCommand::RespondentsFrequency1, &TfrmMain_F::RespondentsFrequency1Execute);
    bind(TCommand::ItemsSoundex1, &TfrmMain_F::ItemsSoundex1Execute);
    bind(TCommand::ItemsCompareGroups1, &TfrmMain_F::ItemsCompareGroups1Execute);
    bind(TCommand::ItemsCategorizing1, &TfrmMain_F::ItemsCategorizing1Execute);
    bind(TCommand::HelpKorvanta1, &TfrmMain_F::HelpKorvanta1Execute);
    bind(TCommand::HelpMethods1, &TfrmMain_F::HelpMethods1Execute);
    bind(TCommand::HelpAbout1, &TfrmMain_F::HelpAbout1Execute);
    // While a line editor (a grid's cell editor) has the focus, the Edit menu works on its text.
    const auto editCommand = [this](QAction* action, TLineEditCommand inEditor, std::function<void()> edit) {
        connect(action, &QAction::triggered, this, [this, inEditor, edit]() {
            if (!ToFocusedLineEditor(inEditor)) {
                edit();
            }
        });
    };
    editCommand(Action(TCommand::EditCut1), TLineEditCommand::Cut,
                [this]() { m_manager->Display()->CutSelection(); });
    editCommand(Action(TCommand::EditCopy1), TLineEditCommand::Copy,
                [this]() { m_manager->Display()->CopySelection(); });
    editCommand(Action(TCommand::EditPaste1), TLineEditCommand::Paste,
                [this]() { m_manager->Display()->PasteIntoTab(); });
    editCommand(Action(TCommand::EditSelectAll1), TLineEditCommand::SelectAll,
                [this]() { m_manager->Display()->SelectAllInTab(); });
    // Ctrl+Z and Ctrl+Shift+Z in a cell editor undo and redo its text; elsewhere they reach the
    // manager's stacks.
    editCommand(undo, TLineEditCommand::Undo, [this]() { m_manager->Undo(); });
    editCommand(redo, TLineEditCommand::Redo, [this]() { m_manager->Redo(); });
}

// Uses Action lookups of commands made in BuildMenu, so the constructor calls it after BuildMenu.
void TfrmMain_F::BuildToolBar()
{
    m_toolBar = addToolBar(QStringLiteral("ToolBar1"));
    m_toolBar->setObjectName(QStringLiteral("ToolBar1"));
    m_toolBar->setMovable(false);
    m_toolBar->setIconSize(QSize(24, 24));
    for (const TCommand command : {TCommand::FileNew1, TCommand::FileOpen1, TCommand::FileSaveAs1,
                                   TCommand::FileImport1, TCommand::FilePrint1}) {
        m_toolBar->addAction(Action(command));
    }
    m_toolBar->addSeparator();
    // The standard edit actions of the focused control, as in the pile-sort program; the Edit menu's
    // commands work on the current tab.
    m_toolBar->addAction(AddFocusedEditCommand(TCommand::EditCut2, TEditAction::Cut));
    m_toolBar->addAction(AddFocusedEditCommand(TCommand::EditCopy2, TEditAction::Copy));
    m_toolBar->addAction(AddFocusedEditCommand(TCommand::EditPaste2, TEditAction::Paste));
    // Undo and redo stay off the bar: their tokens record nothing, so the buttons are hidden.
    m_toolBar->addSeparator();
    // The two analysis actions get no menu and exist only on the bar; their handlers check for an
    // empty source, which the Items and Respondents menu commands do not.
    QAction* itemsTool = AddCommand(nullptr, TCommand::ToolItems1, QStringLiteral("Items"), {},
                                    QStringLiteral("Run analysis, show Item statistics"));
    itemsTool->setIcon(CommandIcon(TCommandIcon::ItemsMap));
    m_toolBar->addAction(itemsTool);
    QAction* respondentsTool = AddCommand(nullptr, TCommand::ToolRespondents1, QStringLiteral("Respondents"),
                                          {}, QStringLiteral("Run analysis, show Respondent statistics"));
    respondentsTool->setIcon(CommandIcon(TCommandIcon::RespondentsMap));
    m_toolBar->addAction(respondentsTool);
    // The same log action as in the File menu, so the menu and the button share one state.
    m_toolBar->addAction(Action(TCommand::FileLog1));
    connect(itemsTool, &QAction::triggered, this, [this]() { Run(&TfrmMain_F::ToolItemsExecute); });
    connect(respondentsTool, &QAction::triggered, this,
            [this]() { Run(&TfrmMain_F::ToolRespondentsExecute); });
}

void TfrmMain_F::UpdateUndoRedo()
{
    // A null manager reports neither undo nor redo.
    ShowUndoRedo(m_manager && m_manager->CanUndo(), m_manager && m_manager->CanRedo());
}

void TfrmMain_F::FirstShow()
{
    m_manager->ShowDisplay();
}

void TfrmMain_F::FileNew1Execute()
{
    // A new study always starts from the manager's template file.
    m_manager->NewStudy(Freelists::TOLMManager::TemplateFileName());
}

void TfrmMain_F::FileOpen1Execute()
{
    TFileDialog dialog;
    dialog.Filter = SourceFilter;
    // The dialog starts from a folder derived from the current source file.
    dialog.InitialDir = DialogStartFolder(m_manager->SourceFile());
    if (TDialogs::OpenFile(dialog)) {
        OpenSource(dialog.FileName);
    }
}

// Also an IFreelistsHost override: the source file is set before LoadSource, so the loading reads
// the file just chosen.
void TfrmMain_F::OpenSource(const QString& fileName)
{
    m_manager->SetSourceFile(fileName);
    m_manager->LoadSource(false);
}

void TfrmMain_F::FileSaveAs1Execute()
{
    // No file dialog here; the manager does the whole Save As for the current tab.
    m_manager->SaveCurrentTab();
}

void TfrmMain_F::FileSaveAll1Execute()
{
    // With an empty source nothing is saved and no folder is asked for; an empty folder name means
    // the choice was cancelled.
    if (m_manager->IsSourceEmpty()) {
        return;
    }
    const QString folder = ChooseMatricesFolder(m_manager->SourceFile());
    if (!folder.isEmpty()) {
        m_manager->SaveAllMatrices(folder);
    }
}

// Unlike Open, the chosen file is passed to AddData and the source file stays as it was.
void TfrmMain_F::FileAddFreelists1Execute()
{
    TFileDialog dialog;
    dialog.Filter = SourceFilter;
    dialog.InitialDir = DialogStartFolder(m_manager->SourceFile());
    if (TDialogs::OpenFile(dialog)) {
        m_manager->AddData(dialog.FileName);
    }
}

void TfrmMain_F::FileImport1Execute()
{
    TFileDialog dialog;
    dialog.Filter = ImportFilter;
    dialog.InitialDir = DialogStartFolder(m_manager->SourceFile());
    if (TDialogs::OpenFile(dialog)) {
        // The imported file becomes the source file before it is read.
        m_manager->SetSourceFile(dialog.FileName);
        m_manager->ImportFLFile(dialog.FileName);
    }
}

void TfrmMain_F::FilePrint1Execute()
{
    m_manager->PrintCurrentTab();
}

void TfrmMain_F::FileMSExcel1Execute()
{
    m_manager->ExportToExcel();
}

void TfrmMain_F::FileRunOLMPilesorts1Execute()
{
    // AppDir is joined to the program name with no separator added; "skiplogo" is passed as the
    // program's argument.
    LaunchDefaultViewer(Globals().AppDir + QStringLiteral("OLM_Pilesorts"), QStringLiteral("skiplogo"));
}

void TfrmMain_F::FileSourceText1Execute()
{
    LaunchDefaultViewer(m_manager->SourceFile());
}

// The menu commands call the manager directly, with no empty-source check.
void TfrmMain_F::ItemsFrequency1Execute()
{
    m_manager->RunItemFrequencies();
}

void TfrmMain_F::RespondentsFrequency1Execute()
{
    m_manager->RunRespondentFrequencies();
}

void TfrmMain_F::ItemsSoundex1Execute()
{
    m_manager->RecodeSpellings();
}

void TfrmMain_F::ItemsCompareGroups1Execute()
{
    // The manager shows the groups dialog it was given by SetDialogs.
    m_manager->CompareGroups();
}

void TfrmMain_F::ItemsCategorizing1Execute()
{
    m_manager->Categorize();
}

void TfrmMain_F::ToolItemsExecute()
{
    // With nothing loaded, the user is told how to load data and no analysis runs.
    if (m_manager->IsSourceEmpty()) {
        TDialogs::MessageDlg(EmptySource, TMsgDlgType::Information);
        return;
    }
    m_manager->RunItemFrequencies();
}

void TfrmMain_F::ToolRespondentsExecute()
{
    if (m_manager->IsSourceEmpty()) {
        TDialogs::MessageDlg(EmptySource, TMsgDlgType::Information);
        return;
    }
    m_manager->RunRespondentFrequencies();
}

void TfrmMain_F::HelpAbout1Execute()
{
    // FreelistsSubtitle is read as Latin-1 text.
    ShowAboutBox(QString::fromLatin1(FreelistsSubtitle));
}
