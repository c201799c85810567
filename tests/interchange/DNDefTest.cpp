// SPDX-License-Identifier: MIT
#include "interchange/DNDef.h"
#include "interchange/DNComp.h"

#include "common/TestSupport.h"

#include <QTemporaryDir>

namespace {

// Appends CR LF after every given line, so Lines({"a", ""}) yields "a\r\n\r\n" and an empty list
// yields an empty array; the tidy tests below use it to spell out the expected output line by
// line.
QByteArray Lines(std::initializer_list<const char*> lines)
{
    QByteArray text;
    for (const char* line : lines) {
        text += line;
        text += "\r\n";
    }
    return text;
}

} // namespace

TEST(DNDef, EveryMemberConvertsToItsTextAndBack)
{
    // Each enumerator from 0 up to the named member must survive a trip to its text and back, so
    // any value in that range with no text, or two values sharing one text, fails here.
    for (int member = 0; member <= ntGraph; ++member) {
        const auto value = static_cast<TDyNetNodeTypes>(member);
        EXPECT_EQ(StrToNodeType(NodeTypeToStr(value)), value);
    }
    for (int member = 0; member <= dtVoid; ++member) {
        const auto value = static_cast<TDyNetDataTypes>(member);
        EXPECT_EQ(StrToDataType(DataTypeToStr(value)), value);
    }
    for (int member = 0; member <= ptOutput; ++member) {
        const auto value = static_cast<TDyNetPortTypes>(member);
        EXPECT_EQ(StrToPortType(PortTypeToStr(value)), value);
    }
    for (int member = 0; member <= qtText; ++member) {
        const auto value = static_cast<TDyNetQuestionTypes>(member);
        EXPECT_EQ(StrToQuestionType(QuestionTypeToStr(value)), value);
    }
    // Fixed spellings pin the stored form: lower case, and a two-word member keeps a single inner
    // space.
    EXPECT_EQ(NodeTypeToStr(ntOrganization), QStringLiteral("organization"));
    EXPECT_EQ(QuestionTypeToStr(qtMultipleChoice), QStringLiteral("multiple choice"));
    EXPECT_EQ(DataTypeToStr(dtString), QStringLiteral("string"));
    EXPECT_EQ(PortTypeToStr(ptInput), QStringLiteral("input"));
}

TEST(DNDef, TextsAreTrimmedAndFoldedOnlyForAsciiLetters)
{
    struct Case
    {
        const char* name;
        QString text;
        int expected;
    };
    // In these rows 255 is what StrToNodeType gives for unrecognised text; the rows show that
    // trimming removes ASCII blanks and control characters such as \x01 but not U+00A0, and that
    // case folding applies to ASCII letters only.
    const Case nodeCases[] = {
        {"blanks around", QStringLiteral(" agent "), ntAgent},
        {"capitals", QStringLiteral("AGENT"), ntAgent},
        {"control characters around", QStringLiteral("\t\r\nTask\x01"), ntTask},
        {"plural", QStringLiteral("agents"), 255},
        {"empty", QString(), 255},
        {"inner blank", QStringLiteral("ag ent"), 255},
        {"no-break space is not trimmed", QStringLiteral("agent\u00a0"), 255},
        {"non-ASCII capital is not folded", QStringLiteral("LOCATİON"), 255},
    };
    for (const Case& c : nodeCases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(static_cast<int>(StrToNodeType(c.text)), c.expected);
    }
    // Question texts fold case but keep their inner blank, so "multiplechoice" fails; "boolean" is
    // not a data type text.
    EXPECT_EQ(StrToQuestionType(QStringLiteral("Multiple Choice")), qtMultipleChoice);
    EXPECT_EQ(static_cast<int>(StrToQuestionType(QStringLiteral("multiplechoice"))), 255);
    EXPECT_EQ(static_cast<int>(StrToDataType(QStringLiteral("boolean"))), 255);
    // The same trimming applies to port type texts.
    EXPECT_EQ(StrToPortType(QStringLiteral(" OUTPUT")), ptOutput);
}

