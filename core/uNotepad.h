// SPDX-License-Identifier: MIT
// Keeps the user's own Notepad settings as they were when the program started.
#pragma once

#include <QString>

#include <array>

/// \brief The Notepad values saved at start-up; integers hold NotepadValueMissing when absent.
struct TNotepadRegistryData
{
    static constexpr int IntegerCount = 24;
    std::array<int, IntegerCount> Integers{};
    QString FaceName;
};

/// Marks a value that was not present at start-up and is therefore never written back.
inline constexpr int NotepadValueMissing = -999999;

/// \brief Reads Notepad's per-user settings when created and writes exactly those values back when
/// destroyed. Where Notepad keeps no settings (the usual case on Linux) it reads nothing and writes
/// nothing.
class TNotepad
{
public:
    TNotepad();
    ~TNotepad();
    TNotepad(const TNotepad&) = delete;
    TNotepad& operator=(const TNotepad&) = delete;

    bool ReadSettings();
    bool RestoreSettings();

    bool SettingsRead() const { return m_settingsRead; }
    const TNotepadRegistryData& Data() const { return m_data; }

    static const QString& KeyPath();

private:
    TNotepadRegistryData m_data;
    bool m_settingsRead = false;
};
