// SPDX-License-Identifier: MIT
#include "pilesorts/fMain.h"

#include "core/uConsensusData.h"

#include "core/uGlobalVars.h"
#include "core/uRegistry.h"
#include "core/ui/fLog.h"
#include "core/ui/fLogo.h"
#include "core/ui/uLoadSteps.h"
#include "core/ui/uMainIcons.h"
#include "interchange/uExpPSDN.h"
#include "pilesorts/fDefaultDirectory.h"
#include "pilesorts/fDisplayWin.h"
#include "pilesorts/uManager.h"
#include "platform/uDialogs.h"
#include "platform/uEvents.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QScreen>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QWindow>

namespace {

const QString Title = QStringLiteral("Visual Korvanta 1.0 - Pilesorts");
const QString SourceFilter =
    QStringLiteral("Text Files (*.txt)|*.TXT|DyNetML Files (*.xml)|*.xml|All Files (*.*)|*.*");
const QString ImportFilter =
    QStringLiteral("Korvanta Pilesorts (DOS) Files (*.ps)|*.PS|Text Files (*.txt)|*.TXT|All Files (*.*)|*.*");
const QString TrovelFilter = QStringLiteral("Trovel File (*.##h)|*.##h");

} // namespace

TfrmMain::TfrmMain(QWidget* parent) : TWorkbenchWindow(QStringLiteral("frmMain"), Title, parent)
{
    // BuildToolBar fetches actions that BuildMenu creates (New, Open, Save As, Cut, Undo, Redo)
    // through Action(), so the menu has to be built before the tool bar.
    BuildMenu();
    BuildToolBar();
    StartStatusAndLog();
    // The manager comes after the menu and tool bar. That works because the menu's handlers read
    // m_manager only when a command is triggered, not when it is connected.
    m_manager = new TOLMManager(this, this);
    setCentralWidget(m_manager->Display());
    // Each change to the manager's undo or redo stacks updates the two commands' enabled state.
    connect(m_manager, &TOLMManager::StacksChanged, this, &TfrmMain::UpdateUndoRedo);
    // Called once here so Undo and Redo match the manager's stacks before any StacksChanged signal
    // arrives; it also overrides the plain disabling done at the end of BuildMenu.
    UpdateUndoRedo();
    // The router is not kept in a member; it is given the window and the edit command keys.
    new TShortcutRouter(this, TShortcutRouter::EditCommandKeys());
    // Starts with an empty status text.
    SetStatusText(QString());
}

TfrmMain::~TfrmMain()
{
    // Notepad's settings go back first, then the manager's state, then the log with its end lines.
    ReleaseNotepad();
    delete m_manager;
    // Left null after the delete so that UpdateUndoRedo's pointer checks see no manager.
    m_manager = nullptr;
}

