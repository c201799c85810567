// SPDX-License-Identifier: MIT
#include "core/uStagedFile.h"

#include "platform/posix/uFileAccess.h"

#include "common/StagedFileTestAccess.h"
#include "common/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>

#include <fcntl.h>
#include <grp.h>
#include <linux/audit.h>
#include <linux/capability.h>
#include <linux/filter.h>
#include <linux/fs.h>
#include <linux/seccomp.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <vector>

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
using TClockFunctionScope = TSystemCallScope<TStagedFile::TClockFunction, &TStagedFile::SetClockFunction>;
using TRemoveFunctionScope = TSystemCallScope<TStagedFile::TRemoveFunction, &TStagedFile::SetRemoveFunction>;

/// The clock of a save made eleven minutes from now: a file left now has stood unchanged long enough.
constexpr TStagedFile::TClockFunction ElevenMinutesLater = &TElevenMinutesLater::Later;

/// A folder that takes no unnamed file (as some file systems): every temporary file gets a name.
int RefuseUnnamedFiles(const char* path, int flags, mode_t mode)
{
    if ((flags & O_TMPFILE) == O_TMPFILE) {
        errno = EOPNOTSUPP;
        return -1;
    }
    return ::open(path, flags, mode);
}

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
        for (const TStagedFile::TOpenFunction open :
             {TStagedFile::TOpenFunction(nullptr), &RefuseUnnamedFiles}) {
            SCOPED_TRACE(::testing::Message()
                         << c.name << (open ? ", named" : ", unnamed") << " temporary file");
            const TOpenFunctionScope folder(open); // a named one the failed save must remove itself
            // Given an existing file with its own permissions, and a name not taken yet
            ASSERT_TRUE(WriteFileBytes(Path("old.txt"), "old bytes\r\n"));
            ASSERT_TRUE(
                QFile::setPermissions(Path("old.txt"), QFileDevice::ReadOwner | QFileDevice::WriteOwner));
            const TWriteFunctionScope disk(c.write);
            for (const char* name : {"old.txt", "new.txt"}) {
                SCOPED_TRACE(name);
                // When bytes are saved over it or under the new name
                const TStatus saved = SaveBytesToFile(Path(name), QByteArray(10000, 'x'));
                // Then the save fails with the system's reason, the old file is whole and nothing else is
                // left
                EXPECT_FALSE(saved);
                EXPECT_EQ(saved.error(), QString::fromLatin1(c.reason));
                EXPECT_EQ(ReadFileBytes(Path("old.txt")), "old bytes\r\n");
                EXPECT_EQ(QFile::permissions(Path("old.txt")) & 0x7077,
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner);
                EXPECT_EQ(Entries(), QStringList{QStringLiteral("old.txt")}) << "no temporary file is left";
            }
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
                    TStagedFile::SetClockFunction(ElevenMinutesLater); // the first kill's file is old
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
        // And the next save of the target, minutes later, puts the new file in place and leaves nothing else
        const TOpenFunctionScope folder(c.open);
        const TClockFunctionScope later(ElevenMinutesLater);
        ASSERT_TRUE(SaveBytesToFile(Path("m.olm"), "newer"));
        EXPECT_EQ(ReadFileBytes(Path("m.olm")), "newer");
        EXPECT_EQ(Entries(), QStringList{QStringLiteral("m.olm")});
    }
}

