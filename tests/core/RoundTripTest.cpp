// SPDX-License-Identifier: MIT
// Whatever a reader accepts is written so that it reads back as the same study: cells in their columns,
// values that would end a section or lose a blank, IDs from older files, and values the data language cannot
// hold (said in the log when read).
#include "core/uCommonObjects.h"
#include "core/uFLFileReader.h"
#include "core/uFreelists.h"
#include "core/uFreelistsReader.h"
#include "core/uLogSink.h"
#include "core/uPSFileReader.h"
#include "core/uPilesorts.h"

#include "common/StudyRoad.h"
#include "common/TestSupport.h"

#include <QRegularExpression>

#include <memory>

namespace {

const char* const ThreeRespondents = "*respondent data\r\nid\r\nr1\r\nr2\r\nr3\r\n"
                                     "*pilesorts\r\n"
                                     "respondent r1\r\npile 1: 1 2\r\npile 2: 3 4\r\n"
                                     "respondent r2\r\npile 1: 1 2 3\r\npile 2: 4\r\n"
                                     "respondent r3\r\npile 1: 1\r\npile 2: 2 3 4\r\n";

/// Writes the study as the Text Data shows it and reads that text back; both must pass the check.
std::unique_ptr<TPilesortsObject> ReadBack(const TPilesortsObject& data, TScratchFile& scratch)
{
    auto again = std::make_unique<TPilesortsObject>();
    const QStringList written = WrittenText(data);
    EXPECT_EQ(again->LoadFromFile(scratch.Write(written.join(QStringLiteral("\r\n")).toUtf8())).code(), 0);
    const int check = again->CheckIntegrity().code();
    EXPECT_EQ(check, 0) << GetPilesortsErrorText(check).toStdString() << "\n"
                        << written.join(QLatin1Char('\n')).toStdString();
    return again;
}

/// The cell of the item (or respondent) with the ID in the named column.
QString Cell(const TSubjects& subjects, const QString& id, const QString& variable)
{
    const int row = subjects.IndexOfID(id);
    const int column = subjects.Variables().IndexOf(variable);
    EXPECT_GE(row, 0) << "no row " << id.toStdString();
    EXPECT_GE(column, 0) << "no variable " << variable.toStdString();
    return subjects.Data().GetCell(column, row);
}

QStringList BlockIDs(const TPilesortsObject& data)
{
    QStringList ids;
    for (const TRespPiles& block : data.Pilesorts.Respondents) {
        ids << block.ID;
    }
    return ids;
}

} // namespace

