// SPDX-License-Identifier: MIT
#include "platform/uPlatform.h"

#include "platform/uDialogs.h"

#include <QFont>

void InstallFontSubstitutes()
{
    // A substitute is used only when the requested family is missing; Qt tries the listed families
    // in order.
    QFont::insertSubstitutions(QStringLiteral("Arial"), {QStringLiteral("Liberation Sans")});
    QFont::insertSubstitutions(QStringLiteral("Courier New"), {QStringLiteral("Liberation Mono")});
    QFont::insertSubstitutions(QStringLiteral("Times New Roman"), {QStringLiteral("Liberation Serif")});
    // Tahoma tries DejaVu Sans before Liberation Sans; Verdana tries them in the reverse order.
    QFont::insertSubstitutions(QStringLiteral("Tahoma"),
                               {QStringLiteral("DejaVu Sans"), QStringLiteral("Liberation Sans")});
    QFont::insertSubstitutions(QStringLiteral("Verdana"),
                               {QStringLiteral("Liberation Sans"), QStringLiteral("DejaVu Sans")});
}

void InitPlatform()
{
    // Substitutes are installed first, then the dialog service.
    InstallFontSubstitutes();
    TDialogs::Install();
}
