// SPDX-License-Identifier: MIT
#include "pilesorts/uManager.h"

#include "core/uGlobalVars.h"
#include "core/uRegistry.h"
#include "pilesorts/fDisplayWin.h"
#include "pilesorts/fMain.h"
#include "platform/uEvents.h"
#include "platform/uStringAlignGrid.h"

#include "WindowTestSupport.h"

#include "common/DialogScript.h"
#include "common/DisplayWinBaseTestAccess.h"
#include "common/FullDisk.h"
#include "common/PrintDialogScript.h"
#include "common/TestSupport.h"
#include "network/ui/ExternalTools.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QLockFile>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

// File/Print of a result grid through the system's real print queue (a CUPS queue that writes PDF files):
// one job of one page, under the job name of matrix prints.
TEST(TPileSortPrint, AResultGridGoesThroughThePrintQueueAsOneJob)
{
    if (!ToolExists(QStringLiteral("pdfinfo")) || !ToolExists(QStringLiteral("pdftotext")) ||
        !ToolExists(QStringLiteral("lpstat"))) {
        GTEST_SKIP() << "poppler-utils or CUPS are not installed (scripts/install-deps installs them)";
    }
    const TToolRun queue = RunTool(QStringLiteral(TEST_DATA_DIR "/../../scripts/cups-pdf-queue"), {});
    if (queue.ExitCode != 0) {
        GTEST_SKIP() << "cupsd could not be started here: " << queue.Errors.toStdString();
    }
    const QDir folder(QString::fromUtf8(queue.Output).trimmed());
    ASSERT_FALSE(QPrinterInfo::availablePrinterNames().isEmpty());

    QTemporaryDir settings;
    TRegistry::SetStorageFolder(settings.path());
    SetDelaysEnabled(false);
    {
        TfrmMain main;
        main.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&main));
        {
            TDialogScript script;
            script.OpenFile(TestDataPath(QStringLiteral("pilesorts/uManager/small.txt")));
            main.Action(TCommand::FileOpen1)->trigger();
        }
        TfrmDisplayWin& display = *main.Manager()->Display();
        display.ShowTab(TTabKind::ItemAggProx, true);
        ASSERT_EQ(display.CurrentTabKind(), TTabKind::ItemAggProx);

        // Matrix prints carry one fixed job name, so two test runs of this machine printing at once would
        // take each other's files (one of them half written): they take turns through a lock beside the
        // queue's folder.
        QLockFile turn(folder.filePath(QStringLiteral(".olm-matrix-print.lock")));
        turn.setStaleLockTime(0);
        ASSERT_TRUE(turn.tryLock(180000)) << "another run holds the matrix print lock";
        const QStringList before = folder.entryList({QStringLiteral("*.pdf")}, QDir::Files);
        TDialogScript script;
        script.Form(QStringLiteral("Print"), [](QDialog& form) {
            static_cast<QPrintDialog&>(form).printer()->setPrinterName(QStringLiteral("OLM_PDF"));
            return int(mrOk);
        });
        main.Action(TCommand::FilePrint1)->trigger();

        const QStringList printed = WaitForPrintedFiles(folder, before, QStringLiteral("OLM_Matrix_Data"), 1);
        ASSERT_EQ(printed.size(), 1) << "no job in " << folder.path().toStdString();
        for (const QString& file : printed) {
            const TToolRun info = RunTool(QStringLiteral("pdfinfo"), {folder.filePath(file)});
            const QString text = QString::fromUtf8(info.Output);
            EXPECT_TRUE(text.contains(QRegularExpression(QStringLiteral("Pages:\\s+1\\n"))))
                << text.toStdString();
            EXPECT_TRUE(text.contains(QStringLiteral("OLM Matrix Data"))) << text.toStdString();
            QFile::remove(folder.filePath(file));
        }
    }
    TRegistry::SetStorageFolder(QString());
    SetDelaysEnabled(true);
    Globals().Reset();
}

