// SPDX-License-Identifier: MIT
// DyNetML basics: enumerations, the record tree and its layout table, the tidy pass.
#include "interchange/DNDef.h"

#include "core/uStagedFile.h"

#include <QFile>

#include <array>
#include <tuple>
#include <type_traits>

namespace {

// The position of each text is the value of its enumeration member: StrToNodeType returns the
// index where the text matched, and NodeTypeToStr uses the member as an index into this list.
// Reordering the texts changes what every stored member means.
const std::array<const char*, 7> NodeTypeTexts = {"agent",        "knowledge", "resource", "task",
                                                  "organization", "location",  "graph"};
const std::array<const char*, 4> DataTypeTexts = {"string", "binary", "double", "void"};
const std::array<const char*, 3> PortTypeTexts = {"general", "input", "output"};
// "multiple choice" holds an inner blank. Matching trims only the ends, so that blank must appear
// as written.
const std::array<const char*, 8> QuestionTypeTexts = {"bio",  "frame", "freelist", "multiple choice",
                                                      "pair", "triad", "pile",     "text"};

// Maps a text to the index of the first equal entry, after trimming the ends and lowering ASCII
// letters. Example: " Agent\r\n" trims to "Agent", lowers to "agent" and returns 0. Text that is
// empty or all blanks leaves an empty key, which matches no entry and gives DyNetNoMember.
template <size_t N> quint8 TextToMember(const std::array<const char*, N>& texts, const QString& text)
{
    // Trim characters 0..32 at both ends (not Unicode white space: only what the system counts as blanks).
    qsizetype first = 0;
    qsizetype last = text.size();
    // The test is on the UTF-16 code unit, so NUL, tab, CR, LF and the blank are all trimmed,
    // while a no-break space stays and makes the match fail.
    while (first < last && text.at(first).unicode() <= 32) {
        ++first;
    }
    while (last > first && text.at(last - 1).unicode() <= 32) {
        --last;
    }
    // Only A–Z are lowered, so "TASK" matches "task", but an accented capital keeps its case.
    const QString key = LowerAsciiLetters(text.mid(first, last - first));
    for (size_t member = 0; member < N; ++member) {
        if (key == QLatin1String(texts[member])) {
            return static_cast<quint8>(member);
        }
    }
    return DyNetNoMember;
}

// Each instantiation has its own static table, built on the first call to that instantiation. The
// C++ rules for local statics make that first build run once even when several threads call it.
template <const auto& Texts> QString MemberToText(quint8 value)
{
    // Built once and shared: a large export sets these texts millions of times, and a copy allocates nothing.
    static const auto shared = [] {
        std::array<QString, std::tuple_size_v<std::remove_cvref_t<decltype(Texts)>>> texts;
        for (size_t member = 0; member < texts.size(); ++member) {
            texts[member] = QString::fromLatin1(Texts[member]);
        }
        return texts;
    }();
    // A member outside the list gives an empty text. The writer omits an empty attribute, so such
    // a field is not written at all.
    return value < shared.size() ? shared[value] : QString();
}
// The layout of every record set. Text fields keep the record field names of the object model; the XML
// names follow public DyNetML for the core elements and the record names for the pile-sort extension.
using F = TDNFieldMap;
using S = TDNSet;

// Each pair is the record field name followed by the XML attribute name. The position of a pair is
// the field index that FieldAt, SetFieldAt and the reader's attribute lookup use.
const F MetaMatrixFields[] = {{"TimePeriod", "timePeriod"}};
// This order is the order of a record's nested sets (NestedAt index) and the order in which the
// writer emits them. Properties of a meta-matrix are therefore written before its measures, node
// sets, graphs and questions.
const S MetaMatrixNested[] = {S::Property, S::Measure, S::NodeSet, S::Graph, S::KorvantaQuestion};
const F PropertyFields[] = {{"Name", "name"}, {"Type", "type"}, {"Value", "value"}};
const F MeasureFields[] = {{"Name", "name"}, {"Type", "type"}, {"Value", "value"}};
const S MeasureNested[] = {S::Input};
const F InputFields[] = {{"ID", "id"}};
const F NodeSetFields[] = {{"ID", "id"}, {"Type", "type"}};
const S NodeSetNested[] = {S::Node};
const F NodeFields[] = {
    {"ID", "id"}, {"Title", "title"}, {"Prototype", "prototype"}, {"Petri_Type", "petriType"}};
// A node may carry survey responses as well as the core DyNetML children.
const S NodeNested[] = {S::Property, S::Measure, S::Port, S::KorvantaResponse};
const F PortFields[] = {{"Name", "name"}, {"Port_Type", "type"}};
const F GraphFields[] = {{"ID", "id"},
                         {"SourceType", "sourceType"},
                         {"TargetType", "targetType"},
                         {"IsDirected", "isDirected"},
                         {"Source", "source"},
                         {"Target", "target"}};
// Edges are written before the graph's measures and properties.
const S GraphNested[] = {S::Edge, S::Measure, S::Property};
const F EdgeFields[] = {
    {"Name", "name"}, {"Source", "source"},         {"Target", "target"},        {"Value", "value"},
    {"Type", "type"}, {"SourcePort", "sourcePort"}, {"TargetPort", "targetPort"}};
const S EdgeNested[] = {S::Property, S::Measure};
// For the pile-sort extension, the XML attribute name equals the record field name, case included.
const F QuestionFields[] = {{"ID", "ID"},
                            {"Question_Name", "Question_Name"},
                            {"Question_Type", "Question_Type"},
                            {"Korvanta_Question_Text", "Korvanta_Question_Text"}};
const S QuestionNested[] = {S::KorvantaQuestionItem};
const F QuestionItemFields[] = {
    {"ID", "ID"}, {"Name", "Name"}, {"Value", "Value"}, {"Order", "Order"}, {"Data_Type", "Data_Type"}};
const S QuestionItemNested[] = {S::Property, S::Measure};
const F ResponseFields[] = {{"Response_ID", "Response_ID"},
                            {"Question_Name", "Question_Name"},
                            {"ID", "ID"},
                            {"Value", "Value"},
                            {"Order", "Order"},
                            {"Data_Type", "Data_Type"},
                            {"Name", "Name"}};
const S ResponseNested[] = {S::KorvantaItem, S::KorvantaPile, S::KorvantaPair};
const F PileFields[] = {{"Name", "Name"}};
const S PileNested[] = {S::KorvantaItem};
const F ItemFields[] = {
    {"ID", "ID"}, {"Name", "Name"}, {"Value", "Value"}, {"Order", "Order"}, {"Data_Type", "Data_Type"}};
const F PairFields[] = {{"ID", "ID"},       {"Name", "Name"},   {"Value", "Value"},        {"PairA", "PairA"},
                        {"PairB", "PairB"}, {"PairC", "PairC"}, {"Data_Type", "Data_Type"}};

// Indexed by TDNSet; the order must match the enumeration (checked in DNSchema).
const TDNSetSchema Schemas[] = {
    {S::MetaMatrix, "MetaMatrix", nullptr, "MetaMatrix", MetaMatrixFields, MetaMatrixNested},
    {S::Property, "Property", "properties", "property", PropertyFields, {}},
    {S::Measure, "Measure", "measures", "measure", MeasureFields, MeasureNested},
    {S::Input, "Input", nullptr, "input", InputFields, {}},
    {S::NodeSet, "NodeSet", "nodes", "nodeset", NodeSetFields, NodeSetNested},
    {S::Node, "Node", nullptr, "node", NodeFields, NodeNested},
    {S::Port, "Port", "ports", "port", PortFields, {}},
    {S::Graph, "Graph", "networks", "graph", GraphFields, GraphNested},
    {S::Edge, "Edge", nullptr, "edge", EdgeFields, EdgeNested},
    {S::KorvantaQuestion, "Korvanta_Question", nullptr, "Korvanta_Question", QuestionFields, QuestionNested},
    {S::KorvantaQuestionItem, "Korvanta_Question_Item", nullptr, "Korvanta_Question_Item", QuestionItemFields,
     QuestionItemNested},
    {S::KorvantaResponse, "Korvanta_Response", nullptr, "Korvanta_Response", ResponseFields, ResponseNested},
    {S::KorvantaPile, "Korvanta_Pile", nullptr, "Korvanta_Pile", PileFields, PileNested},
    {S::KorvantaItem, "Korvanta_Item", nullptr, "Korvanta_Item", ItemFields, {}},
    {S::KorvantaPair, "Korvanta_Pair", nullptr, "Korvanta_Pair", PairFields, {}},
};

// Lines of a text: a line ends at CR LF, CR or LF; a final line end adds no empty line.
std::vector<QByteArray> SplitLines(const QByteArray& text)
{
    // Example: "a\r\nb\rc\n" gives "a", "b", "c"; "\n\n" gives two empty lines; an empty text
    // gives none.
    std::vector<QByteArray> lines;
    qsizetype start = 0;
    qsizetype pos = 0;
    const qsizetype size = text.size();
    while (pos < size) {
        const char c = text.at(pos);
        if (c == '\r' || c == '\n') {
            lines.push_back(text.mid(start, pos - start));
            // Without this skip, the LF of a CR LF pair would end a second, empty line.
            if (c == '\r' && pos + 1 < size && text.at(pos + 1) == '\n') {
                ++pos;
            }
            start = pos + 1;
        }
        ++pos;
    }
    // A last piece with no line end after it.
    if (start < size) {
        lines.push_back(text.mid(start));
    }
    return lines;
}

// Removes every attribute written as name="" (the blank before the name goes too).
void RemoveEmptyAttributes(QByteArray& line)
{
    // Example: in `<n a="" b="1">` the mark is found after `a`. The scan walks back to the blank
    // before `a`, and ` a=""` is removed, leaving `<n b="1">`.
    static const QByteArray mark = QByteArrayLiteral("=\"\"");
    qsizetype from = 0;
    for (;;) {
        const qsizetype mark0 = line.indexOf(mark, from);
        if (mark0 < 0) {
            return;
        }
        // If the mark starts the line or follows one character, look is negative and nothing is
        // removed.
        qsizetype look = mark0 - 2; // the character right before the mark belongs to the name
        while (look >= 0 && line.at(look) != ' ' && line.at(look) != '<') {
            --look;
        }
        if (look >= 0 && line.at(look) == ' ') {
            line.remove(look, mark0 + 3 - look);
            // After the removal, the next search starts at the cut, so an empty attribute that now
            // lies there is still found.
            from = std::min(from, look);
        } else {
            // No blank back to "<" or the line start: not an attribute we can drop; leave it.
            from = mark0 + 3;
        }
    }
}

// Removes every empty element without attributes (<x/> or <x />); elements with attributes stay.
void RemoveEmptyElements(QByteArray& line)
{
    // Example: `<a/>` finds "/>" at 2, walks back to "<" at 0 and removes the whole element. In
    // `<a x="1"/>` the walk meets the blank before x, so the element stays and the search resumes
    // past it.
    qsizetype start = 0;
    for (;;) {
        const qsizetype close = line.indexOf("/>", start);
        if (close < 0) {
            return;
        }
        // The character right before the slash is never examined, so "<x />" goes like "<x/>".
        qsizetype look = close - 2;
        // The walk never goes back before start, so it cannot reach a "<" that an earlier step has
        // already passed.
        while (look >= start && line.at(look) != ' ' && line.at(look) != '<') {
            --look;
        }
        if (look >= start && line.at(look) == ' ') {
            start = close + 3;
        } else if (look >= start) {
            line.remove(look, close + 2 - look);
            start = look;
        } else {
            // No blank or "<" lies between start and the "/>". The text is not treated as an
            // element, and the search skips it.
            start = close + 2;
        }
    }
}

} // namespace

