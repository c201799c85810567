// SPDX-License-Identifier: MIT
#include "pilesorts/uManager.h"

#include "core/uGlobalVars.h"
#include "core/uPilesorts.h"
#include "core/uRegistry.h"
#include "core/ui/fLog.h"
#include "core/ui/uExcelExport.h"
#include "pilesorts/fDisplayWin.h"
#include "pilesorts/fMain.h"
#include "platform/uEvents.h"
#include "platform/uPageControl.h"
#include "platform/uStringAlignGrid.h"

#include "WindowTestSupport.h"

#include "common/DialogScript.h"
#include "common/DisplayWinBaseTestAccess.h"
#include "common/StagedFileTestAccess.h"
#include "common/TestSupport.h"

#include <QApplication>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <bit>
#include <cstring>

namespace {

/// A shown main window with settings in a throw-away folder, no waiting, and a folder for what it writes.
class TSavingTest : public TPilesortsWindowTest
{
protected:
    // Every path a test writes goes under m_out, joined with '/' so that Out("chosen/") keeps its
    // trailing slash for the matrix tests that append file names to it.
    QString Out(const QString& name) const { return m_out.path() + u'/' + name; }
    static QString Fixture(const char* name)
    {
        // Fixture names are relative to the pilesorts test data: Fixture("uManager/small.txt") is
        // TestDataPath("pilesorts/uManager/small.txt").
        return TestDataPath(QStringLiteral("pilesorts/") + QString::fromLatin1(name));
    }
    static QByteArray Read(const QString& fileName)
    {
        QFile file(fileName);
        // A file that cannot be opened reads as an empty QByteArray rather than failing here, so a
        // test that needs the file to exist checks QFileInfo::exists or a prefix on its own.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // One temporary folder per test, removed with its contents when the fixture is destroyed, so
    // files from one test never meet the next.
    QTemporaryDir m_out;
};

// Two bytes, low byte first; only the low 16 bits of value are kept. For example, 260 (0x0104)
// gives the bytes 04 01.
QByteArray Le16(int value)
{
    QByteArray bytes;
    bytes.append(char(value & 0xFF));
    bytes.append(char((value >> 8) & 0xFF));
    return bytes;
}

QByteArray Label(const QByteArray& text)
{
    // A label is its byte count as two little-endian bytes followed by the bytes themselves:
    // "beta" becomes 04 00 62 65 74 61.
    return Le16(int(text.size())) + text;
}

/// Today's stamp worked out from the weekday's name: Sunday 1 to Saturday 7, then 2.
QByteArray TodayStamp()
{
    // The stamp is taken when the test runs, so it is compared against a header written moments
    // before in the same test.
    const QDate today = QDate::currentDate();
    const QStringList week = {QStringLiteral("Sun"), QStringLiteral("Mon"), QStringLiteral("Tue"),
                              QStringLiteral("Wed"), QStringLiteral("Thu"), QStringLiteral("Fri"),
                              QStringLiteral("Sat")};
    // QLocale::c() gives English abbreviations whatever the machine's locale, so "ddd" always
    // matches an entry of week. Index 0 is "Sun", so adding 1 makes Wednesday (index 3) come out
    // as 4.
    const int dayOfWeek = int(week.indexOf(QLocale::c().toString(today, QStringLiteral("ddd")))) + 1;
    // Ten bytes in all: year, month, day and weekday as 16-bit little-endian words, then the fixed
    // word 2.
    return Le16(today.year()) + Le16(today.month()) + Le16(today.day()) + Le16(dayOfWeek) + Le16(2);
}

// Reads the bytes as consecutive little-endian 32-bit IEEE floats. Trailing bytes that do not fill
// a whole float are dropped by the integer division.
std::vector<float> Floats(const QByteArray& bytes)
{
    std::vector<float> values(size_t(bytes.size()) / 4);
    for (size_t k = 0; k < values.size(); ++k) {
        quint32 word = 0;
        // The loop runs from the fourth byte down to the first, so the last byte ends up most
        // significant. For example, bytes 00 00 80 3F give 0x3F800000, which is 1.0f.
        for (int b = 3; b >= 0; --b) {
            word = (word << 8) | quint8(bytes[qsizetype(k * 4 + b)]);
        }
        // bit_cast keeps the exact bit pattern, so tests compare the written floats bit for bit
        // against values computed the same way, such as 1.0f / 3.0f.
        values[k] = std::bit_cast<float>(word);
    }
    return values;
}

} // namespace

TEST_F(TSavingTest, AStudyWithARespondentHeaderOfNoNamesIsSavedAsItReads)
{
    // The Text Data is handed over as a lambda, so the helper reads the lines at the moment it
    // needs them rather than once, before its own opens and saves.
    ExpectAHeaderOfNoNamesIsSavedAsItReads(
        *m_main, [this] { return Display().SourceLines(); }, TDisplayWinBaseTestAccess::Tabs(Display()),
        "*item data\r\nid\r\napple\r\n"
        "*pilesorts\r\nrespondent r1\r\npile 1: apple\r\n");
}

/// A header cell that reads as no name never becomes a name of the program's own variables, which the load
/// drops with their columns: the values under it, and the IDs of a header of that cell alone, stay.
TEST_F(TSavingTest, AHeaderCellThatReadsAsNoNameKeepsItsColumnThroughOpenAndSaveAs)
{
    // Only the item and respondent sections vary between cases. The title and the three
    // respondents' piles stay fixed, so each case differs only in the header under test.
    const auto study = [](const QByteArray& items, const QByteArray& respondents) {
        return "*title\r\nNo names\r\n*item data\r\n" + items + "*respondent data\r\n" + respondents +
               "*pilesorts\r\nrespondent r1\r\npile 1: a b\r\npile 2: c d\r\nrespondent r2\r\npile 1: a b "
               "c\r\n"
               "pile 2: d\r\nrespondent r3\r\npile 1: a\r\npile 2: b\r\npile 3: c d\r\n";
    };
    const QByteArray items = "id\r\na\r\nb\r\nc\r\nd\r\n";
    const QByteArray respondents = "id\r\nr1\r\nr2\r\nr3\r\n";
    // Each case gives a name, the study, and the section the saved file must hold. A DEL cell and
    // a header of only a quote both come back as a column named "na", with the values under it
    // kept.
    ExpectAHeaderCellOfNothingKeepsItsColumn(
        *m_main, TDisplayWinBaseTestAccess::Tabs(Display()), QStringLiteral(" Processed."),
        {{"a DEL between two names", study(items, "id\t\x7f\tsex\r\nr1 31 f\r\nr2 42 m\r\nr3 53 f\r\n"),
          "*respondent data\r\nid\tna\tsex\r\nr1\t31\tf\r\nr2\t42\tm\r\nr3\t53\tf\r\n"},
         {"a respondent header of only DEL", study(items, "\x7f\r\nr1\r\nr2\r\nr3\r\n"),
          "*respondent data\r\nna\r\nr1\r\nr2\r\nr3\r\n"},
         {"an item header of only a quote", study("\"\r\na\r\nb\r\nc\r\nd\r\n", respondents),
          "*item data\r\nna\r\na\r\nb\r\nc\r\nd\r\n"}});
}

/// The lines the load of a header repeating a name logs, and those of a DEL cell given a name.
QString RepeatedLine(const char* name, int column, const char* given)
{
    // The three leading spaces match the indentation of these lines in the log. For example,
    // RepeatedLine("sex", 3, "sex_2") gives `   Header name "sex" repeated: column 3 named
    // "sex_2"`.
    return QStringLiteral("   Header name \"%1\" repeated: column %2 named \"%3\"")
        .arg(QLatin1String(name))
        .arg(column)
        .arg(QLatin1String(given));
}

QString DelLine(const char* given)
{
    // "<U+007F>" is how the log spells the DEL character it could not keep.
    return QStringLiteral("   Value \"<U+007F>\" read as \"%1\": the data language cannot hold it")
        .arg(QLatin1String(given));
}

/// A header that names two columns alike costs no column: File/Open reads every column under a name of its
/// own (the ID is found), and Save As writes a header as long as its rows, also when the check fails.
TEST_F(TSavingTest, AHeaderRepeatingANameKeepsEveryColumnThroughOpenAndSaveAs)
{
    // Same study shape as the test above under a different title, so the two tests' files are told
    // apart only by the headers they feed in.
    const auto study = [](const QByteArray& items, const QByteArray& respondents) {
        return "*title\r\nRepeated names\r\n*item data\r\n" + items + "*respondent data\r\n" + respondents +
               "*pilesorts\r\nrespondent r1\r\npile 1: a b\r\npile 2: c d\r\nrespondent r2\r\npile 1: a b "
               "c\r\npile 2: d\r\nrespondent r3\r\npile 1: a\r\npile 2: b\r\npile 3: c d\r\n";
    };
    const QByteArray items = "id\r\na\r\nb\r\nc\r\nd\r\n";
    // Each case gives its name, study, the renaming lines expected in the log, the section Save As
    // must write, and an expected error line or an empty string. In the last case r1 appears
    // twice, so the check fails, yet the header still keeps sex_2. In "a DEL cell beside a real
    // NA" the DEL column comes out as na_2 while NA keeps its spelling.
    ExpectEveryColumnOfARepeatingHeaderKeepsItsValues(
        *m_main, TDisplayWinBaseTestAccess::Tabs(Display()), QStringLiteral(" Processed."),
        {{"a repeated name",
          study(items, "id sex sex\r\nr1 f F\r\nr2 m M\r\nr3 f F\r\n"),
          {RepeatedLine("sex", 3, "sex_2")},
          "*respondent data\r\nid\tsex\tsex_2\r\nr1\tf\tF\r\nr2\tm\tM\r\nr3\tf\tF\r\n",
          QString()},
         {"two DEL cells",
          study(items, "id\t\x7f\t\x7f\tsex\r\nr1 31 x f\r\nr2 42 y m\r\nr3 53 z f\r\n"),
          {DelLine("na"), DelLine("na_2")},
          "*respondent data\r\nid\tna\tna_2\tsex\r\nr1\t31\tx\tf\r\nr2\t42\ty\tm\r\nr3\t53\tz\tf\r\n",
          QString()},
         {"a DEL cell beside a real NA",
          study(items, "id\t\x7f\tNA\r\nr1 31 yes\r\nr2 42 no\r\nr3 53 no\r\n"),
          {DelLine("na_2")},
          "*respondent data\r\nid\tna_2\tNA\r\nr1\t31\tyes\r\nr2\t42\tno\r\nr3\t53\tno\r\n",
          QString()},
         {"the item ID named twice",
          study("id ID\r\na 1\r\nb 2\r\nc 3\r\nd 4\r\n", "id\r\nr1\r\nr2\r\nr3\r\n"),
          {RepeatedLine("ID", 2, "ID_2")},
          "*item data\r\nid\tID_2\r\na\t1\r\nb\t2\r\nc\t3\r\nd\t4\r\n",
          QString()},
         {"a study that fails its check for another reason",
          study(items, "id sex sex\r\nr1 f F\r\nr1 m M\r\nr3 f F\r\n"),
          {RepeatedLine("sex", 3, "sex_2")},
          "*respondent data\r\nid\tsex\tsex_2\r\nr1\tf\tF\r\nr1\tm\tM\r\nr3\tf\tF\r\n",
          QStringLiteral("Error:  Respondent data section:  Duplicate ID \"r1\"")}});
}

/// File/Add of a section whose header names two columns alike adds every column's values, each under a name
/// of its own: the table's own column takes the values of the name it holds, the other gets the name given.
TEST_F(TSavingTest, AnAddedHeaderRepeatingANameKeepsEveryColumn)
{
    const auto study = [](const QByteArray& respondents) {
        // The item section is fixed; only the respondent section read first (the base) varies. The
        // added file supplies the extra rows.
        return "*title\r\nBase\r\n*item data\r\nid\r\na\r\nb\r\nc\r\nd\r\n*respondent data\r\n" +
               respondents +
               "*pilesorts\r\nrespondent r1\r\npile 1: a b\r\npile 2: c d\r\nrespondent r2\r\npile 1: a b "
               "c\r\npile 2: d\r\nrespondent r3\r\npile 1: a\r\npile 2: b\r\npile 3: c d\r\n";
    };
    // log holds only the renaming lines; section is the whole respondent section after the add and
    // Save As, without its "*respondent data" heading.
    struct Case
    {
        const char* name;
        QByteArray base;
        QByteArray added;
        QStringList log;
        QByteArray section;
    };
    // A base with one sex column. When the added file brings a second sex column, the base rows r1
    // to r3 get "na" under sex_2, as the first case expects.
    const QByteArray sex = "id sex\r\nr1 f\r\nr2 m\r\nr3 f\r\n";
    // A base that already has an "na" column. An added NA or DEL column must then map onto it or
    // be given na_2.
    const QByteArray na = "id na\r\nr1 75\r\nr2 86\r\nr3 97\r\n";
    // In "a DEL cell beside the study's na", the added NA column takes the study's own na column,
    // so r4's yes lands there, and the DEL column becomes na_2 holding 64. "a lone quote beside
    // NA" expects the same layout through the quote's own log line.
    const Case cases[] = {
        {"a repeated name",
         sex,
         "id sex sex\r\nr4 f F\r\nr5 m M\r\n",
         {RepeatedLine("sex", 3, "sex_2")},
         "id\tsex\tsex_2\r\nr1\tf\tna\r\nr2\tm\tna\r\nr3\tf\tna\r\nr4\tf\tF\r\nr5\tm\tM\r\n"},
        {"onto a study read from the same header",
         "id sex sex\r\nr1 f x\r\nr2 m y\r\nr3 f z\r\n",
         "id sex sex\r\nr4 f F\r\n",
         {RepeatedLine("sex", 3, "sex_2")},
         "id\tsex\tsex_2\r\nr1\tf\tx\r\nr2\tm\ty\r\nr3\tf\tz\r\nr4\tf\tF\r\n"},
        {"two DEL cells",
         sex,
         "id\t\x7f\t\x7f\tsex\r\nr4 64 x f\r\n",
         {DelLine("na"), DelLine("na_2")},
         "id\tsex\tna\tna_2\r\nr1\tf\tna\tna\r\nr2\tm\tna\tna\r\nr3\tf\tna\tna\r\nr4\tf\t64\tx\r\n"},
        {"a DEL cell beside the study's na",
         na,
         "id\t\x7f\tna\r\nr4 64 yes\r\n",
         {DelLine("na_2")},
         "id\tna\tna_2\r\nr1\t75\tna\r\nr2\t86\tna\r\nr3\t97\tna\r\nr4\tyes\t64\r\n"},
        {"a lone quote beside NA",
         na,
         "id \" NA\r\nr4 64 yes\r\n",
         {QStringLiteral("   Value \"\"\" read as \"na_2\": the data language cannot hold it")},
         "id\tna\tna_2\r\nr1\t75\tna\r\nr2\t86\tna\r\nr3\t97\tna\r\nr4\tyes\t64\r\n"},
    };
    // Each case has its own temporary folder, but the same main window; Open replaces the study,
    // so nothing added in one case carries over to the next.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir folder;
        const QString base = folder.filePath(QStringLiteral("base.txt"));
        const QString added = folder.filePath(QStringLiteral("added.txt"));
        const QString saved = folder.filePath(QStringLiteral("saved.txt"));
        ASSERT_TRUE(WriteFileBytes(base, study(c.base)));
        ASSERT_TRUE(WriteFileBytes(added, "*respondent data\r\n" + c.added));
        Open(base);
        ASSERT_EQ(m_main->StatusText(), QStringLiteral(" Processed."));
        TDialogScript script;
        // Queues the answers for the add: the file dialog gets the added file, and the "Pilesorts
        // Sections" form is accepted with OK.
        script.OpenFile(added).Form(QStringLiteral("Pilesorts Sections"), [](QDialog&) { return int(mrOk); });
        // The mark is taken just before the add, so LogSince returns only the lines this add
        // wrote.
        const int mark = LogMark();
        Trigger(TCommand::FileAddAttributes1);
        const QStringList log = LogSince(mark);
        EXPECT_EQ(NamesGivenIn(log), c.log) << log.join(u'\n').toStdString();
        EXPECT_EQ(m_main->StatusText(), QStringLiteral(" Processed.")) << log.join(u'\n').toStdString();
        // The Text Data tab is made current before Save As, as in the other Save As tests here.
        ClickVisibleTab(TDisplayWinBaseTestAccess::Tabs(Display()), QStringLiteral("Text Data"));
        script.SaveFile(saved);
        Trigger(TCommand::FileSaveAs1);
        EXPECT_EQ(m_main->StatusText(), QStringLiteral(" Saved."));
        const QByteArray bytes = Read(saved);
        // contains rather than equality, since the saved file also holds the title, item and
        // pilesorts sections.
        EXPECT_TRUE(bytes.contains("*respondent data\r\n" + c.section)) << bytes.toStdString();
        EXPECT_TRUE(script.Done());
    }
}

