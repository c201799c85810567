// SPDX-License-Identifier: MIT
#include "core/uPilesortsMemento.h"

#include "core/uCommonObjects.h"

#include <cstring>
#include <type_traits>

namespace {

// Two piles are equal only when all four fields match, the duplicate flag included.
bool SamePile(const TPile& a, const TPile& b)
{
    return a.ID == b.ID && a.Label == b.Label && a.Items == b.Items && a.HadDuplicates == b.HadDuplicates;
}

/// Equal blocks: the same piles and lists, and the very same derived matrices (processing builds new ones,
/// so blocks of another processing never count as equal).
bool SameBlock(const TRespPiles& a, const TRespPiles& b)
{
    // Sizes and lists are checked first, so the pile-by-pile loop below runs only when both blocks
    // hold as many piles, which also keeps b.Piles[i] in range.
    if (a.ID != b.ID || a.Codes() != b.Codes() || a.Piles.size() != b.Piles.size() ||
        a.MissingItems != b.MissingItems || a.ProblemItems != b.ProblemItems) {
        return false;
    }
    for (std::size_t i = 0; i < a.Piles.size(); ++i) {
        if (!SamePile(a.Piles[i], b.Piles[i])) {
            return false;
        }
    }
    return true;
}

// Blocks are matched index by index, so the same respondents in another order count as different.
bool SameBlocks(const std::vector<TRespPiles>& a, const std::vector<TRespPiles>& b)
{
    if (a.size() != b.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (!SameBlock(a[i], b[i])) {
            return false;
        }
    }
    return true;
}

/// Cells 1..rows x 1..cols of both matrices equal bit for bit (a missing mark or a NaN equals itself).
template <typename TMatrix> bool SameBlockOfCells(const TMatrix& a, const TMatrix& b, int rows, int cols)
{
    // One row is cols cells: for a 3-column matrix of 4-byte cells rowBytes is 12. memcmp rather
    // than == makes a NaN cell equal to an identical NaN.
    const std::size_t rowBytes = sizeof(typename TMatrix::Cell) * static_cast<std::size_t>(cols);
    for (int r = 1; r <= rows; ++r) {
        if (std::memcmp(a.RowPtr(r), b.RowPtr(r), rowBytes) != 0) {
            return false;
        }
    }
    return true;
}

/// Equal as far as CopySMatrix copies: shape and cells.
bool SameCells(const tsmat& a, const tsmat& b)
{
    // Shape comes first, since SameBlockOfCells reads Rows() rows of Cols() cells from both
    // matrices and needs them to agree.
    return a.Rows() == b.Rows() && a.Cols() == b.Cols() && SameBlockOfCells(a, b, a.Rows(), a.Cols());
}

/// Equal as far as CopyIMatrix copies: the allocated shape and its cells.
bool SameCells(const timat& a, const timat& b)
{
    // Capacities decide here, not the used extent: two profiles with equal cells but different
    // allocations count as different, and the next capture copies the profile again.
    return a.RowCapacity() == b.RowCapacity() && a.ColCapacity() == b.ColCapacity() &&
           SameBlockOfCells(a, b, a.RowCapacity(), a.ColCapacity());
}

// Hands back previous itself when its cells equal live, so successive images point at one matrix.
// Otherwise, or when there is no previous image, it builds a new matrix and fills it with copy
// (CopySMatrix or CopyIMatrix).
template <typename TMatrix, typename TCopy>
std::shared_ptr<const TMatrix> ShareOrCopy(const TMatrix& live,
                                           const std::shared_ptr<const TMatrix>& previous, TCopy copy)
{
    if (previous && SameCells(live, *previous)) {
        return previous;
    }
    auto fresh = std::make_shared<TMatrix>();
    copy(live, *fresh);
    return fresh;
}

// An unallocated vector equals only another unallocated one. Values are read from index 1 to
// Count().
bool SameValues(const tdvec& a, const tdvec& b)
{
    if (a.IsAllocated() != b.IsAllocated() || a.Count() != b.Count()) {
        return false;
    }
    for (int i = 1; i <= a.Count(); ++i) {
        const double x = a.GetFloat(i);
        const double y = b.GetFloat(i);
        // Compared as raw bits of the double, so two identical NaNs are equal.
        if (std::memcmp(&x, &y, sizeof x) != 0) {
            return false;
        }
    }
    return true;
}

// Column names, then each row's enabled flag and cells; rows are counted from 0 here, unlike the
// matrix cells.
bool SameTable(const TStringMatrix& a, const TStringMatrix& b)
{
    if (a.RowCount() != b.RowCount() || a.ColCount() != b.ColCount() || a.ColNames() != b.ColNames()) {
        return false;
    }
    for (int row = 0; row < a.RowCount(); ++row) {
        if (a.IsRowEnabled(row) != b.IsRowEnabled(row) || a.GetRow(row) != b.GetRow(row)) {
            return false;
        }
    }
    return true;
}

/// The same variables, table and flags, whatever computed them.
bool SameTables(const TSubjects& a, const TSubjects& b)
{
    // Variables must agree in count, then in name and kind at each position, before the table
    // itself is compared.
    if (a.VariableCount() != b.VariableCount()) {
        return false;
    }
    for (int k = 0; k < a.VariableCount(); ++k) {
        if (a.Variables().Name(k) != b.Variables().Name(k) ||
            a.Variables().Kind(k) != b.Variables().Kind(k)) {
            return false;
        }
    }
    return SameTable(a.Data(), b.Data());
}

/// The same variables, table and flags, and the very same clustering (shared since an Assign: levels computed
/// apart never count as the same).
bool SameSubjects(const TSubjects& a, const TSubjects& b)
{
    // Cheap checks on the clustering and on the column revisions come before the full table walk
    // in SameTables.
    const TPartitions& p = a.Partitions();
    const TPartitions& q = b.Partitions();
    if (&p.Partition() != &q.Partition() || p.IsSimilarity != q.IsSimilarity || p.Method != q.Method ||
        p.Revision != q.Revision || a.ColumnRevisions() != b.ColumnRevisions()) {
        return false;
    }
    return SameTables(a, b);
}

template <typename TPart>
bool SamePart(const std::shared_ptr<const TPart>& a, const std::shared_ptr<const TPart>& b)
{
    // Parts that Capture shared are the same object, so the deep comparison below runs only for
    // parts copied apart.
    if (a == b) {
        return true;
    }
    // Chosen at compile time: the block list goes through SameBlocks, each matrix through the
    // SameCells overload for its type.
    if constexpr (std::is_same_v<TPart, std::vector<TRespPiles>>) {
        return SameBlocks(*a, *b);
    } else {
        return SameCells(*a, *b);
    }
}

// One row and one column are added to the capacities: a 10 x 5 float matrix counts 11 * 6 * 4 =
// 264 bytes. It is called for both tsmat and timat.
std::size_t MatrixBytes(const tmat& matrix, std::size_t cellBytes)
{
    return (static_cast<std::size_t>(matrix.RowCapacity()) + 1) *
           (static_cast<std::size_t>(matrix.ColCapacity()) + 1) * cellBytes;
}

} // namespace

