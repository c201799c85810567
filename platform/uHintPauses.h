// SPDX-License-Identifier: MIT
// How long the pointer rests before a hint shows, and how long the hint stays, application-wide.
#pragma once

/// Sets the application's hint pauses: a hint shows after the pointer has rested pauseMs on a control and
/// stays hidePauseMs unless the pointer moves on. Takes effect for every window, shown or to come.
void SetHintPauses(int pauseMs, int hidePauseMs);

/// The pause before a hint shows, as the application's style answers it.
int HintPause();
/// How long a hint stays, as the application gives it to each control that shows one.
int HintHidePause();
