// SPDX-License-Identifier: MIT
// Pile-sort data to DyNetML and back.
#include "interchange/uExpPSDN.h"

#include "interchange/DNComp.h"
#include "interchange/uString.h"

#include "core/uCommonObjects.h"
#include "core/uLogSink.h"
#include "core/uPilesorts.h"
#include "core/uStrings6.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QLocale>

#include <algorithm>
#include <vector>

namespace {

const QString Tab = QStringLiteral("\t");
const QString MissingValue = QStringLiteral("na");

/// The translation's attribute tables may hold this many cells, or this many per byte of the document when
/// that is more.
constexpr qint64 TranslationCellFloor = 4'000'000;
constexpr qint64 TranslationCellsPerByte = 16;

/// Clears the status text when the operation ends, however it ends.
class TStatusGuard
{
public:
    TStatusGuard(IDyNetHost& host, const QString& text) : m_host(host) { m_host.SetStatusText(text); }
    ~TStatusGuard() { m_host.SetStatusText(QString()); }
    TStatusGuard(const TStatusGuard&) = delete;
    TStatusGuard& operator=(const TStatusGuard&) = delete;

private:
    IDyNetHost& m_host;
};

/// One token of the data language: quoted when the comma-text rule finds more than one element, and also
/// when it holds a semicolon, which the data language splits at as well.
QString QuoteToken(const QString& value)
{
    // What the data language cannot hold (a comment mark, control characters) is logged here, when read.
    const QString text = ReadDataValue(value);
    const QString quoted = QuoteIfNeeded(text);
    // A semicolon splits in the data language too; a "*" first would end the section of its line.
    if (quoted == text && (text.contains(u';') || text.startsWith(u'*'))) {
        return u'"' + text + u'"';
    }
    return quoted;
}

/// A cell of a data row: an empty cell would vanish between two TABs and shift the later columns.
QString CellToken(const QString& text)
{
    return text.isEmpty() ? MissingValue : QuoteToken(text);
}

/// \brief Column names in first-seen order, without regard to letter case. A name that one node or item
/// gives twice or more has a column for each time (its n-th property of the name goes to the n-th column of
/// the name): no value of a property is dropped, and the data-language reader gives each repeated header name
/// a name of its own.
class TColumnNames
{
public:
    /// Adds a column for every name of the properties not yet covered.
    void AddAll(const TDyNetProperties& properties)
    {
        QHash<QString, int> times;
        for (int index = 0; index < properties.Count(); ++index) {
            const QString name = properties.GetItem(index).Name();
            const QString lowered = LowerAsciiLetters(name);
            const QString key = Key(lowered, times[lowered]++);
            if (!m_index.contains(key)) {
                m_index.insert(key, static_cast<int>(m_names.size()));
                m_names << name;
            }
        }
    }
    /// The column of the occurrence-th (from 0) property of the name on one node, or -1.
    int IndexOf(const QString& name, int occurrence) const
    {
        return m_index.value(Key(LowerAsciiLetters(name), occurrence), -1);
    }
    const QStringList& Names() const { return m_names; }
    qsizetype Count() const { return m_names.size(); }

private:
    /// A NUL never stands in a name read from XML, so the key of one name and count is never another's.
    static QString Key(const QString& lowered, int occurrence)
    {
        return occurrence == 0 ? lowered : lowered + QChar(0) + QString::number(occurrence);
    }