TEST_F(TStagedFileTest, ASaveRemovesOnlyTheFilesItsOwnKindLeftBesideItsTarget)
{
    // Given a file left by a killed save of m.olm, and others that only look alike
    const QString left = QFileInfo(TStagedFileTestAccess::TemporaryNameOf(Path("m.olm"))).fileName();
    const auto another = [this] {
        return QFileInfo(TStagedFileTestAccess::TemporaryNameOf(Path("m.olm"))).fileName();
    };
    QString brokenCheck = left;
    brokenCheck.back() = brokenCheck.back() == u'0' ? u'1' : u'0';
    ASSERT_TRUE(WriteFileBytes(Path("m.olm"), "old"));
    ASSERT_TRUE(WriteFileBytes(Path("keep.txt"), "kept"));
    const QStringList alike = {
        left.chopped(1),                                                          // one character short
        left + u'a',                                                              // one too many
        left.toUpper().replace(QStringLiteral("M.OLM"), QStringLiteral("m.olm")), // capitals
        left.chopped(1) + u'-',                                                   // another character
        brokenCheck,                            // a check that does not hold
        QStringLiteral("m.olm.~draft00000001"), // a user's own name of that shape
        QStringLiteral("m.olm.~0123456789abc"),
        QFileInfo(TStagedFileTestAccess::TemporaryNameOf(Path("n.olm"))).fileName(),  // another target's
        QFileInfo(TStagedFileTestAccess::TemporaryNameOf(Path("xm.olm"))).fileName(), // ending alike
        QStringLiteral("x") + left, // another target ending in the name
        another(),                  // a folder
        another(),                  // a symbolic link
        another(),                  // a second link of a file
        another(),                  // locked: a save that runs
        another(),                  // a pipe
    };
    ASSERT_EQ(alike.count(left), 0);
    for (const QString& name : alike.mid(0, 10)) {
        ASSERT_TRUE(WriteFileBytes(m_dir.filePath(name), "user's"));
    }
    ASSERT_TRUE(WriteFileBytes(m_dir.filePath(left), "left"));
    ASSERT_TRUE(QDir(m_dir.path()).mkdir(alike[10]));
    ASSERT_TRUE(QFile::link(Path("keep.txt"), m_dir.filePath(alike[11])));
    ASSERT_EQ(::link(QFile::encodeName(Path("keep.txt")).constData(),
                     QFile::encodeName(m_dir.filePath(alike[12])).constData()),
              0);
    ASSERT_TRUE(WriteFileBytes(m_dir.filePath(alike[13]), "running"));
    const int running =
        ::open(QFile::encodeName(m_dir.filePath(alike[13])).constData(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(running, 0);
    ASSERT_EQ(::flock(running, LOCK_EX), 0);
    ASSERT_EQ(::mkfifo(QFile::encodeName(m_dir.filePath(alike[14])).constData(), 0600), 0);
    QStringList expected = alike + QStringList{QStringLiteral("keep.txt"), QStringLiteral("m.olm")};
    if (::geteuid() == 0) {
        // A device named like a left file (the null device: nothing is lost where the test goes wrong)
        const QString device = another();
        ASSERT_EQ(
            ::mknod(QFile::encodeName(m_dir.filePath(device)).constData(), S_IFCHR | 0600, makedev(1, 3)), 0);
        expected << device;
    }
    // When the target is saved, minutes after every file was made
    const TClockFunctionScope later(ElevenMinutesLater);
    ASSERT_TRUE(SaveBytesToFile(Path("m.olm"), "new"));
    ::close(running);
    // Then only the left file is gone
    QStringList entries = Entries();
    expected.sort();
    entries.sort();
    EXPECT_EQ(entries, expected);
    EXPECT_EQ(ReadFileBytes(Path("m.olm")), "new");
    EXPECT_EQ(ReadFileBytes(Path("keep.txt")), "kept");
}

namespace {

/// The names of the file put meanwhile under the name of a left file, and of that left file.
QByteArray UsersFile;
QByteArray LeftFile;

/// Eleven minutes later, while the save looks at the left file (it has it open and locked), the user
/// moves his own file to that name.
time_t UserTakesTheNameMeanwhile(time_t* now)
{
    if (!UsersFile.isEmpty()) {
        EXPECT_EQ(::rename(UsersFile.constData(), LeftFile.constData()), 0);
        UsersFile.clear();
    }
    return ElevenMinutesLater(now);
}

} // namespace

TEST_F(TStagedFileTest, AFileThatTakesTheNameOfALeftFileWhileTheSaveLooksAtItIsKept)
{
    // Given a file a killed save of m.olm left, and a file of the user's
    ASSERT_TRUE(WriteFileBytes(Path("m.olm"), "old"));
    const QString left = TStagedFileTestAccess::TemporaryNameOf(Path("m.olm"));
    ASSERT_TRUE(WriteFileBytes(left, "left"));
    ASSERT_TRUE(WriteFileBytes(Path("users.txt"), "user's"));
    UsersFile = QFile::encodeName(Path("users.txt"));
    LeftFile = QFile::encodeName(left);
    // When the user's file takes the left file's name while a save of m.olm makes sure it may remove it
    const TClockFunctionScope meanwhile(UserTakesTheNameMeanwhile);
    ASSERT_TRUE(SaveBytesToFile(Path("m.olm"), "new"));
    // Then the user's file is not removed: the save removes the file it looked at or nothing
    EXPECT_TRUE(UsersFile.isEmpty()) << "the user's file was moved while the save looked";
    EXPECT_EQ(ReadFileBytes(left), "user's");
    EXPECT_EQ(ReadFileBytes(Path("m.olm")), "new");
}

TEST_F(TStagedFileTest, AFileLeftBesideTheTargetThatStillChangesIsLeftToTheSaveWritingIt)
{
    // Given a temporary file of m.olm that no lock here holds (a save through another mount of the folder,
    // whose locks this machine does not see), written a moment ago
    ASSERT_TRUE(WriteFileBytes(Path("m.olm"), "old"));
    const QString elsewhere = TStagedFileTestAccess::TemporaryNameOf(Path("m.olm"));
    ASSERT_TRUE(WriteFileBytes(elsewhere, "being written"));
    // When the target is saved here
    ASSERT_TRUE(SaveBytesToFile(Path("m.olm"), "new"));
    // Then the other save's file is still there
    EXPECT_EQ(ReadFileBytes(elsewhere), "being written");
    // And once it has stood unchanged for ten minutes, the next save takes it for one left behind
    const TClockFunctionScope later(ElevenMinutesLater);
    ASSERT_TRUE(SaveBytesToFile(Path("m.olm"), "newer"));
    EXPECT_EQ(Entries(), QStringList{QStringLiteral("m.olm")});
}

TEST_F(TStagedFileTest, ANameAsLongAsTheSystemTakesIsSavedOverAndItsLeftFilesGo)
{
    const qsizetype limit = ::pathconf(QFile::encodeName(m_dir.path()).constData(), _PC_NAME_MAX);
    ASSERT_GE(limit, 255);
    struct Case
    {
        const char* name;
        QString target;
    };
    const Case cases[] = {
        {"255 bytes", QString(251, u'a') + QStringLiteral(".txt")},
        {"85 characters of three bytes", QString(85, QChar(0x65e5))},
        {"84 characters of three bytes after one of one", u'a' + QString(84, QChar(0x65e5))},
        {"239 bytes and 5 characters of three bytes", QString(239, u'b') + QString(5, QChar(0x65e5))},
    };
    for (const TStagedFile::TOpenFunction open : {TStagedFile::TOpenFunction(nullptr), &RefuseUnnamedFiles}) {
        const TOpenFunctionScope folder(open);
        for (const Case& c : cases) {
            SCOPED_TRACE(::testing::Message()
                         << c.name << (open ? ", named" : ", unnamed") << " temporary file");
            ASSERT_LE(c.target.toUtf8().size(), 255);
            const QString target = m_dir.filePath(c.target);
            // Given a file of that name, a file its earlier save left, and one of another long name alike
            ASSERT_TRUE(WriteFileBytes(target, "old"));
            const QString left = TStagedFileTestAccess::TemporaryNameOf(target);
            const QString others = TStagedFileTestAccess::TemporaryNameOf(target + u'x');
            EXPECT_LE(QFile::encodeName(QFileInfo(left).fileName()).size(), 255);
            EXPECT_FALSE(left.contains(QChar::ReplacementCharacter)) << "no character is cut";
            ASSERT_TRUE(WriteFileBytes(left, "left"));
            if (QFile::encodeName(c.target).size() >= 241) {
                ASSERT_TRUE(WriteFileBytes(others, "another's"));
            }
            // When it is saved over, minutes later
            const TClockFunctionScope later(ElevenMinutesLater);
            const TStatus saved = SaveBytesToFile(target, "new");
            // Then the new bytes stand under the name, and only its own left file is gone
            ASSERT_TRUE(saved) << saved.error().toStdString();
            EXPECT_EQ(ReadFileBytes(target), "new");
            EXPECT_FALSE(QFile::exists(left));
            if (QFile::encodeName(c.target).size() >= 241) {
                EXPECT_EQ(ReadFileBytes(others), "another's");
            }
            for (const QString& entry : Entries()) {
                ASSERT_TRUE(QFile::remove(m_dir.filePath(entry)));
            }
        }
    }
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
    // A change of owner or group clears the set-ID bits of a program: they must be given after it.
    const TOwnership cases[] = {{12345, 12345, 0640},  {12345, 54321, 02664}, {0, 12345, 0604},
                                {12345, 12345, 04755}, {12345, 54321, 06755}, {0, 12345, 02755},
                                {12345, 12345, 01644}, {0, 0, 01600}};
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

namespace {

/// The access control list of the file as getfacl shows it (without its name), or an empty text where the
/// tool is missing.
QString AccessListOf(const QString& path)
{
    QProcess getfacl;
    getfacl.start(QStringLiteral("getfacl"),
                  {QStringLiteral("--omit-header"), QStringLiteral("--numeric"), path});
    if (!getfacl.waitForFinished() || getfacl.exitCode() != 0) {
        return QString();
    }
    return QString::fromUtf8(getfacl.readAllStandardOutput()).trimmed();
}

bool SetAccessList(const QString& path, const QString& entries, bool folderDefault = false)
{
    QStringList arguments;
    if (folderDefault) {
        arguments << QStringLiteral("-d");
    }
    arguments << QStringLiteral("-m") << entries << path;
    return QProcess::execute(QStringLiteral("setfacl"), arguments) == 0;
}

/// Why the access-list tests cannot run here, or empty when they can.
QString AccessListsMissing(const QString& folder)
{
    if (QStandardPaths::findExecutable(QStringLiteral("setfacl")).isEmpty() ||
        QStandardPaths::findExecutable(QStringLiteral("getfacl")).isEmpty()) {
        return QStringLiteral("setfacl and getfacl (package acl) are not installed");
    }
    const QString probe = folder + QStringLiteral("/probe");
    const bool taken = WriteFileBytes(probe, "x") && SetAccessList(probe, QStringLiteral("u:12345:r"));
    QFile::remove(probe);
    return taken ? QString()
                 : QStringLiteral("the file system of %1 has no access control lists").arg(folder);
}

} // namespace

TEST_F(TStagedFileTest, ASaveKeepsTheAccessControlListAndGivesTheGroupNoMore)
{
    if (const QString missing = AccessListsMissing(m_dir.path()); !missing.isEmpty()) {
        GTEST_SKIP() << missing.toStdString();
    }
    struct Case
    {
        const char* name;
        mode_t mode;
        const char* entries;
    };
    const Case cases[] = {{"a user may write", 0640, "u:12345:rw"},
                          {"a user and a group", 0604, "u:12345:rwx,g:54321:r"},
                          {"a narrow mask", 0640, "u:12345:rw,m:r"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Given a file whose list lets another user write it, the owning group only read
        ASSERT_TRUE(WriteFileBytes(Path("a.txt"), "old"));
        ASSERT_EQ(::chmod(QFile::encodeName(Path("a.txt")).constData(), c.mode), 0);
        ASSERT_TRUE(SetAccessList(Path("a.txt"), QString::fromLatin1(c.entries)));
        const QString before = AccessListOf(Path("a.txt"));
        const TOwnership beforeMode = OwnershipOf(Path("a.txt"));
        ASSERT_TRUE(before.contains(QStringLiteral("user:12345:"))) << before.toStdString();
        // When it is saved
        ASSERT_TRUE(SaveBytesToFile(Path("a.txt"), "new"));
        // Then it has the same list: the owning group has what it had, not the list's mask
        EXPECT_EQ(ReadFileBytes(Path("a.txt")), "new");
        EXPECT_EQ(AccessListOf(Path("a.txt")), before);
        EXPECT_EQ(OwnershipOf(Path("a.txt")).Mode, beforeMode.Mode);
    }
}

TEST_F(TStagedFileTest, AFileWithoutAListGetsNoneFromItsFolder)
{
    if (const QString missing = AccessListsMissing(m_dir.path()); !missing.isEmpty()) {
        GTEST_SKIP() << missing.toStdString();
    }
    // Given a plain file in a folder whose new files give another user every right
    ASSERT_TRUE(WriteFileBytes(Path("plain.txt"), "old"));
    ASSERT_EQ(::chmod(QFile::encodeName(Path("plain.txt")).constData(), 0600), 0);
    ASSERT_TRUE(SetAccessList(m_dir.path(), QStringLiteral("u:12345:rwx"), true));
    // When it is saved
    ASSERT_TRUE(SaveBytesToFile(Path("plain.txt"), "new"));
    // Then nobody else may read it
    EXPECT_EQ(
        ::getxattr(QFile::encodeName(Path("plain.txt")).constData(), "system.posix_acl_access", nullptr, 0),
        -1);
    EXPECT_EQ(OwnershipOf(Path("plain.txt")).Mode, mode_t(0600));
}

TEST_F(TStagedFileTest, AUserSavingAnothersFileThroughAListGivesNobodyMore)
{
    if (::geteuid() != 0) {
        GTEST_SKIP() << "the saver's credentials are set by the superuser";
    }
    if (const QString missing = AccessListsMissing(m_dir.path()); !missing.isEmpty()) {
        GTEST_SKIP() << missing.toStdString();
    }
    GTEST_FLAG_SET(death_test_style, "fast");
    constexpr uid_t Saver = 12345;
    constexpr gid_t SaversGroup = 12346;
    // Given a file of the superuser that a user may write through the list, the owning group only read
    ASSERT_EQ(::chmod(QFile::encodeName(m_dir.path()).constData(), 0777), 0);
    ASSERT_TRUE(WriteFileBytes(Path("a.txt"), "old"));
    SetOwnership(Path("a.txt"), {0, 0, 0640});
    ASSERT_TRUE(SetAccessList(Path("a.txt"), QStringLiteral("u:12345:rw")));
    // When that user saves it
    EXPECT_EXIT(
        {
            if (::setgroups(0, nullptr) != 0 || ::setgid(SaversGroup) != 0 || ::setuid(Saver) != 0) {
                std::_Exit(2);
            }
            ::prctl(PR_SET_DUMPABLE, 1);
            std::_Exit(SaveBytesToFile(Path("a.txt"), "new") ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
    // Then the file is his (the system gives it to nobody else), his own group gains nothing, the list is
    // kept, and the former group still reads it (the superuser, the former owner, needs no entry)
    EXPECT_EQ(ReadFileBytes(Path("a.txt")), "new");
    const TOwnership after = OwnershipOf(Path("a.txt"));
    EXPECT_EQ(after.Owner, Saver);
    EXPECT_EQ(after.Group, SaversGroup);
    EXPECT_EQ(AccessListOf(Path("a.txt")),
              QStringLiteral("user::rw-\nuser:12345:rw-\ngroup::---\ngroup:0:r--\nmask::rw-\nother::---"));
}

namespace {

mode_t FirstMode = 0;

int RecordFirstMode(const char* path, int flags, mode_t mode)
{
    FirstMode = mode;
    return ::open(path, flags, mode);
}

int RecordFirstModeOfNamedFile(const char* path, int flags, mode_t mode)
{
    if ((flags & O_TMPFILE) == O_TMPFILE) {
        errno = EOPNOTSUPP;
        return -1;
    }
    return RecordFirstMode(path, flags, mode);
}

} // namespace

TEST_F(TStagedFileTest, NobodyElseMayReadTheNewFileBeforeItHasTheTargetsAccess)
{
    for (const TStagedFile::TOpenFunction open : {&RecordFirstMode, &RecordFirstModeOfNamedFile}) {
        SCOPED_TRACE(open == &RecordFirstMode ? "unnamed temporary file" : "named temporary file");
        const TOpenFunctionScope folder(open);
        // Given a file only its owner may read
        ASSERT_TRUE(WriteFileBytes(Path("secret.txt"), "old"));
        ASSERT_EQ(::chmod(QFile::encodeName(Path("secret.txt")).constData(), 0600), 0);
        // When it is saved, the new file is made for its owner only
        FirstMode = 07777;
        ASSERT_TRUE(SaveBytesToFile(Path("secret.txt"), "new"));
        EXPECT_EQ(FirstMode, mode_t(0600));
        // And a new file is made as any new file is (the process's mask applies)
        FirstMode = 0;
        ASSERT_TRUE(SaveBytesToFile(Path("fresh.txt"), "new"));
        EXPECT_EQ(FirstMode, mode_t(0666));
        ASSERT_TRUE(QFile::remove(Path("fresh.txt")));
    }
}

TEST_F(TStagedFileTest, TheSystemsOwnRouteMakesEveryFileDurable)
{
    for (const TStagedFile::TOpenFunction open : {TStagedFile::TOpenFunction(nullptr), &RefuseUnnamedFiles}) {
        SCOPED_TRACE(open ? "named temporary file" : "unnamed temporary file");
        const TOpenFunctionScope folder(open);
        for (const char* name : {"new.txt", "new.txt"}) { // created, then replaced
            const long before = TStagedFileTestAccess::SystemSyncCount();
            ASSERT_TRUE(SaveBytesToFile(Path(name), "bytes"));
            EXPECT_EQ(TStagedFileTestAccess::SystemSyncCount(), before + 1);
        }
        ASSERT_TRUE(QFile::remove(Path("new.txt")));
    }
}

TEST_F(TStagedFileTest, TheSavesOfABatchReadTheirFolderOnce)
{
    for (const bool shared : {false, true}) {
        SCOPED_TRACE(shared ? "one reading shared" : "a reading per save");
        // Given a file left by a killed save of the fifth file
        const QString left = TStagedFileTestAccess::TemporaryNameOf(Path("f4.olm"));
        ASSERT_TRUE(WriteFileBytes(left, "left"));
        const TClockFunctionScope later(ElevenMinutesLater);
        // When ten files are saved
        const long before = TStagedFileTestAccess::FolderReadCount();
        {
            std::optional<TStagedFile::TSharedFolderReading> batch;
            if (shared) {
                batch.emplace();
            }
            for (int k = 0; k < 10; ++k) {
                ASSERT_TRUE(SaveBytesToFile(m_dir.filePath(QStringLiteral("f%1.olm").arg(k)), "bytes"));
            }
        }
        // Then the folder was read once for all, or once for each; the left file is gone either way
        EXPECT_EQ(TStagedFileTestAccess::FolderReadCount() - before, shared ? 1 : 10);
        EXPECT_FALSE(QFile::exists(left));
        EXPECT_EQ(Entries().size(), 10);
    }
}

namespace {

/// What every writer of the race below saves: its number and save's number in a line, a body of one
/// character, and an end, so that a reader can tell a whole file from a part or a mix.
QByteArray RaceFile(int writer, int save)
{
    const QByteArray head = QByteArray::number(writer) + ' ' + QByteArray::number(save) + '\n';
    return head + QByteArray(6000 + 97 * save % 1000, char('a' + writer)) + "\nend\n";
}

bool IsWholeRaceFile(const QByteArray& bytes)
{
    const qsizetype headEnd = bytes.indexOf('\n');
    const QList<QByteArray> head = bytes.left(headEnd).split(' ');
    return head.size() == 2 && bytes == RaceFile(head[0].toInt(), head[1].toInt());
}

int NoSync(int)
{
    return 0; // the race is about names and locks: a crash is not part of it
}

} // namespace

TEST_F(TStagedFileTest, SeveralProgramsSavingOneFileAtOnceAllSucceedAndItIsAlwaysWhole)
{
    constexpr int Writers = 4;
    constexpr int Saves = 500;
    for (const TStagedFile::TOpenFunction open : {TStagedFile::TOpenFunction(nullptr), &RefuseUnnamedFiles}) {
        SCOPED_TRACE(open ? "named temporary files" : "unnamed temporary files");
        ASSERT_TRUE(WriteFileBytes(Path("m.olm"), RaceFile(0, 0)));
        // Given several programs that save the file over and over, each judging every other's temporary
        // file old enough to be taken for one left behind (only the locks keep them apart)
        std::vector<pid_t> writers;
        for (int writer = 1; writer <= Writers; ++writer) {
            const pid_t pid = ::fork();
            ASSERT_GE(pid, 0);
            if (pid == 0) {
                TStagedFile::SetOpenFunction(open);
                TStagedFile::SetSyncFunction(NoSync);
                TStagedFile::SetClockFunction(ElevenMinutesLater);
                int failures = 0;
                for (int save = 1; save <= Saves; ++save) {
                    failures += !SaveBytesToFile(Path("m.olm"), RaceFile(writer, save)).ok();
                    failures += !IsWholeRaceFile(ReadFileBytes(Path("m.olm")));
                }
                std::_Exit(std::min(failures, 100));
            }
            writers.push_back(pid);
        }
        // When they have all finished
        int failures = 0;
        for (const pid_t pid : writers) {
            int status = 0;
            ASSERT_EQ(::waitpid(pid, &status, 0), pid);
            ASSERT_TRUE(WIFEXITED(status));
            failures += WEXITSTATUS(status);
        }
        // Then no save failed, every reader saw a whole file, and nothing is left beside it
        EXPECT_EQ(failures, 0);
        EXPECT_TRUE(IsWholeRaceFile(ReadFileBytes(Path("m.olm"))));
        EXPECT_EQ(Entries(), QStringList{QStringLiteral("m.olm")});
    }
}

namespace {

/// An ordinary user of the tests below: no capability, so that the kernel judges him as any user (the
/// superuser's rights to write any file and keep any set-ID bit would hide what a save does to others).
struct TUser
{
    uid_t Id;
    gid_t Group;
    std::vector<gid_t> Groups;
};

const TUser OwnerA{40001, 40011, {40011}};
const TUser SaverB{40002, 40012, {40012}};
const TUser SaverBInTheGroup{40002, 40012, {40012, 40011}};
const TUser MemberC{40003, 40013, {40013, 40011}}; // of the owner's group
const TUser NobodyD{40004, 40014, {40014}};
const TUser MemberE{40005, 40015, {40015, 40012}};        // of the saver's group
const TUser MemberX{40006, 40016, {40016, 40012}};        // of the saver's group, his own kept out below
const TUser MemberF{40007, 40017, {40017, 40011, 40012}}; // of the owner's group and the saver's
const TUser MemberG{40008, 40018, {40018, 40011, 40016}}; // of the owner's group and the one kept out

/// Runs the function in a child process as the user: its result (0 to 127), 99 where the credentials were
/// refused, -1 where the child did not end by itself. The child's stderr goes to `error` (optional).
template <class TFunction> int RunAs(const TUser& user, TFunction&& function, QString* error = nullptr)
{
    int pipe[2] = {-1, -1};
    if (::pipe2(pipe, O_CLOEXEC) != 0) {
        return -1;
    }
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(pipe[0]);
        if (::setgroups(user.Groups.size(), user.Groups.data()) != 0 ||
            ::setresgid(user.Group, user.Group, user.Group) != 0 ||
            ::setresuid(user.Id, user.Id, user.Id) != 0) {
            std::_Exit(99);
        }
        // The process stays its own, so that it reaches its files under /proc as any user's does.
        ::prctl(PR_SET_DUMPABLE, 1);
        QString said;
        const int result = function(said);
        const QByteArray text = said.toUtf8();
        (void)!::write(pipe[1], text.constData(), size_t(text.size()));
        std::_Exit(result);
    }
    ::close(pipe[1]);
    QByteArray text;
    char buffer[512];
    for (ssize_t got; (got = ::read(pipe[0], buffer, sizeof buffer)) > 0;) {
        text.append(buffer, got);
    }
    ::close(pipe[0]);
    int status = 0;
    if (pid < 0 || ::waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) {
        return -1;
    }
    if (error != nullptr) {
        *error = QString::fromUtf8(text);
    }
    return WEXITSTATUS(status);
}

/// Saves the bytes as the user: 0 saved, 1 failed (the reason in `error`), 99 credentials refused.
int SaveAs(const TUser& user, const QString& path, const QByteArray& bytes, QString* error = nullptr)
{
    return RunAs(
        user,
        [&](QString& said) {
            const TStatus saved = SaveBytesToFile(path, bytes);
            said = saved.error();
            return saved ? 0 : 1;
        },
        error);
}

/// What the user may do with the file, as the kernel judges him: read 4, write 2, run 1.
int RightsOf(const TUser& user, const QString& path)
{
    const QByteArray name = QFile::encodeName(path);
    return RunAs(user, [&](QString&) {
        int rights = 0;
        for (const auto& [bit, right] : {std::pair{R_OK, 4}, std::pair{W_OK, 2}, std::pair{X_OK, 1}}) {
            if (::faccessat(AT_FDCWD, name.constData(), bit, AT_EACCESS) == 0) {
                rights |= right;
            }
        }
        return rights;
    });
}

/// Ordinary users may walk into the test's folder and make files there.
void OpenToEveryone(const QString& folder)
{
    ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), 0777), 0);
}

} // namespace

TEST_F(TStagedFileTest, AnOrdinaryUserKeepsTheSetIdBitsOfHisOwnFile)
{
    if (::geteuid() != 0) {
        GTEST_SKIP() << "the saver's credentials are set by the superuser";
    }
    // The kernel clears them when a user without the right to keep them writes: the mode comes after
    OpenToEveryone(m_dir.path());
    for (const mode_t mode : {mode_t(04755), mode_t(02775), mode_t(06775), mode_t(02710), mode_t(01644)}) {
        SCOPED_TRACE(::testing::Message() << "mode " << std::oct << mode);
        // Given his own program, of his own group
        ASSERT_TRUE(WriteFileBytes(Path("tool"), "old"));
        SetOwnership(Path("tool"), {OwnerA.Id, OwnerA.Group, mode});
        // When he saves it
        QString error;
        ASSERT_EQ(SaveAs(OwnerA, Path("tool"), "new", &error), 0) << error.toStdString();
        // Then it keeps its bits
        EXPECT_EQ(ReadFileBytes(Path("tool")), "new");
        const TOwnership after = OwnershipOf(Path("tool"));
        EXPECT_EQ(after.Owner, OwnerA.Id);
        EXPECT_EQ(after.Group, OwnerA.Group);
        EXPECT_EQ(after.Mode, mode);
    }
}

TEST_F(TStagedFileTest, ASaverWhoBecomesTheOwnerOrGivesTheFileHisGroupRunsNothingAsAnother)
{
    if (::geteuid() != 0) {
        GTEST_SKIP() << "the saver's credentials are set by the superuser";
    }
    struct Case
    {
        const char* name;
        mode_t mode;
        const TUser* saver;
        gid_t group; // the file's group after
        mode_t after;
    };
    const Case cases[] = {
        {"another's set-user-ID program everyone may write", 04777, &SaverB, SaverB.Group, 0777},
        {"a set-group-ID program everyone may write, of a group the saver is not in", 02777, &SaverB,
         SaverB.Group, 0777},
        {"both bits, the saver in the group", 06775, &SaverBInTheGroup, OwnerA.Group, 02775},
    };
    OpenToEveryone(m_dir.path());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Given user A's program
        ASSERT_TRUE(WriteFileBytes(Path("tool"), "old"));
        SetOwnership(Path("tool"), {OwnerA.Id, OwnerA.Group, c.mode});
        // When B saves it
        QString error;
        ASSERT_EQ(SaveAs(*c.saver, Path("tool"), "new", &error), 0) << error.toStdString();
        // Then it is B's and runs as B at most; as the group only where the group stayed
        EXPECT_EQ(ReadFileBytes(Path("tool")), "new");
        const TOwnership after = OwnershipOf(Path("tool"));
        EXPECT_EQ(after.Owner, SaverB.Id);
        EXPECT_EQ(after.Group, c.group);
        EXPECT_EQ(after.Mode, c.after) << std::oct << after.Mode;
    }
}

TEST_F(TStagedFileTest, AfterAnotherUserSavesEveryoneMayDoWhatHeMayDoBefore)
{
    if (::geteuid() != 0) {
        GTEST_SKIP() << "the saver's credentials are set by the superuser";
    }
    if (const QString missing = AccessListsMissing(m_dir.path()); !missing.isEmpty()) {
        GTEST_SKIP() << missing.toStdString();
    }
    struct Case
    {
        const char* name;
        mode_t mode;
        const char* entries; // given to the file of A before; empty: none
        const TUser* saver;
        const char* refusal = ""; // empty: saved
    };
    const Case cases[] = {
        {"0660, the saver named in the list", 0660, "u:40002:rw", &SaverB},
        {"0600, the saver named in the list", 0600, "u:40002:rw", &SaverB},
        {"0640, the saver named in the list", 0640, "u:40002:rw", &SaverB},
        {"0604: the group may do less than everyone, the saver in it", 0604, "u:40002:rw", &SaverBInTheGroup},
        {"0750, the saver may run it", 0750, "u:40002:rwx", &SaverB},
        {"a mask narrower than an entry", 0660, "u:40004:rwx,m:rw", &SaverBInTheGroup},
        {"0664, the saver in the group, no list", 0664, "", &SaverBInTheGroup},
        {"0464: the owner may do less than his group, the saver in it", 0464, "", &SaverBInTheGroup},
        {"0404, the owner in a group named with more, the saver in it", 0404, "g:40011:rw",
         &SaverBInTheGroup},
        {"0760: the owner may run it, the saver in the group may not", 0760, "", &SaverBInTheGroup},
        {"entries of the owner and his group that say less than they had", 0660,
         "u:40002:rw,u:40001:r,g:40011:r", &SaverB},
        {"a mask narrower than the owning group's rights", 0676, "m:rw", &SaverB},
        {"the saver's group named with less than everyone, a group kept out", 0606,
         "u:40002:rw,g:40012:r,g:40016:-", &SaverB},
        {"the saver's group named, the owner's as everyone, a group named with less", 0666,
         "u:40002:rw,g:40012:rw,g:40016:r", &SaverB},
        // B is in none of A's groups: the file would be given B's group with everyone else's rights, and
        // whoever is in it and in a group that had less would gain (no list can say who that is)
        {"a group kept out by an entry, everyone may write", 0666, "g:40016:-", &SaverB,
         "The file would be given group 40012: group 40016 would not keep the access they had to the file."},
        {"0604: the owning group may do less than everyone", 0604, "u:40002:rw", &SaverB,
         "The file would be given group 40012: group 40011 would not keep the access they had to the file."},
    };
    OpenToEveryone(m_dir.path());
    const TUser* users[] = {&OwnerA, &MemberC, &NobodyD, &MemberE, &MemberX, &MemberF, &MemberG};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Given a file of A that B may write
        QFile::remove(Path("s.olm"));
        ASSERT_TRUE(WriteFileBytes(Path("s.olm"), "old"));
        SetOwnership(Path("s.olm"), {OwnerA.Id, OwnerA.Group, c.mode});
        if (*c.entries != '\0') {
            ASSERT_TRUE(SetAccessList(Path("s.olm"), QString::fromLatin1(c.entries)));
        }
        const QString list = AccessListOf(Path("s.olm"));
        const mode_t mode = OwnershipOf(Path("s.olm")).Mode;
        std::vector<int> before;
        for (const TUser* user : users) {
            before.push_back(RightsOf(*user, Path("s.olm")));
        }
        const int saversBefore = RightsOf(*c.saver, Path("s.olm"));
        ASSERT_EQ(saversBefore & 2, 2) << "the saver may write";
        // When B saves it
        QString error;
        const int saved = SaveAs(*c.saver, Path("s.olm"), "new", &error);
        if (*c.refusal == '\0') {
            // Then it is B's
            ASSERT_EQ(saved, 0) << error.toStdString();
            EXPECT_EQ(ReadFileBytes(Path("s.olm")), "new");
            EXPECT_EQ(OwnershipOf(Path("s.olm")).Owner, SaverB.Id);
        } else {
            // Or the save is refused, says whose access it would change, and the file is as it was
            EXPECT_EQ(saved, 1);
            EXPECT_EQ(error, QString::fromLatin1(c.refusal));
            EXPECT_EQ(ReadFileBytes(Path("s.olm")), "old");
            const TOwnership after = OwnershipOf(Path("s.olm"));
            EXPECT_EQ(after.Owner, OwnerA.Id);
            EXPECT_EQ(after.Mode, mode);
            EXPECT_EQ(AccessListOf(Path("s.olm")), list);
        }
        // And A, members of A's group and of B's, somebody else and B may do what they did
        for (std::size_t k = 0; k < std::size(users); ++k) {
            EXPECT_EQ(RightsOf(*users[k], Path("s.olm")), before[k]) << "user " << users[k]->Id;
        }
        EXPECT_EQ(RightsOf(*c.saver, Path("s.olm")), saversBefore) << "the saver";
        EXPECT_EQ(Entries(), QStringList{QStringLiteral("s.olm")});
    }
    // The list of the first case, worked out by hand: A and his group keep read and write as entries
    ASSERT_TRUE(QFile::remove(Path("s.olm")));
    ASSERT_TRUE(WriteFileBytes(Path("s.olm"), "old"));
    SetOwnership(Path("s.olm"), {OwnerA.Id, OwnerA.Group, 0660});
    ASSERT_TRUE(SetAccessList(Path("s.olm"), QStringLiteral("u:40002:rw")));
    ASSERT_EQ(SaveAs(SaverB, Path("s.olm"), "new"), 0);
    EXPECT_EQ(AccessListOf(Path("s.olm")),
              QStringLiteral("user::rw-\nuser:40001:rw-\nuser:40002:rw-\ngroup::---\ngroup:40011:rw-\n"
                             "mask::rw-\nother::---"));
    EXPECT_EQ(OwnershipOf(Path("s.olm")).Mode, mode_t(0660));
}

namespace {

/// A file system without access control lists (ramfs) mounted on a folder while the object lives; where it
/// cannot be mounted, Why says why.
class TNoListDisk
{
public:
    explicit TNoListDisk(const QString& folder) : m_path(QFile::encodeName(folder))
    {
        if (::mkdir(m_path.constData(), 0777) != 0 ||
            ::mount("ramfs", m_path.constData(), "ramfs", MS_NOSUID | MS_NODEV, "mode=0777") != 0) {
            m_why = QStringLiteral("no ramfs can be mounted here (%1)")
                        .arg(QString::fromLocal8Bit(std::strerror(errno)));
            return;
        }
        m_mounted = true;
    }
    ~TNoListDisk()
    {
        if (m_mounted) {
            ::umount2(m_path.constData(), MNT_DETACH);
        }
    }
    TNoListDisk(const TNoListDisk&) = delete;
    TNoListDisk& operator=(const TNoListDisk&) = delete;

    const QString& Why() const { return m_why; }
    bool Mounted() const { return m_mounted; }

private:
    QByteArray m_path;
    QString m_why;
    bool m_mounted = false;
};

} // namespace

TEST_F(TStagedFileTest, WhereNoListCanKeepAnothersAccessTheSaveSaysWhoseAndLeavesTheFile)
{
    if (::geteuid() != 0) {
        GTEST_SKIP() << "the saver's credentials are set by the superuser";
    }
    OpenToEveryone(m_dir.path());
    const TNoListDisk disk(Path("nolist"));
    if (!disk.Mounted()) {
        GTEST_SKIP() << disk.Why().toStdString();
    }
    struct Case
    {
        const char* name;
        mode_t mode;
        const TUser* saver;
        const char* refusal; // empty: saved
    };
    const Case cases[] = {
        {"A would lose his owner's rights", 0660, &SaverBInTheGroup,
         "The file system keeps no access control list here: user 40001 would not keep the access they "
         "had to the file."},
        {"A's group would lose its right to run it", 0676, &SaverB,
         "The file system keeps no access control list here: group 40011 would not keep the access they "
         "had to the file."},
        {"A had what everyone has", 0666, &SaverB, ""},
        {"A may do less than his group, B in it", 0464, &SaverBInTheGroup,
         "The file system keeps no access control list here: user 40001 would not keep the access they "
         "had to the file."},
        {"A may run it, his group may not, B in it", 0767, &SaverBInTheGroup,
         "The file system keeps no access control list here: user 40001 would not keep the access they "
         "had to the file."},
    };
    const QString file = Path("nolist/s.olm");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Given a file of A that B may write on a file system without lists
        ASSERT_TRUE(WriteFileBytes(file, "old"));
        SetOwnership(file, {OwnerA.Id, OwnerA.Group, c.mode});
        const int ownersBefore = RightsOf(OwnerA, file);
        // When B saves it
        QString error;
        const int saved = SaveAs(*c.saver, file, "new", &error);
        if (*c.refusal != '\0') {
            // Then the save fails, says whose access it would cost, and the file is as it was
            EXPECT_EQ(saved, 1);
            EXPECT_EQ(error, QString::fromUtf8(c.refusal));
            EXPECT_EQ(ReadFileBytes(file), "old");
            const TOwnership after = OwnershipOf(file);
            EXPECT_EQ(after.Owner, OwnerA.Id);
            EXPECT_EQ(after.Mode, c.mode);
        } else {
            // Or, where nobody's access changes, it is saved
            EXPECT_EQ(saved, 0) << error.toStdString();
            EXPECT_EQ(ReadFileBytes(file), "new");
        }
        EXPECT_EQ(RightsOf(OwnerA, file), ownersBefore);
        EXPECT_EQ(QDir(Path("nolist")).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                  QStringList{QStringLiteral("s.olm")});
    }
}

