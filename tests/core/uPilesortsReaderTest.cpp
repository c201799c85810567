// SPDX-License-Identifier: MIT
#include "core/uPilesortsReader.h"

#include "core/uLogSink.h"
#include "core/uPilesorts.h"

#include "common/TestSupport.h"

namespace {

// Path of a file in the reader's test data folder.
QString Fixture(const char* name)
{
    return TestDataPath(QStringLiteral("core/uPilesortsReader/") + QString::fromUtf8(name));
}

/// Writes the text into a file of a temporary folder and returns its path.
class TTextFile
{
public:
    // m_dir is declared before m_path, so it already exists when the body builds the path. The
    // file lives only as long as this object, because QTemporaryDir removes the folder with it. A
    // failed write is reported, but the object is still made.
    explicit TTextFile(const QString& text)
    {
        m_path = m_dir.path() + QStringLiteral("/study.txt");
        EXPECT_TRUE(WriteFileBytes(m_path, text.toUtf8()));
    }
    const QString& Path() const { return m_path; }

private:
    QTemporaryDir m_dir;
    QString m_path;
};

QString FixtureText(const char* name)
{
    return QString::fromUtf8(ReadFileBytes(Fixture(name)));
}

// Returns the items of one pile; both indexes start at 0. at() throws on a bad index instead of
// reading past the end.
QStringList PileItems(const TPilesortsObject& data, int block, int pile)
{
    return data.Pilesorts.Respondents.at(std::size_t(block)).Piles.at(std::size_t(pile)).Items;
}

/// What the manager puts into the Text Data: the data sections and the pile-sorts section.
QStringList WrittenText(const TPilesortsObject& data)
{
    // The data sections come first and the pile sorts after them, the order the written fixtures
    // have.
    QStringList lines;
    data.WriteDataSections(lines);
    data.WritePilesortsSection(lines);
    return lines;
}

} // namespace

TEST(TPilesortsReader, ReadsTheWorkedStudy)
{
    // Captures log lines while in scope. Loading must log exactly one line.
    TCaptureLogSink log;
    TPilesortsObject data;
    ASSERT_EQ(data.LoadFromFile(Fixture("fruit_and_nuts.txt")).code(), 0);
    EXPECT_EQ(log.lines(), QStringList{QStringLiteral("Loading objects")});
    EXPECT_EQ(data.Title, QStringLiteral("Fruit and nut pile sorts (pilot study)"));
    EXPECT_EQ(data.Sections, dsTitle | dsItemData | dsRespondentData | dsPilesorts);
    EXPECT_EQ(data.Items.GetIDs(), QStringList({"1", "2", "3", "4", "5", "6"}));
    // The fixture's quoted "pine nut" comes back with its blank turned into an underscore.
    EXPECT_EQ(data.Items.Data().GetCell(1, 5), QStringLiteral("pine_nut"));
    EXPECT_EQ(data.Respondents.GetIDs(), QStringList({"r1", "r2", "r3", "r4"}));
    EXPECT_EQ(data.Items.EnabledCount(), 6);

    // Blocks keep file order: block 0 is r1 and block 3 is r4.
    ASSERT_EQ(data.Pilesorts.Count(), 4);
    const auto& blocks = data.Pilesorts.Respondents;
    EXPECT_EQ(blocks[0].ID, QStringLiteral("r1"));
    EXPECT_EQ(blocks[0].Piles[0].Label, QStringLiteral("Fruit"));
    EXPECT_EQ(blocks[0].Piles[1].Label, QStringLiteral("Nuts"));
    EXPECT_EQ(PileItems(data, 1, 2), QStringList({"4", "5", "6"})); // "6" on its own line continues pile 3
    EXPECT_EQ(blocks[2].Piles[0].ID, QStringLiteral("A"));
    EXPECT_EQ(blocks[2].Piles[0].Label, QStringLiteral("Sweet things")); // label after its pile
    EXPECT_EQ(PileItems(data, 2, 1), QStringList({"5", "6"}));
    EXPECT_EQ(blocks[3].ID, QStringLiteral("r4"));
    // A clean load of the worked study passes the integrity check.
    EXPECT_EQ(data.CheckIntegrity().code(), 0);
}

