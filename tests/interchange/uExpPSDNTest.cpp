// SPDX-License-Identifier: MIT
#include "interchange/uExpPSDN.h"

#include "interchange/DNComp.h"

#include "core/uCommonObjects.h"
#include "core/uLogSink.h"
#include "core/uPilesorts.h"

#include "common/TestSupport.h"

#include "bench/StudyGenerator.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <memory>

namespace {

// Builds a path under the uExpPSDN test data folder. A name starting with "../DNComp/" reaches the
// sibling folder through that relative part, so the failure tests can share those documents.
QString Fixture(const char* name)
{
    return TestDataPath(QStringLiteral("interchange/uExpPSDN/") + QLatin1String(name));
}

// Puts "\r\n" after every line, the last one included, so the expected texts end with a line break
// just as the translation does. An empty QString entry gives a bare "\r\n", which is a blank line;
// an empty list gives an empty string.
QString Lines(const QStringList& lines)
{
    QString text;
    for (const QString& line : lines) {
        text += line + QStringLiteral("\r\n");
    }
    return text;
}

/// \brief Records what the operations show and answers their dialogs.
class TTestHost : public IDyNetExportHost
{
public:
    // Every status text is kept, empty ones too. The tests expect a pair such as "Translating
    // DyNetML..." followed by an empty string, so clearing the status shows up as its own entry.
    void SetStatusText(const QString& text) override { StatusTexts << text; }
    void ShowMessage(const QString& text) override { Messages << text; }
    // Counts the calls and answers with ExportFile. Left empty, as it is by default, the answer
    // stands for a cancelled save dialog, after which ExportToDyNetML must write nothing.
    QString ChooseExportFile() override
    {
        ++FileDialogs;
        return ExportFile;
    }
    // Counts the calls and answers with Choice, so a test can check both that the
    // overwrite-or-insert question was asked and what was chosen.
    TDyNetExistingFileChoice ChooseOverwriteOrInsert() override
    {
        ++ChoiceDialogs;
        return Choice;
    }

    // Filled in call order, so the tests can compare whole sequences and use mid() to skip the
    // texts of earlier calls.
    QStringList StatusTexts;
    QStringList Messages;
    QString ExportFile;
    // Cancel by default, so a test that does not set a choice leaves an existing file as it was.
    TDyNetExistingFileChoice Choice = TDyNetExistingFileChoice::Cancel;
    // The two counters let a test tell whether a dialog appeared at all; for example, a new file
    // must not raise the choice dialog.
    int FileDialogs = 0;
    int ChoiceDialogs = 0;
};

/// Fills a subject set: the variables (the one at Key is the key), then the rows.
void SetTable(TSubjects& subjects, const QStringList& names, int key, const QList<QStringList>& rows)
{
    // Clear comes first because the edge-case tests refill tables of an existing TFruitStudy.
    // Without it, the old variables and rows would stay in front of the new ones.
    subjects.Clear();
    // Only the column at index Key becomes vkKey; all others are categorical. For example, names
    // {Name, ID} with key 1 give Name categorical and ID the key, which is how the tests put the
    // ID column second.
    for (int column = 0; column < names.size(); ++column) {
        subjects.Variables().Add(names[column], column == key ? vkKey : vkCategorical);
    }
    // Rows are added after the variables, in the order given, so row i of the list is row i of the
    // table.
    TStringMatrix& data = subjects.EditData();
    for (const QStringList& row : rows) {
        data.AddRow(row);
    }
}

// Fills a pile by value. An empty label marks a pile that the translation gives without a "pile
// label" line.
TPile MakePile(const QString& id, const QString& label, const QStringList& items)
{
    TPile pile;
    pile.ID = id;
    pile.Label = label;
    pile.Items = items;
    return pile;
}

// Adds the piles to the block in list order; the tests rely on that order for the pile numbers of
// the translation.
TRespPiles MakeBlock(const QString& id, const std::vector<TPile>& piles)
{
    TRespPiles block;
    block.ID = id;
    for (const TPile& pile : piles) {
        block.AddPile(pile);
    }
    return block;
}

/// \brief The example study: three fruits with a colour, two respondents with an age.
struct TFruitStudy
{
    // Builds the same study that fruit.xml holds: WritesTheExampleStudyAsTheGoldenDocument
    // compares the export of this object byte for byte with that file.
    TFruitStudy()
    {
        // Items are keyed on column 0; "Name" is the column after the key and becomes the item's
        // name, while "Color" is left as a property.
        SetTable(Items, {QStringLiteral("ID"), QStringLiteral("Name"), QStringLiteral("Color")}, 0,
                 {{QStringLiteral("apple"), QStringLiteral("Apple"), QStringLiteral("red")},
                  {QStringLiteral("pear"), QStringLiteral("Pear"), QStringLiteral("green")},
                  {QStringLiteral("lemon"), QStringLiteral("Lemon"), QStringLiteral("yellow")}});
        // Respondents carry one attribute, Age. It becomes the single property of each node and is
        // the value the merge tests look for ("51" for r2).
        SetTable(
            Respondents, {QStringLiteral("ID"), QStringLiteral("Age")}, 0,
            {{QStringLiteral("r1"), QStringLiteral("34")}, {QStringLiteral("r2"), QStringLiteral("51")}});
        // r1 sorts into two piles. Only pile A has a label, so the translation writes "pile label
        // 1: sweet" and no label line for the second pile. The IDs "A" and "B" come back as 1 and
        // 2.
        Blocks.push_back(MakeBlock(QStringLiteral("r1"),
                                   {MakePile(QStringLiteral("A"), QStringLiteral("sweet"),
                                             {QStringLiteral("apple"), QStringLiteral("pear")}),
                                    MakePile(QStringLiteral("B"), QString(), {QStringLiteral("lemon")})}));
        // r2 puts all three fruits into a single pile, which gives "pile 1: apple pear lemon" in
        // the translation.
        Blocks.push_back(MakeBlock(
            QStringLiteral("r2"),
            {MakePile(QStringLiteral("1"), QString(),
                      {QStringLiteral("apple"), QStringLiteral("pear"), QStringLiteral("lemon")})}));
    }
    // The three members are passed straight to WriteDyNetML, InsertIntoDyNetML and ExportToDyNetML
    // in the order blocks, respondents, items.
    TSubjects Items;
    TSubjects Respondents;
    std::vector<TRespPiles> Blocks;
};

// The first title is the data title and becomes the pile question's name. The default matches the
// question name the merge tests look for. The third title is fixed so that exports can be compared
// byte for byte with the golden document.
TDyNetExportTitles FruitTitles(const QString& dataTitle = QStringLiteral("Fruit study"))
{
    // The second title is the name the tests' hand-made documents give their node set, so merges
    // into those documents find it.
    return {dataTitle, QStringLiteral("Visual Korvanta 1.0 - Pilesorts"),
            QStringLiteral("03/05/2024 14:05:07")};
}

// The property returned by Add is a const handle whose setters still change the node. The merge
// tests later read the value back from the saved file, which shows the change reaches the
// document.
void AddAge(const TDyNetNode& node, const QString& age)
{
    const TDyNetProperty property = node.Properties().Add();
    property.SetName(QStringLiteral("Age"));
    property.SetValue(age);
}

/// The table as the data language carries it, independent of the column order: the IDs in row order, then
/// per variable (sorted by name) its name and column.
QStringList TableDump(const TSubjects& subjects)
{
    // The first line holds the IDs in row order. After it come the variables sorted
    // case-insensitively, so two tables with the same columns in a different order give the same
    // dump; the ID variable is among them.
    QStringList dump = {subjects.GetIDs().join(u' ')};
    QStringList names = subjects.GetVariableNames();
    names.sort(Qt::CaseInsensitive);
    for (const QString& name : names) {
        // GetVariableValues takes the column by name, so the dump does not depend on where that
        // column stands in the table.
        dump << name + QStringLiteral(": ") + GetVariableValues(subjects, name).join(u' ');
    }
    return dump;
}

QStringList PilesortsDump(const TPilesortsObject& study)
{
    // Uses the study's own pilesorts writer, so two studies compare by the text they would save.
    QStringList lines;
    study.WritePilesortsSection(lines);
    return lines;
}

} // namespace

// The golden translation. The title line is the document's path followed by " Translation". Pile
// IDs A and B are renumbered from 1 for each respondent, and a label line is written only for a
// pile that has a label, placed before its pile line.
TEST(TranslateDyNetML, WritesTheExampleStudyInTheDataLanguage)
{
    const QString file = Fixture("fruit.xml");
    EXPECT_EQ(TranslateDyNetMLText(file), Lines({
                                              QStringLiteral("*title"),
                                              file + QStringLiteral(" Translation"),
                                              QString(),
                                              QStringLiteral("*item data"),
                                              QStringLiteral("ID\tName\tColor"),
                                              QStringLiteral("apple\tApple\tred"),
                                              QStringLiteral("pear\tPear\tgreen"),
                                              QStringLiteral("lemon\tLemon\tyellow"),
                                              QString(),
                                              QStringLiteral("*respondent data"),
                                              QStringLiteral("ID\tAge"),
                                              QStringLiteral("r1\t34"),
                                              QStringLiteral("r2\t51"),
                                              QString(),
                                              QStringLiteral("*pilesorts"),
                                              QString(),
                                              QStringLiteral("respondent r1"),
                                              QStringLiteral("pile label 1: sweet"),
                                              QStringLiteral("pile 1: apple pear"),
                                              QStringLiteral("pile 2: lemon"),
                                              QString(),
                                              QStringLiteral("respondent r2"),
                                              QStringLiteral("pile 1: apple pear lemon"),
                                          }));
}

