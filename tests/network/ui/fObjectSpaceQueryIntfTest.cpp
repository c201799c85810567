// SPDX-License-Identifier: MIT
// The query panel driven through its boxes: texts and IDs for OR/AND mixes, empty boxes, "na" values and a
// variable that left the table; the stacking of boxes, their close buttons and deferred destruction.
#include "network/ui/fObjectSpaceQueryIntf.h"

#include "network/ui/fFilterBox.h"

#include "FilterBoxTestAccess.h"
#include "ObjectSpaceQueryIntfTestAccess.h"
#include "common/DialogScript.h"
#include "common/TestSupport.h"
#include "network/SubjectTables.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QListWidget>
#include <QPointer>
#include <QRadioButton>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

// Five rows: Color spells red and blue in two cases each, Size holds na and NA, and the IDs 1, 2,
// 3, 7, 10 sort as text to 1, 10, 2, 3, 7.
std::unique_ptr<TSubjects> Items()
{
    return MakeSubjectTable(QStringLiteral("ID Color Shape Size"),
                            {QStringLiteral("1 Red Circle 10"), QStringLiteral("2 blue Square na"),
                             QStringLiteral("3 Blue Circle NA"), QStringLiteral("7 red Circle 5"),
                             QStringLiteral("10 Green Triangle 10")});
}

// One receiver call: the query text and the matching keys, each key followed by CRLF.
struct TReport
{
    QString Text;
    QString IDs;
};

/// One box as the user leaves it: the variable chosen (none when empty), the categories ticked, the join.
struct TBoxSetting
{
    // Empty leaves the variable and its categories as they are.
    const char* Variable;
    QStringList Categories;
    // OR, AND or empty; empty leaves the join alone.
    const char* Join;
};

// Picks the variable through the combo, unticks all, then ticks each listed category, which must
// match exactly one row; the join is set last, and a non-empty join adds the next box, which the
// following SetBox call fills.
void SetBox(TfrmFilterBox& box, const TBoxSetting& setting)
{
    const QString variable = QString::fromLatin1(setting.Variable);
    if (!variable.isEmpty()) {
        TFilterBoxTestAccess::Variables(box)->setCurrentIndex(
            TFilterBoxTestAccess::Variables(box)->findText(variable));
        TFilterBoxTestAccess::UncheckAllButton(box)->click();
        for (const QString& category : setting.Categories) {
            const QList<QListWidgetItem*> found =
                TFilterBoxTestAccess::Categories(box)->findItems(category, Qt::MatchExactly);
            // An ASSERT in this void helper returns only from SetBox; the calling test goes on.
            ASSERT_EQ(found.size(), 1) << "category " << category.toStdString();
            found.first()->setCheckState(Qt::Checked);
        }
    }
    const QString join = QString::fromLatin1(setting.Join);
    if (!join.isEmpty()) {
        TFilterBoxTestAccess::JoinCondition(box)->setCurrentIndex(
            TFilterBoxTestAccess::JoinCondition(box)->findText(join));
    }
}

// Sends posted deferred deletes now, so boxes released with deleteLater are destroyed before the
// next check and a QPointer to them turns null.
void DeleteReleasedBoxes()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

class TfrmObjectSpaceQueryIntfTest : public ::testing::Test
{
protected:
    // Init reports once straight away; each report also records whether Filtering was checked when
    // the receiver ran.
    void SetUp() override
    {
        subjects = Items();
        ASSERT_TRUE(panel
                        .Init(*subjects,
                              [this](const QString& text, const QString& ids) {
                                  reports.push_back({text, ids});
                                  filteringAtReport.push_back(
                                      TObjectSpaceQueryIntfTestAccess::FilteringButton(panel)->isChecked());
                              })
                        .ok());
    }
    // Flushes deferred deletes the test left behind.
    void TearDown() override { DeleteReleasedBoxes(); }

    std::unique_ptr<TSubjects> subjects;
    // The panel under test; its boxes are read through Boxes() in order.
    TfrmObjectSpaceQueryIntf panel;
    std::vector<TReport> reports;
    std::vector<bool> filteringAtReport;
};

} // namespace

