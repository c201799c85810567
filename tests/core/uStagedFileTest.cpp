// SPDX-License-Identifier: MIT
#include "core/uStagedFile.h"

#include "common/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <QRegularExpression>

#include <fcntl.h>
#include <grp.h>
#include <sys/file.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {

class TStagedFileTest : public ::testing::Test
{
protected:
    QString Path(const char* name) const { return m_dir.filePath(QString::fromLatin1(name)); }
    QStringList Entries() const
    {
        return QDir(m_dir.path())
            .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    }

    QTemporaryDir m_dir;
};

} // namespace

TEST_F(TStagedFileTest, CommitReplacesTheTargetAndKeepsItsPermissions)
{
    // Given a file only its owner and group may read
    ASSERT_TRUE(WriteFileBytes(Path("m.olm"), "old"));
    const auto permissions = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup;
    ASSERT_TRUE(QFile::setPermissions(Path("m.olm"), permissions));
    // When it is staged, flushed and committed
    TStagedFile file(Path("m.olm"));
    ASSERT_TRUE(file.Stage("new\r\n"));
    EXPECT_EQ(ReadFileBytes(Path("m.olm")), "old") << "nothing shows before the commit";
    ASSERT_TRUE(file.Flush());
    ASSERT_TRUE(file.Commit());
    // Then the new bytes stand under the old name with the old permissions, and nothing else is left
    EXPECT_EQ(ReadFileBytes(Path("m.olm")), "new\r\n");
    constexpr int OwnerGroupOther =
        0x7077; // the flags of the current user restate the owner's or the others'
    EXPECT_EQ(QFile::permissions(Path("m.olm")) & OwnerGroupOther, permissions);
    EXPECT_EQ(Entries(), QStringList{QStringLiteral("m.olm")});
}

TEST_F(TStagedFileTest, ANewFileIsCreatedOnCommitOnly)
{
    TStagedFile file(Path("fresh.olm"));
    ASSERT_TRUE(file.Stage("bytes"));
    ASSERT_TRUE(file.Flush());
    EXPECT_TRUE(Entries().isEmpty());
    ASSERT_TRUE(file.Commit());
    EXPECT_EQ(ReadFileBytes(Path("fresh.olm")), "bytes");
    EXPECT_FALSE(file.Commit()) << "a file is put in place once";
}

TEST_F(TStagedFileTest, AFileNeverCommittedLeavesTheFolderAsItWas)
{
    struct Case
    {
        const char* name;
        bool flush;
        bool discard; // else the object is destroyed
    };
    for (const Case& c :
         {Case{"staged then discarded", false, true}, Case{"flushed then discarded", true, true},
          Case{"staged then destroyed", false, false}, Case{"flushed then destroyed", true, false}}) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(WriteFileBytes(Path("old.olm"), "old"));
        auto replacing = std::make_unique<TStagedFile>(Path("old.olm"));
        auto creating = std::make_unique<TStagedFile>(Path("new.olm"));
        ASSERT_TRUE(replacing->Stage("new"));
        ASSERT_TRUE(creating->Stage("new"));
        if (c.flush) {
            ASSERT_TRUE(replacing->Flush());
            ASSERT_TRUE(creating->Flush());
        }
        if (c.discard) {
            replacing->Discard();
            creating->Discard();
            EXPECT_FALSE(replacing->Commit());
        }
        replacing.reset();
        creating.reset();
        EXPECT_EQ(ReadFileBytes(Path("old.olm")), "old");
        EXPECT_EQ(Entries(), QStringList{QStringLiteral("old.olm")});
    }
}

TEST_F(TStagedFileTest, FailsWhereNoFileCanBeWritten)
{
    ASSERT_TRUE(QDir(m_dir.path()).mkdir(QStringLiteral("folder.olm")));
    TStagedFile missingFolder(Path("missing/m.olm"));
    EXPECT_FALSE(missingFolder.Stage("x"));
    EXPECT_FALSE(missingFolder.Flush());
    EXPECT_FALSE(missingFolder.Commit());
    TStagedFile folder(Path("folder.olm"));
    EXPECT_FALSE(folder.Stage("x")) << "a folder is not replaced by a file";
    TStagedFile unflushed(Path("m.olm"));
    ASSERT_TRUE(unflushed.Stage("x"));
    EXPECT_FALSE(unflushed.Commit()) << "only bytes on disk are put in place";
    EXPECT_EQ(Entries(), QStringList{QStringLiteral("folder.olm")});
}

