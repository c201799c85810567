// SPDX-License-Identifier: MIT
// The Items commands of the free-list main window: re-coding, groups and categories, each opened from its
// menu, answered through the dialog hook and checked in the reports a user reads afterwards.
#include "freelists/fMain_F.h"

#include "DialogTestSupport.h"
#include "WorkbenchTestSupport.h"

#include "common/DisplayWinBaseTestAccess.h"
#include "freelists/CategoriesTestAccess.h"
#include "freelists/GroupsTestAccess.h"
#include "freelists/Main_FTestAccess.h"
#include "freelists/SoundexTestAccess.h"
#include "freelists/fCategories.h"
#include "freelists/fGroups.h"
#include "freelists/fSoundex.h"
#include "freelists/tvUtils.h"

#include <QCheckBox>
#include <QPlainTextEdit>
#include <QPushButton>

namespace {

// Tests for the three Items commands of the free-list main window: re-coding (Soundex), Compare
// Groups and Categorizing, each run from its menu action against a loaded study. Every dialog is
// answered by a TDialogScript whose form handlers and confirmations are queued before the action
// or click that raises them. Results are read back from the item and respondent report grids, the
// Text Data tab and the log. The Groups and Categories dialogs belong to the main window and are
// reached through TMain_FTestAccess, so their trees can be checked between runs. The tests show
// which dialog state survives Cancel and which state a load, an add, an import or a respondent
// edit resets.
const QString Fruits = QStringLiteral("fruits_freelists.txt");

/// The confirmation Apply asks for, answered Yes.
void ExpectReplace(TDialogScript& script, const QString& description, const QString& target)
{
    // The expected text has to match the dialog's confirmation character for character, including
    // the \r\n\r\n break and the spelling "occurences", or the scripted answer will not fit the
    // question.
    script.Message(QStringLiteral("Replace all occurences of ") + description +
                       QStringLiteral("\r\n\r\n with \"") + target + QStringLiteral("\"?"),
                   TMsgDlgType::Confirmation, mrYes);
}

/// Merges the selected spellings into target (an entry of the right-hand list) with Apply.
void Merge(TfrmSoundex& dialog, TDialogScript& script, const QStringList& spellings, const QString& target,
           const QString& description)
{
    // The left-hand selection goes first because the right-hand list is built from it; the target
    // can only be looked up once that list has been refilled.
    SelectEntries(TSoundexTestAccess::ItemList(dialog), spellings);
    // Only an exact, case-sensitive match counts, and exactly one is required. An ASSERT inside a
    // void helper returns from the helper only, so a missing target skips Apply but the calling
    // test keeps running.
    const QList<QListWidgetItem*> found =
        TSoundexTestAccess::SameAsList(dialog)->findItems(target, Qt::MatchExactly);
    ASSERT_EQ(found.size(), 1) << target.toStdString();
    TSoundexTestAccess::SameAsList(dialog)->setCurrentItem(found.first());
    // The Yes answer is queued before the click because Apply asks for confirmation while the
    // click is still being handled.
    ExpectReplace(script, description, target);
    TSoundexTestAccess::ApplyButton(dialog)->click();
}

/// The rows of a report grid as a user reads them, keyed by the text of the given column.
QStringList ReportRow(TStringAlignGrid* grid, const QString& key, int keyColumn = 0)
{
    // Row 0 holds the headers, so the search starts at row 1, and the first row whose key cell
    // matches wins.
    for (int row = 1; row < grid->RowCount(); ++row) {
        if (grid->Cell(keyColumn, row) == key) {
            QStringList cells;
            // Cells are collected from the key column onward, so with keyColumn 1 the leading
            // category column is left out. A category report row is then read as {"BERRIES", "
            // 76.7", " 4.87", " 0.415"}.
            for (int col = keyColumn; col < grid->ColCount(); ++col) {
                cells << grid->Cell(col, row);
            }
            return cells;
        }
    }
    // An empty list means no row carries the key; the tests rely on this to show that an item has
    // left a report.
    return {};
}

// Reads row 0 across all columns, i.e. the report's headers, so tests can tell which statistics
// and group columns a run produced.
QStringList HeaderRow(TStringAlignGrid* grid)
{
    QStringList cells;
    for (int col = 0; col < grid->ColCount(); ++col) {
        cells << grid->Cell(col, 0);
    }
    return cells;
}

/// Folders of the category tree as "Folder: item, item".
QStringList FolderLines(const QTreeWidget* tree)
{
    QStringList lines;
    // Only top-level nodes are folders, and their children are the filed items. An empty folder
    // yields "Name: " with a trailing space, which is why the reset tree compares equal to "[new
    // category]: ".
    for (int top = 0; top < tree->topLevelItemCount(); ++top) {
        QStringList items;
        GetChildTexts(tree->topLevelItem(top), items);
        lines << tree->topLevelItem(top)->text(0) + QStringLiteral(": ") + items.join(QStringLiteral(", "));
    }
    return lines;
}

/// The values under a variable of the groups tree with their marks, as "value:1" or "value:0".
QStringList ValueMarks(const QTreeWidget* tree, const QString& variable)
{
    QStringList marks;
    const QTreeWidgetItem* node = FindTopLevelNode(tree, variable);
    // Putting the null check in the loop condition returns an empty list when the variable has no
    // node, instead of failing.
    for (int child = 0; node != nullptr && child < node->childCount(); ++child) {
        marks << node->child(child)->text(0) + (IsNodeChecked(node->child(child)) ? ":1" : ":0");
    }
    return marks;
}

/// Types a name into the open folder editor of the category tree and confirms it.
void TypeFolderName(QTreeWidget* tree, const QString& text)
{
    // The editor has to be open already, either from F2 on the current folder or from the New
    // button.
    QLineEdit* editor = NameEditor(tree);
    ASSERT_NE(editor, nullptr) << "the folder's name editor is open";
    // Selecting the whole text first makes the typed name replace the default folder name rather
    // than add to it.
    editor->selectAll();
    QTest::keyClicks(editor, text);
    // Return commits the name, and Settle lets the resulting events run before the tree is read
    // again.
    QTest::keyClick(editor, Qt::Key_Return);
    Settle();
}

/// Files the items into the named folder with "-->".
void File(TfrmCategories& dialog, const QStringList& items, const QString& folder)
{
    // The items are selected first, and then the folder is made current with ClearAndSelect so it
    // is the only selected node when "-->" files them.
    SelectEntries(TCategoriesTestAccess::ItemList(dialog), items);
    TCategoriesTestAccess::Tree(dialog)->setCurrentItem(
        FindTopLevelNode(TCategoriesTestAccess::Tree(dialog), folder), 0,
        QItemSelectionModel::ClearAndSelect);
    TCategoriesTestAccess::AddButton(dialog)->click();
}

/// Opens a node's variable and clicks the node's label.
void ClickGroupNode(QTreeWidget* tree, const QString& variable, const QString& value = QString())
{
    QTreeWidgetItem* node = FindTopLevelNode(tree, variable);
    ASSERT_NE(node, nullptr) << variable.toStdString();
    // An empty value clicks the variable's own node. Otherwise the variable is expanded first so
    // the value's row is shown before its label is clicked.
    if (!value.isEmpty()) {
        node->setExpanded(true);
        node = FindChildNode(node, value);
        ASSERT_NE(node, nullptr) << value.toStdString();
    }
    ClickNodeLabel(tree, node);
}

// Adds to the workbench fixture a menu trigger and the two frequency report grids these tests
// read.
class TItemsCommandsTest : public TFreelistsWorkbenchTest
{
protected:
    // Fires the main window's action just as the menu would, so the window's own checks and dialog
    // opening run.
    void Trigger(TCommand command) { m_main->Action(command)->trigger(); }
    TStringAlignGrid* ItemReport() const
    {
        // The grid on the item frequency tab, which also carries the category and group columns
        // when those are chosen.
        return TDisplayWinBaseTestAccess::Grid(Display(), TTabKind::ItemFreq);
    }
    TStringAlignGrid* RespondentReport() const
    {
        // The grid on the respondent frequency tab.
        return TDisplayWinBaseTestAccess::Grid(Display(), TTabKind::RespFreq);
    }
};

} // namespace