TEST_F(TSavingTest, EveryFileCommandIsEnabled)
{
    for (const TCommand command :
         {TCommand::FileSaveAs1, TCommand::FileSaveAll1, TCommand::FilePrint1, TCommand::FileMSExcel1,
          TCommand::FileAggregateProximity1, TCommand::FileRespondentAttributes1,
          TCommand::FileIndividualProximity1, TCommand::FileItemAttributes1}) {
        // CommandName names any command found disabled, so one failing command does not hide which
        // one it was.
        EXPECT_TRUE(m_main->Action(command)->isEnabled()) << CommandName(command).toStdString();
    }
}

TEST_F(TSavingTest, SaveAllMatricesWritesTheTwoFixedFilesAndOneFilePerRespondent)
{
    Open(Fixture("uManager/small.txt"));
    const int mark = LogMark();
    {
        TDialogScript script;
        // Answers the folder dialog of File/Save All with m_out.
        script.Folder(m_out.path());
        Trigger(TCommand::FileSaveAll1);
    }
    // The trailing slash matters because log lines and file names are formed by appending names
    // straight onto the folder.
    const QString dir = m_out.path() + u'/';
    // The two fixed files each get a line of their own, while all individual matrices share one
    // line naming the folder.
    EXPECT_EQ(
        LogSince(mark),
        (QStringList{
            QStringLiteral("Saving pilesorts data:  ") + dir + QStringLiteral("OLM_AgProxMatrix.olm"),
            QStringLiteral("Saving pilesorts data:  ") + dir + QStringLiteral("OLM_RespByRespMatrix.olm"),
            QStringLiteral("Saving Individual Proximity Matrices to ") + dir}));
    EXPECT_EQ(m_main->StatusText(), QStringLiteral(" Done."));
    // 0.667 for a and b: r1 put a and b together and so did r2, but r3 did not, so the share is 2
    // of 3.
    EXPECT_TRUE(
        Read(Out(QStringLiteral("OLM_AgProxMatrix.olm")))
            .startsWith("*title\r\nFour things\r\nItem Aggregate Proximity Matrix\r\n*matrix dimensions\r\n"
                        "rows 4\r\ncolumns 4\r\n*matrix data\r\n\ta\tb\tc\td\r\na\t 1.000\t 0.667\t"));
    EXPECT_TRUE(Read(Out(QStringLiteral("OLM_RespByRespMatrix.olm")))
                    .startsWith("*title\r\nFour things\r\nRespondent Agreement Matrix\r\n"));
    // r2 sorted a b c together and d alone; an item is not paired with itself (diagonal 0).
    EXPECT_EQ(Read(Out(QStringLiteral("OLM_IndProxMatrix_r2.olm"))),
              QByteArray("*title\r\nFour things\r\nRespondent r2. Individual Proximity Matrix\r\n"
                         "*matrix dimensions\r\nrows 4\r\ncolumns 4\r\n*matrix data\r\n"
                         "\ta\tb\tc\td\r\n"
                         "a\t 0.000\t 1.000\t 1.000\t 0.000\r\n"
                         "b\t 1.000\t 0.000\t 1.000\t 0.000\r\n"
                         "c\t 1.000\t 1.000\t 0.000\t 0.000\r\n"
                         "d\t 0.000\t 0.000\t 0.000\t 0.000\r\n"
                         "\r\n\r\n"));
    // r1 and r3 are only checked for existence; r2's file above is checked byte for byte.
    EXPECT_TRUE(QFileInfo::exists(Out(QStringLiteral("OLM_IndProxMatrix_r1.olm"))));
    EXPECT_TRUE(QFileInfo::exists(Out(QStringLiteral("OLM_IndProxMatrix_r3.olm"))));
}

