// SPDX-License-Identifier: MIT
// Tests of the item and respondent sets, their partitions, and the base data object's checks and writers.
#include "core/uCommonObjects.h"

#include "SubjectsSupport.h"
#include "common/TestSupport.h"
#include "core/uLogSink.h"
#include "core/uStrings6.h"

#include <gtest/gtest.h>

#include <QStringList>

#include <memory>

namespace {

/// Reads the title and data sections of a small study text the way the data-language reader treats them:
/// comments cut, blanks trimmed and collapsed, whole-line quotes removed, kinds assigned after each section.
void ReadStudyText(const QString& text, TDLObject& object)
{
    // The reader is a small state machine: a tag line picks the section, and later lines are
    // routed by it until the next tag; None covers unknown tags, whose lines are skipped.
    enum
    {
        None,
        Title,
        ItemData,
        RespondentData
    } section = None;
    // Every non-blank title line is gathered here and joined with single spaces once the whole
    // text is read, so a title spread over several lines becomes one string.
    QStringList titleParts;
    // Points at object.Items or object.Respondents while a data section is open and is null
    // otherwise. closeSection uses the null to skip kind assignment after a title or an unknown
    // section.
    TSubjects* target = nullptr;
    TColumnMap columns;
    // Set after every tag so that the first non-blank line of a data section is read as its
    // header; each later line of that section becomes a row.
    bool header = false;
    // Kinds depend on the contents of whole columns, so they are assigned only once a section's
    // last row is in. That happens at the next tag or at the end of the text, never after each
    // row.
    auto closeSection = [&] {
        if (target != nullptr) {
            target->AssignVariableKinds();
        }
        target = nullptr;
    };
    // Each line is checked for a tag before comments are stripped, so a tag only counts when '*'
    // is its first character.
    for (const QString& raw : TextToLines(text)) {
        // Tags compare after trimming and lower-casing, so "*Item Data" and "*item data" open the
        // same section. A tag the reader does not know, such as "*other data" in the check cases,
        // leaves section at None and sets no flag in object.Sections.
        if (raw.startsWith(QLatin1Char('*'))) {
            // The section being left gets its kinds before the state switches; otherwise target
            // would already point at the next set.
            closeSection();
            const QString tag = raw.mid(1).trimmed().toLower();
            section = None;
            if (tag == QLatin1String("title")) {
                section = Title;
                object.Sections |= dsTitle;
            } else if (tag == QLatin1String("item data")) {
                section = ItemData;
                target = &object.Items;
                object.Sections |= dsItemData;
            } else if (tag == QLatin1String("respondent data")) {
                section = RespondentData;
                target = &object.Respondents;
                object.Sections |= dsRespondentData;
            }
            // Set for every tag, title and unknown ones included. Title lines return before this
            // flag is read, and the next data tag sets it again.
            header = true;
            continue;
        }
        // The comment is cut before trimming, so a line holding only a comment ends up empty and
        // is skipped below.
        QString line = TrimBlanks(StripComment(raw));
        // Lines before the first tag, blank lines, and lines of unknown sections are all dropped
        // here.
        if (line.isEmpty() || section == None) {
            continue;
        }
        // Title lines are only trimmed. They are not collapsed or unquoted, so spacing and quotes
        // inside a title stay as typed.
        if (section == Title) {
            titleParts.append(line);
            continue;
        }
        // Runs of blanks collapse to one, then quotes around the whole line are removed; both
        // happen before the line is split into cells.
        line = Unquote(CollapseBlanks(line));
        // The map returned for the header is kept for every row of this section. A second section
        // of the same kind reads its own header, and AddDataHeader matches it to the table's
        // variables by name.
        if (header) {
            columns = target->AddDataHeader(line);
            header = false;
        } else {
            // Rows go through the header's column map, so a section whose columns are in another
            // order still fills the right variables.
            target->AddDataRow(line, columns);
        }
    }
    // No tag follows the last section, so it is closed here to get its kinds.
    closeSection();
    // Without a title section this joins an empty list and overwrites the object's default title
    // with an empty string; CheckData later replaces that with "No title".
    object.Title = titleParts.join(QLatin1Char(' '));
}

// The fixture is read as raw bytes and decoded as UTF-8; each check case edits its own copy of
// this text.
QString StudyFixture()
{
    return QString::fromUtf8(ReadFileBytes(TestDataPath(QStringLiteral("core/uCommonObjects/study.txt"))));
}

// Every line, the last one included, gets CR LF after it, so the joined text ends with a line
// break. This is the form the written-study file is compared in.
QString JoinCrLf(const QStringList& lines)
{
    // Starts empty, so an empty list gives an empty text.
    QString text;
    for (const QString& line : lines) {
        text += line + QStringLiteral("\r\n");
    }
    return text;
}

/// A square Single matrix from rows of values.
void FillMatrix(tsmat& matrix, const std::vector<std::vector<float>>& rows)
{
    // The matrix is square with the size of the outer list; each inner row must hold at least n
    // values.
    const int n = int(rows.size());
    matrix.SetSize(n, n);
    for (int r = 0; r < n; ++r) {
        for (int c = 0; c < n; ++c) {
            // tsmat cells are addressed from 1, while the rows given here are indexed from 0,
            // hence the +1 on both indexes.
            matrix.SetCell(r + 1, c + 1, rows[r][c]);
        }
    }
}

// Gives a variable's cells in row order, as used by the partition and competence checks.
QStringList Column(const TSubjects& subjects, const QString& name)
{
    return GetVariableValues(subjects, name);
}

} // namespace

// ---------------------------------------------------------------------------------------------------------------
// Variables and kinds

TEST(TVariables, HeaderAddsEachNameOnceWithoutRegardToCase)
{
    // A fresh set with no variables; each name added below is tested for order, case and kind.
    TVariables variables;
    // Names are split on blanks, tabs and commas. "NAME" is dropped because "Name" is already
    // there and names compare ignoring case; the first spelling is the one kept.
    EXPECT_TRUE(variables.AddFromHeader(QStringLiteral("id Name\tNAME, age")));
    EXPECT_EQ(variables.Names(), (QStringList{"id", "Name", "age"}));
    // KindOf finds "age" from "AGE", and a variable added from a header starts as categorical.
    EXPECT_EQ(variables.KindOf(QStringLiteral("AGE")), vkCategorical);
    EXPECT_EQ(variables.IndexOf(QStringLiteral("name")), 1);
    // A header of blanks adds nothing and returns false, as does Add with an empty name.
    EXPECT_FALSE(variables.AddFromHeader(QStringLiteral("  ")));
    EXPECT_FALSE(variables.Add(QString(), vkNumeric));
}

TEST(TVariables, SetKindNeverChangesTheKey)
{
    // The key is added by hand here, so nothing depends on kinds being assigned from contents.
    TVariables variables;
    variables.Add(QStringLiteral("id"), vkKey);
    variables.Add(QStringLiteral("age"), vkCategorical);
    // Index 0 holds the key, so this change to vkLabel has no effect, while index 1 takes its new
    // kind.
    variables.SetKind(0, vkLabel);
    variables.SetKind(1, vkNumeric);
    variables.SetKind(2, vkNumeric); // out of range: ignored
    EXPECT_EQ(variables.Kind(0), vkKey);
    EXPECT_EQ(variables.Kind(1), vkNumeric);
    // A name that is not in the set gets the categorical kind rather than an error value.
    EXPECT_EQ(variables.KindOf(QStringLiteral("missing")), vkCategorical);
}

TEST(TSubjects, AssignsKindsFromColumnContents)
{
    // Each case gives a header, rows and the kind expected for every variable, in header order.
    struct Case
    {
        const char* name;
        QString header;
        QStringList rows;
        std::vector<TVariableKind> kinds;
    };
    // These cases show the key rules: a variable named id in any case is the key, otherwise the
    // first variable is. Digits and signs give numeric columns, but "na" or a lower-case "e"
    // exponent make a column categorical, and rows shorter than the header leave every kind at
    // categorical.
    const Case cases[] = {
        {"one variable is the key whatever its name", "Fruit", {"apple", "pear"}, {vkKey}},
        {"id is the key, digits numeric",
         "Name Age id",
         {"ann 34 1", "bob 41 2"},
         {vkCategorical, vkNumeric, vkKey}},
        {"ID in capitals is the key", "Name ID", {"ann 1"}, {vkCategorical, vkKey}},
        {"without id the first variable is the key", "Name Age", {"ann 34", "bob 41"}, {vkKey, vkNumeric}},
        {"na makes a column categorical", "id Age", {"1 34", "2 na"}, {vkKey, vkCategorical}},
        {"lower-case exponent is not numeric", "id x", {"1 1e5"}, {vkKey, vkCategorical}},
        {"upper-case exponent, signs and points are numeric",
         "id x",
         {"1 1E5", "2 -3.5", "3 +2"},
         {vkKey, vkNumeric}},
        {"more names than cells assigns nothing",
         "a b c",
         {"1 2", "3 4"},
         {vkCategorical, vkCategorical, vkCategorical}},
    };
    // Each case fills a fresh set, so kinds from one case never carry into the next.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TSubjects subjects;
        FillSubjects(subjects, c.header, c.rows);
        // Stops the case before the loop below could index past the expected kinds.
        ASSERT_EQ(subjects.VariableCount(), int(c.kinds.size()));
        for (int i = 0; i < subjects.VariableCount(); ++i) {
            EXPECT_EQ(subjects.Variables().Kind(i), c.kinds[i]) << "variable " << i;
        }
    }
}

