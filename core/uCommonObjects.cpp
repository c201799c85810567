// SPDX-License-Identifier: MIT
// Items and respondents with their attribute variables, their clustering, and the base data object that
// checks them and writes them back as data-language text.
#include "core/uCommonObjects.h"

#include "core/uLogSink.h"
#include "core/uStrings6.h"
#include "core/ujohnsonhiclus.h"

#include <QSet>

#include <memory>
#include <vector>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

namespace {

const QString NaText = QStringLiteral("na");
/// A header line of no names that is not passed over as empty: a lone delimiter.
const QString NoNamesHeader = QStringLiteral(";");
const QString CompetenceName = QStringLiteral("_competence");
const QString LevelPartitionPrefix = QStringLiteral("_partition");
const QString AttributePartitionPrefix = QStringLiteral("_partition_");

/// Value a text that is not a number takes in a numeric ordering.
constexpr double NotANumberOrder = 1e38;

/// What the data language makes of a text written as one quoted value: the tokens joined by "_", so that it
/// reads back as exactly one cell.
QString AsOneCell(const QString& text)
{
    return SplitToList(text, TokenDelimiters).join(QLatin1Char('_'));
}

/// A cell holding a delimiter, or one that could end its section ("*" first) or lose a blank at the end of a
/// line (a no-break space first or last), is written in double quotes.
bool MustBeQuoted(const QString& cell)
{
    if (cell.isEmpty()) {
        return false;
    }
    if (cell.front() == u'*' || BlankChars.Contains(cell.front()) || BlankChars.Contains(cell.back())) {
        return true;
    }
    return std::any_of(cell.begin(), cell.end(), [](QChar c) { return TokenDelimiters.Contains(c); });
}

/// A cell as the data-language writer puts it, so that it reads back as the same one cell: an empty cell is
/// the missing marker "na" (a run of TABs is one separator); a cell that must be quoted is quoted.
QString QuoteCell(const QString& cell)
{
    if (cell.isEmpty()) {
        return NaText;
    }
    if (!MustBeQuoted(cell)) {
        return cell;
    }
    if (cell.contains(QLatin1Char('"'))) {
        return AsOneCell(cell);
    }
    return QLatin1Char('"') + cell + QLatin1Char('"');
}

/// A written row or header: its cells joined by TAB. A row of one quoted cell gets a trailing comma, which
/// adds no cell but keeps the whole line from being unquoted (and split) as one text.
QString JoinCells(QStringList cells)
{
    for (QString& cell : cells) {
        cell = QuoteCell(cell);
    }
    QString line = cells.join(QLatin1Char('\t'));
    if (cells.size() == 1 && line.size() > 1 && line.front() == u'"' && line.back() == u'"') {
        line += QLatin1Char(',');
    }
    return line;
}

/// A line holding two no-break spaces in a row has its runs of blanks shortened when read, so a value keeps
/// none: also where dropping a character the language cannot carry brought two together.
void ShortenNoBreakRuns(QString& value)
{
    while (value.contains(QStringLiteral("\u00A0\u00A0"))) {
        value.replace(QStringLiteral("\u00A0\u00A0"), QStringLiteral("\u00A0"));
    }
}

/// One round of KeepRowWritable; false when the row needs nothing.
bool DropWhatTheRowCannotCarry(QStringList& kept)
{
    const QString line = kept.join(QLatin1Char('\t'));
    const bool braces = line.contains(QLatin1Char('{')) && line.contains(QLatin1Char('}'));
    const qsizetype quoteCount = line.count(QLatin1Char('"'));
    if (!braces && quoteCount == 0) {
        return false;
    }
    if (braces) {
        for (QString& cell : kept) {
            cell.remove(QLatin1Char('{')).remove(QLatin1Char('}'));
        }
    }
    // One quote is enough when the writer adds a pair around another cell; which cells it quotes is judged
    // after the braces are gone ("}*x" begins with "*" then).
    const bool quotes =
        quoteCount > 1 || (quoteCount == 1 && std::any_of(kept.begin(), kept.end(), MustBeQuoted));
    for (QString& cell : kept) {
        if (quotes) {
            cell.remove(QLatin1Char('"'));
        }
        // What is left must read as it stands: a quote gone from between two slashes leaves a comment mark.
        cell = CarriedValue(cell);
        ShortenNoBreakRuns(cell);
    }
    return true;
}

/// Cells of one row are written on one line, where a "{" in one cell and a "}" in another would cut the
/// cells between them as a comment, and quotes in two cells would pair up across the TAB: such characters
/// cannot be carried and are dropped. Dropping them can leave others that cannot be carried either, so the
/// rounds go on until the row stays as it is; each round only removes characters, so they end.
QStringList WritableRow(const QStringList& cells)
{
    QStringList kept = cells;
    for (QStringList before = kept; DropWhatTheRowCannotCarry(kept) && kept != before; before = kept) {
    }
    return kept;
}

/// WritableRow in place, each changed cell logged.
void KeepRowWritable(QStringList& cells)
{
    const QStringList kept = WritableRow(cells);
    for (qsizetype k = 0; k < cells.size(); ++k) {
        if (kept[k] != cells[k]) {
            LogValueNotCarried(cells[k], kept[k]);
            cells[k] = kept[k];
        }
    }
}

bool IsNumericChar(QChar c)
{
    switch (c.unicode()) {
    case u'\t':
    case u'\n':
    case u'\r':
    case u'+':
    case u',':
    case u'-':
    case u'.':
    case u'E':
        return true;
    default:
        return c.unicode() >= u'0' && c.unicode() <= u'9';
    }
}

double NumericOrderValue(const QString& text)
{
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    return ok && std::isfinite(value) ? value : NotANumberOrder;
}

} // namespace

void LogValueNotCarried(const QString& value, const QString& carried)
{
    LogLine(QStringLiteral("   Value \"%1\" read as \"%2\": the data language cannot hold it")
                .arg(VisibleText(value), VisibleText(carried)));
}

