// SPDX-License-Identifier: MIT
#include "core/uAssert.h"

#include <cstdio>
#include <cstdlib>

namespace {
// While this is false, a failed soft assert only prints its line. OlmSetSoftAssertFatal(true)
// makes every failure abort.
bool g_fatal = false;
}

void OlmSoftAssertFailed(const char* condition, const char* file, int line)
{
    std::fprintf(stderr, "SOFT ASSERT: \"%s\" in %s:%d\n", condition, file, line);
    if (g_fatal) {
        std::abort();
    }
}

void OlmSetSoftAssertFatal(bool fatal)
{
    g_fatal = fatal;
}