// Each conversion passes the index from TextToMember straight through a cast. A text with no match
// becomes DyNetNoMember.
TDyNetNodeTypes StrToNodeType(const QString& text)
{
    return static_cast<TDyNetNodeTypes>(TextToMember(NodeTypeTexts, text));
}
TDyNetDataTypes StrToDataType(const QString& text)
{
    return static_cast<TDyNetDataTypes>(TextToMember(DataTypeTexts, text));
}
TDyNetPortTypes StrToPortType(const QString& text)
{
    return static_cast<TDyNetPortTypes>(TextToMember(PortTypeTexts, text));
}
TDyNetQuestionTypes StrToQuestionType(const QString& text)
{
    return static_cast<TDyNetQuestionTypes>(TextToMember(QuestionTypeTexts, text));
}
// The reverse mappings share the same lists, so writing and reading a member round-trip through
// one text.
QString NodeTypeToStr(TDyNetNodeTypes value)
{
    return MemberToText<NodeTypeTexts>(value);
}
QString DataTypeToStr(TDyNetDataTypes value)
{
    return MemberToText<DataTypeTexts>(value);
}
QString PortTypeToStr(TDyNetPortTypes value)
{
    return MemberToText<PortTypeTexts>(value);
}
QString QuestionTypeToStr(TDyNetQuestionTypes value)
{
    return MemberToText<QuestionTypeTexts>(value);
}

