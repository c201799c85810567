// SPDX-License-Identifier: MIT
#include "interchange/DNComp.h"
#include "interchange/uExpPSDN.h"

#include "core/uPilesorts.h"

#include "common/TestSupport.h"

#include "bench/StudyGenerator.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <pugixml.hpp>

#include <string>
#include <utility>

namespace {

// Checks the DyNetML document class TDNSystem: loading fixtures and hand-built files, saving to a
// file or to bytes, round trips that must settle after one save, failed loads and saves, counting
// of unmapped content, the Active flag, and zero-based display names. Data enters through
// LoadFromFile or through the Add/Set handles of the object model and leaves through SaveToFile or
// SaveToBytes. The last two tests compare those saved bytes with a reference route defined here,
// which builds a pugixml tree from the same records and runs TidyXMLText over its one-line output.
// The generated-study test also runs the export and merge functions, using the silent export host
// declared first.
class TQuietExportHost : public IDyNetExportHost
{
public:
    // Status updates from the export are dropped.
    void SetStatusText(const QString&) override {}
    // Any message the export shows is recorded as a test failure, and the test goes on running.
    void ShowMessage(const QString& text) override { ADD_FAILURE() << text.toStdString(); }
    // No file is ever chosen here, because the tests give the target path to the export calls
    // directly.
    QString ChooseExportFile() override { return QString(); }
    // If the export asks whether to overwrite or insert into an existing file, the answer is
    // Cancel.
    TDyNetExistingFileChoice ChooseOverwriteOrInsert() override { return TDyNetExistingFileChoice::Cancel; }
};

// Resolves a fixture name through TestDataPath under the relative folder interchange/DNComp/, so
// "full.xml" is looked up as interchange/DNComp/full.xml.
QString Fixture(const char* name)
{
    return TestDataPath(QStringLiteral("interchange/DNComp/") + QLatin1String(name));
}

} // namespace

TEST(TDNSystem, EmptyDocumentSavesAsTheTidiedEmptyDocument)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("empty.xml"));
    TDNSystem document;
    // A new document stays inactive until a load succeeds.
    EXPECT_FALSE(document.Active());
    EXPECT_EQ(document.MetaMatrixes().Count(), 0);
    ASSERT_TRUE(document.SaveToFile(file).ok());
    // The root is written as a start tag and an end tag on their own CRLF lines, never as a
    // self-closed element.
    EXPECT_EQ(ReadFileBytes(file),
              QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<DynamicNetwork>\r\n"
                         "</DynamicNetwork>\r\n"));
    // The saved empty document loads again.
    TDNSystem again;
    ASSERT_TRUE(again.LoadFromFile(file).ok());
    // A successful load sets Active even when the file holds no records.
    EXPECT_TRUE(again.Active());
    EXPECT_EQ(again.MetaMatrixes().Count(), 0);
    EXPECT_EQ(again.UnmappedCount(), 0);
}

