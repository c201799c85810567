// SPDX-License-Identifier: MIT
// The small dialog that enters one node size.
#pragma once

#include <QDialog>

class QLineEdit;
class QPushButton;
struct TSizeTestAccess;

/// \brief "Size": "Size (height) of node symbol in pixels:" with the edit, OK and Cancel. OK closes only
/// with a whole number from 4 to 1000.
class TfrmSize : public QDialog
{
    Q_OBJECT
public:
    TfrmSize();

    /// The edit shows the size; afterwards size holds the edit's number limited to 4..1000, or 11 when the
    /// edit holds no number. Returns 1 for OK, 2 for Cancel; callers take the size only on OK.
    static int Execute(int& size);

private:
    void btnOKClick();

    QLineEdit* edSize = nullptr;
    QPushButton* btnOK = nullptr;
    QPushButton* btnCancel = nullptr;

    friend struct TSizeTestAccess;
};

/// The information box of a number that a size dialog cannot take; the edit gets the focus with its text
/// selected.
void RefuseNumber(QLineEdit* edit, int low, int high);