// A label set by hand sits in the variables' kinds and is lost when kinds are assigned again.
TEST(TSubjects, AssigningKindsReplacesAnEarlierLabel)
{
    TSubjects subjects;
    FillSubjects(subjects, QStringLiteral("id name"), {QStringLiteral("1 apple")});
    subjects.SetLabelVariable(QStringLiteral("name"));
    ASSERT_EQ(subjects.Variables().Kind(1), vkLabel);
    // Kinds are recomputed from the column contents alone, so "name" goes back to categorical. A
    // label must be set again after any later call to AssignVariableKinds.
    subjects.AssignVariableKinds();
    EXPECT_EQ(subjects.Variables().Kind(1), vkCategorical);
}

TEST(TSubjects, EmptyCellsMakeANumericColumn)
{
    // Variables are added by hand, so no kinds are assigned from contents in this test.
    TSubjects subjects;
    subjects.AddVariable(QStringLiteral("id"), vkKey);
    subjects.AddVariable(QStringLiteral("x"), vkCategorical);
    // The row holds only the ID; PadColumns then gives it a cell for x so the cell can be set.
    subjects.AddDataRow(QStringLiteral("a"));
    subjects.PadColumns();
    // SetCell takes the column first and then the row: this clears x in row 0.
    subjects.EditData().SetCell(1, 0, QString());
    // A column whose only cell is empty counts as numeric, so an empty cell does not make a column
    // categorical.
    EXPECT_TRUE(subjects.IsNumericVariable(QStringLiteral("x")));
    // An unknown variable name gives false.
    EXPECT_FALSE(subjects.IsNumericVariable(QStringLiteral("nothing")));
    TSubjects empty;
    empty.AddVariable(QStringLiteral("x"), vkNumeric);
    // With no rows there is nothing to judge, so even a variable of numeric kind gives false: the
    // answer comes from the cells, not the kind.
    EXPECT_FALSE(empty.IsNumericVariable(QStringLiteral("x"))); // no row
}

TEST(TSubjects, LabelsComeFromTheLabelVariableElseTheKey)
{
    // Kinds are assigned here, so id is the key and name is categorical.
    TSubjects subjects;
    FillSubjects(subjects, QStringLiteral("id name"), {QStringLiteral("1 apple"), QStringLiteral("2 pear")});
    // With no label variable, the labels are the key's values.
    EXPECT_EQ(subjects.GetLabels(), (QStringList{"1", "2"}));
    // The label variable is found ignoring case.
    subjects.SetLabelVariable(QStringLiteral("NAME"));
    EXPECT_EQ(subjects.GetLabels(), (QStringList{"apple", "pear"}));
    // Asking for the key clears the earlier label rather than turning the key into a label.
    subjects.SetLabelVariable(QStringLiteral("id")); // naming the key leaves no label
    EXPECT_EQ(subjects.Variables().IndexOfKind(vkLabel), -1);
    EXPECT_EQ(subjects.Variables().Kind(0), vkKey);
    EXPECT_EQ(subjects.GetLabels(), (QStringList{"1", "2"}));
    TSubjects noKey;
    // A set with no variables has no key, so labels and IDs are both empty lists rather than a
    // failure.
    EXPECT_TRUE(noKey.GetLabels().isEmpty());
    EXPECT_TRUE(noKey.GetIDs().isEmpty());
}

// ---------------------------------------------------------------------------------------------------------------
// Distinct values and ordinals

TEST(TSubjects, DistinctValuesIgnoreCaseAndSortNumericVariablesByValue)
{
    // In the size column 10 repeats, and Red/red and Blue/blue differ only in case.
    TSubjects subjects;
    FillSubjects(subjects, QStringLiteral("id size colour"),
                 {QStringLiteral("1 10 Red"), QStringLiteral("2 9 red"), QStringLiteral("3 10 Blue"),
                  QStringLiteral("10 100 blue")});
    // Sorted as text this would be "10", "100", "9"; a numeric column sorts by value instead.
    EXPECT_EQ(subjects.GetDistinctValues(QStringLiteral("size")), (QStringList{"9", "10", "100"}));
    // Values that differ only in case count once, with the first spelling met in row order kept
    // ("Red" from row 1, "Blue" from row 3); categorical values sort alphabetically.
    EXPECT_EQ(subjects.GetDistinctValues(QStringLiteral("colour")), (QStringList{"Blue", "Red"}));
    // A key whose column is numeric sorts by value too.
    EXPECT_EQ(subjects.GetDistinctValues(QStringLiteral("ID")), (QStringList{"1", "2", "3", "10"}));
    // An unknown variable gives an empty list.
    EXPECT_TRUE(subjects.GetDistinctValues(QStringLiteral("missing")).isEmpty());
}

TEST(TSubjects, SortNumericallyKeepsTheExchangeOrderOfEqualNumbers)
{
    // Hand-run of the exchange sort: [x 2 y 1] -> p0: [2 x y 1] -> [1 x y 2]; p1: [1 2 y x]; p2: no swap.
    QStringList list{"x", "2", "y", "1"};
    // SortNumerically is static and sorts the list in place, so it needs no set.
    TSubjects::SortNumerically(list);
    // The two non-numeric strings come out in the reverse of their input order, so code that reads
    // this order must follow the exchange steps above and not assume a stable sort.
    EXPECT_EQ(list, (QStringList{"1", "2", "y", "x"}));
    // Negative, decimal and multi-digit numbers sort by value.
    QStringList plain{"3.5", "-1", "20", "0"};
    TSubjects::SortNumerically(plain);
    EXPECT_EQ(plain, (QStringList{"-1", "0", "3.5", "20"}));
}

TEST(TSubjects, ValueOrdinalIsAlphabeticalEvenForNumbers)
{
    // Only two rows, so each variable has two distinct values.
    TSubjects subjects;
    FillSubjects(subjects, QStringLiteral("id size colour"),
                 {QStringLiteral("1 10 Red"), QStringLiteral("2 9 blue")});
    // Ordinals count from 1 in alphabetical order, and "10" sorts before "9" as text. This happens
    // even though the size column is numeric and GetDistinctValues would order it by value.
    EXPECT_EQ(GetValueOrdinal(subjects, QStringLiteral("size"), QStringLiteral("10")), 1);
    EXPECT_EQ(GetValueOrdinal(subjects, QStringLiteral("size"), QStringLiteral("9")), 2);
    // "RED" matches "Red" ignoring case; after "blue", it is second.
    EXPECT_EQ(GetValueOrdinal(subjects, QStringLiteral("colour"), QStringLiteral("RED")), 2);
    // A value not in the column gives -1.
    EXPECT_EQ(GetValueOrdinal(subjects, QStringLiteral("colour"), QStringLiteral("green")), -1);
}

TEST(TSubjects, DisplayLabelsPreferLabelThenNameThenIDs)
{
    // The variable called NAME is in capitals, so the lookup of a name variable ignores case.
    TSubjects subjects;
    FillSubjects(subjects, QStringLiteral("id NAME other"), {QStringLiteral("1 apple x")});
    // With no label variable set, the NAME column supplies the display labels.
    EXPECT_EQ(GetDisplayLabels(subjects), QStringList{"apple"});
    // A label variable wins over the NAME column.
    subjects.SetLabelVariable(QStringLiteral("other"));
    EXPECT_EQ(GetDisplayLabels(subjects), QStringList{"x"});
    TSubjects plain;
    FillSubjects(plain, QStringLiteral("id other"), {QStringLiteral("1 x")});
    // With neither a label nor a name variable, the IDs are shown.
    EXPECT_EQ(GetDisplayLabels(plain), QStringList{"1"});
}

// ---------------------------------------------------------------------------------------------------------------
// IDs, flags and counts

TEST(TSubjects, IdLookupFindsTheLowerCasedIdButNotTheOtherWayRound)
{
    // One ID is stored in lower case and one in capitals.
    TSubjects subjects;
    FillSubjects(subjects, QStringLiteral("id x"), {QStringLiteral("abc 1"), QStringLiteral("DEF 2")});
    // A query is matched against the stored ID both as given and lower-cased. "ABC" finds "abc",
    // but "def" does not find "DEF", which only its exact spelling finds.
    EXPECT_TRUE(subjects.IsEnabledID(QStringLiteral("ABC")));
    EXPECT_TRUE(subjects.IsEnabledID(QStringLiteral("abc")));
    EXPECT_FALSE(subjects.IsEnabledID(QStringLiteral("def")));
    EXPECT_TRUE(subjects.IsEnabledID(QStringLiteral("DEF")));
    // The lookup reports the enabled flag of the row it finds, so disabling row 0 makes "ABC"
    // false.
    subjects.SetEnabled(0, false);
    EXPECT_FALSE(subjects.IsEnabledID(QStringLiteral("ABC")));
    // IndexOfID ignores the flag and still finds the disabled row.
    EXPECT_EQ(subjects.IndexOfID(QStringLiteral("ABC")), 0);
}

TEST(TSubjects, AttributeRowMatchesTheWholeId)
{
    TSubjects subjects;
    // The ID "10" comes first, so a prefix match on "1" would return it.
    FillSubjects(subjects, QStringLiteral("id x"), {QStringLiteral("10 ten"), QStringLiteral("1 one")});
    // The whole row of the second respondent is returned, ID cell first.
    EXPECT_EQ(subjects.GetAttributeRow(QStringLiteral("1")), (QStringList{"1", "one"}));
    // An ID with no row gives an empty list.
    EXPECT_TRUE(subjects.GetAttributeRow(QStringLiteral("2")).isEmpty());
}