    QStringList m_names;
    // Lower-cased name (and occurrence) -> column: a document of many distinct names stays linear.
    QHash<QString, int> m_index;
};

/// The properties' values placed under the header's columns, each property of a name in its own column.
QStringList ValuesByName(const TColumnNames& columns, const TDyNetProperties& properties)
{
    QStringList values(columns.Count());
    QHash<QString, int> times;
    for (int index = 0; index < properties.Count(); ++index) {
        const TDyNetProperty property = properties.GetItem(index);
        const int column = columns.IndexOf(property.Name(), times[LowerAsciiLetters(property.Name())]++);
        if (column >= 0) {
            values[column] = property.Value();
        }
    }
    return values;
}

/// A property name as a header cell. A name the data language reads as no token at all (blanks, a comment,
/// characters it cannot hold, an empty quoted value) would leave the header a name short of its rows and
/// slide the later names a column left: it is written as the missing marker "na", which the readers take as a
/// name (and a second one as "na_2"), as they name a header cell nothing is left of.
QString HeaderToken(const QString& name)
{
    const QString token = CellToken(name);
    const QStringList read = SplitToList(Unquote(CollapseBlanks(TrimBlanks(StripComment(token)))));
    const bool noName =
        std::all_of(read.cbegin(), read.cend(), [](const QString& part) { return part.isEmpty(); });
    return noName ? MissingValue : token;
}

QString HeaderLine(const QString& first, const TColumnNames& columns)
{
    QString line = first;
    for (const QString& name : columns.Names()) {
        line += Tab + HeaderToken(name);
    }
    return line;
}

/// Name comparison of the merge: letters A to Z lower-cased on both sides, then exact.
bool SameName(const QString& a, const QString& b)
{
    return LowerAsciiLetters(a) == LowerAsciiLetters(b);
}

/// \brief Where a table's ID, name and property columns are.
struct TTableColumns
{
    int Key = -1;
    int Name = -1;
    std::vector<int> Properties;
};

/// The column of the IDs: the key variable, which the reader puts first unless a column named "id" stands
/// elsewhere; column 0 when no variable is the key.
int KeyColumn(const TSubjects& subjects)
{
    const int key = subjects.Variables().IndexOfKind(vkKey);
    return key >= 0 ? key : 0;
}

/// The key column holds the IDs; in the items table the first other column is the item's name, whatever its
/// variable's kind or name (column 1 when the key comes first); every further column is a property. Fails
/// when a column has no variable to name it.
TResult<TTableColumns> FindColumns(const TSubjects& subjects, bool withName, const char* what)
{
    const TVariables& variables = subjects.Variables();
    if (subjects.Data().ColCount() > variables.Count()) {
        return TResult<TTableColumns>::Failure(
            QStringLiteral("The %1 table has %2 columns but only %3 variable names")
                .arg(QLatin1String(what))
                .arg(subjects.Data().ColCount())
                .arg(variables.Count()));
    }
    TTableColumns columns;
    columns.Key = KeyColumn(subjects);
    if (withName) {
        columns.Name = columns.Key == 0 ? 1 : 0;
    }
    for (int column = 0; column < subjects.Data().ColCount(); ++column) {
        if (column != columns.Key && column != columns.Name) {
            columns.Properties.push_back(column);
        }
    }
    return columns;
}

void AddStringProperty(const TDyNetProperties& properties, const QString& name, const QString& value)
{
    const TDyNetProperty property = properties.Add();
    property.SetName(name);
    property.SetDataType(dtString);
    property.SetValue(value);
}

/// \brief FindAttributeRow over a whole table at once: the first row of each folded key, found in constant
/// time, so that an export of thousands of respondents does not scan the table once per block.
class TAttributeRows
{
public:
    explicit TAttributeRows(const TSubjects& subjects) : m_missing(subjects.Data().RowCount())
    {
        const TStringMatrix& data = subjects.Data();
        const int key = KeyColumn(subjects);
        m_rows.reserve(data.RowCount());
        for (int row = 0; row < data.RowCount(); ++row) {
            const QString folded = LowerAsciiLetters(data.GetCell(key, row));
            if (!m_rows.contains(folded)) {
                m_rows.insert(folded, row);
            }
        }
    }
    int Find(const QString& id) const
    {
        const auto found = m_rows.constFind(LowerAsciiLetters(id));
        return found == m_rows.constEnd() ? m_missing : found.value();
    }

private:
    QHash<QString, int> m_rows;
    int m_missing;
};

/// The respondent's attribute values as the node's properties (empty values when the ID has no row).
void AddNodeProperties(const TDyNetNode& node, const TSubjects& respondents, const TTableColumns& columns,
                       const TAttributeRows& rows)
{
    const int row = rows.Find(node.ID());
    for (int column : columns.Properties) {
        AddStringProperty(node.Properties(), respondents.Variables().Name(column),
                          respondents.Data().GetCell(column, row));
    }
}

/// The text of a number from 1 on, shared: an export writes the same pile numbers and places millions of
/// times, and a shared text allocates nothing per item.
class TNumberTexts
{
public:
    const QString& Of(size_t number)
    {
        while (m_texts.size() <= number) {
            m_texts.push_back(QString::number(m_texts.size()));
        }
        return m_texts[number];
    }

private:
    std::vector<QString> m_texts;
};

/// A record made like a new one: every field empty, every nested set but the kept one empty.
void ResetRecord(TDNRecord& record, TDNSet kept)
{
    const TDNSetSchema& schema = record.Schema();
    for (size_t field = 0; field < schema.Fields.size(); ++field) {
        record.SetFieldAt(static_cast<int>(field), QString());
    }
    for (size_t nested = 0; nested < schema.Nested.size(); ++nested) {
        TDNRecordSet& set = record.NestedAt(static_cast<int>(nested));
        if (set.Set() != kept) {
            set.Clear();
        }
    }
}

/// The block's piles as a response's only piles: the pile's label as its name, each item with the pile's
/// number, its place and its ID. The piles and items already there are reused, made like new ones: a merge
/// of a large study into its own export would otherwise free millions of item records and make them again.
void SetPiles(const TDyNetKorvantaPiles& piles, const TRespPiles& block, TNumberTexts& numbers)
{
    const int pileCount = static_cast<int>(block.Piles.size());
    while (piles.Count() > pileCount) {
        piles.Delete(piles.Count() - 1);
    }
    for (int pileIndex = 0; pileIndex < pileCount; ++pileIndex) {
        const TPile& source = block.Piles[static_cast<size_t>(pileIndex)];
        const TDyNetKorvantaPile pile = pileIndex < piles.Count() ? piles.GetItem(pileIndex) : piles.Add();
        ResetRecord(*pile.Record(), TDNSet::KorvantaItem);
        pile.SetName(source.Label);
        const TDyNetKorvantaItemList items = pile.Items();
        const int itemCount = static_cast<int>(source.Items.size());
        while (items.Count() > itemCount) {
            items.Delete(items.Count() - 1);
        }
        for (int itemIndex = 0; itemIndex < itemCount; ++itemIndex) {
            const TDyNetKorvantaItem item =
                itemIndex < items.Count() ? items.GetItem(itemIndex) : items.Add();
            ResetRecord(*item.Record(), TDNSet::KorvantaItem);
            item.SetID(numbers.Of(static_cast<size_t>(pileIndex) + 1));
            item.SetDataType(dtString);
            item.SetOrder(numbers.Of(static_cast<size_t>(itemIndex) + 1));
            item.SetValue(source.Items[itemIndex]);
        }
    }
}

TStatus CheckTables(const TSubjects& respondents, const TSubjects& items)
{
    if (const auto checked = FindColumns(respondents, false, "respondents"); !checked) {
        return TStatus::Failure(checked.error());
    }
    if (const auto checked = FindColumns(items, true, "items"); !checked) {
        return TStatus::Failure(checked.error());
    }
    return TStatus();
}

} // namespace

