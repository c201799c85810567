// SPDX-License-Identifier: MIT
// The steps both programs' managers take alike around a load, a save and a print.
#pragma once

#include <QString>

class QPrinter;
class QWidget;
struct TFileDialog;

/// The log before a load: saved, shown when asked (a template loads quietly), the queue run once so it
/// shows, then an empty line.
void OpenLoadLog(bool showLog);

/// The log after a load that succeeded: the closing line ("Successfully loaded."), an empty line, saved,
/// left readable a moment and hidden.
void CloseLoadLog(const QString& closingLine);

/// A study named by fileName is about to be read: false with the information box "File not found:  <file>"
/// when it names no file, else true after the log line "Loading source data from file <file>".
bool BeginReadingFile(const QString& fileName);

/// A file that could not be written: the log line "Error:  File save error:  <file>" and a warning box.
void ReportFileSaveError(const QString& fileName);

/// The save dialog of a tab: the filter given, ".txt" added to a name typed without extension, a prompt
/// before replacing a file. False when cancelled.
bool ChooseTabSaveFile(const QString& filter, TFileDialog& dialog);

/// The print dialog for printer, owned by owner: false with an information box when the system has no
/// printer, or when the user cancels.
bool ChoosePrinter(QPrinter& printer, QWidget* owner);
