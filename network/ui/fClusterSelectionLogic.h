// SPDX-License-Identifier: MIT
// The cluster panel of a map: one condition box over the clustering results, whose ticked clusters and their
// colours go to the map as outlines.
#pragma once

#include "core/uResult.h"
#include "network/uObjectSpaceQuery.h"

#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <optional>

class QFrame;
class QScrollArea;
class QVBoxLayout;
class TSubjects;
class TfrmFilterBox;

/// \brief A borderless panel, 197 pixels wide, with one condition box whose variables are the partitions
/// ("_partition..." variables) of the table, whose categories are cluster numbers and whose colour square is
/// on. Every change of the box hands the receiver one line of member IDs and one colour per ticked cluster.
class TfrmClusterSelectionLogic : public QWidget
{
    Q_OBJECT
public:
    /// The receiver: cluster lines (IDs joined by blanks) and colour lines, both joined by CR LF.
    using TClustersEvent = std::function<void(const QString& clusters, const QString& colors)>;

    explicit TfrmClusterSelectionLogic(QWidget* parent = nullptr);
    ~TfrmClusterSelectionLogic() override;

    /// New columns from the table (a failure reaches the caller), one new box, the receiver, then Refresh.
    TStatus Init(const TSubjects& subjects, TClustersEvent onClusters);
    /// The box chooses its first partition, which fills, ticks and colours its clusters and refreshes.
    void SelectFirstVariable();
    /// Hands the receiver the ticked clusters and their colours (two empty texts when none is ticked).
    void Refresh();
    /// The partition chosen (empty when none) and the clusters ticked, in list order.
    QString Variable() const;
    QStringList Checked() const;
    /// Chooses the partition and ticks exactly the clusters given, each with the colour it starts with, and
    /// refreshes: the panel as an undo step left it.
    void RestoreState(const QString& variable, const QStringList& checked);

private:
    /// The tests reach the widgets through it (tests/network/ui/ClusterSelectionLogicTestAccess.h).
    friend struct TClusterSelectionLogicTestAccess;

    TfrmFilterBox* Box() const { return m_box; }

    QFrame* Panel1 = nullptr;
    QScrollArea* sbClusterHolder = nullptr;
    QWidget* m_holderContents = nullptr;
    QVBoxLayout* m_holderLayout = nullptr;

    TfrmFilterBox* m_box = nullptr;
    std::optional<TDLColumnList> m_columns;
    TClustersEvent OnClusters;
};
