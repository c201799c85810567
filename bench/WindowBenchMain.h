// SPDX-License-Identifier: MIT
// The start of every benchmark that drives real windows: the offscreen platform unless another is asked
// for, the C locale for numbers, and the program's data folder in a throw-away place.
#pragma once

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QLocale>
#include <QTemporaryDir>

#include <clocale>
#include <functional>

/// Runs the benchmarks of this executable inside an application object; the exit code of main().
/// `beforeExit` destroys what the benchmarks kept across runs (windows, managers) while the application
/// object still exists: a window that outlives it crashes on its way out.
inline int RunWindowBenchmarks(int argc, char** argv, const std::function<void()>& beforeExit = {})
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    std::setlocale(LC_ALL, "C");
    QLocale::setDefault(QLocale::c());
    QApplication app(argc, argv);
    std::setlocale(LC_NUMERIC, "C"); // the application object takes the system's locale again
    QTemporaryDir dataDir;           // the log and the temporary source go here, not into the user's folder
    qputenv("OLM_DATA_DIR", dataDir.path().toLocal8Bit());
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (beforeExit) {
        beforeExit();
    }
    return 0;
}
