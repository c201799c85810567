// SPDX-License-Identifier: MIT
// The shown main window either program's workbench tests drive, with settings in a throw-away folder, and the
// steps both programs' tests take on it alike.
#pragma once

#include "core/uGlobalVars.h"
#include "core/uRegistry.h"
#include "core/ui/fLog.h"
#include "core/ui/uCommand.h"
#include "core/ui/uExcelExport.h"
#include "core/ui/uWorkbenchWindow.h"
#include "platform/uEvents.h"

#include "common/DialogScript.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QPlainTextEdit>
#include <QSize>
#include <QStringList>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <cstddef>
#include <functional>
#include <initializer_list>
#include <memory>
#include <utility>

/// Clicks the visible tab with the caption as a user would; a failure when there is none.
inline void ClickVisibleTab(QTabWidget* tabs, const QString& caption)
{
    QTabBar* bar = tabs->tabBar();
    for (int index = 0; index < bar->count(); ++index) {
        if (bar->tabText(index) == caption && bar->isTabVisible(index)) {
            QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(index).center());
            return;
        }
    }
    ADD_FAILURE() << "no visible tab " << caption.toStdString();
}

/// The help file and the methods guide are documents shipped beside the program, not part of it: where they
/// are missing (or nothing shows them) the viewer's failure is reported with the document's full name. Both
/// programs' windows must do so alike.
inline void ExpectHelpCommandsOpenTheDocumentsOrSayTheViewerFailed(const TWorkbenchWindow& main)
{
    for (const auto& [action, document] : {std::pair{TCommand::HelpKorvanta1, "OLMHelp.hlp"},
                                           std::pair{TCommand::HelpMethods1, "OLMMeth.doc"}}) {
        SCOPED_TRACE(CommandName(action).toStdString());
        const QString file = Globals().AppDir + QLatin1String(document);
        TDialogScript script;
        script.SetLaunchResult(false);
        script.Message(QStringLiteral("Launching your default viewer on the \"") + file +
                           QStringLiteral("\" failed.\r\nTry to open it manually."),
                       TMsgDlgType::Information);
        main.Action(action)->trigger();
        ASSERT_EQ(script.Launches().size(), 1u);
        EXPECT_EQ(script.Launches()[0].FileName, file);
    }
}

/// The spreadsheet export again, now with a viewer that opens the workbook: the opened one goes as the
/// program ends, so exports never pile up unseen, while the one named to the user before stays (and goes
/// here).
inline void ExpectAnOpenedWorkbookGoesAtTheEndAndTheNamedOneStays(TDialogScript& script,
                                                                  const TWorkbenchWindow& main,
                                                                  const QString& kept)
{
    script.SetLaunchResult(true);
    main.Action(TCommand::FileMSExcel1)->trigger();
    ASSERT_EQ(script.Launches().size(), 2u);
    const QString opened = script.Launches().back().FileName;
    EXPECT_TRUE(QFile::exists(opened));
    EXPECT_EQ(TExcelExport::RemoveOpenedWorkbooks(), QStringList{opened}) << "as the program ends";
    EXPECT_FALSE(QFile::exists(opened));
    EXPECT_TRUE(QFile::exists(kept)) << "the workbook named to the user stays";
    QFile::remove(kept);
}

/// Export/MS Excel of the current tab with an opener that takes its time (xdg-open may need seconds to
/// give up): the window goes on without a box, the workbook stays while no verdict has come (also when the
/// program ends meanwhile), a late failure gets the box that names the kept workbook, and a late success
/// has the workbook removed when the program ends.
inline void ExpectTheOpenersLateVerdictDecidesTheWorkbook(TDialogScript& script, const TWorkbenchWindow& main)
{
    TExcelExport::RemoveOpenedWorkbooks();
    script.DeferVerdicts();
    const std::size_t first = script.Launches().size();
    main.Action(TCommand::FileMSExcel1)->trigger();
    ASSERT_EQ(script.Launches().size(), first + 1);
    const QString kept = script.Launches().back().FileName;
    QApplication::processEvents();
    EXPECT_TRUE(QFile::exists(kept));
    EXPECT_TRUE(TExcelExport::RemoveOpenedWorkbooks().isEmpty()) << "no verdict yet: the workbook stays";
    EXPECT_TRUE(QFile::exists(kept));

    script.Message(QStringLiteral("Launching your default viewer on the \"") + kept +
                       QStringLiteral("\" failed.\r\nTry to open it manually."),
                   TMsgDlgType::Information);
    script.GiveVerdict(first, false);
    EXPECT_TRUE(script.Done()) << "the late failure names the workbook";
    EXPECT_TRUE(TExcelExport::RemoveOpenedWorkbooks().isEmpty());
    EXPECT_TRUE(QFile::exists(kept)) << "the workbook named to the user stays";

    main.Action(TCommand::FileMSExcel1)->trigger();
    ASSERT_EQ(script.Launches().size(), first + 2);
    const QString shown = script.Launches().back().FileName;
    script.GiveVerdict(first + 1, true);
    EXPECT_EQ(TExcelExport::RemoveOpenedWorkbooks(), QStringList{shown}) << "as the program ends";
    EXPECT_FALSE(QFile::exists(shown));
    QFile::remove(kept);
}

