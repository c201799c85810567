// SPDX-License-Identifier: MIT
// The study's state: what each view shows against the data as they stand.
#pragma once

#include "core/uTabKind.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <map>
#include <span>

class TSubjects;
class TPilesortsObject;

/// \brief The result columns of one table that are not of the data as they stand, by how each is made again.
struct TColumnsToCompute
{
    /// "_competence": a consensus of the pile sorts and the flags.
    bool Competence = false;
    /// "_partition1", "_partition2", ...: one clustering of the table's side makes them all.
    QStringList LevelPartitions;
    /// The attributes the table still has whose "_partition_<attribute>" is of other data: grouped again.
    QStringList Attributes;
    /// "_partition_<attribute>" whose attribute is gone: nothing makes it again.
    QStringList Unmakeable;

    bool IsEmpty() const
    {
        return !Competence && LevelPartitions.isEmpty() && Attributes.isEmpty() && Unmakeable.isEmpty();
    }
};

/// What a save of a tab computes before it writes, so that it never writes a result of other data as current.
enum class TComputeFirst
{
    Nothing,
    /// The result columns of both tables (the Text Data and the attribute tables hold them).
    Columns,
    /// The consensus (R - Comp.Matrix).
    Consensus,
    /// The clustering of the tab's side (the ultrametric tabs).
    Clustering
};

/// \brief The one home of the study's state in a window.
///
/// The data carry a revision that every change advances and undo and redo bring back; each view records the
/// revision of the data its result was computed from (0 while it shows none). A result is current exactly
/// while that is the data's revision, and a view showing one that is not is marked out of date: nothing here
/// is a flag set by hand. Both programs ask it what is current, what is marked, what the status line says and
/// what a save must compute first, so that a new view or command asks instead of repeating the rule.
class TStudyState
{
public:
    /// The view now shows a result computed from the data of this revision; 0: it shows none.
    void SetShown(TTabKind kind, quint64 revision);
    /// The revision of the data the view's result was computed from; 0 while it shows none.
    quint64 Shown(TTabKind kind) const;
    /// Every view is empty (a new study, the display cleared).
    void Forget() { m_shown.clear(); }

    /// The view shows the result of the data of this revision.
    bool Current(TTabKind kind, quint64 revision) const { return revision != 0 && Shown(kind) == revision; }
    /// The view shows a result of other data: it is marked out of date.
    bool Marked(TTabKind kind, quint64 revision) const
    {
        const quint64 shown = Shown(kind);
        return shown != 0 && shown != revision;
    }
    /// Some view in sight (visible says which are) shows a result of other data.
    bool MarkedInSight(std::span<const TTabKind> kinds, quint64 revision,
                       const std::function<bool(TTabKind)>& visible) const;

    /// The status line once the state changed: doneText (the text that says every result shown is of the
    /// data shown) leaves as soon as one is not and comes back once all are again; a status another command
    /// left stays.
    static QString StatusAfter(const QString& status, bool allCurrent, const QString& doneText);

    /// The result columns of the table that a run filled from data other than those of this revision.
    static TColumnsToCompute ColumnsToCompute(const TSubjects& subjects, quint64 revision);
    /// What a save of the tab computes first from these data.
    static TComputeFirst ComputeFirst(TTabKind kind, const TPilesortsObject& data);
    /// A level partition ("_partition1", ...), not an attribute's ("_partition_sex").
    static bool IsLevelPartition(const QString& name);
    /// A result the data as they stand do not give: the column holds "na" for every subject, not the value of
    /// other data, and counts as of this revision. False when the table has no such column.
    static bool MarkNotAvailable(TSubjects& subjects, const QString& name, quint64 revision);

private:
    std::map<TTabKind, quint64> m_shown;
};
