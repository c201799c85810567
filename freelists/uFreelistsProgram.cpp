// SPDX-License-Identifier: MIT
#include "freelists/uFreelistsProgram.h"

#include "core/ui/fLogo.h"
#include "core/ui/uWorkbenchStart.h"
#include "freelists/fMain_F.h"

std::unique_ptr<TfrmMain_F> StartFreelists(const QStringList& arguments)
{
    return StartWorkbench<TfrmMain_F>(arguments, FreelistsSubtitle);
}

int RunFreelists(int argc, char** argv)
{
    // RunWorkbench receives the program name, the OLM_VERSION macro as its version text, and
    // StartFreelists as the start-up function, so both entry points open the workbench the same
    // way.
    return RunWorkbench(argc, argv, QStringLiteral("OLM_Freelists"), QStringLiteral(OLM_VERSION),
                        StartFreelists);
}
