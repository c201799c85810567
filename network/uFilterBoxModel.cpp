// SPDX-License-Identifier: MIT
// Variables and values of a condition box; the colours of the cluster panel's categories.
#include "network/uFilterBoxModel.h"

#include <algorithm>

void TBoxVariables::Merge(const QStringList& lines)
{
    for (const QString& line : lines) {
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        if (equals < 0) {
            continue;
        }
        const QString name = line.left(equals);
        const QString value = line.mid(equals + 1);
        const QString foldedName = name.toCaseFolded();
        // m_index maps the folded name to the entry's position in m_entries, so "Age" and later
        // "AGE" share one entry named "Age".
        auto found = m_index.constFind(foldedName);
        if (found == m_index.constEnd()) {
            found = m_index.insert(foldedName, int(m_entries.size()));
            m_entries.push_back({name, {}, {}});
        }
        TEntry& entry = m_entries[std::size_t(*found)];
        const QString foldedValue = value.toCaseFolded();
        // The entry's Folded set stops a value seen again in another case from being appended
        // twice; the first spelling is the one kept in Values.
        if (!entry.Folded.contains(foldedValue)) {
            entry.Folded.insert(foldedValue, true);
            entry.Values.append(value);
        }
    }
}

void TBoxVariables::MergeText(const QString& text)
{
    // Empty lines are dropped before the CR is cut, so a line holding only "\r" becomes an empty
    // line here; Merge then skips it because it has no "=".
    QStringList lines = text.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    for (QString& line : lines) {
        if (line.endsWith(QLatin1Char('\r'))) {
            line.chop(1);
        }
    }
    Merge(lines);
}

QStringList TBoxVariables::Names() const
{
    QStringList names;
    for (const TEntry& entry : m_entries) {
        names.append(entry.Name);
    }
    return names;
}

QStringList TBoxVariables::Values(const QString& name) const
{
    const auto found = m_index.constFind(name.toCaseFolded());
    return found == m_index.constEnd() ? QStringList() : m_entries[std::size_t(*found)].Values;
}

void SortCategories(QStringList& categories)
{
    // Case-insensitive comparison makes "b" and "B" equal, and stable_sort then keeps them in
    // their input order.
    std::stable_sort(categories.begin(), categories.end(), [](const QString& a, const QString& b) {
        return QString::compare(a, b, Qt::CaseInsensitive) < 0;
    });
}

const std::array<TColor, 13> BoxColors{0x000000, 0xFF0000, 0xFF00FF, 0x808080, 0x008000, 0x00FF00, 0x000080,
                                       0x800000, 0x008080, 0x800080, 0x0000FF, 0x808000, 0x00FFFF};

TColor BoxColor(int index)
{
    // The index wraps round the table: 13 gives entry 0 again and 14 gives entry 1.
    return BoxColors[std::size_t(index) % BoxColors.size()];
}