QString DyNetTimePeriod(const QDateTime& now)
{
    const QLocale locale = QLocale::system();
    QString timeFormat = locale.timeFormat(QLocale::LongFormat);
    // The time zone ("t") is no part of a time of day.
    timeFormat.remove(QLatin1Char('t'));
    return locale.toString(now.date(), QLocale::ShortFormat) + u' ' +
           locale.toString(now.time(), timeFormat.trimmed());
}

int FindAttributeRow(const TSubjects& subjects, const QString& id)
{
    const TStringMatrix& data = subjects.Data();
    const int key = KeyColumn(subjects);
    const QString wanted = LowerAsciiLetters(id);
    for (int row = 0; row < data.RowCount(); ++row) {
        if (LowerAsciiLetters(data.GetCell(key, row)) == wanted) {
            return row;
        }
    }
    return data.RowCount();
}

void FillQuestionItems(const TSubjects& items, const TDyNetKorvantaQuestion& question)
{
    const TResult<TTableColumns> columns = FindColumns(items, true, "items");
    if (!OLM_ASSERT(columns.ok())) {
        return; // the callers check the tables first
    }
    const TStringMatrix& data = items.Data();
    const TDyNetKorvantaQuestionItemList list = question.ItemList();
    for (int row = 0; row < data.RowCount(); ++row) {
        const TDyNetKorvantaQuestionItem item = list.Add();
        item.SetID(data.GetCell(columns->Key, row));
        item.SetOrder(QString::number(row + 1));
        item.SetDataType(dtString);
        item.SetName(data.GetCell(columns->Name, row));
        for (int column : columns->Properties) {
            AddStringProperty(item.Properties(), items.Variables().Name(column), data.GetCell(column, row));
        }
    }
}

