// SPDX-License-Identifier: MIT
// The shown free-list workbench the window tests drive through its menus, with its grids and trees read back
// as a user sees them.
#pragma once

#include "core/uGlobalVars.h"
#include "core/uRegistry.h"
#include "core/ui/fLog.h"
#include "freelists/fDisplayWin_F.h"
#include "freelists/fMain_F.h"
#include "freelists/fTools_FTree.h"
#include "platform/uEvents.h"
#include "platform/uPageControl.h"
#include "platform/uStringAlignGrid.h"

#include "common/DialogScript.h"
#include "common/TestSupport.h"

#include <QTabBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

/// A shown free-list main window with settings in a throw-away folder and no waiting.
class TFreelistsWorkbenchTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        TRegistry::SetStorageFolder(m_settings.path());
        SetDelaysEnabled(false);
        m_main = std::make_unique<TfrmMain_F>();
        m_main->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(m_main.get()));
    }
    void TearDown() override
    {
        m_main.reset();
        TRegistry::SetStorageFolder(QString());
        SetDelaysEnabled(true);
        Globals().Reset();
    }

    TfrmDisplayWin_F& Display() const { return *m_main->Manager()->Display(); }
    Freelists::TOLMManager& Manager() const { return *m_main->Manager(); }
    QStringList LogSince(int mark) const { return m_main->Log()->Lines().mid(mark); }
    int LogMark() const { return int(m_main->Log()->Lines().size()); }
    static QString Fixture(const char* name)
    {
        return TestDataPath(QStringLiteral("freelists/") + QLatin1String(name));
    }

    void Open(TDialogScript& script, const QString& fileName)
    {
        script.OpenFile(fileName);
        m_main->Action(TCommand::FileOpen1)->trigger();
    }
    void ClickTab(const QString& caption)
    {
        QTabBar* bar = Display().Tabs()->tabBar();
        for (int index = 0; index < bar->count(); ++index) {
            if (bar->tabText(index) == caption && bar->isTabVisible(index)) {
                QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(index).center());
                return;
            }
        }
        ADD_FAILURE() << "no visible tab " << caption.toStdString();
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
        QTreeWidget* view = tree->Tree();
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

    QTemporaryDir m_settings;
    std::unique_ptr<TfrmMain_F> m_main;
};