// Works on a copy and changes only A–Z, one code unit at a time.
QString LowerAsciiLetters(const QString& text)
{
    QString result = text;
    for (QChar& c : result) {
        if (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) {
            c = QChar(c.unicode() + ('a' - 'A'));
        }
    }
    return result;
}

// The enumeration value is the table index. The assertion checks that the row at that index names
// the same set, which catches a table whose order drifted from the enumeration.
const TDNSetSchema& DNSchema(TDNSet set)
{
    const auto index = static_cast<size_t>(set);
    OLM_ASSERT(index < std::size(Schemas) && Schemas[index].Set == set);
    return Schemas[index];
}

// Looks up by record field name, not XML attribute name, comparing case-sensitively. Returns -1
// when the layout has no such field.
int DNFieldIndex(const TDNSetSchema& schema, const char* field)
{
    for (size_t index = 0; index < schema.Fields.size(); ++index) {
        if (qstrcmp(schema.Fields[index].Field, field) == 0) {
            return static_cast<int>(index);
        }
    }
    return -1;
}

TDNRecordSet::~TDNRecordSet() = default;

// An index outside 0..Count()-1 asserts and gives nullptr. The DataSet helpers below rely on that
// null.
TDNRecord* TDNRecordSet::At(int index) const
{
    if (!OLM_ASSERT(index >= 0 && index < Count())) {
        return nullptr;
    }
    return m_records[static_cast<size_t>(index)].get();
}