/// A hand-written document with every element and attribute of the mapping loads completely, and saving and
/// loading it again gives the same tree; a second save is byte-identical.
TEST(TDNSystem, FullDocumentSurvivesSaveAndLoad)
{
    TDNSystem document;
    ASSERT_TRUE(document.LoadFromFile(Fixture("full.xml")).ok());
    // On failure, the first unmapped item is printed so the cause is visible.
    EXPECT_EQ(document.UnmappedCount(), 0) << document.FirstUnmapped().toStdString();

    // Spot checks through the object model, one per level and element kind.
    TDyNetMetaMatrixes metaMatrixes = document.MetaMatrixes();
    // full.xml holds two meta-matrixes, and the checks below read the first one.
    ASSERT_EQ(metaMatrixes.Count(), 2);
    const TDyNetMetaMatrix meta = metaMatrixes.GetItem(0);
    EXPECT_EQ(meta.TimePeriod(), QStringLiteral("2024-05-03"));
    EXPECT_EQ(meta.Properties().GetItem(0).Value(), QStringLiteral("Fruit & veg"));
    EXPECT_EQ(meta.Measures().GetItem(0).Inputs().GetItem(1).ID(), QStringLiteral("fruits"));
    ASSERT_EQ(meta.Nodes().Count(), 2);
    // The first node of the first node set.
    const TDyNetNode r1 = meta.Nodes().GetItem(0).NodeList().GetItem(0);
    EXPECT_EQ(r1.PetriType(), QStringLiteral("place"));
    EXPECT_EQ(r1.Properties().GetItem(1).Value(), QStringLiteral("Åre"));
    EXPECT_EQ(r1.Ports().GetItem(1).PortType(), ptOutput);
    const TDyNetKorvantaResponse response = r1.Responses().GetItem(0);
    EXPECT_EQ(response.ItemList().GetItem(0).Value(), QStringLiteral("kiwi"));
    EXPECT_EQ(response.Piles().GetItem(0).Items().GetItem(1).Value(), QStringLiteral("pear"));
    // A pile without a Name attribute reads back as an empty string.
    EXPECT_TRUE(response.Piles().GetItem(1).Name().isEmpty());
    EXPECT_EQ(response.Pairs().GetItem(0).PairC(), QStringLiteral("lemon"));
    EXPECT_EQ(meta.Nodes().GetItem(1).NodeType(), ntKnowledge);
    const TDyNetGraph graph = meta.Networks().GetItem(0);
    // Directed() is read with value(), so the fixture must set the directed flag on this graph.
    EXPECT_TRUE(graph.Directed().value());
    EXPECT_EQ(graph.Edges().GetItem(0).TargetPort(), QStringLiteral("in"));
    EXPECT_EQ(graph.Edges().GetItem(0).Properties().GetItem(0).DataType(), dtDouble);
    EXPECT_EQ(graph.Properties().GetItem(0).Value(), QStringLiteral("likes"));
    EXPECT_EQ(meta.Korvanta().GetItem(1).QuestionType(), qtMultipleChoice);
    EXPECT_EQ(meta.Korvanta().GetItem(0).ItemList().GetItem(0).Measures().GetItem(0).Value(),
              QStringLiteral("0.9"));

    QTemporaryDir dir;
    const QString first = dir.filePath(QStringLiteral("first.xml"));
    const QString second = dir.filePath(QStringLiteral("second.xml"));
    // The hand-written fixture may be laid out differently from a save, so bytes are compared only
    // between the first and second saves, while SameContent compares the loaded trees.
    ASSERT_TRUE(document.SaveToFile(first).ok());
    TDNSystem reloaded;
    ASSERT_TRUE(reloaded.LoadFromFile(first).ok());
    EXPECT_EQ(reloaded.UnmappedCount(), 0);
    EXPECT_TRUE(reloaded.DataSet().SameContent(document.DataSet()));
    ASSERT_TRUE(reloaded.SaveToFile(second).ok());
    EXPECT_EQ(ReadFileBytes(second), ReadFileBytes(first));
}

TEST(TDNSystem, SavedFileHasOneTagPerLineAndNoEmptyAttributes)
{
    TDNSystem document;
    // Each Add creates one record at its level and returns a handle; writes through the handles
    // land in the document.
    const TDyNetNode node = document.MetaMatrixes().Add().Nodes().Add().NodeList().Add();
    node.SetID(QStringLiteral("r1"));
    const TDyNetProperty property = node.Properties().Add();
    property.SetName(QStringLiteral("Age"));
    property.SetDataType(dtString);
    // The property's value is never set, so the expected line carries only name and type and no
    // empty value attribute.
    const TResult<QByteArray> bytes = document.SaveToBytes();
    ASSERT_TRUE(bytes.ok());
    // Each tag has its own CRLF line, and the empty lines are part of the exact expected bytes, so
    // any change to the save's layout must change this text as well.
    const QByteArray expected = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
                                "<DynamicNetwork>\r\n"
                                "<MetaMatrix>\r\n"
                                "\r\n"
                                "\r\n"
                                "<nodes>\r\n"
                                "<nodeset>\r\n"
                                "<node id=\"r1\">\r\n"
                                "<properties>\r\n"
                                "<property name=\"Age\" type=\"string\"/>\r\n"
                                "</properties>\r\n"
                                "\r\n"
                                "\r\n"
                                "</node>\r\n"
                                "</nodeset>\r\n"
                                "</nodes>\r\n"
                                "\r\n"
                                "</MetaMatrix>\r\n"
                                "</DynamicNetwork>\r\n";
    EXPECT_EQ(bytes.value(), expected);
}