std::shared_ptr<const TPilesortsImage> TPilesortsImage::Capture(const TPilesortsObject& data,
                                                                const TPilesortsImage* previous)
{
    // The light fields are copied into m_body one by one. Its blocks and matrices stay empty,
    // because the heavy parts go into the shared pointers below.
    std::shared_ptr<TPilesortsImage> image(new TPilesortsImage);
    TPilesortsObject& body = image->m_body;
    body.Sections = data.Sections;
    body.Title = data.Title;
    body.Items.Assign(data.Items);
    body.Respondents.Assign(data.Respondents);
    body.ReportProblemItems = data.ReportProblemItems;
    body.Pilesorts.Label = data.Pilesorts.Label;
    // Competence is copied only when allocated. Otherwise the image keeps an unallocated vector,
    // which SameValues treats as a state of its own.
    if (data.Pilesorts.Competence.IsAllocated()) {
        body.Pilesorts.Competence.Assign(data.Pilesorts.Competence);
    }
    body.Pilesorts.EigenValue = data.Pilesorts.EigenValue;
    body.Pilesorts.EigenRatio = data.Pilesorts.EigenRatio;
    body.Pilesorts.ConsensusRevision = data.Pilesorts.ConsensusRevision;
    body.Revision = data.Revision;
    body.MatricesRevision = data.MatricesRevision;

    // The whole block list is compared with the previous image's list: one changed pile anywhere
    // means a full copy of every block.
    if (previous && SameBlocks(data.Pilesorts.Respondents, *previous->m_blocks)) {
        image->m_blocks = previous->m_blocks;
    } else {
        image->m_blocks = std::make_shared<const std::vector<TRespPiles>>(data.Pilesorts.Respondents);
    }
    // Each matrix is decided on its own, so an edit that changes only the respondent matrix still
    // shares the item matrix and the profile.
    image->m_itemMatrix =
        ShareOrCopy(data.ItemMatrix, previous ? previous->m_itemMatrix : nullptr, CopySMatrix);
    image->m_respondentMatrix =
        ShareOrCopy(data.RespondentMatrix, previous ? previous->m_respondentMatrix : nullptr, CopySMatrix);
    image->m_profile =
        ShareOrCopy(data.Pilesorts.Profile, previous ? previous->m_profile : nullptr, CopyIMatrix);
    return image;
}