TEST_F(TItemsCommandsTest, TheThreeCommandsAreOfferedAndWaitForData)
{
    for (const TCommand command :
         {TCommand::ItemsSoundex1, TCommand::ItemsCompareGroups1, TCommand::ItemsCategorizing1}) {
        // ASSERT first, because the two lines after it dereference the action.
        ASSERT_NE(m_main->Action(command), nullptr) << CommandName(command).toStdString();
        EXPECT_TRUE(m_main->Action(command)->isEnabled()) << CommandName(command).toStdString();
    }
    EXPECT_EQ(m_main->Action(TCommand::ItemsSoundex1)->text(), QStringLiteral("Re-coding (Soundex)"));
    EXPECT_EQ(m_main->Action(TCommand::ItemsCompareGroups1)->text(), QStringLiteral("Compare Groups"));
    EXPECT_EQ(m_main->Action(TCommand::ItemsCategorizing1)->text(), QStringLiteral("Categorizing"));
    // Without a study none of them opens a dialog (the script fails on any dialog).
    TDialogScript script;
    Trigger(TCommand::ItemsSoundex1);
    Trigger(TCommand::ItemsCompareGroups1);
    Trigger(TCommand::ItemsCategorizing1);
    EXPECT_TRUE(script.Requests().empty());
}

