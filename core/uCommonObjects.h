// SPDX-License-Identifier: MIT
// Items and respondents with their attribute variables, their clustering, and the base data object that
// checks them and writes them back as data-language text.
#pragma once

#include "core/uResult.h"
#include "core/uTStringMatrix.h"
#include "core/utmat.h"
#include "core/utvec.h"

#include <QFlags>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

class TSubjects;

// ---------------------------------------------------------------------------------------------------------------
// Variables

/// Kind of an attribute variable; stored as one byte.
enum TVariableKind : quint8
{
    vkKey = 0,         ///< the ID variable; its column holds the subjects' IDs
    vkLabel = 1,       ///< the variable whose values are shown as labels
    vkCategorical = 2, ///< text attribute; the kind of every new variable
    vkNumeric = 3,     ///< numeric attribute
};

/// \brief One attribute variable: a name (compared without regard to case everywhere) and a kind.
struct TVariable
{
    QString Name;
    TVariableKind Kind = vkCategorical;
};

/// \brief The ordered attribute variables of a subject set; variable i names column i of the attribute table.
class TVariables
{
public:
    void Clear()
    {
        m_items.clear();
        m_indexValid = false;
    }
    /// Splits the header text into tokens and appends each token that is not yet a name (any case) as a
    /// categorical variable. True when the text held at least one token.
    bool AddFromHeader(const QString& text);
    /// AddFromHeader for names already split.
    bool AddNames(const QStringList& names);
    /// Appends without a duplicate test; false for an empty name.
    bool Add(const QString& name, TVariableKind kind);
    /// Inserts at the position (appends when the position is past the end); false for an empty name.
    bool Insert(int index, const QString& name, TVariableKind kind);
    /// Gives the variable at the index another name; ignored outside the range or for an empty name.
    void Rename(int index, const QString& name);
    /// Removes the variable at the index; ignored outside the range.
    void Delete(int index);
    /// First variable of the kind, or -1.
    int IndexOfKind(TVariableKind kind) const;
    /// Index of the name without regard to case, or -1.
    int IndexOf(const QString& name) const;
    /// Kind of the named variable; vkCategorical when there is none.
    TVariableKind KindOf(const QString& name) const;
    /// Sets the kind unless the index is out of range or the variable is the key (a key stays the key).
    void SetKind(int index, TVariableKind kind);
    void Assign(const TVariables& source)
    {
        m_items = source.m_items;
        m_indexValid = false;
    }

    int Count() const { return int(m_items.size()); }
    /// The variable at a valid index.
    const TVariable& At(int index) const { return m_items.at(index); }
    QString Name(int index) const { return m_items.at(index).Name; }
    TVariableKind Kind(int index) const { return m_items.at(index).Kind; }
    QStringList Names() const;

private:
    QList<TVariable> m_items;
    // Case-blind name -> first index, built on demand: long headers stay linear.
    mutable QHash<QString, int> m_index;
    mutable bool m_indexValid = false;
};

// ---------------------------------------------------------------------------------------------------------------
// Partitions

/// \brief The hierarchical clustering of one subject set: per level the cluster of every subject, the level's
/// merge value, and the ultrametric matrix derived from them.
///
/// Level indexes of the interface are 0-based (level 0 is column 1 of the partition matrix, the finest);
/// partition rows are 1-based in row order of the subject set.
class TPartitions
{
public:
    TPartitions();
    TPartitions(const TPartitions&) = delete;
    TPartitions& operator=(const TPartitions&) = delete;

    /// Forgets the source; partition and ultrametric matrices 0 x 0, no level, no revision.
    void Clear();
    /// A clustering has left its partitions or its ultrametric matrix here.
    bool HasResults() const;
    /// The partition matrix's column count.
    int LevelCount() const;
    /// Replaces the partition matrix by one of that size (and the ultrametric matrix with the flag).
    void SetSize(int rows, int cols, bool withUltrametric);
    /// Replaces the level vector by one of n entries.
    void SetLevelCount(int n);
    /// Clusters SourceMatrix (Johnson's method) for the subject set it belongs to: all subjects first, for
    /// the ultrametric matrix; when some are disabled, the partitions come from a second clustering of the
    /// enabled ones and the rows of disabled subjects hold -1. False when refused (no square source of the
    /// set's order, method not 1 to 3) or when a clustering fails. Logs its two steps.
    bool Calculate(const TSubjects& subjects);
    /// Derives the ultrametric matrix from partitions and levels; false with fewer than 2 subject rows.
    bool BuildUltrametric();
    /// One line per cluster at the level: 0-based row numbers joined by single blanks, clusters in order of
    /// their first row; disabled (unclustered) rows appear in no line. Empty outside 0..LevelCount-1.
    QStringList GetClusters(int level) const;
    int ClusterCount(int level) const;
    /// Scanning from the last level towards the first, the first level L with at least K clusters gives
    /// LevelCount - L - 1 (0 for the last level); -1 when no level has K clusters.
    int LevelOfClusterCount(int k) const;
    /// Copies the source reference (shared, not owned), IsSimilarity, Method, Revision, both matrices and
    /// the levels. The results are shared until either side changes them, so undo copies cost no memory.
    void Assign(const TPartitions& source);