// File/Print on a map with the print dialog's "Print to File (PDF)": the map goes into the file the dialog
// names, each copy a page of it, and a page range without the map's one page prints nothing.
TEST(TPileSortPrint, AMapPrintedToAFileGoesWhereThePrintDialogSays)
{
    if (!ToolExists(QStringLiteral("pdfinfo")) || !ToolExists(QStringLiteral("lpstat"))) {
        GTEST_SKIP() << "poppler-utils or CUPS are not installed (scripts/install-deps installs them)";
    }
    const TToolRun queue = RunTool(QStringLiteral(TEST_DATA_DIR "/../../scripts/cups-pdf-queue"), {});
    if (queue.ExitCode != 0) {
        GTEST_SKIP() << "cupsd could not be started here: " << queue.Errors.toStdString();
    }
    ASSERT_FALSE(QPrinterInfo::availablePrinterNames().isEmpty()) << "the print dialog needs a printer";

    QTemporaryDir settings;
    QTemporaryDir output;
    TRegistry::SetStorageFolder(settings.path());
    SetDelaysEnabled(false);
    {
        TfrmMain main;
        main.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&main));
        {
            TDialogScript script;
            script.OpenFile(TestDataPath(QStringLiteral("pilesorts/uManager/small.txt")));
            main.Action(TCommand::FileOpen1)->trigger();
        }
        ASSERT_TRUE(Globals().DataProcessed());
        TfrmDisplayWin& display = *main.Manager()->Display();
        struct TCase
        {
            const char* Name;
            TTabKind Map;
            int Copies;
            int FromPage; // 0: all pages
            int ToPage;
            int Pages; // of the file; 0: no file
        };
        for (const TCase& c : {TCase{"items map", TTabKind::ItemMDS, 1, 0, 0, 1},
                               TCase{"respondents map, two copies", TTabKind::RespMDS, 2, 0, 0, 2},
                               TCase{"page 1 of 1", TTabKind::ItemMDS, 1, 1, 1, 1},
                               TCase{"pages 2 to 3 of 1", TTabKind::ItemMDS, 1, 2, 3, 0}}) {
            SCOPED_TRACE(c.Name);
            display.ShowTab(c.Map, true);
            ASSERT_EQ(display.CurrentTabKind(), c.Map);
            const QString file = output.filePath(QString::fromLatin1(c.Name) + QStringLiteral(".pdf"));
            TDialogScript script;
            script.Form(QStringLiteral("Print"), [&](QDialog& form) {
                QPrinter* printer = static_cast<QPrintDialog&>(form).printer();
                printer->setOutputFormat(QPrinter::PdfFormat);
                printer->setOutputFileName(file);
                printer->setCopyCount(c.Copies);
                if (c.FromPage > 0) {
                    printer->setPrintRange(QPrinter::PageRange);
                    printer->setFromTo(c.FromPage, c.ToPage);
                }
                return int(mrOk);
            });
            main.Action(TCommand::FilePrint1)->trigger();
            EXPECT_TRUE(script.Done());
            if (c.Pages == 0) {
                EXPECT_FALSE(QFile::exists(file)) << "nothing to print";
                continue;
            }
            ASSERT_TRUE(QFile::exists(file)) << "the map went elsewhere";
            QFile pdf(file);
            ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
            EXPECT_TRUE(pdf.read(5) == "%PDF-");
            const TToolRun info = RunTool(QStringLiteral("pdfinfo"), {file});
            const QString text = QString::fromUtf8(info.Output);
            EXPECT_TRUE(text.contains(QRegularExpression(QStringLiteral("Pages:\\s+%1\\n").arg(c.Pages))))
                << text.toStdString();
            const QRegularExpressionMatch size =
                QRegularExpression(QStringLiteral("Page size:\\s+([\\d.]+) x ([\\d.]+)")).match(text);
            ASSERT_TRUE(size.hasMatch()) << text.toStdString();
            EXPECT_GT(size.captured(1).toDouble(), size.captured(2).toDouble()) << "landscape";
        }
        // A file whose disk is full: the print says why as a failed save does, and the old file stays whole
        TFullDisk disk;
        if (disk.Mounted()) {
            const QString file = disk.Path(QStringLiteral("map.pdf"));
            ASSERT_TRUE(WriteFileBytes(file, "old"));
            ASSERT_TRUE(disk.Fill());
            display.ShowTab(TTabKind::ItemMDS, true);
            TDialogScript script;
            script.Form(QStringLiteral("Print"), [&](QDialog& form) {
                QPrinter* printer = static_cast<QPrintDialog&>(form).printer();
                printer->setOutputFormat(QPrinter::PdfFormat);
                printer->setOutputFileName(file);
                printer->setCopyCount(1);
                printer->setPrintRange(QPrinter::AllPages);
                return int(mrOk);
            });
            script.Message(QStringLiteral("File save error:  %1\r\nNo space left on device").arg(file),
                           TMsgDlgType::Warning);
            main.Action(TCommand::FilePrint1)->trigger();
            EXPECT_TRUE(script.Done());
            EXPECT_EQ(ReadFileBytes(file), "old");
            EXPECT_EQ(disk.Entries(), QStringList{QStringLiteral("map.pdf")});
        }
    }
    TRegistry::SetStorageFolder(QString());
    SetDelaysEnabled(true);
    Globals().Reset();
}

namespace {

/// The main window with a study open, and a printer queue for the print dialog (a CUPS queue that writes PDF
/// files); where none can be had the test is skipped.
class TPrintTabTest : public TPilesortsWindowTest
{
protected:
    void SetUp() override
    {
        TPilesortsWindowTest::SetUp();
        if (!PrintQueueReady()) {
            GTEST_SKIP() << "no printer queue: the print dialog is not shown";
        }
        TDialogScript script;
        Open(script, TestDataPath(QStringLiteral("pilesorts/uManager/small.txt")));
        ASSERT_TRUE(Globals().DataProcessed());
    }
    /// File/Print of the current tab with the print dialog's "Print to File" to file; box, when given, is the
    /// information box the print is to show.
    void PrintToFile(const QString& file, const QString& box = QString())
    {
        TDialogScript script;
        PrintDialogToFile(script, file);
        if (!box.isEmpty()) {
            script.Message(box, TMsgDlgType::Information);
        }
        Trigger(TCommand::FilePrint1);
        EXPECT_TRUE(script.Done());
    }