/// The Text Data's text with every from replaced by to, set as a paste would set it (the edit is pending);
/// false when from was not in it.
inline bool ReplaceInTextData(QPlainTextEdit* editor, const QString& from, const QString& to)
{
    QString text = editor->toPlainText();
    const bool found = text.contains(from);
    editor->setPlainText(text.replace(from, to));
    return found;
}

/// A row of a table of Text Data edits followed by Save As: every from replaced by to, and whether the edit
/// reads back, so that the text is saved.
struct TTextDataSaveCase
{
    const char* name;
    const char* from;
    const char* to;
    bool saved;
};

/// A study whose respondent section has a header of no names (";;;") over the row "r1 07": it reads, fails
/// its check and is shown. Saved as shown from the Text Data and opened again, it shows the same text, so
/// that r1 is still a row and not the header's name. Both programs alike; rest holds the sections after the
/// respondents'.
inline void ExpectAHeaderOfNoNamesIsSavedAsItReads(const TWorkbenchWindow& main,
                                                   const std::function<QStringList()>& textData,
                                                   QTabWidget* tabs, const QByteArray& rest)
{
    QTemporaryDir folder;
    const QString study = folder.filePath(QStringLiteral("study.txt"));
    const QString saved = folder.filePath(QStringLiteral("saved.txt"));
    QFile file(study);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_GT(file.write("*respondent data\r\n;;;\r\nr1 07\r\n" + rest), 0);
    file.close();
    TDialogScript script;
    script.OpenFile(study);
    main.Action(TCommand::FileOpen1)->trigger();
    EXPECT_EQ(main.Log()->Lines().last(), QStringLiteral("Error:  Respondent variables description missed"));
    ClickVisibleTab(tabs, QStringLiteral("Text Data"));
    const QStringList shown = textData();
    ASSERT_TRUE(shown.contains(QStringLiteral("r1\t07"))) << shown.join(u'\n').toStdString();
    script.SaveFile(saved);
    main.Action(TCommand::FileSaveAs1)->trigger();
    EXPECT_EQ(main.StatusText(), QStringLiteral(" Saved."));
    script.OpenFile(saved);
    main.Action(TCommand::FileOpen1)->trigger();
    EXPECT_EQ(main.Log()->Lines().last(), QStringLiteral("Error:  Respondent variables description missed"));
    ClickVisibleTab(tabs, QStringLiteral("Text Data"));
    EXPECT_EQ(textData(), shown);
    EXPECT_TRUE(script.Done());
}

/// A study whose header has a cell that reads as no name (only DEL, a lone quote), with the section the
/// study's name column must be saved as.
struct THeaderCellOfNothing
{
    const char* Name;
    QByteArray Study;
    QByteArray Section; ///< the data section as Save As of the Text Data writes it
};

/// Writes study into a folder, opens it through File/Open and saves its Text Data through File/Save As, then
/// opens and saves that file again: each save holds section, and the two saves are the same. After each open,
/// opened(first, log) checks what the load did (first: the study as written; log: the lines it logged).
inline void ExpectOpenAndSaveTwiceKeepsTheSection(const TWorkbenchWindow& main, QTabWidget* tabs,
                                                  const QByteArray& study, const QByteArray& section,
                                                  const std::function<void(bool, const QStringList&)>& opened)
{
    QTemporaryDir folder;
    const QString written = folder.filePath(QStringLiteral("study.txt"));
    const QString saved = folder.filePath(QStringLiteral("saved.txt"));
    const QString again = folder.filePath(QStringLiteral("again.txt"));
    QFile file(written);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_EQ(file.write(study), study.size());
    file.close();
    TDialogScript script;
    for (const auto& [from, to] : {std::pair{written, saved}, std::pair{saved, again}}) {
        SCOPED_TRACE(from.toStdString());
        const int mark = int(main.Log()->Lines().size());
        script.OpenFile(from);
        main.Action(TCommand::FileOpen1)->trigger();
        opened(from == written, main.Log()->Lines().mid(mark));
        ClickVisibleTab(tabs, QStringLiteral("Text Data"));
        script.SaveFile(to);
        main.Action(TCommand::FileSaveAs1)->trigger();
        EXPECT_EQ(main.StatusText(), QStringLiteral(" Saved."));
        QFile output(to);
        ASSERT_TRUE(output.open(QIODevice::ReadOnly));
        const QByteArray bytes = output.readAll();
        EXPECT_TRUE(bytes.contains(section)) << bytes.toStdString();
    }
    QFile first(saved);
    QFile second(again);
    ASSERT_TRUE(first.open(QIODevice::ReadOnly) && second.open(QIODevice::ReadOnly));
    EXPECT_EQ(first.readAll(), second.readAll()) << "saved again, the study is the same";
    EXPECT_TRUE(script.Done());
}