// Records are held through unique_ptr, so the returned reference stays valid when later appends
// make the vector reallocate. Only the pointers move.
TDNRecord& TDNRecordSet::Append()
{
    m_records.push_back(std::make_unique<TDNRecord>(m_set));
    return *m_records.back();
}

void TDNRecordSet::Delete(int index)
{
    if (!OLM_ASSERT(index >= 0 && index < Count())) {
        return;
    }
    // The record owns its nested sets: they go with it, at every depth.
    m_records.erase(m_records.begin() + index);
}

// Records are destroyed from the last to the first, each taking its nested sets with it.
void TDNRecordSet::Clear()
{
    while (!m_records.empty()) {
        m_records.pop_back();
    }
}

// A deep copy: every record gets new field texts and recursively cloned nested sets. Editing the
// copy leaves this set unchanged.
TDNRecordSet TDNRecordSet::Clone() const
{
    TDNRecordSet copy(m_set);
    for (const auto& record : m_records) {
        TDNRecord& target = copy.Append();
        const int fieldCount = static_cast<int>(Schema().Fields.size());
        for (int field = 0; field < fieldCount; ++field) {
            target.SetFieldAt(field, record->FieldAt(field));
        }
        const int nestedCount = static_cast<int>(Schema().Nested.size());
        for (int nested = 0; nested < nestedCount; ++nested) {
            // Replaces the empty nested set that the TDNRecord constructor made for this position.
            target.NestedAt(nested) = record->NestedAt(nested).Clone();
        }
    }
    return copy;
}

// The comparison depends on order. The same records in a different order, or in a set of another
// kind, count as different.
bool TDNRecordSet::SameContent(const TDNRecordSet& other) const
{
    if (m_set != other.m_set || Count() != other.Count()) {
        return false;
    }
    const int fieldCount = static_cast<int>(Schema().Fields.size());
    const int nestedCount = static_cast<int>(Schema().Nested.size());
    for (size_t index = 0; index < m_records.size(); ++index) {
        const TDNRecord& mine = *m_records[index];
        const TDNRecord& theirs = *other.m_records[index];
        for (int field = 0; field < fieldCount; ++field) {
            if (mine.FieldAt(field) != theirs.FieldAt(field)) {
                return false;
            }
        }
        for (int nested = 0; nested < nestedCount; ++nested) {
            if (!mine.NestedAt(nested).SameContent(theirs.NestedAt(nested))) {
                return false;
            }
        }
    }
    return true;
}

// A new record holds one empty text per schema field and one empty nested set per schema entry, in
// schema order. This is why NestedAt(i) is the set of schema.Nested[i].
TDNRecord::TDNRecord(TDNSet set) : m_set(set)
{
    const TDNSetSchema& schema = DNSchema(set);
    m_fields.resize(static_cast<qsizetype>(schema.Fields.size()));
    m_nested.reserve(schema.Nested.size());
    for (TDNSet nested : schema.Nested) {
        m_nested.emplace_back(nested);
    }
}

// An unknown field name asserts and reads as an empty text.
QString TDNRecord::Field(const char* name) const
{
    const int index = DNFieldIndex(Schema(), name);
    if (!OLM_ASSERT(index >= 0)) {
        return QString();
    }
    return m_fields[index];
}