void TfrmMain::BuildMenu()
{
    // Each command is registered with AddCommand under its TCommand key and fetched again later
    // with Action(command). Hints have the form "short|long", as in "Save As|Save current tab data
    // with different name".
    QMenuBar* bar = menuBar();

    QMenu* file = bar->addMenu(QStringLiteral("File"));
    file->menuAction()->setStatusTip(QStringLiteral("File related commands"));
    // AddCommand returns the new QAction, so the icon is set on that same action by chaining.
    AddCommand(file, TCommand::FileNew1, QStringLiteral("&New"), QKeySequence(Qt::CTRL | Qt::Key_N))
        ->setIcon(CommandIcon(TCommandIcon::New));
    AddCommand(file, TCommand::FileOpen1, QStringLiteral("&Open"), QKeySequence(Qt::CTRL | Qt::Key_O))
        ->setIcon(CommandIcon(TCommandIcon::Open));
    // An empty key sequence gives the command no shortcut.
    AddCommand(file, TCommand::FileSaveAs1, QStringLiteral("Save &As..."), {},
               QStringLiteral("Save As|Save current tab data with different name"))
        ->setIcon(CommandIcon(TCommandIcon::SaveAs));
    AddCommand(file, TCommand::FileSaveAll1, QStringLiteral("Save All Matrices"));
    file->addSeparator();
    QMenu* add = file->addMenu(QStringLiteral("Add"));
    AddCommand(add, TCommand::FileAddAttributes1, QStringLiteral("Items, Respondents, and Pilesorts "));
    AddCommand(add, TCommand::FileAddItemRatings1, QStringLiteral("Item Ratings"));
    AddCommand(file, TCommand::FileImport1, QStringLiteral("Import"))
        ->setIcon(CommandIcon(TCommandIcon::Import));
    QMenu* exportMenu = file->addMenu(QStringLiteral("Export"));
    AddCommand(exportMenu, TCommand::FileMSExcel1, QStringLiteral("MS Excel"));
    AddCommand(exportMenu, TCommand::FileDyNetML1, QStringLiteral("&DyNetML"));
    QMenu* trovel = exportMenu->addMenu(QStringLiteral("Trovel Matrix Files"));
    AddCommand(trovel, TCommand::FileAggregateProximity1, QStringLiteral("Aggregate Proximity"));
    AddCommand(trovel, TCommand::FileRespondentAttributes1, QStringLiteral("Respondent Attributes"));
    AddCommand(trovel, TCommand::FileIndividualProximity1, QStringLiteral("Individual Proximity"));
    AddCommand(trovel, TCommand::FileItemAttributes1, QStringLiteral("Item Attributes"));
    AddCommand(file, TCommand::FileRunOLMFreelists1, QStringLiteral("Run OLM-Freelists"));
    // FileSourceText1 and FileLog1, which are bound further down, are not added directly in this
    // method.
    AddSourceTextAndLogCommands(file);
    AddCommand(file, TCommand::FileSetDefaultDirectory1, QStringLiteral("Set &Default Directory"));
    AddPrintAndExitCommands(file);

    QMenu* edit = bar->addMenu(QStringLiteral("Edit"));
    edit->menuAction()->setStatusTip(QStringLiteral("Edit commands"));
    // Undo is Ctrl+Z and Redo is Ctrl+Shift+Z; both are connected below through editCommand, so a
    // focused line editor takes them first.
    AddCommand(edit, TCommand::EditUndo1, QStringLiteral("Undo Changes/Calculations"),
               QKeySequence(Qt::CTRL | Qt::Key_Z), QStringLiteral("Undo last changes/calculations"))
        ->setIcon(CommandIcon(TCommandIcon::Undo));
    AddCommand(edit, TCommand::EditRedo1, QStringLiteral("Redo Changes/Calculations"),
               QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z),
               QStringLiteral("Redo last changes/calculations"))
        ->setIcon(CommandIcon(TCommandIcon::Redo));
    edit->addSeparator();
    AddCommand(edit, TCommand::EditCut1, QStringLiteral("Cu&t"), QKeySequence(Qt::CTRL | Qt::Key_X),
               QStringLiteral("Cut|Cuts the selection and puts it on the Clipboard"))
        ->setIcon(CommandIcon(TCommandIcon::Cut));
    AddCommand(edit, TCommand::EditCopy1, QStringLiteral("&Copy"), QKeySequence(Qt::CTRL | Qt::Key_C))
        ->setIcon(CommandIcon(TCommandIcon::Copy));
    AddCommand(edit, TCommand::EditPaste1, QStringLiteral("&Paste"), QKeySequence(Qt::CTRL | Qt::Key_V))
        ->setIcon(CommandIcon(TCommandIcon::Paste));
    edit->addSeparator();
    AddCommand(edit, TCommand::EditSelectAll1, QStringLiteral("Select All"),
               QKeySequence(Qt::CTRL | Qt::Key_A));

    QMenu* items = bar->addMenu(QStringLiteral("&Items"));
    // F9 runs the items scaling from the menu; this path goes straight to the manager without the
    // empty-source message of the tool bar button.
    AddCommand(items, TCommand::ItemsMDS1, QStringLiteral("Multi-dimensional Scaling"),
               QKeySequence(Qt::Key_F9))
        ->setIcon(CommandIcon(TCommandIcon::ItemsMap));
    AddCommand(items, TCommand::ItemsClusterAnalysis1, QStringLiteral("Cluster Analysis"));
    items->addSeparator();
    AddCommand(items, TCommand::ItemsShowClusters1, QStringLiteral("Show Clusters"));
    QMenu* itemsView = items->addMenu(QStringLiteral("View"));
    AddCommand(itemsView, TCommand::ItemsAggregateProximity1, QStringLiteral("Aggregate Proximity Matrix"));
    AddCommand(itemsView, TCommand::ItemsIndividualProximity1, QStringLiteral("Individual Proximity Matrix"));
    AddCommand(itemsView, TCommand::ItemsAttribute1, QStringLiteral("Attribute Matrix"));
    AddCommand(itemsView, TCommand::ItemsCoordinates1, QStringLiteral("Coordinates Matrix"));
    itemsView->addSeparator();
    AddCommand(itemsView, TCommand::ItemsClusteringUltrametric1,
               QStringLiteral("Clustering Ultrametric Matrix"));

    QMenu* respondents = bar->addMenu(QStringLiteral("&Respondents"));
    AddCommand(respondents, TCommand::RespondentsMDS1, QStringLiteral("Multi-dimensional Scaling"))
        ->setIcon(CommandIcon(TCommandIcon::RespondentsMap));
    AddCommand(respondents, TCommand::RespondentsClusterAnalysis1, QStringLiteral("Cluster Analysis"));
    AddCommand(respondents, TCommand::RespondentsConsensus1, QStringLiteral("Consensus"));
    respondents->addSeparator();
    AddCommand(respondents, TCommand::RespondentsShowClusters1, QStringLiteral("Show Clusters"));
    QMenu* respondentsView = respondents->addMenu(QStringLiteral("View"));
    AddCommand(respondentsView, TCommand::RespondentsAgreement1, QStringLiteral("Agreement Matrix"));
    AddCommand(respondentsView, TCommand::RespondentsAttribute1, QStringLiteral("Attribute Matrix"));
    AddCommand(respondentsView, TCommand::RespondentsCoordinates1, QStringLiteral("Coordinates Matrix"));
    respondentsView->addSeparator();
    AddCommand(respondentsView, TCommand::RespondentsClusteringUltrametric1,
               QStringLiteral("Clustering Ultrametric Matrix"));

    // The Help commands bound below (HelpKorvanta1, HelpMethods1, HelpAbout1) are expected to come
    // from this helper's menu.
    AddHelpMenu()->menuAction()->setStatusTip(QStringLiteral("Help topics"));

    // Commands that work now; the others stay disabled until the workbench behind them exists.
    const auto bind = [this](TCommand command, void (TfrmMain::*handler)()) {
        // The handlers take no arguments, so the checked flag carried by QAction::triggered is
        // dropped.
        connect(Action(command), &QAction::triggered, this, handler);
    };
    bind(TCommand::FileAddItemRatings1, &TfrmMain::FileAddItemRatings1Execute);
    bind(TCommand::FileRunOLMFreelists1, &TfrmMain::FileRunOLMFreelists1Execute);
    bind(TCommand::FileSourceText1, &TfrmMain::FileSourceText1Execute);
    bind(TCommand::FileLog1, &TfrmMain::FileLog1Execute);
    bind(TCommand::FileSetDefaultDirectory1, &TfrmMain::FileSetDefaultDirectory1Execute);
    bind(TCommand::HelpKorvanta1, &TfrmMain::HelpKorvanta1Execute);
    bind(TCommand::HelpMethods1, &TfrmMain::HelpMethods1Execute);
    bind(TCommand::HelpAbout1, &TfrmMain::HelpAbout1Execute);
    // Cut goes only to the focused control's editor and never falls back to the manager, unlike
    // Copy, Paste, Undo, Redo and Select All below.
    connect(Action(TCommand::EditCut1), &QAction::triggered, this,
            [this]() { OnFocusedEditor(TEditAction::Cut); });
    // While a line editor (a grid's cell editor) has the focus, the Edit menu works on its text.
    const auto editCommand = [this](TCommand command, TLineEditCommand inEditor,
                                    void (TOLMManager::*edit)()) {
        // ToFocusedLineEditor returns true when a focused line editor took the command. Only
        // otherwise does the manager act: for example, Ctrl+Z while typing in a grid cell undoes
        // the typing, not the workbench stack.
        connect(Action(command), &QAction::triggered, this, [this, inEditor, edit]() {
            if (!ToFocusedLineEditor(inEditor)) {
                (m_manager->*edit)();
            }
        });
    };
    editCommand(TCommand::EditUndo1, TLineEditCommand::Undo, &TOLMManager::Undo);
    editCommand(TCommand::EditRedo1, TLineEditCommand::Redo, &TOLMManager::Redo);
    editCommand(TCommand::EditCopy1, TLineEditCommand::Copy, &TOLMManager::CopySelection);
    editCommand(TCommand::EditPaste1, TLineEditCommand::Paste, &TOLMManager::PasteIntoTab);
    editCommand(TCommand::EditSelectAll1, TLineEditCommand::SelectAll, &TOLMManager::SelectAllInTab);
    bind(TCommand::FileNew1, &TfrmMain::FileNew1Execute);
    bind(TCommand::FileOpen1, &TfrmMain::FileOpen1Execute);
    bind(TCommand::FileImport1, &TfrmMain::FileImport1Execute);
    bind(TCommand::FileAddAttributes1, &TfrmMain::FileAddAttributes1Execute);
    bind(TCommand::FileSaveAs1, &TfrmMain::FileSaveAs1Execute);
    bind(TCommand::FileSaveAll1, &TfrmMain::FileSaveAll1Execute);
    bind(TCommand::FilePrint1, &TfrmMain::FilePrint1Execute);
    bind(TCommand::FileMSExcel1, &TfrmMain::FileMSExcel1Execute);
    // suffix always points to a string literal, which lives for the whole program, so capturing
    // the raw pointer in the connection is valid.
    const auto trovelExport = [this](TCommand command, const char* suffix,
                                     void (TOLMManager::*exporter)(const QString&)) {
        connect(Action(command), &QAction::triggered, this, [this, suffix, exporter]() {
            const TCommandScope scope;
            QString fileName;
            // Nothing is exported when the scope is not entered or the dialog is cancelled. For
            // example, with the source "study.txt" and "_agpm.##h", the dialog proposes
            // "study_agpm.##h".
            if (scope.Entered() && ChooseTrovelFile(QString::fromLatin1(suffix), fileName)) {
                (m_manager->*exporter)(fileName);
            }
        });
    };
    trovelExport(TCommand::FileAggregateProximity1, "_agpm.##h", &TOLMManager::ExportAggregateProximity);
    trovelExport(TCommand::FileRespondentAttributes1, "_ram.##h", &TOLMManager::ExportRespondentAttributes);
    trovelExport(TCommand::FileIndividualProximity1, "_iagpm.##h", &TOLMManager::ExportIndividualProximity);
    trovelExport(TCommand::FileItemAttributes1, "_iam.##h", &TOLMManager::ExportItemAttributes);
    // The same guard as the exports but without a dialog, used for the matrix views and for the
    // analyses (scaling, clustering, consensus).
    const auto view = [this](TCommand command, void (TOLMManager::*show)()) {
        connect(Action(command), &QAction::triggered, this, [this, show]() {
            const TCommandScope scope;
            if (scope.Entered()) {
                (m_manager->*show)();
            }
        });
    };
    view(TCommand::ItemsAggregateProximity1, &TOLMManager::ShowAggregateProximity);
    view(TCommand::ItemsAttribute1, &TOLMManager::ShowItemAttributes);
    view(TCommand::RespondentsAgreement1, &TOLMManager::ShowAgreement);
    view(TCommand::RespondentsAttribute1, &TOLMManager::ShowRespondentAttributes);
    view(TCommand::ItemsMDS1, &TOLMManager::RunItemsMDS);
    view(TCommand::ItemsClusterAnalysis1, &TOLMManager::ClusterItems);
    view(TCommand::ItemsShowClusters1, &TOLMManager::ShowItemClusters);
    view(TCommand::ItemsIndividualProximity1, &TOLMManager::ViewIndividualProximity);
    view(TCommand::ItemsCoordinates1, &TOLMManager::ShowItemCoordinates);
    view(TCommand::ItemsClusteringUltrametric1, &TOLMManager::ShowItemUltrametric);
    view(TCommand::RespondentsMDS1, &TOLMManager::RunRespondentsMDS);
    view(TCommand::RespondentsClusterAnalysis1, &TOLMManager::ClusterRespondents);
    view(TCommand::RespondentsConsensus1, &TOLMManager::RunConsensus);
    view(TCommand::RespondentsShowClusters1, &TOLMManager::ShowRespondentClusters);
    view(TCommand::RespondentsCoordinates1, &TOLMManager::ShowRespondentCoordinates);
    view(TCommand::RespondentsClusteringUltrametric1, &TOLMManager::ShowRespondentUltrametric);
    bind(TCommand::FileDyNetML1, &TfrmMain::FileDyNetML1Execute);
    // Every command is enabled but Undo and Redo, which follow their stacks. The DyNetML export needs no
    // data: an empty workbench writes a document without nodes.
    for (QAction* action : Actions()) {
        if (action) {
            action->setEnabled(true);
        }
    }
    // Disabled until the constructor's UpdateUndoRedo call sets them from the manager's stacks.
    Action(TCommand::EditUndo1)->setEnabled(false);
    Action(TCommand::EditRedo1)->setEnabled(false);
}