TStatus WriteDyNetML(const std::vector<TRespPiles>& blocks, const TSubjects& respondents,
                     const TSubjects& items, const QString& fileName, const TDyNetExportTitles& titles,
                     IDyNetExportHost& host)
{
    if (const TStatus checked = CheckTables(respondents, items); !checked) {
        return checked;
    }
    const TResult<TTableColumns> respondentColumns = FindColumns(respondents, false, "respondents");
    const TAttributeRows respondentRows(respondents);
    const TStatusGuard status(host, QStringLiteral("Exporting to DyNetML..."));
    TDNSystem document;
    const TDyNetMetaMatrix meta = document.MetaMatrixes().Add();
    meta.SetTimePeriod(titles.TimePeriod);
    const TDyNetNodeSet nodeSet = meta.Nodes().Add();
    nodeSet.SetID(titles.AppTitle);
    nodeSet.SetNodeType(ntAgent);

    // Every response answers question "1", which a study without items does not write.
    const bool hasItems = items.Data().RowCount() > 0;
    const QString responseID = QStringLiteral("1");
    TNumberTexts numbers;
    for (const TRespPiles& block : blocks) {
        const TDyNetNode node = nodeSet.NodeList().Add();
        node.SetID(block.ID);
        AddNodeProperties(node, respondents, respondentColumns.value(), respondentRows);
        const TDyNetKorvantaResponse response = node.Responses().Add();
        response.SetResponseID(responseID);
        response.SetQuestionName(titles.DataTitle);
        SetPiles(response.Piles(), block, numbers);
    }
    if (hasItems) {
        const TDyNetKorvantaQuestion question = meta.Korvanta().Add();
        question.SetID(QStringLiteral("1"));
        question.SetQuestionType(qtPile);
        question.SetQuestionName(titles.DataTitle);
        question.SetQuestionText(titles.AppTitle);
        FillQuestionItems(items, question);
    }
    return document.SaveToFile(fileName);
}