TEST_F(TItemsCommandsTest, ReCodingMergesVariantsRewritesTheStudyAndRecomputesTheReports)
{
    TDialogScript script;
    // Open loads the study and processes it, so the commands now have data to work on.
    Open(script, ExampleDataPath(Fruits));
    ASSERT_TRUE(Globals().DataProcessed());

    // A category folder kept through Cancel, to see re-coding start the categories afresh.
    script.Form(QStringLiteral("Categories"), [](QDialog& form) {
        auto& dialog = static_cast<TfrmCategories&>(form);
        form.show();
        // F2 opens the name editor of the tree's current folder, the one present by default.
        QTest::keyClick(TCategoriesTestAccess::Tree(dialog), Qt::Key_F2);
        TypeFolderName(TCategoriesTestAccess::Tree(dialog), QStringLiteral("Sour"));
        File(dialog, {"lemon"}, QStringLiteral("Sour"));
        TCategoriesTestAccess::CancelButton(dialog)->click();
        return ModalResultOf(form);
    });
    Trigger(TCommand::ItemsCategorizing1);
    // Cancel still left the folder in the dialog owned by the main window, which is the state the
    // re-coding below must clear.
    ASSERT_EQ(FolderLines(TCategoriesTestAccess::Tree(*TMain_FTestAccess::CategoriesDialog(*m_main))),
              QStringList{"Sour: lemon"});

    // rasberry into raspberry, apricott into apricot, then grape fruit and grapefruit into the new spelling
    // "Grape-Fruit" typed by the user.
    script.Form(QStringLiteral("Soundex"), [&script](QDialog& form) {
        auto& dialog = static_cast<TfrmSoundex&>(form);
        form.show();
        // Each Merge queues its own confirmation, whose description quotes the selected spelling.
        Merge(dialog, script, {"rasberry"}, QStringLiteral("raspberry"), QStringLiteral("\"rasberry\""));
        Merge(dialog, script, {"apricott"}, QStringLiteral("apricot"), QStringLiteral("\"apricott\""));
        // With both grape variants selected the right-hand list offers the two of them plus the
        // "[new spelling]" entry.
        SelectEntries(TSoundexTestAccess::ItemList(dialog), {"grape fruit", "grapefruit"});
        EXPECT_EQ(ListTexts(TSoundexTestAccess::SameAsList(dialog)),
                  (QStringList{"grape fruit", "grapefruit", "[new spelling]"}));
        // The typed answer is queued before the double-click on "[new spelling]" (item 2) because
        // the click opens the input box. The spelling is then stored lower-cased, so the
        // confirmation names "grape-fruit".
        script.Input(QStringLiteral("Grape-Fruit"));
        DoubleClickEntry(TSoundexTestAccess::SameAsList(dialog),
                         TSoundexTestAccess::SameAsList(dialog)->item(2));
        ExpectReplace(script, QStringLiteral("\"grape fruit\", \"grapefruit\""),
                      QStringLiteral("grape-fruit"));
        TSoundexTestAccess::ApplyButton(dialog)->click();
        // After Apply the left list holds the merged spelling in place of each variant it
        // replaced.
        const QStringList left = ListTexts(TSoundexTestAccess::ItemList(dialog));
        EXPECT_TRUE(left.contains(QStringLiteral("grape-fruit")));
        for (const char* gone : {"rasberry", "apricott", "grape fruit", "grapefruit"}) {
            EXPECT_FALSE(left.contains(QString::fromLatin1(gone))) << gone;
        }
        // OK after at least one Apply confirms the re-coding, which the main window then writes
        // into the study.
        TSoundexTestAccess::OkButton(dialog)->click();
        return ModalResultOf(form);
    });
    // The mark limits the log check to the lines this command writes.
    const int mark = LogMark();
    Trigger(TCommand::ItemsSoundex1);
    EXPECT_TRUE(script.Done());

    const QStringList log = LogSince(mark);
    ASSERT_FALSE(log.isEmpty());
    EXPECT_EQ(log.first(), QStringLiteral("Applying soundex map.."));
    EXPECT_TRUE(log.contains(QStringLiteral("Map loaded.")));
    // The log is written to but its window is not left showing.
    EXPECT_FALSE(m_main->Log()->isVisible());
    EXPECT_TRUE(Globals().DataProcessed());
    // After re-coding the display moves to the item frequency tab, where the recomputed values
    // appear.
    EXPECT_EQ(Display().CurrentTabKind(), TTabKind::ItemFreq);

    // The Text Data holds the new spellings only.
    const QString text = TDisplayWinBaseTestAccess::Source(Display())->toPlainText();
    for (const char* spelling : {"raspberry", "apricot", "grape-fruit"}) {
        EXPECT_TRUE(text.contains(QString::fromLatin1(spelling))) << spelling;
    }
    for (const char* spelling : {"rasberry", "apricott", "grape fruit", "grapefruit"}) {
        EXPECT_FALSE(text.contains(QString::fromLatin1(spelling))) << spelling;
    }

    // Values worked out by tests/reference/fruits_dialog_values.py: raspberry now named by 8 of 30 (places
    // 5, 4, 3, 5, 7, 2, 5, 6: 37/8 = 4.625), apricot by 8, grape-fruit by 7.
    EXPECT_EQ(ReportRow(ItemReport(), "raspberry"), (QStringList{"raspberry", " 26.7", " 4.62", " 0.160"}));
    EXPECT_EQ(ReportRow(ItemReport(), "apricot"), (QStringList{"apricot", " 26.7", " 6.25", " 0.091"}));
    EXPECT_EQ(ReportRow(ItemReport(), "grape-fruit"),
              (QStringList{"grape-fruit", " 23.3", " 2.71", " 0.189"}));
    // 16 of 30 name banana, 53.3 %, just as before the re-coding.
    EXPECT_EQ(ReportRow(ItemReport(), "banana"), (QStringList{"banana", " 53.3", " 5.44", " 0.266"}))
        << "an item not re-coded keeps its values";
    EXPECT_TRUE(ReportRow(ItemReport(), "rasberry").isEmpty());
    // Respondent rows are checked too, because merging spellings changes what each respondent's
    // list counts.
    EXPECT_EQ(ReportRow(RespondentReport(), "R01"), (QStringList{"R01", " 8.0", "273.3", "34.17"}));
    EXPECT_EQ(ReportRow(RespondentReport(), "R07"), (QStringList{"R07", "11.0", "423.3", "38.48"}));
    EXPECT_EQ(ReportRow(RespondentReport(), "R09"), (QStringList{"R09", " 7.0", "260.0", "37.14"}));

    // The categories start afresh with the re-coded items.
    TfrmCategories* categories = TMain_FTestAccess::CategoriesDialog(*m_main);
    // The folder kept through Cancel is gone, and only the empty default folder is left.
    EXPECT_EQ(FolderLines(TCategoriesTestAccess::Tree(*categories)), QStringList{"[new category]: "});
    const QStringList offered = ListTexts(TCategoriesTestAccess::ItemList(*categories));
    EXPECT_TRUE(offered.contains(QStringLiteral("grape-fruit")));
    EXPECT_FALSE(offered.contains(QStringLiteral("rasberry")));
    // The items offered for filing are exactly the study's item IDs after re-coding, with no stale
    // spelling left over.
    EXPECT_EQ(offered.size(), Manager().Data().Items.GetIDs().size());
}

