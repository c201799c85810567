// SPDX-License-Identifier: MIT
#include "platform/uDialogs.h"

#include "core/uAssert.h"
#include "core/uGlobalVars.h"

#include <QApplication>
#include <QBoxLayout>
#include <QDesktopServices>
#include <QDialog>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontMetrics>
#include <QGridLayout>
#include <QGuiApplication>
#include <QInputDialog>
#include <QMessageBox>
#include <QProcess>
#include <QSpacerItem>
#include <QStandardPaths>
#include <QUrl>

#include <cstdio>
#include <memory>
#include <utility>

namespace {

TDialogHook& Hook()
{
    static TDialogHook hook;
    return hook;
}

QWidget* DialogParent()
{
    return QApplication::activeWindow();
}

/// True when the request was answered by the hook; false when a real dialog is to be shown.
bool Answer(const TDialogRequest& request, TDialogAnswer& answer)
{
    if (Hook()) {
        answer = Hook()(request);
        return true;
    }
    if (QGuiApplication::platformName() == QStringLiteral("offscreen")) {
        // Nobody can answer a real dialog here; a test that forgot its hook must fail, not hang.
        std::fprintf(stderr, "Unanswered dialog \"%s\": %s\n", qPrintable(request.Caption),
                     qPrintable(request.Text));
        OLM_ASSERT(false && "dialog without a hook under the offscreen platform");
        answer = TDialogAnswer{};
        return true;
    }
    return false;
}

QString DisplayText(const QString& text)
{
    QString shown = text;
    return shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
}

bool RealLaunch(const QString& fileName, const QStringList& arguments)
{
    const QFileInfo info(fileName);
    if (!info.exists()) {
        return false;
    }
    if (info.isFile() && info.isExecutable()) {
        // Arguments go to the program as they are; no shell ever sees them.
        return QProcess::startDetached(info.absoluteFilePath(), arguments, QString());
    }
    // The opener's verdict may come seconds later: the window goes on meanwhile, and a failure gets its box
    // when it comes.
    const QString path = info.absoluteFilePath();
    TDialogs::OpenDocument(path, [path](bool shown) {
        if (!shown) {
            ShowInfoBox(ViewerLaunchFailedText(path));
        }
    });
    return true;
}

bool ExecFileDialog(TFileDialog& dialog, bool save)
{
    TDialogRequest request;
    request.Kind = save ? TDialogKind::SaveFile : TDialogKind::OpenFile;
    request.Caption = dialog.Caption;
    request.InitialDir = dialog.InitialDir;
    request.FileName = dialog.FileName;
    request.Filter = dialog.Filter;
    request.FilterIndex = dialog.FilterIndex;
    request.DefaultExt = dialog.DefaultExt;
    request.OverwritePrompt = dialog.OverwritePrompt;
    TDialogAnswer answer;
    if (Answer(request, answer)) {
        if (answer.Result != mrOk || answer.Value.isEmpty()) {
            return false;
        }
        dialog.FileName = answer.Value;
        dialog.FilterIndex = answer.FilterIndex;
        return true;
    }

    QFileDialog fileDialog(DialogParent(), dialog.Caption);
    fileDialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    fileDialog.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    QString folder = dialog.InitialDir;
    if (folder.isEmpty() && !dialog.FileName.isEmpty() && QFileInfo(dialog.FileName).isAbsolute()) {
        folder = QFileInfo(dialog.FileName).absolutePath();
    }
    if (!folder.isEmpty()) {
        fileDialog.setDirectory(folder);
    }
    if (!dialog.FileName.isEmpty()) {
        fileDialog.selectFile(QFileInfo(dialog.FileName).fileName());
    }
    const QStringList filters = TDialogs::NameFilters(dialog.Filter);
    if (!filters.isEmpty()) {
        fileDialog.setNameFilters(filters);
        const int index =
            dialog.FilterIndex >= 1 && dialog.FilterIndex <= filters.size() ? dialog.FilterIndex : 1;
        fileDialog.selectNameFilter(filters.at(index - 1));
    }
    if (!dialog.DefaultExt.isEmpty()) {
        fileDialog.setDefaultSuffix(dialog.DefaultExt);
    }
    if (save && !dialog.OverwritePrompt) {
        fileDialog.setOption(QFileDialog::DontConfirmOverwrite, true);
    }
    if (fileDialog.exec() != QDialog::Accepted || fileDialog.selectedFiles().isEmpty()) {
        return false;
    }
    dialog.FileName = QDir::toNativeSeparators(fileDialog.selectedFiles().first());
    dialog.FilterIndex = qMax(1, int(filters.indexOf(fileDialog.selectedNameFilter())) + 1);
    return true;
}

} // namespace

