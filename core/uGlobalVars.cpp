// SPDX-License-Identifier: MIT
#include "core/uGlobalVars.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>

namespace {

// An executable file is started detached with the arguments. A path that does not exist fails. Any
// other existing path is handed to xdg-open. The result says only whether the process started, not
// whether the viewer opened the file.
bool DefaultLauncher(const QString& fileName, const QStringList& arguments)
{
    QFileInfo info(fileName);
    if (info.isFile() && info.isExecutable()) {
        return QProcess::startDetached(info.absoluteFilePath(), arguments);
    }
    if (!info.exists()) {
        return false;
    }
    // xdg-open takes exactly one file; arguments for a document have no meaning on this desktop.
    return QProcess::startDetached(QStringLiteral("xdg-open"), {info.absoluteFilePath()});
}

TLauncher& Launcher()
{
    // Function-local static, initialised to the default launcher on first use.
    static TLauncher launcher = DefaultLauncher;
    return launcher;
}

TInfoBox& InfoBox()
{
    // Empty until SetInfoBox is called, so ShowInfoBox does nothing before that.
    static TInfoBox infoBox;
    return infoBox;
}

} // namespace

// Marking data changed invalidates processing; clearing the flag leaves m_dataProcessed as it was.
void TGlobalVars::SetDataChanged(bool changed)
{
    m_dataChanged = changed;
    if (changed) {
        m_dataProcessed = false;
    }
}

void TGlobalVars::Reset()
{
    *this = TGlobalVars();
}

TGlobalVars& Globals()
{
    static TGlobalVars globals;
    return globals;
}

// Appends '/', not a backslash. A trailing ':' also counts as an ending, and an empty folder is
// returned unchanged. For example, "data" becomes "data/".
QString AddBackslash(const QString& folder)
{
    if (folder.isEmpty() || folder.endsWith(u'/') || folder.endsWith(u'\\') || folder.endsWith(u':')) {
        return folder;
    }
    return folder + u'/';
}

QString GetFileVersionStr(const QString& fileName)
{
    const QString unknown = QStringLiteral("Unknown");
    if (fileName.isEmpty() || !QFileInfo::exists(fileName) || QCoreApplication::instance() == nullptr) {
        return unknown;
    }
    const QString running = QFileInfo(QCoreApplication::applicationFilePath()).canonicalFilePath();
    if (QFileInfo(fileName).canonicalFilePath() != running) {
        return unknown;
    }
    static const QRegularExpression versionPattern(
        QStringLiteral("^(\\d+)(?:\\.(\\d+))?(?:\\.(\\d+))?(?:\\.(\\d+))?$"));
    const auto match = versionPattern.match(QCoreApplication::applicationVersion());
    if (!match.hasMatch()) {
        return unknown;
    }
    QStringList parts;
    for (int index = 1; index <= 4; ++index) {
        const QString part = match.captured(index);
        parts << (part.isEmpty() ? QStringLiteral("0") : QString::number(part.toUInt()));
    }
    return parts.join(u'.');
}

// An empty launcher restores the default. The previous one is returned so the caller can put it
// back.
TLauncher SetLauncher(TLauncher launcher)
{
    TLauncher previous = Launcher();
    Launcher() = launcher ? std::move(launcher) : TLauncher(DefaultLauncher);
    return previous;
}

TInfoBox SetInfoBox(TInfoBox infoBox)
{
    TInfoBox previous = InfoBox();
    InfoBox() = std::move(infoBox);
    return previous;
}

void ShowInfoBox(const QString& text)
{
    if (InfoBox()) {
        InfoBox()(text);
    }
}

TStatus StartDefaultViewer(const QString& fileName, const QString& parameters)
{
    if (fileName.isEmpty()) {
        return TStatus::Failure(QString());
    }
    // Parameters are split like a command line, so quoted text stays one argument.
    const QStringList arguments = QProcess::splitCommand(parameters);
    if (Launcher()(fileName, arguments)) {
        return TStatus();
    }
    return TStatus::Failure(ViewerLaunchFailedText(fileName), -1, fileName);
}

QString ViewerLaunchFailedText(const QString& fileName)
{
    return QStringLiteral("Launching your default viewer on the \"%1\" failed.\r\nTry to open it manually.")
        .arg(fileName);
}

QString UserDataDir()
{
    // OLM_DATA_DIR overrides the standard location. The mkpath result is not checked, and the
    // cleaned path ends with '/'.
    QString dir = qEnvironmentVariable("OLM_DATA_DIR");
    if (dir.isEmpty()) {
        dir = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/OLM");
    }
    QDir().mkpath(dir);
    return AddBackslash(QDir::cleanPath(dir));
}
