// SPDX-License-Identifier: MIT
// The pile sorts of a study, the matrices derived from them and the pile-sort data object.
#pragma once

#include "core/uCommonObjects.h"
#include "core/uPileCodes.h"
#include "core/utmat.h"
#include "core/utvec.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

/// Result code of a failed allocation of counts or matrices (the matrices stay unbuilt and the failure is
/// reported, never taken for success).
inline constexpr int PilesortsOutOfMemory = -25;

/// Codes of processing and of the consensus analysis; the numbers are those of the pile-sort message table.
enum TPilesortsProcessResult : int
{
    pprDone = 0,
    pprTooFewItems = -22,       ///< fewer enabled items than the step needs
    pprTooFewRespondents = -23, ///< fewer enabled respondents than the step needs
    pprNoPilesorts = -24,       ///< no pile-sort block
    pprOutOfMemory = PilesortsOutOfMemory,
};

/// \brief Item IDs to item rows, found without regard to case (of IDs that differ only in case, the first row
/// wins); built once per processing so every placement is one hash lookup.
class TItemIndex
{
public:
    explicit TItemIndex(const TSubjects& items);
    /// The row of the ID, or -1.
    int RowOf(const QString& id) const;
    int Count() const { return m_count; }
    const std::vector<bool>& Enabled() const { return m_enabled; }
    /// The key column in row order.
    const QStringList& IDs() const { return m_ids; }

private:
    QStringList m_ids;
    QHash<QString, int> m_exact; // the IDs as written, to spare most lookups the lower-casing
    QHash<QString, int> m_lower;
    std::vector<bool> m_enabled;
    int m_count = 0;
};

/// \brief One pile: its ID as written after "pile", an optional label and the item IDs in the order read.
class TPile
{
public:
    void Clear();
    /// Splits the text into tokens and appends every one, duplicates included.
    void AddItems(const QString& text);
    /// Keeps one of each item (compared without regard to case, the first met stays) in alphabetical order;
    /// sets HadDuplicates when an item was dropped.
    void RemoveDuplicates();
    void Assign(const TPile& source) { *this = source; }

    QString ID;
    QString Label;
    QStringList Items;
    bool HadDuplicates = false;
};

/// \brief One respondent's piles and what processing derives from them.
///
/// The individual matrices are kept compactly (TPileCodes: one pile number per item and the normalized values
/// as bit planes, shared between copies); full N x N matrices are built on demand for display and saving.
class TRespPiles
{
public:
    /// ID emptied, piles dropped, missing and problem lists emptied; the derived matrices stay.
    void Clear();
    void AddPile(const TPile& pile) { Piles.push_back(pile); }
    /// Removes duplicate items from every pile and logs "   Resp %s, pile %s: Duplicate item IDs have been
    /// removed" for every pile that ever had some.
    void RemoveDuplicateItems();
    /// Logs the line above for every pile that ever had duplicates.
    void LogRemovedDuplicates() const;
    /// Copies ID, piles, derived matrices and the two lists.
    void Assign(const TRespPiles& source) { *this = source; }

    /// Item counts, missing and problem items and the individual proximity matrix. -22 when the items have no
    /// enabled row; PilesortsOutOfMemory when memory runs out (nothing derived is kept then).
    int BuildProximityMatrix(const TSubjects& items);
    int BuildProximityMatrix(const TSubjects& items, const TItemIndex& index);
    /// The normalized proximity matrix; -22 when the items have no enabled row or the proximity matrix is
    /// missing or of another order.
    int NormalizeProximityMatrix(const TSubjects& items);

    /// Order of the derived matrices (0 when none).
    int MatrixOrder() const { return m_codes ? m_codes->ItemCount() : 0; }
    bool HasNormalized() const { return m_codes && m_codes->HasNormalized(); }
    /// The compact form; null before BuildProximityMatrix.
    const TPileCodes* Codes() const { return m_codes.get(); }
    /// Placements of item row k (1-based); -1 for a disabled item that was placed. 0 outside the range.
    int ItemCount(int k) const;
    /// Builds the full individual proximity matrix (N x N, titled "Respondent <ID>. Individual Proximity
    /// Matrix"); false when there is none or memory runs out.
    bool GetProximityMatrix(tsmat& matrix) const;
    /// Builds the full normalized proximity matrix (1e38 where a value is missing); false when there is none.
    bool GetNormalizedMatrix(tsmat& matrix) const;
    /// Appends the individual proximity matrix as text: with labels a header line (TAB, then the labels
    /// joined by TAB) and each row led by its label; cells "%6.3f", "na" when missing; then two empty lines.
    /// False, writing nothing, when there is no matrix.
    bool WriteProximityMatrix(QStringList& lines, const QStringList* labels = nullptr) const;

    QString ID;
    std::vector<TPile> Piles;
    QStringList MissingItems;
    QStringList ProblemItems;

private:
    // Shared with copies (undo snapshots); changed in place only while no copy holds it.
    std::shared_ptr<TPileCodes> m_codes;
};

/// \brief All respondents' pile sorts in the order read, with the results of the consensus analysis.
class TPilesorts
{
public:
    TPilesorts() = default;
    TPilesorts(const TPilesorts&) = delete;
    TPilesorts& operator=(const TPilesorts&) = delete;

