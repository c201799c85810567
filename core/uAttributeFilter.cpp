// SPDX-License-Identifier: MIT
#include "core/uAttributeFilter.h"

#include "core/uCommonObjects.h"

#include <QSet>

#include <algorithm>

namespace {

/// Values compare with the letters A to Z lower-cased, nothing else.
QString FilterKey(const QString& text)
{
    // Only ASCII capitals move by 32 ("Male" becomes "male"). Other letters keep their case, so
    // "Ä" and "ä" stay different keys.
    QString result = text;
    for (QChar& c : result) {
        if (c >= u'A' && c <= u'Z') {
            c = QChar(c.unicode() + 32);
        }
    }
    return result;
}

} // namespace

bool TAttributeFilter::AllChecked() const
{
    for (const TFilterAttribute& attribute : Attributes) {
        // An attribute that is itself unticked makes the filter not all-checked, even when all of
        // its values are ticked.
        if (!attribute.Checked) {
            return false;
        }
        for (const auto& value : attribute.Values) {
            if (!value.second) {
                return false;
            }
        }
    }
    return true;
}

bool TAttributeFilter::NoneChecked() const
{
    for (const TFilterAttribute& attribute : Attributes) {
        if (attribute.Checked) {
            return false;
        }
        for (const auto& value : attribute.Values) {
            if (value.second) {
                return false;
            }
        }
    }
    return true;
}

bool TAttributeFilter::SomeAttributeChecked() const
{
    for (const TFilterAttribute& attribute : Attributes) {
        if (attribute.Checked) {
            return true;
        }
    }
    return false;
}

void TAttributeFilter::Apply(TSubjects& subjects) const
{
    // With an empty filter AllChecked is true, so every row is enabled.
    if (AllChecked()) {
        subjects.EnableAll(true);
        return;
    }
    if (NoneChecked()) {
        subjects.EnableAll(false);
        return;
    }
    // The verdicts come from the same rules Verdicts applies, so Apply and Verdicts cannot
    // disagree.
    const std::vector<bool> pass = Verdicts(subjects);
    for (int row = 0; row < int(pass.size()); ++row) {
        subjects.SetEnabled(row, pass[std::size_t(row)]);
    }
}

std::vector<bool> TAttributeFilter::Verdicts(const TSubjects& subjects) const
{
    const int rows = subjects.Data().RowCount();
    if (AllChecked()) {
        return std::vector<bool>(std::size_t(rows), true);
    }
    if (NoneChecked()) {
        return std::vector<bool>(std::size_t(rows), false);
    }
    // This is computed once for all rows. Under OR, a ticked attribute node admits every row that
    // has an ID.
    const bool someAttribute = SomeAttributeChecked();
    // Per attribute: its column and its ticked values, lower-cased once.
    struct TTicked
    {
        int Column = -1;
        QSet<QString> Values;
    };
    std::vector<TTicked> ticked;
    for (const TFilterAttribute& attribute : Attributes) {
        TTicked entry;
        // A name that is not a variable gives column -1. Such an entry never matches, so under AND
        // it fails every row.
        entry.Column = subjects.Variables().IndexOf(attribute.Name);
        for (const auto& value : attribute.Values) {
            if (value.second) {
                entry.Values.insert(FilterKey(value.first));
            }
        }
        // An attribute with no ticked value constrains nothing and is left out. Under AND, ticked
        // may then be empty, and every row with an ID passes.
        if (!entry.Values.isEmpty()) {
            ticked.push_back(std::move(entry));
        }
    }
    // Without a key column, every ID is empty and every row fails.
    const int keyColumn = subjects.Variables().IndexOfKind(vkKey);
    const TStringMatrix& data = subjects.Data();
    std::vector<bool> pass(std::size_t(rows), false);
    for (int row = 0; row < rows; ++row) {
        const QString id = keyColumn >= 0 ? data.GetCell(keyColumn, row) : QString();
        if (id.isEmpty()) {
            continue;
        }
        if (Logic == TFilterLogic::Or) {
            // When some attribute is ticked, any starts true and the loop breaks before testing a
            // value. Example: Sex ticked with only "F" ticked still admits "M" rows.
            bool any = someAttribute;
            for (const TTicked& entry : ticked) {
                if (any) {
                    break;
                }
                any = entry.Column >= 0 && entry.Values.contains(FilterKey(data.GetCell(entry.Column, row)));
            }
            pass[std::size_t(row)] = any;
        } else {
            // AND and REPLACE both take this branch.
            bool all = true;
            for (const TTicked& entry : ticked) {
                if (entry.Column < 0 || !entry.Values.contains(FilterKey(data.GetCell(entry.Column, row)))) {
                    all = false;
                    break;
                }
            }
            pass[std::size_t(row)] = all;
        }
    }
    return pass;
}