QString TDialogs::CaptionOf(TMsgDlgType type)
{
    switch (type) {
    case TMsgDlgType::Information:
        return QStringLiteral("Information");
    case TMsgDlgType::Warning:
        return QStringLiteral("Warning");
    case TMsgDlgType::Error:
        return QStringLiteral("Error");
    case TMsgDlgType::Confirmation:
        return QStringLiteral("Confirm");
    case TMsgDlgType::Plain:
        break;
    }
    return ApplicationTitle();
}

namespace {
QString& StoredApplicationTitle()
{
    static QString title;
    return title;
}
} // namespace

void TDialogs::SetApplicationTitle(const QString& title)
{
    StoredApplicationTitle() = title;
}

QString TDialogs::ApplicationTitle()
{
    const QString& title = StoredApplicationTitle();
    return title.isEmpty() ? QCoreApplication::applicationName() : title;
}

QStringList TDialogs::NameFilters(const QString& filter)
{
    QStringList result;
    const QStringList parts = filter.split(u'|');
    for (int index = 0; index + 1 < parts.size(); index += 2) {
        QString description = parts.at(index).trimmed();
        const int bracket = description.lastIndexOf(u'(');
        if (bracket > 0) {
            description = description.left(bracket).trimmed();
        }
        QStringList patterns;
        for (const QString& pattern : parts.at(index + 1).split(u';', Qt::SkipEmptyParts)) {
            const QString trimmed = pattern.trimmed();
            if (trimmed == QStringLiteral("*.*")) {
                patterns << QStringLiteral("*");
                continue;
            }
            for (const QString& variant : {trimmed.toLower(), trimmed.toUpper()}) {
                if (!patterns.contains(variant)) {
                    patterns << variant;
                }
            }
        }
        result << QStringLiteral("%1 (%2)").arg(description, patterns.join(u' '));
    }
    return result;
}

int TDialogs::MessageDlg(const QString& text, TMsgDlgType type, TMsgButtons buttons)
{
    TDialogRequest request;
    request.Kind = TDialogKind::Message;
    request.Caption = CaptionOf(type);
    request.Text = text;
    request.MsgType = type;
    request.Buttons = buttons;
    TDialogAnswer answer;
    if (Answer(request, answer)) {
        return answer.Result;
    }

    QMessageBox::Icon icon = QMessageBox::NoIcon;
    switch (type) {
    case TMsgDlgType::Information:
        icon = QMessageBox::Information;
        break;
    case TMsgDlgType::Warning:
        icon = QMessageBox::Warning;
        break;
    case TMsgDlgType::Error:
        icon = QMessageBox::Critical;
        break;
    case TMsgDlgType::Confirmation:
        icon = QMessageBox::Question;
        break;
    case TMsgDlgType::Plain:
        break;
    }
    QMessageBox::StandardButtons standard = QMessageBox::Ok;
    switch (buttons) {
    case TMsgButtons::Ok:
        standard = QMessageBox::Ok;
        break;
    case TMsgButtons::OkCancel:
        standard = QMessageBox::Ok | QMessageBox::Cancel;
        break;
    case TMsgButtons::YesNo:
        standard = QMessageBox::Yes | QMessageBox::No;
        break;
    case TMsgButtons::YesNoCancel:
        standard = QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
        break;
    }
    QMessageBox box(icon, request.Caption, DisplayText(text), standard, DialogParent());
    FitMessageBox(box);
    switch (box.exec()) {
    case QMessageBox::Ok:
        return mrOk;
    case QMessageBox::Yes:
        return mrYes;
    case QMessageBox::No:
        return mrNo;
    default:
        return mrCancel;
    }
}