namespace {

/// One round of what reading makes of a value: what the language cannot carry is dropped.
QString CarriedDataValueOnce(const QString& value)
{
    QString carried = CarriedValue(value);
    ShortenNoBreakRuns(carried);
    // A value written in double quotes cannot hold one of its own: the pair would not enclose it.
    if (carried.contains(u'"') && MustBeQuoted(carried)) {
        carried.remove(u'"');
    }
    return carried;
}

/// ReadDataValue without its log line. Dropping a character can bring two others together ("a/"/b" becomes
/// a comment mark once its quote goes), so the rounds go on until the value stays as it is; each round only
/// removes characters, so they end.
QString CarriedDataValue(const QString& value)
{
    // A value that the first round leaves as it is needs no second one: that is nearly every value read.
    QString before = value;
    QString carried = CarriedDataValueOnce(value);
    while (carried != before) {
        before = carried;
        carried = CarriedDataValueOnce(carried);
    }
    return carried;
}

/// A variable name as the header line carries it: as a value, and without any double quote. The header also
/// carries names made from other names ("_partition_" and the attribute's name), so a quote kept in one name
/// would come back in a second one and the two would pair up across the TABs. Empty when nothing is left.
QString CarriedVariableName(const QString& name)
{
    QString carried = name;
    for (;;) {
        QString next = CarriedDataValue(carried);
        next.remove(u'"');
        if (next == carried) {
            return carried;
        }
        carried = next;
    }
}

/// The first of base, base_2, base_3, ... (base_2 first when tryBase is false) that no name taken holds
/// (any case); the name chosen is taken.
QString FreeName(const QString& base, bool tryBase, QSet<QString>& taken)
{
    QString name = base;
    if (!tryBase || taken.contains(CaseBlindKey(name))) {
        int n = 2;
        do {
            name = base + QLatin1Char('_') + QString::number(n++);
        } while (taken.contains(CaseBlindKey(name)));
    }
    taken.insert(CaseBlindKey(name));
    return name;
}

/// Every column of a header keeps its values under a name of its own: a name met again (any case) is given
/// "_2", "_3", ... and a cell that carries no name at all is named "na" (the missing marker an empty cell is
/// written as), then "na_2", ...; a name given never equals another name of the header, also one further on
/// ("sex sex sex_2" gives "sex_3"). The names the header holds itself are kept first, so a cell of no name
/// beside a real "na" column leaves that column its name. cells are the header's cells as written, for the
/// log: a name given in place of a repeated one gets a log line naming both.
QStringList GiveEachColumnItsName(const QStringList& cells, QStringList names)
{
    QSet<QString> taken;
    taken.reserve(names.size());
    QList<bool> own(names.size(), false);
    for (qsizetype k = 0; k < names.size(); ++k) {
        if (!names[k].isEmpty()) {
            const QString key = CaseBlindKey(names[k]);
            own[k] = !taken.contains(key);
            taken.insert(key);
        }
    }
    for (qsizetype k = 0; k < names.size(); ++k) {
        if (own[k]) {
            continue;
        }
        if (names[k].isEmpty()) {
            names[k] = FreeName(NaText, true, taken);
            if (k < cells.size()) {
                LogValueNotCarried(cells[k], names[k]);
            }
        } else {
            const QString repeated = names[k];
            names[k] = FreeName(repeated, false, taken);
            LogLine(QStringLiteral("   Header name \"%1\" repeated: column %2 named \"%3\"")
                        .arg(VisibleText(repeated))
                        .arg(k + 1)
                        .arg(VisibleText(names[k])));
        }
    }
    return names;
}

/// The names of a header's tokens (or of a grid's header row, each cell taken as one value when asOneCell):
/// each name as the header line carries it, the names written on one line as the cells of a row are, and
/// every column named on its own by GiveEachColumnItsName. Each name that the data language changed gets a
/// log line.
QStringList ReadNames(QStringList cells, bool asOneCell)
{
    if (!asOneCell) {
        // An empty token of a header line (";;;", the header of no names) names nothing; a grid's header
        // cell is a column, whatever it holds.
        cells.removeAll(QString());
    }
    QStringList names;
    names.reserve(cells.size());
    for (const QString& cell : cells) {
        names.append(CarriedVariableName(asOneCell ? AsOneCell(cell) : cell));
    }
    names = WritableRow(names);
    for (qsizetype k = 0; k < names.size(); ++k) {
        // A name that nothing is left of is logged once it has its own name.
        if (!names[k].isEmpty() && names[k] != cells[k]) {
            LogValueNotCarried(cells[k], names[k]);
        }
    }
    return GiveEachColumnItsName(cells, names);
}

} // namespace

QString ReadDataValue(const QString& value)
{
    QString carried = CarriedDataValue(value);
    if (carried != value) {
        LogValueNotCarried(value, carried);
    }
    return carried;
}

QStringList ReadHeaderNames(const QString& text)
{
    return ReadNames(SplitToList(text, TokenDelimiters), false);
}

QString OneCellValue(const QString& text)
{
    return ReadDataValue(AsOneCell(text));
}

QStringList ReadDataValues(QStringList values)
{
    for (QString& value : values) {
        value = ReadDataValue(value);
    }
    return values;
}

// ---------------------------------------------------------------------------------------------------------------
// TVariables

bool TVariables::AddFromHeader(const QString& text)
{
    return AddNames(SplitToList(text, TokenDelimiters));
}

bool TVariables::AddNames(const QStringList& tokens)
{
    // One hash of the names present keeps a long header linear instead of a search per name.
    QSet<QString> present;
    present.reserve(Count() + tokens.size());
    for (const TVariable& variable : m_items) {
        present.insert(CaseBlindKey(variable.Name));
    }
    for (const QString& token : tokens) {
        const QString key = CaseBlindKey(token);
        if (!present.contains(key)) {
            present.insert(key);
            Add(token, vkCategorical);
        }
    }
    return !tokens.isEmpty();
}

bool TVariables::Add(const QString& name, TVariableKind kind)
{
    if (name.isEmpty()) {
        return false;
    }
    if (m_indexValid) {
        const QString key = CaseBlindKey(name);
        if (!m_index.contains(key)) {
            m_index.insert(key, Count());
        }
    }
    m_items.append(TVariable{name, kind});
    return true;
}

bool TVariables::Insert(int index, const QString& name, TVariableKind kind)
{
    if (name.isEmpty()) {
        return false;
    }
    m_items.insert(std::clamp(index, 0, Count()), TVariable{name, kind});
    m_indexValid = false;
    return true;
}

void TVariables::Rename(int index, const QString& name)
{
    if (index >= 0 && index < Count() && !name.isEmpty()) {
        m_items[index].Name = name;
        m_indexValid = false;
    }
}

void TVariables::Delete(int index)
{
    if (index >= 0 && index < Count()) {
        m_items.removeAt(index);
        m_indexValid = false;
    }
}

int TVariables::IndexOfKind(TVariableKind kind) const
{
    for (int i = 0; i < Count(); ++i) {
        if (m_items[i].Kind == kind) {
            return i;
        }
    }
    return -1;
}

int TVariables::IndexOf(const QString& name) const
{
    if (!m_indexValid) {
        m_index.clear();
        m_index.reserve(Count());
        for (int i = Count() - 1; i >= 0; --i) {
            m_index.insert(CaseBlindKey(m_items[i].Name), i);
        }
        m_indexValid = true;
    }
    return m_index.value(CaseBlindKey(name), -1);
}

TVariableKind TVariables::KindOf(const QString& name) const
{
    const int index = IndexOf(name);
    return index < 0 ? vkCategorical : m_items[index].Kind;
}

void TVariables::SetKind(int index, TVariableKind kind)
{
    if (index < 0 || index >= Count() || m_items[index].Kind == vkKey) {
        return;
    }
    m_items[index].Kind = kind;
}

QStringList TVariables::Names() const
{
    QStringList names;
    names.reserve(Count());
    for (const TVariable& variable : m_items) {
        names.append(variable.Name);
    }
    return names;
}

// ---------------------------------------------------------------------------------------------------------------
// TPartitions

TPartitions::TPartitions() : m_d(std::make_shared<TPartitionData>()) {}

TPartitions::TPartitionData& TPartitions::Detach()
{
    if (m_d.use_count() > 1) {
        auto copy = std::make_shared<TPartitionData>();
        CopyIMatrix(m_d->Partition, copy->Partition);
        copy->Partition.SetRows(m_d->Partition.Rows());
        copy->Partition.SetCols(m_d->Partition.Cols());
        if (m_d->Levels.IsAllocated()) {
            copy->Levels.Assign(m_d->Levels);
        }
        CopySMatrix(m_d->Ultrametric, copy->Ultrametric);
        m_d = std::move(copy);
    }
    return *m_d;
}

void TPartitions::Clear()
{
    SourceMatrix = nullptr;
    Revision = 0;
    m_d = std::make_shared<TPartitionData>();
}

