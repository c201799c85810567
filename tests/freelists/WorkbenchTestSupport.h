// SPDX-License-Identifier: MIT
// The shown free-list workbench the window tests drive through its menus, with its grids and trees read back
// as a user sees them.
#pragma once

#include "freelists/ToolsTreeTestAccess.h"
#include "freelists/fDisplayWin_F.h"
#include "freelists/fMain_F.h"
#include "freelists/fTools_FTree.h"
#include "platform/uPageControl.h"
#include "platform/uStringAlignGrid.h"

#include "common/DialogScript.h"
#include "common/DisplayWinBaseTestAccess.h"
#include "common/TestSupport.h"
#include "common/WorkbenchWindowTest.h"

#include <QTreeWidget>

#include <gtest/gtest.h>

#include <vector>

/// The shown free-list main window, with its grids and trees read back as a user sees them.
class TFreelistsWorkbenchTest : public TWorkbenchWindowTest<TfrmMain_F>
{
protected:
    TfrmDisplayWin_F& Display() const { return *m_main->Manager()->Display(); }
    Freelists::TOLMManager& Manager() const { return *m_main->Manager(); }
    static QString Fixture(const char* name)
    {
        return TestDataPath(QStringLiteral("freelists/") + QLatin1String(name));
    }

    void ClickTab(const QString& caption)
    {
        ClickVisibleTab(TDisplayWinBaseTestAccess::Tabs(Display()), caption);
    }
    /// Rows of a grid from row 1 on, each as its cells.
    static std::vector<QStringList> Rows(TStringAlignGrid* grid, int first = 1, int count = -1)
    {
        std::vector<QStringList> rows;
        const int last = count < 0 ? grid->RowCount() - 1 : std::min(grid->RowCount() - 1, first + count - 1);
        for (int row = first; row <= last; ++row) {
            QStringList cells;
            for (int col = 0; col < grid->ColCount(); ++col) {
                cells << grid->Cell(col, row);
            }
            rows.push_back(cells);
        }
        return rows;
    }
    static QTreeWidgetItem* Node(TfrmToolsTree* tree, const QString& attribute,
                                 const QString& value = QString())
    {
        QTreeWidget* view = TToolsTreeTestAccess::Tree(*tree);
        for (int index = 0; index < view->topLevelItemCount(); ++index) {
            QTreeWidgetItem* node = view->topLevelItem(index);
            if (node->text(0) != attribute) {
                continue;
            }
            if (value.isEmpty()) {
                return node;
            }
            for (int child = 0; child < node->childCount(); ++child) {
                if (node->child(child)->text(0) == value) {
                    return node->child(child);
                }
            }
        }
        ADD_FAILURE() << "no node " << attribute.toStdString() << "/" << value.toStdString();
        return nullptr;
    }
};
