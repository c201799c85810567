// SPDX-License-Identifier: MIT
// Every save of the pile-sort workbench on a real full disk: the old file is whole, nothing is left behind,
// and the user is told which file failed and why.
#include "pilesorts/uManager.h"

#include "core/uGlobalVars.h"
#include "core/ui/fLog.h"
#include "interchange/uExpPSDN.h"
#include "pilesorts/fDisplayWin.h"
#include "pilesorts/fMain.h"

#include "WindowTestSupport.h"

#include "common/DialogScript.h"
#include "common/FullDisk.h"
#include "common/PrintDialogScript.h"
#include "common/TestSupport.h"
#include "network/ui/ExternalTools.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <string>
#include <vector>

namespace {

const QString DiskFull = QStringLiteral("No space left on device");

/// The export host of the DyNetML command: the chosen file, the overwrite-or-insert answer, the messages.
class TExportHost : public IDyNetExportHost
{
public:
    void SetStatusText(const QString&) override {}
    void ShowMessage(const QString& text) override { Messages << text; }
    QString ChooseExportFile() override { return File; }
    TDyNetExistingFileChoice ChooseOverwriteOrInsert() override { return Choice; }

    QString File;
    TDyNetExistingFileChoice Choice = TDyNetExistingFileChoice::Overwrite;
    QStringList Messages;
};

class TFullDiskTest;

using TFullDiskCase = TFullDiskSave<TFullDiskTest>;

/// The shown main window with the small study open, and a full disk of its own.
class TFullDiskTest : public TFullDiskWindowTest<TPilesortsWindowTest, TFullDiskCase>
{
public:
    static std::vector<TFullDiskCase> Cases();

protected:
    QString Study() const override { return TestDataPath(QStringLiteral("pilesorts/uManager/small.txt")); }
    QStringList LogTail(int count) const { return m_main->Log()->Lines().mid(LogMark() - count); }