TEST(TSubjects, IdLookupFollowsEditsOfTheTable)
{
    TSubjects subjects;
    // The lookup is built here, before the edits below.
    FillSubjects(subjects, QStringLiteral("id x"), {QStringLiteral("a 1"), QStringLiteral("b 2")});
    ASSERT_EQ(subjects.IndexOfID(QStringLiteral("b")), 1);
    // Renames row 1's ID from "b" to "c" through EditData; the next lookups see the new value.
    subjects.EditData().SetCell(0, 1, QStringLiteral("c"));
    EXPECT_EQ(subjects.IndexOfID(QStringLiteral("b")), -1);
    EXPECT_EQ(subjects.IndexOfID(QStringLiteral("c")), 1);
    // Without a column map, the row's cells fill the variables in order.
    subjects.AddDataRow(QStringLiteral("b 3"));
    EXPECT_EQ(subjects.IndexOfID(QStringLiteral("b")), 2);
    // A repeated ID gives its first row.
    subjects.AddDataRow(QStringLiteral("a 4"));
    EXPECT_EQ(subjects.IndexOfID(QStringLiteral("a")), 0);
    // An edit through a reference held across lookups is still noticed where it changes the row found.
    TStringMatrix& data = subjects.EditData();
    ASSERT_EQ(subjects.IndexOfID(QStringLiteral("a")), 0);
    data.SetCell(0, 0, QStringLiteral("z"));
    // Once row 0 is renamed, the only remaining "a" is the row added at 504.
    EXPECT_EQ(subjects.IndexOfID(QStringLiteral("a")), 3);
    EXPECT_EQ(subjects.IndexOfID(QStringLiteral("z")), 0);
}

