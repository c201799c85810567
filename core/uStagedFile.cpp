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
#include <sys/xattr.h>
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
// What the tests read to see that the system's own route syncs and that a batch reads its folder once.
std::atomic<long> SystemSyncs{0};
std::atomic<long> FolderReads{0};

int OpenFile(const char* path, int flags, mode_t mode)
{
    const TStagedFile::TOpenFunction open = OpenFunction.load();
    return open ? open(path, flags, mode) : ::open(path, flags, mode);
}

int SyncFile(int fd)
{
    const TStagedFile::TSyncFunction sync = SyncFunction.load();
    if (sync != nullptr) {
        return sync(fd);
    }
    ++SystemSyncs;
    return ::fdatasync(fd);
}

int RenameFile(const char* from, const char* to)
{
    const TStagedFile::TRenameFunction rename = RenameFunction.load();
    return rename ? rename(from, to) : ::rename(from, to);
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

/// The entries of a folder that have the shape of a temporary name and may be regular files.
std::vector<QByteArray> ReadTemporaryShapedNames(const QByteArray& folder)
{
    std::vector<QByteArray> names;
    DIR* reading = ::opendir(folder.constData());
    if (reading == nullptr) {
        return names;
    }
    ++FolderReads;
    while (const dirent* entry = ::readdir(reading)) {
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
        const int fd = OpenToLook(AT_FDCWD, path.constData());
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
            ::unlink(path.constData());
        }
        ::close(fd);
    }
}

constexpr char AccessListName[] = "system.posix_acl_access";

/// Whether an extended attribute describes who may do what with the file, and is kept by a save: the access
/// control list and security labels. File capabilities and integrity hashes belong to the old contents.
bool IsAccessAttribute(QByteArrayView name)
{
    return name == AccessListName || (name.startsWith("security.") && name != "security.capability" &&
                                      name != "security.ima" && name != "security.evm");
}

/// The access attributes of a file by name, with their values; none where the system has none.
std::vector<std::pair<QByteArray, QByteArray>> AccessAttributesOf(const char* path)
{
    std::vector<std::pair<QByteArray, QByteArray>> attributes;
    QByteArray names;
    for (int attempt = 0; attempt < 4; ++attempt) {
        const ssize_t size = ::listxattr(path, nullptr, 0);
        if (size <= 0) {
            return attributes;
        }
        names.resize(size);
        const ssize_t got = ::listxattr(path, names.data(), size_t(names.size()));
        if (got >= 0) {
            names.resize(got);
            break;
        }
        if (errno != ERANGE) { // else the list grew meanwhile
            return attributes;
        }
        names.clear();
    }
    for (const QByteArray& name : names.split('\0')) {
        if (name.isEmpty() || !IsAccessAttribute(name)) {
            continue;
        }
        const QByteArray& key = name;
        const ssize_t size = ::getxattr(path, key.constData(), nullptr, 0);
        if (size < 0) {
            continue;
        }
        QByteArray value(size, Qt::Uninitialized);
        const ssize_t got = ::getxattr(path, key.constData(), value.data(), size_t(value.size()));
        if (got >= 0) {
            value.resize(got);
            attributes.emplace_back(key, value);
        }
    }
    return attributes;
}

/// An access control list as the system stores it in its extended attribute: a version, then entries of a
/// tag, permission bits and a user or group ID, all little-endian.
class TAccessList
{
public:
    enum : std::uint16_t
    {
        UserObj = 0x01,
        User = 0x02,
        GroupObj = 0x04,
        Group = 0x08,
        Mask = 0x10,
        Other = 0x20
    };

    /// The list in the attribute's value; empty where the value is not one.
    explicit TAccessList(const QByteArray& value)
    {
        constexpr qsizetype Header = 4;
        constexpr qsizetype Entry = 8;
        if (value.size() < Header || (value.size() - Header) % Entry != 0 || Read32(value, 0) != 2) {
            return;
        }
        for (qsizetype at = Header; at < value.size(); at += Entry) {
            m_entries.push_back({Read16(value, at), Read16(value, at + 2), Read32(value, at + 4)});
        }
    }

    bool IsValid() const { return !m_entries.empty(); }

    /// The permission bits (rwx) of the one entry of the tag; 0 where there is none.
    std::uint16_t Permissions(std::uint16_t tag) const
    {
        for (const TEntry& entry : m_entries) {
            if (entry.Tag == tag) {
                return entry.Permissions & 7;
            }
        }
        return 0;
    }

    bool Has(std::uint16_t tag) const
    {
        return std::any_of(m_entries.begin(), m_entries.end(),
                           [tag](const TEntry& e) { return e.Tag == tag; });
    }

    /// Keeps of the entries of the tag only the permission bits allowed.
    void Limit(std::uint16_t tag, std::uint16_t allowed)
    {
        for (TEntry& entry : m_entries) {
            if (entry.Tag == tag) {
                entry.Permissions &= allowed;
            }
        }
    }

