// SPDX-License-Identifier: MIT
// A workbench's undo history: the undo and redo stacks and the moves every workbench makes on them.
#pragma once

#include "core/uMemento.h"

#include <memory>

/// \brief The undo stack and the redo stack of one workbench.
///
/// A change records the state before it and ends every redo chain; an undo (a redo) puts the state as it
/// stands onto the redo (the undo) stack and hands back the other stack's top snapshot, which the workbench
/// then puts back. The history never looks into a snapshot: what one holds is the workbench's business.
class TUndoHistory
{
public:
    TUndoHistory() = default;
    TUndoHistory(const TUndoHistory&) = delete;
    TUndoHistory& operator=(const TUndoHistory&) = delete;

    int UndoCount() const { return m_undo.Count(); }
    int RedoCount() const { return m_redo.Count(); }
    bool CanUndo() const { return !m_undo.IsEmpty(); }
    bool CanRedo() const { return !m_redo.IsEmpty(); }

    /// before, the state as it stood before a change, goes onto the undo stack; the redo stack is emptied.
    void Record(std::unique_ptr<TMemento> before);
    /// current goes onto the redo stack, also when there is nothing to undo; the undo stack's top snapshot is
    /// removed and handed back, or null when that stack was empty.
    std::unique_ptr<TMemento> Undo(std::unique_ptr<TMemento> current);
    /// The same with the stacks' roles swapped.
    std::unique_ptr<TMemento> Redo(std::unique_ptr<TMemento> current);
    /// Frees every snapshot of both stacks.
    void Clear();

private:
    static std::unique_ptr<TMemento> Step(TCaretaker& from, TCaretaker& to,
                                          std::unique_ptr<TMemento> current);

    TCaretaker m_undo;
    TCaretaker m_redo;
};
