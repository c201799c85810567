// SPDX-License-Identifier: MIT
#include "core/uGlobalVars.h"
#include "core/uRegistry.h"
#include "core/ui/fLog.h"
#include "pilesorts/fDisplayWin.h"
#include "pilesorts/fMain.h"
#include "platform/uEvents.h"
#include "platform/uStringAlignGrid.h"

#include "common/DialogScript.h"
#include "common/DisplayWinBaseTestAccess.h"
#include "common/TestSupport.h"
#include "common/WorkbenchWindowTest.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>

#include <grp.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <vector>

namespace {

/// The small study opened; Save As answered into a temporary folder.
class TMatrixFilesTest : public ::testing::Test
{
protected:
    // Each test starts from the small study opened and processed. The open-file answer is queued
    // on the script before File/Open is triggered, so the dialog that command raises finds it. The
    // assertion stops the test at once if the study was not processed.
    void SetUp() override
    {
        // Points the registry's storage at this test's temporary folder; TearDown sets it back to
        // an empty path.
        TRegistry::SetStorageFolder(m_folder.path());
        SetDelaysEnabled(false);
        m_main = std::make_unique<TfrmMain>();
        m_main->show();
        TDialogScript script;
        script.OpenFile(TestDataPath(QStringLiteral("pilesorts/uManager/small.txt")));
        m_main->Action(TCommand::FileOpen1)->trigger();
        ASSERT_EQ(m_main->StatusText(), QStringLiteral(" Processed."));
    }
    // Undoes SetUp in reverse order: the window goes first, then the storage folder, the delays
    // and the shared globals. The next test then starts from the same state.
    void TearDown() override
    {
        m_main.reset();
        TRegistry::SetStorageFolder(QString());
        SetDelaysEnabled(true);
        Globals().Reset();
    }
    // Dereferences the manager's display without a check, so it is only valid while m_main lives.
    TfrmDisplayWin& Display() const { return *m_main->Manager()->Display(); }
    QString Target(const char* name) const { return m_folder.filePath(QString::fromLatin1(name)); }
    // filterIndex counts from 1, as the tests use it: 1 is OLM, 2 is DL and 3 is All Files, in the
    // order of the filter string checked below. The answer must be queued before the command runs.
    void SaveAs(TDialogScript& script, const QString& fileName, int filterIndex = 1)
    {
        script.SaveFile(fileName, filterIndex);
        m_main->Action(TCommand::FileSaveAs1)->trigger();
    }

    // Declared before m_main, so the window is destroyed before the folder is removed, even if
    // TearDown does not run.
    QTemporaryDir m_folder;
    std::unique_ptr<TfrmMain> m_main;
};

// The matrix as written, tab-separated with CRLF endings. The header row starts with a tab for the
// empty corner cell, and each value has three decimals after a padding space. The matrix is
// symmetric with 1.000 on the diagonal, e.g. a-b and b-a are both 0.667.
const QByteArray AggregateRows = "\ta\tb\tc\td\r\n"
                                 "a\t 1.000\t 0.667\t 0.333\t 0.000\r\n"
                                 "b\t 0.667\t 1.000\t 0.333\t 0.000\r\n"
                                 "c\t 0.333\t 0.333\t 1.000\t 0.667\r\n"
                                 "d\t 0.000\t 0.000\t 0.667\t 1.000\r\n";

} // namespace

TEST_F(TMatrixFilesTest, AggregateMatrixInTheOwnFormat)
{
    m_main->Action(TCommand::ItemsAggregateProximity1)->trigger();
    TDialogScript script;
    // Log lines from before the save are skipped, so only what the save itself logged is compared.
    const int mark = int(m_main->Log()->Lines().size());
    SaveAs(script, Target("aggregate.olm"), 1);
    EXPECT_EQ(
        ReadFileBytes(Target("aggregate.olm")),
        QByteArray(
            "*title\r\nFour things\r\nItem Aggregate Proximity Matrix\r\n*matrix dimensions\r\nrows 4\r\n"
            "columns 4\r\n*matrix data\r\n") +
            AggregateRows);
    EXPECT_EQ(m_main->Log()->Lines().mid(mark),
              QStringList{QStringLiteral("Saving pilesorts data:  ") + Target("aggregate.olm")});
    EXPECT_EQ(m_main->StatusText(), QStringLiteral(" Saved."));
    // The filter is pairs of description and pattern joined by '|'. Requests()[0] is the save
    // dialog, the first one this script answered.
    EXPECT_EQ(script.Requests()[0].Filter,
              QStringLiteral("OLM Files (*.olm)|*.OLM|DL Files (*.dl)|*.DL|All Files (*.*)|*.*"));
    // Holds only the grid rows, without the *title and *matrix header lines of the file.
    EXPECT_EQ(QGuiApplication::clipboard()->text().toUtf8(), AggregateRows)
        << "the clipboard carried the grid";
    EXPECT_EQ(TDisplayWinBaseTestAccess::Grid(Display(), TTabKind::ItemAggProx)->Selection(), TGridRect{})
        << "no selection is left behind";
}

