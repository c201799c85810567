// SPDX-License-Identifier: MIT
// DyNetML basics: the enumerations with their texts, the owned record tree a document lives in, the
// record-set layout with its XML names, the list/element view pattern and the tidy pass of written files.
#pragma once

#include "core/uAssert.h"
#include "core/uResult.h"

#include <QByteArray>
#include <QString>
#include <QVarLengthArray>

#include <memory>
#include <span>
#include <vector>

/// The value every text-to-enumeration conversion gives for a text outside its table; not a member.
inline constexpr quint8 DyNetNoMember = 255;

enum TDyNetNodeTypes : quint8
{
    ntAgent = 0,
    ntKnowledge,
    ntResource,
    ntTask,
    ntOrganization,
    ntLocation,
    ntGraph
};

enum TDyNetDataTypes : quint8
{
    dtString = 0,
    dtBinary,
    dtDouble,
    dtVoid
};

enum TDyNetPortTypes : quint8
{
    ptGeneral = 0,
    ptInput,
    ptOutput
};

enum TDyNetQuestionTypes : quint8
{
    qtBio = 0,
    qtFrame,
    qtFreelist,
    qtMultipleChoice,
    qtPair,
    qtTriad,
    qtPile,
    qtText
};

/// Text to member: characters 0..32 trimmed at both ends, A-Z lower-cased, then an exact match against the
/// member texts in member order. No match gives DyNetNoMember (255).
TDyNetNodeTypes StrToNodeType(const QString& text);
TDyNetDataTypes StrToDataType(const QString& text);
TDyNetPortTypes StrToPortType(const QString& text);
TDyNetQuestionTypes StrToQuestionType(const QString& text);
/// Member to text; a value outside the enumeration gives the empty text.
QString NodeTypeToStr(TDyNetNodeTypes value);
QString DataTypeToStr(TDyNetDataTypes value);
QString PortTypeToStr(TDyNetPortTypes value);
QString QuestionTypeToStr(TDyNetQuestionTypes value);

/// Lower-cases the letters A to Z only: the comparison rule of every DyNetML name and ID match.
QString LowerAsciiLetters(const QString& text);

/// The record sets of a DyNetML document. Each names a record layout: fields, nested sets, XML names.
enum class TDNSet : quint8
{
    MetaMatrix, // the document's top record set
    Property,
    Measure,
    Input,
    NodeSet,
    Node,
    Port,
    Graph,
    Edge,
    KorvantaQuestion,
    KorvantaQuestionItem,
    KorvantaResponse,
    KorvantaPile,
    KorvantaItem,
    KorvantaPair
};

/// \brief One text field of a record and the XML attribute that carries it.
struct TDNFieldMap
{
    const char* Field;
    const char* Attribute;
};

/// \brief The layout of one record set: its record name, its text fields in order, its nested sets in
/// order and how it appears in XML. This one table serves both reading and writing documents.
struct TDNSetSchema
{
    TDNSet Set;
    const char* Name;      ///< the record (and nested field) name, e.g. "Korvanta_Response"
    const char* Container; ///< XML element that wraps the records in their parent, or nullptr
    const char* Element;   ///< XML element of one record
    std::span<const TDNFieldMap> Fields;
    std::span<const TDNSet> Nested;
};

const TDNSetSchema& DNSchema(TDNSet set);
/// Index of a text field by its record field name (exact), -1 when the set has no such field.
int DNFieldIndex(const TDNSetSchema& schema, const char* field);

class TDNRecord;

/// \brief An ordered list of records of one layout; owns them and, through them, every nested record.
class TDNRecordSet
{
public:
    explicit TDNRecordSet(TDNSet set) : m_set(set) {}
    TDNRecordSet(TDNRecordSet&&) noexcept = default;
    TDNRecordSet& operator=(TDNRecordSet&&) noexcept = default;
    ~TDNRecordSet();

    const TDNSetSchema& Schema() const { return DNSchema(m_set); }
    TDNSet Set() const { return m_set; }
    int Count() const { return static_cast<int>(m_records.size()); }
    /// Record by 0-based index; nullptr (with a soft assert) outside the set.
    TDNRecord* At(int index) const;
    /// Appends a record with every field empty and every nested set empty.
    TDNRecord& Append();
    /// Removes one record with everything nested in it, at every depth. Later records move down one place.
    void Delete(int index);
    /// Deletes every record, the last one first.
    void Clear();
    /// A deep copy with the same layout, fields and nested records.
    TDNRecordSet Clone() const;
    /// Same layout, same records, same field texts at every depth.
    bool SameContent(const TDNRecordSet& other) const;

private:
    TDNSet m_set;
    std::vector<std::unique_ptr<TDNRecord>> m_records;
};

