// SPDX-License-Identifier: MIT
// The about box, which also serves as the start-up splash.
#pragma once

#include <QDialog>

class QLabel;
class QPushButton;

/// \brief A small borderless box with the logo, the program's subtitle and its version. As a splash it reads
/// "Version 1.0" and has no button; as the About box it shows the program's version and an OK button, and
/// any key closes it.
class TfrmLogo : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmLogo(QWidget* parent = nullptr);

    void SetSubtitle(const QString& subtitle);
    /// Switches to the About box: "Version " + the program's four-part version, and the OK button.
    void ShowVersionInfo();

    QString Subtitle() const;
    QString VersionText() const;
    bool OkButtonVisible() const;

    /// How often a splash was shown in this run.
    static int SplashCount();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    QLabel* lbSubtitle = nullptr;
    QLabel* lbVersion = nullptr;
    QPushButton* btnOK = nullptr;
};

/// Shows the splash with the subtitle and keeps pumping (without user input) for 1.5 seconds, then closes it.
void ShowSplash(const QString& subtitle);
/// Shows the About box modally through the dialog service.
void ShowAboutBox(const QString& subtitle);

/// "Software for Cultural Domain Analysis:  PILESORTS" and its free-list twin.
inline const char* const PilesortsSubtitle = "Software for Cultural Domain Analysis:  PILESORTS";
inline const char* const FreelistsSubtitle = "Software for Cultural Domain Analysis:  FREELISTS";