    /// File/Save As on the tab of kind to name, answered by the failure's warning box.
    QStringList SaveAs(TTabKind kind, const QString& name, int filterIndex)
    {
        Display().ShowTab(kind, true);
        EXPECT_EQ(Display().CurrentTabKind(), kind);
        const QString target = Disk(name);
        TDialogScript script;
        script.SaveFile(target, filterIndex)
            .Message(QStringLiteral("File save error:  ") + target + QStringLiteral("\r\n") + DiskFull,
                     TMsgDlgType::Warning);
        Trigger(TCommand::FileSaveAs1);
        EXPECT_NE(m_main->StatusText(), QStringLiteral(" Saved."));
        return {QStringLiteral("Error:  File save error:  ") + target, QStringLiteral("Error:  ") + DiskFull};
    }
    /// File/Print on the tab of kind with the print dialog's "Print to File" to name, answered by the
    /// failure's warning box; the status no longer reads as a success.
    QStringList PrintToFile(TTabKind kind, const QString& name)
    {
        Display().ShowTab(kind, true);
        EXPECT_EQ(Display().CurrentTabKind(), kind);
        const QString target = Disk(name);
        TDialogScript script;
        PrintDialogToFile(script, target)
            .Message(QStringLiteral("File save error:  ") + target + QStringLiteral("\r\n") + DiskFull,
                     TMsgDlgType::Warning);
        Trigger(TCommand::FilePrint1);
        EXPECT_TRUE(script.Done());
        EXPECT_EQ(m_main->StatusText(), QStringLiteral(" Print error."));
        return {QStringLiteral("Error:  File save error:  ") + target, QStringLiteral("Error:  ") + DiskFull};
    }
    /// The Trovel export of the aggregate proximity matrix, answered by its failure's error box.
    QStringList ExportTrovel(bool existing)
    {
        const QString header = Disk(QStringLiteral("small_agpm.##h"));
        const QString failure = QStringLiteral("Unable to export the Aggregate Proximity Matrix");
        const QString reason = QStringLiteral("Cannot write file %1: %2").arg(header, DiskFull);
        TDialogScript script;
        script.SaveFile(header);
        if (existing) {
            script.Message(header + QStringLiteral(" already exists. Do you wish to overwrite ?"),
                           TMsgDlgType::Confirmation, mrYes);
        }
        script.Message(failure + QStringLiteral("\r\n") + reason, TMsgDlgType::Error);
        Trigger(TCommand::FileAggregateProximity1);
        return {QStringLiteral("Error:  ") + failure, QStringLiteral("Error:  ") + reason};
    }
    /// The DyNetML export over the file or into it, or to a new file; the failure goes back to the command.
    QStringList ExportDyNetML(TDyNetExistingFileChoice choice)
    {
        TExportHost host;
        host.File = Disk(QStringLiteral("study.xml"));
        host.Choice = choice;
        const TStatus exported = ExportToDyNetML(
            Data().Pilesorts.Respondents, Data().Respondents, Data().Items,
            {Data().Title, QStringLiteral("OLM - Pilesorts"), DyNetTimePeriod(QDateTime::currentDateTime())},
            host);
        EXPECT_FALSE(exported);
        EXPECT_EQ(exported.error(), QStringLiteral("Cannot write file %1: %2").arg(host.File, DiskFull));
        EXPECT_TRUE(host.Messages.isEmpty());
        return {};
    }
    /// File/Save All Matrices into the disk's folder: the fixed files fail first; the log window shows why.
    QStringList SaveAll(bool existing)
    {
        const QString dir = m_disk.Dir();
        TDialogScript script;
        script.Folder(dir.chopped(1));
        if (existing) {
            script.Message(
                QStringLiteral("Folder %1  contains OLM matrix files.\r\nDo you want to replace them?")
                    .arg(dir),
                TMsgDlgType::Warning, mrYes);
        }
        Trigger(TCommand::FileSaveAll1);
        EXPECT_TRUE(m_main->Log()->isVisible());
        EXPECT_EQ(m_main->StatusText(), QStringLiteral(" Matrices save error."));
        return {QStringLiteral("Error:  File save error:  ") + dir + QStringLiteral("OLM_AgProxMatrix.olm"),
                QStringLiteral("Error:  ") + DiskFull};
    }
    /// An edit of the Text Data taken over: its text goes through the temporary source file first.
    QStringList TakeOverEdit()
    {
        const TDataDirScope dataDir(m_disk.Dir());
        Display().ShowTab(TTabKind::Source, true);
        Display().SetDataChanged(true);
        const QString failure = QStringLiteral("TempFile save error: OLM_Source.txt");
        TDialogScript script;
        script.Message(failure + QStringLiteral("\r\n") + DiskFull, TMsgDlgType::Warning);
        Manager().ShowAggregateProximity();
        EXPECT_EQ(Display().CurrentTabKind(), TTabKind::Source) << "the edit stays in the Text Data";
        return {QStringLiteral("Error:  ") + failure, QStringLiteral("Error:  ") + DiskFull};
    }
};

std::vector<TFullDiskCase> TFullDiskTest::Cases()
{
    std::vector<TFullDiskCase> cases;
    const auto both = [&cases](const char* over, const char* fresh, const QStringList& files,
                               const std::function<QStringList(TFullDiskTest&, bool)>& save) {
        cases.push_back({over, files, true, [save](TFullDiskTest& test) { return save(test, true); }});
        cases.push_back({fresh, files, false, [save](TFullDiskTest& test) { return save(test, false); }});
    };
    const auto saveAs = [&both](const char* over, const char* fresh, const char* file, TTabKind kind,
                                int filter) {
        const QString name = QString::fromLatin1(file);
        both(over, fresh, {name}, [=](TFullDiskTest& test, bool) { return test.SaveAs(kind, name, filter); });
    };
    saveAs("TextDataOverAFile", "TextDataToANewFile", "study.txt", TTabKind::Source, 1);
    saveAs("AttributeTabOverAFile", "AttributeTabToANewFile", "items.txt", TTabKind::ItemAttr, 1);
    saveAs("MatrixTabOverAFile", "MatrixTabToANewFile", "aggregate.olm", TTabKind::ItemAggProx, 1);
    saveAs("DlMatrixOverAFile", "DlMatrixToANewFile", "agreement.dl", TTabKind::RespAgr, 2);
    saveAs("MonochromeBitmapOverAFile", "MonochromeBitmapToANewFile", "map1.bmp", TTabKind::ItemMDS, 1);
    saveAs("SixteenColourBitmapOverAFile", "SixteenColourBitmapToANewFile", "map4.bmp", TTabKind::ItemMDS, 2);
    saveAs("ColourBitmapOverAFile", "ColourBitmapToANewFile", "map8.bmp", TTabKind::ItemMDS, 3);
    saveAs("TrueColourBitmapOverAFile", "TrueColourBitmapToANewFile", "map24.bmp", TTabKind::ItemMDS, 4);
    saveAs("JpegOverAFile", "JpegToANewFile", "map.jpg", TTabKind::ItemMDS, 5);
    saveAs("MetafileOverAFile", "MetafileToANewFile", "map.emf", TTabKind::ItemMDS, 6);
    const auto print = [&both](const char* over, const char* fresh, const char* file, TTabKind kind) {
        const QString name = QString::fromLatin1(file);
        both(over, fresh, {name}, [=](TFullDiskTest& test, bool) { return test.PrintToFile(kind, name); });
    };
    print("PrintedTextDataOverAFile", "PrintedTextDataToANewFile", "study.pdf", TTabKind::Source);
    print("PrintedAttributeTabOverAFile", "PrintedAttributeTabToANewFile", "items.pdf", TTabKind::ItemAttr);
    print("PrintedMatrixTabOverAFile", "PrintedMatrixTabToANewFile", "aggregate.pdf", TTabKind::ItemAggProx);
    print("PrintedMapOverAFile", "PrintedMapToANewFile", "map.pdf", TTabKind::RespMDS);
    both("TrovelOverADataset", "TrovelToANewDataset",
         {QStringLiteral("small_agpm.##h"), QStringLiteral("small_agpm.##d")},
         [](TFullDiskTest& test, bool existing) { return test.ExportTrovel(existing); });
    both("DyNetMLOverAFile", "DyNetMLToANewFile", {QStringLiteral("study.xml")},
         [](TFullDiskTest& test, bool existing) {
             return test.ExportDyNetML(existing ? TDyNetExistingFileChoice::Overwrite
                                                : TDyNetExistingFileChoice::Cancel);
         });
    cases.push_back({"DyNetMLMergedIntoAFile", {QStringLiteral("study.xml")}, true, [](TFullDiskTest& test) {
                         return test.ExportDyNetML(TDyNetExistingFileChoice::Insert);
                     }});
    both("SaveAllOverTheFixedFiles", "SaveAllIntoAnEmptyFolder",
         {QStringLiteral("OLM_AgProxMatrix.olm"), QStringLiteral("OLM_RespByRespMatrix.olm")},
         [](TFullDiskTest& test, bool existing) { return test.SaveAll(existing); });
    both("TemporarySourceOverItsFile", "TemporarySourceAsANewFile", {QStringLiteral("OLM_Source.txt")},
         [](TFullDiskTest& test, bool) { return test.TakeOverEdit(); });
    return cases;
}

} // namespace