void TfrmMain::BuildToolBar()
{
    // The tool bar cannot be moved and shows its icons at 24 by 24 pixels.
    m_toolBar = addToolBar(QStringLiteral("ToolBar2"));
    m_toolBar->setObjectName(QStringLiteral("ToolBar2"));
    m_toolBar->setMovable(false);
    m_toolBar->setIconSize(QSize(24, 24));

    // The proxy is a separate action, so it can carry its own hint. Following the original's
    // changed signal keeps its enabled state in step, and triggering it calls the original's
    // trigger, so the menu command's handler runs once per click.
    const auto proxy = [this](TCommand command, QAction* original, const QString& hint) {
        // A tool button with a hint of its own, enabled exactly when its menu command is.
        QAction* button = AddCommand(nullptr, command, original->text(), {}, hint);
        button->setIcon(original->icon());
        button->setEnabled(original->isEnabled());
        connect(original, &QAction::changed, button,
                [button, original]() { button->setEnabled(original->isEnabled()); });
        connect(button, &QAction::triggered, original, &QAction::trigger);
        return button;
    };
    QAction* fileNew = Action(TCommand::FileNew1);
    // SetHint changes the hint of the menu action itself, because the tool bar shows that same
    // action.
    SetHint(fileNew, QStringLiteral("New|Create a new file"));
    m_toolBar->addAction(fileNew);
    QAction* fileOpen = Action(TCommand::FileOpen1);
    SetHint(fileOpen, QStringLiteral("Open|Open a file"));
    m_toolBar->addAction(fileOpen);
    m_toolBar->addAction(proxy(TCommand::tbSaveAs, Action(TCommand::FileSaveAs1),
                               QStringLiteral("Save As|Save current file with different name")));
    // A separate command, connected to FileImport1Execute at the end of this method. Unlike a
    // proxy, it does not follow FileImport1's enabled state.
    QAction* import = AddCommand(nullptr, TCommand::FileImport2, QStringLiteral("Import"), {},
                                 QStringLiteral("Import a pilesort file (.ps) into the Text Data"));
    import->setIcon(CommandIcon(TCommandIcon::Import));
    m_toolBar->addAction(import);
    m_toolBar->addAction(Action(TCommand::FilePrint1));
    m_toolBar->addSeparator();

    // Cut, Copy and Paste are the standard edit actions of the focused control (the menu's Cut is one).
    m_toolBar->addAction(Action(TCommand::EditCut1));
    // EditCopy2 and EditPaste2 act on the focused control only, so unlike the menu's Copy and
    // Paste they never fall back to the manager's CopySelection or PasteIntoTab.
    m_toolBar->addAction(AddFocusedEditCommand(TCommand::EditCopy2, TEditAction::Copy));
    m_toolBar->addAction(AddFocusedEditCommand(TCommand::EditPaste2, TEditAction::Paste));
    m_toolBar->addAction(Action(TCommand::EditUndo1));
    // widgetForAction returns the button that was created for the action just added, so the naming
    // has to follow addAction.
    m_toolBar->widgetForAction(Action(TCommand::EditUndo1))->setObjectName(QStringLiteral("tbUndo"));
    m_toolBar->addAction(Action(TCommand::EditRedo1));
    m_toolBar->widgetForAction(Action(TCommand::EditRedo1))->setObjectName(QStringLiteral("tbRedo"));
    m_toolBar->addSeparator();

    // A separate command from the menu's ItemsMDS1. Its handler, ItemsMDS2Execute, shows a message
    // first when the source is empty.
    QAction* itemsMap = AddCommand(nullptr, TCommand::ItemsMDS2, QStringLiteral("Items"), {},
                                   QStringLiteral("Run MDS, show Items"));
    itemsMap->setIcon(CommandIcon(TCommandIcon::ItemsMap));
    m_toolBar->addAction(itemsMap);
    m_toolBar->widgetForAction(itemsMap)->setObjectName(QStringLiteral("tbItems"));
    QAction* respondentsMap = AddCommand(nullptr, TCommand::RespondentsMDS2, QStringLiteral("Respondents"),
                                         {}, QStringLiteral("Run MDS, show Respondents"));
    respondentsMap->setIcon(CommandIcon(TCommandIcon::RespondentsMap));
    m_toolBar->addAction(respondentsMap);
    m_toolBar->widgetForAction(respondentsMap)->setObjectName(QStringLiteral("tbRespondents"));
    m_toolBar->addSeparator();
    // The command is registered with an empty text.
    QAction* consensusFile = AddCommand(nullptr, TCommand::FileLoad2, QString());
    m_toolBar->addAction(consensusFile);
    // Reads the consensus data file into a throw-away object; the workbench's own data stay as they are.
    connect(consensusFile, &QAction::triggered, this, [this] { m_manager->LoadConsensusData(); });

    connect(import, &QAction::triggered, this, &TfrmMain::FileImport1Execute);
    connect(itemsMap, &QAction::triggered, this, &TfrmMain::ItemsMDS2Execute);
    connect(respondentsMap, &QAction::triggered, this, &TfrmMain::RespondentsMDS2Execute);
}

