// SPDX-License-Identifier: MIT
// The program block of OLM_Freelists: splash, main window, a study named on the command line.
#pragma once

#include <QStringList>

#include <memory>

class TfrmMain_F;

/// Starts the workbench as main() does once the application exists: the splash unless the first argument is
/// "skiplogo" (any case), the shown main window, and the study named among the arguments opened (a name that
/// is no file gets the "File not found" box).
std::unique_ptr<TfrmMain_F> StartFreelists(const QStringList& arguments);
/// main() of OLM_Freelists.
int RunFreelists(int argc, char** argv);
