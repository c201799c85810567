// SPDX-License-Identifier: MIT
#include "platform/uEvents.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMetaObject>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <utility>
#include <vector>

namespace {
bool g_delaysEnabled = true;
int g_runningCommands = 0;
std::vector<std::function<void()>> g_afterCommand;
} // namespace

void PostCall(QObject* receiver, std::function<void()> call)
{
    QMetaObject::invokeMethod(receiver, std::move(call), Qt::QueuedConnection);
}

void ProcessMessages()
{
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void Delay(int milliseconds)
{
    if (!g_delaysEnabled || milliseconds <= 0) {
        ProcessMessages();
        return;
    }
    QEventLoop loop;
    QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
    loop.exec(QEventLoop::ExcludeUserInputEvents);
}

void SetDelaysEnabled(bool enabled)
{
    g_delaysEnabled = enabled;
}

TBusyCursor::TBusyCursor()
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
}

TBusyCursor::~TBusyCursor()
{
    QApplication::restoreOverrideCursor();
}

TCommandScope::TCommandScope() : m_entered(g_runningCommands == 0)
{
    ++g_runningCommands;
}

TCommandScope::~TCommandScope()
{
    if (--g_runningCommands > 0) {
        return;
    }
    // Taken out first: a call may start a command of its own, which runs what it asks for itself.
    std::vector<std::function<void()>> calls;
    calls.swap(g_afterCommand);
    for (const std::function<void()>& call : calls) {
        call();
    }
}

bool TCommandScope::CommandRunning()
{
    return g_runningCommands > 0;
}

void TCommandScope::AfterCommand(std::function<void()> call)
{
    if (g_runningCommands == 0) {
        call();
        return;
    }
    g_afterCommand.push_back(std::move(call));
}

TShortcutRouter::TShortcutRouter(QWidget* window, QList<QKeySequence> sequences)
    : QObject(window), m_window(window), m_sequences(std::move(sequences))
{
    qApp->installEventFilter(this);
}

TShortcutRouter::~TShortcutRouter()
{
    if (qApp) {
        qApp->removeEventFilter(this);
    }
}

QList<QKeySequence> TShortcutRouter::EditCommandKeys()
{
    return {QKeySequence(Qt::CTRL | Qt::Key_Z), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z),
            QKeySequence(Qt::CTRL | Qt::Key_C), QKeySequence(Qt::CTRL | Qt::Key_V),
            QKeySequence(Qt::CTRL | Qt::Key_A)};
}

bool TShortcutRouter::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::ShortcutOverride || !watched->isWidgetType()) {
        return false;
    }
    auto* widget = static_cast<QWidget*>(watched);
    if (widget->window() != m_window || qobject_cast<QLineEdit*>(widget)) {
        // A line editor (a grid's cell editor, an input field) keeps its standard keys: its Ctrl+A selects
        // its own text, and what is typed next lands in it, never in another cell.
        return false;
    }
    auto* keyEvent = static_cast<QKeyEvent*>(event);
    const QKeySequence pressed(keyEvent->keyCombination());
    if (!m_sequences.contains(pressed)) {
        return false;
    }
    // Left unaccepted, the key goes to the window's shortcut and never to the editor's own handling.
    event->ignore();
    return true;
}
