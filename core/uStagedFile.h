// SPDX-License-Identifier: MIT
// Files written whole or not at all, many at a time: written on any thread, put in place in order.
#pragma once

#include "core/uResult.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <dirent.h>
#include <sys/stat.h>
#include <sys/types.h>

#include <cstddef>
#include <ctime>

/// \brief One file saved as a save through a temporary file does (a file beside the target, written, made
/// durable, then renamed over the target: a failure or a crash leaves the target as it was), cut into steps
/// so that many files are written and flushed at the same time and put in place one by one in a chosen order.
///
/// Stage writes the bytes to an unnamed temporary file in the target's folder and starts writing them to
/// disk; Flush waits until they are there; Commit puts the file in place under the target's name. Stage and
/// Flush of different objects may run on different threads at once; Commit runs on one thread in the order
/// the files are to appear. A file never committed (a failure, or an object destroyed first) leaves nothing
/// behind.
///
/// What a save keeps of the file it replaces (platform/posix/uFileAccess.h gives it): the contents are
/// replaced in one step (a reader sees the old file or the whole new one). Everyone who could read, write or
/// run the old file can do so with the new one, and nobody else can: the permission bits are kept, given
/// after the last byte is written so that the set-user-ID, set-group-ID and sticky bits stay also when an
/// ordinary user saves his own file; the owner and the group are kept where the system allows it (the
/// superuser keeps both, another user keeps the group when he belongs to it). Where the saver becomes the
/// owner (he may write another's file through the group, the access control list or everyone's rights), he
/// has the rights he had, the former owner keeps exactly his own (an entry of the list, unless he would have
/// exactly them without one whatever groups he is in; the superuser needs none), and the set-user-ID bit
/// goes. Where the group becomes the saver's, it has the rights its members had (its entry's where the list
/// named it, else everyone else's), the former group keeps its rights as an entry, and the set-group-ID bit
/// goes; where the saver's group was not named and a group the list names had less than everyone else, the
/// save fails, since a member of both would gain what no list can keep from him (Error names both groups).
/// The access control list is kept (the mask taking in the new entries, nobody's rights widened). The
/// security labels (extended attributes "security." such as an SELinux label) are kept where the saver may
/// set them: a save of the superuser keeps them; an ordinary user may set none (unless a security module's
/// rules let him), so his save, of his own file too, drops them and the new file has the label its folder
/// gives. File capabilities and integrity hashes are never kept: they
/// belong to the old contents. Where the file system takes no list (or refuses it) and somebody's access
/// needs one, the save fails before anything is replaced and Error names whose access could not be kept:
/// without a list, every user the list named must have had what everyone else has, and no less than the
/// owning group (he may be in it), the former owner exactly what the owning group and everyone else have, and
/// every group the list named what everyone else has; where that holds, the owning group keeps the rights its
/// entry gave it (not the list's mask). Where the file system keeps no modes at all (it has no chmod, as FAT
/// through FUSE), its mount decides who may do what with every file, the new one as the old one, and the save
/// says nothing about modes; any other refusal of the mode fails the save. A file without an access control
/// list gets none from its folder. A symbolic link is followed and the file it names is replaced, the link
/// stays. Not kept: other extended attributes and the times; another hard link to the old file goes on naming
/// the old contents. An existing target that may not be written fails, and so does one in a folder that keeps
/// every name it has (append-only) or one that keeps its own name (append-only or immutable): "Operation not
/// permitted", before any file is put beside it; so does a new target in an append-only folder where the
/// folder takes no unnamed file (a named temporary file could never go again). A target name as long as the
/// folder takes (255 bytes) is saved over.
///
/// Every write is checked: a full disk fails Stage (not a later step), and nothing is put in place. Error
/// gives the system's reason for the last failure (for example "No space left on device").
///
/// A program killed while saving can leave a temporary file beside the target (where the folder takes no
/// unnamed file, or between the two steps of putting the file in place). Its name is the target's name (cut
/// at a character so that the whole name fits the folder's limit), ".~" and 13 characters of 0-9 and a-z,
/// six chosen at random and seven that are a check of those six and of the whole target name: a name a user
/// gives a file is all but never one of them. The next save of that target removes such a file only when it
/// can tell it is one left behind: the name's check holds for this target, it is a regular file with no other
/// link, no save holds it locked (each holds a lock on its file until it is in place or its name is gone),
/// and it has not changed for ten minutes, neither its bytes nor its owner, mode or name (a save running on
/// another machine, whose locks this one may not see, keeps writing it).
/// Nothing else beside the target is ever removed: not a file of the user's named alike, not a folder,
/// link, pipe or device, nor the file of a save still running elsewhere. Folders that tell no entry's type
/// are looked at entry by entry.
///
/// Each object holds an open file from Stage to Commit: stage a bounded number at a time.
class TStagedFile
{
public:
    /// How the bytes reach the file: as ::write, returning the count written or -1 with errno set.
    using TWriteFunction = ssize_t (*)(int fd, const void* data, size_t size);
    /// How the file is made durable: as ::fdatasync, returning 0 or -1 with errno set.
    using TSyncFunction = int (*)(int fd);
    /// How the temporary file is opened: as ::open, returning the descriptor or -1 with errno set.
    using TOpenFunction = int (*)(const char* path, int flags, mode_t mode);
    /// How the file takes the target's name: as ::rename, returning 0 or -1 with errno set.
    using TRenameFunction = int (*)(const char* from, const char* to);
    /// The time a file left beside the target is judged by: as ::time.
    using TClockFunction = time_t (*)(time_t* now);
    /// How a temporary file loses its name: as ::unlink, returning 0 or -1 with errno set.
    using TRemoveFunction = int (*)(const char* path);
    /// How the entries of the target's folder are read: as ::readdir, the next entry or nullptr.
    using TReadFolderFunction = dirent* (*)(DIR* folder);

