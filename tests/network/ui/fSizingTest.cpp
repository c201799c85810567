// SPDX-License-Identifier: MIT
// The size dialog and the size picker through their widgets: default and scaled sizes, number entry and its
// refusals.
#include "network/ui/fSizing.h"

#include "network/ui/ModalForm.h"
#include "network/ui/fSize.h"

#include "AttributeStylingTestAccess.h"
#include "SizeTestAccess.h"
#include "SizingTestAccess.h"
#include "common/DialogScript.h"
#include "common/TestSupport.h"
#include "network/SubjectTables.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

namespace {

// Weight holds three distinct numbers (1, 5 and 10), and Kind holds nine distinct texts. This
// gives one numeric attribute with three categories and one text attribute with more categories
// than seven.
std::unique_ptr<TSubjects> Table()
{
    return MakeSubjectTable(QStringLiteral("ID Weight Kind"),
                            {QStringLiteral("1 1 a"), QStringLiteral("2 5 b"), QStringLiteral("3 10 c"),
                             QStringLiteral("4 5 d"), QStringLiteral("5 1 e"), QStringLiteral("6 1 f"),
                             QStringLiteral("7 1 g"), QStringLiteral("8 1 h"), QStringLiteral("9 1 i")});
}

// This message is expected once for every refused entry, both in the size dialog and in the small
// size picker.
const QString RangeMessage = QStringLiteral("Enter integer number between 4 and 1000");

} // namespace

// A numeric attribute maps its values linearly onto sizes from 10 to 50. A text attribute takes
// sizes from a fixed table by category position.
TEST(TfrmSizing, NumericAttributesAreScaledAndOthersTakeTheTable)
{
    const auto subjects = Table();
    TDialogScript script;
    script.Form(QStringLiteral("Size"), [](QDialog& dialog) {
        return AnswerModal<TfrmSizing>(dialog, [](TfrmSizing& form) {
            EXPECT_EQ(TSizingTestAccess::SizeEdit(form)->text(), QStringLiteral("1000"))
                << "the incoming size limited to 4..1000";
            form.ChooseAttribute(QStringLiteral("Weight"));
            EXPECT_EQ(TAttributeStylingTestAccess::CategoryList(form)->headerItem()->text(0),
                      QStringLiteral("Size"));
            EXPECT_EQ(TAttributeStylingTestAccess::CategoryList(form)->headerItem()->text(1),
                      QStringLiteral("Category"));
            // Column 0 holds the size and column 1 the category value, with a fixed width of 35
            // for the size column.
            EXPECT_EQ(TAttributeStylingTestAccess::CategoryList(form)->columnWidth(0), 35);
            // The three distinct weights give three rows; the row for 5 shows its scaled size 28
            // beside the value.
            ASSERT_EQ(TAttributeStylingTestAccess::CategoryList(form)->topLevelItemCount(), 3);
            EXPECT_EQ(TAttributeStylingTestAccess::CategoryList(form)->topLevelItem(1)->text(0),
                      QStringLiteral("28"));
            EXPECT_EQ(TAttributeStylingTestAccess::CategoryList(form)->topLevelItem(1)->text(1),
                      QStringLiteral("5"));
            TAttributeStylingTestAccess::OkButton(form)->click();
        });
    });
    QString attribute;
    TCategoryList categories;
    // 5000 is above the range, so the edit opens on 1000, and OK hands back that limited value.
    int size = 5000;
    ASSERT_EQ(TfrmSizing::Execute(*subjects, attribute, categories, size), 1);
    EXPECT_EQ(attribute, QStringLiteral("Weight"));
    // (v - 1) * 40 / 9 + 10: 10, 27.78, 50.
    EXPECT_EQ(categories, (TCategoryList{{"1", 10}, {"5", 28}, {"10", 50}}));
    EXPECT_EQ(size, 1000);

    // The same script object is reused for a second run, which starts from the attribute and
    // categories the first run handed back.
    script.Form(QStringLiteral("Size"), [](QDialog& dialog) {
        return AnswerModal<TfrmSizing>(dialog, [](TfrmSizing& form) {
            form.ChooseAttribute(QStringLiteral("Kind"));
            TAttributeStylingTestAccess::OkButton(form)->click();
        });
    });
    ASSERT_EQ(TfrmSizing::Execute(*subjects, attribute, categories, size), 1);
    // Text categories are sized by position, one per category, so the nine kinds give nine
    // entries.
    ASSERT_EQ(categories.size(), 9u);
    // The seventh category (index 6) takes the table's last size, 50, before the table repeats.
    EXPECT_EQ(categories[6].second, 50);
    EXPECT_EQ(categories[8].second, 15) << "category 8: 8 mod 7 = 1";
}