// Both flags are false while there is no manager.
void TfrmMain::UpdateUndoRedo()
{
    ShowUndoRedo(m_manager && m_manager->CanUndo(), m_manager && m_manager->CanRedo());
}

void TfrmMain::showEvent(QShowEvent* event)
{
    TWorkbenchWindow::showEvent(event);
    // Read again at every show, so a folder saved in the Default Directory dialog takes effect at
    // the next show. This also replaces any folder remembered by the file dialogs since the last
    // read.
    ReadDefaultDirectory();
}

void TfrmMain::FirstShow()
{
    m_manager->ShowDisplay();
}

void TfrmMain::ReadDefaultDirectory()
{
    TRegistry registry;
    // When the key cannot be opened, LastDir keeps its value. When the value is missing, value_or
    // yields an empty string, which clears LastDir.
    if (registry.OpenKey(TfrmDefaultDirectory::KeyPath(), false)) {
        m_lastDir = registry.ReadString(TfrmDefaultDirectory::ValueName()).value_or(QString());
    }
}

bool TfrmMain::RunFileDialog(TFileDialog& dialog, bool folderRule)
{
    // With folderRule, DialogStartFolder gets LastDir together with the source file; without it,
    // it gets an empty string, so LastDir plays no part.
    dialog.InitialDir = DialogStartFolder(m_manager->SourceFile(), folderRule ? m_lastDir : QString());
    if (!TDialogs::OpenFile(dialog)) {
        return false;
    }
    if (folderRule) {
        // Only on OK. Choosing "D:/work/a.txt" stores "D:/work" with a backslash appended by
        // AddBackslash. A cancel leaves LastDir unchanged.
        m_lastDir = AddBackslash(QFileInfo(dialog.FileName).absolutePath());
    }
    return true;
}

