// SPDX-License-Identifier: MIT
#include "platform/uEvents.h"
#include "platform/uPlatform.h"

#include "common/TestSupport.h"

#include <QAction>
#include <QApplication>
#include <QFontInfo>
#include <QLineEdit>
#include <QMainWindow>
#include <QPlainTextEdit>
#include <QTest>
#include <QVBoxLayout>

#include <vector>

// PostCall must only queue the call: nothing runs until the event loop is reached. A call posted
// to a receiver that is destroyed before the loop runs must be dropped, so `calls` stays at 1.
TEST(PostCall, RunsOnlyWhenTheEventLoopIsReachedAndNeverAfterTheReceiverDied)
{
    int calls = 0;
    QObject receiver;
    PostCall(&receiver, [&]() { ++calls; });
    EXPECT_EQ(calls, 0) << "posted, not called";
    // Delivering the posted call is left to processEvents; without this step the next expectation
    // would still see 0.
    QCoreApplication::processEvents();
    EXPECT_EQ(calls, 1);

    // The lambda below captures `calls` by reference and outlives nothing here, so the only thing
    // that stops it from running is the receiver's destruction.
    auto doomed = std::make_unique<QObject>();
    PostCall(doomed.get(), [&]() { ++calls; });
    // The receiver dies while its call is still queued; the processEvents that follows must find
    // nothing to run for it.
    doomed.reset();
    QCoreApplication::processEvents();
    EXPECT_EQ(calls, 1);
}

// TBusyCursor is a scope guard: the thrown exception leaves the scope early, and the guard's
// destructor must still take its wait cursor off the application.
TEST(TBusyCursor, RestoresTheCursorEvenWhenTheStepThrows)
{
    try {
        TBusyCursor busy;
        EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
        throw std::runtime_error("failed step");
    } catch (const std::runtime_error&) {
    }
    // overrideCursor() returns null only when no override cursor is left, so this shows the guard
    // undid everything it set.
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

// Only the outermost scope enters a command. An inner scope reports Entered() false, and leaving
// it does not end the outer command.
TEST(TCommandScope, ACommandStartedInsideAnotherIsRefused)
{
    TCommandScope outer;
    EXPECT_TRUE(outer.Entered());
    {
        TCommandScope inner;
        EXPECT_FALSE(inner.Entered());
    }
    // Checked after the inner scope was destroyed: its destructor must not have ended the outer
    // command.
    EXPECT_TRUE(TCommandScope::CommandRunning());
}

// What waits for the command runs once the outermost scope is left, in the order it was asked for; with no
// command running it runs at once; a call that starts a command of its own and asks for more finds that run
// once its own command ends.
TEST(TCommandScope, WhatWaitsForTheCommandRunsOnceTheCommandHasEnded)
{
    // Each callback pushes its own number, so the vector records both which callbacks ran and in
    // what order.
    std::vector<int> ran;
    // No scope is open here, so the callback has already run when AfterCommand returns.
    TCommandScope::AfterCommand([&] { ran.push_back(0); });
    EXPECT_EQ(ran, std::vector<int>{0});
    {
        TCommandScope outer;
        TCommandScope::AfterCommand([&] { ran.push_back(1); });
        {
            TCommandScope inner;
            // Queued from the inner scope, this still waits for the outermost one, not for
            // `inner`.
            TCommandScope::AfterCommand([&] { ran.push_back(2); });
        }
        EXPECT_EQ(ran, std::vector<int>{0}) << "the command still runs";
    }
    // Leaving `outer` runs 1 before 2, the order they were queued in.
    EXPECT_EQ(ran, (std::vector<int>{0, 1, 2}));
    {
        TCommandScope command;
        // This runs after `command` ended, so `own` enters a fresh command. The 4 it queues waits
        // for `own` to be destroyed at the lambda's end, after 3 was pushed, so 3 comes before 4.
        TCommandScope::AfterCommand([&] {
            const TCommandScope own;
            EXPECT_TRUE(own.Entered());
            TCommandScope::AfterCommand([&] { ran.push_back(4); });
            ran.push_back(3);
        });
    }
    EXPECT_EQ(ran, (std::vector<int>{0, 1, 2, 3, 4}));
    // With every scope gone no command is left running, which also leaves the shared state clear
    // for later tests.
    EXPECT_FALSE(TCommandScope::CommandRunning());
}

// A plain text editor normally handles Ctrl+Z and Ctrl+A itself. With the router installed on the
// window, both keys must trigger the window's actions instead.
TEST(TShortcutRouter, EditKeysReachTheWindowActionsNotTheEditor)
{
    QMainWindow window;
    auto* editor = new QPlainTextEdit(&window);
    window.setCentralWidget(editor);
    int undos = 0;
    int selects = 0;
    auto* undo = new QAction(QStringLiteral("Undo"), &window);
    undo->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Z));
    QObject::connect(undo, &QAction::triggered, [&]() { ++undos; });
    auto* selectAll = new QAction(QStringLiteral("Select All"), &window);
    selectAll->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_A));
    QObject::connect(selectAll, &QAction::triggered, [&]() { ++selects; });
    window.addAction(undo);
    window.addAction(selectAll);
    // The router is built with the window and the edit-command key set; the test keeps no pointer
    // to it.
    new TShortcutRouter(&window, TShortcutRouter::EditCommandKeys());
    window.show();
    // Shortcuts and keyboard focus need a shown, exposed window; the ASSERT ends the test if it
    // never appears.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    editor->setFocus();
    // Typed text gives the editor something to undo and to select, so a run of its own undo or
    // select-all would show in the checks below.
    QTest::keyClicks(editor, QStringLiteral("abc"));

    QTest::keyClick(editor, Qt::Key_Z, Qt::ControlModifier);
    QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);

    EXPECT_EQ(undos, 1);
    EXPECT_EQ(selects, 1);
    EXPECT_EQ(editor->toPlainText(), QStringLiteral("abc")) << "the editor's own undo never ran";
    EXPECT_FALSE(editor->textCursor().hasSelection()) << "nor its own select-all";
}

