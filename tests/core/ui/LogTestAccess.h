// SPDX-License-Identifier: MIT
// The text pane of the log window the tests read or type into, kept out of the window's public face.
#pragma once

#include "core/ui/fLog.h"

class QPlainTextEdit;

/// \brief The log window's pane as the tests reach it; callers go through the lines and the log sink.
struct TLogTestAccess
{
    static QPlainTextEdit* Pane(const TfrmLog& log) { return log.Pane(); }
};
