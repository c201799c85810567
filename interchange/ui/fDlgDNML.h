// SPDX-License-Identifier: MIT
// The question of the DyNetML export for a file that exists: overwrite it, merge into it, or stop.
#pragma once

#include "interchange/uExpPSDN.h"

#include <QDialog>

class QLabel;
class QPushButton;
struct TDlgDNMLTestAccess;

/// \brief "Export to DyNetML": the message with "&Overwrite" (result yes), "&Insert" (result no) and
/// "&Cancel" (result cancel, the default button and the focus). Made for one question without owner and
/// centred over the window that asks. The client area is 282 x 69 pixels wherever its texts fit in it, and
/// grows until they do with the desktop's fonts.
class TFormDialogExportDyNetML : public QDialog
{
    Q_OBJECT
public:
    TFormDialogExportDyNetML();

    /// Asks the question centred over \p over (the screen's centre without one) and gives the choice;
    /// closing the dialog is Cancel.
    static TDyNetExistingFileChoice Execute(const QWidget* over);
    /// The choice of a modal result: yes overwrites, no inserts, anything else cancels.
    static TDyNetExistingFileChoice ChoiceOf(int modalResult);

    /// Places the dialog's frame centred over \p over's frame.
    void CentreOver(const QWidget* over);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void LayOut();

    QLabel* LabelMessage = nullptr;
    QPushButton* ButtonOverwrite = nullptr;
    QPushButton* ButtonInsert = nullptr;
    QPushButton* ButtonCancel = nullptr;

    friend struct TDlgDNMLTestAccess;
};