namespace {

int RefuseLists(int, acl_t)
{
    errno = EOPNOTSUPP;
    return -1;
}

using TListFunctionScope = TSystemCallScope<TFileAccess::TSetListFunction, &TFileAccess::SetListFunction>;

} // namespace

TEST_F(TStagedFileTest, AListTheFileSystemRefusesLeavesTheOwningGroupItsOwnRightsOrStopsTheSave)
{
    if (const QString missing = AccessListsMissing(m_dir.path()); !missing.isEmpty()) {
        GTEST_SKIP() << missing.toStdString();
    }
    struct Case
    {
        const char* name;
        mode_t mode;
        const char* entries;
        const char* refusal; // empty: saved
        mode_t after;        // the mode after a save: the owning group's own rights, not the mask
    };
    const Case cases[] = {
        {"the user named may do what everyone may", 0646, "u:12345:rw,g::r", "", 0646},
        {"the user named may do more", 0640, "u:12345:rw",
         "The file system keeps no access control list here: user 12345 would not keep the access they had "
         "to the file.",
         0},
        {"the group named may do less", 0644, "g:54321:-", "", 0},
        {"the user named is kept out, maybe a member of the owning group", 0640, "u:12345:-",
         "The file system keeps no access control list here: user 12345 would not keep the access they had "
         "to the file.",
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Given a file with a list (its mask wider than the owning group's rights)
        ASSERT_TRUE(WriteFileBytes(Path("a.txt"), "old"));
        ASSERT_EQ(::chmod(QFile::encodeName(Path("a.txt")).constData(), c.mode), 0);
        ASSERT_TRUE(SetAccessList(Path("a.txt"), QString::fromLatin1(c.entries)));
        const QString list = AccessListOf(Path("a.txt"));
        const mode_t mode = OwnershipOf(Path("a.txt")).Mode;
        // When it is saved where the new file takes no list
        const TListFunctionScope refused(RefuseLists);
        const TStatus saved = SaveBytesToFile(Path("a.txt"), "new");
        if (*c.refusal == '\0' && c.after != 0) {
            // Then the mode alone gives everyone what he had
            ASSERT_TRUE(saved) << saved.error().toStdString();
            EXPECT_EQ(ReadFileBytes(Path("a.txt")), "new");
            EXPECT_EQ(OwnershipOf(Path("a.txt")).Mode, c.after)
                << std::oct << OwnershipOf(Path("a.txt")).Mode;
            EXPECT_EQ(::getxattr(QFile::encodeName(Path("a.txt")).constData(), "system.posix_acl_access",
                                 nullptr, 0),
                      -1);
        } else {
            // Or, where somebody's access needs the list, the save fails and says whose, the file as it was
            EXPECT_FALSE(saved);
            if (*c.refusal != '\0') {
                EXPECT_EQ(saved.error(), QString::fromUtf8(c.refusal));
            }
            EXPECT_EQ(ReadFileBytes(Path("a.txt")), "old");
            EXPECT_EQ(AccessListOf(Path("a.txt")), list);
            EXPECT_EQ(OwnershipOf(Path("a.txt")).Mode, mode);
        }
        EXPECT_EQ(Entries(), QStringList{QStringLiteral("a.txt")});
        ASSERT_TRUE(QFile::remove(Path("a.txt")));
    }
}

TEST_F(TStagedFileTest, TheSaversOwnEntryNeverStopsASaveWhereTheFileSystemRefusesTheList)
{
    if (::geteuid() != 0) {
        GTEST_SKIP() << "the saver's credentials are set by the superuser";
    }
    if (const QString missing = AccessListsMissing(m_dir.path()); !missing.isEmpty()) {
        GTEST_SKIP() << missing.toStdString();
    }
    // Given a file of A everyone may write, which the list lets B run as well
    OpenToEveryone(m_dir.path());
    ASSERT_TRUE(WriteFileBytes(Path("s.olm"), "old"));
    SetOwnership(Path("s.olm"), {OwnerA.Id, OwnerA.Group, 0666});
    ASSERT_TRUE(SetAccessList(Path("s.olm"), QStringLiteral("u:40002:rwx")));
    const TUser* users[] = {&OwnerA, &MemberC, &NobodyD, &MemberE, &MemberF};
    std::vector<int> before;
    for (const TUser* user : users) {
        before.push_back(RightsOf(*user, Path("s.olm")));
    }
    // When B saves it where the new file takes no list
    QString error;
    const int saved = RunAs(
        SaverB,
        [&](QString& said) {
            TFileAccess::SetListFunction(RefuseLists);
            const TStatus status = SaveBytesToFile(Path("s.olm"), "new");
            said = status.error();
            return status ? 0 : 1;
        },
        &error);
    // Then it is saved: B's entry becomes the owner's rights, and the mode gives everyone else what he had
    ASSERT_EQ(saved, 0) << error.toStdString();
    EXPECT_EQ(ReadFileBytes(Path("s.olm")), "new");
    const TOwnership after = OwnershipOf(Path("s.olm"));
    EXPECT_EQ(after.Owner, SaverB.Id);
    EXPECT_EQ(after.Mode, mode_t(0766)) << std::oct << after.Mode;
    EXPECT_EQ(RightsOf(SaverB, Path("s.olm")), 7);
    for (std::size_t k = 0; k < std::size(users); ++k) {
        EXPECT_EQ(RightsOf(*users[k], Path("s.olm")), before[k]) << "user " << users[k]->Id;
    }
}

namespace {

int ModeError = 0;

int RefuseModes(int, mode_t)
{
    errno = ModeError;
    return -1;
}

using TModeFunctionScope = TSystemCallScope<TFileAccess::TSetModeFunction, &TFileAccess::SetModeFunction>;

} // namespace

TEST_F(TStagedFileTest, AFileSystemWithoutModesSavesAndAnyOtherRefusalOfTheModeStopsTheSave)
{
    struct Case
    {
        const char* name;
        int error;
        const char* refusal; // empty: saved
    };
    // FAT through FUSE has no chmod at all: the mount gives every file its mode
    const Case cases[] = {{"no modes at all", ENOSYS, ""},
                          {"a device error", EIO, "Input/output error"},
                          {"not permitted", EPERM, "Operation not permitted"}};
    for (const Case& c : cases) {
        for (const TStagedFile::TOpenFunction open :
             {TStagedFile::TOpenFunction(nullptr), &RefuseUnnamedFiles}) {
            SCOPED_TRACE(::testing::Message()
                         << c.name << (open ? ", named" : ", unnamed") << " temporary file");
            const TOpenFunctionScope folder(open);
            // Given a file only its owner may read and write
            ASSERT_TRUE(WriteFileBytes(Path("m.olm"), "old"));
            ASSERT_EQ(::chmod(QFile::encodeName(Path("m.olm")).constData(), 0600), 0);
            // When it is saved where the file system answers the mode so
            ModeError = c.error;
            const TModeFunctionScope modes(RefuseModes);
            const TStatus saved = SaveBytesToFile(Path("m.olm"), "new");
            if (*c.refusal == '\0') {
                // Then it is saved, nothing said about modes
                EXPECT_TRUE(saved) << saved.error().toStdString();
                EXPECT_EQ(ReadFileBytes(Path("m.olm")), "new");
            } else {
                // Or the save fails with the system's reason and the file is as it was
                EXPECT_FALSE(saved);
                EXPECT_EQ(saved.error(), QString::fromLatin1(c.refusal));
                EXPECT_EQ(ReadFileBytes(Path("m.olm")), "old");
                EXPECT_EQ(OwnershipOf(Path("m.olm")).Mode, mode_t(0600));
            }
            EXPECT_EQ(Entries(), QStringList{QStringLiteral("m.olm")});
        }
    }
}

namespace {

/// Gives an entry of the file system the flags while the object lives (chattr), and takes them back after.
class TEntryFlags
{
public:
    TEntryFlags(const QString& path, int flags) : m_path(QFile::encodeName(path))
    {
        const int fd = ::open(m_path.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        int current = 0;
        if (fd < 0 || ::ioctl(fd, FS_IOC_GETFLAGS, &current) != 0) {
            m_why = QString::fromLocal8Bit(std::strerror(errno));
        } else {
            m_previous = current;
            current |= flags;
            if (::ioctl(fd, FS_IOC_SETFLAGS, &current) != 0) {
                m_why = QString::fromLocal8Bit(std::strerror(errno));
            } else {
                m_set = true;
            }
        }
        if (fd >= 0) {
            ::close(fd);
        }
    }
    ~TEntryFlags()
    {
        const int fd = ::open(m_path.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        if (m_set && fd >= 0) {
            ::ioctl(fd, FS_IOC_SETFLAGS, &m_previous);
        }
        if (fd >= 0) {
            ::close(fd);
        }
    }
    TEntryFlags(const TEntryFlags&) = delete;
    TEntryFlags& operator=(const TEntryFlags&) = delete;

    bool Set() const { return m_set; }
    const QString& Why() const { return m_why; }

private:
    QByteArray m_path;
    int m_previous = 0;
    bool m_set = false;
    QString m_why;
};

} // namespace

TEST_F(TStagedFileTest, AFolderOrFileThatKeepsItsNamesRefusesTheSaveAndGetsNothingBeside)
{
    struct Case
    {
        const char* name;
        bool folder; // else the target is append-only
        TStagedFile::TOpenFunction open;
        const char* target;
        bool saved;
    };
    const Case cases[] = {
        {"append-only folder, existing file, unnamed temporary", true, nullptr, "old.txt", false},
        {"append-only folder, existing file, named temporary", true, RefuseUnnamedFiles, "old.txt", false},
        {"append-only folder, new file, unnamed temporary", true, nullptr, "new.txt", true},
        // (a name the case before has not taken: a new file still)
        {"append-only folder, new file, named temporary", true, RefuseUnnamedFiles, "fresh.txt", false},
        {"append-only file", false, nullptr, "old.txt", false},
    };
    ASSERT_TRUE(QDir(m_dir.path()).mkdir(QStringLiteral("kept")));
    const QString folder = Path("kept");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(WriteFileBytes(folder + QStringLiteral("/old.txt"), "old"));
        const QStringList before =
            QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
        // Given a folder (or a file) that keeps every name it has (chattr +a)
        const TEntryFlags flags(c.folder ? folder : folder + QStringLiteral("/old.txt"), FS_APPEND_FL);
        if (!flags.Set()) {
            GTEST_SKIP() << "the file system refuses the append-only flag here: "
                         << flags.Why().toStdString();
        }
        const TOpenFunctionScope temporary(c.open);
        const QString target = folder + u'/' + QString::fromLatin1(c.target);
        for (int save = 0; save < 2; ++save) {
            // When the file is saved (twice)
            const TStatus saved = SaveBytesToFile(target, "new");
            if (c.saved) {
                EXPECT_TRUE(saved) << saved.error().toStdString();
                break;
            }
            // Then the save fails and says why, the old file is whole and nothing is left beside it
            EXPECT_FALSE(saved);
            EXPECT_EQ(saved.error(), QStringLiteral("Operation not permitted"));
            EXPECT_EQ(ReadFileBytes(folder + QStringLiteral("/old.txt")), "old");
            EXPECT_EQ(QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), before);
        }
        if (c.saved) {
            EXPECT_EQ(ReadFileBytes(target), "new");
        }
    }
    // The new file of the third case cannot go while the folder keeps it; the flag is off again here
    for (const QString& name : QDir(folder).entryList(QDir::Files | QDir::Hidden)) {
        ASSERT_TRUE(QFile::remove(folder + u'/' + name));
    }
}

namespace {

time_t ClockOffset = 0;

time_t Shifted(time_t* now)
{
    const time_t shifted = ::time(nullptr) + ClockOffset;
    if (now != nullptr) {
        *now = shifted;
    }
    return shifted;
}

} // namespace

TEST_F(TStagedFileTest, AFileLeftBesideTheTargetGoesOnlyAfterTenMinutesUnchanged)
{
    struct Case
    {
        const char* name;
        time_t later;
        time_t written; // how long before now its bytes were written (its other changes are now)
        bool removed;
    };
    const Case cases[] = {{"a moment later", 0, 0, false},
                          {"two minutes later", 2 * 60, 0, false},
                          {"nine minutes and a half later", 9 * 60 + 30, 0, false},
                          {"ten and a half minutes later", 10 * 60 + 30, 0, true},
                          {"written an hour ago, its owner or mode changed a moment ago", 0, 60 * 60, false},
                          {"the same, ten and a half minutes later", 10 * 60 + 30, 60 * 60, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Given a file a save of m.olm left, written now or long ago
        ASSERT_TRUE(WriteFileBytes(Path("m.olm"), "old"));
        const QString left = TStagedFileTestAccess::TemporaryNameOf(Path("m.olm"));
        ASSERT_TRUE(WriteFileBytes(left, "left"));
        if (c.written > 0) {
            // Setting the time is itself a change of the file: its change time is now
            const timespec times[2] = {{::time(nullptr) - c.written, 0}, {::time(nullptr) - c.written, 0}};
            ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(left).constData(), times, 0), 0);
        }
        // When m.olm is saved that much later
        ClockOffset = c.later;
        const TClockFunctionScope clock(Shifted);
        ASSERT_TRUE(SaveBytesToFile(Path("m.olm"), "new"));
        // Then the left file is there still, or gone
        EXPECT_EQ(QFile::exists(left), !c.removed);
        QFile::remove(left);
    }
}

TEST_F(TStagedFileTest, ASaveKeepsTheSecurityLabelsOfTheFileAndNoOtherAttribute)
{
    if (::geteuid() != 0) {
        GTEST_SKIP() << "only the superuser may set security attributes";
    }
    const QByteArray path = QFile::encodeName(Path("m.olm"));
    ASSERT_TRUE(WriteFileBytes(Path("m.olm"), "old"));
    // Given a file with a security label and a note of the user's
    if (::setxattr(path.constData(), "security.olm_label", "secret", 6, 0) != 0) {
        GTEST_SKIP() << "the file system takes no security attribute here: " << std::strerror(errno);
    }
    for (const TStagedFile::TOpenFunction open : {TStagedFile::TOpenFunction(nullptr), &RefuseUnnamedFiles}) {
        SCOPED_TRACE(open ? "named temporary file" : "unnamed temporary file");
        const TOpenFunctionScope folder(open);
        ASSERT_EQ(::setxattr(path.constData(), "user.olm_note", "note", 4, 0), 0);
        // And a file capability, which lets whatever runs the old bytes bind a low port
        vfs_cap_data capability = {};
        capability.magic_etc = VFS_CAP_REVISION_2;
        capability.data[0].permitted = 1U << CAP_NET_BIND_SERVICE;
        const bool capable =
            ::setxattr(path.constData(), "security.capability", &capability, XATTR_CAPS_SZ_2, 0) == 0;
        // When it is saved
        ASSERT_TRUE(SaveBytesToFile(Path("m.olm"), "new"));
        // Then the label is kept, the note is not, and new bytes never get the old bytes' capability
        char value[32] = {};
        EXPECT_EQ(::getxattr(path.constData(), "security.olm_label", value, sizeof value), 6);
        EXPECT_STREQ(value, "secret");
        EXPECT_EQ(::getxattr(path.constData(), "user.olm_note", value, sizeof value), -1);
        if (capable) {
            EXPECT_EQ(::getxattr(path.constData(), "security.capability", value, sizeof value), -1);
        } else {
            ADD_FAILURE() << "the file system takes no file capability here: " << std::strerror(errno);
        }
    }
}

namespace {

#if defined(__x86_64__)
constexpr std::uint32_t FilteredArchitecture = AUDIT_ARCH_X86_64;
#elif defined(__aarch64__)
constexpr std::uint32_t FilteredArchitecture = AUDIT_ARCH_AARCH64;
#else
constexpr std::uint32_t FilteredArchitecture = 0;
#endif

/// In a child process: has the kernel answer every fsync and fdatasync "Disk quota exceeded", then saves a
/// new file and over an old one in the folder through both kinds of temporary file. 0 when every save
/// failed with that reason and left the folder as it was, 1 otherwise, 2 where no filter could be set.
int SaveWhereTheKernelRefusesToSync(const QString& folder)
{
    sock_filter filter[] = {
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, arch)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, FilteredArchitecture, 1, 0),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_fdatasync, 2, 0),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_fsync, 1, 0),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | (EDQUOT & SECCOMP_RET_DATA)),
    };
    sock_fprog program = {std::size(filter), filter};
    if (::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0 ||
        ::prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) != 0) {
        return 2;
    }
    int wrong = 0;
    for (const TStagedFile::TOpenFunction open : {TStagedFile::TOpenFunction(nullptr), &RefuseUnnamedFiles}) {
        TStagedFile::SetOpenFunction(open);
        for (const char* name : {"new.txt", "old.txt"}) {
            const QString target = folder + u'/' + QString::fromLatin1(name);
            const TStatus saved = SaveBytesToFile(target, "bytes");
            wrong += saved || saved.error() != QStringLiteral("Disk quota exceeded") ||
                     QFile::exists(folder + QStringLiteral("/new.txt")) ||
                     ReadFileBytes(folder + QStringLiteral("/old.txt")) != "old";
        }
    }
    return wrong == 0 ? 0 : 1;
}

} // namespace

