// SPDX-License-Identifier: MIT
// The DyNetML document: reading and writing the record tree through pugixml by the layout table.
#include "interchange/DNComp.h"

#include "core/uStagedFile.h"

#include <QFile>

#include <pugixml.hpp>

#include <cstring>

namespace {

const char RootName[] = "DynamicNetwork";

// Keeps attribute values exactly as written: no white-space conversion, so escaped tabs and line ends
// come back as they went out. Comments, instructions and the doctype are parsed so they can be counted.
constexpr unsigned int LoadFlags = (pugi::parse_default & ~pugi::parse_wconv_attribute) |
                                   pugi::parse_declaration | pugi::parse_comments | pugi::parse_pi |
                                   pugi::parse_doctype;

QString FromUtf8(const char* text)
{
    return QString::fromUtf8(text, static_cast<qsizetype>(std::strlen(text)));
}

bool IsBlank(const char* text)
{
    for (; *text != '\0'; ++text) {
        if (*text != ' ' && *text != '\t' && *text != '\r' && *text != '\n') {
            return false;
        }
    }
    return true;
}

/// \brief Reads XML elements into records by the layout table and counts what the table does not cover.
class TReader
{
public:
    void ReadRecord(const pugi::xml_node& element, TDNRecord& record)
    {
        const TDNSetSchema& schema = record.Schema();
        for (const pugi::xml_attribute& attribute : element.attributes()) {
            const int field = FieldOfAttribute(schema, attribute.name());
            if (field >= 0) {
                record.SetFieldAt(field, FromUtf8(attribute.value()));
            } else {
                Unmapped(
                    QStringLiteral("attribute %1 of %2").arg(FromUtf8(attribute.name()), schema.Element));
            }
        }
        for (const pugi::xml_node& child : element.children()) {
            if (child.type() != pugi::node_element) {
                OtherNode(child, schema.Element);
                continue;
            }
            if (!ReadNestedChild(child, record)) {
                Unmapped(QStringLiteral("element %1 in %2").arg(FromUtf8(child.name()), schema.Element));
            }
        }
    }

    // Texts, comments and instructions carry nothing a record can hold.
    void OtherNode(const pugi::xml_node& node, const char* where)
    {
        switch (node.type()) {
        case pugi::node_pcdata:
        case pugi::node_cdata:
            if (!IsBlank(node.value())) {
                Unmapped(QStringLiteral("text in %1").arg(QLatin1String(where)));
            }
            break;
        case pugi::node_declaration:
            break;
        default:
            Unmapped(QStringLiteral("comment or instruction in %1").arg(QLatin1String(where)));
            break;
        }
    }

    void Unmapped(const QString& what)
    {
        if (Count++ == 0) {
            First = what;
        }
    }

    int Count = 0;
    QString First;

private:
    static int FieldOfAttribute(const TDNSetSchema& schema, const char* name)
    {
        for (size_t field = 0; field < schema.Fields.size(); ++field) {
            if (std::strcmp(schema.Fields[field].Attribute, name) == 0) {
                return static_cast<int>(field);
            }
        }
        return -1;
    }

    // A child element is either a record of a nested set without container, or a container of one.
    bool ReadNestedChild(const pugi::xml_node& child, TDNRecord& record)
    {
        const TDNSetSchema& schema = record.Schema();
        for (size_t nested = 0; nested < schema.Nested.size(); ++nested) {
            TDNRecordSet& set = record.NestedAt(static_cast<int>(nested));
            const TDNSetSchema& childSchema = set.Schema();
            if (childSchema.Container == nullptr && std::strcmp(child.name(), childSchema.Element) == 0) {
                ReadRecord(child, set.Append());
                return true;
            }
            if (childSchema.Container != nullptr && std::strcmp(child.name(), childSchema.Container) == 0) {
                ReadContainer(child, set);
                return true;
            }
        }
        return false;
    }