    /// Subjects (1-based rows) by levels (1-based columns): cluster numbers, -1 for disabled subjects.
    const timat& Partition() const { return m_d->Partition; }
    timat& Partition() { return Detach().Partition; }
    /// Level k's merge value (1-based).
    const tsngvec& Levels() const { return m_d->Levels; }
    /// Subjects by subjects: the merge value of the first level at which two subjects share a cluster.
    const tsmat& Ultrametric() const { return m_d->Ultrametric; }

    /// The square proximity matrix to cluster; borrowed, read only inside Calculate.
    const tsmat* SourceMatrix = nullptr;
    /// True: larger values mean closer subjects.
    bool IsSimilarity = true;
    /// Linkage: 1 single, 2 complete, 3 average.
    int Method = 3;
    /// The revision of the data the results were computed from (TPilesortsObject::Revision); 0 when none.
    /// They belong to the data as they stand only while the data's revision is the same.
    quint64 Revision = 0;

private:
    struct TPartitionData
    {
        timat Partition;
        tsngvec Levels;
        tsmat Ultrametric;
    };
    /// The results, unshared (copied first when a copy shares them).
    TPartitionData& Detach();

    std::shared_ptr<TPartitionData> m_d;
};

// ---------------------------------------------------------------------------------------------------------------
// Subject sets

/// \brief An ID with the enabled flag a map node carries; the map hands its nodes over as a list of these.
struct TEnabledID
{
    QString ID;
    bool Enabled = true;
};

/// For each token of a data section's header, the column (variable index) its cells go to. Empty: the
/// section's cells go to the columns in order.
using TColumnMap = QList<int>;

/// \brief A set of subjects (the items or the respondents of a study): the attribute variables, the attribute
/// table with an enabled flag per row, and the clustering of the set.
///
/// Rows and columns are 0-based. The ID of a row is its cell in the key column. Lookups of an ID go through a
/// hash index that is rebuilt after EditData() and after changes made through this class; re-fetch EditData()
/// for each batch of edits rather than holding the reference across lookups.
class TSubjects
{
public:
    TSubjects() = default;
    TSubjects(const TSubjects&) = delete;
    TSubjects& operator=(const TSubjects&) = delete;

    /// Clears variables, table (with flags) and partitions.
    void Clear();
    /// Clears, then copies variables, table with flags, and partitions.
    void Assign(const TSubjects& source);

    TVariables& Variables() { return m_variables; }
    const TVariables& Variables() const { return m_variables; }
    /// The attribute table, for reading.
    const TStringMatrix& Data() const { return m_data; }
    /// The attribute table, for editing; drops the ID index.
    TStringMatrix& EditData();
    TPartitions& Partitions() { return m_partitions; }
    const TPartitions& Partitions() const { return m_partitions; }

    /// Adds the variable unless the name is empty or present (any case); adds no column.
    bool AddVariable(const QString& name, TVariableKind kind);
    /// Splits the text into tokens and appends them as one enabled row.
    void AddDataRow(const QString& text);
    /// Adds a data section's header: its new names become categorical variables. For the first section of an
    /// empty set the result is empty (cells go by position); for a later section it maps each header token to
    /// its variable, and the table is padded with "na" columns for the new variables. The header's names
    /// are read by ReadHeaderNames, so a name the section repeats goes to a column of its own.
    TColumnMap AddDataHeader(const QString& text);
    /// AddDataHeader for the names of a header as ReadHeaderNames gives them.
    TColumnMap AddDataHeader(const QStringList& names);
    /// Appends one enabled row whose token k goes to column columns[k]; with an empty map as AddDataRow.
    /// Columns the section does not name hold "na"; tokens beyond the header widen the row after the last
    /// variable.
    void AddDataRow(const QString& text, const TColumnMap& columns);
    /// Replaces variables and rows from an attribute grid: lines are split at TAB only, and each cell (and
    /// each name) becomes what the data language makes of it as one quoted value, so columns never shift.
    /// Variable k names grid column k, each under a name of its own as ReadHeaderNames gives them; a
    /// variable the grid still names keeps its kind and spelling.
    void ReplaceData(const QStringList& names, const QStringList& lines);