TEST_F(TStagedFileTest, TheSystemsOwnRouteAsksTheKernelToMakeTheFileDurable)
{
    if (FilteredArchitecture == 0) {
        GTEST_SKIP() << "the system-call filter of this test knows x86-64 and AArch64 only";
    }
    GTEST_FLAG_SET(death_test_style, "fast");
    // Given a kernel that refuses to make files durable (a network file system may), the save on the
    // system's own route fails and says why: a save that never asks would say "Saved." of bytes that may
    // be lost
    ASSERT_TRUE(WriteFileBytes(Path("old.txt"), "old"));
    EXPECT_EXIT(std::_Exit(SaveWhereTheKernelRefusesToSync(m_dir.path())), ::testing::ExitedWithCode(0), "");
    EXPECT_EQ(Entries(), QStringList{QStringLiteral("old.txt")});
}

namespace {

QByteArray LinkedFile;
bool LinkedFileLocked = false;

/// While the save looks at a left file (it holds it locked), whether the user's file is locked.
time_t SeeWhetherTheUsersFileIsLocked(time_t* now)
{
    const int fd = ::open(LinkedFile.constData(), O_RDONLY | O_CLOEXEC);
    if (fd >= 0) {
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            LinkedFileLocked = true;
        }
        ::close(fd);
    }
    return TElevenMinutesLater::Later(now);
}

} // namespace