// One box on the key with every value ticked and its close button hidden; the report lists
// categories sorted as text and the IDs in row order.
TEST_F(TfrmObjectSpaceQueryIntfTest, StartsWithOneBoxOnTheKeyWithEveryValueTicked)
{
    ASSERT_EQ(panel.Boxes().size(), 1u);
    TfrmFilterBox* box = panel.Boxes().front();
    EXPECT_EQ(box->GetVariable(), QStringLiteral("ID"));
    EXPECT_EQ(box->GetCheckedCategories(), (QStringList{"1", "10", "2", "3", "7"})) << "sorted as text";
    EXPECT_TRUE(TFilterBoxTestAccess::CloseButton(*box)->isHidden());
    EXPECT_EQ(TFilterBoxTestAccess::JoinCondition(*box)->count(), 3);
    EXPECT_EQ(TFilterBoxTestAccess::JoinCondition(*box)->itemText(1), QStringLiteral("OR"));
    EXPECT_EQ(TFilterBoxTestAccess::JoinCondition(*box)->itemText(2), QStringLiteral("AND"));
    ASSERT_EQ(reports.size(), 1u) << "Init reports once";
    EXPECT_EQ(reports[0].Text, QStringLiteral("ID in [1,10,2,3,7]"));
    EXPECT_EQ(reports[0].IDs, QStringLiteral("1\r\n2\r\n3\r\n7\r\n10\r\n")) << "in row order";
    EXPECT_EQ(panel.width(), 197);
    EXPECT_EQ(TObjectSpaceQueryIntfTestAccess::FilteringButton(panel)->toolTip(),
              QStringLiteral("Click Filtering to use tree-view\r\nas node filtering tool"));
}