TEST(TSubjects, CheckCountsLeavesEnabledUnsetBelowTheMinimum)
{
    // All three rows start enabled.
    TSubjects subjects;
    FillSubjects(subjects, QStringLiteral("id"),
                 {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")});
    // Two of three rows disabled, leaving only "a".
    subjects.SetEnabled(1, false);
    subjects.SetEnabled(2, false);
    int total = -1;
    int enabled = -1;
    // CheckCounts fills total and enabled and returns false when fewer than the minimum are
    // enabled; here 1 < 2, and both values are still written.
    EXPECT_FALSE(subjects.CheckCounts(2, total, enabled));
    EXPECT_EQ(total, 3);
    EXPECT_EQ(enabled, 1);
    // A marker value so the next call can show whether enabled is written at all.
    enabled = -7;
    // A minimum of 4 is above the total of 3; the call returns false with total written but
    // enabled left at -7.
    EXPECT_FALSE(subjects.CheckCounts(4, total, enabled));
    EXPECT_EQ(enabled, -7);
    // A minimum of 1 is met by the single enabled row.
    EXPECT_TRUE(subjects.CheckCounts(1, total, enabled));
    EXPECT_EQ(subjects.GetEnabledIDs(), QStringList{"a"});
    // Indexes outside 0..RowCount-1 read as disabled rather than failing.
    EXPECT_FALSE(subjects.IsEnabled(-1));
    EXPECT_FALSE(subjects.IsEnabled(3));
    // EnableAll(true) turns every row back on.
    subjects.EnableAll(true);
    EXPECT_EQ(subjects.EnabledCount(), 3);
}

// ---------------------------------------------------------------------------------------------------------------
// Reading back grids and maps

TEST(TSubjects, ReplaceDataKeepsEachGridCellWhole)
{
    // Given a table with a label and a system variable
    TSubjects subjects;
    // The table is built with kinds, so id is the key.
    FillSubjects(subjects, QStringLiteral("id city age"), {QStringLiteral("r1 Boston 34")});
    subjects.SetLabelVariable(QStringLiteral("city"));
    // The disabled flag set here is not carried over: after ReplaceData both rows count as
    // enabled.
    subjects.SetEnabled(0, false);
    // When the grid comes back with a cell holding a blank and one holding a comma, a dropped and a new
    // column
    subjects.ReplaceData({"ID", "zone", "city", "age"},
                         {"r1\tnorth east\tNew York\t3,5", "r2\tx\t\"St. Paul\"\t7"});
    // Then every line gives exactly one cell per column
    EXPECT_EQ(subjects.GetVariableNames(), (QStringList{"id", "zone", "city", "age"}));
    // "zone" is new and starts categorical; "ID" matched the existing "id" ignoring case and keeps
    // the table's spelling.
    EXPECT_EQ(subjects.Variables().Kind(1), vkCategorical);
    EXPECT_EQ(subjects.Variables().Kind(2), vkLabel); // kept variables keep their kind
    EXPECT_EQ(subjects.Data().ColCount(), 4);
    // Blanks and commas inside a cell become underscores, so each grid cell stays one
    // data-language token. "3,5" turns into "3_5", and the quotes around "St. Paul" are dropped.
    EXPECT_EQ(subjects.Data().GetRow(0), (QStringList{"r1", "north_east", "New_York", "3_5"}));
    EXPECT_EQ(subjects.Data().GetRow(1), (QStringList{"r2", "x", "St._Paul", "7"}));
    // ReplaceData rebuilds the rows, and both come back enabled.
    EXPECT_EQ(subjects.EnabledCount(), 2);

    // And a dropped name drops its variable
    subjects.ReplaceData({"id", "age"}, {"r1\t34"});
    // "city" is not in the new names, so its variable and column go.
    EXPECT_EQ(subjects.GetVariableNames(), (QStringList{"id", "age"}));
    // An empty name list leaves the table as it was; the line "nothing" is not read in.
    subjects.ReplaceData({}, {"nothing"});
    // The single row from the previous call is still there.
    EXPECT_EQ(subjects.Data().GetRow(0), (QStringList{"r1", "34"}));
}

TEST(TSubjects, ReplaceDataTextReadsBackToTheSameTable)
{
    // Only the title and respondent data flags are set, so only those sections are written.
    TDLObject object;
    object.Sections = dsTitle | dsRespondentData;
    FillSubjects(object.Respondents, QStringLiteral("id city"), {QStringLiteral("r1 Boston")});
    // ", " inside a cell collapses to one underscore, giving "La_Paz_Bolivia"; the name "home
    // city" becomes "home_city".
    object.Respondents.ReplaceData({"id", "home city"}, {"r1\tNew York", "r2\tLa Paz, Bolivia"});
    QStringList lines;
    object.WriteDataSections(lines);
    TDLObject again;
    // Written text goes back through the same reader the fixture uses, so the round trip covers
    // quoting, joining and re-splitting.
    ReadStudyText(JoinCrLf(lines), again);
    EXPECT_EQ(again.Respondents.GetVariableNames(), (QStringList{"id", "home_city"}));
    EXPECT_EQ(again.Respondents.Data().GetRow(1), (QStringList{"r2", "La_Paz_Bolivia"}));
    // A code of 0 from CheckRespondents means the re-read table passes every check.
    EXPECT_EQ(again.CheckRespondents().code(), 0);
}

TEST(TSubjects, ApplyEnabledListMatchesFlagsById)
{
    TSubjects subjects;
    // IDs mix cases so the map's matching can be checked in both directions.
    FillSubjects(
        subjects, QStringLiteral("id x"),
        {QStringLiteral("a 1"), QStringLiteral("B 2"), QStringLiteral("c 3"), QStringLiteral("d 4")});
    // The map lists b before a, names an ID the table lacks and has lost c.
    subjects.ApplyEnabledList({{"b", false}, {"zz", true}, {"A", true}, {"d", false}});
    EXPECT_EQ(subjects.GetIDs(), (QStringList{"a", "B", "d"}));
    EXPECT_TRUE(subjects.IsEnabled(0));
    EXPECT_FALSE(subjects.IsEnabled(1));
    // Each kept row takes its flag from the map: a true, B and d false.
    EXPECT_FALSE(subjects.IsEnabled(2));
    EXPECT_EQ(subjects.Data().GetRow(2), (QStringList{"d", "4"}));
    // The ID lookup is rebuilt after the removal, so "d" now sits at index 2.
    EXPECT_EQ(subjects.IndexOfID(QStringLiteral("d")), 2);

    // A map that was never built hands over nothing, and loses nothing.
    subjects.ApplyEnabledList({});
    // The three rows left from the first call are still there.
    EXPECT_EQ(subjects.Data().RowCount(), 3);
}

// ---------------------------------------------------------------------------------------------------------------
// Grouping, partitions by attribute, competence, system variables

TEST(TSubjects, GroupsEnabledRowsByValue)
{
    TSubjects subjects;
    // Values differ only in case (f/F, m/M), and x occurs once.
    FillSubjects(subjects, QStringLiteral("id sex"),
                 {QStringLiteral("r1 f"), QStringLiteral("r2 M"), QStringLiteral("r3 F"),
                  QStringLiteral("r4 x"), QStringLiteral("r5 m")});
    // Disables r4, the only row holding x.
    subjects.SetEnabled(3, false);
    // One entry per distinct value in alphabetical order (f, m, x), each the zero-based indexes of
    // its enabled rows. Values match ignoring case, and x's group is empty because r4 is disabled
    // but still listed.
    EXPECT_EQ(subjects.GroupByValue(QStringLiteral("SEX")), (QStringList{"0 2", "1 4", ""}));
    // Each entry maps to IDs in its own order ("4 1" gives "r5 r2"). Tokens that are not row
    // indexes (x, 99) are skipped, and an empty entry gives no line.
    EXPECT_EQ(subjects.IndexesToIDs({"0 2", "", "4 x 99 1"}), (QStringList{"r1 r3", "r5 r2"}));
    // An unknown variable gives an empty list.
    EXPECT_TRUE(subjects.GroupByValue(QStringLiteral("none")).isEmpty());

    // Adds a column named "_partition_" plus the variable name. It holds each row's 1-based group
    // number (f 1, m 2), and "na" for the disabled row.
    subjects.AddAttributePartition(QStringLiteral("sex"));
    EXPECT_EQ(subjects.Variables().KindOf(QStringLiteral("_partition_sex")), vkCategorical);
    EXPECT_EQ(Column(subjects, QStringLiteral("_partition_sex")), (QStringList{"1", "2", "1", "na", "2"}));
    // The name is matched ignoring case, and both the variable and its data column go.
    subjects.DeleteAttributePartition(QStringLiteral("SEX"));
    EXPECT_EQ(subjects.VariableCount(), 2);
    EXPECT_EQ(subjects.Data().ColCount(), 2);
}

TEST(TSubjects, CompetenceGoesToTheRespondentWithTheId)
{
    TSubjects subjects;
    // Three respondents whose IDs are matched to competence entries below.
    FillSubjects(subjects, QStringLiteral("id sex"),
                 {QStringLiteral("r1 f"), QStringLiteral("r2 m"), QStringLiteral("r3 f")});
    // tdvec entries are set from 1.
    tdvec competence;
    competence.SetSize(3);
    competence.SetItem(1, 0.25);
    competence.SetItem(2, 0.8125);
    // 1e38 is written as "na" in the column, as the expected values below show.
    competence.SetItem(3, 1e38);
    // The blocks stand in the order r2, R1, r3, not in row order.
    subjects.SetCompetence(competence, {"r2", "R1", "r3"});
    // The competence column is created with the numeric kind.
    EXPECT_EQ(subjects.Variables().KindOf(QStringLiteral("_competence")), vkNumeric);
    // Values are written with three decimals; 0.8125 shows as "0.812".
    EXPECT_EQ(Column(subjects, QStringLiteral("_competence")), (QStringList{"0.812", "0.250", "na"}));

    // A second run refills the same column; a vector one entry short of its IDs leaves it all "na".
    tdvec shorter;
    shorter.SetSize(2);
    shorter.SetItem(1, 0.5);
    shorter.SetItem(2, 0.5);
    subjects.SetCompetence(shorter, {"r1", "r2", "r3"});
    // The column from the first call is refilled, not added a second time.
    EXPECT_EQ(subjects.VariableCount(), 3);
    EXPECT_EQ(Column(subjects, QStringLiteral("_competence")), (QStringList{"na", "na", "na"}));

    // A respondent without a value is "na".
    tdvec two;
    two.SetSize(2);
    two.SetItem(1, -0.125);
    two.SetItem(2, 2.0);
    subjects.SetCompetence(two, {"r3", "r1"});
    // -0.125 keeps all three decimals and its sign.
    EXPECT_EQ(Column(subjects, QStringLiteral("_competence")), (QStringList{"2.000", "na", "-0.125"}));

    tdvec empty;
    // An empty vector with no IDs changes nothing: the values of the last call stay.
    subjects.SetCompetence(empty, {});
    EXPECT_EQ(Column(subjects, QStringLiteral("_competence")), (QStringList{"2.000", "na", "-0.125"}));
}

TEST(TSubjects, DeletesSystemAndPartitionVariablesByName)
{
    struct Case
    {
        const char* name;
        int mode; // 0 all system variables, 1 attribute partitions, 2 level partitions
        QStringList remaining;
        // The default names mix level partitions (digits after "_partition", in any case), an
        // attribute partition ("_partition_sex") and two near misses ("_partitionx", "_partition")
        // that neither partition mode removes.
        QStringList names = {"id",          "_competence", "_partition1", "_Partition12", "_partition_sex",
                             "_partitionx", "_partition",  "sex"};
    };
    const Case cases[] = {
        {"system variables", 0, {"id", "sex"}},
        {"attribute partitions",
         1,
         {"id", "_competence", "_partition1", "_Partition12", "_partitionx", "_partition", "sex"}},
        {"level partitions", 2, {"id", "_competence", "_partition_sex", "_partition", "sex"}},
        // The first column is looked at like every other: a result kept there goes too.
        {"system variables from the first column on",
         0,
         {"id", "sex"},
         {"_competence", "id", "_partition1", "_Partition12", "_partition_sex", "_partitionx", "_partition",
          "sex"}},
    };
    // Each case fills a fresh table from its own names.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TSubjects subjects;
        // The single row holds 1 to 8, so each cell records its column's original position, and a
        // column that moves with its name can be checked.
        FillSubjects(subjects, c.names.join(QLatin1Char(' ')), {QStringLiteral("1 2 3 4 5 6 7 8")});
        // DeleteSystemVariables also removes "_partitionx" and "_partition", which are left by
        // both partition modes.
        if (c.mode == 0) {
            subjects.DeleteSystemVariables();
        } else {
            subjects.DeletePartitionVariables(c.mode == 1);
        }
        EXPECT_EQ(subjects.GetVariableNames(), c.remaining);
        // The data loses exactly the columns its variables lost.
        EXPECT_EQ(subjects.Data().ColCount(), c.remaining.size());
        // "sex" is last in every case, and its value 8 shows the last column was not shifted onto
        // another's data.
        EXPECT_EQ(subjects.Data().GetCell(subjects.VariableCount() - 1, 0), QStringLiteral("8"));
        // The first remaining column's value equals its name's original position plus one, so
        // names and columns stayed paired.
        EXPECT_EQ(subjects.Data().GetCell(0, 0), QString::number(c.names.indexOf(c.remaining.first()) + 1))
            << "each remaining column keeps its own values";
        // User variable names leave out every underscore-led name, whatever was deleted.
        EXPECT_EQ(subjects.GetUserVariableNames(), (QStringList{"id", "sex"}));
    }
}

// ---------------------------------------------------------------------------------------------------------------
// Second data sections

TEST(TSubjects, SecondDataSectionAddsRowsByHeaderName)
{
    TSubjects subjects;
    // One row with all three variables.
    FillSubjects(subjects, QStringLiteral("id sex age"), {QStringLiteral("r1 f 34")});
    // The second section orders its columns differently, lacks age and brings a new variable.
    const TColumnMap columns = subjects.AddDataHeader(QStringLiteral("village ID sex"));
    // Cells go through the map, so "north" lands in village and "r2" in id.
    subjects.AddDataRow(QStringLiteral("north r2 m"), columns);
    subjects.AddDataRow(QStringLiteral("south r3"), columns);
    subjects.AssignVariableKinds();
    EXPECT_EQ(subjects.GetVariableNames(), (QStringList{"id", "sex", "age", "village"}));
    // Rows already in the table get "na" for the new variable.
    EXPECT_EQ(subjects.Data().GetRow(0), (QStringList{"r1", "f", "34", "na"}));
    // A variable the section's header lacks (age) is "na" in its rows.
    EXPECT_EQ(subjects.Data().GetRow(1), (QStringList{"r2", "m", "na", "north"}));
    // A header column the row is too short for (sex) is left empty, not "na".
    EXPECT_EQ(subjects.Data().GetRow(2), (QStringList{"r3", "", "na", "south"}));
    // Assigning kinds again keeps id as the key.
    EXPECT_EQ(subjects.Variables().Kind(0), vkKey);
}

/// A header may name two columns alike: a repeated name (any case), cells that read as no name (each would be
/// "na"), or such a cell beside a real "na". Every column keeps its values under a name of its own, never one
/// another column of the header holds, and the log says which name was given.
TEST(TSubjects, EveryColumnOfAHeaderKeepsItsValuesUnderANameOfItsOwn)
{
    // Log lines start with three blanks and quote the given and new names.
    const QString repeatedSex = QStringLiteral("   Header name \"sex\" repeated: column 3 named \"sex_2\"");
    // A DEL cell is logged as <U+007F>, then the name it was read as.
    const auto del = [](const char* carried) {
        return QStringLiteral("   Value \"<U+007F>\" read as \"%1\": the data language cannot hold it")
            .arg(QLatin1String(carried));
    };
    struct Case
    {
        const char* name;
        QString header;
        QString row;
        QStringList names;
        QStringList log;
    };
    // Each case gives a header, one row, the expected names and the expected log lines.
    const Case cases[] = {
        {"a repeated name", "id sex sex", "r4 f F", {"id", "sex", "sex_2"}, {repeatedSex}},
        {"a name repeated in another case",
         "id sex SEX",
         "r4 f F",
         {"id", "sex", "SEX_2"},
         {"   Header name \"SEX\" repeated: column 3 named \"SEX_2\""}},
        {"a name three times",
         "id sex sex sex",
         "r4 f F x",
         {"id", "sex", "sex_2", "sex_3"},
         {repeatedSex, "   Header name \"sex\" repeated: column 4 named \"sex_3\""}},
        {"the name it would be given is a later column's",
         "id sex sex sex_2",
         "r4 f F x",
         {"id", "sex", "sex_3", "sex_2"},
         {"   Header name \"sex\" repeated: column 3 named \"sex_3\""}},
        {"two DEL cells",
         "id \x7f \x7f sex",
         "r4 64 x f",
         {"id", "na", "na_2", "sex"},
         {del("na"), del("na_2")}},
        {"a DEL cell before a real na", "id \x7f na", "r4 64 yes", {"id", "na_2", "na"}, {del("na_2")}},
        {"a lone quote before a real NA",
         "id \" NA",
         "r4 64 yes",
         {"id", "na_2", "NA"},
         {"   Value \"\"\" read as \"na_2\": the data language cannot hold it"}},
        {"a real na repeated",
         "id na na",
         "r4 64 yes",
         {"id", "na", "na_2"},
         {"   Header name \"na\" repeated: column 3 named \"na_2\""}},
    };
    // A fresh log capture and set for each case, so lines from one case never show in another.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TCaptureLogSink log;
        TSubjects subjects;
        FillSubjects(subjects, c.header, {c.row});
        EXPECT_EQ(subjects.GetVariableNames(), c.names);
        // Renaming touches names only: the row's cells are exactly the split row text.
        EXPECT_EQ(subjects.Data().GetRow(0), SplitToList(c.row));
        EXPECT_EQ(log.lines(), c.log);
        TDLObject object;
        // The set is copied into a data object so that the object's respondent check can run on
        // it.
        object.Respondents.Assign(subjects);
        EXPECT_EQ(object.CheckRespondents().code(), 0) << "as many names as columns, the ID found";
    }
}

