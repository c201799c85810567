// SPDX-License-Identifier: MIT
// Attribute query of a map: conditions over attributes joined by OR and AND, evaluated to a list of IDs.
#pragma once

#include "core/uResult.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

class TSubjects;

/// \brief One cell of an attribute column with the ID of its row.
struct TIDColumnPair
{
    QString ID;
    QString Value;
};

/// \brief The attribute table of the items or respondents as columns of (ID, value) pairs, one column per
/// variable in the table's order (the key included), one pair per row in row order, enabled or not.
class TDLColumnList
{
public:
    /// Builds the columns of subjects. The IDs come from the key variable wherever it stands. Fails with
    /// "Missing ID field or ID not at correct position in Data" when the table has variables but no key, and
    /// with "Number of column values don't match number of ID values" when a column is shorter or longer
    /// than the key column. A table without variables gives an empty list.
    static TResult<TDLColumnList> Create(const TSubjects& subjects);
    /// The columns of the clustering results only: the variables whose name begins with "_partition" (the
    /// key still supplies the IDs but is no column). Fails as Create does.
    static TResult<TDLColumnList> CreatePartitions(const TSubjects& subjects);

    int Count() const { return int(m_names.size()); }
    QString Name(int index) const { return m_names.at(std::size_t(index)); }
    /// The name of the key variable (empty for an empty list); the first condition of a query is put on it.
    QString KeyName() const { return m_keyName; }
    /// Index of the variable, without regard to case; −1 when the list does not hold it.
    int IndexOf(const QString& variable) const;
    const std::vector<TIDColumnPair>& Pairs(int index) const { return m_columns.at(std::size_t(index)); }

    /// The lines that feed the condition boxes: for each variable in order, for each row whose value is not
    /// exactly "na" (lower case), "name=value". Values repeat as often as rows carry them.
    QStringList GetColumnLines() const;
    /// The same lines, each ended by CR LF.
    QString GetColumnText() const;
    /// The IDs of the rows, in row order, whose value of the variable is one of the categories (compared
    /// without regard to case: a checked category NA matches the rows "NA" and "na"). Fails with
    /// "Variable name not found" when the list does not hold the variable. Linear in rows + categories.
    TResult<QStringList> SelectIDs(const QString& variable, const QStringList& categories) const;
    /// The IDs of the rows, in row order, whose value of the variable equals the category exactly (with
    /// case). Fails with "Variable name not found" when the list does not hold the variable.
    TResult<QStringList> SelectIDsEqual(const QString& variable, const QString& category) const;

private:
    static TResult<TDLColumnList> CreateFiltered(const TSubjects& subjects, bool partitionsOnly);

    std::vector<QString> m_names;
    std::vector<std::vector<TIDColumnPair>> m_columns;
    QString m_keyName;
};

/// \brief A node of a query's expression tree with its result after evaluation.
class TExpressionNode
{
public:
    virtual ~TExpressionNode() = default;
    /// The node's result: IDs in order, after `TExpressionTree::Evaluate`.
    QStringList IDs;
    std::unique_ptr<TExpressionNode> Left;
    std::unique_ptr<TExpressionNode> Right;
};

/// \brief A condition: the value of `Variable` is one of `Categories`.
class TVariableExpressionNode : public TExpressionNode
{
public:
    TVariableExpressionNode(QString variable, QStringList categories)
        : Variable(std::move(variable)), Categories(std::move(categories))
    {
    }
    QString Variable;
    /// The accepted values, in the order the condition lists them.
    QStringList Categories;
};

/// \brief OR or AND of its two operands.
class TBooleanExpressionNode : public TExpressionNode
{
public:
    enum TOperator : std::uint8_t
    {
        And = 0,
        Or = 1
    };
    explicit TBooleanExpressionNode(TOperator op) : Operator(op) {}
    /// "AND" or "OR" in any case; anything else fails with "Unknown Boolean Type".
    static TResult<TOperator> OperatorFromText(const QString& text);
    TOperator Operator;
};

/// \brief The expression tree of a query: AND binds tighter than OR, operators of equal strength group from
/// the left (A OR B AND C is OR(A, AND(B, C)); A OR B OR C is OR(OR(A, B), C)).
class TExpressionTree
{
public:
    using TTokens = std::vector<std::unique_ptr<TExpressionNode>>;

    /// Drops every node.
    void Clear() { m_root.reset(); }
    /// Builds the tree from tokens of the shape variable (Boolean variable)*, taking ownership of them.
    /// Other shapes are a caller's bug: the tree is then left empty.
    void Build(TTokens tokens);
    const TExpressionNode* Root() const { return m_root.get(); }
    /// Evaluates every node and returns the root's IDs (none without a root). Fails with "Variable name not
    /// found" when a condition names a variable the column list does not hold.
    ///   OR: the left IDs, then the right IDs the result does not hold yet (without regard to case);
    ///   AND: walking the right IDs when there are strictly fewer, else the left ones, the IDs the other side
    ///   holds and the result does not yet.
    /// Linear in the number of IDs at each node (hash sets of case-folded IDs).
    TResult<QStringList> Evaluate(const TDLColumnList& columns);
    /// The query in words, e.g. "Color in [Blue,Red] OR ( Shape is Circle AND ID is 7 )"; empty without root.
    QString GetText() const;

private:
    std::unique_ptr<TExpressionNode> m_root;
};

/// The left IDs, then the right IDs that the result does not hold yet, compared without regard to case.
QStringList UnionIDs(const QStringList& left, const QStringList& right);
/// Walking the right IDs when there are strictly fewer, else the left ones: the IDs the other list holds and
/// the result does not hold yet, compared without regard to case.
QStringList IntersectIDs(const QStringList& left, const QStringList& right);

/// \brief One condition box of the query panel: its variable, its checked categories in the box's order and
/// the join ("", "OR" or "AND") to the next box.
struct TQueryCondition
{
    QString Variable;
    QStringList Categories;
    QString Join;
};

/// \brief What a query reports to its map: the text and the IDs.
struct TQueryResult
{
    /// Each ID followed by CR LF; empty for no ID.
    QString IDText() const;

    QString Text;
    QStringList IDs;
};

/// The tokens of the conditions, top to bottom: a condition that is incomplete (no variable, no category, or
/// a variable the column list no longer holds) is dropped with its join; a trailing join is dropped; a
/// complete condition with an empty join ends the query (the panel keeps such a box last). Fails with
/// "Unknown Boolean Type" for a join other than "", "OR" and "AND" (any case).
TResult<TExpressionTree::TTokens> BuildQueryTokens(const std::vector<TQueryCondition>& conditions,
                                                   const TDLColumnList& columns);

/// Evaluates the conditions over the columns: the query text and the IDs; both empty when no condition is
/// complete.
TResult<TQueryResult> EvaluateQuery(const std::vector<TQueryCondition>& conditions,
                                    const TDLColumnList& columns);