TEST_F(TStagedFileTest, ALinkIsFollowedToTheFileItNames)
{
    ASSERT_TRUE(WriteFileBytes(Path("real.olm"), "old"));
    ASSERT_TRUE(QFile::link(Path("real.olm"), Path("link.olm")));
    TStagedFile file(Path("link.olm"));
    ASSERT_TRUE(file.Stage("new"));
    ASSERT_TRUE(file.Flush());
    ASSERT_TRUE(file.Commit());
    EXPECT_EQ(ReadFileBytes(Path("real.olm")), "new");
    EXPECT_TRUE(QFileInfo(Path("link.olm")).isSymLink()) << "the link stays a link";
}

namespace {

/// The system as a test wants it while the object lives: one call of every save goes through the function
/// given (nullptr: the system's own), then as before.
template <class TFunction, TFunction (*Set)(TFunction)> class TSystemCallScope
{
public:
    explicit TSystemCallScope(TFunction function) : m_previous(Set(function)) {}
    ~TSystemCallScope() { Set(m_previous); }
    TSystemCallScope(const TSystemCallScope&) = delete;
    TSystemCallScope& operator=(const TSystemCallScope&) = delete;

private:
    TFunction m_previous;
};

using TWriteFunctionScope = TSystemCallScope<TStagedFile::TWriteFunction, &TStagedFile::SetWriteFunction>;
using TSyncFunctionScope = TSystemCallScope<TStagedFile::TSyncFunction, &TStagedFile::SetSyncFunction>;
using TOpenFunctionScope = TSystemCallScope<TStagedFile::TOpenFunction, &TStagedFile::SetOpenFunction>;
using TRenameFunctionScope = TSystemCallScope<TStagedFile::TRenameFunction, &TStagedFile::SetRenameFunction>;

ssize_t FullAtOnce(int, const void*, size_t)
{
    errno = ENOSPC;
    return -1;
}

/// A disk with room for three bytes: the first write is cut short, the next one finds the disk full.
ssize_t FullAfterThreeBytes(int fd, const void* data, size_t size)
{
    static thread_local int lastFd = -1;
    if (fd != lastFd) {
        lastFd = fd;
        return ::write(fd, data, std::min<size_t>(size, 3));
    }
    lastFd = -1;
    errno = ENOSPC;
    return -1;
}

ssize_t BrokenDevice(int, const void*, size_t)
{
    errno = EIO;
    return -1;
}

} // namespace