void TDialogs::ShowMessage(const QString& text)
{
    MessageDlg(text, TMsgDlgType::Plain, TMsgButtons::Ok);
}

bool TDialogs::InputQuery(const QString& caption, const QString& prompt, QString& value)
{
    TDialogRequest request;
    request.Kind = TDialogKind::Input;
    request.Caption = caption;
    request.Text = prompt;
    request.Value = value;
    TDialogAnswer answer;
    if (Answer(request, answer)) {
        if (answer.Result != mrOk) {
            return false;
        }
        value = answer.Value;
        return true;
    }
    QInputDialog dialog(DialogParent());
    dialog.setWindowTitle(caption);
    dialog.setLabelText(prompt);
    dialog.setTextValue(value);
    FitInputDialog(dialog);
    if (dialog.exec() != QDialog::Accepted) {
        return false;
    }
    value = dialog.textValue();
    return true;
}

bool TDialogs::OpenFile(TFileDialog& dialog)
{
    return ExecFileDialog(dialog, false);
}

bool TDialogs::SaveFile(TFileDialog& dialog)
{
    return ExecFileDialog(dialog, true);
}

QString TDialogs::SelectFolder(const QString& caption, const QString& initialDir)
{
    TDialogRequest request;
    request.Kind = TDialogKind::Folder;
    request.Caption = caption;
    request.InitialDir = initialDir;
    TDialogAnswer answer;
    if (Answer(request, answer)) {
        return answer.Result == mrOk ? answer.Value : QString();
    }
    return QFileDialog::getExistingDirectory(DialogParent(), caption, initialDir);
}

int TDialogs::ExecModal(QDialog& form)
{
    TDialogRequest request;
    request.Kind = TDialogKind::Form;
    request.Caption = form.windowTitle();
    request.Form = &form;
    TDialogAnswer answer;
    if (Answer(request, answer)) {
        return answer.Result;
    }
    // A form that closes with a result of its own (Yes, No) gives it; accepting is OK, rejecting Cancel.
    const int result = form.exec();
    return result == QDialog::Rejected ? int(mrCancel) : result;
}

bool TDialogs::Launch(const QString& fileName, const QStringList& arguments)
{
    TDialogRequest request;
    request.Kind = TDialogKind::Launch;
    request.FileName = fileName;
    request.Arguments = arguments;
    if (Hook()) {
        return Hook()(request).Result == mrOk;
    }
    if (QGuiApplication::platformName() == QStringLiteral("offscreen")) {
        std::fprintf(stderr, "Launch without a hook: %s\n", qPrintable(fileName));
        OLM_ASSERT(false && "launch without a hook under the offscreen platform");
        return false;
    }
    return RealLaunch(fileName, arguments);
}

void TDialogs::LaunchDocument(const QString& fileName, std::function<void(bool shown)> onVerdict)
{
    TDialogRequest request;
    request.Kind = TDialogKind::Launch;
    request.FileName = fileName;
    request.Verdict = onVerdict;
    if (Hook()) {
        const int result = Hook()(request).Result;
        if (result != mrNone) {
            onVerdict(result == mrOk);
        }
        return;
    }
    if (QGuiApplication::platformName() == QStringLiteral("offscreen")) {
        std::fprintf(stderr, "Launch without a hook: %s\n", qPrintable(fileName));
        OLM_ASSERT(false && "launch without a hook under the offscreen platform");
        onVerdict(false);
        return;
    }
    const QFileInfo info(fileName);
    if (!info.isFile()) {
        onVerdict(false);
        return;
    }
    OpenDocument(info.absoluteFilePath(), std::move(onVerdict));
}

