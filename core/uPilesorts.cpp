// SPDX-License-Identifier: MIT
#include "core/uPilesorts.h"

#include "core/uAttributeFilter.h"
#include "core/uGlobalVars.h"
#include "core/uLogSink.h"
#include "core/uParallel.h"
#include "core/uPilesortsReader.h"
#include "core/uStagedFile.h"
#include "core/uStrings6.h"
#include "core/uconsensus.h"

#include <QDir>
#include <QSet>

#include <algorithm>
#include <atomic>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <new>

namespace {

/// Sizes a single-precision matrix and fills it with 0; false when the memory is not there.
bool SizeZeroed(tsmat& matrix, int rows, int cols)
{
    // A matrix without cells gets value-initialised ones, zeros already: a second pass would only cost time.
    const bool fresh = matrix.DataRef() == nullptr;
    // The test for existing cells has to be made before SetSize gives the matrix its cells; when
    // sizing fails the matrix is reported unusable and nothing is filled.
    if (!matrix.SetSize(rows, cols)) {
        return false;
    }
    if (!fresh) {
        matrix.FillZero();
    }
    return true;
}

/// QString::compare without regard to case, with a fast path for the ASCII prefix both texts share (IDs are
/// nearly always ASCII); from the first other character on, Qt's own comparison decides, so the order is
/// exactly Qt's.
int CompareNoCase(const QString& a, const QString& b)
{
    const qsizetype common = std::min(a.size(), b.size());
    const QChar* x = a.constData();
    const QChar* y = b.constData();
    // Walks only the shared prefix; a difference in length is settled after the loop.
    for (qsizetype i = 0; i < common; ++i) {
        char16_t cx = x[i].unicode();
        char16_t cy = y[i].unicode();
        // Everything before i already compared equal, so only the two tails from i on go to Qt;
        // the result is Qt's case-insensitive order for the whole strings.
        if (cx >= 0x80 || cy >= 0x80) {
            return QStringView(a).mid(i).compare(QStringView(b).mid(i), Qt::CaseInsensitive);
        }
        // Only A to Z are lowered, so other ASCII keeps its code: comparing "A_" with "Aa"
        // compares '_' (0x5F) with 'a' (0x61) and returns -1.
        if (cx >= u'A' && cx <= u'Z') {
            cx = char16_t(cx + 32);
        }
        if (cy >= u'A' && cy <= u'Z') {
            cy = char16_t(cy + 32);
        }
        if (cx != cy) {
            return cx < cy ? -1 : 1;
        }
    }
    // The shared prefix was equal, so the shorter string orders first: "i1" before "i10".
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

} // namespace

// ---- TItemIndex
// -----------------------------------------------------------------------------------------------

TItemIndex::TItemIndex(const TSubjects& items)
{
    // There is one slot per data row, even when fewer IDs than rows come back; rows past the end
    // of the ID list stay unindexed but keep their enabled flag.
    m_count = items.Data().RowCount();
    m_enabled.resize(std::size_t(m_count));
    const QStringList ids = items.GetIDs();
    for (int row = 0; row < m_count; ++row) {
        m_enabled[std::size_t(row)] = items.IsEnabled(row);
        if (row >= ids.size()) {
            continue;
        }
        // m_lower keeps the first row met for each lowered ID, so when "I1" is row 0 and "i1" is
        // row 3, both spellings resolve to row 0.
        const QString lower = ids[row].toLower();
        auto it = m_lower.constFind(lower);
        if (it == m_lower.constEnd()) {
            it = m_lower.insert(lower, row);
        }
        // An exact spelling is mapped to the row its lowered form resolves to, not to its own row;
        // because m_lower entries are never replaced, an exact hit always equals the lowered
        // lookup.
        if (!m_exact.contains(ids[row])) {
            m_exact.insert(ids[row], it.value());
        }
    }
    m_ids = ids;
}

// The exact table is tried first because its answer is the same and it avoids the lowered copy; an
// ID unknown in both gives -1.
int TItemIndex::RowOf(const QString& id) const
{
    const auto exact = m_exact.constFind(id);
    if (exact != m_exact.constEnd()) {
        return exact.value();
    }
    return m_lower.value(id.toLower(), -1);
}

// ---- TPile
// ----------------------------------------------------------------------------------------------------

void TPile::Clear()
{
    ID.clear();
    Label.clear();
    Items.clear();
    HadDuplicates = false;
}

void TPile::AddItems(const QString& text)
{
    // Nothing is left of an item made only of what the language cannot hold (logged when read), nor of the
    // empty token before a leading comma: neither names an item, and a written pile could not carry it.
    for (const QString& item : ReadDataValues(SplitToList(text, TokenDelimiters))) {
        // An empty token would become an item that names nothing.
        if (!item.isEmpty()) {
            Items.append(item);
        }
    }
}

void TPile::RemoveDuplicates()
{
    auto less = [](const QString& a, const QString& b) { return CompareNoCase(a, b) < 0; };
    const qsizetype before = Items.size();
    // Already in order without duplicates (every pile after its first processing): nothing to do.
    bool ordered = true;
    // Strictly increasing neighbours mean the list is both sorted and free of case-insensitive
    // duplicates, so the early return leaves Items and HadDuplicates untouched.
    for (qsizetype i = 1; i < before && ordered; ++i) {
        ordered = less(Items[i - 1], Items[i]);
    }
    if (ordered) {
        return;
    }
    // A stable sort keeps the first met of entries equal without regard to case in front, so unique keeps it.
    // An insertion sort (stable, no buffer) serves the smallest piles; beyond them its quadratic moves cost
    // more than the merge sort's buffer (IDs listed in numeric order, "i9" before "i10", are far from
    // sorted).
    if (before <= 16) {
        // Swaps move an entry left only while it is strictly smaller, so equal entries never pass
        // each other and the first met stays in front.
        for (qsizetype i = 1; i < before; ++i) {
            for (qsizetype j = i; j > 0 && less(Items[j], Items[j - 1]); --j) {
                Items.swapItemsAt(j, j - 1);
            }
        }
    } else {
        // Sorted on a key of the first eight characters (ASCII, lowered as CompareNoCase lowers them, one
        // byte each, zeros past the end): where two keys differ they order the IDs as CompareNoCase does;
        // where they are equal, or an ID has another character among its first eight, CompareNoCase decides.
        struct TKeyed
        {
            std::uint64_t key;
            bool usable;
            const QString* id;
        };
        std::vector<TKeyed> keyed;
        keyed.reserve(std::size_t(before));
        for (const QString& id : std::as_const(Items)) {
            std::uint64_t key = 0;
            bool usable = true;
            // Each of the first eight characters fills one byte, high byte first: "i9" gives
            // 0x6939000000000000 and "i10" gives 0x6931300000000000, so "i10" sorts first, as
            // CompareNoCase orders them ('1' before '9'). Zero bytes past the end make a shorter
            // prefix sort first.
            for (qsizetype i = 0; i < 8 && usable; ++i) {
                char16_t c = i < id.size() ? id[i].unicode() : char16_t(0);
                if (c >= u'A' && c <= u'Z') {
                    c = char16_t(c + 32);
                }
                // The loop stops at the first non-ASCII character; its key is then only partial
                // and the comparator never uses it.
                usable = c < 0x80;
                key = key << 8 | c;
            }
            // The pointers reach into Items, which stays unchanged until the sorted copy has been
            // made.
            keyed.push_back({key, usable, &id});
        }
        // Keys decide only when both are usable and differ; IDs with the same eight leading
        // characters, or with a non-ASCII one among them, fall back to the full comparison, which
        // keeps the order strict and the same as the short-pile path.
        std::stable_sort(keyed.begin(), keyed.end(), [](const TKeyed& a, const TKeyed& b) {
            if (a.usable && b.usable && a.key != b.key) {
                return a.key < b.key;
            }
            return CompareNoCase(*a.id, *b.id) < 0;
        });
        QStringList sorted;
        sorted.reserve(before);
        for (const TKeyed& entry : keyed) {
            sorted.append(*entry.id);
        }
        Items = std::move(sorted);
    }
    // After sorting, case-insensitive duplicates are adjacent; unique keeps the first of each run,
    // the one met first in the pile.
    auto last = std::unique(Items.begin(), Items.end(),
                            [](const QString& a, const QString& b) { return CompareNoCase(a, b) == 0; });
    Items.erase(last, Items.end());
    // HadDuplicates is only ever set here, never cleared; the log reads it afterwards.
    if (Items.size() < before) {
        HadDuplicates = true;
    }
}

// ---- TRespPiles
// -----------------------------------------------------------------------------------------------

void TRespPiles::Clear()
{
    ID.clear();
    Piles.clear();
    MissingItems.clear();
    ProblemItems.clear();
}

void TRespPiles::RemoveDuplicateItems()
{
    // Each pile is put in order first, then every pile that lost entries is logged.
    for (TPile& pile : Piles) {
        pile.RemoveDuplicates();
    }
    LogRemovedDuplicates();
}

void TRespPiles::LogRemovedDuplicates() const
{
    for (const TPile& pile : Piles) {
        if (pile.HadDuplicates) {
            LogLine(
                QStringLiteral("   Resp %1, pile %2: Duplicate item IDs have been removed").arg(ID, pile.ID));
        }
    }
}

int TRespPiles::BuildProximityMatrix(const TSubjects& items)
{
    // Builds a fresh index for one respondent; when many respondents are coded, the overload that
    // takes a shared index avoids rebuilding it.
    return BuildProximityMatrix(items, TItemIndex(items));
}

int TRespPiles::BuildProximityMatrix(const TSubjects& items, const TItemIndex& index)
{
    int total = 0;
    int enabled = 0;
    // -22 both when the item table fails its count check and when the index was built over a
    // different number of rows than the table has now.
    if (!items.CheckCounts(1, total, enabled) || index.Count() != total) {
        return -22;
    }
    // The previous codes and item lists are dropped first, so a failure below leaves no results
    // from an earlier run.
    m_codes.reset();
    MissingItems.clear();
    ProblemItems.clear();
    try {
        std::vector<int> rows;
        std::vector<int> pileStart{0};
        pileStart.reserve(Piles.size() + 1);
        for (const TPile& pile : Piles) {
            for (const QString& id : pile.Items) {
                // An ID the index does not know gives -1, which the placement builder skips.
                rows.push_back(index.RowOf(id));
            }
            // pileStart gets the end of each pile: piles {a, b} and {c} give rows [a, b, c] and
            // pileStart [0, 2, 3].
            pileStart.push_back(int(rows.size()));
        }
        auto codes = std::make_shared<TPileCodes>();
        codes->BuildPlacements(total, index.Enabled(), rows, pileStart);
        // The new codes replace the old only once they are complete.
        m_codes = std::move(codes);
    } catch (const std::bad_alloc&) {
        m_codes.reset();
        return PilesortsOutOfMemory;
    }

    // Missing items: not placed. Problem items: placed more or less often than the respondent's average
    // placement, taken over the items that were placed (unsorted items would drag it towards 0).
    const QStringList& ids = index.IDs();
    long long sum = 0;
    int placed = 0;
    for (int row = 0; row < total; ++row) {
        const int count = m_codes->Count(row);
        // A count of 0 means not placed; -1 (disabled but placed) is neither missing nor part of
        // the average.
        if (count == 0) {
            MissingItems << (row < ids.size() ? ids[row] : QString());
        } else if (count > 0) {
            sum += count;
            ++placed;
        }
    }
    if (placed > 0) {
        // Counts 1, 1 and 2 average 4/3, which rounds to 1, so the item placed twice becomes a
        // problem item; counts 1 and 2 average 1.5, which rounds to 2 under the default rounding
        // mode, so the item placed once becomes the problem item.
        const double average = std::nearbyint(double(sum) / double(placed)); // halves to even
        for (int row = 0; row < total; ++row) {
            const int count = m_codes->Count(row);
            // Only placed items can be problem items; missing ones are already listed in
            // MissingItems.
            if (count > 0 && double(count) != average) {
                ProblemItems << (row < ids.size() ? ids[row] : QString());
            }
        }
    }
    return 0;
}

int TRespPiles::NormalizeProximityMatrix(const TSubjects& items)
{
    int total = 0;
    int enabled = 0;
    // Normalizing needs placements built over the same number of item rows as the table now has.
    if (!items.CheckCounts(1, total, enabled) || !m_codes || m_codes->ItemCount() != total) {
        return -22;
    }
    try {
        // Copies made for undo share the codes: change a copy of our own when one does.
        if (m_codes.use_count() > 1) {
            m_codes = std::make_shared<TPileCodes>(*m_codes);
        }
        m_codes->BuildNormalized();
    } catch (const std::bad_alloc&) {
        // Out of memory leaves no codes at all, so this block has neither placements nor
        // normalized values afterwards.
        m_codes.reset();
        return PilesortsOutOfMemory;
    }
    return 0;
}

int TRespPiles::ItemCount(int k) const
{
    // k is a 1-based item number; out of range or without codes the result is 0, and a disabled
    // row that was placed gives -1.
    if (!m_codes || k < 1 || k > m_codes->ItemCount()) {
        return 0;
    }
    return m_codes->Count(k - 1);
}

bool TRespPiles::GetProximityMatrix(tsmat& matrix) const
{
    const int n = MatrixOrder();
    if (n <= 0 || !SizeZeroed(matrix, n, n)) {
        return false;
    }
    matrix.SetTitle(QStringLiteral("Respondent ") + ID + QStringLiteral(". Individual Proximity Matrix"));
    // Only the lower triangle is computed, then mirrored; the diagonal stays at the zero
    // SizeZeroed gave it. Matrix cells are 1-based while code rows are 0-based, hence the +1.
    for (int a = 1; a < n; ++a) {
        for (int b = 0; b < a; ++b) {
            const float value = float(m_codes->Proximity(a, b));
            matrix.SetCell(a + 1, b + 1, value);
            matrix.SetCell(b + 1, a + 1, value);
        }
    }
    return true;
}

bool TRespPiles::GetNormalizedMatrix(tsmat& matrix) const
{
    const int n = MatrixOrder();
    // Normalized values exist only after NormalizeProximityMatrix succeeded.
    if (n <= 0 || !HasNormalized() || !SizeZeroed(matrix, n, n)) {
        return false;
    }
    for (int a = 1; a < n; ++a) {
        for (int b = 0; b < a; ++b) {
            // Missing pairs come out as 1e38 and pairs with a disabled row as 0, as Normalized
            // returns them.
            const float value = m_codes->Normalized(a, b);
            matrix.SetCell(a + 1, b + 1, value);
            matrix.SetCell(b + 1, a + 1, value);
        }
    }
    return true;
}

bool TRespPiles::WriteProximityMatrix(QStringList& lines, const QStringList* labels) const
{
    tsmat matrix;
    if (!GetProximityMatrix(matrix)) {
        return false;
    }
    const int n = matrix.Rows();
    if (labels) {
        // The header starts with a tab so that each label sits above its column, after the
        // row-label column.
        lines << QStringLiteral("\t") + labels->join(QLatin1Char('\t'));
    }
    QStringList cells;
    for (int row = 1; row <= n; ++row) {
        cells.clear();
        for (int col = 1; col <= n; ++col) {
            // GetProximityMatrix has just filled the whole square, diagonal included.
            cells << FormatMatrixValue(matrix.GetCell(row, col));
        }
        QString line;
        if (labels) {
            // A row without a label still gets the tab, so columns stay aligned.
            line = (row - 1 < labels->size() ? labels->at(row - 1) : QString()) + QLatin1Char('\t');
        }
        lines << line + cells.join(QLatin1Char('\t'));
    }
    // Two empty lines separate this matrix from what is written next.
    lines << QString() << QString();
    return true;
}

// ---- TPilesorts
// -----------------------------------------------------------------------------------------------

void TPilesorts::Clear()
{
    Label.clear();
    Respondents.clear();
    ClearConsensus();
}

void TPilesorts::ClearConsensus()
{
    // EigenValue and EigenRatio at -1 and a ConsensusRevision of 0 stand for no consensus
    // computed.
    Profile.FreeData();
    Competence.FreeData();
    EigenValue = -1;
    EigenRatio = -1;
    ConsensusRevision = 0;
}

void TPilesorts::RemoveDuplicateItems()
{
    // The piles are put in order on all threads; the log tells of them afterwards, in block order.
    constexpr std::size_t blocksPerChunk = 16;
    // Each chunk handles 16 consecutive blocks, and each block's piles are touched by one thread
    // only.
    ParallelFor(ChunksOf(Respondents.size(), blocksPerChunk), [this](std::size_t chunk) {
        const std::size_t end = std::min(Respondents.size(), (chunk + 1) * blocksPerChunk);
        for (std::size_t b = chunk * blocksPerChunk; b < end; ++b) {
            for (TPile& pile : Respondents[b].Piles) {
                pile.RemoveDuplicates();
            }
        }
    });
    // Logging runs serially after all threads end, so its order depends on block order, not thread
    // timing.
    for (const TRespPiles& block : Respondents) {
        block.LogRemovedDuplicates();
    }
}

void TPilesorts::Assign(const TPilesorts& source)
{
    // Clear comes first, so a source without competence leaves this one without it too.
    Clear();
    Label = source.Label;
    Respondents = source.Respondents;
    CopyIMatrix(source.Profile, Profile);
    if (source.Competence.IsAllocated()) {
        Competence.Assign(source.Competence);
    }
    EigenValue = source.EigenValue;
    EigenRatio = source.EigenRatio;
    ConsensusRevision = source.ConsensusRevision;
}

TStatus TPilesorts::CalculateCompetence(const TSubjects& items, const TSubjects& respondents)
{
    int respondentRows = 0;
    int respondentsEnabled = 0;
    // At least one respondent row and two item rows are needed; fewer items give no item pair.
    if (!respondents.CheckCounts(1, respondentRows, respondentsEnabled)) {
        return PilesortsStatus(pprTooFewRespondents);
    }
    int itemRows = 0;
    int itemsEnabled = 0;
    if (!items.CheckCounts(2, itemRows, itemsEnabled)) {
        return PilesortsStatus(pprTooFewItems);
    }
    if (Respondents.empty()) {
        return PilesortsStatus(pprNoPilesorts);
    }
    ClearConsensus();

    // Who takes part: enabled respondents with a block that holds a pile and was processed for these items;
    // the first block of a respondent counts. Respondent rows order the profile.
    std::vector<const TRespPiles*> byRow(static_cast<std::size_t>(respondentRows), nullptr);
    for (const TRespPiles& block : Respondents) {
        const int row = respondents.IndexOfID(block.ID);
        // Skipped: blocks whose ID names no respondent row, disabled respondents, a second block
        // for a row already taken, blocks without piles, and blocks not normalized over the
        // current number of item rows.
        if (row < 0 || !respondents.IsEnabled(row) || byRow[std::size_t(row)] || block.Piles.empty() ||
            !block.HasNormalized() || block.MatrixOrder() != itemRows) {
            continue;
        }
        byRow[std::size_t(row)] = &block;
    }
    const int taking =
        int(std::count_if(byRow.begin(), byRow.end(), [](const auto* b) { return b != nullptr; }));
    // A respondent count below ConsensusMinRespondents ends the run before the profile is
    // allocated.
    if (taking < ConsensusMinRespondents) {
        return PilesortsStatus(pprTooFewRespondents);
    }

    std::vector<bool> itemEnabled(static_cast<std::size_t>(itemRows));
    for (int row = 0; row < itemRows; ++row) {
        itemEnabled[std::size_t(row)] = items.IsEnabled(row);
    }
    // One column per pair of enabled items: 5 enabled items give 10 columns.
    const long long columns = (long long)itemsEnabled * (itemsEnabled - 1) / 2;
    LogLine(QStringLiteral("   Creating profile matrices"));
    // The column count must fit an int before it is passed to SetSize.
    if (columns > 0x7fffffffLL || !Profile.SetSize(taking, int(columns))) {
        Profile.FreeData();
        return PilesortsStatus(pprOutOfMemory);
    }
    Profile.SetRows(taking); // an integer matrix leaves its counts to the caller
    Profile.SetCols(int(columns));
    Profile.FillZero();
    // Profile rows are 1-based and follow respondent rows, skipping rows with no taking block.
    int profileRow = 0;
    for (const TRespPiles* block : byRow) {
        if (!block) {
            continue;
        }
        ++profileRow;
        const std::vector<std::uint64_t>& together = block->Codes()->Together();
        int column = 0;
        // Columns run through the lower triangle in pair-index order, counting only pairs of two
        // enabled items: with rows 0 to 3 and row 1 disabled, pairs (2,0), (3,0) and (3,2) become
        // columns 1, 2 and 3.
        for (int a = 1; a < itemRows; ++a) {
            if (!itemEnabled[std::size_t(a)]) {
                continue;
            }
            const std::int64_t rowStart = TPileCodes::PairIndex(a, 0);
            for (int b = 0; b < a; ++b) {
                if (!itemEnabled[std::size_t(b)]) {
                    continue;
                }
                ++column;
                const std::int64_t pair = rowStart + b;
                // Word pair >> 6, bit pair & 63 of the Together plane; that bit is set for any
                // pair sharing a pile, fractional values included, so the profile is 1 for
                // together and 0 otherwise.
                if ((together[std::size_t(pair >> 6)] >> (pair & 63)) & 1u) {
                    Profile.SetCell(profileRow, column, 1);
                }
            }
        }
    }

    LogLine(QStringLiteral("   Calculating competence matrices"));
    tconsensus engine;
    // Two answer categories: together or not.
    engine.AnswerCategories = 2;
    TStatus fitted = engine.BuildAgreement(Profile);
    if (fitted) {
        fitted = engine.Analyse();
    }
    if (!fitted) {
        // The code returned names only the kind of failure; the log keeps why.
        LogLine(QStringLiteral("Error:  ") + fitted.error());
        return PilesortsStatus(pprOutOfMemory);
    }
    if (!Competence.SetSize(respondentRows)) {
        return PilesortsStatus(pprOutOfMemory);
    }
    int next = 0;
    for (int row = 0; row < respondentRows; ++row) {
        // Loadings come back in profile-row order, the same walk over byRow, so ++next pairs each
        // taking respondent with its loading; respondents not taking part get 1e38.
        Competence.SetItem(row + 1, byRow[std::size_t(row)] ? engine.FirstLoadings.GetItem(++next) : 1e38);
    }
    EigenValue = engine.FirstEigenvalue;
    EigenRatio = engine.EigenRatio;
    return TStatus();
}

// ---- TPilesortsObject
// -----------------------------------------------------------------------------------------

TPilesortsObject::TPilesortsObject() = default;
TPilesortsObject::~TPilesortsObject() = default;

void TPilesortsObject::Clear()
{
    // The shared data goes first, then the pile sorts, and a revision of 0 marks the matrices as
    // built for no data.
    TDLObject::Clear();
    Pilesorts.Clear();
    MatricesRevision = 0;
}

bool TPilesortsObject::ScanSections(const QString& fileName)
{
    TPilesortsReader reader(*this);
    return reader.ScanSections(fileName);
}

TStatus TPilesortsObject::LoadFromFile(const QString& fileName)
{
    LogLine(QStringLiteral("Loading objects"));
    TPilesortsReader reader(*this);
    return PilesortsStatus(reader.LoadFromFile(fileName));
}

TStatus TPilesortsObject::AddFromFile(const QString& fileName, TDLSections sections)
{
    LogLine(QStringLiteral("Adding pilesorts data from file %1").arg(fileName));
    // Reading an added section builds its table again: the subjects already there keep the flags the user
    // left them, and the added ones come in as their section says.
    const QHash<QString, bool> itemFlags = EnabledFlagsByID(Items);
    const QHash<QString, bool> respondentFlags = EnabledFlagsByID(Respondents);
    TPilesortsReader reader(*this);
    const TPilesortsReadResult result = reader.ReadSections(fileName, sections);
    TakeEnabledFlagsByID(Items, itemFlags);
    TakeEnabledFlagsByID(Respondents, respondentFlags);
    // The text written back must keep what was loaded before, also when the added file has no such section.
    if (Items.VariableCount() > 0 || Items.Data().RowCount() > 0) {
        Sections |= dsItemData;
    }
    if (Respondents.VariableCount() > 0 || Respondents.Data().RowCount() > 0) {
        Sections |= dsRespondentData;
    }
    if (Pilesorts.Count() > 0) {
        Sections |= dsPilesorts;
    }
    // Only a complete read goes on to check that the added rows fit the existing data; any other
    // reader result is passed on as a status.
    if (result == psrRead) {
        return CheckAddedRowsFit(fileName);
    }
    return PilesortsStatus(result);
}

TStatus TPilesortsObject::CheckIntegrity()
{
    // The subject tables are checked first; pile sorts are checked only against tables that
    // passed.
    if (TStatus checked = CheckData(); !checked) {
        return checked;
    }
    return CheckPilesorts();
}

TStatus TPilesortsObject::CheckPilesorts()
{
    // The checks return at the first failure: -15 no pile sorts, -16 an empty ID, -17 an unknown
    // respondent, -18 a respondent without piles, -21 an empty pile, -19 an unknown item, -20 a
    // repeated respondent.
    if (Pilesorts.Respondents.empty()) {
        return PilesortsStatus(-15);
    }
    // A respondent row too short to reach its key column has no ID either: it could not be written and read
    // back as the same respondent.
    if (Respondents.GetIDs().contains(QString())) {
        return PilesortsStatus(-16);
    }
    for (const TRespPiles& block : Pilesorts.Respondents) {
        if (block.ID.isEmpty()) {
            return PilesortsStatus(-16);
        }
        if (Respondents.IndexOfID(block.ID) < 0) {
            return PilesortsStatus(-17, block.ID);
        }
        const QString respondent = QStringLiteral("Respondent \"") + block.ID + QLatin1Char('"');
        if (block.Piles.empty()) {
            return PilesortsStatus(-18, respondent);
        }
        for (const TPile& pile : block.Piles) {
            if (pile.Items.isEmpty()) {
                return PilesortsStatus(-21, respondent);
            }
            for (const QString& item : pile.Items) {
                if (Items.IndexOfID(item) < 0) {
                    return PilesortsStatus(-19,
                                           respondent + QStringLiteral(", ID \"") + item + QLatin1Char('"'));
                }
            }
        }
    }
    // Add failing is taken as a second block with the same respondent ID.
    TSortedStringList ids;
    for (const TRespPiles& block : Pilesorts.Respondents) {
        if (!ids.Add(block.ID)) {
            return PilesortsStatus(-20, block.ID);
        }
    }
    return TStatus();
}

void TPilesortsObject::WritePilesortsSection(QStringList& lines) const
{
    lines << QStringLiteral("*pilesorts");
    for (const TRespPiles& block : Pilesorts.Respondents) {
        lines << QStringLiteral("respondent ") + block.ID;
        for (const TPile& pile : block.Piles) {
            // A pile's label line comes before its pile line.
            if (!pile.Label.isEmpty()) {
                lines << QStringLiteral("pile label ") + pile.ID + QStringLiteral(": ") + pile.Label;
            }
            lines << QStringLiteral("pile ") + pile.ID + QStringLiteral(": ") +
                         pile.Items.join(QLatin1Char(' '));
        }
        // The nopile line appears only when some item was not placed.
        if (!block.MissingItems.isEmpty()) {
            lines << QStringLiteral("nopile: ") + block.MissingItems.join(QLatin1Char(' '));
        }
        lines << QString();
    }
    // One more empty line ends the section after the last respondent's blank line.
    lines << QString();
}

void TPilesortsObject::SynchronizeWithSubjects()
{
    // Without a key there are no IDs to reconcile with: leave the pile sorts whole for the check to report.
    if (Respondents.Variables().IndexOfKind(vkKey) < 0 || Items.Variables().IndexOfKind(vkKey) < 0) {
        return;
    }
    // IDs are matched without regard to case, by lowering both sides.
    QSet<QString> respondentIDs;
    for (const QString& id : Respondents.GetIDs()) {
        respondentIDs.insert(id.toLower());
    }
    const QStringList itemIDList = Items.GetIDs();
    QSet<QString> itemIDs;
    QStringList itemIDsLower;
    for (const QString& id : itemIDList) {
        itemIDs.insert(id.toLower());
        itemIDsLower << id.toLower();
    }
    // Without any respondent ID no block can be kept, so all pile sorts are dropped.
    if (respondentIDs.isEmpty()) {
        Pilesorts.Clear();
        return;
    }
    auto& blocks = Pilesorts.Respondents;
    blocks.erase(
        std::remove_if(blocks.begin(), blocks.end(),
                       [&](const TRespPiles& block) { return !respondentIDs.contains(block.ID.toLower()); }),
        blocks.end());
    for (TRespPiles& block : blocks) {
        for (TPile& pile : block.Piles) {
            // Items not in the item table are removed; piles emptied by this are then dropped
            // whole.
            pile.Items.removeIf([&](const QString& item) { return !itemIDs.contains(item.toLower()); });
        }
        block.Piles.erase(std::remove_if(block.Piles.begin(), block.Piles.end(),
                                         [](const TPile& pile) { return pile.Items.isEmpty(); }),
                          block.Piles.end());
        QSet<QString> placed;
        for (const TPile& pile : block.Piles) {
            for (const QString& item : pile.Items) {
                placed.insert(item.toLower());
            }
        }
        // MissingItems is rebuilt from scratch, in item-row order and in lower case, from what
        // remains placed.
        block.MissingItems.clear();
        for (const QString& id : itemIDsLower) {
            if (!placed.contains(id)) {
                block.MissingItems << id;
            }
        }
    }
}

void TPilesortsObject::AssignData(const TPilesortsObject& source)
{
    // Copies the data only; Assign adds the section flags and the built matrices.
    Title = source.Title;
    Items.Assign(source.Items);
    Respondents.Assign(source.Respondents);
    Pilesorts.Assign(source.Pilesorts);
    ReportProblemItems = source.ReportProblemItems;
    Revision = source.Revision;
}

void TPilesortsObject::Assign(const TPilesortsObject& source)
{
    Sections = source.Sections;
    AssignData(source);
    // The matrices come with their revision, so they stay tied to the same data.
    CopySMatrix(source.ItemMatrix, ItemMatrix);
    CopySMatrix(source.RespondentMatrix, RespondentMatrix);
    MatricesRevision = source.MatricesRevision;
}

std::vector<int> TPilesortsObject::BlockRespondentRows() const
{
    std::vector<int> rows;
    rows.reserve(Pilesorts.Respondents.size());
    for (const TRespPiles& block : Pilesorts.Respondents) {
        // A block whose ID names no respondent row gets a negative entry, so the result keeps one
        // entry per block.
        rows.push_back(Respondents.IndexOfID(block.ID));
    }
    return rows;
}

// ---- matrices
// -------------------------------------------------------------------------------------------------

int TPilesortsObject::BuildItemMatrix()
{
    int n = 0;
    int itemsEnabled = 0;
    if (!Items.CheckCounts(1, n, itemsEnabled)) {
        return -22;
    }
    int respondentRows = 0;
    int r = 0;
    // r is the number of enabled respondents and becomes the divisor of every cell.
    if (!Respondents.CheckCounts(1, respondentRows, r)) {
        return -23;
    }
    if (!SizeZeroed(ItemMatrix, n, n)) {
        ItemMatrix.FreeData();
        return PilesortsOutOfMemory;
    }
    LogLine(QStringLiteral("Creating Aggregate Proximity Matrix"));
    ItemMatrix.SetTitle(QStringLiteral("Aggregate Proximity Matrix"));

    // Integer parts (pairs valued 1) are counted exactly; other values are summed in double precision in
    // block order, and each cell is rounded to single precision once.
    try {
        const std::int64_t pairs = TPileCodes::PairCount(n);
        // One exact counter per item pair of how many respondents put it together with value 1.
        std::vector<std::uint32_t> ones(std::size_t(std::max<std::int64_t>(pairs, 0)), 0);
        std::vector<double> others;
        // Per item, how many respondents placed it at least once; it becomes the diagonal.
        std::vector<int> sorted(static_cast<std::size_t>(n), 0);
        std::vector<const TPileCodes*> sorts;
        bool anyOther = false;
        for (const TRespPiles& block : Pilesorts.Respondents) {
            // Every block of an enabled respondent counts, not only the first.
            if (!Respondents.IsEnabledID(block.ID)) {
                continue;
            }
            const TPileCodes* codes = block.Codes();
            // A block not normalized over n items leaves no matrix and returns -22.
            if (!codes || !codes->HasNormalized() || codes->ItemCount() != n) {
                ItemMatrix.FreeData();
                return -22;
            }
            sorts.push_back(codes);
            anyOther = anyOther || !codes->OtherValues().empty();
            for (int k = 0; k < n; ++k) {
                if (codes->Count(k) > 0) {
                    ++sorted[std::size_t(k)];
                }
            }
        }
        if (anyOther) {
            // The double sums are allocated only when some respondent has values other than 0 and
            // 1.
            others.assign(ones.size(), 0.0);
        }
        // The pairs are cut into ranges, each counted on its own thread over all respondents in block
        // order, so every cell adds up in the same order whatever the thread count.
        const std::size_t planeWords = (ones.size() + 63) / 64;
        constexpr std::size_t wordsPerChunk = 32;
        // Each chunk writes only the counters of its own 32 words (2048 pairs), so the threads
        // never share a cell.
        ParallelFor(ChunksOf(planeWords, wordsPerChunk), [&](std::size_t chunk) {
            const std::size_t begin = chunk * wordsPerChunk;
            const std::size_t end = std::min(planeWords, begin + wordsPerChunk);
            for (const TPileCodes* codes : sorts) {
                const std::vector<std::uint64_t>& together = codes->Together();
                const std::vector<std::uint64_t>& other = codes->Other();
                for (std::size_t w = begin; w < end; ++w) {
                    // Together without Other leaves exactly the pairs valued 1; missing pairs add
                    // nothing, and other values come from the sparse list below.
                    std::uint64_t bits = together[w] & (other.empty() ? ~std::uint64_t(0) : ~other[w]);
                    while (bits) {
                        // Counts each set bit by position: with bits 0b1010 in word 2, pairs 129
                        // and 131 go up by one.
                        const int bit = std::countr_zero(bits);
                        ++ones[w * 64 + std::size_t(bit)];
                        bits &= bits - 1;
                    }
                }
                const auto& values = codes->OtherValues();
                // OtherValues is ordered by pair index, so a binary search finds the first entry
                // of this chunk's range.
                auto it = std::lower_bound(values.begin(), values.end(), std::uint32_t(begin * 64),
                                           [](const std::pair<std::uint32_t, float>& entry,
                                              std::uint32_t pair) { return entry.first < pair; });
                for (; it != values.end() && it->first < end * 64; ++it) {
                    others[it->first] += it->second;
                }
            }
        });
        // With 3 enabled respondents, a pair put together by 2 gives 2/3, rounded to 0.6667 in
        // single precision.
        const double divisor = double(r);
        for (int a = 1; a < n; ++a) {
            const std::int64_t rowStart = TPileCodes::PairIndex(a, 0);
            for (int b = 0; b < a; ++b) {
                const std::size_t pair = std::size_t(rowStart + b);
                double sum = double(ones[pair]);
                if (!others.empty()) {
                    sum += others[pair];
                }
                const float value = float(sum / divisor);
                ItemMatrix.SetCell(a + 1, b + 1, value);
                ItemMatrix.SetCell(b + 1, a + 1, value);
            }
        }
        for (int k = 0; k < n; ++k) {
            // The diagonal is the share of enabled respondents who placed the item.
            ItemMatrix.SetCell(k + 1, k + 1, float(double(sorted[std::size_t(k)]) / divisor));
        }
    } catch (const std::bad_alloc&) {
        ItemMatrix.FreeData();
        return PilesortsOutOfMemory;
    }
    return 0;
}

int TPilesortsObject::BuildRespondentMatrix()
{
    int n = 0;
    int itemsEnabled = 0;
    if (!Items.CheckCounts(1, n, itemsEnabled)) {
        return -22;
    }
    int respondentRows = 0;
    int respondentsEnabled = 0;
    if (!Respondents.CheckCounts(1, respondentRows, respondentsEnabled)) {
        return -23;
    }
    if (Pilesorts.Respondents.empty()) {
        return -24;
    }
    // The first block of every enabled respondent, by respondent row.
    std::vector<int> rows;
    std::vector<const TPileCodes*> sorts;
    std::vector<bool> seen(static_cast<std::size_t>(respondentRows), false);
    // The codes of every enabled block are checked before duplicates are skipped, so a second
    // block of the same respondent must be processed too.
    for (const TRespPiles& block : Pilesorts.Respondents) {
        const int row = Respondents.IndexOfID(block.ID);
        if (row < 0 || !Respondents.IsEnabled(row)) {
            continue;
        }
        const TPileCodes* codes = block.Codes();
        if (!codes || !codes->HasNormalized() || codes->ItemCount() != n) {
            RespondentMatrix.FreeData();
            return -22; // not processed for these items
        }
        if (seen[std::size_t(row)]) {
            continue;
        }
        seen[std::size_t(row)] = true;
        rows.push_back(row);
        sorts.push_back(codes);
    }
    // Rows and columns cover all respondent rows; rows without a taking block stay zero.
    if (!SizeZeroed(RespondentMatrix, respondentRows, respondentRows)) {
        RespondentMatrix.FreeData();
        return PilesortsOutOfMemory;
    }
    RespondentMatrix.SetTitle(QStringLiteral("Respondent by Respondent Agreement Matrix"));
    // With one enabled respondent there is no pair to compare, so the zeroed matrix is the result.
    if (respondentsEnabled == 1) {
        return 0;
    }
    LogLine(QStringLiteral("Creating Respondent by Respondent Agreement Matrix"));
    if (n > 1 && sorts.size() > 1) {
        // n(n-1) is twice the pair count, so the value is equal pairs over all pairs: with 4 items
        // there are 6 pairs, and 3 equal pairs give 0.5.
        const double pairs = double(n) * double(n - 1);
        CountEqualPairsAll(sorts, [&](int q, int r, std::int64_t equal) {
            // The tiles run on several threads, but each call writes only the two cells of its own
            // pair, and rows are distinct since each respondent row is taken once.
            if (equal > 0) {
                const float value = float(2.0 * double(equal) / pairs);
                RespondentMatrix.SetCell(rows[std::size_t(q)] + 1, rows[std::size_t(r)] + 1, value);
                RespondentMatrix.SetCell(rows[std::size_t(r)] + 1, rows[std::size_t(q)] + 1, value);
            }
        });
    }
    return 0;
}

TStatus TPilesortsObject::Process()
{
    LogLine(QStringLiteral("Processing pilesorts data"));
    // A failure below leaves the matrices marked as belonging to no data.
    MatricesRevision = 0; // until the matrices are built whole
    // Duplicates go before coding, so no item is counted twice within one pile.
    Pilesorts.RemoveDuplicateItems();
    LogLine(QStringLiteral("Creating Individual Proximity Matrices"));
    int total = 0;
    int enabled = 0;
    if (!Items.CheckCounts(1, total, enabled)) {
        return PilesortsStatus(pprTooFewItems);
    }
    std::unique_ptr<TItemIndex> index;
    try {
        // The index is built once and only read by all threads.
        index = std::make_unique<TItemIndex>(Items);
    } catch (const std::bad_alloc&) {
        return PilesortsStatus(pprOutOfMemory);
    }
    // Every respondent is coded on its own, spread over the threads; results and log lines are then taken
    // in block order, so the first failure in that order is the one reported.
    auto& blocks = Pilesorts.Respondents;
    std::vector<int> results(blocks.size(), 0);
    constexpr std::size_t blocksPerChunk = 16;
    ParallelFor(ChunksOf(blocks.size(), blocksPerChunk), [&](std::size_t chunk) {
        const std::size_t end = std::min(blocks.size(), (chunk + 1) * blocksPerChunk);
        for (std::size_t b = chunk * blocksPerChunk; b < end; ++b) {
            // Normalizing runs only after placements were built without error.
            int result = blocks[b].BuildProximityMatrix(Items, *index);
            if (result == 0) {
                result = blocks[b].NormalizeProximityMatrix(Items);
            }
            results[b] = result;
        }
    });
    // The first failing block in block order decides the status; problem items of earlier blocks
    // have already been logged.
    for (std::size_t b = 0; b < blocks.size(); ++b) {
        const TRespPiles& block = blocks[b];
        if (results[b] != 0) {
            return PilesortsStatus(results[b]);
        }
        if (ReportProblemItems && !block.ProblemItems.isEmpty()) {
            LogLine(QStringLiteral("   Respondent %1 sorted certain items more often than others.")
                        .arg(block.ID));
            LogLine(QStringLiteral("   Problem items: %1").arg(block.ProblemItems.join(QLatin1Char(' '))));
        }
    }
    // The respondent matrix is built only after the item matrix succeeded.
    int result = BuildItemMatrix();
    if (result == 0) {
        result = BuildRespondentMatrix();
    }
    // Matrices half built belong to no data.
    MatricesRevision = result == 0 ? Revision : 0;
    return PilesortsStatus(result);
}

void TPilesortsObject::DeleteSystemVariables()
{
    Items.DeleteSystemVariables();
    Respondents.DeleteSystemVariables();
}

TStatus TPilesortsObject::RunConsensus()
{
    // Competence is written to the respondent table only when the whole calculation succeeded.
    TStatus result = Pilesorts.CalculateCompetence(Items, Respondents);
    if (result) {
        Respondents.SetCompetence(Pilesorts.Competence, Respondents.GetIDs());
        // Both stamps take the revision of the data the consensus was computed from.
        Pilesorts.ConsensusRevision = Revision;
        Respondents.SetColumnRevision(QStringLiteral("_competence"), Revision);
    }
    return result;
}

void TPilesortsObject::NewRevision()
{
    // One counter for every data object of the program: a revision handed out once is never handed out
    // again, so data put back by undo never share theirs with data that were changed since.
    static std::atomic<quint64> last{0};
    Revision = ++last;
}

namespace {

/// The log lines of a file that could not be saved: its name, then the system's reason.
void LogIfNotSaved(const QString& fileName, const TStatus& saved)
{
    // The system's reason is logged only when there is one.
    if (!saved) {
        LogLine(QStringLiteral("Error:  File save error:  ") + fileName);
        if (!saved.error().isEmpty()) {
            LogLine(QStringLiteral("Error:  ") + saved.error());
        }
    }
}

} // namespace

bool TPilesortsObject::SaveMatrices(const QString& folder)
{
    LogLine(QStringLiteral("Saving pilesorts data"));
    const QString dir = AddBackslash(folder);
    bool written = false;
    QStringList lines;

    const QString individualName = dir + QStringLiteral("OLM_IndProxMatrices.olm");
    LogLine(QStringLiteral("Saving Individual Proximity Matrices to %1").arg(individualName));
    WriteDataSections(lines);
    bool any = false;
    for (const TRespPiles& block : Pilesorts.Respondents) {
        // Every block is written even after one has failed, since the call comes before the ||.
        any = block.WriteProximityMatrix(lines) || any;
    }
    if (any) {
        written = true;
        LogIfNotSaved(individualName, SaveLinesToFile(individualName, lines));
    }

    const QString aggregateName = dir + QStringLiteral("OLM_AgProxMatrix.olm");
    WriteDataSections(lines);
    // written carries over from the individual file, so the aggregate file is saved when either of
    // the two produced content.
    if (WriteMatrixSection(ItemMatrix, mkItemByItem, aggregateName, lines)) {
        written = true;
    }
    if (written) {
        LogIfNotSaved(aggregateName, SaveLinesToFile(aggregateName, lines));
    }

    const QString agreementName = dir + QStringLiteral("OLM_RespByRespMatrix.olm");
    WriteDataSections(lines);
    if (WriteMatrixSection(RespondentMatrix, mkRespByResp, agreementName, lines)) {
        written = true;
    }
    if (written) {
        LogIfNotSaved(agreementName, SaveLinesToFile(agreementName, lines));
    }
    // True when at least one file was attempted, whether or not its save succeeded.
    return written;
}
