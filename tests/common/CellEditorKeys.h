// SPDX-License-Identifier: MIT
// The standard keys of a grid's cell editor inside a shown main window, checked alike in both programs.
#pragma once

#include "core/ui/uCommand.h"
#include "core/ui/uWorkbenchWindow.h"
#include "platform/uStringAlignGrid.h"

#include <QAction>

#include <QApplication>
#include <QClipboard>
#include <QCoreApplication>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

#include <initializer_list>
#include <optional>
#include <utility>
#include <vector>

/// The cell editor open on a grid, or null.
inline QLineEdit* OpenCellEditor(TStringAlignGrid* grid)
{
    for (QLineEdit* editor : grid->viewport()->findChildren<QLineEdit*>()) {
        if (editor->isVisible()) {
            return editor;
        }
    }
    return nullptr;
}

/// Opens the cell editor at col, row by a double click as the system delivers it (a click, then the second
/// press as a double click); the editor, or null where none opened.
inline QLineEdit* DoubleClickCell(TStringAlignGrid* grid, int col, int row)
{
    grid->setFocus();
    const QModelIndex index = grid->model()->index(row, col);
    grid->scrollTo(index);
    const QPoint at = grid->visualRect(index).center();
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, at);
    return OpenCellEditor(grid);
}

/// The grid cell {col, row} of the row whose key (in column keyColumn) is id, under the column headed column;
/// -1 for what is not found.
inline std::pair<int, int> CellOf(const TStringAlignGrid* grid, int keyColumn, const QString& id,
                                  const QString& column)
{
    int col = -1;
    int row = -1;
    for (int c = 0; c < grid->ColCount(); ++c) {
        col = grid->Cell(c, 0) == column ? c : col;
    }
    for (int r = 1; r < grid->RowCount(); ++r) {
        row = grid->Cell(keyColumn, r) == id ? r : row;
    }
    return {col, row};
}

/// Double-clicks the cell of the row keyed id under column and types text over it, without Enter: the editor
/// stays open.
inline void TypeWithoutEnter(TStringAlignGrid* grid, int keyColumn, const QString& id, const QString& column,
                             const QString& text)
{
    const auto [col, row] = CellOf(grid, keyColumn, id, column);
    ASSERT_GE(col, 0);
    ASSERT_GE(row, 0);
    QLineEdit* editor = DoubleClickCell(grid, col, row);
    ASSERT_NE(editor, nullptr);
    editor->selectAll();
    QTest::keyClicks(editor, text);
    ASSERT_TRUE(grid->EditorMode());
}

/// Types text over the cell at col, row through the grid's cell editor, as a user does, and checks that the
/// cell took it; the editor that opens on the next cell is closed.
inline void TypeIntoCell(TStringAlignGrid* grid, int col, int row, const QString& text)
{
    ASSERT_TRUE(grid->EditCell(col, row));
    QLineEdit* editor = OpenCellEditor(grid);
    ASSERT_NE(editor, nullptr);
    editor->selectAll();
    QTest::keyClicks(editor, text);
    QTest::keyClick(editor, Qt::Key_Return);
    QCoreApplication::processEvents(); // the delegate commits on Return through a queued call
    if (QLineEdit* next = OpenCellEditor(grid)) {
        QTest::keyClick(next, Qt::Key_Escape);
    }
    ASSERT_EQ(grid->Cell(col, row), text);
}

/// One press of a key, with its modifiers, a text typed, or an Edit menu command chosen.
struct TEditorKey
{
    Qt::Key Key = Qt::Key_unknown;
    Qt::KeyboardModifiers Modifiers = Qt::NoModifier;
    const char* Typed = nullptr;
    std::optional<TCommand> Command;
};

inline TEditorKey Ctrl(Qt::Key key)
{
    return {key, Qt::ControlModifier, nullptr, std::nullopt};
}
inline TEditorKey Press(Qt::Key key)
{
    return {key, Qt::NoModifier, nullptr, std::nullopt};
}
inline TEditorKey Type(const char* text)
{
    return {Qt::Key_unknown, Qt::NoModifier, text, std::nullopt};
}
inline TEditorKey Menu(TCommand command)
{
    return {Qt::Key_unknown, Qt::NoModifier, nullptr, command};
}