    void ReadContainer(const pugi::xml_node& container, TDNRecordSet& set)
    {
        const TDNSetSchema& schema = set.Schema();
        for (const pugi::xml_attribute& attribute : container.attributes()) {
            Unmapped(QStringLiteral("attribute %1 of %2").arg(FromUtf8(attribute.name()), schema.Container));
        }
        for (const pugi::xml_node& child : container.children()) {
            if (child.type() != pugi::node_element) {
                OtherNode(child, schema.Container);
            } else if (std::strcmp(child.name(), schema.Element) == 0) {
                ReadRecord(child, set.Append());
            } else {
                Unmapped(QStringLiteral("element %1 in %2").arg(FromUtf8(child.name()), schema.Container));
            }
        }
    }
};

/// \brief Collects pugixml's output in memory.
class TByteWriter : public pugi::xml_writer
{
public:
    void write(const void* data, size_t size) override
    {
        Bytes.append(static_cast<const char*>(data), static_cast<qsizetype>(size));
    }
    QByteArray Bytes;
};

/// A record without any field value: written as an empty element, the tidy pass would remove it whole and
/// the saved document would lose the record (a merge would drop it from the user's file).
bool HasNoFieldValue(const TDNRecord& record)
{
    const TDNSetSchema& schema = record.Schema();
    for (size_t field = 0; field < schema.Fields.size(); ++field) {
        if (!record.FieldAt(static_cast<int>(field)).isEmpty()) {
            return false;
        }
    }
    return true;
}

bool WriteRecord(pugi::xml_node& parent, const TDNRecord& record)
{
    const TDNSetSchema& schema = record.Schema();
    pugi::xml_node element = parent.append_child(schema.Element);
    if (!element) {
        return false;
    }
    // Empty fields are left out: the tidy pass would remove them as empty attributes anyway, and a large
    // document has millions of them.
    for (size_t field = 0; field < schema.Fields.size(); ++field) {
        const QString& value = record.FieldAt(static_cast<int>(field));
        if (value.isEmpty()) {
            continue;
        }
        pugi::xml_attribute attribute = element.append_attribute(schema.Fields[field].Attribute);
        if (!attribute || !attribute.set_value(value.toUtf8().constData())) {
            return false;
        }
    }
    for (size_t nested = 0; nested < schema.Nested.size(); ++nested) {
        const TDNRecordSet& set = record.NestedAt(static_cast<int>(nested));
        const TDNSetSchema& childSchema = set.Schema();
        pugi::xml_node holder = element;
        if (childSchema.Container != nullptr) {
            holder = element.append_child(childSchema.Container);
            if (!holder) {
                return false;
            }
        }
        for (int index = 0; index < set.Count(); ++index) {
            if (!WriteRecord(holder, *set.At(index))) {
                return false;
            }
        }
    }
    // An empty text child makes a start and an end tag, which the tidy pass keeps.
    if (!element.first_child() && HasNoFieldValue(record) && !element.append_child(pugi::node_pcdata)) {
        return false;
    }
    return true;
}

} // namespace

