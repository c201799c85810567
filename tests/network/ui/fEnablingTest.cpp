// SPDX-License-Identifier: MIT
// The enabling dialog through its widgets: one state for the selected or other nodes, or a state per
// category.
#include "network/ui/fEnabling.h"

#include "network/ui/ModalForm.h"

#include "EnablingTestAccess.h"
#include "common/DialogScript.h"
#include "common/TestSupport.h"
#include "network/SubjectTables.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeWidget>

#include <gtest/gtest.h>

namespace {

// Three rows, every one enabled; the Color values differ in case, and the dialog later lists them
// as blue, Green, Red, an order that ignores case.
std::unique_ptr<TSubjects> Table()
{
    return MakeSubjectTable(
        QStringLiteral("ID Color ENABLED"),
        {QStringLiteral("1 Red y"), QStringLiteral("2 blue y"), QStringLiteral("3 Green y")});
}

} // namespace

// Incoming enabled=false checks the Disabled button; the two fixed entries hide the category list
// and Enable All, and the label quotes whichever entry is current.
TEST(TfrmEnabling, OneStateForTheNodesThatAreNotSelected)
{
    const auto subjects = Table();
    // The script answers the modal form titled Enable/Disable that Execute opens below, checking
    // its widgets and then clicking OK.
    TDialogScript script;
    script.Form(QStringLiteral("Enable/Disable"), [](QDialog& dialog) {
        return AnswerModal<TfrmEnabling>(dialog, [](TfrmEnabling& form) {
            EXPECT_EQ(form.size(), QSize(332, 224));
            QStringList items;
            for (int index = 0; index < TEnablingTestAccess::AttributeBox(form)->count(); ++index) {
                items.append(TEnablingTestAccess::AttributeBox(form)->itemText(index));
            }
            EXPECT_EQ(items,
                      (QStringList{"All/Selected nodes", "All - except selected nodes", "ID", "Color"}));
            EXPECT_TRUE(TEnablingTestAccess::DisabledButton(form)->isChecked()) << "the incoming state";
            EXPECT_TRUE(TEnablingTestAccess::CategoryList(form)->isHidden());
            EXPECT_TRUE(TEnablingTestAccess::EnableAllButton(form)->isHidden());
            EXPECT_EQ(TEnablingTestAccess::StateLabel(form)->text(),
                      QStringLiteral("Select state for All/Selected nodes:"));
            // Index 1 is the second fixed entry, whose text OK hands back as the attribute.
            TEnablingTestAccess::AttributeBox(form)->setCurrentIndex(1);
            EXPECT_EQ(TEnablingTestAccess::StateLabel(form)->text(),
                      QStringLiteral("Select state for All - except selected nodes:"));
            TEnablingTestAccess::OkButton(form)->click();
        });
    });
    QString attribute;
    // A non-empty incoming list, so the test shows that OK on a fixed entry empties it.
    TCategoryList categories{{QStringLiteral("old"), 1}};
    bool enabled = false;
    // Execute returns 1 after OK; the Cancel test below gets 2.
    ASSERT_EQ(TfrmEnabling::Execute(*subjects, attribute, categories, enabled), 1);
    EXPECT_EQ(attribute, QStringLiteral("All - except selected nodes"));
    EXPECT_FALSE(enabled);
    EXPECT_TRUE(categories.empty());
}

