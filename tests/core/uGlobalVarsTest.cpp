// SPDX-License-Identifier: MIT
#include "core/uGlobalVars.h"
#include "core/uLogSink.h"

#include "common/TestSupport.h"

TEST(AddBackslash, AppendsOneSeparatorOnlyWhereNeeded)
{
    struct Case
    {
        const char* name;
        const char* folder;
        const char* expected;
    };
    const Case cases[] = {
        {"empty stays empty", "", ""},
        {"drive name stays", "C:", "C:"},
        {"trailing backslash stays", "C:\\data\\", "C:\\data\\"},
        {"trailing slash stays", "/home/user/", "/home/user/"},
        {"plain folder gains one", "/home/user", "/home/user/"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(AddBackslash(QString::fromUtf8(c.folder)), QString::fromUtf8(c.expected));
    }
}

TEST(TGlobalVars, DataChangedClearsProcessedButNeverSetsIt)
{
    TGlobalVars globals;
    globals.SetDataProcessed(true);
    globals.SetDataChanged(true);
    EXPECT_FALSE(globals.DataProcessed());
    globals.SetDataChanged(false);
    EXPECT_FALSE(globals.DataProcessed());
    globals.SetDataProcessed(true);
    globals.SetDataChanged(false);
    EXPECT_TRUE(globals.DataProcessed());
}

TEST(GetFileVersionStr, UnknownForFilesWithoutVersion)
{
    EXPECT_EQ(GetFileVersionStr(QString()), QStringLiteral("Unknown"));
    EXPECT_EQ(GetFileVersionStr(QStringLiteral("/no/such/file")), QStringLiteral("Unknown"));
    EXPECT_EQ(GetFileVersionStr(TestDataPath(QString())), QStringLiteral("Unknown"));
}

TEST(LaunchDefaultViewer, ReportsFailureWithInformationBox)
{
    QStringList shown;
    QStringList launchedArgs;
    TInfoBox oldBox = SetInfoBox([&](const QString& text) { shown << text; });
    TLauncher oldLauncher = SetLauncher([&](const QString&, const QStringList& args) {
        launchedArgs = args;
        return false;
    });

    EXPECT_FALSE(LaunchDefaultViewer(QString()));
    EXPECT_TRUE(shown.isEmpty()) << "an empty name shows nothing";

    EXPECT_FALSE(LaunchDefaultViewer(QStringLiteral("/opt/olm/OLMHelp.hlp"), QStringLiteral("skiplogo")));
    ASSERT_EQ(shown.size(), 1);
    EXPECT_EQ(shown[0], QStringLiteral("Launching your default viewer on the \"/opt/olm/OLMHelp.hlp\" failed."
                                       "\r\nTry to open it manually."));
    EXPECT_EQ(launchedArgs, QStringList{QStringLiteral("skiplogo")});

    SetLauncher([](const QString&, const QStringList&) { return true; });
    EXPECT_TRUE(LaunchDefaultViewer(QStringLiteral("/opt/olm/OLMMeth.doc")));
    EXPECT_EQ(shown.size(), 1);

    SetLauncher(oldLauncher);
    SetInfoBox(oldBox);
}

TEST(LogSink, CaptureSinkCollectsLinesAndRestoresPrevious)
{
    ILogSink* before = CurrentLogSink();
    {
        TCaptureLogSink capture;
        LogLine(QStringLiteral("first"));
        LogLine(QString());
        LogLine(QString());
        LogSave();
        EXPECT_EQ(capture.lines(), (QStringList{QStringLiteral("first"), QString(), QString()}));
        EXPECT_EQ(capture.saves(), 1);
        {
            TCaptureLogSink inner;
            LogLine(QStringLiteral("inner"));
            EXPECT_EQ(inner.lines().size(), 1);
        }
        LogLine(QStringLiteral("again"));
        EXPECT_EQ(capture.lines().size(), 4);
    }
    EXPECT_EQ(CurrentLogSink(), before);
}
