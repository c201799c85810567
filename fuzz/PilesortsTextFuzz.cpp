// SPDX-License-Identifier: MIT
// Pile-sort studies in the data language: read (with the load step of File/Open), check, process, write, read
// back, compare.
#include "PilesortsRoundTrip.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString path = fuzz::TFuzzEnvironment::Get().WriteFile("study.txt", fuzz::Bytes(data, size));
    TPilesortsObject study;
    if (study.LoadFromFile(path).ok()) {
        // What File/Open does once the file is read: no column of an earlier run survives the load.
        study.DeleteSystemVariables();
        fuzz::RoundTripPilesorts(study);
    }
    return 0;
}