/// Each study opened (the status after the load is opened), its Text Data saved as saved.txt and that opened
/// again: the column of the cell of no name is kept under the name "na" (the missing marker an empty cell is
/// written as) with its values, and the IDs stay; saved again, the file is the same. Both programs alike.
inline void ExpectAHeaderCellOfNothingKeepsItsColumn(const TWorkbenchWindow& main, QTabWidget* tabs,
                                                     const QString& opened,
                                                     std::initializer_list<THeaderCellOfNothing> cases)
{
    for (const THeaderCellOfNothing& c : cases) {
        SCOPED_TRACE(c.Name);
        ExpectOpenAndSaveTwiceKeepsTheSection(main, tabs, c.Study, c.Section, [&](bool, const QStringList&) {
            EXPECT_EQ(main.StatusText(), opened);
        });
    }
}

/// The lines of a load's log that say which name a header cell was given (a repeated name, a cell of no
/// name).
inline QStringList NamesGivenIn(const QStringList& log)
{
    QStringList given;
    for (const QString& line : log) {
        if (line.contains(QStringLiteral(" repeated: ")) || line.contains(QStringLiteral("\" read as \""))) {
            given << line;
        }
    }
    return given;
}

/// A study whose header names two columns alike (a repeated name, cells that read as no name, such a cell
/// beside a real "na"), the lines its load must log, the data section Save As of the Text Data must write,
/// and the check's error line (empty when the study passes its check).
struct TRepeatedHeaderNames
{
    const char* Name;
    QByteArray Study;
    QStringList Log;
    QByteArray Section;
    QString Error;
};

/// Each study opened through File/Open: the load logs the names given, the study passes its check (the
/// status is opened) or fails it with the error given, and Save As of the Text Data writes every column
/// under a name of its own, never a header shorter than its rows. The saved file opened again gives no
/// name (its names are its own now) and saved again is the same. Both programs alike.
inline void
ExpectEveryColumnOfARepeatingHeaderKeepsItsValues(const TWorkbenchWindow& main, QTabWidget* tabs,
                                                  const QString& opened,
                                                  std::initializer_list<TRepeatedHeaderNames> cases)
{
    for (const TRepeatedHeaderNames& c : cases) {
        SCOPED_TRACE(c.Name);
        ExpectOpenAndSaveTwiceKeepsTheSection(
            main, tabs, c.Study, c.Section, [&](bool first, const QStringList& log) {
                EXPECT_EQ(NamesGivenIn(log), first ? c.Log : QStringList()) << log.join(u'\n').toStdString();
                if (c.Error.isEmpty()) {
                    EXPECT_EQ(main.StatusText(), opened) << log.join(u'\n').toStdString();
                } else {
                    ASSERT_FALSE(log.isEmpty());
                    EXPECT_EQ(log.last(), c.Error);
                }
            });
    }
}

/// A command that asks for a file or folder, the tab it is given on (none: the tab shown), and the kind of
/// its dialog.
struct TDialogStart
{
    const char* Name;
    TCommand Command;
    QString Tab;
    TDialogKind Kind;
};

/// Each command's dialog, cancelled, starts in folder, never in the program's own folder.
inline void ExpectEveryDialogStartsIn(const TWorkbenchWindow& main, QTabWidget* tabs, const QString& folder,
                                      std::initializer_list<TDialogStart> cases)
{
    for (const TDialogStart& c : cases) {
        SCOPED_TRACE(c.Name);
        if (!c.Tab.isEmpty()) {
            ClickVisibleTab(tabs, c.Tab);
        }
        TDialogScript script;
        script.Cancel(c.Kind);
        main.Action(c.Command)->trigger();
        ASSERT_EQ(script.Requests().size(), 1u);
        EXPECT_EQ(script.Requests()[0].InitialDir, folder);
        EXPECT_NE(QDir(script.Requests()[0].InitialDir), QDir(Globals().AppDir));
    }
}