TEST_P(TFullDiskTest, TheOldFileIsWholeNothingIsLeftAndTheUserIsToldWhy)
{
    const TFullDiskCase& c = GetParam();
    if (std::string(c.Name).starts_with("Printed") && !PrintQueueReady()) {
        GTEST_SKIP() << "no printer queue: the print dialog is not shown";
    }
    // Given the files of the save with bytes of their own (or none), on a disk with no block left
    QStringList old;
    for (const QString& file : c.Files) {
        if (c.Existing) {
            const QByteArray bytes = "old " + file.toUtf8() + "\r\n";
            old << QString::fromUtf8(bytes);
            ASSERT_TRUE(WriteFileBytes(Disk(file), bytes));
        }
    }
    if (c.Name == std::string("DyNetMLMergedIntoAFile")) {
        // A merge reads the document first: a real one, written while there was room.
        TExportHost host;
        host.File = Disk(QStringLiteral("study.xml"));
        ASSERT_TRUE(ExportToDyNetML(
            Data().Pilesorts.Respondents, Data().Respondents, Data().Items,
            {QStringLiteral("Other study"), QStringLiteral("OLM - Pilesorts"), QStringLiteral("t")}, host));
        old = QStringList{QString::fromUtf8(ReadFileBytes(host.File))};
    }
    ASSERT_TRUE(m_disk.Fill());
    const QStringList before = m_disk.Entries();
    const int mark = LogMark();

    // When the save runs
    const QStringList failure = c.Save(*this);

    // Then every file is as it was, no temporary file is left, and the log ends with the failure and why
    for (qsizetype k = 0; k < c.Files.size(); ++k) {
        SCOPED_TRACE(c.Files[k].toStdString());
        if (c.Existing) {
            EXPECT_EQ(ReadFileBytes(Disk(c.Files[k])), old.value(k).toUtf8());
        } else {
            EXPECT_FALSE(QFileInfo::exists(Disk(c.Files[k])));
        }
    }
    EXPECT_EQ(m_disk.Entries(), before);
    if (!failure.isEmpty()) {
        EXPECT_EQ(LogTail(int(failure.size())), failure);
        EXPECT_GE(LogMark() - mark, failure.size());
    }
}

