// SPDX-License-Identifier: MIT
#include "platform/posix/uFileAccess.h"

#include <QList>

#include <acl/libacl.h>
#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <utility>

namespace {

std::atomic<long> DataSyncs{0};
std::atomic<TFileAccess::TSetListFunction> SetList{nullptr};
std::atomic<TFileAccess::TSetModeFunction> SetMode{nullptr};

constexpr char AccessListName[] = "system.posix_acl_access";

/// Whether an extended attribute describes who may do what with the file and is kept by a save: security
/// labels. File capabilities and integrity hashes belong to the old contents. (The list is kept as a list.)
bool IsKeptAttribute(QByteArrayView name)
{
    return name.startsWith("security.") && name != "security.capability" && name != "security.ima" &&
           name != "security.evm";
}

/// The security attributes of a file by name, with their values; none where the system has none.
std::vector<std::pair<QByteArray, QByteArray>> KeptAttributesOf(const char* path)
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
        if (name.isEmpty() || !IsKeptAttribute(name)) {
            continue;
        }
        const ssize_t size = ::getxattr(path, name.constData(), nullptr, 0);
        if (size < 0) {
            continue;
        }
        QByteArray value(size, Qt::Uninitialized);
        const ssize_t got = ::getxattr(path, name.constData(), value.data(), size_t(value.size()));
        if (got >= 0) {
            value.resize(got);
            attributes.emplace_back(name, value);
        }
    }
    return attributes;
}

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

/// A list owned while the object lives.
class TList
{
public:
    explicit TList(acl_t list) : m_list(list) {}
    ~TList()
    {
        if (m_list != nullptr) {
            acl_free(m_list);
        }
    }
    TList(const TList&) = delete;
    TList& operator=(const TList&) = delete;

    acl_t& Get() { return m_list; }

    /// The entry of the tag (and, for named entries, of the user or group id); nullptr where there is none.
    acl_entry_t Find(acl_tag_t tag, id_t id = id_t(-1)) const
    {
        acl_entry_t entry = nullptr;
        for (int which = ACL_FIRST_ENTRY; acl_get_entry(m_list, which, &entry) == 1; which = ACL_NEXT_ENTRY) {
            acl_tag_t found = ACL_UNDEFINED_TAG;
            if (acl_get_tag_type(entry, &found) != 0 || found != tag) {
                continue;
            }
            if (tag != ACL_USER && tag != ACL_GROUP) {
                return entry;
            }
            if (QualifierOf(entry) == id) {
                return entry;
            }
        }
        return nullptr;
    }

    /// Every named entry (of a user or a group other than the owner's): tag and id.
    std::vector<std::pair<acl_tag_t, id_t>> Named() const
    {
        std::vector<std::pair<acl_tag_t, id_t>> named;
        acl_entry_t entry = nullptr;
        for (int which = ACL_FIRST_ENTRY; acl_get_entry(m_list, which, &entry) == 1; which = ACL_NEXT_ENTRY) {
            acl_tag_t tag = ACL_UNDEFINED_TAG;
            if (acl_get_tag_type(entry, &tag) == 0 && (tag == ACL_USER || tag == ACL_GROUP)) {
                named.emplace_back(tag, QualifierOf(entry));
            }
        }
        return named;
    }

    static mode_t Rights(acl_entry_t entry)
    {
        acl_permset_t permissions = nullptr;
        if (entry == nullptr || acl_get_permset(entry, &permissions) != 0) {
            return 0;
        }
        return (acl_get_perm(permissions, ACL_READ) == 1 ? 4 : 0) |
               (acl_get_perm(permissions, ACL_WRITE) == 1 ? 2 : 0) |
               (acl_get_perm(permissions, ACL_EXECUTE) == 1 ? 1 : 0);
    }

    static void SetRights(acl_entry_t entry, mode_t rights)
    {
        acl_permset_t permissions = nullptr;
        if (entry == nullptr || acl_get_permset(entry, &permissions) != 0) {
            return;
        }
        acl_clear_perms(permissions);
        if (rights & 4) {
            acl_add_perm(permissions, ACL_READ);
        }
        if (rights & 2) {
            acl_add_perm(permissions, ACL_WRITE);
        }
        if (rights & 1) {
            acl_add_perm(permissions, ACL_EXECUTE);
        }
        acl_set_permset(entry, permissions);
    }

