// SPDX-License-Identifier: MIT
// The lists and buttons of the re-coding dialog the tests click or read, kept out of the dialog's public
// face.
#pragma once

#include "freelists/fSoundex.h"

class QListWidget;
class QPushButton;

/// \brief The two lists and the four buttons of the re-coding dialog as the tests reach them; callers go
/// through ExecuteSoundexDialog and RecodeSpellings.
struct TSoundexTestAccess
{
    static QListWidget* ItemList(const TfrmSoundex& dialog) { return dialog.ItemList(); }
    static QListWidget* SameAsList(const TfrmSoundex& dialog) { return dialog.SameAsList(); }
    static QPushButton* ResetButton(const TfrmSoundex& dialog) { return dialog.ResetButton(); }
    static QPushButton* ApplyButton(const TfrmSoundex& dialog) { return dialog.ApplyButton(); }
    static QPushButton* OkButton(const TfrmSoundex& dialog) { return dialog.OkButton(); }
    static QPushButton* CancelButton(const TfrmSoundex& dialog) { return dialog.CancelButton(); }
};