    int VariableCount() const { return m_variables.Count(); }
    QStringList GetVariableNames() const { return m_variables.Names(); }
    /// The names that do not begin with "_".
    QStringList GetUserVariableNames() const;
    /// The key column in row order; empty without a key.
    QStringList GetIDs() const;
    /// The label column, else the key column, else nothing.
    QStringList GetLabels() const;
    /// The current label becomes categorical; the named variable, when it exists and is not the key, the
    /// label.
    void SetLabelVariable(const QString& name);

    void SetEnabled(int row, bool enabled);
    void EnableAll(bool enabled);
    /// Key cells of the enabled rows in row order.
    QStringList GetEnabledIDs() const;
    int EnabledCount() const;
    /// False for a row outside the flags.
    bool IsEnabled(int row) const;
    /// The row whose key cell equals the ID, else equals the ID in lower case; -1 without key or row.
    int IndexOfID(const QString& id) const;
    bool IsEnabledID(const QString& id) const;
    /// total := rows; when total >= minimum, enabled := enabled count and the result is enabled >= minimum.
    bool CheckCounts(int minimum, int& total, int& enabled) const;
    /// Appends "na" columns while there are fewer columns than variables.
    void PadColumns();
    /// The variable's column (at least one row) holds only TAB, LF, CR, "+", ",", "-", ".", digits and "E".
    bool IsNumericVariable(const QString& name) const;
    /// Kinds after a data section (only when the variables match the columns, or there is no row yet): one
    /// variable, or "id", is the key; numeric columns numeric; else categorical; without key the first
    /// variable is the key.
    void AssignVariableKinds();
    /// Distinct values of the variable without regard to case, sorted alphabetically, or numerically for a
    /// numeric variable (and for a key or label whose column is numeric).
    QStringList GetDistinctValues(const QString& name) const;
    /// Reorders by the numeric value of the entries (non-numbers count as 1E38), ascending.
    static void SortNumerically(QStringList& list);
    /// The cells of the ID's row (found as IndexOfID finds it); empty without key or row.
    QStringList GetAttributeRow(const QString& id) const;
    /// Takes over map edits: rows whose ID (lower case) is not in the list are deleted; every other row takes
    /// the flag of the list's entry with its ID. An empty list (a map never built) changes nothing.
    void ApplyEnabledList(const QList<TEnabledID>& list);
    /// Lines of 0-based row numbers become lines of IDs joined by single blanks; empty lines are dropped, and
    /// tokens that are not row numbers are skipped.
    QStringList IndexesToIDs(const QStringList& lines) const;
    /// One line per distinct value of the variable: the 0-based numbers of the enabled rows holding it.
    QStringList GroupByValue(const QString& name) const;
    /// Adds "_partition1" (last level), "_partition2", ... for the last N levels; existing ones stay.
    void AddLevelPartitions(int n);
    /// Adds "_partition_" + name: the group number of each row's value of the variable.
    void AddAttributePartition(const QString& name);
    /// Sets "_competence" (numeric, "%6.3f" trimmed, "na" when missing) from values given per respondent ID:
    /// entry i (1-based) of the vector belongs to ids[i-1]. Rows without a value hold "na"; when the vector
    /// and the IDs differ in length, the whole column is "na".
    void SetCompetence(const tdvec& competence, const QStringList& ids);
    /// Deletes every variable whose name begins with "_", with its column.
    void DeleteSystemVariables();
    /// True: deletes the "_partition_" variables; false: the level partitions "_partition<n>".
    void DeletePartitionVariables(bool attribute);
    /// Deletes "_partition_" + name (any case) with its column, if present.
    void DeleteAttributePartition(const QString& name);
    /// Deletes the variable and its column; ignored outside the range.
    void DeleteVariable(int index);
    /// Clusters the set; on success the rows of disabled subjects hold -1 at every level.
    bool RunClustering();

