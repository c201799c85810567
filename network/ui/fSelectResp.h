// SPDX-License-Identifier: MIT
// The dialog that picks one respondent.
#pragma once

#include <QDialog>

class QListWidget;
class QPushButton;
struct TSelectRespTestAccess;

/// \brief "Respondents" (client area 250 x 246): "Select Respondent:" over the list, OK (not the default
/// button) and Cancel.
class TfrmSelectResp : public QDialog
{
    Q_OBJECT
public:
    TfrmSelectResp();

    /// chosen: emptied on entry; on OK with a selection, the selected text. The list shows the texts with the
    /// first selected. Returns 1 for OK, 2 for Cancel.
    static int Execute(const QStringList& texts, QString& chosen);

private:
    QListWidget* ListBox1 = nullptr;
    QPushButton* btnOK = nullptr;
    QPushButton* btnCancel = nullptr;

    friend struct TSelectRespTestAccess;
};