TEST_F(TMatrixFilesTest, AgreementMatrixInTheDlFormatAndTheThirdFilterAsOwnFormat)
{
    // Shows the respondent agreement tab, so Save As writes that matrix instead of the aggregate
    // one.
    m_main->Manager()->Display()->ShowTab(TTabKind::RespAgr, true);
    TDialogScript script;
    // The DL header gives nm=1, and nr and nc equal the 3 respondents. Agreement has 0.000 on its
    // diagonal, where the aggregate matrix had 1.000.
    SaveAs(script, Target("agreement.dl"), 2);
    EXPECT_EQ(ReadFileBytes(Target("agreement.dl")),
              QByteArray("dl nm=1 nr=3 nc=3 format=fullmatrix\r\nrow labels embedded\r\ncolumn labels "
                         "embedded\r\ndata:\r\n"
                         "\tr1\tr2\tr3\r\n"
                         "r1\t 0.000\t 0.500\t 0.833\r\n"
                         "r2\t 0.500\t 0.000\t 0.333\r\n"
                         "r3\t 0.833\t 0.333\t 0.000\r\n"));
    // Filter 3 (All Files) with a .txt name still writes the OLM layout, as the header shows.
    SaveAs(script, Target("agreement.txt"), 3);
    EXPECT_TRUE(ReadFileBytes(Target("agreement.txt"))
                    .startsWith("*title\r\nFour things\r\nRespondent Agreement Matrix\r\n"));
}

TEST_F(TMatrixFilesTest, AttributeTableCountsItsEnabledColumn)
{
    const std::optional<QStringList> lines = Display().MatrixText(TTabKind::ItemAttr, 1);
    ASSERT_TRUE(lines.has_value());
    EXPECT_EQ(lines->mid(2, 4),
              (QStringList{QStringLiteral("Item Attribute Matrix"), QStringLiteral("*matrix dimensions"),
                           QStringLiteral("rows 4"), QStringLiteral("columns 3")}));
    EXPECT_EQ(lines->at(7), QStringLiteral("\tid\tname\tenabled"));
}

TEST_F(TMatrixFilesTest, ClearedGridWritesNothing)
{
    // A cleared grid makes SaveOrPrintMatrix return false and create no file. The second call
    // checks a tab this fixture never computed, with an empty name.
    Display().ClearTabGrid(TTabKind::ItemAggProx);
    EXPECT_FALSE(Display().SaveOrPrintMatrix(TTabKind::ItemAggProx, true, Target("none.olm"), 1));
    EXPECT_FALSE(Display().SaveOrPrintMatrix(TTabKind::RespAgr, true, QString(), 1));
    EXPECT_FALSE(QFile::exists(Target("none.olm")));
}

