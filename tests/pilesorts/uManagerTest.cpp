// SPDX-License-Identifier: MIT
#include "pilesorts/uManager.h"

#include "core/uGlobalVars.h"
#include "core/uPilesorts.h"
#include "core/uRegistry.h"
#include "core/ui/fLog.h"
#include "core/ui/uElidedLabel.h"
#include "pilesorts/fDisplayWin.h"
#include "pilesorts/fMain.h"
#include "pilesorts/fPilesortsSections.h"
#include "platform/uEvents.h"
#include "platform/uPageControl.h"
#include "platform/uStringAlignGrid.h"

#include "WindowTestSupport.h"

#include "common/CellEditorKeys.h"
#include "common/DialogScript.h"
#include "common/DisplayWinBaseTestAccess.h"
#include "common/SectionPickerTestAccess.h"
#include "common/TestSupport.h"
#include "network/ui/ExternalTools.h"

#include <QCheckBox>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QTemporaryDir>
#include <QTest>

namespace {

/// A shown main window with settings in a throw-away folder and no waiting.
class TLoadRoadTest : public TPilesortsWindowTest
{
protected:
    static QString Fixture(const char* name)
    {
        return TestDataPath(QStringLiteral("pilesorts/uManager/") + QString::fromLatin1(name));
    }

    void ClickTab(const QString& caption)
    {
        ClickVisibleTab(TDisplayWinBaseTestAccess::Tabs(Display()), caption);
    }
};

} // namespace

// Opens small.txt and follows the whole load: the log lines in order, status, caption, tabs, the
// Text Data written back and the matrices. The expected figures fit piles r1 {a b}{c d}, r2 {a b
// c}{d}, r3 {a}{b}{c d}. Aggregate a–b: together for r1 and r2, so 2/3 = 0.667. Agreement r1–r2:
// the six pairs ab, ac, ad, bc, bd, cd match for ab, ad and bd, so 3/6 = 0.500. Agreement r1–r3:
// all pairs but ab match, so 5/6 = 0.833.
TEST_F(TLoadRoadTest, OpeningAStudyReadsChecksProcessesAndShowsIt)
{
    const QString study = Fixture("small.txt");
    TDialogScript script;
    // LogMark records where the log stands, so LogSince returns only the lines written from here
    // on; the blank entries in expectedLog are the separators the load writes before each phase.
    const int mark = LogMark();
    // Open answers the File/Open dialog through the script with the given path and triggers the
    // command.
    Open(script, study);

    const QStringList expectedLog = {
        QString(),
        QStringLiteral("Loading source data from file ") + study,
        QStringLiteral("Loading data:  ") + study,
        QStringLiteral("Loading objects"),
        QStringLiteral("Checking integrity of data"),
        QStringLiteral("Successfully loaded."),
        QString(),
        QStringLiteral("Running Items/Respondents MDS"),
        QStringLiteral("Running data processing"),
        QStringLiteral("Processing pilesorts data"),
        QStringLiteral("Creating Individual Proximity Matrices"),
        QStringLiteral("Creating Aggregate Proximity Matrix"),
        QStringLiteral("Creating Respondent by Respondent Agreement Matrix"),
    };
    EXPECT_EQ(LogSince(mark), expectedLog);
    // The status text keeps its leading blank.
    EXPECT_EQ(m_main->StatusText(), QStringLiteral(" Processed."));
    EXPECT_EQ(m_main->windowTitle(), study + QStringLiteral(" - Visual Korvanta 1.0 - Pilesorts"));
    EXPECT_EQ(Display().SourceTitle(), QStringLiteral("Four things"));
    // The log window closes only after a successful load; the failed-check test below expects it
    // to stay open.
    EXPECT_FALSE(m_main->Log()->isVisible()) << "the log closes after a successful load";
    // A fresh load leaves the results current and no edit pending.
    EXPECT_TRUE(Globals().DataProcessed());
    EXPECT_FALSE(Globals().DataChanged());
    // A fresh load leaves nothing to undo or redo, so both history commands start disabled.
    EXPECT_FALSE(m_main->Action(TCommand::EditUndo1)->isEnabled());
    EXPECT_FALSE(m_main->Action(TCommand::EditRedo1)->isEnabled());

    // After processing, the result tabs join the data tabs and Items MDS becomes the current tab.
    EXPECT_EQ(Display().VisibleTabCaptions(),
              (QStringList{QStringLiteral("Text Data"), QStringLiteral("I - Attr.Matrix"),
                           QStringLiteral("R - Attr.Matrix"), QStringLiteral("Items MDS"),
                           QStringLiteral("Resp. MDS")}));
    EXPECT_EQ(Display().CurrentTabKind(), TTabKind::ItemMDS);

    // The Text Data is the data as the program holds it, written back in the data language.
    const QStringList text = TDisplayWinBaseTestAccess::Source(Display())->toPlainText().split(u'\n');
    // Guards the indexing below: at least three lines must exist before the first two are read.
    ASSERT_GE(text.size(), 3);
    EXPECT_EQ(text[0], QStringLiteral("*title"));
    EXPECT_EQ(text[1], QStringLiteral("Four things"));

    // A range of {-1, -1, -1, -1} copies every cell, header row and row-label column included,
    // with CRLF after each row. Column 0 is the row label, then id, name and enabled, so grid cell
    // (c, r) is data cell (c-1, r-1).
    TStringAlignGrid* items = TDisplayWinBaseTestAccess::Grid(Display(), TTabKind::ItemAttr);
    EXPECT_EQ(
        items->CopyText({-1, -1, -1, -1}, u'\t'),
        QStringLiteral("\tid\tname\tenabled\r\na\ta\tNew_York\tyes\r\nb\tb\tbeta\tyes\r\nc\tc\tgamma\tyes\r\n"
                       "d\td\tdelta\tyes\r\n"));
    // The info line counts items and enabled items, four of each for this study.
    EXPECT_EQ(Display().TabInfo(TTabKind::ItemAttr), QStringLiteral("Items:  4     Items enabled:  4"));
    EXPECT_EQ(Display().TabInfo(TTabKind::RespAttr),
              QStringLiteral("Respondents:  3     Respondents enabled:  3"));

    // Aggregate proximity worked out by hand: the share of the three respondents who put a pair together.
    EXPECT_EQ(
        TDisplayWinBaseTestAccess::Grid(Display(), TTabKind::ItemAggProx)->CopyText({-1, -1, -1, -1}, u'|'),
        QStringLiteral("|a|b|c|d\r\n"
                       "a| 1.000| 0.667| 0.333| 0.000\r\n"
                       "b| 0.667| 1.000| 0.333| 0.000\r\n"
                       "c| 0.333| 0.333| 1.000| 0.667\r\n"
                       "d| 0.000| 0.000| 0.667| 1.000\r\n"));
    // Agreement by hand: equal same-pile answers over the six item pairs, 2j / (4 x 3); diagonal 0.
    EXPECT_EQ(TDisplayWinBaseTestAccess::Grid(Display(), TTabKind::RespAgr)->CopyText({-1, -1, -1, -1}, u'|'),
              QStringLiteral("|r1|r2|r3\r\n"
                             "r1| 0.000| 0.500| 0.833\r\n"
                             "r2| 0.500| 0.000| 0.333\r\n"
                             "r3| 0.833| 0.333| 0.000\r\n"));
}

// The bundled example study opens and processes. The column counts include the label column, so 21
// columns mean 20 items and 16 mean 15 respondents.
TEST_F(TLoadRoadTest, TheExampleStudyOpens)
{
    TDialogScript script;
    Open(script, ExampleDataPath(QStringLiteral("animals.txt")));
    EXPECT_EQ(m_main->StatusText(), QStringLiteral(" Processed."));
    // The whole title is kept, parentheses and comma included.
    EXPECT_EQ(Display().SourceTitle(), QStringLiteral("Animals of the valley (card sort, spring fieldwork)"));
    EXPECT_EQ(TDisplayWinBaseTestAccess::Grid(Display(), TTabKind::ItemAggProx)->ColCount(), 21);
    EXPECT_EQ(TDisplayWinBaseTestAccess::Grid(Display(), TTabKind::RespAgr)->ColCount(), 16);
}

