// SPDX-License-Identifier: MIT
#include "core/uGlobalVars.h"
#include "core/uLogSink.h"

#include "common/TestSupport.h"

// Each case pairs a folder with the expected result. Nothing is appended to an empty string, to a
// name ending in a colon, or to one already ending in either kind of separator. A plain folder
// gains exactly one "/".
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
        // Puts the case name into any failure message, so a failing row of the table can be told
        // apart inside the loop.
        SCOPED_TRACE(c.name);
        EXPECT_EQ(AddBackslash(QString::fromUtf8(c.folder)), QString::fromUtf8(c.expected));
    }
}

// Marking the data changed clears the processed flag, whichever order the flags were set in.
// Marking it unchanged leaves the flag as it is: it stays false after a change, and stays true
// after a fresh SetDataProcessed(true).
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
    // Three inputs that carry no version all give "Unknown": an empty path, a path that does not
    // exist, and the path TestDataPath gives for an empty name.
    EXPECT_EQ(GetFileVersionStr(QString()), QStringLiteral("Unknown"));
    EXPECT_EQ(GetFileVersionStr(QStringLiteral("/no/such/file")), QStringLiteral("Unknown"));
    EXPECT_EQ(GetFileVersionStr(TestDataPath(QString())), QStringLiteral("Unknown"));
}

TEST(LogSink, CaptureSinkCollectsLinesAndRestoresPrevious)
{
    ILogSink* before = CurrentLogSink();
    {
        // Constructing a capture sink makes it the current sink; leaving its scope hands logging
        // back to the sink that was current before.
        TCaptureLogSink capture;
        LogLine(QStringLiteral("first"));
        LogLine(QString());
        LogLine(QString());
        LogSave();
        // Empty lines are kept as lines of their own, and LogSave is counted apart from the lines.
        EXPECT_EQ(capture.lines(), (QStringList{QStringLiteral("first"), QString(), QString()}));
        EXPECT_EQ(capture.saves(), 1);
        {
            TCaptureLogSink inner;
            LogLine(QStringLiteral("inner"));
            EXPECT_EQ(inner.lines().size(), 1);
        }
        LogLine(QStringLiteral("again"));
        // Four lines: "first", the two empty ones and "again". "inner" went only to the inner
        // sink, and the outer sink got logging back when the inner one went.
        EXPECT_EQ(capture.lines().size(), 4);
    }
    EXPECT_EQ(CurrentLogSink(), before);
}
