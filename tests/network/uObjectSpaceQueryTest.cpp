// SPDX-License-Identifier: MIT
// Attribute query: column list from the attribute table, tree shapes, ordered union and intersection, the
// query text, incomplete conditions and the key variable wherever it stands.
#include "network/uObjectSpaceQuery.h"

#include "core/uCommonObjects.h"

#include "common/TestSupport.h"

#include <gtest/gtest.h>

namespace {

/// A subject set from a header line and data rows, with the kinds the readers assign.
std::unique_ptr<TSubjects> MakeSubjects(const QString& header, const QStringList& rows)
{
    auto subjects = std::make_unique<TSubjects>();
    subjects->AddDataHeader(header);
    for (const QString& row : rows) {
        subjects->AddDataRow(row);
    }
    subjects->AssignVariableKinds();
    return subjects;
}

// The rows mix the case of Color values, hold both "na" and "NA" under Size, and use IDs 7 and 10.
// Row indices and IDs therefore differ.
std::unique_ptr<TSubjects> Items()
{
    return MakeSubjects(QStringLiteral("ID Color Shape Size"), {
                                                                   QStringLiteral("1 Red Circle 10"),
                                                                   QStringLiteral("2 blue Square na"),
                                                                   QStringLiteral("3 Blue Circle NA"),
                                                                   QStringLiteral("7 red Circle 5"),
                                                                   QStringLiteral("10 Green Triangle 10"),
                                                               });
}

TDLColumnList Columns(const TSubjects& subjects)
{
    // Uses EXPECT rather than ASSERT because this helper returns a value. On failure it hands back
    // an empty list, so the calling test fails later instead of stopping here.
    TResult<TDLColumnList> columns = TDLColumnList::Create(subjects);
    EXPECT_TRUE(columns.ok()) << columns.error().toStdString();
    return columns.ok() ? std::move(columns.value()) : TDLColumnList();
}

/// The tree's shape with the conditions named by their variable: "OR(A,AND(B,C))".
QString Shape(const TExpressionNode* node)
{
    // A leaf is shown by its variable name. Any other node is taken to be a Boolean node.
    if (const auto* condition = dynamic_cast<const TVariableExpressionNode*>(node)) {
        return condition->Variable;
    }
    const auto* boolean = static_cast<const TBooleanExpressionNode*>(node);
    return QLatin1String(boolean->Operator == TBooleanExpressionNode::Or ? "OR(" : "AND(") +
           Shape(node->Left.get()) + QLatin1Char(',') + Shape(node->Right.get()) + QLatin1Char(')');
}

TExpressionTree::TTokens Tokens(const QString& text)
{
    // Splits on single spaces. AND and OR become operators, and every other word becomes a
    // condition on that word with the one category "x".
    TExpressionTree::TTokens tokens;
    for (const QString& word : text.split(QLatin1Char(' '))) {
        if (word == QLatin1String("AND")) {
            tokens.push_back(std::make_unique<TBooleanExpressionNode>(TBooleanExpressionNode::And));
        } else if (word == QLatin1String("OR")) {
            tokens.push_back(std::make_unique<TBooleanExpressionNode>(TBooleanExpressionNode::Or));
        } else {
            tokens.push_back(
                std::make_unique<TVariableExpressionNode>(word, QStringList{QStringLiteral("x")}));
        }
    }
    return tokens;
}

} // namespace

TEST(TDLColumnList, BuildsOneColumnPerVariableWithTheKeyIDs)
{
    const auto items = Items();
    const TDLColumnList columns = Columns(*items);
    // The key ID counts as one of the four columns. Name(1) being Color and IndexOf("SHAPE") being
    // 2 show indices starting at 0 and names looked up without regard to case.
    ASSERT_EQ(columns.Count(), 4);
    EXPECT_EQ(columns.Name(1), QStringLiteral("Color"));
    EXPECT_EQ(columns.KeyName(), QStringLiteral("ID"));
    EXPECT_EQ(columns.IndexOf(QStringLiteral("SHAPE")), 2);
    EXPECT_EQ(columns.IndexOf(QStringLiteral("Weight")), -1);
    ASSERT_EQ(columns.Pairs(2).size(), 5u);
    // Pair 4 of column 2 is the fifth row: ID 10 with Triangle.
    EXPECT_EQ(columns.Pairs(2)[4].ID, QStringLiteral("10"));
    EXPECT_EQ(columns.Pairs(2)[4].Value, QStringLiteral("Triangle"));
}