// The study is written byte for byte with CRLF line ends. Its item and respondent sections carry
// columns whose names start with "_" next to the user's own "sex" column.
TEST_F(TLoadRoadTest, OpeningAStudyDropsTheColumnsEarlierResultsLeftInIt)
{
    // Given a study saved after a consensus and an attribute clustering: results of that run ("_" columns)
    QTemporaryDir folder;
    const QString study = folder.filePath(QStringLiteral("results.txt"));
    // The write must succeed before the open, or a later failure would come from a missing file
    // rather than from the columns.
    ASSERT_TRUE(WriteFileBytes(study, "*title\r\nFour things\r\n\r\n*item data\r\nid name _partition_x\r\n"
                                      "a alpha 1\r\nb beta 1\r\nc gamma 2\r\nd delta 2\r\n\r\n"
                                      "*respondent data\r\nid sex _competence\r\nr1 f 0.627\r\n"
                                      "r2 m -0.167\r\nr3 f 0.706\r\n\r\n*pilesorts\r\nrespondent r1\r\n"
                                      "pile 1: a b\r\npile 2: c d\r\nrespondent r2\r\npile 1: a b c\r\n"
                                      "pile 2: d\r\nrespondent r3\r\npile 1: a\r\npile 2: b\r\n"
                                      "pile 3: c d\r\n"));
    // When it is opened with File/Open
    TDialogScript script;
    Open(script, study);
    // ASSERT stops here if processing did not finish, since the column checks would then say
    // nothing.
    ASSERT_EQ(m_main->StatusText(), QStringLiteral(" Processed."));
    // Then the results of the earlier run are gone with their columns (a new run makes them afresh), the
    // user's columns stay
    EXPECT_EQ(Data().Respondents.Variables().IndexOf(QStringLiteral("_competence")), -1);
    // IndexOf gives -1 for a column that is no longer there, while a kept column such as "sex"
    // gives an index of zero or more.
    EXPECT_EQ(Data().Items.Variables().IndexOf(QStringLiteral("_partition_x")), -1);
    EXPECT_GE(Data().Respondents.Variables().IndexOf(QStringLiteral("sex")), 0);
    // The respondent grid shows only id, sex and enabled: the dropped "_competence" leaves no
    // column behind.
    EXPECT_EQ(
        TDisplayWinBaseTestAccess::Grid(Display(), TTabKind::RespAttr)->CopyText({-1, -1, -1, -1}, u'\t'),
        QStringLiteral("\tid\tsex\tenabled\r\nr1\tr1\tf\tyes\r\nr2\tr2\tm\tyes\r\nr3\tr3\tf\tyes\r\n"));
    // The Text Data is rebuilt from the data held, so the dropped names must not appear in it
    // either.
    const QString text = TDisplayWinBaseTestAccess::Source(Display())->toPlainText();
    EXPECT_FALSE(text.contains(QStringLiteral("_competence")));
    EXPECT_FALSE(text.contains(QStringLiteral("_partition_x")));
}

TEST_F(TLoadRoadTest, AMissingFileIsReportedAndChangesNothing)
{
    TDialogScript script;
    // A first open of small.txt gives data that the failed open must keep.
    Open(script, Fixture("small.txt"));
    // The script queues answers in order: the file dialog gets a path that does not exist, then
    // the message box is expected with this exact text and the Information type.
    script.OpenFile(QStringLiteral("/no/such/study.txt"))
        .Message(QStringLiteral("File not found:  /no/such/study.txt"), TMsgDlgType::Information);
    m_main->Action(TCommand::FileOpen1)->trigger();
    EXPECT_EQ(Display().SourceTitle(), QStringLiteral("Four things"));
    // Four rows is the item count of small.txt, so the failed open left the data object untouched.
    EXPECT_EQ(m_main->Manager()->Data().Items.Data().RowCount(), 4) << "the previous data stay";
}

TEST_F(TLoadRoadTest, AnUnreadableFileKeepsThePreviousData)
{
    TDialogScript script;
    Open(script, Fixture("small.txt"));
    const QString bad = Fixture("no_sections.txt");
    // A file that exists but is rejected by the reader gets a Warning, unlike the Information
    // shown for a missing file.
    script.OpenFile(bad).Message(QStringLiteral("File read error:  ") + bad, TMsgDlgType::Warning);
    const int mark = LogMark();
    m_main->Action(TCommand::FileOpen1)->trigger();
    const QStringList lines = LogSince(mark);
    // The reader's own reason must follow the file-level error on the very next log line. indexOf
    // gives -1 if the first line is absent, and the ASSERT catches that before error + 1 is used.
    const qsizetype error = lines.indexOf(QStringLiteral("Error:  File read error:  ") + bad);
    ASSERT_GE(error, 0);
    ASSERT_LT(error + 1, lines.size());
    EXPECT_EQ(lines[error + 1], QStringLiteral("Error:  Invalid data language (DL) format"))
        << "the reader's own message says what is wrong";
    EXPECT_EQ(m_main->Manager()->Data().Items.Data().RowCount(), 4) << "the data object was not emptied";
    EXPECT_EQ(m_main->Manager()->Data().Title, QStringLiteral("Four things"));
    EXPECT_TRUE(Globals().DataProcessed()) << "the results still describe the data held";
    // The status must not be left at the reading text after the failure.
    EXPECT_NE(m_main->StatusText(), QStringLiteral(" Reading pilesorts ..."));
}

// Every failure kind is compared with one snapshot taken after a good open, so any change to what
// the user sees shows up as a field that differs.
TEST_F(TLoadRoadTest, AFailedOpenOrImportLeavesTheWindowAsItWas)
{
    // What the user sees of the study shown: its tabs, caption, title, data, results and source name.
    struct TShown
    {
        QStringList Tabs;
        TTabKind Tab = TTabKind::Source;
        QString Caption;
        QString Title;
        QString SourceFile;
        QString Aggregate;
        bool Processed = false;
        // The defaulted comparison compares each field in order; check below still compares field
        // by field so that a failure names the field.
        bool operator==(const TShown&) const = default;
    };
    // Builds the snapshot from the window, the manager and the globals. The Aggregate field is the
    // whole aggregate-proximity grid as text, so results that were recomputed or cleared change
    // it.
    const auto shown = [this] {
        return TShown{Display().VisibleTabCaptions(),
                      Display().CurrentTabKind(),
                      m_main->windowTitle(),
                      Display().SourceTitle(),
                      Manager().SourceFile(),
                      TDisplayWinBaseTestAccess::Grid(Display(), TTabKind::ItemAggProx)
                          ->CopyText({-1, -1, -1, -1}, u'|'),
                      Globals().DataProcessed()};
    };
    // The empty files are made in the settings folder that the fixture throws away: one with .txt
    // for File/Open and one with .ps for File/Import.
    const QString empty = QDir(m_settings.path()).filePath(QStringLiteral("empty.txt"));
    const QString emptyPs = QDir(m_settings.path()).filePath(QStringLiteral("empty.ps"));
    ASSERT_TRUE(WriteFileBytes(empty, QByteArray()));
    ASSERT_TRUE(WriteFileBytes(emptyPs, QByteArray()));
    const QString missing = QStringLiteral("/no/such/study.txt");
    const QString noSections = Fixture("no_sections.txt");
    TDialogScript script;
    Open(script, Fixture("small.txt"));
    // The snapshot is only worth taking once the good open has processed.
    ASSERT_TRUE(Globals().DataProcessed());
    const TShown before = shown();
    // Runs after each failed attempt; 4 is the item row count of small.txt.
    const auto check = [&] {
        const TShown after = shown();
        EXPECT_EQ(after.Tabs, before.Tabs) << "no result tab is hidden";
        EXPECT_EQ(after.Tab, before.Tab);
        EXPECT_EQ(after.Caption, before.Caption);
        EXPECT_EQ(after.Title, before.Title);
        EXPECT_EQ(after.SourceFile, before.SourceFile) << "the study keeps its own name";
        EXPECT_EQ(after.Aggregate, before.Aggregate);
        EXPECT_TRUE(after.Processed);
        EXPECT_EQ(Data().Items.Data().RowCount(), 4);
    };
    // RunFailedOpens drives each case through the script with its label, command, the file the
    // dialog returns, the message text and its type, and calls check after each one.
    RunFailedOpens(
        script, *m_main,
        {
            {"an empty file", TCommand::FileOpen1, empty, QStringLiteral("File read error:  ") + empty,
             TMsgDlgType::Warning},
            {"a file of no section", TCommand::FileOpen1, noSections,
             QStringLiteral("File read error:  ") + noSections, TMsgDlgType::Warning},
            {"a missing file", TCommand::FileOpen1, missing, QStringLiteral("File not found:  ") + missing,
             TMsgDlgType::Information},
            {"an empty older file", TCommand::FileImport1, emptyPs, QString(), TMsgDlgType::Warning},
        },
        check);
}