TEST_F(TStagedFileTest, ALinkNamedLikeALeftFileIsNeverFollowed)
{
    // Given a user's file, and a file a save of m.olm left, which a batch's first save finds
    ASSERT_TRUE(WriteFileBytes(Path("m.olm"), "old"));
    ASSERT_TRUE(WriteFileBytes(Path("users.txt"), "user's"));
    const QString left = TStagedFileTestAccess::TemporaryNameOf(Path("m.olm"));
    ASSERT_TRUE(WriteFileBytes(left, "left"));
    const TStagedFile::TSharedFolderReading batch;
    ASSERT_TRUE(SaveBytesToFile(Path("first.olm"), "first"));
    // And the left file became a link to the user's file meanwhile
    ASSERT_TRUE(QFile::remove(left));
    ASSERT_TRUE(QFile::link(Path("users.txt"), left));
    LinkedFile = QFile::encodeName(Path("users.txt"));
    LinkedFileLocked = false;
    // When the batch saves m.olm, minutes later
    const TClockFunctionScope later(SeeWhetherTheUsersFileIsLocked);
    ASSERT_TRUE(SaveBytesToFile(Path("m.olm"), "new"));
    // Then the save never opened (nor locked) the user's file through the link, and both stay
    EXPECT_FALSE(LinkedFileLocked) << "the save looked at the user's file through the link";
    EXPECT_TRUE(QFileInfo(left).isSymLink());
    EXPECT_EQ(ReadFileBytes(Path("users.txt")), "user's");
}

