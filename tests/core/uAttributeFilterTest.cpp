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