// duplicate_item.txt fails the integrity check: the last log line names the duplicate ID, the
// success line is absent, the log stays open and only the three data tabs are shown.
TEST_F(TLoadRoadTest, AFailedCheckLeavesTheLogOpenAndTheResultsHidden)
{
    TDialogScript script;
    const int mark = LogMark();
    Open(script, Fixture("duplicate_item.txt"));
    const QStringList lines = LogSince(mark);
    // last() reads the final line; the mark taken before the open keeps earlier lines out.
    EXPECT_EQ(lines.last(), QStringLiteral("Error:  Item data section:  Duplicate ID \"A\""));
    EXPECT_FALSE(lines.contains(QStringLiteral("Successfully loaded.")));
    EXPECT_TRUE(m_main->Log()->isVisible());
    EXPECT_EQ(Display().VisibleTabCaptions(),
              (QStringList{QStringLiteral("Text Data"), QStringLiteral("I - Attr.Matrix"),
                           QStringLiteral("R - Attr.Matrix")}));
    EXPECT_NE(m_main->StatusText(), QStringLiteral(" Processed."));
}

// File/Print of an attribute table of a study that failed its check prints nothing and, as in the free-list
// program, says why once the print dialog was confirmed: the data fail their check, as the log shows.
TEST_F(TLoadRoadTest, PrintingAnAttributeTableOfAStudyThatFailedItsCheckSaysWhyNothingIsPrinted)
{
    // With no printer, a print queue is made by the repository script when the lpstat tool exists.
    // The result of that run is ignored, because the next check decides.
    if (QPrinterInfo::availablePrinterNames().isEmpty() && ToolExists(QStringLiteral("lpstat"))) {
        (void)RunTool(QStringLiteral(TEST_DATA_DIR "/../../scripts/cups-pdf-queue"), {});
    }
    // Without any printer the print dialog never opens, so the test is skipped rather than failed.
    if (QPrinterInfo::availablePrinterNames().isEmpty()) {
        GTEST_SKIP() << "no printer: File/Print offers no print dialog (scripts/cups-pdf-queue makes one)";
    }
    TDialogScript script;
    Open(script, Fixture("duplicate_item.txt"));
    // ASSERT makes sure the data failed their check, because the expected message depends on it.
    ASSERT_FALSE(Globals().DataProcessed()) << "the study fails its check";
    // The log is hidden first, so the visibility check after printing shows that the print attempt
    // opened it again.
    m_main->Log()->hide();
    QTemporaryDir folder;
    // Both attribute tabs are tried in turn, and SCOPED_TRACE names the tab in any failure.
    for (const char* tab : {"I - Attr.Matrix", "R - Attr.Matrix"}) {
        SCOPED_TRACE(tab);
        ClickTab(QString::fromLatin1(tab));
        const QString file = folder.filePath(QString::fromLatin1(tab) + QStringLiteral(".pdf"));
        // The Print form is answered by pointing the printer at a PDF in the temporary folder and
        // confirming; if anything were printed, that file would exist.
        script.Form(QStringLiteral("Print"), [&](QDialog& form) {
            static_cast<QPrintDialog&>(form).printer()->setOutputFileName(file);
            return int(mrOk);
        });
        // The data fail their check: processing is not what is missing, and the log says what fails.
        script.Message(
            QStringLiteral("Nothing to print: the data fail their check. The log shows what to mend."),
            TMsgDlgType::Information);
        const int mark = LogMark();
        Trigger(TCommand::FilePrint1);
        // Done is true only when every queued answer was used, so both the Print form and the
        // message must have been shown.
        EXPECT_TRUE(script.Done());
        EXPECT_FALSE(QFile::exists(file));
        EXPECT_TRUE(
            LogSince(mark).contains(QStringLiteral("Error:  Item data section:  Duplicate ID \"A\"")));
        EXPECT_TRUE(m_main->Log()->isVisible());
        // Hidden again so that the next tab's check starts from a closed log.
        m_main->Log()->hide();
    }
}

// Kept on purpose, as in the free-list window: the popup's "Close this tab" runs the change-of-tab checks
// like the close button, and focus entering a sheet does not end a pending edit, so neither drops an edit
// unread.
TEST_F(TLoadRoadTest, ClosingATabOrFocusEnteringASheetNeverDropsAPendingEdit)
{
    TDialogScript script;
    Open(script, Fixture("small.txt"));
    ClickTab(QStringLiteral("I - Attr.Matrix"));
    TStringAlignGrid* grid = TDisplayWinBaseTestAccess::Grid(Display(), TTabKind::ItemAttr);
    // Looks for the popup action named Close1. If several match, the last one wins, and if none is
    // found the ASSERT stops the test.
    QAction* close = nullptr;
    for (QAction* action : TDisplayWinBaseTestAccess::PopupMenu(Display())->actions()) {
        if (action->objectName() == QLatin1String("Close1")) {
            close = action;
        }
    }
    ASSERT_NE(close, nullptr);
    {
        SCOPED_TRACE("focus leaves the sheet and comes back");
        // Grid cell (2, 2) is the name of item b; the checks at the end read it back as data cell
        // (1, 1).
        grid->SetCell(2, 2, QStringLiteral("bravo"));
        // SetCell alone marks no edit, so the pending flag is set as opening the cell editor would
        // set it.
        Display().SetDataChanged(true);
        // Focus moves to the Text Data and back, then a click lands on another cell; neither may
        // apply or drop the pending edit.
        TDisplayWinBaseTestAccess::Source(Display())->setFocus();
        grid->setFocus();
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {},
                          grid->visualRect(grid->model()->index(3, 2)).center());
        EXPECT_TRUE(Globals().DataChanged()) << "the edit is still pending";
    }
    {
        SCOPED_TRACE("a blank cell keeps the tab open");
        // Blanking a's name leaves the tab with an empty value. The close is refused with a
        // message that names the "name" attribute, and the tab, the current kind and the pending
        // edit all stay.
        grid->SetCell(2, 1, QString());
        script.Message(
            QStringLiteral("Item attribute tab contains empty value(s). Check attribute \"name\"."),
            TMsgDlgType::Information);
        close->trigger();
        EXPECT_TRUE(Display().VisibleTabCaptions().contains(QStringLiteral("I - Attr.Matrix")));
        EXPECT_EQ(Display().CurrentTabKind(), TTabKind::ItemAttr);
        EXPECT_TRUE(Globals().DataChanged());
    }
    {
        SCOPED_TRACE("a sound edit is taken over before the tab closes");
        // With a sound name again, the close takes over both edits before the tab goes: a becomes
        // alpha and b keeps bravo from the first block.
        grid->SetCell(2, 1, QStringLiteral("alpha"));
        close->trigger();
        EXPECT_FALSE(Display().VisibleTabCaptions().contains(QStringLiteral("I - Attr.Matrix")));
        EXPECT_EQ(Data().Items.Data().GetCell(1, 0), QStringLiteral("alpha"));
        EXPECT_EQ(Data().Items.Data().GetCell(1, 1), QStringLiteral("bravo"));
    }
}

