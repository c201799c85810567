// SPDX-License-Identifier: MIT
// The parts of the free-list display window the tests click or read, kept out of the window's public face.
#pragma once

#include "freelists/fDisplayWin_F.h"

class QWidget;
class TfrmTools;

/// \brief The blinking out-of-date panel and the tools panel of the free-list display window as the tests and
/// benchmarks reach them; the manager goes through ShowNeedUpdate and the fills of the filtering trees.
struct TDisplayWin_FTestAccess
{
    static QWidget* NeedUpdatePanel(const TfrmDisplayWin_F& window) { return window.NeedUpdatePanel(); }
    static TfrmTools* Tools(const TfrmDisplayWin_F& window) { return window.Tools(); }
};
