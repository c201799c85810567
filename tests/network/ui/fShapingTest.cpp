// SPDX-License-Identifier: MIT
// The shape dialog and the shape picker through their widgets.
#include "network/ui/fShaping.h"

#include "network/ui/ModalForm.h"
#include "network/ui/fShapes.h"

#include "AttributeStylingTestAccess.h"
#include "ShapesTestAccess.h"
#include "common/DialogScript.h"
#include "common/TestSupport.h"
#include "network/SubjectTables.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QComboBox>
#include <QPushButton>
#include <QTreeWidget>

#include <gtest/gtest.h>

namespace {

// Eight kinds give more categories than there are shape indices, so the assignment of shapes has
// to wrap around.
std::unique_ptr<TSubjects> Kinds()
{
    return MakeSubjectTable(QStringLiteral("ID Kind"),
                            {QStringLiteral("1 a"), QStringLiteral("2 b"), QStringLiteral("3 c"),
                             QStringLiteral("4 d"), QStringLiteral("5 e"), QStringLiteral("6 f"),
                             QStringLiteral("7 g"), QStringLiteral("8 h")});
}

// Looks the button up by object name and records a failure when it is missing. It still returns
// what findChild gave, null included, so callers depend on that failure having been flagged.
QAbstractButton* ShapeButton(QWidget& form, const char* name)
{
    auto* button = form.findChild<QAbstractButton*>(QLatin1String(name));
    EXPECT_NE(button, nullptr) << name;
    return button;
}

} // namespace

// The incoming shape InvTriangle opens with its button pressed. Choosing Kind numbers the eight
// categories 0 to 5 and then restarts, and the shape comes back unchanged because no other button
// was pressed.
TEST(TfrmShaping, CategoriesTakeTheSixShapesInTurn)
{
    const auto subjects = Kinds();
    TDialogScript script;
    script.Form(QStringLiteral("Shape"), [](QDialog& dialog) {
        return AnswerModal<TfrmShaping>(dialog, [](TfrmShaping& form) {
            EXPECT_TRUE(ShapeButton(form, "tbInvTriangle")->isChecked()) << "the incoming shape is pressed";
            EXPECT_EQ(TAttributeStylingTestAccess::SelectButton(form)->text(),
                      QStringLiteral("Select Shape..."));
            // The attribute is chosen by calling the form directly rather than through its combo
            // box.
            form.ChooseAttribute(QStringLiteral("Kind"));
            TAttributeStylingTestAccess::OkButton(form)->click();
        });
    });
    QString attribute;
    TCategoryList categories;
    // The incoming shape decides which button is pressed when the dialog opens.
    std::uint8_t shape = InvTriangle;
    ASSERT_EQ(TfrmShaping::Execute(*subjects, attribute, categories, shape), 1);
    EXPECT_EQ(attribute, QStringLiteral("Kind"));
    // Indices restart after 5: the seventh category "g" gets 0 again and the eighth "h" gets 1.
    const TCategoryList expected{{"a", 0}, {"b", 1}, {"c", 2}, {"d", 3},
                                 {"e", 4}, {"f", 5}, {"g", 0}, {"h", 1}};
    EXPECT_EQ(categories, expected) << "category 7 is a Circle";
    EXPECT_EQ(shape, InvTriangle);
}

