// SPDX-License-Identifier: MIT
#include "pilesorts/fMain.h"
#include "core/uConsensusData.h"
#include "core/uLogSink.h"

#include "core/uGlobalVars.h"
#include "core/uNotepad.h"
#include "core/uRegistry.h"
#include "core/ui/fLog.h"
#include "core/ui/fLogo.h"
#include "interchange/DNComp.h"
#include "interchange/uExpPSDN.h"
#include "interchange/ui/DlgDNMLTestAccess.h"
#include "interchange/ui/fDlgDNML.h"
#include "pilesorts/fDefaultDirectory.h"
#include "pilesorts/uManager.h"
#include "pilesorts/uPilesortsProgram.h"
#include "platform/uEvents.h"
#include "platform/uHintPauses.h"
#include "platform/uPageControl.h"

#include "common/DialogScript.h"
#include "common/DisplayWinBaseTestAccess.h"
#include "common/TestSupport.h"

#include "WindowTestSupport.h"

#include <QDir>
#include <QFile>
#include <QHelpEvent>
#include <QLabel>
#include <QMenuBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QToolBar>
#include <QToolButton>

namespace {

/// Settings in a throw-away folder, no waiting, a fresh log file for every test.
class TfrmMainTest : public ::testing::Test
{
protected:
    // Each test gets its own settings folder, no delays and no log file, so log checks start from
    // an empty file and stored keys never carry over from another test.
    void SetUp() override
    {
        // The registry is pointed at the temporary folder member, which exists before SetUp runs
        // and is deleted with the fixture, so every key a test writes vanishes afterwards.
        TRegistry::SetStorageFolder(m_settings.path());
        SetDelaysEnabled(false);
        // The log file lives in the user data folder shared by all tests; removing it lets
        // LogFileLines count lines from zero.
        QFile::remove(LogPath());
    }
    // Undoes both SetUp settings so later tests outside this fixture see the normal storage and
    // timing again.
    void TearDown() override
    {
        TRegistry::SetStorageFolder(QString());
        SetDelaysEnabled(true);
    }
    static QString LogPath() { return UserDataDir() + QStringLiteral("OLM_LogFile.txt"); }
    // Lines of the log file split on CRLF. For "A\r\nB\r\n" the split gives ["A", "B", ""]; the
    // check on the empty last element proves the final line was ended, and removing it leaves
    // ["A", "B"].
    static QStringList LogFileLines()
    {
        // QString::split always returns at least one element, so last() and removeLast() below are
        // valid even for an empty file.
        QStringList lines = QString::fromUtf8(ReadFileBytes(LogPath())).split(QStringLiteral("\r\n"));
        EXPECT_EQ(lines.last(), QString()) << "the file ends with a line end";
        lines.removeLast();
        return lines;
    }
    // Writes the folder as the stored default directory, as the default directory dialog would on
    // OK.
    static void StoreDefaultDirectory(const QString& folder)
    {
        TRegistry registry;
        // Passing true creates the key if it does not exist; ASSERT_TRUE in a void helper only
        // returns from the helper, so the test itself keeps running.
        ASSERT_TRUE(registry.OpenKey(TfrmDefaultDirectory::KeyPath(), true));
        registry.WriteString(TfrmDefaultDirectory::ValueName(), folder);
    }
    QTemporaryDir m_settings;
};

/// One line per menu entry: its path, shortcut and state; "-" marks a separator.
void DescribeMenu(const QMenu* menu, const QString& path, QStringList& rows)
{
    // Submenus get no row of their own: the walk descends with the path extended, giving rows such
    // as "File / Export / Trovel Matrix Files / Aggregate Proximity".
    for (QAction* action : menu->actions()) {
        if (action->isSeparator()) {
            // Separators still carry their path, so their position inside each menu is compared
            // too.
            rows << path + QStringLiteral(" / -");
            continue;
        }
        const QString entry = path + QStringLiteral(" / ") + action->text();
        if (action->menu()) {
            DescribeMenu(action->menu(), entry, rows);
            continue;
        }
        // An action without a shortcut leaves the middle field empty, which is why most expected
        // rows read "|  |" with two spaces.
        rows << QStringLiteral("%1 | %2 | %3")
                    .arg(entry, action->shortcut().toString(),
                         action->isEnabled() ? QStringLiteral("on") : QStringLiteral("off"));
    }
}

} // namespace

