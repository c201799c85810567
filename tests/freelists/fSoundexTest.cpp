// SPDX-License-Identifier: MIT
#include "freelists/fSoundex.h"
#include "freelists/SoundexTestAccess.h"

#include "DialogTestSupport.h"

#include "common/DialogScript.h"

#include <QPushButton>

#include <gtest/gtest.h>

#include <memory>

namespace {

QString RecodeStudyPath()
{
    return TestDataPath(QStringLiteral("core/uFreelists/recode.txt"));
}

std::vector<QStringList> ListItems(const TFreelistsObject& data)
{
    std::vector<QStringList> items;
    for (const TRespFreelist& list : data.Freelists.Lists) {
        items.push_back(list.Items);
    }
    return items;
}

/// The confirmation Apply asks for, answered Yes.
void ExpectReplace(TDialogScript& script, const QString& description, const QString& target)
{
    script.Message(QStringLiteral("Replace all occurences of ") + description +
                       QStringLiteral("\r\n\r\n with \"") + target + QStringLiteral("\"?"),
                   TMsgDlgType::Confirmation, mrYes);
}

/// Makes the entry with this text the current (and only selected) entry of the right-hand list.
void ChooseTarget(TfrmSoundex& dialog, const QString& text)
{
    const QList<QListWidgetItem*> found =
        TSoundexTestAccess::SameAsList(dialog)->findItems(text, Qt::MatchExactly);
    ASSERT_EQ(found.size(), 1) << text.toStdString();
    TSoundexTestAccess::SameAsList(dialog)->setCurrentItem(found.first());
}

TEST(SoundexOrder, SortsByTheCodeAsASignedNumber)
{
    // Codes and their values with the first character in the lowest byte: "" and "1984" give 0000
    // (0x30303030), Lee L000 (0x3030304C), Tymczak T520 (0x30323554), Ashcraft A261 (0x31363241),
    // Robert and Rupert R163 (0x33363152): the fourth character decides first.
    EXPECT_EQ(SortBySoundCode({"Robert", "Ashcraft", "Tymczak", "Lee", "1984", "Rupert", ""}),
              (QStringList{"1984", "", "Lee", "Tymczak", "Ashcraft", "Robert", "Rupert"}));
}

TEST(SoundexOrder, DescribesTheSelectionForTheConfirmation)
{
    EXPECT_EQ(DescribeSpellingSelection({"aple"}), QStringLiteral("\"aple\""));
    EXPECT_EQ(DescribeSpellingSelection({"a", "b", "c", "d", "e", "f", "g"}),
              QStringLiteral("\"a\", \"b\", \"c\", \"d\", \"e\", \"f\", \"g\""));
    EXPECT_EQ(DescribeSpellingSelection({"a", "b", "c", "d", "e", "f", "g", "h"}),
              QStringLiteral("8 selected items"));
    EXPECT_EQ(DescribeSpellingSelection({"a", "b", "c", "d", "e", "f", "g", "h", "i", "j"}),
              QStringLiteral("10 selected items"));
}

class TfrmSoundexTest : public ::testing::Test
{
protected:
    void SetUp() override { LoadStudy(m_data, RecodeStudyPath()); }
    TFreelistsObject m_data;
};

TEST_F(TfrmSoundexTest, ListsSpellingsByCodeAndShowsTheVariantsOfTheCurrentOne)
{
    TDialogScript script;
    script.Form(QStringLiteral("Soundex"), [](QDialog& form) {
        auto& dialog = static_cast<TfrmSoundex&>(form);
        form.show();
        // banana and bananna give B500 (0x30303542), below A140 (0x30343141) of apel, aple and Apple.
        // Items keep their order within a code.
        EXPECT_EQ(ListTexts(TSoundexTestAccess::ItemList(dialog)),
                  (QStringList{"banana", "bananna", "apel", "aple", "Apple"}));
        EXPECT_EQ(SelectedTexts(TSoundexTestAccess::ItemList(dialog)), QStringList{"banana"});
        EXPECT_EQ(ListTexts(TSoundexTestAccess::SameAsList(dialog)),
                  (QStringList{"banana", "bananna", "[new spelling]"}));

        // Moving with the keyboard shows the variants of the entry that has become current.
        TSoundexTestAccess::ItemList(dialog)->setFocus();
        QTest::keyClick(TSoundexTestAccess::ItemList(dialog), Qt::Key_End);
        EXPECT_EQ(TSoundexTestAccess::ItemList(dialog)->currentItem()->text(), QStringLiteral("Apple"));
        EXPECT_EQ(ListTexts(TSoundexTestAccess::SameAsList(dialog)),
                  (QStringList{"apel", "aple", "Apple", "[new spelling]"}));

        // Apply with "[new spelling]" as the target asks nothing and changes nothing.
        ChooseTarget(dialog, QStringLiteral("[new spelling]"));
        TSoundexTestAccess::ApplyButton(dialog)->click();
        EXPECT_FALSE(dialog.Changed());

        // OK without an Apply closes with Cancel.
        TSoundexTestAccess::OkButton(dialog)->click();
        return ModalResultOf(form);
    });
    EXPECT_EQ(ExecuteSoundexDialog(m_data), int(mrCancel));
    EXPECT_TRUE(script.Done());
}

TEST_F(TfrmSoundexTest, MergesIntoATargetThenIntoANewSpellingAndRecomputes)
{
    // Given aple and apel merged into Apple, then Apple into the new spelling "Fruit " typed by the user
    TDialogScript script;
    script.Form(QStringLiteral("Soundex"), [&script](QDialog& form) {
        auto& dialog = static_cast<TfrmSoundex&>(form);
        form.show();
        SelectEntries(TSoundexTestAccess::ItemList(dialog), {"apel", "aple"});
        ChooseTarget(dialog, QStringLiteral("Apple"));
        ExpectReplace(script, QStringLiteral("\"apel\", \"aple\""), QStringLiteral("Apple"));
        TSoundexTestAccess::ApplyButton(dialog)->click();
        EXPECT_TRUE(dialog.Changed());
        EXPECT_EQ(ListTexts(TSoundexTestAccess::ItemList(dialog)),
                  (QStringList{"banana", "bananna", "Apple"}));

        SelectEntries(TSoundexTestAccess::ItemList(dialog), {"Apple"});
        EXPECT_EQ(ListTexts(TSoundexTestAccess::SameAsList(dialog)), QStringList{"[new spelling]"})
            << "Apple has no variant left";
        script.Input(QStringLiteral("  Fruit "));
        DoubleClickEntry(TSoundexTestAccess::SameAsList(dialog),
                         TSoundexTestAccess::SameAsList(dialog)->item(0));
        EXPECT_EQ(script.Requests().back().Caption, QStringLiteral("New Spelling"));
        EXPECT_EQ(script.Requests().back().Text, QStringLiteral("Enter new spelling for selected item(s):"));
        EXPECT_EQ(script.Requests().back().Value, QStringLiteral("[new spelling]"));
        EXPECT_EQ(ListTexts(TSoundexTestAccess::SameAsList(dialog)), QStringList{"fruit"});
        ExpectReplace(script, QStringLiteral("\"Apple\""), QStringLiteral("fruit"));
        TSoundexTestAccess::ApplyButton(dialog)->click();
        // fruit is F630 (0x30333646), above B500.
        EXPECT_EQ(ListTexts(TSoundexTestAccess::ItemList(dialog)),
                  (QStringList{"banana", "bananna", "fruit"}));
        TSoundexTestAccess::OkButton(dialog)->click();
        return ModalResultOf(form);
    });

    // When the re-coding is confirmed
    ASSERT_TRUE(RecodeSpellings(m_data));
    EXPECT_TRUE(script.Done());

    // Then every variant, "apple" in another case included, became fruit and nothing was dropped
    EXPECT_EQ(
        ListItems(m_data),
        (std::vector<QStringList>{{"fruit", "fruit", "banana"}, {"fruit", "fruit"}, {"banana", "bananna"}}));
    EXPECT_EQ(m_data.Items.GetIDs(), (QStringList{"banana", "bananna", "fruit"}));

    // And the reports follow (N = 3; R1 names fruit last at 2 of 3, banana at 3; R2 fruit last at 2 of 2;
    // R3 banana at 1 and bananna at 2 of 2):
    // fruit:   M 2, D 4, S = 2/3 + 1/2 = 1.1667 -> 66.7, 2.00, 0.389
    // banana:  M 2, D 4, S = 1/3 + 2/2 = 1.3333 -> 66.7, 2.00, 0.444
    // bananna: M 1, D 2, S = 1/2              -> 33.3, 2.00, 0.167
    ASSERT_EQ(m_data.Process({}, {}, flsAll).code(), 0);
    EXPECT_EQ(ReportRows(m_data.ItemStats),
              (std::vector<QStringList>{{"banana", " 66.7", " 2.00", " 0.444"},
                                        {"bananna", " 33.3", " 2.00", " 0.167"},
                                        {"fruit", " 66.7", " 2.00", " 0.389"}}));
}

TEST_F(TfrmSoundexTest, ResetAsksOnceChangedAndOkThenLeavesTheListsAlone)
{
    const std::vector<QStringList> before = ListItems(m_data);
    TDialogScript script;
    script.Form(QStringLiteral("Soundex"), [&script](QDialog& form) {
        auto& dialog = static_cast<TfrmSoundex&>(form);
        SelectEntries(TSoundexTestAccess::ItemList(dialog), {"banana"});
        ChooseTarget(dialog, QStringLiteral("bananna"));
        ExpectReplace(script, QStringLiteral("\"banana\""), QStringLiteral("bananna"));
        TSoundexTestAccess::ApplyButton(dialog)->click();

        script.Message(QStringLiteral("This will undo all changes you have done on recoding. Continue?"),
                       TMsgDlgType::Confirmation, mrNo);
        TSoundexTestAccess::ResetButton(dialog)->click();
        EXPECT_TRUE(dialog.Changed()) << "No keeps the changes";
        EXPECT_EQ(ListTexts(TSoundexTestAccess::ItemList(dialog)),
                  (QStringList{"bananna", "apel", "aple", "Apple"}));

        script.Message(QStringLiteral("This will undo all changes you have done on recoding. Continue?"),
                       TMsgDlgType::Confirmation, mrYes);
        TSoundexTestAccess::ResetButton(dialog)->click();
        EXPECT_FALSE(dialog.Changed());
        EXPECT_EQ(ListTexts(TSoundexTestAccess::ItemList(dialog)),
                  (QStringList{"banana", "bananna", "apel", "aple", "Apple"}));
        TSoundexTestAccess::OkButton(dialog)->click();
        return ModalResultOf(form);
    });
    EXPECT_FALSE(RecodeSpellings(m_data));
    EXPECT_TRUE(script.Done());
    EXPECT_EQ(ListItems(m_data), before);
}

TEST_F(TfrmSoundexTest, AMapBuiltAfterResetAppliesToTheListsAsRead)
{
    // A first re-coding merges aple into Apple.
    {
        TDialogScript script;
        script.Form(QStringLiteral("Soundex"), [&script](QDialog& form) {
            auto& dialog = static_cast<TfrmSoundex&>(form);
            SelectEntries(TSoundexTestAccess::ItemList(dialog), {"aple"});
            ChooseTarget(dialog, QStringLiteral("Apple"));
            ExpectReplace(script, QStringLiteral("\"aple\""), QStringLiteral("Apple"));
            TSoundexTestAccess::ApplyButton(dialog)->click();
            TSoundexTestAccess::OkButton(dialog)->click();
            return ModalResultOf(form);
        });
        ASSERT_TRUE(RecodeSpellings(m_data));
    }
    ASSERT_EQ(m_data.Items.GetIDs(), (QStringList{"apel", "Apple", "banana", "bananna"}));

    // The second starts from the spellings as read (Reset asks nothing while unchanged) and merges only the
    // bananas: the earlier merge is undone, and no spelling of the lists as read is lost.
    TDialogScript script;
    script.Form(QStringLiteral("Soundex"), [&script](QDialog& form) {
        auto& dialog = static_cast<TfrmSoundex&>(form);
        EXPECT_EQ(ListTexts(TSoundexTestAccess::ItemList(dialog)),
                  (QStringList{"banana", "bananna", "apel", "Apple"}));
        TSoundexTestAccess::ResetButton(dialog)->click();
        EXPECT_EQ(ListTexts(TSoundexTestAccess::ItemList(dialog)),
                  (QStringList{"banana", "bananna", "apel", "aple", "Apple"}));
        SelectEntries(TSoundexTestAccess::ItemList(dialog), {"bananna"});
        ChooseTarget(dialog, QStringLiteral("banana"));
        ExpectReplace(script, QStringLiteral("\"bananna\""), QStringLiteral("banana"));
        TSoundexTestAccess::ApplyButton(dialog)->click();
        TSoundexTestAccess::OkButton(dialog)->click();
        return ModalResultOf(form);
    });
    ASSERT_TRUE(RecodeSpellings(m_data));
    EXPECT_EQ(ListItems(m_data), (std::vector<QStringList>{
                                     {"Apple", "aple", "banana"}, {"apel", "apple"}, {"banana", "banana"}}));
    EXPECT_EQ(m_data.Items.GetIDs(), (QStringList{"apel", "aple", "Apple", "banana"}));
}

TEST_F(TfrmSoundexTest, NewSpellingIsStoredInLowerCase)
{
    TDialogScript script;
    script.Form(QStringLiteral("Soundex"), [&script](QDialog& form) {
        auto& dialog = static_cast<TfrmSoundex&>(form);
        form.show();
        QListWidgetItem* entry =
            TSoundexTestAccess::SameAsList(dialog)->item(TSoundexTestAccess::SameAsList(dialog)->count() - 1);
        script.Input(QStringLiteral("Big Apple"));
        DoubleClickEntry(TSoundexTestAccess::SameAsList(dialog), entry);
        EXPECT_EQ(entry->text(), QStringLiteral("big apple"));
        // Blank or "[new spelling]" answers, and a cancelled box, leave the entry as it is.
        script.Input(QStringLiteral("   "))
            .Input(QStringLiteral("[new spelling]"))
            .Input(QStringLiteral("x"), mrCancel);
        DoubleClickEntry(TSoundexTestAccess::SameAsList(dialog), entry);
        DoubleClickEntry(TSoundexTestAccess::SameAsList(dialog), entry);
        DoubleClickEntry(TSoundexTestAccess::SameAsList(dialog), entry);
        EXPECT_EQ(entry->text(), QStringLiteral("big apple"));
        // An entry that is neither "[new spelling]" nor the last one opens nothing.
        DoubleClickEntry(TSoundexTestAccess::SameAsList(dialog),
                         TSoundexTestAccess::SameAsList(dialog)->item(0));
        TSoundexTestAccess::CancelButton(dialog)->click();
        return ModalResultOf(form);
    });
    EXPECT_EQ(ExecuteSoundexDialog(m_data), int(mrCancel));
    EXPECT_TRUE(script.Done());
}

} // namespace
