// SPDX-License-Identifier: MIT
#include "freelists/uFreelistsProgram.h"

#include "core/ui/fLogo.h"
#include "freelists/fMain_F.h"
#include "platform/uEvents.h"
#include "platform/uPlatform.h"

#include <QApplication>
#include <QFileInfo>

std::unique_ptr<TfrmMain_F> StartFreelists(const QStringList& arguments)
{
    if (arguments.isEmpty() || arguments.first().toLower() != QStringLiteral("skiplogo")) {
        ShowSplash(QString::fromLatin1(FreelistsSubtitle));
    }
    auto main = std::make_unique<TfrmMain_F>();
    main->show();
    for (const QString& argument : arguments) {
        if (argument.toLower() != QStringLiteral("skiplogo") && QFileInfo(argument).isFile()) {
            TfrmMain_F* window = main.get();
            const QString study = QFileInfo(argument).absoluteFilePath();
            PostCall(window, [window, study]() { window->OpenSource(study); });
            break;
        }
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
