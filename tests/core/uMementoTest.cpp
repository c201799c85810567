// SPDX-License-Identifier: MIT
#include "core/uMemento.h"

#include "common/TestSupport.h"

namespace {

/// A snapshot that says which one it is and counts how many of its kind are alive.
class TNamedMemento : public TMemento
{
public:
    explicit TNamedMemento(char name) : Name(name) { ++Alive; }
    ~TNamedMemento() override { --Alive; }
    char Name;
    static inline int Alive = 0;
};

char NameOf(const std::unique_ptr<TMemento>& memento)
{
    return static_cast<const TNamedMemento&>(*memento).Name;
}

} // namespace

TEST(TCaretaker, PopsInReverseOrderOfPushing)
{
    TCaretaker stack;
    stack.Push(std::make_unique<TNamedMemento>('A'));
    stack.Push(std::make_unique<TNamedMemento>('B'));
    stack.Push(std::make_unique<TNamedMemento>('C'));
    EXPECT_EQ(stack.Count(), 3);
    EXPECT_EQ(NameOf(stack.Pop()), 'C');
    EXPECT_EQ(NameOf(stack.Pop()), 'B');
    EXPECT_EQ(NameOf(stack.Pop()), 'A');
    EXPECT_TRUE(stack.IsEmpty());
}

TEST(TCaretaker, PopOnEmptyStackRaisesCaretakerIsEmpty)
{
    TCaretaker stack;
    stack.Push(std::make_unique<TNamedMemento>('A'));
    stack.Pop();
    try {
        stack.Pop();
        FAIL() << "no exception";
    } catch (const ECaretakerEmpty& error) {
        EXPECT_STREQ(error.what(), "Caretaker is empty");
    }
    // A caller that only knows the standard exceptions gets the same text.
    try {
        stack.Pop();
        FAIL() << "no exception";
    } catch (const std::exception& error) {
        EXPECT_STREQ(error.what(), "Caretaker is empty");
    }
}

TEST(TCaretaker, IsEmptyAfterCreationAndAfterClearWhichFreesEverySnapshot)
{
    TNamedMemento::Alive = 0;
    TCaretaker stack;
    EXPECT_TRUE(stack.IsEmpty());
    EXPECT_EQ(stack.Top(), nullptr);
    stack.Push(std::make_unique<TNamedMemento>('A'));
    stack.Push(std::make_unique<TNamedMemento>('B'));
    EXPECT_FALSE(stack.IsEmpty());
    EXPECT_EQ(TNamedMemento::Alive, 2);
    stack.Clear();
    EXPECT_TRUE(stack.IsEmpty());
    EXPECT_EQ(TNamedMemento::Alive, 0);
}

TEST(TCaretaker, PoppedSnapshotBelongsToTheCaller)
{
    TNamedMemento::Alive = 0;
    {
        TCaretaker stack;
        stack.Push(std::make_unique<TNamedMemento>('A'));
        std::unique_ptr<TMemento> popped = stack.Pop();
        EXPECT_EQ(TNamedMemento::Alive, 1);
    }
    EXPECT_EQ(TNamedMemento::Alive, 0);
}

TEST(TCaretaker, BaseSnapshotNamedByTheOwnerIsTheOnePushed)
{
    // Given the owner's contract: the base snapshot is the very snapshot pushed onto the empty stack.
    TCaretaker stack;
    auto snapshot = std::make_unique<TNamedMemento>('X');
    stack.SetBaseMemento(snapshot.get());
    const TMemento* pushed = snapshot.get();
    stack.Push(std::move(snapshot));
    EXPECT_EQ(stack.Top(), pushed);
    EXPECT_EQ(stack.BaseMemento(), pushed);
}

TEST(TCaretaker, PushSnapshotNamesOnlyTheFirstSnapshotOfAnEmptyStackItsBase)
{
    TCaretaker stack;
    auto first = std::make_unique<TNamedMemento>('A');
    const TMemento* base = first.get();
    stack.PushSnapshot(std::move(first));
    stack.PushSnapshot(std::make_unique<TNamedMemento>('B'));
    EXPECT_EQ(stack.BaseMemento(), base) << "a second push leaves the base alone";
    EXPECT_EQ(stack.Count(), 2);
    stack.Clear();
    auto again = std::make_unique<TNamedMemento>('C');
    const TMemento* next = again.get();
    stack.PushSnapshot(std::move(again));
    EXPECT_EQ(stack.BaseMemento(), next) << "an emptied stack takes a new base";
}

TEST(TCaretaker, ForeignBaseSnapshotIsNeverPushedNorFreed)
{
    // A base snapshot the stack does not own must not replace the pushed one: pushing it would leak the
    // argument and later free a snapshot that belongs to someone else.
    TNamedMemento::Alive = 0;
    TNamedMemento foreign('X');
    {
        TCaretaker stack;
        stack.SetBaseMemento(&foreign);
        stack.Push(std::make_unique<TNamedMemento>('Y'));
        EXPECT_EQ(NameOf(stack.Pop()), 'Y');
        stack.Push(std::make_unique<TNamedMemento>('Z'));
    }
    EXPECT_EQ(TNamedMemento::Alive, 1); // only the foreign one is left
    EXPECT_EQ(foreign.Name, 'X');
}
