// SPDX-License-Identifier: MIT
// The parts of the save route the tests look at from outside: its temporary names and its counts.
#pragma once

#include "core/uStagedFile.h"

#include <QFile>
#include <QString>

#include <ctime>

/// \brief What a test needs to plant a file a killed save left, and to see what the default route does.
struct TStagedFileTestAccess
{
    /// A name a save of the target would give its temporary file, beside the target.
    static QString TemporaryNameOf(const QString& target)
    {
        return QFile::decodeName(TStagedFile::TemporaryNameOf(QFile::encodeName(target)));
    }
    /// How many files the system's own route (no test function set) made durable so far.
    static long SystemSyncCount() { return TStagedFile::SystemSyncCount(); }
    /// How many times the saves read a folder to find files left behind so far.
    static long FolderReadCount() { return TStagedFile::FolderReadCount(); }
};

/// \brief While one lives, saves judge the files beside their target as if eleven minutes had passed: a file
/// made now has stood unchanged long enough to be taken for one a killed save left.
class TElevenMinutesLater
{
public:
    TElevenMinutesLater() : m_previous(TStagedFile::SetClockFunction(&Later)) {}
    ~TElevenMinutesLater() { TStagedFile::SetClockFunction(m_previous); }
    TElevenMinutesLater(const TElevenMinutesLater&) = delete;
    TElevenMinutesLater& operator=(const TElevenMinutesLater&) = delete;

    static time_t Later(time_t* now)
    {
        const time_t later = ::time(nullptr) + 11 * 60;
        if (now != nullptr) {
            *now = later;
        }
        return later;
    }

private:
    TStagedFile::TClockFunction m_previous;
};
