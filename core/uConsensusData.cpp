// SPDX-License-Identifier: MIT
#include "core/uConsensusData.h"

#include "core/uConsensusReader.h"
#include "core/uGlobalVars.h"
#include "core/uLogSink.h"
#include "core/uRegistry.h"

#include <exception>

// Wraps a read failure with the file name and the reader's own reason, and keeps the reader's code
// and the file name as its detail. A file that opens but whose walk stops early at a malformed
// table still counts as success here.
TStatus TConsensusObject::Load(const QString& fileName)
{
    LogLine(QStringLiteral("Loading objects"));
    TConsensusReader reader(*this);
    if (const TStatus read = reader.LoadFromFile(fileName); !read) {
        return TStatus::Failure(
            QStringLiteral("Cannot read the consensus data file \"%1\": %2.").arg(fileName, read.error()),
            read.code(), fileName);
    }
    return TStatus();
}

TStatus TConsensusObject::LoadFromFile(const QString& fileName)
{
    return Load(fileName);
}

QString ConsensusDataFile()
{
    TRegistry registry;
    // When the key cannot be opened, or the value is missing or empty, the name falls back to a
    // fixed file in UserDataDir.
    if (registry.OpenKey(QStringLiteral("\\SOFTWARE\\KORVANTA\\OLM_PILESORTS"), false)) {
        const std::optional<QString> file = registry.ReadString(QStringLiteral("ConsensusDataFile"));
        if (file && !file->isEmpty()) {
            return *file;
        }
    }
    return UserDataDir() + QStringLiteral("aaa.txt");
}

TStatus LoadConsensusDataFile()
{
    try {
        // The object lives only inside this call, so whatever was read is discarded once the
        // status is returned.
        TConsensusObject data;
        return data.Load(ConsensusDataFile());
    } catch (const std::exception& error) {
        // Out of memory on a huge file, say: the command ends with the reason, never with "Done".
        return TStatus::Failure(QString::fromLocal8Bit(error.what()));
    }
}

QString ConsensusLoadMessage(const TStatus& loaded)
{
    return loaded ? QStringLiteral("Done") : loaded.error();
}
