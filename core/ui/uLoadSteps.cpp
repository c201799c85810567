// SPDX-License-Identifier: MIT
#include "core/ui/uLoadSteps.h"

#include "core/uGlobalVars.h"
#include "core/uLogSink.h"
#include "platform/uDialogs.h"
#include "platform/uEvents.h"

#include <QDir>
#include <QFileInfo>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>

namespace {

constexpr int LoadedPause = 750; // the log stays readable this long after a successful load

} // namespace

void OpenLoadLog(bool showLog)
{
    LogSave();
    if (showLog) {
        LogShow();
    }
    // The event queue runs once so the log shown just above can be drawn before the load goes on.
    ProcessMessages();
    LogLine(QString());
}

void CloseLoadLog(const QString& closingLine)
{
    LogLine(closingLine);
    LogLine(QString());
    LogSave();
    // The pause comes after the save and before the hide, so the closing line stays on screen for
    // LoadedPause before the log goes.
    Delay(LoadedPause);
    LogHide();
}

bool BeginReadingFile(const QString& fileName)
{
    // An empty name is tested first. isFile() also refuses a folder and a name that does not
    // exist, so each of them gets the same box.
    if (fileName.isEmpty() || !QFileInfo(fileName).isFile()) {
        TDialogs::MessageDlg(QStringLiteral("File not found:  %1").arg(fileName), TMsgDlgType::Information);
        return false;
    }
    LogLine(QStringLiteral("Loading source data from file %1").arg(fileName));
    return true;
}

void ReportReadError(const QString& fileName, const QString& reason, bool showMessage)
{
    LogLine(QStringLiteral("Error:  File read error:  %1").arg(fileName));
    LogLine(QStringLiteral("Error:  ") + reason);
    if (showMessage) {
        TDialogs::MessageDlg(QStringLiteral("File read error:  %1").arg(fileName), TMsgDlgType::Warning);
    }
}

QString CommandLineStudy(const QStringList& arguments)
{
    for (const QString& argument : arguments) {
        // toLower makes SKIPLOGO and SkipLogo skip as well. Example: {"skiplogo", "data.txt"}
        // returns the absolute path of data.txt, with a relative name resolved against the current
        // folder.
        if (!argument.isEmpty() && argument.toLower() != QStringLiteral("skiplogo")) {
            return QFileInfo(argument).absoluteFilePath();
        }
    }
    return QString();
}

void LogFileSaveError(const QString& fileName, const QString& reason)
{
    LogLine(QStringLiteral("Error:  File save error:  %1").arg(fileName));
    // Without a reason, only the file line is logged.
    if (!reason.isEmpty()) {
        LogLine(QStringLiteral("Error:  ") + reason);
    }
}

void ReportFileSaveError(const QString& fileName, const QString& reason)
{
    LogFileSaveError(fileName, reason);
    QString message = QStringLiteral("File save error:  %1").arg(fileName);
    if (!reason.isEmpty()) {
        // The reason goes on a line of its own under the file name; without one, the box shows the
        // name alone.
        message += QStringLiteral("\r\n") + reason;
    }
    TDialogs::MessageDlg(message, TMsgDlgType::Warning);
}

QString SourceTempFileName()
{
    return UserDataDir() + QStringLiteral("OLM_Source.txt");
}

void ReportTempSaveError(const QString& reason)
{
    const QString text = QStringLiteral("TempFile save error: OLM_Source.txt");
    LogLine(QStringLiteral("Error:  ") + text);
    QString message = text;
    if (!reason.isEmpty()) {
        LogLine(QStringLiteral("Error:  ") + reason);
        message += QStringLiteral("\r\n") + reason;
    }
    TDialogs::MessageDlg(message, TMsgDlgType::Warning);
}

QString DialogStartFolder(const QString& studyFile, const QString& chosen)
{
    // A name without its folder ("Untitled.txt" of File/New) says nothing of where the study is.
    const auto usable = [](const QString& folder) {
        // A folder is refused when it is empty, relative (a bare name such as Untitled.txt) or the
        // program's folder. cleanPath makes a trailing slash compare equal to none.
        return !folder.isEmpty() && QFileInfo(folder).isAbsolute() &&
               QDir::cleanPath(folder) != QDir::cleanPath(Globals().AppDir);
    };
    if (usable(chosen)) {
        return chosen;
    }
    if (usable(studyFile)) {
        // A usable study path still names a file. Its folder is checked again, because that folder
        // may be the program's own.
        const QString folder = QFileInfo(studyFile).absolutePath();
        if (usable(folder)) {
            return folder;
        }
    }
    return QDir::homePath();
}

bool ChooseTabSaveFile(const QString& filter, const QString& studyFile, TFileDialog& dialog)
{
    // Only studyFile is passed, so a folder chosen earlier plays no part here.
    dialog.InitialDir = DialogStartFolder(studyFile);
    dialog.Filter = filter;
    dialog.DefaultExt = QStringLiteral("txt");
    dialog.OverwritePrompt = true;
    return TDialogs::SaveFile(dialog);
}

bool ChoosePrinter(QPrinter& printer, QWidget* owner)
{
    // Checked first, so the dialog opens only when the system names at least one printer.
    if (QPrinterInfo::availablePrinterNames().isEmpty()) {
        TDialogs::MessageDlg(QStringLiteral("There are no available printers found in the system."),
                             TMsgDlgType::Information);
        return false;
    }
    QPrintDialog dialog(&printer, owner);
    // Only the OK result counts; any other result of the modal dialog is taken as cancelled.
    return TDialogs::ExecModal(dialog) == mrOk;
}
