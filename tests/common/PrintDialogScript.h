// SPDX-License-Identifier: MIT
// The print dialog's answers the print tests give: "Print to File", or a printer queue that fails its jobs.
#pragma once

#include "common/DialogScript.h"
#include "common/RefusingPrinter.h"

#include <QPrintDialog>
#include <QPrinter>

/// The next step of script: the print dialog confirmed with "Print to File" to file (a PDF document).
inline TDialogScript& PrintDialogToFile(TDialogScript& script, const QString& file)
{
    return script.Form(QStringLiteral("Print"), [file](QDialog& form) {
        QPrinter* printer = static_cast<QPrintDialog&>(form).printer();
        printer->setOutputFormat(QPrinter::PdfFormat);
        printer->setOutputFileName(file);
        return int(mrOk);
    });
}

/// The next step of script: the print dialog confirmed with a queue that fails each job at its end (engine,
/// borrowed: it must outlive the print).
inline TDialogScript& PrintDialogToRefusingQueue(TDialogScript& script, TRefusingPrintEngine& engine)
{
    return script.Form(QStringLiteral("Print"), [&engine](QDialog& form) {
        UseRefusingEngine(*static_cast<QPrintDialog&>(form).printer(), engine);
        return int(mrOk);
    });
}
