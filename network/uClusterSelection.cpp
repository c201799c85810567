// SPDX-License-Identifier: MIT
// Cluster lines and colour lines of the ticked clusters of a partition.
#include "network/uClusterSelection.h"

#include "network/uObjectSpaceQuery.h"

// Works through the categories in order, asking the columns for the IDs equal to each. The first
// failed query ends the build with that error, and any lines built so far are discarded.
TResult<TClusterTexts> BuildClusterTexts(const TDLColumnList& columns, const QString& variable,
                                         const QStringList& categories, const QStringList& colors)
{
    QStringList clusterLines;
    QStringList colorLines;
    for (qsizetype index = 0; index < categories.size(); ++index) {
        TResult<QStringList> members = columns.SelectIDsEqual(variable, categories[index]);
        if (!members) {
            return TResult<TClusterTexts>::Failure(members.error());
        }
        const QString line = members.value().join(QLatin1Char(' ')).trimmed();
        if (line.isEmpty()) {
            continue;
        }
        clusterLines.append(line);
        // A ticked cluster with no colour text at its position gets "clBlack", so both texts
        // always have the same number of lines.
        colorLines.append(index < colors.size() ? colors[index] : QStringLiteral("clBlack"));
    }
    return TClusterTexts{clusterLines.join(QStringLiteral("\r\n")), colorLines.join(QStringLiteral("\r\n"))};
}