TEST_F(TLoadRoadTest, AnEditedTextDataIsReadBackWhenTheTabIsLeft)
{
    TDialogScript script;
    Open(script, Fixture("small.txt"));
    ClickTab(QStringLiteral("Text Data"));
    // r3 now keeps c and d apart.
    QPlainTextEdit* editor = TDisplayWinBaseTestAccess::Source(Display());
    QString text = editor->toPlainText();
    // The search for "c d" starts at r3, so only r3's piles change and r1's "c d" earlier in the
    // text stays.
    const qsizetype r3 = text.indexOf(QStringLiteral("respondent r3"));
    ASSERT_GE(r3, 0);
    // The three characters "c d" become c followed by a new line "pile 4: d", which puts d in a
    // pile of its own.
    text.replace(text.indexOf(QStringLiteral("c d"), r3), 3, QStringLiteral("c\npile 4: d"));
    // Setting the text marks the data changed and the results stale, as the two ASSERTs require.
    editor->setPlainText(text);
    ASSERT_TRUE(Globals().DataChanged());
    ASSERT_FALSE(Globals().DataProcessed());

    // Leaving the tab reads the text back. Processing is deferred, so processEvents must run
    // before DataProcessed turns true.
    ClickTab(QStringLiteral("Items MDS"));
    EXPECT_EQ(Display().CurrentTabKind(), TTabKind::ItemMDS);
    EXPECT_FALSE(Globals().DataChanged());
    QCoreApplication::processEvents(); // the deferred processing after the change of tab
    EXPECT_TRUE(Globals().DataProcessed());
    // Cell (4, 3) is the c–d entry past the label column and header row. With c and d together
    // only for r1, the share falls from 0.667 to 1/3.
    EXPECT_EQ(TDisplayWinBaseTestAccess::Grid(Display(), TTabKind::ItemAggProx)->Cell(4, 3),
              QStringLiteral(" 0.333"))
        << "r3 no longer puts c and d together";
}

TEST_F(TLoadRoadTest, AFailedReparseKeepsTheTabTheTextAndTheData)
{
    TDialogScript script;
    Open(script, Fixture("small.txt"));
    ClickTab(QStringLiteral("Text Data"));
    QPlainTextEdit* editor = TDisplayWinBaseTestAccess::Source(Display());
    // The typed keys add a respondent r9 with one pile, but r9 is not in the respondent list, so
    // the read-back must fail.
    editor->moveCursor(QTextCursor::End);
    editor->setFocus();
    QTest::keyClick(editor, Qt::Key_Return);
    QTest::keyClicks(editor, QStringLiteral("respondent r9"));
    QTest::keyClick(editor, Qt::Key_Return);
    QTest::keyClicks(editor, QStringLiteral("pile 1: a"));
    const QString edited = editor->toPlainText();

    ClickTab(QStringLiteral("I - Attr.Matrix"));
    // The refused change of tab keeps Source current, the typed text as it was and the edit
    // pending, and the log opens with the reader's reason.
    EXPECT_EQ(Display().CurrentTabKind(), TTabKind::Source) << "the change of tab is refused";
    EXPECT_TRUE(Globals().DataChanged()) << "the edit stays pending";
    EXPECT_EQ(editor->toPlainText(), edited);
    EXPECT_TRUE(m_main->Log()->isVisible());
    EXPECT_EQ(m_main->Log()->Lines().last(),
              QStringLiteral("Error:  Respondent ID not found in respondents list: \"r9\""));
    // A count of 3 is the respondents of the last good data, so nothing of r9 was taken in.
    EXPECT_EQ(m_main->Manager()->Data().Pilesorts.Count(), 3) << "the data held are the last good ones";
}

TEST_F(TLoadRoadTest, AnEmptyTextDataCannotBeReadBack)
{
    TDialogScript script;
    Open(script, Fixture("small.txt"));
    ClickTab(QStringLiteral("Text Data"));
    // Select-all plus Delete clears the editor, leaving nothing to read back.
    TDisplayWinBaseTestAccess::Source(Display())->selectAll();
    QTest::keyClick(TDisplayWinBaseTestAccess::Source(Display()), Qt::Key_Delete);
    // The warning is queued before the click that triggers it; the tab then stays on Source.
    script.Message(QStringLiteral("Empty tab. Use File/Open or File/Import menu items to load data."),
                   TMsgDlgType::Warning);
    ClickTab(QStringLiteral("I - Attr.Matrix"));
    EXPECT_EQ(Display().CurrentTabKind(), TTabKind::Source);
}

TEST_F(TLoadRoadTest, AttributeEditsAreTakenOverWithCellsKeptWhole)
{
    TDialogScript script;
    Open(script, Fixture("small.txt"));
    ClickTab(QStringLiteral("I - Attr.Matrix"));
    TStringAlignGrid* grid = TDisplayWinBaseTestAccess::Grid(Display(), TTabKind::ItemAttr);
    // SetCell marks no edit, so the pending flag is set by hand.
    Display().SetDataChanged(true); // what opening the cell editor does
    // Grid (2, 2) is b's name and (3, 4) is d's enabled cell. Leaving the tab takes both over: the
    // blank in "Los Angeles" becomes an underscore, which keeps the value a single cell, and "no"
    // disables item index 3.
    grid->SetCell(2, 2, QStringLiteral("Los Angeles"));
    grid->SetCell(3, 4, QStringLiteral("no"));
    ClickTab(QStringLiteral("Text Data"));
    EXPECT_EQ(Display().CurrentTabKind(), TTabKind::Source);
    const TSubjects& items = m_main->Manager()->Data().Items;
    EXPECT_EQ(items.Data().GetCell(1, 1), QStringLiteral("Los_Angeles"));
    EXPECT_FALSE(items.IsEnabled(3));
    // The rebuilt Text Data shows the underscored value as well.
    EXPECT_TRUE(
        TDisplayWinBaseTestAccess::Source(Display())->toPlainText().contains(QStringLiteral("Los_Angeles")));
}

TEST_F(TLoadRoadTest, NewWithoutTemplateOnlyNamesTheSourceUntitled)
{
    TDialogScript script;
    const QString caption = m_main->windowTitle();
    // With no template file, New only renames the source; the caption stays as it was.
    m_main->Action(TCommand::FileNew1)->trigger();
    EXPECT_EQ(m_main->Manager()->SourceFile(), QStringLiteral("Untitled.txt"));
    EXPECT_EQ(m_main->windowTitle(), caption);
}