void TRowDecisions::Decide(const QString& id, bool enabled)
{
    // Keys are lower-cased, so "R1" and "r1" share one decision, and a later call replaces an
    // earlier one.
    m_decisions.insert(id.toLower(), enabled);
}

void TRowDecisions::Forget(const QString& id)
{
    m_decisions.remove(id.toLower());
}

int TRowDecisions::Decision(const QString& id) const
{
    const auto found = m_decisions.constFind(id.toLower());
    return found == m_decisions.cend() ? -1 : (found.value() ? 1 : 0);
}

bool TRowDecisions::Passes(const QString& id, bool verdict) const
{
    const int decision = Decision(id);
    // A decision, where one exists, overrides the verdict whatever it is.
    return decision < 0 ? verdict : decision == 1;
}

QHash<QString, bool> EnabledFlagsByID(const TSubjects& subjects)
{
    QHash<QString, bool> flags;
    const QStringList ids = subjects.GetIDs();
    for (int row = 0; row < ids.size(); ++row) {
        if (!ids[row].isEmpty()) {
            // For IDs equal apart from case, the later row's flag replaces the earlier one.
            flags.insert(ids[row].toLower(), subjects.IsEnabled(row));
        }
    }
    return flags;
}

void TakeEnabledFlagsByID(TSubjects& subjects, const QHash<QString, bool>& flags)
{
    const QStringList ids = subjects.GetIDs();
    for (int row = 0; row < ids.size(); ++row) {
        const auto found = flags.constFind(ids[row].toLower());
        // A row with an empty ID, or one not in flags, keeps its current flag.
        if (!ids[row].isEmpty() && found != flags.cend()) {
            subjects.SetEnabled(row, found.value());
        }
    }
}

QStringList KeepTypedFlags(TSubjects& subjects, const QHash<QString, bool>& flagsBefore,
                           const std::vector<bool>& verdict, TRowDecisions& decisions)
{
    QStringList recorded;
    const QStringList ids = subjects.GetIDs();
    // Rows beyond the shorter of the IDs and the verdicts are left untouched.
    const int rows = std::min(int(ids.size()), int(verdict.size()));
    for (int row = 0; row < rows; ++row) {
        const QString& id = ids[row];
        const auto before = flagsBefore.constFind(id.toLower());
        if (id.isEmpty() || before == flagsBefore.cend()) {
            continue;
        }
        const bool now = subjects.IsEnabled(row);
        // Example: a row was disabled and is now enabled, while its verdict is false and it has no
        // decision. Passes gives false, which differs from now, so the decision "enabled" is
        // recorded. Had the verdict been true, nothing would be recorded.
        if (now != before.value() && now != decisions.Passes(id, verdict[std::size_t(row)])) {
            decisions.Decide(id, now);
            recorded.append(id);
        }
    }
    // This runs after the decisions are recorded, so each recorded row gets back its typed flag
    // and every other row takes the filter's verdict.
    SetFlagsFromVerdicts(subjects, verdict, decisions);
    return recorded;
}

void SetFlagsFromVerdicts(TSubjects& subjects, const std::vector<bool>& verdict,
                          const TRowDecisions& decisions)
{
    const QStringList ids = subjects.GetIDs();
    const int rows = std::min(int(ids.size()), int(verdict.size()));
    for (int row = 0; row < rows; ++row) {
        // Rows with no decision take their verdict exactly.
        subjects.SetEnabled(row, decisions.Passes(ids[row], verdict[std::size_t(row)]));
    }
}