    /// A new named entry of the user or group with the rights; false where the list takes none.
    bool Add(acl_tag_t tag, id_t id, mode_t rights)
    {
        acl_entry_t entry = nullptr;
        if (acl_create_entry(&m_list, &entry) != 0 || acl_set_tag_type(entry, tag) != 0) {
            return false;
        }
        if (tag == ACL_USER) {
            const uid_t user = uid_t(id);
            if (acl_set_qualifier(entry, &user) != 0) {
                return false;
            }
        } else {
            const gid_t group = gid_t(id);
            if (acl_set_qualifier(entry, &group) != 0) {
                return false;
            }
        }
        SetRights(entry, rights);
        return true;
    }

private:
    static id_t QualifierOf(acl_entry_t entry)
    {
        void* qualifier = acl_get_qualifier(entry);
        if (qualifier == nullptr) {
            return id_t(-1);
        }
        const id_t id = *static_cast<id_t*>(qualifier);
        acl_free(qualifier);
        return id;
    }

    acl_t m_list;
};

/// Whether a user or group the list does not name gets exactly the rights, whatever groups he is in:
/// everyone else has them, and so does every group of the list (as their entries stand, within the mask).
bool EveryoneGets(const TList& list, mode_t rights)
{
    if (TList::Rights(list.Find(ACL_OTHER)) != rights || TList::Rights(list.Find(ACL_GROUP_OBJ)) != rights) {
        return false;
    }
    for (const auto& [tag, id] : list.Named()) {
        if (tag == ACL_GROUP && TList::Rights(list.Find(tag, id)) != rights) {
            return false;
        }
    }
    return true;
}

/// A user or a group as a person reads it: its name in quotes, or its number where it has none.
QString Described(acl_tag_t tag, id_t id)
{
    // The reentrant look-ups: saves of a batch run on several threads at once.
    QString name;
    std::vector<char> buffer(16384);
    if (tag == ACL_USER) {
        passwd user = {};
        passwd* found = nullptr;
        if (::getpwuid_r(uid_t(id), &user, buffer.data(), buffer.size(), &found) == 0 && found != nullptr) {
            name = QString::fromLocal8Bit(found->pw_name);
        }
    } else {
        group entry = {};
        group* found = nullptr;
        if (::getgrgid_r(gid_t(id), &entry, buffer.data(), buffer.size(), &found) == 0 && found != nullptr) {
            name = QString::fromLocal8Bit(found->gr_name);
        }
    }
    return QStringLiteral("%1 %2").arg(tag == ACL_USER ? QStringLiteral("user") : QStringLiteral("group"),
                                       name.isEmpty() ? QString::number(id) : u'"' + name + u'"');
}

} // namespace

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

int OpenToLook(const char* path)
{
    constexpr int How = O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
    const int fd = ::open(path, O_RDONLY | How);
    return fd >= 0 || errno != EACCES ? fd : ::open(path, O_WRONLY | How);
}

int SyncData(int fd)
{
    const int synced = ::fdatasync(fd);
    if (synced == 0) {
        ++DataSyncs;
    }
    return synced;
}

long DataSyncCount()
{
    return DataSyncs.load();
}

namespace {

/// Whether the entry at path is append-only or immutable (both keep its name); false where it cannot be
/// told.
bool KeepsItsName(const char* path)
{
    struct statx info = {};
    if (::statx(AT_FDCWD, path, AT_STATX_SYNC_AS_STAT, 0, &info) != 0) {
        return false;
    }
    const auto kept = info.stx_attributes & info.stx_attributes_mask;
    return (kept & (STATX_ATTR_APPEND | STATX_ATTR_IMMUTABLE)) != 0;
}

} // namespace

int ReplaceRefusal(const char* folder, const char* target)
{
    return KeepsItsName(folder) || KeepsItsName(target) ? EPERM : 0;
}

