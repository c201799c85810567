// SPDX-License-Identifier: MIT
// One print job of either program: to the printer queue, or to a file saved as every file is.
#pragma once

#include "core/uResult.h"

#include <QString>

#include <functional>

class QPrinter;

/// Why a job failed that the printer refused without a reason of its own: "The printer did not take the job".
QString PrintRefusedReason();
/// Why a print to a file failed whose document did not end: "The printed document was not written whole".
QString PrintNotWholeReason();

/// Sends the printer's jobs to fileName as a PDF document, as the print dialog's "Print to File" does;
/// RunPrintJob saves them there.
void SetPrintToFile(QPrinter& printer, const QString& fileName);

/// \brief Runs one print job on the printer as the print dialog set it up; paint draws the whole job on the
/// printer it is given and returns false where the printer refused a page or the painter.
///
/// To a printer queue the job goes straight to it. To a file (the print dialog's "Print to File": the printer
/// has an output file name) the document is drawn into a temporary file of the system's temporary folder
/// first, and only a document that ends whole is saved under the name as every file is (SaveBytesToFile):
/// written beside it, made durable and put in place, so that a full disk, a folder that may not be written or
/// a print cut short leaves the old file whole and nothing beside it. The printer names the chosen file again
/// when the job is done.
///
/// A failure's message says why: the system's reason where the file could not be saved (for example "No
/// space left on device"), PrintNotWholeReason where the document did not end, PrintRefusedReason where the
/// printer refused the job or ended it in an error.
TStatus RunPrintJob(QPrinter& printer, const std::function<bool(QPrinter&)>& paint);

/// A print job that failed, with its reason: to a file as a save that failed (ReportFileSaveError with the
/// file's name); to the printer queue the log lines "Error:  Print error:  <printer>" and "Error:  <reason>"
/// and a warning box "Print error:  <printer>" with the reason on a line of its own.
void ReportPrintError(const QPrinter& printer, const QString& reason);

/// The status a print that failed leaves: "Print error.", so that a status of an earlier success
/// ("Processed.", "Done.") does not stand for the print.
QString PrintErrorStatus();
