// SPDX-License-Identifier: MIT
// Attribute query of a map: conditions over attributes joined by OR and AND, evaluated to a list of IDs.
#include "network/uObjectSpaceQuery.h"

#include "core/uCommonObjects.h"

#include <QSet>

namespace {

// Failure texts returned in TResult or TStatus by the column list's builder and selectors and by
// the operator parser; EvaluateQuery passes them on unchanged.
const QString MissingKeyMessage = QStringLiteral("Missing ID field or ID not at correct position in Data");
const QString LengthMismatchMessage =
    QStringLiteral("Number of column values don't match number of ID values");
const QString UnknownVariableMessage = QStringLiteral("Variable name not found");
const QString UnknownBooleanMessage = QStringLiteral("Unknown Boolean Type");

/// IDs and categories compare without regard to case: through their case-folded forms.
QSet<QString> FoldedSet(const QStringList& texts)
{
    QSet<QString> folded;
    folded.reserve(texts.size());
    for (const QString& text : texts) {
        folded.insert(text.toCaseFolded());
    }
    return folded;
}

} // namespace

// Left is kept as it stands, duplicates included. Each right ID whose folded form is not yet held
// is appended, so ("a", "B") with ("b", "C", "c") gives ("a", "B", "C").
QStringList UnionIDs(const QStringList& left, const QStringList& right)
{
    QStringList result = left;
    QSet<QString> held = FoldedSet(left);
    for (const QString& id : right) {
        if (!held.contains(id.toCaseFolded())) {
            held.insert(id.toCaseFolded());
            result.append(id);
        }
    }
    return result;
}

// Walks the shorter list, or left when the sizes are equal. It keeps each ID in that list's order
// and spelling whose folded form occurs in the other list, each folded ID once, so the spelling in
// the result depends on which list is shorter.
QStringList IntersectIDs(const QStringList& left, const QStringList& right)
{
    const bool walkRight = right.size() < left.size();
    const QStringList& walked = walkRight ? right : left;
    const QSet<QString> other = FoldedSet(walkRight ? left : right);
    QStringList result;
    QSet<QString> held;
    for (const QString& id : walked) {
        const QString folded = id.toCaseFolded();
        if (other.contains(folded) && !held.contains(folded)) {
            held.insert(folded);
            result.append(id);
        }
    }
    return result;
}

namespace {

// Post-order walk. A condition node selects its IDs from the columns; a Boolean node evaluates its
// left operand, then its right, then combines their IDs. Every node keeps its own IDs, and the
// first failure stops the walk and is passed up unchanged.
TStatus EvaluateNode(TExpressionNode& node, const TDLColumnList& columns)
{
    if (const auto* condition = dynamic_cast<const TVariableExpressionNode*>(&node)) {
        TResult<QStringList> ids = columns.SelectIDs(condition->Variable, condition->Categories);
        if (!ids) {
            return TStatus::Failure(ids.error());
        }
        node.IDs = std::move(ids.value());
        return {};
    }
    const auto& boolean = static_cast<const TBooleanExpressionNode&>(node);
    for (TExpressionNode* operand : {node.Left.get(), node.Right.get()}) {
        if (const TStatus status = EvaluateNode(*operand, columns); !status) {
            return status;
        }
    }
    node.IDs = boolean.Operator == TBooleanExpressionNode::Or ? UnionIDs(node.Left->IDs, node.Right->IDs)
                                                              : IntersectIDs(node.Left->IDs, node.Right->IDs);
    return {};
}

// An AND chain is wrapped in "( … )" only where it is not itself under an AND. So OR(AND(a, b), c)
// gives "( a AND b ) OR c", while nested ANDs share one pair of parentheses.
QString NodeText(const TExpressionNode& node, bool belowAnd)
{
    if (const auto* condition = dynamic_cast<const TVariableExpressionNode*>(&node)) {
        if (condition->Categories.size() == 1) {
            return condition->Variable + QStringLiteral(" is ") + condition->Categories.first();
        }
        return condition->Variable + QStringLiteral(" in [") + condition->Categories.join(QLatin1Char(',')) +
               QLatin1Char(']');
    }
    const auto& boolean = static_cast<const TBooleanExpressionNode&>(node);
    if (boolean.Operator == TBooleanExpressionNode::Or) {
        return NodeText(*node.Left, belowAnd) + QStringLiteral(" OR ") + NodeText(*node.Right, belowAnd);
    }
    const QString inner = NodeText(*node.Left, true) + QStringLiteral(" AND ") + NodeText(*node.Right, true);
    return belowAnd ? inner : QStringLiteral("( ") + inner + QStringLiteral(" )");
}

bool IsBoolean(const std::unique_ptr<TExpressionNode>& token)
{
    return dynamic_cast<const TBooleanExpressionNode*>(token.get()) != nullptr;
}

// Called only on tokens already known to be Boolean: Build checks the odd positions, and it checks
// root with IsBoolean first.
TBooleanExpressionNode::TOperator OperatorOf(const std::unique_ptr<TExpressionNode>& token)
{
    return static_cast<const TBooleanExpressionNode&>(*token).Operator;
}

} // namespace

