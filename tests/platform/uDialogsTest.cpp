// SPDX-License-Identifier: MIT
#include "platform/uDialogs.h"

#include "core/uGlobalVars.h"

#include "common/DialogScript.h"
#include "common/TestSupport.h"

#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QFontMetrics>
#include <QInputDialog>
#include <QMessageBox>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>

#include <optional>

// The script holds two answers in the order the calls below make them and records each request, so
// the test checks both what the caller gets back and what reached the hook.
TEST(TDialogs, MessageBoxesReachTheHookWithTextKindAndCaption)
{
    TDialogScript script;
    // This entry names no result, since ShowMessage returns nothing to the caller.
    script.Message(QStringLiteral("Replace?"), TMsgDlgType::Warning, mrNo)
        .Message(QStringLiteral("Done"), TMsgDlgType::Plain);

    EXPECT_EQ(TDialogs::MessageDlg(QStringLiteral("Replace?"), TMsgDlgType::Warning, TMsgButtons::YesNo),
              mrNo);
    TDialogs::ShowMessage(QStringLiteral("Done"));

    ASSERT_EQ(script.Requests().size(), 2u);
    // The caller passes no caption; it comes from the Warning kind.
    EXPECT_EQ(script.Requests()[0].Caption, QStringLiteral("Warning"));
    EXPECT_EQ(int(script.Requests()[0].Buttons), int(TMsgButtons::YesNo));
}

// SetInfoBox and SetLauncher each return the hook they replace, so the test puts them back at its
// end; left in place, the new hooks would keep references to locals of this test.
TEST(LaunchDefaultViewer, ReportsFailureWithInformationBox)
{
    QStringList shown;
    QStringList launchedArgs;
    TInfoBox oldBox = SetInfoBox([&](const QString& text) { shown << text; });
    TLauncher oldLauncher = SetLauncher([&](const QString&, const QStringList& args) {
        launchedArgs = args;
        // A launcher that always fails means each non-empty name should end in exactly one
        // information box.
        return false;
    });

    // An empty name fails before any box is shown.
    EXPECT_FALSE(LaunchDefaultViewer(QString()));
    EXPECT_TRUE(shown.isEmpty()) << "an empty name shows nothing";

    // The failure text quotes the path, then a CRLF and a hint; the parameter reaches the launcher
    // as a single argument.
    EXPECT_FALSE(LaunchDefaultViewer(QStringLiteral("/opt/olm/OLMHelp.hlp"), QStringLiteral("skiplogo")));
    ASSERT_EQ(shown.size(), 1);
    EXPECT_EQ(shown[0], QStringLiteral("Launching your default viewer on the \"/opt/olm/OLMHelp.hlp\" failed."
                                       "\r\nTry to open it manually."));
    EXPECT_EQ(launchedArgs, QStringList{QStringLiteral("skiplogo")});

    // A succeeding launcher shows no box, so the shown list stays at its one earlier entry.
    SetLauncher([](const QString&, const QStringList&) { return true; });
    EXPECT_TRUE(LaunchDefaultViewer(QStringLiteral("/opt/olm/OLMMeth.doc")));
    EXPECT_EQ(shown.size(), 1);

    SetLauncher(oldLauncher);
    SetInfoBox(oldBox);
}

// No hooks are set here, so the script alone receives both the failure message and the launch
// record.
TEST(TDialogs, CoreInformationBoxAndLauncherGoThroughTheService)
{
    TDialogScript script;
    script.Message(QStringLiteral("Launching your default viewer on the \"/no/such.doc\" failed.\r\n"
                                  "Try to open it manually."),
                   TMsgDlgType::Information);
    script.SetLaunchResult(false);

    EXPECT_FALSE(LaunchDefaultViewer(QStringLiteral("/no/such.doc")));

    ASSERT_EQ(script.Launches().size(), 1u);
    EXPECT_EQ(script.Launches()[0].FileName, QStringLiteral("/no/such.doc"));
    // With no parameter, the launcher gets an empty argument list, not a list holding an empty
    // string.
    EXPECT_TRUE(script.Launches()[0].Arguments.isEmpty());
}

TEST(TDialogs, LaunchPassesParametersAsSeparateArguments)
{
    TDialogScript script;
    // No launch result is set on this script, and the launch is expected to succeed.
    EXPECT_TRUE(LaunchDefaultViewer(QStringLiteral("/opt/olm/OLM_Freelists"), QStringLiteral("skiplogo")));
    ASSERT_EQ(script.Launches().size(), 1u);
    EXPECT_EQ(script.Launches()[0].Arguments, QStringList{QStringLiteral("skiplogo")});
}