TEST(TPilesortsReader, WritesTheStudyBackExactlyAndReadsItAgainUnchanged)
{
    TPilesortsObject data;
    ASSERT_EQ(data.LoadFromFile(Fixture("fruit_and_nuts.txt")).code(), 0);
    const QStringList written = WrittenText(data);
    // The written text plus a final newline must equal the fixture byte for byte.
    EXPECT_EQ(written.join(QLatin1Char('\n')) + QLatin1Char('\n'), FixtureText("fruit_and_nuts_written.txt"));

    // read, write, read: the same study
    TTextFile file(written.join(QStringLiteral("\r\n")));
    TPilesortsObject again;
    // The text was joined with CRLF, so the reader must accept Windows line ends as well.
    ASSERT_EQ(again.LoadFromFile(file.Path()).code(), 0);
    EXPECT_EQ(WrittenText(again), written);
    // Variable names and kinds must survive the round trip, not only the text.
    EXPECT_EQ(again.Items.Variables().Names(), data.Items.Variables().Names());
    for (int k = 0; k < data.Items.VariableCount(); ++k) {
        EXPECT_EQ(again.Items.Variables().Kind(k), data.Items.Variables().Kind(k));
    }
}

TEST(TPilesortsReader, RoundTripKeepsItemsThatLookLikeKeywords)
{
    // A pile holding an item named like a label, and items with quoted blanks, must come back as written.
    TPilesortsObject data;
    ASSERT_EQ(data.LoadFromFile(Fixture("pile_labels.txt")).code(), 0);
    // Written with '\n' and read back. Every pile's ID, label and items are then compared block by
    // block.
    TTextFile file(WrittenText(data).join(QLatin1Char('\n')));
    TPilesortsObject again;
    ASSERT_EQ(again.LoadFromFile(file.Path()).code(), 0);
    ASSERT_EQ(again.Pilesorts.Count(), data.Pilesorts.Count());
    for (int b = 0; b < data.Pilesorts.Count(); ++b) {
        const auto& x = data.Pilesorts.Respondents[std::size_t(b)];
        const auto& y = again.Pilesorts.Respondents[std::size_t(b)];
        ASSERT_EQ(x.Piles.size(), y.Piles.size()) << b;
        for (std::size_t p = 0; p < x.Piles.size(); ++p) {
            EXPECT_EQ(x.Piles[p].ID, y.Piles[p].ID);
            EXPECT_EQ(x.Piles[p].Label, y.Piles[p].Label);
            EXPECT_EQ(x.Piles[p].Items, y.Piles[p].Items);
        }
    }
}

