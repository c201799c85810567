// SPDX-License-Identifier: MIT
// The steps both programs' managers take alike around a load, a save and a print.
#pragma once

#include <QString>
#include <QStringList>

class QPrinter;
class QWidget;
struct TFileDialog;

/// The log before a load: saved, shown when asked (a template loads quietly), the queue run once so it
/// shows, then an empty line. Nothing else is cleared: the result tabs go only once the new file has been
/// read, so a file that cannot be read changes nothing.
void OpenLoadLog(bool showLog);

/// The log after a load that succeeded: the closing line ("Successfully loaded."), an empty line, saved,
/// left readable a moment and hidden.
void CloseLoadLog(const QString& closingLine);

/// A study named by fileName is about to be read: false with the information box "File not found:  <file>"
/// when it names no file, else true after the log line "Loading source data from file <file>".
bool BeginReadingFile(const QString& fileName);

/// A study that could not be read: the log lines "Error:  File read error:  <file>" and "Error:  <reason>"
/// (the reader's own words: what is wrong with the file), and the warning box "File read error:  <file>" when
/// showMessage.
void ReportReadError(const QString& fileName, const QString& reason, bool showMessage);

/// The study named on a program's command line (arguments without the program's name): the first argument,
/// other than "skiplogo" in any case, that is not empty, as an absolute path; empty when none is named. It is
/// opened as File/Open opens a file, so a name that is no file gets the "File not found" box.
QString CommandLineStudy(const QStringList& arguments);

/// The log lines of a file that could not be written: "Error:  File save error:  <file>", then the reason
/// (the system's, e.g. "No space left on device") as "Error:  <reason>" when there is one.
void LogFileSaveError(const QString& fileName, const QString& reason);
/// A file that could not be written: the log lines of LogFileSaveError and the warning box
/// "File save error:  <file>" with the reason on a line of its own.
void ReportFileSaveError(const QString& fileName, const QString& reason);

/// The temporary source file "OLM_Source.txt" in the user's data folder: the Text Data is written there to be
/// read back as a study.
QString SourceTempFileName();

/// The temporary source file "OLM_Source.txt" could not be written: the log line "Error:  TempFile save
/// error: OLM_Source.txt", the reason as "Error:  <reason>", and a warning box with both.
void ReportTempSaveError(const QString& reason);

/// The folder every file and folder dialog starts in: chosen (a folder the user picked before) when it is
/// given, else the folder of the study shown (studyFile, when it names its folder), else the user's home;
/// never the program's own folder, where nothing of the user's belongs.
QString DialogStartFolder(const QString& studyFile, const QString& chosen = QString());

/// The save dialog of a tab: the filter given, ".txt" added to a name typed without extension, a prompt
/// before replacing a file, started in the folder of the study shown (DialogStartFolder). False when
/// cancelled.
bool ChooseTabSaveFile(const QString& filter, const QString& studyFile, TFileDialog& dialog);

/// The print dialog for printer, owned by owner: false with an information box when the system has no
/// printer, or when the user cancels.
bool ChoosePrinter(QPrinter& printer, QWidget* owner);