// Clicking Select with no current category shows a message instead of the picker. The double-click
// on the second row opens the small Shape picker, whose OK writes Diamond into that category only.
// The Ellipse button pressed afterwards becomes the shape handed back.
TEST(TfrmShaping, TheShapeOfACategoryIsPickedInTheSmallDialog)
{
    const auto subjects = Kinds();
    TDialogScript script;
    script.Form(QStringLiteral("Shape"), [](QDialog& dialog) {
        return AnswerModal<TfrmShaping>(dialog, [](TfrmShaping& form) {
            form.ChooseAttribute(QStringLiteral("Kind"));
            // This click raises the "Please select category first." message scripted below; the
            // script lists the dialogs in the order they appear.
            TAttributeStylingTestAccess::SelectButton(form)->click(); // nothing selected
            QTreeWidgetItem* second = TAttributeStylingTestAccess::CategoryList(form)->topLevelItem(1);
            TAttributeStylingTestAccess::CategoryList(form)->setCurrentItem(second);
            // The double-click is raised by emitting the signal directly, with no simulated mouse
            // event.
            emit TAttributeStylingTestAccess::CategoryList(form)->itemDoubleClicked(second, 0);
            ShapeButton(form, "tbEllipse")->click();
            TAttributeStylingTestAccess::OkButton(form)->click();
        });
    });
    script.Message(QStringLiteral("Please select category first."), TMsgDlgType::Information);
    script.Form(QStringLiteral("Shape"), [](QDialog& dialog) {
        return AnswerModal<TfrmShapes>(dialog, [](TfrmShapes& picker) {
            EXPECT_EQ(picker.size(), QSize(217, 116));
            EXPECT_TRUE(ShapeButton(picker, "tbCircle")->isChecked()) << "starts at the category's shape";
            ShapeButton(picker, "tbDiamond")->click();
            TShapesTestAccess::OkButton(picker)->click();
        });
    });
    QString attribute;
    TCategoryList categories;
    // The incoming 9 is overwritten by whichever shape button is pressed when OK closes the
    // dialog.
    std::uint8_t shape = 9;
    ASSERT_EQ(TfrmShaping::Execute(*subjects, attribute, categories, shape), 1);
    // The size check guards the indexing of the first two categories below.
    ASSERT_GE(categories.size(), 3u);
    EXPECT_EQ(categories[0].second, 0) << "untouched";
    EXPECT_EQ(categories[1].second, Diamond);
    EXPECT_EQ(shape, Ellipse) << "the pressed button on OK";
}

// Cancel returns 2 even though an attribute was chosen and Triangle pressed inside. The shape and
// the empty category list come back as they went in, while the attribute comes back as
// "All/Selected nodes".
TEST(TfrmShaping, CancelKeepsWhatCameIn)
{
    const auto subjects = Kinds();
    TDialogScript script;
    script.Form(QStringLiteral("Shape"), [](QDialog& dialog) {
        return AnswerModal<TfrmShaping>(dialog, [](TfrmShaping& form) {
            EXPECT_TRUE(ShapeButton(form, "tbRectangle")->isChecked())
                << "codes outside 1..5 press Rectangle";
            form.ChooseAttribute(QStringLiteral("Kind"));
            ShapeButton(form, "tbTriangle")->click();
            TAttributeStylingTestAccess::CancelButton(form)->click();
        });
    });
    QString attribute;
    TCategoryList categories;
    // 6 lies outside 1..5, so the dialog opens with Rectangle pressed, yet Cancel still hands back
    // the 6 untouched.
    std::uint8_t shape = 6;
    EXPECT_EQ(TfrmShaping::Execute(*subjects, attribute, categories, shape), 2);
    EXPECT_EQ(attribute, QStringLiteral("All/Selected nodes"));
    EXPECT_EQ(shape, 6);
    EXPECT_TRUE(categories.empty());
}

// Unlike the shaping dialog, the picker writes the pressed shape back even on Cancel: the Cancel
// case returns 2 together with Ellipse.
TEST(TfrmShapes, HandsBackThePressedShape)
{
    struct Case
    {
        const char* name;
        std::uint8_t incoming;
        const char* pressedAtStart;
        const char* press;
        bool ok;
        int result;
        std::uint8_t outgoing;
    };
    const Case cases[] = {
        {"OK on another shape", Diamond, "tbDiamond", "tbTriangle", true, 1, Triangle},
        {"InvTriangle is not Triangle", Circle, "tbCircle", "tbInvTriangle", true, 1, InvTriangle},
        {"an unknown code opens on Rectangle", 200, "tbRectangle", nullptr, true, 1, Rectangle},
        {"Cancel", Circle, "tbCircle", "tbEllipse", false, 2, Ellipse},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TDialogScript script;
        script.Form(QStringLiteral("Shape"), [&](QDialog& dialog) {
            return AnswerModal<TfrmShapes>(dialog, [&](TfrmShapes& picker) {
                EXPECT_TRUE(ShapeButton(picker, c.pressedAtStart)->isChecked());
                // A null press means OK is clicked on the button pressed at start.
                if (c.press != nullptr) {
                    ShapeButton(picker, c.press)->click();
                }
                (c.ok ? TShapesTestAccess::OkButton(picker) : TShapesTestAccess::CancelButton(picker))
                    ->click();
            });
        });
        std::uint8_t shape = c.incoming;
        EXPECT_EQ(TfrmShapes::Execute(shape), c.result);
        EXPECT_EQ(shape, c.outgoing);
    }
}