/// Columns are matched by property name, missing and empty values become "na", values that the data language
/// would split are quoted everywhere (pile lines too), and pile numbers restart with every response.
TEST(TranslateDyNetML, KeepsColumnsAndTokensWhole)
{
    // The second pile has a label and no items, so only its label line appears. The third has
    // neither, which gives "pile 3: " with a trailing blank. "pile 1: plain" restarts the
    // numbering for a second response of the same respondent. r2 and r3 give only their respondent
    // line.
    const QString file = Fixture("mixed.xml");
    EXPECT_EQ(TranslateDyNetMLText(file), Lines({
                                              QStringLiteral("*title"),
                                              file + QStringLiteral(" Translation"),
                                              QString(),
                                              QStringLiteral("*item data"),
                                              QStringLiteral("ID\tName\tColor\tSize"),
                                              QStringLiteral("\"a b\"\tna\t\"dark red\"\tna"),
                                              QStringLiteral("\"x;y\"\t\"Ex, why\"\tna\t2"),
                                              QStringLiteral("plain\tPlain\tna\tna"),
                                              QString(),
                                              QStringLiteral("*respondent data"),
                                              QStringLiteral("ID\tAge\tTown"),
                                              QStringLiteral("\"r 1\"\t34\t\"New York\""),
                                              QStringLiteral("r2\tna\tna"),
                                              QStringLiteral("r3\tna\tOslo"),
                                              QString(),
                                              QStringLiteral("*pilesorts"),
                                              QString(),
                                              QStringLiteral("respondent \"r 1\""),
                                              QStringLiteral("pile label 1: sweet things"),
                                              QStringLiteral("pile 1: \"a b\" \"x;y\""),
                                              QStringLiteral("pile label 2: empty but named"),
                                              QStringLiteral("pile 3: "),
                                              QStringLiteral("pile 1: plain"),
                                              QString(),
                                              QStringLiteral("respondent r2"),
                                              QString(),
                                              QStringLiteral("respondent r3"),
                                          }));
}

/// A property a node or item gives twice (any case), or one named like the ID or name column, keeps its
/// value: each has a column of its own, and reading the translation gives each repeated name its own name.
TEST(TranslateDyNetML, KeepsEveryPropertyOfARepeatedName)
{
    // The item header repeats "Name" as "name" and "Color" exactly. The respondents repeat "Age"
    // as "age" and have a property named "ID". Each value keeps its own column instead of
    // overwriting the earlier one.
    const QString file = Fixture("repeated.xml");
    const QString text = TranslateDyNetMLText(file);
    EXPECT_EQ(text, Lines({
                        QStringLiteral("*title"),
                        file + QStringLiteral(" Translation"),
                        QString(),
                        QStringLiteral("*item data"),
                        QStringLiteral("ID\tName\tname\tColor\tColor"),
                        QStringLiteral("apple\tApple\talt\tred\tcrimson"),
                        QStringLiteral("pear\tPear\tna\tgreen\tna"),
                        QString(),
                        QStringLiteral("*respondent data"),
                        QStringLiteral("ID\tAge\tage\tID"),
                        QStringLiteral("r1\t34\t35\tx1"),
                        QStringLiteral("r2\t51\tna\tna"),
                        QString(),
                        QStringLiteral("*pilesorts"),
                        QString(),
                        QStringLiteral("respondent r1"),
                        QString(),
                        QStringLiteral("respondent r2"),
                    }));
    // The translation goes to a file because LoadFromFile reads only from a path; the reader's
    // handling of the repeated headers is what is checked next.
    QTemporaryDir folder;
    const QString translated = folder.filePath(QStringLiteral("translated.txt"));
    ASSERT_TRUE(WriteFileBytes(translated, text.toUtf8()));
    // The log sink must exist before the load so that it records the rename messages the reader
    // writes.
    TCaptureLogSink log;
    TPilesortsObject data;
    ASSERT_EQ(data.LoadFromFile(translated).code(), 0);
    // The reader adds "_2" to a repeated name, ignoring case: "name" after "Name" becomes
    // "name_2", and the second "Color" becomes "Color_2".
    EXPECT_EQ(data.Items.GetVariableNames(), (QStringList{"ID", "Name", "name_2", "Color", "Color_2"}));
    EXPECT_EQ(data.Items.Data().GetRow(0), (QStringList{"apple", "Apple", "alt", "red", "crimson"}));
    EXPECT_EQ(data.Respondents.GetVariableNames(), (QStringList{"ID", "Age", "age_2", "ID_2"}));
    EXPECT_EQ(data.Respondents.Data().GetRow(0), (QStringList{"r1", "34", "35", "x1"}));
    // The IDs still come from the first ID column, not the "ID_2" column read from the property
    // named ID.
    EXPECT_EQ(data.Respondents.GetIDs(), (QStringList{"r1", "r2"}));
    // Columns in the message count from 1: "age" is at index 2 of {ID, Age, age, ID}, so the
    // message says column 3.
    EXPECT_TRUE(
        log.lines().contains(QStringLiteral("   Header name \"age\" repeated: column 3 named \"age_2\"")));
}

// With no nodes and no questions, each data section still gets its header line and then an empty
// line, and the pilesorts heading ends the text with nothing after it.
TEST(TranslateDyNetML, MetaMatrixWithoutQuestionsOrNodesKeepsTheHeaderPlaces)
{
    const QString file = Fixture("emptymeta.xml");
    EXPECT_EQ(TranslateDyNetMLText(file),
              Lines({QStringLiteral("*title"), file + QStringLiteral(" Translation"), QString(),
                     QStringLiteral("*item data"), QString(), QString(), QStringLiteral("*respondent data"),
                     QString(), QString(), QStringLiteral("*pilesorts")}));
}

// Checks where the translation is written, what it holds, and that it lasts only as long as its
// owner.
TEST(TranslateDyNetML, WritesATemporaryFileOutsideTheCurrentFolder)
{
    TCaptureLogSink log;
    TTestHost host;
    // The working folder's path and file list are taken before the call, so any file the
    // translation left in the current folder would show up in the comparison at the end.
    const QString cwdBefore = QDir::currentPath();
    const QStringList filesBefore = QDir().entryList(QDir::Files);

    auto translated = TranslateDyNetML(Fixture("fruit.xml"), host);
    ASSERT_TRUE(translated.ok());
    ASSERT_NE(translated.file(), nullptr);
    const QString name = translated.file()->fileName();
    // The file's folder, compared as an absolute path, must be the system's temporary folder.
    EXPECT_EQ(QFileInfo(name).absolutePath(), QFileInfo(QDir::tempPath()).absoluteFilePath());
    const QByteArray bytes = ReadFileBytes(name);
    EXPECT_TRUE(bytes.startsWith("*title\r\n"));
    // The file holds exactly what TranslateDyNetMLText returns, so the other tests check the same
    // text that users get.
    EXPECT_EQ(QString::fromUtf8(bytes), TranslateDyNetMLText(Fixture("fruit.xml")));
    EXPECT_EQ(host.StatusTexts, (QStringList{QStringLiteral("Translating DyNetML..."), QString()}));
    // A translation that works writes nothing to the log.
    EXPECT_TRUE(log.lines().isEmpty());
    EXPECT_EQ(QDir().entryList(QDir::Files), filesBefore);

    // The file goes when the caller is done with it.
    translated.TakeFile().reset();
    // TakeFile hands over the owning pointer; once it is reset, the file must be gone from disk.
    EXPECT_FALSE(QFileInfo::exists(name));
}

// The four documents fail in different ways: no meta matrix, no file, XML that is not well-formed,
// and the wrong root element. Each one still gives ok() with the Declined outcome, no file, and a
// single log line with the common invalid-format message, which is shown to the user.
TEST(TranslateDyNetML, DocumentsThatGiveNothingAreLoggedAndWriteNoFile)
{
    const char* const files[] = {"nometa.xml", "no-such-file.xml", "../DNComp/malformed.xml",
                                 "../DNComp/wrongroot.xml"};
    for (const char* name : files) {
        SCOPED_TRACE(name);
        TCaptureLogSink log;
        TTestHost host;
        const auto translated = TranslateDyNetML(Fixture(name), host);
        ASSERT_TRUE(translated.ok());
        EXPECT_EQ(translated.outcome(), TDyNetTranslateOutcome::Declined);
        EXPECT_EQ(translated.file(), nullptr);
        EXPECT_EQ(log.lines(), QStringList{QString::fromLatin1(DyNetInvalidFormatMessage)});
        EXPECT_TRUE(log.shown());
        // The status is set and cleared even when the translation is declined.
        EXPECT_EQ(host.StatusTexts, (QStringList{QStringLiteral("Translating DyNetML..."), QString()}));
    }
}

/// Every row of the translation holds a cell for every property name: nodes each with a name of their own
/// would make a table of rows times names. Such a document is refused with a message instead of filling
/// memory; a document of the same kind and a sensible size is translated.
TEST(TranslateDyNetML, ATableOutOfProportionToTheDocumentIsRefused)
{
    // nodes is the count of nodes to generate; translated says whether the translation is expected
    // to be refused.
    struct Case
    {
        int nodes;
        bool translated;
    };
    // With 200 nodes the table is 200 rows by 201 columns (ID plus one property each), 40,200
    // cells, and it is translated. With 2500 nodes it would be 2500 × 2501 = 6,252,500 cells,
    // which is refused. The limit lies somewhere between those two sizes.
    for (const Case c : {Case{200, true}, Case{2500, false}}) {
        SCOPED_TRACE(c.nodes);
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("distinct.xml"));
        QByteArray xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<DynamicNetwork><MetaMatrix><nodes>"
                         "<nodeset id=\"s\" type=\"agent\">";
        for (int node = 0; node < c.nodes; ++node) {
            // Every node gets a property name of its own (p0, p1, and so on), so the number of
            // distinct names equals the number of nodes.
            xml += QStringLiteral(
                       "<node id=\"r%1\"><properties><property name=\"p%1\" value=\"v\"/></properties>"
                       "</node>")
                       .arg(node)
                       .toUtf8();
        }
        xml += "</nodeset></nodes></MetaMatrix></DynamicNetwork>\r\n";
        ASSERT_TRUE(WriteFileBytes(file, xml));
        TCaptureLogSink log;
        const QString text = TranslateDyNetMLText(file);
        EXPECT_EQ(!text.isEmpty(), c.translated);
        if (!c.translated) {
            // The count in the message is rows times (names + 1). The extra column is the ID, as
            // in 2500 × 2501 above; the product is formed in qint64.
            EXPECT_EQ(log.lines(),
                      QStringList{QStringLiteral(
                                      "Error:  The DyNetML document %1 is not translated: its %2 rows and %2 "
                                      "distinct property names would make %3 attribute cells")
                                      .arg(file)
                                      .arg(c.nodes)
                                      .arg(qint64(c.nodes) * (c.nodes + 1))});
        }
    }
}

