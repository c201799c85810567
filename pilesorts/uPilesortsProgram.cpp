// SPDX-License-Identifier: MIT
#include "pilesorts/uPilesortsProgram.h"

#include "core/ui/fLogo.h"
#include "pilesorts/fMain.h"

std::unique_ptr<TfrmMain> StartPilesorts(const QStringList& arguments)
{
    // StartWorkbench is given the main window's type and the pile-sort subtitle.
    return StartWorkbench<TfrmMain>(arguments, PilesortsSubtitle);
}

int RunPilesorts(int argc, char** argv)
{
    // StartPilesorts is passed in, not called here; RunWorkbench runs it with the arguments it
    // gives.
    return RunWorkbench(argc, argv, QStringLiteral("OLM_Pilesorts"), QStringLiteral(OLM_VERSION),
                        StartPilesorts);
}
