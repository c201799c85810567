// SPDX-License-Identifier: MIT
// Undo and redo stacks: snapshots of a workbench's state kept last-in, first-out.
#pragma once

#include <memory>
#include <stdexcept>
#include <vector>

/// \brief Base of every snapshot that an undo or redo stack can hold.
class TMemento
{
public:
    TMemento() = default;
    virtual ~TMemento() = default;
    TMemento(const TMemento&) = delete;
    TMemento& operator=(const TMemento&) = delete;
};

/// \brief Raised by TCaretaker::Pop on an empty stack; its message is "Caretaker is empty".
class ECaretakerEmpty : public std::runtime_error
{
public:
    ECaretakerEmpty() : std::runtime_error("Caretaker is empty") {}
};

/// \brief A last-in, first-out stack that owns the snapshots it holds.
///
/// The owner names a base snapshot before it pushes onto an empty stack. The stack only remembers that
/// name (it never owns, frees or pushes the base snapshot): Push always stores the snapshot it is given,
/// so a stale or foreign base snapshot can never end up on the stack.
class TCaretaker
{
public:
    TCaretaker() = default;
    TCaretaker(const TCaretaker&) = delete;
    TCaretaker& operator=(const TCaretaker&) = delete;

    bool IsEmpty() const { return m_stack.empty(); }
    int Count() const { return static_cast<int>(m_stack.size()); }

    /// Takes ownership of Memento and puts it on top; a null memento is ignored.
    void Push(std::unique_ptr<TMemento> memento);
    /// The owner's road onto a stack: a snapshot pushed onto an empty stack is first named its base
    /// snapshot, then pushed.
    void PushSnapshot(std::unique_ptr<TMemento> memento);
    /// Removes the top snapshot and hands it to the caller; throws ECaretakerEmpty when there is none.
    std::unique_ptr<TMemento> Pop();
    /// The top snapshot without removing it, or nullptr.
    const TMemento* Top() const { return m_stack.empty() ? nullptr : m_stack.back().get(); }
    /// Frees every snapshot on the stack.
    void Clear() { m_stack.clear(); }

    /// The snapshot the owner named before pushing onto an empty stack (borrowed, never dereferenced).
    const TMemento* BaseMemento() const { return m_baseMemento; }
    void SetBaseMemento(const TMemento* memento) { m_baseMemento = memento; }

private:
    std::vector<std::unique_ptr<TMemento>> m_stack;
    const TMemento* m_baseMemento = nullptr;
};