    QByteArray Value() const
    {
        QByteArray value;
        Append32(value, 2);
        for (const TEntry& entry : m_entries) {
            Append16(value, entry.Tag);
            Append16(value, entry.Permissions);
            Append32(value, entry.Id);
        }
        return value;
    }

private:
    struct TEntry
    {
        std::uint16_t Tag;
        std::uint16_t Permissions;
        std::uint32_t Id;
    };

    static std::uint16_t Read16(const QByteArray& bytes, qsizetype at)
    {
        return std::uint16_t(std::uint8_t(bytes[at]) | std::uint8_t(bytes[at + 1]) << 8);
    }
    static std::uint32_t Read32(const QByteArray& bytes, qsizetype at)
    {
        return std::uint32_t(Read16(bytes, at)) | std::uint32_t(Read16(bytes, at + 2)) << 16;
    }
    static void Append16(QByteArray& bytes, std::uint16_t value)
    {
        bytes.append(char(value & 0xff));
        bytes.append(char(value >> 8));
    }
    static void Append32(QByteArray& bytes, std::uint32_t value)
    {
        Append16(bytes, std::uint16_t(value & 0xffff));
        Append16(bytes, std::uint16_t(value >> 16));
    }

    std::vector<TEntry> m_entries;
};

/// The rights (rwx) the saver has on the file, as the system judges them with every list and group.
mode_t SaversRights(const char* path)
{
    mode_t rights = 0;
    for (const auto& [bit, right] : {std::pair{R_OK, 4}, std::pair{W_OK, 2}, std::pair{X_OK, 1}}) {
        if (::faccessat(AT_FDCWD, path, bit, AT_EACCESS) == 0) {
            rights |= mode_t(right);
        }
    }
    return rights;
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

TStatus TStagedFile::KeepAccessOf(const struct stat& existing)
{
    // The owner and the group stay where the system allows it: the superuser gives both back, another user
    // the group he belongs to; where it refuses, the file is the saver's.
    struct stat made = {};
    if (::fstat(m_fd, &made) == 0 && (made.st_uid != existing.st_uid || made.st_gid != existing.st_gid) &&
        ::fchown(m_fd, existing.st_uid, existing.st_gid) != 0) {
        (void)::fchown(m_fd, uid_t(-1), existing.st_gid);
    }
    if (::fstat(m_fd, &made) != 0) {
        return Fail(errno);
    }
    mode_t mode = existing.st_mode & 07777;
    // Who could not be kept gets no more than he had: the saver as the new owner keeps his own rights, the
    // saver's group as the new group those of everyone else; neither runs the file as itself.
    mode_t ownerRights = 7;
    mode_t groupRights = 7;
    if (made.st_uid != existing.st_uid) {
        ownerRights = SaversRights(m_target.constData());
        mode &= ~mode_t(S_ISUID);
    }
    if (made.st_gid != existing.st_gid) {
        groupRights = mode & 7;
        mode &= ~mode_t(S_ISGID);
    }
    mode &= ~(((7 & ~ownerRights) << 6) | ((7 & ~groupRights) << 3));
    bool listKept = false;
    for (const auto& [name, value] : AccessAttributesOf(m_target.constData())) {
        if (name != AccessListName) {
            // A label the saver may not set stays the one the folder gives.
            (void)::fsetxattr(m_fd, name.constData(), value.constData(), size_t(value.size()), 0);
            continue;
        }
        TAccessList list(value);
        if (!list.IsValid()) {
            continue;
        }
        list.Limit(TAccessList::UserObj, std::uint16_t(ownerRights));
        list.Limit(TAccessList::GroupObj, std::uint16_t(groupRights));
        const QByteArray limited = list.Value();
        listKept = ::fsetxattr(m_fd, AccessListName, limited.constData(), size_t(limited.size()), 0) == 0;
        // With a list, the group bits of the mode are its mask; without it they would be the owning group's
        // rights: then they are the rights the list gave that group.
        mode_t group = list.Permissions(TAccessList::GroupObj);
        if (list.Has(TAccessList::Mask)) {
            group =
                listKept ? list.Permissions(TAccessList::Mask) : group & list.Permissions(TAccessList::Mask);
        }
        mode = (mode & ~mode_t(S_IRWXG)) | (group << 3);
    }
    if (!listKept) {
        // A file that had no list (or whose list the folder refuses) gets none its folder would give it.
        (void)::fremovexattr(m_fd, AccessListName);
    }
    // Last, as a change of owner, group or list clears the set-user-ID and set-group-ID bits. A read-only
    // file stays read-only (the owner may still replace it where the system lets him).
    if (::fchmod(m_fd, mode) != 0) {
        return Fail(errno);
    }
    return TStatus();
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
        if (const TStatus kept = KeepAccessOf(existing); !kept) {
            return kept;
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

TStagedFile::TClockFunction TStagedFile::SetClockFunction(TClockFunction clock)
{
    return ClockFunction.exchange(clock);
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
    return SystemSyncs.load();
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