TEST(TPilesortsReader, ResultCodesOfReading)
{
    struct Case
    {
        const char* name;
        QString path;
        int code;
        const char* message;
    };
    // A missing file and an empty name both give -1. A file with text but no tag, or with only
    // comments, gives -3.
    const Case cases[] = {
        {"missing file", Fixture("no_such_file.txt"), -1, "File not found"},
        {"empty file name", QString(), -1, "File not found"},
        {"empty file", Fixture("empty.txt"), -2, "Empy file"},
        {"text without a tag", Fixture("no_tags.txt"), -3, "Invalid data language (DL) format"},
        {"only comments", Fixture("only_comments.txt"), -3, "Invalid data language (DL) format"},
        {"title only", Fixture("title_only.txt"), 0, "No errors"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TPilesortsObject data;
        const int code = data.LoadFromFile(c.path).code();
        EXPECT_EQ(code, c.code);
        EXPECT_EQ(GetPilesortsErrorText(code), QString::fromUtf8(c.message));
    }
    TPilesortsObject titleOnly;
    ASSERT_EQ(titleOnly.LoadFromFile(Fixture("title_only.txt")).code(), 0);
    EXPECT_EQ(titleOnly.Title, QStringLiteral("A lonely title"));
    // A title alone loads with code 0, yet the check fails with -5 because there is no item
    // section.
    EXPECT_EQ(titleOnly.CheckIntegrity().code(), -5);
}

TEST(TPilesortsReader, EveryCheckCodeOfAStudyHasItsExactMessage)
{
    // One-line changes of the worked study, each giving one code.
    struct Case
    {
        const char* name;
        const char* find;
        const char* replace;
        int code;
        const char* message;
    };
    // Each case replaces one piece of text in the worked study, and an empty find leaves it valid.
    // IDs are compared regardless of case, so R1 is a duplicate of r1. A row with more fields than
    // the header gives -6, not a duplicate. A word named label on a pile line stays an item and
    // gives -19. A second block for r1 gives -20.
    const Case cases[] = {
        {"valid", "", "", 0, "No errors"},
        {"no item section", "*item data", "*nothing", -5, "Item variables description missed"},
        {"item rows only a header",
         "1    apple       fruit   0.5\n2    pear        fruit   0.6\n"
         "3    banana      fruit   0.3     // imported\n4    almond      nut     1.2\n"
         "5    walnut      nut     1.5\n6    \"pine nut\"  nut     2.0\n",
         "", -7, "Item data not found"},
        {"row longer than the header", "6    \"pine nut\"  nut     2.0",
         "6    \"pine nut\"  nut     2.0\n7 fig fruit 0.9 extra", -6,
         "Item variables section: ID key variable not found"},
        {"duplicate item", "6    \"pine nut\"  nut     2.0",
         "6    \"pine nut\"  nut     2.0\n1 quince fruit 0.8", -9, "Item data section:  Duplicate ID \"1\""},
        {"no respondent section", "*respondent data", "*nothing", -10,
         "Respondent variables description missed"},
        {"respondent rows missing",
         "r1   f     34    north\nr2   m     41    north\nr3   f     27    south\n"
         "r4   m     55    south\n",
         "", -12, "Respondent data not found"},
        {"duplicate respondent", "r4   m     55    south", "r4   m     55    south\nR1 f 30 north", -14,
         "Respondent data section:  Duplicate ID \"R1\""},
        {"no pile sorts", "*pilesorts", "*nothing", -15, "Respondents/Pilesorts data not found"},
        {"block without ID", "respondent r1\n", "respondent\n", -16, "One or more respondents ID is empty"},
        {"unknown respondent", "resp r4", "resp r9", -17,
         "Respondent ID not found in respondents list: \"r9\""},
        {"block without piles", "pile 1: 1 3\npile 2: 2 4 5 6\n", "", -18,
         "Pilesorts section:  piles missed. Respondent \"r4\""},
        {"unknown item", "pile 1: 1 3\n", "pile 1: 1 3 9\n", -19,
         "Pile item ID not found in items list. Respondent \"r4\", ID \"9\""},
        {"second block of a respondent", "resp r4", "resp r1", -20,
         "Pilesorts section:  ID and data missed for respondent \"r1\""},
        {"empty pile", "pile 2: 2 4 5 6\n", "pile 2: 2 4 5 6\npile 3:\n", -21,
         "Pilesorts section: empty pile. Respondent \"r4\""},
        {"item named label stays an item", "pile 2: 4 5 6\n", "pile 2: 4 5 6 label\n", -19,
         "Pile item ID not found in items list. Respondent \"r1\", ID \"label\""},
    };
    const QString base = FixtureText("fruit_and_nuts.txt");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QString text = base;
        if (*c.find) {
            // The fixture must still hold the find text, or the case would silently test the
            // unchanged study.
            ASSERT_TRUE(text.contains(QString::fromUtf8(c.find)));
            text.replace(QString::fromUtf8(c.find), QString::fromUtf8(c.replace));
        }
        TTextFile file(text);
        TPilesortsObject data;
        // Every case loads with code 0, because these faults show up only in CheckIntegrity.
        ASSERT_EQ(data.LoadFromFile(file.Path()).code(), 0);
        const TStatus checked = data.CheckIntegrity();
        const int code = checked.code();
        EXPECT_EQ(code, c.code);
        // The detail, such as the ID at fault, is passed along so the message can name it.
        EXPECT_EQ(GetPilesortsErrorText(code, checked.detail()), QString::fromUtf8(c.message));
    }
}