// Four refused entries each keep the form open and raise one message. After that, a size typed key
// by key is accepted for the selected nodes.
TEST(TfrmSizing, OkTakesOnlyASizeFrom4To1000ForTheSelectedNodes)
{
    const auto subjects = Table();
    TDialogScript script;
    script.Form(QStringLiteral("Size"), [](QDialog& dialog) {
        return AnswerModal<TfrmSizing>(dialog, [](TfrmSizing& form) {
            // The entries are below the range, above it, empty with no attribute chosen, and an
            // eleven-digit number that is no valid integer. The empty one is refused here only
            // because no attribute is chosen, as the next test shows.
            for (const char* refused : {"3", "1001", "", "99999999999"}) {
                TSizingTestAccess::SizeEdit(form)->setText(QLatin1String(refused));
                TAttributeStylingTestAccess::OkButton(form)->click();
                EXPECT_TRUE(form.isVisible()) << "\"" << refused << "\" is refused";
            }
            TSizingTestAccess::SizeEdit(form)->clear();
            // The keys are typed one by one, so "a", "-" and "." are dropped and the edit is left
            // with 40.
            QTest::keyClicks(TSizingTestAccess::SizeEdit(form), QStringLiteral("a-4.0"));
            EXPECT_EQ(TSizingTestAccess::SizeEdit(form)->text(), QStringLiteral("40"))
                << "only digits are typed";
            TAttributeStylingTestAccess::OkButton(form)->click();
        });
    });
    // One range message is scripted for each of the four refusals in the loop above.
    for (int refusal = 0; refusal < 4; ++refusal) {
        script.Message(RangeMessage, TMsgDlgType::Information);
    }
    QString attribute;
    TCategoryList categories;
    int size = 11;
    ASSERT_EQ(TfrmSizing::Execute(*subjects, attribute, categories, size), 1);
    EXPECT_EQ(size, 40);
    // No attribute was chosen, so the attribute comes back as the default for the selected nodes.
    EXPECT_EQ(attribute, QStringLiteral("All/Selected nodes"));
}

// With an attribute chosen, an empty edit is accepted and becomes 11. The eleven-digit number is
// still refused, with exactly one message.
TEST(TfrmSizing, WithAnAttributeAnEmptySizeBecomes11)
{
    const auto subjects = Table();
    TDialogScript script;
    script.Form(QStringLiteral("Size"), [](QDialog& dialog) {
        return AnswerModal<TfrmSizing>(dialog, [](TfrmSizing& form) {
            form.ChooseAttribute(QStringLiteral("Kind"));
            TSizingTestAccess::SizeEdit(form)->setText(QStringLiteral("99999999999"));
            TAttributeStylingTestAccess::OkButton(form)->click();
            EXPECT_TRUE(form.isVisible()) << "no number at all is still refused";
            TSizingTestAccess::SizeEdit(form)->clear();
            TAttributeStylingTestAccess::OkButton(form)->click();
        });
    });
    // Only the eleven-digit entry is refused; the empty entry that follows passes.
    script.Message(RangeMessage, TMsgDlgType::Information);
    QString attribute;
    TCategoryList categories;
    int size = 20;
    ASSERT_EQ(TfrmSizing::Execute(*subjects, attribute, categories, size), 1);
    EXPECT_EQ(size, 11);
    EXPECT_EQ(categories.size(), 9u);
}

