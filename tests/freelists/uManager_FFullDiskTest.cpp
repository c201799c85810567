// SPDX-License-Identifier: MIT
// Every save of the free-list workbench on a real full disk: the old file is whole, nothing is left behind,
// and the user is told which file failed and why.
#include "freelists/uManager_F.h"

#include "WorkbenchTestSupport.h"

#include "common/DialogScript.h"
#include "common/FullDisk.h"
#include "common/PrintDialogScript.h"
#include "common/TestSupport.h"
#include "network/ui/ExternalTools.h"

#include <QFile>
#include <QFileInfo>

#include <functional>
#include <string>
#include <vector>

namespace {

const QString DiskFull = QStringLiteral("No space left on device");

class TFullDiskTest;

using TFullDiskCase = TFullDiskSave<TFullDiskTest>;

/// The free-list workbench with a study open, and a full disk of its own.
class TFullDiskTest : public TFullDiskWindowTest<TFreelistsWorkbenchTest, TFullDiskCase>
{
public:
    static std::vector<TFullDiskCase> Cases();

protected:
    QString Study() const override { return Fixture("exampleA.txt"); }

    /// File/Save As on the tab with the caption, answered by the failure's warning box.
    QStringList SaveAs(const QString& tab, const QString& name)
    {
        ClickTab(tab);
        const QString target = Disk(name);
        TDialogScript script;
        script.SaveFile(target).Message(QStringLiteral("File save error:  ") + target +
                                            QStringLiteral("\r\n") + DiskFull,
                                        TMsgDlgType::Warning);
        m_main->Action(TCommand::FileSaveAs1)->trigger();
        EXPECT_NE(m_main->StatusText(), QStringLiteral(" Saved."));
        return {QStringLiteral("Error:  File save error:  ") + target, QStringLiteral("Error:  ") + DiskFull};
    }
    /// File/Print on the tab with the caption, with the print dialog's "Print to File" to name, answered by
    /// the failure's warning box; the status no longer reads as a success.
    QStringList PrintToFile(const QString& tab, const QString& name)
    {
        ClickTab(tab);
        const QString target = Disk(name);
        TDialogScript script;
        PrintDialogToFile(script, target)
            .Message(QStringLiteral("File save error:  ") + target + QStringLiteral("\r\n") + DiskFull,
                     TMsgDlgType::Warning);
        m_main->Action(TCommand::FilePrint1)->trigger();
        EXPECT_TRUE(script.Done());
        EXPECT_EQ(m_main->StatusText(), QStringLiteral(" Print error."));
        return {QStringLiteral("Error:  File save error:  ") + target, QStringLiteral("Error:  ") + DiskFull};
    }
    /// File/Save All Matrices into the disk's folder: the first file fails, then the folder's message.
    QStringList SaveAll()
    {
        const QString dir = m_disk.Dir();
        const QString first = QStringLiteral("File save error:  OLM_FLSource.txt");
        const QString folder = QStringLiteral("Matrices save error. Folder: ") + dir;
        TDialogScript script;
        script.Folder(dir.chopped(1))
            .Message(first + QStringLiteral("\r\n") + DiskFull, TMsgDlgType::Warning)
            .Message(folder, TMsgDlgType::Warning);
        m_main->Action(TCommand::FileSaveAll1)->trigger();
        EXPECT_EQ(m_main->StatusText(), QStringLiteral(" Matrices save error."));
        return {QStringLiteral("Error:  ") + first, QStringLiteral("Error:  ") + DiskFull,
                QStringLiteral("Error:  ") + folder};
    }
    /// An edit of the Text Data taken over: its text goes through the temporary source file first.
    QStringList TakeOverEdit()
    {
        const TDataDirScope dataDir(m_disk.Dir());
        ClickTab(QStringLiteral("Text Data"));
        Display().SetDataChanged(true);
        const QString failure = QStringLiteral("TempFile save error: OLM_Source.txt");
        {
            TDialogScript script;
            script.Message(failure + QStringLiteral("\r\n") + DiskFull, TMsgDlgType::Warning);
            EXPECT_FALSE(Manager().ApplyEdits());
        }
        return {QStringLiteral("Error:  ") + failure, QStringLiteral("Error:  ") + DiskFull};
    }
};

std::vector<TFullDiskCase> TFullDiskTest::Cases()
{
    std::vector<TFullDiskCase> cases;
    const auto both = [&cases](const char* over, const char* fresh, const QStringList& files,
                               const std::function<QStringList(TFullDiskTest&)>& save) {
        cases.push_back({over, files, true, save});
        cases.push_back({fresh, files, false, save});
    };
    const auto saveAs = [&both](const char* over, const char* fresh, const char* tab, const char* file) {
        const QString caption = QString::fromLatin1(tab);
        const QString name = QString::fromLatin1(file);
        both(over, fresh, {name}, [=](TFullDiskTest& test) { return test.SaveAs(caption, name); });
    };
    saveAs("TextDataOverAFile", "TextDataToANewFile", "Text Data", "study.txt");
    saveAs("AttributeTabOverAFile", "AttributeTabToANewFile", "R - Attr.Matrix", "respondents.txt");
    saveAs("ItemReportOverAFile", "ItemReportToANewFile", "I - Frequencies", "items.txt");
    saveAs("RespondentReportOverAFile", "RespondentReportToANewFile", "R - Frequencies", "report.txt");
    const auto print = [&both](const char* over, const char* fresh, const char* tab, const char* file) {
        const QString caption = QString::fromLatin1(tab);
        const QString name = QString::fromLatin1(file);
        both(over, fresh, {name}, [=](TFullDiskTest& test) { return test.PrintToFile(caption, name); });
    };
    print("PrintedTextDataOverAFile", "PrintedTextDataToANewFile", "Text Data", "study.pdf");
    print("PrintedRespondentTableOverAFile", "PrintedRespondentTableToANewFile", "R - Attr.Matrix",
          "respondents.pdf");
    print("PrintedItemTableOverAFile", "PrintedItemTableToANewFile", "I - Attr.Matrix", "items.pdf");
    both("SaveAllOverItsFiles", "SaveAllIntoAnEmptyFolder",
         {QStringLiteral("OLM_FLSource.txt"), QStringLiteral("OLM_FLItemStat.txt"),
          QStringLiteral("OLM_FLRespStat.txt")},
         [](TFullDiskTest& test) { return test.SaveAll(); });
    both("TemporarySourceOverItsFile", "TemporarySourceAsANewFile", {QStringLiteral("OLM_Source.txt")},
         [](TFullDiskTest& test) { return test.TakeOverEdit(); });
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
    for (const QString& file : c.Files) {
        if (c.Existing) {
            ASSERT_TRUE(WriteFileBytes(Disk(file), "old " + file.toUtf8() + "\r\n"));
        }
    }
    ASSERT_TRUE(m_disk.Fill());
    const QStringList before = m_disk.Entries();

    // When the save runs
    const QStringList failure = c.Save(*this);

    // Then every file is as it was, no temporary file is left, and the log ends with the failure and why
    for (const QString& file : c.Files) {
        SCOPED_TRACE(file.toStdString());
        if (c.Existing) {
            EXPECT_EQ(ReadFileBytes(Disk(file)), "old " + file.toUtf8() + "\r\n");
        } else {
            EXPECT_FALSE(QFileInfo::exists(Disk(file)));
        }
    }
    EXPECT_EQ(m_disk.Entries(), before);
    const QStringList lines = m_main->Log()->Lines();
    EXPECT_EQ(lines.mid(lines.size() - failure.size()), failure);
}

INSTANTIATE_TEST_SUITE_P(EverySave, TFullDiskTest, ::testing::ValuesIn(TFullDiskTest::Cases()),
                         [](const ::testing::TestParamInfo<TFullDiskCase>& info) {
                             return std::string(info.param.Name);
                         });
