// SPDX-License-Identifier: MIT
#include "core/uUndoHistory.h"

#include "common/TestSupport.h"

#include <string>

namespace {

/// A snapshot that says which one it is.
class TNamedMemento : public TMemento
{
public:
    explicit TNamedMemento(char name) : Name(name) {}
    char Name;
};

std::unique_ptr<TMemento> Named(char name)
{
    return std::make_unique<TNamedMemento>(name);
}

/// The snapshot's name, or '-' for none.
char NameOf(const std::unique_ptr<TMemento>& memento)
{
    return memento ? static_cast<const TNamedMemento&>(*memento).Name : '-';
}

} // namespace

TEST(TUndoHistory, UndoHandsBackTheRecordedStatesLastFirstAndRedoRetracesThem)
{
    // Given A recorded before the first change and B before the second, with C the state after both
    TUndoHistory history;
    history.Record(Named('A'));
    history.Record(Named('B'));

    // When undoing twice, then redoing twice
    std::string seen;
    seen += NameOf(history.Undo(Named('C')));
    seen += NameOf(history.Undo(Named('b')));
    EXPECT_FALSE(history.CanUndo());
    EXPECT_EQ(history.RedoCount(), 2);
    seen += NameOf(history.Redo(Named('a')));
    seen += NameOf(history.Redo(Named('B')));

    // Then each step handed back the state the other one had put away
    EXPECT_EQ(seen, "BAbC");
    EXPECT_EQ(history.UndoCount(), 2);
    EXPECT_FALSE(history.CanRedo());
}

TEST(TUndoHistory, AStepOnAnEmptyStackStillPutsTheCurrentStateOntoTheOther)
{
    TUndoHistory history;
    EXPECT_EQ(NameOf(history.Undo(Named('X'))), '-');
    EXPECT_EQ(history.UndoCount(), 0);
    EXPECT_EQ(history.RedoCount(), 1);
    EXPECT_EQ(NameOf(history.Redo(Named('Y'))), 'X');
    EXPECT_EQ(NameOf(history.Redo(Named('Z'))), '-');
    EXPECT_EQ(history.UndoCount(), 2);
}

TEST(TUndoHistory, RecordingAChangeEndsTheRedoChain)
{
    TUndoHistory history;
    history.Record(Named('A'));
    history.Undo(Named('B'));
    ASSERT_TRUE(history.CanRedo());
    history.Record(Named('C'));
    EXPECT_FALSE(history.CanRedo());
    EXPECT_EQ(history.UndoCount(), 1);
}

TEST(TUndoHistory, ClearEmptiesBothStacks)
{
    TUndoHistory history;
    history.Record(Named('A'));
    history.Record(Named('B'));
    history.Undo(Named('C'));
    history.Clear();
    EXPECT_FALSE(history.CanUndo());
    EXPECT_FALSE(history.CanRedo());
    EXPECT_EQ(NameOf(history.Undo(Named('D'))), '-');
}