    QTemporaryDir m_out;
};

} // namespace

// The individual proximity and competence tabs print the matrix they show, as every grid tab does; shown
// empty (no respondent chosen yet, a consensus of data since changed), a print says what fills them.
TEST_F(TPrintTabTest, TheIndividualProximityAndCompetenceTabsPrintTheirMatrixOrSayWhatFillsThem)
{
    const auto printed = [this](TTabKind kind) {
        return m_out.filePath(QStringLiteral("%1.pdf").arg(int(kind)));
    };
    // Given the individual proximity tab shown before a respondent is chosen
    Display().ShowTab(TTabKind::ItemIndProx, true);
    ASSERT_EQ(Display().CurrentTabKind(), TTabKind::ItemIndProx);
    PrintToFile(
        printed(TTabKind::ItemIndProx),
        QStringLiteral(
            "Nothing to print: choose a respondent with Items/View/Individual Proximity Matrix first."));
    EXPECT_FALSE(QFile::exists(printed(TTabKind::ItemIndProx)));

    // When both are filled, each prints its matrix under its title
    {
        TDialogScript script;
        Trigger(TCommand::RespondentsConsensus1);
        script.Form(QStringLiteral("Respondents"), [](QDialog&) { return int(mrOk); });
        Trigger(TCommand::ItemsIndividualProximity1);
    }
    for (const auto& [kind, title] : {std::pair{TTabKind::ItemIndProx, "Item Individual Proximity Matrix"},
                                      std::pair{TTabKind::RespComp, "Respondent Competence Matrix"}}) {
        SCOPED_TRACE(title);
        Display().ShowTab(kind, true);
        ASSERT_EQ(Display().CurrentTabKind(), kind);
        PrintToFile(printed(kind));
        EXPECT_EQ(m_main->StatusText(), QStringLiteral(" Processed."));
        ASSERT_TRUE(ReadFileBytes(printed(kind)).startsWith("%PDF-"));
        if (ToolExists(QStringLiteral("pdftotext"))) {
            const TToolRun text = RunTool(QStringLiteral("pdftotext"), {printed(kind), QStringLiteral("-")});
            EXPECT_TRUE(QString::fromUtf8(text.Output).contains(QString::fromLatin1(title)))
                << text.Output.toStdString();
        }
    }

    // When the data change and are processed again, the competence tab stays shown, empty
    Display().ShowTab(TTabKind::Source, true);
    TDisplayWinBaseTestAccess::Source(Display())->moveCursor(QTextCursor::End);
    QTest::keyClicks(TDisplayWinBaseTestAccess::Source(Display()), QStringLiteral(" "));
    {
        TDialogScript script;
        Trigger(TCommand::ItemsMDS1);
    }
    ASSERT_TRUE(Globals().DataProcessed());
    Display().ShowTab(TTabKind::RespComp, true);
    ASSERT_EQ(TDisplayWinBaseTestAccess::Grid(Display(), TTabKind::RespComp)->RowCount(), 1);
    const QByteArray before = ReadFileBytes(printed(TTabKind::RespComp));
    PrintToFile(printed(TTabKind::RespComp),
                QStringLiteral("Nothing to print: run Respondents/Consensus first."));
    EXPECT_EQ(ReadFileBytes(printed(TTabKind::RespComp)), before);
}

// A printer queue that takes the job and fails it at its end: the print says so, in a box and the log, and
// the status no longer reads as a success, for the Text Data, an attribute table and a result grid alike.
TEST_F(TPrintTabTest, APrintWhoseQueueFailsAtTheEndSaysSo)
{
    ASSERT_EQ(m_main->StatusText(), QStringLiteral(" Processed."));
    for (TTabKind kind : {TTabKind::Source, TTabKind::ItemAttr, TTabKind::ItemAggProx}) {
        SCOPED_TRACE(int(kind));
        Display().ShowTab(kind, true);
        ASSERT_EQ(Display().CurrentTabKind(), kind);
        TRefusingPrintEngine engine;
        TDialogScript script;
        PrintDialogToRefusingQueue(script, engine)
            .Message(QStringLiteral("Print error:  Refusing queue\r\nThe printer did not take the job"),
                     TMsgDlgType::Warning);
        const int mark = LogMark();
        Trigger(TCommand::FilePrint1);
        EXPECT_TRUE(script.Done());
        EXPECT_EQ(engine.Begun, 1);
        EXPECT_EQ(m_main->StatusText(), QStringLiteral(" Print error."));
        EXPECT_EQ(LogSince(mark), (QStringList{QStringLiteral("Error:  Print error:  Refusing queue"),
                                               QStringLiteral("Error:  The printer did not take the job")}));
    }
}