    /// \brief While one lives, the saves of a batch (Save All) read each folder once to find the files
    /// earlier saves left there, instead of once per file. Saves on any thread share the reading; a file left
    /// after it is found by a later save.
    class TSharedFolderReading
    {
    public:
        TSharedFolderReading();
        ~TSharedFolderReading();
        TSharedFolderReading(const TSharedFolderReading&) = delete;
        TSharedFolderReading& operator=(const TSharedFolderReading&) = delete;
    };

    explicit TStagedFile(const QString& fileName);
    ~TStagedFile();
    TStagedFile(const TStagedFile&) = delete;
    TStagedFile& operator=(const TStagedFile&) = delete;
    TStagedFile(TStagedFile&& other) noexcept;
    TStagedFile& operator=(TStagedFile&& other) noexcept;

    /// Writes bytes to the temporary file and starts writing them to disk. A failure's message is the
    /// system's reason, as Error gives it.
    TStatus Stage(const QByteArray& bytes);
    /// Waits until the staged bytes are on disk. Fails when nothing is staged or the disk refuses.
    TStatus Flush();
    /// Puts the flushed file in place under the target's name, replacing any file of that name. A failure's
    /// message is the system's reason, as Error gives it.
    TStatus Commit();
    /// Drops the temporary file; the target stays as it was.
    void Discard();
    /// The system's reason why the last Stage, Flush or Commit failed; empty when none did.
    QString Error() const;

    /// Puts in place the function every staged file writes its bytes with (nullptr: ::write) and returns
    /// the one before, so that a test can make the disk fail where no full disk can be had.
    static TWriteFunction SetWriteFunction(TWriteFunction write);
    /// Likewise the function every staged file is made durable with (nullptr: ::fdatasync).
    static TSyncFunction SetSyncFunction(TSyncFunction sync);
    /// Likewise the function temporary files are opened with (nullptr: ::open), so that a test can have a
    /// folder that takes no unnamed file.
    static TOpenFunction SetOpenFunction(TOpenFunction open);
    /// Likewise the function that gives a file the target's name (nullptr: ::rename), so that a test can
    /// stop a save between its steps.
    static TRenameFunction SetRenameFunction(TRenameFunction rename);
    /// Likewise the clock (nullptr: ::time), so that a test can look at a folder minutes later.
    static TClockFunction SetClockFunction(TClockFunction clock);
    /// Likewise the function a temporary file is removed with (nullptr: ::unlink), so that a test can see
    /// what holds while its name goes.
    static TRemoveFunction SetRemoveFunction(TRemoveFunction remove);
    /// Likewise the function folders are read with (nullptr: ::readdir), so that a test can have a file
    /// system that tells no entry's type.
    static TReadFolderFunction SetReadFolderFunction(TReadFolderFunction read);

    /// How many staged files one caller should hold at a time: a quarter of the open files the process may
    /// have, between 1 and 256.
    static std::size_t OpenAtOnce();

private:
    friend struct TStagedFileTestAccess;

    /// Fails the step with the system's error; why, where given, is the reason told instead.
    TStatus Fail(int error, const QString& why = QString());
    /// A temporary name for the target (a path), as a save makes one.
    static QByteArray TemporaryNameOf(const QByteArray& target);
    /// How many times the system's own route made a file durable, and read a folder for files left behind.
    static long SystemSyncCount();
    static long FolderReadCount();

    QByteArray m_target;   // the path that is replaced: the name given, links followed
    QByteArray m_tempName; // the named temporary file when the folder takes no unnamed one
    int m_fd = -1;
    bool m_flushed = false;
    int m_error = 0; // errno of the last failure
    QString m_why;   // the reason of the last failure where the system's text would not tell it
};

/// The one way every file of the programs is saved (texts, matrices, pictures, DyNetML and Trovel files, the
/// log, the temporary source, Save All's files, the free-list reports, prints to a file): the bytes are
/// staged, flushed to disk and put in place under the name (TStagedFile). On failure the file is as it was
/// (bytes and permissions), no temporary file is left, and the error is the system's reason (for example
/// "No space left on device"), which the windows show in a box and the log beside the file's name.
TStatus SaveBytesToFile(const QString& fileName, const QByteArray& bytes);

/// Saves the lines as UTF-8 text, each ended by CR LF, the way every text file of the system is written,
/// through SaveBytesToFile.
TStatus SaveLinesToFile(const QString& fileName, const QStringList& lines);
