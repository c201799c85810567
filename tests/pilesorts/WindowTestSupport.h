// SPDX-License-Identifier: MIT
// The shown pile-sort main window the workbench tests drive, with settings in a throw-away folder.
#pragma once

#include "pilesorts/fDisplayWin.h"
#include "pilesorts/fMain.h"
#include "pilesorts/uManager.h"

#include "common/DisplayWinBaseTestAccess.h"
#include "common/WorkbenchWindowTest.h"
#include "platform/uStringAlignGrid.h"

/// The shown pile-sort main window, with the objects the tests read back.
class TPilesortsWindowTest : public TWorkbenchWindowTest<TfrmMain>
{
protected:
    TOLMManager& Manager() const { return *m_main->Manager(); }
    TfrmDisplayWin& Display() const { return *m_main->Manager()->Display(); }
    const TPilesortsObject& Data() const { return m_main->Manager()->Data(); }
    QString Cell(TTabKind kind, int col, int row) const
    {
        return TDisplayWinBaseTestAccess::Grid(Display(), kind)->Cell(col, row);
    }
    /// Row heads of a grid, top to bottom.
    QStringList RowHeads(TTabKind kind) const
    {
        QStringList heads;
        const TStringAlignGrid* grid = TDisplayWinBaseTestAccess::Grid(Display(), kind);
        for (int row = 1; row < grid->RowCount(); ++row) {
            heads << grid->Cell(0, row);
        }
        return heads;
    }
    bool SaysProcessed() const { return m_main->StatusText().trimmed() == QStringLiteral("Processed."); }
    /// The Text Data as File/Save As writes it into file, line ends as the editor has them.
    QString SaveTextAs(const QString& file) const
    {
        TDialogScript script;
        script.SaveFile(file);
        Trigger(TCommand::FileSaveAs1);
        EXPECT_TRUE(script.Done());
        QFile saved(file);
        EXPECT_TRUE(saved.open(QIODevice::ReadOnly)) << file.toStdString();
        return QString::fromUtf8(saved.readAll()).replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    }
};
