// SPDX-License-Identifier: MIT
#include "core/uStagedFile.h"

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
#include <sys/file.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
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

/// The clock of a save made eleven minutes from now: a file left now has stood unchanged long enough.
constexpr TStagedFile::TClockFunction ElevenMinutesLater = &TElevenMinutesLater::Later;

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
                                {12345, 12345, 04755}, {12345, 54321, 06755}, {0, 12345, 02755}};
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
    // kept
    EXPECT_EQ(ReadFileBytes(Path("a.txt")), "new");
    const TOwnership after = OwnershipOf(Path("a.txt"));
    EXPECT_EQ(after.Owner, Saver);
    EXPECT_EQ(after.Group, SaversGroup);
    EXPECT_EQ(AccessListOf(Path("a.txt")),
              QStringLiteral("user::rw-\nuser:12345:rw-\ngroup::---\nmask::rw-\nother::---"));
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
