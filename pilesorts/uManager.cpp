// SPDX-License-Identifier: MIT
#include "pilesorts/uManager.h"

#include "core/uGlobalVars.h"

#include <QFile>
#include <QWidget>

TOLMManager::TOLMManager(QWidget* owner) : QObject(owner), m_owner(owner)
{
    Globals().SetDataChanged(false);
    Globals().SetDataProcessed(false);
    Globals().GraphChanged = false;
    Globals().TextEditRecorded = false;
}

TOLMManager::~TOLMManager()
{
    QFile::remove(SourceTempFileName());
    m_undo.Clear();
    m_redo.Clear();
}

void TOLMManager::ShowDisplay()
{
    m_displayShown = true;
}

QString TOLMManager::SourceTempFileName()
{
    return UserDataDir() + QStringLiteral("OLM_Source.txt");
}