TEST_F(TItemsCommandsTest, ReCodingClosedWithoutAChangeLeavesTheStudyAlone)
{
    TDialogScript script;
    Open(script, ExampleDataPath(Fruits));
    const QString text = TDisplayWinBaseTestAccess::Source(Display())->toPlainText();
    script.Form(QStringLiteral("Soundex"), [](QDialog& form) {
        // OK with no Apply makes no change, so the study should not be touched.
        TSoundexTestAccess::OkButton(static_cast<TfrmSoundex&>(form))->click();
        return ModalResultOf(form);
    });
    const int mark = LogMark();
    Trigger(TCommand::ItemsSoundex1);
    // An empty log slice shows the re-coding never started, and the unchanged text confirms
    // nothing was rewritten.
    EXPECT_TRUE(LogSince(mark).isEmpty());
    EXPECT_EQ(TDisplayWinBaseTestAccess::Source(Display())->toPlainText(), text);
    EXPECT_TRUE(Globals().DataProcessed());
}

TEST_F(TItemsCommandsTest, CategorizingReportsEachFolderAndCancelKeepsTheTreeForTheNextRun)
{
    TDialogScript script;
    Open(script, ExampleDataPath(Fruits));
    script.Form(QStringLiteral("Categories"), [](QDialog& form) {
        auto& dialog = static_cast<TfrmCategories&>(form);
        form.show();
        QTest::keyClick(TCategoriesTestAccess::Tree(dialog), Qt::Key_F2);
        TypeFolderName(TCategoriesTestAccess::Tree(dialog), QStringLiteral("Citrus"));
        File(dialog, {"orange", "lemon", "lime", "grapefruit", "tangerine"}, QStringLiteral("Citrus"));
        // New adds a folder and opens its name editor, which TypeFolderName needs.
        TCategoriesTestAccess::NewButton(dialog)->click();
        TypeFolderName(TCategoriesTestAccess::Tree(dialog), QStringLiteral("Berries"));
        File(dialog, {"strawberry", "raspberry", "blueberry", "blackberry"}, QStringLiteral("Berries"));
        // OK here (unlike Cancel) makes the main window rerun the statistics with the two folders.
        TCategoriesTestAccess::OkButton(dialog)->click();
        return ModalResultOf(form);
    });
    Trigger(TCommand::ItemsCategorizing1);
    EXPECT_TRUE(Globals().DataProcessed());

    // Values worked out by tests/reference/fruits_dialog_values.py. A category's place for a respondent is
    // that of its first item, in alphabetical order, the respondent named: BERRIES is named by 23 of 30,
    // CITRUS by 24.
    TStringAlignGrid* grid = ItemReport();
    // Choosing categories adds a leading Category column, so the rows below are looked up by the
    // Item column, index 1.
    EXPECT_EQ(HeaderRow(grid),
              (QStringList{"Category", "Item", "Frequency (%)", "Average Rank", "Salience"}));
    // BERRIES is 23/30 = 76.7 % and CITRUS 24/30 = 80.0 %. Filed items follow their category with
    // their own values.
    const std::vector<std::pair<QString, QStringList>> expected = {
        {"BERRIES", {"BERRIES", " 76.7", " 4.87", " 0.415"}},
        {"blackberry", {"blackberry", " 36.7", " 4.09", " 0.220"}},
        {"blueberry", {"blueberry", " 23.3", " 5.86", " 0.108"}},
        {"raspberry", {"raspberry", " 13.3", " 4.75", " 0.084"}},
        {"strawberry", {"strawberry", " 36.7", " 4.91", " 0.204"}},
        {"CITRUS", {"CITRUS", " 80.0", " 4.04", " 0.503"}},
        {"grapefruit", {"grapefruit", "  3.3", " 2.00", " 0.029"}},
        {"lemon", {"lemon", " 36.7", " 4.36", " 0.213"}},
        {"lime", {"lime", " 33.3", " 3.70", " 0.245"}},
        {"orange", {"orange", " 46.7", " 4.86", " 0.239"}},
        {"tangerine", {"tangerine", "  6.7", " 9.00", " 0.011"}},
    };
    for (const auto& [key, cells] : expected) {
        EXPECT_EQ(ReportRow(grid, key, 1), cells) << key.toStdString();
    }
    // Items not filed in any folder do not appear in the category report.
    EXPECT_TRUE(ReportRow(grid, QStringLiteral("banana"), 1).isEmpty()) << "unfiled items are not listed";

    // A folder removed and the dialog cancelled: the reports stay until the next run, which has no BERRIES.
    script.Form(QStringLiteral("Categories"), [](QDialog& form) {
        auto& dialog = static_cast<TfrmCategories&>(form);
        form.show();
        TCategoriesTestAccess::Tree(dialog)->setCurrentItem(
            FindTopLevelNode(TCategoriesTestAccess::Tree(dialog), QStringLiteral("Berries")), 0,
            QItemSelectionModel::ClearAndSelect);
        // Delete removes the selected Berries folder from the tree kept by the dialog, and the
        // Cancel that follows does not bring it back.
        TCategoriesTestAccess::DeleteButton(dialog)->click();
        TCategoriesTestAccess::CancelButton(dialog)->click();
        return ModalResultOf(form);
    });
    Trigger(TCommand::ItemsCategorizing1);
    // The grid is the one fetched before, still showing the previous run.
    EXPECT_FALSE(ReportRow(grid, QStringLiteral("BERRIES"), 1).isEmpty()) << "Cancel recomputes nothing";
    // Any later item frequency run uses the tree as Cancel left it, so BERRIES drops out while
    // CITRUS, which kept its items, keeps its values.
    Trigger(TCommand::ItemsFrequency1);
    EXPECT_TRUE(ReportRow(grid, QStringLiteral("BERRIES"), 1).isEmpty());
    EXPECT_EQ(ReportRow(grid, QStringLiteral("CITRUS"), 1),
              (QStringList{"CITRUS", " 80.0", " 4.04", " 0.503"}));
}

