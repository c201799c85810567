// SPDX-License-Identifier: MIT
// The start of the pile-sort program: splash (unless asked not to), then the main window.
#pragma once

#include <QStringList>

#include <memory>

class TfrmMain;

/// True unless the first argument, in any case, is "skiplogo"; later arguments do not count.
bool SplashWanted(const QStringList& arguments);

/// Shows the splash when wanted, then creates and shows the main window; the study named among the arguments
/// is opened (a name that is no file gets the "File not found" box). Arguments exclude the program name.
std::unique_ptr<TfrmMain> StartPilesorts(const QStringList& arguments);

/// The whole program: the application, the platform services, the start and the message loop.
int RunPilesorts(int argc, char** argv);