bool TfrmMain::ChooseSourceFile(QString& fileName)
{
    // fileName is written only on OK; on cancel the caller's string is untouched.
    TFileDialog dialog;
    dialog.Filter = SourceFilter;
    if (!RunFileDialog(dialog, true)) {
        return false;
    }
    fileName = dialog.FileName;
    return true;
}

bool TfrmMain::ChooseImportFile(QString& fileName)
{
    TFileDialog dialog;
    dialog.Filter = ImportFilter;
    if (!RunFileDialog(dialog, true)) {
        return false;
    }
    fileName = dialog.FileName;
    return true;
}

bool TfrmMain::ChooseAddFile(QString& fileName)
{
    TFileDialog dialog;
    dialog.Filter = SourceFilter;
    // The Add dialog passes false, so it neither starts in nor updates LastDir.
    if (!RunFileDialog(dialog, false)) {
        return false;
    }
    fileName = dialog.FileName;
    return true;
}

// Runs its own save dialog rather than RunFileDialog, but still always starts from LastDir and
// stores the chosen folder.
bool TfrmMain::ChooseTrovelFile(const QString& suffix, QString& fileName)
{
    TFileDialog dialog;
    dialog.Filter = TrovelFilter;
    dialog.DefaultExt = QStringLiteral("##h");
    // No confirmation is asked when the chosen file already exists.
    dialog.OverwritePrompt = false;
    // completeBaseName keeps everything before the last dot, so "study.v2.txt" gives
    // "study.v2_agpm.##h". With no source file, the proposal is the suffix alone.
    dialog.FileName = QFileInfo(m_manager->SourceFile()).completeBaseName() + suffix;
    dialog.InitialDir = DialogStartFolder(m_manager->SourceFile(), m_lastDir);
    if (!TDialogs::SaveFile(dialog)) {
        return false;
    }
    m_lastDir = AddBackslash(QFileInfo(dialog.FileName).absolutePath());
    fileName = dialog.FileName;
    return true;
}

