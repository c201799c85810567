// SPDX-License-Identifier: MIT
#include "core/ui/uPrintJob.h"

#include "core/uLogSink.h"
#include "core/uStagedFile.h"
#include "core/ui/uLoadSteps.h"
#include "platform/uDialogs.h"

#include <QFile>
#include <QPrinter>
#include <QTemporaryFile>

namespace {

/// A printer that ended its job in an error or dropped it has not printed it.
bool Refused(const QPrinter& printer)
{
    return printer.printerState() == QPrinter::Error || printer.printerState() == QPrinter::Aborted;
}

} // namespace

QString PrintRefusedReason()
{
    return QStringLiteral("The printer did not take the job");
}

QString PrintNotWholeReason()
{
    return QStringLiteral("The printed document was not written whole");
}

void SetPrintToFile(QPrinter& printer, const QString& fileName)
{
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(fileName);
}

TStatus RunPrintJob(QPrinter& printer, const std::function<bool(QPrinter&)>& paint)
{
    const QString target = printer.outputFileName();
    if (target.isEmpty()) {
        return paint(printer) && !Refused(printer) ? TStatus() : TStatus::Failure(PrintRefusedReason());
    }
    // The printer's own writing of a file goes straight over the target and does not say when its last
    // bytes do not reach the disk: the document is written whole to a temporary file first and then saved
    // under the name through the save route.
    QTemporaryFile document;
    if (!document.open()) {
        return TStatus::Failure(document.errorString());
    }
    document.close();
    SetPrintToFile(printer, document.fileName());
    const bool painted = paint(printer) && !Refused(printer);
    SetPrintToFile(printer, target);
    if (!painted) {
        return TStatus::Failure(PrintRefusedReason());
    }
    QFile written(document.fileName());
    if (!written.open(QIODevice::ReadOnly)) {
        return TStatus::Failure(written.errorString());
    }
    const QByteArray bytes = written.readAll();
    // A document whose end never reached the temporary file is not a document.
    if (written.error() != QFileDevice::NoError || !bytes.trimmed().endsWith("%%EOF")) {
        return TStatus::Failure(PrintNotWholeReason());
    }
    return SaveBytesToFile(target, bytes);
}

void ReportPrintError(const QPrinter& printer, const QString& reason)
{
    if (!printer.outputFileName().isEmpty()) {
        ReportFileSaveError(printer.outputFileName(), reason);
        return;
    }
    const QString message = QStringLiteral("Print error:  %1").arg(printer.printerName());
    LogLine(QStringLiteral("Error:  ") + message);
    LogLine(QStringLiteral("Error:  ") + reason);
    TDialogs::MessageDlg(message + QStringLiteral("\r\n") + reason, TMsgDlgType::Warning);
}

QString PrintErrorStatus()
{
    return QStringLiteral("Print error.");
}
