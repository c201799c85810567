// SPDX-License-Identifier: MIT
// The main window of the pile-sort workbench: menu, tool bar, status bar and the commands behind them.
#pragma once

#include "core/ui/uWorkbenchWindow.h"
#include "pilesorts/uManager.h"

#include <memory>

class QToolBar;
struct TFileDialog;

/// \brief The pile-sort main window. It owns the Notepad settings guard, the log window and the manager,
/// creates them in that order and frees them in that order; it keeps the start folder of the Open, Import
/// and Trovel export dialogs.
class TfrmMain : public TWorkbenchWindow, public IManagerHost
{
    Q_OBJECT
public:
    explicit TfrmMain(QWidget* parent = nullptr);
    ~TfrmMain() override;

    TOLMManager* Manager() const { return m_manager; }
    const QString& LastDir() const { return m_lastDir; }

    /// The file dialogs of the commands. The Open, Import and Trovel dialogs start in LastDir (when set) and
    /// set it to the chosen file's folder; the Add dialog neither uses nor changes it. True with the chosen
    /// file on OK.
    bool ChooseSourceFile(QString& fileName);
    bool ChooseImportFile(QString& fileName);
    bool ChooseAddFile(QString& fileName);
    /// The Trovel export dialog proposes the source's base name followed by suffix ("_agpm.##h").
    bool ChooseTrovelFile(const QString& suffix, QString& fileName);

    /// The load road's commands.
    void FileNew1Execute();
    void FileOpen1Execute();
    void FileImport1Execute();
    void FileAddAttributes1Execute();
    void FileSaveAs1Execute();
    /// Save All Matrices into a folder the user picks; Print; the spreadsheet export of the current grid.
    void FileSaveAll1Execute();
    void FilePrint1Execute();
    void FileMSExcel1Execute();
    /// File/Export/DyNetML: the loaded data to a new DyNetML document or merged into an existing one.
    void FileDyNetML1Execute();
    void OpenSource(const QString& fileName) override;

    /// The commands that work in this window alone.
    void FileAddItemRatings1Execute();
    void FileRunOLMFreelists1Execute();
    void FileSourceText1Execute();
    void FileSetDefaultDirectory1Execute();
    void HelpAbout1Execute();

    /// The tool bar's scaling buttons: the empty workbench is told so, otherwise the scaling runs.
    void ItemsMDS2Execute();
    void RespondentsMDS2Execute();

    /// Reads the default directory from the settings store into LastDir (done at every show).
    void ReadDefaultDirectory();

protected:
    void showEvent(QShowEvent* event) override;
    void FirstShow() override;

private:
    void BuildMenu();
    void BuildToolBar();
    bool RunFileDialog(TFileDialog& dialog, bool folderRule);
    void UpdateUndoRedo();
    void RunMapButton(bool items);

    TOLMManager* m_manager = nullptr;
    QToolBar* m_toolBar = nullptr;
    QString m_lastDir;
};
