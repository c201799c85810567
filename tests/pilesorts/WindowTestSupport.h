// SPDX-License-Identifier: MIT
// The shown pile-sort main window the workbench tests drive, with settings in a throw-away folder.
#pragma once

#include "pilesorts/fDisplayWin.h"
#include "pilesorts/fMain.h"
#include "pilesorts/uManager.h"

#include "common/WorkbenchWindowTest.h"

/// The shown pile-sort main window, with the objects the tests read back.
class TPilesortsWindowTest : public TWorkbenchWindowTest<TfrmMain>
{
protected:
    TOLMManager& Manager() const { return *m_main->Manager(); }
    TfrmDisplayWin& Display() const { return *m_main->Manager()->Display(); }
    const TPilesortsObject& Data() const { return m_main->Manager()->Data(); }
};