TEST_F(TSavingTest, SaveAllMatricesAsksOnlyBeforeReplacingTheFixedFiles)
{
    Open(Fixture("uManager/small.txt"));
    const QString individual = Out(QStringLiteral("OLM_IndProxMatrix_r1.olm"));
    // Creates an empty individual file. The temporary QFile closes it at the end of the statement.
    QFile(individual).open(QIODevice::WriteOnly);
    // No message is scripted, because only an individual file is present and no question is
    // expected.
    EXPECT_TRUE(Manager().SaveAllMatrices(m_out.path() + u'/')) << "individual files are replaced silently";
    EXPECT_GT(QFileInfo(individual).size(), 0);

    // Emptied again, so its size after each later call shows whether that call rewrote it. The
    // fixed files now exist from the first call, so the question is asked.
    QFile(individual).resize(0);
    // The folder path is followed by "/  " (a slash and two spaces) exactly as the message is
    // written.
    const QString question =
        QStringLiteral("Folder %1/  contains OLM matrix files.\r\nDo you want to replace them?")
            .arg(m_out.path());
    {
        TDialogScript script;
        // Answering No still returns true; the individual file staying empty shows nothing was
        // written.
        script.Message(question, TMsgDlgType::Warning, mrNo);
        EXPECT_TRUE(Manager().SaveAllMatrices(m_out.path() + u'/'));
    }
    EXPECT_EQ(QFileInfo(individual).size(), 0) << "No writes nothing";
    {
        TDialogScript script;
        script.Message(question, TMsgDlgType::Warning, mrYes);
        EXPECT_TRUE(Manager().SaveAllMatrices(m_out.path() + u'/'));
    }
    EXPECT_GT(QFileInfo(individual).size(), 0);
}