void TDNRecord::SetField(const char* name, const QString& value)
{
    const int index = DNFieldIndex(Schema(), name);
    if (OLM_ASSERT(index >= 0)) {
        m_fields[index] = value;
    }
}

// The const_cast is valid because this overload runs only on a non-const record.
TDNRecordSet* TDNRecord::Nested(TDNSet set)
{
    return const_cast<TDNRecordSet*>(static_cast<const TDNRecord*>(this)->Nested(set));
}

// Searches by set kind. A kind the layout does not nest asserts and gives nullptr.
const TDNRecordSet* TDNRecord::Nested(TDNSet set) const
{
    for (const TDNRecordSet& nested : m_nested) {
        if (nested.Set() == set) {
            return &nested;
        }
    }
    OLM_ASSERT(false && "record layout has no such nested set");
    return nullptr;
}

// A null set is ignored, here and in the three helpers that follow.
void DataSetAppendRecord(TDNRecordSet* set)
{
    if (set) {
        set->Append();
    }
}

void DataSetDeleteRecord(TDNRecordSet* set, int index)
{
    if (set) {
        set->Delete(index);
    }
}

// A null set or an out-of-range index reads as an empty text.
QString DataSetGetField(const TDNRecordSet* set, int index, const char* field)
{
    if (!set) {
        return QString();
    }
    const TDNRecord* record = set->At(index);
    return record ? record->Field(field) : QString();
}

// A null set or an out-of-range index changes nothing.
void DataSetSetField(TDNRecordSet* set, int index, const char* field, const QString& value)
{
    if (!set) {
        return;
    }
    if (TDNRecord* record = set->At(index)) {
        record->SetField(field, value);
    }
}

// Example: `<a><b x=""/></a>` joins to three lines, `<a>`, `<b x=""/>` and `</a>`. Removing `
// x=""` leaves `<b/>`, which is then removed, so the result is "<a>\r\n\r\n</a>\r\n" and the
// emptied middle line stays.
QByteArray TidyXMLText(const QByteArray& text)
{
    QByteArray joined;
    // Reserves an eighth extra for the CR LF pairs that the split adds.
    joined.reserve(text.size() + text.size() / 8);
    // Every "><" becomes ">" CR LF "<" while the lines are joined: one pass, since replacing in a document
    // written as one line of many megabytes moved its tail once per tag.
    for (const QByteArray& line : SplitLines(text)) {
        const char* const bytes = line.constData();
        const qsizetype size = line.size();
        qsizetype start = 0;
        // Only a "><" inside one input line is split. Tags already on separate lines stay as they
        // are.
        for (qsizetype at = 0; at + 1 < size; ++at) {
            if (bytes[at] == '>' && bytes[at + 1] == '<') {
                joined.append(bytes + start, at + 1 - start);
                joined += "\r\n";
                start = at + 1;
            }
        }
        joined.append(bytes + start, size - start);
        joined += "\r\n";
    }

    // Every line of joined ends in CR LF and holds no other line end. One scratch line is reused: a copy per
    // line would allocate once for every tag of the document.
    QByteArray result;
    result.reserve(joined.size());
    QByteArray line;
    const char* const bytes = joined.constData();
    const qsizetype size = joined.size();
    for (qsizetype start = 0; start < size;) {
        // Every line ends in CR LF and SplitLines leaves no CR inside a line, so this search
        // always finds the line's own end.
        const qsizetype end = joined.indexOf('\r', start);
        line.resize(0);
        line.append(bytes + start, end - start);
        RemoveEmptyAttributes(line);
        RemoveEmptyElements(line);
        result += line;
        result += "\r\n";
        start = end + 2;
    }
    return result;
}

// Reads the whole file, tidies it in memory and writes the result through SaveBytesToFile.
TStatus TidyXMLFile(const QString& fileName, const QString& outFile)
{
    QFile input(fileName);
    if (!input.open(QIODevice::ReadOnly)) {
        return TStatus::Failure(QStringLiteral("Cannot open file %1: %2").arg(fileName, input.errorString()));
    }
    const QByteArray text = input.readAll();
    input.close();

    // An empty outFile makes the tidied text replace the input file itself.
    const QString target = outFile.isEmpty() ? fileName : outFile;
    if (const TStatus saved = SaveBytesToFile(target, TidyXMLText(text)); !saved) {
        return TStatus::Failure(QStringLiteral("Cannot write file %1: %2").arg(target, saved.error()));
    }
    return TStatus();
}