TEST(TDNSystem, HostileValuesSurviveSaveAndLoad)
{
    // Each value contains quotes, markup, entities, outer spaces, a tab, CR/LF or non-ASCII text
    // that the writer must escape and the reader must restore.
    const QStringList values = {
        QStringLiteral("a\"><b c=\"\"/>"),
        QStringLiteral("<DynamicNetwork/>"),
        QStringLiteral("x & y &amp;"),
        QStringLiteral("'single' \"double\""),
        QStringLiteral(" lead and trail "),
        QStringLiteral("tab\there"),
        QStringLiteral("line\r\nend"),
        QStringLiteral("Ärger ünd 日本"),
        QStringLiteral("=\"\""),
        QStringLiteral("/>"),
    };
    TDNSystem document;
    const TDyNetProperties properties = document.MetaMatrixes().Add().Properties();
    // Each string is used both as the name and as the value of its own property, in list order.
    for (const QString& value : values) {
        const TDyNetProperty property = properties.Add();
        property.SetName(value);
        property.SetValue(value);
    }
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("hostile.xml"));
    ASSERT_TRUE(document.SaveToFile(file).ok());

    TDNSystem reloaded;
    ASSERT_TRUE(reloaded.LoadFromFile(file).ok());
    EXPECT_EQ(reloaded.UnmappedCount(), 0);
    const TDyNetProperties read = reloaded.MetaMatrixes().GetItem(0).Properties();
    // An equal count shows that no value was split into extra properties or merged into another
    // one.
    ASSERT_EQ(read.Count(), values.size());
    for (int index = 0; index < values.size(); ++index) {
        // Adds the value being checked to any failure message.
        SCOPED_TRACE(values[index].toStdString());
        EXPECT_EQ(read.GetItem(index).Name(), values[index]);
        EXPECT_EQ(read.GetItem(index).Value(), values[index]);
    }
}

