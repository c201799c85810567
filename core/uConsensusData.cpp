// SPDX-License-Identifier: MIT
#include "core/uConsensusData.h"

#include "core/uConsensusReader.h"
#include "core/uGlobalVars.h"
#include "core/uLogSink.h"
#include "core/uRegistry.h"

#include <QFileInfo>

int TConsensusObject::LoadFromFile(const QString& fileName)
{
    LogLine(QStringLiteral("Loading objects"));
    m_lastError.clear();
    TConsensusReader reader(this);
    if (!reader.LoadFromFile(fileName)) {
        m_lastError = reader.ReadFailed()
                          ? QStringLiteral("Consensus data file could not be read:  %1 (%2)")
                                .arg(fileName, reader.ErrorString())
                          : QStringLiteral("Consensus data file not found:  %1").arg(fileName);
        return -1;
    }
    return 0;
}

QString ConsensusDataFile()
{
    TRegistry registry;
    if (registry.OpenKey(QStringLiteral("\\SOFTWARE\\KORVANTA\\OLM_PILESORTS"), false)) {
        if (const auto value = registry.ReadString(QStringLiteral("ConsensusDataFile"));
            value && !value->isEmpty()) {
            return *value;
        }
    }
    return UserDataDir() + QStringLiteral("aaa.txt");
}

QString RunConsensusDataCommand(const QString& fileName)
{
    TConsensusObject consensus;
    if (consensus.LoadFromFile(fileName) != 0) {
        return consensus.LastError();
    }
    return QStringLiteral("Done");
}
