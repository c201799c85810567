// SPDX-License-Identifier: MIT
#include "core/uStagedFile.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <utility>

namespace {

std::atomic<TStagedFile::TWriteFunction> WriteFunction{nullptr};
std::atomic<TStagedFile::TSyncFunction> SyncFunction{nullptr};
std::atomic<TStagedFile::TOpenFunction> OpenFunction{nullptr};
std::atomic<TStagedFile::TRenameFunction> RenameFunction{nullptr};

int OpenFile(const char* path, int flags, mode_t mode)
{
    const TStagedFile::TOpenFunction open = OpenFunction.load();
    return open ? open(path, flags, mode) : ::open(path, flags, mode);
}

int SyncFile(int fd)
{
    const TStagedFile::TSyncFunction sync = SyncFunction.load();
    return sync ? sync(fd) : ::fdatasync(fd);
}

int RenameFile(const char* from, const char* to)
{
    const TStagedFile::TRenameFunction rename = RenameFunction.load();
    return rename ? rename(from, to) : ::rename(from, to);
}

/// What follows the target's name in a temporary name: ".~" and this many characters of 0-9 and a-z, as
/// many as a 64-bit number takes in base 36, so that every temporary name has the same length.
constexpr qsizetype TemporarySuffixDigits = 13;
constexpr QByteArrayView TemporaryMark(".~");

/// A name beside the target that no file is likely to have; the caller creates it exclusively.
QByteArray TemporaryNameFor(const QByteArray& target)
{
    const QByteArray digits = QByteArray::number(QRandomGenerator::global()->generate64(), 36);
    return target + TemporaryMark.toByteArray() + QByteArray(TemporarySuffixDigits - digits.size(), '0') +
           digits;
}

/// Whether the entry name is one TemporaryNameFor gives for a target of that (last) name.
bool IsTemporaryNameOf(const char* entry, const QByteArray& targetName)
{
    const QByteArrayView name(entry, qsizetype(std::strlen(entry)));
    const qsizetype prefix = targetName.size() + TemporaryMark.size();
    if (name.size() != prefix + TemporarySuffixDigits || !name.startsWith(targetName) ||
        name.sliced(targetName.size(), TemporaryMark.size()) != TemporaryMark) {
        return false;
    }
    const QByteArrayView digits = name.sliced(prefix);
    return std::all_of(digits.begin(), digits.end(),
                       [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z'); });
}

/// Takes the lock that tells a save still running from a temporary file left behind: a save holds it on
/// its file from the start until the file is in place, and a killed program holds no lock.
bool LockFile(int fd, bool wait)
{
    for (;;) {
        if (::flock(fd, LOCK_EX | (wait ? 0 : LOCK_NB)) == 0) {
            return true;
        }
        if (errno != EINTR) {
            return false;
        }
    }
}

/// The path a save of fileName replaces: a symbolic link is followed to the file it names (even one that
/// does not exist yet), as far as links go.
QByteArray ResolvedTarget(const QString& fileName)
{
    QFileInfo info(fileName);
    int depth = 128; // a loop of links is not followed for ever
    while (--depth > 0 && info.isSymLink()) {
        info.setFile(info.symLinkTarget());
    }
    return QFile::encodeName(depth > 0 ? info.filePath() : fileName);
}

QByteArray FolderOf(const QByteArray& path)
{
    const qsizetype slash = path.lastIndexOf('/');
    return slash < 0 ? QByteArray(".") : slash == 0 ? QByteArray("/") : path.left(slash);
}

QByteArray LastNameOf(const QByteArray& path)
{
    return path.mid(path.lastIndexOf('/') + 1);
}

/// Opens an entry of the folder to look at and lock it, without following a link and without waiting (a
/// pipe); a file that may not be read is tried for writing, which neither cuts nor changes it.
int OpenToLook(int folder, const char* name)
{
    constexpr int How = O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
    const int fd = ::openat(folder, name, O_RDONLY | How);
    return fd >= 0 || errno != EACCES ? fd : ::openat(folder, name, O_WRONLY | How);
}

/// Removes the temporary files earlier saves of the target left when they were killed before putting them in
/// place: names of the target's own temporary pattern only, regular files with no other link, and only those
/// no running save holds locked. A file that cannot be looked at closely is left.
void RemoveLeftTemporaries(const QByteArray& target)
{
    const QByteArray targetName = LastNameOf(target);
    DIR* folder = ::opendir(FolderOf(target).constData());
    if (folder == nullptr) {
        return;
    }
    const int folderFd = ::dirfd(folder);
    while (const dirent* entry = ::readdir(folder)) {
        if ((entry->d_type != DT_REG && entry->d_type != DT_UNKNOWN) ||
            !IsTemporaryNameOf(entry->d_name, targetName)) {
            continue;
        }
        const int fd = OpenToLook(folderFd, entry->d_name);
        if (fd < 0) {
            continue;
        }
        struct stat opened = {};
        struct stat named = {};
        // Locked, the file is no save's any more; the name must still be that file when it goes.
        if (::fstat(fd, &opened) == 0 && S_ISREG(opened.st_mode) && opened.st_nlink == 1 &&
            LockFile(fd, false) && ::fstatat(folderFd, entry->d_name, &named, AT_SYMLINK_NOFOLLOW) == 0 &&
            named.st_dev == opened.st_dev && named.st_ino == opened.st_ino) {
            ::unlinkat(folderFd, entry->d_name, 0);
        }
        ::close(fd);
    }
    ::closedir(folder);
}

#ifdef O_TMPFILE
/// An unnamed file is put in place through its name under /proc: without /proc, files are named at once.
bool UnnamedFilesCanBePlaced()
{
    static const bool available = ::access("/proc/self/fd", X_OK) == 0;
    return available;
}
#endif

/// Writes every byte, or fails with errno set: a short write is continued, so that a full disk shows as
/// the error of the next one.
bool WriteAll(int fd, const char* data, qsizetype size)
{
    const TStagedFile::TWriteFunction write = WriteFunction.load();
    while (size > 0) {
        const ssize_t written = write ? write(fd, data, size_t(size)) : ::write(fd, data, size_t(size));
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        if (written == 0) {
            errno = EIO; // a device that takes nothing would be asked for ever
            return false;
        }
        data += written;
        size -= written;
    }
    return true;
}

} // namespace

TStagedFile::TStagedFile(const QString& fileName) : m_target(QFile::encodeName(fileName)) {}

TStagedFile::~TStagedFile()
{
    Discard();
}

TStagedFile::TStagedFile(TStagedFile&& other) noexcept
    : m_target(std::move(other.m_target)), m_tempName(std::move(other.m_tempName)),
      m_fd(std::exchange(other.m_fd, -1)), m_flushed(std::exchange(other.m_flushed, false)),
      m_error(std::exchange(other.m_error, 0))
{
}

TStagedFile& TStagedFile::operator=(TStagedFile&& other) noexcept
{
    if (this != &other) {
        Discard();
        m_target = std::move(other.m_target);
        m_tempName = std::move(other.m_tempName);
        m_fd = std::exchange(other.m_fd, -1);
        m_flushed = std::exchange(other.m_flushed, false);
        m_error = std::exchange(other.m_error, 0);
    }
    return *this;
}

TStatus TStagedFile::Fail(int error)
{
    m_error = error;
    Discard();
    return TStatus::Failure(Error());
}

TStatus TStagedFile::Stage(const QByteArray& bytes)
{
    Discard();
    m_error = 0;
    struct stat existing = {};
    bool exists = ::lstat(m_target.constData(), &existing) == 0;
    if (exists && S_ISLNK(existing.st_mode)) {
        m_target = ResolvedTarget(QFile::decodeName(m_target));
        exists = ::stat(m_target.constData(), &existing) == 0;
    }
    if (exists && S_ISDIR(existing.st_mode)) {
        return Fail(EISDIR);
    }
    if (exists && ::access(m_target.constData(), W_OK) != 0) {
        return Fail(errno);
    }
    RemoveLeftTemporaries(m_target);
    // Until the owner and permissions of the file it replaces are copied, nobody else may read the new file.
    const mode_t mode = exists ? 0600 : 0666;
#ifdef O_TMPFILE
    // An unnamed file leaves nothing behind when the program dies before the file is put in place.
    if (UnnamedFilesCanBePlaced()) {
        m_fd = OpenFile(FolderOf(m_target).constData(), O_TMPFILE | O_WRONLY | O_CLOEXEC, mode);
        if (m_fd < 0 && errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) {
            return Fail(errno);
        }
        // Locked before it has a name, so that no other save takes it for one left behind.
        if (m_fd >= 0) {
            (void)LockFile(m_fd, true);
        }
    }
#endif
    int openError = 0;
    for (int attempt = 0; m_fd < 0 && attempt < 16; ++attempt) {
        m_tempName = TemporaryNameFor(m_target);
        m_fd = OpenFile(m_tempName.constData(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, mode);
        openError = errno;
        if (m_fd < 0 && errno != EEXIST) {
            break;
        }
        if (m_fd >= 0) {
            // Another save may have taken the new name for one left behind and removed it before the lock
            // was taken: then the file has no name any more, and the next one is tried.
            struct stat opened = {};
            (void)LockFile(m_fd, true);
            if (::fstat(m_fd, &opened) == 0 && opened.st_nlink == 0) {
                ::close(m_fd);
                m_fd = -1;
                openError = EEXIST;
            }
        }
    }
    if (m_fd < 0) {
        m_tempName.clear();
        return Fail(openError);
    }
    if (exists) {
        // The owner and the group stay where the system allows it: the superuser gives both back, another
        // user the group he belongs to; where it refuses, the file is the saver's.
        struct stat made = {};
        if (::fstat(m_fd, &made) == 0 && (made.st_uid != existing.st_uid || made.st_gid != existing.st_gid) &&
            ::fchown(m_fd, existing.st_uid, existing.st_gid) != 0) {
            (void)::fchown(m_fd, uid_t(-1), existing.st_gid);
        }
        // After the owner, as changing it clears the set-user-ID and set-group-ID bits. A read-only file
        // stays read-only (the owner may still replace it where the system lets him).
        if (::fchmod(m_fd, existing.st_mode & 07777) != 0) {
            return Fail(errno);
        }
    }
    if (!WriteAll(m_fd, bytes.constData(), bytes.size())) {
        return Fail(errno);
    }
#ifdef SYNC_FILE_RANGE_WRITE
    // Only a start: the disk takes the bytes of many files at once while the next ones are made.
    ::sync_file_range(m_fd, 0, 0, SYNC_FILE_RANGE_WRITE);
#endif
    return TStatus();
}

TStatus TStagedFile::Flush()
{
    if (m_fd < 0) {
        if (m_error == 0) {
            m_error = EBADF;
        }
        return TStatus::Failure(Error());
    }
    // On disk before it is put in place: after a crash the target is the old file or the whole new one. A
    // disk that takes the bytes only now (a network file system) reports a full disk here.
    if (SyncFile(m_fd) != 0) {
        return Fail(errno);
    }
    m_flushed = true;
    return TStatus();
}

TStatus TStagedFile::Commit()
{
    if (m_fd < 0 || !m_flushed) {
        if (m_error == 0) {
            m_error = EBADF;
        }
        return TStatus::Failure(Error());
    }
    bool placed = false;
    int error = 0;
    if (m_tempName.isEmpty()) {
        const QByteArray self = "/proc/self/fd/" + QByteArray::number(m_fd);
        placed = ::linkat(AT_FDCWD, self.constData(), AT_FDCWD, m_target.constData(), AT_SYMLINK_FOLLOW) == 0;
        error = placed ? 0 : errno;
        if (!placed && error == EEXIST) {
            // An existing target is replaced in one step: the new file gets a name of its own first.
            const QByteArray temporary = TemporaryNameFor(m_target);
            if (::linkat(AT_FDCWD, self.constData(), AT_FDCWD, temporary.constData(), AT_SYMLINK_FOLLOW) ==
                0) {
                placed = RenameFile(temporary.constData(), m_target.constData()) == 0;
                error = placed ? 0 : errno;
                if (!placed) {
                    ::unlink(temporary.constData());
                }
            } else {
                error = errno;
            }
        }
    } else {
        placed = RenameFile(m_tempName.constData(), m_target.constData()) == 0;
        error = placed ? 0 : errno;
        if (placed) {
            m_tempName.clear();
        }
    }
    Discard();
    m_error = error;
    return placed ? TStatus() : TStatus::Failure(Error());
}

void TStagedFile::Discard()
{
    // The name goes before the lock: a named temporary file never stands unlocked while its save runs.
    if (!m_tempName.isEmpty()) {
        ::unlink(m_tempName.constData());
        m_tempName.clear();
    }
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
    m_flushed = false;
}

QString TStagedFile::Error() const
{
    return m_error == 0 ? QString() : qt_error_string(m_error);
}

TStagedFile::TWriteFunction TStagedFile::SetWriteFunction(TWriteFunction write)
{
    return WriteFunction.exchange(write);
}

TStagedFile::TSyncFunction TStagedFile::SetSyncFunction(TSyncFunction sync)
{
    return SyncFunction.exchange(sync);
}

TStagedFile::TOpenFunction TStagedFile::SetOpenFunction(TOpenFunction open)
{
    return OpenFunction.exchange(open);
}

TStagedFile::TRenameFunction TStagedFile::SetRenameFunction(TRenameFunction rename)
{
    return RenameFunction.exchange(rename);
}

std::size_t TStagedFile::OpenAtOnce()
{
    constexpr std::size_t Most = 256; // enough to keep the disk busy
    rlimit limit = {};
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) {
        return Most;
    }
    return std::clamp<std::size_t>(std::size_t(limit.rlim_cur / 4), 1, Most);
}

TStatus SaveBytesToFile(const QString& fileName, const QByteArray& bytes)
{
    if (fileName.isEmpty()) {
        return TStatus::Failure(qt_error_string(ENOENT));
    }
    TStagedFile file(fileName);
    TStatus status = file.Stage(bytes);
    if (status) {
        status = file.Flush();
    }
    return status ? file.Commit() : status;
}

TStatus SaveLinesToFile(const QString& fileName, const QStringList& lines)
{
    qsizetype size = 0;
    for (const QString& line : lines) {
        size += line.size() + 2;
    }
    QByteArray bytes;
    bytes.reserve(size);
    for (const QString& line : lines) {
        bytes += line.toUtf8();
        bytes += "\r\n";
    }
    return SaveBytesToFile(fileName, bytes);
}