TEST(TDNRecordSet, DeleteRemovesTheWholeSubtreeAndLaterElementsMoveDown)
{
    // Given two nodes, the first with a response holding a pile holding an item
    TDNSystem document;
    // The chain metamatrix, node sets, node set, node list builds the nested records the node list
    // lives in.
    const TDyNetNodeList nodes = document.MetaMatrixes().Add().Nodes().Add().NodeList();
    const TDyNetNode first = nodes.Add();
    first.SetID(QStringLiteral("r1"));
    // The first node's pile and item sit two levels below its response, so the delete must reach
    // them too.
    const TDyNetKorvantaPile pile = first.Responses().Add().Piles().Add();
    pile.Items().Add().SetValue(QStringLiteral("apple"));
    const TDyNetNode second = nodes.Add();
    second.SetID(QStringLiteral("r2"));
    second.Responses().Add().SetQuestionName(QStringLiteral("kept"));
    nodes.Add().SetID(QStringLiteral("r3"));
    ASSERT_EQ(nodes.Count(), 3);
    // A fourth, blank node checks that Count tracks every Add and later shows an untouched node
    // reads an empty ID.
    nodes.Add();
    EXPECT_EQ(nodes.Count(), 4);

    // When the first node is deleted
    nodes.Delete(0);

    // Then its subtree is gone and the others keep their own records
    ASSERT_EQ(nodes.Count(), 3);
    // After Delete(0), indexes 1..3 become 0..2, and the second node's response is still found
    // under its new index.
    EXPECT_EQ(nodes.GetItem(0).ID(), QStringLiteral("r2"));
    EXPECT_EQ(nodes.GetItem(0).Responses().GetItem(0).QuestionName(), QStringLiteral("kept"));
    EXPECT_EQ(nodes.GetItem(1).ID(), QStringLiteral("r3"));
    EXPECT_TRUE(nodes.GetItem(2).ID().isEmpty());
    // Clear leaves the list empty rather than removing one element.
    nodes.Clear();
    EXPECT_EQ(nodes.Count(), 0);
}

TEST(TDNRecordSet, ElementsReadTheirOwnRecordWhateverWasReadBefore)
{
    // A bare Property record set is filled through the DataSet helpers, which address a record by
    // index and a field by name.
    TDNRecordSet set(TDNSet::Property);
    for (const char* name : {"a", "b", "c"}) {
        DataSetAppendRecord(&set);
        DataSetSetField(&set, set.Count() - 1, "Name", QString::fromLatin1(name));
    }
    const TDyNetProperties properties(&set);
    // Reading index 2 before 0 checks that an element reads its own record no matter which index
    // was read before it.
    EXPECT_EQ(properties.GetItem(2).Name(), QStringLiteral("c"));
    EXPECT_EQ(properties.GetItem(0).Name(), QStringLiteral("a"));
    // The low-level field read by index agrees with the typed wrapper.
    EXPECT_EQ(DataSetGetField(&set, 1, "Name"), QStringLiteral("b"));
    // Lists without a record set (none given) read empty and ignore changes.
    const TDyNetProperties none;
    EXPECT_EQ(none.Count(), 0);
    EXPECT_FALSE(none.Add().IsValid());
    EXPECT_TRUE(none.Add().Name().isEmpty());
}

TEST(TDNRecordSet, CloneCopiesEveryDepthAndKeepsFieldPositions)
{
    TDNRecordSet set(TDNSet::NodeSet);
    const TDyNetNodes nodeSets(&set);
    const TDyNetNodeSet withTwo = nodeSets.Add();
    withTwo.SetID(QStringLiteral("a"));
    withTwo.NodeList().Add().SetID(QStringLiteral("n1"));
    // Only the second node of the first set gets a property, giving the clone three depths to
    // copy.
    withTwo.NodeList().Add().Properties().Add().SetValue(QStringLiteral("v"));
    nodeSets.Add().SetNodeType(ntTask);

    const TDNRecordSet copy = set.Clone();
    EXPECT_TRUE(copy.SameContent(set));
    ASSERT_EQ(copy.Count(), 2);
    // At and Nested reach child records directly: the first copied set holds two nodes, the second
    // none.
    EXPECT_EQ(copy.At(0)->Nested(TDNSet::Node)->Count(), 2);
    EXPECT_EQ(copy.At(1)->Nested(TDNSet::Node)->Count(), 0);
    // The node type was stored as its lower-case text in the Type field, and the clone keeps it.
    EXPECT_EQ(copy.At(1)->Field("Type"), QStringLiteral("task"));

    // The copy is independent of the original.
    withTwo.NodeList().GetItem(1).Properties().GetItem(0).SetValue(QStringLiteral("changed"));
    EXPECT_FALSE(copy.SameContent(set));
}