INSTANTIATE_TEST_SUITE_P(EverySave, TFullDiskTest, ::testing::ValuesIn(TFullDiskTest::Cases()),
                         [](const ::testing::TestParamInfo<TFullDiskCase>& info) {
                             return std::string(info.param.Name);
                         });

namespace {

/// The same window and disk for a test of its own.
class TFillingDiskTest : public TFullDiskTest
{
};

} // namespace

/// Save All Matrices on a disk with room for the two fixed files and one more: the files put in place are
/// whole, in order, and the first one missing is the one named with the reason.
TEST_F(TFillingDiskTest, SaveAllMatricesOnADiskThatFillsUpKeepsTheFilesBeforeTheFailureWhole)
{
    // Given the files as a disk with room writes them
    QTemporaryDir roomy;
    ASSERT_TRUE(Manager().SaveAllMatrices(roomy.path() + u'/'));
    // and a disk with three blocks left (or four, when the filler's last block was part-filled)
    ASSERT_TRUE(m_disk.Fill());
    const QByteArray filler = QFile::encodeName(Disk(TFullDisk::FillerName()));
    struct stat info = {};
    ASSERT_EQ(::stat(filler.constData(), &info), 0);
    ASSERT_EQ(::truncate(filler.constData(), (info.st_size / 4096 - 3) * 4096), 0);

    // When every matrix is saved there
    const int mark = LogMark();
    EXPECT_FALSE(Manager().SaveAllMatrices(m_disk.Dir()));

    // Then the files there are a whole prefix of the run, and the next one is named with the reason
    const QStringList order = {
        QStringLiteral("OLM_AgProxMatrix.olm"), QStringLiteral("OLM_RespByRespMatrix.olm"),
        QStringLiteral("OLM_IndProxMatrix_r1.olm"), QStringLiteral("OLM_IndProxMatrix_r2.olm"),
        QStringLiteral("OLM_IndProxMatrix_r3.olm")};
    int written = 0;
    while (written < order.size() && QFileInfo::exists(Disk(order[written]))) {
        EXPECT_EQ(ReadFileBytes(Disk(order[written])), ReadFileBytes(roomy.path() + u'/' + order[written]));
        ++written;
    }
    ASSERT_GE(written, 2) << "the fixed files had room";
    ASSERT_LT(written, order.size()) << "the disk had no room for every file";
    QStringList expected = order.mid(0, written);
    expected.sort();
    EXPECT_EQ(m_disk.Entries(), expected) << "no later file and no temporary file";
    EXPECT_EQ(LogSince(mark).mid(LogMark() - mark - 2),
              (QStringList{QStringLiteral("Error:  File save error:  ") + Disk(order[written]),
                           QStringLiteral("Error:  ") + DiskFull}));
    EXPECT_TRUE(m_main->Log()->isVisible());
}