TEST_F(TItemsCommandsTest, ComparingGroupsAddsAColumnPerCheckedValueAndCancelKeepsTheChoice)
{
    TDialogScript script;
    Open(script, ExampleDataPath(Fruits));
    // Sex checked with M unchecked again leaves F; coast of Region; Salience beside Frequency.
    script.Form(QStringLiteral("Groups"), [](QDialog& form) {
        auto& dialog = static_cast<TfrmGroups&>(form);
        form.show();
        // Clicking the variable's label checks every value under it; the next click then unchecks
        // M alone.
        ClickGroupNode(TGroupsTestAccess::Tree(dialog), QStringLiteral("Sex"));
        ClickGroupNode(TGroupsTestAccess::Tree(dialog), QStringLiteral("Sex"), QStringLiteral("M"));
        ClickGroupNode(TGroupsTestAccess::Tree(dialog), QStringLiteral("Region"), QStringLiteral("coast"));
        EXPECT_EQ(ValueMarks(TGroupsTestAccess::Tree(dialog), QStringLiteral("Sex")),
                  (QStringList{"F:1", "M:0"}));
        // This click turns salience on next to frequency, which was already on.
        TGroupsTestAccess::SalienceBox(dialog)->click();
        TGroupsTestAccess::OkButton(dialog)->click();
        return ModalResultOf(form);
    });
    Trigger(TCommand::ItemsCompareGroups1);
    EXPECT_TRUE(Globals().DataProcessed());

    // Values worked out by tests/reference/fruits_dialog_values.py: N = 30 overall, 19 women, 10 at the
    // coast; banana is named by 16, 12 and 6 of them.
    TStringAlignGrid* grid = ItemReport();
    // Each checked value adds a column per statistic, named by the value, after the overall
    // column: frequency columns first, then salience.
    EXPECT_EQ(HeaderRow(grid), (QStringList{"Item", "OVERALL_FREQUENCY (%)", "F_Frequency", "coast_Frequency",
                                            "OVERALL_SALIENCE", "F_Salience", "coast_Salience"}));
    // Banana is named by 16 of 30 (53.3), 12 of 19 women (63.2) and 6 of 10 at the coast (60.0).
    EXPECT_EQ(ReportRow(grid, "banana"),
              (QStringList{"banana", " 53.3", " 63.2", " 60.0", " 0.266", " 0.314", " 0.226"}));
    EXPECT_EQ(ReportRow(grid, "apple"),
              (QStringList{"apple", " 46.7", " 47.4", " 50.0", " 0.306", " 0.374", " 0.395"}));
    EXPECT_EQ(ReportRow(grid, "orange"),
              (QStringList{"orange", " 46.7", " 57.9", " 50.0", " 0.239", " 0.299", " 0.265"}));
    EXPECT_EQ(ReportRow(grid, "kiwi"),
              (QStringList{"kiwi", " 33.3", " 36.8", " 30.0", " 0.164", " 0.188", " 0.164"}));

    // Frequency unchecked and the dialog cancelled: nothing recomputed now, the next run has salience only.
    script.Form(QStringLiteral("Groups"), [](QDialog& form) {
        auto& dialog = static_cast<TfrmGroups&>(form);
        // The dialog is never shown here; the click still toggles the box, and Cancel keeps that
        // choice in the dialog.
        TGroupsTestAccess::FrequencyBox(dialog)->click();
        TGroupsTestAccess::CancelButton(dialog)->click();
        return ModalResultOf(form);
    });
    Trigger(TCommand::ItemsCompareGroups1);
    // Seven headers, as before, show that Cancel triggered no new run.
    EXPECT_EQ(HeaderRow(grid).size(), 7);
    Trigger(TCommand::ItemsFrequency1);
    // The next run reads the kept choices: frequency is off, so only the salience columns remain
    // for F and coast.
    EXPECT_EQ(HeaderRow(grid), (QStringList{"Item", "OVERALL_SALIENCE", "F_Salience", "coast_Salience"}));
    EXPECT_EQ(ReportRow(grid, "banana"), (QStringList{"banana", " 0.266", " 0.314", " 0.226"}));
}

