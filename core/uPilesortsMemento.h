// SPDX-License-Identifier: MIT
// Undo snapshots of the pile-sort workbench.
#pragma once

#include "core/uMemento.h"
#include "core/uPilesorts.h"
#include "core/utmat.h"

#include <QString>

#include <memory>

/// \brief The view state of one map: the control's size, the map tab's saved scroll state and the base pixel
/// coordinates of its nodes (n x 2; empty until a map was drawn).
class TGeometryData
{
public:
    int Width = 0;
    int Height = 0;
    int HorzRange = 0;
    int HorzPosition = 0;
    int VertRange = 0;
    int VertPosition = 0;
    timat BaseCoords;
};

/// \brief One undo snapshot of the pile-sort workbench: the data, the tab shown, whether it is put back by
/// refreshing the maps only, and the view state of both maps. Free of widgets: the free-list workbench keeps
/// the same stacks with empty snapshots.
///
/// Snapshots taken while the data did not change share one copy of them (it is never changed in place), so
/// a long run of edits costs one copy per change of the data, not one per snapshot.
class TPileSortsMemento : public TMemento
{
public:
    /// The data as they were; null in an empty snapshot.
    std::shared_ptr<const TPilesortsObject> Data;
    /// The Text Data as typed when it held an edit not yet taken over, else a null string: undoing such an
    /// edit can be redone.
    QString PendingSourceText;
    int PageKind = 0;
    bool MapsOnly = false;
    TGeometryData ItemGeometry;
    TGeometryData RespondentGeometry;
};
