// SPDX-License-Identifier: MIT
// Start-up of the desktop services every program needs before its first window.
#pragma once

/// Font substitutes, the dialog service behind the core's message and launch helpers. Called once by each
/// program after the application object exists; tests call it too.
void InitPlatform();

/// "Arial", "Courier New", "Times New Roman" (and the "Tahoma", "Verdana" of the dialogs) resolve to the
/// metric-compatible Liberation fonts (or the desktop's sans font).
void InstallFontSubstitutes();
