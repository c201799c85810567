// SPDX-License-Identifier: MIT
#include "core/uStagedFile.h"

#include "platform/posix/uFileAccess.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <dirent.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstring>
#include <map>
#include <mutex>
#include <utility>
#include <vector>

namespace {

std::atomic<TStagedFile::TWriteFunction> WriteFunction{nullptr};
std::atomic<TStagedFile::TSyncFunction> SyncFunction{nullptr};
std::atomic<TStagedFile::TOpenFunction> OpenFunction{nullptr};
std::atomic<TStagedFile::TRenameFunction> RenameFunction{nullptr};
std::atomic<TStagedFile::TClockFunction> ClockFunction{nullptr};
std::atomic<TStagedFile::TRemoveFunction> RemoveFunction{nullptr};
std::atomic<TStagedFile::TReadFolderFunction> ReadFolderFunction{nullptr};
// What the tests read to see that a batch reads its folder once.
std::atomic<long> FolderReads{0};

int OpenFile(const char* path, int flags, mode_t mode)
{
    const TStagedFile::TOpenFunction open = OpenFunction.load();
    return open ? open(path, flags, mode) : ::open(path, flags, mode);
}

int SyncFile(int fd)
{
    const TStagedFile::TSyncFunction sync = SyncFunction.load();
    return sync != nullptr ? sync(fd) : SyncData(fd);
}

int RenameFile(const char* from, const char* to)
{
    const TStagedFile::TRenameFunction rename = RenameFunction.load();
    return rename ? rename(from, to) : ::rename(from, to);
}

int RemoveFile(const char* path)
{
    const TStagedFile::TRemoveFunction remove = RemoveFunction.load();
    return remove ? remove(path) : ::unlink(path);
}

dirent* ReadFolder(DIR* folder)
{
    const TStagedFile::TReadFolderFunction read = ReadFolderFunction.load();
    return read ? read(folder) : ::readdir(folder);
}

time_t Now()
{
    const TStagedFile::TClockFunction clock = ClockFunction.load();
    return clock ? clock(nullptr) : ::time(nullptr);
}

/// What follows the target's name in a temporary name: ".~", characters of 0-9 and a-z chosen at random,
/// then characters of a check of those and of the target's whole name. Every temporary name has the same
/// length past the (maybe cut) target name.
constexpr QByteArrayView TemporaryMark(".~");
constexpr qsizetype RandomDigits = 6;
constexpr qsizetype CheckDigits = 7;
constexpr qsizetype TemporarySuffixSize = TemporaryMark.size() + RandomDigits + CheckDigits;
/// How long a file left beside the target must have stood unchanged before a save removes it: a save
/// running on another machine (whose locks this machine may not see) changes its file all the time.
constexpr time_t LeftAlone = 10 * 60;

bool IsDigit36(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z');
}

/// The number written with exactly `digits` characters of 0-9 and a-z (the number is below 36^digits).
QByteArray Digits36(std::uint64_t number, qsizetype digits)
{
    QByteArray text(digits, '0');
    for (qsizetype k = digits - 1; k >= 0; --k, number /= 36) {
        text[k] = "0123456789abcdefghijklmnopqrstuvwxyz"[number % 36];
    }
    return text;
}

std::uint64_t Power36(qsizetype digits)
{
    std::uint64_t power = 1;
    while (digits-- > 0) {
        power *= 36;
    }
    return power;
}

/// The check a temporary name carries: a 64-bit FNV-1a hash of the target's whole name and the random
/// characters, mixed (splitmix64's finish) so that every digit depends on every byte.
QByteArray CheckDigitsOf(const QByteArray& targetName, QByteArrayView random)
{
    std::uint64_t hash = 0xcbf29ce484222325ULL;
    const auto add = [&hash](QByteArrayView bytes) {
        for (const char c : bytes) {
            hash = (hash ^ std::uint8_t(c)) * 0x100000001b3ULL;
        }
    };
    add("OLM staged file");
    add(QByteArrayView("\0", 1));
    add(targetName);
    add(QByteArrayView("\0", 1));
    add(random);
    hash = (hash ^ (hash >> 30)) * 0xbf58476d1ce4e5b9ULL;
    hash = (hash ^ (hash >> 27)) * 0x94d049bb133111ebULL;
    hash ^= hash >> 31;
    return Digits36(hash % Power36(CheckDigits), CheckDigits);
}

/// The longest name the folder takes.
qsizetype NameLimitOf(const QByteArray& folder)
{
    const long limit = ::pathconf(folder.constData(), _PC_NAME_MAX);
    return limit > 0 ? qsizetype(limit) : qsizetype(NAME_MAX);
}

/// The part of the target's name a temporary name begins with: the whole name, or as much as leaves room
/// for the suffix, cut before a character (never inside one of UTF-8).
QByteArray TemporaryPrefixOf(const QByteArray& targetName, qsizetype nameLimit)
{
    qsizetype size = std::min(targetName.size(), std::max<qsizetype>(nameLimit - TemporarySuffixSize, 1));
    for (int back = 0;
         back < 3 && size > 1 && size < targetName.size() && (std::uint8_t(targetName[size]) & 0xc0) == 0x80;
         ++back) {
        --size;
    }
    return targetName.left(size);
}

/// A name beside the target that no file is likely to have, which a later save can tell for one of its
/// own; the caller creates it exclusively.
QByteArray TemporaryNameFor(const QByteArray& target)
{
    const QByteArray folder = target.left(target.lastIndexOf('/') + 1);
    const QByteArray targetName = target.mid(folder.size());
    const QByteArray random =
        // The system's generator: programs forked from one (which share the state of any other) still
        // draw different names.
        Digits36(QRandomGenerator::system()->generate64() % Power36(RandomDigits), RandomDigits);
    return folder + TemporaryPrefixOf(targetName, NameLimitOf(folder.isEmpty() ? QByteArray(".") : folder)) +
           TemporaryMark.toByteArray() + random + CheckDigitsOf(targetName, random);
}

/// Whether a folder entry has the shape of a temporary name of some target: a name, ".~", then characters
/// of 0-9 and a-z.
bool HasTemporaryShape(QByteArrayView name)
{
    if (name.size() <= TemporarySuffixSize ||
        name.sliced(name.size() - TemporarySuffixSize, TemporaryMark.size()) != TemporaryMark) {
        return false;
    }
    const QByteArrayView digits = name.last(RandomDigits + CheckDigits);
    return std::all_of(digits.begin(), digits.end(), IsDigit36);
}

/// Whether the entry name is one TemporaryNameFor gives for a target of that (last) name: its prefix and
/// its check.
bool IsTemporaryNameOf(QByteArrayView name, const QByteArray& targetName, const QByteArray& prefix)
{
    if (name.size() != prefix.size() + TemporarySuffixSize || !name.startsWith(prefix) ||
        !HasTemporaryShape(name)) {
        return false;
    }
    const QByteArrayView random = name.sliced(prefix.size() + TemporaryMark.size(), RandomDigits);
    return name.last(CheckDigits) == CheckDigitsOf(targetName, random);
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

/// The entries of a folder that have the shape of a temporary name and may be regular files.
std::vector<QByteArray> ReadTemporaryShapedNames(const QByteArray& folder)
{
    std::vector<QByteArray> names;
    DIR* reading = ::opendir(folder.constData());
    if (reading == nullptr) {
        return names;
    }
    ++FolderReads;
    while (const dirent* entry = ReadFolder(reading)) {
        const QByteArrayView name(entry->d_name, qsizetype(std::strlen(entry->d_name)));
        if ((entry->d_type == DT_REG || entry->d_type == DT_UNKNOWN) && HasTemporaryShape(name)) {
            names.emplace_back(name.toByteArray());
        }
    }
    ::closedir(reading);
    return names;
}

/// The folder readings a batch shares while a TSharedFolderReading lives.
struct TSharedReadings
{
    std::mutex Lock;
    int Users = 0;
    std::map<QByteArray, std::vector<QByteArray>> Names; // by folder
};

TSharedReadings& SharedReadings()
{
    static TSharedReadings readings;
    return readings;
}

/// The temporary-shaped names of the folder: read now, or once for a whole batch.
std::vector<QByteArray> TemporaryShapedNamesIn(const QByteArray& folder)
{
    TSharedReadings& shared = SharedReadings();
    std::unique_lock lock(shared.Lock);
    if (shared.Users == 0) {
        lock.unlock();
        return ReadTemporaryShapedNames(folder);
    }
    // Read under the lock: the other saves of the batch wait for this one reading rather than make theirs.
    auto [found, added] = shared.Names.try_emplace(folder);
    if (added) {
        found->second = ReadTemporaryShapedNames(folder);
    }
    return found->second;
}

/// Removes the temporary files earlier saves of the target left when they were killed before putting them in
/// place: names whose check holds for the target only, regular files with no other link, that no running
/// save holds locked and that have not changed for a while. A file that cannot be looked at closely is left.
void RemoveLeftTemporaries(const QByteArray& target)
{
    const QByteArray folder = FolderOf(target);
    const QByteArray targetName = LastNameOf(target);
    const QByteArray prefix = TemporaryPrefixOf(targetName, NameLimitOf(folder));
    for (const QByteArray& name : TemporaryShapedNamesIn(folder)) {
        if (!IsTemporaryNameOf(name, targetName, prefix)) {
            continue;
        }
        const QByteArray path = folder + '/' + name;
        const int fd = OpenToLook(path.constData());
        if (fd < 0) {
            continue;
        }
        struct stat opened = {};
        struct stat named = {};
        // Locked, the file is no save's on this machine any more; unchanged for a while, none elsewhere
        // writes it; and the name must still be that file when it goes.
        if (::fstat(fd, &opened) == 0 && S_ISREG(opened.st_mode) && opened.st_nlink == 1 &&
            LockFile(fd, false) && std::max(opened.st_mtime, opened.st_ctime) + LeftAlone <= Now() &&
            ::lstat(path.constData(), &named) == 0 && named.st_dev == opened.st_dev &&
            named.st_ino == opened.st_ino) {
            RemoveFile(path.constData());
        }
        ::close(fd);
    }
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
      m_error(std::exchange(other.m_error, 0)), m_why(std::move(other.m_why))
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
        m_why = std::move(other.m_why);
    }
    return *this;
}

TStatus TStagedFile::Fail(int error, const QString& why)
{
    m_error = error;
    m_why = why;
    Discard();
    return TStatus::Failure(Error());
}

TStatus TStagedFile::Stage(const QByteArray& bytes)
{
    Discard();
    m_error = 0;
    m_why.clear();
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
    const QByteArray folder = FolderOf(m_target);
    // A folder that keeps every name it has (append-only) or a target that keeps its own would refuse the
    // rename at the end, and the temporary file could not be removed either: refused before one is made.
    if (exists) {
        if (const int refused = ReplaceRefusal(folder.constData(), m_target.constData()); refused != 0) {
            return Fail(refused);
        }
    }
    // Who may do what with the old file, read before anything is written.
    TFileAccess access;
    if (exists && !access.Read(m_target.constData())) {
        return Fail(errno);
    }
    RemoveLeftTemporaries(m_target);
    // Until the owner and permissions of the file it replaces are copied, nobody else may read the new file.
    const mode_t mode = exists ? 0600 : 0666;
#ifdef O_TMPFILE
    // An unnamed file leaves nothing behind when the program dies before the file is put in place.
    if (UnnamedFilesCanBePlaced()) {
        m_fd = OpenFile(folder.constData(), O_TMPFILE | O_WRONLY | O_CLOEXEC, mode);
        if (m_fd < 0 && errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) {
            return Fail(errno);
        }
        // Locked before it has a name, so that no other save takes it for one left behind.
        if (m_fd >= 0) {
            (void)LockFile(m_fd, true);
        }
    }
#endif
    // A named temporary file is renamed at the end: a folder where names stay would keep it for good.
    if (m_fd < 0) {
        if (const int refused = RenameRefusal(folder.constData()); refused != 0) {
            return Fail(refused);
        }
    }
    int openError = 0;
    for (int attempt = 0; m_fd < 0 && attempt < 16; ++attempt) {
        m_tempName = TemporaryNameFor(m_target);
        m_fd = OpenFile(m_tempName.constData(), O_CREAT | O_EXCL | O_WRONLY | O_NOFOLLOW | O_CLOEXEC, mode);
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
    if (!WriteAll(m_fd, bytes.constData(), bytes.size())) {
        return Fail(errno);
    }
    // After the last byte: a write by a user without the right to keep them clears the set-ID bits.
    if (exists) {
        if (const int given = access.GiveTo(m_fd, m_target.constData()); given != 0) {
            return given < 0 ? Fail(EPERM, access.Refusal()) : Fail(given);
        }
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
            // An existing target is replaced in one step: the new file gets a name of its own first (another
            // if that one is taken).
            QByteArray temporary;
            int linked = -1;
            for (int attempt = 0; linked != 0 && attempt < 16; ++attempt) {
                temporary = TemporaryNameFor(m_target);
                linked =
                    ::linkat(AT_FDCWD, self.constData(), AT_FDCWD, temporary.constData(), AT_SYMLINK_FOLLOW);
                if (linked != 0 && errno != EEXIST) {
                    break;
                }
            }
            if (linked == 0) {
                placed = RenameFile(temporary.constData(), m_target.constData()) == 0;
                error = placed ? 0 : errno;
                if (!placed) {
                    RemoveFile(temporary.constData());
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
        RemoveFile(m_tempName.constData());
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
    if (!m_why.isEmpty()) {
        return m_why;
    }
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

TStagedFile::TClockFunction TStagedFile::SetClockFunction(TClockFunction clock)
{
    return ClockFunction.exchange(clock);
}

TStagedFile::TRemoveFunction TStagedFile::SetRemoveFunction(TRemoveFunction remove)
{
    return RemoveFunction.exchange(remove);
}

TStagedFile::TReadFolderFunction TStagedFile::SetReadFolderFunction(TReadFolderFunction read)
{
    return ReadFolderFunction.exchange(read);
}

TStagedFile::TSharedFolderReading::TSharedFolderReading()
{
    const std::lock_guard lock(SharedReadings().Lock);
    ++SharedReadings().Users;
}

TStagedFile::TSharedFolderReading::~TSharedFolderReading()
{
    TSharedReadings& shared = SharedReadings();
    const std::lock_guard lock(shared.Lock);
    if (--shared.Users == 0) {
        shared.Names.clear();
    }
}

QByteArray TStagedFile::TemporaryNameOf(const QByteArray& target)
{
    return TemporaryNameFor(target);
}

long TStagedFile::SystemSyncCount()
{
    return DataSyncCount();
}

long TStagedFile::FolderReadCount()
{
    return FolderReads.load();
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