bool TPartitions::HasResults() const
{
    return m_d->Partition.Cols() > 0 || m_d->Ultrametric.Rows() > 0;
}

int TPartitions::LevelCount() const
{
    return m_d->Partition.Cols();
}

void TPartitions::SetSize(int rows, int cols, bool withUltrametric)
{
    TPartitionData& d = Detach();
    d.Partition.FreeData();
    d.Partition.SetSize(rows, cols);
    d.Partition.SetRows(rows);
    d.Partition.SetCols(cols);
    if (withUltrametric) {
        d.Ultrametric.FreeData();
        d.Ultrametric.SetSize(rows, rows);
    }
}

void TPartitions::SetLevelCount(int n)
{
    TPartitionData& d = Detach();
    d.Levels.FreeData();
    d.Levels.SetSize(n);
}

namespace {

/// Writes a clustering's levels and partitions into the level vector and the partition matrix: one row per
/// subject row of the set (rowOf[k] is the 1-based row of clustered subject k), -1 in every other row.
/// False when the partition matrix cannot be allocated (it is then left without cells).
bool StorePartitions(const TJohnsonResult& result, const std::vector<int>& rowOf, int rows, timat& partition,
                     tsngvec& levels)
{
    const int levelCount = int(result.levels.size());
    partition.FreeData();
    if (!partition.Allocate(rows, levelCount, false)) {
        return false;
    }
    partition.SetRows(rows);
    partition.SetCols(levelCount);
    // Only the rows of subjects left out are marked here: the clustered rows are written in full below.
    std::vector<bool> clustered(std::size_t(rows) + 1, false);
    for (const int row : rowOf) {
        clustered[std::size_t(row)] = true;
    }
    for (int row = 1; row <= rows; ++row) {
        if (!clustered[std::size_t(row)]) {
            std::fill_n(partition.RowPtr(row), levelCount, -1);
        }
    }
    levels.FreeData();
    levels.SetSize(levelCount);
    for (int level = 1; level <= levelCount; ++level) {
        levels.SetItem(level, result.levels[std::size_t(level - 1)]);
    }
    result.WritePartitions(int(rowOf.size()), [&](int k) { return partition.Row(rowOf[std::size_t(k)]); });
    return true;
}

} // namespace

bool TPartitions::Calculate(const TSubjects& subjects)
{
    // Refused without touching anything. A source whose order differs from the set's rows could not be mapped
    // back onto the subjects, so it is refused as well.
    if (SourceMatrix == nullptr || SourceMatrix->Rows() < 1 || SourceMatrix->Rows() != SourceMatrix->Cols() ||
        Method < 1 || Method > 3 || SourceMatrix->Rows() != subjects.Data().RowCount()) {
        return false;
    }
    LogLine(QStringLiteral("   Creating clustering matrices"));
    const int n = SourceMatrix->Rows();
    // Results shared with a copy (made for undo) are left to it and built in fresh storage; unshared storage
    // is reused, which spares a large study new pages for its ultrametric matrix. The partition matrix is
    // sized to the levels found rather than n x n. The clustering reads the source without writing it, so no
    // scratch copy is needed.
    if (m_d.use_count() > 1) {
        m_d = std::make_shared<TPartitionData>();
    }
    TPartitionData& d = *m_d;
    std::vector<int> rowOf(static_cast<std::size_t>(n));
    for (int k = 0; k < n; ++k) {
        rowOf[std::size_t(k)] = k + 1;
    }
    TJohnsonResult all;
    if (!JohnsonClusteringLower(n, SourceMatrix->DataRef(), SourceMatrix->Stride(), IsSimilarity, Method,
                                all)) {
        // No result of an earlier run may pass for this one.
        *m_d = TPartitionData();
        return false;
    }
    if (!StorePartitions(all, rowOf, n, d.Partition, d.Levels)) {
        *m_d = TPartitionData();
        return false;
    }
    all = TJohnsonResult();
    LogLine(QStringLiteral("   Calculating ultrametric matrix"));
    if (!BuildUltrametric()) {
        return false;
    }
    if (subjects.EnabledCount() >= n) {
        return true;
    }

    // Some subjects are disabled: cluster the enabled ones only and spread the result over all rows; the
    // ultrametric matrix stays the one of all subjects.
    tsmat reduced;
    ExtractEnabledMatrix(*SourceMatrix, subjects, reduced);
    const int enabled = reduced.Rows();
    rowOf.clear();
    for (int row = 0; row < n; ++row) {
        if (subjects.IsEnabled(row)) {
            rowOf.push_back(row + 1);
        }
    }
    TJohnsonResult some;
    const bool second =
        enabled > 0 && int(rowOf.size()) == enabled &&
        JohnsonClusteringLower(enabled, reduced.DataRef(), reduced.Stride(), IsSimilarity, Method, some);
    if (!second) {
        d.Partition.FreeData();
        d.Partition.SetRows(0);
        d.Partition.SetCols(0);
        d.Levels.FreeData();
        return false;
    }
    if (!StorePartitions(some, rowOf, n, d.Partition, d.Levels)) {
        *m_d = TPartitionData();
        return false;
    }
    return true;
}

bool TPartitions::BuildUltrametric()
{
    TPartitionData& d = Detach();
    const int n = d.Partition.Rows();
    const int levels = LevelCount();
    if (n < 2 || levels < 1) {
        return false;
    }
    if (d.Ultrametric.Rows() != n || d.Ultrametric.Cols() != n) {
        d.Ultrametric.FreeData();
        d.Ultrametric.SetSize(n, n);
    }
    // A pair's value is the merge value of level L + 1, where L is the last level (from 1) at which the two
    // rows are in different clusters, 0 when they never are. Walking the levels from the last to the first,
    // the rows that agreed at every level so far are kept in groups; the group of a pair splits exactly at
    // its level L, so every pair is written once: O(n^2 + n * levels) instead of a scan of the levels per
    // pair.
    auto levelValue = [&](int level) { return float(d.Levels.GetItem(std::min(level + 1, levels))); };
    std::vector<std::vector<int>> groups(1);
    groups[0].reserve(n);
    for (int row = 1; row <= n; ++row) {
        groups[0].push_back(row);
    }
    for (int level = levels; level >= 1 && !groups.empty(); --level) {
        const float value = levelValue(level);
        std::vector<std::vector<int>> next;
        for (const std::vector<int>& group : groups) {
            // Split the group by cluster number at this level, subgroups in order of their first row.
            std::vector<std::vector<int>> parts;
            QHash<int, int> partOfCluster;
            for (int row : group) {
                const int cluster = d.Partition.GetCell(row, level);
                const auto found = partOfCluster.constFind(cluster);
                if (found == partOfCluster.cend()) {
                    partOfCluster.insert(cluster, int(parts.size()));
                    parts.push_back({row});
                } else {
                    parts[found.value()].push_back(row);
                }
            }
            for (std::size_t i = 0; i < parts.size(); ++i) {
                for (std::size_t j = i + 1; j < parts.size(); ++j) {
                    for (int r : parts[i]) {
                        for (int s : parts[j]) {
                            d.Ultrametric.SetCell(r, s, value);
                            d.Ultrametric.SetCell(s, r, value);
                        }
                    }
                }
            }
            for (std::vector<int>& part : parts) {
                if (part.size() > 1) {
                    next.push_back(std::move(part));
                }
            }
        }
        groups = std::move(next);
    }
    // Pairs that share a cluster at every level.
    const float first = levelValue(0);
    for (const std::vector<int>& group : groups) {
        for (std::size_t i = 0; i < group.size(); ++i) {
            for (std::size_t j = i + 1; j < group.size(); ++j) {
                d.Ultrametric.SetCell(group[i], group[j], first);
                d.Ultrametric.SetCell(group[j], group[i], first);
            }
        }
    }
    return true;
}