namespace {

mode_t ModeWhileWritten = 0;

ssize_t RecordModeWhileWritten(int fd, const void* data, size_t size)
{
    struct stat info = {};
    if (::fstat(fd, &info) == 0) {
        ModeWhileWritten = info.st_mode & 07777;
    }
    return ::write(fd, data, size);
}

} // namespace

TEST_F(TStagedFileTest, NobodyElseMayReadTheNewFileWhileItIsWritten)
{
    const mode_t mask = ::umask(022);
    for (const TStagedFile::TOpenFunction open : {TStagedFile::TOpenFunction(nullptr), &RefuseUnnamedFiles}) {
        SCOPED_TRACE(open ? "named temporary file" : "unnamed temporary file");
        const TOpenFunctionScope folder(open);
        const TWriteFunctionScope write(RecordModeWhileWritten);
        for (const mode_t mode : {mode_t(0644), mode_t(04755), mode_t(0666)}) {
            SCOPED_TRACE(::testing::Message() << "mode " << std::oct << mode);
            // Given a file others may read
            ASSERT_TRUE(WriteFileBytes(Path("m.olm"), "old"));
            ASSERT_EQ(::chmod(QFile::encodeName(Path("m.olm")).constData(), mode), 0);
            // When it is saved, the new file is its owner's alone while the bytes go in, then as before
            ModeWhileWritten = 07777;
            ASSERT_TRUE(SaveBytesToFile(Path("m.olm"), "new"));
            EXPECT_EQ(ModeWhileWritten, mode_t(0600)) << std::oct << ModeWhileWritten;
            EXPECT_EQ(OwnershipOf(Path("m.olm")).Mode, mode);
        }
        // And a new file is made as any new file is (the process's mask applies)
        ModeWhileWritten = 0;
        ASSERT_TRUE(SaveBytesToFile(Path("fresh.olm"), "new"));
        EXPECT_EQ(ModeWhileWritten, mode_t(0644)) << std::oct << ModeWhileWritten;
        EXPECT_EQ(OwnershipOf(Path("fresh.olm")).Mode, mode_t(0644));
        ASSERT_TRUE(QFile::remove(Path("fresh.olm")));
    }
    ::umask(mask);
}

