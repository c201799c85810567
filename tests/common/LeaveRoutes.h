// SPDX-License-Identifier: MIT
// The ways a value typed into a grid's cell editor is left, one table for the state walks of both programs,
// so that a route is added in one place.
#pragma once

#include "core/ui/uCommand.h"
#include "core/ui/uWorkbenchWindow.h"
#include "platform/uStringAlignGrid.h"

#include "common/CellEditorKeys.h"
#include "common/WorkbenchWindowTest.h"

#include <QAction>
#include <QCoreApplication>
#include <QLineEdit>
#include <QTabWidget>
#include <QTest>

#include <functional>

/// Where a typed cell is left: its grid and open editor, another cell of the grid, the window's tabs and
/// the main window.
struct TLeaveContext
{
    TStringAlignGrid* Grid = nullptr;
    QLineEdit* Editor = nullptr;
    int OtherCol = 0;
    int OtherRow = 0;
    QTabWidget* Tabs = nullptr;
    TWorkbenchWindow* Main = nullptr;
};

/// How a typed cell is left. One table for every route, so that a route is added in one place.
struct TLeaveRoute
{
    const char* Name;
    std::function<void(const TLeaveContext&)> Leave;
};

inline const TLeaveRoute LeaveRoutes[] = {
    {"Enter",
     [](const TLeaveContext& at) {
         QTest::keyClick(at.Editor, Qt::Key_Return);
         QCoreApplication::processEvents();
         if (QLineEdit* next = OpenCellEditor(at.Grid)) {
             QTest::keyClick(next, Qt::Key_Escape);
         }
     }},
    {"another cell",
     [](const TLeaveContext& at) {
         const QRect rect = at.Grid->visualRect(at.Grid->model()->index(at.OtherRow, at.OtherCol));
         QTest::mouseClick(at.Grid->viewport(), Qt::LeftButton, {}, rect.center());
         QCoreApplication::processEvents();
     }},
    {"a click on the Text Data tab",
     [](const TLeaveContext& at) {
         ClickVisibleTab(at.Tabs, QStringLiteral("Text Data"));
         QCoreApplication::processEvents();
         QCoreApplication::processEvents();
     }},
    {"F9",
     [](const TLeaveContext& at) {
         QTest::keyClick(at.Editor, Qt::Key_F9);
         QCoreApplication::processEvents();
     }},
    {"File/Save As",
     [](const TLeaveContext& at) {
         at.Main->Action(TCommand::FileSaveAs1)->trigger();
         QCoreApplication::processEvents();
     }},
};

/// A value the walk typed, which must be in the data once the edit is taken over.
struct TTyped
{
    bool Items = true;
    QString ID;
    QString Column;
    QString Value;
};