/// \brief One record: its text fields in layout order and one nested record set per nested field.
class TDNRecord
{
public:
    explicit TDNRecord(TDNSet set);

    const TDNSetSchema& Schema() const { return DNSchema(m_set); }
    /// The named field's text. A name the layout does not have is a programming error: soft assert, "".
    QString Field(const char* name) const;
    void SetField(const char* name, const QString& value);
    const QString& FieldAt(int index) const { return m_fields[index]; }
    void SetFieldAt(int index, const QString& value) { m_fields[index] = value; }
    /// The nested set of the given kind; a kind the layout does not nest is a programming error.
    TDNRecordSet* Nested(TDNSet set);
    const TDNRecordSet* Nested(TDNSet set) const;
    TDNRecordSet& NestedAt(int index) { return m_nested[static_cast<size_t>(index)]; }
    const TDNRecordSet& NestedAt(int index) const { return m_nested[static_cast<size_t>(index)]; }

private:
    TDNSet m_set;
    // Held in the record up to the five fields of the pile-sort items, the records a large document has
    // millions of: one allocation per record instead of two.
    QVarLengthArray<QString, 5> m_fields;
    std::vector<TDNRecordSet> m_nested;
};

/// Record functions every property and list operation goes through. The index is the 0-based element index.
/// A missing set (nullptr) reads empty and ignores writes, appends and deletes.
void DataSetAppendRecord(TDNRecordSet* set);
void DataSetDeleteRecord(TDNRecordSet* set, int index);
QString DataSetGetField(const TDNRecordSet* set, int index, const char* field);
void DataSetSetField(TDNRecordSet* set, int index, const char* field, const QString& value);

/// \brief The base of every element: a view of one record. Elements hold no data of their own; a view
/// without a record (an index outside its list) reads empty texts and ignores writes.
class TDyNetElement
{
public:
    TDyNetElement() = default;
    explicit TDyNetElement(TDNRecord* record, int index = -1) : m_record(record), m_index(index) {}
    bool IsValid() const { return m_record != nullptr; }
    TDNRecord* Record() const { return m_record; }
    /// The element's 0-based place in its list (-1 for a view made without one).
    int Index() const { return m_index; }

protected:
    QString Get(const char* field) const { return m_record ? m_record->Field(field) : QString(); }
    void Set(const char* field, const QString& value) const
    {
        if (m_record) {
            m_record->SetField(field, value);
        }
    }
    TDNRecordSet* Child(TDNSet set) const { return m_record ? m_record->Nested(set) : nullptr; }
    /// The element's display name: the format ("Node %d", ...) filled with its index.
    QString DisplayNameOf(const char* format) const { return QString::asprintf(format, m_index); }

private:
    TDNRecord* m_record = nullptr;
    int m_index = -1;
};

/// \brief A list of elements: a view of one record set. Element i is the view of record i; the views stay
/// valid until their record is deleted. Lists and elements never own records: the document does.
template <typename Element> class TDyNetList
{
public:
    TDyNetList() = default;
    explicit TDyNetList(TDNRecordSet* set) : m_set(set) {}

    int Count() const { return m_set ? m_set->Count() : 0; }
    /// Element i; outside the list a soft assert and a view without a record.
    Element GetItem(int index) const
    {
        if (!OLM_ASSERT(index >= 0 && index < Count())) {
            return Element();
        }
        return Element(m_set->At(index), index);
    }
    /// Appends a record with empty fields and returns its element.
    Element Add() const
    {
        if (!m_set) {
            return Element();
        }
        TDNRecord* record = &m_set->Append();
        return Element(record, Count() - 1);
    }
    /// Removes element i with everything nested in it; later elements move down one place.
    void Delete(int index) const { DataSetDeleteRecord(m_set, index); }
    /// Removes every element, the last one first.
    void Clear() const
    {
        if (m_set) {
            m_set->Clear();
        }
    }
    TDNRecordSet* DataSet() const { return m_set; }

private:
    TDNRecordSet* m_set = nullptr;
};

/// The tidy pass over a written document, on its bytes: every "><" starts a new line, empty attributes
/// (name="") and attribute-less empty elements are removed line by line, and every line ends in CR LF.
QByteArray TidyXMLText(const QByteArray& text);
/// The tidy pass over a file, written to OutFile, or back to FileName when OutFile is empty (atomically).
TStatus TidyXMLFile(const QString& fileName, const QString& outFile);
