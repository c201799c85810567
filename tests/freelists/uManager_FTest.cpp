// SPDX-License-Identifier: MIT
#include "freelists/uManager_F.h"

#include "core/uFreelists.h"
#include "core/uGlobalVars.h"
#include "core/uRegistry.h"
#include "core/ui/fLog.h"
#include "core/ui/fLogo.h"
#include "core/ui/uExcelExport.h"
#include "freelists/DisplayWin_FTestAccess.h"
#include "freelists/Main_FTestAccess.h"
#include "freelists/ToolsTreeTestAccess.h"
#include "freelists/fDisplayWin_F.h"
#include "freelists/fFreelistsSections.h"
#include "freelists/fMain_F.h"
#include "freelists/fTools_F.h"
#include "freelists/fTools_FTree.h"
#include "freelists/uFreelistsProgram.h"
#include "platform/uDialogs.h"
#include "platform/uEvents.h"
#include "platform/uFindDialog.h"
#include "platform/uHintPauses.h"
#include "platform/uPageControl.h"
#include "platform/uStringAlignGrid.h"

#include "WorkbenchTestSupport.h"

#include "common/CellEditorKeys.h"
#include "common/DialogScript.h"
#include "common/DisplayWinBaseTestAccess.h"
#include "common/SectionPickerTestAccess.h"
#include "common/StagedFileTestAccess.h"
#include "common/TestSupport.h"
#include "common/TextDrops.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QCoreApplication>
#include <QDir>
#include <QDropEvent>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QPrinterInfo>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSignalBlocker>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QToolBar>
#include <QTreeWidget>

#include <unistd.h>

#include <functional>
#include <vector>

using Freelists::TOLMManager;

namespace {

// Drives the freelists main window end to end: each TFreelistsWorkbenchTest opens a study, clicks
// tabs or triggers commands, then checks the log, status bar, captions, visible tabs, report grids
// and the bytes of files written. Every dialog the program raises is answered ahead of time by a
// TDialogScript: a test queues the boxes, file names, forms or cancels it expects before the
// action, and script.Done() reports whether the script ran as queued. Reports are read back as
// rows of cell text, so expected values are formatted strings with their padding. Global state
// (Globals(), the clipboard, the template file) carries over between steps, so the steps within a
// test depend on their order.
const QStringList ItemHeader = {"Item", "Frequency (%)", "Average Rank", "Salience"};
const QStringList RespondentHeader = {"Respondent", "Length of List", "Frequency Sum", "Avg. Frequency (%)"};

} // namespace

// Opens the 30-respondent fruit study and checks what a successful open shows: the log of the load
// and of the frequency run it starts, the status, the captions, the tab set, the current tab and
// sample report rows.
TEST_F(TFreelistsWorkbenchTest, OpeningTheFruitStudyShowsItsTablesAndBothReports)
{
    const QString study = ExampleDataPath(QStringLiteral("fruits_freelists.txt"));
    // Nothing is queued, so a successful open must raise no box.
    TDialogScript script;
    // LogSince(mark) returns only the lines written after this mark, so earlier output stays out
    // of the comparison.
    const int mark = LogMark();
    Open(script, study);

    // Two phases, each opened by an empty line: the load, ending in "Successfully loaded.", and
    // the frequency run an open starts by itself; the order of the lines is part of the
    // expectation.
    const QStringList expectedLog = {
        QString(),
        QStringLiteral("Loading source data from file ") + study,
        QStringLiteral("Loading data:  ") + study,
        QStringLiteral("Loading objects"),
        QStringLiteral("Updating item Position Matrix"),
        QStringLiteral("Checking integrity of data"),
        QStringLiteral("Successfully loaded."),
        QString(),
        QStringLiteral("Running Items/Respondents frequencies"),
        QStringLiteral("Running data processing"),
        QStringLiteral("Processing freelists data"),
        QStringLiteral("Checking integrity of data"),
        QStringLiteral("Updating item Position Matrix"),
        QStringLiteral("Processing item frequences"),
        QStringLiteral("Processing respondent frequences"),
        QStringLiteral("Creating reports"),
    };
    EXPECT_EQ(LogSince(mark), expectedLog);
    // The status text carries a leading space, and every comparison in this file includes it.
    EXPECT_EQ(m_main->StatusText(), QStringLiteral(" Done."));
    // The caption is the full path of the study followed by the program's title.
    EXPECT_EQ(m_main->windowTitle(), study + QStringLiteral(" - Visual Korvanta 1.0 - Freelists"));
    // Dialogs keep their own captions: the program's title is never the toolkit's display name, which the
    // desktop would append to every dialog's caption ("Groups — Visual Korvanta ...").
    EXPECT_EQ(TDialogs::CaptionOf(TMsgDlgType::Plain), QStringLiteral("Visual Korvanta 1.0 - Freelists"));
    EXPECT_EQ(QGuiApplication::applicationDisplayName(), QCoreApplication::applicationName());
    // SourceTitle is the study's own title line, not its file name.
    EXPECT_EQ(Display().SourceTitle(), QStringLiteral("Fruits: free lists from a market survey"));
    EXPECT_FALSE(m_main->Log()->isVisible()) << "the log closes after a successful load";
    EXPECT_FALSE(TMain_FTestAccess::Gauge(*m_main)->isVisible());
    // An open that loads and computes leaves the data processed and no edit pending.
    EXPECT_TRUE(Globals().DataProcessed());
    EXPECT_FALSE(Globals().DataChanged());
    EXPECT_EQ(Display().VisibleTabCaptions(), (QStringList{"Text Data", "I - Attr.Matrix", "R - Attr.Matrix",
                                                           "I - Frequencies", "R - Frequencies"}));
    // The display's own tab kind and the tab widget's index are checked apart, since they can
    // differ while a Text Data edit is pending.
    EXPECT_EQ(Display().CurrentTabKind(), TTabKind::ItemFreq);
    EXPECT_EQ(TDisplayWinBaseTestAccess::Tabs(Display())->currentIndex(),
              Display().TabIndex(TTabKind::ItemFreq));
    // Freshly computed reports carry no out-of-date signal.
    EXPECT_FALSE(Display().NeedUpdateBlinking());

    // Values worked out by tests/reference/fruits_report_values.py, highest frequency first.
    TStringAlignGrid* items = TDisplayWinBaseTestAccess::Grid(Display(), TTabKind::ItemFreq);
    // Rows(grid, first, count) reads count rows starting at row first; row 0 is the header.
    EXPECT_EQ(Rows(items, 0, 1).front(), ItemHeader);
    // Frequency is 100 M / N: banana, named by 16 of the 30 respondents, gives 53.3.
    EXPECT_EQ(Rows(items, 1, 1).front(), (QStringList{"banana", " 53.3", " 5.44", " 0.266"}));
    // apple and orange tie at 14 of 30 (46.7); the expected order keeps apple before orange.
    const std::vector<QStringList> tied = Rows(items, 2, 2);
    EXPECT_EQ(tied, (std::vector<QStringList>{{"apple", " 46.7", " 3.93", " 0.306"},
                                              {"orange", " 46.7", " 4.86", " 0.239"}}));
    TStringAlignGrid* respondents = TDisplayWinBaseTestAccess::Grid(Display(), TTabKind::RespFreq);
    EXPECT_EQ(Rows(respondents, 0, 1).front(), RespondentHeader);
    // Rows(grid) with no range returns the data rows only, without the header.
    const std::vector<QStringList> all = Rows(respondents);
    // One row per respondent of the study, as the R - Attr.Matrix count below confirms.
    ASSERT_EQ(all.size(), 30u);
    // Looks a respondent up by ID so the checks do not depend on the report's sort order; an
    // absent ID yields an empty list, which fails the comparison instead of crashing.
    const auto row = [&all](const QString& id) {
        for (const QStringList& cells : all) {
            if (cells.first() == id) {
                return cells;
            }
        }
        return QStringList();
    };
    // 270.0 / 8 = 33.75 for R01, the average over its eight listed items.
    EXPECT_EQ(row("R01"), (QStringList{"R01", " 8.0", "270.0", "33.75"}));
    EXPECT_EQ(row("R02"), (QStringList{"R02", " 5.0", "163.3", "32.67"}));
    // Numbers are padded to a fixed width, " 8.0" beside "11.0"; 360.0 / 11 = 32.727 shows as
    // 32.73.
    EXPECT_EQ(row("R03"), (QStringList{"R03", "11.0", "360.0", "32.73"}));

    // The attribute tables and their counts.
    EXPECT_EQ(Display().TabInfo(TTabKind::RespAttr),
              QStringLiteral("Respondents:  30     Respondents enabled:  30"));
    TStringAlignGrid* respondentAttributes = TDisplayWinBaseTestAccess::Grid(Display(), TTabKind::RespAttr);
    // The respondent table ends in an "enabled" column holding yes or no for each row.
    EXPECT_EQ(Rows(respondentAttributes, 0, 2),
              (std::vector<QStringList>{{"ID", "Sex", "Region", "enabled"}, {"R01", "M", "north", "yes"}}));
    // The trees list the attributes with their values, every node ticked.
    TfrmToolsTree* tree = TDisplayWin_FTestAccess::Tools(Display())->RespondentsTree();
    EXPECT_EQ(tree->Caption(), QStringLiteral("Respondents - Filtering"));
    // Asserted first because the next line dereferences the node.
    ASSERT_NE(Node(tree, "Sex", "F"), nullptr);
    EXPECT_EQ(Node(tree, "Sex", "F")->data(0, Qt::CheckStateRole).toInt(), int(Qt::Checked));
    // isVisibleTo(tree) tells whether the button would show inside the tree whether or not the
    // window itself is on screen.
    EXPECT_TRUE(TToolsTreeTestAccess::OrButton(*tree)->isVisibleTo(tree)) << "three variables: OR is offered";
}

/// The label line of the free lists is part of the study: the Text Data shows it, Save As writes it, and the
/// saved study opens with the same label.
TEST_F(TFreelistsWorkbenchTest, TheLabelLineIsShownInTheTextDataAndSavedSoThatItReadsBack)
{
    // The label line as it stands in the fixture, keyword included.
    const QString label = QStringLiteral("label Name all the fruits you can think of");
    QTemporaryDir folder;
    const QString saved = folder.filePath(QStringLiteral("saved.txt"));
    TDialogScript script;
    Open(script, ExampleDataPath(QStringLiteral("fruits_freelists.txt")));
    // The label is held in the study's free-list data, not only in the shown text.
    ASSERT_EQ(Manager().Data().Freelists.Label, label);
    ClickTab(QStringLiteral("Text Data"));
    EXPECT_TRUE(Display().SourceLines().contains(label));
    // The queued name answers the Save As dialog that the next trigger raises.
    script.SaveFile(saved);
    Trigger(TCommand::FileSaveAs1);
    EXPECT_EQ(m_main->StatusText(), QStringLiteral(" Saved."));
    // Saves write CRLF line ends, and the label line follows the section header directly, before
    // the first respondent's list.
    EXPECT_TRUE(ReadFileBytes(saved).contains("*freelists\r\n" + label.toUtf8() + "\r\nrespondent R01\r\n"));

    // Reopening the saved copy in the same script shows the written file reads back.
    Open(script, saved);
    EXPECT_EQ(m_main->StatusText(), QStringLiteral(" Done."));
    EXPECT_EQ(Manager().Data().Freelists.Label, label);
    ClickTab(QStringLiteral("Text Data"));
    EXPECT_TRUE(Display().SourceLines().contains(label));
    // The queued save answer and both opens were consumed as scripted.
    EXPECT_TRUE(script.Done());
}

// exampleA holds five respondents, R1 to R5, and five items; both reports are checked whole in
// their default order, highest first.
TEST_F(TFreelistsWorkbenchTest, ReportsOfTheWorkedExampleAndTheirDefaultOrder)
{
    TDialogScript script;
    // For apple: named by 4 of 5 gives 100 * 4 / 5 = 80.0; ranks summing to 7 give 7 / 4 = 1.75;
    // salience terms summing to 3.0 give 3.0 / 5 = 0.600.
    Open(script, Fixture("exampleA.txt"));
    // Hand-worked: frequency 100 M / N, average rank D / M, salience sum (L - d + 1) / L over N = 5.
    EXPECT_EQ(Rows(TDisplayWinBaseTestAccess::Grid(Display(), TTabKind::ItemFreq)),
              (std::vector<QStringList>{
                  {"apple", " 80.0", " 1.75", " 0.600"},
                  {"banana", " 80.0", " 2.00", " 0.570"},
                  {"cherry", " 60.0", " 2.00", " 0.460"},
                  {"grape", " 60.0", " 2.67", " 0.347"},
                  {"kiwi", " 40.0", " 4.50", " 0.090"},
              }));
    // Sorted by Avg. Frequency, highest first; each average is the sum over the length: R2 220.0 /
    // 3 = 73.33, R4 140.0 / 2 = 70.00, R5 140.0 / 3 = 46.67.
    EXPECT_EQ(Rows(TDisplayWinBaseTestAccess::Grid(Display(), TTabKind::RespFreq)),
              (std::vector<QStringList>{
                  {"R2", " 3.0", "220.0", "73.33"},
                  {"R4", " 2.0", "140.0", "70.00"},
                  {"R1", " 4.0", "260.0", "65.00"},
                  {"R3", " 5.0", "320.0", "64.00"},
                  {"R5", " 3.0", "140.0", "46.67"},
              }));
    // Columns: widest text + 15 pixels, at most 200; numbers right, names left.
    TStringAlignGrid* grid = TDisplayWinBaseTestAccess::Grid(Display(), TTabKind::ItemFreq);
    // FontOfCell(1, 0) is the font of the header cell of column 1, whose text is the widest in
    // that column.
    const QFontMetrics metrics(grid->FontOfCell(1, 0));
    // Width rule: the text's advance plus 15 pixels, capped at 200; a header advancing 90 pixels
    // gives a column 105 wide, one advancing 190 gives 200.
    EXPECT_EQ(grid->ColWidth(1),
              std::min(200, metrics.horizontalAdvance(QStringLiteral("Frequency (%)")) + 15));
    // Cell arguments are (column, row): (1, 1) is apple's frequency, right-aligned, and (0, 1) its
    // name, left-aligned.
    EXPECT_TRUE(grid->CellAlignment(1, 1) & Qt::AlignRight);
    EXPECT_TRUE(grid->CellAlignment(0, 1) & Qt::AlignLeft);
}