    /// The revision of the data a system variable's values ("_competence", "_partition...") were computed
    /// from; 0 for a variable no run filled here (one read from a file or typed).
    quint64 ColumnRevision(const QString& name) const { return m_columnRevisions.value(name.toLower(), 0); }
    void SetColumnRevision(const QString& name, quint64 revision)
    {
        m_columnRevisions[name.toLower()] = revision;
    }
    /// The program's result columns whose values were not computed from the data of this revision. A column
    /// is the program's only while a run of it filled it (its revision says so): one read from a file or
    /// typed under a "_" name is the user's, never out of date.
    QStringList SystemColumnsNotOf(quint64 revision) const;
    /// True when the column name holds values a run of the program computed (ColumnRevision not 0).
    bool IsComputedColumn(const QString& name) const { return ColumnRevision(name) != 0; }
    /// After an edit read back into this table (a copy of before, or the same study read from its text):
    /// each column a run filled in before stays the program's, with its revision, while the edit left its
    /// values as they were (row by row, by ID; rows new to the table are not compared); a column whose values
    /// the user changed, or one before did not compute, is the user's from now on.
    void KeepColumnOriginsOf(const TSubjects& before);
    /// The revisions of the system variables: equal sets hold the same columns' origins.
    const QHash<QString, quint64>& ColumnRevisions() const { return m_columnRevisions; }

private:
    /// The column (at least one row) holds only the characters of IsNumericVariable; false outside the table.
    bool IsNumericColumn(int index) const;
    /// Column of a new system variable, padded so that it stands at the variable's own index; -1 on failure.
    int PrepareSystemColumn(const QString& name, TVariableKind kind);
    /// Writes cluster line k + 1 into the column for every row named by line k, "na" into disabled rows.
    void FillClusterColumn(int column, const QStringList& idLines);
    void InvalidateIndex() { m_indexValid = false; }
    void BuildIndex() const;

    TVariables m_variables;
    TStringMatrix m_data;
    TPartitions m_partitions;
    // System variable (lower case) -> revision of the data its values were computed from.
    QHash<QString, quint64> m_columnRevisions;

    // Exact key cell -> first row; built on demand, dropped by every change of the table or the key.
    mutable QHash<QString, int> m_index;
    mutable bool m_indexValid = false;
    mutable int m_indexKeyColumn = -1;
    mutable int m_indexRowCount = -1;
};

/// The log line that says a value read became another because the data language cannot hold it.
void LogValueNotCarried(const QString& value, const QString& carried);
/// A value read into a study as the data language carries it (CarriedValue; a run of no-break spaces
/// becomes one; a value that must be written in double quotes loses any double quote of its own); when that
/// changes it, a log line names the value and what it became.
QString ReadDataValue(const QString& value);
QStringList ReadDataValues(QStringList values);
/// The variable names of a data section's header as the data language carries them: read as values, without
/// double quotes (a name can come back in another name on the same line), and with no braces that would cut
/// names as a comment when the header is read again; a changed name gets a log line. Every column gets a
/// name of its own: a name met again (any case) becomes name_2, name_3, ..., a cell nothing is left of "na"
/// (or na_2, ...), never a name another cell of the header holds; each name given is logged.
QStringList ReadHeaderNames(const QString& text);
/// A text that must become exactly one value (an ID taken from a whole line, a grid cell): what the data
/// language makes of it written as one quoted value, then as ReadDataValue.
QString OneCellValue(const QString& text);

/// The named variable's column; empty when there is no such variable.
QStringList GetVariableValues(const TSubjects& subjects, const QString& name);
/// The labels when a label variable exists, else the column of a variable named "Name" (any case), else the
/// IDs.
QStringList GetDisplayLabels(const TSubjects& subjects);
/// 1-based position of the value among the variable's distinct values sorted alphabetically (any case), or
/// -1.
int GetValueOrdinal(const TSubjects& subjects, const QString& name, const QString& value);
/// Sizes the destination to the source's rows and columns and copies every cell.
void CopySMatrix(const tsmat& source, tsmat& destination);
/// Sizes the destination to the source's allocated rows and columns and copies every allocated cell.
void CopyIMatrix(const timat& source, timat& destination);
/// The part of a square matrix that belongs to the enabled subjects of the set. All enabled: the whole
/// matrix; otherwise the enabled rows and columns with a zero diagonal; none enabled, or a matrix whose order
/// is not the set's row count: 0 x 0.
void ExtractEnabledMatrix(const tsmat& source, const TSubjects& subjects, tsmat& destination);
/// The rows (1-based, ascending) of source that ExtractEnabledMatrix keeps; empty when it gives 0 x 0.
std::vector<int> EnabledMatrixRows(const tsmat& source, const TSubjects& subjects);