TWriteResult InsertIntoDyNetML(const std::vector<TRespPiles>& blocks, const TSubjects& respondents,
                               const TSubjects& items, const QString& fileName,
                               const TDyNetExportTitles& titles, IDyNetExportHost& host)
{
    if (const TStatus checked = CheckTables(respondents, items); !checked) {
        return TWriteResult::Failed(checked.error());
    }
    const TResult<TTableColumns> respondentColumns = FindColumns(respondents, false, "respondents");
    const TAttributeRows respondentRows(respondents);
    const TStatusGuard status(host, QStringLiteral("Inserting to DyNetML..."));
    TDNSystem document;
    const TStatus loaded = document.LoadFromFile(fileName);
    if (!loaded) {
        // The box gives the user the invalid-format message only; the log keeps why the file was refused.
        LogLine(QStringLiteral("Error:  ") + loaded.error());
    }
    // Content the document cannot hold would be lost by writing the file back: refuse it like a broken file.
    if (!loaded || document.UnmappedCount() > 0) {
        host.ShowMessage(QString::fromLatin1(DyNetInvalidFormatMessage));
        return TWriteResult::Declined();
    }

    if (document.MetaMatrixes().Count() == 0) {
        document.MetaMatrixes().Add().SetTimePeriod(titles.TimePeriod);
    }
    const TDyNetMetaMatrix meta = document.MetaMatrixes().GetItem(0);

    // The question the responses answer: "1" unless the items' question is found or added.
    QString responseID = QStringLiteral("1");
    if (items.Data().RowCount() > 0) {
        const TDyNetKorvantaQuestions questions = meta.Korvanta();
        TDyNetKorvantaQuestion question;
        for (int index = 0; index < questions.Count() && !question.IsValid(); ++index) {
            const TDyNetKorvantaQuestion candidate = questions.GetItem(index);
            if (SameName(candidate.QuestionName(), titles.DataTitle) && candidate.QuestionType() == qtPile) {
                question = candidate;
            }
        }
        if (!question.IsValid()) {
            const int count = questions.Count();
            question = questions.Add();
            question.SetID(QString::number(count + 1));
            question.SetQuestionType(qtPile);
            question.SetQuestionName(titles.DataTitle);
            question.SetQuestionText(titles.AppTitle);
        }
        responseID = question.ID();
        question.ItemList().Clear();
        FillQuestionItems(items, question);
    }

    const TDyNetNodes nodeSets = meta.Nodes();
    TDyNetNodeSet nodeSet;
    for (int index = 0; index < nodeSets.Count() && !nodeSet.IsValid(); ++index) {
        const TDyNetNodeSet candidate = nodeSets.GetItem(index);
        if (SameName(candidate.ID(), titles.AppTitle) && candidate.NodeType() == ntAgent) {
            nodeSet = candidate;
        }
    }
    if (!nodeSet.IsValid()) {
        nodeSet = nodeSets.Add();
        nodeSet.SetID(titles.AppTitle);
        nodeSet.SetNodeType(ntAgent);
    }

    const TDyNetNodeList nodes = nodeSet.NodeList();
    // The first node of each folded ID, kept as nodes are appended: one look-up per block, not a scan.
    QHash<QString, int> nodeIndex;
    nodeIndex.reserve(nodes.Count());
    for (int index = 0; index < nodes.Count(); ++index) {
        const QString folded = LowerAsciiLetters(nodes.GetItem(index).ID());
        if (!nodeIndex.contains(folded)) {
            nodeIndex.insert(folded, index);
        }
    }
    TNumberTexts numbers;
    for (const TRespPiles& block : blocks) {
        TDyNetNode node;
        const QString folded = LowerAsciiLetters(block.ID);
        if (const auto found = nodeIndex.constFind(folded); found != nodeIndex.constEnd()) {
            node = nodes.GetItem(found.value());
        } else {
            nodeIndex.insert(folded, nodes.Count());
            node = nodes.Add();
            node.SetID(block.ID);
            AddNodeProperties(node, respondents, respondentColumns.value(), respondentRows);
        }
        // Only the response to this very question is replaced: it carries the question's name and its ID. A
        // name alone would take the answer to another question of the same name (a free list of this title)
        // and overwrite it; answers to other questions stay.
        const TDyNetKorvantaResponses responses = node.Responses();
        TDyNetKorvantaResponse response;
        for (int index = 0; index < responses.Count() && !response.IsValid(); ++index) {
            const TDyNetKorvantaResponse candidate = responses.GetItem(index);
            if (SameName(candidate.QuestionName(), titles.DataTitle) &&
                SameName(candidate.ResponseID(), responseID)) {
                response = candidate;
            }
        }
        if (!response.IsValid()) {
            response = responses.Add();
            response.SetQuestionName(titles.DataTitle);
        }
        response.SetResponseID(responseID);
        SetPiles(response.Piles(), block, numbers);
    }

    if (const TStatus saved = document.SaveToFile(fileName); !saved) {
        return TWriteResult::Failed(saved.error());
    }
    return TWriteResult::Written();
}

TStatus ExportToDyNetML(const std::vector<TRespPiles>& blocks, const TSubjects& respondents,
                        const TSubjects& items, const TDyNetExportTitles& titles, IDyNetExportHost& host)
{
    const QString fileName = host.ChooseExportFile();
    if (fileName.isEmpty()) {
        return TStatus();
    }
    TDyNetExistingFileChoice choice = TDyNetExistingFileChoice::Overwrite;
    if (QFileInfo::exists(fileName)) {
        choice = host.ChooseOverwriteOrInsert();
    }
    switch (choice) {
    case TDyNetExistingFileChoice::Overwrite:
        return WriteDyNetML(blocks, respondents, items, fileName, titles, host);
    case TDyNetExistingFileChoice::Insert:
        return InsertIntoDyNetML(blocks, respondents, items, fileName, titles, host).status();
    case TDyNetExistingFileChoice::Cancel:
        break;
    }
    return TStatus();
}

