// SPDX-License-Identifier: MIT
#include "core/ui/fLog.h"

#include "core/uLogSink.h"
#include "core/ui/LogTestAccess.h"

#include "common/StagedFileTestAccess.h"
#include "common/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QTest>

namespace {

// Splits the file on CR LF. The trailing CR LF leaves one empty piece after the split, and that
// piece is dropped, so "a\r\n\r\nb\r\n" gives {"a", "", "b"} and an empty line inside the file is
// kept.
QStringList FileLines(const QString& path)
{
    const QByteArray bytes = ReadFileBytes(path);
    EXPECT_TRUE(bytes.endsWith("\r\n")) << "every line ends with CR LF";
    QStringList lines = QString::fromUtf8(bytes).split(QStringLiteral("\r\n"));
    lines.removeLast();
    return lines;
}

class TfrmLogTest : public ::testing::Test
{
protected:
    // Each test gets a fresh temporary folder, so a log file written by one test never reaches
    // another.
    QString LogPath() const { return m_folder.filePath(QStringLiteral("OLM_LogFile.txt")); }
    QTemporaryDir m_folder;
};

// The timestamp format is left open: after the fixed words, the pattern only asks for text that
// starts and ends with a non-space character.
const QRegularExpression StartedLine(QStringLiteral("^Program started at \\S.*\\S$"));
const QRegularExpression EndLine(QStringLiteral("^Program end at \\S.*\\S$"));

} // namespace

// StartLog only takes the path and the title. The file first appears when the window is shown,
// holding the title, an empty line and the start line. The pane shows the same three lines joined
// with LF instead of CR LF.
TEST_F(TfrmLogTest, StartLinesReachTheFileOnlyWhenTheWindowIsShown)
{
    auto log = std::make_unique<TfrmLog>();
    log->StartLog(LogPath(), QStringLiteral("Visual Korvanta 1.0 - Pilesorts"));
    EXPECT_FALSE(QFile::exists(LogPath())) << "nothing is written at start";

    log->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(log.get()));
    const QStringList lines = FileLines(LogPath());
    ASSERT_EQ(lines.size(), 3);
    EXPECT_EQ(lines[0], QStringLiteral("Visual Korvanta 1.0 - Pilesorts"));
    EXPECT_EQ(lines[1], QString());
    EXPECT_TRUE(StartedLine.match(lines[2]).hasMatch()) << lines[2].toStdString();
    EXPECT_EQ(TLogTestAccess::Pane(*log)->toPlainText(), lines.join(u'\n'))
        << "the pane shows the same lines";
}

TEST_F(TfrmLogTest, DestroyingAddsTheEndLinesAndSaves)
{
    auto log = std::make_unique<TfrmLog>();
    log->StartLog(LogPath(), QStringLiteral("Title"));
    LogLine(QStringLiteral("Loading objects")); // through the sink the window installed
    log.reset();

    const QStringList lines = FileLines(LogPath());
    ASSERT_EQ(lines.size(), 6);
    EXPECT_EQ(lines[3], QStringLiteral("Loading objects"));
    EXPECT_EQ(lines[4], QString());
    EXPECT_TRUE(EndLine.match(lines[5]).hasMatch()) << lines[5].toStdString();
    EXPECT_EQ(CurrentLogSink(), nullptr) << "the sink is gone with the window";
}

// Each empty text adds its own empty line in both the line list and the pane, so three calls give
// three lines and three blocks, not a merged one.
TEST_F(TfrmLogTest, EmptyTextsAddExactlyOneEmptyLineEach)
{
    TfrmLog log;
    log.AddLine(QString());
    log.AddLine(QString());
    log.AddLine(QStringLiteral("x"));
    EXPECT_EQ(log.Lines(), (QStringList{QString(), QString(), QStringLiteral("x")}));
    EXPECT_EQ(TLogTestAccess::Pane(log)->document()->blockCount(), 3);
}

// Escape on the pane hides the window but keeps its lines. A line added while hidden reaches the
// file on the next show, and the count of 4 is the three start lines plus "after".
TEST_F(TfrmLogTest, EscapeHidesAndKeepsTheTextAndTheNextShowRewritesTheFile)
{
    TfrmLog log;
    log.StartLog(LogPath(), QStringLiteral("Title"));
    log.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&log));
    QTest::keyClick(TLogTestAccess::Pane(log), Qt::Key_Escape);
    EXPECT_FALSE(log.isVisible());
    log.AddLine(QStringLiteral("after"));
    log.show();
    EXPECT_EQ(FileLines(LogPath()).last(), QStringLiteral("after"));
    EXPECT_EQ(log.Lines().size(), 4);
}

// The folder path does not exist, so every save fails. TrySave reports this with false, while show
// and destruction save without failing outward and leave the lines in memory.
TEST_F(TfrmLogTest, AnUnwritableLogFileNeverStopsTheProgram)
{
    const QString blocked = m_folder.filePath(QStringLiteral("no/such/folder/OLM_LogFile.txt"));
    auto log = std::make_unique<TfrmLog>();
    log->StartLog(blocked, QStringLiteral("Title"));
    EXPECT_FALSE(log->TrySave());
    log->show(); // a show saves: it must not throw or crash
    EXPECT_EQ(log->Lines().size(), 3) << "the text stays for a later save";
    log.reset(); // neither must the end of the program
    EXPECT_FALSE(QFile::exists(blocked));
}

// With no StartLog there is no file name. TrySave then counts as success and writes nothing into
// the folder.
TEST_F(TfrmLogTest, NoFileNameMeansNoSave)
{
    TfrmLog log;
    log.AddLine(QStringLiteral("x"));
    EXPECT_TRUE(log.TrySave());
    EXPECT_TRUE(QDir(m_folder.path()).isEmpty());
}

TEST_F(TfrmLogTest, ASaveOfTheLogRemovesTheCopyAKilledSaveLeftBesideIt)
{
    // Given the log file and a whole copy that a save killed before its rename left beside it
    ASSERT_TRUE(WriteFileBytes(LogPath(), "old\r\n"));
    // TemporaryNameOf gives the name a save writes to before renaming the result onto the log
    // file.
    const QString left = TStagedFileTestAccess::TemporaryNameOf(LogPath());
    ASSERT_TRUE(WriteFileBytes(left, "a copy\r\n"));
    // When the log is saved, minutes later
    const TElevenMinutesLater later;
    TfrmLog log;
    log.StartLog(LogPath(), QStringLiteral("Title"));
    ASSERT_TRUE(log.TrySave());
    // Then the log holds its lines and the copy is gone
    EXPECT_EQ(FileLines(LogPath()).first(), QStringLiteral("Title"));
    // Hidden files are listed too, so a leftover copy with a hidden name would still fail the
    // check.
    EXPECT_EQ(QDir(m_folder.path()).entryList(QDir::Files | QDir::Hidden),
              QStringList{QStringLiteral("OLM_LogFile.txt")});
}
