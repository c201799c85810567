// SPDX-License-Identifier: MIT
// A print job to a file is a save (whole or not at all), and a job the printer fails is never printed.
#include "core/ui/uPrintJob.h"

#include "core/uLogSink.h"

#include "common/DialogScript.h"
#include "common/FullDisk.h"
#include "common/RefusingPrinter.h"
#include "common/TestSupport.h"

#include <QDir>
#include <QPainter>
#include <QPrinter>
#include <QTemporaryDir>
#include <QTextDocument>

#include <gtest/gtest.h>

#include <functional>

namespace {

/// A job as the programs draw them: a painter of their own, or a text document printed.
struct TJob
{
    const char* name;
    std::function<bool(QPrinter&)> paint;
};

const TJob Jobs[] = {
    {"a painter's job",
     [](QPrinter& printer) {
         QPainter painter;
         if (!painter.begin(&printer)) {
             return false;
         }
         painter.drawRect(10, 10, 100, 50);
         return painter.end();
     }},
    {"a text document",
     [](QPrinter& printer) {
         QTextDocument document(QStringLiteral("*title\nA study"));
         document.print(&printer);
         return true;
     }},
};

QPrinter& ToFile(QPrinter& printer, const QString& file)
{
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(file);
    return printer;
}

} // namespace

TEST(RunPrintJob, AJobToAFileReplacesTheFileWholeAndTheFileStaysNamed)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("printed.pdf"));
    for (const TJob& job : Jobs) {
        SCOPED_TRACE(job.name);
        // Given an old file of that name
        ASSERT_TRUE(WriteFileBytes(file, "old"));
        QPrinter printer;
        // When the job prints to it
        const TStatus printed = RunPrintJob(ToFile(printer, file), job.paint);
        // Then it holds the whole document, nothing else is beside it, and the printer names it still
        ASSERT_TRUE(printed) << printed.error().toStdString();
        const QByteArray bytes = ReadFileBytes(file);
        EXPECT_TRUE(bytes.startsWith("%PDF-"));
        EXPECT_TRUE(bytes.trimmed().endsWith("%%EOF"));
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                  QStringList{QStringLiteral("printed.pdf")});
        EXPECT_EQ(printer.outputFileName(), file);
    }
}

// A job that fails leaves the old file as it was and says why: a full disk (the system's reason), a document
// that never ended (nothing drawn), a printer that refused the job.
TEST(RunPrintJob, AJobToAFileThatFailsLeavesTheOldFileWholeAndSaysWhy)
{
    TFullDisk disk;
    if (!disk.Mounted()) {
        GTEST_SKIP() << disk.Why().toStdString();
    }
    struct Case
    {
        const char* name;
        bool fullDisk;
        std::function<bool(QPrinter&)> paint;
        QString reason;
    };
    const Case cases[] = {
        {"a painter's job on a full disk", true, Jobs[0].paint, QStringLiteral("No space left on device")},
        {"a text document on a full disk", true, Jobs[1].paint, QStringLiteral("No space left on device")},
        {"a job that drew nothing", false, [](QPrinter&) { return true; }, PrintNotWholeReason()},
        {"a job the printer refused", false, [](QPrinter&) { return false; }, PrintRefusedReason()},
    };
    const QString file = disk.Path(QStringLiteral("printed.pdf"));
    ASSERT_TRUE(WriteFileBytes(file, "old"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.fullDisk) {
            ASSERT_TRUE(disk.Fill());
        }
        QPrinter printer;
        const TStatus printed = RunPrintJob(ToFile(printer, file), c.paint);
        EXPECT_FALSE(printed);
        EXPECT_EQ(printed.error(), c.reason);
        EXPECT_EQ(ReadFileBytes(file), "old");
        EXPECT_EQ(disk.Entries(), QStringList{QStringLiteral("printed.pdf")});
        EXPECT_EQ(printer.outputFileName(), file);
        QFile::remove(disk.Path(TFullDisk::FillerName()));
    }
}

// A printer queue that takes the job and fails at its end has not printed it, whether the job's painter
// sees the failure (its end fails) or only the printer's state tells it (a text document prints without
// saying how its painter ended).
TEST(RunPrintJob, AJobWhosePrinterFailsAtTheEndIsNotPrinted)
{
    for (const TJob& job : Jobs) {
        SCOPED_TRACE(job.name);
        TRefusingPrintEngine engine;
        QPrinter printer;
        UseRefusingEngine(printer, engine);
        const TStatus printed = RunPrintJob(printer, job.paint);
        EXPECT_EQ(engine.Begun, 1) << "the job reached the queue";
        EXPECT_FALSE(printed);
        EXPECT_EQ(printed.error(), PrintRefusedReason());
    }
}

TEST(ReportPrintError, AQueuesFailureAndAFilesFailureEachSayWhereTheJobWent)
{
    TCaptureLogSink log;
    {
        SCOPED_TRACE("to the printer queue");
        TRefusingPrintEngine engine;
        QPrinter printer;
        UseRefusingEngine(printer, engine);
        TDialogScript script;
        script.Message(QStringLiteral("Print error:  Refusing queue\r\nThe printer did not take the job"),
                       TMsgDlgType::Warning);
        ReportPrintError(printer, PrintRefusedReason());
        EXPECT_TRUE(script.Done());
        EXPECT_EQ(log.lines(), (QStringList{QStringLiteral("Error:  Print error:  Refusing queue"),
                                            QStringLiteral("Error:  The printer did not take the job")}));
    }
    log.clear();
    {
        SCOPED_TRACE("to a file");
        QPrinter printer;
        ToFile(printer, QStringLiteral("/x/map.pdf"));
        TDialogScript script;
        script.Message(QStringLiteral("File save error:  /x/map.pdf\r\nNo space left on device"),
                       TMsgDlgType::Warning);
        ReportPrintError(printer, QStringLiteral("No space left on device"));
        EXPECT_TRUE(script.Done());
        EXPECT_EQ(log.lines(), (QStringList{QStringLiteral("Error:  File save error:  /x/map.pdf"),
                                            QStringLiteral("Error:  No space left on device")}));
    }
}