QStringList TPartitions::GetClusters(int level) const
{
    QStringList lines;
    if (level < 0 || level >= LevelCount()) {
        return lines;
    }
    const timat& partition = m_d->Partition;
    const int rows = partition.Rows();
    const int column = level + 1;
    // Rows with equal cluster numbers at the level are grouped in order of their first row; a hash of the
    // cluster number keeps this linear.
    QHash<int, int> lineOfCluster;
    for (int row = 0; row < rows; ++row) {
        if (partition.GetCell(row + 1, 1) == -1) {
            continue; // not clustered: a disabled subject
        }
        const int cluster = partition.GetCell(row + 1, column);
        const auto found = lineOfCluster.constFind(cluster);
        if (found == lineOfCluster.cend()) {
            lineOfCluster.insert(cluster, int(lines.size()));
            lines.append(QString::number(row));
        } else {
            lines[found.value()] += QLatin1Char(' ') + QString::number(row);
        }
    }
    return lines;
}

int TPartitions::ClusterCount(int level) const
{
    if (level < 0 || level >= LevelCount()) {
        return 0;
    }
    // The number of lines GetClusters gives, counted without building them: LevelOfClusterCount asks this
    // for every level.
    const timat& partition = m_d->Partition;
    const int rows = partition.Rows();
    std::vector<bool> seen(std::size_t(rows) + 1, false);
    QSet<int> others; // cluster numbers outside 1..rows, should the partition hold any
    int count = 0;
    for (int row = 1; row <= rows; ++row) {
        if (partition.GetCell(row, 1) == -1) {
            continue;
        }
        const int cluster = partition.GetCell(row, level + 1);
        if (cluster >= 1 && cluster <= rows) {
            if (!seen[std::size_t(cluster)]) {
                seen[std::size_t(cluster)] = true;
                ++count;
            }
        } else if (!others.contains(cluster)) {
            others.insert(cluster);
            ++count;
        }
    }
    return count;
}

int TPartitions::LevelOfClusterCount(int k) const
{
    const int levels = LevelCount();
    for (int level = levels - 1; level >= 0; --level) {
        if (ClusterCount(level) >= k) {
            return levels - level - 1;
        }
    }
    return -1;
}

void TPartitions::Assign(const TPartitions& source)
{
    SourceMatrix = source.SourceMatrix;
    IsSimilarity = source.IsSimilarity;
    Method = source.Method;
    Revision = source.Revision;
    m_d = source.m_d; // shared until either side changes
}

// ---------------------------------------------------------------------------------------------------------------
// TSubjects

void TSubjects::Clear()
{
    m_variables.Clear();
    m_data.Clear();
    m_partitions.Clear();
    m_columnRevisions.clear();
    InvalidateIndex();
}

void TSubjects::Assign(const TSubjects& source)
{
    Clear();
    m_variables.Assign(source.m_variables);
    m_data.Assign(source.m_data);
    m_partitions.Assign(source.m_partitions);
    m_columnRevisions = source.m_columnRevisions;
}

QStringList TSubjects::SystemColumnsNotOf(quint64 revision) const
{
    QStringList stale;
    for (const QString& name : m_variables.Names()) {
        if (name.startsWith(u'_') && IsComputedColumn(name) && ColumnRevision(name) != revision) {
            stale << name;
        }
    }
    return stale;
}

void TSubjects::KeepColumnOriginsOf(const TSubjects& before)
{
    QHash<QString, quint64> kept;
    const int keyColumn = m_variables.IndexOfKind(vkKey);
    for (int column = 0; column < m_variables.Count(); ++column) {
        const QString name = m_variables.Name(column);
        const quint64 revision = before.ColumnRevision(name);
        const int beforeColumn = before.m_variables.IndexOf(name);
        if (!name.startsWith(u'_') || revision == 0 || beforeColumn < 0) {
            continue;
        }
        bool same = true;
        for (int row = 0; same && row < m_data.RowCount(); ++row) {
            const int beforeRow = keyColumn >= 0 ? before.IndexOfID(m_data.GetCell(keyColumn, row)) : row;
            if (beforeRow < 0 || beforeRow >= before.m_data.RowCount()) {
                continue; // a row new to the table: no value of before to keep
            }
            same = m_data.GetCell(column, row).trimmed() ==
                   before.m_data.GetCell(beforeColumn, beforeRow).trimmed();
        }
        if (same) {
            kept.insert(name.toLower(), revision);
        }
    }
    m_columnRevisions = kept;
}

TStringMatrix& TSubjects::EditData()
{
    InvalidateIndex();
    return m_data;
}

bool TSubjects::AddVariable(const QString& name, TVariableKind kind)
{
    if (name.isEmpty() || m_variables.IndexOf(name) >= 0) {
        return false;
    }
    InvalidateIndex();
    return m_variables.Add(name, kind);
}

namespace {

/// A line whose values are all gone once read (made only of control characters) holds no row, as a line of
/// only "" holds none: kept, it would be written as a line that reads back as no row, or as a header.
bool IsNoRow(const QStringList& cells)
{
    return std::all_of(cells.begin(), cells.end(), [](const QString& cell) { return cell.isEmpty(); });
}

} // namespace

void TSubjects::AddDataRow(const QString& text)
{
    QStringList cells = ReadDataValues(SplitToList(text, TokenDelimiters));
    KeepRowWritable(cells);
    if (IsNoRow(cells)) {
        return;
    }
    InvalidateIndex();
    m_data.AddRow(cells);
}

TColumnMap TSubjects::AddDataHeader(const QString& text)
{
    return AddDataHeader(ReadHeaderNames(text));
}

TColumnMap TSubjects::AddDataHeader(const QStringList& names)
{
    InvalidateIndex();
    if (m_variables.Count() == 0) {
        // Names given here by a caller that did not read them as a header still name a column each.
        m_variables.AddNames(GiveEachColumnItsName(names, names));
        return {};
    }
    // The table's names and the section's are written on one header line: braces left in a name of each
    // would cut the names between them as a comment, so they go from both.
    const int count = m_variables.Count();
    QStringList all = m_variables.Names() + names;
    KeepRowWritable(all);
    for (int index = 0; index < count; ++index) {
        if (all[index] != m_variables.Name(index)) {
            m_variables.Rename(index, all[index]);
        }
    }
    // Two of the section's names made alike by that would send two columns' values into one variable.
    const QStringList section = all.mid(count);
    const QStringList added = GiveEachColumnItsName(names, section);
    m_variables.AddNames(added);
    TColumnMap columns;
    columns.reserve(added.size());
    for (const QString& name : added) {
        columns.append(m_variables.IndexOf(name));
    }
    PadColumns();
    return columns;
}

void TSubjects::AddDataRow(const QString& text, const TColumnMap& columns)
{
    if (columns.isEmpty()) {
        AddDataRow(text);
        return;
    }
    QStringList tokens = ReadDataValues(SplitToList(text, TokenDelimiters));
    KeepRowWritable(tokens);
    if (IsNoRow(tokens)) {
        return;
    }
    InvalidateIndex();
    const int width = std::max(m_variables.Count(), m_data.ColCount());
    QStringList cells(width, NaText);
    for (int column : columns) {
        if (column >= 0 && column < width) {
            cells[column] = QString(); // named by the section but missing in a short row
        }
    }
    for (int k = 0; k < tokens.size(); ++k) {
        if (k < columns.size()) {
            const int column = columns[k];
            if (column >= 0 && column < width) {
                cells[column] = tokens[k];
            }
        } else {
            cells.append(tokens[k]); // beyond the header: the check reports the mismatch
        }
    }
    m_data.AddRow(cells);
}

