// SPDX-License-Identifier: MIT
#include "core/uStudyState.h"

#include "core/uCommonObjects.h"
#include "core/uPilesorts.h"

#include <algorithm>

// Revision 0 erases the view's entry instead of storing a zero, so Shown finds nothing and returns
// 0; Current and Marked then both read false for that view.
void TStudyState::SetShown(TTabKind kind, quint64 revision)
{
    if (revision == 0) {
        m_shown.erase(kind);
    } else {
        m_shown[kind] = revision;
    }
}

quint64 TStudyState::Shown(TTabKind kind) const
{
    const auto found = m_shown.find(kind);
    return found == m_shown.end() ? 0 : found->second;
}

// The && lets visible run only for kinds that are already marked, and any_of stops at the first
// match. An empty span gives false.
bool TStudyState::MarkedInSight(std::span<const TTabKind> kinds, quint64 revision,
                                const std::function<bool(TTabKind)>& visible) const
{
    return std::any_of(kinds.begin(), kinds.end(),
                       [&](TTabKind kind) { return Marked(kind, revision) && visible(kind); });
}

// With doneText "Done": status "Done" and allCurrent false give ""; status "" and allCurrent true
// give "Done". Any other status, such as one a command left, comes back unchanged either way.
QString TStudyState::StatusAfter(const QString& status, bool allCurrent, const QString& doneText)
{
    if (!allCurrent && status == doneText) {
        return QString();
    }
    if (allCurrent && status.isEmpty()) {
        return doneText;
    }
    return status;
}

// Each system column the table holds from other data goes into one bucket by its name, compared
// without regard to case; a name matching none of the patterns is left out. For "_partition_sex",
// mid(11) gives "sex". "sex" goes to Attributes while the table still has that variable; otherwise
// the whole name goes to Unmakeable.
TColumnsToCompute TStudyState::ColumnsToCompute(const TSubjects& subjects, quint64 revision)
{
    TColumnsToCompute columns;
    const QString attributePrefix = QStringLiteral("_partition_");
    for (const QString& name : subjects.SystemColumnsNotOf(revision)) {
        if (name.compare(QStringLiteral("_competence"), Qt::CaseInsensitive) == 0) {
            columns.Competence = true;
        } else if (IsLevelPartition(name)) {
            columns.LevelPartitions << name;
        } else if (name.startsWith(attributePrefix, Qt::CaseInsensitive)) {
            const QString attribute = name.mid(attributePrefix.size());
            if (subjects.Variables().IndexOf(attribute) >= 0) {
                columns.Attributes << attribute;
            } else {
                columns.Unmakeable << name;
            }
        }
    }
    return columns;
}

// The three table tabs always ask for the result columns. Consensus and clustering are asked for
// only when a result exists and is not current; every other kind gets Nothing.
TComputeFirst TStudyState::ComputeFirst(TTabKind kind, const TPilesortsObject& data)
{
    switch (kind) {
    case TTabKind::Source:
    case TTabKind::ItemAttr:
    case TTabKind::RespAttr:
        return TComputeFirst::Columns;
    case TTabKind::RespComp:
        // No consensus was run (a negative ratio): there is nothing to bring up to date.
        return data.Pilesorts.EigenRatio >= 0 && !data.ConsensusCurrent() ? TComputeFirst::Consensus
                                                                          : TComputeFirst::Nothing;
    case TTabKind::ItemUltr:
    case TTabKind::RespUltr: {
        // The side picks both the table whose partitions are checked and the flag passed to
        // PartitionsCurrent.
        const bool items = kind == TTabKind::ItemUltr;
        const TSubjects& subjects = items ? data.Items : data.Respondents;
        return subjects.Partitions().HasResults() && !data.PartitionsCurrent(items)
                   ? TComputeFirst::Clustering
                   : TComputeFirst::Nothing;
    }
    default:
        return TComputeFirst::Nothing;
    }
}

// "_partition1" and plain "_partition" pass. "_Partition_sex" fails because the second test also
// ignores case.
bool TStudyState::IsLevelPartition(const QString& name)
{
    return name.startsWith(QStringLiteral("_partition"), Qt::CaseInsensitive) &&
           !name.startsWith(QStringLiteral("_partition_"), Qt::CaseInsensitive);
}

// Every row gets "na", enabled or not. Setting the column's revision afterwards is what makes it
// count as of this revision.
bool TStudyState::MarkNotAvailable(TSubjects& subjects, const QString& name, quint64 revision)
{
    const int column = subjects.Variables().IndexOf(name);
    if (column < 0) {
        return false;
    }
    TStringMatrix& table = subjects.EditData();
    for (int row = 0; row < table.RowCount(); ++row) {
        table.SetCell(column, row, QStringLiteral("na"));
    }
    subjects.SetColumnRevision(name, revision);
    return true;
}