TEST_F(TItemsCommandsTest, DialogsStartAfreshAfterALoadAnImportAnAddAndARespondentEdit)
{
    TDialogScript script;
    Open(script, Fixture("exampleA.txt"));
    TfrmGroups* groups = TMain_FTestAccess::GroupsDialog(*m_main);
    TfrmCategories* categories = TMain_FTestAccess::CategoriesDialog(*m_main);
    // A fresh load leaves every value unchecked and offers all the study's items for filing.
    EXPECT_EQ(ValueMarks(TGroupsTestAccess::Tree(*groups), QStringLiteral("Sex")),
              (QStringList{"F:0", "M:0"}));
    EXPECT_EQ(ListTexts(TCategoriesTestAccess::ItemList(*categories)),
              (QStringList{"apple", "banana", "cherry", "grape", "kiwi"}));

    // Choices in both dialogs.
    const auto choose = [&script]() {
        script.Form(QStringLiteral("Groups"), [](QDialog& form) {
            auto& dialog = static_cast<TfrmGroups&>(form);
            form.show();
            ClickGroupNode(TGroupsTestAccess::Tree(dialog), QStringLiteral("Sex"));
            TGroupsTestAccess::OkButton(dialog)->click();
            return ModalResultOf(form);
        });
        script.Form(QStringLiteral("Categories"), [](QDialog& form) {
            auto& dialog = static_cast<TfrmCategories&>(form);
            form.show();
            File(dialog, {"apple", "kiwi"}, TfrmCategories::NewFolderName());
            TCategoriesTestAccess::OkButton(dialog)->click();
            return ModalResultOf(form);
        });
    };
    choose();
    Trigger(TCommand::ItemsCompareGroups1);
    Trigger(TCommand::ItemsCategorizing1);
    ASSERT_EQ(ValueMarks(TGroupsTestAccess::Tree(*groups), QStringLiteral("Sex")),
              (QStringList{"F:1", "M:1"}));
    ASSERT_EQ(FolderLines(TCategoriesTestAccess::Tree(*categories)),
              QStringList{"[new category]: apple, kiwi"});
    // A Category header shows the categorizing run really used the folder.
    ASSERT_EQ(HeaderRow(ItemReport()).first(), QStringLiteral("Category"));

    // A respondent's Sex edited in the attribute tab and taken over: the groups offer the new value, every
    // mark gone; the categories, which show items, keep their folder.
    ClickTab(QStringLiteral("R - Attr.Matrix"));
    TStringAlignGrid* attributes = TDisplayWinBaseTestAccess::Grid(Display(), TTabKind::RespAttr);
    ASSERT_EQ(attributes->Cell(0, 1), QStringLiteral("R1"));
    // Cell (1, 1) is the Sex of R1, the first respondent row; marking the display changed makes
    // the tab switch below take the edit over.
    attributes->SetCell(1, 1, QStringLiteral("X"));
    Display().SetDataChanged(true);
    ClickTab(QStringLiteral("Text Data"));
    // The new value X is offered, every mark is cleared and the dialog counts as unchanged.
    EXPECT_EQ(ValueMarks(TGroupsTestAccess::Tree(*groups), QStringLiteral("Sex")),
              (QStringList{"F:0", "M:0", "X:0"}));
    EXPECT_FALSE(groups->Changed());
    EXPECT_EQ(FolderLines(TCategoriesTestAccess::Tree(*categories)),
              QStringList{"[new category]: apple, kiwi"});
    // The categories' Clear refills from the study as it is now (the edit replaced the data object).
    script.Form(QStringLiteral("Categories"), [&script](QDialog& form) {
        auto& dialog = static_cast<TfrmCategories&>(form);
        // Reset asks before clearing; Yes lets it refill the item list from the study as it now
        // stands.
        script.Message(QStringLiteral("Clear category tree?"), TMsgDlgType::Confirmation, mrYes);
        TCategoriesTestAccess::ResetButton(dialog)->click();
        EXPECT_EQ(ListTexts(TCategoriesTestAccess::ItemList(dialog)),
                  (QStringList{"apple", "banana", "cherry", "grape", "kiwi"}));
        TCategoriesTestAccess::CancelButton(dialog)->click();
        return ModalResultOf(form);
    });
    Trigger(TCommand::ItemsCategorizing1);
    // Cancel did not restore the folder, so the cleared tree is what the dialog keeps.
    EXPECT_EQ(FolderLines(TCategoriesTestAccess::Tree(*categories)), QStringList{"[new category]: "});

    // An add: both start afresh, the added respondent is offered.
    script.OpenFile(Fixture("add_lists.txt"));
    // The add asks which file sections to use; answering OK accepts them.
    script.Form(QStringLiteral("Freelists Sections"), [](QDialog&) { return int(mrOk); });
    Trigger(TCommand::FileAddFreelists1);
    // Six respondents show the add took effect before the dialogs are checked.
    ASSERT_EQ(Manager().Data().Respondents.GetIDs().size(), 6);
    EXPECT_TRUE(
        ValueMarks(TGroupsTestAccess::Tree(*groups), QStringLiteral("ID")).contains(QStringLiteral("R6:0")));
    EXPECT_EQ(FolderLines(TCategoriesTestAccess::Tree(*categories)), QStringList{"[new category]: "});
    EXPECT_EQ(ListTexts(TCategoriesTestAccess::ItemList(*categories)),
              (QStringList{"apple", "banana", "cherry", "grape", "kiwi"}));
    // The run after the add uses the reset dialogs, so neither Category nor group columns appear.
    EXPECT_EQ(HeaderRow(ItemReport()), (QStringList{"Item", "Frequency (%)", "Average Rank", "Salience"}))
        << "the run after the add has neither groups nor categories";

    // A load: the same, with the new study's attributes.
    choose();
    Trigger(TCommand::ItemsCompareGroups1);
    Trigger(TCommand::ItemsCategorizing1);
    // Loading a new study while choices are set must reset both dialogs to that study's attributes
    // and items.
    Open(script, ExampleDataPath(Fruits));
    EXPECT_EQ(ValueMarks(TGroupsTestAccess::Tree(*groups), QStringLiteral("Region")),
              (QStringList{"coast:0", "north:0", "south:0"}));
    // The statistics choice returns to frequency alone.
    EXPECT_EQ(groups->StatisticsToReport(), int(flsFrequency));
    EXPECT_EQ(FolderLines(TCategoriesTestAccess::Tree(*categories)), QStringList{"[new category]: "});
    // The category list is compared with the enabled item IDs, so disabled items are not offered.
    EXPECT_EQ(TCategoriesTestAccess::ItemList(*categories)->count(),
              Manager().Data().Items.GetEnabledIDs().size());
    EXPECT_EQ(HeaderRow(ItemReport()), (QStringList{"Item", "Frequency (%)", "Average Rank", "Salience"}));

    // An import of an older file: the same, with the items of that file.
    choose();
    Trigger(TCommand::ItemsCompareGroups1);
    Trigger(TCommand::ItemsCategorizing1);
    // A check has to be present before the import, or the empty state seen after it would prove
    // nothing.
    ASSERT_FALSE(NoNodeChecked(TGroupsTestAccess::Tree(*groups)));
    script.OpenFile(Fixture("older.fl"));
    Trigger(TCommand::FileImport1);
    EXPECT_GT(TopLevelCount(TGroupsTestAccess::Tree(*groups)), 0);
    EXPECT_TRUE(NoNodeChecked(TGroupsTestAccess::Tree(*groups)));
    EXPECT_EQ(FolderLines(TCategoriesTestAccess::Tree(*categories)), QStringList{"[new category]: "});
    // The item list now holds the items of the imported file, not those of the study before it.
    EXPECT_EQ(ListTexts(TCategoriesTestAccess::ItemList(*categories)),
              (QStringList{"apple_pie", "banana", "cold"}));
    EXPECT_EQ(HeaderRow(ItemReport()), (QStringList{"Item", "Frequency (%)", "Average Rank", "Salience"}));
}

