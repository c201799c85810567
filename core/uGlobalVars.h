// SPDX-License-Identifier: MIT
// Values every window of one program shares for the whole run, and three small shell helpers.
#pragma once

#include "core/uResult.h"

#include <QString>
#include <QStringList>

#include <functional>

/// \brief The shared state of one program run. Access it through Globals(); the flag setters keep the rules
/// that tie editing, processing and undo together.
class TGlobalVars
{
public:
    QString AppDir;      ///< folder of the running program, with a trailing separator
    QString AppTitle;    ///< "Visual Korvanta 1.0 - Pilesorts" or "Visual Korvanta 1.0 - Freelists"
    QString MatricesDir; ///< start folder of the Save All Matrices folder picker

    bool DataChanged() const { return m_dataChanged; }
    /// Setting it true clears DataProcessed in the same step; setting it false leaves DataProcessed alone.
    void SetDataChanged(bool changed);
    bool DataProcessed() const { return m_dataProcessed; }
    void SetDataProcessed(bool processed) { m_dataProcessed = processed; }
    bool GraphChanged = false;
    bool TextEditRecorded = false;
    /// Free-list program only: kind of the tab whose edit is pending, 15 when none is.
    unsigned char ChangedTabKind = 15;

    /// Back to the state at program start (tests).
    void Reset();

private:
    bool m_dataChanged = false;
    bool m_dataProcessed = false;
};

TGlobalVars& Globals();

/// Folder + "/" unless it is empty or already ends in "/", "\" or ":".
QString AddBackslash(const QString& folder);

/// The version of the program as four numbers joined by points, "Unknown" when it has none.
/// Linux executables carry no version resource: the version comes from the application's version
/// string when FileName is the running program.
QString GetFileVersionStr(const QString& fileName);

/// Starts the default program for a file (or runs a program) with arguments. Tests install their own.
using TLauncher = std::function<bool(const QString& fileName, const QStringList& arguments)>;
/// Shows an information box with an OK button. The user interface installs one and calls it (the core never
/// does: it returns its messages); tests record the texts.
using TInfoBox = std::function<void(const QString& text)>;
TLauncher SetLauncher(TLauncher launcher);
TInfoBox SetInfoBox(TInfoBox infoBox);
void ShowInfoBox(const QString& text);

/// Opens FileName with the desktop's default program (a program file is started itself), passing Parameters
/// as separate arguments (never through a shell). A failure carries the message that asks the user to open
/// the file by hand; an empty FileName fails at once with no message. Shows nothing itself.
TStatus StartDefaultViewer(const QString& fileName, const QString& parameters = QString());
/// The message of a launch that failed: it names the file and asks the user to open it by hand.
QString ViewerLaunchFailedText(const QString& fileName);

/// Folder for the files the programs write at run time (log, temporary source): $OLM_DATA_DIR when set,
/// else the per-user data folder + "/OLM"; created on demand. Ends with "/".
QString UserDataDir();
