// SPDX-License-Identifier: MIT
#include "core/uMemento.h"

void TCaretaker::Push(std::unique_ptr<TMemento> memento)
{
    if (memento) {
        m_stack.push_back(std::move(memento));
    }
}

std::unique_ptr<TMemento> TCaretaker::Pop()
{
    if (m_stack.empty()) {
        // Never reached from the program: its one caller (TUndoHistory) asks IsEmpty before it pops, so this
        // marks a programming error, not something the user can bring about.
        throw ECaretakerEmpty();
    }
    std::unique_ptr<TMemento> top = std::move(m_stack.back());
    m_stack.pop_back();
    return top;
}

void TCaretaker::PushSnapshot(std::unique_ptr<TMemento> memento)
{
    if (IsEmpty()) {
        SetBaseMemento(memento.get());
    }
    Push(std::move(memento));
}
