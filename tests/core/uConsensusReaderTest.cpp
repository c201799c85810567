// SPDX-License-Identifier: MIT
#include "core/uConsensusReader.h"

#include "core/uConsensusData.h"

#include "common/TestSupport.h"

namespace {

QString Fixture(const char* name)
{
    return TestDataPath(QStringLiteral("core/uConsensusReader/") + QString::fromUtf8(name));
}

QStringList Texts(const std::vector<TConsensusToken>& tokens)
{
    QStringList texts;
    for (const TConsensusToken& token : tokens) {
        texts << token.Text + QLatin1Char('@') + QString::number(token.Line);
    }
    return texts;
}

} // namespace

TEST(TConsensusReader, TokensOfLines)
{
    struct Case
    {
        const char* name;
        QStringList lines;
        QStringList tokens;
    };
    const Case cases[] = {
        {"blanks and TABs separate", {QStringLiteral("  a \t b  c ")}, {"a@1", "b@1", "c@1"}},
        {"quoted words are one token", {QStringLiteral("x \"red apple\" y")}, {"x@1", "red_apple@1", "y@1"}},
        {"quote stuck to text", {QStringLiteral("x\"a b\"y")}, {"xa_by@1"}},
        {"lone quote stays", {QStringLiteral("a \"b c")}, {"a@1", "\"b@1", "c@1"}},
        {"comment in the first column", {QStringLiteral("// a b"), QStringLiteral("c")}, {"c@1"}},
        {"comment later cuts", {QStringLiteral("a b // c")}, {"a@1", "b@1"}},
        {"quote before the comment keeps it", {QStringLiteral("\"a b\" // c")}, {"a_b@1", "//@1", "c@1"}},
        {"blank lines are dropped before numbering",
         {QStringLiteral("a"), QString(), QStringLiteral("   "), QStringLiteral("b")},
         {"a@1", "b@2"}},
        {"empty quotes vanish", {QStringLiteral("a \"\" b")}, {"a@1", "b@1"}},
    };
    for (const Case& c : cases) {
        // SCOPED_TRACE puts the case name in any failure message, so the failing row of the table
        // can be found.
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Texts(TokenizeConsensusLines(c.lines)), c.tokens);
    }
}

TEST(TConsensusReader, ReadsTitleTablesAndMatrix)
{
    TConsensusObject data;
    TConsensusReader reader(data);
    // StoppedAtLine stays 0 when the walk reads the whole file without meeting a row it cannot
    // take.
    ASSERT_EQ(reader.LoadFromFile(Fixture("study.txt")).code(), 0);
    EXPECT_EQ(reader.StoppedAtLine(), 0);
    EXPECT_EQ(data.Title, QStringLiteral("Small consensus_study"));
    EXPECT_EQ(data.Items.GetVariableNames(), QStringList({"id", "name"}));
    EXPECT_EQ(data.Items.Data().GetRow(0), QStringList({"1", "red_apple"}));
    EXPECT_EQ(data.Items.Data().GetRow(1), QStringList({"2", "pear"}));
    EXPECT_EQ(data.Respondents.Data().RowCount(), 2);
    const TStringMatrix& matrix = data.ConsensusData.Matrix;
    // The matrix has an empty first column name; the names after it match the item IDs 1 and 2,
    // and each row starts with a respondent label such as "r2".
    EXPECT_EQ(matrix.ColNames(), QStringList({"", "1", "2"}));
    ASSERT_EQ(matrix.RowCount(), 2);
    EXPECT_EQ(matrix.GetRow(1), QStringList({"r2", "0", "1"}));
}

TEST(TConsensusReader, WalkEndsAtABrokenRowOrAConsensusTagWithoutData)
{
    TConsensusObject data;
    TConsensusReader reader(data);
    ASSERT_EQ(reader.LoadFromFile(Fixture("broken_row.txt")).code(), 0);
    EXPECT_EQ(reader.StoppedAtLine(), 4);
    EXPECT_EQ(data.Items.Data().RowCount(), 1);
    EXPECT_EQ(data.Respondents.Data().RowCount(), 0); // never reached

    // The same reader and data object are reused; the second load replaces Title with "first", and
    // StoppedAtLine is set again for the new file.
    ASSERT_EQ(reader.LoadFromFile(Fixture("consensus_without_data.txt")).code(), 0);
    EXPECT_EQ(data.Title, QStringLiteral("first"));
    EXPECT_EQ(reader.StoppedAtLine(), 2);
}

TEST(TConsensusReader, LineOfAnEmptyQuotedValueHoldsNoTokenAndBreaksTheTable)
{
    // "" is no blank line, yet it leaves no token: outside a table it is passed over, inside one it breaks
    // the row rule like any row of the wrong width.
    TConsensusObject data;
    TConsensusReader reader(data);
    ASSERT_EQ(reader.LoadFromFile(Fixture("empty_quoted_line.txt")).code(), 0);
    EXPECT_EQ(data.Title, QStringLiteral("Quoted nothing"));
    EXPECT_EQ(reader.StoppedAtLine(), 6);
    EXPECT_EQ(data.Items.Data().RowCount(), 1);
}
