// SPDX-License-Identifier: MIT
// Enabling and disabling the rows of an item or respondent table by ticked attribute values.
#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

#include <utility>
#include <vector>

class TSubjects;

/// How the ticked values of several attributes combine.
enum class TFilterLogic
{
    And,
    Or,
    Replace
};

/// \brief One attribute of a filtering tree: its own tick and the tick of each of its values.
struct TFilterAttribute
{
    QString Name;
    bool Checked = true;
    std::vector<std::pair<QString, bool>> Values; ///< value text, ticked
};

/// \brief The ticks of a whole filtering tree.
struct TAttributeFilter
{
    std::vector<TFilterAttribute> Attributes;
    TFilterLogic Logic = TFilterLogic::Replace;

    /// True when no node (attribute or value) is unticked; an empty filter gives true.
    bool AllChecked() const;
    /// True when no node is ticked; an empty filter gives true.
    bool NoneChecked() const;
    /// Some attribute node is ticked.
    bool SomeAttributeChecked() const;

    /// Sets the enabled flag of every row of the table: all ticked enables every row, nothing ticked disables
    /// every row, otherwise each row is judged on its own values: a row with an empty ID never passes; with
    /// OR, a ticked attribute admits every row, else a row passes when some attribute has a ticked value
    /// equal to the row's value; with AND and REPLACE, every attribute with a ticked value must have one
    /// equal to the row's value. Values compare with A-Z lower-cased only. Cost O(rows x attributes).
    void Apply(TSubjects& subjects) const;
    /// What Apply would set, row by row, without setting it.
    std::vector<bool> Verdicts(const TSubjects& subjects) const;
};

/// \brief The user's own decisions on single rows, by ID (case ignored): a row included or excluded whatever
/// a filter says. They stand on top of the filter's verdict until the user takes them back.
class TRowDecisions
{
public:
    void Decide(const QString& id, bool enabled);
    void Forget(const QString& id);
    void Clear() { m_decisions.clear(); }
    bool IsEmpty() const { return m_decisions.isEmpty(); }
    /// 1 included, 0 excluded, -1 no decision.
    int Decision(const QString& id) const;
    /// The verdict with the decision on the ID on top.
    bool Passes(const QString& id, bool verdict) const;

private:
    QHash<QString, bool> m_decisions; ///< lower-cased ID -> enabled
};

/// The enabled flag of every row with an ID, by lower-cased ID.
QHash<QString, bool> EnabledFlagsByID(const TSubjects& subjects);

/// Every row whose ID (case ignored) has a flag in flags takes it; the others keep theirs. A table read from
/// a text that carries no enabled flags takes back the flags the user left, so that only what the text
/// changed is new.
void TakeEnabledFlagsByID(TSubjects& subjects, const QHash<QString, bool>& flags);

/// \brief How a filter and the enabled flags the user typed meet, in both programs. After an edit of a table
/// has been taken over while a filter holds: a row whose flag the edit changed (its flag in flagsBefore,
/// looked up by lower-cased ID, differs from its flag now) and whose flag now is not what the filter's
/// verdict with the decisions on top gives is the user's own decision on that row: it is recorded in
/// decisions, and kept over the filter from then on. Then every row takes the verdict with the decisions on
/// top. A typed flag is thus never put back by the filter; a row new to the table (its ID not in
/// flagsBefore) takes the verdict. verdict holds one entry per row. Returns the IDs recorded, in row order.
QStringList KeepTypedFlags(TSubjects& subjects, const QHash<QString, bool>& flagsBefore,
                           const std::vector<bool>& verdict, TRowDecisions& decisions);

/// Every row takes the verdict with the decision on its ID on top; verdict holds one entry per row. A new
/// verdict of the same ticks (another logic) thus leaves the user's decisions standing.
void SetFlagsFromVerdicts(TSubjects& subjects, const std::vector<bool>& verdict,
                          const TRowDecisions& decisions);