TEST_F(TStagedFileTest, AWriteThatFailsLeavesTheTargetAsItWasAndSaysWhy)
{
    struct Case
    {
        const char* name;
        TStagedFile::TWriteFunction write;
        const char* reason;
    };
    const Case cases[] = {{"disk full at once", FullAtOnce, "No space left on device"},
                          {"disk full after a short write", FullAfterThreeBytes, "No space left on device"},
                          {"device error", BrokenDevice, "Input/output error"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Given an existing file with its own permissions, and a name not taken yet
        ASSERT_TRUE(WriteFileBytes(Path("old.txt"), "old bytes\r\n"));
        ASSERT_TRUE(QFile::setPermissions(Path("old.txt"), QFileDevice::ReadOwner | QFileDevice::WriteOwner));
        const TWriteFunctionScope disk(c.write);
        for (const char* name : {"old.txt", "new.txt"}) {
            SCOPED_TRACE(name);
            // When bytes are saved over it or under the new name
            const TStatus saved = SaveBytesToFile(Path(name), QByteArray(10000, 'x'));
            // Then the save fails with the system's reason, the old file is whole and nothing else is left
            EXPECT_FALSE(saved);
            EXPECT_EQ(saved.error(), QString::fromLatin1(c.reason));
            EXPECT_EQ(ReadFileBytes(Path("old.txt")), "old bytes\r\n");
            EXPECT_EQ(QFile::permissions(Path("old.txt")) & 0x7077,
                      QFileDevice::ReadOwner | QFileDevice::WriteOwner);
            EXPECT_EQ(Entries(), QStringList{QStringLiteral("old.txt")}) << "no temporary file is left";
        }
    }
    // And once the disk takes the bytes again, the same save succeeds
    EXPECT_TRUE(SaveLinesToFile(Path("new.txt"), {QStringLiteral("a"), QStringLiteral("\u00e9")}));
    EXPECT_EQ(ReadFileBytes(Path("new.txt")), "a\r\n\xc3\xa9\r\n");
}

TEST_F(TStagedFileTest, AFailedStageOfManyFilesSaysWhyAndPutsNothingInPlace)
{
    const TWriteFunctionScope disk(FullAtOnce);
    TStagedFile file(Path("m.olm"));
    EXPECT_FALSE(file.Stage("bytes"));
    EXPECT_FALSE(file.Flush());
    const TStatus committed = file.Commit();
    EXPECT_FALSE(committed);
    EXPECT_EQ(committed.error(), QStringLiteral("No space left on device"))
        << "the commit says the same reason";
    EXPECT_EQ(file.Error(), QStringLiteral("No space left on device")) << "the first failure's reason stays";
    EXPECT_TRUE(Entries().isEmpty());
}

TEST_F(TStagedFileTest, AReadOnlyFileKeepsItsModeWhenTheSystemLetsItBeReplaced)
{
    // Given a file nobody may write (the superuser still may)
    ASSERT_TRUE(WriteFileBytes(Path("ro.txt"), "old"));
    ASSERT_EQ(::chmod(QFile::encodeName(Path("ro.txt")).constData(), 0444), 0);
    // When it is saved over
    const TStatus saved = SaveBytesToFile(Path("ro.txt"), "new");
    // Then either the superuser replaced it and it is still read-only, or the save failed and said why
    struct stat info = {};
    ASSERT_EQ(::stat(QFile::encodeName(Path("ro.txt")).constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, mode_t(0444));
    if (::geteuid() == 0) {
        EXPECT_TRUE(saved) << saved.error().toStdString();
        EXPECT_EQ(ReadFileBytes(Path("ro.txt")), "new");
    } else {
        EXPECT_FALSE(saved);
        EXPECT_EQ(saved.error(), QStringLiteral("Permission denied"));
        EXPECT_EQ(ReadFileBytes(Path("ro.txt")), "old");
    }
    EXPECT_EQ(Entries(), QStringList{QStringLiteral("ro.txt")});
}

TEST_F(TStagedFileTest, ASaveWhereNoFileCanBeWrittenSaysWhy)
{
    ASSERT_TRUE(QDir(m_dir.path()).mkdir(QStringLiteral("folder.txt")));
    EXPECT_EQ(SaveBytesToFile(Path("missing/m.txt"), "x").error(),
              QStringLiteral("No such file or directory"));
    EXPECT_EQ(SaveBytesToFile(Path("folder.txt"), "x").error(), QStringLiteral("Is a directory"));
    EXPECT_FALSE(SaveBytesToFile(QString(), "x"));
}

namespace {

int SyncFails(int)
{
    errno = EIO;
    return -1;
}

/// A folder that takes no unnamed file (as some file systems): every temporary file gets a name.
int RefuseUnnamedFiles(const char* path, int flags, mode_t mode)
{
    if ((flags & O_TMPFILE) == O_TMPFILE) {
        errno = EOPNOTSUPP;
        return -1;
    }
    return ::open(path, flags, mode);
}

/// The program is killed halfway through writing the file.
ssize_t KilledWhileWriting(int fd, const void* data, size_t size)
{
    if (::write(fd, data, size / 2) > 0) {
        ::fdatasync(fd);
    }
    ::kill(::getpid(), SIGKILL);
    return -1;
}

/// The program is killed when the file has its own name and is about to take the target's.
int KilledBeforeRename(const char*, const char*)
{
    ::kill(::getpid(), SIGKILL);
    return -1;
}

/// The names a save leaves beside the target "m.olm": ".~" and 13 characters of 0-9 and a-z.
const QRegularExpression LeftBeside(QStringLiteral("^m\\.olm\\.~[0-9a-z]{13}$"));

} // namespace

TEST_F(TStagedFileTest, AFailedSyncFailsTheSaveKeepsTheTargetAndSaysWhy)
{
    for (const TStagedFile::TOpenFunction open : {TStagedFile::TOpenFunction(nullptr), &RefuseUnnamedFiles}) {
        SCOPED_TRACE(open ? "named temporary file" : "unnamed temporary file");
        // Given an existing file with its own permissions, and a name not taken yet
        ASSERT_TRUE(WriteFileBytes(Path("old.txt"), "old bytes\r\n"));
        ASSERT_TRUE(QFile::setPermissions(Path("old.txt"), QFileDevice::ReadOwner | QFileDevice::WriteOwner));
        const TOpenFunctionScope folder(open);
        const TSyncFunctionScope disk(SyncFails);
        for (const char* name : {"old.txt", "new.txt"}) {
            SCOPED_TRACE(name);
            // When the disk refuses to make the bytes durable
            const TStatus saved = SaveBytesToFile(Path(name), QByteArray(10000, 'x'));
            // Then the save fails with the system's reason, the old file is whole and nothing else is left
            EXPECT_FALSE(saved);
            EXPECT_EQ(saved.error(), QStringLiteral("Input/output error"));
            EXPECT_EQ(ReadFileBytes(Path("old.txt")), "old bytes\r\n");
            EXPECT_EQ(QFile::permissions(Path("old.txt")) & 0x7077,
                      QFileDevice::ReadOwner | QFileDevice::WriteOwner);
            EXPECT_EQ(Entries(), QStringList{QStringLiteral("old.txt")}) << "no temporary file is left";
        }
    }
}

TEST_F(TStagedFileTest, AKilledSaveLeavesTheTargetWholeAndTheNextSaveLeavesNoCopy)
{
    GTEST_FLAG_SET(death_test_style, "fast"); // the child must be this process as it stands, folder and all
    struct Case
    {
        const char* name;
        TStagedFile::TOpenFunction open; // the folder's way with temporary files
        TStagedFile::TWriteFunction write;
        TStagedFile::TRenameFunction rename;
        const char* left; // what the kill leaves beside the target: nothing, a part or the whole new file
    };
    const QByteArray newBytes(100000, 'n');
    const Case cases[] = {
        {"unnamed file, killed while writing", nullptr, KilledWhileWriting, nullptr, nullptr},
        {"unnamed file, killed between link and rename", nullptr, nullptr, KilledBeforeRename, "whole"},
        {"named file, killed while writing", RefuseUnnamedFiles, KilledWhileWriting, nullptr, "part"},
        {"named file, killed before rename", RefuseUnnamedFiles, nullptr, KilledBeforeRename, "whole"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(WriteFileBytes(Path("m.olm"), "old"));
        // When the program is killed while it saves the file (twice, as copies piled up)
        for (int kill = 0; kill < 2; ++kill) {
            EXPECT_EXIT(
                {
                    TStagedFile::SetOpenFunction(c.open);
                    TStagedFile::SetWriteFunction(c.write);
                    TStagedFile::SetRenameFunction(c.rename);
                    (void)SaveBytesToFile(Path("m.olm"), newBytes);
                    std::_Exit(0);
                },
                ::testing::KilledBySignal(SIGKILL), "");
        }
        // Then the target is whole, and at most the one file of the last kill is left beside it (the
        // second save removed the first one's)
        EXPECT_EQ(ReadFileBytes(Path("m.olm")), "old");
        QStringList left = Entries();
        left.removeOne(QStringLiteral("m.olm"));
        if (c.left == nullptr) {
            EXPECT_TRUE(left.isEmpty()) << left.join(u' ').toStdString();
        } else {
            ASSERT_EQ(left.size(), 1) << left.join(u' ').toStdString();
            EXPECT_TRUE(LeftBeside.match(left[0]).hasMatch()) << left[0].toStdString();
            const QByteArray bytes = ReadFileBytes(m_dir.filePath(left[0]));
            EXPECT_EQ(bytes.size(), qstrcmp(c.left, "whole") == 0 ? newBytes.size() : newBytes.size() / 2);
        }
        // And the next save of the target puts the new file in place and leaves nothing else
        const TOpenFunctionScope folder(c.open);
        ASSERT_TRUE(SaveBytesToFile(Path("m.olm"), "newer"));
        EXPECT_EQ(ReadFileBytes(Path("m.olm")), "newer");
        EXPECT_EQ(Entries(), QStringList{QStringLiteral("m.olm")});
    }
}

TEST_F(TStagedFileTest, ASaveRemovesOnlyTheFilesItsOwnKindLeftBesideItsTarget)
{
    // Given a file left by a killed save of m.olm, and others that only look alike
    const QString left = QStringLiteral("m.olm.~0123456789abc");
    ASSERT_TRUE(WriteFileBytes(Path("m.olm"), "old"));
    ASSERT_TRUE(WriteFileBytes(Path("keep.txt"), "kept"));
    const QStringList alike = {
        QStringLiteral("m.olm.~0123456789ab"),   // one character short
        QStringLiteral("m.olm.~0123456789abcd"), // one too many
        QStringLiteral("m.olm.~0123456789ABC"),  // capitals
        QStringLiteral("m.olm.~0123456789ab-"),  // another character
        QStringLiteral("m.olm~0123456789abc"),   // no dot
        QStringLiteral("n.olm.~0123456789abc"),  // the file of another target
        QStringLiteral("xm.olm.~0123456789abc"), // another target ending in the target's name
        QStringLiteral("m.olm.~0123456789abd"),  // a folder
        QStringLiteral("m.olm.~0123456789abe"),  // a symbolic link
        QStringLiteral("m.olm.~0123456789abf"),  // a second link of a file
        QStringLiteral("m.olm.~0123456789abg"),  // locked: a save that runs
    };
    for (const QString& name : alike.mid(0, 7)) {
        ASSERT_TRUE(WriteFileBytes(Path(qPrintable(name)), "user's"));
    }
    ASSERT_TRUE(WriteFileBytes(Path(qPrintable(left)), "left"));
    ASSERT_TRUE(QDir(m_dir.path()).mkdir(alike[7]));
    ASSERT_TRUE(QFile::link(Path("keep.txt"), Path(qPrintable(alike[8]))));
    ASSERT_EQ(::link(QFile::encodeName(Path("keep.txt")).constData(),
                     QFile::encodeName(Path(qPrintable(alike[9]))).constData()),
              0);
    ASSERT_TRUE(WriteFileBytes(Path(qPrintable(alike[10])), "running"));
    const int running =
        ::open(QFile::encodeName(Path(qPrintable(alike[10]))).constData(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(running, 0);
    ASSERT_EQ(::flock(running, LOCK_EX), 0);
    // When the target is saved
    ASSERT_TRUE(SaveBytesToFile(Path("m.olm"), "new"));
    ::close(running);
    // Then only the left file is gone
    QStringList expected = alike + QStringList{QStringLiteral("keep.txt"), QStringLiteral("m.olm")};
    QStringList entries = Entries();
    expected.sort();
    entries.sort();
    EXPECT_EQ(entries, expected);
    EXPECT_EQ(ReadFileBytes(Path("m.olm")), "new");
    EXPECT_EQ(ReadFileBytes(Path("keep.txt")), "kept");
}

TEST_F(TStagedFileTest, TwoSavesOfOneTargetAtOnceLeaveEachOtherAlone)
{
    for (const TStagedFile::TOpenFunction open : {TStagedFile::TOpenFunction(nullptr), &RefuseUnnamedFiles}) {
        SCOPED_TRACE(open ? "named temporary file" : "unnamed temporary file");
        const TOpenFunctionScope folder(open);
        ASSERT_TRUE(WriteFileBytes(Path("m.olm"), "old"));
        // Given a save staged and flushed, its file beside the target
        TStagedFile first(Path("m.olm"));
        ASSERT_TRUE(first.Stage("first"));
        ASSERT_TRUE(first.Flush());
        // When a second save of the target runs meanwhile
        ASSERT_TRUE(SaveBytesToFile(Path("m.olm"), "second"));
        EXPECT_EQ(ReadFileBytes(Path("m.olm")), "second");
        // Then the first one's file was left to it, and it is put in place after
        ASSERT_TRUE(first.Commit()) << first.Error().toStdString();
        EXPECT_EQ(ReadFileBytes(Path("m.olm")), "first");
        EXPECT_EQ(Entries(), QStringList{QStringLiteral("m.olm")});
    }
}

namespace {

struct TOwnership
{
    uid_t Owner;
    gid_t Group;
    mode_t Mode;
};

TOwnership OwnershipOf(const QString& path)
{
    struct stat info = {};
    EXPECT_EQ(::stat(QFile::encodeName(path).constData(), &info), 0);
    return {info.st_uid, info.st_gid, mode_t(info.st_mode & 07777)};
}

void SetOwnership(const QString& path, const TOwnership& ownership)
{
    const QByteArray name = QFile::encodeName(path);
    ASSERT_EQ(::chown(name.constData(), ownership.Owner, ownership.Group), 0);
    ASSERT_EQ(::chmod(name.constData(), ownership.Mode), 0);
}

} // namespace

TEST_F(TStagedFileTest, ASaveKeepsTheOwnerGroupAndModeOfTheFile)
{
    if (::geteuid() != 0) {
        GTEST_SKIP() << "only the superuser may give files to other users";
    }
    const TOwnership cases[] = {{12345, 12345, 0640}, {12345, 54321, 02664}, {0, 12345, 0604}};
    for (const TOwnership& before : cases) {
        SCOPED_TRACE(::testing::Message()
                     << before.Owner << ':' << before.Group << " mode " << std::oct << before.Mode);
        // Given another user's file
        ASSERT_TRUE(WriteFileBytes(Path("m.olm"), "old"));
        SetOwnership(Path("m.olm"), before);
        // When the superuser saves it
        ASSERT_TRUE(SaveBytesToFile(Path("m.olm"), "new"));
        // Then the new contents have the owner, group and mode of the old file
        EXPECT_EQ(ReadFileBytes(Path("m.olm")), "new");
        const TOwnership after = OwnershipOf(Path("m.olm"));
        EXPECT_EQ(after.Owner, before.Owner);
        EXPECT_EQ(after.Group, before.Group);
        EXPECT_EQ(after.Mode, before.Mode);
    }
}

TEST_F(TStagedFileTest, AMemberOfTheGroupKeepsTheGroupOfASharedFile)
{
    if (::geteuid() != 0) {
        GTEST_SKIP() << "the saver's credentials are set by the superuser";
    }
    GTEST_FLAG_SET(death_test_style, "fast");
    constexpr gid_t Shared = 4242;
    constexpr gid_t Own = 4243;
    constexpr uid_t Member = 4244;
    // Given a file of the superuser that the group may write, in a folder everyone may write
    ASSERT_EQ(::chmod(QFile::encodeName(m_dir.path()).constData(), 0777), 0);
    ASSERT_TRUE(WriteFileBytes(Path("shared.olm"), "old"));
    SetOwnership(Path("shared.olm"), {0, Shared, 0664});
    // When a member of the group saves it
    EXPECT_EXIT(
        {
            const gid_t groups[] = {Shared};
            if (::setgroups(1, groups) != 0 || ::setgid(Own) != 0 || ::setuid(Member) != 0) {
                std::fputs("the credentials were refused", stderr);
                std::_Exit(2);
            }
            // The process stays its own, so that it reaches its files under /proc as any user's does.
            ::prctl(PR_SET_DUMPABLE, 1);
            const TStatus saved = SaveBytesToFile(Path("shared.olm"), "new");
            if (!saved) {
                std::fputs(qPrintable(saved.error()), stderr);
                std::_Exit(1);
            }
            std::_Exit(0);
        },
        ::testing::ExitedWithCode(0), "");
    // Then the file is the member's, the group keeps it with its write permission
    EXPECT_EQ(ReadFileBytes(Path("shared.olm")), "new");
    const TOwnership after = OwnershipOf(Path("shared.olm"));
    EXPECT_EQ(after.Owner, Member) << "no other user may give a file to the superuser";
    EXPECT_EQ(after.Group, Shared);
    EXPECT_EQ(after.Mode, mode_t(0664));
    EXPECT_EQ(Entries(), QStringList{QStringLiteral("shared.olm")});
}
