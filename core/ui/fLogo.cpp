// SPDX-License-Identifier: MIT
#include "core/ui/fLogo.h"

#include "core/uGlobalVars.h"
#include "platform/uDialogs.h"
#include "platform/uEvents.h"

#include <QCoreApplication>
#include <QFrame>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QPushButton>
#include <QRandomGenerator>
#include <QScreen>

#include <memory>

namespace {

// Counts the calls to ShowSplash in this run. Only ShowSplash raises it, and TfrmLogo::SplashCount
// reads it.
int g_splashCount = 0;

constexpr int SplashMilliseconds = 1500;

/// The logo: a scaling map of items in three clusters over the program name. The About box's OK button
/// stands over the picture's top right corner (at 313, 13 in the picture, 55 x 21): the clusters keep clear
/// of it by a margin, so the button never sits on the drawing.
QPixmap DrawLogo()
{
    // The picture's size matches the image label's geometry in the constructor (386 x 201, placed
    // at 18, 8 on the panel), so the label shows it unscaled.
    QPixmap logo(386, 201);
    QPainter painter(&logo);
    painter.setRenderHint(QPainter::Antialiasing);
    // The gradient runs straight down, from the top edge at 0 to the bottom edge at 201.
    QLinearGradient sky(0, 0, 0, 201);
    sky.setColorAt(0.0, QColor(0xF4, 0xF8, 0xFC));
    sky.setColorAt(1.0, Qt::white);
    painter.fillRect(logo.rect(), sky);

    struct Cluster
    {
        QPointF centre;
        QColor colour;
        int count;
    };
    const Cluster clusters[] = {{{88, 62}, QColor(0x00, 0x7B, 0xDE), 7},
                                {{196, 52}, QColor(0xD9, 0x6B, 0x1C), 6},
                                {{300, 72}, QColor(0x3A, 0x9A, 0x4A), 8}};
    // Offsets are drawn in cluster order and then node order, so adding a cluster or changing a
    // count moves every dot drawn after it.
    QRandomGenerator scatter(20061); // fixed seed: the same picture every run
    for (const Cluster& cluster : clusters) {
        QColor hull = cluster.colour;
        hull.setAlpha(40);
        painter.setPen(QPen(cluster.colour.lighter(130), 1.2));
        painter.setBrush(hull);
        // Each hull is 96 x 46, reaching 48 and 23 either way from its centre. For the right
        // cluster at (300, 72) that spans x 252..348 and y 49..95, below the button's rows 13..34.
        painter.drawRoundedRect(QRectF(cluster.centre - QPointF(48, 23), QSizeF(96, 46)), 21, 21);
        painter.setPen(Qt::NoPen);
        painter.setBrush(cluster.colour);
        for (int node = 0; node < cluster.count; ++node) {
            // bounded(70) gives 0..69 and bounded(30) gives 0..29, so a dot's centre lies within
            // -35..34 and -15..14 of the cluster centre. With its 4.5 radius the dot stays inside
            // the hull's half sizes of 48 and 23.
            const QPointF offset(scatter.bounded(70) - 35, scatter.bounded(30) - 15);
            painter.drawEllipse(cluster.centre + offset, 4.5, 4.5);
        }
    }
    painter.setPen(QPen(QColor(0xB0, 0xB8, 0xC4), 1, Qt::DashLine));
    // The dashed links join the hulls' facing edges. 136 = 88 + 48 is the left hull's right edge,
    // and 148 = 196 - 48 is the middle hull's left edge; 244 and 252 do the same for the middle
    // and right hulls.
    painter.drawLine(QPointF(136, 62), QPointF(148, 52));
    painter.drawLine(QPointF(244, 52), QPointF(252, 72));

    QFont title(QStringLiteral("Times New Roman"));
    title.setPixelSize(34);
    title.setBold(true);
    title.setItalic(true);
    painter.setFont(title);
    painter.setPen(QColor(0x1F, 0x3A, 0x68));
    // The name fills picture rows 96..140. With the picture placed at y 8 on the panel, that ends
    // at panel row 148, where the version label begins.
    painter.drawText(QRectF(0, 96, 386, 44), Qt::AlignCenter, QStringLiteral("Visual Korvanta"));
    return logo;
}

} // namespace