namespace {

int RenameFails(const char*, const char*)
{
    errno = EIO;
    return -1;
}

/// Whether every temporary file removed so far was still locked (by its save) while its name went.
bool RemovedUnlocked = false;
int RemovedCount = 0;

int SeeWhetherLockedWhileRemoved(const char* path)
{
    const int fd = ::open(path, O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd >= 0) {
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
            RemovedUnlocked = true;
        }
        ::close(fd);
    }
    ++RemovedCount;
    return ::unlink(path);
}

} // namespace

TEST_F(TStagedFileTest, ARenameThatFailsLeavesTheTargetAndNothingBesideIt)
{
    for (const TStagedFile::TOpenFunction open : {TStagedFile::TOpenFunction(nullptr), &RefuseUnnamedFiles}) {
        SCOPED_TRACE(open ? "named temporary file" : "unnamed temporary file");
        const TOpenFunctionScope folder(open);
        // Given an existing file, and a name not taken yet
        ASSERT_TRUE(WriteFileBytes(Path("old.txt"), "old"));
        ASSERT_EQ(::chmod(QFile::encodeName(Path("old.txt")).constData(), 0640), 0);
        const TRenameFunctionScope rename(RenameFails);
        for (const char* name : {"old.txt", "new.txt"}) {
            SCOPED_TRACE(name);
            // When the file cannot take the target's name (an unnamed file takes a new name without one)
            const TStatus saved = SaveBytesToFile(Path(name), "new");
            if (open == nullptr && qstrcmp(name, "new.txt") == 0) {
                EXPECT_TRUE(saved) << saved.error().toStdString();
                EXPECT_EQ(ReadFileBytes(Path(name)), "new");
                ASSERT_TRUE(QFile::remove(Path(name)));
                continue;
            }
            // Then the save fails with the system's reason, the old file is whole and no name is left
            // (neither the temporary file's nor a link made on the way)
            EXPECT_FALSE(saved);
            EXPECT_EQ(saved.error(), QStringLiteral("Input/output error"));
            EXPECT_EQ(ReadFileBytes(Path("old.txt")), "old");
            EXPECT_EQ(OwnershipOf(Path("old.txt")).Mode, mode_t(0640));
            EXPECT_EQ(Entries(), QStringList{QStringLiteral("old.txt")});
        }
    }
}

