// SPDX-License-Identifier: MIT
#include "freelists/fCategories.h"

#include "DialogTestSupport.h"

#include "common/DialogScript.h"
#include "core/uGlobalVars.h"
#include "freelists/CategoriesTestAccess.h"
#include "freelists/tvUtils.h"

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>

#include <gtest/gtest.h>

namespace {

/// The tree as "Folder: item, item" lines in tree order.
QStringList TreeLines(const QTreeWidget* tree)
{
    // Each top-level node gives one line: its text, ": ", then the texts GetChildTexts gathers
    // from its children, joined by ", ". An empty folder therefore ends in a trailing space, as in
    // "[new category]: ".
    QStringList lines;
    for (int top = 0; top < tree->topLevelItemCount(); ++top) {
        QStringList items;
        GetChildTexts(tree->topLevelItem(top), items);
        lines.append(tree->topLevelItem(top)->text(0) + QStringLiteral(": ") +
                     items.join(QStringLiteral(", ")));
    }
    return lines;
}

QString AlreadyExists(const QString& name)
{
    // The exact message the dialog shows for a clashing folder name, with its "\r\n" line break,
    // so that TDialogScript can match it word for word.
    return QStringLiteral("Category folder \"") + name +
           QStringLiteral(
               "\" already exists.\r\nPlease provide unique name for correct category clustering.");
}

/// Drops data of the given format on a view, as the end of a drag does.
void Drop(QAbstractItemView* view, const QString& format)
{
    // The payload is empty and carries only the format. Which view the drop lands on, and the
    // format, are what the tests rely on; each test selects the entries or the target folder
    // before it calls this.
    QMimeData data;
    data.setData(format, QByteArray());
    const QPoint at(10, 10);
    QDragEnterEvent enter(at, Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(view->viewport(), &enter);
    // ASSERT_TRUE returns from this void function on failure, so a view that refuses the drag
    // enter never receives the drop event.
    ASSERT_TRUE(enter.isAccepted()) << "the view takes the drag";
    QDropEvent drop(QPointF(at), Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(view->viewport(), &drop);
}

// m_dialog and m_data come from TStudyDialogTest. The expectations below rely on its study
// offering the items apple, banana, cherry, grape and kiwi.
class TfrmCategoriesTest : public TStudyDialogTest<TfrmCategories>
{
protected:
    QTreeWidget* Tree() { return TCategoriesTestAccess::Tree(m_dialog); }
    QTreeWidgetItem* Folder(const QString& name) { return FindTopLevelNode(Tree(), name); }
    void SelectNode(QTreeWidgetItem* node)
    {
        // ClearAndSelect makes the node both the current item and the only selected one, so the
        // dialog's buttons and keys act on it alone.
        Tree()->setCurrentItem(node, 0, QItemSelectionModel::ClearAndSelect);
    }

    /// Renames the selected folder with F2, typing the text and Enter in the editor.
    void RenameSelected(const QString& text)
    {
        // F2 opens the inline editor. selectAll makes the typed text replace the old name, Return
        // commits it, and Settle lets the dialog's handlers for the committed name run before the
        // caller checks the tree.
        QTest::keyClick(Tree(), Qt::Key_F2);
        QLineEdit* editor = NameEditor(Tree());
        ASSERT_NE(editor, nullptr) << "F2 opens the name editor";
        editor->selectAll();
        QTest::keyClicks(editor, text);
        QTest::keyClick(editor, Qt::Key_Return);
        Settle();
    }
    /// A new folder named text.
    void NewFolder(const QString& text)
    {
        // The New button both adds a folder and opens its name editor, so the typed text names the
        // new folder.
        TCategoriesTestAccess::NewButton(m_dialog)->click();
        QLineEdit* editor = NameEditor(Tree());
        ASSERT_NE(editor, nullptr) << "New opens the name editor";
        editor->selectAll();
        QTest::keyClicks(editor, text);
        QTest::keyClick(editor, Qt::Key_Return);
        Settle();
    }
    void File(const QStringList& items, const QString& folder)
    {
        // The items are selected in the list and the folder made current before Add is clicked.
        // With an empty folder name nothing is found, which is how the tests exercise Add on an
        // empty tree.
        SelectEntries(TCategoriesTestAccess::ItemList(m_dialog), items);
        SelectNode(Folder(folder));
        TCategoriesTestAccess::AddButton(m_dialog)->click();
    }
    std::vector<QStringList> Report()
    {
        // Processing with the dialog's folders and every statistic (flsAll) is what turns the
        // folders into report blocks. A non-zero code fails the test, but the rows are still
        // returned.
        EXPECT_EQ(m_data.Process({}, m_dialog.Folders(), flsAll).code(), 0);
        return ReportRows(m_data.ItemStats);
    }
};

TEST_F(TfrmCategoriesTest, StartsWithTheEnabledItemsAndOneNewFolder)
{
    EXPECT_EQ(m_dialog.windowTitle(), QStringLiteral("Categories"));
    EXPECT_EQ(ListTexts(TCategoriesTestAccess::ItemList(m_dialog)),
              (QStringList{"apple", "banana", "cherry", "grape", "kiwi"}));
    // The first list entry starts selected and the single default folder starts current, so Add
    // works at once without any clicks beforehand.
    EXPECT_EQ(SelectedTexts(TCategoriesTestAccess::ItemList(m_dialog)), QStringList{"apple"});
    EXPECT_EQ(TreeLines(Tree()), QStringList{"[new category]: "});
    EXPECT_TRUE(Tree()->topLevelItem(0)->isSelected());
    EXPECT_TRUE(TCategoriesTestAccess::ExclusiveBox(m_dialog)->isChecked());
    EXPECT_EQ(TCategoriesTestAccess::ExclusiveBox(m_dialog)->text(),
              QStringLiteral("Mutually excusive categories"));

    // Disabled items are not offered.
    m_data.Items.SetEnabled(1, false);
    m_dialog.Fill(&m_data);
    EXPECT_EQ(ListTexts(TCategoriesTestAccess::ItemList(m_dialog)),
              (QStringList{"apple", "cherry", "grape", "kiwi"}));
}

TEST_F(TfrmCategoriesTest, FilesItemsIntoFoldersAndReportsTheCategories)
{
    // Given the folders Other {apple, cherry, kiwi} (through the button) and Sweet {banana, grape} (dragged)
    RenameSelected(QStringLiteral("Other"));
    File({"apple", "cherry", "kiwi"}, QStringLiteral("Other"));
    EXPECT_EQ(ListTexts(TCategoriesTestAccess::ItemList(m_dialog)), (QStringList{"banana", "grape"}))
        << "filed items leave the list";
    NewFolder(QStringLiteral("Sweet"));
    SelectEntries(TCategoriesTestAccess::ItemList(m_dialog), {"grape", "banana"});
    SelectNode(Folder(QStringLiteral("Sweet")));
    // The list's MIME type dropped on the tree files the list's selected entries into the current
    // folder, here Sweet, just as the Add button does.
    Drop(Tree(), TCategoryItemList::MimeType());
    EXPECT_EQ(TreeLines(Tree()), (QStringList{"Other: apple, cherry, kiwi", "Sweet: banana, grape"}));
    EXPECT_EQ(TCategoriesTestAccess::ItemList(m_dialog)->count(), 0);

    // When OK is pressed
    TDialogScript script;
    // The script answers the modal dialog opened by Categorize by clicking OK and handing back the
    // resulting modal result, so that exec returns.
    script.Form(QStringLiteral("Categories"), [](QDialog& form) {
        TCategoriesTestAccess::OkButton(static_cast<TfrmCategories&>(form))->click();
        return ModalResultOf(form);
    });
    // Accepting a changed tree must clear DataProcessed, because the reports no longer match the
    // categories. Setting the flag first makes that clearing visible.
    Globals().SetDataProcessed(true);
    EXPECT_TRUE(m_dialog.Categorize());
    EXPECT_FALSE(Globals().DataProcessed());

    // Then the report holds a block per folder. A category's place for a respondent is that of its first
    // item in folder order the respondent named: OTHER takes apple for R1 (1 of 4), R2 (2 of 3), R3 (1 of 5)
    // and R5 (last at 3 of 3): 80.0, 7/4 = 1.75, (1 + 2/3 + 1 + 1/3) / 5 = 0.600. SWEET takes banana for
    // R1 (2 of 4), R2 (1 of 3), R3 (3 of 5), R4 (2 of 2): 80.0, 8/4 = 2.00, (3/4 + 1 + 3/5 + 1/2) / 5 =
    // 0.570.
    const QStringList empty{"", "", "", "", ""};
    EXPECT_EQ(Report(), (std::vector<QStringList>{empty,
                                                  {"OTHER", "OTHER", " 80.0", " 1.75", " 0.600"},
                                                  {"OTHER", "apple", " 80.0", " 1.75", " 0.600"},
                                                  {"OTHER", "cherry", " 60.0", " 2.00", " 0.460"},
                                                  {"OTHER", "kiwi", " 40.0", " 4.50", " 0.090"},
                                                  empty,
                                                  {"SWEET", "SWEET", " 80.0", " 2.00", " 0.570"},
                                                  {"SWEET", "banana", " 80.0", " 2.00", " 0.570"},
                                                  {"SWEET", "grape", " 60.0", " 2.67", " 0.347"}}));
    EXPECT_EQ(m_data.ItemStats.ColNames(),
              (QStringList{"Category", "Item", "Frequency (%)", "Average Rank", "Salience"}));
}

TEST_F(TfrmCategoriesTest, WithoutExclusiveCategoriesAnItemCanBeInTwoFolders)
{
    // The box starts checked, so this click turns mutually exclusive categories off.
    TCategoriesTestAccess::ExclusiveBox(m_dialog)->click();
    RenameSelected(QStringLiteral("Red"));
    NewFolder(QStringLiteral("Round"));
    File({"apple", "cherry"}, QStringLiteral("Red"));
    File({"apple"}, QStringLiteral("Round"));
    // Filing apple into Round a second time is a duplicate and must not add a second node.
    File({"apple"}, QStringLiteral("Round"));
    EXPECT_EQ(TreeLines(Tree()), (QStringList{"Red: apple, cherry", "Round: apple"}))
        << "filed once per folder";
    // Without exclusive categories, filing an item does not take it out of the list, so all five
    // entries remain.
    EXPECT_EQ(ListTexts(TCategoriesTestAccess::ItemList(m_dialog)),
              (QStringList{"apple", "banana", "cherry", "grape", "kiwi"}));

    // apple is listed under both; items in no folder are not listed.
    QStringList listed;
    for (const QStringList& row : Report()) {
        // value() yields an empty string for a missing cell, so each separator row reads "/".
        listed.append(row.value(0) + QLatin1Char('/') + row.value(1));
    }
    EXPECT_EQ(listed,
              (QStringList{"/", "RED/RED", "RED/apple", "RED/cherry", "/", "ROUND/ROUND", "ROUND/apple"}));
}

TEST_F(TfrmCategoriesTest, RemovingAFolderPutsItsItemsBackInOrder)
{
    RenameSelected(QStringLiteral("Other"));
    File({"kiwi", "apple", "cherry"}, QStringLiteral("Other"));
    SelectNode(Folder(QStringLiteral("Other")));
    // Delete on a folder removes it together with its items, and those items go back into the list
    // at their original places, not at the end.
    QTest::keyClick(Tree(), Qt::Key_Delete);
    EXPECT_TRUE(TreeIsEmpty(Tree()));
    EXPECT_EQ(ListTexts(TCategoriesTestAccess::ItemList(m_dialog)),
              (QStringList{"apple", "banana", "cherry", "grape", "kiwi"}));
    EXPECT_EQ(SelectedTexts(TCategoriesTestAccess::ItemList(m_dialog)), QStringList{"kiwi"})
        << "the last item handled";

    // Adding to an empty tree makes a folder first; dragging an item node back to the list removes it.
    File({"grape"}, QString());
    EXPECT_EQ(TreeLines(Tree()), QStringList{"[new category]: grape"});
    SelectNode(Tree()->topLevelItem(0)->child(0));
    // The tree's MIME type dropped on the list removes the selected item node from its folder,
    // which leaves the folder empty but still there.
    Drop(TCategoriesTestAccess::ItemList(m_dialog), TCategoryTree::MimeType());
    EXPECT_EQ(TreeLines(Tree()), QStringList{"[new category]: "});
    EXPECT_EQ(ListTexts(TCategoriesTestAccess::ItemList(m_dialog)),
              (QStringList{"apple", "banana", "cherry", "grape", "kiwi"}));
}

TEST_F(TfrmCategoriesTest, CommandsWithoutASelectionExplain)
{
    TDialogScript script;
    // The messages are queued in the order the clicks below raise them; Done then checks that
    // every one of them was shown.
    script
        .Message(QStringLiteral("Please select item or items to add to the category tree."),
                 TMsgDlgType::Information)
        .Message(QStringLiteral("Select item or items to remove from the category tree."),
                 TMsgDlgType::Information)
        .Message(QStringLiteral("Select category folder to rename."), TMsgDlgType::Information)
        .Message(QStringLiteral("Select category folder to add items to."), TMsgDlgType::Information);
    TCategoriesTestAccess::ItemList(m_dialog)->clearSelection();
    TCategoriesTestAccess::AddButton(m_dialog)->click();
    Tree()->clearSelection();
    TCategoriesTestAccess::RemoveButton(m_dialog)->click();
    TCategoriesTestAccess::RenameButton(m_dialog)->click();
    // With an item selected but no folder current, Add gives the fourth message, not the first.
    SelectEntries(TCategoriesTestAccess::ItemList(m_dialog), {"apple"});
    TCategoriesTestAccess::AddButton(m_dialog)->click();
    EXPECT_TRUE(script.Done());

    // Ctrl+A in the list selects every entry; a press below the last entry clears the selection.
    QTest::keyClick(TCategoriesTestAccess::ItemList(m_dialog), Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(SelectedTexts(TCategoriesTestAccess::ItemList(m_dialog)).size(), 5);
    // The press lands 3 pixels above the bottom of the viewport, below the fifth entry as long as
    // the five entries do not fill the list's height.
    QTest::mouseClick(TCategoriesTestAccess::ItemList(m_dialog)->viewport(), Qt::LeftButton, {},
                      QPoint(5, TCategoriesTestAccess::ItemList(m_dialog)->viewport()->height() - 3));
    EXPECT_TRUE(SelectedTexts(TCategoriesTestAccess::ItemList(m_dialog)).isEmpty());
}

TEST_F(TfrmCategoriesTest, FolderNamesMustBeUnique)
{
    NewFolder(QStringLiteral("Fruit"));
    EXPECT_EQ(TreeLines(Tree()), (QStringList{"[new category]: ", "Fruit: "}));

    // Confirming an unchanged name, or the exact name of another folder, keeps the old name.
    TDialogScript script;
    script.Message(AlreadyExists(QStringLiteral("Fruit")), TMsgDlgType::Information)
        .Message(AlreadyExists(QStringLiteral("Fruit")), TMsgDlgType::Information);
    SelectNode(Folder(QStringLiteral("Fruit")));
    // Re-confirming a folder's own name is also reported as "already exists", which accounts for
    // the first of the two queued messages.
    RenameSelected(QStringLiteral("Fruit"));
    SelectNode(Folder(QStringLiteral("[new category]")));
    RenameSelected(QStringLiteral("Fruit"));
    EXPECT_TRUE(script.Done());
    EXPECT_EQ(TreeLines(Tree()), (QStringList{"[new category]: ", "Fruit: "}));

    // Another case is a new name for the tree, but OK refuses it, naming the first of the pair.
    RenameSelected(QStringLiteral("FRUIT"));
    EXPECT_EQ(TreeLines(Tree()), (QStringList{"Fruit: ", "FRUIT: "}));
    File({"apple"}, QStringLiteral("FRUIT"));
    // OK compares names regardless of case, names the first folder of the clashing pair and makes
    // that folder current. Note the two spaces after the colon in the expected text.
    script.Message(QStringLiteral("Duplicate category folder name:  \"Fruit\"."), TMsgDlgType::Information);
    TCategoriesTestAccess::OkButton(m_dialog)->click();
    EXPECT_TRUE(m_dialog.isVisible()) << "the dialog stays open";
    EXPECT_EQ(Tree()->currentItem(), Folder(QStringLiteral("Fruit")));
}

TEST_F(TfrmCategoriesTest, EmptyFoldersAreRefusedUnlessThereIsOnlyOne)
{
    NewFolder(QStringLiteral("Sweet"));
    TDialogScript script;
    // Two folders that are both empty are refused at OK, and the first one becomes current.
    script.Message(QStringLiteral("Empty category folders."), TMsgDlgType::Information);
    TCategoriesTestAccess::OkButton(m_dialog)->click();
    EXPECT_TRUE(m_dialog.isVisible());
    EXPECT_EQ(Tree()->currentItem(), Tree()->topLevelItem(0));

    SelectNode(Folder(QStringLiteral("Sweet")));
    // Once Sweet is deleted, a single empty folder remains, and that case is allowed.
    TCategoriesTestAccess::DeleteButton(m_dialog)->click();
    TCategoriesTestAccess::OkButton(m_dialog)->click();
    EXPECT_EQ(m_dialog.result(), int(QDialog::Accepted)) << "a single empty folder is accepted";
    EXPECT_TRUE(m_data.Process({}, m_dialog.Folders(), flsAll).code() == 0);
    EXPECT_EQ(m_data.ItemStats.ColNames(), (QStringList{"Item", "Frequency (%)", "Average Rank", "Salience"}))
        << "a folder without items means no categories";
}

TEST_F(TfrmCategoriesTest, CancelKeepsTheTreeAndClearStartsOver)
{
    TDialogScript script;
    script.Form(QStringLiteral("Categories"), [](QDialog& form) {
        TCategoriesTestAccess::OkButton(static_cast<TfrmCategories&>(form))->click();
        return ModalResultOf(form);
    });
    // Categorize reports a change only when the tree differs from the one it started with, so OK
    // on an untouched tree counts as Cancel.
    EXPECT_FALSE(m_dialog.Categorize()) << "OK without a change closes with Cancel";

    script.Form(QStringLiteral("Categories"), [this](QDialog& form) {
        File({"apple"}, QStringLiteral("[new category]"));
        QTest::keyClick(Tree(), Qt::Key_Escape);
        return ModalResultOf(form);
    });
    EXPECT_FALSE(m_dialog.Categorize());
    EXPECT_EQ(TreeLines(Tree()), QStringList{"[new category]: apple"}) << "Cancel keeps the tree";

    // The first Reset is answered No and keeps the tree; the second is answered Yes and goes back
    // to one empty folder with every item in the list.
    script.Message(QStringLiteral("Clear category tree?"), TMsgDlgType::Confirmation, mrNo)
        .Message(QStringLiteral("Clear category tree?"), TMsgDlgType::Confirmation, mrYes);
    TCategoriesTestAccess::ResetButton(m_dialog)->click();
    EXPECT_EQ(TreeLines(Tree()), QStringList{"[new category]: apple"});
    TCategoriesTestAccess::ResetButton(m_dialog)->click();
    EXPECT_EQ(TreeLines(Tree()), QStringList{"[new category]: "});
    EXPECT_EQ(ListTexts(TCategoriesTestAccess::ItemList(m_dialog)).size(), 5);
    // A cleared tree counts as a change against the accepted one, whereas Fill below starts a new
    // study with Changed false.
    EXPECT_TRUE(m_dialog.Changed());

    // A new study discards every folder.
    File({"apple"}, QStringLiteral("[new category]"));
    m_dialog.Fill(&m_data);
    EXPECT_EQ(TreeLines(Tree()), QStringList{"[new category]: "});
    EXPECT_FALSE(m_dialog.Changed());
}

TEST_F(TfrmCategoriesTest, EscWhileRenamingEndsTheRenameOnly)
{
    QTest::keyClick(Tree(), Qt::Key_F2);
    QLineEdit* editor = NameEditor(Tree());
    ASSERT_NE(editor, nullptr);
    QTest::keyClicks(editor, QStringLiteral("x"));
    // While a name is being edited, the Cancel button is ignored, and Esc in the editor only drops
    // the typed "x".
    TCategoriesTestAccess::CancelButton(m_dialog)->click();
    QTest::keyClick(editor, Qt::Key_Escape);
    EXPECT_TRUE(m_dialog.isVisible()) << "neither Cancel nor Esc close the dialog while a name is edited";
    EXPECT_EQ(TreeLines(Tree()), QStringList{"[new category]: "});
    // With the editor closed, Esc on the tree reaches the dialog and closes it.
    QTest::keyClick(Tree(), Qt::Key_Escape);
    EXPECT_FALSE(m_dialog.isVisible());
}

} // namespace
