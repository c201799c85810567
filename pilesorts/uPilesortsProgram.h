// SPDX-License-Identifier: MIT
// The start of the pile-sort program: splash (unless asked not to), then the main window.
#pragma once

#include "core/ui/uWorkbenchStart.h" // SplashWanted, which the pile-sort start asks of its arguments

#include <QStringList>

#include <memory>

class TfrmMain;

/// Shows the splash when wanted, then creates and shows the main window; the study named among the arguments
/// is opened (a name that is no file gets the "File not found" box). Arguments exclude the program name.
std::unique_ptr<TfrmMain> StartPilesorts(const QStringList& arguments);

/// The whole program: the application, the platform services, the start and the message loop.
int RunPilesorts(int argc, char** argv);