/// A value the data language would cut as a comment is named in the log when the document is translated.
TEST(TranslateDyNetML, ValuesTheDataLanguageCannotHoldAreLogged)
{
    // The "//" in the value starts a line comment in the data language, so the reader would cut
    // the value after "http:".
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("comment.xml"));
    ASSERT_TRUE(WriteFileBytes(
        file, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<DynamicNetwork><MetaMatrix><nodes>"
              "<nodeset id=\"s\"><node id=\"r1\"><properties><property name=\"note\" "
              "value=\"see http://x\"/></properties></node></nodeset></nodes></MetaMatrix>"
              "</DynamicNetwork>\r\n"));
    TCaptureLogSink log;
    const QString text = TranslateDyNetMLText(file);
    // The kept part "see http:" contains a blank and is therefore written quoted.
    EXPECT_TRUE(text.contains(QStringLiteral("\"see http:\"")));
    // The log line starts with three blanks and names both the full value and the part the data
    // language keeps.
    EXPECT_TRUE(log.lines().contains(
        QStringLiteral("   Value \"see http://x\" read as \"see http:\": the data language cannot hold it")))
        << log.lines().join(QLatin1Char('\n')).toStdString();
}

// Compares every byte with the fixture, line endings and layout included, so any change to the
// writer's output shows up here.
TEST(WriteDyNetML, WritesTheExampleStudyAsTheGoldenDocument)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("fruit.xml"));
    TFruitStudy study;
    TTestHost host;
    ASSERT_TRUE(WriteDyNetML(study.Blocks, study.Respondents, study.Items, file, FruitTitles(), host).ok());
    EXPECT_EQ(ReadFileBytes(file), ReadFileBytes(Fixture("fruit.xml")));
    // The export sets the status and clears it again, in that order.
    EXPECT_EQ(host.StatusTexts, (QStringList{QStringLiteral("Exporting to DyNetML..."), QString()}));
}

/// A study read from the data language, exported and translated back reads as the same study: same items,
/// respondents and piles, the pile IDs renumbered from 1.
TEST(WriteDyNetML, RoundTripThroughTheDataLanguageKeepsTheStudy)
{
    // Each case is a data-language study file; the second has its key columns in a later position
    // and IDs that the reader changes.
    struct Case
    {
        const char* name;
        const char* file;
    };
    const Case cases[] = {{"example study", "fruit.txt"}, {"key columns not first, odd IDs", "odd-ids.txt"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Given a study read from a file
        TPilesortsObject original;
        ASSERT_EQ(original.LoadFromFile(Fixture(c.file)).code(), 0);
        // The study must pass its checks before the round trip, so that a failure afterwards can
        // be blamed on the export or the translation.
        ASSERT_EQ(original.CheckIntegrity().code(), 0);

        // When it goes to DyNetML and back
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("study.xml"));
        TTestHost host;
        ASSERT_TRUE(WriteDyNetML(original.Pilesorts.Respondents, original.Respondents, original.Items, file,
                                 FruitTitles(original.Title), host)
                        .ok());
        const auto translated = TranslateDyNetML(file, host);
        ASSERT_TRUE(translated.ok());
        ASSERT_NE(translated.file(), nullptr);
        TPilesortsObject again;
        ASSERT_EQ(again.LoadFromFile(translated.file()->fileName()).code(), 0);

        // Then it holds the same data and passes the checks
        EXPECT_EQ(again.CheckIntegrity().code(), 0) << again.CheckIntegrity().error().toStdString();
        // The title does not survive the round trip: the translation names the study after the
        // document's path.
        EXPECT_EQ(again.Title, file + QStringLiteral(" Translation"));
        // The translation numbers piles from 1 within each block, so the original's pile IDs are
        // renumbered the same way before the two dumps are compared.
        for (TRespPiles& block : original.Pilesorts.Respondents) {
            for (size_t pile = 0; pile < block.Piles.size(); ++pile) {
                block.Piles[pile].ID = QString::number(pile + 1);
            }
        }
        EXPECT_EQ(TableDump(again.Items), TableDump(original.Items));
        EXPECT_EQ(TableDump(again.Respondents), TableDump(original.Respondents));
        EXPECT_EQ(PilesortsDump(again), PilesortsDump(original));
    }
}

/// The IDs are the key column's wherever it stands. Read from column 0, a study whose names come first would
/// give question items named by their names (IDs no pile names) and nodes without their respondents' values.
TEST(WriteDyNetML, IDsComeFromTheKeyColumnWhereverItStands)
{
    // Given a study whose item and respondent tables have the ID column second (its blanks and commas read
    // as underscores)
    TPilesortsObject study;
    // In odd-ids.txt the ID column is second. Column 0 holds the names, where the reader has
    // turned blanks and commas into underscores.
    ASSERT_EQ(study.LoadFromFile(Fixture("odd-ids.txt")).code(), 0);
    // GetCell takes the column first and the row second, so this reads row 0 of the name column.
    ASSERT_EQ(study.Items.Data().GetCell(0, 0), QStringLiteral("Red_apple"));
    ASSERT_EQ(study.Respondents.Data().GetCell(0, 0), QStringLiteral("New_York"));

    // When it is exported
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("study.xml"));
    TTestHost host;
    ASSERT_TRUE(WriteDyNetML(study.Pilesorts.Respondents, study.Respondents, study.Items, file,
                             FruitTitles(study.Title), host)
                    .ok());

    // Then the question's items are the IDs with their names, and every pile names one of them
    TDNSystem document;
    ASSERT_TRUE(document.LoadFromFile(file).ok());
    const TDyNetMetaMatrix meta = document.MetaMatrixes().GetItem(0);
    const TDyNetKorvantaQuestionItemList list = meta.Korvanta().GetItem(0).ItemList();
    QStringList ids;
    QStringList names;
    for (int index = 0; index < list.Count(); ++index) {
        ids << list.GetItem(index).ID();
        names << list.GetItem(index).Name();
    }
    // The item IDs are the key column's values, and the double quote in "c\"3" is kept as it is.
    EXPECT_EQ(ids, (QStringList{QStringLiteral("a_1"), QStringLiteral("b_2"), QStringLiteral("c\"3"),
                                QStringLiteral("fig")}));
    EXPECT_EQ(names, (QStringList{QStringLiteral("Red_apple"), QStringLiteral("Pear__ripe"),
                                  QStringLiteral("Lemon"), QStringLiteral("Fig")}));
    // The first node set of the first meta matrix holds one node per block.
    const TDyNetNodeList nodes = meta.Nodes().GetItem(0).NodeList();
    ASSERT_EQ(nodes.Count(), 2);
    int pileItems = 0;
    for (int node = 0; node < nodes.Count(); ++node) {
        const TDyNetKorvantaPiles piles = nodes.GetItem(node).Responses().GetItem(0).Piles();
        for (int pile = 0; pile < piles.Count(); ++pile) {
            const TDyNetKorvantaItemList items = piles.GetItem(pile).Items();
            // Each item of each pile must be one of the question's IDs; reading IDs from column 0
            // would instead give the names here.
            for (int item = 0; item < items.Count(); ++item, ++pileItems) {
                EXPECT_TRUE(ids.contains(items.GetItem(item).Value()))
                    << items.GetItem(item).Value().toStdString();
            }
        }
    }
    // The fixture's blocks hold eight pile items in all, so the check above ran eight times and
    // did not pass by finding no piles.
    EXPECT_EQ(pileItems, 8);

    // And each node carries its respondent's town
    const QStringList towns = {QStringLiteral("New_York"), QStringLiteral("Oslo")};
    for (int node = 0; node < nodes.Count(); ++node) {
        SCOPED_TRACE(node);
        const TDyNetProperties properties = nodes.GetItem(node).Properties();
        // Each node has exactly one property, Town: the key column is not written as a property.
        ASSERT_EQ(properties.Count(), 1);
        EXPECT_EQ(properties.GetItem(0).Name(), QStringLiteral("Town"));
        EXPECT_EQ(properties.GetItem(0).Value(), towns[node]);
    }
}

/// IDs holding blanks, commas, semicolons and quotes stay whole tokens, in the data sections and the piles.
TEST(WriteDyNetML, IdsWithDelimitersStayOneTokenAfterTranslation)
{
    // The items are keyed on column 1, and the IDs hold a blank, a comma, a semicolon and a double
    // quote.
    TSubjects items;
    SetTable(items, {QStringLiteral("Name"), QStringLiteral("ID")}, 1,
             {{QStringLiteral("One"), QStringLiteral("a 1")},
              {QStringLiteral("Two"), QStringLiteral("b,2")},
              {QStringLiteral("Three"), QStringLiteral("c;3")},
              {QStringLiteral("Four"), QStringLiteral("d\"4")}});
    TSubjects respondents;
    SetTable(respondents, {QStringLiteral("ID"), QStringLiteral("Town")}, 0,
             {{QStringLiteral("resp one"), QStringLiteral("New York")}});
    const std::vector<TRespPiles> blocks = {
        MakeBlock(QStringLiteral("resp one"),
                  {MakePile(QStringLiteral("1"), QString(),
                            {QStringLiteral("a 1"), QStringLiteral("b,2"), QStringLiteral("c;3")}),
                   MakePile(QStringLiteral("2"), QString(), {QStringLiteral("d\"4")})})};

    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("odd.xml"));
    TTestHost host;
    ASSERT_TRUE(WriteDyNetML(blocks, respondents, items, file, FruitTitles(), host).ok());
    const auto translated = TranslateDyNetML(file, host);
    ASSERT_TRUE(translated.ok() && translated.file() != nullptr);
    TPilesortsObject study;
    ASSERT_EQ(study.LoadFromFile(translated.file()->fileName()).code(), 0);
    EXPECT_EQ(study.CheckIntegrity().code(), 0) << study.CheckIntegrity().error().toStdString();
    // Reading back turns the blank, comma and semicolon into underscores ("a 1" to "a_1") but
    // keeps the double quote in "d\"4". Each ID still comes back as one token, one per item row.
    EXPECT_EQ(study.Items.GetIDs(), (QStringList{QStringLiteral("a_1"), QStringLiteral("b_2"),
                                                 QStringLiteral("c_3"), QStringLiteral("d\"4")}));
    ASSERT_EQ(study.Pilesorts.Count(), 1);
    // The respondent ID in the pile section goes through the same change, "resp one" to
    // "resp_one", so it still matches its respondent row.
    EXPECT_EQ(study.Pilesorts.Respondents[0].ID, QStringLiteral("resp_one"));
    EXPECT_EQ(study.Pilesorts.Respondents[0].Piles[0].Items,
              (QStringList{QStringLiteral("a_1"), QStringLiteral("b_2"), QStringLiteral("c_3")}));
    // A value holding a blank is changed too: "New York" is read as "New_York".
    EXPECT_EQ(GetVariableValues(study.Respondents, QStringLiteral("Town")),
              QStringList{QStringLiteral("New_York")});
}

