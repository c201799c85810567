// SPDX-License-Identifier: MIT
// The clusters a cluster panel hands its map: member IDs per ticked cluster and one colour per cluster.
#pragma once

#include "core/uResult.h"

#include <QString>
#include <QStringList>

class TDLColumnList;

/// \brief Cluster lines (member IDs joined by single blanks) and colour lines, in the same order.
struct TClusterTexts
{
    QString Clusters;
    QString Colors;
};

/// For each ticked cluster (a category of the partition variable, in the box's order) with the colour text
/// of the same position: the IDs whose partition value equals the category exactly. A cluster without
/// members gives no line, and neither does its colour, so that line k of the colours always belongs to line
/// k of the clusters. Lines are joined by CR LF. Fails with "Variable name not found" for a variable the
/// columns do not hold.
TResult<TClusterTexts> BuildClusterTexts(const TDLColumnList& columns, const QString& variable,
                                         const QStringList& categories, const QStringList& colors);