TEST(TPilesortsReader, TypicalErrorsAreReportedOneAtATime)
{
    struct Case
    {
        const char* name;
        const char* remove; // removed before the check, cumulatively
        int code;
        const char* message;
    };
    // Only the first fault is reported. Each case removes the lines behind the fault reported
    // before, on top of the earlier removals, so the next fault comes forward. Worked example:
    // removing the "Apple again" row clears -9 and exposes the unknown item "cherry".
    const Case cases[] = {
        {"duplicate item", "", -9, "Item data section:  Duplicate ID \"Apple\""},
        {"unknown item", "Apple    \"Apple again\"     // same ID as row 1 apart from case\n", -19,
         "Pile item ID not found in items list. Respondent \"r2\", ID \"cherry\""},
        {"ID with a colon", "pile 2: banana cherry      // cherry is no item\n", -17,
         "Respondent ID not found in respondents list: \":_r3\""},
        {"empty pile",
         "respondent: r3             // ':' after the keyword: the ID becomes \":_r3\"\n"
         "pile 1: apple pear banana\n",
         -21, "Pilesorts section: empty pile. Respondent \"r3\""},
        {"second block", "pile 1:                    // empty pile\n", -20,
         "Pilesorts section:  ID and data missed for respondent \"R1\""},
    };
    // Not reset between cases, so the removals accumulate.
    QString text = FixtureText("typical_errors.txt");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The removed text includes the fixture's own comments, so it must match exactly.
        ASSERT_TRUE(text.contains(QString::fromUtf8(c.remove)));
        text.remove(QString::fromUtf8(c.remove));
        TTextFile file(text);
        TPilesortsObject data;
        ASSERT_EQ(data.LoadFromFile(file.Path()).code(), 0);
        const TStatus checked = data.CheckIntegrity();
        const int code = checked.code();
        EXPECT_EQ(code, c.code);
        EXPECT_EQ(GetPilesortsErrorText(code, checked.detail()), QString::fromUtf8(c.message));
    }
}

TEST(TPilesortsReader, SectionTagsInTheirVariousSpellings)
{
    struct Case
    {
        const char* name;
        const char* text;
        int items;
        TDLSections sections;
    };
    // "*item attributes" loads with code 0 but sets no section and adds no rows. An "*items" tag
    // finds its second word on the next line. Words after "*item data" on the tag line serve as
    // the header line. Unknown tags such as "*matrix" are skipped together with their lines.
    const Case cases[] = {
        {"capitals", "*ITEM DATA\nid\na\nb\n", 2, dsItemData},
        {"plural", "*items data\nid\na\nb\n", 2, dsItemData},
        {"colon", "*item:data\nid\na\nb\n", 2, dsItemData},
        {"slash", "/item data\nid\na\nb\n", 2, dsItemData},
        {"second word on the next line", "*items\ndata\nid\na\n", 1, dsItemData},
        {"variables accepted, lines ignored", "*item variables\nid key\n*item data\nid\na\n", 1, dsItemData},
        {"attributes accepted", "*item attributes\nname\n", 0, {}},
        {"tag line text is the first line", "*item data id\na\n", 1, dsItemData},
        {"other tags ignored", "*matrix\n1 2\n*item data\nid\na\n", 1, dsItemData},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TTextFile file(QString::fromUtf8(c.text));
        TPilesortsObject data;
        // Every text loads with code 0, whatever its tags.
        EXPECT_EQ(data.LoadFromFile(file.Path()).code(), 0);
        EXPECT_EQ(data.Items.Data().RowCount(), c.items);
        EXPECT_EQ(data.Sections, c.sections);
    }
}