void TPilesortsImage::RestoreInto(TPilesortsObject& target) const
{
    // Assign from m_body brings back everything but the heavy parts, which m_body holds empty.
    // They are put back afterwards from the shared copies, so this order matters.
    target.Assign(m_body);
    target.Pilesorts.Respondents = *m_blocks;
    CopySMatrix(*m_itemMatrix, target.ItemMatrix);
    CopySMatrix(*m_respondentMatrix, target.RespondentMatrix);
    CopyIMatrix(*m_profile, target.Pilesorts.Profile);
}

bool TPilesortsImage::SameData(const TPilesortsImage& other) const
{
    // An image compared with itself needs no walk. Otherwise scalar fields go first and the heavy
    // parts last, where shared pointers usually turn the comparison into an address check.
    if (this == &other) {
        return true;
    }
    const TPilesortsObject& a = m_body;
    const TPilesortsObject& b = other.m_body;
    return a.Sections == b.Sections && a.Title == b.Title && a.ReportProblemItems == b.ReportProblemItems &&
           a.Pilesorts.Label == b.Pilesorts.Label && a.Pilesorts.EigenValue == b.Pilesorts.EigenValue &&
           a.Pilesorts.EigenRatio == b.Pilesorts.EigenRatio &&
           a.Pilesorts.ConsensusRevision == b.Pilesorts.ConsensusRevision && a.Revision == b.Revision &&
           a.MatricesRevision == b.MatricesRevision &&
           SameValues(a.Pilesorts.Competence, b.Pilesorts.Competence) && SameSubjects(a.Items, b.Items) &&
           SameSubjects(a.Respondents, b.Respondents) && SamePart(m_blocks, other.m_blocks) &&
           SamePart(m_itemMatrix, other.m_itemMatrix) &&
           SamePart(m_respondentMatrix, other.m_respondentMatrix) && SamePart(m_profile, other.m_profile);
}

bool SameStudy(const TPilesortsObject& a, const TPilesortsObject& b)
{
    // Uses SameTables, not SameSubjects, so clusterings, revisions, matrices and competence are
    // left out of the comparison.
    return a.Title == b.Title && a.Pilesorts.Label == b.Pilesorts.Label && SameTables(a.Items, b.Items) &&
           SameTables(a.Respondents, b.Respondents) &&
           SameBlocks(a.Pilesorts.Respondents, b.Pilesorts.Respondents);
}

std::vector<TPilesortsImage::TPart> TPilesortsImage::SharedParts() const
{
    // The estimate counts the vector header, its capacity in TRespPiles slots and each block's
    // pile slots. Memory held inside piles and their strings is not added.
    std::size_t blockBytes = sizeof(std::vector<TRespPiles>) + m_blocks->capacity() * sizeof(TRespPiles);
    for (const TRespPiles& block : *m_blocks) {
        blockBytes += block.Piles.capacity() * sizeof(TPile);
    }
    // The addresses let a caller count each part shared by several images only once.
    return {{m_blocks.get(), blockBytes},
            {m_itemMatrix.get(), MatrixBytes(*m_itemMatrix, sizeof(float))},
            {m_respondentMatrix.get(), MatrixBytes(*m_respondentMatrix, sizeof(float))},
            {m_profile.get(), MatrixBytes(*m_profile, sizeof(int))}};
}
