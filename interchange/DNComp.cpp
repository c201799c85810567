// SPDX-License-Identifier: MIT
// The DyNetML document: read through pugixml and written straight from the record tree, by the layout table.
#include "interchange/DNComp.h"

#include "core/uStagedFile.h"

#include <QFile>

#include <pugixml.hpp>

#include <algorithm>
#include <cstring>
#include <optional>
#include <string_view>
#include <unordered_map>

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
                record.SetFieldAt(field, Text(attribute.value()));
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
    /// An attribute value as a text. Short values repeat through a document (data types, pile numbers,
    /// places, item IDs): each is made once and shared, which saves an allocation and its memory for most
    /// fields of a large document. The views point into the parsed document, which outlives the reader.
    QString Text(const char* value)
    {
        const std::string_view text(value);
        if (text.size() > SharedTextLimit) {
            return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
        }
        const auto found = m_shared.find(text);
        if (found != m_shared.end()) {
            return found->second;
        }
        return m_shared.emplace(text, QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())))
            .first->second;
    }

    static constexpr size_t SharedTextLimit = 16;
    std::unordered_map<std::string_view, QString> m_shared;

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

/// A record without any field value: written as an empty element, the tidy form would remove it whole and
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

/// \brief Writes a document's saved form straight from its records into one growing byte buffer.
///
/// The saved form is the document written as XML on one line and then tidied: one tag per line, CR LF line
/// ends, no empty attribute and no empty element without attributes (an empty container leaves its line
/// empty; a record without values is a start and an end tag). Values are escaped as pugixml escapes attribute
/// values (&amp; &lt; &quot; and &#NN; for control characters; a value ends at its first NUL), so the bytes
/// are those of the same document built as a pugixml tree and tidied. Writing the tidy form at once saves
/// building that tree and the tidy pass over its text, which for large documents costs more time and memory
/// than everything else of an export.
class TTidyWriter
{
public:
    /// A writer that only counts (Size after the pass), or one that writes into a buffer of the counted size:
    /// growing one buffer through a large document copied it again and again, each time into fresh memory.
    explicit TTidyWriter(std::optional<qsizetype> size)
    {
        m_counting = !size.has_value();
        m_bytes.resize(m_counting ? 256 : *size);
    }
    qsizetype Size() const { return m_size; }

    void Append(const char* text, qsizetype size)
    {
        std::memcpy(Room(size), text, static_cast<size_t>(size));
        m_size += size;
    }
    void Append(const char* text) { Append(text, static_cast<qsizetype>(std::strlen(text))); }
    void EndLine() { Append("\r\n", 2); }

    void WriteRecord(const TDNRecord& record)
    {
        const TDNSetSchema& schema = record.Schema();
        const qsizetype lineStart = m_size;
        Append("<", 1);
        Append(schema.Element);
        bool hasAttribute = false;
        for (size_t field = 0; field < schema.Fields.size(); ++field) {
            const QString& value = record.FieldAt(static_cast<int>(field));
            if (!value.isEmpty()) {
                hasAttribute |= WriteAttribute(schema.Fields[field].Attribute, value);
            }
        }
        bool hasChild = false;
        for (size_t nested = 0; nested < schema.Nested.size() && !hasChild; ++nested) {
            const TDNRecordSet& set = record.NestedAt(static_cast<int>(nested));
            hasChild = set.Schema().Container != nullptr || set.Count() > 0;
        }
        if (!hasChild) {
            if (hasAttribute) {
                Append("/>\r\n", 4);
            } else if (HasNoFieldValue(record)) {
                // A start and an end tag, which the tidy form keeps: the record stays in the document.
                Append(">\r\n</", 5);
                Append(schema.Element);
                Append(">\r\n", 3);
            } else {
                // Values cut to nothing at a NUL: the tidy form removes the element, its line stays.
                m_size = lineStart;
                EndLine();
            }
            return;
        }
        Append(">\r\n", 3);
        for (size_t nested = 0; nested < schema.Nested.size(); ++nested) {
            const TDNRecordSet& set = record.NestedAt(static_cast<int>(nested));
            const char* const container = set.Schema().Container;
            if (container == nullptr) {
                WriteRecords(set);
            } else if (set.Count() == 0) {
                EndLine(); // the empty container element is removed, its line stays
            } else {
                Append("<", 1);
                Append(container);
                Append(">\r\n", 3);
                WriteRecords(set);
                Append("</", 2);
                Append(container);
                Append(">\r\n", 3);
            }
        }
        Append("</", 2);
        Append(schema.Element);
        Append(">\r\n", 3);
    }