// ---------------------------------------------------------------------------------------------------------------
// Base data object

/// A data-language section; a set of them is held in one byte.
enum TDLSection : quint8
{
    dsTitle = 1,
    dsItemVariables = 2,
    dsItemData = 4,
    dsRespondentVariables = 8,
    dsRespondentData = 16,
    dsPilesorts = 32,
    dsFreelists = 64,
};
Q_DECLARE_FLAGS(TDLSections, TDLSection)
Q_DECLARE_OPERATORS_FOR_FLAGS(TDLSections)

/// All seven sections; a full load passes it.
inline constexpr TDLSections AllDLSections = TDLSections::fromInt(127);

/// Kinds of a matrix section.
enum TMatrixKind : int
{
    mkItemByItem = 0,
    mkRespByItem = 1,
    mkRespByResp = 2,
};

/// The message of a result code (0 to -25; any other code gives "Pilesorts: unknown error"). The detail
/// (usually an ID) replaces "%s" as plain text; an empty detail deletes the two characters "%s".
QString GetPilesortsErrorText(int code, const QString& detail = QString());
/// Success for code 0; otherwise a failure with the code, the detail and the message of the pile-sort table.
TStatus PilesortsStatus(int code, const QString& detail = QString());

/// \brief The data object of both programs: a title, the item and respondent sets, a result matrix for each,
/// and the sections found in the file most recently scanned or read. Result codes: 0 success, negative error.
class TDLObject
{
public:
    TDLObject();
    virtual ~TDLObject();
    TDLObject(const TDLObject&) = delete;
    TDLObject& operator=(const TDLObject&) = delete;

    // The kind-specific work, in this slot order; the base versions do nothing and succeed.
    virtual int BuildItemMatrix();
    virtual int BuildRespondentMatrix();
    virtual bool ScanSections(const QString& fileName);
    virtual TStatus LoadFromFile(const QString& fileName);
    virtual TStatus AddFromFile(const QString& fileName, TDLSections sections);
    /// Logs "Checking integrity of data", gives an empty title "No title", pads both tables to their
    /// variables and runs the item check, then the respondent check; the first failure decides.
    virtual TStatus CheckData();
    virtual TStatus Process();
    virtual bool SaveMatrices(const QString& folder);

    /// Title "No title", both sets cleared; Sections and the matrices stay.
    void Clear();
    /// -5 no variable, -6 no key, -7 no row, -5 fewer variables than columns, -8 more, -9 duplicate ID.
    TStatus CheckItems();
    /// -10 no variable, -11 no key, -12 no row, -10 fewer variables than columns, -13 more, -14 duplicate ID.
    TStatus CheckRespondents();

    /// Appends "*title", the title and an empty line.
    void WriteTitleSection(QStringList& lines) const;
    /// Appends "*item data" or "*respondent data" (for the object's own sets), the names and the rows joined
    /// by TAB, and two empty lines. A cell holding a delimiter is written quoted, so that it reads back as
    /// one cell. A set with rows but no variable names gets the header ";", which reads back as a header of
    /// no names (an empty line would be passed over, and the first row read as the header).
    void WriteDataSection(const TSubjects& subjects, QStringList& lines) const;
    /// Clears the list; title; items when Sections holds item data; always the respondents.
    void WriteDataSections(QStringList& lines) const;
    /// Whether WriteDataSections writes the item data section: when the sections read hold item data.
    virtual bool WritesItemData() const { return Sections.testFlag(dsItemData); }
    /// Appends a "*matrix" section ("%6.3f" cells, "na" when missing) and logs "Saving <title> to <file>";
    /// false, writing nothing, for an empty matrix. Writes no file.
    bool WriteMatrixSection(const tsmat& matrix, TMatrixKind kind, const QString& fileName,
                            QStringList& lines) const;

    TDLSections Sections;
    QString Title = QStringLiteral("No title");
    TSubjects Items;
    TSubjects Respondents;
    tsmat ItemMatrix;
    tsmat RespondentMatrix;

private:
    /// The shared item and respondent check. Codes: no variable (also fewer variables than columns), no key,
    /// no row, more variables than columns, duplicate ID (the ID is the detail).
    TStatus CheckSubjects(TSubjects& subjects, const int codes[5]);
};
