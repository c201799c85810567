// SPDX-License-Identifier: MIT
#include "pilesorts/uManager.h"

#include "core/uGlobalVars.h"
#include "pilesorts/fDisplayWin.h"

#include <QFile>
#include <QWidget>

TOLMManager::TOLMManager(QWidget* owner)
    : QObject(owner), m_owner(owner), m_display(new TfrmDisplayWin(owner))
{
    m_display->hide();
    Globals().SetDataChanged(false);
    Globals().SetDataProcessed(false);
    Globals().GraphChanged = false;
    Globals().TextEditRecorded = false;
}

TOLMManager::~TOLMManager()
{
    QFile::remove(SourceTempFileName());
    delete m_display;
    m_undo.Clear();
    m_redo.Clear();
}

void TOLMManager::ShowDisplay()
{
    m_display->show();
}

QString TOLMManager::SourceTempFileName()
{
    return UserDataDir() + QStringLiteral("OLM_Source.txt");
}
