// SPDX-License-Identifier: MIT
// Enabling and disabling the rows of an item or respondent table by ticked attribute values.
#pragma once

#include <QString>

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
};
