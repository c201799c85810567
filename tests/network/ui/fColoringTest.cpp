// SPDX-License-Identifier: MIT
// The colour dialog through its widgets: the grid, default category colours, recolouring and Cancel.
#include "network/ui/fColoring.h"

#include "network/ui/ModalForm.h"

#include "AttributeStylingTestAccess.h"
#include "ColoringTestAccess.h"
#include "common/DialogScript.h"
#include "common/TestSupport.h"
#include "network/SubjectTables.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QColorDialog>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <set>

namespace {

/// Seventeen kinds a to q, so that the last one is past the colour table.
std::unique_ptr<TSubjects> Kinds()
{
    // Each row's ID is the kind letter's character code, so 'a' gives 97 and 'q' gives 113. The
    // kind is the letter itself, and every row is enabled.
    QStringList rows;
    for (char kind = 'a'; kind <= 'q'; ++kind) {
        rows.append(QStringLiteral("%1 %2 yes").arg(int(kind)).arg(QLatin1Char(kind)));
    }
    return MakeSubjectTable(QStringLiteral("ID Kind Enabled"), rows);
}

QStringList Items(const QComboBox* box)
{
    QStringList items;
    for (int index = 0; index < box->count(); ++index) {
        items.append(box->itemText(index));
    }
    return items;
}

} // namespace

// With the first item chosen, one grid colour applies to the selected nodes.
TEST(TfrmColoring, OneColourForTheSelectedNodesFromTheGrid)
{
    const auto subjects = Kinds();
    TDialogScript script;
    script.Form(QStringLiteral("Color"), [](QDialog& dialog) {
        return AnswerModal<TfrmColoring>(dialog, [](TfrmColoring& form) {
            EXPECT_EQ(form.size(), QSize(332, 224));
            EXPECT_EQ(Items(TAttributeStylingTestAccess::AttributeBox(form)),
                      (QStringList{"All/Selected nodes", "ID", "Kind"}))
                << "Enabled is not offered";
            EXPECT_FALSE(TAttributeStylingTestAccess::AttributeBox(form)->isEditable());
            // With "All/Selected nodes" chosen, the category list and the Select button are
            // hidden.
            EXPECT_TRUE(TAttributeStylingTestAccess::CategoryList(form)->isHidden());
            EXPECT_TRUE(TAttributeStylingTestAccess::SelectButton(form)->isHidden());
            EXPECT_EQ(TAttributeStylingTestAccess::SelectButton(form)->text(),
                      QStringLiteral("Select Color..."));
            EXPECT_EQ(TColoringTestAccess::ColorGrid(form)->buttons().size(), 16);
            // The incoming 0x0000FF, which is red in $00BBGGRR, is the grid colour marked on
            // opening.
            EXPECT_EQ(form.MarkedColor(), std::optional<TColor>(0x0000FF)) << "the incoming red is marked";
            TColoringTestAccess::ColorGrid(form)->button(12)->click(); // blue
            EXPECT_TRUE(TAttributeStylingTestAccess::OkButton(form)->isDefault());
            TAttributeStylingTestAccess::OkButton(form)->click();
        });
    });
    // Both the incoming attribute and the incoming categories are replaced. The attribute becomes
    // the first item and the categories are emptied.
    QString attribute = QStringLiteral("left over");
    TCategoryList categories{{QStringLiteral("old"), 1}};
    TColor color = 0x0000FF;
    EXPECT_EQ(TfrmColoring::Execute(*subjects, attribute, categories, color), 1);
    EXPECT_EQ(attribute, QStringLiteral("All/Selected nodes"));
    // 0xFF0000 is blue in $00BBGGRR order.
    EXPECT_EQ(color, TColor(0xFF0000));
    EXPECT_TRUE(categories.empty());
}

