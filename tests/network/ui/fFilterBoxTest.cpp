// SPDX-License-Identifier: MIT
// A condition box on its own: merging column texts, picking variables, check marks, stretching and the colour
// square of the cluster panel.
#include "network/ui/fFilterBox.h"

#include "network/ui/ModalForm.h"

#include "FilterBoxTestAccess.h"
#include "common/DialogScript.h"
#include "common/TestSupport.h"

#include <QColorDialog>
#include <QComboBox>
#include <QFrame>
#include <QListWidget>
#include <QMouseEvent>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

/// A box with its events counted.
struct TCountedBox
{
    // Wires the three callbacks to counters, gives the join box an empty first item followed by OR
    // and AND, and shows the box.
    TCountedBox()
    {
        // The join callback gets a flag: the join test records true on moving to OR or AND and
        // false on moving back to the empty item.
        box.SetCallbacks([this](TfrmFilterBox*, bool joined) { joins.push_back(joined); },
                         [this](TfrmFilterBox*) { ++closes; }, [this]() { ++changes; });
        box.SetJoinItems({QString(), QStringLiteral("OR"), QStringLiteral("AND")});
        box.show();
    }
    TfrmFilterBox box;
    // Count of change events, which a variable pick, a tick and each check button raise, but a
    // refresh does not.
    int changes = 0;
    int closes = 0;
    // Join flags in the order they were raised.
    std::vector<bool> joins;
};

// One CRLF-ended variable=value line per value from 1 to count; Lines("N", 2) gives the lines N=1
// and N=2, the form SetColumnText reads.
QString Lines(const QString& variable, int count)
{
    QString text;
    for (int value = 1; value <= count; ++value) {
        text += QStringLiteral("%1=%2\r\n").arg(variable).arg(value);
    }
    return text;
}

} // namespace

TEST(TfrmFilterBox, ListsVariablesAndTheirValuesSorted)
{
    TCountedBox counted;
    TfrmFilterBox& box = counted.box;
    EXPECT_EQ(box.size(), QSize(210, 116));
    EXPECT_FALSE(TFilterBoxTestAccess::Variables(box)->isEditable()) << "a pick list";
    EXPECT_FALSE(TFilterBoxTestAccess::JoinCondition(box)->isEditable());
    EXPECT_EQ(TFilterBoxTestAccess::CheckAllButton(box)->toolTip(), QStringLiteral("Select All"));
    EXPECT_EQ(TFilterBoxTestAccess::UncheckAllButton(box)->toolTip(), QStringLiteral("Unselect All"));
    EXPECT_EQ(TFilterBoxTestAccess::CloseButton(box)->text(), QStringLiteral("\u00D7"));
    EXPECT_FALSE(TFilterBoxTestAccess::RestoreButton(box)->isEnabled());

    // Red and red fold into one category under the spelling met first, and the list sorts to Blue,
    // Red; Shape becomes the second variable.
    box.SetColumnText(QStringLiteral("Color=Red\r\nColor=red\r\nColor=Blue\r\nShape=Circle\r\n"));
    // Loading text picks no variable, and a box is complete only once a variable has at least one
    // ticked category.
    EXPECT_TRUE(box.GetVariable().isEmpty()) << "no variable chosen yet";
    EXPECT_FALSE(box.IsComplete());
    // The first pick ticks every category and raises one change.
    TFilterBoxTestAccess::Variables(box)->setCurrentIndex(0);
    EXPECT_EQ(counted.changes, 1);
    EXPECT_EQ(box.GetCheckedCategories(), (QStringList{"Blue", "Red"})) << "the form seen first wins";
    EXPECT_TRUE(box.IsComplete());

    // Picking the chosen variable again neither refills nor unticks.
    TFilterBoxTestAccess::Categories(box)->item(0)->setCheckState(Qt::Unchecked);
    EXPECT_EQ(counted.changes, 2) << "a tick is a change";
    // Moving to Shape and back to Color refills the list with every category ticked again.
    TFilterBoxTestAccess::Variables(box)->setCurrentIndex(1);
    TFilterBoxTestAccess::Variables(box)->setCurrentIndex(0);
    EXPECT_EQ(box.GetCheckedCategories(), (QStringList{"Blue", "Red"})) << "another variable refills";
    TFilterBoxTestAccess::Categories(box)->item(0)->setCheckState(Qt::Unchecked);
    const int changes = counted.changes;
    // SelectVariable on the index already shown still raises a change, while setting the combo to
    // its current index raises none.
    box.SelectVariable(0);
    EXPECT_EQ(counted.changes, changes + 1);
    TFilterBoxTestAccess::Variables(box)->setCurrentIndex(0);
    EXPECT_EQ(counted.changes, changes + 1);

    // Uncheck All leaves nothing ticked, so the box is incomplete; each button raises its own
    // change.
    TFilterBoxTestAccess::UncheckAllButton(box)->click();
    EXPECT_FALSE(box.IsComplete());
    TFilterBoxTestAccess::CheckAllButton(box)->click();
    EXPECT_EQ(box.GetCheckedCategories(), (QStringList{"Blue", "Red"}));
    EXPECT_EQ(counted.changes, changes + 3) << "one change per button";
}

