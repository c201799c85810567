// SPDX-License-Identifier: MIT
// Test main for window libraries: an offscreen application, the C locale, fatal soft asserts.
#include "core/uAssert.h"

#include <QApplication>
#include <QLocale>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <clocale>

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    std::setlocale(LC_ALL, "C");
    QLocale::setDefault(QLocale::c());
    QApplication app(argc, argv);
    std::setlocale(LC_NUMERIC, "C");
    OlmSetSoftAssertFatal(true);
    QTemporaryDir dataDir;
    qputenv("OLM_DATA_DIR", dataDir.path().toLocal8Bit());
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