// Each case sets the boxes from first to last and reads the last report.
TEST_F(TfrmObjectSpaceQueryIntfTest, BoxSettingsGiveTheQueryTextAndIDs)
{
    struct Case
    {
        const char* name;
        std::vector<TBoxSetting> boxes;
        const char* text;
        const char* ids;
    };
    // Worked: blue takes rows 2 and 3 and Red rows 1 and 7, since rows match a category whatever
    // their case; with OR joins the IDs come term by term, so Triangle OR Red OR 2 gives 10, 1, 7,
    // 2.
    const Case cases[] = {
        {"one category", {{"Color", {"Red"}, ""}}, "Color is Red", "1\r\n7\r\n"},
        {"two categories", {{"Color", {"blue", "Red"}, ""}}, "Color in [blue,Red]", "1\r\n2\r\n3\r\n7\r\n"},
        {"AND binds tighter than OR",
         {{"Color", {"blue"}, "OR"}, {"Shape", {"Circle"}, "AND"}, {"ID", {"7"}, ""}},
         "Color is blue OR ( Shape is Circle AND ID is 7 )",
         "2\r\n3\r\n7\r\n"},
        {"AND before OR",
         {{"Color", {"Red"}, "AND"}, {"Shape", {"Circle"}, "OR"}, {"Shape", {"Triangle"}, ""}},
         "( Color is Red AND Shape is Circle ) OR Shape is Triangle",
         "1\r\n7\r\n10\r\n"},
        {"OR after OR groups from the left",
         {{"Shape", {"Triangle"}, "OR"}, {"Color", {"Red"}, "OR"}, {"ID", {"2"}, ""}},
         "Shape is Triangle OR Color is Red OR ID is 2",
         "10\r\n1\r\n7\r\n2\r\n"},
        {"an empty box in the middle drops out with its join",
         {{"Color", {"Red"}, "OR"}, {"ID", {}, "AND"}, {"Shape", {"Triangle"}, ""}},
         "Color is Red OR Shape is Triangle",
         "1\r\n7\r\n10\r\n"},
        {"a join to a box without a variable is ignored",
         {{"Color", {"Green"}, "OR"}, {"", {}, ""}},
         "Color is Green",
         "10\r\n"},
        {"a ticked NA takes the rows na and NA", {{"Size", {"NA"}, ""}}, "Size is NA", "2\r\n3\r\n"},
        {"no complete box", {{"ID", {}, ""}}, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Clear, flush and Init again, so each case starts from one box on the key; reports pile
        // up and only the last is read.
        panel.Clear();
        DeleteReleasedBoxes();
        ASSERT_TRUE(panel
                        .Init(*subjects,
                              [this](const QString& text, const QString& ids) {
                                  reports.push_back({text, ids});
                              })
                        .ok());
        for (std::size_t index = 0; index < c.boxes.size(); ++index) {
            ASSERT_EQ(panel.Boxes().size(), index + 1) << "a join adds the next box";
            SetBox(*panel.Boxes()[index], c.boxes[index]);
        }
        EXPECT_EQ(reports.back().Text, QString::fromLatin1(c.text));
        EXPECT_EQ(reports.back().IDs, QString::fromLatin1(c.ids));
    }
}

// na and NA fold into a single NA category, listed after 10 and 5 in text order; 10 appears once
// though two rows hold it.
TEST_F(TfrmObjectSpaceQueryIntfTest, NaValuesOfferNoCategory)
{
    TfrmFilterBox* box = panel.Boxes().front();
    TFilterBoxTestAccess::Variables(*box)->setCurrentIndex(
        TFilterBoxTestAccess::Variables(*box)->findText(QStringLiteral("Size")));
    EXPECT_EQ(box->GetCheckedCategories(), (QStringList{"10", "5", "NA"}));
}

// Rebuilding from a narrowed table closes every box whose variable is gone, shows one message
// however many go, clears the join of the new last box, and starts again from the key when none is
// left.
TEST_F(TfrmObjectSpaceQueryIntfTest, ABoxOnAVariableThatLeftTheTableIsNamedOnceAndClosed)
{
    struct Case
    {
        const char* name;
        std::vector<TBoxSetting> boxes;
        const char* header; // the table the map is built from next
        std::vector<const char*> boxesLeft;
        const char* text;
        const char* ids;
    };
    // In the third case Color and Shape both leave, one message covers them, and the ID box stands
    // alone as ID is 10.
    const Case cases[] = {
        {"the first box goes, the second moves up",
         {{"Color", {"Red"}, "AND"}, {"Shape", {"Circle"}, ""}},
         "ID Shape",
         {"Shape"},
         "Shape is Circle",
         "1\r\n3\r\n7\r\n"},
        {"the last box goes and the join above it with it",
         {{"Color", {"Red"}, "AND"}, {"Shape", {"Circle"}, ""}},
         "ID Color",
         {"Color"},
         "Color is Red",
         "1\r\n7\r\n"},
        {"two boxes on two lost variables: one message",
         {{"Color", {"Red"}, "OR"}, {"ID", {"10"}, "AND"}, {"Shape", {"Circle"}, ""}},
         "ID Size",
         {"ID"},
         "ID is 10",
         "10\r\n"},
        {"every box goes: the panel starts again from the key",
         {{"Color", {"Red"}, "OR"}, {"Shape", {"Triangle"}, ""}},
         "ID Size",
         {"ID"},
         "ID in [1,10,2,3,7]",
         "1\r\n2\r\n3\r\n7\r\n10\r\n"},
    };
    const QStringList rows{QStringLiteral("1 Red Circle 10"), QStringLiteral("2 blue Square na"),
                           QStringLiteral("3 Blue Circle NA"), QStringLiteral("7 red Circle 5"),
                           QStringLiteral("10 Green Triangle 10")};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A panel of its own per case, so the fixture's panel and reports stay apart.
        TfrmObjectSpaceQueryIntf fresh;
        std::vector<TReport> seen;
        const auto receiver = [&seen](const QString& text, const QString& ids) {
            seen.push_back({text, ids});
        };
        // The first Init on the full table gives one box on ID, which the settings then fill and
        // join.
        ASSERT_TRUE(fresh.Init(*subjects, receiver).ok());
        for (std::size_t box = 0; box < c.boxes.size(); ++box) {
            ASSERT_LT(box, fresh.Boxes().size());
            SetBox(*fresh.Boxes()[box], c.boxes[box]);
        }
        ASSERT_EQ(fresh.Boxes().size(), c.boxes.size());

        // The map is built again from a table that lost a variable a box shows.
        const QStringList columns = QString::fromLatin1(c.header).split(u' ');
        QStringList narrowed;
        const QStringList all{"ID", "Color", "Shape", "Size"};
        for (const QString& row : rows) {
            const QStringList cells = row.split(u' ');
            QStringList kept;
            for (const QString& column : columns) {
                kept << cells[all.indexOf(column)];
            }
            narrowed << kept.join(u' ');
        }
        const auto table = MakeSubjectTable(QString::fromLatin1(c.header), narrowed);
        {
            TDialogScript script;
            // The rebuild is expected to raise this information message.
            script.Message(QStringLiteral("Variable name not found"), TMsgDlgType::Information);
            ASSERT_TRUE(fresh.Init(*table, receiver).ok());
        }
        // The boxes left keep their order, with the lost ones removed from between them.
        ASSERT_EQ(fresh.Boxes().size(), c.boxesLeft.size());
        for (std::size_t box = 0; box < c.boxesLeft.size(); ++box) {
            EXPECT_EQ(fresh.Boxes()[box]->GetVariable(), QString::fromLatin1(c.boxesLeft[box]));
        }
        EXPECT_TRUE(fresh.Boxes().back()->GetJoin().isEmpty());
        // The first box's close button is hidden exactly when one box is left.
        EXPECT_EQ(TFilterBoxTestAccess::CloseButton(*fresh.Boxes().front())->isHidden(),
                  fresh.Boxes().size() == 1);
        EXPECT_EQ(seen.back().Text, QString::fromLatin1(c.text));
        EXPECT_EQ(seen.back().IDs, QString::fromLatin1(c.ids));

        // The next build from the same table finds nothing to say.
        TDialogScript quiet;
        ASSERT_TRUE(fresh.Init(*table, receiver).ok());
        EXPECT_EQ(seen.back().Text, QString::fromLatin1(c.text));
        // Boxes closed by the rebuild are destroyed here, before the next case.
        DeleteReleasedBoxes();
    }
}