TResult<TDLColumnList> TDLColumnList::Create(const TSubjects& subjects)
{
    return CreateFiltered(subjects, false);
}

TResult<TDLColumnList> TDLColumnList::CreatePartitions(const TSubjects& subjects)
{
    return CreateFiltered(subjects, true);
}

// An empty variable list gives an empty list without error. Otherwise the key column must exist,
// and every column, even one skipped for partitionsOnly, must have as many cells as the key
// column. m_names and m_columns stay parallel.
TResult<TDLColumnList> TDLColumnList::CreateFiltered(const TSubjects& subjects, bool partitionsOnly)
{
    TDLColumnList list;
    const TVariables& variables = subjects.Variables();
    if (variables.Count() == 0) {
        return list;
    }
    // The key need not be first nor be named "ID": a table whose key stands elsewhere is valid data.
    const int key = variables.IndexOfKind(vkKey);
    if (key < 0) {
        return TResult<TDLColumnList>::Failure(MissingKeyMessage);
    }
    const QStringList ids = subjects.Data().GetCol(key);
    list.m_keyName = variables.Name(key);
    list.m_names.reserve(std::size_t(variables.Count()));
    list.m_columns.reserve(std::size_t(variables.Count()));
    for (int variable = 0; variable < variables.Count(); ++variable) {
        const QStringList values = subjects.Data().GetCol(variable);
        if (values.size() != ids.size()) {
            return TResult<TDLColumnList>::Failure(LengthMismatchMessage);
        }
        // Partition columns are recognised only by the case-sensitive prefix "_partition".
        if (partitionsOnly && !variables.Name(variable).startsWith(QLatin1String("_partition"))) {
            continue;
        }
        std::vector<TIDColumnPair> pairs;
        pairs.reserve(std::size_t(ids.size()));
        for (qsizetype row = 0; row < ids.size(); ++row) {
            pairs.push_back({ids[row], values[row]});
        }
        list.m_names.push_back(variables.Name(variable));
        list.m_columns.push_back(std::move(pairs));
    }
    return list;
}

// Linear, case-insensitive search; when two names differ only in case, the first one wins.
int TDLColumnList::IndexOf(const QString& variable) const
{
    for (int index = 0; index < Count(); ++index) {
        if (m_names[std::size_t(index)].compare(variable, Qt::CaseInsensitive) == 0) {
            return index;
        }
    }
    return -1;
}

// Builds the "name=value" lines that TBoxVariables::Merge reads, column by column in row order.
// Only cells exactly "na" are left out (the match is case-sensitive), so a column holding only
// "na" yields no line.
QStringList TDLColumnList::GetColumnLines() const
{
    QStringList lines;
    const QString missing = QStringLiteral("na");
    for (int index = 0; index < Count(); ++index) {
        for (const TIDColumnPair& pair : m_columns[std::size_t(index)]) {
            if (pair.Value != missing) {
                lines.append(m_names[std::size_t(index)] + QLatin1Char('=') + pair.Value);
            }
        }
    }
    return lines;
}

// Every line, the last included, ends in CR LF, which MergeText splits back into lines.
QString TDLColumnList::GetColumnText() const
{
    QString text;
    for (const QString& line : GetColumnLines()) {
        text += line + QStringLiteral("\r\n");
    }
    return text;
}

// Compares each cell's folded value with the folded categories, so the category "Red" matches a
// cell "RED". IDs come in row order, repeated where the key repeats; an empty category list
// selects nothing.
TResult<QStringList> TDLColumnList::SelectIDs(const QString& variable, const QStringList& categories) const
{
    const int index = IndexOf(variable);
    if (index < 0) {
        return TResult<QStringList>::Failure(UnknownVariableMessage);
    }
    const QSet<QString> accepted = FoldedSet(categories);
    QStringList ids;
    for (const TIDColumnPair& pair : m_columns[std::size_t(index)]) {
        if (accepted.contains(pair.Value.toCaseFolded())) {
            ids.append(pair.ID);
        }
    }
    return ids;
}

// Unlike SelectIDs, this is an exact, case-sensitive match against one category.
TResult<QStringList> TDLColumnList::SelectIDsEqual(const QString& variable, const QString& category) const
{
    const int index = IndexOf(variable);
    if (index < 0) {
        return TResult<QStringList>::Failure(UnknownVariableMessage);
    }
    QStringList ids;
    for (const TIDColumnPair& pair : m_columns[std::size_t(index)]) {
        if (pair.Value == category) {
            ids.append(pair.ID);
        }
    }
    return ids;
}

TResult<TBooleanExpressionNode::TOperator> TBooleanExpressionNode::OperatorFromText(const QString& text)
{
    // toUpper makes "and", "And" and "AND" all give And; any other text, the empty one included,
    // fails.
    const QString upper = text.toUpper();
    if (upper == QLatin1String("AND")) {
        return And;
    }
    if (upper == QLatin1String("OR")) {
        return Or;
    }
    return TResult<TOperator>::Failure(UnknownBooleanMessage);
}

