// SPDX-License-Identifier: MIT
#include "core/ui/fLogo.h"

#include "platform/uEvents.h"

#include "common/DialogScript.h"
#include "common/TestSupport.h"

#include <QCoreApplication>
#include <QTest>

// A splash shows no OK button and keeps the fixed version text "Version 1.0" and a fixed size of
// 427 by 241.
TEST(TfrmLogo, SplashReadsVersionOneWithoutButton)
{
    TfrmLogo splash;
    splash.SetSubtitle(QString::fromLatin1(PilesortsSubtitle));
    EXPECT_EQ(splash.VersionText(), QStringLiteral("Version 1.0"));
    EXPECT_FALSE(splash.OkButtonVisible());
    EXPECT_EQ(splash.Subtitle(), QStringLiteral("Software for Cultural Domain Analysis:  PILESORTS"));
    EXPECT_EQ(splash.size(), QSize(427, 241));
}

TEST(TfrmLogo, AboutBoxShowsTheProgramVersionAndOk)
{
    const QString previous = QCoreApplication::applicationVersion();
    QCoreApplication::setApplicationVersion(QStringLiteral("1.0.0"));
    TfrmLogo about;
    about.ShowVersionInfo();
    EXPECT_EQ(about.VersionText(), QStringLiteral("Version 1.0.0.0"));
    EXPECT_TRUE(about.OkButtonVisible());
    QCoreApplication::setApplicationVersion(QString());
    about.ShowVersionInfo();
    EXPECT_EQ(about.VersionText(), QStringLiteral("Version Unknown"));
    QCoreApplication::setApplicationVersion(previous);
}

TEST(TfrmLogo, TheOkButtonStandsClearOfTheLogosDrawing)
{
    TfrmLogo about;
    about.ShowVersionInfo();
    const QImage shown = about.grab().toImage();
    // The button's rectangle is written out here rather than read from the dialog, so moving the
    // button means changing this rectangle too.
    const QRect button(331, 21, 55, 21);
    // Around the button, a margin of 8 pixels shows only the picture's plain background: its shading runs
    // from top to bottom, so every row of the margin is one colour.
    const QRect margin = button.adjusted(-8, -8, 8, 8);
    // Each row is compared with its own leftmost pixel, skipping the button's area. The first
    // differing pixel stops the test and reports its coordinates.
    for (int y = margin.top(); y <= margin.bottom(); ++y) {
        const QRgb first = shown.pixel(margin.left(), y);
        for (int x = margin.left(); x <= margin.right(); ++x) {
            if (!button.contains(x, y)) {
                ASSERT_EQ(shown.pixel(x, y), first) << "drawing at " << x << "," << y;
            }
        }
    }
}

TEST(TfrmLogo, AnyKeyClosesTheAboutBoxWithOk)
{
    // Space, a letter and Escape each close the about box as accepted, so Escape counts as OK
    // here. Each round builds a fresh dialog.
    for (Qt::Key key : {Qt::Key_Space, Qt::Key_Q, Qt::Key_Escape}) {
        TfrmLogo about;
        about.ShowVersionInfo();
        about.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&about));
        QTest::keyClick(&about, key);
        EXPECT_EQ(about.result(), QDialog::Accepted);
        EXPECT_FALSE(about.isVisible());
    }
}

TEST(ShowAboutBox, AsksTheDialogServiceWithTheAboutBoxInAboutMode)
{
    TDialogScript script;
    QString seenSubtitle;
    bool seenButton = false;
    // The script answers the form named "About" in place of a real modal run. This lets the test
    // read the subtitle and button state of the dialog ShowAboutBox built, and it answers with OK.
    script.Form(QStringLiteral("About"), [&](QDialog& form) {
        auto& about = static_cast<TfrmLogo&>(form);
        seenSubtitle = about.Subtitle();
        seenButton = about.OkButtonVisible();
        return int(mrOk);
    });
    ShowAboutBox(QString::fromLatin1(FreelistsSubtitle));
    EXPECT_EQ(seenSubtitle, QStringLiteral("Software for Cultural Domain Analysis:  FREELISTS"));
    EXPECT_TRUE(seenButton);
}

TEST(ShowSplash, CountsEachSplash)
{
    // Delays are switched off for the call and back on afterwards. SplashCount is static, so the
    // check compares with the count taken before the call rather than with one.
    SetDelaysEnabled(false);
    const int before = TfrmLogo::SplashCount();
    ShowSplash(QString::fromLatin1(PilesortsSubtitle));
    EXPECT_EQ(TfrmLogo::SplashCount(), before + 1);
    SetDelaysEnabled(true);
}
