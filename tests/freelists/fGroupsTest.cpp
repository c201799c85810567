// SPDX-License-Identifier: MIT
#include "freelists/fGroups.h"

#include "DialogTestSupport.h"

#include "common/DialogScript.h"
#include "core/uGlobalVars.h"
#include "freelists/GroupsTestAccess.h"
#include "freelists/tvUtils.h"

#include <QCheckBox>
#include <QPushButton>

#include <gtest/gtest.h>

namespace {

/// The check marks of a variable node and its values, as "name:1" or "name:0".
QStringList Marks(const QTreeWidgetItem* variable)
{
    // The variable's own mark comes first, then one entry per child in tree order, so a comparison
    // checks both the order of the values and each mark.
    QStringList marks{variable->text(0) + (IsNodeChecked(variable) ? ":1" : ":0")};
    for (int child = 0; child < variable->childCount(); ++child) {
        marks.append(variable->child(child)->text(0) + (IsNodeChecked(variable->child(child)) ? ":1" : ":0"));
    }
    return marks;
}

// Every test here expects m_dialog to be filled from m_data, a study whose respondents R1 to R5
// carry the variables ID, Sex and Age.
class TfrmGroupsTest : public TStudyDialogTest<TfrmGroups>
{
protected:
    QTreeWidgetItem* Variable(const char* name)
    {
        return FindTopLevelNode(TGroupsTestAccess::Tree(m_dialog), QLatin1String(name));
    }
    QTreeWidgetItem* Value(const char* variable, const char* value)
    {
        return FindChildNode(Variable(variable), QLatin1String(value));
    }
    /// Opens a node's variable and clicks the node's label.
    void Click(QTreeWidgetItem* node)
    {
        // With two or more variables the value nodes start under a collapsed parent, so the parent
        // is opened first; otherwise the value's label would not be shown to be clicked.
        if (node->parent() != nullptr) {
            node->parent()->setExpanded(true);
        }
        ClickNodeLabel(TGroupsTestAccess::Tree(m_dialog), node);
    }
    std::vector<QStringList> Report(int statistics)
    {
        // The study is processed with the dialog's groups and the statistic bits asked for. A
        // non-zero code fails the test, but the rows are read all the same.
        EXPECT_EQ(m_data.Process(m_dialog.Groups(), {}, statistics).code(), 0);
        // The column names come first, so rows[0] is the header and rows[1] is the first item,
        // apple.
        std::vector<QStringList> rows{m_data.ItemStats.ColNames()};
        for (const QStringList& row : ReportRows(m_data.ItemStats)) {
            rows.push_back(row);
        }
        return rows;
    }
};

TEST_F(TfrmGroupsTest, OffersEveryRespondentVariableWithItsValuesUnchecked)
{
    EXPECT_EQ(m_dialog.windowTitle(), QStringLiteral("Groups"));
    ASSERT_EQ(TopLevelCount(TGroupsTestAccess::Tree(m_dialog)), 3);
    EXPECT_EQ(Marks(Variable("ID")), (QStringList{"ID:0", "R1:0", "R2:0", "R3:0", "R4:0", "R5:0"}));
    EXPECT_EQ(Marks(Variable("Sex")), (QStringList{"Sex:0", "F:0", "M:0"}));
    EXPECT_EQ(Marks(Variable("Age")), (QStringList{"Age:0", "27:0", "34:0", "45:0", "51:0", "62:0"}));
    EXPECT_FALSE(Variable("Sex")->isExpanded()) << "two or more variables start collapsed";
    EXPECT_TRUE(TGroupsTestAccess::FrequencyBox(m_dialog)->isChecked());
    EXPECT_FALSE(TGroupsTestAccess::AverageRankBox(m_dialog)->isChecked());
    EXPECT_FALSE(TGroupsTestAccess::SalienceBox(m_dialog)->isChecked());
    // The statistics are returned as bits: Frequency alone gives 1, the same value later tests
    // compare with flsFrequency.
    EXPECT_EQ(m_dialog.StatisticsToReport(), 1);
    EXPECT_FALSE(m_dialog.Changed());
}

TEST(TfrmGroups, LeavesOutTheVariableNamedEnabledAndOpensASingleVariable)
{
    TFreelistsObject data;
    // The respondents of this study have a variable named enabled, which holds flags and not group
    // values.
    LoadStudy(data, TestDataPath(QStringLiteral("freelists/fGroups/enabled_variable.txt")));
    TfrmGroups dialog;
    dialog.Fill(&data);
    QStringList names;
    for (int top = 0; top < TopLevelCount(TGroupsTestAccess::Tree(dialog)); ++top) {
        names.append(TGroupsTestAccess::Tree(dialog)->topLevelItem(top)->text(0));
    }
    // Only the exact name is dropped: Enabled2 merely begins with it and is still offered.
    EXPECT_EQ(names, (QStringList{"ID", "Sex", "Enabled2"}));
    // Values that differ only in case are one value, as group membership matches them.
    EXPECT_EQ(Marks(FindTopLevelNode(TGroupsTestAccess::Tree(dialog), "Sex")).size(), 2);

    TFreelistsObject single;
    LoadStudy(single, TestDataPath(QStringLiteral("core/uFreelists/recode.txt")));
    // Fill on a dialog that was already filled rebuilds the tree from the new study, so this
    // study's single variable replaces the three of the first one.
    dialog.Fill(&single);
    ASSERT_EQ(TopLevelCount(TGroupsTestAccess::Tree(dialog)), 1);
    EXPECT_TRUE(TGroupsTestAccess::Tree(dialog)->topLevelItem(0)->isExpanded())
        << "fewer than two variables start expanded";
}

TEST_F(TfrmGroupsTest, CarriesMarksBetweenAVariableAndItsValues)
{
    // A click on a variable carries its mark down to every value. A value clicked off unchecks the
    // variable, and the variable is checked again only once every value is checked.
    Click(Variable("Sex"));
    EXPECT_EQ(Marks(Variable("Sex")), (QStringList{"Sex:1", "F:1", "M:1"}));
    Click(Value("Sex", "M"));
    EXPECT_EQ(Marks(Variable("Sex")), (QStringList{"Sex:0", "F:1", "M:0"}));
    Click(Value("Sex", "M"));
    EXPECT_EQ(Marks(Variable("Sex")), (QStringList{"Sex:1", "F:1", "M:1"})) << "all values checked again";
    Click(Value("Age", "34"));
    // A single value of five checked leaves Age unchecked, because the variable is marked only
    // when all its values are.
    EXPECT_EQ(Marks(Variable("Age")), (QStringList{"Age:0", "27:0", "34:1", "45:0", "51:0", "62:0"}));
    EXPECT_TRUE(m_dialog.Changed());

    // Both actions reach every node of every variable, not just the variable last clicked.
    TGroupsTestAccess::UncheckAllAction(m_dialog)->trigger();
    EXPECT_TRUE(NoNodeChecked(TGroupsTestAccess::Tree(m_dialog)));
    TGroupsTestAccess::CheckAllAction(m_dialog)->trigger();
    EXPECT_TRUE(AllNodesChecked(TGroupsTestAccess::Tree(m_dialog)));
}

TEST_F(TfrmGroupsTest, CheckedValuesBecomeGroupColumnsOfTheItemReport)
{
    // Sex checked, then M unchecked: the group F = {R1, R3, R5}, N = 3. F named apple 3 times, banana 2,
    // cherry 3, grape 1, kiwi 2 -> 100.0, 66.7, 100.0, 33.3, 66.7 (overall values of the fruit study beside).
    Click(Variable("Sex"));
    Click(Value("Sex", "M"));
    // With Frequency alone, the report keeps an overall column and adds one column per checked
    // value, named after the value and the statistic.
    EXPECT_EQ(Report(m_dialog.StatisticsToReport()),
              (std::vector<QStringList>{{"Item", "OVERALL_FREQUENCY (%)", "F_Frequency"},
                                        {"apple", " 80.0", "100.0"},
                                        {"banana", " 80.0", " 66.7"},
                                        {"cherry", " 60.0", "100.0"},
                                        {"grape", " 60.0", " 33.3"},
                                        {"kiwi", " 40.0", " 66.7"}}));

    // Average Rank and Salience instead: apple for F is named at 1 of 4 (R1), 1 of 5 (R3) and last at 3 of 3
    // (R5): rank 5/3 = 1.67, salience (4/4 + 5/5 + 1/3) / 3 = 0.778.
    TGroupsTestAccess::AverageRankBox(m_dialog)->click();
    TGroupsTestAccess::SalienceBox(m_dialog)->click();
    TGroupsTestAccess::FrequencyBox(m_dialog)->click();
    // Frequency can be clicked off here because Average Rank and Salience are already on; the
    // at-least-one rule refuses only the last box.
    ASSERT_EQ(m_dialog.StatisticsToReport(), flsAverageRank | flsSalience);
    const std::vector<QStringList> rows = Report(m_dialog.StatisticsToReport());
    EXPECT_EQ(rows[0],
              (QStringList{"Item", "OVERALL_AVG.RANK", "F_Avg.Rank", "OVERALL_SALIENCE", "F_Salience"}));
    EXPECT_EQ(rows[1], (QStringList{"apple", " 1.75", " 1.67", " 0.600", " 0.778"}));
}

TEST_F(TfrmGroupsTest, NoCheckedValueMeansThePlainReport)
{
    // Sex checked and then both its values unchecked leaves no group: all three plain columns, whatever the
    // boxes say.
    Click(Variable("Sex"));
    Click(Value("Sex", "F"));
    Click(Value("Sex", "M"));
    EXPECT_EQ(Marks(Variable("Sex")), (QStringList{"Sex:0", "F:0", "M:0"}));
    const std::vector<QStringList> rows = Report(m_dialog.StatisticsToReport());
    // With no group the header returns to the plain names and lists all three statistics, even
    // though only Frequency is chosen.
    EXPECT_EQ(rows[0], (QStringList{"Item", "Frequency (%)", "Average Rank", "Salience"}));
    EXPECT_EQ(rows[1], (QStringList{"apple", " 80.0", " 1.75", " 0.600"}));
}

TEST_F(TfrmGroupsTest, AValueWithoutEnabledRespondentsGivesZeros)
{
    // M = {R2, R4}, both disabled.
    Click(Value("Sex", "M"));
    // Rows 1 and 3 are R2 and R4, the only respondents of sex M, so the group is left with no
    // enabled member.
    m_data.Respondents.SetEnabled(1, false);
    m_data.Respondents.SetEnabled(3, false);
    const std::vector<QStringList> rows = Report(flsFrequency);
    ASSERT_EQ(rows[0], (QStringList{"Item", "OVERALL_FREQUENCY (%)", "M_Frequency"}));
    for (size_t row = 1; row < rows.size(); ++row) {
        // An empty group reports 0.0 for every item instead of failing on a group size of zero.
        EXPECT_EQ(rows[row].value(2), QStringLiteral("  0.0")) << rows[row].value(0).toStdString();
    }
}

TEST_F(TfrmGroupsTest, AtLeastOneStatisticStaysChosen)
{
    // Frequency is the only box checked at the start, so this click is undone and the box stays
    // checked.
    TGroupsTestAccess::FrequencyBox(m_dialog)->click();
    EXPECT_TRUE(TGroupsTestAccess::FrequencyBox(m_dialog)->isChecked()) << "the last box cannot be unchecked";
    EXPECT_EQ(m_dialog.StatisticsToReport(), flsFrequency);
    // The refused click still counts as a change, so a later OK would recompute.
    EXPECT_TRUE(m_dialog.Changed());

    TGroupsTestAccess::SalienceBox(m_dialog)->click();
    Click(Variable("Sex"));
    // Reset clears every mark and returns to Frequency alone, even with Salience added just
    // before.
    TGroupsTestAccess::ResetButton(m_dialog)->click();
    EXPECT_TRUE(NoNodeChecked(TGroupsTestAccess::Tree(m_dialog)));
    EXPECT_EQ(m_dialog.StatisticsToReport(), flsFrequency);
}

TEST_F(TfrmGroupsTest, OkRecomputesOnlyAfterAChangeAndCancelKeepsChanges)
{
    TDialogScript script;
    // The script answers the next modal form titled Groups. CompareGroups returns true only when
    // OK closes the dialog after a change.
    script.Form(QStringLiteral("Groups"), [](QDialog& form) {
        TGroupsTestAccess::OkButton(static_cast<TfrmGroups&>(form))->click();
        return ModalResultOf(form);
    });
    EXPECT_FALSE(m_dialog.CompareGroups()) << "OK without a change closes with Cancel";

    // DataProcessed is set so that a recompute can be seen to clear it; Cancel leaves it set.
    Globals().SetDataProcessed(true);
    script.Form(QStringLiteral("Groups"), [this](QDialog& form) {
        Click(Value("Sex", "F"));
        TGroupsTestAccess::CancelButton(static_cast<TfrmGroups&>(form))->click();
        return ModalResultOf(form);
    });
    EXPECT_FALSE(m_dialog.CompareGroups());
    EXPECT_TRUE(Globals().DataProcessed());
    EXPECT_EQ(Marks(Variable("Sex")), (QStringList{"Sex:0", "F:1", "M:0"})) << "Cancel keeps the marks";

    script.Form(QStringLiteral("Groups"), [](QDialog& form) {
        TGroupsTestAccess::OkButton(static_cast<TfrmGroups&>(form))->click();
        return ModalResultOf(form);
    });
    // The click made before Cancel still counts as a change, so this plain OK recomputes and marks
    // the data as no longer processed.
    EXPECT_TRUE(m_dialog.CompareGroups()) << "after the first change every OK recomputes";
    EXPECT_FALSE(Globals().DataProcessed());

    // A new study starts over: marks cleared, Frequency alone, nothing changed.
    TGroupsTestAccess::SalienceBox(m_dialog)->click();
    // Filling the dialog again clears the marks, the statistics chosen and the changed state, so
    // Salience is dropped here.
    m_dialog.Fill(&m_data);
    EXPECT_TRUE(NoNodeChecked(TGroupsTestAccess::Tree(m_dialog)));
    EXPECT_EQ(m_dialog.StatisticsToReport(), flsFrequency);
    EXPECT_FALSE(m_dialog.Changed());
}

} // namespace