    void WriteRecords(const TDNRecordSet& set)
    {
        for (int index = 0; index < set.Count(); ++index) {
            WriteRecord(*set.At(index));
        }
    }

    QByteArray Take()
    {
        m_bytes.truncate(m_size);
        return std::move(m_bytes);
    }

private:
    /// Where the next Size bytes go: the buffer, or scratch space when only counting.
    char* Room(qsizetype size)
    {
        if (m_counting) {
            if (size > m_bytes.size()) {
                m_bytes.resize(size);
            }
            return m_bytes.data();
        }
        if (m_size + size > m_bytes.size()) {
            m_bytes.resize(std::max(m_bytes.size() * 2, m_size + size));
        }
        return m_bytes.data() + m_size;
    }

    /// Writes ' name="value"'; false, writing nothing, when the value is empty up to its first NUL.
    bool WriteAttribute(const char* name, const QString& value)
    {
        const qsizetype nameSize = static_cast<qsizetype>(std::strlen(name));
        const char16_t* const text = reinterpret_cast<const char16_t*>(value.constData());
        const qsizetype size = value.size();
        bool ascii = true;
        for (qsizetype at = 0; at < size && ascii; ++at) {
            ascii = text[at] < 0x80;
        }
        if (ascii) {
            // Most values: converted and escaped in one pass, straight into the buffer.
            char* out = Room(nameSize + 4 + size * 6);
            char* const begin = out;
            *out++ = ' ';
            std::memcpy(out, name, static_cast<size_t>(nameSize));
            out += nameSize;
            *out++ = '=';
            *out++ = '"';
            char* const valueStart = out;
            for (qsizetype at = 0; at < size && text[at] != 0; ++at) {
                out = Escape(static_cast<char>(text[at]), out);
            }
            if (out == valueStart) {
                return false;
            }
            *out++ = '"';
            m_size += out - begin;
            return true;
        }
        const QByteArray utf8 = value.toUtf8();
        const qsizetype length = static_cast<qsizetype>(std::strlen(utf8.constData()));
        if (length == 0) {
            return false;
        }
        char* out = Room(nameSize + 4 + length * 6);
        char* const begin = out;
        *out++ = ' ';
        std::memcpy(out, name, static_cast<size_t>(nameSize));
        out += nameSize;
        *out++ = '=';
        *out++ = '"';
        for (qsizetype at = 0; at < length; ++at) {
            out = Escape(utf8[at], out);
        }
        *out++ = '"';
        m_size += out - begin;
        return true;
    }

    /// One byte of an attribute value as pugixml writes it: at most 6 bytes.
    static char* Escape(char c, char* out)
    {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 32) {
            *out++ = '&';
            *out++ = '#';
            *out++ = static_cast<char>('0' + byte / 10);
            *out++ = static_cast<char>('0' + byte % 10);
            *out++ = ';';
            return out;
        }
        switch (c) {
        case '&':
            std::memcpy(out, "&amp;", 5);
            return out + 5;
        case '<':
            std::memcpy(out, "&lt;", 4);
            return out + 4;
        case '"':
            std::memcpy(out, "&quot;", 6);
            return out + 6;
        default:
            *out++ = c;
            return out;
        }
    }

    QByteArray m_bytes;
    qsizetype m_size = 0;
    bool m_counting = false;
};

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
    QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        return TStatus::Failure(
            QStringLiteral("Cannot read file %1: %2").arg(m_xmlDataFile, file.errorString()));
    }

    // Parsed in place: a copy of a large file would cost its size again in time and memory.
    pugi::xml_document document;
    const pugi::xml_parse_result parsed =
        document.load_buffer_inplace(bytes.data(), static_cast<size_t>(bytes.size()), LoadFlags);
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
    const auto write = [this](TTidyWriter& writer) {
        writer.Append("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<DynamicNetwork>\r\n");
        writer.WriteRecords(m_top);
        writer.Append("</DynamicNetwork>\r\n");
    };
    TTidyWriter counter(std::nullopt);
    write(counter);
    TTidyWriter writer(counter.Size());
    write(writer);
    return writer.Take();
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
