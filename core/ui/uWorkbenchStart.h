// SPDX-License-Identifier: MIT
// The start of either program: the splash, the main window shown, the study named on the command line opened,
// and the application around them.
#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class TWorkbenchWindow;

/// True unless the first argument, in any case, is "skiplogo" (the other program starts this one so); later
/// arguments do not count.
bool SplashWanted(const QStringList& arguments);

/// The splash with the program's subtitle, unless the arguments skip it.
void ShowSplashUnlessSkipped(const QStringList& arguments, const char* subtitle);

/// Shows the main window; a study named on the command line is opened once the window is up, as File/Open
/// would: a name that is no file gets the "File not found" box.
void ShowAndOpenCommandLineStudy(TWorkbenchWindow& main, const QStringList& arguments);

/// A program's main window started from its arguments (without the program's name): the splash unless
/// skipped, then the window shown with the study the arguments name.
template <class TMain>
std::unique_ptr<TMain> StartWorkbench(const QStringList& arguments, const char* subtitle)
{
    ShowSplashUnlessSkipped(arguments, subtitle);
    auto main = std::make_unique<TMain>();
    ShowAndOpenCommandLineStudy(*main, arguments);
    return main;
}

/// A program's run: the application named, the platform set up, the main window started by start from the
/// arguments, then the event loop until the window closes; the application's exit code.
int RunWorkbench(int argc, char** argv, const QString& name, const QString& version,
                 const std::function<std::unique_ptr<TWorkbenchWindow>(const QStringList&)>& start);