TEST(TfrmFilterBox, RefreshingKeepsTheChoiceEvenOfAVariableThatLeftTheTable)
{
    TCountedBox counted;
    TfrmFilterBox& box = counted.box;
    const QString text = QStringLiteral("ID=1\r\nColor=Red\r\n");
    box.SetColumnText(text);
    // Variables are listed in the order the text first names them, so index 1 is Color here.
    TFilterBoxTestAccess::Variables(box)->setCurrentIndex(1);
    // Unticking Red leaves Color with nothing ticked, the state the refresh must keep.
    TFilterBoxTestAccess::Categories(box)->item(0)->setCheckState(Qt::Unchecked);
    const int changes = counted.changes;
    box.RefreshColumnText(text);
    // The new text lacks Color, yet the chosen variable stays in its place, with Size added after
    // it.
    box.RefreshColumnText(QStringLiteral("ID=1\r\nID=2\r\nSize=4\r\n"));
    EXPECT_EQ(counted.changes, changes) << "a refresh raises nothing";
    EXPECT_EQ(box.GetVariable(), QStringLiteral("Color"));
    QStringList names;
    for (int index = 0; index < TFilterBoxTestAccess::Variables(box)->count(); ++index) {
        names.append(TFilterBoxTestAccess::Variables(box)->itemText(index));
    }
    EXPECT_EQ(names, (QStringList{"ID", "Color", "Size"})) << "Color left the table but stays";
    EXPECT_FALSE(box.IsComplete()) << "check marks untouched";
}

namespace {

// Texts of the category rows in the given check state, in list order.
QStringList ItemTexts(const TfrmFilterBox& box, Qt::CheckState state)
{
    QStringList texts;
    for (int row = 0; row < TFilterBoxTestAccess::Categories(box)->count(); ++row) {
        const QListWidgetItem* item = TFilterBoxTestAccess::Categories(box)->item(row);
        if (item->checkState() == state) {
            texts << item->text();
        }
    }
    return texts;
}

} // namespace

