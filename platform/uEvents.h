// SPDX-License-Identifier: MIT
// Deferred calls, message pumping without user input, the busy cursor and the one-command-at-a-time rule.
#pragma once

#include <QKeySequence>
#include <QList>
#include <QObject>

#include <functional>

class QWidget;

/// Runs call on receiver's thread once the event loop is reached again (a posted message); dropped when
/// receiver is destroyed first.
void PostCall(QObject* receiver, std::function<void()> call);

/// Repaints and runs queued work while a long step runs, but lets no user input in: no command can start
/// inside another through a click or a key pressed meanwhile.
void ProcessMessages();

/// Waits the given time while pumping as ProcessMessages does. Tests switch the waiting off.
void Delay(int milliseconds);
void SetDelaysEnabled(bool enabled);

/// \brief Shows the hourglass cursor for its lifetime and restores the previous cursor in every case.
class TBusyCursor
{
public:
    TBusyCursor();
    ~TBusyCursor();
    TBusyCursor(const TBusyCursor&) = delete;
    TBusyCursor& operator=(const TBusyCursor&) = delete;
};

/// \brief Marks a command as running for its lifetime. A command that starts while another runs finds
/// Entered() false and must return at once.
class TCommandScope
{
public:
    TCommandScope();
    ~TCommandScope();
    TCommandScope(const TCommandScope&) = delete;
    TCommandScope& operator=(const TCommandScope&) = delete;

    bool Entered() const { return m_entered; }
    static bool CommandRunning();
    /// Runs call once the command running now has ended, as its outermost scope is left (in the order they
    /// were given); at once when no command runs.
    static void AfterCommand(std::function<void()> call);

private:
    bool m_entered = false;
};

/// \brief Hands the given shortcuts to the window's actions even while an editor inside the window has the
/// focus: text editors and item views otherwise keep Ctrl+Z, Ctrl+C, Ctrl+V and Ctrl+A for themselves. A line
/// editor (a grid's cell editor, an input field) keeps them: they act on the text being edited.
class TShortcutRouter : public QObject
{
    Q_OBJECT
public:
    TShortcutRouter(QWidget* window, QList<QKeySequence> sequences);
    ~TShortcutRouter() override;

    /// Ctrl+Z, Ctrl+Shift+Z, Ctrl+C, Ctrl+V and Ctrl+A.
    static QList<QKeySequence> EditCommandKeys();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* m_window = nullptr;
    QList<QKeySequence> m_sequences;
};
