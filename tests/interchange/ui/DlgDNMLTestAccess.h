// SPDX-License-Identifier: MIT
// The controls of the DyNetML export question the tests click or read, kept out of the dialog's public face.
#pragma once

#include "interchange/ui/fDlgDNML.h"

class QLabel;
class QPushButton;

/// \brief The question's message and its three buttons as the tests reach them; callers ask through Execute.
struct TDlgDNMLTestAccess
{
    static QLabel* Message(const TFormDialogExportDyNetML& dialog) { return dialog.LabelMessage; }
    static QPushButton* OverwriteButton(const TFormDialogExportDyNetML& dialog)
    {
        return dialog.ButtonOverwrite;
    }
    static QPushButton* InsertButton(const TFormDialogExportDyNetML& dialog) { return dialog.ButtonInsert; }
    static QPushButton* CancelButton(const TFormDialogExportDyNetML& dialog) { return dialog.ButtonCancel; }
};