// The lists follow the data: after new data a box lists the values the table holds now (never the study
// before), keeping each value's check mark; new values are ticked where every value was.
TEST(TfrmFilterBox, RefreshingListsTheValuesOfTheTableAsItIsNowAndKeepsTheirMarks)
{
    TCountedBox counted;
    TfrmFilterBox& box = counted.box;
    box.SetColumnText(QStringLiteral("ID=bat\r\nID=cat\r\nID=wolf\r\nColor=Red\r\n"));
    // ID is chosen with every value ticked: bat, cat, wolf.
    box.SelectIDVariable();
    const int changes = counted.changes;

    // bat is gone and owl is new; since every value was ticked, owl comes ticked, and Color, which
    // the box had not chosen, leaves the variable list.
    box.RefreshColumnText(QStringLiteral("ID=cat\r\nID=owl\r\nID=wolf\r\nSize=4\r\n"));
    EXPECT_EQ(counted.changes, changes) << "a refresh raises nothing";
    EXPECT_EQ(box.GetVariable(), QStringLiteral("ID"));
    QStringList names;
    for (int index = 0; index < TFilterBoxTestAccess::Variables(box)->count(); ++index) {
        names.append(TFilterBoxTestAccess::Variables(box)->itemText(index));
    }
    EXPECT_EQ(names, (QStringList{"ID", "Size"})) << "Color left the table";
    EXPECT_EQ(ItemTexts(box, Qt::Checked), (QStringList{"cat", "owl", "wolf"})) << "all stays all";
    EXPECT_TRUE(ItemTexts(box, Qt::Unchecked).isEmpty());

    // Sorted as cat, owl, wolf, row 1 is owl.
    TFilterBoxTestAccess::Categories(box)->item(1)->setCheckState(Qt::Unchecked); // owl
    // cat is dropped, owl keeps its untick and wolf its tick, and ant arrives unticked because not
    // every value was ticked.
    box.RefreshColumnText(QStringLiteral("ID=ant\r\nID=owl\r\nID=wolf\r\n"));
    EXPECT_EQ(ItemTexts(box, Qt::Checked), QStringList{"wolf"});
    EXPECT_EQ(ItemTexts(box, Qt::Unchecked), (QStringList{"ant", "owl"})) << "a new value of a narrowed box "
                                                                             "comes unticked";

    TFilterBoxTestAccess::CheckAllButton(box)->click();
    EXPECT_EQ(ItemTexts(box, Qt::Checked), (QStringList{"ant", "owl", "wolf"}));
}

TEST(TfrmFilterBox, JoinsAndCloseRaiseTheirEvents)
{
    TCountedBox counted;
    TFilterBoxTestAccess::JoinCondition(counted.box)->setCurrentIndex(2);
    // Setting index 2 a second time raises nothing, since the combo signals only a change of
    // index; index 0 then raises false.
    TFilterBoxTestAccess::JoinCondition(counted.box)->setCurrentIndex(2);
    TFilterBoxTestAccess::JoinCondition(counted.box)->setCurrentIndex(0);
    EXPECT_EQ(counted.joins, (std::vector<bool>{true, false}));
    EXPECT_EQ(counted.box.GetJoin(), QString());
    TFilterBoxTestAccess::JoinCondition(counted.box)->setCurrentIndex(1);
    // ClearJoin empties the join without an event, so only the OR pick before it adds the third
    // flag.
    counted.box.ClearJoin();
    EXPECT_EQ(counted.joins.size(), 3u) << "clearing raises nothing";
    EXPECT_TRUE(counted.box.GetJoin().isEmpty());
    TFilterBoxTestAccess::CloseButton(counted.box)->click();
    EXPECT_EQ(counted.closes, 1);
}

TEST(TfrmFilterBox, MaximizeShowsEveryCategoryAndRestoreGoesBack)
{
    TCountedBox counted;
    TfrmFilterBox& box = counted.box;
    box.SetColumnText(Lines(QStringLiteral("N"), 20));
    box.SelectVariable(0);
    // Lets the layout settle so the list height read next is the laid-out one.
    QCoreApplication::processEvents();
    const int listHeight = TFilterBoxTestAccess::Categories(box)->height();
    TFilterBoxTestAccess::MaximizeButton(box)->click();
    // Maximize sets the height to 116 less the list's present height plus room for twenty rows of
    // ItemHeight plus 20, then disables itself and enables Restore.
    EXPECT_EQ(box.height(), 20 * TfrmFilterBox::ItemHeight - listHeight + 116 + 20);
    EXPECT_FALSE(TFilterBoxTestAccess::MaximizeButton(box)->isEnabled());
    EXPECT_TRUE(TFilterBoxTestAccess::RestoreButton(box)->isEnabled());
    TFilterBoxTestAccess::RestoreButton(box)->click();
    EXPECT_EQ(box.height(), 116);
    EXPECT_TRUE(TFilterBoxTestAccess::MaximizeButton(box)->isEnabled());

    // Few categories fit: the height stays, the buttons still swap.
    box.SetColumnText(QStringLiteral("M=1\r\n"));
    box.SelectVariable(1);
    TFilterBoxTestAccess::MaximizeButton(box)->click();
    EXPECT_EQ(box.height(), 116);
    TFilterBoxTestAccess::RestoreButton(box)->click();
    EXPECT_EQ(box.height(), 116) << "restore at exactly 116 does nothing";
}

