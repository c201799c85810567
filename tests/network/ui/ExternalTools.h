// SPDX-License-Identifier: MIT
// Runs the independent readers the picture and printing tests check against (ImageMagick, poppler,
// LibreOffice, CUPS) and reads their output.
#pragma once

#include <QByteArray>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>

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