TEST(TDLColumnList, TakesTheIDsFromTheKeyWhereverItStands)
{
    struct Case
    {
        const char* name;
        const char* header;
        const char* key;
    };
    const Case cases[] = {
        {"key in lower case", "id Name Age", "id"},
        {"key after other columns", "Name Age id", "id"},
        {"no column named id: the first is the key", "Code Name Age", "Code"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto subjects =
            MakeSubjects(QLatin1String(c.header), {QStringLiteral("a b c"), QStringLiteral("d e f")});
        const TDLColumnList columns = Columns(*subjects);
        EXPECT_EQ(columns.KeyName(), QLatin1String(c.key));
        const int key = columns.IndexOf(QLatin1String(c.key));
        TResult<QStringList> ids = columns.SelectIDs(QStringLiteral("Name"), QStringList{"A", "B", "D", "E"});
        ASSERT_TRUE(ids.ok());
        const QStringList keyColumn{columns.Pairs(key)[0].Value, columns.Pairs(key)[1].Value};
        EXPECT_EQ(ids.value(), keyColumn);
    }
}

TEST(TDLColumnList, RefusesATableWithoutKeyOrWithAShortColumn)
{
    TSubjects noKey;
    // The only variable is added as categorical, so no key exists and creation fails with the key
    // error.
    noKey.AddVariable(QStringLiteral("Name"), vkCategorical);
    noKey.AddDataRow(QStringLiteral("a"));
    TResult<TDLColumnList> result = TDLColumnList::Create(noKey);
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.error(), QStringLiteral("Missing ID field or ID not at correct position in Data"));

    // Three variables over two columns: the third column has no values.
    TSubjects shortColumn;
    shortColumn.AddVariable(QStringLiteral("ID"), vkKey);
    shortColumn.AddVariable(QStringLiteral("Name"), vkCategorical);
    shortColumn.AddVariable(QStringLiteral("Age"), vkCategorical);
    // One row gives two values for three variables, which leaves the Age column empty.
    shortColumn.AddDataRow(QStringLiteral("1 a"));
    result = TDLColumnList::Create(shortColumn);
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.error(), QStringLiteral("Number of column values don't match number of ID values"));

    // An empty table is accepted and gives no columns and empty text.
    TSubjects empty;
    result = TDLColumnList::Create(empty);
    ASSERT_TRUE(result.ok());
    EXPECT_EQ(result.value().Count(), 0);
    EXPECT_EQ(result.value().GetColumnText(), QString());
}

TEST(TDLColumnList, ColumnTextSkipsOnlyLowerCaseNa)
{
    const auto subjects =
        MakeSubjects(QStringLiteral("ID Size"), {QStringLiteral("1 na"), QStringLiteral("2 NA"),
                                                 QStringLiteral("3 5"), QStringLiteral("4 5")});
    const TDLColumnList columns = Columns(*subjects);
    // The lines are grouped by column with the key first. Lowercase "na" is dropped, while "NA" is
    // kept as a value.
    EXPECT_EQ(columns.GetColumnLines(),
              (QStringList{"ID=1", "ID=2", "ID=3", "ID=4", "Size=NA", "Size=5", "Size=5"}));
    EXPECT_EQ(columns.GetColumnText(),
              QStringLiteral("ID=1\r\nID=2\r\nID=3\r\nID=4\r\nSize=NA\r\nSize=5\r\nSize=5\r\n"));
}