void TSubjects::ReplaceData(const QStringList& names, const QStringList& lines)
{
    if (names.isEmpty()) {
        return;
    }
    InvalidateIndex();
    // The names are written on one line, the header, as the cells of a row are; a name typed over another
    // column's (or cleared) still names its own column, so no column of the grid is left without a name.
    const QStringList wanted = ReadNames(names, true);
    // Variable k names grid column k: a variable the grid still names keeps its kind and spelling, in the
    // grid's order (two names swapped by the user go with their columns).
    TVariables variables;
    for (const QString& name : wanted) {
        const int index = m_variables.IndexOf(name);
        if (index >= 0) {
            variables.Add(m_variables.Name(index), m_variables.Kind(index));
        } else {
            variables.Add(name, vkCategorical);
        }
    }
    m_variables.Assign(variables);
    m_data.Clear();
    for (const QString& line : lines) {
        // A grid line holds one cell per TAB-separated part; a blank, comma or semicolon inside a cell must
        // not split it, so every cell is made one token.
        QStringList cells = line.split(QLatin1Char('\t'));
        for (QString& cell : cells) {
            cell = OneCellValue(cell);
        }
        KeepRowWritable(cells);
        m_data.AddRow(cells);
    }
}

QStringList TSubjects::GetUserVariableNames() const
{
    QStringList names;
    for (int i = 0; i < m_variables.Count(); ++i) {
        if (!m_variables.Name(i).startsWith(QLatin1Char('_'))) {
            names.append(m_variables.Name(i));
        }
    }
    return names;
}

QStringList TSubjects::GetIDs() const
{
    const int key = m_variables.IndexOfKind(vkKey);
    return key < 0 ? QStringList() : m_data.GetCol(key);
}

QStringList TSubjects::GetLabels() const
{
    const int label = m_variables.IndexOfKind(vkLabel);
    return label >= 0 ? m_data.GetCol(label) : GetIDs();
}

void TSubjects::SetLabelVariable(const QString& name)
{
    const int current = m_variables.IndexOfKind(vkLabel);
    if (current >= 0) {
        m_variables.SetKind(current, vkCategorical);
    }
    const int index = m_variables.IndexOf(name);
    if (index >= 0 && m_variables.Kind(index) != vkKey) {
        m_variables.SetKind(index, vkLabel);
    }
}

void TSubjects::SetEnabled(int row, bool enabled)
{
    if (row >= 0 && row < m_data.RowCount()) {
        m_data.SetRowEnabled(row, enabled);
    }
}

void TSubjects::EnableAll(bool enabled)
{
    m_data.SetAllRowsEnabled(enabled);
}

QStringList TSubjects::GetEnabledIDs() const
{
    QStringList ids;
    const int key = m_variables.IndexOfKind(vkKey);
    if (key < 0) {
        return ids;
    }
    for (int row = 0; row < m_data.RowCount(); ++row) {
        if (m_data.IsRowEnabled(row)) {
            ids.append(m_data.GetCell(key, row));
        }
    }
    return ids;
}

int TSubjects::EnabledCount() const
{
    return m_data.EnabledRowCount();
}

bool TSubjects::IsEnabled(int row) const
{
    return row >= 0 && row < m_data.RowCount() && m_data.IsRowEnabled(row);
}

void TSubjects::BuildIndex() const
{
    const int key = m_variables.IndexOfKind(vkKey);
    m_index.clear();
    m_index.reserve(m_data.RowCount());
    if (key >= 0) {
        // Walking upwards lets the first row of a repeated ID win.
        for (int row = m_data.RowCount() - 1; row >= 0; --row) {
            m_index.insert(m_data.GetCell(key, row), row);
        }
    }
    m_indexKeyColumn = key;
    m_indexRowCount = m_data.RowCount();
    m_indexValid = true;
}

int TSubjects::IndexOfID(const QString& id) const
{
    const int key = m_variables.IndexOfKind(vkKey);
    if (key < 0) {
        return -1;
    }
    if (!m_indexValid || m_indexKeyColumn != key || m_indexRowCount != m_data.RowCount()) {
        BuildIndex();
    }
    // The first row whose cell equals the ID or the ID in lower case, as a search down the column finds it.
    const int exact = m_index.value(id, -1);
    const QString lower = id.toLower();
    const int lowered = lower == id ? -1 : m_index.value(lower, -1);
    int row = exact < 0 ? lowered : (lowered < 0 ? exact : std::min(exact, lowered));
    if (row >= 0) {
        const QString cell = m_data.GetCell(key, row);
        if (cell != id && cell != lower) {
            // The table was edited behind the index: fall back to the plain search and rebuild next time.
            m_indexValid = false;
            row = m_data.FindInCol(id, key);
        }
    }
    return row;
}

bool TSubjects::IsEnabledID(const QString& id) const
{
    const int row = IndexOfID(id);
    return row >= 0 && IsEnabled(row);
}

bool TSubjects::CheckCounts(int minimum, int& total, int& enabled) const
{
    total = m_data.RowCount();
    if (total < minimum) {
        return false;
    }
    enabled = EnabledCount();
    return enabled >= minimum;
}

void TSubjects::PadColumns()
{
    const int rows = m_data.RowCount();
    while (m_data.ColCount() < m_variables.Count()) {
        m_data.AddCol(QStringList(rows, NaText));
    }
}

bool TSubjects::IsNumericVariable(const QString& name) const
{
    return IsNumericColumn(m_variables.IndexOf(name));
}

bool TSubjects::IsNumericColumn(int index) const
{
    if (index < 0 || index >= m_data.ColCount() || m_data.RowCount() < 1) {
        return false;
    }
    for (int row = 0; row < m_data.RowCount(); ++row) {
        const QString cell = m_data.GetCell(index, row);
        for (QChar c : cell) {
            if (!IsNumericChar(c)) {
                return false;
            }
        }
    }
    return true;
}

void TSubjects::AssignVariableKinds()
{
    const int count = m_variables.Count();
    // A table without rows has no cells to disagree with its header: the header alone decides, so that a
    // section with a header and no rows is reported as having no data rather than as having no key.
    if (count == 0) {
        return;
    }
    if (count != m_data.ColCount() && m_data.RowCount() > 0) {
        // A row wider than the header leaves the table without kinds, as it does when the table comes in one
        // section; kinds that an earlier section gave would make the check say another thing of this study
        // than of the same study written and read back.
        if (m_data.ColCount() > count && m_variables.IndexOfKind(vkKey) >= 0) {
            TVariables plain;
            for (int i = 0; i < count; ++i) {
                plain.Add(m_variables.Name(i), vkCategorical);
            }
            InvalidateIndex();
            m_variables.Assign(plain);
        }
        return;
    }
    InvalidateIndex();
    TVariables kinds;
    if (count == 1) {
        kinds.Add(m_variables.Name(0), vkKey);
    } else {
        // The column of a name is that of its first variable; one hash keeps a long header linear.
        QHash<QString, int> firstOfName;
        firstOfName.reserve(count);
        for (int i = count - 1; i >= 0; --i) {
            firstOfName.insert(CaseBlindKey(m_variables.Name(i)), i);
        }
        for (int i = 0; i < count; ++i) {
            const QString name = m_variables.Name(i);
            TVariableKind kind = vkCategorical;
            if (name.compare(QLatin1String("id"), Qt::CaseInsensitive) == 0) {
                kind = vkKey;
            } else if (IsNumericColumn(firstOfName.value(CaseBlindKey(name), i))) {
                kind = vkNumeric;
            }
            kinds.Add(name, kind);
        }
    }
    // SetKind never changes a key, so the new kinds are assigned wholesale.
    m_variables.Assign(kinds);
    if (m_variables.IndexOfKind(vkKey) < 0) {
        TVariables withKey;
        for (int i = 0; i < count; ++i) {
            withKey.Add(m_variables.Name(i), i == 0 ? vkKey : m_variables.Kind(i));
        }
        m_variables.Assign(withKey);
    }
}