/// A node without properties gives a respondent row of its ID alone: quoted, it keeps a trailing comma, or
/// the reader would take the quotes off the whole line and split the ID.
TEST(TranslateDyNetML, ANodeWithoutPropertiesKeepsAnIDWithADelimiter)
{
    // id is the raw XML attribute text, row is the expected respondent line of the translation,
    // and read is the ID once the data language has read it.
    struct Case
    {
        const char* name;
        const char* id;  // as in the XML attribute
        const char* row; // the respondent row of the translation
        const char* read;
    };
    // The TAB is written as the reference &#9;. XML attribute normalization turns a literal TAB
    // into a space but keeps a character reference, so the ID really contains a TAB. An ID with
    // nothing to quote gets no trailing comma.
    const Case cases[] = {
        {"a blank", "a b", "\"a b\",", "a_b"},
        {"a TAB", "a&#9;b", "\"a\tb\",", "a_b"},
        {"a semicolon", "c;d", "\"c;d\",", "c_d"},
        {"nothing to quote", "plain", "plain", "plain"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("nodes.xml"));
        // The node answers the single question with one pile holding item "1". That gives the
        // study a pile block, so its ID can be checked in the pilesorts section as well.
        ASSERT_TRUE(WriteFileBytes(
            file, QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<DynamicNetwork><MetaMatrix>"
                             "<Korvanta_Question ID=\"1\"><Korvanta_Question_Item ID=\"1\" Name=\"apple\"/>"
                             "</Korvanta_Question><nodes><nodeset id=\"s\"><node id=\"") +
                      c.id +
                      "\"><Korvanta_Response Response_ID=\"1\"><Korvanta_Pile><Korvanta_Item Value=\"1\"/>"
                      "</Korvanta_Pile></Korvanta_Response></node></nodeset></nodes></MetaMatrix>"
                      "</DynamicNetwork>\r\n"));
        const QString text = TranslateDyNetMLText(file);
        // The respondent section is only the "ID" header followed by the row, because the node has
        // no properties.
        EXPECT_TRUE(text.contains(QStringLiteral("*respondent data\r\nID\r\n") + QString::fromUtf8(c.row) +
                                  QStringLiteral("\r\n")))
            << text.toStdString();
        const QString translated = dir.filePath(QStringLiteral("translated.txt"));
        ASSERT_TRUE(WriteFileBytes(translated, text.toUtf8()));
        TPilesortsObject study;
        ASSERT_EQ(study.LoadFromFile(translated).code(), 0);
        EXPECT_EQ(study.CheckIntegrity().code(), 0) << study.CheckIntegrity().error().toStdString();
        EXPECT_EQ(study.Respondents.GetIDs(), QStringList{QString::fromUtf8(c.read)});
        ASSERT_EQ(study.Pilesorts.Count(), 1);
        EXPECT_EQ(study.Pilesorts.Respondents[0].ID, QString::fromUtf8(c.read));
    }
}

// Covers an item table with no rows, a respondent table with only the key, a block with no
// respondent row, and a table with a column that no variable names.
TEST(WriteDyNetML, EdgeCasesOfTheTables)
{
    TFruitStudy study;
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("edge.xml"));
    TTestHost host;

    // Given no item rows, a respondents table with only the key and a block without a respondent row
    TSubjects noItems;
    // The items have a header but no rows, so there are no question items at all.
    SetTable(noItems, {QStringLiteral("ID"), QStringLiteral("Name")}, 0, {});
    TSubjects keyOnly;
    SetTable(keyOnly, {QStringLiteral("ID")}, 0, {{QStringLiteral("r1")}});
    // Block r9 has no row in keyOnly, and its single pile has neither label nor items.
    study.Blocks.push_back(MakeBlock(QStringLiteral("r9"), {MakePile(QStringLiteral("1"), QString(), {})}));
    ASSERT_TRUE(WriteDyNetML(study.Blocks, keyOnly, noItems, file, FruitTitles(), host).ok());

    TDNSystem document;
    ASSERT_TRUE(document.LoadFromFile(file).ok());
    const TDyNetMetaMatrix meta = document.MetaMatrixes().GetItem(0);
    // Then there is no question, every response still answers question "1", and nodes have no properties
    EXPECT_EQ(meta.Korvanta().Count(), 0);
    const TDyNetNodeList nodes = meta.Nodes().GetItem(0).NodeList();
    // There are three nodes although keyOnly has a single row: nodes come from the blocks r1, r2
    // and r9, not from the respondent rows.
    ASSERT_EQ(nodes.Count(), 3);
    for (int node = 0; node < nodes.Count(); ++node) {
        EXPECT_EQ(nodes.GetItem(node).Properties().Count(), 0);
        EXPECT_EQ(nodes.GetItem(node).Responses().GetItem(0).ResponseID(), QStringLiteral("1"));
    }
    // An empty pile without a label is kept: a record without values is saved like any other.
    ASSERT_EQ(nodes.GetItem(2).Responses().GetItem(0).Piles().Count(), 1);
    EXPECT_EQ(nodes.GetItem(2).Responses().GetItem(0).Piles().GetItem(0).Items().Count(), 0);

    // A block without a respondent row gets the properties with empty values.
    ASSERT_TRUE(WriteDyNetML(study.Blocks, study.Respondents, study.Items, file, FruitTitles(), host).ok());
    ASSERT_TRUE(document.LoadFromFile(file).ok());
    const TDyNetProperties r9 =
        document.MetaMatrixes().GetItem(0).Nodes().GetItem(0).NodeList().GetItem(2).Properties();
    ASSERT_EQ(r9.Count(), 1);
    EXPECT_EQ(r9.GetItem(0).Name(), QStringLiteral("Age"));
    EXPECT_TRUE(r9.GetItem(0).Value().isEmpty());

    // A table with a column that no variable names is refused before anything is written.
    study.Items.EditData().AddCol({QStringLiteral("x")});
    // The bytes of the earlier valid export; the refused write must leave them exactly as they
    // were.
    const QByteArray before = ReadFileBytes(file);
    EXPECT_FALSE(WriteDyNetML(study.Blocks, study.Respondents, study.Items, file, FruitTitles(), host).ok());
    EXPECT_EQ(ReadFileBytes(file), before);
}

/// \brief A study exported once, ready for merges.
class InsertIntoDyNetMLTest : public ::testing::Test
{
protected:
    // Every test starts from the fruit study exported to File. The ASSERT in SetUp stops the test
    // if that export fails, and the export's two status texts are already in Host.
    void SetUp() override
    {
        File = Dir.filePath(QStringLiteral("study.xml"));
        ASSERT_TRUE(
            WriteDyNetML(Study.Blocks, Study.Respondents, Study.Items, File, FruitTitles(), Host).ok());
    }
    // Merges the same fruit study with the given data title; the other titles stay those of
    // FruitTitles.
    TWriteResult Merge(const QString& file, const QString& dataTitle = QStringLiteral("Fruit study"))
    {
        return InsertIntoDyNetML(Study.Blocks, Study.Respondents, Study.Items, file, FruitTitles(dataTitle),
                                 Host);
    }

    // Declared first, so it is destroyed last, after the members that use the files inside it.
    QTemporaryDir Dir;
    QString File;
    TFruitStudy Study;
    TTestHost Host;
};

TEST_F(InsertIntoDyNetMLTest, MergingTheSameDataTwiceChangesNothing)
{
    // The document exactly as exported, kept to compare with the merge results.
    const QByteArray exported = ReadFileBytes(File);
    // The first merge goes into the document this same study wrote; the second goes into that
    // result.
    ASSERT_TRUE((Merge(File).outcome() == TWriteOutcome::Written));
    const QByteArray once = ReadFileBytes(File);
    ASSERT_TRUE((Merge(File).outcome() == TWriteOutcome::Written));
    EXPECT_EQ(ReadFileBytes(File), once);
    // Merging the data a document came from refills it to the same content.
    EXPECT_EQ(once, exported);
    EXPECT_TRUE(Host.Messages.isEmpty());
    // mid(2) skips the status pair from the export in SetUp; each merge then adds its own
    // set-and-clear pair.
    EXPECT_EQ(Host.StatusTexts.mid(2), (QStringList{QStringLiteral("Inserting to DyNetML..."), QString(),
                                                    QStringLiteral("Inserting to DyNetML..."), QString()}));
}

