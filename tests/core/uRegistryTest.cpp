// SPDX-License-Identifier: MIT
#include "core/uRegistry.h"

#include "common/TestSupport.h"

#include <QDir>
#include <QFileInfo>

namespace {

/// Points the settings store at a fresh folder for one test.
class TRegistryFixture : public ::testing::Test
{
protected:
    // Each test gets its own temporary folder, so key files written by one test never reach
    // another; TearDown passes an empty path to clear the folder setting again.
    void SetUp() override { TRegistry::SetStorageFolder(m_folder.path()); }
    void TearDown() override { TRegistry::SetStorageFolder(QString()); }
    QTemporaryDir m_folder;
};

// Callers give keys in this backslash form; the second test reads the same key spelled "Software",
// so the match does not depend on letter case.
const QString PilesortsKey = QStringLiteral("\\SOFTWARE\\KORVANTA\\OLM_PILESORTS");

} // namespace

using TRegistryTest = TRegistryFixture;

TEST_F(TRegistryTest, AKeyOpensWithoutCreatingOnlyAfterItWasCreated)
{
    TRegistry registry;
    EXPECT_FALSE(registry.OpenKey(PilesortsKey, false));
    EXPECT_FALSE(registry.IsOpen());
    ASSERT_TRUE(registry.OpenKey(PilesortsKey, true));
    registry.CloseKey();
    EXPECT_TRUE(registry.OpenKey(PilesortsKey, false)) << "an empty created key exists";
    EXPECT_FALSE(registry.ValueExists(QStringLiteral("DefaultDirectory")));
    // The key is stored as a .conf file under the folder: the part after SOFTWARE becomes a
    // relative path, so KORVANTA is a subfolder and OLM_PILESORTS the file name.
    EXPECT_TRUE(QFileInfo::exists(m_folder.path() + QStringLiteral("/KORVANTA/OLM_PILESORTS.conf")));
}

TEST_F(TRegistryTest, ValuesAreWrittenAtOnceAndReadBackByAnotherOpen)
{
    TRegistry writer;
    ASSERT_TRUE(writer.OpenKey(PilesortsKey, true));
    ASSERT_TRUE(writer.WriteString(QStringLiteral("DefaultDirectory"), QStringLiteral("/home/ann/studies")));
    ASSERT_TRUE(writer.WriteInteger(QStringLiteral("Count"), -42));

    TRegistry reader; // the writer is still open: nothing waits for it to close
    // The differently cased spelling finds the values the writer stored, and each write is already
    // on disk before the writer closes.
    ASSERT_TRUE(reader.OpenKey(QStringLiteral("\\Software\\KORVANTA\\OLM_PILESORTS"), false));
    EXPECT_EQ(reader.ReadString(QStringLiteral("DefaultDirectory")), QStringLiteral("/home/ann/studies"));
    EXPECT_EQ(reader.ReadInteger(QStringLiteral("Count")), -42);
    EXPECT_EQ(reader.ReadString(QStringLiteral("Missing")), std::nullopt);
}

TEST_F(TRegistryTest, TextThatIsNoWholeNumberReadsAsMissingInteger)
{
    TRegistry registry;
    ASSERT_TRUE(registry.OpenKey(PilesortsKey, true));
    registry.WriteString(QStringLiteral("Word"), QStringLiteral("twelve"));
    // Eleven digits lie past the range ReadInteger returns, so the value reads as missing rather
    // than as a wrapped number.
    registry.WriteString(QStringLiteral("Huge"), QStringLiteral("99999999999"));
    EXPECT_EQ(registry.ReadInteger(QStringLiteral("Word")), std::nullopt);
    EXPECT_EQ(registry.ReadInteger(QStringLiteral("Huge")), std::nullopt);
}

TEST_F(TRegistryTest, KeyPathsNeverLeaveTheSettingsFolder)
{
    TRegistry registry;
    // A path with ".." that would climb out of the folder is refused, and so is a bare SOFTWARE
    // key with nothing under it.
    EXPECT_FALSE(registry.OpenKey(QStringLiteral("\\SOFTWARE\\..\\..\\etc"), true));
    EXPECT_FALSE(registry.OpenKey(QStringLiteral("\\SOFTWARE"), true));
}
