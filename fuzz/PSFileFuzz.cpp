// SPDX-License-Identifier: MIT
// Older ".ps" pile-sort files: import, check, process, write as the data language, read back, compare.
#include "PilesortsRoundTrip.h"

#include "core/uPSFileReader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString path = fuzz::TFuzzEnvironment::Get().WriteFile("study.ps", fuzz::Bytes(data, size));
    TPilesortsObject study;
    TPSFileReader reader(study);
    if (reader.LoadFromFile(path) == 0) {
        fuzz::RoundTripPilesorts(study);
    }
    return 0;
}
