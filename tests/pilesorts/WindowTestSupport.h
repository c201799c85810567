// SPDX-License-Identifier: MIT
// The shown pile-sort main window the workbench tests drive, with settings in a throw-away folder.
#pragma once

#include "core/uGlobalVars.h"
#include "core/uRegistry.h"
#include "core/ui/fLog.h"
#include "pilesorts/fDisplayWin.h"
#include "pilesorts/fMain.h"
#include "pilesorts/uManager.h"
#include "platform/uEvents.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QSize>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

/// A shown main window with settings in a throw-away folder and no waiting; everything is put back after
/// each test, so the tests of a binary never see each other's settings or shared flags.
class TPilesortsWindowTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        TRegistry::SetStorageFolder(m_settings.path());
        SetDelaysEnabled(false);
        m_main = std::make_unique<TfrmMain>();
        if (m_startSize.isValid()) {
            m_main->resize(m_startSize);
        }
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

    TOLMManager& Manager() const { return *m_main->Manager(); }
    TfrmDisplayWin& Display() const { return *m_main->Manager()->Display(); }
    const TPilesortsObject& Data() const { return m_main->Manager()->Data(); }
    /// Log lines added since the mark.
    QStringList LogSince(int mark) const { return m_main->Log()->Lines().mid(mark); }
    int LogMark() const { return int(m_main->Log()->Lines().size()); }
    void Trigger(TCommand command) const { m_main->Action(command)->trigger(); }

    /// The size the window is given before it is shown; none keeps the window's own.
    QSize m_startSize;
    QTemporaryDir m_settings;
    std::unique_ptr<TfrmMain> m_main;
};