QStringList TSubjects::GetDistinctValues(const QString& name) const
{
    const int index = m_variables.IndexOf(name);
    if (index < 0) {
        return {};
    }
    TSortedStringList sorted;
    sorted.AddStrings(m_data.GetCol(index));
    QStringList values = sorted.Items();
    const TVariableKind kind = m_variables.Kind(index);
    if (kind == vkNumeric || ((kind == vkKey || kind == vkLabel) && IsNumericVariable(name))) {
        SortNumerically(values);
    }
    return values;
}

void TSubjects::SortNumerically(QStringList& list)
{
    const int n = int(list.size());
    std::vector<double> numbers(n);
    for (int i = 0; i < n; ++i) {
        numbers[i] = NumericOrderValue(list[i]);
    }
    // Without equal numbers the exchange order below is plain ascending order: sort fast.
    std::vector<int> order(n);
    for (int i = 0; i < n; ++i) {
        order[i] = i;
    }
    std::sort(order.begin(), order.end(), [&](int a, int b) { return numbers[a] < numbers[b]; });
    bool ties = false;
    for (int i = 1; i < n && !ties; ++i) {
        ties = numbers[order[i]] == numbers[order[i - 1]];
    }
    if (!ties) {
        QStringList sorted;
        sorted.reserve(n);
        for (int i : order) {
            sorted.append(list[i]);
        }
        list = sorted;
        return;
    }
    // Equal numbers: their relative order is the one the exchange sort leaves, so that sort runs here.
    for (int p = 0; p < n - 1; ++p) {
        for (int i = p + 1; i < n; ++i) {
            if (numbers[i] < numbers[p]) {
                std::swap(numbers[i], numbers[p]);
                list.swapItemsAt(i, p);
            }
        }
    }
}

QStringList TSubjects::GetAttributeRow(const QString& id) const
{
    const int row = IndexOfID(id);
    return row < 0 ? QStringList() : m_data.GetRow(row);
}

void TSubjects::ApplyEnabledList(const QList<TEnabledID>& list)
{
    const int key = m_variables.IndexOfKind(vkKey);
    // Without a key no row can be matched, and an empty list comes from a map that was never built: deleting
    // every row then would lose the whole table.
    if (key < 0 || list.isEmpty()) {
        return;
    }
    InvalidateIndex();
    // Lower-cased ID -> flag of the first entry with that ID.
    QHash<QString, bool> flags;
    flags.reserve(list.size());
    for (const TEnabledID& entry : list) {
        const QString id = entry.ID.toLower();
        if (!flags.contains(id)) {
            flags.insert(id, entry.Enabled);
        }
    }
    // Rebuild the table from the rows that stay: deleting rows one by one would be quadratic.
    TStringMatrix kept;
    for (int col = 0; col < m_data.ColCount(); ++col) {
        kept.AddNamedCol(m_data.ColName(col));
    }
    for (int row = 0; row < m_data.RowCount(); ++row) {
        const auto found = flags.constFind(m_data.GetCell(key, row).toLower());
        if (found == flags.cend()) {
            continue;
        }
        kept.AddRow(m_data.GetRow(row));
        kept.SetRowEnabled(kept.RowCount() - 1, found.value());
    }
    m_data.Assign(kept);
}

QStringList TSubjects::IndexesToIDs(const QStringList& lines) const
{
    QStringList result;
    const QStringList ids = GetIDs();
    if (lines.isEmpty() || ids.isEmpty()) {
        return result;
    }
    for (const QString& line : lines) {
        QStringList parts;
        for (const QString& token : SplitToList(line, TokenDelimiters)) {
            bool ok = false;
            const int row = token.toInt(&ok);
            if (ok && row >= 0 && row < ids.size()) {
                parts.append(ids[row]);
            }
        }
        const QString joined = parts.join(QLatin1Char(' '));
        if (!joined.isEmpty()) {
            result.append(joined);
        }
    }
    return result;
}

QStringList TSubjects::GroupByValue(const QString& name) const
{
    QStringList result;
    const int index = m_variables.IndexOf(name);
    if (index < 0) {
        return result;
    }
    const QStringList values = GetDistinctValues(name);
    QHash<QString, int> lineOfValue;
    lineOfValue.reserve(values.size());
    for (int i = 0; i < values.size(); ++i) {
        lineOfValue.insert(values[i].toCaseFolded(), i);
        result.append(QString());
    }
    for (int row = 0; row < m_data.RowCount(); ++row) {
        if (!m_data.IsRowEnabled(row)) {
            continue;
        }
        const auto found = lineOfValue.constFind(m_data.GetCell(index, row).toCaseFolded());
        if (found == lineOfValue.cend()) {
            continue;
        }
        QString& line = result[found.value()];
        if (!line.isEmpty()) {
            line += QLatin1Char(' ');
        }
        line += QString::number(row);
    }
    return result;
}

int TSubjects::PrepareSystemColumn(const QString& name, TVariableKind kind)
{
    if (!AddVariable(name, kind)) {
        return -1;
    }
    const int column = m_variables.IndexOf(name);
    const int rows = m_data.RowCount();
    // The new variable's column stands at its own index; an unpadded table is padded first.
    while (m_data.ColCount() <= column) {
        m_data.AddCol(QStringList(rows, QString()));
    }
    return column;
}

void TSubjects::FillClusterColumn(int column, const QStringList& idLines)
{
    const int key = m_variables.IndexOfKind(vkKey);
    // Lower-cased ID -> first row with it.
    QHash<QString, int> rowOfID;
    if (key >= 0) {
        for (int row = m_data.RowCount() - 1; row >= 0; --row) {
            rowOfID.insert(m_data.GetCell(key, row).toLower(), row);
        }
    }
    for (int k = 0; k < idLines.size(); ++k) {
        const QString number = QString::number(k + 1);
        for (const QString& id : SplitToList(idLines[k], TokenDelimiters)) {
            const auto found = rowOfID.constFind(id.toLower());
            if (found != rowOfID.cend()) {
                m_data.SetCell(column, found.value(), number);
            }
        }
    }
    if (m_data.EnabledRowCount() < m_data.RowCount()) {
        for (int row = 0; row < m_data.RowCount(); ++row) {
            if (!m_data.IsRowEnabled(row)) {
                m_data.SetCell(column, row, NaText);
            }
        }
    }
}