/// Double-clicks the cell (col, row) of a grid in the shown, active main window, presses the keys of each
/// case into the cell editor that opens (or chooses the Edit menu's commands), then Enter. The window's own
/// commands on those keys (Edit/Select All, Copy, Paste, Undo) must leave the grid alone and work on the
/// editor's text, as the menu's commands do while the editor is open: the cell takes the text the keys made
/// of its own text, every other cell keeps its text, and the clipboard holds what the editor copied or cut.
inline void ExpectCellEditorKeysActOnTheEditedText(const TWorkbenchWindow& main, TStringAlignGrid* grid,
                                                   int col, int row)
{
    const QString original = grid->Cell(col, row);
    ASSERT_FALSE(original.isEmpty());
    struct TCase
    {
        const char* Name;
        std::vector<TEditorKey> Keys;
        QString Cell;
        QString Clipboard; // what the clipboard holds after the keys ("clip" before them)
    };
    const QString clip = QStringLiteral("clip");
    const std::vector<TCase> cases = {
        {"Ctrl+A then typing replaces the editor's text",
         {Press(Qt::Key_End), Ctrl(Qt::Key_A), Type("Kiwi")},
         QStringLiteral("Kiwi"),
         clip},
        {"Home goes to the start of the text",
         {Press(Qt::Key_End), Press(Qt::Key_Home), Type("x")},
         u'x' + original,
         clip},
        {"End goes to the end of the text",
         {Press(Qt::Key_Home), Press(Qt::Key_End), Type("x")},
         original + u'x',
         clip},
        {"Ctrl+C copies the editor's selection and Ctrl+V pastes it",
         {Ctrl(Qt::Key_A), Ctrl(Qt::Key_C), Press(Qt::Key_End), Ctrl(Qt::Key_V)},
         original + original,
         original},
        {"Ctrl+X cuts the editor's selection",
         {Ctrl(Qt::Key_A), Ctrl(Qt::Key_X), Type("k"), Ctrl(Qt::Key_V)},
         u'k' + original,
         original},
        {"Ctrl+Z takes back the editor's last change",
         {Press(Qt::Key_End), Type("x"), Ctrl(Qt::Key_Z), Type("y")},
         original + u'y',
         clip},
        {"Edit/Select All then typing replaces the editor's text",
         {Press(Qt::Key_End), Menu(TCommand::EditSelectAll1), Type("Kiwi")},
         QStringLiteral("Kiwi"),
         clip},
        {"Edit/Copy and Edit/Paste work on the editor's text",
         {Ctrl(Qt::Key_A), Menu(TCommand::EditCopy1), Press(Qt::Key_End), Menu(TCommand::EditPaste1)},
         original + original,
         original},
        {"Edit/Cut cuts the editor's selection",
         {Ctrl(Qt::Key_A), Menu(TCommand::EditCut1), Type("k"), Ctrl(Qt::Key_V)},
         u'k' + original,
         original},
    };
    grid->window()->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(grid->window()));
    // The window's shortcuts work while it is the active one (the log window shown by the load took that
    // role and left none when it closed).
    QApplication::setActiveWindow(grid->window());
    const QString before = grid->CopyText({-1, -1, -1, -1}, u'|');
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        grid->SetCell(col, row, original);
        QApplication::clipboard()->setText(clip);
        QLineEdit* editor = DoubleClickCell(grid, col, row);
        ASSERT_NE(editor, nullptr) << "a double click opens the cell editor";
        ASSERT_EQ(QApplication::focusWidget(), editor);
        for (const TEditorKey& key : c.Keys) {
            if (key.Command) {
                main.Action(*key.Command)->trigger();
            } else if (key.Typed) {
                QTest::keyClicks(QApplication::focusWidget(), QString::fromLatin1(key.Typed));
            } else {
                QTest::keyClick(QApplication::focusWidget(), key.Key, key.Modifiers);
            }
        }
        EXPECT_EQ(OpenCellEditor(grid), editor) << "the editor stays open on its cell";
        EXPECT_EQ(grid->Selection().Right - grid->Selection().Left, 0) << "the grid is not selected";
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QCoreApplication::processEvents(); // the delegate commits on Return through a queued call
        if (QLineEdit* next = OpenCellEditor(grid)) {
            QTest::keyClick(next, Qt::Key_Escape); // the editor moved on to the next cell
        }
        EXPECT_EQ(grid->Cell(col, row), c.Cell);
        grid->SetCell(col, row, original);
        EXPECT_EQ(grid->CopyText({-1, -1, -1, -1}, u'|'), before) << "no other cell changed";
        EXPECT_EQ(QApplication::clipboard()->text(), c.Clipboard);
    }
}