TEST_F(TLoadRoadTest, NewAfterAStudyClearsTheStatusOfThatStudy)
{
    TDialogScript script;
    Open(script, Fixture("small.txt"));
    ASSERT_EQ(m_main->StatusText(), QStringLiteral(" Processed."));
    const QString caption = m_main->windowTitle();
    const QString text = TDisplayWinBaseTestAccess::Source(Display())->toPlainText();
    // New after a processed study clears the processed flag and the status text.
    m_main->Action(TCommand::FileNew1)->trigger();
    EXPECT_FALSE(Globals().DataProcessed());
    EXPECT_EQ(m_main->StatusText(), QString()) << "nothing is processed after New";
    // Without a template: the source is named "Untitled.txt", the caption and the Text Data stay as they were
    // and every other tab goes (as the README says).
    EXPECT_EQ(m_main->Manager()->SourceFile(), QStringLiteral("Untitled.txt"));
    EXPECT_EQ(m_main->windowTitle(), caption);
    EXPECT_EQ(TDisplayWinBaseTestAccess::Source(Display())->toPlainText(), text);
    // Only the Text Data tab remains visible.
    EXPECT_EQ(Display().VisibleTabCaptions(), QStringList{"Text Data"});
}

TEST_F(TLoadRoadTest, ClosingRemovesTheTemporarySourceOfAReparse)
{
    TDialogScript script;
    Open(script, Fixture("small.txt"));
    ClickTab(QStringLiteral("Text Data"));
    TDisplayWinBaseTestAccess::Source(Display())->moveCursor(QTextCursor::End);
    // A single typed space marks the text changed; leaving the tab reads it back through the
    // temporary source file, which must then exist.
    QTest::keyClicks(TDisplayWinBaseTestAccess::Source(Display()), QStringLiteral(" "));
    ClickTab(QStringLiteral("I - Attr.Matrix"));
    ASSERT_TRUE(QFile::exists(TOLMManager::SourceTempFileName()));
    // Destroying the main window must delete that temporary file.
    m_main.reset();
    EXPECT_FALSE(QFile::exists(TOLMManager::SourceTempFileName()));
}

TEST_F(TLoadRoadTest, ViewCommandsApplyThePendingEditBeforeTheySwitchTabs)
{
    TDialogScript script;
    Open(script, Fixture("small.txt"));
    ClickTab(QStringLiteral("Text Data"));
    QString text = TDisplayWinBaseTestAccess::Source(Display())->toPlainText();
    // Renaming r3 to r9 leaves piles for a respondent who is not in the list, so the aggregate
    // command must refuse and keep the Source tab.
    text.replace(QStringLiteral("respondent r3"), QStringLiteral("respondent r9"));
    TDisplayWinBaseTestAccess::Source(Display())->setPlainText(text);

    m_main->Action(TCommand::ItemsAggregateProximity1)->trigger();
    EXPECT_EQ(Display().CurrentTabKind(), TTabKind::Source) << "a refused edit keeps the tab";
    EXPECT_TRUE(Globals().DataChanged());

    // Restoring r3 makes the text readable again, and adding d to r2's first pile changes the
    // results.
    text.replace(QStringLiteral("respondent r9"), QStringLiteral("respondent r3"));
    text.replace(QStringLiteral("pile 1: a b c"), QStringLiteral("pile 1: a b c d"));
    TDisplayWinBaseTestAccess::Source(Display())->setPlainText(text);
    // The view command reads the pending edit back and processes before it switches to the
    // aggregate tab.
    m_main->Action(TCommand::ItemsAggregateProximity1)->trigger();
    EXPECT_EQ(Display().CurrentTabKind(), TTabKind::ItemAggProx);
    EXPECT_TRUE(Globals().DataProcessed()) << "shown with current results";
    // Cell (4, 1) is the a–d entry: now only r2 sorts a with d, one respondent of three, hence
    // 0.333.
    EXPECT_EQ(TDisplayWinBaseTestAccess::Grid(Display(), TTabKind::ItemAggProx)->Cell(4, 1),
              QStringLiteral(" 0.333"))
        << "r2 now puts a with d";
}

TEST_F(TLoadRoadTest, ImportingAnOlderFileShowsTheLogAndProcesses)
{
    TDialogScript script;
    const QString older = TestDataPath(QStringLiteral("core/uPSFileReader/fruit.ps"));
    // The script answers the Import dialog with an older .ps file from the reader's own test data.
    script.OpenFile(older);
    const int mark = LogMark();
    m_main->Action(TCommand::FileImport1)->trigger();
    const QStringList lines = LogSince(mark);
    // At least three lines are required before the first two are indexed: a blank separator, then
    // the source line.
    ASSERT_GE(lines.size(), 3);
    EXPECT_EQ(lines[0], QString());
    EXPECT_EQ(lines[1], QStringLiteral("Loading source data from file ") + older);
    EXPECT_TRUE(lines.contains(QStringLiteral("Successfully loaded.")));
    EXPECT_EQ(m_main->StatusText(), QStringLiteral(" Processed."));
    EXPECT_EQ(m_main->windowTitle(), older + QStringLiteral(" - Visual Korvanta 1.0 - Pilesorts"));
    // LastDir becomes the imported file's folder with a trailing separator added by AddBackslash.
    EXPECT_EQ(m_main->LastDir(), AddBackslash(QFileInfo(older).absolutePath()));
    // Six columns are the row-label column plus five items.
    EXPECT_EQ(TDisplayWinBaseTestAccess::Grid(Display(), TTabKind::ItemAggProx)->ColCount(), 6)
        << "five items";
    // Requests records each file dialog shown. The first one's filter pairs each description with
    // its pattern, separated by "|".
    EXPECT_EQ(script.Requests()[0].Filter,
              QStringLiteral(
                  "Korvanta Pilesorts (DOS) Files (*.ps)|*.PS|Text Files (*.txt)|*.TXT|All Files (*.*)|*.*"));
}

TEST_F(TLoadRoadTest, ADyNetMLDocumentInAnyCaseIsTranslatedLoadedAndItsTemporaryFileRemoved)
{
    QTemporaryDir folder;
    // The copy's name is in upper case, so recognizing the document by its extension must not
    // depend on case.
    const QString document = folder.filePath(QStringLiteral("FRUIT.XML"));
    ASSERT_TRUE(QFile::copy(TestDataPath(QStringLiteral("interchange/uExpPSDN/fruit.xml")), document));
    TDialogScript script;
    const int mark = LogMark();
    Open(script, document);
    EXPECT_EQ(m_main->StatusText(), QStringLiteral(" Processed."));
    EXPECT_EQ(m_main->Manager()->SourceFile(), document) << "the document's own name is the source shown";
    EXPECT_EQ(m_main->windowTitle(), document + QStringLiteral(" - Visual Korvanta 1.0 - Pilesorts"));
    // The title shown is the document's path with " Translation" appended.
    EXPECT_EQ(Display().SourceTitle(), document + QStringLiteral(" Translation"));
    QString translated;
    // The translated file's path is taken from the "Loading data:  " line; mid(15) skips that
    // prefix, which is 15 characters long. If several lines match, the last one is kept.
    for (const QString& line : LogSince(mark)) {
        if (line.startsWith(QStringLiteral("Loading data:  "))) {
            translated = line.mid(15);
        }
    }
    ASSERT_FALSE(translated.isEmpty());
    // The file loaded is a separate translation, not the document itself, and it must be deleted
    // once the load ends.
    EXPECT_NE(translated, document);
    EXPECT_FALSE(QFile::exists(translated)) << "the translation is gone after the load";
}