TEST_F(TSavingTest, ARespondentIDNamingAnotherFolderFailsItsFileAndWritesNothingOutside)
{
    // The fixture's respondent ID makes the file name "OLM_IndProxMatrix_../x.olm", which would
    // point outside the chosen folder.
    Open(Fixture("uManagerSaving/escape.txt"));
    QDir(m_out.path()).mkdir(QStringLiteral("chosen"));
    const QString dir = Out(QStringLiteral("chosen/"));
    const int mark = LogMark();
    EXPECT_FALSE(Manager().SaveAllMatrices(dir)) << "a failed file is reported as a failure";
    EXPECT_EQ(LogSince(mark).mid(LogMark() - mark - 2),
              (QStringList{QStringLiteral("Error:  File save error:  ") + dir +
                               QStringLiteral("OLM_IndProxMatrix_../x.olm"),
                           QStringLiteral("Error:  The respondent ID cannot be part of a file name")}));
    EXPECT_TRUE(m_main->Log()->isVisible());
    EXPECT_EQ(m_main->StatusText(), QStringLiteral(" Matrices save error."))
        << "never \"Done.\" nor \"Processed.\"";
    // The file of a respondent before the bad ID is written, and one after it is absent, because
    // the run stops at the failed file.
    EXPECT_TRUE(QFileInfo::exists(dir + QStringLiteral("OLM_IndProxMatrix_r1.olm"))) << "written before it";
    EXPECT_FALSE(QFileInfo::exists(dir + QStringLiteral("OLM_IndProxMatrix_r3.olm")))
        << "the run stops there";
    // m_out holds only "chosen": nothing named x.olm or anything else appeared beside it.
    EXPECT_EQ(QDir(m_out.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
              QStringList{QStringLiteral("chosen")});
}

/// Many respondents are written at the same time; what is on disk afterwards is what writing them one after
/// the other leaves: the files before the failed one saved, the failed one and every later one as they were.
TEST_F(TSavingTest, AFailedFileAmongManyLeavesTheLaterFilesAsTheyWere)
{
    // Given 300 respondents r001..r300 (odd ones sort a b | c d, even ones a | b c d) and a folder in which
    // the name of r270's file is taken by a folder and r280 and r100 have files of their own
    constexpr int Respondents = 300;
    // Zero-padded to three digits (7 gives "r007"), so name order equals respondent order. The
    // sorted listing compared at the end relies on this.
    const auto id = [](int respondent) {
        return QStringLiteral("r%1").arg(respondent, 3, 10, QLatin1Char('0'));
    };
    // Blank lines separate the sections; the list is joined with CRLF when written.
    QStringList lines = {QStringLiteral("*title"),
                         QStringLiteral("Many"),
                         QString(),
                         QStringLiteral("*item data"),
                         QStringLiteral("id"),
                         QStringLiteral("a"),
                         QStringLiteral("b"),
                         QStringLiteral("c"),
                         QStringLiteral("d"),
                         QString(),
                         QStringLiteral("*respondent data"),
                         QStringLiteral("id")};
    for (int respondent = 1; respondent <= Respondents; ++respondent) {
        lines << id(respondent);
    }
    lines << QString() << QStringLiteral("*pilesorts");
    for (int respondent = 1; respondent <= Respondents; ++respondent) {
        lines << QStringLiteral("respondent ") + id(respondent);
        // Odd respondents pile a b | c d and even ones a | b c d. These are the two matrices
        // matrixFile expects.
        lines << (respondent % 2 == 1
                      ? QStringList{QStringLiteral("pile 1: a b"), QStringLiteral("pile 2: c d")}
                      : QStringList{QStringLiteral("pile 1: a"), QStringLiteral("pile 2: b c d")});
    }
    ASSERT_TRUE(WriteFileBytes(Out(QStringLiteral("many.txt")), lines.join(QStringLiteral("\r\n")).toUtf8()));
    Open(Out(QStringLiteral("many.txt")));
    // All 300 respondents must be read before the save, or the file numbers below would not line
    // up.
    ASSERT_EQ(Manager().Data().Pilesorts.Respondents.size(), size_t(Respondents));
    const QString dir = Out(QStringLiteral("chosen/"));
    // mkpath makes a directory where r270's file would go, so writing that file fails with "Is a
    // directory".
    ASSERT_TRUE(QDir(m_out.path()).mkpath(QStringLiteral("chosen/OLM_IndProxMatrix_r270.olm")));
    const auto file = [&dir, &id](int respondent) {
        return dir + QStringLiteral("OLM_IndProxMatrix_") + id(respondent) + QStringLiteral(".olm");
    };
    // r100 comes before r270, so its old text must be replaced by its matrix (the loop below
    // checks it). r280 comes after, so "old r280" must survive.
    ASSERT_TRUE(WriteFileBytes(file(100), "old r100"));
    ASSERT_TRUE(WriteFileBytes(file(280), "old r280"));

    // When every matrix is saved
    const int mark = LogMark();
    // false reports the run as failed even though most files were written.
    EXPECT_FALSE(Manager().SaveAllMatrices(dir));

    // Then the failure names r270's file, every file before it is whole and none after it was touched
    EXPECT_EQ(LogSince(mark).mid(LogMark() - mark - 2),
              (QStringList{QStringLiteral("Error:  File save error:  ") + file(270),
                           QStringLiteral("Error:  Is a directory")}));
    // The diagonal is 0, and an off-diagonal cell is 1 when both items share a pile. Odd
    // respondents give a-b and c-d; even ones give b-c, b-d and c-d.
    const auto matrixFile = [](const QString& respondent, bool odd) {
        return QByteArray("*title\r\nMany\r\nRespondent ") + respondent.toUtf8() +
               ". Individual Proximity Matrix\r\n*matrix dimensions\r\nrows 4\r\ncolumns 4\r\n*matrix "
               "data\r\n"
               "\ta\tb\tc\td\r\n" +
               (odd ? QByteArray("a\t 0.000\t 1.000\t 0.000\t 0.000\r\n"
                                 "b\t 1.000\t 0.000\t 0.000\t 0.000\r\n"
                                 "c\t 0.000\t 0.000\t 0.000\t 1.000\r\n"
                                 "d\t 0.000\t 0.000\t 1.000\t 0.000\r\n")
                    : QByteArray("a\t 0.000\t 0.000\t 0.000\t 0.000\r\n"
                                 "b\t 0.000\t 0.000\t 1.000\t 1.000\r\n"
                                 "c\t 0.000\t 1.000\t 0.000\t 1.000\r\n"
                                 "d\t 0.000\t 1.000\t 1.000\t 0.000\r\n")) +
               "\r\n\r\n";
    };
    // Covers r001 to r269, including r100 whose old content was replaced.
    for (int respondent = 1; respondent < 270; ++respondent) {
        ASSERT_EQ(ReadFileBytes(file(respondent)), matrixFile(id(respondent), respondent % 2 == 1))
            << id(respondent).toStdString();
    }
    EXPECT_EQ(ReadFileBytes(file(280)), "old r280");
    // The agreement file, its 301 rows made in blocks, reads as the grid copied through the clipboard does.
    const std::optional<QStringList> agreement = Display().MatrixText(TTabKind::RespAgr, 1);
    // The agreement file is compared with the grid's matrix text joined by CRLF plus a final CRLF.
    ASSERT_TRUE(agreement.has_value());
    EXPECT_EQ(ReadFileBytes(dir + QStringLiteral("OLM_RespByRespMatrix.olm")),
              (agreement->join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")).toUtf8());
    // The two fixed files, r001 to r270 (r270 being the directory made above) and r280's own file.
    // No name for r271 to r300 other than r280 may appear.
    QStringList expected = {QStringLiteral("OLM_AgProxMatrix.olm"),
                            QStringLiteral("OLM_RespByRespMatrix.olm")};
    for (int respondent = 1; respondent <= 270; ++respondent) {
        expected << QStringLiteral("OLM_IndProxMatrix_") + id(respondent) + QStringLiteral(".olm");
    }
    expected << QStringLiteral("OLM_IndProxMatrix_r280.olm");
    expected.sort();
    // Hidden and System are included so that a leftover temporary file, such as one starting with
    // a dot, would still show up and break the comparison.
    EXPECT_EQ(QDir(dir).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                                  QDir::Name),
              expected)
        << "no later file and no temporary file is left";
}

TEST_F(TSavingTest, SavingResultsAppliesAPendingEditAndProcessesFirst)
{
    Open(Fixture("uManager/small.txt"));
    QDir(m_out.path()).mkdir(QStringLiteral("before"));
    QDir(m_out.path()).mkdir(QStringLiteral("after"));
    // A baseline saved from the unedited data, compared against at the end.
    ASSERT_TRUE(Manager().SaveAllMatrices(Out(QStringLiteral("before/"))));
    // Disabling item d in the attribute grid leaves the shown matrices stale until the edit is processed.
    Display().ShowTab(TTabKind::ItemAttr, true);
    // The edit below must be made on the attribute grid while it is the current tab.
    ASSERT_EQ(Display().CurrentTabKind(), TTabKind::ItemAttr);
    TStringAlignGrid* grid = TDisplayWinBaseTestAccess::Grid(Display(), TTabKind::ItemAttr);
    // Cell takes column then row; row 0 is the header. Column 3 holds "enabled", so SetCell(3, 4,
    // "no") changes row 4, the fourth item, d.
    ASSERT_EQ(grid->Cell(3, 0), QStringLiteral("enabled"));
    grid->SetCell(3, 4, QStringLiteral("no"));
    // Marking the data changed is what makes DataProcessed false, which the save must then clear
    // by processing.
    Display().SetDataChanged(true);
    ASSERT_FALSE(Globals().DataProcessed());
    EXPECT_TRUE(Manager().SaveAllMatrices(Out(QStringLiteral("after/"))));
    EXPECT_TRUE(Globals().DataProcessed());
    // Items are counted from 0, so index 3 is item d, the one disabled in the grid.
    EXPECT_FALSE(Manager().Data().Items.IsEnabled(3));
    EXPECT_NE(Read(Out(QStringLiteral("after/OLM_AgProxMatrix.olm"))),
              Read(Out(QStringLiteral("before/OLM_AgProxMatrix.olm"))))
        << "the matrix saved is that of the edited data";
}

TEST_F(TSavingTest, TheAggregateProximityExportWritesTheHeaderAndCellsOfTheMatrix)
{
    Open(Fixture("uManager/small.txt"));
    const QString dir = m_out.path() + u'/';
    {
        TDialogScript script;
        // The "##h" name is answered in the save dialog; the export also writes a "##d" file of
        // the same base name, read below.
        script.SaveFile(dir + QStringLiteral("small_agpm.##h"));
        script.Message(QStringLiteral("Aggregate Proximity Matrix exported successfully."),
                       TMsgDlgType::Information);
        Trigger(TCommand::FileAggregateProximity1);
    }
    const QByteArray labels = Label("New_York") + Label("beta") + Label("gamma") + Label("delta");
    // The literals are split because hex escapes take every following hex digit: "\x05DATE:" would
    // read 0x05DA as one escape, and "\x0bFour" would absorb the F. QByteArray("\x07", 1) gives
    // the length explicitly. The header is the one-byte-prefixed "DATE:", today's stamp, a byte 7,
    // counts 2, 4 and 4, the title with its one-byte length 11, two bytes 1, then the labels for
    // rows and again for columns.
    const QByteArray header = QByteArray("\x05"
                                         "DATE:") +
                              TodayStamp() + QByteArray("\x07", 1) + Le16(2) + Le16(4) + Le16(4) +
                              QByteArray("\x0b"
                                         "Four things") +
                              QByteArray("\x01\x01") + labels + labels;
    // Compared as spaced hex strings, so a failure shows which byte differs.
    EXPECT_EQ(Read(dir + QStringLiteral("small_agpm.##h")).toHex(' ').toStdString(),
              header.toHex(' ').toStdString());
    // Shares of the three respondents who put each pair together.
    const float third = 1.0f / 3.0f;
    // The 4 by 4 matrix row by row: a-b and c-d are 2/3 (r1 and r2; r1 and r3), a-c and b-c are
    // 1/3 (r2 only), pairs with d other than c are 0, and the diagonal is 1.
    const float twoThirds = 2.0f / 3.0f;
    const std::vector<float> expected = {1,     twoThirds, third, 0,         twoThirds, 1, third,     0,
                                         third, third,     1,     twoThirds, 0,         0, twoThirds, 1};
    // Floats decodes the ##d file, so each cell must equal these floats exactly.
    EXPECT_EQ(Floats(Read(dir + QStringLiteral("small_agpm.##d"))), expected);
}

/// A study title longer than the header's one-byte length field is cut at a character boundary, the cut is
/// logged, and the export succeeds (it used to fail on every Trovel export of such a study).
TEST_F(TSavingTest, ALongTitleIsCutInTheTrovelHeaderAndTheExportSucceeds)
{
    // 100 "ab" pairs and 30 two-byte characters: 260 bytes of UTF-8.
    const QString title = QStringLiteral("ab").repeated(100) + QString(30, QChar(0x00E9));
    QByteArray text = Read(Fixture("uManager/small.txt"));
    // Checks that the fixture's title is present, so the replace below cannot silently do nothing.
    ASSERT_TRUE(text.contains("Four things"));
    // The title is 200 bytes of "ab" plus 60 bytes of é, 260 bytes in all, which does not fit a
    // one-byte length.
    text.replace("Four things", title.toUtf8());
    const QString study = Out(QStringLiteral("long.txt"));
    ASSERT_TRUE(WriteFileBytes(study, text));
    Open(study);
    const int mark = LogMark();
    {
        TDialogScript script;
        script.SaveFile(Out(QStringLiteral("long_agpm.##h")));
        script.Message(QStringLiteral("Aggregate Proximity Matrix exported successfully."),
                       TMsgDlgType::Information);
        Trigger(TCommand::FileAggregateProximity1);
    }
    const QByteArray header = Read(Out(QStringLiteral("long_agpm.##h")));
    // 19 bytes, two counts, then the title's length: 200 bytes of "ab" and 27 whole two-byte characters.
    ASSERT_GT(header.size(), 24);
    // Offset 23 is the title's length byte: "DATE:" with its length byte is 6 bytes, the stamp 10,
    // the byte 7 one and the count 2 two, making 19, then 4 bytes for the counts 4 and 4. 255
    // would split an é, and 28 é give 256, so the cut keeps 27: 200 + 54 = 254 bytes.
    EXPECT_EQ(quint8(header.at(23)), 254);
    // 227 characters: the 200 ASCII ones and 27 é, exactly the 254 bytes written.
    EXPECT_EQ(header.mid(24, 254), title.left(227).toUtf8());
    EXPECT_TRUE(QFile::exists(Out(QStringLiteral("long_agpm.##d"))));
    bool logged = false;
    // Any line since the mark may carry the warning; it must both start as a title warning and
    // give the full 260-byte length.
    for (const QString& line : LogSince(mark)) {
        logged = logged || (line.startsWith(QStringLiteral("Warning:  The title")) &&
                            line.contains(QStringLiteral("is 260 bytes long")));
    }
    EXPECT_TRUE(logged) << LogSince(mark).join(u'\n').toStdString();
}

TEST_F(TSavingTest, TheIndividualProximityExportHasOneLevelPerRespondent)
{
    Open(Fixture("uManager/small.txt"));
    const QString dir = m_out.path() + u'/';
    {
        TDialogScript script;
        script.SaveFile(dir + QStringLiteral("small_iagpm.##h"));
        script.Message(QStringLiteral("Individual Aggregate Proximity Matrix exported successfully."),
                       TMsgDlgType::Information);
        Trigger(TCommand::FileIndividualProximity1);
    }
    const QByteArray header = Read(dir + QStringLiteral("small_iagpm.##h"));
    // Three lists here against two in the aggregate header: rows, columns and one level per
    // respondent.
    EXPECT_TRUE(header.contains(Le16(3) + Le16(4) + Le16(4) + Le16(3)))
        << "three lists: 4 rows, 4 columns, 3 levels";
    // The levels are labelled with the respondent IDs in order, after the item labels.
    EXPECT_TRUE(header.endsWith(Label("r1") + Label("r2") + Label("r3")));
    // r1: {a b} {c d}; r2: {a b c} {d}; r3: {a} {b} {c d}; the diagonal is 0.
    const std::vector<float> expected = {0, 1, 0, 0, 1, 0, 0, 0, 0, 0, 0, 1, 0, 0, 1, 0,
                                         0, 1, 1, 0, 1, 0, 1, 0, 1, 1, 0, 0, 0, 0, 0, 0,
                                         0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 1, 0};
    // Three 4 by 4 blocks in order r1, r2, r3, each with a zero diagonal. r1's block has 1 only
    // for a-b and c-d.
    EXPECT_EQ(Floats(Read(dir + QStringLiteral("small_iagpm.##d"))), expected);
}

TEST_F(TSavingTest, TheAttributeExportsPassNumbersAndCodeOtherValuesByTheirAlphabeticalPlace)
{
    Open(Fixture("uManagerSaving/attributes.txt"));
    const QString dir = m_out.path() + u'/';
    {
        TDialogScript script;
        script.SaveFile(dir + QStringLiteral("fruit_iam.##h"));
        script.Message(QStringLiteral("Item Attribute Matrix exported successfully."),
                       TMsgDlgType::Information);
        Trigger(TCommand::FileItemAttributes1);
    }
    // The first three variables are checked so that row() below can pick them as the first three
    // columns.
    const QStringList names = Manager().Data().Items.GetVariableNames();
    ASSERT_EQ(names.mid(0, 3),
              (QStringList{QStringLiteral("id"), QStringLiteral("name"), QStringLiteral("weight")}));
    const std::vector<float> cells = Floats(Read(dir + QStringLiteral("fruit_iam.##d")));
    // Row-major: 4 items, each with one float per variable.
    ASSERT_EQ(cells.size(), size_t(4 * names.size()));
    // Row r starts at r times the number of variables and takes its first three values: id, name
    // and weight.
    const auto row = [&](int r) {
        return std::vector<float>(cells.begin() + r * names.size(), cells.begin() + r * names.size() + 3);
    };
    // id: 007 b c d are numbers or places 1..4 ("007" reads as the number 7); name sorted: alpha, beta,
    // gamma, "Smith, John"; weight as written.
    EXPECT_EQ(row(0), (std::vector<float>{7, 4, 2.5f}));
    EXPECT_EQ(row(1), (std::vector<float>{2, 2, 10}));
    EXPECT_EQ(row(2), (std::vector<float>{3, 3, -1}));
    EXPECT_EQ(row(3), (std::vector<float>{4, 1, 3}));

    {
        TDialogScript script;
        script.SaveFile(dir + QStringLiteral("fruit_ram.##h"));
        script.Message(QStringLiteral("Respondant Attribute Matrix exported successfully."),
                       TMsgDlgType::Information);
        Trigger(TCommand::FileRespondentAttributes1);
    }
    const std::vector<float> respondents = Floats(Read(dir + QStringLiteral("fruit_ram.##d")));
    // 3 respondents by columns floats; index 1 is the first respondent's second column and columns
    // + 1 the second respondent's.
    const int columns = int(Manager().Data().Respondents.GetVariableNames().size());
    ASSERT_EQ(respondents.size(), size_t(3 * columns));
    // f and m sort as f then m, so f codes as 1 and m as 2.
    EXPECT_EQ(respondents[1], 1.0f) << "f is the first of f, m";
    EXPECT_EQ(respondents[columns + 1], 2.0f);
}

TEST_F(TSavingTest, TrovelExportsOnAnEmptyWorkbenchOrAnswerNoToOverwriteWriteNothing)
{
    const QString dir = m_out.path() + u'/';
    {
        TDialogScript script;
        // With no study open the save dialog is still answered, but the export must stop at the
        // "Empty source" message without writing.
        script.SaveFile(dir + QStringLiteral("x_agpm.##h"));
        script.Message(
            QStringLiteral("Empty source.\r\nUse File/Open or File/Import menu items to load data."),
            TMsgDlgType::Information);
        Trigger(TCommand::FileAggregateProximity1);
    }
    EXPECT_FALSE(QFileInfo::exists(dir + QStringLiteral("x_agpm.##h")));

    Open(Fixture("uManager/small.txt"));
    // The file's text "old" is what proves the answer No leaves it unwritten.
    QFile old(dir + QStringLiteral("x_agpm.##h"));
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("old");
    old.close();
    {
        TDialogScript script;
        script.SaveFile(dir + QStringLiteral("x_agpm.##h"));
        // The question is the full path followed by " already exists. Do you wish to overwrite ?",
        // with a space before the question mark.
        script.Message(dir + QStringLiteral("x_agpm.##h already exists. Do you wish to overwrite ?"),
                       TMsgDlgType::Confirmation, mrNo);
        Trigger(TCommand::FileAggregateProximity1);
    }
    EXPECT_EQ(Read(dir + QStringLiteral("x_agpm.##h")), QByteArray("old"));
}

TEST_F(TSavingTest, TheSpreadsheetExportIsReadBackCellForCell)
{
    Open(Fixture("uManagerSaving/attributes.txt"));
    Display().ShowTab(TTabKind::ItemAttr, true);
    TStringAlignGrid* grid = TDisplayWinBaseTestAccess::Grid(Display(), TTabKind::ItemAttr);
    // The grid is what is exported: a text with quotes and a comma travels whole.
    grid->SetCell(2, 2, QStringLiteral("say \"hi\", twice"));
    // No message or file is scripted; the export launches the workbook, and script records each
    // launch with its file name.
    TDialogScript script;
    Trigger(TCommand::FileMSExcel1);
    ASSERT_FALSE(script.Launches().empty());
    const QString workbook = script.Launches().back().FileName;

    QTemporaryDir profile;
    QProcess calc;
    // The conversion runs with a user profile of its own in a throw-away folder, and writes a CSV
    // into m_out named after the workbook's base name.
    calc.start(QStringLiteral("soffice"), {QStringLiteral("-env:UserInstallation=file://") + profile.path(),
                                           QStringLiteral("--headless"), QStringLiteral("--convert-to"),
                                           QStringLiteral("csv:Text - txt - csv (StarCalc):9,34,76"),
                                           QStringLiteral("--outdir"), m_out.path(), workbook});
    // Up to two minutes for the office program to finish the conversion.
    ASSERT_TRUE(calc.waitForFinished(120000));
    const QString csv =
        QString::fromUtf8(Read(Out(QFileInfo(workbook).completeBaseName() + QStringLiteral(".csv"))));
    // Splitting on LF and removing CR accepts either line ending; empty lines are skipped so a
    // trailing newline adds no row.
    QStringList lines = csv.split(u'\n', Qt::SkipEmptyParts);
    for (QString& line : lines) {
        line.remove(u'\r');
    }
    ASSERT_EQ(lines.size(), grid->RowCount()) << csv.toStdString();
    for (int row = 0; row < grid->RowCount(); ++row) {
        QStringList cells = lines[row].split(u'\t');
        for (QString& cell : cells) {
            // Text cells arrive in double quotes with inner quotes doubled: "say ""hi"", twice"
            // comes back as say "hi", twice, the value set in the grid.
            if (cell.size() >= 2 && cell.startsWith(u'"') && cell.endsWith(u'"')) {
                cell = cell.mid(1, cell.size() - 2).replace(QStringLiteral("\"\""), QStringLiteral("\""));
            }
        }
        ASSERT_EQ(cells.size(), grid->ColCount()) << lines[row].toStdString();
        for (int col = 0; col < grid->ColCount(); ++col) {
            // The grid cell is trimmed before comparing with the CSV cell.
            const QString shown = grid->Cell(col, row).trimmed();
            EXPECT_EQ(cells[col].toStdString(), shown.toStdString()) << "row " << row << " column " << col;
        }
    }
}

// Where nothing opens the workbook the user is told its name and place, and it stays there; one that was
// opened goes when the program ends, so exports never pile up in the temporary folder unseen.
TEST_F(TSavingTest, TheSpreadsheetExportNamesAWorkbookNothingOpenedAndRemovesOpenedOnesAtTheEnd)
{
    Open(Fixture("uManager/small.txt"));
    Display().ShowTab(TTabKind::ItemAggProx, true);
    TExcelExport::RemoveOpenedWorkbooks();
    TDialogScript script;
    // The launch is made to fail, and the message that follows is cancelled; both are recorded for
    // the checks below.
    script.SetLaunchResult(false);
    script.Cancel(TDialogKind::Message);
    Trigger(TCommand::FileMSExcel1);
    ASSERT_EQ(script.Launches().size(), 1u);
    const QString kept = script.Launches().back().FileName;
    ASSERT_EQ(script.Requests().size(), 1u);
    // The user is told the workbook's full name, so it can be found without the viewer.
    EXPECT_EQ(script.Requests()[0].Text, QStringLiteral("Launching your default viewer on the \"") + kept +
                                             QStringLiteral("\" failed.\r\nTry to open it manually."));
    EXPECT_EQ(int(script.Requests()[0].MsgType), int(TMsgDlgType::Information));

    // The helper is given the recorded workbook that nothing opened, to check it stays while an
    // opened one goes at the end.
    ExpectAnOpenedWorkbookGoesAtTheEndAndTheNamedOneStays(script, *m_main, kept);
}

TEST_F(TSavingTest, TheSpreadsheetExportWaitsForTheOpenersVerdictHoweverLate)
{
    Open(Fixture("uManager/small.txt"));
    Display().ShowTab(TTabKind::ItemAggProx, true);
    TDialogScript script;
    ExpectTheOpenersLateVerdictDecidesTheWorkbook(script, *m_main);
}

TEST_F(TSavingTest, TheSpreadsheetExportNeedsAGridTab)
{
    Open(Fixture("uManager/small.txt"));
    // The Text Data tab holds no grid, so the export must refuse.
    Display().ShowTab(TTabKind::Source, true);
    TDialogScript script;
    script.Message(QStringLiteral("To export data to Excel please select a tab containing grid."),
                   TMsgDlgType::Information);
    // false with no launch recorded: the refusal comes before any workbook is written.
    EXPECT_FALSE(Manager().ExportToExcel());
    EXPECT_TRUE(script.Launches().empty());
}

TEST_F(TSavingTest, PrintingTheTextDataGoesToThePrinterChosen)
{
    Open(Fixture("uManager/small.txt"));
    Display().ShowTab(TTabKind::Source, true);
    TDialogScript script;
    // Without a printer only the "no printers" message is expected, and the test ends there.
    if (QPrinterInfo::availablePrinterNames().isEmpty()) {
        script.Message(QStringLiteral("There are no available printers found in the system."),
                       TMsgDlgType::Information);
        Trigger(TCommand::FilePrint1);
        return;
    }
    const QString pdf = Out(QStringLiteral("source.pdf"));
    // The dialog's printer is redirected to a PDF file before OK, so the print lands in m_out.
    script.Form(QStringLiteral("Print"), [&](QDialog& form) {
        QPrinter* printer = static_cast<QPrintDialog&>(form).printer();
        printer->setOutputFormat(QPrinter::PdfFormat);
        printer->setOutputFileName(pdf);
        return int(mrOk);
    });
    Trigger(TCommand::FilePrint1);
    const QByteArray printed = Read(pdf);
    EXPECT_TRUE(printed.startsWith("%PDF"));
    // More than 1000 bytes, so the file holds more than an empty PDF shell.
    EXPECT_GT(printed.size(), 1000);
}

TEST_F(TSavingTest, CutAndTheToolBarPasteStartARunOfTextEditsAsTypingDoes)
{
    Open(Fixture("uManager/small.txt"));
    Display().ShowTab(TTabKind::Source, true);
    QPlainTextEdit* editor = TDisplayWinBaseTestAccess::Source(Display());
    m_main->activateWindow();
    // The window must be active and the editor focused before the commands run, so the test
    // asserts both.
    ASSERT_TRUE(QTest::qWaitForWindowActive(m_main.get()));
    editor->setFocus();
    QApplication::processEvents();
    ASSERT_EQ(QApplication::focusWidget(), editor);
    QTextCursor cursor = editor->textCursor();
    // Selects the first character, the "*" of "*title", so Cut removes it and Paste puts it back.
    cursor.setPosition(0);
    cursor.setPosition(1, QTextCursor::KeepAnchor);
    editor->setTextCursor(cursor);

    // The flag is cleared before each command, so only that command can set it again.
    Globals().TextEditRecorded = false;
    Trigger(TCommand::EditCut1);
    EXPECT_TRUE(Globals().TextEditRecorded);
    EXPECT_FALSE(editor->toPlainText().startsWith(u'*'));

    Globals().TextEditRecorded = false;
    Trigger(TCommand::EditPaste2);
    EXPECT_TRUE(Globals().TextEditRecorded);
    // The cut "*" is pasted back at the cursor, position 0, so the text again starts with
    // "*title".
    EXPECT_TRUE(editor->toPlainText().startsWith(QStringLiteral("*title")));
}

TEST_F(TSavingTest, SaveAsKeepsAUsersFileNamedLikeOneASaveLeaves)
{
    Open(Fixture("uManager/small.txt"));
    Display().ShowTab(TTabKind::Source, true);
    // A name of the user's that has the shape of a save's temporary file: the name followed by
    // "~draft" and eight digits.
    const QString draft = Out(QStringLiteral("notes.txt.~draft00000001"));
    // Given the Text Data saved under a name of the user's that has the shape of a save's temporary file
    {
        TDialogScript script;
        script.SaveFile(draft);
        Trigger(TCommand::FileSaveAs1);
    }
    ASSERT_EQ(m_main->StatusText(), QStringLiteral(" Saved."));
    const QByteArray drafted = Read(draft);
    ASSERT_TRUE(drafted.startsWith("*title"));
    // When it is saved as notes.txt, long after
    const TElevenMinutesLater later;
    {
        // This save runs while later is alive, and must leave the user's draft file untouched.
        TDialogScript script;
        script.SaveFile(Out(QStringLiteral("notes.txt")));
        Trigger(TCommand::FileSaveAs1);
    }
    // Then the user's file is still there as it was
    EXPECT_EQ(m_main->StatusText(), QStringLiteral(" Saved."));
    EXPECT_EQ(Read(draft), drafted);
    // notes.txt gets the same Text Data as the draft, so both files hold equal bytes.
    EXPECT_EQ(Read(Out(QStringLiteral("notes.txt"))), drafted);
}

TEST_F(TSavingTest, SaveAllMatricesReadsTheFolderOnce)
{
    Open(Fixture("uManager/small.txt"));
    // The counter is read before the run, so only the folder reads of this Save All are counted.
    const long before = TStagedFileTestAccess::FolderReadCount();
    {
        TDialogScript script;
        script.Folder(m_out.path());
        Trigger(TCommand::FileSaveAll1);
    }
    ASSERT_EQ(m_main->StatusText(), QStringLiteral(" Done."));
    ASSERT_TRUE(QFileInfo::exists(Out(QStringLiteral("OLM_IndProxMatrix_r3.olm"))));
    // One folder read covers the whole run: the two fixed files and the three respondents' files.
    EXPECT_EQ(TStagedFileTestAccess::FolderReadCount() - before, 1)
        << "two fixed files and three respondents";
}
