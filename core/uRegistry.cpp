// SPDX-License-Identifier: MIT
#include "core/uRegistry.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>
#include <QStringList>

#include <limits>

namespace {

QString& StorageOverride()
{
    // A function-local static: one folder per process, shared by every TRegistry and empty until
    // SetStorageFolder sets it.
    static QString folder;
    return folder;
}

} // namespace

TRegistry::TRegistry() = default;

TRegistry::~TRegistry()
{
    // Closing also syncs any settings still pending.
    CloseKey();
}

QString TRegistry::StorageFolder()
{
    // The folder is chosen in this order: a set override, then the OLM_SETTINGS_DIR variable, then
    // the generic config location.
    if (!StorageOverride().isEmpty()) {
        return StorageOverride();
    }
    const QString fromEnvironment = qEnvironmentVariable("OLM_SETTINGS_DIR");
    if (!fromEnvironment.isEmpty()) {
        return fromEnvironment;
    }
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
}

void TRegistry::SetStorageFolder(const QString& folder)
{
    StorageOverride() = folder;
}

QString TRegistry::FileNameOfKey(const QString& keyPath) const
{
    // Both slash kinds separate parts, empty parts are dropped, and a leading "SOFTWARE" is
    // removed whatever its case.
    QStringList parts = QString(keyPath).replace(u'/', u'\\').split(u'\\', Qt::SkipEmptyParts);
    if (!parts.isEmpty() && parts.first().compare(QStringLiteral("SOFTWARE"), Qt::CaseInsensitive) == 0) {
        parts.removeFirst();
    }
    if (parts.isEmpty()) {
        return QString();
    }
    for (const QString& part : parts) {
        // Rejecting "." and ".." keeps a key path from climbing out of the storage folder.
        if (part == QStringLiteral("..") || part == QStringLiteral(".")) {
            return QString();
        }
    }
    // "SOFTWARE\Org\App\Sub" becomes Org/App_Sub.conf, and a lone "Org" becomes Org/Org.conf.
    const QString organisation = parts.takeFirst();
    const QString application = parts.isEmpty() ? organisation : parts.join(u'_');
    return StorageFolder() + u'/' + organisation + u'/' + application + QStringLiteral(".conf");
}

bool TRegistry::OpenKey(const QString& keyPath, bool canCreate)
{
    // Opening always closes and syncs the key that was open before.
    CloseKey();
    const QString fileName = FileNameOfKey(keyPath);
    if (fileName.isEmpty()) {
        return false;
    }
    if (!QFileInfo::exists(fileName)) {
        if (!canCreate) {
            return false;
        }
        // An empty key is a file of its own, so that a later open without creating finds it.
        QFile key(fileName);
        if (!QDir().mkpath(QFileInfo(fileName).absolutePath()) || !key.open(QIODevice::WriteOnly)) {
            return false;
        }
    }
    m_settings = std::make_unique<QSettings>(fileName, QSettings::IniFormat);
    // Returns true only when QSettings reports no error on the file.
    return m_settings->status() == QSettings::NoError;
}

void TRegistry::CloseKey()
{
    if (m_settings) {
        m_settings->sync();
        m_settings.reset();
    }
}

bool TRegistry::ValueExists(const QString& name) const
{
    return m_settings && m_settings->contains(name);
}

std::optional<QString> TRegistry::ReadString(const QString& name) const
{
    if (!ValueExists(name)) {
        return std::nullopt;
    }
    return m_settings->value(name).toString();
}

std::optional<int> TRegistry::ReadInteger(const QString& name) const
{
    if (!ValueExists(name)) {
        return std::nullopt;
    }
    bool ok = false;
    // The value is read as text and parsed, so stored numbers and numeric strings both work. A
    // value outside the int range gives no result.
    const qlonglong value = m_settings->value(name).toString().trimmed().toLongLong(&ok);
    if (!ok || value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max()) {
        return std::nullopt;
    }
    return static_cast<int>(value);
}

bool TRegistry::Sync()
{
    // m_settings must be open here; both write methods check that before calling Sync.
    m_settings->sync();
    return m_settings->status() == QSettings::NoError;
}

bool TRegistry::WriteString(const QString& name, const QString& value)
{
    if (!m_settings) {
        return false;
    }
    // Every write is synced at once, so each call reports whether the file was written.
    m_settings->setValue(name, value);
    return Sync();
}

bool TRegistry::WriteInteger(const QString& name, int value)
{
    if (!m_settings) {
        return false;
    }
    m_settings->setValue(name, value);
    return Sync();
}
