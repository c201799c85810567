// SPDX-License-Identifier: MIT
#include "interchange/ui/fDlgDNML.h"

#include "DlgDNMLTestAccess.h"
#include "common/DialogScript.h"

#include <QFontMetrics>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace {

/// Every control lies inside the client area, no two overlap, and each is wide and high enough for its
/// text in the dialog's font.
void ExpectNothingClipped(const TFormDialogExportDyNetML& dialog)
{
    const QRect client = dialog.rect();
    const QList<QWidget*> controls = {
        TDlgDNMLTestAccess::Message(dialog), TDlgDNMLTestAccess::OverwriteButton(dialog),
        TDlgDNMLTestAccess::InsertButton(dialog), TDlgDNMLTestAccess::CancelButton(dialog)};
    // Each pair of controls is tested once, because every control is compared only with those
    // after it in the list.
    for (int index = 0; index < controls.size(); ++index) {
        const QWidget* control = controls[index];
        SCOPED_TRACE(control->objectName().toStdString());
        EXPECT_TRUE(client.contains(control->geometry())) << "outside the client area";
        // The size hint is what the control needs for its text, so falling short of it means
        // clipped text.
        EXPECT_GE(control->width(), control->sizeHint().width());
        EXPECT_GE(control->height(), control->sizeHint().height());
        for (int other = index + 1; other < controls.size(); ++other) {
            EXPECT_FALSE(control->geometry().intersects(controls[other]->geometry()))
                << "overlaps " << controls[other]->objectName().toStdString();
        }
    }
    // The message is also measured as one line: its width must cover the advance of its whole text
    // in the label's font.
    const QFontMetrics metrics(TDlgDNMLTestAccess::Message(dialog)->font());
    EXPECT_GE(TDlgDNMLTestAccess::Message(dialog)->width(),
              metrics.horizontalAdvance(TDlgDNMLTestAccess::Message(dialog)->text()));
}

} // namespace

// Cancel is the default button and holds focus. The other two buttons are neither default nor
// auto-default, so Enter can only cancel.
TEST(TFormDialogExportDyNetML, ShowsTheQuestionWithCancelAsDefaultAndFocus)
{
    TFormDialogExportDyNetML dialog;
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Export to DyNetML"));
    EXPECT_EQ(dialog.parent(), nullptr);
    EXPECT_EQ(TDlgDNMLTestAccess::Message(dialog)->text(),
              QStringLiteral("This file already exists, do you wish to overwrite this file?"));
    EXPECT_EQ(TDlgDNMLTestAccess::OverwriteButton(dialog)->text(), QStringLiteral("&Overwrite"));
    EXPECT_EQ(TDlgDNMLTestAccess::InsertButton(dialog)->text(), QStringLiteral("&Insert"));
    EXPECT_EQ(TDlgDNMLTestAccess::CancelButton(dialog)->text(), QStringLiteral("&Cancel"));
    EXPECT_TRUE(TDlgDNMLTestAccess::CancelButton(dialog)->isDefault());
    EXPECT_FALSE(TDlgDNMLTestAccess::OverwriteButton(dialog)->isDefault() ||
                 TDlgDNMLTestAccess::OverwriteButton(dialog)->autoDefault());
    EXPECT_FALSE(TDlgDNMLTestAccess::InsertButton(dialog)->isDefault() ||
                 TDlgDNMLTestAccess::InsertButton(dialog)->autoDefault());
    // No border icons: neither a close nor a help button.
    EXPECT_FALSE(dialog.windowFlags() & Qt::WindowCloseButtonHint);
    EXPECT_FALSE(dialog.windowFlags() & Qt::WindowContextHelpButtonHint);
    // The buttons keep their order left to right, on one row below the message.
    EXPECT_LT(TDlgDNMLTestAccess::OverwriteButton(dialog)->x(),
              TDlgDNMLTestAccess::InsertButton(dialog)->x());
    EXPECT_LT(TDlgDNMLTestAccess::InsertButton(dialog)->x(), TDlgDNMLTestAccess::CancelButton(dialog)->x());
    EXPECT_EQ(TDlgDNMLTestAccess::OverwriteButton(dialog)->y(),
              TDlgDNMLTestAccess::CancelButton(dialog)->y());
    EXPECT_GE(TDlgDNMLTestAccess::OverwriteButton(dialog)->y(),
              TDlgDNMLTestAccess::Message(dialog)->geometry().bottom());
    // 282 by 69 is the least size the dialog may take, whatever the font.
    EXPECT_GE(dialog.width(), 282);
    EXPECT_GE(dialog.height(), 69);

    // A window gets focus only once it is shown, so the test waits until the dialog is exposed
    // before asking which widget has focus.
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    EXPECT_EQ(QApplication::focusWidget(), TDlgDNMLTestAccess::CancelButton(dialog));
    ExpectNothingClipped(dialog);
}

