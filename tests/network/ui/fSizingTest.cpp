// SPDX-License-Identifier: MIT
// The size dialog and the size picker through their widgets: default and scaled sizes, number entry and its
// refusals.
#include "network/ui/fSizing.h"

#include "network/ui/ModalForm.h"
#include "network/ui/fSize.h"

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

std::unique_ptr<TSubjects> Table()
{
    return MakeSubjectTable(QStringLiteral("ID Weight Kind"),
                            {QStringLiteral("1 1 a"), QStringLiteral("2 5 b"), QStringLiteral("3 10 c"),
                             QStringLiteral("4 5 d"), QStringLiteral("5 1 e"), QStringLiteral("6 1 f"),
                             QStringLiteral("7 1 g"), QStringLiteral("8 1 h"), QStringLiteral("9 1 i")});
}

const QString RangeMessage = QStringLiteral("Enter integer number between 4 and 1000");

} // namespace

TEST(TfrmSizing, NumericAttributesAreScaledAndOthersTakeTheTable)
{
    const auto subjects = Table();
    TDialogScript script;
    script.Form(QStringLiteral("Size"), [](QDialog& dialog) {
        return AnswerModal<TfrmSizing>(dialog, [](TfrmSizing& form) {
            EXPECT_EQ(form.edSize->text(), QStringLiteral("1000")) << "the incoming size limited to 4..1000";
            form.ChooseAttribute(QStringLiteral("Weight"));
            EXPECT_EQ(form.lvCategories->headerItem()->text(0), QStringLiteral("Size"));
            EXPECT_EQ(form.lvCategories->headerItem()->text(1), QStringLiteral("Category"));
            EXPECT_EQ(form.lvCategories->columnWidth(0), 35);
            ASSERT_EQ(form.lvCategories->topLevelItemCount(), 3);
            EXPECT_EQ(form.lvCategories->topLevelItem(1)->text(0), QStringLiteral("28"));
            EXPECT_EQ(form.lvCategories->topLevelItem(1)->text(1), QStringLiteral("5"));
            form.btnOK->click();
        });
    });
    QString attribute;
    TCategoryList categories;
    int size = 5000;
    ASSERT_EQ(TfrmSizing::Execute(*subjects, attribute, categories, size), 1);
    EXPECT_EQ(attribute, QStringLiteral("Weight"));
    // (v - 1) * 40 / 9 + 10: 10, 27.78, 50.
    EXPECT_EQ(categories, (TCategoryList{{"1", 10}, {"5", 28}, {"10", 50}}));
    EXPECT_EQ(size, 1000);

    script.Form(QStringLiteral("Size"), [](QDialog& dialog) {
        return AnswerModal<TfrmSizing>(dialog, [](TfrmSizing& form) {
            form.ChooseAttribute(QStringLiteral("Kind"));
            form.btnOK->click();
        });
    });
    ASSERT_EQ(TfrmSizing::Execute(*subjects, attribute, categories, size), 1);
    ASSERT_EQ(categories.size(), 9u);
    EXPECT_EQ(categories[6].second, 50);
    EXPECT_EQ(categories[8].second, 15) << "category 8: 8 mod 7 = 1";
}

TEST(TfrmSizing, OkTakesOnlyASizeFrom4To1000ForTheSelectedNodes)
{
    const auto subjects = Table();
    TDialogScript script;
    script.Form(QStringLiteral("Size"), [](QDialog& dialog) {
        return AnswerModal<TfrmSizing>(dialog, [](TfrmSizing& form) {
            for (const char* refused : {"3", "1001", "", "99999999999"}) {
                form.edSize->setText(QLatin1String(refused));
                form.btnOK->click();
                EXPECT_TRUE(form.isVisible()) << "\"" << refused << "\" is refused";
            }
            form.edSize->clear();
            QTest::keyClicks(form.edSize, QStringLiteral("a-4.0"));
            EXPECT_EQ(form.edSize->text(), QStringLiteral("40")) << "only digits are typed";
            form.btnOK->click();
        });
    });
    for (int refusal = 0; refusal < 4; ++refusal) {
        script.Message(RangeMessage, TMsgDlgType::Information);
    }
    QString attribute;
    TCategoryList categories;
    int size = 11;
    ASSERT_EQ(TfrmSizing::Execute(*subjects, attribute, categories, size), 1);
    EXPECT_EQ(size, 40);
    EXPECT_EQ(attribute, QStringLiteral("All/Selected nodes"));
}

TEST(TfrmSizing, WithAnAttributeAnEmptySizeBecomes11)
{
    const auto subjects = Table();
    TDialogScript script;
    script.Form(QStringLiteral("Size"), [](QDialog& dialog) {
        return AnswerModal<TfrmSizing>(dialog, [](TfrmSizing& form) {
            form.ChooseAttribute(QStringLiteral("Kind"));
            form.edSize->setText(QStringLiteral("99999999999"));
            form.btnOK->click();
            EXPECT_TRUE(form.isVisible()) << "no number at all is still refused";
            form.edSize->clear();
            form.btnOK->click();
        });
    });
    script.Message(RangeMessage, TMsgDlgType::Information);
    QString attribute;
    TCategoryList categories;
    int size = 20;
    ASSERT_EQ(TfrmSizing::Execute(*subjects, attribute, categories, size), 1);
    EXPECT_EQ(size, 11);
    EXPECT_EQ(categories.size(), 9u);
}

TEST(TfrmSizing, ACategorySizeIsEnteredInTheSmallDialog)
{
    const auto subjects = Table();
    TDialogScript script;
    script.Form(QStringLiteral("Size"), [](QDialog& dialog) {
        return AnswerModal<TfrmSizing>(dialog, [](TfrmSizing& form) {
            form.ChooseAttribute(QStringLiteral("Weight"));
            form.lvCategories->setCurrentItem(form.lvCategories->topLevelItem(2));
            form.btnSelect->click();
            EXPECT_EQ(form.lvCategories->topLevelItem(2)->text(0), QStringLiteral("70"));
            form.btnCancel->click();
        });
    });
    script.Form(QStringLiteral("Size"), [](QDialog& dialog) {
        return AnswerModal<TfrmSize>(dialog, [](TfrmSize& picker) {
            EXPECT_EQ(picker.edSize->text(), QStringLiteral("50")) << "starts at the category's size";
            picker.edSize->setText(QStringLiteral("70"));
            picker.btnOK->click();
        });
    });
    QString attribute;
    TCategoryList categories;
    int size = 20;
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
    const Case cases[] = {{"4", true, 4},        {"1000", true, 1000}, {"3", false, 4},
                          {"1001", false, 1000}, {"", false, 11},      {"99999999999", false, 11}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        TDialogScript script;
        script.Form(QStringLiteral("Size"), [&](QDialog& dialog) {
            return AnswerModal<TfrmSize>(dialog, [&](TfrmSize& picker) {
                EXPECT_EQ(picker.edSize->text(), QStringLiteral("25"));
                picker.edSize->setText(QLatin1String(c.typed));
                picker.btnOK->click();
                if (picker.isVisible()) {
                    EXPECT_TRUE(picker.edSize->hasSelectedText() || picker.edSize->text().isEmpty());
                    picker.btnCancel->click();
                }
            });
        });
        if (!c.accepted) {
            script.Message(RangeMessage, TMsgDlgType::Information);
        }
        int size = 25;
        EXPECT_EQ(TfrmSize::Execute(size), c.accepted ? 1 : 2);
        EXPECT_EQ(size, c.size);
    }
}