TEST(TPilesortsReader, TitleLinesAreJoinedAndAnEmptyTitleBecomesNoTitle)
{
    struct Case
    {
        const char* name;
        const char* text;
        const char* title;
    };
    // Worked example: "A // note" trims to itself, cutting the comment leaves "A ", and joining
    // with a blank gives "A  B". A line that is only a comment trims to "// note", is cut to
    // nothing and adds no blank. An empty section gives "No title".
    const Case cases[] = {
        // each line is trimmed, then its comment cut: the blank before the comment stays
        {"three lines", "*title\n  First  \nsecond // note\n\nthird\n*pilesorts\n", "First second  third"},
        {"comment after a word", "*title\nA // note\nB\n", "A  B"},
        {"braces after a word", "*title\nA {note}\nB\n", "A  B"},
        {"a line of only a comment", "*title\nA\n  // note\nB\n", "A B"},
        {"on the tag line", "*title My study\n", "My study"},
        {"empty section", "*title\n\n*item data\nid\na\n", "No title"},
        {"later title replaces", "*title\nOne\n*title\nTwo\n", "Two"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TTextFile file(QString::fromUtf8(c.text));
        TPilesortsObject data;
        EXPECT_EQ(data.LoadFromFile(file.Path()).code(), 0);
        EXPECT_EQ(data.Title, QString::fromUtf8(c.title));
    }
}

TEST(TPilesortsReader, RespondentIDsFromTheirLines)
{
    struct Case
    {
        const char* line;
        const char* id;
    };
    // The long keyword may touch the ID ("respondent7" gives 7), but the short one needs a blank:
    // "resp7" and "resp\t7" stay whole IDs. Blanks inside the ID, quoted or not, become
    // underscores. A colon after the keyword stays, giving ":_7". The keyword matches in any case,
    // and a bare keyword gives an empty ID.
    const Case cases[] = {
        {"respondent 7", "7"},
        {"respondent7", "7"},
        {"resp 7", "7"},
        {"resp7", "resp7"},
        {"respondent \"New York\"", "New_York"},
        {"respondent: 7", ":_7"},
        {"resp\t7", "resp\t7"},
        {"respondent", ""},
        {"RESPONDENT Ann Lee", "Ann_Lee"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        // Each line is wrapped in a pile-sorts section with one pile, so it forms a block.
        TTextFile file(QStringLiteral("*pilesorts\n") + QString::fromUtf8(c.line) +
                       QStringLiteral("\npile 1: a\n"));
        TPilesortsObject data;
        ASSERT_EQ(data.LoadFromFile(file.Path()).code(), 0);
        ASSERT_EQ(data.Pilesorts.Count(), 1);
        EXPECT_EQ(data.Pilesorts.Respondents[0].ID, QString::fromUtf8(c.id));
    }
}

TEST(TPilesortsReader, PileLabelsItemLinesAndNopileLines)
{
    TPilesortsObject data;
    ASSERT_EQ(data.LoadFromFile(Fixture("pile_labels.txt")).code(), 0);
    const auto& blocks = data.Pilesorts.Respondents;
    ASSERT_EQ(blocks.size(), 4u);
    // Blocks 0 and 1 give the same labels, one with the labels before their piles and one with
    // them after.
    for (int b : {0, 1}) {
        SCOPED_TRACE(b == 0 ? "labels before their piles" : "labels after their piles");
        EXPECT_EQ(blocks[std::size_t(b)].Piles[0].Label, QStringLiteral("Fruits"));
        EXPECT_EQ(blocks[std::size_t(b)].Piles[1].Label, QStringLiteral("Nuts"));
    }
    // a label for a pile that never comes labels nothing; a label goes on over following lines
    EXPECT_EQ(blocks[2].Piles[0].Label, QString());
    EXPECT_EQ(blocks[2].Piles[1].Label, QStringLiteral("Things that grow on trees"));
    EXPECT_EQ(blocks[3].Piles[0].Label, QString());
    // item lines continue the pile; "nopile" lines are ignored, but only in lower case
    EXPECT_EQ(PileItems(data, 3, 0), QStringList({"apple", "pear", "NOPILE:", "a", "b"}));
    // an item named like a label stays an item; a pile may be called "labels"
    EXPECT_EQ(PileItems(data, 3, 1), QStringList({"label_maker", "labels"}));
    EXPECT_EQ(blocks[3].Piles[2].ID, QStringLiteral("labels"));
    EXPECT_EQ(PileItems(data, 3, 2), QStringList({"c", "d"}));
    // Only three piles, since the lower-case nopile lines add none.
    EXPECT_EQ(blocks[3].Piles.size(), 3u);
}

TEST(TPilesortsReader, SectionLabelLineAndPilesBeforeTheFirstRespondent)
{
    // The label line before any respondent becomes the section label. The pile before the first
    // respondent belongs to no block.
    TTextFile file(QStringLiteral("*pilesorts\nlabel: card sort of May\npile 1: a b\nrespondent r1\n"
                                  "a b\npile 1: c\nlabels tape\nlabel2 x\n"));
    TPilesortsObject data;
    ASSERT_EQ(data.LoadFromFile(file.Path()).code(), 0);
    // The whole line is kept, keyword included.
    EXPECT_EQ(data.Pilesorts.Label, QStringLiteral("label: card sort of May"));
    ASSERT_EQ(data.Pilesorts.Count(), 1);
    ASSERT_EQ(data.Pilesorts.Respondents[0].Piles.size(), 1u);
    // items before the block's first pile are ignored; a line whose first word only begins with "label"
    // continues the pile
    EXPECT_EQ(PileItems(data, 0, 0), QStringList({"c", "labels", "tape", "label2", "x"}));
}

TEST(TPilesortsReader, ScanFindsTheSectionsOfAFile)
{
    TPilesortsObject data;
    // Sections is reset on each scan. After the title-only file it holds dsTitle alone, and after
    // the comment-only file it holds nothing.
    EXPECT_TRUE(data.ScanSections(Fixture("fruit_and_nuts.txt")));
    EXPECT_EQ(data.Sections, dsTitle | dsItemData | dsRespondentData | dsPilesorts);
    EXPECT_TRUE(data.ScanSections(Fixture("title_only.txt")));
    EXPECT_EQ(data.Sections, TDLSections(dsTitle));
    EXPECT_FALSE(data.ScanSections(Fixture("only_comments.txt")));
    EXPECT_EQ(data.Sections, TDLSections());
    // A missing file scans as false.
    EXPECT_FALSE(data.ScanSections(Fixture("no_such_file.txt")));
}

TEST(TPilesortsReader, AddingPileSortsKeepsItemsAndRespondentsAndTheirSections)
{
    TPilesortsObject data;
    ASSERT_EQ(data.LoadFromFile(Fixture("fruit_and_nuts.txt")).code(), 0);
    // The added file also has a title. It must not replace the loaded one, since only dsPilesorts
    // is asked for.
    TTextFile file(QStringLiteral("*title\nOther\n*pilesorts\nrespondent r5\npile 1: 1 2 3 4 5 6\n"));
    TCaptureLogSink log;
    ASSERT_EQ(data.AddFromFile(file.Path(), dsPilesorts).code(), 0);
    EXPECT_EQ(log.lines(), QStringList{QStringLiteral("Adding pilesorts data from file ") + file.Path()});
    EXPECT_EQ(data.Title, QStringLiteral("Fruit and nut pile sorts (pilot study)"));
    EXPECT_EQ(data.Items.Data().RowCount(), 6);
    EXPECT_EQ(data.Respondents.Data().RowCount(), 4);
    EXPECT_EQ(data.Pilesorts.Count(), 5);
    // The added file has no item section, yet the text written back must keep the items.
    EXPECT_TRUE(data.Sections.testFlag(dsItemData));
    EXPECT_TRUE(WrittenText(data).contains(QStringLiteral("*item data")));
    // Asking for items from a file that has no item section gives -3.
    EXPECT_EQ(data.AddFromFile(file.Path(), dsItemData).code(), -3);
}

TEST(TPilesortsReader, AddedDataSectionGoesToColumnsByHeaderName)
{
    TPilesortsObject data;
    ASSERT_EQ(data.LoadFromFile(Fixture("fruit_and_nuts.txt")).code(), 0);
    // The header lists village before id, and values go by header name. So "west" lands in column
    // 3 and r5 in the ID column, and the row has the study's four columns.
    TTextFile file(QStringLiteral("*respondent data\nvillage id\nwest r5\n"));
    ASSERT_EQ(data.AddFromFile(file.Path(), dsRespondentData).code(), 0);
    const QStringList row = data.Respondents.GetAttributeRow(QStringLiteral("r5"));
    ASSERT_EQ(row.size(), 4);
    EXPECT_EQ(row[0], QStringLiteral("r5"));
    EXPECT_EQ(row[3], QStringLiteral("west"));
}

TEST(TPilesortsReader, TagTests)
{
    // Tag words need not spell the section name in full: "itemset", "resps", "piles", "attributes"
    // and "vars" are accepted. "ite", a lone "/" and "data" are refused.
    EXPECT_TRUE(IsCommentTag(QStringLiteral("//")));
    EXPECT_TRUE(IsCommentTag(QStringLiteral(";")));
    EXPECT_FALSE(IsCommentTag(QStringLiteral("/")));
    EXPECT_TRUE(IsItemsTag(QStringLiteral("itemset")));
    EXPECT_FALSE(IsItemsTag(QStringLiteral("ite")));
    EXPECT_TRUE(IsRespondentsTag(QStringLiteral("resps")));
    EXPECT_TRUE(IsPilesortsTag(QStringLiteral("piles")));
    EXPECT_TRUE(IsVariablesTag(QStringLiteral("attributes")));
    EXPECT_TRUE(IsVariablesTag(QStringLiteral("vars")));
    EXPECT_FALSE(IsVariablesTag(QStringLiteral("data")));
}