// The tree is left empty when the tokens do not alternate condition, operator, condition, or when
// a token is null. A single condition becomes the whole tree.
void TExpressionTree::Build(TTokens tokens)
{
    m_root.reset();
    // The shape variable (Boolean variable)*: variables at even positions, operators at odd ones.
    if (tokens.size() % 2 == 0) {
        return;
    }
    for (std::size_t position = 0; position < tokens.size(); ++position) {
        if (!tokens[position] || IsBoolean(tokens[position]) != (position % 2 == 1)) {
            return;
        }
    }
    // Invariant: root is the tree of tokens [0, position) with its last OR operand still open, i.e. the
    // rightmost term (a variable or a chain of ANDs) is root itself or root's right operand when root is OR.
    std::unique_ptr<TExpressionNode> root = std::move(tokens[0]);
    for (std::size_t position = 1; position + 1 < tokens.size(); position += 2) {
        std::unique_ptr<TExpressionNode> op = std::move(tokens[position]);
        std::unique_ptr<TExpressionNode> operand = std::move(tokens[position + 1]);
        const bool rootIsOr = IsBoolean(root) && OperatorOf(root) == TBooleanExpressionNode::Or;
        // For a OR b AND c, root first becomes OR(a, b) and the AND then takes b, giving OR(a,
        // AND(b, c)). For a AND b OR c, the OR wraps all of AND(a, b) because root is not an OR.
        if (OperatorOf(op) == TBooleanExpressionNode::And && rootIsOr) {
            // AND binds tighter: it takes the right operand of the OR.
            op->Left = std::move(root->Right);
            op->Right = std::move(operand);
            root->Right = std::move(op);
        } else {
            op->Left = std::move(root);
            op->Right = std::move(operand);
            root = std::move(op);
        }
    }
    m_root = std::move(root);
}

// An empty tree yields no IDs and no error. Evaluation writes IDs into every node and returns the
// root's list.
TResult<QStringList> TExpressionTree::Evaluate(const TDLColumnList& columns)
{
    if (!m_root) {
        return QStringList();
    }
    if (const TStatus status = EvaluateNode(*m_root, columns); !status) {
        return TResult<QStringList>::Failure(status.error());
    }
    return m_root->IDs;
}

QString TExpressionTree::GetText() const
{
    return m_root ? NodeText(*m_root, false) : QString();
}

QString TQueryResult::IDText() const
{
    QString text;
    for (const QString& id : IDs) {
        text += id + QStringLiteral("\r\n");
    }
    return text;
}

// Conditions are read in order, and each complete one is followed by its Join operator. An unknown
// Join fails the whole query.
TResult<TExpressionTree::TTokens> BuildQueryTokens(const std::vector<TQueryCondition>& conditions,
                                                   const TDLColumnList& columns)
{
    TExpressionTree::TTokens tokens;
    for (const TQueryCondition& condition : conditions) {
        // A box whose variable has left the table since it was filled is incomplete, like one without a
        // choice: skipping it keeps every later run of the query (and of the map) working.
        const bool complete = !condition.Variable.isEmpty() && !condition.Categories.isEmpty() &&
                              columns.IndexOf(condition.Variable) >= 0;
        if (!complete) {
            continue;
        }
        tokens.push_back(std::make_unique<TVariableExpressionNode>(condition.Variable, condition.Categories));
        // An empty Join ends the query here, so every later condition is ignored.
        if (condition.Join.isEmpty()) {
            break;
        }
        TResult<TBooleanExpressionNode::TOperator> op =
            TBooleanExpressionNode::OperatorFromText(condition.Join);
        if (!op) {
            return TResult<TExpressionTree::TTokens>::Failure(op.error());
        }
        tokens.push_back(std::make_unique<TBooleanExpressionNode>(op.value()));
    }
    // The last kept condition may carry a Join with nothing after it. Dropping that dangling
    // operator keeps the alternating shape that Build requires.
    if (!tokens.empty() && IsBoolean(tokens.back())) {
        tokens.pop_back();
    }
    return tokens;
}

TResult<TQueryResult> EvaluateQuery(const std::vector<TQueryCondition>& conditions,
                                    const TDLColumnList& columns)
{
    TResult<TExpressionTree::TTokens> tokens = BuildQueryTokens(conditions, columns);
    if (!tokens) {
        return TResult<TQueryResult>::Failure(tokens.error());
    }
    TQueryResult result;
    // With no complete condition, the result has empty Text and no IDs, and this is not a failure.
    if (tokens.value().empty()) {
        return result;
    }
    TExpressionTree tree;
    tree.Build(std::move(tokens.value()));
    TResult<QStringList> ids = tree.Evaluate(columns);
    if (!ids) {
        return TResult<TQueryResult>::Failure(ids.error());
    }
    result.Text = tree.GetText();
    result.IDs = std::move(ids.value());
    return result;
}
