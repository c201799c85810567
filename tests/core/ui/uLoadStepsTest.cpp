// SPDX-License-Identifier: MIT
#include "core/ui/uLoadSteps.h"

#include <QDir>

#include <gtest/gtest.h>

TEST(CommandLineStudy, IsTheFirstArgumentThatIsNotSkiplogoMadeAbsolute)
{
    // A relative study name is expected to come back joined to the current folder, with this slash
    // between them.
    const QString here = QDir::currentPath() + u'/';
    struct Case
    {
        const char* name;
        QStringList arguments;
        QString study;
    };
    // skiplogo matches in any letter case and is skipped. An empty argument is also skipped. The
    // first remaining argument is the study, and any arguments after it are ignored. A study path
    // is returned even when no such file exists.
    const Case cases[] = {
        {"no arguments", {}, QString()},
        {"only skiplogo", {QStringLiteral("skiplogo")}, QString()},
        {"skiplogo in any case, then the study",
         {QStringLiteral("SkipLogo"), QStringLiteral("a.txt")},
         here + QStringLiteral("a.txt")},
        {"an absolute study first",
         {QStringLiteral("/x/y.txt"), QStringLiteral("z.txt")},
         QStringLiteral("/x/y.txt")},
        {"an empty argument is passed over",
         {QString(), QStringLiteral("/x/b.txt")},
         QStringLiteral("/x/b.txt")},
        {"a name that is no file is still named (the load reports it)",
         {QStringLiteral("/no/such/study.txt")},
         QStringLiteral("/no/such/study.txt")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // An empty QString means no study was named.
        EXPECT_EQ(CommandLineStudy(c.arguments), c.study);
    }
}
