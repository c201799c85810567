// SPDX-License-Identifier: MIT
// The free-list workbench program.
#include "freelists/uFreelistsProgram.h"

int main(int argc, char** argv)
{
    return RunFreelists(argc, argv);
}
