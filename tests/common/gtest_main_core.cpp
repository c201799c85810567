// SPDX-License-Identifier: MIT
// Test main for headless libraries: a core application, the C locale, fatal soft asserts.
#include "core/uAssert.h"

#include <QCoreApplication>
#include <QLocale>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <clocale>

int main(int argc, char** argv)
{
    std::setlocale(LC_ALL, "C");
    QLocale::setDefault(QLocale::c());
    QCoreApplication app(argc, argv);
    std::setlocale(LC_NUMERIC, "C");
    OlmSetSoftAssertFatal(true);
    // Files the programs write at run time go to a throw-away folder, never the user's.
    QTemporaryDir dataDir;
    qputenv("OLM_DATA_DIR", dataDir.path().toLocal8Bit());
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
