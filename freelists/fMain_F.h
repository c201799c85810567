// SPDX-License-Identifier: MIT
// The main window of the free-list workbench: menu, tool bar, status bar with its progress gauge.
#pragma once

#include "core/ui/uWorkbenchWindow.h"
#include "freelists/uManager_F.h"

class QProgressBar;
class QToolBar;
class TfrmCategories;
class TfrmGroups;

/// \brief The free-list main window. It owns the Notepad settings guard, the log window and the manager;
/// every command is one call on the manager.
class TfrmMain_F : public TWorkbenchWindow, public IFreelistsHost
{
    Q_OBJECT
public:
    explicit TfrmMain_F(QWidget* parent = nullptr);
    ~TfrmMain_F() override;

    /// Shows or hides the gauge at 140 pixels from the left of the status bar.
    void ShowProgressGauge(bool visible) override;
    /// Nothing when the gauge shows that percentage already; else the status text and the gauge.
    void SetProgress(const QString& text, int percent) override;

    Freelists::TOLMManager* Manager() const { return m_manager; }

    void OpenSource(const QString& fileName) override;

    void FileNew1Execute();
    void FileOpen1Execute();
    void FileSaveAs1Execute();
    void FileSaveAll1Execute();
    void FileAddFreelists1Execute();
    void FileImport1Execute();
    void FilePrint1Execute();
    void FileMSExcel1Execute();
    void FileRunOLMPilesorts1Execute();
    void FileSourceText1Execute();
    void ItemsFrequency1Execute();
    void RespondentsFrequency1Execute();
    void ItemsSoundex1Execute();
    void ItemsCompareGroups1Execute();
    void ItemsCategorizing1Execute();
    void HelpAbout1Execute();
    /// The two analysis tool buttons.
    void ToolItemsExecute();
    void ToolRespondentsExecute();

protected:
    void FirstShow() override;

private:
    /// The tests reach the widgets through it (tests/freelists/Main_FTestAccess.h).
    friend struct TMain_FTestAccess;

    QProgressBar* Gauge() const { return Gauge1; }
    /// The groups and categories dialogs: one each for the window's life, which is the program's.
    TfrmGroups* GroupsDialog() const { return m_groups; }
    TfrmCategories* CategoriesDialog() const { return m_categories; }

    void BuildMenu();
    void BuildToolBar();
    void UpdateUndoRedo();
    void Run(void (TfrmMain_F::*command)());

    Freelists::TOLMManager* m_manager = nullptr;
    TfrmGroups* m_groups = nullptr;
    TfrmCategories* m_categories = nullptr;
    QProgressBar* Gauge1 = nullptr;
    QToolBar* m_toolBar = nullptr;
};
