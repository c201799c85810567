// SPDX-License-Identifier: MIT
#include "core/uUndoHistory.h"

void TUndoHistory::Record(std::unique_ptr<TMemento> before)
{
    // Snapshots go on in call order, so Undo hands them back newest first.
    m_undo.PushSnapshot(std::move(before));
    m_redo.Clear(); // a new edit ends every redo chain
}

std::unique_ptr<TMemento> TUndoHistory::Undo(std::unique_ptr<TMemento> current)
{
    return Step(m_undo, m_redo, std::move(current));
}

std::unique_ptr<TMemento> TUndoHistory::Redo(std::unique_ptr<TMemento> current)
{
    return Step(m_redo, m_undo, std::move(current));
}

void TUndoHistory::Clear()
{
    m_undo.Clear();
    m_redo.Clear();
}

std::unique_ptr<TMemento> TUndoHistory::Step(TCaretaker& from, TCaretaker& to,
                                             std::unique_ptr<TMemento> current)
{
    // current is pushed before from is looked at, so a step with nothing to undo or redo still
    // moves the present state to the other stack and hands back null.
    to.PushSnapshot(std::move(current));
    return from.IsEmpty() ? nullptr : from.Pop();
}
