// SPDX-License-Identifier: MIT
// The one log of a program: plain lines handed to an installable sink (the log window, or a test's capture).
#pragma once

#include <QString>
#include <QStringList>

#include <functional>

/// \brief Receives every log line. The log window installs one; without a sink lines are dropped.
class ILogSink
{
public:
    virtual ~ILogSink() = default;
    virtual void AddLine(const QString& text) = 0;
    /// Write the whole log to its file now (no-op for sinks without a file).
    virtual void SaveToLogFile() {}
    /// Bring the log into view (no-op for headless sinks).
    virtual void ShowLog() {}
    virtual void HideLog() {}
};

/// Appends one line to the log; an empty text appends an empty line.
void LogLine(const QString& text);
/// Saves the log file through the installed sink.
void LogSave();
void LogShow();
void LogHide();

/// Installs a sink (borrowed, not owned) and returns the previous one; nullptr uninstalls.
ILogSink* SetLogSink(ILogSink* sink);
ILogSink* CurrentLogSink();

/// \brief A sink that keeps every line, for tests; installs itself for its lifetime.
class TCaptureLogSink : public ILogSink
{
public:
    TCaptureLogSink();
    ~TCaptureLogSink() override;
    TCaptureLogSink(const TCaptureLogSink&) = delete;
    TCaptureLogSink& operator=(const TCaptureLogSink&) = delete;

    void AddLine(const QString& text) override { m_lines << text; }
    void SaveToLogFile() override { ++m_saves; }
    void ShowLog() override { m_shown = true; }
    void HideLog() override { m_shown = false; }

    const QStringList& lines() const { return m_lines; }
    void clear() { m_lines.clear(); }
    int saves() const { return m_saves; }
    bool shown() const { return m_shown; }

private:
    ILogSink* m_previous = nullptr;
    QStringList m_lines;
    int m_saves = 0;
    bool m_shown = false;
};
