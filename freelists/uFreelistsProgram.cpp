// SPDX-License-Identifier: MIT
#include "freelists/uFreelistsProgram.h"

#include "core/ui/fLogo.h"
#include "core/ui/uLoadSteps.h"
#include "freelists/fMain_F.h"
#include "platform/uEvents.h"
#include "platform/uPlatform.h"

#include <QApplication>

std::unique_ptr<TfrmMain_F> StartFreelists(const QStringList& arguments)
{
    if (arguments.isEmpty() || arguments.first().toLower() != QStringLiteral("skiplogo")) {
        ShowSplash(QString::fromLatin1(FreelistsSubtitle));
    }
    auto main = std::make_unique<TfrmMain_F>();
    main->show();
    // A study named on the command line is opened once the window is up, as File/Open would: a name that
    // is no file gets the "File not found" box.
    if (const QString study = CommandLineStudy(arguments); !study.isEmpty()) {
        TfrmMain_F* window = main.get();
        PostCall(window, [window, study]() { window->OpenSource(study); });
    }
    return main;
}

int RunFreelists(int argc, char** argv)
{
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("OLM_Freelists"));
    QApplication::setOrganizationName(QStringLiteral("KORVANTA"));
    QApplication::setApplicationVersion(QStringLiteral(OLM_VERSION));
    InitPlatform();
    const std::unique_ptr<TfrmMain_F> main = StartFreelists(QApplication::arguments().mid(1));
    return QApplication::exec();
}
