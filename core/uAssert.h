// SPDX-License-Identifier: MIT
// Soft asserts: an internal contract violation is logged to stderr and the caller recovers; tests make it
// fatal.
#pragma once

/// Reports a violated internal contract. Returns nothing; callers recover after it.
void OlmSoftAssertFailed(const char* condition, const char* file, int line);
/// Tests turn soft asserts into aborts so a violated contract fails the test.
void OlmSetSoftAssertFatal(bool fatal);

#define OLM_ASSERT(cond) ((cond) ? true : (OlmSoftAssertFailed(#cond, __FILE__, __LINE__), false))