TEST(TDNSystem, FailedLoadKeepsThePreviousDocument)
{
    struct Case
    {
        const char* name;
        QString file;
    };
    // Each case is a trace label and a source that cannot be loaded: a file that does not exist,
    // text that is not well-formed, the wrong root element, or a folder.
    const Case cases[] = {
        {"missing file", Fixture("no-such-file.xml")},
        {"not well-formed", Fixture("malformed.xml")},
        {"root is not DynamicNetwork", Fixture("wrongroot.xml")},
        {"a folder", TestDataPath(QStringLiteral("interchange/DNComp"))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from a fresh document loaded from full.xml, so the state left by one
        // case does not carry into the next.
        TDNSystem document;
        ASSERT_TRUE(document.LoadFromFile(Fixture("full.xml")).ok());
        const TStatus loaded = document.LoadFromFile(c.file);
        EXPECT_FALSE(loaded.ok());
        EXPECT_FALSE(loaded.error().isEmpty());
        // The failed load clears Active even though the tree from full.xml is kept.
        EXPECT_FALSE(document.Active());
        // The two meta-matrixes and the time period of full.xml are still in place after the
        // failure.
        EXPECT_EQ(document.MetaMatrixes().Count(), 2);
        EXPECT_EQ(document.MetaMatrixes().GetItem(0).TimePeriod(), QStringLiteral("2024-05-03"));
    }
}

TEST(TDNSystem, ContentOutsideTheMappingIsCounted)
{
    TDNSystem document;
    ASSERT_TRUE(document.LoadFromFile(Fixture("foreign.xml")).ok());
    // xmlns, MetaNetwork, extra="yes", the text "note" and the comment
    EXPECT_EQ(document.UnmappedCount(), 5);
    // The description has the form "attribute <name> of <element>", and the first one found is
    // reported.
    EXPECT_EQ(document.FirstUnmapped(), QStringLiteral("attribute xmlns of DynamicNetwork"));
    // What is mapped is still read.
    ASSERT_EQ(document.MetaMatrixes().Count(), 1);
    EXPECT_EQ(document.MetaMatrixes().GetItem(0).Nodes().GetItem(0).NodeList().GetItem(0).ID(),
              QStringLiteral("r1"));
}

TEST(TDNSystem, ActiveAndXMLDataFileFollowLoads)
{
    TDNSystem document;
    // With no file name set, SetActive(true) returns success and loads nothing.
    EXPECT_TRUE(document.SetActive(true).ok()); // no file named: nothing happens
    EXPECT_FALSE(document.Active());
    document.SetXMLDataFile(Fixture("full.xml"));
    ASSERT_TRUE(document.SetActive(true).ok());
    EXPECT_TRUE(document.Active());
    // Setting the same name again leaves the flag alone.
    document.SetXMLDataFile(Fixture("full.xml")); // the same name changes nothing
    EXPECT_TRUE(document.Active());
    document.MetaMatrixes().Add();
    // The Add brought the in-memory count to three; reloading from the file replaces the tree, so
    // the count is back to the file's two.
    ASSERT_TRUE(document.SetActive(true).ok()); // reloads
    EXPECT_EQ(document.MetaMatrixes().Count(), 2);
    // A different name clears Active without loading anything, so the tree is not touched.
    document.SetXMLDataFile(Fixture("foreign.xml"));
    EXPECT_FALSE(document.Active());
    EXPECT_EQ(document.MetaMatrixes().Count(), 2);

    // A failed reload of the same name clears the flag and keeps the tree.
    QTemporaryDir dir;
    const QString copy = dir.filePath(QStringLiteral("copy.xml"));
    ASSERT_TRUE(QFile::copy(Fixture("full.xml"), copy));
    // The reload below fails, which shows that LoadFromFile records the copy's path as the name
    // that SetActive reloads.
    ASSERT_TRUE(document.LoadFromFile(copy).ok());
    // Writing an unterminated tag over the copy makes the next reload fail.
    ASSERT_TRUE(WriteFileBytes(copy, "<broken"));
    EXPECT_FALSE(document.SetActive(true).ok());
    EXPECT_FALSE(document.Active());
    EXPECT_EQ(document.MetaMatrixes().Count(), 2);
}

TEST(TDNSystem, SaveReplacesTheTargetOnlyWhenComplete)
{
    QTemporaryDir dir;
    TDNSystem document;
    document.MetaMatrixes().Add().SetTimePeriod(QStringLiteral("new"));

    // An existing file is replaced, never appended to.
    const QString file = dir.filePath(QStringLiteral("doc.xml"));
    // The file already holds other bytes, so the reload below can only succeed if the save
    // replaced them all.
    ASSERT_TRUE(
        WriteFileBytes(file, "old content that is much longer than anything else in this test .........."));
    ASSERT_TRUE(document.SaveToFile(file).ok());
    TDNSystem reloaded;
    ASSERT_TRUE(reloaded.LoadFromFile(file).ok());
    EXPECT_EQ(reloaded.MetaMatrixes().GetItem(0).TimePeriod(), QStringLiteral("new"));

    // A target that cannot be written fails the save and stays as it was.
    const QString folder = dir.filePath(QStringLiteral("folder.xml"));
    // A folder with the target's name cannot be replaced by a file.
    ASSERT_TRUE(QDir().mkpath(folder));
    EXPECT_FALSE(document.SaveToFile(folder).ok());
    EXPECT_TRUE(QFileInfo(folder).isDir());
    // A save into a parent folder that does not exist fails rather than creating that folder.
    EXPECT_FALSE(document.SaveToFile(dir.filePath(QStringLiteral("missing/doc.xml"))).ok());
    // entryList with QDir::Files lists files only, so the folder is left out and doc.xml must be
    // the only file: the failed saves left no other file behind.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("doc.xml")});
}

/// The tidy pass removes one level of empty elements; what it would remove at any depth is left out at once,
/// so a saved document loads as what the next save writes again.
TEST(TDNSystem, ASavedDocumentSettlesAtTheFirstSave)
{
    struct Case
    {
        const char* name;
        const char* pile; // the inside of a response
    };
    // In each case, piles and items become empty only once the empty item or empty value is
    // dropped, which is the depth that one tidy pass alone would miss.
    const Case cases[] = {
        {"a pile whose only item is empty", "<Korvanta_Pile><Korvanta_Item Value=\"\"/></Korvanta_Pile>"},
        {"nested empty piles",
         "<Korvanta_Pile></Korvanta_Pile><Korvanta_Pile><Korvanta_Item/></Korvanta_Pile>"},
        {"an empty item beside a full one",
         "<Korvanta_Pile Name=\"p\"><Korvanta_Item Value=\"\"/><Korvanta_Item Value=\"a\"/></Korvanta_Pile>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        const QString source = dir.filePath(QStringLiteral("source.xml"));
        // Each case's piles are placed inside a minimal document with one meta-matrix, node set,
        // node and response.
        ASSERT_TRUE(
            WriteFileBytes(source, QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<DynamicNetwork>"
                                              "<MetaMatrix timePeriod=\"1\"><nodes><nodeset id=\"s\">"
                                              "<node id=\"r1\"><Korvanta_Response Response_ID=\"1\">") +
                                       c.pile +
                                       "</Korvanta_Response></node></nodeset></nodes></MetaMatrix>"
                                       "</DynamicNetwork>\r\n"));
        QByteArray previous;
        QString file = source;
        // Each round loads the file written by the round before, so save 2 loads save 1 and save 3
        // loads save 2.
        for (int save = 1; save <= 3; ++save) {
            TDNSystem document;
            ASSERT_TRUE(document.LoadFromFile(file).ok());
            const TResult<QByteArray> bytes = document.SaveToBytes();
            ASSERT_TRUE(bytes.ok());
            // The first save comes from the hand-written source and is not compared; the later
            // ones must repeat it byte for byte.
            if (save > 1) {
                EXPECT_EQ(bytes.value(), previous) << "save " << save;
            }
            previous = bytes.value();
            file = dir.filePath(QStringLiteral("save%1.xml").arg(save));
            ASSERT_TRUE(WriteFileBytes(file, previous));
        }
    }
}

/// A record without any attribute or child is written as a start and an end tag: as an empty element the
/// tidy pass would remove it, and the saved document (a merged file too) would lose it.
TEST(TDNSystem, RecordsWithoutAnyValueAreSavedAndReadBack)
{
    struct Case
    {
        const char* name;
        const char* meta; // the inside of a meta-matrix
    };
    // Each case holds a record with no attributes and no children, alone or next to records that
    // do have them.
    const Case cases[] = {
        {"an empty node set", "<nodes><nodeset/></nodes>"},
        {"an empty node set beside a full one",
         "<nodes><nodeset/><nodeset id=\"s\"><node id=\"r1\"/></nodeset></nodes>"},
        {"an empty pile", "<nodes><nodeset id=\"s\"><node id=\"r1\"><Korvanta_Response Response_ID=\"1\">"
                          "<Korvanta_Pile/></Korvanta_Response></node></nodeset></nodes>"},
        {"an empty response and an empty node",
         "<nodes><nodeset id=\"s\"><node/><node id=\"r1\"><Korvanta_Response/></node></nodeset></nodes>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        const QString source = dir.filePath(QStringLiteral("source.xml"));
        ASSERT_TRUE(WriteFileBytes(source, QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
                                                      "<DynamicNetwork><MetaMatrix timePeriod=\"1\">") +
                                               c.meta + "</MetaMatrix></DynamicNetwork>\r\n"));
        TDNSystem document;
        ASSERT_TRUE(document.LoadFromFile(source).ok());
        // Empty records still count as mapped content.
        ASSERT_EQ(document.UnmappedCount(), 0);
        const QString saved = dir.filePath(QStringLiteral("saved.xml"));
        ASSERT_TRUE(document.SaveToFile(saved).ok());
        TDNSystem again;
        ASSERT_TRUE(again.LoadFromFile(saved).ok());
        // On failure the saved bytes are printed so the missing record can be seen.
        EXPECT_TRUE(again.DataSet().SameContent(document.DataSet())) << ReadFileBytes(saved).toStdString();
        // The node-set count is checked directly, because an empty node set is the record most
        // likely to be lost.
        EXPECT_EQ(again.MetaMatrixes().GetItem(0).Nodes().Count(),
                  document.MetaMatrixes().GetItem(0).Nodes().Count());
        const TResult<QByteArray> second = again.SaveToBytes();
        ASSERT_TRUE(second.ok());
        // Saving the reloaded document gives the same bytes that were written to the file.
        EXPECT_EQ(second.value(), ReadFileBytes(saved));
    }
}

TEST(TDNSystem, ElementsAreNamedByTheirIndex)
{
    TDNSystem document;
    const TDyNetMetaMatrix meta = document.MetaMatrixes().Add();
    const TDyNetNodeList nodes = meta.Nodes().Add().NodeList();
    nodes.Add();
    nodes.Add();
    const TDyNetNode third = nodes.Add();
    // A display name is the kind of record and its zero-based index in its own list, so the third
    // node added is "Node 2".
    EXPECT_EQ(third.DisplayName(), QStringLiteral("Node 2"));
    EXPECT_EQ(nodes.GetItem(0).DisplayName(), QStringLiteral("Node 0"));
    EXPECT_EQ(document.MetaMatrixes().GetItem(0).DisplayName(), QStringLiteral("MetaMatrix 0"));
    EXPECT_EQ(meta.Nodes().GetItem(0).DisplayName(), QStringLiteral("NodeSet 0"));
    const TDyNetKorvantaResponse response = third.Responses().Add();
    const TDyNetKorvantaPiles piles = response.Piles();
    piles.Add();
    // The second pile in the response is "KorvantaPile 1".
    EXPECT_EQ(piles.Add().DisplayName(), QStringLiteral("KorvantaPile 1"));
    // Numbering restarts in each list, so the first item of the second pile is "KorvantaItem 0".
    EXPECT_EQ(piles.GetItem(1).Items().Add().DisplayName(), QStringLiteral("KorvantaItem 0"));
    EXPECT_EQ(response.DisplayName(), QStringLiteral("KorvantaResponse 0"));
    EXPECT_EQ(third.Properties().Add().DisplayName(), QStringLiteral("Property 0"));
    EXPECT_EQ(meta.Korvanta().Add().DisplayName(), QStringLiteral("KorvantaQuestion 0"));
    EXPECT_EQ(meta.Korvanta().GetItem(0).ItemList().Add().DisplayName(),
              QStringLiteral("KorvantaQuestionItem 0"));
}

namespace {

/// The save as it was first built, kept here as the reference for the bytes of every save: the records as
/// a pugixml tree, written on one line, then the tidy pass over that text.
bool ReferenceWriteRecord(pugi::xml_node& parent, const TDNRecord& record)
{
    // The schema gives the element name, the attribute name of each field and the schemas of the
    // nested record sets.
    const TDNSetSchema& schema = record.Schema();
    pugi::xml_node element = parent.append_child(schema.Element);
    bool noValue = true;
    // Only non-empty fields become attributes, in schema order; noValue stays true when none was
    // written.
    for (size_t field = 0; field < schema.Fields.size(); ++field) {
        const QString& value = record.FieldAt(static_cast<int>(field));
        if (!value.isEmpty()) {
            noValue = false;
            // set_value reads a C string, so a value holding a NUL is cut at that point; a leading
            // NUL leaves an attribute with no text.
            element.append_attribute(schema.Fields[field].Attribute).set_value(value.toUtf8().constData());
        }
    }
    for (size_t nested = 0; nested < schema.Nested.size(); ++nested) {
        const TDNRecordSet& set = record.NestedAt(static_cast<int>(nested));
        // A nested set without a container element writes its records straight under this element;
        // otherwise one container element is added for each nested set, even when the set is
        // empty, and the tidy pass deals with the empty container.
        pugi::xml_node holder = element;
        if (set.Schema().Container != nullptr) {
            holder = element.append_child(set.Schema().Container);
        }
        for (int index = 0; index < set.Count(); ++index) {
            ReferenceWriteRecord(holder, *set.At(index));
        }
    }
    // A record with no attributes and no children gets an empty text node, so pugixml writes a
    // start and an end tag instead of a self-closed element that the tidy pass would remove.
    if (!element.first_child() && noValue) {
        element.append_child(pugi::node_pcdata);
    }
    return true;
}

// Collects pugixml's output into one byte array.
class TReferenceBytes : public pugi::xml_writer
{
public:
    void write(const void* data, size_t size) override
    {
        // Chunks are appended in the order pugixml writes them.
        Bytes.append(static_cast<const char*>(data), static_cast<qsizetype>(size));
    }
    QByteArray Bytes;
};

QByteArray ReferenceSave(const TDNSystem& document)
{
    // The tree starts from the same empty document that the save itself uses.
    const QByteArray empty = DyNetEmptyDocument();
    pugi::xml_document tree;
    // parse_declaration keeps the declaration as a node, so the declaration written is the empty
    // document's own.
    tree.load_buffer(empty.constData(), static_cast<size_t>(empty.size()),
                     pugi::parse_default | pugi::parse_declaration);
    pugi::xml_node root = tree.document_element();
    for (int index = 0; index < document.DataSet().Count(); ++index) {
        ReferenceWriteRecord(root, *document.DataSet().At(index));
    }
    // An empty root gets a text node as well, which gives the start and end tag pair seen in the
    // empty-document test.
    if (!root.first_child()) {
        root.append_child(pugi::node_pcdata);
    }
    TReferenceBytes writer;
    // format_raw writes the whole tree with no indentation or line breaks; TidyXMLText then gives
    // the final line layout.
    tree.save(writer, "", pugi::format_raw, pugi::encoding_utf8);
    return TidyXMLText(writer.Bytes);
}

} // namespace

/// The save writes its text straight from the records; its bytes are those of the tree-and-tidy route on
/// every kind of value and record shape: escapes, control characters, non-ASCII and broken UTF-16, values
/// holding markup, NULs that cut a value (to nothing, too), records and containers without content.
TEST(TDNSystem, SavedBytesAreThoseOfTheTreeAndTidyRoute)
{
    // Every character from 1 to 127, so each control character and ASCII character is escaped or
    // kept exactly as the reference does it.
    QString every;
    for (char16_t c = 1; c < 128; ++c) {
        every += QChar(c);
    }
    const QString values[] = {
        every,
        QStringLiteral("Åre \u00e9t\u00e9 \u4e2d\u6587 \U0001F600"),
        QString(QChar(0xD800)) + QStringLiteral("lone") + QChar(0xDC00),
        QStringLiteral("a=\"\" b=\"\"/><x/>"),
        QStringLiteral("/>"),
        QStringLiteral("<x/>"),
        QStringLiteral("></a><b>"),
        QStringLiteral("  spaced  "),
        QString(QChar(0)) + QStringLiteral("cut to nothing"),
        QStringLiteral("cut") + QChar(0) + QStringLiteral("here"),
        QStringLiteral("\u00e9") + QChar(0) + QStringLiteral("cut after non-ASCII"),
        QString(QChar(0)) + QStringLiteral("\u00e9 cut to nothing"),
        QStringLiteral("\r\n\t"),
    };
    for (const QString& value : values) {
        SCOPED_TRACE(value.toUtf8().toStdString());
        TDNSystem document;
        // The value is placed in every kind of record: time period, property name, node id,
        // question name, pile item, pile name, edge name and question item name.
        const TDyNetMetaMatrix meta = document.MetaMatrixes().Add();
        meta.SetTimePeriod(value);
        meta.Properties().Add().SetName(value);
        const TDyNetNodeList nodes = meta.Nodes().Add().NodeList();
        const TDyNetNode node = nodes.Add();
        node.SetID(value);
        // A node with no value and no children, which tests the start-and-end-tag padding.
        nodes.Add(); // without any value
        const TDyNetKorvantaResponse response = node.Responses().Add();
        response.SetQuestionName(value);
        const TDyNetKorvantaPile pile = response.Piles().Add(); // only its item has a value
        pile.Items().Add().SetValue(value);
        response.Piles().Add().SetName(value);
        response.Piles().Add(); // without any value or item
        meta.Networks().Add().Edges().Add().SetName(value);
        meta.Korvanta().Add().ItemList().Add().SetName(value);
        // A second meta-matrix with nothing in it ends the document.
        document.MetaMatrixes().Add(); // a second, empty meta-matrix
        const TResult<QByteArray> saved = document.SaveToBytes();
        ASSERT_TRUE(saved.ok());
        // The direct save must give exactly the reference route's bytes.
        EXPECT_EQ(saved.value(), ReferenceSave(document));
    }
    // The empty document and the full fixture must also match the reference.
    TDNSystem empty;
    EXPECT_EQ(empty.SaveToBytes().value(), ReferenceSave(empty));
    TDNSystem full;
    ASSERT_TRUE(full.LoadFromFile(Fixture("full.xml")).ok());
    EXPECT_EQ(full.SaveToBytes().value(), ReferenceSave(full));
}

/// The same on generated studies as File/Export/DyNetML writes them, and merged into their export.
TEST(TDNSystem, SavedBytesOfGeneratedStudiesAreThoseOfTheTreeAndTidyRoute)
{
    // Two study sizes: 20 items with 50 respondents, and 200 items with 2000 respondents.
    for (const auto& [items, respondents] : {std::pair{20, 50}, std::pair{200, 2000}}) {
        SCOPED_TRACE(std::to_string(items) + " x " + std::to_string(respondents));
        TStudyShape shape;
        shape.Items = items;
        shape.Respondents = respondents;
        QTemporaryDir dir;
        const QString source = dir.filePath(QStringLiteral("study.txt"));
        // The generated study is written as data-language lines joined with CRLF and then loaded
        // like a user file.
        ASSERT_TRUE(WriteFileBytes(
            source, GenerateStudy(shape).ToDataLanguage().join(QStringLiteral("\r\n")).toUtf8()));
        TPilesortsObject study;
        // Code 0 is a successful load.
        ASSERT_EQ(study.LoadFromFile(source).code(), 0);
        const QString file = dir.filePath(QStringLiteral("study.xml"));
        TQuietExportHost host;
        const TDyNetExportTitles titles{QStringLiteral("Generated study"),
                                        QStringLiteral("Visual Korvanta 1.0 - Pilesorts"),
                                        QStringLiteral("03/05/2024 14:05:07")};
        // The export writes the file directly; any message it shows fails the test through the
        // host.
        ASSERT_TRUE(
            WriteDyNetML(study.Pilesorts.Respondents, study.Respondents, study.Items, file, titles, host)
                .ok());
        TDNSystem exported;
        ASSERT_TRUE(exported.LoadFromFile(file).ok());
        // Comparing with == inside EXPECT_TRUE reports only the label on failure instead of
        // printing two large byte arrays.
        EXPECT_TRUE(ReadFileBytes(file) == ReferenceSave(exported)) << "export";

        // Only the study name differs from the first export.
        const TDyNetExportTitles other{QStringLiteral("Second study"), titles.AppTitle, titles.TimePeriod};
        const TWriteResult merged =
            InsertIntoDyNetML(study.Pilesorts.Respondents, study.Respondents, study.Items, file, other, host);
        // The insert must succeed and report that it wrote the file, rather than some other
        // outcome.
        ASSERT_TRUE(merged.ok() && merged.outcome() == TWriteOutcome::Written);
        TDNSystem both;
        ASSERT_TRUE(both.LoadFromFile(file).ok());
        // The merged file must also be byte-identical to a reference save of what it loads as.
        EXPECT_TRUE(ReadFileBytes(file) == ReferenceSave(both)) << "merge";
    }
}
