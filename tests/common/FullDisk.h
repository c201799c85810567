// SPDX-License-Identifier: MIT
// A real full file system for the tests of saving: a small tmpfs of its own, filled to the last block.
#pragma once

#include "core/uGlobalVars.h"

#include "common/DialogScript.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QtGlobal>

#include <gtest/gtest.h>

#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <ostream>

/// \brief A 1 MiB tmpfs mounted on a fresh temporary folder of its own (parallel tests never share one) and
/// unmounted when the object goes, also when the test fails. Mounting needs the right to mount (the
/// superuser, as the CI runs): where it is refused, Mounted is false and Why says why, for a skip.
///
/// Files put there before Fill stay; Fill then takes every block left, so that the next file written fails
/// as on a full disk ("No space left on device").
class TFullDisk
{
public:
    TFullDisk()
    {
        if (!m_folder.isValid()) {
            m_why = QStringLiteral("no temporary folder: ") + m_folder.errorString();
            return;
        }
        m_path = QFile::encodeName(m_folder.path());
        if (::mount("tmpfs", m_path.constData(), "tmpfs", MS_NOSUID | MS_NODEV, "size=1m,mode=0755") != 0) {
            m_why = QStringLiteral("a tmpfs cannot be mounted here (%1): the full-disk saves are not tested")
                        .arg(QString::fromLocal8Bit(std::strerror(errno)));
            return;
        }
        m_mounted = true;
    }
    ~TFullDisk()
    {
        if (m_mounted) {
            // Lazily, so that a file a failed test left open never keeps the mount alive.
            ::umount2(m_path.constData(), MNT_DETACH);
        }
    }
    TFullDisk(const TFullDisk&) = delete;
    TFullDisk& operator=(const TFullDisk&) = delete;

    bool Mounted() const { return m_mounted; }
    const QString& Why() const { return m_why; }
    /// The mounted folder with a trailing slash.
    QString Dir() const { return m_folder.path() + u'/'; }
    QString Path(const QString& name) const { return Dir() + name; }

    /// Writes the filler file "filler" until the file system has no block left; false when it never filled.
    bool Fill() const
    {
        const int fd = ::open(QFile::encodeName(Path(FillerName())).constData(),
                              O_CREAT | O_WRONLY | O_TRUNC | O_CLOEXEC, 0644);
        if (fd < 0) {
            return false;
        }
        const QByteArray block(4096, 'f');
        bool full = false;
        // A write cut short is followed by one that finds no room at all.
        for (int attempt = 0; attempt < 100000; ++attempt) {
            const ssize_t done = ::write(fd, block.constData(), size_t(block.size()));
            if (done <= 0) {
                full = done < 0 && errno == ENOSPC;
                break;
            }
        }
        ::close(fd);
        return full;
    }
    static QString FillerName() { return QStringLiteral("filler"); }
    /// Every entry of the folder (hidden ones too), the filler left out, sorted by name.
    QStringList Entries(const QString& folder = QString()) const
    {
        QStringList entries =
            QDir(folder.isEmpty() ? Dir() : folder)
                .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
        entries.removeAll(FillerName());
        return entries;
    }

private:
    QTemporaryDir m_folder;
    QByteArray m_path;
    QString m_why;
    bool m_mounted = false;
};

/// One save of a full-disk table: the files it writes (names on the disk), whether they exist before, and the
/// command itself, driven through the window of the test with the dialogs it shows. Save returns the log
/// lines the failure must end with.
template <class TTest> struct TFullDiskSave
{
    const char* Name;
    QStringList Files;
    bool Existing;
    std::function<QStringList(TTest&)> Save;
};

template <class TTest> void PrintTo(const TFullDiskSave<TTest>& save, std::ostream* os)
{
    *os << save.Name;
}

/// The shown workbench of a program's window test (TWindowTest) with the study Study() names open, and a full
/// disk of its own; where no such disk can be mounted the test is skipped. TCase is a row of the test's
/// table.
template <class TWindowTest, class TCase>
class TFullDiskWindowTest : public TWindowTest, public ::testing::WithParamInterface<TCase>
{
protected:
    void SetUp() override
    {
        TWindowTest::SetUp();
        if (!m_disk.Mounted()) {
            GTEST_SKIP() << m_disk.Why().toStdString();
        }
        TDialogScript script;
        this->Open(script, Study());
        ASSERT_TRUE(Globals().DataProcessed());
    }
    /// The study opened before each save.
    virtual QString Study() const = 0;
    QString Disk(const QString& name) const { return m_disk.Path(name); }

    TFullDisk m_disk;
};

/// OLM_DATA_DIR names another folder while the object lives, so the temporary files go to the full disk.
class TDataDirScope
{
public:
    explicit TDataDirScope(const QString& folder) : m_previous(qgetenv("OLM_DATA_DIR"))
    {
        qputenv("OLM_DATA_DIR", QFile::encodeName(folder));
    }
    ~TDataDirScope() { qputenv("OLM_DATA_DIR", m_previous); }
    TDataDirScope(const TDataDirScope&) = delete;
    TDataDirScope& operator=(const TDataDirScope&) = delete;

private:
    QByteArray m_previous;
};