TEST(TfrmFilterBox, TheColourSquareColoursCategoriesInTurn)
{
    TCountedBox counted;
    TfrmFilterBox& box = counted.box;
    // ShowColorChooser makes the colour square visible at 15 by 15.
    box.ShowColorChooser();
    EXPECT_FALSE(TFilterBoxTestAccess::ColorSquare(box)->isHidden());
    EXPECT_EQ(TFilterBoxTestAccess::ColorSquare(box)->size(), QSize(15, 15));
    box.SetColumnText(Lines(QStringLiteral("_partition1"), 15));
    box.SelectVariable(0);
    // Sorted as text: 1, 10, 11, ..., 15, 2, ..., 9; the 14th and 15th take black and blue again.
    EXPECT_EQ(box.GetCheckedColors().mid(12), (QStringList{"clYellow", "clBlack", "clBlue"}));
    EXPECT_EQ(box.GetCheckedCategories().mid(0, 3), (QStringList{"1", "10", "11"}));
    EXPECT_EQ(TFilterBoxTestAccess::Categories(box)->currentRow(), 0) << "the first category is selected";
    // Colours stay tied to each category's row: unticking 10 drops its blue, so 1 keeps black and
    // 11 shows fuchsia.
    TFilterBoxTestAccess::Categories(box)->item(1)->setCheckState(Qt::Unchecked);
    EXPECT_EQ(box.GetCheckedColors().mid(0, 2), (QStringList{"clBlack", "clFuchsia"}));
}

TEST(TfrmFilterBox, TheColourDialogRecoloursTheSelectedCategory)
{
    TCountedBox counted;
    TfrmFilterBox& box = counted.box;
    box.ShowColorChooser();
    box.SetColumnText(Lines(QStringLiteral("_partition1"), 3));
    box.SelectVariable(0);
    // Builds a script handler that sets the given colour and accepts or rejects the colour dialog.
    const auto chooseColor = [](const QColor& color, bool ok) {
        return [=](QDialog& form) {
            return AnswerModal<QColorDialog>(form, [&](QColorDialog& dialog) {
                dialog.setCurrentColor(color);
                ok ? dialog.accept() : dialog.reject();
            });
        };
    };
    {
        TDialogScript script;
        // Three colour dialogs are answered in the order they open: red rejected, black accepted,
        // red accepted.
        script.Form(QStringLiteral("Color"), chooseColor(Qt::red, false))
            .Form(QStringLiteral("Color"), chooseColor(Qt::black, true))
            .Form(QStringLiteral("Color"), chooseColor(Qt::red, true));
        const int changes = counted.changes;
        // Row 0 is current; the first call is cancelled and the second picks black, the colour row
        // 0 already has.
        box.shColorClick();
        box.shColorClick();
        EXPECT_EQ(counted.changes, changes) << "Cancel, or the category's own colour, changes nothing";
        // Clicking the square opens the same dialog, and red recolours row 0 with one change.
        QTest::mouseClick(TFilterBoxTestAccess::ColorSquare(box), Qt::LeftButton);
        EXPECT_EQ(counted.changes, changes + 1);
        EXPECT_EQ(box.GetCheckedColors(), (QStringList{"clRed", "clBlue", "clFuchsia"}));
    }
    {
        // Red was applied last; giving it to the second category as well is still a change.
        TFilterBoxTestAccess::Categories(box)->setCurrentRow(1);
        TDialogScript script;
        script.Form(QStringLiteral("Color"), chooseColor(Qt::red, true));
        box.shColorClick();
        EXPECT_EQ(box.GetCheckedColors(), (QStringList{"clRed", "clRed", "clFuchsia"}));
    }
    {
        // With no current row the box shows an information message instead of the colour dialog.
        TFilterBoxTestAccess::Categories(box)->setCurrentItem(nullptr);
        TDialogScript script;
        script.Message(
            QStringLiteral("No cluster selected in the list box. Select a cluster first and try again."),
            TMsgDlgType::Information);
        box.shColorClick();
    }
}