// Incoming enabled=true checks the Enabled button; choosing Color shows one ticked row per value,
// and OK hands back a state per value.
TEST(TfrmEnabling, AStatePerTickedCategory)
{
    const auto subjects = Table();
    TDialogScript script;
    script.Form(QStringLiteral("Enable/Disable"), [](QDialog& dialog) {
        return AnswerModal<TfrmEnabling>(dialog, [](TfrmEnabling& form) {
            EXPECT_TRUE(TEnablingTestAccess::EnabledButton(form)->isChecked());
            form.ChooseAttribute(QStringLiteral("Color"));
            EXPECT_FALSE(TEnablingTestAccess::CategoryList(form)->isHidden());
            EXPECT_EQ(TEnablingTestAccess::CategoryList(form)->headerItem()->text(0),
                      QStringLiteral("Node Enable state"));
            ASSERT_EQ(TEnablingTestAccess::CategoryList(form)->topLevelItemCount(), 3);
            // In the sorted list rows 0 and 2 are blue and Red, so only Green keeps state 1 in the
            // expected list.
            TEnablingTestAccess::CategoryList(form)->topLevelItem(0)->setCheckState(0, Qt::Unchecked);
            TEnablingTestAccess::CategoryList(form)->topLevelItem(2)->setCheckState(0, Qt::Unchecked);
            TEnablingTestAccess::OkButton(form)->click();
        });
    });
    QString attribute;
    TCategoryList categories;
    bool enabled = true;
    ASSERT_EQ(TfrmEnabling::Execute(*subjects, attribute, categories, enabled), 1);
    EXPECT_EQ(attribute, QStringLiteral("Color"));
    EXPECT_EQ(categories, (TCategoryList{{"blue", 0}, {"Green", 1}, {"Red", 0}}));

    // The second and third runs pass in the list from the run before; Disable All sets every value
    // to 0.
    script.Form(QStringLiteral("Enable/Disable"), [](QDialog& dialog) {
        return AnswerModal<TfrmEnabling>(dialog, [](TfrmEnabling& form) {
            form.ChooseAttribute(QStringLiteral("Color"));
            TEnablingTestAccess::DisableAllButton(form)->click();
            TEnablingTestAccess::OkButton(form)->click();
        });
    });
    ASSERT_EQ(TfrmEnabling::Execute(*subjects, attribute, categories, enabled), 1);
    EXPECT_EQ(categories, (TCategoryList{{"blue", 0}, {"Green", 0}, {"Red", 0}}));

    script.Form(QStringLiteral("Enable/Disable"), [](QDialog& dialog) {
        return AnswerModal<TfrmEnabling>(dialog, [](TfrmEnabling& form) {
            form.ChooseAttribute(QStringLiteral("Color"));
            TEnablingTestAccess::DisableAllButton(form)->click();
            // Enable All after Disable All: the later button wins and every value comes back as 1.
            TEnablingTestAccess::EnableAllButton(form)->click();
            TEnablingTestAccess::OkButton(form)->click();
        });
    });
    ASSERT_EQ(TfrmEnabling::Execute(*subjects, attribute, categories, enabled), 1);
    EXPECT_EQ(categories, (TCategoryList{{"blue", 1}, {"Green", 1}, {"Red", 1}}));
}

// Cancel returns 2 and leaves enabled and the incoming list as they were, although Disabled was
// clicked; the attribute is expected to read the first fixed entry rather than the incoming Color.
TEST(TfrmEnabling, CancelKeepsTheStateAndTheList)
{
    const auto subjects = Table();
    TDialogScript script;
    script.Form(QStringLiteral("Enable/Disable"), [](QDialog& dialog) {
        return AnswerModal<TfrmEnabling>(dialog, [](TfrmEnabling& form) {
            form.ChooseAttribute(QStringLiteral("Color"));
            TEnablingTestAccess::DisabledButton(form)->click();
            TEnablingTestAccess::CancelButton(form)->click();
        });
    });
    QString attribute = QStringLiteral("Color");
    const TCategoryList incoming{{QStringLiteral("Red"), 1}};
    TCategoryList categories = incoming;
    bool enabled = true;
    EXPECT_EQ(TfrmEnabling::Execute(*subjects, attribute, categories, enabled), 2);
    EXPECT_EQ(attribute, QStringLiteral("All/Selected nodes"));
    EXPECT_TRUE(enabled);
    EXPECT_EQ(categories, incoming);
}
