// SPDX-License-Identifier: MIT
// Undo snapshots of the pile-sort workbench.
#pragma once

#include "core/uMemento.h"
#include "core/uPilesorts.h"
#include "core/uSharedText.h"
#include "core/uTabKind.h"
#include "core/utmat.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <cstddef>
#include <memory>
#include <optional>
#include <vector>

class TCustomGraphModel;

/// \brief One condition box of a map's query panel as its user left it: the variable chosen (empty when
/// none), the values ticked and the join to the box below.
class TQueryBoxState
{
public:
    QString Variable;
    QStringList Checked;
    QString Join;
    bool operator==(const TQueryBoxState&) const = default;
};

/// \brief A map tab's query as its user sees it: the query last reported by the query panel (its text and ID
/// lines) with the boxes that made it, the list of nodes included or excluded by hand and the query in words
/// below the map.
class TMapQueryState
{
public:
    QString Text;
    QString IDs;
    QList<TQueryBoxState> Boxes;
    QString Memo;
    QStringList ManualIDs;
    /// One per ID of ManualIDs: 1 included (ticked), 0 excluded (unticked), -1 no decision (grayed).
    QList<int> ManualDecisions;
    bool ManualShown = false;
    /// The cluster panel: open or not, and while open its partition and the clusters ticked, which the map
    /// outlines.
    bool ClustersShown = false;
    QString ClusterVariable;
    QStringList ClusterChecked;
};

/// \brief The view state of one map: the control's size, the map tab's saved scroll state, the base pixel
/// coordinates of its nodes (n x 2; empty until a map was drawn) and the query the map was filtered by.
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
    TMapQueryState Query;
};

/// \brief The data object as a snapshot holds it: never changed once captured.
///
/// The heavy parts (the pile sorts with their individual matrices, the two result matrices and the consensus
/// profile) are kept apart, and a capture shares every one of them that equals the same part of the capture
/// before it. A run of edits that leaves the results alone (typing, attribute edits, map changes) therefore
/// costs each snapshot the tables of items and respondents, not the matrices.
class TPilesortsImage
{
public:
    /// The data as they stand; parts equal to those of previous (may be null) are shared with it.
    static std::shared_ptr<const TPilesortsImage> Capture(const TPilesortsObject& data,
                                                          const TPilesortsImage* previous);
    /// target := the captured data, as TPilesortsObject::Assign from the original would have made it.
    void RestoreInto(TPilesortsObject& target) const;
    /// True when both images hold the same data, so that restoring one over the other changes nothing;
    /// false also when tables of subjects differ only by clusterings computed apart.
    bool SameData(const TPilesortsImage& other) const;

    /// One of the parts kept apart: where it lives (shared parts have one address) and its size in bytes.
    struct TPart
    {
        const void* Address = nullptr;
        std::size_t Bytes = 0;
    };
    /// The parts kept apart, for measuring what a stack of snapshots holds.
    std::vector<TPart> SharedParts() const;

private:
    TPilesortsImage() = default;

    TPilesortsObject m_body; // everything but the parts below, which stay empty here
    std::shared_ptr<const std::vector<TRespPiles>> m_blocks;
    std::shared_ptr<const tsmat> m_itemMatrix;
    std::shared_ptr<const tsmat> m_respondentMatrix;
    std::shared_ptr<const timat> m_profile;
};

/// True when a and b hold the same study as the user sees and edits it: the title, both tables
/// with their values and enabled flags, and the pile sorts; results and revisions aside. An edit read back
/// that gives the same study changes nothing a result was computed from.
bool SameStudy(const TPilesortsObject& a, const TPilesortsObject& b);

/// \brief One undo snapshot of the pile-sort workbench: the data, both map models, the tab shown, whether it
/// is put back by refreshing the maps only, and the view state of both maps. Free of widgets: the free-list
/// workbench keeps the same stacks with empty snapshots.
class TPileSortsMemento : public TMemento
{
public:
    /// The data as they were; null in an empty snapshot.
    std::shared_ptr<const TPilesortsImage> Data;
    /// Copies of the respondents' and the items' map models; null while there was no map.
    std::shared_ptr<const TCustomGraphModel> RespondentModel;
    std::shared_ptr<const TCustomGraphModel> ItemModel;
    /// The Text Data as typed when it held an edit not yet taken over, else a null text: undoing such an
    /// edit can be redone. It shares with the text captured before it what a run of typing left alone.
    TSharedText PendingSourceText;
    /// The Text Data as it stood when no edit of it was pending, else a null text: undo gives back the text
    /// exactly as the user had it, not as the program would write it from the data. It shares with the text
    /// captured before it what did not change.
    TSharedText SourceText;
    /// The attribute grid (its tab kind, its cells row by row) when it held an edit not yet taken over;
    /// no kind when none.
    std::optional<TTabKind> PendingGridKind;
    QList<QStringList> PendingGrid;
    TTabKind PageKind = TTabKind::Source;
    bool MapsOnly = false;
    /// The revisions of the data the two maps were drawn from (0: none), which come back with their models.
    quint64 ItemMapRevision = 0;
    quint64 RespondentMapRevision = 0;
    TGeometryData ItemGeometry;
    TGeometryData RespondentGeometry;
};