// A line editor (a grid's cell editor, an input field) keeps the keys: they edit its text, and the
// window's actions never hear of them.
TEST(TShortcutRouter, ALineEditorKeepsItsOwnEditKeys)
{
    // Same window, actions and router as the test above, but the focused editor is a QLineEdit.
    // The test expects it to keep Ctrl+Z and Ctrl+A for itself.
    QMainWindow window;
    auto* editor = new QLineEdit(&window);
    window.setCentralWidget(editor);
    int selects = 0;
    int undos = 0;
    auto* selectAll = new QAction(QStringLiteral("Select All"), &window);
    selectAll->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_A));
    QObject::connect(selectAll, &QAction::triggered, [&]() { ++selects; });
    auto* undo = new QAction(QStringLiteral("Undo"), &window);
    undo->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Z));
    QObject::connect(undo, &QAction::triggered, [&]() { ++undos; });
    window.addAction(selectAll);
    window.addAction(undo);
    new TShortcutRouter(&window, TShortcutRouter::EditCommandKeys());
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    editor->setFocus();
    QTest::keyClicks(editor, QStringLiteral("abc"));

    QTest::keyClick(editor, Qt::Key_Z, Qt::ControlModifier);
    // Empty text proves the line edit's own undo ran: it took back all of "abc".
    EXPECT_EQ(editor->text(), QString()) << "the editor's own undo took the typing back";
    QTest::keyClicks(editor, QStringLiteral("xyz"));
    // Select-all followed by typing "k" replaces the whole of "xyz", so a final text of "k" proves
    // the editor's own select-all ran.
    QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(editor, QStringLiteral("k"));

    EXPECT_EQ(editor->text(), QStringLiteral("k")) << "its own select-all";
    EXPECT_EQ(selects, 0);
    EXPECT_EQ(undos, 0);
}

TEST(InstallFontSubstitutes, DesktopFontNamesResolveToLiberationFonts)
{
    // QFontInfo reports the family the font system actually resolved rather than the requested
    // one, so these checks depend on the Liberation families being installed.
    InstallFontSubstitutes();
    struct Case
    {
        const char* requested;
        const char* resolved;
    };
    for (const Case& c : {Case{"Arial", "Liberation Sans"}, Case{"Courier New", "Liberation Mono"},
                          Case{"Times New Roman", "Liberation Serif"}}) {
        // SCOPED_TRACE adds the requested family to any failure message from this iteration.
        SCOPED_TRACE(c.requested);
        EXPECT_EQ(QFontInfo(QFont(QString::fromLatin1(c.requested), 10)).family(),
                  QString::fromLatin1(c.resolved));
    }
}