TEST_F(TMatrixFilesTest, SaveAsOfAnEditedTextDataSavesWhatReadsBackOrNothing)
{
    m_main->Manager()->Display()->ShowTab(TTabKind::Source, true);
    const TTextDataSaveCase cases[] = {
        {"an edit that reads back is taken over, then saved as it reads back", "pile 2: c d\n\nrespondent r2",
         "pile 2:   c    d\nrespondent r2", true},
        {"an edit that is refused writes nothing", "respondent r3", "respondent nobody", false},
    };
    for (const TTextDataSaveCase& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(ReplaceInTextData(TDisplayWinBaseTestAccess::Source(Display()),
                                      QString::fromLatin1(c.from), QString::fromLatin1(c.to)));
        ASSERT_TRUE(Globals().DataChanged());
        const QString target = Target(c.saved ? "taken.txt" : "refused.txt");
        // The status and log are reset, so the checks below can only be met by this case's save.
        m_main->SetStatusText(QString());
        m_main->Log()->hide();
        TDialogScript script;
        if (c.saved) {
            SaveAs(script, target);
        } else {
            m_main->Action(TCommand::FileSaveAs1)->trigger(); // a refused edit asks for no file name
        }
        EXPECT_EQ(QFile::exists(target), c.saved);
        if (c.saved) {
            EXPECT_EQ(m_main->StatusText(), QStringLiteral(" Saved."));
            EXPECT_FALSE(Globals().DataChanged());
            EXPECT_TRUE(ReadFileBytes(target).contains("pile 2: c d\r\n\r\nrespondent r2"))
                << "the text as the data read back, not as typed";
        } else {
            // Done() means every queued answer was used and none is left. A refused edit raises no
            // save dialog.
            EXPECT_TRUE(script.Done()) << "no box: the log says why";
            EXPECT_NE(m_main->StatusText(), QStringLiteral(" Saved."));
            EXPECT_TRUE(m_main->Log()->isVisible()) << "the log tells why";
            EXPECT_TRUE(m_main->Log()->Lines().last().startsWith(QStringLiteral("Error:  ")));
            EXPECT_TRUE(Globals().DataChanged()) << "the edit stays pending for the user to mend";
        }
    }
}

/// Saying "Saved." when nothing was written would be a false report: a Save As cancelled in its dialog
/// writes nothing, logs nothing and says nothing, on every kind of tab.
TEST_F(TMatrixFilesTest, ACancelledSaveAsSaysNothing)
{
    for (const TTabKind kind :
         {TTabKind::Source, TTabKind::RespAttr, TTabKind::ItemAggProx, TTabKind::ItemMDS}) {
        SCOPED_TRACE(int(kind));
        Display().ShowTab(kind, true);
        m_main->SetStatusText(QString());
        // Log length before the cancelled save; the log must not grow.
        const qsizetype mark = m_main->Log()->Lines().size();
        TDialogScript script;
        script.Cancel(TDialogKind::SaveFile);
        m_main->Action(TCommand::FileSaveAs1)->trigger();
        EXPECT_TRUE(script.Done());
        EXPECT_EQ(script.Requests().size(), 1u) << "the save dialog was asked";
        EXPECT_EQ(m_main->StatusText(), QString());
        EXPECT_EQ(m_main->Log()->Lines().mid(mark), QStringList());
    }
}

namespace {

/// While the object lives the program acts as another user (of the groups given, the first his own), as
/// that user's own program would; the superuser again after.
class TActingAs
{
public:
    // getgroups(0, nullptr) returns the count and the second call fills the vector; a negative
    // result is clamped to zero. The calls run in order and stop at the first failure. The groups
    // and gid are set while still root, and the euid is changed last, since afterwards they could
    // not be set. groups must not be empty because front() is read.
    TActingAs(uid_t user, const std::vector<gid_t>& groups)
    {
        m_groups.resize(std::size_t(std::max(::getgroups(0, nullptr), 0)));
        m_groups.resize(std::size_t(std::max(::getgroups(int(m_groups.size()), m_groups.data()), 0)));
        m_acting = ::setgroups(groups.size(), groups.data()) == 0 && ::setegid(groups.front()) == 0 &&
                   ::seteuid(user) == 0;
        // So that it reaches its own files under /proc as any user's program does.
        ::prctl(PR_SET_DUMPABLE, 1);
    }
    // The euid goes back to 0 first: only then may the gid and the saved group list be set back.
    // (void)! drops the unused results.
    ~TActingAs()
    {
        (void)!::seteuid(0);
        (void)!::setegid(0);
        (void)!::setgroups(m_groups.size(), m_groups.data());
    }
    TActingAs(const TActingAs&) = delete;
    TActingAs& operator=(const TActingAs&) = delete;

    bool Acting() const { return m_acting; }

private:
    std::vector<gid_t> m_groups;
    bool m_acting = false;
};

} // namespace

