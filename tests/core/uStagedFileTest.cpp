// SPDX-License-Identifier: MIT
#include "core/uStagedFile.h"

#include "common/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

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