void TfrmMain::FileNew1Execute()
{
    const TCommandScope command;
    if (!command.Entered()) {
        return;
    }
    // A new study is started from the manager's template file.
    m_manager->NewStudy(TOLMManager::TemplateFileName());
}

void TfrmMain::FileOpen1Execute()
{
    const TCommandScope command;
    if (!command.Entered()) {
        return;
    }
    QString fileName;
    // Cancelling the dialog does nothing.
    if (ChooseSourceFile(fileName)) {
        OpenSource(fileName);
    }
}

namespace {
/// The status bar for the DyNetML translation.
class TStatusHost : public IDyNetHost
{
public:
    // Adapts the window to IDyNetHost so that the translation reports progress in the status bar.
    // It holds a reference, so it must not outlive the window; OpenSource keeps it on the stack.
    explicit TStatusHost(TfrmMain& main) : m_main(main) {}
    void SetStatusText(const QString& text) override { m_main.SetStatusText(text); }

private:
    TfrmMain& m_main;
};
} // namespace

void TfrmMain::OpenSource(const QString& fileName)
{
    const QFileInfo file(fileName);
    // The suffix is compared in lower case, so "data.XML" takes the DyNetML route. A path that is
    // not an existing file, even one ending in .xml, goes straight to the load.
    if (!file.isFile() || file.suffix().toLower() != QStringLiteral("xml")) {
        // The load answers a missing file with its "File not found" box.
        m_manager->SetSourceFile(fileName);
        m_manager->LoadSource(false);
        return;
    }
    // A DyNetML document is read through a translation into a temporary data-language file, which goes away
    // after the load whatever its outcome; the document's own name stays the name shown.
    TStatusHost host(*this);
    const TDyNetTranslation translated = TranslateDyNetML(fileName, host);
    // Failed shows the translation's error as a warning. Both Failed and Declined return before
    // SetSourceFile, so the previous source stays in place.
    switch (translated.outcome()) {
    case TDyNetTranslateOutcome::Failed:
        TDialogs::MessageDlg(translated.error(), TMsgDlgType::Warning);
        return;
    case TDyNetTranslateOutcome::Declined:
        return; // the translation has logged why and shown the log
    case TDyNetTranslateOutcome::Translated:
        break;
    }
    m_manager->SetSourceFile(fileName);
    // LoadSource reads the translated file, while SetSourceFile keeps the document's own name.
    m_manager->LoadSource(false, translated.file()->fileName());
}

