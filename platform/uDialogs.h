// SPDX-License-Identifier: MIT
// The one way the programs ask the user something or hand a file to another program.
#pragma once

#include <QString>
#include <QStringList>

#include <functional>

class QDialog;
class QInputDialog;
class QMessageBox;
class QWidget;

/// The kind of a message box: its icon and its caption.
enum class TMsgDlgType
{
    Information,
    Warning,
    Error,
    Confirmation,
    Plain
};
enum class TMsgButtons
{
    Ok,
    OkCancel,
    YesNo,
    YesNoCancel
};

/// Results of every modal interaction: the form results 1 (OK) and 2 (Cancel or closed), Yes 6 and No 7.
enum TModalResult : int
{
    mrNone = 0,
    mrOk = 1,
    mrCancel = 2,
    mrYes = 6,
    mrNo = 7
};

enum class TDialogKind
{
    Message,
    Input,
    OpenFile,
    SaveFile,
    Folder,
    Form,
    Launch
};

/// \brief One question put to the user (or one launch), as a test hook sees it.
struct TDialogRequest
{
    TDialogKind Kind = TDialogKind::Message;
    QString Caption; ///< window caption
    QString Text;    ///< message text or input prompt
    TMsgDlgType MsgType = TMsgDlgType::Plain;
    TMsgButtons Buttons = TMsgButtons::Ok;
    QString Value;       ///< initial text of an input box
    QString InitialDir;  ///< start folder of a file or folder dialog
    QString FileName;    ///< proposed file name; the file or program of a launch
    QString Filter;      ///< file filter as "Description (*.ext)|*.EXT|..."
    int FilterIndex = 1; ///< 1-based
    QString DefaultExt;  ///< without the dot
    bool OverwritePrompt = false;
    QStringList Arguments;   ///< arguments of a launch
    QDialog* Form = nullptr; ///< the form of a modal form dialog, ready to be answered
    /// For a document opened with LaunchDocument: takes the opener's verdict (true: a program shows it).
    /// A hook that answers mrNone keeps it and gives the verdict later, as a slow opener does.
    std::function<void(bool shown)> Verdict;
};

/// \brief What the user (or a test) answered.
struct TDialogAnswer
{
    int Result = mrCancel; ///< a TModalResult; for a launch mrOk means started
    QString Value;         ///< text typed, file or folder chosen
    int FilterIndex = 1;   ///< filter chosen in a file dialog, 1-based
};

using TDialogHook = std::function<TDialogAnswer(const TDialogRequest&)>;

/// \brief Options and result of one file dialog, in the terms of the commands that use it.
struct TFileDialog
{
    QString Caption;
    QString InitialDir;
    QString FileName;    ///< in: proposed name; out: the chosen file's full path
    QString Filter;      ///< "Text Files (*.txt)|*.TXT|All Files (*.*)|*.*"
    int FilterIndex = 1; ///< in and out, 1-based
    QString DefaultExt;  ///< appended (with a dot) when the typed name has no extension
    bool OverwritePrompt = false;
};

/// \brief The dialog service. Without a hook it shows real dialogs; with one every request goes to the hook
/// and nothing is shown or launched. Under the offscreen platform a request without a hook fails loudly
/// instead of waiting for a user who is not there.
class TDialogs
{
public:
    /// A message box; returns the button pressed (mrOk, mrCancel, mrYes, mrNo).
    static int MessageDlg(const QString& text, TMsgDlgType type, TMsgButtons buttons = TMsgButtons::Ok);
    /// The plain message box with the application title as caption and an OK button.
    static void ShowMessage(const QString& text);
    /// An input box; true and Value changed on OK.
    static bool InputQuery(const QString& caption, const QString& prompt, QString& value);
    static bool OpenFile(TFileDialog& dialog);
    static bool SaveFile(TFileDialog& dialog);
    /// A folder picker; the chosen folder, or an empty text on Cancel.
    static QString SelectFolder(const QString& caption, const QString& initialDir);
    /// Shows a form modally and returns its result: mrOk when accepted, mrCancel when rejected or closed, or
    /// the result the form closed with (mrYes, mrNo).
    static int ExecModal(QDialog& form);
    /// Opens a document with the desktop's default program or starts a program with arguments.
    static bool Launch(const QString& fileName, const QStringList& arguments);
    /// Opens a document with the desktop's default program and hands the verdict to onVerdict when the
    /// opener gives it, however long it takes, without waiting for it: true when a program shows the file.
    /// The hook sees a launch request carrying the verdict (answered mrOk: shown, mrNone: later, else not).
    static void LaunchDocument(const QString& fileName, std::function<void(bool shown)> onVerdict);
    /// Opens a document through the desktop's opener ("xdg-open", found on the PATH; the toolkit's own way
    /// where there is none) and calls onVerdict once the opener has ended: false when it fails or no program
    /// can show the file (xdg-open may take seconds to say so). Never waits and never asks the hook: the
    /// real launch behind Launch and LaunchDocument.
    static void OpenDocument(const QString& fileName, std::function<void(bool shown)> onVerdict);

    /// Installs a hook and returns the previous one; an empty hook restores the real dialogs.
    static TDialogHook SetHook(TDialogHook hook);
    static bool HasHook();

    /// Routes the core's information box and launcher through this service.
    static void Install();

    /// Caption of a message box of a kind ("Information", "Warning", "Error", "Confirm"; the application
    /// title for a plain box).
    static QString CaptionOf(TMsgDlgType type);
    /// The application's title: the caption of plain boxes (the program's name until one is set). It is
    /// kept here and not as the toolkit's display name, which the desktop would append to every caption.
    static void SetApplicationTitle(const QString& title);
    static QString ApplicationTitle();
    /// "Text Files (*.txt)|*.TXT|All Files (*.*)|*.*" as name filters for the desktop's file dialog; a
    /// pattern matches in either case, as names do on the desktop the filters were written for.
    static QStringList NameFilters(const QString& filter);
};

/// The least width of a dialog whose caption is to show whole in the title bar the window manager draws:
/// the caption in a bold title font, with room for the frame's icon and buttons.
int CaptionFitWidth(const QString& caption);
/// Widens a message box to CaptionFitWidth of its caption (its text the box lays out whole by itself).
void FitMessageBox(QMessageBox& box);
/// Widens an input box to CaptionFitWidth of its caption; called once its caption and label are set.
void FitInputDialog(QInputDialog& dialog);

/// Opens FileName with the desktop's default program (StartDefaultViewer); false, with an information box
/// that asks the user to open it by hand, when that fails. An empty FileName returns false and shows nothing.
bool LaunchDefaultViewer(const QString& fileName, const QString& parameters = QString());
