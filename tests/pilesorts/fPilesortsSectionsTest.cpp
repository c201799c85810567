// SPDX-License-Identifier: MIT
#include "pilesorts/fPilesortsSections.h"

#include "common/DialogScript.h"
#include "common/TestSupport.h"

#include <QCheckBox>

namespace {
constexpr unsigned char Title = 1;
constexpr unsigned char ItemVariables = 2;
constexpr unsigned char ItemData = 4;
constexpr unsigned char RespondentData = 16;
constexpr unsigned char Pilesorts = 32;
} // namespace

TEST(TfrmPilesortsSections, OnlyTheSectionsFoundAreOfferedAndAllStartTicked)
{
    TDialogScript script;
    script.Form(QStringLiteral("Pilesorts Sections"), [](QDialog& form) {
        auto& picker = static_cast<TfrmPilesortsSections&>(form);
        EXPECT_TRUE(picker.Box(Title)->isEnabled());
        EXPECT_TRUE(picker.Box(Pilesorts)->isEnabled());
        EXPECT_FALSE(picker.Box(ItemData)->isEnabled());
        EXPECT_FALSE(picker.Box(RespondentData)->isEnabled());
        EXPECT_TRUE(picker.Box(Title)->isChecked());
        EXPECT_TRUE(picker.Box(Pilesorts)->isChecked());
        EXPECT_TRUE(picker.AllBox()->isChecked());
        EXPECT_TRUE(picker.Box(ItemVariables)->isHidden());
        return int(mrOk);
    });
    unsigned char sections = Title | Pilesorts;
    EXPECT_EQ(TfrmPilesortsSections::Execute(sections), mrOk);
    EXPECT_EQ(sections, Title | Pilesorts);
}

TEST(TfrmPilesortsSections, ClearingAllSectionsClearsEveryBoxAndOkGivesAnEmptySet)
{
    TDialogScript script;
    script.Form(QStringLiteral("Pilesorts Sections"), [](QDialog& form) {
        auto& picker = static_cast<TfrmPilesortsSections&>(form);
        picker.AllBox()->click();
        EXPECT_FALSE(picker.Box(Title)->isChecked());
        EXPECT_FALSE(picker.Box(Pilesorts)->isChecked());
        return int(mrOk);
    });
    unsigned char sections = Title | Pilesorts;
    EXPECT_EQ(TfrmPilesortsSections::Execute(sections), mrOk);
    EXPECT_EQ(sections, 0);
}

TEST(TfrmPilesortsSections, HiddenVariableBoxesCountWhenTheirSectionCameInAndCancelGivesNothing)
{
    {
        TDialogScript script;
        script.Form(QStringLiteral("Pilesorts Sections"), [](QDialog&) { return int(mrOk); });
        unsigned char sections = ItemVariables | ItemData;
        TfrmPilesortsSections::Execute(sections);
        EXPECT_EQ(sections, ItemVariables | ItemData);
    }
    TDialogScript script;
    script.Form(QStringLiteral("Pilesorts Sections"), [](QDialog&) { return int(mrCancel); });
    unsigned char sections = 63;
    EXPECT_EQ(TfrmPilesortsSections::Execute(sections), mrCancel);
    EXPECT_EQ(sections, 0);
}