/// A second section (File/Add, or a second section of one file) that repeats a name adds a column for each:
/// its names are made its own first, then matched to the table's by name.
TEST(TSubjects, ASecondSectionRepeatingANameKeepsEveryColumn)
{
    // Each case builds a table, adds a second section with one row, then checks the names, the
    // table's first row and the added row.
    struct Case
    {
        const char* name;
        QString table;
        QStringList tableRows;
        QString section;
        QString row;
        QStringList names;
        QStringList first; ///< the table's first row after the section
        QStringList added;
    };
    // In these cases a repeated name is first made unique within the section ("sex_2", "na_2") and
    // then matched to the table. An existing "sex_2" or "na" column is reused, any other is
    // appended, and old rows get "na" in appended columns.
    const Case cases[] = {
        {"onto one column of the name",
         "id sex",
         {"r1 f", "r2 m"},
         "id sex sex",
         "r4 f F",
         {"id", "sex", "sex_2"},
         {"r1", "f", "na"},
         {"r4", "f", "F"}},
        {"onto a table read from the same header",
         "id sex sex",
         {"r1 f x"},
         "id sex sex",
         "r4 f F",
         {"id", "sex", "sex_2"},
         {"r1", "f", "x"},
         {"r4", "f", "F"}},
        {"two DEL cells",
         "id sex",
         {"r1 f"},
         "id \x7f \x7f sex",
         "r4 64 x f",
         {"id", "sex", "na", "na_2"},
         {"r1", "f", "na", "na"},
         {"r4", "f", "64", "x"}},
        {"a DEL cell before the table's na",
         "id na",
         {"r1 75", "r2 86"},
         "id \x7f na",
         "r4 64 yes",
         {"id", "na", "na_2"},
         {"r1", "75", "na"},
         {"r4", "yes", "64"}},
        {"a lone quote before NA",
         "id na",
         {"r1 75"},
         "id \" NA",
         "r4 64 yes",
         {"id", "na", "na_2"},
         {"r1", "75", "na"},
         {"r4", "yes", "64"}},
    };
    // A fresh table per case.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TSubjects subjects;
        FillSubjects(subjects, c.table, c.tableRows);
        // The section's header is read onto the filled table, with no AssignVariableKinds call
        // before the checks.
        const TColumnMap columns = subjects.AddDataHeader(c.section);
        subjects.AddDataRow(c.row, columns);
        EXPECT_EQ(subjects.GetVariableNames(), c.names);
        EXPECT_EQ(subjects.Data().GetRow(0), c.first);
        // The added row is the last one, and its cells follow the section's columns as matched to
        // the table's names.
        EXPECT_EQ(subjects.Data().GetRow(subjects.Data().RowCount() - 1), c.added);
    }
}

/// The grid's header row comes back as the user left it: a name typed over another column's, or cleared,
/// still names its own column; names swapped go with their columns.
TEST(TSubjects, ReplaceDataGivesEveryGridColumnAName)
{
    // Captures the log lines for the names changed by ReplaceData.
    TCaptureLogSink log;
    TSubjects subjects;
    // A three-column table that the grid below widens to four columns.
    FillSubjects(subjects, QStringLiteral("id sex age"), {QStringLiteral("r1 f 34")});
    // "SEX" clashes with "sex" ignoring case and becomes "SEX_2", and the empty name becomes "na".
    // The cells stay with their columns, so 34 now sits under SEX_2.
    subjects.ReplaceData({"id", "sex", "SEX", ""}, {"r1\tf\t34\tx"});
    EXPECT_EQ(subjects.GetVariableNames(), (QStringList{"id", "sex", "SEX_2", "na"}));
    EXPECT_EQ(subjects.Data().GetRow(0), (QStringList{"r1", "f", "34", "x"}));
    EXPECT_EQ(log.lines(), (QStringList{"   Header name \"SEX\" repeated: column 3 named \"SEX_2\"",
                                        "   Value \"\" read as \"na\": the data language cannot hold it"}));

    // Swapped names: the values go with their names, so "sex" reads "f" from the grid's third
    // column.
    subjects.ReplaceData({"id", "age", "sex"}, {"r1\t34\tf"});
    EXPECT_EQ(subjects.GetVariableNames(), (QStringList{"id", "age", "sex"}));
    EXPECT_EQ(GetVariableValues(subjects, QStringLiteral("sex")), QStringList{"f"});
    // The key keeps its kind across both replacements.
    EXPECT_EQ(subjects.Variables().Kind(0), vkKey);
}

// ---------------------------------------------------------------------------------------------------------------
// Matrices