QString TranslateDyNetMLText(const QString& fileName)
{
    TDNSystem document;
    if (!document.LoadFromFile(fileName).ok() || document.MetaMatrixes().Count() == 0) {
        return QString();
    }
    const TDyNetMetaMatrixes metaMatrixes = document.MetaMatrixes();

    // Headers are the union of the property names, so that rows written by name never shift a column.
    bool anyQuestion = false;
    bool anyNode = false;
    TColumnNames itemColumns;
    TColumnNames respondentColumns;
    for (int meta = 0; meta < metaMatrixes.Count(); ++meta) {
        const TDyNetKorvantaQuestions questions = metaMatrixes.GetItem(meta).Korvanta();
        for (int question = 0; question < questions.Count(); ++question) {
            anyQuestion = true;
            const TDyNetKorvantaQuestionItemList items = questions.GetItem(question).ItemList();
            for (int item = 0; item < items.Count(); ++item) {
                itemColumns.AddAll(items.GetItem(item).Properties());
            }
        }
        const TDyNetNodes nodeSets = metaMatrixes.GetItem(meta).Nodes();
        for (int nodeSet = 0; nodeSet < nodeSets.Count(); ++nodeSet) {
            const TDyNetNodeList nodes = nodeSets.GetItem(nodeSet).NodeList();
            for (int node = 0; node < nodes.Count(); ++node) {
                anyNode = true;
                respondentColumns.AddAll(nodes.GetItem(node).Properties());
            }
        }
    }

    // Every row holds a cell for every column, so distinct names on many rows would build a table far
    // larger than the document: refuse that rather than exhaust memory.
    qint64 itemRows = 0;
    qint64 nodeRows = 0;
    for (int meta = 0; meta < metaMatrixes.Count(); ++meta) {
        const TDyNetKorvantaQuestions questions = metaMatrixes.GetItem(meta).Korvanta();
        for (int question = 0; question < questions.Count(); ++question) {
            itemRows += questions.GetItem(question).ItemList().Count();
        }
        const TDyNetNodes nodeSets = metaMatrixes.GetItem(meta).Nodes();
        for (int nodeSet = 0; nodeSet < nodeSets.Count(); ++nodeSet) {
            nodeRows += nodeSets.GetItem(nodeSet).NodeList().Count();
        }
    }
    const qint64 cells = itemRows * (2 + itemColumns.Count()) + nodeRows * (1 + respondentColumns.Count());
    const qint64 limit =
        std::max<qint64>(TranslationCellFloor, TranslationCellsPerByte * QFileInfo(fileName).size());
    if (cells > limit) {
        LogLine(
            QStringLiteral("Error:  The DyNetML document %1 is not translated: its %2 rows and %3 distinct "
                           "property names would make %4 attribute cells")
                .arg(fileName)
                .arg(itemRows + nodeRows)
                .arg(itemColumns.Count() + respondentColumns.Count())
                .arg(cells));
        return QString();
    }

    QStringList main = {QStringLiteral("*title"), fileName + QStringLiteral(" Translation"), QString(),
                        QStringLiteral("*item data")};
    main << (anyQuestion ? HeaderLine(QStringLiteral("ID\tName"), itemColumns) : QString());
    QStringList respondents = {QStringLiteral("*respondent data")};
    respondents << (anyNode ? HeaderLine(QStringLiteral("ID"), respondentColumns) : QString());
    QStringList pilesorts = {QStringLiteral("*pilesorts")};

    for (int meta = 0; meta < metaMatrixes.Count(); ++meta) {
        const TDyNetKorvantaQuestions questions = metaMatrixes.GetItem(meta).Korvanta();
        for (int question = 0; question < questions.Count(); ++question) {
            const TDyNetKorvantaQuestionItemList items = questions.GetItem(question).ItemList();
            for (int index = 0; index < items.Count(); ++index) {
                const TDyNetKorvantaQuestionItem item = items.GetItem(index);
                QString line = QuoteToken(item.ID()) + Tab + CellToken(item.Name());
                for (const QString& value : ValuesByName(itemColumns, item.Properties())) {
                    line += Tab + CellToken(value);
                }
                main << line;
            }
        }
    }

    for (int meta = 0; meta < metaMatrixes.Count(); ++meta) {
        const TDyNetNodes nodeSets = metaMatrixes.GetItem(meta).Nodes();
        for (int nodeSet = 0; nodeSet < nodeSets.Count(); ++nodeSet) {
            const TDyNetNodeList nodes = nodeSets.GetItem(nodeSet).NodeList();
            for (int index = 0; index < nodes.Count(); ++index) {
                const TDyNetNode node = nodes.GetItem(index);
                const QString id = QuoteToken(node.ID());
                // The respondent line reads its ID whole, while the row splits at TABs, commas and
                // semicolons, which quotes keep as "_": the line gets them as the row is read.
                QString blockID = node.ID();
                for (QChar& c : blockID) {
                    if (c == u'\t' || c == u',' || c == u';') {
                        c = u'_';
                    }
                }
                pilesorts << QString() << QStringLiteral("respondent ") + QuoteToken(blockID);
                QString line = id;
                for (const QString& value : ValuesByName(respondentColumns, node.Properties())) {
                    line += Tab + CellToken(value);
                }
                // A line of one quoted ID would lose its quotes as a whole and be split: a trailing comma
                // adds no cell but keeps them, as the data writer does.
                if (line == id && id.size() > 1 && id.front() == u'"' && id.back() == u'"') {
                    line += u',';
                }
                respondents << line;

                const TDyNetKorvantaResponses responses = node.Responses();
                for (int response = 0; response < responses.Count(); ++response) {
                    const TDyNetKorvantaPiles piles = responses.GetItem(response).Piles();
                    for (int pileIndex = 0; pileIndex < piles.Count(); ++pileIndex) {
                        const TDyNetKorvantaPile pile = piles.GetItem(pileIndex);
                        const QString number = QString::number(pileIndex + 1);
                        if (!pile.Name().isEmpty()) {
                            pilesorts << QStringLiteral("pile label ") + number + QStringLiteral(": ") +
                                             pile.Name();
                        }
                        const TDyNetKorvantaItemList items = pile.Items();
                        if (items.Count() == 0) {
                            continue;
                        }
                        QString pileLine = QStringLiteral("pile ") + number + u':';
                        for (int item = 0; item < items.Count(); ++item) {
                            pileLine += u' ' + QuoteToken(items.GetItem(item).Value());
                        }
                        pilesorts << pileLine;
                    }
                }
            }
        }
    }

    main << QString() << respondents << QString() << pilesorts;
    QString text;
    for (const QString& line : main) {
        text += line + QStringLiteral("\r\n");
    }
    return text;
}

TDyNetTranslation TranslateDyNetML(const QString& fileName, IDyNetHost& host)
{
    const TStatusGuard status(host, QStringLiteral("Translating DyNetML..."));
    const QString text = TranslateDyNetMLText(fileName);
    if (text.isEmpty()) {
        // Also for a document without a meta-matrix: the user learns why nothing opens.
        LogLine(QString::fromLatin1(DyNetInvalidFormatMessage));
        LogShow();
        return TDyNetTranslation::Declined();
    }

    auto file =
        std::make_unique<QTemporaryFile>(QDir::tempPath() + QStringLiteral("/OLM_DyNetML_XXXXXX.txt"));
    const QByteArray bytes = text.toUtf8();
    if (!file->open() || file->write(bytes) != bytes.size() || !file->flush()) {
        return TDyNetTranslation::Failed(TStatus::Failure(
            QStringLiteral("Cannot write the translation of %1: %2").arg(fileName, file->errorString())));
    }
    file->close();
    return TDyNetTranslation::Translated(std::move(file));
}
