// SPDX-License-Identifier: MIT
// The log window: every step of a run as a plain line, kept in the log file.
#pragma once

#include "core/uLogSink.h"

#include <QStringList>
#include <QWidget>

class QPlainTextEdit;

/// \brief The one log of a program. It installs itself as the log sink while it lives; every save
/// overwrites the log file with the whole text. Closing it (destroying it) adds the end lines and saves.
class TfrmLog : public QWidget, public ILogSink
{
    Q_OBJECT
public:
    /// A separate window owned by owner (may be null), hidden until shown.
    explicit TfrmLog(QWidget* owner = nullptr);
    ~TfrmLog() override;

    /// Names the log file and writes the start lines: the title, a blank line and "Program started at %s".
    /// The file itself is first written when the window is shown or a load begins.
    void StartLog(const QString& logFileName, const QString& title);

    void AddLine(const QString& text) override;
    /// Writes every line, each ended by CR LF, over the log file; nothing when no file is named. A failed
    /// save (read-only folder, full disk) leaves the old file whole, keeps the text and returns false.
    void SaveToLogFile() override { TrySave(); }
    bool TrySave();
    void ShowLog() override;
    void HideLog() override { hide(); }
    /// Brings the newest lines into view once the event loop is reached.
    void ScrollToEnd();

    const QString& LogFileName() const { return m_logFileName; }
    void SetLogFileName(const QString& fileName) { m_logFileName = fileName; }
    const QStringList& Lines() const { return m_lines; }

    /// The current date and time as the start and end lines show them.
    static QString NowText();

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    /// The tests reach the pane through it (tests/core/ui/LogTestAccess.h).
    friend struct TLogTestAccess;

    QPlainTextEdit* Pane() const { return reLog; }

    QPlainTextEdit* reLog = nullptr;
    ILogSink* m_previousSink = nullptr;
    QString m_logFileName;
    QStringList m_lines;
    bool m_centred = false;
};

/// The program's log window while it exists (set by the main window), else null.
extern TfrmLog* frmLog;
