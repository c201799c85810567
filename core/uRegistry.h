// SPDX-License-Identifier: MIT
// The settings store: registry-style keys and named values kept in per-user settings files.
#pragma once

#include <QString>

#include <memory>
#include <optional>

class QSettings;

/// \brief A registry stand-in over QSettings. A key path such as "\SOFTWARE\KORVANTA\OLM_PILESORTS" names
/// one settings file: the part after "SOFTWARE" is the organisation ("KORVANTA"), the rest the application
/// ("OLM_PILESORTS"). Both roots of the desktop registry (current user, local machine) are per-user here:
/// the programs never need administrator rights. Every write reaches the file at once.
class TRegistry
{
public:
    TRegistry();
    ~TRegistry();
    TRegistry(const TRegistry&) = delete;
    TRegistry& operator=(const TRegistry&) = delete;

    /// Opens a key; without canCreate a key that has never been written does not open.
    bool OpenKey(const QString& keyPath, bool canCreate);
    void CloseKey();
    bool IsOpen() const { return m_settings != nullptr; }

    bool ValueExists(const QString& name) const;
    /// The stored text, or nothing when the key is closed or the value is missing.
    std::optional<QString> ReadString(const QString& name) const;
    /// The stored whole number, or nothing when it is missing or is not a 32-bit integer.
    std::optional<int> ReadInteger(const QString& name) const;
    bool WriteString(const QString& name, const QString& value);
    bool WriteInteger(const QString& name, int value);

    /// Folder that holds the settings files: $OLM_SETTINGS_DIR when set, else the desktop's per-user
    /// configuration folder. Tests point it at a temporary folder.
    static QString StorageFolder();
    static void SetStorageFolder(const QString& folder);

private:
    QString FileNameOfKey(const QString& keyPath) const;
    bool Sync();

    std::unique_ptr<QSettings> m_settings;
};