// Select on the third weight row opens the picker on that row's size, 50. The picker's OK writes
// 70 into the row at once, yet Cancel on the main dialog still returns 2.
TEST(TfrmSizing, ACategorySizeIsEnteredInTheSmallDialog)
{
    const auto subjects = Table();
    TDialogScript script;
    script.Form(QStringLiteral("Size"), [](QDialog& dialog) {
        return AnswerModal<TfrmSizing>(dialog, [](TfrmSizing& form) {
            form.ChooseAttribute(QStringLiteral("Weight"));
            TAttributeStylingTestAccess::CategoryList(form)->setCurrentItem(
                TAttributeStylingTestAccess::CategoryList(form)->topLevelItem(2));
            TAttributeStylingTestAccess::SelectButton(form)->click();
            EXPECT_EQ(TAttributeStylingTestAccess::CategoryList(form)->topLevelItem(2)->text(0),
                      QStringLiteral("70"));
            TAttributeStylingTestAccess::CancelButton(form)->click();
        });
    });
    script.Form(QStringLiteral("Size"), [](QDialog& dialog) {
        return AnswerModal<TfrmSize>(dialog, [](TfrmSize& picker) {
            EXPECT_EQ(TSizeTestAccess::SizeEdit(picker)->text(), QStringLiteral("50"))
                << "starts at the category's size";
            TSizeTestAccess::SizeEdit(picker)->setText(QStringLiteral("70"));
            TSizeTestAccess::OkButton(picker)->click();
        });
    });
    QString attribute;
    TCategoryList categories;
    int size = 20;
    // The category edit made in the picker does not make the outer result an OK: the result stays
    // 2.
    EXPECT_EQ(TfrmSizing::Execute(*subjects, attribute, categories, size), 2);
    EXPECT_EQ(size, 20);
    EXPECT_EQ(attribute, QStringLiteral("All/Selected nodes"));
}

TEST(TfrmSize, AcceptsSizesFrom4To1000)
{
    struct Case
    {
        const char* typed;
        bool accepted;
        int size; ///< what Execute hands back after OK (or Cancel when refused)
    };
    // Refused entries followed by Cancel still write a value back. 3 becomes 4, 1001 becomes 1000,
    // and both the empty text and the eleven-digit text become 11.
    const Case cases[] = {{"4", true, 4},        {"1000", true, 1000}, {"3", false, 4},
                          {"1001", false, 1000}, {"", false, 11},      {"99999999999", false, 11}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        TDialogScript script;
        script.Form(QStringLiteral("Size"), [&](QDialog& dialog) {
            return AnswerModal<TfrmSize>(dialog, [&](TfrmSize& picker) {
                // The incoming 25 lies inside 4..1000, so the edit shows it unchanged.
                EXPECT_EQ(TSizeTestAccess::SizeEdit(picker)->text(), QStringLiteral("25"));
                TSizeTestAccess::SizeEdit(picker)->setText(QLatin1String(c.typed));
                TSizeTestAccess::OkButton(picker)->click();
                // A refused entry keeps the picker open, with its text selected or empty, ready
                // for retyping. The Cancel that follows then closes it.
                if (picker.isVisible()) {
                    EXPECT_TRUE(TSizeTestAccess::SizeEdit(picker)->hasSelectedText() ||
                                TSizeTestAccess::SizeEdit(picker)->text().isEmpty());
                    TSizeTestAccess::CancelButton(picker)->click();
                }
            });
        });
        // Only refused entries raise the range message, so it is scripted only for those cases.
        if (!c.accepted) {
            script.Message(RangeMessage, TMsgDlgType::Information);
        }
        int size = 25;
        EXPECT_EQ(TfrmSize::Execute(size), c.accepted ? 1 : 2);
        EXPECT_EQ(size, c.size);
    }
}