TEST_F(TfrmObjectSpaceQueryIntfTest, AJoinAddsABoxAndClosingItClearsTheJoin)
{
    TfrmFilterBox* first = panel.Boxes().front();
    // Index 1 is OR; the new box has no variable, and with two boxes both close buttons show.
    TFilterBoxTestAccess::JoinCondition(*first)->setCurrentIndex(1);
    ASSERT_EQ(panel.Boxes().size(), 2u);
    // QPointer follows the box's destruction without dangling.
    QPointer<TfrmFilterBox> second = panel.Boxes()[1];
    EXPECT_FALSE(TFilterBoxTestAccess::CloseButton(*first)->isHidden())
        << "two boxes: the first can be closed";
    EXPECT_FALSE(TFilterBoxTestAccess::CloseButton(*second)->isHidden());
    EXPECT_TRUE(second->GetVariable().isEmpty());

    const std::size_t before = reports.size();
    // Closing the second box removes it from Boxes and clears the first box's join to no item at
    // all, index -1 rather than the empty item, raising one report and no join event; the box
    // itself is deleted only later.
    TFilterBoxTestAccess::CloseButton(*second)->click();
    ASSERT_FALSE(second.isNull()) << "not destroyed inside its own handler";
    EXPECT_EQ(panel.Boxes().size(), 1u);
    EXPECT_TRUE(first->GetJoin().isEmpty());
    EXPECT_EQ(TFilterBoxTestAccess::JoinCondition(*first)->currentIndex(), -1);
    EXPECT_TRUE(TFilterBoxTestAccess::CloseButton(*first)->isHidden());
    EXPECT_EQ(reports.size(), before + 1) << "one report, no join event for the cleared join";
    DeleteReleasedBoxes();
    // Destroyed once the deferred delete has run.
    EXPECT_TRUE(second.isNull());
}