int RenameRefusal(const char* folder)
{
    return KeepsItsName(folder) ? EPERM : 0;
}

TFileAccess::~TFileAccess()
{
    if (m_list != nullptr) {
        acl_free(m_list);
    }
}

bool TFileAccess::Read(const char* path)
{
    if (::stat(path, &m_info) != 0) {
        return false;
    }
    if (m_list != nullptr) {
        acl_free(m_list);
    }
    // A file system without lists gives the list of the mode.
    m_list = acl_get_file(path, ACL_TYPE_ACCESS);
    if (m_list == nullptr) {
        m_list = acl_from_mode(m_info.st_mode);
    }
    if (m_list == nullptr) {
        return false; // errno says why
    }
    m_attributes = KeptAttributesOf(path);
    return true;
}

int TFileAccess::GiveTo(int fd, const char* path)
{
    m_refusal.clear();
    const struct stat& old = m_info;
    // The owner and the group stay where the system allows it: the superuser gives both back, another user
    // the group he belongs to; where it refuses, the file is the saver's.
    struct stat made = {};
    if (::fstat(fd, &made) == 0 && (made.st_uid != old.st_uid || made.st_gid != old.st_gid) &&
        ::fchown(fd, old.st_uid, old.st_gid) != 0) {
        (void)::fchown(fd, uid_t(-1), old.st_gid);
    }
    if (::fstat(fd, &made) != 0) {
        return errno;
    }
    const bool ownerChanged = made.st_uid != old.st_uid;
    const bool groupChanged = made.st_gid != old.st_gid;
    TList list(acl_dup(m_list));
    if (list.Get() == nullptr) {
        return errno;
    }
    const mode_t other = TList::Rights(list.Find(ACL_OTHER));
    if (ownerChanged || groupChanged) {
        // Every entry says outright what it gave (its rights within the mask), so that the mask can take in
        // the entries given below and widen nobody's rights.
        const mode_t mask = list.Find(ACL_MASK) != nullptr ? TList::Rights(list.Find(ACL_MASK)) : 7;
        for (const auto& [tag, id] : list.Named()) {
            acl_entry_t entry = list.Find(tag, id);
            TList::SetRights(entry, TList::Rights(entry) & mask);
        }
        acl_entry_t owningGroup = list.Find(ACL_GROUP_OBJ);
        TList::SetRights(owningGroup, TList::Rights(owningGroup) & mask);
        if (groupChanged) {
            // The saver's group gets what its members had: its entry's rights where the list named it, else
            // everyone else's. The former group keeps what it had as an entry, unless its members would get
            // exactly that without one.
            const mode_t former = TList::Rights(owningGroup);
            acl_entry_t saversGroup = list.Find(ACL_GROUP, made.st_gid);
            TList::SetRights(owningGroup, saversGroup != nullptr ? TList::Rights(saversGroup) : other);
            acl_entry_t named = list.Find(ACL_GROUP, old.st_gid);
            if (named != nullptr) {
                TList::SetRights(named, TList::Rights(named) | former);
            } else if (!EveryoneGets(list, former) && !list.Add(ACL_GROUP, old.st_gid, former)) {
                return errno;
            }
            // A member of the saver's group who is in a group the list names gets the rights of both: where
            // everyone else's rights are more than that group's, its members would gain them, and no list
            // can keep them out without knowing who they are.
            if (saversGroup == nullptr) {
                for (const auto& [tag, id] : list.Named()) {
                    if (tag == ACL_GROUP && (TList::Rights(list.Find(tag, id)) & other) != other) {
                        m_refusal = QStringLiteral("The file would be given %1: %2 would not keep the access "
                                                   "they had to the file.")
                                        .arg(Described(ACL_GROUP, made.st_gid), Described(tag, id));
                        return -1;
                    }
                }
            }
        }
        if (ownerChanged) {
            // The saver keeps the rights he had; the former owner gets his as a user of the list (not the
            // superuser, who may read and write any file anyway), unless he would have exactly them without
            // one whatever groups he is in.
            acl_entry_t owner = list.Find(ACL_USER_OBJ);
            const mode_t former = TList::Rights(owner);
            TList::SetRights(owner, SaversRights(path));
            acl_entry_t named = list.Find(ACL_USER, old.st_uid);
            if (named != nullptr) {
                TList::SetRights(named, former); // as owner he had these, whatever the entry said
            } else if (old.st_uid != 0 && !EveryoneGets(list, former) &&
                       !list.Add(ACL_USER, old.st_uid, former)) {
                return errno;
            }
        }
        if (!list.Named().empty() && acl_calc_mask(&list.Get()) != 0) {
            return errno;
        }
    }
    mode_t mode = old.st_mode & (S_ISUID | S_ISGID | S_ISVTX);
    // The set-user-ID bit runs the file as its owner: not as the saver who became it. The set-group-ID bit
    // runs it as its group: not as another group.
    if (ownerChanged) {
        mode &= ~mode_t(S_ISUID);
    }
    if (groupChanged) {
        mode &= ~mode_t(S_ISGID);
    }
    const mode_t mask = list.Find(ACL_MASK) != nullptr ? TList::Rights(list.Find(ACL_MASK)) : 7;
    mode |= TList::Rights(list.Find(ACL_USER_OBJ)) << 6 | TList::Rights(list.Find(ACL_OTHER));
    // With a list, the group bits of the mode are its mask.
    mode |= (list.Find(ACL_MASK) != nullptr ? mask : TList::Rights(list.Find(ACL_GROUP_OBJ))) << 3;
    const bool extended = acl_equiv_mode(list.Get(), nullptr) != 0;
    const TSetListFunction set = SetList.load();
    if (extended && (set != nullptr ? set(fd, list.Get()) : acl_set_fd(fd, list.Get())) != 0) {
        // Without the list, the mode alone says who may do what: every user and group it names must have
        // had what everyone else has, else somebody would lose or gain access.
        const mode_t owningGroup = TList::Rights(list.Find(ACL_GROUP_OBJ)) & mask;
        for (const auto& [tag, id] : list.Named()) {
            // An entry of the owner says nothing: the owner's rights are the mode's.
            if (tag == ACL_USER && id == made.st_uid) {
                continue;
            }
            const mode_t rights = TList::Rights(list.Find(tag, id)) & mask;
            // A user the list names may be in the owning group: he must not gain its rights. The former owner
            // keeps exactly his, in the owning group or not.
            const bool exact =
                rights == other && (tag == ACL_GROUP || (owningGroup & ~rights) == 0) &&
                (!ownerChanged || tag != ACL_USER || id != old.st_uid || owningGroup == rights);
            if (!exact) {
                m_refusal = QStringLiteral("The file system keeps no access control list here: %1 would not "
                                           "keep the access they had to the file.")
                                .arg(Described(tag, id));
                return -1;
            }
        }
        // The owning group has what its entry gave it, not the list's mask.
        mode = (mode & ~mode_t(S_IRWXG)) | owningGroup << 3;
        (void)::fremovexattr(fd, AccessListName);
    } else if (!extended) {
        // A file that had no list gets none its folder would give it.
        (void)::fremovexattr(fd, AccessListName);
    }
    for (const auto& [name, value] : m_attributes) {
        // A label the saver may not set stays the one the folder gives.
        (void)::fsetxattr(fd, name.constData(), value.constData(), size_t(value.size()), 0);
    }
    // Last, after the last byte: a write by a user who may not keep them clears the set-ID bits, and so does
    // a change of owner, group or list. A read-only file stays read-only.
    const TSetModeFunction setMode = SetMode.load();
    if ((setMode != nullptr ? setMode(fd, mode) : ::fchmod(fd, mode)) == 0) {
        return 0;
    }
    // A file system that keeps no modes at all (FAT through FUSE has no chmod): its mount decides who may do
    // what with every file, the new one as the old one.
    return errno == ENOSYS ? 0 : errno;
}

TFileAccess::TSetListFunction TFileAccess::SetListFunction(TSetListFunction set)
{
    return SetList.exchange(set);
}

TFileAccess::TSetModeFunction TFileAccess::SetModeFunction(TSetModeFunction set)
{
    return SetMode.exchange(set);
}