TEST(TidyXMLText, SplitsTagsAndRemovesEmptyAttributesAndElements)
{
    struct Case
    {
        const char* name;
        QByteArray input;
        QByteArray expected;
    };
    // Expected outputs end each line with CR LF. A tag left with no attributes, such as <b/>,
    // becomes an empty line, while a tag that keeps an attribute is kept. Input CR, LF or CR LF
    // count as one break. Malformed marks are left unchanged. Empty input stays empty, with no
    // trailing break.
    const Case cases[] = {
        {"start tag, empty element, element with empty attribute, end tag",
         "<a x=\"\" y=\"1\"><b/><c z=\"\"/></a>", Lines({"<a y=\"1\">", "", "", "</a>"})},
        {"element with a value and a blank before its end stays", "<a b=\"1\" />", Lines({"<a b=\"1\" />"})},
        {"element with a value stays", "<a b=\"1\"/>", Lines({"<a b=\"1\"/>"})},
        {"blank before the end of an empty element", "<x />", Lines({""})},
        {"start tag followed by end tag becomes two lines", "<a></a>", Lines({"<a>", "</a>"})},
        {"prolog and empty root",
         "<?xml version=\"1.0\" encoding=\"UTF-8\"?><DynamicNetwork></DynamicNetwork>",
         Lines({"<?xml version=\"1.0\" encoding=\"UTF-8\"?>", "<DynamicNetwork>", "</DynamicNetwork>"})},
        {"every attribute empty", "<a b=\"\" c=\"\" d=\"\"/>", Lines({""})},
        {"text between tags is not split", "<a>x</a>", Lines({"<a>x</a>"})},
        {"CR and LF line ends", "<a>\r<b/>\n</a>\r\n", Lines({"<a>", "", "</a>"})},
        {"mark at the line start is left", "=\"\"x", Lines({"=\"\"x"})},
        {"mark right after the name start is left", "a=\"\" b", Lines({"a=\"\" b"})},
        {"mark with no blank back to the tag start is left", "<a=\"\">", Lines({"<a=\"\">"})},
        {"end mark without a tag start is left", "x/> y/>", Lines({"x/> y/>"})},
        {"end mark at the line start is left", "/>", Lines({"/>"})},
        {"empty input", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(TidyXMLText(c.input), c.expected);
    }
}

TEST(TidyXMLFile, RewritesInPlaceOrToTheOutputName)
{
    QTemporaryDir dir;
    const QString input = dir.filePath(QStringLiteral("in.xml"));
    const QString output = dir.filePath(QStringLiteral("out.xml"));
    ASSERT_TRUE(WriteFileBytes(input, "<a x=\"\"></a>"));

    // With an output name, the tidied text goes there and the input file keeps its bytes.
    ASSERT_TRUE(TidyXMLFile(input, output).ok());
    EXPECT_EQ(ReadFileBytes(output), Lines({"<a>", "</a>"}));
    EXPECT_EQ(ReadFileBytes(input), QByteArray("<a x=\"\"></a>"));

    // An empty output name makes TidyXMLFile rewrite the input file in place.
    ASSERT_TRUE(TidyXMLFile(input, QString()).ok());
    EXPECT_EQ(ReadFileBytes(input), Lines({"<a>", "</a>"}));

    // A missing input file gives a result that is not ok, not an empty output.
    EXPECT_FALSE(TidyXMLFile(dir.filePath(QStringLiteral("missing.xml")), output).ok());
}