TEST(TDLColumnList, SelectIDsMatchesCategoriesWithoutRegardToCase)
{
    const auto items = Items();
    const TDLColumnList columns = Columns(*items);
    struct Case
    {
        const char* name;
        const char* variable;
        QStringList categories;
        QStringList expected;
    };
    // Categories are matched without regard to case, and IDs come back in row order rather than
    // category order.
    const Case cases[] = {
        {"row order, any case", "color", {"Red"}, {"1", "7"}},
        {"several categories", "Color", {"Blue", "Red"}, {"1", "2", "3", "7"}},
        // The box offers NA (never na); checking it selects both spellings.
        {"NA matches na too", "Size", {"NA"}, {"2", "3"}},
        {"nothing", "Shape", {"Hexagon"}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TResult<QStringList> ids = columns.SelectIDs(QLatin1String(c.variable), c.categories);
        ASSERT_TRUE(ids.ok());
        EXPECT_EQ(ids.value(), c.expected);
    }
    TResult<QStringList> unknown = columns.SelectIDs(QStringLiteral("Weight"), {QStringLiteral("1")});
    ASSERT_FALSE(unknown.ok());
    EXPECT_EQ(unknown.error(), QStringLiteral("Variable name not found"));
}

TEST(TExpressionTree, AndBindsTighterAndEqualOperatorsGroupFromTheLeft)
{
    struct Case
    {
        const char* tokens;
        const char* shape;
    };
    const Case cases[] = {
        {"A", "A"},
        {"A OR B AND C", "OR(A,AND(B,C))"},
        {"A AND B OR C AND D", "OR(AND(A,B),AND(C,D))"},
        {"A OR B OR C", "OR(OR(A,B),C)"},
        {"A OR B AND C AND D", "OR(A,AND(AND(B,C),D))"},
        {"A AND B AND C OR D", "OR(AND(AND(A,B),C),D)"},
        {"A OR B OR C AND D", "OR(OR(A,B),AND(C,D))"},
        {"A OR B AND C OR D AND E AND F", "OR(OR(A,AND(B,C)),AND(AND(D,E),F))"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tokens);
        TExpressionTree tree;
        // Building consumes the tokens. For "A OR B AND C", AND binds first, giving OR(A, AND(B,
        // C)). Runs of the same operator nest to the left.
        tree.Build(Tokens(QLatin1String(c.tokens)));
        ASSERT_NE(tree.Root(), nullptr);
        EXPECT_EQ(Shape(tree.Root()), QLatin1String(c.shape));
    }
}

TEST(TExpressionTree, TextPutsParenthesesAroundAndOnlyBelowOr)
{
    const auto items = Items();
    const TDLColumnList columns = Columns(*items);
    TExpressionTree::TTokens tokens;
    tokens.push_back(std::make_unique<TVariableExpressionNode>(
        QStringLiteral("Color"), QStringList{QStringLiteral("Blue"), QStringLiteral("Red")}));
    tokens.push_back(std::make_unique<TBooleanExpressionNode>(TBooleanExpressionNode::Or));
    tokens.push_back(std::make_unique<TVariableExpressionNode>(QStringLiteral("Shape"),
                                                               QStringList{QStringLiteral("Circle")}));
    tokens.push_back(std::make_unique<TBooleanExpressionNode>(TBooleanExpressionNode::And));
    tokens.push_back(
        std::make_unique<TVariableExpressionNode>(QStringLiteral("ID"), QStringList{QStringLiteral("7")}));
    TExpressionTree tree;
    tree.Build(std::move(tokens));
    // The AND group below OR is parenthesised. Evaluating Blue/Red gives {1, 2, 3, 7}, while
    // Circle AND ID 7 gives {7}. Their union keeps the left list's order.
    EXPECT_EQ(tree.GetText(), QStringLiteral("Color in [Blue,Red] OR ( Shape is Circle AND ID is 7 )"));
    TResult<QStringList> ids = tree.Evaluate(columns);
    ASSERT_TRUE(ids.ok());
    EXPECT_EQ(ids.value(), (QStringList{"1", "2", "3", "7"}));

    // Building again on the same tree replaces the old tree. A three-term AND chain prints inside
    // one flat pair of parentheses, and Clear leaves empty text.
    tree.Build(Tokens(QStringLiteral("A AND B AND C")));
    EXPECT_EQ(tree.GetText(), QStringLiteral("( A is x AND B is x AND C is x )"));
    tree.Clear();
    EXPECT_EQ(tree.GetText(), QString());
}

TEST(TExpressionTree, IgnoresTokensOfAnotherShape)
{
    // A dangling operator, a leading operator, two conditions in a row, and two operators in a row
    // all leave the tree without a root.
    for (const char* tokens : {"A OR", "OR A", "A B", "A OR AND B"}) {
        SCOPED_TRACE(tokens);
        TExpressionTree tree;
        tree.Build(Tokens(QLatin1String(tokens)));
        EXPECT_EQ(tree.Root(), nullptr);
    }
}

TEST(QueryLists, UnionAndIntersectionKeepTheirOrder)
{
    struct Case
    {
        const char* name;
        QStringList left;
        QStringList right;
        QStringList unionIDs;
        QStringList intersection;
    };
    const Case cases[] = {
        // The intersection walks the right list only when it is strictly shorter.
        {"right shorter", {"3", "1", "2"}, {"2", "3"}, {"3", "1", "2"}, {"2", "3"}},
        {"right longer", {"2", "3"}, {"3", "1", "2"}, {"2", "3", "1"}, {"2", "3"}},
        {"equal lengths walk the left", {"3", "1"}, {"1", "3"}, {"3", "1"}, {"3", "1"}},
        {"union appends what is new", {"3", "1"}, {"1", "5", "3"}, {"3", "1", "5"}, {"3", "1"}},
        {"case is ignored, the first form stays", {"ab", "Cd"}, {"AB", "x"}, {"ab", "Cd", "x"}, {"ab"}},
        {"empty side", {}, {"1"}, {"1"}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The union keeps the left list and appends the right list's new IDs. The intersection
        // keeps the order of whichever list it walks. Case is ignored, and the form seen first
        // stays.
        EXPECT_EQ(UnionIDs(c.left, c.right), c.unionIDs);
        EXPECT_EQ(IntersectIDs(c.left, c.right), c.intersection);
    }
}

TEST(EvaluateQuery, ConditionsGiveTextAndIDs)
{
    const auto items = Items();
    const TDLColumnList columns = Columns(*items);
    const QStringList red{QStringLiteral("Red")};
    const QStringList circle{QStringLiteral("Circle")};
    const QStringList ten{QStringLiteral("10")};
    struct Case
    {
        const char* name;
        std::vector<TQueryCondition> conditions;
        const char* text;
        QStringList ids;
    };
    // Each condition holds a variable, its checked categories and the join to the next box. Joins
    // are read without regard to case, so "and" works.
    const Case cases[] = {
        {"one category", {{"Color", red, ""}}, "Color is Red", {"1", "7"}},
        {"several categories in the box's order",
         {{"Color", {"Blue", "Red"}, ""}},
         "Color in [Blue,Red]",
         {"1", "2", "3", "7"}},
        {"or then and",
         {{"Color", red, "OR"}, {"Shape", circle, "and"}, {"Size", ten, ""}},
         "Color is Red OR ( Shape is Circle AND Size is 10 )",
         {"1", "7"}},
        {"and first",
         {{"Shape", circle, "AND"}, {"Size", ten, ""}},
         "( Shape is Circle AND Size is 10 )",
         {"1"}},
        {"incomplete box in the middle drops with its join",
         {{"Color", red, "OR"}, {"Shape", {}, "AND"}, {"Size", ten, ""}},
         "Color is Red OR Size is 10",
         {"1", "7", "10"}},
        {"a join with nothing after it is dropped",
         {{"Color", red, "OR"}, {"", circle, ""}},
         "Color is Red",
         {"1", "7"}},
        {"a variable that left the table drops like an incomplete box",
         {{"Weight", {"5"}, "AND"}, {"Color", red, ""}},
         "Color is Red",
         {"1", "7"}},
        // the boxes below one without a join are not part of the query
        {"a box without a join ends the query",
         {{"Color", red, ""}, {"Shape", circle, ""}},
         "Color is Red",
         {"1", "7"}},
        {"no complete box", {{"", {}, "OR"}, {"Color", {}, ""}}, "", {}},
        {"no box", {}, "", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TResult<TQueryResult> result = EvaluateQuery(c.conditions, columns);
        ASSERT_TRUE(result.ok()) << result.error().toStdString();
        EXPECT_EQ(result.value().Text, QLatin1String(c.text));
        EXPECT_EQ(result.value().IDs, c.ids);
    }
}

TEST(EvaluateQuery, RefusesAnUnknownJoin)
{
    const auto items = Items();
    const TDLColumnList columns = Columns(*items);
    // XOR is not a known join, so the whole evaluation fails. OperatorFromText refuses empty text
    // and reads "oR" as Or.
    TResult<TQueryResult> result =
        EvaluateQuery({{"Color", {"Red"}, "XOR"}, {"Shape", {"Circle"}, ""}}, columns);
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.error(), QStringLiteral("Unknown Boolean Type"));
    EXPECT_FALSE(TBooleanExpressionNode::OperatorFromText(QStringLiteral("")).ok());
    EXPECT_EQ(TBooleanExpressionNode::OperatorFromText(QStringLiteral("oR")).value(),
              TBooleanExpressionNode::Or);
}

TEST(EvaluateQuery, IDTextEndsEveryIDWithCrLf)
{
    TQueryResult result;
    // No IDs give empty text. Otherwise every ID, the last included, is followed by CR LF.
    EXPECT_EQ(result.IDText(), QString());
    result.IDs = QStringList{QStringLiteral("a"), QStringLiteral("b")};
    EXPECT_EQ(result.IDText(), QStringLiteral("a\r\nb\r\n"));
}
