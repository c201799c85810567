// SPDX-License-Identifier: MIT
// What the file system says about who may do what with a file, and how a new file is given the same.
#pragma once

#include <QByteArray>
#include <QString>

#include <sys/acl.h>
#include <sys/stat.h>
#include <sys/types.h>

#include <utility>
#include <vector>

/// Takes the lock that tells a save still running from a temporary file left behind (flock, exclusive);
/// without waiting where wait is false. False with errno set when it is not taken.
bool LockFile(int fd, bool wait);

/// Opens an entry of the folder to look at and lock it: never through a symbolic link (an entry that is
/// one is not opened), without waiting (a pipe), never as a terminal; a file that may not be read is opened
/// for writing, which neither cuts nor changes it. -1 with errno set where it is not opened.
int OpenToLook(const char* path);

/// Makes the bytes written to the file durable (fdatasync): 0, or -1 with errno set.
int SyncData(int fd);
/// How many times SyncData made a file durable since the program started.
long DataSyncCount();

/// Whether the name `target` in `folder` can be replaced by another file: 0, or EPERM where the folder
/// takes names but removes none (append-only) or takes nothing (immutable), or the target itself may not
/// be replaced (append-only or immutable). A save asks before it puts any file beside the target.
int ReplaceRefusal(const char* folder, const char* target);
/// Whether a new name can be given in the folder and the file then renamed: 0, or EPERM for an append-only
/// or immutable folder (a file once named there keeps its name).
int RenameRefusal(const char* folder);

/// \brief Who may do what with a file, as a save finds it before replacing the file, given to the new file
/// after its last byte is written so that everyone who could read or write the old file can read or write
/// the new one as before, and nobody else can.
///
/// Kept: the permission bits; the owner and the group where the system lets the saver give them (the
/// superuser keeps both, another user the group when he belongs to it); the access control list; the
/// extended attributes that describe access ("security." ones, not file capabilities or integrity hashes,
/// which belong to the old contents). Where the saver becomes the owner, he keeps the rights he had, the
/// former owner keeps exactly the rights he had as owner (an entry of the list unless every group and
/// everyone else have just those), and the set-user-ID bit goes; where the group changes, it gets the rights
/// its members had (its entry's, else everyone else's), the former group an entry with its rights, and the
/// set-group-ID bit goes. Where somebody would gain or lose access that no list can keep (a group the list
/// named had less than everyone else, and the saver's group gets everyone else's rights), or the file system
/// takes no list (or refuses it) and one is needed, the access is not given and Refusal says whose rights
/// would change. A file system without modes (no fchmod: ENOSYS) is left to its mount.
class TFileAccess
{
public:
    /// How a list is given to a file: as acl_set_fd, returning 0 or -1 with errno set.
    using TSetListFunction = int (*)(int fd, acl_t list);
    /// How the mode is given to a file: as fchmod, returning 0 or -1 with errno set.
    using TSetModeFunction = int (*)(int fd, mode_t mode);

    TFileAccess() = default;
    ~TFileAccess();
    TFileAccess(const TFileAccess&) = delete;
    TFileAccess& operator=(const TFileAccess&) = delete;

    /// Reads the access of the file at path (links followed): its owner, group, mode, list and security
    /// attributes. False with errno set where the file cannot be looked at.
    bool Read(const char* path);
    /// Gives the access read to the new file fd, which the saver made and has written to the end; path
    /// names the old file still (the saver's own rights on it are asked there). Last of all the mode, since
    /// a change of owner, group or list clears the set-ID bits. 0, or an errno; -1 where access cannot be
    /// kept (Refusal then says why).
    int GiveTo(int fd, const char* path);
    /// Why GiveTo refused: whose access could not be kept. Empty when it did not refuse.
    const QString& Refusal() const { return m_refusal; }

    /// Puts in place the function lists are given with (nullptr: acl_set_fd) and returns the one before, so
    /// that a test can have a file system that refuses the list.
    static TSetListFunction SetListFunction(TSetListFunction set);
    /// Likewise the function modes are given with (nullptr: fchmod), so that a test can have a file system
    /// that keeps no modes or refuses them.
    static TSetModeFunction SetModeFunction(TSetModeFunction set);

private:
    struct stat m_info = {};
    acl_t m_list = nullptr;
    std::vector<std::pair<QByteArray, QByteArray>> m_attributes; // security attributes kept
    QString m_refusal;
};
