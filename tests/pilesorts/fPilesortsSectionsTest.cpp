// SPDX-License-Identifier: MIT
#include "pilesorts/fPilesortsSections.h"

#include "common/DialogScript.h"
#include "common/SectionPickerTestAccess.h"
#include "common/TestSupport.h"

#include <QCheckBox>

namespace {
// Section flags, one distinct bit each, so a set of sections is their bitwise OR passed to Execute
// by reference.
constexpr unsigned char Title = 1;
constexpr unsigned char ItemVariables = 2;
constexpr unsigned char ItemData = 4;
constexpr unsigned char RespondentData = 16;
constexpr unsigned char Pilesorts = 32;
} // namespace

// Each script step answers the dialog titled "Pilesorts Sections" when Execute opens it. A box is
// enabled only if its bit was in the set passed in, and the ItemVariables box stays hidden.
TEST(TfrmPilesortsSections, OnlyTheSectionsFoundAreOfferedAndAllStartTicked)
{
    TDialogScript script;
    script.Form(QStringLiteral("Pilesorts Sections"), [](QDialog& form) {
        auto& picker = static_cast<TfrmPilesortsSections&>(form);
        EXPECT_TRUE(TSectionPickerTestAccess::Box(picker, Title)->isEnabled());
        EXPECT_TRUE(TSectionPickerTestAccess::Box(picker, Pilesorts)->isEnabled());
        EXPECT_FALSE(TSectionPickerTestAccess::Box(picker, ItemData)->isEnabled());
        EXPECT_FALSE(TSectionPickerTestAccess::Box(picker, RespondentData)->isEnabled());
        EXPECT_TRUE(TSectionPickerTestAccess::Box(picker, Title)->isChecked());
        EXPECT_TRUE(TSectionPickerTestAccess::Box(picker, Pilesorts)->isChecked());
        EXPECT_TRUE(TSectionPickerTestAccess::AllBox(picker)->isChecked());
        EXPECT_TRUE(TSectionPickerTestAccess::Box(picker, ItemVariables)->isHidden());
        return int(mrOk);
    });
    // 1 | 32 = 33 goes in; OK with both boxes still ticked gives 33 back.
    unsigned char sections = Title | Pilesorts;
    EXPECT_EQ(TfrmPilesortsSections::Execute(sections), mrOk);
    EXPECT_EQ(sections, Title | Pilesorts);
}

TEST(TfrmPilesortsSections, ClearingAllSectionsClearsEveryBoxAndOkGivesAnEmptySet)
{
    TDialogScript script;
    script.Form(QStringLiteral("Pilesorts Sections"), [](QDialog& form) {
        auto& picker = static_cast<TfrmPilesortsSections&>(form);
        // The all box starts ticked here, so one click unticks every box.
        TSectionPickerTestAccess::AllBox(picker)->click();
        EXPECT_FALSE(TSectionPickerTestAccess::Box(picker, Title)->isChecked());
        EXPECT_FALSE(TSectionPickerTestAccess::Box(picker, Pilesorts)->isChecked());
        return int(mrOk);
    });
    unsigned char sections = Title | Pilesorts;
    EXPECT_EQ(TfrmPilesortsSections::Execute(sections), mrOk);
    // With no box ticked, OK writes 0 into the set.
    EXPECT_EQ(sections, 0);
}

TEST(TfrmPilesortsSections, HiddenVariableBoxesCountWhenTheirSectionCameInAndCancelGivesNothing)
{
    {
        TDialogScript script;
        // This step returns OK without touching a box.
        script.Form(QStringLiteral("Pilesorts Sections"), [](QDialog&) { return int(mrOk); });
        // 2 | 4 = 6 goes in. The hidden ItemVariables box still counts, so 6 comes back.
        unsigned char sections = ItemVariables | ItemData;
        TfrmPilesortsSections::Execute(sections);
        EXPECT_EQ(sections, ItemVariables | ItemData);
    }
    TDialogScript script;
    script.Form(QStringLiteral("Pilesorts Sections"), [](QDialog&) { return int(mrCancel); });
    // Whatever set goes in, Cancel returns mrCancel and writes 0 into the set.
    unsigned char sections = 63;
    EXPECT_EQ(TfrmPilesortsSections::Execute(sections), mrCancel);
    EXPECT_EQ(sections, 0);
}