TEST_F(TLoadRoadTest, NewWithATemplateShowsItsTextAndParsesItAtTheFirstAnalysis)
{
    // The template is copied in before New and removed right after it, so what is checked later
    // comes from what New read at that moment.
    const QString templateFile = TOLMManager::TemplateFileName();
    ASSERT_TRUE(QFile::copy(Fixture("small.txt"), templateFile));
    TDialogScript script;
    m_main->Action(TCommand::FileNew1)->trigger();
    QFile::remove(templateFile);

    // With a template, the caption names the template file.
    EXPECT_EQ(m_main->windowTitle(), templateFile + QStringLiteral(" - Visual Korvanta 1.0 - Pilesorts"));
    EXPECT_TRUE(TDisplayWinBaseTestAccess::Source(Display())->toPlainText().startsWith(
        QStringLiteral("*title\nFour things")));
    // The template text is only shown: no log and no processing, but DataChanged is set so that
    // the first analysis command reads it.
    EXPECT_FALSE(m_main->Log()->isVisible()) << "no log window for a template";
    EXPECT_FALSE(Globals().DataProcessed());
    EXPECT_TRUE(Globals().DataChanged()) << "the template text waits to be read";

    m_main->Action(TCommand::ItemsAggregateProximity1)->trigger();
    EXPECT_EQ(Display().CurrentTabKind(), TTabKind::ItemAggProx);
    // Cell (2, 1) is the a–b entry: together for two of three respondents, 0.667.
    EXPECT_EQ(TDisplayWinBaseTestAccess::Grid(Display(), TTabKind::ItemAggProx)->Cell(2, 1),
              QStringLiteral(" 0.667"))
        << "the template was read";
}

TEST_F(TLoadRoadTest, AddMergesTheChosenSectionsByHeaderName)
{
    TDialogScript script;
    Open(script, Fixture("small.txt"));
    const QString added = Fixture("add_item.txt");
    // The picker is checked while it is open: box 4 (item data) must be enabled and box 32 (pile
    // sorts) disabled, because the added file holds no pile sorts. Returning mrOk accepts the
    // choice.
    script.OpenFile(added).Form(QStringLiteral("Pilesorts Sections"), [](QDialog& form) {
        auto& picker = static_cast<TfrmPilesortsSections&>(form);
        EXPECT_TRUE(TSectionPickerTestAccess::Box(picker, 4)->isEnabled()) << "item data found";
        EXPECT_FALSE(TSectionPickerTestAccess::Box(picker, 32)->isEnabled()) << "no pile sorts in the file";
        ExpectThePickerShowsItsWholeCaption(picker);
        return int(mrOk);
    });
    const int mark = LogMark();
    // The add runs the check and then processes, as a load does, and ends on Items MDS.
    m_main->Action(TCommand::FileAddAttributes1)->trigger();
    // As after a load, the added data are processed. The edit the add marks pending (on the respondent
    // attribute tab, the last one shown) is that table as the add left it: nothing to take over or check.
    EXPECT_EQ(
        LogSince(mark),
        (QStringList{QStringLiteral("Adding pilesorts data"), QStringLiteral("Recognize Sections"),
                     QStringLiteral("Adding pilesorts data"),
                     QStringLiteral("Adding pilesorts data from file ") + added,
                     QStringLiteral("Checking integrity of data"),
                     QStringLiteral("Checking integrity of data"), QStringLiteral("Successfully loaded"),
                     QString(), QStringLiteral("Running Items/Respondents MDS"),
                     QStringLiteral("Running data processing"), QStringLiteral("Processing pilesorts data"),
                     QStringLiteral("Creating Individual Proximity Matrices"),
                     QStringLiteral("Creating Aggregate Proximity Matrix"),
                     QStringLiteral("Creating Respondent by Respondent Agreement Matrix")}));
    const TSubjects& items = m_main->Manager()->Data().Items;
    // Five rows are the four of small.txt plus the added item, whose name GetCell(1, 4) reads as
    // epsilon.
    ASSERT_EQ(items.Data().RowCount(), 5);
    EXPECT_EQ(items.Data().GetCell(1, 4), QStringLiteral("epsilon"));
    // The attribute grid has six rows: the header plus five items.
    EXPECT_EQ(TDisplayWinBaseTestAccess::Grid(Display(), TTabKind::ItemAttr)->RowCount(), 6);
    EXPECT_TRUE(Globals().DataProcessed()) << "no stale results wait for a change of tab";
    EXPECT_FALSE(Globals().DataChanged());
    EXPECT_EQ(m_main->StatusText(), QStringLiteral(" Processed."));
    EXPECT_EQ(Display().CurrentTabKind(), TTabKind::ItemMDS);
    EXPECT_EQ(TDisplayWinBaseTestAccess::Grid(Display(), TTabKind::ItemAggProx)->ColCount(), 6)
        << "the added item has its row and column";
}

TEST_F(TLoadRoadTest, AFailedAddLeavesTheDataAsTheyWere)
{
    TDialogScript script;
    Open(script, Fixture("small.txt"));
    // add_duplicate.txt repeats item ID b, so the add fails after the picker is accepted.
    script.OpenFile(Fixture("add_duplicate.txt")).Form(QStringLiteral("Pilesorts Sections"), [](QDialog&) {
        return int(mrOk);
    });
    m_main->Action(TCommand::FileAddAttributes1)->trigger();
    EXPECT_EQ(m_main->Log()->Lines().last(),
              QStringLiteral("Error:  Item data section:  Duplicate ID \"b\""));
    EXPECT_EQ(m_main->Manager()->Data().Items.Data().RowCount(), 4);
    // The grid still shows the header and four rows, and the earlier results still hold.
    EXPECT_EQ(TDisplayWinBaseTestAccess::Grid(Display(), TTabKind::ItemAttr)->RowCount(), 5);
    EXPECT_TRUE(Globals().DataProcessed()) << "the results still describe the data held";

    // Cancelling the picker must leave the data alone, even for a file that adds cleanly.
    script.OpenFile(Fixture("add_item.txt")).Form(QStringLiteral("Pilesorts Sections"), [](QDialog&) {
        return int(mrCancel);
    });
    m_main->Action(TCommand::FileAddAttributes1)->trigger();
    EXPECT_EQ(m_main->Manager()->Data().Items.Data().RowCount(), 4) << "a cancelled picker changes nothing";

    // A file with no recognized section is refused before any picker, with an Information message
    // naming the file.
    script.OpenFile(Fixture("no_sections.txt"))
        .Message(QStringLiteral("Data Language format not recognized:  ") + Fixture("no_sections.txt"),
                 TMsgDlgType::Information);
    m_main->Action(TCommand::FileAddAttributes1)->trigger();
    EXPECT_EQ(m_main->Manager()->Data().Items.Data().RowCount(), 4);
}

TEST_F(TLoadRoadTest, ViewCommandsOnAnEmptyWorkbenchDoNothing)
{
    TDialogScript script;
    // With nothing loaded, each view command must leave only the Text Data tab, shown and current.
    for (const TCommand command : {TCommand::ItemsAggregateProximity1, TCommand::ItemsAttribute1,
                                   TCommand::RespondentsAgreement1, TCommand::RespondentsAttribute1}) {
        SCOPED_TRACE(CommandName(command).toStdString());
        m_main->Action(command)->trigger();
        EXPECT_EQ(Display().VisibleTabCaptions(), QStringList{QStringLiteral("Text Data")});
        EXPECT_EQ(Display().CurrentTabKind(), TTabKind::Source);
    }
    EXPECT_FALSE(Globals().DataProcessed());
}