// Only an exact, case-insensitive "skiplogo" as the first argument suppresses the splash; the same
// word in second place, or a longer word, does not.
TEST(SplashWanted, OnlySkiplogoAsFirstArgumentInAnyCaseSkipsTheSplash)
{
    struct Case
    {
        const char* name;
        QStringList arguments;
        bool splash;
    };
    // Each case names its input and the expected answer, and SCOPED_TRACE below attaches the name
    // to any failure.
    const Case cases[] = {
        {"no arguments", {}, true},
        {"lower case", {QStringLiteral("skiplogo")}, false},
        {"mixed case", {QStringLiteral("SkipLogo")}, false},
        {"upper case", {QStringLiteral("SKIPLOGO")}, false},
        {"second argument only", {QStringLiteral("study.txt"), QStringLiteral("skiplogo")}, true},
        {"longer word", {QStringLiteral("skiplogos")}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(SplashWanted(c.arguments), c.splash);
    }
}

// The splash count is read first and the checks compare against it, since splashes shown by
// earlier tests in the same process are counted too.
TEST_F(TfrmMainTest, StartShowsTheSplashUnlessSkiplogoThenTheMainWindow)
{
    const int splashes = TfrmLogo::SplashCount();
    {
        // The braces destroy this window before the second start, so the two runs do not share a
        // window.
        auto main = StartPilesorts({QStringLiteral("SkipLogo")});
        EXPECT_EQ(TfrmLogo::SplashCount(), splashes);
        EXPECT_TRUE(main->isVisible());
        EXPECT_EQ(main->windowTitle(), QStringLiteral("Visual Korvanta 1.0 - Pilesorts"));
        // The title is the caption of plain boxes; the toolkit's display name stays unset, as the desktop
        // would append it to every dialog's caption ("Warning — Visual Korvanta ...").
        EXPECT_EQ(TDialogs::CaptionOf(TMsgDlgType::Plain), QStringLiteral("Visual Korvanta 1.0 - Pilesorts"));
        // Typed boxes such as warnings carry their type's name, not the program title.
        EXPECT_EQ(TDialogs::CaptionOf(TMsgDlgType::Warning), QStringLiteral("Warning"));
        EXPECT_EQ(QGuiApplication::applicationDisplayName(), QCoreApplication::applicationName());
    }
    {
        // No arguments: one more splash than before is shown, and then the main window.
        auto main = StartPilesorts({});
        EXPECT_EQ(TfrmLogo::SplashCount(), splashes + 1);
        EXPECT_TRUE(main->isVisible());
    }
}

TEST_F(TfrmMainTest, AStudyNamedOnTheCommandLineOpensOrIsReportedMissingAsFileOpenDoes)
{
    // One script spans both starts; the first start must raise no dialog, the second exactly the
    // message queued below.
    TDialogScript script;
    {
        const QString study = TestDataPath(QStringLiteral("pilesorts/uManager/small.txt"));
        auto main = StartPilesorts({QStringLiteral("skiplogo"), study});
        QCoreApplication::processEvents(); // the open waits until the window is up
        EXPECT_EQ(main->Manager()->SourceFile(), study);
        EXPECT_EQ(main->Manager()->Display()->SourceTitle(), QStringLiteral("Four things"));
    }
    const QString missing = QStringLiteral("/no/such/study.txt");
    // The expected text has two spaces after the colon; the message is queued before the start,
    // since the script answers dialogs in the order they are queued.
    script.Message(QStringLiteral("File not found:  ") + missing, TMsgDlgType::Information);
    auto main = StartPilesorts({QStringLiteral("skiplogo"), missing});
    QCoreApplication::processEvents();
    EXPECT_TRUE(script.Done()) << "a missing study is reported, not passed over in silence";
    // After the missing file is reported the workbench stays without a source.
    EXPECT_TRUE(main->Manager()->IsSourceEmpty());
}

TEST_F(TfrmMainTest, HintsShowAfterAQuarterSecondAndStayAMinute)
{
    TfrmMain main;
    main.show();
    // 250 ms before a hint shows and 60000 ms (one minute) before it hides.
    EXPECT_EQ(HintPause(), 250);
    EXPECT_EQ(HintHidePause(), 60000);
    QToolBar* bar = main.findChild<QToolBar*>();
    ASSERT_NE(bar, nullptr);
    QWidget* button = bar->widgetForAction(main.Action(TCommand::FileOpen1));
    ASSERT_NE(button, nullptr);
    // A tooltip help event at a point inside the Open button makes the button go through its hint
    // handling before its duration is read.
    QHelpEvent event(QEvent::ToolTip, QPoint(2, 2), button->mapToGlobal(QPoint(2, 2)));
    QApplication::sendEvent(button, &event);
    EXPECT_EQ(button->toolTipDuration(), 60000);
}

TEST_F(TfrmMainTest, TheFrameStandsInsideTheWorkArea)
{
    TfrmMain main;
    main.show();
    // Waiting for the window to be exposed lets the platform report a real frame; the event pass
    // after it applies any pending geometry change.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&main));
    QCoreApplication::processEvents();
    // Without a frame the two geometries would be equal and the frame check below could not tell
    // them apart.
    ASSERT_NE(main.frameGeometry(), main.geometry()) << "the test platform gives windows a frame";
    const QRect work = QGuiApplication::primaryScreen()->availableGeometry();
    // The frame, not the inner area, is 2 pixels in from the corner and 2 pixels smaller than the work area.
    EXPECT_EQ(main.frameGeometry(), QRect(work.topLeft() + QPoint(2, 2), work.size() - QSize(2, 2)));
    EXPECT_TRUE(work.contains(main.frameGeometry()));
}

TEST_F(TfrmMainTest, CreationSetsTheSharedValuesAndAnEmptyStatus)
{
    // Constructing the window alone fills the shared globals; it is not shown in this test.
    TfrmMain main;
    EXPECT_EQ(Globals().AppTitle, QStringLiteral("Visual Korvanta 1.0 - Pilesorts"));
    EXPECT_EQ(Globals().AppDir, AddBackslash(QCoreApplication::applicationDirPath()));
    // The matrices folder starts out as the program folder.
    EXPECT_EQ(Globals().MatricesDir, Globals().AppDir);
    EXPECT_EQ(main.StatusText(), QString());
    // The global log form pointer and the window's own log are the same object.
    EXPECT_EQ(frmLog, main.Log());

    main.SetStatusText(QStringLiteral("Processed."));
    // The status text is stored with one leading space.
    EXPECT_EQ(main.StatusText(), QStringLiteral(" Processed."));
    main.SetFileCaption(QStringLiteral("/data/fruit.txt"));
    // A file caption goes in front of the program title, joined by " - "; an empty caption gives
    // the plain title back.
    EXPECT_EQ(main.windowTitle(), QStringLiteral("/data/fruit.txt - Visual Korvanta 1.0 - Pilesorts"));
    main.SetFileCaption(QString());
    EXPECT_EQ(main.windowTitle(), QStringLiteral("Visual Korvanta 1.0 - Pilesorts"));
}

TEST_F(TfrmMainTest, LogFileGetsItsStartLinesWhenShownAndItsEndLinesAtExit)
{
    // Held in a unique_ptr so the window can be destroyed in the middle of the test and the end
    // lines checked afterwards.
    auto main = std::make_unique<TfrmMain>();
    EXPECT_FALSE(QFile::exists(LogPath())) << "untouched until the log is shown or a load begins";
    // Showing the log through its command is what writes the start lines.
    main->Action(TCommand::FileLog1)->trigger();
    EXPECT_TRUE(main->Log()->isVisible());
    QStringList lines = LogFileLines();
    // Three start lines: the program title, an empty line and the start time.
    ASSERT_EQ(lines.size(), 3);
    EXPECT_EQ(lines[0], QStringLiteral("Visual Korvanta 1.0 - Pilesorts"));
    EXPECT_EQ(lines[1], QString());
    // The pattern only demands a non-space character after "at", not any particular time format.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^Program started at \\S.*$")).match(lines[2]).hasMatch());

    // Destroying the window appends an empty line and the end time, giving five lines, and clears
    // the global log pointer.
    main.reset();
    lines = LogFileLines();
    ASSERT_EQ(lines.size(), 5);
    EXPECT_EQ(lines[3], QString());
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^Program end at \\S.*$")).match(lines[4]).hasMatch());
    EXPECT_EQ(frmLog, nullptr);
}

TEST_F(TfrmMainTest, DestructionRestoresNotepadRemovesTheTemporarySourceAndClosesTheLog)
{
    {
        // A Notepad font is stored before the window exists; destruction is expected to put this
        // value back.
        TRegistry registry;
        ASSERT_TRUE(registry.OpenKey(TNotepad::KeyPath(), true));
        registry.WriteString(QStringLiteral("lfFaceName"), QStringLiteral("Lucida Console"));
    }
    // A temporary source file with only a title line must be deleted by the window's destruction.
    ASSERT_TRUE(WriteFileBytes(TOLMManager::SourceTempFileName(), "*title\r\n"));
    auto main = std::make_unique<TfrmMain>();
    {
        TRegistry registry; // the user changes Notepad meanwhile
        ASSERT_TRUE(registry.OpenKey(TNotepad::KeyPath(), false));
        registry.WriteString(QStringLiteral("lfFaceName"), QStringLiteral("Consolas"));
    }
    main.reset();
    TRegistry registry;
    ASSERT_TRUE(registry.OpenKey(TNotepad::KeyPath(), false));
    // The font is the one present before the window was made, not the one written while it was
    // alive.
    EXPECT_EQ(registry.ReadString(QStringLiteral("lfFaceName")), QStringLiteral("Lucida Console"));
    EXPECT_FALSE(QFile::exists(TOLMManager::SourceTempFileName()));
    // The last log line is the end line, so the log was closed when the window went away.
    EXPECT_TRUE(LogFileLines().last().startsWith(QStringLiteral("Program end at ")));
}

TEST_F(TfrmMainTest, MenuHoldsEveryCommandWithCaptionShortcutAndState)
{
    TfrmMain main;
    QStringList rows;
    // Every top-level action is expected to own a menu, which is passed as is to DescribeMenu.
    for (QAction* top : main.menuBar()->actions()) {
        DescribeMenu(top->menu(), top->text(), rows);
    }
    // The rows keep the captions exactly, including "&" markers and the trailing space after
    // "Pilesorts" in the first Add entry.
    const QStringList expected = {
        QStringLiteral("File / &New | Ctrl+N | on"),
        QStringLiteral("File / &Open | Ctrl+O | on"),
        QStringLiteral("File / Save &As... |  | on"),
        QStringLiteral("File / Save All Matrices |  | on"),
        QStringLiteral("File / -"),
        QStringLiteral("File / Add / Items, Respondents, and Pilesorts  |  | on"),
        QStringLiteral("File / Add / Item Ratings |  | on"),
        QStringLiteral("File / Import |  | on"),
        QStringLiteral("File / Export / MS Excel |  | on"),
        QStringLiteral("File / Export / &DyNetML |  | on"),
        QStringLiteral("File / Export / Trovel Matrix Files / Aggregate Proximity |  | on"),
        QStringLiteral("File / Export / Trovel Matrix Files / Respondent Attributes |  | on"),
        QStringLiteral("File / Export / Trovel Matrix Files / Individual Proximity |  | on"),
        QStringLiteral("File / Export / Trovel Matrix Files / Item Attributes |  | on"),
        QStringLiteral("File / Run OLM-Freelists |  | on"),
        QStringLiteral("File / -"),
        QStringLiteral("File / Source Text |  | on"),
        QStringLiteral("File / Log |  | on"),
        QStringLiteral("File / Set &Default Directory |  | on"),
        QStringLiteral("File / -"),
        QStringLiteral("File / Print... |  | on"),
        QStringLiteral("File / -"),
        QStringLiteral("File / E&xit |  | on"),
        QStringLiteral("Edit / Undo Changes/Calculations | Ctrl+Z | off"),
        QStringLiteral("Edit / Redo Changes/Calculations | Ctrl+Shift+Z | off"),
        QStringLiteral("Edit / -"),
        QStringLiteral("Edit / Cu&t | Ctrl+X | on"),
        QStringLiteral("Edit / &Copy | Ctrl+C | on"),
        QStringLiteral("Edit / &Paste | Ctrl+V | on"),
        QStringLiteral("Edit / -"),
        QStringLiteral("Edit / Select All | Ctrl+A | on"),
        QStringLiteral("&Items / Multi-dimensional Scaling | F9 | on"),
        QStringLiteral("&Items / Cluster Analysis |  | on"),
        QStringLiteral("&Items / -"),
        QStringLiteral("&Items / Show Clusters |  | on"),
        QStringLiteral("&Items / View / Aggregate Proximity Matrix |  | on"),
        QStringLiteral("&Items / View / Individual Proximity Matrix |  | on"),
        QStringLiteral("&Items / View / Attribute Matrix |  | on"),
        QStringLiteral("&Items / View / Coordinates Matrix |  | on"),
        QStringLiteral("&Items / View / -"),
        QStringLiteral("&Items / View / Clustering Ultrametric Matrix |  | on"),
        QStringLiteral("&Respondents / Multi-dimensional Scaling |  | on"),
        QStringLiteral("&Respondents / Cluster Analysis |  | on"),
        QStringLiteral("&Respondents / Consensus |  | on"),
        QStringLiteral("&Respondents / -"),
        QStringLiteral("&Respondents / Show Clusters |  | on"),
        QStringLiteral("&Respondents / View / Agreement Matrix |  | on"),
        QStringLiteral("&Respondents / View / Attribute Matrix |  | on"),
        QStringLiteral("&Respondents / View / Coordinates Matrix |  | on"),
        QStringLiteral("&Respondents / View / -"),
        QStringLiteral("&Respondents / View / Clustering Ultrametric Matrix |  | on"),
        QStringLiteral("&Help / Korvanta Help | F1 | on"),
        QStringLiteral("&Help / Methods Guide |  | on"),
        QStringLiteral("&Help / &About |  | on"),
    };
    // One comparison of the whole list checks order, separators, shortcuts and enabled state
    // together; Undo and Redo are the only entries expected off.
    EXPECT_EQ(rows, expected);

    // Positions 0, 1 and 4 are File, Edit and Help; the Items and Respondents menus' hints are not
    // checked.
    const QList<QAction*> menus = main.menuBar()->actions();
    EXPECT_EQ(menus[0]->statusTip(), QStringLiteral("File related commands"));
    EXPECT_EQ(menus[1]->statusTip(), QStringLiteral("Edit commands"));
    EXPECT_EQ(menus[4]->statusTip(), QStringLiteral("Help topics"));
    EXPECT_EQ(main.Action(TCommand::FileSaveAs1)->statusTip(),
              QStringLiteral("Save current tab data with different name"));
    EXPECT_EQ(main.Action(TCommand::FileExit1)->toolTip(), QStringLiteral("Exit"));
    EXPECT_EQ(main.Action(TCommand::FileExit1)->statusTip(), QStringLiteral("Exit application"));
}

TEST_F(TfrmMainTest, ToolBarButtonsInOrderWithTheirHints)
{
    TfrmMain main;
    // The tool bar is found by its object name, so a rename breaks this lookup.
    auto* bar = main.findChild<QToolBar*>(QStringLiteral("ToolBar2"));
    ASSERT_NE(bar, nullptr);
    QStringList rows;
    for (QAction* action : bar->actions()) {
        // Each row is the hint, the status hint and the state, or "-" for a separator.
        rows << (action->isSeparator()
                     ? QStringLiteral("-")
                     : QStringLiteral("%1 | %2 | %3")
                           .arg(action->toolTip(), action->statusTip(),
                                action->isEnabled() ? QStringLiteral("on") : QStringLiteral("off")));
    }
    // The last row is an action whose hint and status hint are both empty, which the format
    // renders as " |  | on".
    const QStringList expected = {
        QStringLiteral("New | Create a new file | on"),
        QStringLiteral("Open | Open a file | on"),
        QStringLiteral("Save As | Save current file with different name | on"),
        QStringLiteral("Import a pilesort file (.ps) into the Text Data | Import a pilesort file (.ps) into "
                       "the Text Data | on"),
        QStringLiteral("Print | Print | on"),
        QStringLiteral("-"),
        QStringLiteral("Cut | Cuts the selection and puts it on the Clipboard | on"),
        QStringLiteral("Copy | Copies the selection and puts it on the Clipboard | on"),
        QStringLiteral("Paste | Inserts Clipboard contents | on"),
        QStringLiteral("Undo last changes/calculations | Undo last changes/calculations | off"),
        QStringLiteral("Redo last changes/calculations | Redo last changes/calculations | off"),
        QStringLiteral("-"),
        QStringLiteral("Run MDS, show Items | Run MDS, show Items | on"),
        QStringLiteral("Run MDS, show Respondents | Run MDS, show Respondents | on"),
        QStringLiteral("-"),
        QStringLiteral(" |  | on"),
    };
    EXPECT_EQ(rows, expected);
    // The Undo and Items tool buttons are looked up by object name.
    EXPECT_NE(main.findChild<QToolButton*>(QStringLiteral("tbUndo")), nullptr);
    EXPECT_NE(main.findChild<QToolButton*>(QStringLiteral("tbItems")), nullptr);
}

TEST_F(TfrmMainTest, OpenImportAndTrovelDialogsShareTheFolderOfTheLastFileChosen)
{
    TfrmMain main;
    main.show();
    TDialogScript script;
    // The script answers the five dialogs below in this order: three opens, one save and one
    // cancelled open.
    script.OpenFile(QStringLiteral("/studies/fruit/fruit.txt"))
        .OpenFile(QStringLiteral("/old/sorts.ps"))
        .OpenFile(QStringLiteral("/elsewhere/more.txt"))
        .SaveFile(QStringLiteral("/exports/fruit_agpm.##h"))
        .Cancel(TDialogKind::OpenFile);
    // With a source file set, the first dialog has the study's folder to start in, as no dialog
    // has chosen a folder yet.
    main.Manager()->SetSourceFile(QStringLiteral("/studies/fruit/fruit.txt"));

    QString chosen;
    ASSERT_TRUE(main.ChooseSourceFile(chosen));
    EXPECT_EQ(chosen, QStringLiteral("/studies/fruit/fruit.txt"));
    // The last folder is the chosen file's folder with a trailing slash.
    EXPECT_EQ(main.LastDir(), QStringLiteral("/studies/fruit/"));
    ASSERT_TRUE(main.ChooseImportFile(chosen));
    EXPECT_EQ(main.LastDir(), QStringLiteral("/old/"));
    ASSERT_TRUE(main.ChooseAddFile(chosen));
    EXPECT_EQ(main.LastDir(), QStringLiteral("/old/")) << "Add neither uses nor changes the folder";
    // The suffix goes after the study's base name: "fruit" plus "_agpm.##h" gives "fruit_agpm.##h"
    // as the proposed name.
    ASSERT_TRUE(main.ChooseTrovelFile(QStringLiteral("_agpm.##h"), chosen));
    EXPECT_EQ(chosen, QStringLiteral("/exports/fruit_agpm.##h"));
    EXPECT_EQ(main.LastDir(), QStringLiteral("/exports/"));
    // A cancelled dialog returns false.
    EXPECT_FALSE(main.ChooseSourceFile(chosen));
    EXPECT_EQ(main.LastDir(), QStringLiteral("/exports/")) << "a cancelled dialog keeps the folder";

    // All five requests are recorded, the cancelled one included.
    const std::vector<TDialogRequest>& asked = script.Requests();
    ASSERT_EQ(asked.size(), 5u);
    // Without a last folder the study's folder is used, written without a trailing slash, unlike
    // the last folder.
    EXPECT_EQ(asked[0].InitialDir, QStringLiteral("/studies/fruit")) << "no folder yet: the study's folder";
    EXPECT_EQ(asked[0].Filter,
              QStringLiteral("Text Files (*.txt)|*.TXT|DyNetML Files (*.xml)|*.xml|All Files (*.*)|*.*"));
    EXPECT_EQ(asked[1].InitialDir, QStringLiteral("/studies/fruit/"));
    EXPECT_EQ(asked[1].Filter,
              QStringLiteral("Korvanta Pilesorts (DOS) Files (*.ps)|*.PS|Text Files (*.txt)|*.TXT|"
                             "All Files (*.*)|*.*"));
    EXPECT_EQ(asked[2].InitialDir, QStringLiteral("/studies/fruit")) << "Add starts in the study's folder";
    // Request 3 starts in "/old/" because the Add dialog before it left the folder unchanged.
    EXPECT_EQ(asked[3].InitialDir, QStringLiteral("/old/"));
    EXPECT_EQ(asked[3].FileName, QStringLiteral("fruit_agpm.##h"));
    EXPECT_EQ(asked[3].Filter, QStringLiteral("Trovel File (*.##h)|*.##h"));
    // The Trovel save asks no overwrite question of its own.
    EXPECT_FALSE(asked[3].OverwritePrompt);
    EXPECT_EQ(asked[4].InitialDir, QStringLiteral("/exports/"));
}

TEST_F(TfrmMainTest, TrovelDialogProposesUntitledForANewWorkbench)
{
    TfrmMain main;
    TDialogScript script;
    script.Cancel(TDialogKind::SaveFile);
    // "Untitled.txt" has its extension replaced by the suffix, giving "Untitled_ram.##h".
    main.Manager()->SetSourceFile(QStringLiteral("Untitled.txt"));
    QString chosen;
    // The save dialog is cancelled, so the call returns false; only the proposed name is checked.
    EXPECT_FALSE(main.ChooseTrovelFile(QStringLiteral("_ram.##h"), chosen));
    EXPECT_EQ(script.Requests()[0].FileName, QStringLiteral("Untitled_ram.##h"));
}

/// A study opened from the command line, so that no dialog chose a folder yet: every file and folder dialog
/// starts in the study's folder; with no study shown, in the user's home. Never in the program's folder.
TEST_F(TfrmMainTest, EveryFileDialogStartsInTheFolderOfTheStudyShownElseInTheHomeFolder)
{
    TfrmMain main;
    main.show();
    // The display's tab widget is reached through the test access so the shared helper can pick
    // the tab each Save As acts on.
    QTabWidget* tabs = TDisplayWinBaseTestAccess::Tabs(*main.Manager()->Display());
    // With no study shown, Open and Import start in the home folder.
    ExpectEveryDialogStartsIn(main, tabs, QDir::homePath(),
                              {{"Open of an empty workbench", TCommand::FileOpen1, {}, TDialogKind::OpenFile},
                               {"Import", TCommand::FileImport1, {}, TDialogKind::OpenFile}});

    // The study is copied into a fresh temporary folder, so the expected start folder is unique to
    // this test.
    QTemporaryDir folder;
    const QString study = folder.filePath(QStringLiteral("small.txt"));
    ASSERT_TRUE(QFile::copy(TestDataPath(QStringLiteral("pilesorts/uManager/small.txt")), study));
    {
        // The script is scoped around the open, so a dialog raised during it would be checked and
        // end with the block.
        TDialogScript script;
        main.OpenSource(study);
    }
    // A successful open ends with the " Processed." status; the last folder is still empty, since
    // no dialog chose it.
    ASSERT_EQ(main.StatusText(), QStringLiteral(" Processed."));
    ASSERT_EQ(main.LastDir(), QString());
    // The aggregate proximity tab is shown so the Save As case for a matrix has a tab to act on.
    main.Manager()->Display()->ShowTab(TTabKind::ItemAggProx, true);
    // Each entry gives a label, the command, the caption of the tab selected first (empty: none)
    // and the kind of dialog expected.
    ExpectEveryDialogStartsIn(
        main, tabs, folder.path(),
        {{"Open", TCommand::FileOpen1, {}, TDialogKind::OpenFile},
         {"Import", TCommand::FileImport1, {}, TDialogKind::OpenFile},
         {"Add", TCommand::FileAddAttributes1, {}, TDialogKind::OpenFile},
         {"Save As of the Text Data", TCommand::FileSaveAs1, QStringLiteral("Text Data"),
          TDialogKind::SaveFile},
         {"Save As of an attribute table", TCommand::FileSaveAs1, QStringLiteral("I - Attr.Matrix"),
          TDialogKind::SaveFile},
         {"Save As of a matrix", TCommand::FileSaveAs1, QStringLiteral("I - Agg.Prox.Matrix"),
          TDialogKind::SaveFile},
         {"Save As of a map", TCommand::FileSaveAs1, QStringLiteral("Items MDS"), TDialogKind::SaveFile},
         {"Save All Matrices", TCommand::FileSaveAll1, {}, TDialogKind::Folder},
         {"DyNetML export", TCommand::FileDyNetML1, {}, TDialogKind::SaveFile},
         {"Trovel export", TCommand::FileAggregateProximity1, {}, TDialogKind::SaveFile}});

    // The default directory's dialog without a stored folder starts there too.
    QString startFolder;
    TDialogScript script;
    // The handler records the folder the dialog opened in and cancels, so nothing is stored.
    script.Form(QStringLiteral("Select Default Directory"), [&](QDialog& form) {
        startFolder = static_cast<TfrmDefaultDirectory&>(form).CurrentFolder();
        return int(mrCancel);
    });
    main.Action(TCommand::FileSetDefaultDirectory1)->trigger();
    EXPECT_EQ(startFolder, folder.path());
}

TEST_F(TfrmMainTest, DefaultDirectoryIsReadAtEveryShow)
{
    TfrmMain main;
    main.show();
    // With no stored key the last folder stays empty after showing.
    EXPECT_EQ(main.LastDir(), QString()) << "no key: LastDir stays as it was";
    StoreDefaultDirectory(QStringLiteral("/srv/studies"));
    // The stored value is only read when the window is shown, so it has no effect yet.
    EXPECT_EQ(main.LastDir(), QString()) << "a value stored during the run waits for the next show";
    main.hide();
    // Hiding and showing again triggers the read of the stored folder.
    main.show();
    EXPECT_EQ(main.LastDir(), QStringLiteral("/srv/studies"));

    TDialogScript script;
    // The script answers the open dialog with an empty name; only the folder the dialog started in
    // is checked, so the return value is ignored.
    script.OpenFile(QString());
    QString chosen;
    main.ChooseSourceFile(chosen);
    EXPECT_EQ(script.Requests()[0].InitialDir, QStringLiteral("/srv/studies"));
}

TEST_F(TfrmMainTest, DefaultDirectoryDialogStartsInTheHomeFolderWithoutAStudyAndStoresTheChoice)
{
    TfrmMain main;
    QTemporaryDir chosen;
    QString startFolder;
    {
        TDialogScript script;
        script.Form(QStringLiteral("Select Default Directory"), [&](QDialog& form) {
            auto& dialog = static_cast<TfrmDefaultDirectory&>(form);
            startFolder = dialog.CurrentFolder();
            dialog.SetCurrentFolder(chosen.path());
            // Setting the folder also updates the dialog's status text to the folder's path.
            EXPECT_EQ(dialog.StatusText(), chosen.path()) << "the status bar follows the folder";
            return int(mrOk);
        });
        main.Action(TCommand::FileSetDefaultDirectory1)->trigger();
    }
    // With neither a stored folder nor a study, the dialog starts in the home folder.
    EXPECT_EQ(startFolder, QDir::homePath())
        << "without the key nor a study: the home folder, never the program's";
    TRegistry registry;
    // Opening with false fails when the key is missing, so success proves OK created it.
    ASSERT_TRUE(registry.OpenKey(TfrmDefaultDirectory::KeyPath(), false)) << "OK creates the key";
    EXPECT_EQ(registry.ReadString(TfrmDefaultDirectory::ValueName()), chosen.path());

    // Cancel writes nothing; the next dialog starts at the stored folder.
    TDialogScript script;
    // The second dialog must start at the folder stored by the first; it then picks the root
    // folder and cancels.
    script.Form(QStringLiteral("Select Default Directory"), [&](QDialog& form) {
        auto& dialog = static_cast<TfrmDefaultDirectory&>(form);
        EXPECT_EQ(dialog.CurrentFolder(), chosen.path());
        dialog.SetCurrentFolder(QDir::rootPath());
        return int(mrCancel);
    });
    main.Action(TCommand::FileSetDefaultDirectory1)->trigger();
    // The stored value is still the first choice, so Cancel wrote nothing.
    EXPECT_EQ(registry.ReadString(TfrmDefaultDirectory::ValueName()), chosen.path());
}

TEST_F(TfrmMainTest, WorkingCommandsLaunchOrAnswerThroughTheDialogService)
{
    TfrmMain main;
    TDialogScript script;
    // Answers are queued in the order the commands below raise them: the unfinished ratings
    // command, the failed help launch, then the About form.
    script.Message(QStringLiteral("Not implemented yet."), TMsgDlgType::Plain)
        .Message(QStringLiteral("Launching your default viewer on the \"") + Globals().AppDir +
                     QStringLiteral("OLMHelp.hlp\" failed.\r\nTry to open it manually."),
                 TMsgDlgType::Information)
        .Form(QStringLiteral("About"), [](QDialog& form) {
            auto& about = static_cast<TfrmLogo&>(form);
            // The About form is the logo form with the program's subtitle and a visible OK button.
            EXPECT_EQ(about.Subtitle(), QStringLiteral("Software for Cultural Domain Analysis:  PILESORTS"));
            EXPECT_TRUE(about.OkButtonVisible());
            return int(mrOk);
        });

    main.Action(TCommand::FileAddItemRatings1)->trigger();
    // The freelists command launches a program and raises no box, so it has no queued answer.
    main.Action(TCommand::FileRunOLMFreelists1)->trigger();
    main.Action(TCommand::FileSourceText1)->trigger(); // no source yet: nothing at all
    // Launches from here on fail, so the help command reports the failure; the freelists launch
    // before it succeeded.
    script.SetLaunchResult(false);
    main.Action(TCommand::HelpKorvanta1)->trigger();
    main.Action(TCommand::HelpAbout1)->trigger();

    // Exactly two launches, freelists and help; the source text command launched nothing.
    ASSERT_EQ(script.Launches().size(), 2u);
    EXPECT_EQ(script.Launches()[0].FileName, Globals().AppDir + QStringLiteral("OLM_Freelists"));
    // The freelists program is started with "skiplogo" as its only argument.
    EXPECT_EQ(script.Launches()[0].Arguments, QStringList{QStringLiteral("skiplogo")});
    EXPECT_EQ(script.Launches()[1].FileName, Globals().AppDir + QStringLiteral("OLMHelp.hlp"));
}

// The help file and the methods guide are documents shipped beside the program, not part of it: where they
// are missing (or nothing shows them) the viewer's failure is reported with the document's full name.
TEST_F(TfrmMainTest, HelpCommandsOpenTheDocumentsBesideTheProgramOrSayTheViewerFailed)
{
    TfrmMain main;
    // The shared helper runs the help commands and checks the documents' full names in the
    // launches or failure messages.
    ExpectHelpCommandsOpenTheDocumentsOrSayTheViewerFailed(main);
}

TEST_F(TfrmMainTest, CaptionlessButtonReadsTheConsensusFileAndLeavesTheWorkbenchAlone)
{
    // Given a consensus data file at its default place and a workbench without data
    const QString file = ConsensusDataFile();
    // A small consensus file with a title and one item is written where the command looks for it.
    ASSERT_TRUE(WriteFileBytes(file, "*title Test\r\n*items\r\nID name\r\nk1 \"sweet potato\"\r\n"));
    TfrmMain main;
    // The capture sink collects log lines written while it exists.
    TCaptureLogSink log;
    TDialogScript script;
    // Two "Done" boxes are queued, one for each press.
    script.Message(QStringLiteral("Done"), TMsgDlgType::Information)
        .Message(QStringLiteral("Done"), TMsgDlgType::Information);
    // When the button is pressed twice
    main.Action(TCommand::FileLoad2)->trigger();
    main.Action(TCommand::FileLoad2)->trigger();
    // Then there are two log lines and two messages, and nothing else changed
    EXPECT_EQ(log.lines(),
              (QStringList{QStringLiteral("Loading objects"), QStringLiteral("Loading objects")}));
    // After the file is removed, a third press must report that it does not exist, naming the full
    // path.
    QFile::remove(file);
    script.Message(QStringLiteral("Cannot read the consensus data file \"") + file +
                       QStringLiteral("\": the file does not exist."),
                   TMsgDlgType::Information);
    main.Action(TCommand::FileLoad2)->trigger();
}

TEST_F(TfrmMainTest, ExitClosesTheWindowWithoutAsking)
{
    TfrmMain main;
    main.show();
    TDialogScript script; // any question would fail the test
    main.Action(TCommand::FileExit1)->trigger();
    // Exit hides the window without any dialog.
    EXPECT_FALSE(main.isVisible());
}

namespace {

/// The action a user reaches through the menu bar by the captions of its path.
QAction* MenuAction(const TfrmMain& main, const QStringList& path)
{
    // Walks the menu bar one caption per level; captions must match exactly, "&" markers included.
    QList<QAction*> actions = main.menuBar()->actions();
    QAction* found = nullptr;
    for (const QString& caption : path) {
        // Reset per level, so a missing caption returns null instead of the match from the level
        // above.
        found = nullptr;
        for (QAction* action : actions) {
            if (action->text() == caption) {
                found = action;
                break;
            }
        }
        if (found == nullptr) {
            return nullptr;
        }
        // If the path continues past an action without a menu, the next level searches an empty
        // list and the result is null.
        actions = found->menu() != nullptr ? found->menu()->actions() : QList<QAction*>();
    }
    // An empty path returns null.
    return found;
}

/// What a DyNetML file holds, in the terms a researcher checks: the first question's title and item count,
/// the number of questions and of nodes in the first node set.
struct TDocumentSummary
{
    // Every count starts at -1, meaning not read; Summarise leaves all values so when the file
    // fails to load or holds no meta matrix.
    int Questions = -1;
    QString FirstQuestion;
    // Stays -1 when the document has no question.
    int QuestionItems = -1;
    // 0 means no node set in the document, which differs from -1 for a file that could not be
    // read.
    int Nodes = -1;
};

// Reads the file and fills the summary from the first meta matrix only.
TDocumentSummary Summarise(const QString& file)
{
    TDocumentSummary summary;
    TDNSystem document;
    if (!document.LoadFromFile(file).ok() || document.MetaMatrixes().Count() == 0) {
        return summary;
    }
    const TDyNetMetaMatrix meta = document.MetaMatrixes().GetItem(0);
    summary.Questions = meta.Korvanta().Count();
    // The first question is read only when there is one.
    if (summary.Questions > 0) {
        summary.FirstQuestion = meta.Korvanta().GetItem(0).QuestionName();
        summary.QuestionItems = meta.Korvanta().GetItem(0).ItemList().Count();
    }
    // Only the first node set is counted; its node count or 0 when the document has none.
    summary.Nodes = meta.Nodes().Count() > 0 ? meta.Nodes().GetItem(0).NodeList().Count() : 0;
    return summary;
}

/// The animals study opened in the shown main window.
class TDyNetMLCommandTest : public TPilesortsWindowTest
{
protected:
    void SetUp() override
    {
        // The base SetUp runs first, as the open below uses the main window it provides.
        TPilesortsWindowTest::SetUp();
        m_main->OpenSource(QStringLiteral(DATA_DIR "/animals.txt"));
        // The animals study has 20 item rows; the tests below count on it.
        ASSERT_EQ(Data().Items.Data().RowCount(), 20);
        // The export target sits in this fixture's own temporary folder.
        File = m_dir.filePath(QStringLiteral("animals.xml"));
    }
    /// A document of another study, to export over or into.
    void WriteOtherStudy()
    {
        TDNSystem document;
        const TDyNetMetaMatrix meta = document.MetaMatrixes().Add();
        const TDyNetKorvantaQuestion question = meta.Korvanta().Add();
        question.SetID(QStringLiteral("1"));
        question.SetQuestionType(qtPile);
        question.SetQuestionName(QStringLiteral("Other study"));
        question.ItemList().Add().SetID(QStringLiteral("x"));
        ASSERT_TRUE(document.SaveToFile(File).ok());
    }
    void RunCommand()
    {
        // The command is reached through the menu as a user would, with the "&" in its caption.
        QAction* command = MenuAction(
            *m_main, {QStringLiteral("File"), QStringLiteral("Export"), QStringLiteral("&DyNetML")});
        ASSERT_NE(command, nullptr);
        // A disabled command would silently do nothing on trigger, so it is checked first.
        ASSERT_TRUE(command->isEnabled());
        command->trigger();
    }

    QTemporaryDir m_dir;
    QString File;
};

} // namespace

TEST_F(TDyNetMLCommandTest, ExportsANewFileOrOverwritesInsertsOrCancelsForAnExistingOne)
{
    const QString title = Display().SourceTitle();
    // The title is checked only by its start, and the whole value is used as the expected first
    // question.
    ASSERT_TRUE(title.startsWith(QStringLiteral("Animals of the valley")));
    enum class Start
    {
        None,
        OtherStudy,
        Broken
    };
    struct Case
    {
        const char* name;
        Start start;
        bool chooseFile; // false: the save dialog is cancelled
        int formAnswer;  // mrNone: no form expected
        bool untouched;  // the file keeps its bytes (or stays absent)
        QString message; // a plain box expected after the form
        TDocumentSummary expected;
    };
    // The animals export: one question named after the title, 20 items and 15 nodes in the first
    // node set.
    const TDocumentSummary animals{1, title, 20, 15};
    const TDocumentSummary other{1, QStringLiteral("Other study"), 1, 0};
    const QString invalid = QString::fromLatin1(DyNetInvalidFormatMessage);
    // The Insert case expects two questions with "Other study" still first with its one item, and
    // 15 nodes from the animals study; an empty expected summary skips the content checks.
    const Case cases[] = {
        {"new file", Start::None, true, mrNone, false, QString(), animals},
        {"save dialog cancelled", Start::None, false, mrNone, true, QString(), {}},
        {"existing file, Overwrite", Start::OtherStudy, true, mrYes, false, QString(), animals},
        {"existing file, Insert", Start::OtherStudy, true, mrNo, false, QString(), {2, "Other study", 1, 15}},
        {"existing file, Cancel", Start::OtherStudy, true, mrCancel, true, QString(), other},
        {"Insert into a file that is no DyNetML", Start::Broken, true, mrNo, true, invalid, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The target is removed at each case so the cases do not depend on each other.
        QFile::remove(File);
        if (c.start == Start::OtherStudy) {
            WriteOtherStudy();
        } else if (c.start == Start::Broken) {
            WriteFileBytes(File, "<html><body>not a network</body></html>");
        }
        // The bytes are kept so the untouched cases can compare the file afterwards.
        const bool existed = QFile::exists(File);
        const QByteArray before = existed ? ReadFileBytes(File) : QByteArray();

        TDialogScript script;
        if (!c.chooseFile) {
            script.Cancel(TDialogKind::SaveFile);
        } else {
            script.SaveFile(File);
        }
        // The overwrite form is only expected when a file already exists.
        if (existed) {
            // The answer is taken by value: the script runs the lambda after this block has ended.
            const int answer = c.formAnswer;
            // This is captured so the handler can reach the main window's frame.
            script.Form(QStringLiteral("Export to DyNetML"), [this, answer](QDialog& form) {
                auto* dialog = qobject_cast<TFormDialogExportDyNetML*>(&form);
                EXPECT_NE(dialog, nullptr);
                if (dialog != nullptr) {
                    EXPECT_EQ(
                        TDlgDNMLTestAccess::Message(*dialog)->text(),
                        QStringLiteral("This file already exists, do you wish to overwrite this file?"));
                    // Cancel is the default button of the form.
                    EXPECT_TRUE(TDlgDNMLTestAccess::CancelButton(*dialog)->isDefault());
                    EXPECT_EQ(dialog->parent(), nullptr) << "made without owner";
                    // Centred over the main window, within a few pixels of frame.
                    const QPoint offset = dialog->geometry().center() - m_main->frameGeometry().center();
                    // Within 40 pixels in x plus y: an offset of (30, 8) passes at 38.
                    EXPECT_LE(offset.manhattanLength(), 40) << offset.x() << "," << offset.y();
                }
                return answer;
            });
        }
        if (!c.message.isEmpty()) {
            // The invalid-format box is queued after the form.
            script.Message(c.message, TMsgDlgType::Plain);
        }
        RunCommand();
        // Done means every queued answer was used.
        EXPECT_TRUE(script.Done());
        EXPECT_EQ(m_main->StatusText(), QString()) << "the status text is cleared";

        if (c.chooseFile) {
            // The save request is the first one the command made.
            const TDialogRequest& save = script.Requests().front();
            EXPECT_EQ(save.Filter, QStringLiteral("XML Files (*.xml)|*.xml"));
            EXPECT_EQ(save.DefaultExt, QStringLiteral("xml"));
            EXPECT_FALSE(save.OverwritePrompt) << "the export asks its own question";
        }
        // Untouched means the file is still absent or still holds its earlier bytes.
        if (c.untouched) {
            EXPECT_EQ(QFile::exists(File), existed);
            if (existed) {
                EXPECT_EQ(ReadFileBytes(File), before);
            }
        }
        // Cases with an empty expected summary have Questions at -1 and skip the reading.
        if (c.expected.Questions >= 0) {
            const TDocumentSummary got = Summarise(File);
            EXPECT_EQ(got.Questions, c.expected.Questions);
            EXPECT_EQ(got.FirstQuestion, c.expected.FirstQuestion);
            EXPECT_EQ(got.QuestionItems, c.expected.QuestionItems);
            EXPECT_EQ(got.Nodes, c.expected.Nodes);
        }
        // Nothing is left beside the target.
        EXPECT_LE(QDir(m_dir.path()).entryList(QDir::Files).size(), 1);
    }
}

/// The exported document names the items from the table's second column ("name"), keeps "class" as their
/// property and the respondents' attributes as node properties, under the display's title.
TEST_F(TDyNetMLCommandTest, TheDocumentCarriesTheDisplayedTitleTheItemNamesAndTheAttributes)
{
    TDialogScript script;
    // A plain export to a new file, with no existing file and so no form.
    script.SaveFile(File);
    RunCommand();
    TDNSystem document;
    ASSERT_TRUE(document.LoadFromFile(File).ok());
    const TDyNetMetaMatrix meta = document.MetaMatrixes().GetItem(0);
    const TDyNetKorvantaQuestion question = meta.Korvanta().GetItem(0);
    EXPECT_EQ(question.QuestionName(), Display().SourceTitle());
    // The question text is the program title.
    EXPECT_EQ(question.QuestionText(), QStringLiteral("Visual Korvanta 1.0 - Pilesorts"));
    // The first item is the dog, with its ID from the first column and its name from the second.
    const TDyNetKorvantaQuestionItem dog = question.ItemList().GetItem(0);
    EXPECT_EQ(dog.ID(), QStringLiteral("dog"));
    EXPECT_EQ(dog.Name(), QStringLiteral("Dog"));
    // Exactly one item property, "class", with the item's value.
    ASSERT_EQ(dog.Properties().Count(), 1);
    EXPECT_EQ(dog.Properties().GetItem(0).Name(), QStringLiteral("class"));
    EXPECT_EQ(dog.Properties().GetItem(0).Value(), QStringLiteral("mammal"));

    const TDyNetNodeSet agents = meta.Nodes().GetItem(0);
    // The node set's ID is the program title, and its nodes are agents.
    EXPECT_EQ(agents.ID(), QStringLiteral("Visual Korvanta 1.0 - Pilesorts"));
    EXPECT_EQ(agents.NodeType(), ntAgent);
    const TDyNetNode first = agents.NodeList().GetItem(0);
    EXPECT_EQ(first.ID(), Data().Pilesorts.Respondents[0].ID);
    // Each node carries one property fewer than the respondent table has columns.
    EXPECT_EQ(first.Properties().Count(), Data().Respondents.Data().ColCount() - 1);
    // The node's first response is tied to the question by the displayed title.
    EXPECT_EQ(first.Responses().GetItem(0).QuestionName(), Display().SourceTitle());
}