// Each block has its own script and log mark, so a box queued for one failure cannot be used up by
// another.
TEST_F(TFreelistsWorkbenchTest, FailuresOfTheLoadRoadSayWhatWentWrong)
{
    {
        SCOPED_TRACE("missing file");
        TDialogScript script;
        const QString missing = Fixture("no_such_file.txt");
        // A missing file raises an information box that names the full path.
        script.Message(QStringLiteral("File not found:  ") + missing, TMsgDlgType::Information);
        m_main->OpenSource(missing);
    }
    {
        SCOPED_TRACE("no free-list section: the rules, the text shown as a pending edit");
        TDialogScript script;
        const int mark = LogMark();
        // A file holding only pile-sort sections is read but has no free lists.
        m_main->OpenSource(Fixture("pilesorts_only.txt"));
        // The format rules are the last line logged, and the text still lands in the Text Data as
        // an edit waiting to be read.
        EXPECT_EQ(LogSince(mark).last(), TOLMManager::RulesMessage());
        EXPECT_TRUE(LogSince(mark).last().startsWith(QStringLiteral(
            "Freelists Data Language format not recognized. Please check the following rules:\r\n")));
        EXPECT_TRUE(TDisplayWinBaseTestAccess::Source(Display())->toPlainText().contains(
            QStringLiteral("pile apple pear")));
        // DataChanged marks that text as pending, so the next command that needs the data reads it
        // again.
        EXPECT_TRUE(Globals().DataChanged());
        // Only the Text Data tab shows for such a text.
        EXPECT_EQ(Display().VisibleTabCaptions(), QStringList{"Text Data"});
    }
    {
        SCOPED_TRACE("a read error");
        TDialogScript script;
        const QString file = Fixture("bad_header.txt");
        // A read error raises a warning box; the log then adds the reader's own reason on the next
        // line.
        script.Message(QStringLiteral("File read error:  ") + file, TMsgDlgType::Warning);
        const int mark = LogMark();
        m_main->OpenSource(file);
        const QStringList log = LogSince(mark);
        // indexOf returns -1 when the line is absent; the two asserts guard the at + 1 access
        // below.
        const auto at = log.indexOf(QStringLiteral("Error:  File read error:  ") + file);
        ASSERT_GE(at, 0);
        ASSERT_LT(at + 1, log.size());
        EXPECT_EQ(log.at(at + 1),
                  QStringLiteral("Error:  Respondents data section - Incompatible data format "
                                 "(number of columns)"))
            << "the reader's own reason follows";
    }
    {
        SCOPED_TRACE("an older file that cannot be read: its reason in the log, no box");
        QTemporaryDir folder;
        const QString file = folder.filePath(QStringLiteral("no_respondent.fl"));
        // Two bare item lines with no respondent line, which the older-format importer cannot
        // read.
        WriteFileBytes(file, "apple\r\nbanana\r\n");
        TDialogScript script;
        // The name answers the Import dialog; no box is queued, since this failure is reported in
        // the log only.
        script.OpenFile(file);
        const int mark = LogMark();
        m_main->Action(TCommand::FileImport1)->trigger();
        // mid(size - 2) takes the last two log lines: the read error, then the importer's reason.
        EXPECT_EQ(LogSince(mark).mid(LogSince(mark).size() - 2),
                  (QStringList{QStringLiteral("Error:  File read error:  ") + file,
                               QStringLiteral("Error:  Invalid data language (DL) format")}));
    }
    {
        SCOPED_TRACE("a list of an unknown respondent: the hint, no reports");
        TDialogScript script;
        const int mark = LogMark();
        // The lists of this file name R9, who is missing from its respondent section.
        m_main->OpenSource(Fixture("missing_respondent.txt"));
        // The error names the missing ID and gives a line to add, with NA in place of each
        // attribute value.
        EXPECT_TRUE(
            LogSince(mark).contains(QStringLiteral("Error:  Respondent ID not found in respondents list: "
                                                   "\"R9\"\r\nPlease add to the line:\r\nR9 NA NA")));
        // After a failed check the log stays open, unlike after a successful load.
        EXPECT_TRUE(m_main->Log()->isVisible());
        EXPECT_FALSE(Globals().DataProcessed());
        // The attribute tabs show, so the data can be mended; the report tabs do not.
        EXPECT_EQ(Display().VisibleTabCaptions(),
                  (QStringList{"Text Data", "I - Attr.Matrix", "R - Attr.Matrix"}));
        // F9 after a failed check computes nothing: the check runs again and stops it. The run ends as
        // every run does, on its report tabs, which hold no report.
        script.Message(QStringLiteral("Respondent ID not found in respondents list: \"R9\""),
                       TMsgDlgType::Information);
        m_main->Action(TCommand::ItemsFrequency1)->trigger();
        EXPECT_FALSE(Globals().DataProcessed());
        EXPECT_EQ(Display().VisibleTabCaptions(),
                  (QStringList{"Text Data", "I - Attr.Matrix", "R - Attr.Matrix", "I - Frequencies",
                               "R - Frequencies"}));
        EXPECT_EQ(Display().CurrentTabKind(), TTabKind::ItemFreq);
        // Each report grid holds only its header row, since no report was computed.
        EXPECT_EQ(TDisplayWinBaseTestAccess::Grid(Display(), TTabKind::ItemFreq)->RowCount(), 1);
        EXPECT_EQ(TDisplayWinBaseTestAccess::Grid(Display(), TTabKind::RespFreq)->RowCount(), 1);
    }
}

// A file that is read but holds no free-list study (a letter opened by mistake, a megabyte line) replaces the
// study shown: its text alone, under its own name everywhere, with the rules in the open log and no box. F9
// then names the rules again; it never reports a read error of a file that was read.
TEST_F(TFreelistsWorkbenchTest, ATextThatIsNoFreelistStudyIsShownUnderItsOwnNameAndF9SaysWhy)
{
    // One unreadable text per case: a two-line letter, and a single line of two megabytes with no
    // line break.
    struct TCase
    {
        const char* Name;
        QByteArray Bytes;
    };
    const TCase cases[] = {
        {"a two-line letter", "Dear Ann,\r\nthe fruit lists follow next week.\r\n"},
        {"a single line of two megabytes", QByteArray(2 * 1024 * 1024, 'x')},
    };
    // Each case starts from a freshly opened and processed exampleA, so the letter replaces a
    // study that was shown.
    for (const TCase& test : cases) {
        SCOPED_TRACE(test.Name);
        TDialogScript script;
        Open(script, Fixture("exampleA.txt"));
        ASSERT_TRUE(Globals().DataProcessed());
        // The letter is written into the fixture's settings folder, which outlives no test.
        const QString letter = QDir(m_settings.path()).filePath(QStringLiteral("letter.txt"));
        ASSERT_TRUE(WriteFileBytes(letter, test.Bytes));

        const int mark = LogMark();
        ASSERT_EQ(m_main->StatusText(), QStringLiteral(" Done."));
        // No box is queued, so none may come while this text is opened.
        Open(script, letter); // no box is scripted: none may come
        // No status at all: nothing was done with the text.
        EXPECT_EQ(m_main->StatusText(), QString()) << "the text is no study: nothing was done with it";
        EXPECT_EQ(LogSince(mark).last(), TOLMManager::RulesMessage());
        EXPECT_TRUE(m_main->Log()->isVisible()) << "the rules stand in the open log";
        EXPECT_EQ(Display().VisibleTabCaptions(), QStringList{"Text Data"});
        EXPECT_EQ(m_main->windowTitle(), letter + QStringLiteral(" - Visual Korvanta 1.0 - Freelists"));
        // A text with no title line gets "No title".
        EXPECT_EQ(Display().SourceTitle(), QStringLiteral("No title"));
        // The study takes the letter's path though nothing was read from it.
        EXPECT_EQ(Manager().SourceFile(), letter);
        const QString shownText = TDisplayWinBaseTestAccess::Source(Display())->toPlainText();
        // Only the first 9 characters are compared, which holds for both the letter and the long
        // line.
        EXPECT_TRUE(shownText.startsWith(QString::fromLatin1(test.Bytes.left(9))));
        // The size allows 4 characters fewer than the bytes, room for the letter's two CRLF pairs
        // shown as single line breaks.
        EXPECT_GE(shownText.size(), test.Bytes.size() - 4) << "the whole text";
        EXPECT_TRUE(Globals().DataChanged()) << "the text is read when a command needs the data";
        EXPECT_FALSE(Globals().DataProcessed());
        // The filter trees are emptied together with the study they listed.
        EXPECT_EQ(TToolsTreeTestAccess::Tree(*TDisplayWin_FTestAccess::Tools(Display())->ItemsTree())
                      ->topLevelItemCount(),
                  0)
            << "no filter tree lists the study before";

        // F9: the rules again, no read error, nothing computed.
        const int beforeF9 = LogMark();
        Trigger(TCommand::ItemsFrequency1);
        const QStringList log = LogSince(beforeF9);
        // F9 reads the pending text again and logs the rules once more.
        EXPECT_TRUE(log.contains(TOLMManager::RulesMessage()));
        // Every line logged since F9 is checked, so a read error anywhere after the rules still
        // fails the test.
        for (const QString& line : log) {
            EXPECT_FALSE(line.contains(QStringLiteral("File read error"))) << line.toStdString();
        }
        EXPECT_FALSE(Globals().DataProcessed());
        EXPECT_EQ(Display().VisibleTabCaptions(), QStringList{"Text Data"});
        EXPECT_EQ(m_main->windowTitle(), letter + QStringLiteral(" - Visual Korvanta 1.0 - Freelists"));

        // Mended into a study, the text is read under the file's name.
        TDisplayWinBaseTestAccess::Source(Display())->setPlainText(
            QString::fromUtf8(ReadFileBytes(Fixture("exampleA.txt"))));
        // Flags the new text as a pending edit, so the next F9 reads it.
        Display().SetDataChanged(true);
        Trigger(TCommand::ItemsFrequency1);
        EXPECT_TRUE(Globals().DataProcessed());
        // The mended study keeps the letter's path as its source file.
        EXPECT_EQ(Manager().SourceFile(), letter);
        EXPECT_EQ(m_main->windowTitle(), letter + QStringLiteral(" - Visual Korvanta 1.0 - Freelists"));
    }
}

TEST_F(TFreelistsWorkbenchTest, AFailedOpenOrImportLeavesTheWindowAsItWas)
{
    // What the user sees of the study shown: its tabs, caption, title, text, reports and source name.
    struct TShown
    {
        QStringList Tabs;
        QString Caption;
        QString Title;
        QString SourceFile;
        QString Text;
        // The item report flattened into one string, so a change in any of its cells shows in the
        // comparison.
        QString Report;
        bool Processed = false;
        // Defaulted equality compares every field; check() below compares field by field instead,
        // so a failure names the field that changed.
        bool operator==(const TShown&) const = default;
    };
    // Captures the state at the time of the call: once before the failed opens and once after each
    // of them.
    const auto shown = [this] {
        return TShown{
            Display().VisibleTabCaptions(),
            m_main->windowTitle(),
            Display().SourceTitle(),
            Manager().SourceFile(),
            TDisplayWinBaseTestAccess::Source(Display())->toPlainText(),
            TDisplayWinBaseTestAccess::Grid(Display(), TTabKind::ItemFreq)->CopyText({-1, -1, -1, -1}, u'|'),
            Globals().DataProcessed()};
    };
    // Two empty files: a .txt for Open and a .fl for Import.
    const QString empty = QDir(m_settings.path()).filePath(QStringLiteral("empty.txt"));
    const QString emptyFl = QDir(m_settings.path()).filePath(QStringLiteral("empty.fl"));
    ASSERT_TRUE(WriteFileBytes(empty, QByteArray()));
    ASSERT_TRUE(WriteFileBytes(emptyFl, QByteArray()));
    const QString missing = Fixture("no_such_file.txt");
    const QString badHeader = Fixture("bad_header.txt");
    TDialogScript script;
    Open(script, Fixture("exampleA.txt"));
    ASSERT_TRUE(Globals().DataProcessed());
    // Puts a report tab in front before the state is captured.
    ClickTab(QStringLiteral("I - Frequencies"));
    const TShown before = shown();
    // Runs after every failed open: the processed study, its name, text and reports must be
    // exactly as captured.
    const auto check = [&] {
        const TShown after = shown();
        EXPECT_EQ(after.Tabs, before.Tabs) << "no result tab is hidden";
        EXPECT_EQ(after.Caption, before.Caption);
        EXPECT_EQ(after.Title, before.Title);
        EXPECT_EQ(after.SourceFile, before.SourceFile) << "the study keeps its own name";
        EXPECT_EQ(after.Text, before.Text);
        EXPECT_EQ(after.Report, before.Report);
        EXPECT_TRUE(after.Processed);
        EXPECT_FALSE(Globals().DataChanged()) << "no pending edit was made of the file";
    };
    // Each entry gives a name, the command, the file answering its dialog, the expected box text
    // and type, and where given a log line; the empty older file expects no box text, only its log
    // line.
    RunFailedOpens(
        script, *m_main,
        {
            {"an empty file", TCommand::FileOpen1, empty, QStringLiteral("File read error:  ") + empty,
             TMsgDlgType::Warning, QStringLiteral("Error:  Empy file")},
            {"a read error", TCommand::FileOpen1, badHeader, QStringLiteral("File read error:  ") + badHeader,
             TMsgDlgType::Warning},
            {"a missing file", TCommand::FileOpen1, missing, QStringLiteral("File not found:  ") + missing,
             TMsgDlgType::Information},
            {"an empty older file", TCommand::FileImport1, emptyFl, QString(), TMsgDlgType::Warning,
             QStringLiteral("Error:  File read error:  ") + emptyFl},
        },
        check);
}

TEST_F(TFreelistsWorkbenchTest, ChangeOfTabChecksBlanksAppliesEditsAndBlinksWhenStale)
{
    TDialogScript script;
    Open(script, Fixture("exampleA.txt"));
    ASSERT_TRUE(Globals().DataProcessed());

    // An emptied attribute cell keeps the user on the tab with the blank-cell message.
    ClickTab(QStringLiteral("R - Attr.Matrix"));
    // The attribute tab is current before the blank is made.
    ASSERT_EQ(Display().CurrentTabKind(), TTabKind::RespAttr);
    TStringAlignGrid* grid = TDisplayWinBaseTestAccess::Grid(Display(), TTabKind::RespAttr);
    // Empties R2's Sex cell: column 1, row 2.
    grid->SetCell(1, 2, QString());
    // SetCell does not go through the cell editor, so the edit is flagged by hand.
    Display().SetDataChanged(true);
    script.Message(
        QStringLiteral("Respondent attribute tab contains empty value(s). Check attribute \"Sex\"."),
        TMsgDlgType::Information);
    // The change of tab is refused: the message names the first attribute with a blank, and the
    // tab stays current.
    ClickTab(QStringLiteral("Text Data"));
    EXPECT_EQ(Display().CurrentTabKind(), TTabKind::RespAttr);

    // A filled cell is taken over on leaving: the Text Data shows it, the results are stale.
    grid->SetCell(1, 2, QStringLiteral("F"));
    // Leaving the tab applies the grid to the study: R2's line in the text now reads F, the
    // pending flag clears and the reports turn stale.
    ClickTab(QStringLiteral("I - Frequencies"));
    EXPECT_EQ(Display().CurrentTabKind(), TTabKind::ItemFreq);
    EXPECT_FALSE(Globals().DataChanged());
    EXPECT_FALSE(Globals().DataProcessed());
    EXPECT_TRUE(
        TDisplayWinBaseTestAccess::Source(Display())->toPlainText().contains(QStringLiteral("R2\tF\t51")));
    // Stale reports start the blinking out-of-date signal, its panel shown at first.
    EXPECT_TRUE(Display().NeedUpdateBlinking());
    EXPECT_TRUE(TDisplayWin_FTestAccess::NeedUpdatePanel(Display())->isVisible());
    // Each call stands for one timer tick, hiding the panel; a second tick shows it again.
    Display().TimerNeedUpdateTimer();
    EXPECT_FALSE(TDisplayWin_FTestAccess::NeedUpdatePanel(Display())->isVisible())
        << "each tick toggles the signal";
    Display().TimerNeedUpdateTimer();
    EXPECT_TRUE(TDisplayWin_FTestAccess::NeedUpdatePanel(Display())->isVisible());

    // A frequency run stops the blinking; an attribute tab never blinks.
    m_main->Action(TCommand::ItemsFrequency1)->trigger();
    // The run computes the edited study and ends the blinking.
    EXPECT_TRUE(Globals().DataProcessed());
    EXPECT_FALSE(Display().NeedUpdateBlinking());
    EXPECT_FALSE(TDisplayWin_FTestAccess::NeedUpdatePanel(Display())->isVisible());

    // A Text Data edit that does not check stays pending: the new tab shows, the edit's kind stays.
    ClickTab(QStringLiteral("Text Data"));
    {
        QPlainTextEdit* editor = TDisplayWinBaseTestAccess::Source(Display());
        QString text = editor->toPlainText();
        // Renames the last list's respondent to one the study lacks, so the text fails its check
        // when read.
        text.replace(QStringLiteral("respondent R5"), QStringLiteral("respondent R9"));
        editor->setPlainText(text);
    }
    // setPlainText alone marks the Text Data edit as pending.
    ASSERT_TRUE(Globals().DataChanged());
    // The edit is read on this change of tab, fails its check, and stays pending.
    ClickTab(QStringLiteral("R - Frequencies"));
    EXPECT_EQ(TDisplayWinBaseTestAccess::Tabs(Display())->currentIndex(),
              Display().TabIndex(TTabKind::RespFreq));
    // The widget shows R - Frequencies while the display still counts the Text Data as current, so
    // the failing edit is kept.
    EXPECT_EQ(Display().CurrentTabKind(), TTabKind::Source);
    EXPECT_TRUE(Globals().DataChanged());
    // The study still ends with R5's list: nothing of the failing text was taken over.
    EXPECT_EQ(Manager().Data().Freelists.Lists.back().ID, QStringLiteral("R5")) << "the study stays whole";
    // Corrected, it is applied at the next change of tab.
    ClickTab(QStringLiteral("Text Data"));
    {
        QPlainTextEdit* editor = TDisplayWinBaseTestAccess::Source(Display());
        QString text = editor->toPlainText();
        // Puts R5 back, so the text checks again.
        text.replace(QStringLiteral("respondent R9"), QStringLiteral("respondent R5"));
        editor->setPlainText(text);
    }
    ClickTab(QStringLiteral("R - Frequencies"));
    EXPECT_EQ(Display().CurrentTabKind(), TTabKind::RespFreq);
    // Applied on this change of tab, the edit is no longer pending.
    EXPECT_FALSE(Globals().DataChanged());
}