TEST_F(TLoadRoadTest, DataThatFailedTheirCheckShowNoResults)
{
    TDialogScript script;
    Open(script, Fixture("duplicate_item.txt"));
    ASSERT_TRUE(m_main->Log()->isVisible());
    // The log is hidden so that each command's reopening of it can be seen.
    m_main->Log()->hide();
    const QString error = QStringLiteral("Error:  Item data section:  Duplicate ID \"A\"");

    for (const TCommand command : {TCommand::ItemsAggregateProximity1, TCommand::RespondentsAgreement1}) {
        SCOPED_TRACE(CommandName(command).toStdString());
        const int mark = LogMark();
        m_main->Action(command)->trigger();
        // Each command writes exactly the check heading and the same error, and nothing of
        // processing.
        EXPECT_EQ(LogSince(mark), (QStringList{QStringLiteral("Checking integrity of data"), error}));
        EXPECT_TRUE(m_main->Log()->isVisible()) << "the log shows the error";
        m_main->Log()->hide();
        EXPECT_FALSE(Globals().DataProcessed());
        EXPECT_NE(m_main->StatusText(), QStringLiteral(" Processed."));
        EXPECT_EQ(Display().VisibleTabCaptions(),
                  (QStringList{QStringLiteral("Text Data"), QStringLiteral("I - Attr.Matrix"),
                               QStringLiteral("R - Attr.Matrix")}))
            << "no result tab appears";
        // A single row is the header alone, so no result was computed.
        EXPECT_EQ(TDisplayWinBaseTestAccess::Grid(Display(), TTabKind::ItemAggProx)->RowCount(), 1)
            << "no results were computed";
    }

    // Leaving for a result tab from code paths that process (the deferred step after a change of tab) is
    // held back as well.
    ClickTab(QStringLiteral("I - Attr.Matrix"));
    // The aggregate tab is made visible by hand so that a click can reach it and the deferred step
    // after the change of tab runs; that step must still refuse.
    TDisplayWinBaseTestAccess::Tabs(Display())->setTabVisible(Display().TabIndex(TTabKind::ItemAggProx),
                                                              true);
    ClickTab(QStringLiteral("I - Agg.Prox.Matrix"));
    QCoreApplication::processEvents();
    EXPECT_FALSE(Globals().DataProcessed());
    EXPECT_EQ(m_main->Log()->Lines().last(), error);
    EXPECT_EQ(TDisplayWinBaseTestAccess::Grid(Display(), TTabKind::ItemAggProx)->RowCount(), 1);

    // Once the Text Data are mended, the same command shows current results.
    ClickTab(QStringLiteral("Text Data"));
    QString text = TDisplayWinBaseTestAccess::Source(Display())->toPlainText();
    // The second item that carries ID A is given the ID z, which removes the duplicate.
    ASSERT_TRUE(text.contains(QStringLiteral("A\tagain")));
    text.replace(QStringLiteral("A\tagain"), QStringLiteral("z\tagain"));
    TDisplayWinBaseTestAccess::Source(Display())->setPlainText(text);
    const int mark = LogMark();
    m_main->Action(TCommand::ItemsAggregateProximity1)->trigger();
    // On failure, the log since the mark is printed to show why processing did not happen.
    EXPECT_TRUE(Globals().DataProcessed()) << LogSince(mark).join(u'\n').toStdString();
    EXPECT_EQ(Display().CurrentTabKind(), TTabKind::ItemAggProx);
}

TEST_F(TLoadRoadTest, ReadingASourceEndsThePendingEditAndAFailedReadKeepsEverything)
{
    TDialogScript script;
    // An edit is marked pending before reading; a successful ReadSource ends it and loads the
    // title.
    Display().SetDataChanged(true);
    EXPECT_TRUE(m_main->Manager()->ReadSource(Fixture("small.txt"), false));
    EXPECT_FALSE(Globals().DataChanged());
    EXPECT_EQ(m_main->Manager()->Data().Title, QStringLiteral("Four things"));

    const QString empty = QDir(m_settings.path()).filePath(QStringLiteral("empty.txt"));
    ASSERT_TRUE(WriteFileBytes(empty, QByteArray()));
    // The empty file becomes the source before the read. The read then fails with a Warning and
    // exactly four log lines, and both the pending edit and the held data stay.
    m_main->Manager()->SetSourceFile(empty);
    script.Message(QStringLiteral("File read error:  ") + empty, TMsgDlgType::Warning);
    Display().SetDataChanged(true);
    const int mark = LogMark();
    EXPECT_FALSE(m_main->Manager()->ReadSource(empty, false));
    EXPECT_EQ(LogSince(mark),
              (QStringList{QStringLiteral("Loading data:  ") + empty, QStringLiteral("Loading objects"),
                           QStringLiteral("Error:  File read error:  ") + empty,
                           QStringLiteral("Error:  Empy file")}));
    EXPECT_TRUE(Globals().DataChanged()) << "a failed read ends no edit";
    EXPECT_EQ(m_main->Manager()->Data().Title, QStringLiteral("Four things")) << "nor the data held";
}

TEST_F(TLoadRoadTest, ALongTitleIsCutToTheWindowWithTheWholeTitleAsToolTip)
{
    QString title;
    // A sentence is repeated and then cut to exactly 228 characters, so the title is longer than
    // the label can show in a 1000-pixel window.
    while (title.size() < 228) {
        title += QStringLiteral("Pile sorts of garden plants by growers in the upper valley, second round; ");
    }
    title.truncate(228);
    QTemporaryDir folder;
    const QString study = folder.filePath(QStringLiteral("long.txt"));
    QByteArray text = ReadFileBytes(Fixture("small.txt"));
    text.replace("Four things", title.toUtf8());
    ASSERT_TRUE(WriteFileBytes(study, text));

    // The window is sized before the open, and processEvents lets the layout settle before
    // anything is measured.
    m_main->resize(1000, 700);
    TDialogScript script;
    Open(script, study);
    QCoreApplication::processEvents();

    // The size hint must stay within 1000, so the long title never forces the window wider.
    EXPECT_LE(m_main->minimumSizeHint().width(), 1000) << "the title never sets the window's width";
    EXPECT_LE(m_main->width(), 1000);
    auto* label = Display().findChild<TElidedLabel*>(QStringLiteral("lbSrcTitle"));
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(Display().SourceTitle(), title) << "the whole title is kept (matrix files carry it)";
    EXPECT_EQ(label->toolTip(), title);
    const QString shown = label->DisplayedText();
    // The shown text ends with U+2026, the ellipsis. Without it, the text must be a prefix of the
    // title, and its width must fit the label.
    EXPECT_TRUE(shown.endsWith(QChar(0x2026))) << shown.toStdString();
    EXPECT_TRUE(title.startsWith(shown.chopped(1)));
    EXPECT_LE(label->fontMetrics().horizontalAdvance(shown), label->width());

    // Shrinking to 600 must work, and the shown text must get shorter still.
    m_main->resize(600, 500); // and the window still shrinks
    QCoreApplication::processEvents();
    EXPECT_EQ(m_main->width(), 600);
    EXPECT_LT(label->DisplayedText().size(), shown.size());

    // A short title set afterwards shows whole, with no ellipsis.
    Display().SetSourceTitle(QStringLiteral("Four things"));
    EXPECT_EQ(label->DisplayedText(), QStringLiteral("Four things")) << "a short title shows whole";
}

/// The Text Data is read back and saved as typed: a no-break space inside an item name is no blank, so the
/// study still checks clean after an edit and the saved text keeps it.
TEST_F(TLoadRoadTest, NoBreakSpacesOfTheTextDataSurviveAnEditAndASave)
{
    QTemporaryDir dir;
    const QString study = dir.filePath(QStringLiteral("nbsp.txt"));
    // The first item's name holds U+00A0 between green and pear; the file is written as UTF-8 with
    // CRLF line ends.
    ASSERT_TRUE(WriteFileBytes(
        study, QStringLiteral("*title\r\nPears\r\n*item data\r\nid name\r\na green\u00A0pear\r\n"
                              "b beta\r\n*respondent data\r\nid\r\nr1\r\nr2\r\n*pilesorts\r\n"
                              "respondent r1\r\npile 1: a b\r\nrespondent r2\r\npile 1: a\r\n"
                              "pile 2: b\r\n")
                   .toUtf8()));
    TDialogScript script;
    Open(script, study);
    ClickTab(QStringLiteral("Text Data"));
    QPlainTextEdit* editor = TDisplayWinBaseTestAccess::Source(Display());
    editor->moveCursor(QTextCursor::End);
    // An appended comment line marks the text changed without changing any data.
    editor->insertPlainText(QStringLiteral("\n// checked by hand\n"));
    ASSERT_TRUE(Globals().DataChanged());

    const int mark = LogMark();
    ClickTab(QStringLiteral("Items MDS"));
    EXPECT_EQ(Display().CurrentTabKind(), TTabKind::ItemMDS) << LogSince(mark).join(u'\n').toStdString();
    EXPECT_FALSE(Globals().DataChanged());
    const TSubjects& items = m_main->Manager()->Data().Items;
    // The name read back keeps the no-break space, so it was not taken as a blank that splits
    // fields.
    EXPECT_EQ(items.Data().GetCell(1, 0), QStringLiteral("green\u00A0pear"));

    const QString saved = dir.filePath(QStringLiteral("saved.txt"));
    ClickTab(QStringLiteral("Text Data"));
    // SaveOrPrintSource writes the Text Data to the given file; in the saved text, id and name are
    // separated by a tab.
    ASSERT_TRUE(Display().SaveOrPrintSource(saved));
    EXPECT_TRUE(QString::fromUtf8(ReadFileBytes(saved)).contains(QStringLiteral("a\tgreen\u00A0pear")));
}

