// SPDX-License-Identifier: MIT
// Free-list studies in the data language: read, check, process, write, read back, compare.
#include "FreelistsRoundTrip.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString path = fuzz::TFuzzEnvironment::Get().WriteFile("study.txt", fuzz::Bytes(data, size));
    TFreelistsObject study;
    study.ScanSections(path);
    if (study.LoadFromFile(path).ok()) {
        fuzz::RoundTripFreelists(study);
    }
    return 0;
}