/// A user who may write another's study through their group saves it as his: the former owner, who had less
/// than the group he is in, keeps exactly what he had, not the group's right to write.
TEST_F(TMatrixFilesTest, SaveAsOfAnothersFileLeavesTheFormerOwnerExactlyHisRights)
{
    // Changing uid, gid and file owners needs root, so the test is skipped otherwise.
    if (::geteuid() != 0) {
        GTEST_SKIP() << "the saver's credentials are set by the superuser";
    }
    if (QStandardPaths::findExecutable(QStringLiteral("getfacl")).isEmpty()) {
        GTEST_SKIP() << "getfacl (package acl) is not installed";
    }
    constexpr uid_t Owner = 40001;
    constexpr uid_t Saver = 40002;
    constexpr gid_t Shared = 40011;
    // Given a study of the owner that he may only read, his group read and write, in a folder anyone writes
    ASSERT_EQ(::chmod(QFile::encodeName(m_folder.path()).constData(), 0777), 0);
    const QString target = Target("shared.txt");
    ASSERT_TRUE(WriteFileBytes(target, "old"));
    const QByteArray name = QFile::encodeName(target);
    ASSERT_EQ(::chown(name.constData(), Owner, Shared), 0);
    // 0464: the owner may only read, the group may read and write, others may only read.
    ASSERT_EQ(::chmod(name.constData(), 0464), 0);
    Display().ShowTab(TTabKind::Source, true);
    {
        // When another member of the group saves the Text Data over it
        const TActingAs saver(Saver, {40012, Shared});
        ASSERT_TRUE(saver.Acting());
        TDialogScript script;
        SaveAs(script, target);
        EXPECT_TRUE(script.Done());
    }
    EXPECT_EQ(m_main->StatusText(), QStringLiteral(" Saved."));
    // Then the study is the saver's, and the former owner reads it through an entry of his own
    struct stat info = {};
    ASSERT_EQ(::stat(name.constData(), &info), 0);
    EXPECT_EQ(info.st_uid, Saver);
    EXPECT_EQ(info.st_gid, Shared);
    EXPECT_TRUE(ReadFileBytes(target).startsWith("*title"));
    QProcess getfacl;
    getfacl.start(QStringLiteral("getfacl"),
                  {QStringLiteral("--omit-header"), QStringLiteral("--numeric"), target});
    ASSERT_TRUE(getfacl.waitForFinished());
    // The saver owns the file (user::rw-), and the former owner keeps only read through a named
    // entry. The group keeps rw- and others r--; the mask rw- leaves the named entry at r--.
    EXPECT_EQ(QString::fromUtf8(getfacl.readAllStandardOutput()).trimmed(),
              QStringLiteral("user::rw-\nuser:40001:r--\ngroup::rw-\nmask::rw-\nother::r--"));
}

TEST_F(TMatrixFilesTest, AFailedSaveNamesTheFileThatCouldNotBeWritten)
{
    m_main->Manager()->Display()->ShowTab(TTabKind::Source, true);
    const QString blocked = Target("no/such/folder/study.txt");
    TDialogScript script;
    // The warning text is queued as the expected message. Its two lines, split at CRLF, are then
    // logged as two separate "Error:  " lines.
    script.SaveFile(blocked).Message(QStringLiteral("File save error:  ") + blocked +
                                         QStringLiteral("\r\nNo such file or directory"),
                                     TMsgDlgType::Warning);
    m_main->Action(TCommand::FileSaveAs1)->trigger();
    EXPECT_EQ(m_main->Log()->Lines().mid(m_main->Log()->Lines().size() - 2),
              (QStringList{QStringLiteral("Error:  File save error:  ") + blocked,
                           QStringLiteral("Error:  No such file or directory")}));
    EXPECT_NE(m_main->StatusText(), QStringLiteral(" Saved."));
}

TEST_F(TMatrixFilesTest, PrintingAGridMakesOneMatrixDataJob)
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(Target("aggregate.pdf"));
    EXPECT_TRUE(Display().SaveOrPrintMatrix(TTabKind::ItemAggProx, false, QString(), 1, &printer));
    EXPECT_EQ(printer.docName(), QStringLiteral("OLM Matrix Data"));
    EXPECT_TRUE(ReadFileBytes(Target("aggregate.pdf")).startsWith("%PDF"));
    // With no printer given, nothing is printed and false is returned.
    EXPECT_FALSE(Display().SaveOrPrintMatrix(TTabKind::ItemAggProx, false, QString(), 1, nullptr));
}