void TSubjects::AddLevelPartitions(int n)
{
    const int levels = m_partitions.LevelCount();
    if (levels <= 0) {
        return;
    }
    for (int level = levels - 1; level >= std::max(0, levels - n); --level) {
        const QStringList idLines = IndexesToIDs(m_partitions.GetClusters(level));
        const QString name = LevelPartitionPrefix + QString::number(levels - level);
        const int column = PrepareSystemColumn(name, vkCategorical);
        if (column >= 0) {
            FillClusterColumn(column, idLines);
        }
    }
}

void TSubjects::AddAttributePartition(const QString& name)
{
    const QStringList idLines = IndexesToIDs(GroupByValue(name));
    const int column = PrepareSystemColumn(AttributePartitionPrefix + name, vkCategorical);
    if (column >= 0) {
        FillClusterColumn(column, idLines);
    }
}

void TSubjects::SetCompetence(const tdvec& competence, const QStringList& ids)
{
    if (!competence.IsAllocated() || competence.Count() == 0) {
        return;
    }
    PrepareSystemColumn(CompetenceName, vkNumeric);
    const int column = m_variables.IndexOf(CompetenceName);
    if (column < 0 || column >= m_data.ColCount()) {
        return;
    }
    m_data.FillCol(column, NaText);
    if (ids.size() != competence.Count()) {
        return;
    }
    // Values belong to respondents by ID, never by position: blocks need not follow the table's row order.
    const int key = m_variables.IndexOfKind(vkKey);
    if (key < 0) {
        return;
    }
    QHash<QString, double> valueOfID;
    valueOfID.reserve(ids.size());
    for (int i = 0; i < ids.size(); ++i) {
        const QString id = ids[i].toLower();
        if (!valueOfID.contains(id)) {
            valueOfID.insert(id, competence.GetItem(i + 1));
        }
    }
    for (int row = 0; row < m_data.RowCount(); ++row) {
        const auto found = valueOfID.constFind(m_data.GetCell(key, row).toLower());
        if (found != valueOfID.cend()) {
            m_data.SetCell(column, row, FormatMatrixValue(found.value()).trimmed());
        }
    }
}

void TSubjects::DeleteVariable(int index)
{
    if (index < 0 || index >= m_variables.Count()) {
        return;
    }
    InvalidateIndex();
    // A column of that name written later starts without the origin of this one.
    m_columnRevisions.remove(m_variables.Name(index).toLower());
    m_variables.Delete(index);
    m_data.DeleteCol(index);
}

void TSubjects::DeleteSystemVariables()
{
    for (int index = m_variables.Count() - 1; index >= 0; --index) {
        if (m_variables.Name(index).startsWith(QLatin1Char('_'))) {
            DeleteVariable(index);
        }
    }
}

void TSubjects::DeletePartitionVariables(bool attribute)
{
    for (int index = m_variables.Count() - 1; index >= 0; --index) {
        const QString name = m_variables.Name(index).toLower();
        const bool isAttribute = name.startsWith(AttributePartitionPrefix);
        const bool isLevel = name.startsWith(LevelPartitionPrefix) && name.size() >= 11 && name[10] != u'_';
        if (attribute ? isAttribute : isLevel) {
            DeleteVariable(index);
        }
    }
}

void TSubjects::DeleteAttributePartition(const QString& name)
{
    DeleteVariable(m_variables.IndexOf(AttributePartitionPrefix + name));
}

bool TSubjects::RunClustering()
{
    if (!m_partitions.Calculate(*this)) {
        return false;
    }
    timat& partition = m_partitions.Partition();
    const int rows = std::min(partition.Rows(), m_data.RowCount());
    for (int row = 0; row < rows; ++row) {
        if (!m_data.IsRowEnabled(row)) {
            for (int level = 1; level <= partition.Cols(); ++level) {
                partition.SetCell(row + 1, level, -1);
            }
        }
    }
    return true;
}

// ---------------------------------------------------------------------------------------------------------------
// Free functions

QStringList GetVariableValues(const TSubjects& subjects, const QString& name)
{
    const int index = subjects.Variables().IndexOf(name);
    return index < 0 ? QStringList() : subjects.Data().GetCol(index);
}

QStringList GetDisplayLabels(const TSubjects& subjects)
{
    QStringList labels;
    if (subjects.Variables().IndexOfKind(vkLabel) >= 0) {
        labels = subjects.GetLabels();
    } else {
        labels = GetVariableValues(subjects, QStringLiteral("Name"));
    }
    if (labels.isEmpty()) {
        labels = subjects.GetIDs();
    }
    return labels;
}

int GetValueOrdinal(const TSubjects& subjects, const QString& name, const QString& value)
{
    TSortedStringList sorted;
    sorted.AddStrings(GetVariableValues(subjects, name));
    const int index = sorted.IndexOf(value);
    return index < 0 ? -1 : index + 1;
}

void CopySMatrix(const tsmat& source, tsmat& destination)
{
    destination.FreeData();
    destination.SetSize(source.Rows(), source.Cols());
    for (int r = 1; r <= source.Rows(); ++r) {
        for (int c = 1; c <= source.Cols(); ++c) {
            destination.SetCell(r, c, source.GetCell(r, c));
        }
    }
}

void CopyIMatrix(const timat& source, timat& destination)
{
    destination.FreeData();
    destination.SetSize(source.RowCapacity(), source.ColCapacity());
    for (int r = 1; r <= source.RowCapacity(); ++r) {
        for (int c = 1; c <= source.ColCapacity(); ++c) {
            destination.SetCell(r, c, source.GetCell(r, c));
        }
    }
}

std::vector<int> EnabledMatrixRows(const tsmat& source, const TSubjects& subjects)
{
    std::vector<int> rows;
    const int order = source.Rows();
    if (subjects.EnabledCount() == 0 || order != source.Cols() || order != subjects.Data().RowCount()) {
        return rows;
    }
    for (int row = 1; row <= order; ++row) {
        if (subjects.IsEnabled(row - 1)) {
            rows.push_back(row);
        }
    }
    return rows;
}

void ExtractEnabledMatrix(const tsmat& source, const TSubjects& subjects, tsmat& destination)
{
    destination.FreeData();
    destination.SetSize(0, 0);
    const std::vector<int> rows = EnabledMatrixRows(source, subjects);
    const int enabled = int(rows.size());
    if (enabled == 0) {
        return;
    }
    if (enabled == source.Rows()) {
        CopySMatrix(source, destination);
        return;
    }
    destination.SetSize(enabled, enabled);
    for (int r = 1; r <= enabled; ++r) {
        destination.SetCell(r, r, 0.0f);
        for (int c = r + 1; c <= enabled; ++c) {
            const float value = source.GetCell(rows[std::size_t(r - 1)], rows[std::size_t(c - 1)]);
            destination.SetCell(r, c, value);
            destination.SetCell(c, r, value);
        }
    }
}

// ---------------------------------------------------------------------------------------------------------------
// Result messages

