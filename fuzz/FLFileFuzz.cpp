// SPDX-License-Identifier: MIT
// Older ".fl" free-list files: import, check, process, write as the data language, read back, compare.
#include "FreelistsRoundTrip.h"

#include "core/uFLFileReader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString path = fuzz::TFuzzEnvironment::Get().WriteFile("study.fl", fuzz::Bytes(data, size));
    TFreelistsObject study;
    TFLFileReader reader(study);
    if (reader.LoadFromFile(path) == 0) {
        fuzz::RoundTripFreelists(study);
    }
    return 0;
}
