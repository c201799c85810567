// SPDX-License-Identifier: MIT
// The pile-sort workbench's undo history: what its snapshots take of the data and the display window, and
// how they are put back.
#pragma once

#include "core/uPilesortsMemento.h"
#include "core/uUndoHistory.h"

#include <memory>

class TCustomGraphModel;
class TPilesortsObject;
class TStudyState;
class TfrmDisplayWin;

/// \brief The undo and redo stacks of the pile-sort workbench, with the capture and restore of its snapshots.
///
/// The manager decides when a snapshot is taken and what finishes a restore (refreshing the maps or
/// computing the results again); this class knows what a snapshot holds: the data, both maps' models and
/// view state, the tab shown and an edit not yet taken over. A capture shares with the capture before it
/// whatever has not changed since.
class TPilesortsUndo
{
public:
    /// All borrowed, never null; no call comes after one is gone (Clear touches none). The state's records of
    /// the maps go with each snapshot.
    TPilesortsUndo(TPilesortsObject* data, TfrmDisplayWin* display, TStudyState* state);
    TPilesortsUndo(const TPilesortsUndo&) = delete;
    TPilesortsUndo& operator=(const TPilesortsUndo&) = delete;

    int UndoCount() const { return m_history.UndoCount(); }
    int RedoCount() const { return m_history.RedoCount(); }
    bool CanUndo() const { return m_history.CanUndo(); }
    bool CanRedo() const { return m_history.CanRedo(); }

    /// The workbench as it stands goes onto the undo stack and the redo stack is emptied. The snapshot is
    /// marked maps-only as the Record before was told; mapsOnly is kept for the next one.
    void Record(bool mapsOnly);
    /// An undo's snapshots: the workbench as it stands onto the redo stack, and the undo stack's top handed
    /// back, or null when that stack was empty.
    std::unique_ptr<const TPileSortsMemento> Undo();
    /// The same with the stacks' roles swapped.
    std::unique_ptr<const TPileSortsMemento> Redo();
    /// Empties both stacks and forgets the state last captured.
    void Clear();

    /// The data object takes the snapshot's data, unless they equal the data as last captured (a map change
    /// in between): the object is overwritten in place, so whatever holds it keeps holding the restored
    /// data. True when it was overwritten.
    bool RestoreData(const TPileSortsMemento& memento);
    /// The maps' undo models and view state from the snapshot, then the tab it showed; the maps still show
    /// their live models.
    void RestoreViews(const TPileSortsMemento& memento);
    /// Each map shows its undo model as RestoreViews left it, with the revision of the data it was drawn
    /// from: a restore finished without computing.
    void ShowRestoredMaps(const TPileSortsMemento& memento);
    /// After the results were computed again, which draws the maps from the scaling: the snapshot's nodes
    /// and view state go back on top, on every map the snapshot holds nodes for.
    void PutMapsBack(const TPileSortsMemento& memento);
    /// An edit of the Text Data or an attribute grid that was pending when the snapshot was taken comes back
    /// as it was, still pending; without a pending edit of the Text Data, its text comes back exactly as it
    /// stood.
    void RestorePendingEdit(const TPileSortsMemento& memento);

private:
    /// The workbench's state as it stands, sharing with the last capture what has not changed since.
    std::unique_ptr<TPileSortsMemento> Capture();
    void RestoreMapViews(const TPileSortsMemento& memento);

    TPilesortsObject* m_data = nullptr;
    TfrmDisplayWin* m_display = nullptr;
    TStudyState* m_state = nullptr;
    TUndoHistory m_history;
    bool m_lastChangeMapOnly = false;
    // The data as last captured or put back: the next snapshot shares its unchanged matrices and pile sorts.
    std::shared_ptr<const TPilesortsImage> m_lastImage;
    // The map models last captured: the next snapshot shares what of them did not change.
    std::shared_ptr<const TCustomGraphModel> m_lastItemModel;
    std::shared_ptr<const TCustomGraphModel> m_lastRespondentModel;
};
