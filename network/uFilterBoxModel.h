// SPDX-License-Identifier: MIT
// What a condition box knows of the attribute table: variables with their distinct values, gathered from the
// column lines its panel hands it, and the colours the cluster panel gives its categories.
#pragma once

#include "network/DGraphs.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <array>
#include <vector>

/// \brief Variable names in the order first seen, each with its distinct values in the order first seen.
/// Names and values are compared without regard to case (the form seen first wins). Nothing is ever
/// removed: a variable that leaves the table stays.
class TBoxVariables
{
public:
    /// Merges lines "name=value" (split at the first "="; the value may hold "=" itself); lines without "="
    /// are skipped.
    void Merge(const QStringList& lines);
    /// Merges a text of such lines, ended by CR LF or LF.
    void MergeText(const QString& text);

    QStringList Names() const;
    int Count() const { return int(m_entries.size()); }
    /// The variable's values in the order first seen; empty for an unknown name.
    QStringList Values(const QString& name) const;

private:
    struct TEntry
    {
        QString Name;
        QStringList Values;
        QHash<QString, bool> Folded; ///< case-folded values held
    };
    std::vector<TEntry> m_entries;
    QHash<QString, int> m_index; ///< case-folded name -> entry
};

/// Sorts category texts alphabetically without regard to case ("10" before "2"); equal texts keep their
/// order.
void SortCategories(QStringList& categories);

/// The colours a cluster panel gives its categories in turn: black, blue, fuchsia, gray, green, lime, maroon,
/// navy, olive, purple, red, teal, yellow.
extern const std::array<TColor, 13> BoxColors;
/// Category i's colour: entry i mod 13 of the table.
TColor BoxColor(int index);