TEST_F(TStagedFileTest, ATemporaryFileIsLockedUntilItsNameIsGone)
{
    // Another save takes an unlocked temporary file that has stood long enough for one left behind: while
    // its name stands, its save must hold it
    struct Case
    {
        const char* name;
        TStagedFile::TWriteFunction write;
        TStagedFile::TRenameFunction rename;
        bool discard; // else the object is destroyed, or the failure drops the file
    };
    const Case cases[] = {{"discarded", nullptr, nullptr, true},
                          {"destroyed", nullptr, nullptr, false},
                          {"a failed write", FullAtOnce, nullptr, false},
                          {"a failed rename", nullptr, RenameFails, false}};
    ASSERT_TRUE(WriteFileBytes(Path("m.olm"), "old"));
    const TOpenFunctionScope folder(RefuseUnnamedFiles);
    const TRemoveFunctionScope remove(SeeWhetherLockedWhileRemoved);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RemovedUnlocked = false;
        RemovedCount = 0;
        {
            const TWriteFunctionScope write(c.write);
            const TRenameFunctionScope rename(c.rename);
            TStagedFile file(Path("m.olm"));
            if (file.Stage("new") && file.Flush() && c.rename != nullptr) {
                EXPECT_FALSE(file.Commit());
            }
            if (c.discard) {
                file.Discard();
            }
        }
        EXPECT_EQ(RemovedCount, 1);
        EXPECT_FALSE(RemovedUnlocked) << "the name stood unlocked";
        EXPECT_EQ(ReadFileBytes(Path("m.olm")), "old");
        EXPECT_EQ(Entries(), QStringList{QStringLiteral("m.olm")});
    }
}

namespace {

/// A file system that tells no entry's type when its folder is read (some network and older ones).
dirent* ReadWithoutTypes(DIR* folder)
{
    dirent* entry = ::readdir(folder);
    if (entry != nullptr) {
        entry->d_type = DT_UNKNOWN;
    }
    return entry;
}

using TReadFolderFunctionScope =
    TSystemCallScope<TStagedFile::TReadFolderFunction, &TStagedFile::SetReadFolderFunction>;

} // namespace

TEST_F(TStagedFileTest, AFileLeftBesideTheTargetGoesAlsoWhereTheFolderTellsNoTypes)
{
    for (const TStagedFile::TReadFolderFunction read :
         {TStagedFile::TReadFolderFunction(nullptr), &ReadWithoutTypes}) {
        SCOPED_TRACE(read ? "types untold" : "types told");
        // Given a file a killed save of m.olm left, and a folder and a link named as left files
        ASSERT_TRUE(WriteFileBytes(Path("m.olm"), "old"));
        const QString left = TStagedFileTestAccess::TemporaryNameOf(Path("m.olm"));
        const QString folder = TStagedFileTestAccess::TemporaryNameOf(Path("m.olm"));
        const QString link = TStagedFileTestAccess::TemporaryNameOf(Path("m.olm"));
        ASSERT_TRUE(WriteFileBytes(left, "left"));
        ASSERT_TRUE(QDir().mkdir(folder));
        ASSERT_TRUE(QFile::link(Path("m.olm"), link));
        // When the target is saved minutes later
        const TReadFolderFunctionScope reading(read);
        const TClockFunctionScope later(ElevenMinutesLater);
        ASSERT_TRUE(SaveBytesToFile(Path("m.olm"), "new"));
        // Then the left file is gone, the folder and the link stay
        EXPECT_FALSE(QFile::exists(left));
        EXPECT_TRUE(QFileInfo(folder).isDir());
        EXPECT_TRUE(QFileInfo(link).isSymLink());
        ASSERT_TRUE(QDir().rmdir(folder));
        ASSERT_TRUE(QFile::remove(link));
    }
}

namespace {

/// A FAT file system mounted through FUSE (fusefat) on a folder while the object lives: it keeps no modes
/// and has no chmod. Where it cannot be had, Why says why.
class TFatDisk
{
public:
    explicit TFatDisk(const QString& folder) : m_mount(folder + QStringLiteral("/fat"))
    {
        const QString image = folder + QStringLiteral("/fat.img");
        if (QStandardPaths::findExecutable(QStringLiteral("mkfs.vfat")).isEmpty() ||
            QStandardPaths::findExecutable(QStringLiteral("fusefat")).isEmpty() ||
            QStandardPaths::findExecutable(QStringLiteral("fusermount")).isEmpty()) {
            m_why =
                QStringLiteral("mkfs.vfat, fusefat and fusermount (packages dosfstools, fusefat, fuse) are "
                               "not all installed");
            return;
        }
        QFile file(image);
        if (!file.open(QIODevice::WriteOnly) || !file.resize(8 << 20) || !QDir().mkdir(m_mount)) {
            m_why = QStringLiteral("no room for the image of a FAT file system");
            return;
        }
        file.close();
        if (!Run(QStringLiteral("mkfs.vfat"), {image}) ||
            !Run(QStringLiteral("fusefat"), {QStringLiteral("-o"), QStringLiteral("rw+"), image, m_mount})) {
            m_why = QStringLiteral("no FAT file system can be mounted through FUSE here");
            return;
        }
        m_mounted = true;
    }
    ~TFatDisk()
    {
        if (m_mounted) {
            Run(QStringLiteral("fusermount"), {QStringLiteral("-u"), m_mount});
        }
    }
    TFatDisk(const TFatDisk&) = delete;
    TFatDisk& operator=(const TFatDisk&) = delete;

    bool Mounted() const { return m_mounted; }
    const QString& Why() const { return m_why; }
    QString Path(const char* name) const { return m_mount + u'/' + QString::fromLatin1(name); }
    QStringList Entries() const
    {
        return QDir(m_mount).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    }

private:
    /// Runs the tool, what it says dropped: whether it ended well.
    static bool Run(const QString& tool, const QStringList& arguments)
    {
        QProcess process;
        process.start(tool, arguments);
        return process.waitForFinished() && process.exitStatus() == QProcess::NormalExit &&
               process.exitCode() == 0;
    }

    QString m_mount;
    QString m_why;
    bool m_mounted = false;
};

} // namespace

TEST_F(TStagedFileTest, AFatFileSystemThatKeepsNoModesTakesEverySave)
{
    const TFatDisk disk(m_dir.path());
    if (!disk.Mounted()) {
        GTEST_SKIP() << disk.Why().toStdString();
    }
    // Given a FAT file system whose mount gives every file its mode (no chmod: "Function not implemented")
    const QByteArray probe = QFile::encodeName(disk.Path("probe.txt"));
    ASSERT_TRUE(WriteFileBytes(disk.Path("probe.txt"), "x"));
    ASSERT_NE(::chmod(probe.constData(), 0600), 0);
    ASSERT_EQ(errno, ENOSYS);
    ASSERT_TRUE(QFile::remove(disk.Path("probe.txt")));
    // When a new file is saved, then saved over twice
    for (const char* bytes : {"first", "second", "third"}) {
        SCOPED_TRACE(bytes);
        const TStatus saved = SaveBytesToFile(disk.Path("m.olm"), bytes);
        // Then every save puts its bytes in place and leaves nothing beside them
        ASSERT_TRUE(saved) << saved.error().toStdString();
        EXPECT_EQ(ReadFileBytes(disk.Path("m.olm")), bytes);
        EXPECT_EQ(disk.Entries(), QStringList{QStringLiteral("m.olm")});
    }
}