/// The box says only that the format is invalid; a file that cannot be read also leaves the reader's reason
/// in the log, as every read error of the workbench does, so the user can tell what is wrong with it.
TEST_F(InsertIntoDyNetMLTest, DocumentsThatCannotBeKeptWholeAreRefusedUntouched)
{
    // reason is the text that follows the file's path in the log line; it is null when the file
    // reads as XML but cannot be kept whole.
    struct Case
    {
        const char* name;
        const char* reason; // the start of the log line, after the file's name; none for a readable file
    };
    const Case cases[] = {
        {"../DNComp/foreign.xml", nullptr},
        {"../DNComp/malformed.xml", " is not well-formed XML: "},
        {"../DNComp/wrongroot.xml", " is not a DyNetML document: its root element is not DynamicNetwork"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString copy = Dir.filePath(QStringLiteral("copy.xml"));
        // QFile::copy does not overwrite an existing file, so the copy left by the previous case
        // is removed first.
        QFile::remove(copy);
        ASSERT_TRUE(QFile::copy(Fixture(c.name), copy));
        // Host is shared by all cases and by SetUp, so earlier messages are cleared before each
        // case.
        Host.Messages.clear();
        TCaptureLogSink log;
        const TWriteResult merged = Merge(copy);
        // A refused merge still gives ok(); only its outcome differs from Written, and the user
        // sees the invalid-format message.
        ASSERT_TRUE(merged.ok());
        EXPECT_FALSE(merged.outcome() == TWriteOutcome::Written);
        EXPECT_EQ(Host.Messages, QStringList{QString::fromLatin1(DyNetInvalidFormatMessage)});
        EXPECT_EQ(ReadFileBytes(copy), ReadFileBytes(Fixture(c.name)));
        if (c.reason == nullptr) {
            EXPECT_TRUE(log.lines().isEmpty()) << log.lines().join(u'|').toStdString();
        } else {
            ASSERT_EQ(log.lines().size(), 1) << log.lines().join(u'|').toStdString();
            // The log line starts with "Error:", two blanks and the copy's path, followed by the
            // reader's reason.
            EXPECT_TRUE(
                log.lines()[0].startsWith(QStringLiteral("Error:  ") + copy + QString::fromLatin1(c.reason)))
                << log.lines()[0].toStdString();
        }
    }
}

// Builds, saves and merges into a document prepared to catch a merge that matches questions,
// answers or nodes too loosely.
TEST_F(InsertIntoDyNetMLTest, NewDataJoinTheDocumentAndOtherAnswersStay)
{
    // Given a document holding a pile question for another title, a free-list question with the data title,
    // and node R1 (other case) answering the free-list question
    {
        // The document is saved in its own scope so the test can use the name "document" again for
        // the loaded result.
        TDNSystem document;
        const TDyNetMetaMatrix meta = document.MetaMatrixes().Add();
        meta.SetTimePeriod(QStringLiteral("kept"));
        const TDyNetKorvantaQuestion other = meta.Korvanta().Add();
        other.SetID(QStringLiteral("1"));
        other.SetQuestionName(QStringLiteral("Other study"));
        other.SetQuestionType(qtPile);
        // The free-list question has the data title, in other letter case. Because it is not a
        // pile question, the merge must not reuse it.
        const TDyNetKorvantaQuestion freelist = meta.Korvanta().Add();
        freelist.SetID(QStringLiteral("2"));
        freelist.SetQuestionName(QStringLiteral("FRUIT STUDY"));
        freelist.SetQuestionType(qtFreelist);
        const TDyNetNodeSet nodeSet = meta.Nodes().Add();
        // The node set's ID is the second title in lower case; after the merge there is still only
        // one node set, so that set is reused.
        nodeSet.SetID(QStringLiteral("visual korvanta 1.0 - pilesorts"));
        nodeSet.SetNodeType(ntAgent);
        const TDyNetNode r1 = nodeSet.NodeList().Add();
        r1.SetID(QStringLiteral("R1"));
        // R1's Age "old" must survive the merge, even though respondent r1 of the study has Age
        // 34.
        AddAge(r1, QStringLiteral("old"));
        const TDyNetKorvantaResponse answer = r1.Responses().Add();
        // R1 answers question 2 under the data title; its pile "listed" must stay as it is.
        answer.SetResponseID(QStringLiteral("2"));
        answer.SetQuestionName(QStringLiteral("Fruit study"));
        answer.Piles().Add().SetName(QStringLiteral("listed"));
        const TDyNetNode spaced = nodeSet.NodeList().Add();
        // The trailing blank makes this node a different one from the study's r2.
        spaced.SetID(QStringLiteral("r2 "));
        ASSERT_TRUE(document.SaveToFile(File).ok());
    }

    // When the study is merged into it
    ASSERT_TRUE((Merge(File).outcome() == TWriteOutcome::Written));

    // Then a third question holds the items, R1 keeps its properties and its free-list answer and gains a
    // pile answer, and "r2 " is not r2. The free-list answer carries the data title too: a response taken
    // by its name alone would be that answer, its pile "listed" replaced and its ID made "3".
    TDNSystem document;
    ASSERT_TRUE(document.LoadFromFile(File).ok());
    ASSERT_EQ(document.MetaMatrixes().Count(), 1);
    const TDyNetMetaMatrix meta = document.MetaMatrixes().GetItem(0);
    EXPECT_EQ(meta.TimePeriod(), QStringLiteral("kept"));
    // The merge adds a third question and gives it ID "3", after the two existing ones.
    ASSERT_EQ(meta.Korvanta().Count(), 3);
    const TDyNetKorvantaQuestion added = meta.Korvanta().GetItem(2);
    EXPECT_EQ(added.ID(), QStringLiteral("3"));
    EXPECT_EQ(added.QuestionType(), qtPile);
    EXPECT_EQ(added.QuestionName(), QStringLiteral("Fruit study"));
    EXPECT_EQ(added.ItemList().Count(), 3);
    // The free-list question gets no items from the merge.
    EXPECT_EQ(meta.Korvanta().GetItem(1).ItemList().Count(), 0);

    ASSERT_EQ(meta.Nodes().Count(), 1);
    const TDyNetNodeList nodes = meta.Nodes().GetItem(0).NodeList();
    // Three nodes: R1 and "r2 " kept in place, plus a new node for r2 appended at the end.
    ASSERT_EQ(nodes.Count(), 3);
    const TDyNetNode r1 = nodes.GetItem(0);
    // The existing node keeps its property value, not the study's 34.
    EXPECT_EQ(r1.Properties().GetItem(0).Value(), QStringLiteral("old"));
    ASSERT_EQ(r1.Responses().Count(), 2);
    EXPECT_EQ(r1.Responses().GetItem(0).ResponseID(), QStringLiteral("2"));
    EXPECT_EQ(r1.Responses().GetItem(0).Piles().GetItem(0).Name(), QStringLiteral("listed"));
    // The new response points to the added question by its ID "3".
    EXPECT_EQ(r1.Responses().GetItem(1).ResponseID(), QStringLiteral("3"));
    EXPECT_EQ(r1.Responses().GetItem(1).Piles().Count(), 2);
    EXPECT_EQ(nodes.GetItem(1).ID(), QStringLiteral("r2 "));
    EXPECT_EQ(nodes.GetItem(1).Responses().Count(), 0);
    EXPECT_EQ(nodes.GetItem(2).ID(), QStringLiteral("r2"));
    // The new node r2 gets its properties from the respondent table, here Age 51.
    EXPECT_EQ(nodes.GetItem(2).Properties().GetItem(0).Value(), QStringLiteral("51"));
}

// The start document has a node set without an ID, ahead of the named one, and R1 has a response
// whose only pile is empty.
TEST_F(InsertIntoDyNetMLTest, RecordsWithoutAnyValueStayInTheMergedFile)
{
    ASSERT_TRUE(WriteFileBytes(File, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<DynamicNetwork>"
                                     "<MetaMatrix timePeriod=\"1\"><nodes><nodeset/>"
                                     "<nodeset id=\"Visual Korvanta 1.0 - Pilesorts\" type=\"agent\">"
                                     "<node id=\"R1\"><Korvanta_Response Response_ID=\"9\"><Korvanta_Pile/>"
                                     "</Korvanta_Response></node></nodeset></nodes></MetaMatrix>"
                                     "</DynamicNetwork>\r\n"));
    ASSERT_TRUE((Merge(File).outcome() == TWriteOutcome::Written));
    TDNSystem document;
    ASSERT_TRUE(document.LoadFromFile(File).ok());
    const TDyNetNodes nodeSets = document.MetaMatrixes().GetItem(0).Nodes();
    // Both node sets stay after the merge, the one without an ID included.
    ASSERT_EQ(nodeSets.Count(), 2);
    EXPECT_EQ(nodeSets.GetItem(0).ID(), QString());
    const TDyNetKorvantaResponses responses = nodeSets.GetItem(1).NodeList().GetItem(0).Responses();
    // R1 gains a second response, and response 9 keeps its single empty pile.
    ASSERT_EQ(responses.Count(), 2);
    EXPECT_EQ(responses.GetItem(0).ResponseID(), QStringLiteral("9"));
    EXPECT_EQ(responses.GetItem(0).Piles().Count(), 1);
}

// A default TDNSystem saves a document with no meta matrix and no question.
TEST_F(InsertIntoDyNetMLTest, ADocumentWithoutMetaMatrixOrQuestionGetsThem)
{
    const QString empty = Dir.filePath(QStringLiteral("empty.xml"));
    // The merge adds both, so the result equals SetUp's export byte for byte.
    ASSERT_TRUE(TDNSystem().SaveToFile(empty).ok());
    ASSERT_TRUE((Merge(empty).outcome() == TWriteOutcome::Written));
    // The merged empty document is the new document.
    EXPECT_EQ(ReadFileBytes(empty), ReadFileBytes(File));
}

// The cases run in order on the same file: cancel, then insert, then overwrite. Overwrite comes
// last because it replaces the question that the earlier two expect to find first.
TEST(ExportToDyNetML, AsksForTheFileAndWhatToDoWithAnExistingOne)
{
    TFruitStudy study;
    QTemporaryDir dir;
    TTestHost host;
    const QString file = dir.filePath(QStringLiteral("out.xml"));

    // Cancelling the file dialog writes nothing.
    ASSERT_TRUE(ExportToDyNetML(study.Blocks, study.Respondents, study.Items, FruitTitles(), host).ok());
    EXPECT_EQ(host.FileDialogs, 1);
    EXPECT_TRUE(QDir(dir.path()).isEmpty());

    // A new file is written without a question.
    host.ExportFile = file;
    // The file does not exist yet, so no choice is asked for and the result is the golden export.
    ASSERT_TRUE(ExportToDyNetML(study.Blocks, study.Respondents, study.Items, FruitTitles(), host).ok());
    EXPECT_EQ(host.ChoiceDialogs, 0);
    EXPECT_EQ(ReadFileBytes(file), ReadFileBytes(Fixture("fruit.xml")));

    struct Case
    {
        const char* name;
        TDyNetExistingFileChoice choice;
        const char* expectedTitle;
    };
    // expectedTitle is the name of the document's first question after the choice. Cancel and
    // insert keep "Fruit study" first; only overwrite replaces it with "Other study".
    const Case cases[] = {
        {"cancel", TDyNetExistingFileChoice::Cancel, "Fruit study"},
        {"insert", TDyNetExistingFileChoice::Insert, "Fruit study"},
        {"overwrite", TDyNetExistingFileChoice::Overwrite, "Other study"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        host.Choice = c.choice;
        const int dialogs = host.ChoiceDialogs;
        ASSERT_TRUE(ExportToDyNetML(study.Blocks, study.Respondents, study.Items,
                                    FruitTitles(QStringLiteral("Other study")), host)
                        .ok());
        // Every export into the existing file asks exactly once more.
        EXPECT_EQ(host.ChoiceDialogs, dialogs + 1);
        TDNSystem document;
        ASSERT_TRUE(document.LoadFromFile(file).ok());
        EXPECT_EQ(document.MetaMatrixes().GetItem(0).Korvanta().GetItem(0).QuestionName(),
                  QString::fromLatin1(c.expectedTitle));
    }
}

// FindAttributeRow matches against the key column wherever it stands, here column 1.
TEST(FindAttributeRow, MatchesTheKeyColumnFoldingOnlyAsciiLetters)
{
    TSubjects respondents;
    // The key column is "Code", not the first column. A match on "Oslo" would therefore mean the
    // wrong column had been searched.
    SetTable(respondents, {QStringLiteral("Town"), QStringLiteral("Code")}, 1,
             {{QStringLiteral("Oslo"), QStringLiteral("R1")},
              {QStringLiteral("Bergen"), QStringLiteral("\u00c4r")},
              {QStringLiteral("Lund"), QStringLiteral("r10")}});
    struct Case
    {
        const char* name;
        QString id;
        int row;
    };
    const Case cases[] = {
        {"other case", QStringLiteral("r1"), 0},
        {"exact", QStringLiteral("r10"), 2},
        {"trailing blank", QStringLiteral("r1 "), 3},
        {"non-ASCII capital is not folded", QStringLiteral("\u00e4r"), 3},
        {"non-ASCII exact", QStringLiteral("\u00c4R"), 1},
        {"value of another column", QStringLiteral("Oslo"), 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(FindAttributeRow(respondents, c.id), c.row);
    }
}

/// The item's name is the column after the key whatever its variable (a label elsewhere, a categorical
/// column called "animal"); the further columns are properties.
TEST(FillQuestionItems, TakesIdFromTheKeyAndNameFromTheNextColumn)
{
    // header, key and row make a one-row item table. label is an optional label variable; id and
    // itemName are the expected item ID and name; properties are the expected "name=value" pairs.
    struct Case
    {
        const char* name;
        QStringList header;
        int key;
        QStringList row;
        QString label;
        QString id;
        QString itemName;
        QStringList properties; // name=value
    };
    // In every case the name is the first column after the key, other than the key itself, and the
    // remaining columns become properties. With only an ID column, the name is empty and there are
    // no properties.
    const Case cases[] = {
        {"key first, name column not called Name",
         {QStringLiteral("id"), QStringLiteral("animal"), QStringLiteral("class")},
         0,
         {QStringLiteral("dog"), QStringLiteral("Dog"), QStringLiteral("mammal")},
         QString(),
         QStringLiteral("dog"),
         QStringLiteral("Dog"),
         {QStringLiteral("class=mammal")}},
        {"a label variable elsewhere does not name the item",
         {QStringLiteral("ID"), QStringLiteral("Name"), QStringLiteral("Color")},
         0,
         {QStringLiteral("a"), QStringLiteral("Apple"), QStringLiteral("red")},
         QStringLiteral("Color"),
         QStringLiteral("a"),
         QStringLiteral("Apple"),
         {QStringLiteral("Color=red")}},
        {"key not first: the first other column names the item",
         {QStringLiteral("Name"), QStringLiteral("Color"), QStringLiteral("Code")},
         2,
         {QStringLiteral("Apple"), QStringLiteral("red"), QStringLiteral("a")},
         QString(),
         QStringLiteral("a"),
         QStringLiteral("Apple"),
         {QStringLiteral("Color=red")}},
        {"only the ID column",
         {QStringLiteral("ID")},
         0,
         {QStringLiteral("a")},
         QString(),
         QStringLiteral("a"),
         QString(),
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TSubjects items;
        SetTable(items, c.header, c.key, {c.row});
        // A label variable is set only in the one case that has one, which shows that it does not
        // choose the name column.
        if (!c.label.isEmpty()) {
            items.SetLabelVariable(c.label);
        }
        TDNSystem document;
        // The question is made inside a new meta matrix of a fresh document, so the item list
        // starts empty.
        const TDyNetKorvantaQuestion question = document.MetaMatrixes().Add().Korvanta().Add();
        FillQuestionItems(items, question);
        ASSERT_EQ(question.ItemList().Count(), 1);
        const TDyNetKorvantaQuestionItem item = question.ItemList().GetItem(0);
        EXPECT_EQ(item.ID(), c.id);
        EXPECT_EQ(item.Name(), c.itemName);
        // The first item gets order "1", and the item and each of its properties are typed as
        // strings.
        EXPECT_EQ(item.Order(), QStringLiteral("1"));
        EXPECT_EQ(item.DataType(), dtString);
        QStringList properties;
        for (int index = 0; index < item.Properties().Count(); ++index) {
            const TDyNetProperty property = item.Properties().GetItem(index);
            EXPECT_EQ(property.DataType(), dtString);
            properties << property.Name() + u'=' + property.Value();
        }
        EXPECT_EQ(properties, c.properties);
    }
}

TEST(DyNetTimePeriod, IsTheDateABlankAndTheTimeWithoutZone)
{
    // A fixed moment keeps the expected time text the same on every run.
    const QDateTime now(QDate(2024, 5, 3), QTime(14, 5, 7));
    const QString text = DyNetTimePeriod(now);
    // The date is the system locale's short date followed by one blank. Because the format depends
    // on the locale, the expected prefix is built from it.
    EXPECT_TRUE(text.startsWith(QLocale::system().toString(now.date(), QLocale::ShortFormat) + u' '));
    // Either a 24-hour or a 12-hour clock is accepted, as the locale decides.
    EXPECT_TRUE(text.contains(QStringLiteral("14:05:07")) || text.contains(QStringLiteral("2:05:07")));
    // The text carries no time zone.
    EXPECT_FALSE(text.contains(QStringLiteral("UTC")));
}

namespace {

/// The table by position: the header's names from FirstProperty on (letter case aside, as the translation
/// names the first columns "ID" and "Name"), then every row's cells.
QStringList AttributeDump(const TSubjects& subjects, int firstProperty)
{
    // Header names start at firstProperty and are lowercased, so the first columns, which the
    // translation names "ID" and "Name", cannot differ by letter case. The rows still dump every
    // cell from column 0, in column order.
    const TStringMatrix& data = subjects.Data();
    QStringList header;
    for (int column = firstProperty; column < data.ColCount(); ++column) {
        header << subjects.Variables().Name(column).toLower();
    }
    QStringList dump = {header.join(u'\t')};
    for (int row = 0; row < data.RowCount(); ++row) {
        QStringList cells;
        for (int column = 0; column < data.ColCount(); ++column) {
            cells << data.GetCell(column, row);
        }
        dump << cells.join(u'\t');
    }
    return dump;
}

/// \brief A study for the round trip: read from the data language, as File/Open reads it.
struct TRoundTripStudy
{
    // Name is the label used in the trace.
    const char* Name;
    // File returns the path of the study to read. It takes the case's temporary folder so that a
    // generated study can be written there.
    std::function<QString(const QTemporaryDir&)> File;
};

// Writes a generated study in the data language with CRLF between lines. EXPECT is used because
// gtest's ASSERT macros only work in functions that return void.
QString GeneratedStudyFile(const QTemporaryDir& dir, int items, int respondents)
{
    TStudyShape shape;
    shape.Items = items;
    shape.Respondents = respondents;
    const QString file = dir.filePath(QStringLiteral("generated.txt"));
    EXPECT_TRUE(
        WriteFileBytes(file, GenerateStudy(shape).ToDataLanguage().join(QStringLiteral("\r\n")).toUtf8()));
    return file;
}

/// Runs a reader that is no part of the program; the empty text when it is not installed.
QString RunTool(const QString& program, const QStringList& arguments, int& exitCode, QByteArray& output)
{
    // Looks for the program on the executable search path; an empty result means it is not
    // installed.
    const QString path = QStandardPaths::findExecutable(program);
    if (path.isEmpty()) {
        return QString();
    }
    QProcess process;
    process.start(path, arguments);
    // Waits up to 120,000 ms (two minutes). A program that did not exit normally reports exit code
    // -1.
    process.waitForFinished(120'000);
    exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    // Only standard output is kept; the Python reader prints its JSON there.
    output = process.readAllStandardOutput();
    return path;
}

} // namespace

/// A study exported to DyNetML reads back as the same study, by the program's own translation and by two
/// readers that are no part of it: xmllint finds well-formed XML, and a Python reader of the standard
/// library finds one node per respondent block holding its piles and their items in order, and one question
/// item per item row.
TEST(WriteDyNetML, ExportedStudiesReadBackWholeByTheTranslationAndIndependentReaders)
{
    // A study shipped in the data folder and a generated one with 200 items and 2,000 respondents,
    // large enough to stress the writer and the external readers.
    const TRoundTripStudy studies[] = {
        {"animals", [](const QTemporaryDir&) { return QStringLiteral(DATA_DIR "/animals.txt"); }},
        {"generated 200 x 2,000",
         [](const QTemporaryDir& dir) { return GeneratedStudyFile(dir, 200, 2000); }},
    };
    for (const TRoundTripStudy& study : studies) {
        SCOPED_TRACE(study.Name);
        QTemporaryDir dir;
        TPilesortsObject original;
        // The file is produced inside this case's folder and read as File/Open would read it.
        ASSERT_EQ(original.LoadFromFile(study.File(dir)).code(), 0);
        ASSERT_EQ(original.CheckIntegrity().code(), 0);

        const QString file = dir.filePath(QStringLiteral("study.xml"));
        TTestHost host;
        ASSERT_TRUE(WriteDyNetML(original.Pilesorts.Respondents, original.Respondents, original.Items, file,
                                 FruitTitles(original.Title), host)
                        .ok());

        // Back through the program's own translation: the same items with names and properties, the same
        // respondents with their attributes, the same piles with their labels (numbered from 1).
        const auto translated = TranslateDyNetML(file, host);
        ASSERT_TRUE(translated.ok());
        ASSERT_NE(translated.file(), nullptr);
        TPilesortsObject again;
        ASSERT_EQ(again.LoadFromFile(translated.file()->fileName()).code(), 0);
        EXPECT_EQ(again.CheckIntegrity().code(), 0) << again.CheckIntegrity().error().toStdString();
        // Items are compared from column 2 on and respondents from column 1 on, because the
        // translation renames those leading headers.
        EXPECT_EQ(AttributeDump(again.Items, 2), AttributeDump(original.Items, 2));
        EXPECT_EQ(AttributeDump(again.Respondents, 1), AttributeDump(original.Respondents, 1));
        // The blocks are copied before the pile IDs are renumbered; the Python comparison below
        // uses the piles' labels and items, not their IDs.
        std::vector<TRespPiles> blocks = original.Pilesorts.Respondents;
        for (TRespPiles& block : original.Pilesorts.Respondents) {
            for (size_t pile = 0; pile < block.Piles.size(); ++pile) {
                block.Piles[pile].ID = QString::number(pile + 1);
            }
        }
        EXPECT_EQ(PilesortsDump(again), PilesortsDump(original));

        // xmllint: well-formed. Read as a stream, which checks the same: building its tree of a large study
        // took xmllint many seconds of memory handling.
        int exitCode = -1;
        QByteArray output;
        // --stream checks well-formedness without building a tree in memory, and --noout keeps the
        // document off standard output.
        if (RunTool(QStringLiteral("xmllint"), {QStringLiteral("--noout"), QStringLiteral("--stream"), file},
                    exitCode, output)
                .isEmpty()) {
            // GTEST_SKIP returns from the test, so a missing xmllint also skips the remaining
            // studies and the Python check.
            GTEST_SKIP() << "xmllint is not installed (libxml2-utils)";
        }
        EXPECT_EQ(exitCode, 0) << "xmllint --noout --stream " << file.toStdString();

        // Python's ElementTree: the counts and the order of every pile.
        if (RunTool(QStringLiteral("python3"), {Fixture("dynetml_counts.py"), file, original.Title}, exitCode,
                    output)
                .isEmpty()) {
            GTEST_SKIP() << "python3 is not installed";
        }
        // A failed script leaves no JSON worth parsing, so the test stops here.
        ASSERT_EQ(exitCode, 0);
        const QJsonObject read = QJsonDocument::fromJson(output).object();
        EXPECT_EQ(read.value(QStringLiteral("problems")).toArray(), QJsonArray());
        QJsonArray itemIDs;
        for (const QString& id : original.Items.GetIDs()) {
            itemIDs.append(id);
        }
        // The question items must be exactly the study's item IDs, in row order.
        EXPECT_EQ(read.value(QStringLiteral("question_items")).toArray(), itemIDs);
        const QJsonArray nodes = read.value(QStringLiteral("nodes")).toArray();
        // One node per block, in block order; blocks is the copy with the original pile IDs.
        ASSERT_EQ(nodes.size(), qsizetype(blocks.size()));
        for (size_t index = 0; index < blocks.size(); ++index) {
            const QJsonObject node = nodes.at(qsizetype(index)).toObject();
            EXPECT_EQ(node.value(QStringLiteral("id")).toString(), blocks[index].ID);
            // A pile with neither label nor items leaves no element in the written file.
            QJsonArray piles;
            for (const TPile& pile : blocks[index].Piles) {
                // A pile with neither label nor items is left out of the expected list, because
                // the written file holds no element for it.
                if (pile.Label.isEmpty() && pile.Items.isEmpty()) {
                    continue;
                }
                piles.append(QJsonObject{{QStringLiteral("name"), pile.Label},
                                         {QStringLiteral("items"), QJsonArray::fromStringList(pile.Items)}});
            }
            EXPECT_EQ(node.value(QStringLiteral("piles")).toArray(), piles) << blocks[index].ID.toStdString();
        }
    }
}

namespace {

/// The node of a document's first node set with this ID, or an invalid node.
TDyNetNode NodeOf(TDNSystem& document, const QString& id)
{
    // Looks only in the first node set of the first meta matrix, and compares IDs exactly. Letter
    // case and trailing blanks count here, unlike the merge's matching, so the tests can tell
    // "R1", "r1" and "r1 " apart.
    const TDyNetNodeList nodes = document.MetaMatrixes().GetItem(0).Nodes().GetItem(0).NodeList();
    for (int index = 0; index < nodes.Count(); ++index) {
        if (nodes.GetItem(index).ID() == id) {
            return nodes.GetItem(index);
        }
    }
    // A default-constructed node is invalid; callers test it with IsValid.
    return TDyNetNode();
}

QStringList QuestionIDs(TDNSystem& document)
{
    QStringList ids;
    const TDyNetKorvantaQuestions questions = document.MetaMatrixes().GetItem(0).Korvanta();
    for (int index = 0; index < questions.Count(); ++index) {
        // Each question becomes "ID:name", so the check covers both the numbering and the titles
        // in document order.
        ids << questions.GetItem(index).ID() + u':' + questions.GetItem(index).QuestionName();
    }
    return ids;
}

/// A document holding node "R1" with the given response and, when asked, a question before the data's.
void WriteStartDocument(const QString& file, const QStringList& questions, const QString& nodeID)
{
    TDNSystem document;
    const TDyNetMetaMatrix meta = document.MetaMatrixes().Add();
    // Each entry must have the form "name|type": parts[1] is read without a check.
    for (const QString& question : questions) {
        const QStringList parts = question.split(u'|'); // name|type
        const TDyNetKorvantaQuestion added = meta.Korvanta().Add();
        // The ID is the question count right after the add, so the questions are numbered 1, 2, 3
        // in order.
        added.SetID(QString::number(meta.Korvanta().Count()));
        added.SetQuestionName(parts[0]);
        added.SetQuestionType(StrToQuestionType(parts[1]));
    }
    const TDyNetNodeSet nodeSet = meta.Nodes().Add();
    nodeSet.SetID(QStringLiteral("Visual Korvanta 1.0 - Pilesorts"));
    nodeSet.SetNodeType(ntAgent);
    // An empty nodeID gives a node set with no nodes.
    if (!nodeID.isEmpty()) {
        const TDyNetNode node = nodeSet.NodeList().Add();
        node.SetID(nodeID);
        // The start node's Age "kept" and its response 9 to "Colours" let a case check that the
        // merge leaves an existing node's data alone.
        AddAge(node, QStringLiteral("kept"));
        const TDyNetKorvantaResponse response = node.Responses().Add();
        response.SetResponseID(QStringLiteral("9"));
        response.SetQuestionName(QStringLiteral("Colours"));
        response.Piles().Add().SetName(QStringLiteral("first answer"));
    }
    ASSERT_TRUE(document.SaveToFile(file).ok());
}

} // namespace

/// The edge cases of the export and the merge, one row each: the start (none or a document), the data, what
/// is done, and what the written document holds.
TEST(ExportToDyNetML, EdgeCasesOfTheExportAndTheMerge)
{
    // Write exports anew, Merge inserts once, and MergeTwice inserts twice and compares the two
    // results. The two Cancel actions go through ExportToDyNetML and cancel its file dialog or its
    // overwrite-or-insert choice.
    enum class Action
    {
        Write,
        Merge,
        MergeTwice,
        CancelFileDialog,
        CancelChoice
    };
    struct Case
    {
        const char* name;
        // When both startQuestions and startNode are empty, no start document is written.
        QStringList startQuestions; // name|type; empty with no start node: no start document
        // NoNodes is a marker for a start document whose node set has no nodes; it is turned into
        // an empty ID before WriteStartDocument is called.
        QString startNode;          // a node answering another question; NoNodes: a document without nodes
        std::function<void(TFruitStudy&)> change;
        Action action;
        // expect checks the loaded result; it is null for the cancel cases, where no document is
        // loaded.
        std::function<void(TDNSystem&)> expect;
    };
    const auto none = [](TFruitStudy&) {};
    const QString NoNodes = QStringLiteral("(no nodes)");
    const Case cases[] = {
        {"no item rows: no question, every response answers question 1",
         {},
         QString(),
         [](TFruitStudy& s) {
             // An item table with a header and no rows.
             SetTable(s.Items, {QStringLiteral("ID"), QStringLiteral("Name")}, 0, {});
         },
         Action::Write,
         [](TDNSystem& d) {
             EXPECT_EQ(d.MetaMatrixes().GetItem(0).Korvanta().Count(), 0);
             EXPECT_EQ(NodeOf(d, QStringLiteral("r1")).Responses().GetItem(0).ResponseID(),
                       QStringLiteral("1"));
         }},
        {"no item rows merged: no question, every response answers question 1",
         {QStringLiteral("Colours|pile")},
         NoNodes,
         [](TFruitStudy& s) {
             // The start document has a pile question "Colours" and no nodes. The merge adds no
             // question, because the study has no items.
             SetTable(s.Items, {QStringLiteral("ID"), QStringLiteral("Name")}, 0, {});
         },
         Action::Merge,
         [](TDNSystem& d) {
             EXPECT_EQ(QuestionIDs(d), QStringList{QStringLiteral("1:Colours")});
             EXPECT_EQ(NodeOf(d, QStringLiteral("r1")).Responses().GetItem(0).ResponseID(),
                       QStringLiteral("1"));
             EXPECT_EQ(NodeOf(d, QStringLiteral("r2")).Responses().GetItem(0).ResponseID(),
                       QStringLiteral("1"));
         }},
        {"respondents with only the ID column: nodes without properties",
         {},
         QString(),
         [](TFruitStudy& s) {
             // With only the key column, there is nothing left to write as a property.
             SetTable(s.Respondents, {QStringLiteral("ID")}, 0,
                      {{QStringLiteral("r1")}, {QStringLiteral("r2")}});
         },
         Action::Write,
         [](TDNSystem& d) { EXPECT_EQ(NodeOf(d, QStringLiteral("r2")).Properties().Count(), 0); }},
        {"a block without a respondent row: properties with empty values",
         {},
         QString(),
         [](TFruitStudy& s) {
             // Block r9 has no row among the respondents, yet it still becomes a node, with the
             // Age property left empty.
             s.Blocks.push_back(MakeBlock(
                 QStringLiteral("r9"), {MakePile(QStringLiteral("1"), QString(), {QStringLiteral("fig")})}));
         },
         Action::Write,
         [](TDNSystem& d) {
             const TDyNetProperties properties = NodeOf(d, QStringLiteral("r9")).Properties();
             ASSERT_EQ(properties.Count(), 1);
             EXPECT_EQ(properties.GetItem(0).Name(), QStringLiteral("Age"));
             EXPECT_EQ(properties.GetItem(0).Value(), QString());
         }},
        {"a pile question of another title and a free list of this one: question 3",
         {QStringLiteral("Other study|pile"), QStringLiteral("Fruit study|freelist")},
         QString(),
         none,
         Action::Merge,
         [](TDNSystem& d) {
             // Neither question counts as the study's pile question, so the merge adds question 3
             // with the data title.
             EXPECT_EQ(QuestionIDs(d),
                       (QStringList{QStringLiteral("1:Other study"), QStringLiteral("2:Fruit study"),
                                    QStringLiteral("3:Fruit study")}));
             // r1 is a new node here, because the start document has questions but no nodes.
             EXPECT_EQ(NodeOf(d, QStringLiteral("r1")).Responses().GetItem(0).ResponseID(),
                       QStringLiteral("3"));
         }},
        {"no question: question 1",
         {},
         NoNodes,
         none,
         Action::Merge,
         [](TDNSystem& d) { EXPECT_EQ(QuestionIDs(d), QStringList{QStringLiteral("1:Fruit study")}); }},
        {"merging twice equals merging once",
         {QStringLiteral("Fruit study|pile")},
         QString(),
         none,
         Action::MergeTwice,
         [](TDNSystem& d) {
             // The existing pile question with the data title is reused, so the second merge
             // refills it instead of adding a question or a response.
             EXPECT_EQ(d.MetaMatrixes().GetItem(0).Korvanta().GetItem(0).ItemList().Count(), 3);
             EXPECT_EQ(NodeOf(d, QStringLiteral("r1")).Responses().Count(), 1);
             EXPECT_EQ(NodeOf(d, QStringLiteral("r1")).Responses().GetItem(0).Piles().Count(), 2);
         }},
        {"an answer to another question stays and a second response joins it",
         {},
         QStringLiteral("r1"),
         none,
         Action::Merge,
         [](TDNSystem& d) {
             // The start node r1 already answers "Colours" and gains the study's response as its
             // second one.
             const TDyNetNode r1 = NodeOf(d, QStringLiteral("r1"));
             ASSERT_EQ(r1.Responses().Count(), 2);
             EXPECT_EQ(r1.Responses().GetItem(0).QuestionName(), QStringLiteral("Colours"));
             EXPECT_EQ(r1.Responses().GetItem(0).Piles().GetItem(0).Name(), QStringLiteral("first answer"));
             EXPECT_EQ(r1.Responses().GetItem(1).QuestionName(), QStringLiteral("Fruit study"));
             EXPECT_EQ(r1.Properties().GetItem(0).Value(), QStringLiteral("kept"))
                 << "an existing node keeps them";
         }},
        {"A to Z match in either case",
         {},
         QStringLiteral("R1"),
         none,
         Action::Merge,
         [](TDNSystem& d) {
             // "r1" of the study matches node "R1", so no node "r1" is added.
             EXPECT_FALSE(NodeOf(d, QStringLiteral("r1")).IsValid());
             EXPECT_EQ(NodeOf(d, QStringLiteral("R1")).Responses().Count(), 2);
         }},
        {"a trailing blank is another ID",
         {},
         QStringLiteral("r1 "),
         none,
         Action::Merge,
         [](TDNSystem& d) {
             // "r1 " keeps only its old response, and the study's r1 becomes a new node.
             EXPECT_EQ(NodeOf(d, QStringLiteral("r1 ")).Responses().Count(), 1);
             EXPECT_EQ(NodeOf(d, QStringLiteral("r1")).Responses().Count(), 1);
         }},
        {"letters beyond Z are not folded",
         {},
         QStringLiteral("R\u00c4"),
         [](TFruitStudy& s) { s.Blocks[0].ID = QStringLiteral("r\u00e4"); },
         Action::Merge,
         [](TDNSystem& d) {
             EXPECT_EQ(NodeOf(d, QStringLiteral("R\u00c4")).Responses().Count(), 1);
             EXPECT_TRUE(NodeOf(d, QStringLiteral("r\u00e4")).IsValid());
         }},
        {"cancelling the save dialog writes nothing",
         {},
         QStringLiteral("r1"),
         none,
         Action::CancelFileDialog,
         nullptr},
        {"cancelling for an existing file writes nothing",
         {},
         QStringLiteral("r1"),
         none,
         Action::CancelChoice,
         nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("study.xml"));
        // Whether a start document exists depends only on the two start fields.
        const bool start = !c.startQuestions.isEmpty() || !c.startNode.isEmpty();
        if (start) {
            WriteStartDocument(file, c.startQuestions, c.startNode == NoNodes ? QString() : c.startNode);
        }
        // An empty array stands for a missing file, matching what ReadFileBytes is compared
        // against in the cancel cases.
        const QByteArray before = start ? ReadFileBytes(file) : QByteArray();
        TFruitStudy study;
        // Each case changes its own fresh fruit study.
        c.change(study);
        TTestHost host;
        // An ASSERT inside the lambda only leaves the lambda, so a failed merge is reported and
        // the case then goes on to its expect step.
        const auto merge = [&]() {
            const TWriteResult merged =
                InsertIntoDyNetML(study.Blocks, study.Respondents, study.Items, file, FruitTitles(), host);
            ASSERT_TRUE(merged.ok() && merged.outcome() == TWriteOutcome::Written);
        };
        switch (c.action) {
        case Action::Write:
            ASSERT_TRUE(
                WriteDyNetML(study.Blocks, study.Respondents, study.Items, file, FruitTitles(), host).ok());
            break;
        case Action::Merge:
            merge();
            break;
        case Action::MergeTwice: {
            merge();
            const QByteArray once = ReadFileBytes(file);
            merge();
            // The second merge must give the same bytes as the first.
            EXPECT_EQ(ReadFileBytes(file), once);
            break;
        }
        case Action::CancelFileDialog:
        case Action::CancelChoice:
            // Cancelling the choice needs an existing file to be chosen; cancelling the file
            // dialog needs an empty answer.
            host.ExportFile = c.action == Action::CancelChoice ? file : QString();
            host.Choice = TDyNetExistingFileChoice::Cancel;
            ASSERT_TRUE(
                ExportToDyNetML(study.Blocks, study.Respondents, study.Items, FruitTitles(), host).ok());
            // The choice dialog appears only when a file was chosen and already exists.
            EXPECT_EQ(host.ChoiceDialogs, c.action == Action::CancelChoice ? 1 : 0);
            EXPECT_EQ(ReadFileBytes(file), before);
            // Nothing else appears in the folder either, such as a temporary file left behind by
            // the cancelled export.
            EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("study.xml")});
            break;
        }
        if (c.expect) {
            TDNSystem document;
            ASSERT_TRUE(document.LoadFromFile(file).ok());
            c.expect(document);
        }
        // None of these cases may show a message box.
        EXPECT_TRUE(host.Messages.isEmpty());
    }
}

/// A property whose name the data language reads as nothing (empty, blanks, a comment, characters it cannot
/// hold, an empty quoted value) keeps a column name of its own, as a header cell of no name does when read:
/// "na", then "na_2". The header then fits the rows, the later names stay over their values, and the study
/// is written back with a header that fits its rows.
TEST(TranslateDyNetML, APropertyOfNoNameGetsAColumnNameOfItsOwn)
{
    struct Case
    {
        // xmlName is inserted into the XML as it stands, so entities such as &quot; and &#9; are
        // decoded by the XML reader.
        const char* name;
        QByteArray xmlName;
    };
    // Each name reads as nothing in the data language: it is empty, only blank, an empty quoted
    // value, a comment, or a character the data language cannot hold.
    const Case cases[] = {
        {"empty", ""},
        {"a blank", " "},
        {"blanks and a TAB", " &#9; "},
        {"an empty quoted value", "&quot;&quot;"},
        {"a comment", "{}"},
        {"a line comment", "//"},
        {"a control character", "&#1;"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir folder;
        const QString document = folder.filePath(QStringLiteral("nameless.xml"));
        // The same opening serves the node's property and the item's property; each use is then
        // completed with its own value ("blue" or "red").
        const QByteArray property = "<property name=\"" + c.xmlName + "\" value=\"";
        // The node also gets a property with an empty name and value "x", after Town, so the
        // respondents have two nameless columns.
        ASSERT_TRUE(WriteFileBytes(
            document, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<DynamicNetwork><MetaMatrix><nodes>"
                      "<nodeset id=\"people\" type=\"agent\"><node id=\"r1\"><properties>"
                      "<property name=\"Age\" value=\"34\"/>" +
                          property +
                          "blue\"/><property name=\"Town\" value=\"Oslo\"/><property name=\"\" "
                          "value=\"x\"/></properties></node></nodeset></nodes>"
                          "<Korvanta_Question ID=\"1\" Question_Name=\"Fruits\" Question_Type=\"pile\">"
                          "<Korvanta_Question_Item ID=\"apple\" Name=\"Apple\"><properties>" +
                          property +
                          "red\"/><property name=\"Size\" value=\"3\"/></properties>"
                          "</Korvanta_Question_Item></Korvanta_Question></MetaMatrix>"
                          "</DynamicNetwork>\n"));
        const QString text = TranslateDyNetMLText(document);
        // The item's nameless property becomes a column named "na" between Name and Size.
        EXPECT_TRUE(text.contains(QStringLiteral("\r\nID\tName\tna\tSize\r\napple\tApple\tred\t3\r\n")))
            << text.toStdString();
        // Both nameless respondent columns are written as "na". The reader tells them apart, as
        // the later checks show.
        EXPECT_TRUE(text.contains(QStringLiteral("\r\nID\tAge\tna\tTown\tna\r\nr1\t34\tblue\tOslo\tx\r\n")))
            << text.toStdString();

        // The study read from the translation, and again from what Save As writes of it
        const QString translated = folder.filePath(QStringLiteral("translated.txt"));
        ASSERT_TRUE(WriteFileBytes(translated, text.toUtf8()));
        TCaptureLogSink log;
        TPilesortsObject data;
        ASSERT_EQ(data.LoadFromFile(translated).code(), 0);
        QStringList written;
        // WriteDataSections produces the text that Save As writes; reading it back checks that the
        // header still fits the rows.
        data.WriteDataSections(written);
        const QString saved = folder.filePath(QStringLiteral("saved.txt"));
        ASSERT_TRUE(WriteFileBytes(saved, written.join(QStringLiteral("\r\n")).toUtf8()));
        TPilesortsObject again;
        ASSERT_EQ(again.LoadFromFile(saved).code(), 0);
        // The study read from the translation and the one read from the saved text must match in
        // names, values and IDs.
        for (const TPilesortsObject* study : {&data, &again}) {
            // The second "na" becomes "na_2", so every value stays under its own column.
            EXPECT_EQ(study->Respondents.GetVariableNames(),
                      (QStringList{"ID", "Age", "na", "Town", "na_2"}));
            EXPECT_EQ(study->Respondents.Data().GetRow(0), (QStringList{"r1", "34", "blue", "Oslo", "x"}));
            EXPECT_EQ(study->Respondents.GetIDs(), QStringList{"r1"});
            EXPECT_EQ(study->Items.GetVariableNames(), (QStringList{"ID", "Name", "na", "Size"}));
            EXPECT_EQ(study->Items.Data().GetRow(0), (QStringList{"apple", "Apple", "red", "3"}));
        }
        // Save As writes the renamed header, so the next read finds no repeated name.
        EXPECT_TRUE(written.contains(QStringLiteral("ID\tAge\tna\tTown\tna_2")))
            << written.join(u'\n').toStdString();
    }
}