    /// Label emptied, blocks dropped, consensus results cleared.
    void Clear();
    /// Profile 0 x 0, competence empty, EigenValue and EigenRatio -1, no revision.
    void ClearConsensus();
    void Add(TRespPiles block) { Respondents.push_back(std::move(block)); }
    int Count() const { return int(Respondents.size()); }
    void RemoveDuplicateItems();
    void Assign(const TPilesorts& source);

    /// The consensus analysis over the enabled respondents that have a pile sort holding at least one pile:
    /// profile, competence, EigenValue and EigenRatio. Codes: -23 fewer than three such respondents (or no
    /// enabled respondent), -22 fewer than two enabled items, -24 no block, PilesortsOutOfMemory.
    TStatus CalculateCompetence(const TSubjects& items, const TSubjects& respondents);

    /// The section's label line as read; never written back.
    QString Label;
    std::vector<TRespPiles> Respondents;
    /// Enabled respondents taking part (rows in respondent-row order) by pairs of enabled items.
    timat Profile;
    /// Competence per respondent row (1-based: entry k is respondent row k - 1); 1e38 for respondents that
    /// took no part (disabled, or without a pile sort).
    tdvec Competence;
    double EigenValue = -1;
    double EigenRatio = -1;
    /// The revision of the data the consensus above was computed from (TPilesortsObject::Revision); 0 when
    /// none. Data of another revision keep its numbers, which then no longer belong to them.
    quint64 ConsensusRevision = 0;
};

/// \brief The data object of the pile-sort workbench: title, items, respondents, the aggregate proximity
/// matrix (ItemMatrix), the agreement matrix (RespondentMatrix) and the pile sorts.
///
/// The agreement matrix is indexed by respondent row (row and column k + 1 stand for respondent row k), found
/// through each block's ID; respondents without a block, and disabled ones, have zero rows and columns.
class TPilesortsObject : public TDLObject
{
public:
    TPilesortsObject();
    ~TPilesortsObject() override;

    int BuildItemMatrix() override;
    int BuildRespondentMatrix() override;
    bool ScanSections(const QString& fileName) override;
    TStatus LoadFromFile(const QString& fileName) override;
    /// Reads the chosen sections of the file and adds them to what is loaded. Afterwards Sections holds the
    /// file's sections together with those of the data already held, so that writing the data back keeps
    /// them. A row holding more values than its section's header names fails the add (CheckAddedRowsFit):
    /// the caller drops what was read.
    TStatus AddFromFile(const QString& fileName, TDLSections sections) override;
    TStatus Process() override;
    bool SaveMatrices(const QString& folder) override;

    /// TDLObject::Clear, then the pile sorts.
    void Clear();
    /// Codes -15 to -21 (see GetPilesortsErrorText), with the respondent (and item) they name as the detail.
    TStatus CheckPilesorts();
    /// CheckData, then CheckPilesorts.
    TStatus CheckIntegrity();
    /// Appends the "*pilesorts" section.
    void WritePilesortsSection(QStringList& lines) const;
    /// Drops blocks of respondents that are gone and items that are gone from the piles (and piles left
    /// empty), then recomputes each block's missing items. Does nothing while either set has no key variable,
    /// so that a renamed key column never wipes the pile sorts (the check reports it).
    void SynchronizeWithSubjects();
    /// The step of File/Open after the file is read: the system variables of the items and the respondents
    /// (TSubjects::DeleteSystemVariables) go with their columns, so that no result of an earlier run
    /// survives a load.
    void DeleteSystemVariables();
    /// CalculateCompetence; on success the respondents get "_competence", and the consensus and the column
    /// carry the data's revision.
    TStatus RunConsensus();
    /// The data took a change: they get a revision no data had before. Results computed earlier keep their
    /// own revision and so no longer count as the data's.
    void NewRevision();
    /// Whether the proximity and agreement matrices, the consensus, and the clustering of one side were
    /// computed from the data as they stand.
    bool MatricesCurrent() const { return MatricesRevision != 0 && MatricesRevision == Revision; }
    bool ConsensusCurrent() const { return Pilesorts.ConsensusRevision == Revision; }
    bool PartitionsCurrent(bool items) const
    {
        return (items ? Items : Respondents).Partitions().Revision == Revision;
    }
    /// Copies title, items, respondents, pile sorts and ReportProblemItems.
    void AssignData(const TPilesortsObject& source);
    /// Copies Sections, the data and both result matrices.
    void Assign(const TPilesortsObject& source);

    /// Row of the respondent with a block whose ID names it, by block; -1 for blocks of no respondent.
    std::vector<int> BlockRespondentRows() const;

    TPilesorts Pilesorts;
    bool ReportProblemItems = true;
    /// The revision of the data: every change the workbench takes over gives them a new one (NewRevision),
    /// and undo and redo bring it back with the data. Each result records the revision it was computed from;
    /// it belongs to the data as they stand exactly while the two are equal.
    quint64 Revision = 0;
    /// The revision of the data ItemMatrix and RespondentMatrix were computed from (by Process); 0 when none.
    quint64 MatricesRevision = 0;
};