TEST_F(TfrmObjectSpaceQueryIntfTest, ClosingTheFirstOfTwoBoxesLeavesTheSecond)
{
    TfrmFilterBox* first = panel.Boxes().front();
    // Index 2 is AND; closing the first box leaves the second as the only one, with its close
    // button hidden and the text built from it alone.
    TFilterBoxTestAccess::JoinCondition(*first)->setCurrentIndex(2);
    TfrmFilterBox* second = panel.Boxes()[1];
    SetBox(*second, {"Shape", {"Triangle"}, ""});
    TFilterBoxTestAccess::CloseButton(*first)->click();
    ASSERT_EQ(panel.Boxes().size(), 1u);
    EXPECT_EQ(panel.Boxes().front(), second);
    EXPECT_TRUE(TFilterBoxTestAccess::CloseButton(*second)->isHidden());
    EXPECT_EQ(reports.back().Text, QStringLiteral("Shape is Triangle"));
}

TEST_F(TfrmObjectSpaceQueryIntfTest, TheEmptyJoinDropsEveryBoxBelow)
{
    TFilterBoxTestAccess::JoinCondition(*panel.Boxes()[0])->setCurrentIndex(1);
    TFilterBoxTestAccess::JoinCondition(*panel.Boxes()[1])->setCurrentIndex(2);
    ASSERT_EQ(panel.Boxes().size(), 3u);
    QPointer<TfrmFilterBox> third = panel.Boxes()[2];
    // Switching the first join back to the empty item drops both boxes below and reports the key
    // box with every value.
    TFilterBoxTestAccess::JoinCondition(*panel.Boxes()[0])->setCurrentIndex(0);
    EXPECT_EQ(panel.Boxes().size(), 1u);
    EXPECT_TRUE(TFilterBoxTestAccess::CloseButton(*panel.Boxes()[0])->isHidden());
    EXPECT_EQ(reports.back().Text, QStringLiteral("ID in [1,10,2,3,7]"));
    DeleteReleasedBoxes();
    EXPECT_TRUE(third.isNull());
}

TEST_F(TfrmObjectSpaceQueryIntfTest, OnlyAChangeOfModeReports)
{
    const std::size_t before = reports.size();
    // Filtering is already checked, so clicking it reports nothing; only a switch of mode reports,
    // and by then the receiver sees Filtering unchecked.
    TObjectSpaceQueryIntfTestAccess::FilteringButton(panel)->click();
    EXPECT_EQ(reports.size(), before) << "the current mode again does nothing";
    TObjectSpaceQueryIntfTestAccess::SelectionButton(panel)->click();
    ASSERT_EQ(reports.size(), before + 1);
    EXPECT_FALSE(filteringAtReport.back()) << "the receiver reads the new mode";
    TObjectSpaceQueryIntfTestAccess::SelectionButton(panel)->click();
    EXPECT_EQ(reports.size(), before + 1);
}

TEST_F(TfrmObjectSpaceQueryIntfTest, ClearStartsAgainFromOneBox)
{
    TFilterBoxTestAccess::JoinCondition(*panel.Boxes()[0])->setCurrentIndex(1);
    // Clear leaves no box at all until Init builds the key box again.
    panel.Clear();
    EXPECT_TRUE(panel.Boxes().empty());
    ASSERT_TRUE(panel.Init(*subjects, [](const QString&, const QString&) {}).ok());
    ASSERT_EQ(panel.Boxes().size(), 1u);
    EXPECT_EQ(panel.Boxes()[0]->GetVariable(), QStringLiteral("ID"));
}

TEST(TfrmObjectSpaceQueryIntf, TheFirstBoxTakesTheKeyWhateverItsName)
{
    // Without an "ID" column the first column is the key; the first box must still show every node.
    const auto subjects =
        MakeSubjectTable(QStringLiteral("Name Age"), {QStringLiteral("ann 30"), QStringLiteral("bob 41")});
    TfrmObjectSpaceQueryIntf panel;
    QString lastText;
    QString lastIDs;
    ASSERT_TRUE(panel
                    .Init(*subjects,
                          [&](const QString& text, const QString& ids) {
                              lastText = text;
                              lastIDs = ids;
                          })
                    .ok());
    // The first column, Name, is the key, so the IDs are the names in row order.
    EXPECT_EQ(panel.Boxes().front()->GetVariable(), QStringLiteral("Name"));
    EXPECT_EQ(lastText, QStringLiteral("Name in [ann,bob]"));
    EXPECT_EQ(lastIDs, QStringLiteral("ann\r\nbob\r\n"));
}
