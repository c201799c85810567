// SPDX-License-Identifier: MIT
#include "core/uConsensusData.h"

#include "core/uConsensusReader.h"
#include "core/uGlobalVars.h"
#include "core/uLogSink.h"
#include "core/uRegistry.h"

#include <exception>

int TConsensusObject::LoadFromFile(const QString& fileName)
{
    LogLine(QStringLiteral("Loading objects"));
    TConsensusReader reader(*this);
    if (reader.LoadFromFile(fileName) != 0) {
        ShowInfoBox(QStringLiteral("Cannot read the consensus data file \"%1\": %2.")
                        .arg(fileName, reader.ErrorText()));
        return -1;
    }
    ShowInfoBox(QStringLiteral("Done"));
    return 0;
}

QString ConsensusDataFile()
{
    TRegistry registry;
    if (registry.OpenKey(QStringLiteral("\\SOFTWARE\\KORVANTA\\OLM_PILESORTS"), false)) {
        const std::optional<QString> file = registry.ReadString(QStringLiteral("ConsensusDataFile"));
        if (file && !file->isEmpty()) {
            return *file;
        }
    }
    return UserDataDir() + QStringLiteral("aaa.txt");
}

int LoadConsensusDataFile()
{
    try {
        TConsensusObject data;
        return data.LoadFromFile(ConsensusDataFile());
    } catch (const std::exception& error) {
        ShowInfoBox(QString::fromLocal8Bit(error.what()));
        return -1;
    }
}
