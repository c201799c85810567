// SPDX-License-Identifier: MIT
// Runs the independent readers the picture and printing tests check against (ImageMagick, poppler,
// LibreOffice, CUPS) and reads their output.
#pragma once

#include <QByteArray>
#include <QDeadlineTimer>
#include <QDir>
#include <QImage>
#include <QPrinterInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <QThread>

struct TToolRun
{
    bool Started = false;
    int ExitCode = -1;
    QByteArray Output;
    QByteArray Errors;
};

inline bool ToolExists(const QString& program)
{
    return !QStandardPaths::findExecutable(program).isEmpty();
}

inline TToolRun RunTool(const QString& program, const QStringList& arguments, int timeoutMs = 120000)
{
    TToolRun run;
    QProcess process;
    process.start(program, arguments);
    run.Started = process.waitForStarted();
    if (!run.Started) {
        return run;
    }
    process.closeWriteChannel();
    process.waitForFinished(timeoutMs);
    run.ExitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.Output = process.readAllStandardOutput();
    run.Errors = process.readAllStandardError();
    return run;
}

/// The picture file decoded by ImageMagick (as a PPM it hands over), or a null image.
inline QImage DecodeWithImageMagick(const QString& file)
{
    const TToolRun run = RunTool(QStringLiteral("convert"), {file, QStringLiteral("ppm:-")});
    QImage image;
    if (run.ExitCode == 0) {
        image.loadFromData(run.Output, "PPM");
    }
    return image;
}

/// The PDF files of the CUPS queue's folder whose names hold jobName and that are not in before, once at
/// least count of them stand there and the queue "OLM_PDF" has no job left. The queue works on its own, so
/// this waits for the files rather than for a fixed time: at most 90 s, then it returns what stands there
/// (fewer).
inline QStringList WaitForPrintedFiles(const QDir& folder, const QStringList& before, const QString& jobName,
                                       int count)
{
    QStringList fresh;
    const QDeadlineTimer deadline(90000);
    while (!deadline.hasExpired()) {
        fresh.clear();
        for (const QString& file : folder.entryList({QStringLiteral("*.pdf")}, QDir::Files)) {
            if (!before.contains(file) && file.contains(jobName)) {
                fresh << file;
            }
        }
        if (fresh.size() >= count &&
            RunTool(QStringLiteral("lpstat"), {"-W", "not-completed", "-o", "OLM_PDF"})
                .Output.trimmed()
                .isEmpty()) {
            break;
        }
        QThread::msleep(100);
    }
    return fresh;
}

/// True once the system lists a printer, the CUPS queue "OLM_PDF" started for it where none is listed (the
/// print dialog is shown only where there is a printer).
inline bool PrintQueueReady()
{
    if (!QPrinterInfo::availablePrinterNames().isEmpty()) {
        return true;
    }
    RunTool(QStringLiteral(TEST_DATA_DIR "/../../scripts/cups-pdf-queue"), {});
    return !QPrinterInfo::availablePrinterNames().isEmpty();
}