// EnabledMatrixRows names the rows the part keeps, checked alongside.
TEST(ExtractEnabledMatrix, KeepsTheEnabledRowsAndColumns)
{
    // Three rows, all enabled.
    TSubjects subjects;
    FillSubjects(subjects, QStringLiteral("id"),
                 {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")});
    tsmat source;
    // A symmetric 3×3 matrix, one row per subject.
    FillMatrix(source, {{1, 2, 3}, {2, 5, 6}, {3, 6, 9}});
    tsmat reduced;

    // With every row enabled the reduced matrix is the whole source.
    ExtractEnabledMatrix(source, subjects, reduced);
    ASSERT_EQ(reduced.Rows(), 3);
    // EnabledMatrixRows gives 1-based source rows, matching tsmat indexes.
    EXPECT_EQ(EnabledMatrixRows(source, subjects), (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(reduced.GetCell(2, 2), 5.0f); // all enabled: the diagonal is kept
    EXPECT_EQ(reduced.GetCell(3, 1), 3.0f);

    // Disables b, the second subject.
    subjects.SetEnabled(1, false);
    ExtractEnabledMatrix(source, subjects, reduced);
    ASSERT_EQ(reduced.Rows(), 2);
    ASSERT_EQ(reduced.Cols(), 2);
    EXPECT_EQ(EnabledMatrixRows(source, subjects), (std::vector<int>{1, 3}));
    // With a row left out, the diagonal of the reduced matrix reads 0 (the source has 1 and 9
    // there), while the off-diagonal a-c value 3 is kept.
    EXPECT_EQ(reduced.GetCell(1, 1), 0.0f);
    EXPECT_EQ(reduced.GetCell(1, 2), 3.0f);
    EXPECT_EQ(reduced.GetCell(2, 1), 3.0f);
    EXPECT_EQ(reduced.GetCell(2, 2), 0.0f);

    // No enabled row gives an empty matrix and an empty row list.
    subjects.EnableAll(false);
    ExtractEnabledMatrix(source, subjects, reduced);
    EXPECT_EQ(reduced.Rows(), 0);
    EXPECT_TRUE(EnabledMatrixRows(source, subjects).empty());

    // A matrix that does not belong to the set gives nothing rather than a read past its end.
    subjects.EnableAll(true);
    // The set now has four rows against a 3×3 matrix.
    subjects.AddDataRow(QStringLiteral("d"));
    subjects.SetEnabled(0, false);
    ExtractEnabledMatrix(source, subjects, reduced);
    EXPECT_EQ(reduced.Rows(), 0);
    EXPECT_TRUE(EnabledMatrixRows(source, subjects).empty());
}

TEST(CopyMatrices, CopyEveryCell)
{
    tsmat source;
    // A 2×2 matrix filled, then widened below.
    FillMatrix(source, {{1, 2}, {3, 4}});
    // Resizing keeps cells already set: the copy still reads 3 at (2,1).
    source.SetSize(2, 3);
    source.SetCell(2, 3, 7.5f);
    tsmat copy;
    // The copy takes the source's size as well as its cells.
    CopySMatrix(source, copy);
    EXPECT_EQ(copy.Rows(), 2);
    EXPECT_EQ(copy.Cols(), 3);
    EXPECT_EQ(copy.GetCell(2, 1), 3.0f);
    EXPECT_EQ(copy.GetCell(2, 3), 7.5f);

    timat integers;
    integers.SetSize(2, 2); // an Integer matrix's capacities, not its counts
    integers.SetCell(2, 2, 9);
    timat integerCopy;
    CopyIMatrix(integers, integerCopy);
    // For the Integer matrix the copy's capacities are checked, not its counts.
    EXPECT_EQ(integerCopy.RowCapacity(), 2);
    EXPECT_EQ(integerCopy.ColCapacity(), 2);
    EXPECT_EQ(integerCopy.GetCell(2, 2), 9);
}

// ---------------------------------------------------------------------------------------------------------------
// Partitions (values worked out by hand with Johnson's rules)

namespace {

/// Three subjects with similarities s12 = 0.9, s13 = 0.1, s23 = 0.5.
void FillThree(tsmat& matrix)
{
    // Symmetric, with 1 on the diagonal; the pair 1-2 is the most similar.
    FillMatrix(matrix, {{1.0f, 0.9f, 0.1f}, {0.9f, 1.0f, 0.5f}, {0.1f, 0.5f, 1.0f}});
}

} // namespace

TEST(TPartitions, AverageLinkOfThreeSubjects)
{
    // The log capture starts before clustering, so the two progress lines can be checked.
    TCaptureLogSink log;
    TSubjects subjects;
    FillSubjects(subjects, QStringLiteral("id"),
                 {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")});
    tsmat source;
    FillThree(source);
    TPartitions& partitions = subjects.Partitions();
    // SourceMatrix is a plain pointer, and the matrix must outlive every run that uses it.
    partitions.SourceMatrix = &source;
    // RunClustering works on the source matrix and logs a line for each stage.
    ASSERT_TRUE(subjects.RunClustering());
    EXPECT_EQ(log.lines(),
              (QStringList{"   Creating clustering matrices", "   Calculating ultrametric matrix"}));
    // Merge 1 and 2 at 0.9 (cluster 2); then 3 joins at (0.1 + 0.5) / 2 = 0.3 (cluster 3).
    ASSERT_EQ(partitions.LevelCount(), 2);
    EXPECT_FLOAT_EQ(partitions.Levels().GetItem(1), 0.9f);
    EXPECT_FLOAT_EQ(partitions.Levels().GetItem(2), 0.3f);
    // In these cases a cluster carries the row number of its highest member: a and b share 2 at
    // level 1, and all three share 3 at level 2.
    const int expected[3][2] = {{2, 3}, {2, 3}, {3, 3}};
    for (int row = 0; row < 3; ++row) {
        for (int level = 0; level < 2; ++level) {
            EXPECT_EQ(partitions.Partition().GetCell(row + 1, level + 1), expected[row][level]);
        }
    }
    // The ultrametric value of a pair is the level at which the two first share a cluster, and the
    // matrix is symmetric.
    EXPECT_FLOAT_EQ(partitions.Ultrametric().GetCell(1, 2), 0.9f);
    EXPECT_FLOAT_EQ(partitions.Ultrametric().GetCell(2, 1), 0.9f);
    EXPECT_FLOAT_EQ(partitions.Ultrametric().GetCell(1, 3), 0.3f);
    EXPECT_FLOAT_EQ(partitions.Ultrametric().GetCell(3, 2), 0.3f);

    // GetClusters counts levels from 0, while Levels() counts from 1: level 0 here is the 0.9
    // merge. Members are zero-based row indexes joined by blanks.
    EXPECT_EQ(partitions.GetClusters(0), (QStringList{"0 1", "2"}));
    EXPECT_EQ(partitions.GetClusters(1), QStringList{"0 1 2"});
    // A level outside 0..LevelCount-1 gives an empty list.
    EXPECT_TRUE(partitions.GetClusters(2).isEmpty());
    EXPECT_TRUE(partitions.GetClusters(-1).isEmpty());
    EXPECT_EQ(partitions.ClusterCount(0), 2);
    // LevelOfClusterCount gives the zero-based level holding that many clusters, or -1 when none
    // does.
    EXPECT_EQ(partitions.LevelOfClusterCount(2), 1);
    EXPECT_EQ(partitions.LevelOfClusterCount(1), 0);
    EXPECT_EQ(partitions.LevelOfClusterCount(3), -1);
}

TEST(TPartitions, SingleLinkUsesTheClosestMember)
{
    TSubjects subjects;
    FillSubjects(subjects, QStringLiteral("id"),
                 {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")});
    tsmat source;
    FillThree(source);
    subjects.Partitions().SourceMatrix = &source;
    // Method 1 is single link: c joins at the larger of its two links, max(0.1, 0.5) = 0.5.
    subjects.Partitions().Method = 1;
    ASSERT_TRUE(subjects.RunClustering());
    EXPECT_FLOAT_EQ(subjects.Partitions().Levels().GetItem(2), 0.5f);
    EXPECT_FLOAT_EQ(subjects.Partitions().Ultrametric().GetCell(3, 1), 0.5f);
}

TEST(TPartitions, RefusesBadMethodsAndSingleSubjects)
{
    TCaptureLogSink log;
    TSubjects subjects;
    FillSubjects(subjects, QStringLiteral("id"),
                 {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")});
    tsmat source;
    FillThree(source);
    TPartitions& partitions = subjects.Partitions();
    partitions.SourceMatrix = &source;
    // Methods 0 and 4 are refused by Calculate with no log line and no levels.
    for (int method : {0, 4}) {
        partitions.Method = method;
        EXPECT_FALSE(partitions.Calculate(subjects)) << method;
    }
    EXPECT_TRUE(log.lines().isEmpty());
    EXPECT_EQ(partitions.LevelCount(), 0);

    TSubjects one;
    FillSubjects(one, QStringLiteral("id"), {QStringLiteral("a")});
    tsmat single;
    FillMatrix(single, {{1.0f}});
    one.Partitions().SourceMatrix = &single;
    // One subject has nothing to merge, so the run reports failure.
    EXPECT_FALSE(one.RunClustering()); // no merge, no level, no ultrametric

    TPartitions none;
    // A partitions object with no source matrix refuses to calculate.
    EXPECT_FALSE(none.Calculate(subjects));

    // A clustering that fails (only missing values) leaves no result of an earlier run behind.
    partitions.Method = 3;
    ASSERT_TRUE(subjects.RunClustering());
    tsmat missing;
    // Every cell is 1e38, including the diagonal.
    FillMatrix(missing, {{1e38f, 1e38f, 1e38f}, {1e38f, 1e38f, 1e38f}, {1e38f, 1e38f, 1e38f}});
    partitions.SourceMatrix = &missing;
    EXPECT_FALSE(subjects.RunClustering());
    // The failed run leaves no levels and no clusters from the run before it.
    EXPECT_EQ(partitions.LevelCount(), 0);
    EXPECT_TRUE(partitions.GetClusters(0).isEmpty());
}

TEST(TPartitions, DisabledSubjectsStayOutOfTheClusters)
{
    // Similarities of five subjects; subject 3 (row 2) is disabled.
    //   1-2 0.9, 4-5 0.8, (1,2)-(4,5) all 0.2; subject 3 0.6 to subject 1, 0.1 to the others.
    TSubjects subjects;
    FillSubjects(subjects, QStringLiteral("id"),
                 {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"), QStringLiteral("d"),
                  QStringLiteral("e")});
    // c, at row index 2, is disabled before clustering.
    subjects.SetEnabled(2, false);
    tsmat source;
    FillMatrix(source, {{1.0f, 0.9f, 0.6f, 0.2f, 0.2f},
                        {0.9f, 1.0f, 0.1f, 0.2f, 0.2f},
                        {0.6f, 0.1f, 1.0f, 0.1f, 0.1f},
                        {0.2f, 0.2f, 0.1f, 1.0f, 0.8f},
                        {0.2f, 0.2f, 0.1f, 0.8f, 1.0f}});
    TPartitions& partitions = subjects.Partitions();
    partitions.SourceMatrix = &source;
    ASSERT_TRUE(subjects.RunClustering());
    // Enabled a, b, d, e (reduced 1..4): merge 1-2 at 0.9 (cluster 2), 3-4 at 0.8 (cluster 4), then 0.2.
    ASSERT_EQ(partitions.LevelCount(), 3);
    // The partition keeps one row per subject of the whole set, and the disabled subject reads -1
    // at every level.
    EXPECT_EQ(partitions.Partition().Rows(), 5);
    for (int level = 1; level <= 3; ++level) {
        EXPECT_EQ(partitions.Partition().GetCell(3, level), -1);
    }
    // Cluster members are indexes into the whole set, so d and e are 3 and 4, and the disabled
    // index 2 never appears.
    EXPECT_EQ(partitions.GetClusters(0), (QStringList{"0 1", "3", "4"}));
    EXPECT_EQ(partitions.GetClusters(1), (QStringList{"0 1", "3 4"}));
    EXPECT_EQ(partitions.GetClusters(2), QStringList{"0 1 3 4"});
    EXPECT_FLOAT_EQ(partitions.Levels().GetItem(3), 0.2f);
    // The ultrametric matrix covers all five subjects, from the clustering of all of them: c joins a-b at
    // (0.6 + 0.1) / 2 = 0.35 after d-e at 0.8; the last merge is ((0.2 + 0.2 + 0.1) / 3 ... averaged) below.
    EXPECT_EQ(partitions.Ultrametric().Rows(), 5);
    EXPECT_FLOAT_EQ(partitions.Ultrametric().GetCell(1, 2), 0.9f);
    EXPECT_FLOAT_EQ(partitions.Ultrametric().GetCell(4, 5), 0.8f);
    EXPECT_FLOAT_EQ(partitions.Ultrametric().GetCell(3, 1), 0.35f);
    EXPECT_FLOAT_EQ(partitions.Ultrametric().GetCell(3, 2), 0.35f);

    // Level partitions: "_partition1" is the last level, "_partition2" the one before; disabled rows "na".
    subjects.AddLevelPartitions(5);
    EXPECT_EQ(subjects.GetVariableNames(), (QStringList{"id", "_partition1", "_partition2", "_partition3"}));
    EXPECT_EQ(Column(subjects, QStringLiteral("_partition1")), (QStringList{"1", "1", "na", "1", "1"}));
    EXPECT_EQ(Column(subjects, QStringLiteral("_partition2")), (QStringList{"1", "1", "na", "2", "2"}));
    EXPECT_EQ(Column(subjects, QStringLiteral("_partition3")), (QStringList{"1", "1", "na", "2", "3"}));
    // A second call leaves the existing variables as they are.
    subjects.EditData().SetCell(1, 0, QStringLiteral("kept"));
    subjects.AddLevelPartitions(1);
    EXPECT_EQ(subjects.VariableCount(), 4);
    EXPECT_EQ(subjects.Data().GetCell(1, 0), QStringLiteral("kept"));
}

TEST(TPartitions, AssignCopiesResultsAndSharesTheSource)
{
    TSubjects subjects;
    FillSubjects(subjects, QStringLiteral("id"),
                 {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")});
    tsmat source;
    FillThree(source);
    subjects.Partitions().SourceMatrix = &source;
    // Method 2 is complete link, as the level checked below shows.
    subjects.Partitions().Method = 2;
    ASSERT_TRUE(subjects.RunClustering());
    TSubjects copy;
    copy.Assign(subjects);
    // Assign shares the source matrix pointer; it does not copy the matrix.
    EXPECT_EQ(copy.Partitions().SourceMatrix, &source);
    EXPECT_EQ(copy.Partitions().Method, 2);
    EXPECT_EQ(copy.Partitions().GetClusters(0), (QStringList{"0 1", "2"}));
    EXPECT_FLOAT_EQ(copy.Partitions().Levels().GetItem(2), 0.1f); // complete link: min(0.1, 0.5)
    EXPECT_FLOAT_EQ(copy.Partitions().Ultrametric().GetCell(1, 3), 0.1f);
    // Changing the copy leaves the original as it was.
    copy.Partitions().Partition().SetCell(1, 1, 42);
    EXPECT_EQ(subjects.Partitions().Partition().GetCell(1, 1), 2);
    // Clear drops the original's results and its source pointer, and the copy keeps its own.
    subjects.Clear();
    EXPECT_EQ(copy.Partitions().LevelCount(), 2);
    EXPECT_EQ(subjects.Partitions().LevelCount(), 0);
    EXPECT_EQ(subjects.Partitions().SourceMatrix, nullptr);
}

// ---------------------------------------------------------------------------------------------------------------
// Base data object: checks

TEST(TDLObject, CheckCodesOfItemsAndRespondents)
{
    struct Case
    {
        const char* name;
        QString from; // a line of the fixture; empty: append `to` at the end of the item data
        QString to;   // its replacement ("" deletes the line)
        int code;
        QString message;
    };
    // "item header without id" passes because the first variable becomes the key when none is
    // named id. "respondent row one cell short" passes because CheckData pads short rows with
    // "na".
    const Case cases[] = {
        {"valid study", "", "", 0, "No errors"},
        {"no item data section", "*item data", "*other data", -5, "Item variables description missed"},
        {"item header without id", "id   name        kind    price", "code name kind price", 0, "No errors"},
        {"item row with an extra cell", "6    \"pine nut\"  nut     2.0", "6 pine nut 2.0 extra", -6,
         "Item variables section: ID key variable not found"},
        {"duplicate item ID", "6    \"pine nut\"  nut     2.0", "1 quince fruit 0.8", -9,
         "Item data section:  Duplicate ID \"1\""},
        {"item header without rows",
         "1    apple       fruit   0.5\n2    pear        fruit   0.6\n3    banana      fruit   0.3     // "
         "imported\n4    almond      nut     1.2\n5    walnut      nut     1.5\n6    \"pine nut\"  nut     "
         "2.0\n",
         "", -7, "Item data not found"},
        {"no respondent data section", "*respondent data", "*other data", -10,
         "Respondent variables description missed"},
        {"duplicate respondent ID", "r4   m     55    south", "R1 f 30 north", -14,
         "Respondent data section:  Duplicate ID \"R1\""},
        {"respondent row one cell short", "r4   m     55    south", "r4 m 55", 0, "No errors"},
    };
    // Read once; each case edits its own copy of the text.
    const QString fixture = StudyFixture();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QString text = fixture;
        if (!c.from.isEmpty()) {
            // Guards the case: if the fixture no longer held this line, the replace would do
            // nothing and the case could pass unchanged.
            ASSERT_TRUE(text.contains(c.from));
            text.replace(c.from, c.to);
        }
        TDLObject object;
        ReadStudyText(text, object);
        // Captured after reading, so the only line expected is the one CheckData writes.
        TCaptureLogSink log;
        const TStatus checked = object.CheckData();
        const int code = checked.code();
        EXPECT_EQ(code, c.code);
        // The message is built from the code and the detail the check returned.
        EXPECT_EQ(GetPilesortsErrorText(code, checked.detail()), c.message);
        EXPECT_EQ(log.lines(), QStringList{"Checking integrity of data"});
    }
}

TEST(TDLObject, DuplicateIdsDifferingInCaseNameTheSecond)
{
    TDLObject object;
    // "A" and "a" differ only in case.
    FillSubjects(object.Items, QStringLiteral("id x"), {QStringLiteral("A 1"), QStringLiteral("a 2")});
    // IDs are compared ignoring case, and the detail names the second row's spelling.
    const TStatus checked = object.CheckItems();
    EXPECT_EQ(checked.code(), -9);
    EXPECT_EQ(checked.detail(), QStringLiteral("a"));
    EXPECT_EQ(GetPilesortsErrorText(-9, checked.detail()),
              QStringLiteral("Item data section:  Duplicate ID \"a\""));
}

TEST(TDLObject, ShapeChecksOfOneSet)
{
    struct Case
    {
        const char* name;
        // Each build runs on both sets, so one fault is checked for items and respondents at once.
        std::function<void(TSubjects&)> build;
        int itemCode;
        int respondentCode;
    };
    // The same fault gives an item code and a respondent code 5 lower, such as -5 and -10, or -8
    // and -13.
    const Case cases[] = {
        {"no variable", [](TSubjects&) {}, -5, -10},
        {"no key",
         [](TSubjects& s) {
             s.AddVariable(QStringLiteral("x"), vkCategorical);
             s.AddDataRow(QStringLiteral("1"));
         },
         -6, -11},
        {"header without rows", [](TSubjects& s) { FillSubjects(s, QStringLiteral("id x"), {}); }, -7, -12},
        {"more columns than variables",
         [](TSubjects& s) {
             FillSubjects(s, QStringLiteral("id x"), {QStringLiteral("1 a")});
             // A row with more cells than variables gives the same code as a set with no
             // variables.
             s.AddDataRow(QStringLiteral("2 b c"));
         },
         -5, -10},
        {"more variables than columns",
         [](TSubjects& s) {
             s.AddVariable(QStringLiteral("id"), vkKey);
             s.AddVariable(QStringLiteral("x"), vkCategorical);
             // The row holds only the ID, while two variables are declared.
             s.AddDataRow(QStringLiteral("1"));
         },
         -8, -13},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TDLObject object;
        // Built on both sets so that one object checks both at once.
        c.build(object.Items);
        c.build(object.Respondents);
        EXPECT_EQ(object.CheckItems().code(), c.itemCode);
        EXPECT_EQ(object.CheckRespondents().code(), c.respondentCode);
    }
}

TEST(TDLObject, CheckDataPadsShortTablesAndNamesAnEmptyTitle)
{
    TDLObject object;
    // The default title is cleared so the check's renaming can be seen.
    object.Title.clear();
    object.Items.AddVariable(QStringLiteral("id"), vkKey);
    object.Items.AddVariable(QStringLiteral("x"), vkCategorical);
    // The items row is one cell short of its two variables.
    object.Items.AddDataRow(QStringLiteral("1"));
    FillSubjects(object.Respondents, QStringLiteral("id"), {QStringLiteral("r1")});
    TCaptureLogSink log;
    // CheckData pads the short row with "na" before checking, so it passes, and an empty title
    // becomes "No title".
    EXPECT_EQ(object.CheckData().code(), 0);
    EXPECT_EQ(object.Title, QStringLiteral("No title"));
    EXPECT_EQ(object.Items.Data().GetRow(0), (QStringList{"1", "na"}));
}

TEST(TDLObject, BaseOperationsSucceedWithoutWork)
{
    TDLObject object;
    // A new object starts with the default title and no sections.
    EXPECT_EQ(object.Title, QStringLiteral("No title"));
    EXPECT_EQ(object.Sections, TDLSections());
    // These base-class operations do no work: the builders return 0, loading, adding and
    // processing return code 0, ScanSections returns false and SaveMatrices returns true.
    EXPECT_EQ(object.BuildItemMatrix(), 0);
    EXPECT_EQ(object.BuildRespondentMatrix(), 0);
    EXPECT_FALSE(object.ScanSections(QStringLiteral("x")));
    EXPECT_EQ(object.LoadFromFile(QStringLiteral("x")).code(), 0);
    EXPECT_EQ(object.AddFromFile(QStringLiteral("x"), AllDLSections).code(), 0);
    EXPECT_EQ(object.Process().code(), 0);
    EXPECT_TRUE(object.SaveMatrices(QStringLiteral("x")));
    EXPECT_EQ(int(AllDLSections.toInt()), 127);

    object.Sections = dsPilesorts;
    object.Title = QStringLiteral("t");
    FillSubjects(object.Items, QStringLiteral("id"), {QStringLiteral("a")});
    // Clear resets the title and the sets but leaves Sections as they were.
    object.Clear();
    EXPECT_EQ(object.Title, QStringLiteral("No title"));
    EXPECT_EQ(object.Items.VariableCount(), 0);
    EXPECT_EQ(object.Sections, TDLSections(dsPilesorts));
}

// ---------------------------------------------------------------------------------------------------------------
// Result messages

TEST(GetPilesortsErrorText, FillsTheDetailAsPlainText)
{
    struct Case
    {
        int code;
        QString detail;
        QString message;
    };
    // Each code maps to a fixed text, and the detail is appended or placed in quotes. Codes with
    // no text, such as -99 and 1, give the unknown-error text.
    const Case cases[] = {
        {0, "", "No errors"},
        {-1, "", "File not found"},
        {-2, "", "Empy file"},
        {-3, "", "Invalid data language (DL) format"},
        {-4, "", "Title not found"},
        {-7, "", "Item data not found"},
        {-8, "", "Item data not consistent (number of attributes vary for different items)"},
        {-11, "", "Respondent variables section: ID key variable not found"},
        {-12, "", "Respondent data not found"},
        {-13, "", "Respondent data not consistent (number of attributes vary for different respondents)"},
        {-15, "", "Respondents/Pilesorts data not found"},
        {-16, "", "One or more respondents ID is empty"},
        {-17, "r9", "Respondent ID not found in respondents list: \"r9\""},
        {-17, "", "Respondent ID not found in respondents list: \"\""},
        {-18, "Respondent \"r4\"", "Pilesorts section:  piles missed. Respondent \"r4\""},
        {-18, "", "Pilesorts section:  piles missed. "},
        {-19, "Respondent \"r4\", ID \"9\"",
         "Pile item ID not found in items list. Respondent \"r4\", ID \"9\""},
        {-20, "r1", "Pilesorts section:  ID and data missed for respondent \"r1\""},
        {-21, "Respondent \"r4\"", "Pilesorts section: empty pile. Respondent \"r4\""},
        {-22, "", "Not enough enabled Items to continue processing"},
        {-23, "", "Not enough enabled Respondents to continue processing"},
        {-24, "", "Pilesorts section: Not enough enabled Respondents to continue processing"},
        {-99, "x", "Pilesorts: unknown error"},
        {1, "", "Pilesorts: unknown error"},
        // Text from a data file is never taken as a format.
        {-17, "%s%d%1 %n", "Respondent ID not found in respondents list: \"%s%d%1 %n\""},
    };
    // The code is the trace label, since these cases have no names.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(GetPilesortsErrorText(c.code, c.detail), c.message);
    }
    // -14 names the respondent with the duplicate ID.
    EXPECT_EQ(GetPilesortsErrorText(-14, QStringLiteral("R1")),
              QStringLiteral("Respondent data section:  Duplicate ID \"R1\""));
}

// ---------------------------------------------------------------------------------------------------------------
// Writers

TEST(TDLObject, WritesTheStudyAsDataLanguageText)
{
    TDLObject object;
    ReadStudyText(StudyFixture(), object);
    // The list starts with a line, so the comparison with the file also covers what
    // WriteDataSections does with lines already in it.
    QStringList lines{"old line"};
    object.WriteDataSections(lines);
    const QByteArray expected =
        ReadFileBytes(TestDataPath(QStringLiteral("core/uCommonObjects/study_written.txt")));
    // Bytes are compared, so line ends and UTF-8 encoding must match the file exactly.
    EXPECT_EQ(JoinCrLf(lines).toUtf8(), expected);

    // Writing what was written and reading it again gives the same text.
    TDLObject again;
    ReadStudyText(JoinCrLf(lines), again);
    QStringList secondLines;
    again.WriteDataSections(secondLines);
    // Writing a re-read text gives the same lines, so the writer's output reads back to itself.
    EXPECT_EQ(secondLines, lines);
}

TEST(TDLObject, WritesItemDataOnlyWhenTheSectionsHoldIt)
{
    TDLObject object;
    // Item data is not among the sections, though Items holds a row.
    object.Sections = dsTitle | dsPilesorts;
    FillSubjects(object.Items, QStringLiteral("id"), {QStringLiteral("a")});
    QStringList lines;
    object.WriteDataSections(lines);
    // The items are left out. The title is written as "No title", and the respondent section is
    // written with only empty lines, as the table is empty.
    EXPECT_EQ(lines, (QStringList{"*title", "No title", "", "*respondent data", "", "", ""}));
}

TEST(TDLObject, QuotesACellThatHoldsADelimiter)
{
    TDLObject object;
    object.Sections = dsRespondentData;
    object.Respondents.AddVariable(QStringLiteral("id"), vkKey);
    object.Respondents.AddVariable(QStringLiteral("city"), vkCategorical);
    object.Respondents.AddDataRow(QStringLiteral("r1 x"));
    // A cell with a blank, set through EditData after the row was added.
    object.Respondents.EditData().SetCell(1, 0, QStringLiteral("New York"));
    QStringList lines;
    object.WriteDataSections(lines);
    // Cells are joined by tabs, and a cell holding a blank is written in double quotes so it reads
    // back as one cell.
    EXPECT_EQ(lines.at(5), QStringLiteral("r1\t\"New York\""));
}

TEST(TDLObject, WritesAMatrixSection)
{
    TCaptureLogSink log;
    TDLObject object;
    tsmat matrix;
    QStringList lines{"before"};
    // An empty matrix writes nothing, logs nothing and returns false.
    EXPECT_FALSE(object.WriteMatrixSection(matrix, mkItemByItem, QStringLiteral("out.olm"), lines));
    EXPECT_EQ(lines, QStringList{"before"});
    EXPECT_TRUE(log.lines().isEmpty());

    matrix.SetSize(2, 3);
    matrix.SetTitle(QStringLiteral("Aggregate Proximity Matrix"));
    matrix.SetCell(1, 1, 1.0f);
    matrix.SetCell(1, 2, 0.75f);
    matrix.SetCell(1, 3, 1e38f);
    matrix.SetCell(2, 1, -12.3456f);
    matrix.SetCell(2, 2, 123.0f);
    matrix.SetCell(2, 3, 0.0005f);
    // Cells take three decimals, with a leading blank for values that are not negative, and are
    // joined by tabs. 1e38 is written "na", 0.0005 shows as " 0.001", and the section ends with an
    // empty line appended after the existing "before".
    EXPECT_TRUE(object.WriteMatrixSection(matrix, mkRespByItem, QStringLiteral("out.olm"), lines));
    EXPECT_EQ(lines,
              (QStringList{"before", "*matrix title", "Aggregate Proximity Matrix", "*matrix type",
                           "resp by item", "*matrix", " 1.000\t 0.750\tna", "-12.346\t123.000\t 0.001", ""}));
    // One log line per saved matrix, naming its title and the file.
    EXPECT_EQ(log.lines(), QStringList{"Saving Aggregate Proximity Matrix to out.olm"});

    struct Kind
    {
        int kind;
        QStringList typeLines;
    };
    // Kind 7 has no type name, so nothing is written between "*matrix type" and "*matrix".
    for (const Kind& k :
         {Kind{mkItemByItem, {"item by item"}}, Kind{mkRespByResp, {"resp by resp"}}, Kind{7, {}}}) {
        QStringList section;
        object.WriteMatrixSection(matrix, TMatrixKind(k.kind), QStringLiteral("f"), section);
        // Takes the lines after the title block up to "*matrix", that is the type name, if any.
        EXPECT_EQ(section.mid(3, section.indexOf(QStringLiteral("*matrix")) - 3), k.typeLines) << k.kind;
    }
}

TEST(TPartitions, UltrametricAgreesWithTheLevelScanOfEveryPair)
{
    // A seeded random clustering of 40 subjects, checked against the plain rule: for rows r and s, walk the
    // levels from the last down while both share a cluster; the value is the merge value of the level after
    // the first one at which they differ (the first level when they never do).
    const int n = 40;
    TSubjects subjects;
    QStringList rows;
    for (int i = 0; i < n; ++i) {
        rows.append(QString::number(i));
    }
    FillSubjects(subjects, QStringLiteral("id"), rows);
    tsmat source;
    source.SetSize(n, n);
    // A fixed seed gives the same matrix on every run, so a failure can be repeated.
    unsigned seed = 12345;
    for (int i = 1; i <= n; ++i) {
        for (int j = 1; j < i; ++j) {
            seed = seed * 1103515245u + 12345u;
            const float value = float((seed >> 16) % 50); // few distinct values: ties and shared levels
            source.SetCell(i, j, value);
            source.SetCell(j, i, value);
        }
    }
    // Methods 1 to 3 each run on the same source.
    for (int method = 1; method <= 3; ++method) {
        SCOPED_TRACE(method);
        subjects.Partitions().SourceMatrix = &source;
        subjects.Partitions().Method = method;
        // Each method's run replaces the results of the one before.
        ASSERT_TRUE(subjects.RunClustering());
        const TPartitions& partitions = subjects.Partitions();
        const int levels = partitions.LevelCount();
        ASSERT_GT(levels, 1);
        for (int level = 0; level < levels; ++level) {
            // The count of clusters agrees with the lists GetClusters gives at every level.
            EXPECT_EQ(partitions.ClusterCount(level), partitions.GetClusters(level).size()) << level;
        }
        for (int r = 2; r <= n; ++r) {
            for (int s = 1; s < r; ++s) {
                // Starts at the last level, where all subjects share one cluster, and walks down
                // while r and s still share a cluster.
                int level = levels;
                while (level >= 1 &&
                       partitions.Partition().GetCell(r, level) == partitions.Partition().GetCell(s, level)) {
                    --level;
                }
                // The loop stops at the first level, counting down, where the two differ; the
                // value is the next level's merge value. With 3 levels and r, s apart only at
                // level 1, the loop stops at 1 and Levels item 2 is expected; if they never differ
                // it ends at 0 and item 1 is used.
                const float expected = partitions.Levels().GetItem(level + 1);
                ASSERT_EQ(partitions.Ultrametric().GetCell(r, s), expected) << r << " " << s;
                // The ultrametric must hold the same value at both (r, s) and (s, r).
                ASSERT_EQ(partitions.Ultrametric().GetCell(s, r), expected) << r << " " << s;
            }
        }
    }
}