QByteArray DyNetEmptyDocument()
{
    // Start and end tag, never "<DynamicNetwork/>": the tidy pass would remove a self-closed root.
    return QByteArrayLiteral(
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<DynamicNetwork></DynamicNetwork>\r\n");
}

TDNSystem::TDNSystem() = default;

TStatus TDNSystem::SetActive(bool active)
{
    if (!active) {
        m_active = false;
        return TStatus();
    }
    if (m_xmlDataFile.isEmpty()) {
        return TStatus();
    }
    // A failed load keeps the previous tree, but the document no longer stands for its file.
    m_active = false;

    QFile file(m_xmlDataFile);
    if (!file.open(QIODevice::ReadOnly)) {
        return TStatus::Failure(
            QStringLiteral("Cannot open file %1: %2").arg(m_xmlDataFile, file.errorString()));
    }
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        return TStatus::Failure(
            QStringLiteral("Cannot read file %1: %2").arg(m_xmlDataFile, file.errorString()));
    }

    pugi::xml_document document;
    const pugi::xml_parse_result parsed =
        document.load_buffer(bytes.constData(), static_cast<size_t>(bytes.size()), LoadFlags);
    if (!parsed) {
        return TStatus::Failure(QStringLiteral("%1 is not well-formed XML: %2 at byte %3")
                                    .arg(m_xmlDataFile, QLatin1String(parsed.description()))
                                    .arg(parsed.offset));
    }

    pugi::xml_node root;
    int rootCount = 0;
    TReader reader;
    for (const pugi::xml_node& node : document.children()) {
        if (node.type() == pugi::node_element) {
            ++rootCount;
            root = node;
        } else {
            reader.OtherNode(node, "the document");
        }
    }
    if (rootCount != 1 || std::strcmp(root.name(), RootName) != 0) {
        return TStatus::Failure(QStringLiteral("%1 is not a DyNetML document: its root element is not %2")
                                    .arg(m_xmlDataFile, QLatin1String(RootName)));
    }

    // Build the new tree aside; the document's tree changes only once the whole file has been read.
    TDNRecordSet top(TDNSet::MetaMatrix);
    for (const pugi::xml_attribute& attribute : root.attributes()) {
        reader.Unmapped(QStringLiteral("attribute %1 of %2").arg(FromUtf8(attribute.name()), RootName));
    }
    for (const pugi::xml_node& child : root.children()) {
        if (child.type() != pugi::node_element) {
            reader.OtherNode(child, RootName);
        } else if (std::strcmp(child.name(), DNSchema(TDNSet::MetaMatrix).Element) == 0) {
            reader.ReadRecord(child, top.Append());
        } else {
            reader.Unmapped(QStringLiteral("element %1 in %2").arg(FromUtf8(child.name()), RootName));
        }
    }

    m_top = std::move(top);
    m_unmappedCount = reader.Count;
    m_firstUnmapped = reader.First;
    m_active = true;
    return TStatus();
}

void TDNSystem::SetXMLDataFile(const QString& fileName)
{
    if (fileName != m_xmlDataFile) {
        m_active = false;
        m_xmlDataFile = fileName;
    }
}

TStatus TDNSystem::LoadFromFile(const QString& fileName)
{
    SetXMLDataFile(fileName);
    return SetActive(true);
}

TResult<QByteArray> TDNSystem::SaveToBytes() const
{
    const QByteArray empty = DyNetEmptyDocument();
    pugi::xml_document document;
    if (!document.load_buffer(empty.constData(), static_cast<size_t>(empty.size()),
                              pugi::parse_default | pugi::parse_declaration)) {
        return TResult<QByteArray>::Failure(QStringLiteral("The empty DyNetML document cannot be built"));
    }
    pugi::xml_node root = document.document_element();
    for (int index = 0; index < m_top.Count(); ++index) {
        if (!WriteRecord(root, *m_top.At(index))) {
            return TResult<QByteArray>::Failure(
                QStringLiteral("Out of memory while writing the DyNetML document"));
        }
    }
    if (!root.first_child()) {
        root.append_child(pugi::node_pcdata); // keeps the root written as start and end tag
    }
    TByteWriter writer;
    // One line: every tag boundary is a "><" that the tidy pass turns into a line end.
    document.save(writer, "", pugi::format_raw, pugi::encoding_utf8);
    return TidyXMLText(writer.Bytes);
}

TStatus TDNSystem::SaveToFile(const QString& fileName) const
{
    const TResult<QByteArray> bytes = SaveToBytes();
    if (!bytes) {
        return TStatus::Failure(bytes.error());
    }
    if (const TStatus saved = SaveBytesToFile(fileName, bytes.value()); !saved) {
        return TStatus::Failure(QStringLiteral("Cannot write file %1: %2").arg(fileName, saved.error()));
    }
    return TStatus();
}
