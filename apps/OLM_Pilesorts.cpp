// SPDX-License-Identifier: MIT
// The pile-sort workbench program.
#include "pilesorts/uPilesortsProgram.h"

int main(int argc, char** argv)
{
    return RunPilesorts(argc, argv);
}
