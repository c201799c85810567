// SPDX-License-Identifier: MIT
#include "core/uAttributeFilter.h"

#include "core/uCommonObjects.h"

#include "common/TestSupport.h"

namespace {

/// Six respondents: ID, Sex, Region; R6 has an empty ID cell after the fill.
void FillRespondents(TSubjects& subjects)
{
    const TColumnMap columns = subjects.AddDataHeader(QStringLiteral("ID Sex Region"));
    for (const char* row : {"R1 male north", "R2 male south", "R3 female north", "R4 Female coast",
                            "R5 female south", "R6 male north"}) {
        subjects.AddDataRow(QString::fromLatin1(row), columns);
    }
    subjects.AssignVariableKinds();
    subjects.EditData().SetCell(0, 5, QString());
}

TAttributeFilter Filter(TFilterLogic logic, bool sexTicked, std::vector<std::pair<QString, bool>> sex,
                        bool regionTicked, std::vector<std::pair<QString, bool>> region)
{
    TAttributeFilter filter;
    filter.Logic = logic;
    filter.Attributes.push_back({QStringLiteral("Sex"), sexTicked, std::move(sex)});
    filter.Attributes.push_back({QStringLiteral("Region"), regionTicked, std::move(region)});
    return filter;
}

} // namespace

TEST(TAttributeFilter, TicksEnableTheRowsThatPassUnderEachLogic)
{
    const std::vector<std::pair<QString, bool>> femaleOnly = {{"female", true}, {"male", false}};
    const std::vector<std::pair<QString, bool>> maleOnly = {{"female", false}, {"male", true}};
    const std::vector<std::pair<QString, bool>> northOnly = {
        {"coast", false}, {"north", true}, {"south", false}};
    const std::vector<std::pair<QString, bool>> noRegion = {
        {"coast", false}, {"north", false}, {"south", false}};
    const std::vector<std::pair<QString, bool>> allSex = {{"female", true}, {"male", true}};
    struct Case
    {
        const char* name;
        TAttributeFilter filter;
        QStringList enabled;
    };
    const Case cases[] = {
        // "Female" matches "female": values compare with A-Z lower-cased.
        {"REPLACE on a value",
         Filter(TFilterLogic::Replace, false, femaleOnly, false, noRegion),
         {"R3", "R4", "R5"}},
        {"AND of male and north", Filter(TFilterLogic::And, false, maleOnly, false, northOnly), {"R1"}},
        {"OR of male or north",
         Filter(TFilterLogic::Or, false, maleOnly, false, northOnly),
         {"R1", "R2", "R3"}},
        // With OR a ticked attribute admits every row (the row with an empty ID never passes).
        {"OR with an attribute ticked",
         Filter(TFilterLogic::Or, true, allSex, false, noRegion),
         {"R1", "R2", "R3", "R4", "R5"}},
        // the ticked attribute admits every row even when none of its own values is ticked
        {"OR with an attribute ticked and none of its values",
         Filter(TFilterLogic::Or, true, {{"female", false}, {"male", false}}, false, northOnly),
         {"R1", "R2", "R3", "R4", "R5"}},
        {"AND ignores attributes without ticks",
         Filter(TFilterLogic::And, true, allSex, false, noRegion),
         {"R1", "R2", "R3", "R4", "R5"}},
        {"nothing ticked",
         Filter(TFilterLogic::And, false, {{"female", false}, {"male", false}}, false, noRegion),
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TSubjects subjects;
        FillRespondents(subjects);
        c.filter.Apply(subjects);
        EXPECT_EQ(subjects.GetEnabledIDs(), c.enabled);
    }
}

TEST(TAttributeFilter, EverythingTickedEnablesEveryRowAndNothingTickedDisablesAll)
{
    TSubjects subjects;
    FillRespondents(subjects);
    subjects.EnableAll(false);
    Filter(TFilterLogic::Replace, true, {{"female", true}, {"male", true}}, true,
           {{"coast", true}, {"north", true}, {"south", true}})
        .Apply(subjects);
    EXPECT_EQ(subjects.EnabledCount(), 6) << "all ticked enables even the row without an ID";
    TAttributeFilter none;
    none.Attributes.push_back({QStringLiteral("Sex"), false, {{"female", false}}});
    none.Apply(subjects);
    EXPECT_EQ(subjects.EnabledCount(), 0);
}

/// Both sides are compared with the letters A to Z lower-cased, the last letter of the range included, and
/// no other letter.
TEST(TAttributeFilter, ValuesCompareWithTheLettersAToZLowerCased)
{
    TSubjects subjects;
    const TColumnMap columns = subjects.AddDataHeader(QStringLiteral("ID Code"));
    for (const QString& row : {QStringLiteral("R1 Zulu"), QStringLiteral("R2 ALPHA"),
                               QStringLiteral("R3 Mike"), QStringLiteral("R4 \u00c9cho")}) {
        subjects.AddDataRow(row, columns);
    }
    subjects.AssignVariableKinds();
    TAttributeFilter filter;
    filter.Logic = TFilterLogic::And;
    filter.Attributes.push_back({QStringLiteral("Code"),
                                 false,
                                 {{QStringLiteral("alpha"), true},
                                  {QStringLiteral("\u00e9cho"), true},
                                  {QStringLiteral("mike"), false},
                                  {QStringLiteral("zulu"), true}}});
    filter.Apply(subjects);
    EXPECT_EQ(subjects.GetEnabledIDs(), (QStringList{"R1", "R2"}));
}

// The rule both programs share on a filter and the flags the user typed, worked through by hand on the six
// respondents filtered to the men (R1, R2; R6 has no ID). The flags before are those the filter left.
TEST(TAttributeFilter, AFlagTypedAgainstTheFilterIsKeptAsTheUsersDecision)
{
    TSubjects subjects;
    FillRespondents(subjects);
    const TAttributeFilter men = Filter(TFilterLogic::Replace, false, {{"female", false}, {"male", true}},
                                        false, {{"coast", false}, {"north", false}, {"south", false}});
    men.Apply(subjects);
    ASSERT_EQ(subjects.GetEnabledIDs(), (QStringList{"R1", "R2"}));
    const QHash<QString, bool> before = EnabledFlagsByID(subjects);
    TRowDecisions decisions;

    // R3 typed "yes" and R1 typed "no" (both against the filter); R5 untouched.
    subjects.SetEnabled(2, true);
    subjects.SetEnabled(0, false);
    const QStringList recorded = KeepTypedFlags(subjects, before, men.Verdicts(subjects), decisions);
    EXPECT_EQ(recorded, (QStringList{"R1", "R3"}));
    EXPECT_EQ(subjects.GetEnabledIDs(), (QStringList{"R2", "R3"}));
    EXPECT_EQ(decisions.Decision(QStringLiteral("r3")), 1) << "IDs compare ignoring case";
    EXPECT_EQ(decisions.Decision(QStringLiteral("R1")), 0);
    EXPECT_EQ(decisions.Decision(QStringLiteral("R5")), -1);

    // A later edit that types nothing keeps the decisions over the filter.
    const QHash<QString, bool> kept = EnabledFlagsByID(subjects);
    EXPECT_TRUE(KeepTypedFlags(subjects, kept, men.Verdicts(subjects), decisions).isEmpty());
    EXPECT_EQ(subjects.GetEnabledIDs(), (QStringList{"R2", "R3"}));

    // R3 typed back to "no": agreeing with the filter, now a decision the other way.
    subjects.SetEnabled(2, false);
    EXPECT_EQ(KeepTypedFlags(subjects, kept, men.Verdicts(subjects), decisions), QStringList{"R3"});
    EXPECT_EQ(subjects.GetEnabledIDs(), QStringList{"R2"});

    // A table read from a text without flags (all enabled) takes the flags back by ID: nothing is typed.
    // The row without an ID has no flag to take and keeps its own.
    TSubjects fromText;
    FillRespondents(fromText);
    TakeEnabledFlagsByID(fromText, EnabledFlagsByID(subjects));
    EXPECT_EQ(fromText.GetEnabledIDs(), (QStringList{"R2", ""}));
    EXPECT_TRUE(
        KeepTypedFlags(fromText, EnabledFlagsByID(subjects), men.Verdicts(fromText), decisions).isEmpty());
}

// A row new to the table (no flag before) takes the filter's verdict, whatever flag it came with.
TEST(TAttributeFilter, ARowNewToTheTableTakesTheFiltersVerdict)
{
    TSubjects subjects;
    FillRespondents(subjects);
    const TAttributeFilter women = Filter(TFilterLogic::Replace, false, {{"female", true}, {"male", false}},
                                          false, {{"coast", false}, {"north", false}, {"south", false}});
    QHash<QString, bool> before = {{"r1", false}, {"r2", false}, {"r3", true}, {"r4", true}};
    TRowDecisions decisions;
    subjects.EnableAll(true);
    // R1 and R2 changed from off to on against the filter: typed; R5 is new and takes the verdict, and R6
    // (no ID) never passes.
    EXPECT_EQ(KeepTypedFlags(subjects, before, women.Verdicts(subjects), decisions),
              (QStringList{"R1", "R2"}));
    EXPECT_EQ(subjects.GetEnabledIDs(), (QStringList{"R1", "R2", "R3", "R4", "R5"}));
    EXPECT_EQ(decisions.Decision(QStringLiteral("R5")), -1);
}