TEST(RoundTrip, ItemValuesReadBackInTheirColumns)
{
    struct Case
    {
        const char* name;
        const char* items; // the item data sections
        const char* id;
        const char* variable;
        const char* value; // what the study holds after reading, and again after the round trip
    };
    const Case cases[] = {
        // a short row under a second section's header leaves an empty cell; a run of TABs is one separator
        {"short row, empty name",
         "*item data\r\nid name kind\r\n1 a x\r\n2 b x\r\n3 c y\r\n*item data\r\nkind id name\r\ny 4\r\n",
         "4", "name", "na"},
        {"short row, value after the gap",
         "*item data\r\nid name kind\r\n1 a x\r\n2 b x\r\n3 c y\r\n*item data\r\nkind id name\r\ny 4\r\n",
         "4", "kind", "y"},
        {"a short first-section row", "*item data\r\nid name kind\r\n1 a x\r\n2\r\n3 c y\r\n4 d y\r\n", "2",
         "kind", "na"},
        // a value beginning with "*" would end the section when written at the start of a line
        {"star first", "*item data\r\nid name\r\n1 a\r\n2 b\r\n3 c\r\n\"*4\" d\r\n", "*4", "name", "d"},
        {"star only cell", "*item data\r\nid\r\n1\r\n2\r\n3\r\n\"*4\"\r\n", "*4", "id", "*4"},
        // no-break spaces are no delimiters; at the ends of a line they must not be trimmed away
        {"no-break space inside", "*item data\r\nid name\r\n1 green\u00a0pear\r\n2 b\r\n3 c\r\n4 d\r\n", "1",
         "name", "green\u00a0pear"},
        {"no-break space last", "*item data\r\nid name\r\n1 a\r\n2 \"pear\u00a0\"\r\n3 c\r\n4 d\r\n", "2",
         "name", "pear\u00a0"},
        {"no-break space first", "*item data\r\nname id\r\n\"\u00a0lemon\" 1\r\nb 2\r\nc 3\r\nd 4\r\n", "1",
         "name", "\u00a0lemon"},
        // a lone quote would pair up with the quotes written around the other cell
        {"a lone quote beside a cell to be quoted",
         "*item data\r\nid name kind\r\n1 x\" \u00a0b\r\n2 b x\r\n3 c y\r\n4 d y\r\n", "1", "name", "x"},
        // control characters cannot be carried at the ends of a line: they are dropped when read
        {"control character", "*item data\r\nid name\r\n1 a\x01z\r\n2 b\r\n3 c\r\n4 d\r\n", "1", "name",
         "az"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TScratchFile scratch;
        TPilesortsObject data;
        const QString text = QStringLiteral("*title\r\nT\r\n") + QString::fromUtf8(c.items) +
                             QString::fromUtf8(ThreeRespondents)
                                 .replace(QLatin1String(" 4"), QLatin1String(" ") + QString::fromUtf8(c.id));
        ASSERT_EQ(data.LoadFromFile(scratch.Write(text.toUtf8())).code(), 0);
        ASSERT_EQ(data.CheckIntegrity().code(), 0) << data.CheckIntegrity().error().toStdString();
        const QString id = QString::fromUtf8(c.id);
        const QString variable = QString::fromLatin1(c.variable);
        const QString before = Cell(data.Items, id, variable);
        EXPECT_EQ(before.isEmpty() ? QStringLiteral("na") : before, QString::fromUtf8(c.value));
        const auto again = ReadBack(data, scratch);
        EXPECT_EQ(Cell(again->Items, id, variable), QString::fromUtf8(c.value));
        EXPECT_EQ(again->Items.Data().ColCount(), data.Items.Data().ColCount());
    }
}

TEST(RoundTrip, AnEmptyCellIsWrittenAsTheMissingMarker)
{
    TScratchFile scratch;
    TPilesortsObject data;
    ASSERT_EQ(data.LoadFromFile(
                      scratch.Write(QByteArray("*title\r\nT\r\n*item data\r\nid name kind\r\n1 a x\r\n"
                                               "2 b x\r\n3 c y\r\n*item data\r\nkind id name\r\ny 4\r\n") +
                                    ThreeRespondents))
                  .code(),
              0);
    ASSERT_EQ(data.CheckIntegrity().code(), 0);
    EXPECT_TRUE(WrittenText(data).contains(QStringLiteral("4\tna\ty")));
}

TEST(RoundTrip, ALineOfAnEmptyQuotedValueIsNoRow)
{
    TScratchFile scratch;
    TPilesortsObject data;
    ASSERT_EQ(
        data.LoadFromFile(
                scratch.Write(QByteArray("*item data\r\nid name\r\n1 a\r\n2 b\r\n\"\"\r\n3 c\r\n4 d\r\n") +
                              ThreeRespondents))
            .code(),
        0);
    EXPECT_EQ(data.Items.GetIDs(), (QStringList{"1", "2", "3", "4"}));
    ASSERT_EQ(data.CheckIntegrity().code(), 0);
    EXPECT_EQ(ReadBack(data, scratch)->Items.GetIDs(), data.Items.GetIDs());
}

TEST(RoundTrip, ARowTooShortToHoldItsIDFailsTheCheck)
{
    TScratchFile scratch;
    TPilesortsObject data;
    ASSERT_EQ(
        data.LoadFromFile(
                scratch.Write(QByteArray("*item data\r\nname id\r\na 1\r\nb 2\r\nc 3\r\nd 4\r\nlonely\r\n") +
                              ThreeRespondents))
            .code(),
        0);
    EXPECT_EQ(data.CheckIntegrity().code(), -8);
    TPilesortsObject respondents;
    ASSERT_EQ(respondents
                  .LoadFromFile(scratch.Write(
                      "*item data\r\nid\r\n1\r\n*respondent data\r\nname id\r\nann r1\r\nbob\r\n"
                      "*pilesorts\r\nrespondent r1\r\npile 1: 1\r\n"))
                  .code(),
              0);
    EXPECT_EQ(respondents.CheckIntegrity().code(), -16) << "One or more respondents ID is empty";
}

TEST(RoundTrip, GridCellsAreReadAsTheDataLanguageCarriesThem)
{
    struct Case
    {
        const char* name;
        QStringList line; // the grid row: id, name, kind
        QStringList cells;
        bool logged;
    };
    const Case cases[] = {
        // what the language makes of them: no value, which is written as the missing marker
        {"a lone comma", {"2", ",", "x"}, {"2", "", "x"}, false},
        {"a lone semicolon", {"2", ";", "x"}, {"2", "", "x"}, false},
        {"blanks around a value", {"2", " pear ", "x"}, {"2", "pear", "x"}, false},
        {"words", {"2", "green pear", "x"}, {"2", "green_pear", "x"}, false},
        {"a comment mark", {"2", "a//b", "x"}, {"2", "a", "x"}, true},
        {"braces in two cells", {"2", "a{", "}b"}, {"2", "a", "b"}, true},
        {"quotes in two cells", {"2", "a\"", "\"b"}, {"2", "a", "b"}, true},
        // without its brace the last cell begins with "*" and is written in quotes, which the lone quote
        // would
        // pair with
        {"braces leaving a cell to be quoted", {"2", "\"b{", "}*c"}, {"2", "b", "*c"}, true},
        {"a star first", {"2", "*x", "x"}, {"2", "*x", "x"}, false},
        // a line with two no-break spaces in a row has its runs of blanks shortened when read back
        {"two no-break spaces in a row", {"2", "a\u00a0\u00a0b", "x"}, {"2", "a\u00a0b", "x"}, true},
        // the quote it cannot keep goes, and the two no-break spaces it stood between become one
        {"a quote between no-break spaces", {"2", "\u00a0\"\u00a0b", "x"}, {"2", "\u00a0b", "x"}, true},
        // the quote pairs with the quotes around "*x", and once it is gone the two slashes are a comment mark
        {"a quote between two slashes", {"2", "a/\"/b", "*x"}, {"2", "a", "*x"}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TScratchFile scratch;
        TPilesortsObject data;
        ASSERT_EQ(
            data.LoadFromFile(
                    scratch.Write("*item data\r\nid name kind\r\n1 a x\r\n2 b x\r\n*respondent data\r\nid\r\n"
                                  "r1\r\n*pilesorts\r\nrespondent r1\r\npile 1: 1 2\r\n"))
                .code(),
            0);
        TCaptureLogSink log;
        data.Items.ReplaceData({"id", "name", "kind"}, {"1\ta\tx", c.line.join(QLatin1Char('\t'))});
        EXPECT_EQ(data.Items.Data().GetRow(1), c.cells);
        EXPECT_EQ(
            log.lines().join(QLatin1Char('\n')).contains(QLatin1String("the data language cannot hold it")),
            c.logged)
            << log.lines().join(QLatin1Char('\n')).toStdString();
        ASSERT_EQ(data.CheckIntegrity().code(), 0);
        QStringList readBack = c.cells;
        readBack.replaceInStrings(QRegularExpression(QStringLiteral("^$")), QStringLiteral("na"));
        EXPECT_EQ(ReadBack(data, scratch)->Items.Data().GetRow(1), readBack);
    }
}

TEST(RoundTrip, RespondentIDsOfOlderFilesReadBackAlike)
{
    struct Case
    {
        const char* name;
        const char* line; // the respondent line of a ".ps" file
        const char* id;
        bool logged;
    };
    const Case cases[] = {
        {"star first", "#*ann", "*ann", false},
        {"quotes and a comma", "#ann \"x\",y", "ann__x_y", false},
        {"a semicolon ends the line", "#bo;b", "bo", false},
        {"a comment mark", "#a//b", "a", true},
        {"braces", "#b{x}c", "bc", true},
        // written in double quotes because of its "*", it cannot keep a quote of its own
        {"star first and a lone quote", "#*an\"", "*an", true},
        // DEL is dropped like the other control characters: it must not reach a file name made of the ID
        {"DEL", "#an\x7fn", "ann", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TScratchFile scratch(QStringLiteral("study.ps"));
        TPilesortsObject data;
        TPSFileReader reader(data);
        TCaptureLogSink log;
        const QByteArray text = QByteArray("DL n=3\r\nlabels:\r\napple\r\npear\r\nlemon\r\ndata:\r\n") +
                                c.line + "\r\n1 2\r\n3\r\n#second\r\n1 2 3\r\n";
        ASSERT_EQ(reader.LoadFromFile(scratch.Write(text)), 0);
        ASSERT_EQ(data.CheckIntegrity().code(), 0) << data.CheckIntegrity().error().toStdString();
        EXPECT_EQ(BlockIDs(data), (QStringList{QString::fromUtf8(c.id), "second"}));
        EXPECT_EQ(data.Respondents.GetIDs(), BlockIDs(data));
        EXPECT_EQ(
            log.lines().join(QLatin1Char('\n')).contains(QLatin1String("the data language cannot hold it")),
            c.logged);
        TScratchFile written;
        const auto again = ReadBack(data, written);
        EXPECT_EQ(BlockIDs(*again), BlockIDs(data));
        EXPECT_EQ(again->Respondents.GetIDs(), data.Respondents.GetIDs());
    }
}

TEST(RoundTrip, AFreeListRespondentWithQuotesReadsBackAsOneID)
{
    TScratchFile scratch(QStringLiteral("lists.fl"));
    TFreelistsObject data;
    TFLFileReader reader(data);
    ASSERT_EQ(reader.LoadFromFile(scratch.Write("#ann \"x\",y\r\napple\r\npear\r\n#c;d\r\nx,y\r\n")), 0);
    data.BuildItemList();
    ASSERT_EQ(data.CheckIntegrity().code(), 0);
    ASSERT_EQ(data.Freelists.Count(), 2);
    EXPECT_EQ(data.Freelists.Lists[0].ID, QStringLiteral("ann__x_y"));
    EXPECT_EQ(data.Freelists.Lists[1].ID, QStringLiteral("c_d"));
    EXPECT_EQ(data.Respondents.GetIDs(), (QStringList{"ann__x_y", "c_d"}));

    QStringList written;
    data.WriteDataSections(written);
    data.WriteFreelistsSection(written);
    TScratchFile again;
    TFreelistsObject reread;
    reread.ScanSections(again.Write(written.join(QStringLiteral("\r\n")).toUtf8()));
    ASSERT_EQ(reread.LoadFromFile(again.Path()).code(), 0);
    reread.BuildItemList();
    EXPECT_EQ(reread.CheckIntegrity().code(), 0);
    EXPECT_EQ(reread.Respondents.GetIDs(), data.Respondents.GetIDs());
    EXPECT_EQ(reread.Freelists.Lists[0].ID, data.Freelists.Lists[0].ID);
    EXPECT_EQ(reread.Freelists.Lists[1].Items, data.Freelists.Lists[1].Items);
}

TEST(RoundTrip, APileLabelBegunOnTheNextLineGainsNoBlank)
{
    TScratchFile scratch;
    TPilesortsObject data;
    ASSERT_EQ(
        data.LoadFromFile(
                scratch.Write("*item data\r\nid\r\n1\r\n2\r\n*respondent data\r\nid\r\nr1\r\n*pilesorts\r\n"
                              "respondent r1\r\npile label 1:\r\nsweet things\r\npile 1: 1\r\n"
                              "pile label 2: sour\r\nand green\r\npile 2: 2\r\n"))
            .code(),
        0);
    ASSERT_EQ(data.CheckIntegrity().code(), 0);
    const auto& piles = data.Pilesorts.Respondents.at(0).Piles;
    EXPECT_EQ(piles.at(0).Label, QStringLiteral("sweet things"));
    EXPECT_EQ(piles.at(1).Label, QStringLiteral("sour and green"));
    const auto again = ReadBack(data, scratch);
    EXPECT_EQ(again->Pilesorts.Respondents.at(0).Piles.at(0).Label, QStringLiteral("sweet things"));
}

/// An item table that is no more than the lists' spellings is not written: a spelling of several words could
/// not be an item ID in the item data section, and the table is built again from the lists when read.
TEST(RoundTrip, FreeListSpellingsOfSeveralWordsReadBackAsItems)
{
    TScratchFile scratch;
    TFreelistsObject data;
    data.ScanSections(scratch.Write("*item data\r\nID\r\n*respondent data\r\nid\r\nr1\r\nr2\r\n*freelists\r\n"
                                    "respondent r1\r\ngrey wolf\r\ndog\r\n\r\nrespondent r2\r\ndog\r\n"));
    ASSERT_EQ(data.LoadFromFile(scratch.Path()).code(), 0);
    ASSERT_TRUE(data.BuildItemList());
    ASSERT_EQ(data.CheckIntegrity().code(), 0);
    QStringList written;
    data.WriteDataSections(written);
    data.WriteFreelistsSection(written);
    EXPECT_FALSE(written.contains(QStringLiteral("*item data")));

    TScratchFile again;
    TFreelistsObject reread;
    reread.ScanSections(again.Write(written.join(QStringLiteral("\r\n")).toUtf8()));
    ASSERT_EQ(reread.LoadFromFile(again.Path()).code(), 0);
    ASSERT_TRUE(reread.BuildItemList());
    EXPECT_EQ(reread.CheckIntegrity().code(), 0);
    EXPECT_EQ(reread.Items.GetIDs(), data.Items.GetIDs());
    EXPECT_TRUE(reread.Items.GetIDs().contains(QStringLiteral("grey wolf")));

    // A table with attributes of its own is written.
    data.Items.AddVariable(QStringLiteral("kind"), vkCategorical);
    data.Items.PadColumns();
    written.clear();
    data.WriteDataSections(written);
    EXPECT_TRUE(written.contains(QStringLiteral("*item data")));
}

namespace {

/// A free-list study as the workbench has it after a read: the lists' spellings make the item table when the
/// file has none.
void CompleteFreelists(TFreelistsObject& data)
{
    if (data.Items.Data().RowCount() == 0) {
        ASSERT_TRUE(data.BuildItemList());
    }
}

/// Reads the text as the workbench reads a file of that name: an older ".fl" file through its import, any
/// other through the data language.
int ReadFreelistsFile(TFreelistsObject& data, const char* fileName, const QByteArray& text)
{
    TScratchFile scratch(QString::fromLatin1(fileName));
    const QString& path = scratch.Write(text);
    if (path.endsWith(QLatin1String(".fl"))) {
        TFLFileReader reader(data);
        return reader.LoadFromFile(path);
    }
    data.ScanSections(path);
    return data.LoadFromFile(path).code();
}

/// Writes the free-list study as the data language and reads it back; both must pass the check.
std::unique_ptr<TFreelistsObject> ReadBackFreelists(const TFreelistsObject& data)
{
    QStringList written;
    data.WriteDataSections(written);
    data.WriteFreelistsSection(written);
    TScratchFile scratch;
    auto again = std::make_unique<TFreelistsObject>();
    again->ScanSections(scratch.Write(written.join(QStringLiteral("\r\n")).toUtf8()));
    EXPECT_EQ(again->LoadFromFile(scratch.Path()).code(), 0) << written.join(QLatin1Char('\n')).toStdString();
    CompleteFreelists(*again);
    const int check = again->CheckIntegrity().code();
    EXPECT_EQ(check, 0) << GetFreelistsErrorText(check).toStdString() << "\n"
                        << written.join(QLatin1Char('\n')).toStdString();
    return again;
}

} // namespace

/// Control characters are deleted before the comment is cut: two slashes they kept apart would otherwise
/// be written side by side and cut as a comment when read back.
TEST(RoundTrip, ControlCharactersBetweenSlashesMakeNoCommentLater)
{
    struct Case
    {
        const char* name;
        const char* fileName;
        QByteArray text;
        QStringList respondents; // as read, and again after the round trip
        QStringList firstList;
    };
    const Case cases[] = {
        {"an older list file",
         "lists.fl",
         QByteArray("#r1\r\nstr /\x0b/ only aay bef coroem\r\npear\r\n#r2\r\npear\r\n"),
         {"r1", "r2"},
         {"str", "pear"}},
        {"a list of the data language",
         "lists.txt",
         QByteArray("*respondent data\r\nid\r\nr1\r\nr2\r\n*freelists\r\nrespondent r1\r\n"
                    "str /\x0b/ only\r\npear\r\nrespondent r2\r\npear\r\n"),
         {"r1", "r2"},
         {"str", "pear"}},
        {"control characters in a respondent row and a list",
         "lists.txt",
         QByteArray("*respondent data\r\nID\r\n14\x1aR3\r\nR-07\r\n*freelists\r\nresp 14\x1aR3\r\n"
                    "z /\x1a/ w // comment\r\npear\r\nrespondent R-07\r\nbig apple\r\n"),
         {"14R3", "R-07"},
         {"z", "pear"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TFreelistsObject data;
        ASSERT_EQ(ReadFreelistsFile(data, c.fileName, c.text), 0);
        CompleteFreelists(data);
        ASSERT_EQ(data.CheckIntegrity().code(), 0) << data.CheckIntegrity().error().toStdString();
        EXPECT_EQ(data.Respondents.GetIDs(), c.respondents);
        ASSERT_GE(data.Freelists.Count(), 1);
        EXPECT_EQ(data.Freelists.Lists[0].Items, c.firstList);

        const auto again = ReadBackFreelists(data);
        EXPECT_EQ(again->Respondents.GetIDs(), c.respondents);
        EXPECT_EQ(again->Items.GetIDs(), data.Items.GetIDs());
        ASSERT_EQ(again->Freelists.Count(), data.Freelists.Count());
        for (int k = 0; k < data.Freelists.Count(); ++k) {
            EXPECT_EQ(again->Freelists.Lists[std::size_t(k)].ID, data.Freelists.Lists[std::size_t(k)].ID);
            EXPECT_EQ(again->Freelists.Lists[std::size_t(k)].Items,
                      data.Freelists.Lists[std::size_t(k)].Items);
        }
    }
}

/// The pile-sort language keeps control characters in titles and labels, where no comment is cut again, and
/// deletes them from values before their comment is cut: either way the written study reads back alike.
TEST(RoundTrip, ControlCharactersBetweenSlashesInPileSortsReadBackAlike)
{
    TScratchFile scratch;
    TPilesortsObject data;
    ASSERT_EQ(
        data
            .LoadFromFile(scratch.Write(
                "*title\r\nA /\x0b/ B\r\n*item data\r\nid name\r\n1 a/\x0b/b\r\n2 b\r\n3 c\r\n"
                "*respondent data\r\nid\r\nr1\r\nr/\x0b/2\r\nr3\r\n*pilesorts\r\n"
                "respondent r1\r\npile label 1: sweet /\x0b/ sour\r\npile 1: 1 2\r\npile 2: 3\r\n"
                "respondent r/\x0b/2\r\npile 1: 1 2 3\r\nrespondent r3\r\npile 1: 1\r\npile 2: 2 3\r\n"))
            .code(),
        0);
    ASSERT_EQ(data.CheckIntegrity().code(), 0) << data.CheckIntegrity().error().toStdString();
    EXPECT_EQ(data.Items.Data().GetRow(0), (QStringList{"1", "a"}));
    EXPECT_EQ(data.Respondents.GetIDs(), (QStringList{"r1", "r", "r3"}));

    const auto again = ReadBack(data, scratch);
    EXPECT_EQ(again->Title, data.Title);
    EXPECT_EQ(again->Items.Data().GetRow(0), data.Items.Data().GetRow(0));
    EXPECT_EQ(again->Respondents.GetIDs(), data.Respondents.GetIDs());
    EXPECT_EQ(BlockIDs(*again), BlockIDs(data));
    EXPECT_EQ(again->Pilesorts.Respondents.at(0).Piles.at(0).Label,
              data.Pilesorts.Respondents.at(0).Piles.at(0).Label);
}

/// The header is written on one line like a row: names with double quotes that would pair up across the TABs
/// lose them when read, and every name reads back in its column.
TEST(RoundTrip, GridNamesWithQuotesReadBackInTheirColumns)
{
    struct Case
    {
        const char* name;
        QStringList names;
        QStringList rows;
        QStringList kept;
    };
    const Case cases[] = {
        // one quote only, but the writer quotes the name with the no-break space: the two would pair up
        {"a lone quote beside a name to be quoted",
         {"id", "\"kd", QStringLiteral("\u00a0kind")},
         {"1\ta\tx", "2\tb\ty"},
         {"id", "kd", QStringLiteral("\u00a0kind")}},
        // the quote goes, and the two no-break spaces it stood between become one as the next reading makes
        // them
        {"a quote between no-break spaces",
         {"id", QStringLiteral("\u00a0\"\u00a0B")},
         {"1\ta", "2\tb"},
         {"id", QStringLiteral("\u00a0B")}},
        // once the quote is gone the two slashes are a comment mark, which cuts the name as the next reading
        // would
        {"a quote between two slashes", {"id", "n/\"/m"}, {"1\ta", "2\tb"}, {"id", "n"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TScratchFile scratch;
        TPilesortsObject data;
        ASSERT_EQ(data.LoadFromFile(
                          scratch.Write("*item data\r\nid name\r\n1 a\r\n2 b\r\n*respondent data\r\nid\r\n"
                                        "r1\r\n*pilesorts\r\nrespondent r1\r\npile 1: 1 2\r\n"))
                      .code(),
                  0);
        TCaptureLogSink log;
        data.Items.ReplaceData(c.names, c.rows);
        EXPECT_EQ(data.Items.GetVariableNames(), c.kept);
        EXPECT_TRUE(
            log.lines().join(QLatin1Char('\n')).contains(QLatin1String("the data language cannot hold it")));
        ASSERT_EQ(data.CheckIntegrity().code(), 0) << data.CheckIntegrity().error().toStdString();
        const auto again = ReadBack(data, scratch);
        EXPECT_EQ(again->Items.GetVariableNames(), data.Items.GetVariableNames());
        EXPECT_EQ(again->Items.Data().GetRow(1), data.Items.Data().GetRow(1));
    }
}

/// A list item that a list line must give in double quotes (a keyword, "#" or "*" first) cannot hold a quote
/// of its own: it loses it when read, and says so, in both list readers.
TEST(RoundTrip, ListItemsToBeQuotedLoseTheirOwnQuotes)
{
    struct Case
    {
        const char* name;
        const char* fileName;
        QByteArray text;
        QStringList firstList;
    };
    const Case cases[] = {
        {"star first",
         "lists.txt",
         "*respondent data\r\nid\r\nr1\r\n*freelists\r\nrespondent r1\r\n  *Big   Apple\"  \r\npear\r\n",
         {"*Big Apple", "pear"}},
        {"an older list file", "lists.fl", "#r1\r\nresp\"x\r\npear\r\n", {"respx", "pear"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TFreelistsObject data;
        TCaptureLogSink log;
        ASSERT_EQ(ReadFreelistsFile(data, c.fileName, c.text), 0);
        EXPECT_TRUE(
            log.lines().join(QLatin1Char('\n')).contains(QLatin1String("the data language cannot hold it")))
            << log.lines().join(QLatin1Char('\n')).toStdString();
        CompleteFreelists(data);
        ASSERT_EQ(data.CheckIntegrity().code(), 0) << data.CheckIntegrity().error().toStdString();
        ASSERT_EQ(data.Freelists.Count(), 1);
        EXPECT_EQ(data.Freelists.Lists[0].Items, c.firstList);
        const auto again = ReadBackFreelists(data);
        ASSERT_EQ(again->Freelists.Count(), 1);
        EXPECT_EQ(again->Freelists.Lists[0].Items, c.firstList);
        EXPECT_EQ(again->Items.GetIDs(), data.Items.GetIDs());
    }
}

/// One comment cut removes one span in braces; braces it leaves on both sides would be cut when the written
/// list is read again, so they go when the list is read.
TEST(RoundTrip, ListItemsKeepNoBracesThatTheNextReadingWouldCut)
{
    struct Case
    {
        const char* name;
        const char* fileName;
        QByteArray text;
        QStringList firstList;
    };
    const Case cases[] = {
        {"an older list file", "lists.fl", "#a\r\napplr\r\nAe}{Ae}{cb\r\nl{\r\n", {"applr", "aeaecb", "l"}},
        {"a list of the data language",
         "lists.txt",
         "*respondent data\r\nid\r\na\r\n*freelists\r\nrespondent a\r\nx}{y}{z\r\npear {ripe}\r\n",
         {"xyz", "pear"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TFreelistsObject data;
        ASSERT_EQ(ReadFreelistsFile(data, c.fileName, c.text), 0);
        CompleteFreelists(data);
        ASSERT_EQ(data.CheckIntegrity().code(), 0) << data.CheckIntegrity().error().toStdString();
        ASSERT_EQ(data.Freelists.Count(), 1);
        EXPECT_EQ(data.Freelists.Lists[0].Items, c.firstList);
        const auto again = ReadBackFreelists(data);
        ASSERT_EQ(again->Freelists.Count(), 1);
        EXPECT_EQ(again->Freelists.Lists[0].Items, c.firstList);
    }
}

/// A header is written on one line like a row: a name keeping a double quote would pair up with the quotes
/// the writer puts around another name, however the names came in (one header, several sections); names lose
/// their quotes when read, and say so.
TEST(RoundTrip, HeaderNamesWithALoneQuoteReadBackInTheirColumns)
{
    struct Case
    {
        const char* name;
        const char* items; // the item data sections, items 1 to 4
        QStringList variables;
    };
    const Case cases[] = {
        {"beside a name to be quoted",
         "*item data\r\nid kind\" *size\r\n1 x s\r\n2 x m\r\n3 y s\r\n4 y l\r\n",
         {"id", "kind", "*size"}},
        {"in one section, a name to be quoted in the next",
         "*item data\r\nid kind\"\r\n1 x\r\n2 x\r\n*item data\r\nid \"\u00a0size\"\r\n3 m\r\n4 l\r\n",
         {"id", "kind", QStringLiteral("\u00a0size")}},
        {"a name of a quote alone",
         "*item data\r\nid \" *size\r\n1 x s\r\n2 x m\r\n3 y s\r\n4 y l\r\n",
         {"id", "na", "*size"}},
        // braces left in names of two sections would cut the names between them when read again
        {"braces in two sections",
         "*item data\r\nid a{\r\n1 x\r\n2 x\r\n*item data\r\nid b}\r\n3 m\r\n4 l\r\n",
         {"id", "a", "b"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TScratchFile scratch;
        TPilesortsObject data;
        TCaptureLogSink log;
        ASSERT_EQ(data.LoadFromFile(scratch.Write(QByteArray("*title\r\nT\r\n") +
                                                  QString::fromUtf8(c.items).toUtf8() + ThreeRespondents))
                      .code(),
                  0);
        EXPECT_TRUE(
            log.lines().join(QLatin1Char('\n')).contains(QLatin1String("the data language cannot hold it")));
        ASSERT_EQ(data.CheckIntegrity().code(), 0) << data.CheckIntegrity().error().toStdString();
        EXPECT_EQ(data.Items.GetVariableNames(), c.variables);
        const auto again = ReadBack(data, scratch);
        EXPECT_EQ(again->Items.GetVariableNames(), c.variables);
        for (int row = 0; row < data.Items.Data().RowCount(); ++row) {
            EXPECT_EQ(again->Items.Data().GetRow(row), data.Items.Data().GetRow(row));
        }
    }
}

/// The label line of the free lists is written back after "*freelists" and reads back as the same label,
/// wherever it stood among the lists and whatever cleaning it needed; an item line cleaned alike reads back
/// as the same item.
TEST(RoundTrip, TheFreeListLabelReadsBackAsTheSameLabel)
{
    struct Case
    {
        const char* name;
        const char* line;
        const char* label;
        QStringList items = {"apple", "pear"};
    };
    const Case cases[] = {
        {"a plain label", "label Name the vegetables you sell", "label Name the vegetables you sell"},
        {"among the items, after a comment mark", "#LABEL fruits // of the market", "LABEL fruits"},
        // the span in braces gone, two slashes meet and cut the rest
        {"braces between slashes", "label fruits a/{x}/b you sell", "label fruits a"},
        {"an item with braces between slashes", "kiwi a/{x}/b sold", "", {"apple", "kiwi a", "pear"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TFreelistsObject data;
        ASSERT_EQ(ReadFreelistsFile(data, "lists.txt",
                                    QByteArray("*respondent data\r\nid\r\na\r\nb\r\n*freelists\r\n"
                                               "respondent a\r\napple\r\n") +
                                        c.line + "\r\npear\r\nrespondent b\r\nfig\r\n"),
                  0);
        CompleteFreelists(data);
        ASSERT_EQ(data.CheckIntegrity().code(), 0);
        EXPECT_EQ(data.Freelists.Label, QString::fromLatin1(c.label));
        EXPECT_EQ(data.Freelists.Lists[0].Items, c.items);
        const auto again = ReadBackFreelists(data);
        EXPECT_EQ(again->Freelists.Label, data.Freelists.Label);
        EXPECT_EQ(again->Freelists.Lists[0].Items, data.Freelists.Lists[0].Items);
    }
}

/// The free-list respondent header the fuzzer found: "ID" with a quote of its own beside a name written in
/// quotes. Its key must still be found after the study is written and read back.
TEST(RoundTrip, AFreeListHeaderNameWithAQuoteKeepsItsKey)
{
    TFreelistsObject data;
    ASSERT_EQ(
        ReadFreelistsFile(
            data, "lists.txt",
            "*respondent data\r\nID\" *full\r\nr1 Ann\r\nr2 Bob\r\n*respondent data\r\nID\r\nr3\r\n"
            "*freelists\r\nrespondent r1\r\napple\r\nrespondent r2\r\npear\r\nrespondent r3\r\nfig\r\n"),
        0);
    CompleteFreelists(data);
    ASSERT_EQ(data.CheckIntegrity().code(), 0) << data.CheckIntegrity().error().toStdString();
    EXPECT_EQ(data.Respondents.GetVariableNames(), (QStringList{"ID", "*full"}));
    EXPECT_EQ(data.Respondents.GetIDs(), (QStringList{"r1", "r2", "r3"}));
    const auto again = ReadBackFreelists(data);
    EXPECT_EQ(again->Respondents.GetVariableNames(), data.Respondents.GetVariableNames());
    EXPECT_EQ(again->Respondents.GetIDs(), data.Respondents.GetIDs());
}

/// The partition by an attribute is named after the attribute on the same header line: a quote the name kept
/// would come twice and pair up.
TEST(RoundTrip, AnAttributePartitionOfANameWithAQuoteReadsBack)
{
    TScratchFile scratch;
    TPilesortsObject data;
    ASSERT_EQ(
        data.LoadFromFile(scratch.Write(QByteArray("*title\r\nT\r\n*item data\r\nid kind\"\r\n1 x\r\n2 x\r\n"
                                                   "3 y\r\n4 y\r\n") +
                                        ThreeRespondents))
            .code(),
        0);
    ASSERT_EQ(data.CheckIntegrity().code(), 0);
    data.Items.AddAttributePartition(QStringLiteral("kind"));
    EXPECT_EQ(data.Items.GetVariableNames(), (QStringList{"id", "kind", "_partition_kind"}));
    const auto again = ReadBack(data, scratch);
    EXPECT_EQ(again->Items.GetVariableNames(), data.Items.GetVariableNames());
    EXPECT_EQ(again->Items.Data().GetRow(3), data.Items.Data().GetRow(3));
}

/// Double quotes keep blanks at the ends of a list item; the item is written in them again, or the reader
/// would trim the blanks and the item table built from the lists would differ.
TEST(RoundTrip, ListItemsWithABlankAtAnEndReadBackAlike)
{
    TFreelistsObject data;
    ASSERT_EQ(ReadFreelistsFile(data, "lists.txt",
                                "*respondent data\r\nid\r\nr1\r\n*freelists\r\nrespondent r1\r\n\" fig\"\r\n"
                                "\"plum \"\r\npear\r\n"),
              0);
    CompleteFreelists(data);
    ASSERT_EQ(data.CheckIntegrity().code(), 0) << data.CheckIntegrity().error().toStdString();
    ASSERT_EQ(data.Freelists.Count(), 1);
    const QStringList items{" fig", "plum ", "pear"};
    EXPECT_EQ(data.Freelists.Lists[0].Items, items);
    const auto again = ReadBackFreelists(data);
    ASSERT_EQ(again->Freelists.Count(), 1);
    EXPECT_EQ(again->Freelists.Lists[0].Items, items);
    EXPECT_EQ(again->Items.GetIDs(), data.Items.GetIDs());
}

/// An item that nothing is left of once read (made only of control characters, or the empty token before a
/// leading comma) names no item: it is dropped, with the log line of the value the language cannot hold,
/// and the pile reads the same when written and read back.
TEST(RoundTrip, PileItemsThatNothingIsLeftOfAreDropped)
{
    struct Case
    {
        const char* name;
        const char* fileName;
        QByteArray text;
        QStringList pile; // the first pile of the first respondent
        bool logged;
    };
    const QByteArray head =
        "*item data\r\nid\r\n1\r\n2\r\n3\r\n*respondent data\r\nid\r\nr1\r\n*pilesorts\r\n"
        "respondent r1\r\n";
    const QByteArray older = "DL n=2\r\nlabels:\r\napple\r\npear\r\ndata:\r\n#a\r\n";
    const Case cases[] = {
        {"a vertical tab", "study.txt", head + "pile 1: 1 2 \x0b 3\r\n", {"1", "2", "3"}, true},
        {"a start of heading", "study.txt", head + "pile 1: 1 2 \x01 3\r\n", {"1", "2", "3"}, true},
        {"a form feed", "study.txt", head + "pile 1: 1 2 \x0c 3\r\n", {"1", "2", "3"}, true},
        {"an escape", "study.txt", head + "pile 1: 1 2 \x1b 3\r\n", {"1", "2", "3"}, true},
        {"two of them", "study.txt", head + "pile 1: 1 \x1b\x01 2 3\r\n", {"1", "2", "3"}, true},
        {"quoted", "study.txt", head + "pile 1: 1 2 \"\x0b\" 3\r\n", {"1", "2", "3"}, true},
        {"an older file's pile line beginning with a comma",
         "study.ps",
         older + ",1 2\r\n",
         {"1", "2"},
         false},
        {"a later respondent's pile line beginning with a comma",
         "study.ps",
         older + "1 2\r\n#b\r\n , 2\r\n",
         {"1", "2"},
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TScratchFile scratch(QString::fromLatin1(c.fileName));
        TPilesortsObject data;
        TCaptureLogSink log;
        if (QString::fromLatin1(c.fileName).endsWith(QLatin1String(".ps"))) {
            TPSFileReader reader(data);
            ASSERT_EQ(reader.LoadFromFile(scratch.Write(c.text)), 0);
        } else {
            ASSERT_EQ(data.LoadFromFile(scratch.Write(c.text)).code(), 0);
        }
        ASSERT_EQ(data.CheckIntegrity().code(), 0) << data.CheckIntegrity().error().toStdString();
        ASSERT_GE(data.Pilesorts.Count(), 1);
        EXPECT_EQ(data.Pilesorts.Respondents.at(0).Piles.at(0).Items, c.pile);
        EXPECT_EQ(
            log.lines().join(QLatin1Char('\n')).contains(QLatin1String("the data language cannot hold it")),
            c.logged);
        TScratchFile written;
        const auto again = ReadBack(data, written);
        ASSERT_EQ(again->Pilesorts.Count(), data.Pilesorts.Count());
        for (int k = 0; k < data.Pilesorts.Count(); ++k) {
            const auto& piles = data.Pilesorts.Respondents.at(std::size_t(k)).Piles;
            const auto& piles2 = again->Pilesorts.Respondents.at(std::size_t(k)).Piles;
            ASSERT_EQ(piles2.size(), piles.size());
            for (std::size_t p = 0; p < piles.size(); ++p) {
                EXPECT_EQ(piles2[p].Items, piles[p].Items);
            }
        }
    }
}

/// DEL in a respondent ID goes when read, as the other control characters do, so that no file name made of
/// the ID (Save All's individual matrices) holds it.
TEST(RoundTrip, ADelInARespondentIDIsDropped)
{
    TScratchFile scratch;
    TPilesortsObject data;
    TCaptureLogSink log;
    ASSERT_EQ(data.LoadFromFile(scratch.Write("*item data\r\nid\r\n1\r\n2\r\n*respondent data\r\nid\r\nr\x7f"
                                              "1\r\n*pilesorts\r\nrespondent r\x7f"
                                              "1\r\npile 1: 1 2\r\n"))
                  .code(),
              0);
    ASSERT_EQ(data.CheckIntegrity().code(), 0) << data.CheckIntegrity().error().toStdString();
    EXPECT_EQ(data.Respondents.GetIDs(), QStringList{"r1"});
    EXPECT_EQ(BlockIDs(data), QStringList{"r1"});
    EXPECT_TRUE(
        log.lines().join(QLatin1Char('\n')).contains(QLatin1String("the data language cannot hold it")));
    const auto again = ReadBack(data, scratch);
    EXPECT_EQ(BlockIDs(*again), QStringList{"r1"});
}

/// A row whose values are all gone once read holds no row, as a line of only "" holds none: kept, it would be
/// written as an empty line that does not read back as the row.
TEST(RoundTrip, AFreeListItemRowOfOnlyControlCharactersIsNoRow)
{
    struct Case
    {
        const char* name;
        QByteArray text;
        QStringList itemVariables; // as read (the lists make the table when it has no row), and again after
    };
    const QByteArray lists =
        "*respondent data\r\nid\r\nr1\r\n*freelists\r\nrespondent r1\r\napple\r\npear\r\n";
    const Case cases[] = {
        {"the only row", "*item data\r\np\r\n\x01\r\n" + lists, {"ID"}},
        {"one row of three",
         "*item data\r\nid kind\r\n\x1b\x0b\r\napple x\r\npear y\r\n" + lists,
         {"id", "kind"}},
        {"two variables",
         "*item data\r\nid kind\r\n\x01 \x02\r\napple x\r\npear y\r\n" + lists,
         {"id", "kind"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TFreelistsObject data;
        ASSERT_EQ(ReadFreelistsFile(data, "lists.txt", c.text), 0);
        CompleteFreelists(data);
        ASSERT_EQ(data.CheckIntegrity().code(), 0) << data.CheckIntegrity().error().toStdString();
        EXPECT_EQ(data.Items.GetVariableNames(), c.itemVariables);
        EXPECT_EQ(data.Items.GetIDs(), (QStringList{"apple", "pear"}));
        const auto again = ReadBackFreelists(data);
        EXPECT_EQ(again->Items.GetVariableNames(), c.itemVariables);
        EXPECT_EQ(again->Items.GetIDs(), data.Items.GetIDs());
    }
}

/// A row wider than its header leaves the table without a key, whether the table came in one section or in
/// several: the check says the same of the study written and read back.
TEST(RoundTrip, ARowWiderThanASecondSectionsHeaderKeepsItsCheckMessage)
{
    {
        SCOPED_TRACE("pile sorts");
        TScratchFile scratch;
        TPilesortsObject data;
        ASSERT_EQ(
            data.LoadFromFile(scratch.Write("*title\r\nT\r\n*item data\r\ne\r\n*item data\r\n)\r\n: e\r\n" +
                                            QByteArray(ThreeRespondents)))
                .code(),
            0);
        ASSERT_EQ(data.CheckIntegrity().code(), -6);
        TPilesortsObject again;
        ASSERT_EQ(
            again.LoadFromFile(scratch.Write(WrittenText(data).join(QStringLiteral("\r\n")).toUtf8())).code(),
            0);
        EXPECT_EQ(again.CheckIntegrity().code(), -6) << again.CheckIntegrity().error().toStdString();
    }
    {
        SCOPED_TRACE("free lists");
        TFreelistsObject data;
        ASSERT_EQ(ReadFreelistsFile(data, "lists.txt",
                                    "*resp data\r\nI//\r\n*resp data\r\nI//\r\nd t\r\n*freelists\r\n"
                                    "respondent d\r\napple\r\n"),
                  0);
        CompleteFreelists(data);
        const int check = data.CheckIntegrity().code();
        ASSERT_EQ(check, -11) << GetFreelistsErrorText(check).toStdString();
        QStringList written;
        data.WriteDataSections(written);
        data.WriteFreelistsSection(written);
        TFreelistsObject again;
        ASSERT_EQ(ReadFreelistsFile(again, "lists.txt", written.join(QStringLiteral("\r\n")).toUtf8()), 0);
        CompleteFreelists(again);
        EXPECT_EQ(again.CheckIntegrity().code(), check) << again.CheckIntegrity().error().toStdString();
    }
}

/// A data section whose header line holds no names reads as a table without variables; written back, its
/// header must not be an empty line, which is passed over so that the first row becomes the header.
TEST(RoundTrip, AHeaderOfNoNamesReadsBackWithEveryRow)
{
    struct Case
    {
        const char* name;
        bool freelists;
        QByteArray header;
        QStringList variables; // as read, and again after the round trip
        QStringList firstRow;  // the same
        int check;             // the same
    };
    const QStringList noNames;
    const QStringList r1 = {"r1", "07"};
    // The pile-sort reader passes over a line that nothing is left of, as it does in a row; the free-list
    // reader takes it as the header.
    const Case cases[] = {
        {"pile sorts, delimiters only", false, ";;;", noNames, r1, -10},
        {"pile sorts, a control character only", false, "\x01", r1, {}, -12},
        {"pile sorts, an empty quoted value", false, "\"\"", r1, {}, -12},
        {"free lists, delimiters only", true, ";;;", noNames, r1, -10},
        {"free lists, a control character only", true, "\x01", noNames, r1, -10},
        {"free lists, an empty quoted value", true, "\"\"", noNames, r1, -10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray respondents = "*respondent data\r\n" + c.header + "\r\nr1 07\r\n";
        const auto expectStudy = [&c](const TDLObject& data, int check) {
            EXPECT_EQ(data.Respondents.GetVariableNames(), c.variables);
            const TStringMatrix& rows = data.Respondents.Data();
            EXPECT_EQ(rows.RowCount() == 0 ? QStringList() : rows.GetRow(0), c.firstRow);
            EXPECT_EQ(check, c.check);
        };
        QStringList written;
        if (c.freelists) {
            TFreelistsObject data;
            ASSERT_EQ(ReadFreelistsFile(data, "lists.txt",
                                        respondents + "*freelists\r\nrespondent r1\r\napple\r\n"),
                      0);
            CompleteFreelists(data);
            expectStudy(data, data.CheckIntegrity().code());
            data.WriteDataSections(written);
            data.WriteFreelistsSection(written);
            TFreelistsObject again;
            ASSERT_EQ(ReadFreelistsFile(again, "saved.txt", written.join(QStringLiteral("\r\n")).toUtf8()),
                      0);
            CompleteFreelists(again);
            expectStudy(again, again.CheckIntegrity().code());
        } else {
            TScratchFile scratch;
            TPilesortsObject data;
            ASSERT_EQ(data.LoadFromFile(scratch.Write("*item data\r\nid\r\napple\r\n" + respondents +
                                                      "*pilesorts\r\nrespondent r1\r\npile 1: apple\r\n"))
                          .code(),
                      0);
            expectStudy(data, data.CheckIntegrity().code());
            written = WrittenText(data);
            TPilesortsObject again;
            ASSERT_EQ(again.LoadFromFile(scratch.Write(written.join(QStringLiteral("\r\n")).toUtf8())).code(),
                      0);
            expectStudy(again, again.CheckIntegrity().code());
        }
    }
}