TEST_F(TFreelistsWorkbenchTest, CategoryReportSortsWithinFoldersAndNeverLocksTheTab)
{
    TDialogScript script;
    Open(script, Fixture("exampleA.txt"));
    // Two folders: Other holds apple, cherry and kiwi; Sweet holds banana and grape.
    Manager().SetCategories({{"Other", {"apple", "cherry", "kiwi"}}, {"Sweet", {"banana", "grape"}}});
    // The run builds the category report, whose first column is Category.
    m_main->Action(TCommand::ItemsFrequency1)->trigger();
    TStringAlignGrid* grid = TDisplayWinBaseTestAccess::Grid(Display(), TTabKind::ItemFreq);
    ASSERT_EQ(grid->Cell(0, 0), QStringLiteral("Category"));
    // Sort the salience column ascending within each folder: the folder rows stay on top.
    grid->SetSelection({4, 1, 4, 1});
    Display().SortCurrentGrid(true);
    QStringList order;
    for (int row = 1; row < grid->RowCount(); ++row) {
        order << grid->Cell(1, row);
    }
    // Each folder opens with an empty separator row and its name in capitals; ascending saliences
    // give kiwi 0.090, cherry 0.460, apple 0.600 in Other and grape 0.347, banana 0.570 in Sweet.
    EXPECT_EQ(order, (QStringList{"", "OTHER", "kiwi", "cherry", "apple", "", "SWEET", "grape", "banana"}));
    // The empty separator rows never keep the user on a report tab.
    ClickTab(QStringLiteral("Text Data"));
    // The empty separator cells are not taken as blank values on leaving the tab.
    EXPECT_EQ(Display().CurrentTabKind(), TTabKind::Source);
}

TEST_F(TFreelistsWorkbenchTest, PopupSortsCompareNumbersByValue)
{
    TDialogScript script;
    Open(script, Fixture("exampleA.txt"));
    ClickTab(QStringLiteral("R - Frequencies"));
    TStringAlignGrid* grid = TDisplayWinBaseTestAccess::Grid(Display(), TTabKind::RespFreq);
    // One cell of the Frequency Sum column is selected; true asks for an ascending sort of that
    // column.
    grid->SetSelection({2, 1, 2, 1});
    Display().SortCurrentGrid(true);
    QStringList sums;
    for (int row = 1; row < grid->RowCount(); ++row) {
        sums << grid->Cell(2, row);
    }
    // The two 140.0 sums come first, then 220.0, 260.0 and 320.0 in numeric order.
    EXPECT_EQ(sums, (QStringList{"140.0", "140.0", "220.0", "260.0", "320.0"}));
    EXPECT_EQ(grid->Selection(), (TGridRect{2, 1, 2, 1}))
        << "the first cell of the sorted column is selected";

    script.Message(QStringLiteral("Please select single column to sort."), TMsgDlgType::Information);
    // A selection spanning columns 1 and 2 is refused with the queued message.
    grid->SetSelection({1, 1, 2, 3});
    Display().SortCurrentGrid(false);
    // The refused sort leaves the ascending order of the first sort in place.
    EXPECT_EQ(grid->Cell(2, 1), QStringLiteral("140.0"));
}

TEST_F(TFreelistsWorkbenchTest, FilterTicksEnableRowsMarkReportsStaleAndRefreshTheEnabledColumn)
{
    TDialogScript script;
    Open(script, Fixture("exampleA.txt"));
    TfrmToolsTree* tree = TDisplayWin_FTestAccess::Tools(Display())->RespondentsTree();
    // REPLACE is the mode ticked when the study opens.
    ASSERT_TRUE(TToolsTreeTestAccess::ReplaceButton(*tree)->isChecked());
    // REPLACE on the value F: the women's group alone; its overall values are the F group's.
    tree->ClickNode(Node(tree, "Sex", "F"));
    // R1, R3 and R5 are the respondents with Sex F in exampleA.
    EXPECT_EQ(Manager().Data().Respondents.GetEnabledIDs(), (QStringList{"R1", "R3", "R5"}));
    EXPECT_TRUE(Globals().DataChanged());
    EXPECT_FALSE(Globals().DataProcessed());
    EXPECT_TRUE(Display().NeedUpdateBlinking());
    TStringAlignGrid* attributes = TDisplayWinBaseTestAccess::Grid(Display(), TTabKind::RespAttr);
    // Cell(3, 2) is the enabled column of R2's row.
    EXPECT_EQ(attributes->Cell(3, 2), QStringLiteral("no")) << "R2's enabled cell follows the filter";
    EXPECT_EQ(Display().TabInfo(TTabKind::RespAttr),
              QStringLiteral("Respondents:  5     Respondents enabled:  3"));

    // Recomputed over the three enabled respondents: apple, named by all three, gives 100.0, and
    // its ranks summing to 5 give 5 / 3 = 1.67.
    m_main->Action(TCommand::ItemsFrequency1)->trigger();
    EXPECT_EQ(Rows(TDisplayWinBaseTestAccess::Grid(Display(), TTabKind::ItemFreq), 1, 2),
              (std::vector<QStringList>{
                  {"apple", "100.0", " 1.67", " 0.778"},
                  {"cherry", "100.0", " 2.00", " 0.767"},
              }));
    // Disabled respondents stay listed with a frequency sum of 0.
    const std::vector<QStringList> respondents =
        Rows(TDisplayWinBaseTestAccess::Grid(Display(), TTabKind::RespFreq));
    // A disabled respondent keeps its list length, while its sum and average are 0.
    EXPECT_NE(std::find(respondents.begin(), respondents.end(), QStringList{"R2", " 3.0", " 0.0", " 0.00"}),
              respondents.end());

    // Uncheck All disables everything; Check All enables everything again.
    tree->UncheckAll();
    // No respondent stays enabled after Uncheck All.
    EXPECT_EQ(Manager().Data().Respondents.EnabledCount(), 0);
    // All five respondents are enabled again.
    tree->CheckAll();
    EXPECT_EQ(Manager().Data().Respondents.EnabledCount(), 5);

    // The item tree: REPLACE on one item leaves it the only enabled item.
    TfrmToolsTree* items = TDisplayWin_FTestAccess::Tools(Display())->ItemsTree();
    // The item tree has only the ID variable, so no OR choice is offered.
    EXPECT_FALSE(TToolsTreeTestAccess::OrButton(*items)->isVisibleTo(items))
        << "one variable: expanded, no OR";
    // REPLACE on kiwi leaves it the only enabled item.
    items->ClickNode(Node(items, "ID", "kiwi"));
    EXPECT_EQ(Manager().Data().Items.GetEnabledIDs(), QStringList{"kiwi"});
    m_main->Action(TCommand::ItemsFrequency1)->trigger();
    const std::vector<QStringList> report =
        Rows(TDisplayWinBaseTestAccess::Grid(Display(), TTabKind::ItemFreq));
    // With every respondent enabled, kiwi keeps the values of the unfiltered run: 40.0, 4.50 and
    // 0.090.
    EXPECT_EQ(report.front(), (QStringList{"kiwi", " 40.0", " 4.50", " 0.090"}));
    // Disabled items stay listed with zeros after the enabled ones; grape ends the report.
    EXPECT_EQ(report.back(), (QStringList{"grape", "  0.0", " 0.00", " 0.000"}));
    // Arguments are (column, row): the name in row 5, grape's, is drawn grey.
    EXPECT_EQ(TDisplayWinBaseTestAccess::Grid(Display(), TTabKind::ItemFreq)->CellFontColor(0, 5),
              QColor(0x8C, 0x8C, 0x8C));
}