// The desktop's opener is started and its exit code taken whenever it comes, the window going on meanwhile:
// a failing opener (xdg-open says 3 or 4 when no program can show the file, on some desktops seconds later)
// is a failure, one that ends well a success, and while it runs there is no verdict yet.
TEST(TDialogs, OpenDocumentTakesTheOpenersVerdictWheneverItComes)
{
    // The fake opener in this directory is put first on PATH, so OpenDocument runs it in place of
    // the desktop's; PATH is restored after the loop.
    QTemporaryDir bin;
    const QString opener = bin.filePath(QStringLiteral("xdg-open"));
    const QString document = bin.filePath(QStringLiteral("book.xlsx"));
    // The waiting scripts poll for "$1.go", so the opener must get the document path as its first
    // argument for the release to be seen.
    const QString release = document + QStringLiteral(".go");
    ASSERT_TRUE(WriteFileBytes(document, "x"));
    const QByteArray path = qgetenv("PATH");
    qputenv("PATH", QFile::encodeName(bin.path()) + ':' + path);
    struct TCase
    {
        const char* Name;
        QByteArray Script;
        bool Waits; ///< ends only once the test releases it
        bool Shown;
    };
    // It checks every 0.05 s until the release file exists, then falls through to the exit line
    // that each case appends.
    const QByteArray waitForRelease = "#!/bin/sh\nwhile [ ! -f \"$1.go\" ]; do sleep 0.05; done\n";
    const TCase cases[] = {
        {"no program for the file", "#!/bin/sh\nexit 3\n", false, false},
        {"the program failed", "#!/bin/sh\nexit 4\n", false, false},
        {"opened", "#!/bin/sh\n[ -f \"$1\" ] || exit 2\n", false, true},
        {"gives up late", waitForRelease + "exit 3\n", true, false},
        {"shows it until closed", waitForRelease + "exit 0\n", true, true},
    };
    for (const TCase& test : cases) {
        SCOPED_TRACE(test.Name);
        ASSERT_TRUE(WriteFileBytes(opener, test.Script));
        QFile::setPermissions(opener, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        // An empty optional tells "no verdict yet" apart from a false verdict.
        std::optional<bool> verdict;
        TDialogs::OpenDocument(document, [&verdict](bool shown) { verdict = shown; });
        if (test.Waits) {
            QTest::qWait(300); // the window goes on: events are handled while the opener runs
            EXPECT_FALSE(verdict.has_value()) << "no verdict before the opener ends";
            // Creating the release file lets the waiting script go on to its exit line.
            ASSERT_TRUE(WriteFileBytes(release, QByteArray()));
        }
        // Events are handled for up to 20000 ms while waiting, so the callback can run.
        ASSERT_TRUE(QTest::qWaitFor([&verdict] { return verdict.has_value(); }, 20000));
        EXPECT_EQ(*verdict, test.Shown);
        // Removing the release file stops the next waiting case from ending at once.
        QFile::remove(release);
    }
    qputenv("PATH", path);
}

TEST(TDialogs, FileDialogReturnsChoiceAndFilterIndex)
{
    TDialogScript script;
    // The save answer picks a file and filter index 2; the open dialog is cancelled.
    script.SaveFile(QStringLiteral("/tmp/out.dl"), 2).Cancel(TDialogKind::OpenFile);

    TFileDialog save;
    // Pipe-separated description and pattern pairs; the scripted index comes back in FilterIndex
    // unchanged.
    save.Filter = QStringLiteral("Own (*.olm)|*.olm|DL (*.dl)|*.dl");
    save.InitialDir = QStringLiteral("/data/");
    ASSERT_TRUE(TDialogs::SaveFile(save));
    EXPECT_EQ(save.FileName, QStringLiteral("/tmp/out.dl"));
    EXPECT_EQ(save.FilterIndex, 2);
    EXPECT_EQ(script.Requests()[0].InitialDir, QStringLiteral("/data/"));

    TFileDialog open;
    // Preset so that the cancel case can show the field is left alone.
    open.FileName = QStringLiteral("kept");
    EXPECT_FALSE(TDialogs::OpenFile(open));
    EXPECT_EQ(open.FileName, QStringLiteral("kept")) << "a cancelled dialog changes nothing";
}

TEST(TDialogs, InputAndFormDialogsAreAnswered)
{
    TDialogScript script;
    // The form answer is matched by the title "Options"; it marks the dialog it is given and
    // returns mrOk as the result of ExecModal.
    script.Input(QStringLiteral("gender")).Form(QStringLiteral("Options"), [](QDialog& form) {
        form.setProperty("answered", true);
        return int(mrOk);
    });

    QString value = QStringLiteral("old");
    ASSERT_TRUE(TDialogs::InputQuery(QStringLiteral("Add Column"), QStringLiteral("Name:"), value));
    EXPECT_EQ(value, QStringLiteral("gender"));
    // The request records the text the box started with, taken from the value passed in.
    EXPECT_EQ(script.Requests()[0].Value, QStringLiteral("old")) << "the box starts with the old text";

    QDialog form;
    form.setWindowTitle(QStringLiteral("Options"));
    EXPECT_EQ(TDialogs::ExecModal(form), mrOk);
    EXPECT_TRUE(form.property("answered").toBool());
}

TEST(TDialogs, WindowsFiltersBecomeCaseBlindNameFilters)
{
    // Each description and pattern pair becomes one name filter: letters in a pattern give a
    // lower-case form then an upper-case one, so "*.TXT" gives "*.txt *.TXT", and "*.*" becomes
    // "*".
    const QStringList filters = TDialogs::NameFilters(
        QStringLiteral("Text Files (*.txt)|*.TXT|DyNetML Files (*.xml)|*.xml|All Files (*.*)|*.*"));
    EXPECT_EQ(filters,
              (QStringList{QStringLiteral("Text Files (*.txt *.TXT)"),
                           QStringLiteral("DyNetML Files (*.xml *.XML)"), QStringLiteral("All Files (*)")}));
    // Only letters change case; "#" is kept as it is in both forms.
    EXPECT_EQ(TDialogs::NameFilters(QStringLiteral("Trovel File (*.##h)|*.##h")),
              QStringList{QStringLiteral("Trovel File (*.##h *.##H)")});
}

// A message box is wide enough for its caption to show whole in the title bar ("Information", not
// "Info...ion", over "End of the text."), and a long text still fits the screen.
TEST(TDialogs, EveryMessageBoxShowsItsWholeCaption)
{
    struct TCase
    {
        const char* Name;
        QString Caption;
        QString Text;
    };
    // A short text, where the text alone would leave the box too narrow, a long caption, and a
    // text with a 300-character path.
    const TCase cases[] = {
        {"a short text", QStringLiteral("Information"), QStringLiteral("End of the text.")},
        {"a long caption", QStringLiteral("Visual Korvanta 1.0 - Freelists"), QStringLiteral("Saved.")},
        {"a long path", QStringLiteral("Warning"),
         QStringLiteral("File read error:  /home/user/") + QString(300, u'x') + QStringLiteral(".txt")},
    };
    for (const TCase& test : cases) {
        SCOPED_TRACE(test.Name);
        QMessageBox box(QMessageBox::Information, test.Caption, test.Text, QMessageBox::Ok);
        // Fitting is done before showing; show and processEvents then let the layout set the real
        // width.
        FitMessageBox(box);
        box.show();
        QApplication::processEvents();
        EXPECT_GE(box.width(), CaptionFitWidth(test.Caption));
        QFont bold = QApplication::font();
        bold.setBold(true);
        // CaptionFitWidth must leave more than 100 pixels beyond the bold caption text.
        EXPECT_GT(CaptionFitWidth(test.Caption), QFontMetrics(bold).horizontalAdvance(test.Caption) + 100)
            << "room for the frame's icon and buttons";
        // Even the 300-character path must not push the box past the screen's available width.
        EXPECT_LE(box.width(), box.screen()->availableGeometry().width());
        box.hide();
    }
}

// The input box shows its whole caption in the title bar: "Add Column (new Attribute)", not
// "Add Colum... Attribute)". Its layout fixes its least width, over a minimum set on the dialog.
TEST(TDialogs, TheInputBoxShowsItsWholeCaption)
{
    const QString caption = QStringLiteral("Add Column (new Attribute)");
    QInputDialog dialog;
    dialog.setWindowTitle(caption);
    dialog.setLabelText(QStringLiteral("Enter column header (Attribute name):"));
    // Called before show, so the width checked below is the one the layout settles on.
    FitInputDialog(dialog);
    dialog.show();
    QApplication::processEvents();
    EXPECT_GE(dialog.width(), CaptionFitWidth(caption));
    dialog.hide();
}
