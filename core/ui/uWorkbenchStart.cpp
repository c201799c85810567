// SPDX-License-Identifier: MIT
#include "core/ui/uWorkbenchStart.h"

#include "core/ui/fLogo.h"
#include "core/ui/uLoadSteps.h"
#include "core/ui/uWorkbenchWindow.h"
#include "platform/uEvents.h"
#include "platform/uPlatform.h"

#include <QApplication>

bool SplashWanted(const QStringList& arguments)
{
    // An empty list still wants the splash. The comparison is made on the lowered first argument,
    // so "SkipLogo" matches too.
    return arguments.isEmpty() || arguments.first().toLower() != QStringLiteral("skiplogo");
}

void ShowSplashUnlessSkipped(const QStringList& arguments, const char* subtitle)
{
    if (SplashWanted(arguments)) {
        ShowSplash(QString::fromLatin1(subtitle));
    }
}

void ShowAndOpenCommandLineStudy(TWorkbenchWindow& main, const QStringList& arguments)
{
    main.show();
    // An empty name from CommandLineStudy opens nothing.
    if (const QString study = CommandLineStudy(arguments); !study.isEmpty()) {
        TWorkbenchWindow* window = &main;
        // The window is captured by pointer. RunWorkbench keeps it alive until exec returns, so
        // the posted call finds it.
        PostCall(window, [window, study]() { window->OpenSource(study); });
    }
}

int RunWorkbench(int argc, char** argv, const QString& name, const QString& version,
                 const std::function<std::unique_ptr<TWorkbenchWindow>(const QStringList&)>& start)
{
    QApplication application(argc, argv);
    QApplication::setApplicationName(name);
    QApplication::setOrganizationName(QStringLiteral("KORVANTA"));
    QApplication::setApplicationVersion(version);
    // Names and version are set before the platform and any window are set up.
    InitPlatform();
    // mid(1) drops the program's name. main is declared after application, so the window is
    // destroyed first, before the application, once exec returns.
    const std::unique_ptr<TWorkbenchWindow> main = start(QApplication::arguments().mid(1));
    return QApplication::exec();
}
