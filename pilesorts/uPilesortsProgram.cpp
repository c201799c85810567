// SPDX-License-Identifier: MIT
#include "pilesorts/uPilesortsProgram.h"

#include "core/ui/fLogo.h"
#include "core/ui/uLoadSteps.h"
#include "pilesorts/fMain.h"
#include "platform/uPlatform.h"

#include "platform/uEvents.h"

#include <QApplication>

bool SplashWanted(const QStringList& arguments)
{
    return arguments.isEmpty() || arguments.first().toLower() != QStringLiteral("skiplogo");
}

std::unique_ptr<TfrmMain> StartPilesorts(const QStringList& arguments)
{
    if (SplashWanted(arguments)) {
        ShowSplash(QString::fromLatin1(PilesortsSubtitle));
    }
    auto main = std::make_unique<TfrmMain>();
    main->show();
    // A study named on the command line is opened once the window is up, as File/Open would: a name that
    // is no file gets the same "File not found" box.
    if (const QString study = CommandLineStudy(arguments); !study.isEmpty()) {
        TfrmMain* window = main.get();
        PostCall(window, [window, study]() { window->OpenSource(study); });
    }
    return main;
}

int RunPilesorts(int argc, char** argv)
{
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("OLM_Pilesorts"));
    QApplication::setOrganizationName(QStringLiteral("KORVANTA"));
    QApplication::setApplicationVersion(QStringLiteral(OLM_VERSION));
    InitPlatform();
    const std::unique_ptr<TfrmMain> main = StartPilesorts(QApplication::arguments().mid(1));
    return QApplication::exec();
}
