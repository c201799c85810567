// SPDX-License-Identifier: MIT
// The list and buttons of the respondent picker the tests use, kept out of the dialog's public face.
#pragma once

#include "network/ui/fSelectResp.h"

class QListWidget;
class QPushButton;

/// \brief The respondents' list and the buttons as the tests reach them; callers ask through Execute.
struct TSelectRespTestAccess
{
    static QListWidget* List(const TfrmSelectResp& form) { return form.ListBox1; }
    static QPushButton* OkButton(const TfrmSelectResp& form) { return form.btnOK; }
    static QPushButton* CancelButton(const TfrmSelectResp& form) { return form.btnCancel; }
};