TEST_F(TLoadRoadTest, AFailedReadBackOfTheTextDataNamesTheStudyShown)
{
    TDialogScript script;
    Open(script, Fixture("small.txt"));
    // The shared helper is given the window, the Text Data editor, the tab bar, the study's path
    // and the tab to leave for.
    ExpectAFailedReadBackNamesTheStudyShown(*m_main, TDisplayWinBaseTestAccess::Source(Display()),
                                            TDisplayWinBaseTestAccess::Tabs(Display()), Fixture("small.txt"),
                                            QStringLiteral("I - Attr.Matrix"));
}

// A study that fails its check (a duplicate item ID) shown with its tables: a cell of I - Attr.Matrix typed
// into, then the table brought back as loaded (by Edit/Undo, or by typing the old value again): a click on
// the Text Data leaves the tab, as there is nothing to take over, and F9 says why it computes nothing.
// Before, the unchanged table was checked as an edit and refused, and the user stayed on the tab.
TEST_F(TLoadRoadTest, ATableAsItWasLoadedNeverHoldsTheUserOnItsTab)
{
    // Each case is a name plus a way to return the edited cell to its loaded value, given the grid
    // and the cell's column and row.
    struct TCase
    {
        const char* Name;
        std::function<void(TStringAlignGrid*, int col, int row)> BringBack;
    };
    // Two ways back: Edit/Undo through its menu action, or typing "alpha" again through the cell
    // editor.
    const std::vector<TCase> cases = {
        {"Edit/Undo",
         [this](TStringAlignGrid*, int, int) { m_main->Action(TCommand::EditUndo1)->trigger(); }},
        {"the old value typed again", [](TStringAlignGrid* grid, int col,
                                         int row) { TypeIntoCell(grid, col, row, QStringLiteral("alpha")); }},
    };
    const QString error = QStringLiteral("Error:  Item data section:  Duplicate ID \"A\"");
    // Each case opens the study afresh, so the undo history and the pending flags start clean.
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TDialogScript script;
        Open(script, Fixture("duplicate_item.txt"));
        m_main->Log()->hide();
        ClickTab(QStringLiteral("I - Attr.Matrix"));
        TStringAlignGrid* grid = TDisplayWinBaseTestAccess::Grid(Display(), TTabKind::ItemAttr);
        // CellOf finds the name cell of the row whose column 1 holds "a"; the row must be found
        // before typing.
        const auto [col, row] = CellOf(grid, 1, QStringLiteral("a"), QStringLiteral("name"));
        ASSERT_GE(row, 0);
        // Typing "alpha2" makes the edit pending, and BringBack must restore "alpha" exactly, as
        // the ASSERT checks.
        TypeIntoCell(grid, col, row, QStringLiteral("alpha2"));
        ASSERT_TRUE(Globals().DataChanged());
        c.BringBack(grid, col, row);
        ASSERT_EQ(grid->Cell(col, row), QStringLiteral("alpha"));

        // Leaving the tab while the table equals the loaded one takes nothing over and clears the
        // pending flag, even though the data fail their check.
        ClickTab(QStringLiteral("Text Data"));
        QApplication::processEvents();
        EXPECT_EQ(Display().CurrentTabKind(), TTabKind::Source) << "nothing to take over";
        EXPECT_FALSE(Globals().DataChanged());
        ClickTab(QStringLiteral("I - Attr.Matrix"));
        const int mark = LogMark();
        // ItemsMDS1 then reruns the check, which writes the duplicate-ID error and reopens the log
        // without processing.
        m_main->Action(TCommand::ItemsMDS1)->trigger();
        EXPECT_TRUE(LogSince(mark).contains(error)) << LogSince(mark).join(u'|').toStdString();
        EXPECT_TRUE(m_main->Log()->isVisible());
        EXPECT_FALSE(Globals().DataProcessed());
    }
}

// A free-list study opened in the pile-sort workbench by mistake has no item table ("Item variables
// description missed"): a row added to the empty I - Attr.Matrix and typed into cannot be taken over, and the
// refusal says why; Edit/Undo brings the empty table back, which has nothing to take over, and the tab can be
// left. Before, the refusal was silent and held the user on the tab even after the undo, F9 included.
TEST_F(TLoadRoadTest, AnEditOfAStudyWithoutAnItemTableIsRefusedWithItsReasonAndUndoFreesTheTab)
{
    TDialogScript script;
    // A free-list study has no item table, so its load logs the missing description.
    Open(script, TestDataPath(QStringLiteral("freelists/missing_respondent.txt")));
    ASSERT_TRUE(LogSince(0).contains(QStringLiteral("Error:  Item variables description missed")));
    m_main->Log()->hide();
    ClickTab(QStringLiteral("I - Attr.Matrix"));
    ASSERT_EQ(Display().CurrentTabKind(), TTabKind::ItemAttr);
    TStringAlignGrid* grid = TDisplayWinBaseTestAccess::Grid(Display(), TTabKind::ItemAttr);
    QAction* addRow = nullptr;
    for (QAction* action : TDisplayWinBaseTestAccess::PopupMenu(Display())->actions()) {
        // Keeps the last action named AddRow1 if there are several.
        addRow = action->objectName() == QLatin1String("AddRow1") ? action : addRow;
    }
    ASSERT_NE(addRow, nullptr);
    // The add-row command asks for a value in an input box, and the script answers "apple".
    script.Input(QStringLiteral("apple"));
    addRow->trigger();
    ASSERT_TRUE(Globals().DataChanged());
    // Two rows: the header and the new row.
    ASSERT_EQ(grid->RowCount(), 2);
    const QString refusal = QStringLiteral(
        "Item Attribute Matrix: nothing to take over without a row of column names and a row of data.");
    // The same refusal is queued twice, first for the tab click and then for the MDS command, and
    // each is used in order.
    script.Message(refusal, TMsgDlgType::Information);
    ClickTab(QStringLiteral("Text Data"));
    EXPECT_EQ(Display().CurrentTabKind(), TTabKind::ItemAttr) << "the edit is refused";
    script.Message(refusal, TMsgDlgType::Information);
    m_main->Action(TCommand::ItemsMDS1)->trigger();
    // Done confirms that both queued messages were shown.
    EXPECT_TRUE(script.Done()) << "each refusal says why";

    // Undo restores the empty table, and processEvents lets any queued work run before the next
    // click.
    m_main->Action(TCommand::EditUndo1)->trigger();
    QApplication::processEvents();
    ClickTab(QStringLiteral("Text Data"));
    EXPECT_EQ(Display().CurrentTabKind(), TTabKind::Source) << "the empty table has nothing to take over";
    EXPECT_TRUE(script.Done());
}