TEST(TFormDialogExportDyNetML, GrowsToFitItsTextsInAnyFont)
{
    struct Case
    {
        const char* name;
        int pixelSize;
    };
    const Case cases[] = {{"small", 9}, {"usual", 13}, {"large", 22}, {"very large", 36}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case sets an application-wide font of the given pixel height before the dialog is
        // built, so the dialog lays itself out in that font.
        QFont font = QApplication::font();
        font.setPixelSize(c.pixelSize);
        const QFont previous = QApplication::font();
        QApplication::setFont(font);
        {
            // The dialog lives in an inner scope, so it is destroyed before the previous font
            // comes back. Restoring that font keeps later tests in the usual one.
            TFormDialogExportDyNetML dialog;
            ExpectNothingClipped(dialog);
            EXPECT_GE(dialog.width(), 282);
            EXPECT_GE(dialog.height(), 69);
            EXPECT_EQ(dialog.minimumSize(), dialog.maximumSize()) << "a dialog border: fixed size";
        }
        QApplication::setFont(previous);
    }
}

TEST(TFormDialogExportDyNetML, EachButtonGivesItsChoice)
{
    struct Case
    {
        const char* name;
        std::function<void(TFormDialogExportDyNetML&)> act;
        TDyNetExistingFileChoice choice;
    };
    const Case cases[] = {
        {"Overwrite",
         [](auto& d) { QTest::mouseClick(TDlgDNMLTestAccess::OverwriteButton(d), Qt::LeftButton); },
         TDyNetExistingFileChoice::Overwrite},
        {"Insert", [](auto& d) { QTest::mouseClick(TDlgDNMLTestAccess::InsertButton(d), Qt::LeftButton); },
         TDyNetExistingFileChoice::Insert},
        {"Cancel", [](auto& d) { QTest::mouseClick(TDlgDNMLTestAccess::CancelButton(d), Qt::LeftButton); },
         TDyNetExistingFileChoice::Cancel},
        {"Enter at once", [](auto& d) { QTest::keyClick(&d, Qt::Key_Return); },
         TDyNetExistingFileChoice::Cancel},
        {"Escape", [](auto& d) { QTest::keyClick(&d, Qt::Key_Escape); }, TDyNetExistingFileChoice::Cancel},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh dialog is built for each case, since any answer closes it.
        TFormDialogExportDyNetML dialog;
        dialog.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
        // Activating the window lets the key clicks reach the dialog.
        dialog.activateWindow();
        c.act(dialog);
        EXPECT_FALSE(dialog.isVisible());
        // ChoiceOf maps the dialog's result to a choice. Enter gives Cancel because Cancel is the
        // default button, and Escape rejects the dialog, which also maps to Cancel.
        EXPECT_EQ(TFormDialogExportDyNetML::ChoiceOf(dialog.result()), c.choice);
    }
}

TEST(TFormDialogExportDyNetML, IsAskedThroughTheDialogServiceCentredOverTheAskingWindow)
{
    QWidget window;
    window.setGeometry(100, 120, 800, 600);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // Execute must hand back the same choice that ChoiceOf gives for whatever result ends the
    // dialog, for each of the three results.
    for (const int answer : {int(mrYes), int(mrNo), int(mrCancel)}) {
        // The script catches the form with this title instead of letting it run, records where the
        // form was placed and ends it with the given result.
        TDialogScript script;
        QPoint offset;
        script.Form(QStringLiteral("Export to DyNetML"), [&](QDialog& form) {
            offset = form.geometry().center() - window.frameGeometry().center();
            return answer;
        });
        const TDyNetExistingFileChoice choice = TFormDialogExportDyNetML::Execute(&window);
        EXPECT_EQ(choice, TFormDialogExportDyNetML::ChoiceOf(answer));
        // The centre of the dialog may differ from the centre of the asking window's frame by at
        // most 4 pixels, x and y counted together.
        EXPECT_LE(offset.manhattanLength(), 4) << offset.x() << "," << offset.y();
    }
}
