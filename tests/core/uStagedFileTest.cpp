// SPDX-License-Identifier: MIT
#include "core/uStagedFile.h"

#include "common/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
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

/// The disk as a test wants it while the object lives: every write goes through write, then as before.
class TWriteFunctionScope
{
public:
    explicit TWriteFunctionScope(TStagedFile::TWriteFunction write)
        : m_previous(TStagedFile::SetWriteFunction(write))
    {
    }
    ~TWriteFunctionScope() { TStagedFile::SetWriteFunction(m_previous); }
    TWriteFunctionScope(const TWriteFunctionScope&) = delete;
    TWriteFunctionScope& operator=(const TWriteFunctionScope&) = delete;

private:
    TStagedFile::TWriteFunction m_previous;
};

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