void TDialogs::OpenDocument(const QString& fileName, std::function<void(bool shown)> onVerdict)
{
    const QString opener = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
    if (opener.isEmpty()) {
        onVerdict(QDesktopServices::openUrl(QUrl::fromLocalFile(fileName)));
        return;
    }
    // The toolkit starts xdg-open and reports success whatever it says afterwards; its exit code tells
    // whether any program took the file. It may wait on the program it started as long as that shows the
    // file, or take seconds to find that none can: the verdict is taken whenever it ends. The opener is
    // never killed, not even when this program ends first (deleting a running QProcess would kill it), so
    // it is kept in a list that lives as long as the program (never destroyed, so it still holds them when
    // the program has ended) and leaves the list when it ends.
    static auto* running = new QList<QProcess*>;
    auto* process = new QProcess;
    process->setProgram(opener);
    process->setArguments({fileName});
    process->setStandardInputFile(QProcess::nullDevice());
    process->setStandardOutputFile(QProcess::nullDevice());
    process->setStandardErrorFile(QProcess::nullDevice());
    running->append(process);
    auto verdict = std::make_shared<std::function<void(bool)>>(std::move(onVerdict));
    const auto decide = [process, verdict](bool shown) {
        running->removeOne(process);
        process->deleteLater();
        if (*verdict) {
            const std::function<void(bool)> give = std::exchange(*verdict, nullptr);
            give(shown);
        }
    };
    QObject::connect(process, &QProcess::finished, process, [decide](int code, QProcess::ExitStatus status) {
        decide(status == QProcess::NormalExit && code == 0);
    });
    QObject::connect(process, &QProcess::errorOccurred, process, [decide](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart) {
            decide(false);
        }
    });
    process->start();
}

TDialogHook TDialogs::SetHook(TDialogHook hook)
{
    TDialogHook previous = Hook();
    Hook() = std::move(hook);
    return previous;
}

bool TDialogs::HasHook()
{
    return static_cast<bool>(Hook());
}

void TDialogs::Install()
{
    SetInfoBox([](const QString& text) { MessageDlg(text, TMsgDlgType::Information, TMsgButtons::Ok); });
    SetLauncher(
        [](const QString& fileName, const QStringList& arguments) { return Launch(fileName, arguments); });
}

int CaptionFitWidth(const QString& caption)
{
    // The title bar's font is the window manager's own: a tenth more than the toolkit's bold font covers
    // the common themes, and 160 pixels the frame's icon, its three buttons and the margins.
    QFont font = QApplication::font();
    font.setBold(true);
    const int text = QFontMetrics(font).horizontalAdvance(caption);
    return text + text / 10 + 160;
}

void FitInputDialog(QInputDialog& dialog)
{
    // The dialog's layout fixes its least width to what the layout needs, over any minimum set on the
    // dialog: a spacer across the layout sets that width, as for a message box.
    (void)dialog.sizeHint(); // the dialog builds its layout when first measured
    auto* layout = qobject_cast<QBoxLayout*>(dialog.layout());
    if (layout == nullptr) {
        dialog.setMinimumWidth(CaptionFitWidth(dialog.windowTitle()));
        return;
    }
    const QMargins margins = layout->contentsMargins();
    layout->addSpacerItem(
        new QSpacerItem(CaptionFitWidth(dialog.windowTitle()) - margins.left() - margins.right(), 0,
                        QSizePolicy::Minimum, QSizePolicy::Fixed));
}

void FitMessageBox(QMessageBox& box)
{
    auto* grid = qobject_cast<QGridLayout*>(box.layout());
    if (grid == nullptr) {
        return;
    }
    // The box takes its layout's least width (wrapping a long text within the screen by itself): a spacer
    // across a row of its own below the rest sets that width.
    grid->addItem(
        new QSpacerItem(CaptionFitWidth(box.windowTitle()), 0, QSizePolicy::Minimum, QSizePolicy::Minimum),
        grid->rowCount(), 0, 1, grid->columnCount());
}

bool LaunchDefaultViewer(const QString& fileName, const QString& parameters)
{
    const TStatus started = StartDefaultViewer(fileName, parameters);
    if (!started && !started.error().isEmpty()) {
        ShowInfoBox(started.error());
    }
    return started.ok();
}
