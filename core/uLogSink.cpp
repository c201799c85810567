// SPDX-License-Identifier: MIT
#include "core/uLogSink.h"

namespace {
// This is the installed sink, borrowed. Each Log function forwards to it and does nothing while it
// is null.
ILogSink* g_sink = nullptr;
}

void LogLine(const QString& text)
{
    if (g_sink) {
        g_sink->AddLine(text);
    }
}

void LogSave()
{
    if (g_sink) {
        g_sink->SaveToLogFile();
    }
}

void LogShow()
{
    if (g_sink) {
        g_sink->ShowLog();
    }
}

void LogHide()
{
    if (g_sink) {
        g_sink->HideLog();
    }
}

ILogSink* SetLogSink(ILogSink* sink)
{
    ILogSink* previous = g_sink;
    g_sink = sink;
    return previous;
}

ILogSink* CurrentLogSink()
{
    return g_sink;
}

// Installs itself and keeps the replaced sink, which the destructor puts back, so nested captures
// must end in reverse order.
TCaptureLogSink::TCaptureLogSink() : m_previous(SetLogSink(this)) {}

TCaptureLogSink::~TCaptureLogSink()
{
    SetLogSink(m_previous);
}