void TfrmMain::FileImport1Execute()
{
    const TCommandScope command;
    if (!command.Entered()) {
        return;
    }
    QString fileName;
    if (ChooseImportFile(fileName)) {
        // The source file becomes the imported .ps file before the import runs.
        m_manager->SetSourceFile(fileName);
        m_manager->ImportPSFile(fileName);
    }
}

void TfrmMain::FileAddAttributes1Execute()
{
    const TCommandScope command;
    if (!command.Entered()) {
        return;
    }
    QString fileName;
    if (ChooseAddFile(fileName)) {
        // The chosen file is added to the loaded data; the source file name is not changed.
        m_manager->AddData(fileName);
    }
}

void TfrmMain::FileSaveAs1Execute()
{
    const TCommandScope command;
    if (command.Entered()) {
        m_manager->SaveCurrentTab();
    }
}

void TfrmMain::FileSaveAll1Execute()
{
    const TCommandScope command;
    // Nothing happens when there is no data loaded.
    if (!command.Entered() || m_manager->IsSourceEmpty()) {
        return;
    }
    const QString folder = ChooseMatricesFolder(m_manager->SourceFile());
    // An empty folder means the folder choice was cancelled.
    if (!folder.isEmpty()) {
        m_manager->SaveAllMatrices(folder);
    }
}