TfrmLogo::TfrmLogo(QWidget* parent) : QDialog(parent)
{
    // There is no title bar or window border, so the raised panel below draws the only frame.
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    setFixedSize(427, 241);
    setWindowTitle(QStringLiteral("About"));

    auto* panel = new QFrame(this);
    panel->setGeometry(0, 0, 427, 241);
    panel->setFrameStyle(QFrame::Panel | QFrame::Raised);
    panel->setLineWidth(2);
    panel->setAutoFillBackground(true);
    QPalette white = panel->palette();
    white.setColor(QPalette::Window, Qt::white);
    panel->setPalette(white);

    auto* bevel = new QFrame(panel);
    bevel->setGeometry(8, 4, 411, 233);
    bevel->setFrameStyle(QFrame::Box | QFrame::Sunken);

    auto* image = new QLabel(panel);
    image->setPixmap(DrawLogo());
    image->setGeometry(18, 8, 386, 201);

    // This is a copy of the dialog's palette with black text. It is given to both text labels so
    // they stay black whatever the panel's palette holds.
    QPalette black = palette();
    black.setColor(QPalette::WindowText, Qt::black);

    lbVersion = new QLabel(panel);
    lbVersion->setGeometry(33, 148, 350, 21);
    lbVersion->setAlignment(Qt::AlignCenter);
    QFont versionFont(QStringLiteral("Verdana"));
    versionFont.setPixelSize(12);
    versionFont.setBold(true);
    versionFont.setItalic(true);
    lbVersion->setFont(versionFont);
    lbVersion->setPalette(black);
    lbVersion->setText(QStringLiteral("Version 1.0"));

    lbSubtitle = new QLabel(panel);
    // Wider than the picture's text column: the desktop's stand-in for Verdana runs wider.
    lbSubtitle->setGeometry(10, 172, 407, 20);
    lbSubtitle->setAlignment(Qt::AlignCenter);
    QFont subtitleFont(QStringLiteral("Verdana"));
    subtitleFont.setPixelSize(13);
    subtitleFont.setBold(true);
    lbSubtitle->setFont(subtitleFont);
    lbSubtitle->setPalette(black);

    btnOK = new QPushButton(QStringLiteral("OK"), panel);
    // The button sits at 331, 21 on the panel, which is 313, 13 in the picture placed at 18, 8:
    // the corner the clusters keep clear of.
    btnOK->setGeometry(331, 21, 55, 21);
    btnOK->setFlat(true);
    btnOK->setFont(QFont(QStringLiteral("Tahoma")));
    // The button is hidden for the splash; ShowVersionInfo shows it for the About box.
    btnOK->hide();
    connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);

    // Centres the not-yet-shown dialog on the primary screen's available area. Without a primary
    // screen it keeps its default position.
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        QRect frame = geometry();
        frame.moveCenter(screen->availableGeometry().center());
        move(frame.topLeft());
    }
}

void TfrmLogo::SetSubtitle(const QString& subtitle)
{
    lbSubtitle->setText(subtitle);
}

void TfrmLogo::ShowVersionInfo()
{
    // GetFileVersionStr is passed the path of the running executable.
    lbVersion->setText(QStringLiteral("Version ") +
                       GetFileVersionStr(QCoreApplication::applicationFilePath()));
    btnOK->show();
    btnOK->setDefault(true);
}

QString TfrmLogo::Subtitle() const
{
    return lbSubtitle->text();
}

QString TfrmLogo::VersionText() const
{
    return lbVersion->text();
}

bool TfrmLogo::OkButtonVisible() const
{
    // This uses isHidden rather than isVisible. isHidden reports the button's own shown or hidden
    // state even before the dialog is on screen, when isVisible would still be false.
    return !btnOK->isHidden();
}

int TfrmLogo::SplashCount()
{
    return g_splashCount;
}

void TfrmLogo::keyPressEvent(QKeyEvent* event)
{
    // Both the event and the dialog are accepted. Any key, Escape included, closes the box with
    // the Accepted result, in the splash as in the About box.
    event->accept();
    accept();
}

void ShowSplash(const QString& subtitle)
{
    // The count rises on every call, before anything is shown.
    ++g_splashCount;
    // The window has no parent and is owned here, so it is destroyed when this function returns,
    // right after it is hidden.
    auto splash = std::make_unique<TfrmLogo>();
    splash->SetSubtitle(subtitle);
    splash->show();
    Delay(SplashMilliseconds);
    splash->hide();
}

void ShowAboutBox(const QString& subtitle)
{
    TfrmLogo about;
    about.SetSubtitle(subtitle);
    // The box is switched to About mode before the modal run, so the real version and the OK
    // button are there when it first appears. It lives on the stack for the length of ExecModal.
    about.ShowVersionInfo();
    TDialogs::ExecModal(about);
}