QString GetPilesortsErrorText(int code, const QString& detail)
{
    QString message;
    switch (code) {
    case 0:
        message = QStringLiteral("No errors");
        break;
    case -1:
        message = QStringLiteral("File not found");
        break;
    case -2:
        message = QStringLiteral("Empy file");
        break;
    case -3:
        message = QStringLiteral("Invalid data language (DL) format");
        break;
    case -4:
        message = QStringLiteral("Title not found");
        break;
    case -5:
        message = QStringLiteral("Item variables description missed");
        break;
    case -6:
        message = QStringLiteral("Item variables section: ID key variable not found");
        break;
    case -7:
        message = QStringLiteral("Item data not found");
        break;
    case -8:
        message = QStringLiteral("Item data not consistent (number of attributes vary for different items)");
        break;
    case -9:
        message = QStringLiteral("Item data section:  Duplicate ID \"%s\"");
        break;
    case -10:
        message = QStringLiteral("Respondent variables description missed");
        break;
    case -11:
        message = QStringLiteral("Respondent variables section: ID key variable not found");
        break;
    case -12:
        message = QStringLiteral("Respondent data not found");
        break;
    case -13:
        message = QStringLiteral(
            "Respondent data not consistent (number of attributes vary for different respondents)");
        break;
    case -14:
        message = QStringLiteral("Respondent data section:  Duplicate ID \"%s\"");
        break;
    case -15:
        message = QStringLiteral("Respondents/Pilesorts data not found");
        break;
    case -16:
        message = QStringLiteral("One or more respondents ID is empty");
        break;
    case -17:
        message = QStringLiteral("Respondent ID not found in respondents list: \"%s\"");
        break;
    case -18:
        message = QStringLiteral("Pilesorts section:  piles missed. %s");
        break;
    case -19:
        message = QStringLiteral("Pile item ID not found in items list. %s");
        break;
    case -20:
        message = QStringLiteral("Pilesorts section:  ID and data missed for respondent \"%s\"");
        break;
    case -21:
        message = QStringLiteral("Pilesorts section: empty pile. %s");
        break;
    case -22:
        message = QStringLiteral("Not enough enabled Items to continue processing");
        break;
    case -23:
        message = QStringLiteral("Not enough enabled Respondents to continue processing");
        break;
    case -24:
        message = QStringLiteral("Pilesorts section: Not enough enabled Respondents to continue processing");
        break;
    case -25:
        message = QStringLiteral("Not enough memory to build the pilesorts matrices");
        break;
    default:
        return QStringLiteral("Pilesorts: unknown error");
    }
    // The detail comes from the data file: it fills the gap as plain text, never as a format, and with every
    // character shown.
    const int gap = message.indexOf(QLatin1String("%s"));
    if (gap >= 0) {
        message.replace(gap, 2, VisibleText(detail));
    }
    return message;
}

TStatus PilesortsStatus(int code, const QString& detail)
{
    if (code == 0) {
        return TStatus();
    }
    return TStatus::Failure(GetPilesortsErrorText(code, detail), code, detail);
}

// ---------------------------------------------------------------------------------------------------------------
// TDLObject

TDLObject::TDLObject() = default;

TDLObject::~TDLObject() = default;

int TDLObject::BuildItemMatrix()
{
    return 0;
}

int TDLObject::BuildRespondentMatrix()
{
    return 0;
}

bool TDLObject::ScanSections(const QString& /*fileName*/)
{
    return false;
}

TStatus TDLObject::LoadFromFile(const QString& /*fileName*/)
{
    return TStatus();
}

TStatus TDLObject::AddFromFile(const QString& /*fileName*/, TDLSections /*sections*/)
{
    return TStatus();
}

TStatus TDLObject::CheckData()
{
    LogLine(QStringLiteral("Checking integrity of data"));
    if (Title.isEmpty()) {
        Title = QStringLiteral("No title");
    }
    Items.PadColumns();
    if (TStatus checked = CheckItems(); !checked) {
        return checked;
    }
    Respondents.PadColumns();
    return CheckRespondents();
}

TStatus TDLObject::Process()
{
    return TStatus();
}

bool TDLObject::SaveMatrices(const QString& /*folder*/)
{
    return true;
}

void TDLObject::Clear()
{
    Title = QStringLiteral("No title");
    Items.Clear();
    Respondents.Clear();
}

TStatus TDLObject::CheckSubjects(TSubjects& subjects, const int codes[5])
{
    const int variables = subjects.VariableCount();
    const int columns = subjects.Data().ColCount();
    if (variables == 0) {
        return PilesortsStatus(codes[0]);
    }
    if (subjects.Variables().IndexOfKind(vkKey) < 0) {
        return PilesortsStatus(codes[1]);
    }
    if (subjects.Data().RowCount() == 0) {
        return PilesortsStatus(codes[2]);
    }
    if (variables < columns) {
        return PilesortsStatus(codes[0]);
    }
    if (variables > columns) {
        return PilesortsStatus(codes[3]);
    }
    TSortedStringList seen;
    for (const QString& id : subjects.GetIDs()) {
        // An item row too short to reach its key column has no ID: it could not be written and read back.
        // (Respondents without an ID are reported by the pile-sort and free-list checks.)
        if (id.isEmpty() && &subjects == &Items) {
            return PilesortsStatus(codes[3]);
        }
        if (!seen.Add(id)) {
            return PilesortsStatus(codes[4], id);
        }
    }
    return TStatus();
}

TStatus TDLObject::CheckItems()
{
    static const int codes[5] = {-5, -6, -7, -8, -9};
    return CheckSubjects(Items, codes);
}

TStatus TDLObject::CheckRespondents()
{
    static const int codes[5] = {-10, -11, -12, -13, -14};
    return CheckSubjects(Respondents, codes);
}

void TDLObject::WriteTitleSection(QStringList& lines) const
{
    lines.append(QStringLiteral("*title"));
    lines.append(Title);
    lines.append(QString());
}

void TDLObject::WriteDataSection(const TSubjects& subjects, QStringList& lines) const
{
    if (&subjects == &Items) {
        lines.append(QStringLiteral("*item data"));
    } else if (&subjects == &Respondents) {
        lines.append(QStringLiteral("*respondent data"));
    }
    const TStringMatrix& data = subjects.Data();
    const QStringList names = subjects.GetVariableNames();
    lines.append(names.isEmpty() && data.RowCount() > 0 ? NoNamesHeader : JoinCells(names));
    for (int row = 0; row < data.RowCount(); ++row) {
        lines.append(JoinCells(data.GetRow(row)));
    }
    lines.append(QString());
    lines.append(QString());
}

void TDLObject::WriteDataSections(QStringList& lines) const
{
    lines.clear();
    WriteTitleSection(lines);
    if (WritesItemData()) {
        WriteDataSection(Items, lines);
    }
    WriteDataSection(Respondents, lines);
}

bool TDLObject::WriteMatrixSection(const tsmat& matrix, TMatrixKind kind, const QString& fileName,
                                   QStringList& lines) const
{
    if (!matrix.IsAllocated() || matrix.Rows() <= 0 || matrix.Cols() <= 0) {
        return false;
    }
    LogLine(QStringLiteral("Saving ") + matrix.Title() + QStringLiteral(" to ") + fileName);
    lines.append(QStringLiteral("*matrix title"));
    lines.append(matrix.Title());
    lines.append(QStringLiteral("*matrix type"));
    switch (kind) {
    case mkItemByItem:
        lines.append(QStringLiteral("item by item"));
        break;
    case mkRespByItem:
        lines.append(QStringLiteral("resp by item"));
        break;
    case mkRespByResp:
        lines.append(QStringLiteral("resp by resp"));
        break;
    default:
        break;
    }
    lines.append(QStringLiteral("*matrix"));
    for (int r = 1; r <= matrix.Rows(); ++r) {
        QStringList cells;
        cells.reserve(matrix.Cols());
        for (int c = 1; c <= matrix.Cols(); ++c) {
            cells.append(FormatMatrixValue(matrix.GetCell(r, c)));
        }
        lines.append(cells.join(QLatin1Char('\t')));
    }
    lines.append(QString());
    return true;
}