void TfrmMain::FilePrint1Execute()
{
    const TCommandScope command;
    if (command.Entered()) {
        m_manager->PrintCurrentTab();
    }
}

void TfrmMain::FileMSExcel1Execute()
{
    const TCommandScope command;
    if (command.Entered()) {
        m_manager->ExportToExcel();
    }
}

void TfrmMain::FileDyNetML1Execute()
{
    const TCommandScope command;
    if (command.Entered()) {
        (void)m_manager->ExportToDyNetML(); // the manager has logged and shown a failure
    }
}

void TfrmMain::FileAddItemRatings1Execute()
{
    // The command only shows this message.
    TDialogs::ShowMessage(QStringLiteral("Not implemented yet."));
}

void TfrmMain::FileRunOLMFreelists1Execute()
{
    // Launches OLM_Freelists from the application folder with the argument "skiplogo".
    LaunchDefaultViewer(Globals().AppDir + QStringLiteral("OLM_Freelists"), QStringLiteral("skiplogo"));
}

void TfrmMain::FileSourceText1Execute()
{
    // Opens the current source file in its default viewer.
    LaunchDefaultViewer(m_manager->SourceFile());
}

void TfrmMain::FileSetDefaultDirectory1Execute()
{
    // The dialog is given the current source file; the folder it saves is read back at the next
    // show.
    TfrmDefaultDirectory::Execute(this, m_manager->SourceFile());
}

void TfrmMain::HelpAbout1Execute()
{
    // The About box shows the pile-sort subtitle.
    ShowAboutBox(QString::fromLatin1(PilesortsSubtitle));
}

void TfrmMain::ItemsMDS2Execute()
{
    RunMapButton(true);
}

void TfrmMain::RespondentsMDS2Execute()
{
    RunMapButton(false);
}

void TfrmMain::RunMapButton(bool items)
{
    const TCommandScope command;
    if (!command.Entered()) {
        return;
    }
    // An empty source gets the information box instead of a scaling run.
    if (m_manager->IsSourceEmpty()) {
        // \r\n splits the message into two lines.
        TDialogs::MessageDlg(
            QStringLiteral("Empty source.\r\nUse File/Open or File/Import menu items to load data."),
            TMsgDlgType::Information);
    } else if (items) {
        m_manager->RunItemsMDS();
    } else {
        m_manager->RunRespondentsMDS();
    }
}