TEST_F(TFreelistsWorkbenchTest, TextDataAlwaysShowsTheTextLastSetWhateverChangedTheEditorMeanwhile)
{
    TDialogScript script;
    Open(script, Fixture("exampleA.txt"));
    // The text of the opened study, used as the reference below.
    const QString study = TDisplayWinBaseTestAccess::Source(Display())->toPlainText();
    ASSERT_TRUE(study.contains(QStringLiteral("*freelists")));
    // A filter tick and a run leave the text as it was.
    TfrmToolsTree* tree = TDisplayWin_FTestAccess::Tools(Display())->RespondentsTree();
    tree->ClickNode(Node(tree, "Sex", "F"));
    m_main->Action(TCommand::ItemsFrequency1)->trigger();
    // Neither the filter tick nor the run writes into the Text Data.
    EXPECT_EQ(TDisplayWinBaseTestAccess::Source(Display())->toPlainText(), study);

    // Whatever wrote into the editor since, setting the same text again shows it again.
    struct Case
    {
        const char* name;
        // Changes the editor's text behind the display's back in one of three ways.
        std::function<void(QPlainTextEdit*)> change;
    };
    const Case cases[] = {
        {"a quiet write",
         [](QPlainTextEdit* editor) {
             // QSignalBlocker suppresses the editor's change signals, so the display is not told
             // of this write.
             const QSignalBlocker quiet(editor);
             editor->setPlainText(QStringLiteral("other"));
         }},
        {"typing", [](QPlainTextEdit* editor) { QTest::keyClicks(editor, QStringLiteral("zz")); }},
        {"emptying", [](QPlainTextEdit* editor) { editor->clear(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Sets the study first, so each case starts from the same shown text.
        Display().SetSourceText(study);
        c.change(TDisplayWinBaseTestAccess::Source(Display()));
        // The change has to have taken effect for the case to mean anything.
        ASSERT_NE(TDisplayWinBaseTestAccess::Source(Display())->toPlainText(), study);
        // Setting the same text again must show it, even where the display might think nothing
        // changed.
        Display().SetSourceText(study);
        EXPECT_EQ(TDisplayWinBaseTestAccess::Source(Display())->toPlainText(), study);
        // Each time the text is set, the caret is placed at position 0.
        EXPECT_EQ(TDisplayWinBaseTestAccess::Source(Display())->textCursor().position(), 0)
            << "the caret is at the start";
    }
    // A text not yet taken in by the editor still counts for emptiness.
    Display().SetSourceText(QString());
    // IsSourceEmpty follows the text last set, even before the editor has taken it in.
    EXPECT_TRUE(Display().IsSourceEmpty());
    Display().SetSourceText(QStringLiteral("x"));
    EXPECT_FALSE(Display().IsSourceEmpty());
    // The text set last is the one the editor ends up with.
    EXPECT_EQ(TDisplayWinBaseTestAccess::Source(Display())->toPlainText(), QStringLiteral("x"));
}

TEST_F(TFreelistsWorkbenchTest, SaveAsAndSaveAllWriteTheTabsAsShown)
{
    TDialogScript script;
    Open(script, Fixture("exampleA.txt"));
    QTemporaryDir folder;
    const QString itemFile = folder.filePath(QStringLiteral("items.txt"));

    // A cancelled Save As writes nothing and says nothing.
    m_main->SetStatusText(QString());
    // An empty file name answers the dialog as a cancel.
    script.SaveFile(QString());
    m_main->Action(TCommand::FileSaveAs1)->trigger();
    EXPECT_EQ(m_main->StatusText(), QString());

    script.SaveFile(itemFile);
    m_main->Action(TCommand::FileSaveAs1)->trigger();
    EXPECT_EQ(m_main->StatusText(), QStringLiteral(" Saved."));
    // A report file: the study's title, the report name, a blank line, then the grid as
    // tab-separated rows with CRLF ends, the cells' padding kept.
    const QByteArray expectedItems = "Fruit free lists, pilot\r\nItem Frequency Statistics\r\n\r\n"
                                     "Item\tFrequency (%)\tAverage Rank\tSalience\r\n"
                                     "apple\t 80.0\t 1.75\t 0.600\r\n"
                                     "banana\t 80.0\t 2.00\t 0.570\r\n"
                                     "cherry\t 60.0\t 2.00\t 0.460\r\n"
                                     "grape\t 60.0\t 2.67\t 0.347\r\n"
                                     "kiwi\t 40.0\t 4.50\t 0.090\r\n";
    EXPECT_EQ(ReadFileBytes(itemFile), expectedItems);

    // The folder answers Save All's folder dialog.
    script.Folder(folder.path());
    m_main->Action(TCommand::FileSaveAll1)->trigger();
    EXPECT_EQ(m_main->StatusText(), QStringLiteral(" Done."));
    // Save All writes the item report under a fixed name, byte for byte as Save As wrote it.
    EXPECT_EQ(ReadFileBytes(folder.filePath(QStringLiteral("OLM_FLItemStat.txt"))), expectedItems);
    EXPECT_EQ(ReadFileBytes(folder.filePath(QStringLiteral("OLM_FLRespStat.txt"))),
              QByteArray("Fruit free lists, pilot\r\nRespondent Frequency Statistics\r\n\r\n"
                         "Respondent\tLength of List\tFrequency Sum\tAvg. Frequency (%)\r\n"
                         "R2\t 3.0\t220.0\t73.33\r\nR4\t 2.0\t140.0\t70.00\r\nR1\t 4.0\t260.0\t65.00\r\n"
                         "R3\t 5.0\t320.0\t64.00\r\nR5\t 3.0\t140.0\t46.67\r\n"));
    // The third file is the study's text, its title section first.
    const QByteArray source = ReadFileBytes(folder.filePath(QStringLiteral("OLM_FLSource.txt")));
    EXPECT_TRUE(source.startsWith("*title\r\nFruit free lists, pilot\r\n")) << source.left(60).toStdString();
    // R3's "Apple" is written as it stands in the study, capital included.
    EXPECT_TRUE(source.contains("respondent R3\r\nApple\r\ncherry\r\n"));
    // MatricesDir keeps the chosen folder with a trailing slash.
    EXPECT_EQ(Globals().MatricesDir, folder.path() + u'/');
}

TEST_F(TFreelistsWorkbenchTest, SaveAllIntoAFolderThatCannotBeWrittenNamesTheFirstFile)
{
    TDialogScript script;
    Open(script, Fixture("exampleA.txt"));
    // A folder that does not exist, given with a trailing slash.
    const QString folder = Fixture("no_such_folder") + u'/';
    // Two boxes in order: the first file that failed with the system's reason, then the folder.
    script
        .Message(QStringLiteral("File save error:  OLM_FLSource.txt\r\nNo such file or directory"),
                 TMsgDlgType::Warning)
        .Message(QStringLiteral("Matrices save error. Folder: ") + folder, TMsgDlgType::Warning);
    const int mark = LogMark();
    // SaveAllMatrices is called directly, with no folder dialog, and returns false on the failure.
    EXPECT_FALSE(Manager().SaveAllMatrices(folder));
    // The two-line box text becomes two log lines, each with the Error prefix; OLM_FLSource.txt is
    // the first file attempted.
    EXPECT_EQ(LogSince(mark),
              (QStringList{QStringLiteral("Error:  File save error:  OLM_FLSource.txt"),
                           QStringLiteral("Error:  No such file or directory"),
                           QStringLiteral("Error:  Matrices save error. Folder: ") + folder}));
}

/// File/Save All Matrices into a folder it cannot write: the boxes name the first file and the folder, and
/// the status bar says the run failed, never the "Done." of the processing before it.
TEST_F(TFreelistsWorkbenchTest, AFailedSaveAllSaysSoInTheStatusBar)
{
    QTemporaryDir scratch;
    const QString plainFile = scratch.filePath(QStringLiteral("plain.txt"));
    // A plain file standing where the folder should be gives "Not a directory".
    ASSERT_TRUE(WriteFileBytes(plainFile, "not a folder\r\n"));
    const QString readOnly = scratch.filePath(QStringLiteral("read-only"));
    ASSERT_TRUE(QDir(scratch.path()).mkdir(QStringLiteral("read-only")));
    // The owner may read and enter the folder but not write in it, so creating a file there fails
    // with "Permission denied".
    ASSERT_TRUE(QFile::setPermissions(readOnly, QFile::ReadOwner | QFile::ExeOwner));
    struct TCase
    {
        const char* Name;
        QString Folder;
        QString Reason;
    };
    std::vector<TCase> cases = {
        {"a missing folder", scratch.filePath(QStringLiteral("missing")), "No such file or directory"},
        {"a file in place of the folder", plainFile, "Not a directory"},
    };
    if (::geteuid() != 0) { // the superuser writes into a read-only folder
        cases.push_back({"a read-only folder", readOnly, "Permission denied"});
    }
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TDialogScript script;
        Open(script, Fixture("exampleA.txt"));
        ASSERT_EQ(m_main->StatusText(), QStringLiteral(" Done."));
        // The folder answers the dialog; the two boxes name the source file with the case's
        // reason, then the folder with a slash added.
        script.Folder(c.Folder)
            .Message(QStringLiteral("File save error:  OLM_FLSource.txt\r\n") + c.Reason,
                     TMsgDlgType::Warning)
            .Message(QStringLiteral("Matrices save error. Folder: ") + c.Folder + u'/', TMsgDlgType::Warning);
        m_main->Action(TCommand::FileSaveAll1)->trigger();
        EXPECT_TRUE(script.Done());
        // The status names the failure instead of keeping the " Done." of the open.
        EXPECT_EQ(m_main->StatusText(), QStringLiteral(" Matrices save error."));
    }
}

/// Every file and folder dialog starts in the folder of the study shown; with no study, in the user's home.
/// Never in the program's folder nor where the program was started from.
TEST_F(TFreelistsWorkbenchTest, EveryFileDialogStartsInTheFolderOfTheStudyShownElseInTheHomeFolder)
{
    QTabWidget* tabs = TDisplayWinBaseTestAccess::Tabs(Display());
    // With no study open, Open and Import start in the home folder.
    ExpectEveryDialogStartsIn(*m_main, tabs, QDir::homePath(),
                              {{"Open of an empty workbench", TCommand::FileOpen1, {}, TDialogKind::OpenFile},
                               {"Import", TCommand::FileImport1, {}, TDialogKind::OpenFile}});

    QTemporaryDir folder;
    const QString study = folder.filePath(QStringLiteral("exampleA.txt"));
    // A copy in a temporary folder gives the expected start folder a path of its own, apart from
    // the fixtures and the working folder.
    ASSERT_TRUE(QFile::copy(Fixture("exampleA.txt"), study));
    {
        // A script scoped to the open alone, so nothing queued for it is left over.
        TDialogScript script;
        m_main->OpenSource(study);
    }
    ASSERT_EQ(m_main->StatusText(), QStringLiteral(" Done."));
    // Every file command, and Save As on each kind of tab, starts in the study's folder.
    ExpectEveryDialogStartsIn(*m_main, tabs, folder.path(),
                              {{"Open", TCommand::FileOpen1, {}, TDialogKind::OpenFile},
                               {"Import", TCommand::FileImport1, {}, TDialogKind::OpenFile},
                               {"Add Freelists", TCommand::FileAddFreelists1, {}, TDialogKind::OpenFile},
                               {"Save As of the Text Data", TCommand::FileSaveAs1,
                                QStringLiteral("Text Data"), TDialogKind::SaveFile},
                               {"Save As of an attribute table", TCommand::FileSaveAs1,
                                QStringLiteral("R - Attr.Matrix"), TDialogKind::SaveFile},
                               {"Save As of a report", TCommand::FileSaveAs1,
                                QStringLiteral("I - Frequencies"), TDialogKind::SaveFile},
                               {"Save All Matrices", TCommand::FileSaveAll1, {}, TDialogKind::Folder}});
}

TEST_F(TFreelistsWorkbenchTest, PrintingATabPutsItsTextOnThePrinter)
{
    TDialogScript script;
    Open(script, Fixture("exampleA.txt"));
    QTemporaryDir folder;
    // The Text Data and the attribute tables print; the frequency reports never do.
    for (TTabKind kind :
         {TTabKind::Source, TTabKind::ItemAttr, TTabKind::RespAttr, TTabKind::ItemFreq, TTabKind::RespFreq}) {
        SCOPED_TRACE(int(kind));
        // Relies on Source, ItemAttr and RespAttr coming before ItemFreq and RespFreq in TTabKind.
        const bool prints = kind <= TTabKind::RespAttr;
        Display().ShowTab(kind, true);
        QPrinter printer;
        // PDF output goes to a file, so no printer device is needed.
        printer.setOutputFormat(QPrinter::PdfFormat);
        const QString pdf = folder.filePath(QStringLiteral("tab%1.pdf").arg(int(kind)));
        printer.setOutputFileName(pdf);
        EXPECT_EQ(Manager().PrintTab(&printer), prints);
        // A printed tab leaves a file starting with the PDF signature; a refused one leaves none.
        EXPECT_EQ(QFile::exists(pdf) && ReadFileBytes(pdf).startsWith("%PDF"), prints);
    }
}

TEST_F(TFreelistsWorkbenchTest, AddFreelistsMergesChosenSectionsAndIntoAnEmptyWorkbenchOnlyReads)
{
    {
        SCOPED_TRACE("empty workbench: the file is read into the study, nothing is shown");
        TDialogScript script;
        script.OpenFile(Fixture("exampleA.txt"));
        // With nothing open, Add Freelists reads the file without the section picker.
        m_main->Action(TCommand::FileAddFreelists1)->trigger();
        EXPECT_EQ(Manager().Data().Respondents.GetIDs(), (QStringList{"R1", "R2", "R3", "R4", "R5"}));
        // The study's source file stays empty: the file is read, not opened.
        EXPECT_TRUE(Manager().SourceFile().isEmpty()) << "the source stays what it was";
        EXPECT_TRUE(Manager().IsSourceEmpty());
        EXPECT_EQ(Display().VisibleTabCaptions(), QStringList{"Text Data"});
        EXPECT_FALSE(Globals().DataProcessed()) << "no check, no frequencies";
    }
    TDialogScript script;
    Open(script, Fixture("exampleA.txt"));
    script.OpenFile(Fixture("add_lists.txt"));
    // The callback checks the picker and returns mrOk as if the user accepted it.
    script.Form(QStringLiteral("Freelists Sections"), [](QDialog& form) {
        auto& sections = static_cast<TfrmFreelistsSections&>(form);
        EXPECT_FALSE(TSectionPickerTestAccess::Box(sections, 4)->isEnabled()) << "no item data in the file";
        EXPECT_FALSE(TSectionPickerTestAccess::Box(sections, 4)->isChecked());
        EXPECT_TRUE(TSectionPickerTestAccess::Box(sections, 16)->isChecked());
        EXPECT_TRUE(TSectionPickerTestAccess::Box(sections, 64)->isChecked());
        // The picker's caption is shown in full, not cut off.
        ExpectThePickerShowsItsWholeCaption(sections);
        return int(mrOk);
    });
    m_main->Action(TCommand::FileAddFreelists1)->trigger();
    // R6 from add_lists.txt joins the five respondents.
    EXPECT_EQ(Manager().Data().Respondents.GetIDs(), (QStringList{"R1", "R2", "R3", "R4", "R5", "R6"}));
    // A merge into an open study checks and computes at once.
    EXPECT_TRUE(Globals().DataProcessed());
    // Header row plus six respondent rows.
    EXPECT_EQ(TDisplayWinBaseTestAccess::Grid(Display(), TTabKind::RespFreq)->RowCount(), 7);

    // Cancelling the picker adds nothing.
    script.OpenFile(Fixture("add_lists.txt"));
    // Cancelling the picker form means nothing is merged.
    script.Cancel(TDialogKind::Form);
    m_main->Action(TCommand::FileAddFreelists1)->trigger();
    // Still the six respondents of the earlier merge.
    EXPECT_EQ(Manager().Data().Respondents.Data().RowCount(), 6);
}

TEST_F(TFreelistsWorkbenchTest, AnAddedStudyThatFailsItsCheckIsShownForTheUserToMend)
{
    TDialogScript script;
    Open(script, Fixture("exampleA.txt"));
    // Given a file whose list names a respondent the study does not have
    script.OpenFile(Fixture("add_unknown.txt"));
    // Accepts the picker with its sections as shown.
    script.Form(QStringLiteral("Freelists Sections"), [](QDialog&) { return int(mrOk); });
    const int mark = LogMark();
    m_main->Action(TCommand::FileAddFreelists1)->trigger();
    // Then the merged study is shown with the log open at its error, and nothing is computed
    EXPECT_TRUE(LogSince(mark).contains(QStringLiteral("Error:  Respondent ID not found in respondents list: "
                                                       "\"R9\"\r\nPlease add to the line:\r\nR9 NA NA")));
    EXPECT_TRUE(m_main->Log()->isVisible());
    // The merged list of R9 is kept in the study although its check failed.
    EXPECT_EQ(Manager().Data().Freelists.Lists.back().ID, QStringLiteral("R9"));
    // The Text Data shows the merged text, R9's list included.
    EXPECT_TRUE(Display().SourceLines().contains(QStringLiteral("respondent R9")));
    EXPECT_EQ(Display().VisibleTabCaptions(),
              (QStringList{"Text Data", "I - Attr.Matrix", "R - Attr.Matrix"}));
    // A failed check leaves nothing computed.
    EXPECT_FALSE(Globals().DataProcessed());

    // When the user adds the missing respondent and leaves the Text Data, the study checks and computes
    ClickTab(QStringLiteral("Text Data"));
    {
        QPlainTextEdit* editor = TDisplayWinBaseTestAccess::Source(Display());
        QString text = editor->toPlainText();
        // Inserts R9's attribute line after R5's, Sex M and Age 40; the editor's text uses "\n"
        // line ends.
        text.replace(QStringLiteral("R5\tF\t62\n"), QStringLiteral("R5\tF\t62\nR9\tM\t40\n"));
        ASSERT_TRUE(text.contains(QStringLiteral("R9\tM\t40")));
        editor->setPlainText(text);
    }
    // Leaving the Text Data reads the mended text.
    ClickTab(QStringLiteral("R - Attr.Matrix"));
    EXPECT_FALSE(Globals().DataChanged());
    m_main->Action(TCommand::ItemsFrequency1)->trigger();
    EXPECT_TRUE(Globals().DataProcessed());
    // Header row plus six respondents.
    EXPECT_EQ(TDisplayWinBaseTestAccess::Grid(Display(), TTabKind::RespFreq)->RowCount(), 7);
}

TEST_F(TFreelistsWorkbenchTest, AStudyWithARespondentHeaderOfNoNamesIsSavedAsItReads)
{
    // Hands a shared helper the window, a reader of the Text Data lines, the tab widget and the
    // study's text.
    ExpectAHeaderOfNoNamesIsSavedAsItReads(
        *m_main, [this] { return Display().SourceLines(); }, TDisplayWinBaseTestAccess::Tabs(Display()),
        "*freelists\r\nrespondent r1\r\napple\r\n");
}

/// A header cell that reads as no name keeps its column, its values and the IDs, as in the pile-sort window.
TEST_F(TFreelistsWorkbenchTest, AHeaderCellThatReadsAsNoNameKeepsItsColumnThroughOpenAndSaveAs)
{
    // Builds a study of three respondents around the respondent section each case gives; the lists
    // stay fixed.
    const auto study = [](const QByteArray& respondents) {
        return "*title\r\nNo names\r\n*respondent data\r\n" + respondents +
               "*freelists\r\nrespondent r1\r\napple\r\npear\r\nrespondent r2\r\npear\r\nfig\r\n"
               "respondent r3\r\napple\r\nfig\r\n";
    };
    // Per case: a name, the file bytes, and the respondent section expected after Save As; a
    // header cell of only DEL or a lone quote is written as "na".
    ExpectAHeaderCellOfNothingKeepsItsColumn(
        *m_main, TDisplayWinBaseTestAccess::Tabs(Display()), QStringLiteral(" Done."),
        {{"a DEL between two names", study("id\t\x7f\tsex\r\nr1 31 f\r\nr2 42 m\r\nr3 53 f\r\n"),
          "*respondent data\r\nid\tna\tsex\r\nr1\t31\tf\r\nr2\t42\tm\r\nr3\t53\tf\r\n"},
         {"a respondent header of only DEL", study("\x7f\r\nr1\r\nr2\r\nr3\r\n"),
          "*respondent data\r\nna\r\nr1\r\nr2\r\nr3\r\n"},
         {"a respondent header of only a quote", study("\"\r\nr1\r\nr2\r\nr3\r\n"),
          "*respondent data\r\nna\r\nr1\r\nr2\r\nr3\r\n"}});
}

namespace {

// Log line for a second column named sex, renamed sex_2; column numbers count from 1 with the ID
// column first.
QString RepeatedSexLine()
{
    return QStringLiteral("   Header name \"sex\" repeated: column 3 named \"sex_2\"");
}

// Log line for a DEL header cell; given is the name the cell was read as, such as "na" or "na_2".
QString DelLine(const char* given)
{
    return QStringLiteral("   Value \"<U+007F>\" read as \"%1\": the data language cannot hold it")
        .arg(QLatin1String(given));
}

// The same three lists as above under another title; only the respondent section varies.
QByteArray ListsStudy(const QByteArray& respondents)
{
    return "*title\r\nRepeated names\r\n*respondent data\r\n" + respondents +
           "*freelists\r\nrespondent r1\r\napple\r\npear\r\nrespondent r2\r\npear\r\nfig\r\n"
           "respondent r3\r\napple\r\nfig\r\n";
}

} // namespace

/// A header that names two columns alike costs no column, as in the pile-sort window.
TEST_F(TFreelistsWorkbenchTest, AHeaderRepeatingANameKeepsEveryColumnThroughOpenAndSaveAs)
{
    // Per case: a name, the file bytes, the renaming log lines, the respondent section after Save
    // As and the expected error, empty when the study checks; beside a real NA column the DEL cell
    // is read as na_2.
    ExpectEveryColumnOfARepeatingHeaderKeepsItsValues(
        *m_main, TDisplayWinBaseTestAccess::Tabs(Display()), QStringLiteral(" Done."),
        {{"a repeated name",
          ListsStudy("id sex sex\r\nr1 f F\r\nr2 m M\r\nr3 f F\r\n"),
          {RepeatedSexLine()},
          "*respondent data\r\nid\tsex\tsex_2\r\nr1\tf\tF\r\nr2\tm\tM\r\nr3\tf\tF\r\n",
          QString()},
         {"two DEL cells",
          ListsStudy("id\t\x7f\t\x7f\tsex\r\nr1 31 x f\r\nr2 42 y m\r\nr3 53 z f\r\n"),
          {DelLine("na"), DelLine("na_2")},
          "*respondent data\r\nid\tna\tna_2\tsex\r\nr1\t31\tx\tf\r\nr2\t42\ty\tm\r\nr3\t53\tz\tf\r\n",
          QString()},
         {"a DEL cell beside a real NA",
          ListsStudy("id\t\x7f\tNA\r\nr1 31 yes\r\nr2 42 no\r\nr3 53 no\r\n"),
          {DelLine("na_2")},
          "*respondent data\r\nid\tna_2\tNA\r\nr1\t31\tyes\r\nr2\t42\tno\r\nr3\t53\tno\r\n",
          QString()},
         {"a study that fails its check for another reason",
          ListsStudy("id sex sex\r\nr1 f F\r\nr1 m M\r\nr3 f F\r\n"),
          {RepeatedSexLine()},
          "*respondent data\r\nid\tsex\tsex_2\r\nr1\tf\tF\r\nr1\tm\tM\r\nr3\tf\tF\r\n",
          QStringLiteral("Error:  Respondent data section:  Duplicate ID \"r1\"")}});
}

/// File/Add reads a header that repeats a name as File/Open does, every column under a name of its own; a
/// later section must then name the study's variables in their order, so a name the study lacks (the name
/// given included) refuses the file and adds nothing, and a study read from the same header takes it whole.
TEST_F(TFreelistsWorkbenchTest, AnAddedHeaderRepeatingANameKeepsEveryColumnOrAddsNothing)
{
    // What an added section gets when its column count differs from the study's.
    const QString refused =
        QStringLiteral("Error:  Respondents data section - Incompatible data format (number of columns)");
    struct Case
    {
        const char* name;
        QByteArray base;
        QByteArray added;
        QStringList log;
        QString error; ///< empty: the file is added
        // The respondent section expected after Save As; a refused add leaves the study's own
        // section followed by a blank line.
        QByteArray section;
    };
    // First case: id sex sex reads as three columns against the study's two, so it is refused.
    // Second: the study came from the same header, so names and count match and r4 is added.
    // Third: the DEL cell reads as na, already taken, so it becomes na_2 and the count differs.
    const Case cases[] = {
        {"onto one column of the name",
         "id sex\r\nr1 f\r\nr2 m\r\nr3 f\r\n",
         "id sex sex\r\nr4 f F\r\n",
         {RepeatedSexLine()},
         refused,
         "id\tsex\r\nr1\tf\r\nr2\tm\r\nr3\tf\r\n\r\n"},
        {"onto a study read from the same header",
         "id sex sex\r\nr1 f x\r\nr2 m y\r\nr3 f z\r\n",
         "id sex sex\r\nr4 f F\r\n",
         {RepeatedSexLine()},
         QString(),
         "id\tsex\tsex_2\r\nr1\tf\tx\r\nr2\tm\ty\r\nr3\tf\tz\r\nr4\tf\tF\r\n"},
        {"a DEL cell beside the study's na",
         "id na\r\nr1 75\r\nr2 86\r\nr3 97\r\n",
         "id\t\x7f\tna\r\nr4 64 yes\r\n",
         {DelLine("na_2")},
         refused,
         "id\tna\r\nr1\t75\r\nr2\t86\r\nr3\t97\r\n\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir folder;
        const QString base = folder.filePath(QStringLiteral("base.txt"));
        const QString added = folder.filePath(QStringLiteral("added.txt"));
        const QString saved = folder.filePath(QStringLiteral("saved.txt"));
        ASSERT_TRUE(WriteFileBytes(base, ListsStudy(c.base)));
        // The added file has a respondent section and one list, r4's.
        ASSERT_TRUE(WriteFileBytes(added, "*respondent data\r\n" + c.added +
                                              "*freelists\r\nrespondent r4\r\napple\r\n"));
        TDialogScript script;
        Open(script, base);
        ASSERT_EQ(m_main->StatusText(), QStringLiteral(" Done."));
        // Answers the file dialog and accepts the section picker as shown.
        script.OpenFile(added).Form(QStringLiteral("Freelists Sections"), [](QDialog&) { return int(mrOk); });
        const int mark = LogMark();
        Trigger(TCommand::FileAddFreelists1);
        const QStringList log = LogSince(mark);
        // Only the renaming lines of the log are compared.
        EXPECT_EQ(NamesGivenIn(log), c.log) << log.join(u'\n').toStdString();
        if (c.error.isEmpty()) {
            EXPECT_EQ(m_main->StatusText(), QStringLiteral(" Done.")) << log.join(u'\n').toStdString();
            // Three respondents plus r4.
            EXPECT_EQ(Manager().Data().Respondents.Data().RowCount(), 4);
        } else {
            EXPECT_EQ(log.last(), c.error);
            // A refused file leaves the study's three respondents.
            EXPECT_EQ(Manager().Data().Respondents.Data().RowCount(), 3) << "nothing is added";
        }
        // Saves from the Text Data, so the respondent section is written as the study now holds
        // it.
        ClickTab(QStringLiteral("Text Data"));
        script.SaveFile(saved);
        Trigger(TCommand::FileSaveAs1);
        EXPECT_EQ(m_main->StatusText(), QStringLiteral(" Saved."));
        const QByteArray bytes = ReadFileBytes(saved);
        EXPECT_TRUE(bytes.contains("*respondent data\r\n" + c.section)) << bytes.toStdString();
        EXPECT_TRUE(script.Done());
    }
}

TEST_F(TFreelistsWorkbenchTest, SaveAsOfAnEditedTextDataSavesWhatReadsBackOrNothing)
{
    TDialogScript script;
    Open(script, Fixture("exampleA.txt"));
    QTemporaryDir folder;
    // Per case: a name, the text to replace, its replacement and whether a file is written; the
    // first pads grape with spaces, the second names an unknown respondent.
    const TTextDataSaveCase cases[] = {
        {"an edit that reads back is taken over, then saved as it reads back", "respondent R4\ngrape\n",
         "respondent R4\n  grape  \n", true},
        {"an edit that is refused writes nothing", "respondent R5", "respondent R9", false},
    };
    for (const TTextDataSaveCase& c : cases) {
        SCOPED_TRACE(c.name);
        ClickTab(QStringLiteral("Text Data"));
        ASSERT_TRUE(ReplaceInTextData(TDisplayWinBaseTestAccess::Source(Display()),
                                      QString::fromLatin1(c.from), QString::fromLatin1(c.to)));
        ASSERT_TRUE(Globals().DataChanged());
        const QString target =
            folder.filePath(c.saved ? QStringLiteral("taken.txt") : QStringLiteral("refused.txt"));
        m_main->SetStatusText(QString());
        // Hides the log, so seeing it again shows the refusal opened it.
        m_main->Log()->hide();
        if (c.saved) {
            script.SaveFile(target);
        } // a refused edit asks for no file name
        // Save As first reads the pending edit; only a text that reads back is saved.
        m_main->Action(TCommand::FileSaveAs1)->trigger();
        EXPECT_EQ(QFile::exists(target), c.saved);
        if (c.saved) {
            EXPECT_EQ(m_main->StatusText(), QStringLiteral(" Saved."));
            EXPECT_FALSE(Globals().DataChanged());
            // Written as read back: grape trimmed and CRLF ends, followed by banana, the next item
            // of R4's list.
            EXPECT_TRUE(ReadFileBytes(target).contains("respondent R4\r\ngrape\r\nbanana\r\n"))
                << "the text as the study reads back, not as typed";
        } else {
            EXPECT_TRUE(script.Done()) << "no box: the log says why";
            EXPECT_EQ(m_main->StatusText(), QString());
            EXPECT_TRUE(m_main->Log()->isVisible()) << "the log tells why";
            EXPECT_TRUE(m_main->Log()->Lines().last().startsWith(
                QStringLiteral("Error:  Respondent ID not found in respondents list: \"R9\"")));
            EXPECT_TRUE(Globals().DataChanged()) << "the edit stays pending for the user to mend";
        }
    }
}

TEST_F(TFreelistsWorkbenchTest, UndoKeysReachTheHiddenCommandsAndHintsUseTheProgramsPauses)
{
    // Hint pauses in milliseconds: 250 before showing, 60000 before hiding.
    EXPECT_EQ(HintPause(), 250);
    EXPECT_EQ(HintHidePause(), 60000);

    TDialogScript script;
    Open(script, Fixture("exampleA.txt"));
    ClickTab(QStringLiteral("Text Data"));
    // The window is made active and the editor focused, so the keys travel as a user's keys would.
    m_main->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(m_main.get()));
    QPlainTextEdit* editor = TDisplayWinBaseTestAccess::Source(Display());
    editor->setFocus();
    QApplication::processEvents();
    ASSERT_EQ(QApplication::focusWidget(), editor);
    // One typed key makes an undo step.
    QTest::keyClick(editor, Qt::Key_X);
    ASSERT_TRUE(Manager().CanUndo());
    // Ctrl+Z undoes that step; Ctrl+Shift+Z redoes it.
    QTest::keyClick(editor, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_FALSE(Manager().CanUndo());
    EXPECT_TRUE(Manager().CanRedo());
    QTest::keyClick(editor, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_TRUE(Manager().CanUndo());
    EXPECT_FALSE(Manager().CanRedo());
}

// Whatever makes the first change of a run in the Text Data takes the run's step, as a typed key does.
TEST_F(TFreelistsWorkbenchTest, EveryFirstEditOfTheTextDataTakesAStep)
{
    struct Case
    {
        const char* name;
        std::function<void(QPlainTextEdit*)> edit;
        // The text each edit puts at the start, as toRawText shows it: Enter adds U+2029 and
        // Shift+Enter adds U+2028.
        const char* inserted;
    };
    const Case cases[] = {
        {"Enter", [](QPlainTextEdit* editor) { QTest::keyClick(editor, Qt::Key_Return); }, "\u2029"},
        {"Tab", [](QPlainTextEdit* editor) { QTest::keyClick(editor, Qt::Key_Tab); }, "\t"},
        {"Shift+Enter",
         [](QPlainTextEdit* editor) { QTest::keyClick(editor, Qt::Key_Return, Qt::ShiftModifier); },
         "\u2028"},
        {"a drop",
         [](QPlainTextEdit* editor) {
             // Drops at the caret, which was moved to the start.
             DropText(editor, editor->cursorRect().center(), QStringLiteral("DROPPED"));
         },
         "DROPPED"},
        {"an input method's commit",
         [](QPlainTextEdit* editor) {
             // A commit with no preedit text inserts the string as if typed.
             QInputMethodEvent commit;
             commit.setCommitString(QStringLiteral("IM"));
             QApplication::sendEvent(editor, &commit);
         },
         "IM"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TDialogScript script;
        Open(script, Fixture("exampleA.txt"));
        ClickTab(QStringLiteral("Text Data"));
        QPlainTextEdit* editor = TDisplayWinBaseTestAccess::Source(Display());
        ASSERT_FALSE(Manager().CanUndo());
        // Clearing the flag makes this edit the first of a new run.
        Globals().TextEditRecorded = false; // a new run, as after an undo
        editor->setFocus();
        // The caret goes to the start, so the inserted text comes first in the comparison.
        editor->moveCursor(QTextCursor::Start);
        const QString before = editor->document()->toRawText();
        c.edit(editor);
        // Handles events that the drop or the commit queued before checking.
        QApplication::processEvents();
        // toRawText keeps the separators that toPlainText would turn into line feeds.
        ASSERT_EQ(editor->document()->toRawText(), QString::fromUtf8(c.inserted) + before);
        EXPECT_TRUE(Globals().TextEditRecorded);
        EXPECT_TRUE(Manager().CanUndo());
    }
}

TEST_F(TFreelistsWorkbenchTest, UndoTokensRecordNothingButFollowTheStacks)
{
    TDialogScript script;
    Open(script, Fixture("exampleA.txt"));
    EXPECT_FALSE(Manager().CanUndo());
    // Marks a text edit as recorded, so TakeSnapshot pushes a step.
    Globals().TextEditRecorded = true;
    Manager().TakeSnapshot();
    EXPECT_TRUE(Manager().CanUndo());
    // The Undo command's enabled state follows the stack.
    EXPECT_TRUE(m_main->Action(TCommand::EditUndo1)->isEnabled());
    const QString text = TDisplayWinBaseTestAccess::Source(Display())->toPlainText();
    // Undo and Redo move between stack positions; the text is not touched.
    Manager().Undo();
    EXPECT_FALSE(Manager().CanUndo());
    EXPECT_TRUE(Manager().CanRedo());
    EXPECT_EQ(TDisplayWinBaseTestAccess::Source(Display())->toPlainText(), text) << "nothing is restored";
    Manager().Redo();
    EXPECT_TRUE(Manager().CanUndo());
}

// Kept on purpose, as in the pile-sort window: focus entering a sheet does not end a pending edit, so the
// edit is still taken over when the tab is left.
TEST_F(TFreelistsWorkbenchTest, FocusEnteringASheetNeverDropsAPendingEdit)
{
    TDialogScript script;
    Open(script, Fixture("exampleA.txt"));
    ClickTab(QStringLiteral("R - Attr.Matrix"));
    TStringAlignGrid* grid = TDisplayWinBaseTestAccess::Grid(Display(), TTabKind::RespAttr);
    // R1's Sex cell: column 1, row 1.
    grid->SetCell(1, 1, QStringLiteral("changed"));
    Display().SetDataChanged(true);
    m_main->setFocus();
    grid->setFocus();
    // A click into another cell, R2's, brings mouse focus into the grid.
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {},
                      grid->visualRect(grid->model()->index(2, 1)).center());
    EXPECT_TRUE(Globals().DataChanged()) << "the edit is still pending";
    ClickTab(QStringLiteral("Text Data"));
    // Data rows start at 0 below the header, so grid cell (1, 1) is data cell (1, 0).
    EXPECT_EQ(Manager().Data().Respondents.Data().GetCell(1, 0), QStringLiteral("changed"));
}

TEST_F(TFreelistsWorkbenchTest, AGridEditEndedWithEnterIsOneUndoStep)
{
    TDialogScript script;
    Open(script, Fixture("exampleA.txt"));
    ClickTab(QStringLiteral("R - Attr.Matrix"));
    TStringAlignGrid* grid = TDisplayWinBaseTestAccess::Grid(Display(), TTabKind::RespAttr);
    // The cell editor open on the grid (the window need not have the focus).
    const auto openEditor = [grid]() -> QLineEdit* {
        for (QLineEdit* editor : grid->viewport()->findChildren<QLineEdit*>()) {
            if (editor->isVisible()) {
                return editor;
            }
        }
        return nullptr;
    };
    // Opens the editor on R1's Sex cell.
    ASSERT_TRUE(grid->EditCell(1, 1));
    QLineEdit* editor = openEditor();
    ASSERT_NE(editor, nullptr) << "the editor is open";
    editor->selectAll();
    QTest::keyClicks(editor, QStringLiteral("changed"));
    // Return commits the text and moves the editor on to the next cell.
    QTest::keyClick(editor, Qt::Key_Return);
    QCoreApplication::processEvents(); // the delegate commits on Return through a queued call
    ASSERT_TRUE(grid->EditorMode()) << "the editor moved on to the next cell";
    // Escape closes the editor on the next cell without changing it.
    QTest::keyClick(openEditor(), Qt::Key_Escape);
    EXPECT_EQ(grid->Cell(1, 1), QStringLiteral("changed"));
    ASSERT_TRUE(Manager().CanUndo());
    m_main->Action(TCommand::EditUndo1)->trigger();
    EXPECT_FALSE(Manager().CanUndo()) << "the edit was one step; the cell the editor moved on to none";
}

// Ctrl+A, Ctrl+C, Ctrl+V, Ctrl+X, Ctrl+Z, Home and End in an open cell editor edit its text, although the
// window's Select All, Copy, Paste and Undo have the same keys; the Edit menu, chosen meanwhile, works on
// that text too.
TEST_F(TFreelistsWorkbenchTest, CellEditorKeysActOnTheEditedTextNotOnTheWindow)
{
    TDialogScript script;
    Open(script, Fixture("exampleA.txt"));
    ClickTab(QStringLiteral("I - Attr.Matrix"));
    TStringAlignGrid* grid = TDisplayWinBaseTestAccess::Grid(Display(), TTabKind::ItemAttr);
    // Row 0 of column 1 is the "enabled" header; column 0 holds the item IDs.
    ASSERT_EQ(grid->Cell(1, 0), QStringLiteral("enabled"));
    ASSERT_EQ(grid->Cell(1, 2), QStringLiteral("yes")) << "banana's cell";
    // Runs the shared key checks on banana's enabled cell: column 1, row 2.
    ExpectCellEditorKeysActOnTheEditedText(*m_main, grid, 1, 2);
    // The ID beside the edited cell is left as it was.
    EXPECT_EQ(grid->Cell(0, 2), QStringLiteral("banana"));
}

TEST_F(TFreelistsWorkbenchTest, HelpCommandsOpenTheDocumentsBesideTheProgramOrSayTheViewerFailed)
{
    // Shared with the other program's window; only the window is passed.
    ExpectHelpCommandsOpenTheDocumentsOrSayTheViewerFailed(*m_main);
}

TEST_F(TFreelistsWorkbenchTest, ToolButtonsOnAnEmptySourceAndTheOtherProgram)
{
    TDialogScript script;
    script.Message(QStringLiteral("Empty source.\r\nUse File/Open or File/Import menu items to load data."),
                   TMsgDlgType::Information);
    // With nothing open, the Items tool answers with the empty-source box.
    m_main->Action(TCommand::ToolItems1)->trigger();
    // The pile-sort program is started through the script, which records the launch instead of
    // running it.
    m_main->Action(TCommand::FileRunOLMPilesorts1)->trigger();
    ASSERT_EQ(script.Launches().size(), 1u);
    EXPECT_TRUE(script.Launches().front().FileName.endsWith(QStringLiteral("OLM_Pilesorts")));
    EXPECT_EQ(script.Launches().front().Arguments, QStringList{"skiplogo"});
}

TEST(FreelistsProgram, StartsWithoutSplashOnSkiplogoAndOpensTheStudyNamed)
{
    QTemporaryDir settings;
    // Settings go to a temporary folder; the end of the test sets it back.
    TRegistry::SetStorageFolder(settings.path());
    SetDelaysEnabled(false);
    TDialogScript script;
    // Counts the splashes shown so far, so the check ignores earlier tests.
    const int splashes = TfrmLogo::SplashCount();
    const QString study = TestDataPath(QStringLiteral("freelists/exampleA.txt"));
    // SKIPLOGO in capitals here and skiplogo below both start without a splash.
    std::unique_ptr<TfrmMain_F> main = StartFreelists({QStringLiteral("SKIPLOGO"), study});
    EXPECT_EQ(TfrmLogo::SplashCount(), splashes);
    // qWait(0) and processEvents let queued start-up work, the open of the named study, run before
    // the checks.
    QTest::qWait(0);
    QCoreApplication::processEvents();
    EXPECT_EQ(main->Manager()->SourceFile(), study);
    EXPECT_EQ(main->Manager()->Display()->SourceTitle(), QStringLiteral("Fruit free lists, pilot"));
    // The first window is closed before the second start.
    main.reset();

    // A name that is no file gets the box File/Open gives it.
    const QString missing = QStringLiteral("/no/such/study.txt");
    script.Message(QStringLiteral("File not found:  ") + missing, TMsgDlgType::Information);
    // A path that is no file, with the box File/Open gives it queued.
    main = StartFreelists({QStringLiteral("skiplogo"), missing});
    QTest::qWait(0);
    QCoreApplication::processEvents();
    EXPECT_TRUE(script.Done()) << "a missing study is reported, not passed over in silence";
    // The failed open leaves an empty source.
    EXPECT_TRUE(main->Manager()->IsSourceEmpty());
    main.reset();
    // Restores the settings folder, the delays and the global state for later tests.
    TRegistry::SetStorageFolder(QString());
    SetDelaysEnabled(true);
    Globals().Reset();
}

TEST_F(TFreelistsWorkbenchTest, EditingTheRespondentTableAddsAndDeletesColumnsAndPastes)
{
    TDialogScript script;
    Open(script, Fixture("exampleA.txt"));
    ClickTab(QStringLiteral("R - Attr.Matrix"));
    TStringAlignGrid* grid = TDisplayWinBaseTestAccess::Grid(Display(), TTabKind::RespAttr);
    ASSERT_EQ(grid->ColCount(), 4); // ID, Sex, Age, enabled

    // Prepares the popup for the current tab; which items show depends on the tab.
    Display().PreparePopup();
    // Looks an action up by object name; false when there is none.
    const auto visible = [this](const char* name) {
        for (QAction* action : TDisplayWinBaseTestAccess::PopupMenu(Display())->actions()) {
            if (action->objectName() == QLatin1String(name)) {
                return action->isVisible();
            }
        }
        return false;
    };
    EXPECT_TRUE(visible("AddColumn1"));
    EXPECT_TRUE(visible("Paste1"));
    // Find is not offered on an attribute tab.
    EXPECT_FALSE(visible("Find1"));

    // The queued input answers the prompt for the new column's name.
    script.Input(QStringLiteral("Town"));
    Display().AddColumn();
    ASSERT_EQ(grid->ColCount(), 5);
    // Town is appended after enabled, at column 4.
    EXPECT_EQ(grid->Cell(4, 0), QStringLiteral("Town"));
    EXPECT_TRUE(Globals().DataChanged());

    // Pasting outside the grid or into the header is refused with its message.
    QGuiApplication::clipboard()->setText(QStringLiteral("a\r\nb\r\nc\r\nd\r\ne\r\nf\r\n"));
    grid->SetSelection({4, 1, 4, 1});
    script.Message(
        QStringLiteral("The information cannot be pasted because the paste area exceedes size of the grid."),
        TMsgDlgType::Information);
    Display().PasteIntoTab();
    // A selection on the header row is refused too.
    grid->SetSelection({4, 0, 4, 0});
    script.Message(QStringLiteral("Select paste area or single cell first."), TMsgDlgType::Information);
    Display().PasteIntoTab();
    // Five values fill rows 1 to 5 of Town.
    QGuiApplication::clipboard()->setText(QStringLiteral("east\r\nwest\r\neast\r\nwest\r\neast\r\n"));
    grid->SetSelection({4, 1, 4, 1});
    Display().PasteIntoTab();
    EXPECT_EQ(grid->Cell(4, 5), QStringLiteral("east"));

    // Leaving the tab takes the new column over into the study and its tree.
    ClickTab(QStringLiteral("Text Data"));
    // Once taken over, Town is a variable after Age; the enabled column is not among the variable
    // names.
    EXPECT_EQ(Manager().Data().Respondents.GetVariableNames(), (QStringList{"ID", "Sex", "Age", "Town"}));
    // The respondents tree lists Town's values.
    EXPECT_NE(Node(TDisplayWin_FTestAccess::Tools(Display())->RespondentsTree(), "Town", "west"), nullptr);

    // Several columns with "enabled" among them: the others go, "enabled" stays.
    ClickTab(QStringLiteral("R - Attr.Matrix"));
    // After the round trip Town stands before enabled, at column 3.
    ASSERT_EQ(grid->Cell(3, 0), QStringLiteral("Town"));
    // Selects columns 2 to 4: Age, Town and enabled.
    grid->SetSelection({2, 1, 4, 1});
    // The confirmation is answered Yes.
    script.Message(QStringLiteral("This will delete selected attributes' data.\r\n\r\nContinue?"),
                   TMsgDlgType::Confirmation, mrYes);
    Display().DeleteColumn();
    QStringList headers;
    for (int col = 0; col < grid->ColCount(); ++col) {
        headers << grid->Cell(col, 0);
    }
    // enabled stays although it was selected.
    EXPECT_EQ(headers, (QStringList{"ID", "Sex", "enabled"}));

    // The Delete key empties the selection; the next change of tab refuses to leave.
    grid->setFocus();
    grid->SetSelection({1, 1, 1, 1});
    // Delete empties the selected cell; no column goes.
    QTest::keyClick(grid, Qt::Key_Delete);
    EXPECT_EQ(grid->Cell(1, 1), QString());
    script.Message(
        QStringLiteral("Respondent attribute tab contains empty value(s). Check attribute \"Sex\"."),
        TMsgDlgType::Information);
    ClickTab(QStringLiteral("Text Data"));
    EXPECT_EQ(Display().CurrentTabKind(), TTabKind::RespAttr);
}

TEST_F(TFreelistsWorkbenchTest, FindRunsThroughTheTextDataAndSaysWhenItEnds)
{
    TDialogScript script;
    Open(script, Fixture("exampleA.txt"));
    ClickTab(QStringLiteral("Text Data"));
    QPlainTextEdit* editor = TDisplayWinBaseTestAccess::Source(Display());
    const QString text = editor->toPlainText();
    // Selects the first word "banana" in the text.
    QTextCursor selection = editor->textCursor();
    selection.setPosition(text.indexOf(QStringLiteral("banana")));
    selection.movePosition(QTextCursor::EndOfWord, QTextCursor::KeepAnchor);
    editor->setTextCursor(selection);

    // Given the popup's Find with "banana" selected: the modeless dialog opens with it, the caret at the
    // start.
    Display().PreparePopup();
    QAction* find = nullptr;
    for (QAction* action : TDisplayWinBaseTestAccess::PopupMenu(Display())->actions()) {
        if (action->objectName() == QStringLiteral("Find1")) {
            find = action;
        }
    }
    ASSERT_NE(find, nullptr);
    ASSERT_TRUE(find->isVisible());
    // Find opens with the selection as its text, and the caret moves to the start with no
    // selection.
    find->trigger();
    TFindDialog* dialog = TDisplayWinBaseTestAccess::FindDialog(Display());
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_FALSE(dialog->isModal());
    EXPECT_EQ(dialog->FindText(), QStringLiteral("banana"));
    EXPECT_EQ(editor->textCursor().position(), 0);
    EXPECT_FALSE(editor->textCursor().hasSelection());

    // When "Find Next" is pressed again and again: each match of the same text comes after the last.
    const auto findNext = [&]() {
        dialog->FindNextButton()->click();
        return editor->textCursor().selectionStart();
    };
    const int bananas = int(text.count(QStringLiteral("banana")));
    ASSERT_GE(bananas, 2);
    int from = 0;
    // Each click is expected at the next occurrence after the previous one, starting from the top
    // of the text.
    for (int match = 0; match < bananas; ++match) {
        from = int(text.indexOf(QStringLiteral("banana"), from));
        EXPECT_EQ(findNext(), from) << "match " << match;
        // Steps past the match just found, so the next indexOf finds the following one.
        ++from;
    }
    // After the last match a box says the text ended, and the caret goes back to 0.
    script.Message(QStringLiteral("End of the text."), TMsgDlgType::Information);
    findNext();
    EXPECT_EQ(editor->textCursor().position(), 0) << "the caret goes back to the start";

    // A new text searches from the top, Match case honoured: "Apple" is written once, by R3.
    dialog->SetMatchCase(true);
    // A new text restarts from the top; with Match case on, lower-case apple is passed over.
    dialog->SetFindText(QStringLiteral("Apple"));
    EXPECT_EQ(findNext(), int(text.indexOf(QStringLiteral("Apple"))));
    EXPECT_EQ(editor->textCursor().selectedText(), QStringLiteral("Apple"));

    dialog->close();
    // Display().Find() opens the closed dialog again.
    Display().Find();
    dialog->SetFindText(QStringLiteral("durian"));
    // A text found nowhere gets one box saying both things.
    script.Message(QStringLiteral("End of the text.\r\n\"durian\" not found."), TMsgDlgType::Information);
    findNext();
    EXPECT_TRUE(script.Done());
}

TEST_F(TFreelistsWorkbenchTest, SpreadsheetExportOfAReportReadsBackInCalc)
{
    // The check needs soffice on the path; without it the test is skipped.
    const QString soffice = QStandardPaths::findExecutable(QStringLiteral("soffice"));
    if (soffice.isEmpty()) {
        GTEST_SKIP() << "LibreOffice Calc is not installed (scripts/install-deps installs it)";
    }
    TDialogScript script;
    Open(script, Fixture("exampleA.txt"));
    // Makes the respondent report the current tab for the export.
    Display().ShowTab(TTabKind::RespFreq, true);
    // The script records the launch with the workbook's name instead of opening it.
    m_main->Action(TCommand::FileMSExcel1)->trigger();
    ASSERT_EQ(script.Launches().size(), 1u);
    const QString workbook = script.Launches().front().FileName;
    ASSERT_TRUE(workbook.endsWith(QStringLiteral(".xlsx")));

    QTemporaryDir out;
    QProcess calc;
    // A profile inside the temporary folder keeps the conversion apart from any profile of the
    // user's; headless mode writes the CSV into out.
    calc.start(soffice,
               {QStringLiteral("-env:UserInstallation=file://") + out.filePath(QStringLiteral("profile")),
                QStringLiteral("--headless"), QStringLiteral("--convert-to"), QStringLiteral("csv"),
                QStringLiteral("--outdir"), out.path(), workbook});
    // Allows up to three minutes for the conversion.
    ASSERT_TRUE(calc.waitForFinished(180000));
    const QByteArray csv =
        ReadFileBytes(out.filePath(QFileInfo(workbook).completeBaseName() + QStringLiteral(".csv")));
    // Removes the workbook the export left behind.
    QFile::remove(workbook);
    // Numbers come back as numbers; the header row and the IDs as text.
    const QList<QByteArray> lines = csv.trimmed().split('\n');
    // Header plus five respondents.
    ASSERT_EQ(lines.size(), 6);
    EXPECT_EQ(lines[0].trimmed(), QByteArray("Respondent,Length of List,Frequency Sum,Avg. Frequency (%)"));
    // "3" and "220" with no decimals show the cells were stored as numbers, not as the report's
    // padded text.
    EXPECT_EQ(lines[1].trimmed(), QByteArray("R2,3,220,73.33"));
    EXPECT_EQ(lines[5].trimmed(), QByteArray("R5,3,140,46.67"));
}

TEST_F(TFreelistsWorkbenchTest, TheSpreadsheetExportNamesAWorkbookNothingOpenedAndRemovesOpenedOnesAtTheEnd)
{
    TDialogScript script;
    Open(script, Fixture("exampleA.txt"));
    Display().ShowTab(TTabKind::ItemFreq, true);
    // Clears the record of opened workbooks, so earlier tests leave nothing in it.
    TExcelExport::RemoveOpenedWorkbooks();
    // The launch is made to fail, and the box that follows is cancelled.
    script.SetLaunchResult(false);
    script.Cancel(TDialogKind::Message);
    // Counts requests so the one box raised by the export can be picked out.
    const size_t asked = script.Requests().size();
    m_main->Action(TCommand::FileMSExcel1)->trigger();
    ASSERT_EQ(script.Launches().size(), 1u);
    const QString kept = script.Launches().back().FileName;
    ASSERT_EQ(script.Requests().size(), asked + 1);
    EXPECT_EQ(script.Requests().back().Text, QStringLiteral("Launching your default viewer on the \"") +
                                                 kept +
                                                 QStringLiteral("\" failed.\r\nTry to open it manually."));

    ExpectAnOpenedWorkbookGoesAtTheEndAndTheNamedOneStays(script, *m_main, kept);
}

TEST_F(TFreelistsWorkbenchTest, TheSpreadsheetExportWaitsForTheOpenersVerdictHoweverLate)
{
    TDialogScript script;
    Open(script, Fixture("exampleA.txt"));
    Display().ShowTab(TTabKind::ItemFreq, true);
    // Delegates to the shared helper with the item report current.
    ExpectTheOpenersLateVerdictDecidesTheWorkbook(script, *m_main);
}

TEST_F(TFreelistsWorkbenchTest, ExportWithoutAGridTabSaysSo)
{
    TDialogScript script;
    script.Message(
        QStringLiteral("To export data to Excel please select a tab containing frequency report or grid."),
        TMsgDlgType::Information);
    // With no study the Text Data is the only tab, so the export refuses with a box and launches
    // nothing.
    m_main->Action(TCommand::FileMSExcel1)->trigger();
    EXPECT_TRUE(script.Launches().empty());
}

TEST_F(TFreelistsWorkbenchTest, ImportOfAnOlderFileAndNewWithoutTemplate)
{
    TDialogScript script;
    script.OpenFile(Fixture("older.fl"));
    m_main->Action(TCommand::FileImport1)->trigger();
    // The imported file becomes the source, and the import computes as an open does.
    EXPECT_EQ(Manager().SourceFile(), Fixture("older.fl"));
    // Worked for apple_pie: respondent 1's last place is 2 of 3, so 1 / 2 = 50.0, rank 2.00,
    // salience (3 - 2 + 1) / 3 / 2 = 0.333; cold at place 2 of 2 gives (2 - 2 + 1) / 2 / 2 =
    // 0.250.
    EXPECT_TRUE(Globals().DataProcessed());
    // Respondent 1 named apple pie twice (places 1 and 2; the last counts) and banana third (L = 3);
    // respondent 2 banana, cold (L = 2). Banana: (3 - 3 + 1) / 3 + (2 - 1 + 1) / 2 = 4 / 3 over N = 2.
    EXPECT_EQ(Rows(TDisplayWinBaseTestAccess::Grid(Display(), TTabKind::ItemFreq)),
              (std::vector<QStringList>{
                  {"banana", "100.0", " 2.00", " 0.667"},
                  {"apple_pie", " 50.0", " 2.00", " 0.333"},
                  {"cold", " 50.0", " 2.00", " 0.250"},
              }));

    // File/New without the template in the program folder: an empty, untitled workbench, of which nothing
    // was done yet.
    ASSERT_EQ(m_main->StatusText(), QStringLiteral(" Done."));
    const QString caption = m_main->windowTitle();
    // No template file stands beside the program here.
    m_main->Action(TCommand::FileNew1)->trigger();
    EXPECT_EQ(m_main->StatusText(), QString());
    EXPECT_EQ(m_main->windowTitle(), caption) << "the caption keeps the study's name (as the README says)";
    // The new workbench is named Untitled.txt.
    EXPECT_EQ(Manager().SourceFile(), QStringLiteral("Untitled.txt"));
    EXPECT_TRUE(Manager().IsSourceEmpty());
    // An empty workbench shows only the Text Data.
    EXPECT_EQ(Display().VisibleTabCaptions(), QStringList{"Text Data"});
}

TEST_F(TFreelistsWorkbenchTest, ProgressWithTheSamePercentageTwiceChangesNothing)
{
    m_main->ShowProgressGauge(true);
    EXPECT_TRUE(TMain_FTestAccess::Gauge(*m_main)->isVisible());
    // The gauge stands at x 140 in its parent.
    EXPECT_EQ(TMain_FTestAccess::Gauge(*m_main)->x(), 140);
    m_main->SetProgress(QStringLiteral("Processing item frequences"), 40);
    EXPECT_EQ(m_main->StatusText(), QStringLiteral("Processing item frequences"));
    EXPECT_EQ(TMain_FTestAccess::Gauge(*m_main)->value(), 40);
    // A second call with the same percentage changes nothing, not even the text.
    m_main->SetProgress(QStringLiteral("another text"), 40);
    EXPECT_EQ(m_main->StatusText(), QStringLiteral("Processing item frequences"));
    m_main->ShowProgressGauge(false);
    EXPECT_FALSE(TMain_FTestAccess::Gauge(*m_main)->isVisible());
}

TEST_F(TFreelistsWorkbenchTest, FilePrintGoesToThePrinterOrSaysThereIsNone)
{
    TDialogScript script;
    Open(script, Fixture("exampleA.txt"));
    // Without printers the command only says so; the rest needs a printer.
    if (QPrinterInfo::availablePrinters().isEmpty()) {
        script.Message(QStringLiteral("There are no available printers found in the system."),
                       TMsgDlgType::Information);
        m_main->Action(TCommand::FilePrint1)->trigger();
        return;
    }
    // A report tab is never printed, and the user is told so once the print dialog is confirmed.
    ASSERT_EQ(Display().CurrentTabKind(), TTabKind::ItemFreq);
    // Accepts the print dialog.
    script.Form(QStringLiteral("Print"), [](QDialog&) { return int(mrOk); });
    script.Message(QStringLiteral("Nothing to print: the frequency reports are not printed."),
                   TMsgDlgType::Information);
    m_main->Action(TCommand::FilePrint1)->trigger();
    EXPECT_TRUE(script.Done());
    // The Text Data prints through the system's print queue.
    ClickTab(QStringLiteral("Text Data"));
    // Accepted, the dialog sends the Text Data on with no box.
    script.Form(QStringLiteral("Print"), [](QDialog&) { return int(mrOk); });
    m_main->Action(TCommand::FilePrint1)->trigger();
}

TEST_F(TFreelistsWorkbenchTest, TheFrameStandsInsideTheWorkArea)
{
    m_main->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(m_main.get()));
    QCoreApplication::processEvents();
    // The check needs a frame, so frame and inner geometry must differ.
    ASSERT_NE(m_main->frameGeometry(), m_main->geometry()) << "the test platform gives windows a frame";
    // With a work area at (0, 0) of 1280 by 1024, the frame is expected at (2, 2), 1278 by 1022.
    const QRect work = QGuiApplication::primaryScreen()->availableGeometry();
    // The frame, not the inner area, is 2 pixels in from the corner and 2 pixels smaller than the work area.
    EXPECT_EQ(m_main->frameGeometry(), QRect(work.topLeft() + QPoint(2, 2), work.size() - QSize(2, 2)));
}

TEST_F(TFreelistsWorkbenchTest, AFailedReadBackOfTheTextDataNamesTheStudyShown)
{
    TDialogScript script;
    // The helper gets the study's path, an attribute tab to go to, the text of bad_header.txt and
    // the reader's reason expected.
    Open(script, Fixture("exampleA.txt"));
    // A free-list text that cannot be read (a text of no free-list section gets the format rules instead,
    // as ATextThatIsNoFreelistStudyIsShownUnderItsOwnNameAndF9SaysWhy shows).
    ExpectAFailedReadBackNamesTheStudyShown(
        *m_main, TDisplayWinBaseTestAccess::Source(Display()), TDisplayWinBaseTestAccess::Tabs(Display()),
        Fixture("exampleA.txt"), QStringLiteral("I - Attr.Matrix"),
        QString::fromUtf8(ReadFileBytes(Fixture("bad_header.txt"))),
        QStringLiteral("Error:  Respondents data section - Incompatible data format (number of columns)"));
}

/// A frequency run that fails ends as every run does: its message, both report tabs with "I - Frequencies"
/// current, and no out-of-date signal; the reports stay as they were.
TEST_F(TFreelistsWorkbenchTest, AFailedFrequencyRunKeepsTheReportsAndStopsTheSignal)
{
    TDialogScript script;
    Open(script, Fixture("exampleA.txt"));
    // Reports captured before the failure, for comparison after it.
    const std::vector<QStringList> items =
        Rows(TDisplayWinBaseTestAccess::Grid(Display(), TTabKind::ItemFreq));
    const std::vector<QStringList> respondents =
        Rows(TDisplayWinBaseTestAccess::Grid(Display(), TTabKind::RespFreq));
    ASSERT_EQ(items.size(), 5u);

    // Given every respondent unticked: the reports are stale and say so
    TDisplayWin_FTestAccess::Tools(Display())->RespondentsTree()->UncheckAll();
    ASSERT_TRUE(Display().NeedUpdateBlinking());

    // When the frequency run (F9) fails
    const QString failure = QStringLiteral("Not enough enabled Respondents to continue processing");
    script.Message(failure, TMsgDlgType::Information);
    const int mark = LogMark();
    m_main->Action(TCommand::ItemsFrequency1)->trigger();

    // Then the log and the box say why, the signal is off and the report tabs show the reports as they were
    EXPECT_TRUE(script.Done());
    EXPECT_TRUE(LogSince(mark).contains(QStringLiteral("Error:  ") + failure));
    EXPECT_FALSE(Globals().DataProcessed());
    EXPECT_FALSE(Display().NeedUpdateBlinking());
    EXPECT_FALSE(TDisplayWin_FTestAccess::NeedUpdatePanel(Display())->isVisible());
    // After a failure the status stays empty.
    EXPECT_EQ(m_main->StatusText(), QString()) << "never \"Done.\" after a failure";
    EXPECT_EQ(Display().VisibleTabCaptions(), (QStringList{"Text Data", "I - Attr.Matrix", "R - Attr.Matrix",
                                                           "I - Frequencies", "R - Frequencies"}));
    EXPECT_EQ(Display().CurrentTabKind(), TTabKind::ItemFreq);
    EXPECT_EQ(Rows(TDisplayWinBaseTestAccess::Grid(Display(), TTabKind::ItemFreq)), items);
    EXPECT_EQ(Rows(TDisplayWinBaseTestAccess::Grid(Display(), TTabKind::RespFreq)), respondents);

    // Respondents/Frequency Analysis runs again, fails the same way and shows "R - Frequencies".
    script.Message(failure, TMsgDlgType::Information);
    // The respondent run fails the same way but brings R - Frequencies forward.
    m_main->Action(TCommand::RespondentsFrequency1)->trigger();
    EXPECT_TRUE(script.Done());
    EXPECT_EQ(Display().CurrentTabKind(), TTabKind::RespFreq);
    EXPECT_FALSE(Display().NeedUpdateBlinking());
    EXPECT_EQ(Rows(TDisplayWinBaseTestAccess::Grid(Display(), TTabKind::RespFreq)), respondents);
}

/// "Done." says the reports are those of the data shown: typing into the Text Data or an attribute cell
/// takes it away at once, and the reports show the out-of-date signal until the next run says it again.
TEST_F(TFreelistsWorkbenchTest, DoneLeavesTheStatusWhileAnEditIsPending)
{
    // Two ways of making an edit pending: a key in the Text Data and a value typed into a cell.
    const std::pair<const char*, std::function<void()>> edits[] = {
        {"a key in the Text Data",
         [this]() {
             ClickTab(QStringLiteral("Text Data"));
             QPlainTextEdit* editor = TDisplayWinBaseTestAccess::Source(Display());
             // At the end of the title line: the study changes (a key that changes nothing leaves the
             // reports current once taken over).
             QTextCursor cursor(editor->document()->findBlockByNumber(1));
             cursor.movePosition(QTextCursor::EndOfBlock);
             editor->setTextCursor(cursor);
             // Types at the end of the title line, block 1, after "*title" in block 0.
             QTest::keyClicks(editor, QStringLiteral(" x"));
         }},
        {"a value typed into R - Attr.Matrix",
         [this]() {
             ClickTab(QStringLiteral("R - Attr.Matrix"));
             TStringAlignGrid* grid = TDisplayWinBaseTestAccess::Grid(Display(), TTabKind::RespAttr);
             // Cell (2, 2) is R2's Age.
             ASSERT_EQ(grid->Cell(2, 2), QStringLiteral("51"));
             ASSERT_TRUE(grid->EditCell(2, 2));
             // OpenCellEditor finds the editor that EditCell opened.
             QLineEdit* editor = OpenCellEditor(grid);
             ASSERT_NE(editor, nullptr);
             editor->selectAll();
             QTest::keyClicks(editor, QStringLiteral("52"));
         }},
    };
    // Each case opens exampleA afresh.
    for (const auto& [name, edit] : edits) {
        SCOPED_TRACE(name);
        TDialogScript script;
        Open(script, Fixture("exampleA.txt"));
        ASSERT_EQ(m_main->StatusText(), QStringLiteral(" Done."));
        edit();
        ASSERT_TRUE(Globals().DataChanged());
        // trimmed() keeps a lone space from passing as a status.
        EXPECT_EQ(m_main->StatusText().trimmed(), QString()) << "the reports are those of the data before";
        ClickTab(QStringLiteral("I - Frequencies"));
        EXPECT_TRUE(Display().NeedUpdateBlinking());
        // The run gives " Done." back and ends the signal.
        Trigger(TCommand::ItemsFrequency1);
        EXPECT_EQ(m_main->StatusText(), QStringLiteral(" Done."));
        EXPECT_FALSE(Display().NeedUpdateBlinking());
    }
}

/// An edit of the Text Data or of an attribute table, taken over when its tab is left, leaves both reports as
/// they were, with the out-of-date signal over them until the next run.
TEST_F(TFreelistsWorkbenchTest, ATakenOverEditLeavesTheReportsUnderTheOutOfDateSignal)
{
    struct Case
    {
        const char* name;
        const char* tab;
        std::function<void()> edit;
    };
    const Case cases[] = {
        {"Text Data", "Text Data",
         [this]() {
             QPlainTextEdit* editor = TDisplayWinBaseTestAccess::Source(Display());
             QString text = editor->toPlainText();
             // R2's line in the respondent section, Sex M and Age 51.
             ASSERT_TRUE(text.contains(QStringLiteral("R2\tM\t51")));
             editor->setPlainText(text.replace(QStringLiteral("R2\tM\t51"), QStringLiteral("R2\tM\t52")));
         }},
        {"respondent attributes", "R - Attr.Matrix",
         [this]() {
             TStringAlignGrid* grid = TDisplayWinBaseTestAccess::Grid(Display(), TTabKind::RespAttr);
             ASSERT_EQ(grid->Cell(2, 2), QStringLiteral("51"));
             Display().SetDataChanged(true); // what opening the cell editor does
             grid->SetCell(2, 2, QStringLiteral("52"));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TDialogScript script;
        Open(script, Fixture("exampleA.txt"));
        const std::vector<QStringList> items =
            Rows(TDisplayWinBaseTestAccess::Grid(Display(), TTabKind::ItemFreq));
        const std::vector<QStringList> respondents =
            Rows(TDisplayWinBaseTestAccess::Grid(Display(), TTabKind::RespFreq));
        ClickTab(QString::fromLatin1(c.tab));
        c.edit();
        ASSERT_TRUE(Globals().DataChanged());

        ClickTab(QStringLiteral("I - Frequencies"));
        EXPECT_FALSE(Globals().DataChanged());
        // Data cell (2, 1) is R2's Age, grid row 2 below the header.
        EXPECT_EQ(Manager().Data().Respondents.Data().GetCell(2, 1), QStringLiteral("52")) << "taken over";
        EXPECT_FALSE(Globals().DataProcessed());
        // The taken-over edit leaves both reports as they were.
        EXPECT_EQ(Rows(TDisplayWinBaseTestAccess::Grid(Display(), TTabKind::ItemFreq)), items);
        EXPECT_EQ(Rows(TDisplayWinBaseTestAccess::Grid(Display(), TTabKind::RespFreq)), respondents);
        EXPECT_TRUE(Display().NeedUpdateBlinking());

        m_main->Action(TCommand::ItemsFrequency1)->trigger();
        EXPECT_TRUE(Globals().DataProcessed());
        EXPECT_FALSE(Display().NeedUpdateBlinking());
    }
}

/// File/New with the template: the template's text in the Text Data, current, and the two attribute tabs
/// beside it, empty until the text is read; the filtering trees start empty.
TEST_F(TFreelistsWorkbenchTest, NewWithTheTemplateShowsTheTextDataAndBothAttributeTabs)
{
    TDialogScript script;
    Open(script, Fixture("exampleA.txt"));
    // The template's path beside the program.
    const QString templateFile = TOLMManager::TemplateFileName();
    // exampleA serves as the template; it is removed right after the command, so later tests find
    // none.
    ASSERT_TRUE(QFile::copy(Fixture("exampleA.txt"), templateFile));
    m_main->Action(TCommand::FileNew1)->trigger();
    QFile::remove(templateFile);

    EXPECT_EQ(Manager().SourceFile(), templateFile);
    EXPECT_EQ(Display().VisibleTabCaptions(),
              (QStringList{"Text Data", "I - Attr.Matrix", "R - Attr.Matrix"}));
    EXPECT_EQ(Display().CurrentTabKind(), TTabKind::Source);
    // The editor shows "\n" line ends.
    EXPECT_TRUE(TDisplayWinBaseTestAccess::Source(Display())->toPlainText().startsWith(
        QStringLiteral("*title\nFruit free lists, pilot")));
    for (const TTabKind kind : {TTabKind::ItemAttr, TTabKind::RespAttr}) {
        const TStringAlignGrid* grid = TDisplayWinBaseTestAccess::Grid(Display(), kind);
        // An empty attribute grid is a single empty cell.
        EXPECT_TRUE(grid->RowCount() == 1 && grid->ColCount() == 1 && grid->Cell(0, 0).isEmpty());
    }
    EXPECT_EQ(TToolsTreeTestAccess::Tree(*TDisplayWin_FTestAccess::Tools(Display())->RespondentsTree())
                  ->topLevelItemCount(),
              0)
        << "the trees of the study shown before are gone";
    EXPECT_TRUE(Globals().DataChanged()) << "the template waits to be read";
    EXPECT_FALSE(Globals().DataProcessed());

    // Leaving the Text Data reads the template.
    ClickTab(QStringLiteral("R - Attr.Matrix"));
    EXPECT_FALSE(Globals().DataChanged());
    // Header plus five respondents.
    EXPECT_EQ(TDisplayWinBaseTestAccess::Grid(Display(), TTabKind::RespAttr)->RowCount(), 6);
    EXPECT_EQ(Manager().Data().Respondents.GetIDs(), (QStringList{"R1", "R2", "R3", "R4", "R5"}));
}

/// An attribute tab left empty (a study whose lists are all empty reads, fails its check and has no items)
/// is no grid with a blank cell: the user goes from it to the Text Data to mend the study, with no message.
TEST_F(TFreelistsWorkbenchTest, AnEmptyAttributeTabNeverKeepsTheUserFromTheTextData)
{
    TDialogScript script;
    // A study whose lists are all empty: it reads, fails its check and has no items.
    Open(script, Fixture("lists_to_come.txt"));
    ASSERT_FALSE(Globals().DataProcessed()) << "the study fails its check";
    ASSERT_EQ(Display().VisibleTabCaptions(),
              (QStringList{"Text Data", "I - Attr.Matrix", "R - Attr.Matrix"}));
    const TStringAlignGrid* items = TDisplayWinBaseTestAccess::Grid(Display(), TTabKind::ItemAttr);
    // The item attribute grid is a single empty cell.
    ASSERT_TRUE(items->RowCount() == 1 && items->ColCount() == 1 && items->Cell(0, 0).isEmpty());

    ClickTab(QStringLiteral("I - Attr.Matrix"));
    ASSERT_EQ(Display().CurrentTabKind(), TTabKind::ItemAttr);
    ClickTab(QStringLiteral("Text Data"));
    EXPECT_TRUE(script.Done()) << "no blank-cell message";
    EXPECT_EQ(Display().CurrentTabKind(), TTabKind::Source);

    // A blank cell in a filled attribute table still keeps the user there.
    ClickTab(QStringLiteral("R - Attr.Matrix"));
    TStringAlignGrid* grid = TDisplayWinBaseTestAccess::Grid(Display(), TTabKind::RespAttr);
    ASSERT_EQ(grid->Cell(1, 0), QStringLiteral("Sex"));
    Display().SetDataChanged(true);
    // R1's Sex cell emptied in a filled table.
    grid->SetCell(1, 1, QString());
    script.Message(
        QStringLiteral("Respondent attribute tab contains empty value(s). Check attribute \"Sex\"."),
        TMsgDlgType::Information);
    ClickTab(QStringLiteral("Text Data"));
    EXPECT_TRUE(script.Done());
    EXPECT_EQ(Display().CurrentTabKind(), TTabKind::RespAttr);
}

/// Print of an attribute table: it prints while the data are processed; after an edit (not yet computed)
/// nothing is printed and the user is told to run the frequencies first. The edit is not taken over by the
/// print.
TEST_F(TFreelistsWorkbenchTest, AnAttributeTablePrintsOnlyWhileTheDataAreProcessed)
{
    TDialogScript script;
    Open(script, Fixture("exampleA.txt"));
    QTemporaryDir folder;
    ClickTab(QStringLiteral("R - Attr.Matrix"));
    // Prints the current tab to a PDF file and returns whether anything was printed.
    const auto print = [&](const QString& name) {
        QPrinter printer;
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(folder.filePath(name));
        return Manager().PrintTab(&printer);
    };
    EXPECT_TRUE(print(QStringLiteral("processed.pdf")));
    EXPECT_TRUE(ReadFileBytes(folder.filePath(QStringLiteral("processed.pdf"))).startsWith("%PDF"));

    TStringAlignGrid* grid = TDisplayWinBaseTestAccess::Grid(Display(), TTabKind::RespAttr);
    Display().SetDataChanged(true);
    // R2's Age changed in the grid, with the edit flagged as pending.
    grid->SetCell(2, 2, QStringLiteral("52"));
    EXPECT_FALSE(print(QStringLiteral("edited.pdf")));
    // A refused print writes no file.
    EXPECT_FALSE(QFile::exists(folder.filePath(QStringLiteral("edited.pdf"))));
    EXPECT_TRUE(Globals().DataChanged()) << "the edit stays pending";
    // The study keeps R2's Age of 51: the print did not take the edit over.
    EXPECT_EQ(Manager().Data().Respondents.Data().GetCell(2, 1), QStringLiteral("51"));

    // The print dialog needs a printer.
    if (!QPrinterInfo::availablePrinters().isEmpty()) {
        script.Form(QStringLiteral("Print"), [](QDialog&) { return int(mrOk); });
        script.Message(QStringLiteral("Nothing to print: run the Frequency Analysis first."),
                       TMsgDlgType::Information);
        m_main->Action(TCommand::FilePrint1)->trigger();
        EXPECT_TRUE(script.Done());
        EXPECT_TRUE(Globals().DataChanged());
    }
}

/// Saying "Saved." when nothing was written would be a false report: a Save As cancelled in its dialog
/// writes nothing and says nothing, on every kind of tab.
TEST_F(TFreelistsWorkbenchTest, ACancelledSaveAsSaysNothing)
{
    TDialogScript script;
    Open(script, Fixture("exampleA.txt"));
    for (const char* tab : {"Text Data", "I - Attr.Matrix", "I - Frequencies"}) {
        SCOPED_TRACE(tab);
        ClickTab(QString::fromLatin1(tab));
        m_main->SetStatusText(QString());
        const int mark = LogMark();
        // Cancels the next save dialog.
        script.Cancel(TDialogKind::SaveFile);
        m_main->Action(TCommand::FileSaveAs1)->trigger();
        EXPECT_TRUE(script.Done());
        EXPECT_EQ(m_main->StatusText(), QString());
        // A cancel logs nothing.
        EXPECT_EQ(LogSince(mark), QStringList());
    }
}

/// The tool bar's Cut, Copy and Paste are the standard edit actions of the focused control: in a cell editor
/// they work on its text, not on the grid's cells as the Edit menu's commands do. A cut or paste in the Text
/// Data starts a run of edits as typing does.
TEST_F(TFreelistsWorkbenchTest, TheToolBarEditsTheFocusedControl)
{
    TDialogScript script;
    Open(script, Fixture("exampleA.txt"));
    // The tool bar's own Cut, Copy and Paste actions.
    const QList<QAction*> tools = m_main->findChild<QToolBar*>(QStringLiteral("ToolBar1"))->actions();
    for (const TCommand command : {TCommand::EditCut2, TCommand::EditCopy2, TCommand::EditPaste2}) {
        EXPECT_TRUE(tools.contains(m_main->Action(command))) << CommandName(command).toStdString();
    }
    m_main->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(m_main.get()));

    ClickTab(QStringLiteral("R - Attr.Matrix"));
    TStringAlignGrid* grid = TDisplayWinBaseTestAccess::Grid(Display(), TTabKind::RespAttr);
    ASSERT_TRUE(grid->EditCell(1, 1));
    QLineEdit* cell = nullptr;
    // Takes the visible QLineEdit opened by EditCell.
    for (QLineEdit* editor : grid->viewport()->findChildren<QLineEdit*>()) {
        if (editor->isVisible()) {
            cell = editor;
        }
    }
    ASSERT_NE(cell, nullptr);
    cell->setFocus();
    QApplication::processEvents();
    ASSERT_EQ(QApplication::focusWidget(), cell);
    cell->setText(QStringLiteral("Female"));
    // Selects "Fem", the first three characters.
    cell->setSelection(0, 3);
    m_main->Action(TCommand::EditCopy2)->trigger();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("Fem"));
    m_main->Action(TCommand::EditCut2)->trigger();
    EXPECT_EQ(cell->text(), QStringLiteral("ale"));
    // Paste puts "Fem" back at the caret, which the cut left at 0.
    m_main->Action(TCommand::EditPaste2)->trigger();
    EXPECT_EQ(cell->text(), QStringLiteral("Female"));
    // Escape closes the cell editor and discards its text.
    QTest::keyClick(cell, Qt::Key_Escape);

    ClickTab(QStringLiteral("Text Data"));
    QPlainTextEdit* editor = TDisplayWinBaseTestAccess::Source(Display());
    editor->setFocus();
    QApplication::processEvents();
    ASSERT_EQ(QApplication::focusWidget(), editor);
    QTextCursor cursor = editor->textCursor();
    cursor.setPosition(0);
    // Selects the first character, the "*" of "*title".
    cursor.setPosition(1, QTextCursor::KeepAnchor);
    editor->setTextCursor(cursor);
    // Cleared, so the cut has to set it again.
    Globals().TextEditRecorded = false;
    m_main->Action(TCommand::EditCut2)->trigger();
    EXPECT_TRUE(Globals().TextEditRecorded);
    EXPECT_TRUE(Globals().DataChanged());
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("*"));
    Globals().TextEditRecorded = false;
    m_main->Action(TCommand::EditPaste2)->trigger();
    EXPECT_TRUE(Globals().TextEditRecorded);
    EXPECT_TRUE(editor->toPlainText().startsWith(QStringLiteral("*title")));
}

TEST_F(TFreelistsWorkbenchTest, SaveAsKeepsAUsersFileNamedLikeOneASaveLeaves)
{
    TDialogScript script;
    Open(script, Fixture("exampleA.txt"));
    ClickTab(QStringLiteral("Text Data"));
    QTemporaryDir folder;
    // The suffix gives the user's file the shape of a save's temporary file.
    const QString draft = folder.filePath(QStringLiteral("notes.txt.~draft00000001"));
    // Given the Text Data saved under a name of the user's that has the shape of a save's temporary file
    script.SaveFile(draft);
    m_main->Action(TCommand::FileSaveAs1)->trigger();
    ASSERT_EQ(m_main->StatusText(), QStringLiteral(" Saved."));
    const QByteArray drafted = ReadFileBytes(draft);
    ASSERT_TRUE(drafted.startsWith("*title"));
    // When it is saved as notes.txt, long after
    const TElevenMinutesLater later;
    script.SaveFile(folder.filePath(QStringLiteral("notes.txt")));
    m_main->Action(TCommand::FileSaveAs1)->trigger();
    // Then the user's file is still there as it was
    EXPECT_EQ(m_main->StatusText(), QStringLiteral(" Saved."));
    // The user's file is left byte for byte as it was.
    EXPECT_EQ(ReadFileBytes(draft), drafted);
    EXPECT_EQ(ReadFileBytes(folder.filePath(QStringLiteral("notes.txt"))), drafted);
}

TEST_F(TFreelistsWorkbenchTest, SaveAllReadsTheFolderOnce)
{
    TDialogScript script;
    Open(script, Fixture("exampleA.txt"));
    QTemporaryDir folder;
    const long before = TStagedFileTestAccess::FolderReadCount();
    script.Folder(folder.path());
    m_main->Action(TCommand::FileSaveAll1)->trigger();
    ASSERT_EQ(m_main->StatusText(), QStringLiteral(" Done."));
    // One read of the folder serves all three files.
    EXPECT_EQ(TStagedFileTestAccess::FolderReadCount() - before, 1) << "for its three files";
}

// A text that is no free-list study, replaced by a whole study (select all, paste) and F9: the mended study
// shows every tab File/Open of the same study shows, in the same order.
TEST_F(TFreelistsWorkbenchTest, AStudyMendedInTheTextDataShowsTheTabsOfAnOpenedStudy)
{
    TDialogScript script;
    Open(script, Fixture("exampleA.txt"));
    const QStringList opened = Display().VisibleTabCaptions();
    ASSERT_TRUE(opened.contains(QStringLiteral("I - Attr.Matrix")));
    // Opening a text with no free-list section leaves only the Text Data.
    m_main->OpenSource(Fixture("pilesorts_only.txt"));
    ASSERT_EQ(Display().VisibleTabCaptions(), QStringList{QStringLiteral("Text Data")});
    QFile file(Fixture("exampleA.txt"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QPlainTextEdit* editor = TDisplayWinBaseTestAccess::Source(Display());
    editor->setFocus();
    // The whole study goes through the clipboard, so the editor receives it as a paste.
    QApplication::clipboard()->setText(QString::fromUtf8(file.readAll()));
    editor->selectAll();
    editor->paste();
    // F9 reads the pasted text, checks it and computes.
    m_main->Action(TCommand::ItemsFrequency1)->trigger();
    EXPECT_TRUE(Globals().DataProcessed());
    EXPECT_EQ(Display().VisibleTabCaptions(), opened);
    m_main->Action(TCommand::ItemsFrequency1)->trigger();
    EXPECT_EQ(Display().VisibleTabCaptions(), opened) << "F9 again changes nothing";
}