TEST_F(TItemsCommandsTest, APendingTextEditIsTakenOverBeforeADialogOpens)
{
    TDialogScript script;
    Open(script, Fixture("exampleA.txt"));
    // R5 renamed in the Text Data; the edit is still pending when Compare Groups is chosen.
    ClickTab(QStringLiteral("Text Data"));
    // The rename is made only in the Text Data editor, so the change is still pending when the
    // command runs.
    ReplaceInTextData(TDisplayWinBaseTestAccess::Source(Display()), QStringLiteral("R5"),
                      QStringLiteral("R7"));
    ASSERT_TRUE(Globals().DataChanged());
    script.Form(QStringLiteral("Groups"), [](QDialog& form) {
        auto& dialog = static_cast<TfrmGroups&>(form);
        // The ID values already show R7 when the form opens, so the pending edit was taken over
        // before the dialog was filled.
        EXPECT_EQ(ValueMarks(TGroupsTestAccess::Tree(dialog), QStringLiteral("ID")),
                  (QStringList{"R1:0", "R2:0", "R3:0", "R4:0", "R7:0"}));
        form.show();
        ClickGroupNode(TGroupsTestAccess::Tree(dialog), QStringLiteral("ID"), QStringLiteral("R7"));
        TGroupsTestAccess::OkButton(dialog)->click();
        return ModalResultOf(form);
    });
    Trigger(TCommand::ItemsCompareGroups1);
    // The flag is cleared, meaning the edit was applied and will not be taken over a second time.
    EXPECT_FALSE(Globals().DataChanged());
    // R7 named cherry, apple, apple: the group of one has apple at its last mention, place 3 of 3.
    EXPECT_EQ(HeaderRow(ItemReport()), (QStringList{"Item", "OVERALL_FREQUENCY (%)", "R7_Frequency"}));
    // Apple is named by 4 of the 5 respondents (80.0 %) and by R7, the one member of its group
    // (100.0 %). Banana is named by 4 of 5 but not by R7.
    EXPECT_EQ(ReportRow(ItemReport(), "apple"), (QStringList{"apple", " 80.0", "100.0"}));
    EXPECT_EQ(ReportRow(ItemReport(), "banana"), (QStringList{"banana", " 80.0", "  0.0"}));
}
