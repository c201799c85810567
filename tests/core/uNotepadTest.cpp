// SPDX-License-Identifier: MIT
#include "core/uNotepad.h"

#include "core/uRegistry.h"

#include "common/TestSupport.h"

namespace {

// Each test gets its own temporary folder as registry storage, so the stored values start empty.
// TearDown resets the folder to empty, so later tests never use a folder that has been deleted.
class TNotepadTest : public ::testing::Test
{
protected:
    void SetUp() override { TRegistry::SetStorageFolder(m_folder.path()); }
    void TearDown() override { TRegistry::SetStorageFolder(QString()); }

    // Opens the key with creation allowed. ASSERT_TRUE in this void helper returns only from the
    // helper, not from the test.
    static void Write(const QString& name, const QString& value)
    {
        TRegistry registry;
        ASSERT_TRUE(registry.OpenKey(TNotepad::KeyPath(), true));
        registry.WriteString(name, value);
    }
    // Opens without creating the key. It gives nullopt when the key is absent, and otherwise
    // whatever ReadString gives, which is also nullopt for a missing value.
    static std::optional<QString> Read(const QString& name)
    {
        TRegistry registry;
        if (!registry.OpenKey(TNotepad::KeyPath(), false)) {
            return std::nullopt;
        }
        return registry.ReadString(name);
    }
    QTemporaryDir m_folder;
};

} // namespace

TEST_F(TNotepadTest, WithoutTheKeyNothingIsReadAndNothingWritten)
{
    {
        TNotepad notepad;
        EXPECT_FALSE(notepad.SettingsRead());
    }
    TRegistry registry;
    // The key must still be absent after the notepad is destroyed, so neither construction nor
    // destruction creates it.
    EXPECT_FALSE(registry.OpenKey(TNotepad::KeyPath(), false)) << "the guard never creates the key";
}

// With a stored point size but no face name, SettingsRead is false. A value written while the
// notepad lives then survives its destruction: 140 is not replaced by the 100 read at the start.
TEST_F(TNotepadTest, WithAnEmptyFaceNameNothingIsWrittenBack)
{
    Write(QStringLiteral("iPointSize"), QStringLiteral("100"));
    {
        TNotepad notepad;
        EXPECT_FALSE(notepad.SettingsRead());
        Write(QStringLiteral("iPointSize"), QStringLiteral("140"));
    }
    EXPECT_EQ(Read(QStringLiteral("iPointSize")), QStringLiteral("140"));
}

// When a face name exists, the values read at construction are written back when the notepad goes
// out of scope. Values changed meanwhile are reset, and values it does not handle are left alone.
TEST_F(TNotepadTest, RestoresExactlyTheValuesThatWereThere)
{
    Write(QStringLiteral("lfFaceName"), QStringLiteral("Lucida Console"));
    Write(QStringLiteral("iPointSize"), QStringLiteral("100"));
    Write(QStringLiteral("fWrap"), QStringLiteral("not a number"));
    Write(QStringLiteral("Unrelated"), QStringLiteral("keep me"));
    {
        TNotepad notepad;
        ASSERT_TRUE(notepad.SettingsRead());
        // The user changes Notepad while the program runs.
        Write(QStringLiteral("lfFaceName"), QStringLiteral("Consolas"));
        Write(QStringLiteral("iPointSize"), QStringLiteral("180"));
        Write(QStringLiteral("Unrelated"), QStringLiteral("changed"));
    }
    EXPECT_EQ(Read(QStringLiteral("lfFaceName")), QStringLiteral("Lucida Console"));
    EXPECT_EQ(Read(QStringLiteral("iPointSize")), QStringLiteral("100"));
    EXPECT_EQ(Read(QStringLiteral("fWrap")), QStringLiteral("not a number"))
        << "an unreadable value is skipped";
    EXPECT_EQ(Read(QStringLiteral("StatusBar")), std::nullopt) << "a missing value stays missing";
    EXPECT_EQ(Read(QStringLiteral("Unrelated")), QStringLiteral("changed")) << "other values are not touched";
}