TEST(TfrmColoring, CategoriesStartWithTheTableColoursThenRandomOnes)
{
    const auto subjects = Kinds();
    TDialogScript script;
    script.Form(QStringLiteral("Color"), [](QDialog& dialog) {
        return AnswerModal<TfrmColoring>(dialog, [](TfrmColoring& form) {
            form.ChooseAttribute(QStringLiteral("Kind"));
            EXPECT_FALSE(TAttributeStylingTestAccess::CategoryList(form)->isHidden());
            EXPECT_EQ(TAttributeStylingTestAccess::CategoriesLabel(form)->text(),
                      QStringLiteral("Categories:"));
            // Choosing Kind shows one row per kind, 17 in all, one more than the grid holds.
            EXPECT_EQ(TAttributeStylingTestAccess::CategoryList(form)->topLevelItemCount(), 17);
            TAttributeStylingTestAccess::OkButton(form)->click();
        });
    });
    QString attribute;
    TCategoryList categories;
    TColor color = 0;
    ASSERT_EQ(TfrmColoring::Execute(*subjects, attribute, categories, color), 1);
    EXPECT_EQ(attribute, QStringLiteral("Kind"));
    // Categories a to p take the sixteen table colours in order. The seventeenth, q, gets a random
    // colour.
    ASSERT_EQ(categories.size(), 17u);
    // black, red, blue, maroon, yellow, aqua, green, fuchsia, lime, purple, gray, navy, teal, olive, silver,
    // white.
    const TColor table[16] = {0x000000, 0x0000FF, 0xFF0000, 0x000080, 0x00FFFF, 0xFFFF00, 0x008000, 0xFF00FF,
                              0x00FF00, 0x800080, 0x808080, 0x800000, 0x808000, 0x008080, 0xC0C0C0, 0xFFFFFF};
    for (int index = 0; index < 16; ++index) {
        EXPECT_EQ(categories[std::size_t(index)].first, QString(QLatin1Char(char('a' + index))));
        EXPECT_EQ(TColor(categories[std::size_t(index)].second), table[index]) << "category " << index;
    }
    // Every channel of the random colour must be one of five levels. For example, 0x3FBF00 has the
    // channels 00, BF (191) and 3F (63), so it passes.
    const std::set<int> levels{0, 63, 127, 191, 255};
    const TColor random = TColor(categories[16].second);
    for (int channel = 0; channel < 3; ++channel) {
        // Shifting by 8 times the channel and masking with 0xFF picks out that channel's byte.
        EXPECT_EQ(levels.count(int((random >> (8 * channel)) & 0xFF)), 1u) << std::hex << random;
    }
}

TEST(TfrmColoring, ACategoryTakesTheColourPickedForIt)
{
    const auto subjects = Kinds();
    TDialogScript script;
    script.Form(QStringLiteral("Color"), [](QDialog& dialog) {
        return AnswerModal<TfrmColoring>(dialog, [](TfrmColoring& form) {
            form.ChooseAttribute(QStringLiteral("Kind"));
            // This click has no category selected, so it raises the information message scripted
            // below.
            TAttributeStylingTestAccess::SelectButton(form)->click(); // nothing selected: the information box
            // Row 2 is kind c, whose default table colour 0xFF0000 is where the picker starts.
            TAttributeStylingTestAccess::CategoryList(form)->setCurrentItem(
                TAttributeStylingTestAccess::CategoryList(form)->topLevelItem(2));
            TAttributeStylingTestAccess::SelectButton(form)->click();
            TAttributeStylingTestAccess::OkButton(form)->click();
        });
    });
    script.Message(QStringLiteral("Please select category first."), TMsgDlgType::Information);
    // The picker is a QColorDialog also titled "Color", and the script answers it after the
    // message.
    script.Form(QStringLiteral("Color"), [](QDialog& dialog) {
        return AnswerModal<QColorDialog>(dialog, [](QColorDialog& picker) {
            EXPECT_EQ(QColorToColor(picker.currentColor()), TColor(0xFF0000))
                << "starts at the category's colour";
            // RGB (0x12,0x34,0x56) is stored in $00BBGGRR as 0x563412.
            picker.setCurrentColor(QColor(0x12, 0x34, 0x56));
            picker.accept();
        });
    });
    QString attribute;
    TCategoryList categories;
    TColor color = 0;
    ASSERT_EQ(TfrmColoring::Execute(*subjects, attribute, categories, color), 1);
    ASSERT_GE(categories.size(), 3u);
    EXPECT_EQ(TColor(categories[2].second), TColor(0x563412));
}

TEST(TfrmColoring, CancelKeepsWhatCameIn)
{
    const auto subjects = Kinds();
    TDialogScript script;
    script.Form(QStringLiteral("Color"), [](QDialog& dialog) {
        return AnswerModal<TfrmColoring>(dialog, [](TfrmColoring& form) {
            form.ChooseAttribute(QStringLiteral("Kind"));
            // The attribute change and the grid click are both discarded by Cancel.
            TColoringTestAccess::ColorGrid(form)->button(3)->click();
            TAttributeStylingTestAccess::CancelButton(form)->click();
        });
    });
    QString attribute = QStringLiteral("Kind");
    const TCategoryList incoming{{QStringLiteral("a"), 5}};
    TCategoryList categories = incoming;
    TColor color = 0x008000;
    // Cancel returns 2 and keeps the incoming colour and categories, but the attribute comes back
    // as the first item even though Kind came in.
    EXPECT_EQ(TfrmColoring::Execute(*subjects, attribute, categories, color), 2);
    EXPECT_EQ(attribute, QStringLiteral("All/Selected nodes"));
    EXPECT_EQ(color, TColor(0x008000));
    EXPECT_EQ(categories, incoming);
}