/// A File/Open or File/Import that fails: the file its dialog is answered with, the box it shows (none when
/// Box is empty) and a line it must log (not checked when empty).
struct TFailedOpen
{
    const char* Name;
    TCommand Action;
    QString File;
    QString Box;
    TMsgDlgType BoxType;
    QString LogLine = QString();
};

/// Runs each failed Open or Import as the user would, its box expected, then check, which compares what the
/// window shows with what it showed before.
inline void RunFailedOpens(TDialogScript& script, const TWorkbenchWindow& main,
                           std::initializer_list<TFailedOpen> cases, const std::function<void()>& check)
{
    for (const TFailedOpen& test : cases) {
        SCOPED_TRACE(test.Name);
        script.OpenFile(test.File);
        if (!test.Box.isEmpty()) {
            script.Message(test.Box, test.BoxType);
        }
        const qsizetype mark = main.Log()->Lines().size();
        main.Action(test.Action)->trigger();
        if (!test.LogLine.isEmpty()) {
            EXPECT_TRUE(main.Log()->Lines().mid(mark).contains(test.LogLine));
        }
        check();
    }
}

/// The Text Data replaced by text (by default one of no section) that cannot be read, then left for the tab
/// leaveTo: the read error names the study shown, the file the user chose and sees in the caption, never the
/// temporary file the text is read back through; the reader's reason follows in the log. Both programs alike.
inline void ExpectAFailedReadBackNamesTheStudyShown(
    const TWorkbenchWindow& main, QPlainTextEdit* editor, QTabWidget* tabs, const QString& study,
    const QString& leaveTo, const QString& text = QStringLiteral("A text of no section\n"),
    const QString& reason = QStringLiteral("Error:  Invalid data language (DL) format"))
{
    ASSERT_TRUE(main.windowTitle().startsWith(study));
    ClickVisibleTab(tabs, QStringLiteral("Text Data"));
    editor->setPlainText(text);
    TDialogScript script;
    script.Message(QStringLiteral("File read error:  ") + study, TMsgDlgType::Warning);
    const qsizetype mark = main.Log()->Lines().size();
    ClickVisibleTab(tabs, leaveTo);
    EXPECT_TRUE(script.Done());
    const QStringList log = main.Log()->Lines().mid(mark);
    const qsizetype at = log.indexOf(QStringLiteral("Error:  File read error:  ") + study);
    ASSERT_GE(at, 0) << log.join(u'\n').toStdString();
    ASSERT_LT(at + 1, log.size());
    EXPECT_EQ(log.at(at + 1), reason) << "the reader's own reason follows";
    EXPECT_EQ(log.filter(QStringLiteral("Error:")).filter(QStringLiteral("OLM_Source.txt")), QStringList());
}

/// A shown main window of either program with settings in a throw-away folder and no waiting; everything is
/// put back after each test, so the tests of a binary never see each other's settings or shared flags.
template <class TMain> class TWorkbenchWindowTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        TRegistry::SetStorageFolder(m_settings.path());
        SetDelaysEnabled(false);
        m_main = std::make_unique<TMain>();
        if (m_startSize.isValid()) {
            m_main->resize(m_startSize);
        }
        m_main->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(m_main.get()));
    }
    void TearDown() override
    {
        m_main.reset();
        TRegistry::SetStorageFolder(QString());
        SetDelaysEnabled(true);
        Globals().Reset();
    }

    /// Log lines added since the mark.
    QStringList LogSince(int mark) const { return m_main->Log()->Lines().mid(mark); }
    int LogMark() const { return int(m_main->Log()->Lines().size()); }
    void Trigger(TCommand command) const { m_main->Action(command)->trigger(); }
    /// File/Open with the file dialog answered by the file.
    void Open(TDialogScript& script, const QString& fileName)
    {
        script.OpenFile(fileName);
        Trigger(TCommand::FileOpen1);
    }
    void Open(const QString& fileName)
    {
        TDialogScript script;
        Open(script, fileName);
    }

    /// The size the window is given before it is shown; none keeps the window's own.
    QSize m_startSize;
    QTemporaryDir m_settings;
    std::unique_ptr<TMain> m_main;
};
