// SPDX-License-Identifier: MIT
#include "platform/uDialogs.h"

#include "core/uGlobalVars.h"

#include "common/DialogScript.h"
#include "common/TestSupport.h"

#include <QDialog>
#include <QFile>
#include <QTemporaryDir>

TEST(TDialogs, MessageBoxesReachTheHookWithTextKindAndCaption)
{
    TDialogScript script;
    script.Message(QStringLiteral("Replace?"), TMsgDlgType::Warning, mrNo)
        .Message(QStringLiteral("Done"), TMsgDlgType::Plain);

    EXPECT_EQ(TDialogs::MessageDlg(QStringLiteral("Replace?"), TMsgDlgType::Warning, TMsgButtons::YesNo),
              mrNo);
    TDialogs::ShowMessage(QStringLiteral("Done"));

    ASSERT_EQ(script.Requests().size(), 2u);
    EXPECT_EQ(script.Requests()[0].Caption, QStringLiteral("Warning"));
    EXPECT_EQ(int(script.Requests()[0].Buttons), int(TMsgButtons::YesNo));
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
    EXPECT_TRUE(script.Launches()[0].Arguments.isEmpty());
}

TEST(TDialogs, LaunchPassesParametersAsSeparateArguments)
{
    TDialogScript script;
    EXPECT_TRUE(LaunchDefaultViewer(QStringLiteral("/opt/olm/OLM_Freelists"), QStringLiteral("skiplogo")));
    ASSERT_EQ(script.Launches().size(), 1u);
    EXPECT_EQ(script.Launches()[0].Arguments, QStringList{QStringLiteral("skiplogo")});
}

// The desktop's opener is started and its exit code read: a failing opener (xdg-open says 3 or 4 when no
// program can show the file) is a failure, one still waiting on the program it started is a success.
TEST(TDialogs, OpenDocumentTakesTheOpenersVerdict)
{
    QTemporaryDir bin;
    const QString opener = bin.filePath(QStringLiteral("xdg-open"));
    const QString document = bin.filePath(QStringLiteral("book.xlsx"));
    ASSERT_TRUE(WriteFileBytes(document, "x"));
    const QByteArray path = qgetenv("PATH");
    qputenv("PATH", QFile::encodeName(bin.path()) + ':' + path);
    struct TCase
    {
        const char* Name;
        QByteArray Script;
        bool Shown;
    };
    const TCase cases[] = {
        {"no program for the file", "#!/bin/sh\nexit 3\n", false},
        {"the program failed", "#!/bin/sh\nexit 4\n", false},
        {"opened", "#!/bin/sh\n[ -f \"$1\" ] || exit 2\n", true},
        {"still showing it", "#!/bin/sh\nexec sleep 2\n", true},
    };
    for (const TCase& test : cases) {
        SCOPED_TRACE(test.Name);
        ASSERT_TRUE(WriteFileBytes(opener, test.Script));
        QFile::setPermissions(opener, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        EXPECT_EQ(TDialogs::OpenDocument(document, 1000), test.Shown);
    }
    qputenv("PATH", path);
}

TEST(TDialogs, FileDialogReturnsChoiceAndFilterIndex)
{
    TDialogScript script;
    script.SaveFile(QStringLiteral("/tmp/out.dl"), 2).Cancel(TDialogKind::OpenFile);

    TFileDialog save;
    save.Filter = QStringLiteral("Own (*.olm)|*.olm|DL (*.dl)|*.dl");
    save.InitialDir = QStringLiteral("/data/");
    ASSERT_TRUE(TDialogs::SaveFile(save));
    EXPECT_EQ(save.FileName, QStringLiteral("/tmp/out.dl"));
    EXPECT_EQ(save.FilterIndex, 2);
    EXPECT_EQ(script.Requests()[0].InitialDir, QStringLiteral("/data/"));

    TFileDialog open;
    open.FileName = QStringLiteral("kept");
    EXPECT_FALSE(TDialogs::OpenFile(open));
    EXPECT_EQ(open.FileName, QStringLiteral("kept")) << "a cancelled dialog changes nothing";
}

TEST(TDialogs, InputAndFormDialogsAreAnswered)
{
    TDialogScript script;
    script.Input(QStringLiteral("gender")).Form(QStringLiteral("Options"), [](QDialog& form) {
        form.setProperty("answered", true);
        return int(mrOk);
    });

    QString value = QStringLiteral("old");
    ASSERT_TRUE(TDialogs::InputQuery(QStringLiteral("Add Column"), QStringLiteral("Name:"), value));
    EXPECT_EQ(value, QStringLiteral("gender"));
    EXPECT_EQ(script.Requests()[0].Value, QStringLiteral("old")) << "the box starts with the old text";

    QDialog form;
    form.setWindowTitle(QStringLiteral("Options"));
    EXPECT_EQ(TDialogs::ExecModal(form), mrOk);
    EXPECT_TRUE(form.property("answered").toBool());
}

TEST(TDialogs, WindowsFiltersBecomeCaseBlindNameFilters)
{
    const QStringList filters = TDialogs::NameFilters(
        QStringLiteral("Text Files (*.txt)|*.TXT|DyNetML Files (*.xml)|*.xml|All Files (*.*)|*.*"));
    EXPECT_EQ(filters,
              (QStringList{QStringLiteral("Text Files (*.txt *.TXT)"),
                           QStringLiteral("DyNetML Files (*.xml *.XML)"), QStringLiteral("All Files (*)")}));
    EXPECT_EQ(TDialogs::NameFilters(QStringLiteral("Trovel File (*.##h)|*.##h")),
              QStringList{QStringLiteral("Trovel File (*.##h *.##H)")});
}
