// SPDX-License-Identifier: MIT
#include "core/uPilesortsMemento.h"

#include "core/uCommonObjects.h"

#include "bench/StudyGenerator.h"
#include "common/StudyRoad.h"
#include "common/TestSupport.h"

#include <QTemporaryDir>

#include <malloc.h>

#include <functional>
#include <set>

namespace {

/// Everything Assign copies, cell by cell, so two objects can be compared as a whole.
struct TDataSeen
{
    // The text as WrittenText gives it, covering the data sections and the pile-sorts section.
    QStringList Text;
    QString Title;
    int Sections = 0;
    // Rows and columns come first, then the cells row by row.
    std::vector<float> ItemCells;
    std::vector<float> RespondentCells;
    // Profile row and column capacity come first, then every cell within that capacity.
    std::vector<int> ProfileCells;
    // These are pointers, so two views agree only when their blocks point at the very same code
    // objects. A restore must therefore bring back the captured objects, not rebuilt ones.
    std::vector<const TPileCodes*> Codes;
    std::vector<double> Competence;
    double EigenValue = 0;
    // Member-wise comparison over every field above, so any single difference makes two views
    // unequal.
    bool operator==(const TDataSeen&) const = default;
};

std::vector<float> CellsOf(const tsmat& matrix)
{
    // The leading shape means a 2x3 and a 3x2 matrix holding the same six cells still differ.
    // Indexes start at 1.
    std::vector<float> cells{float(matrix.Rows()), float(matrix.Cols())};
    for (int r = 1; r <= matrix.Rows(); ++r) {
        for (int c = 1; c <= matrix.Cols(); ++c) {
            cells.push_back(matrix.GetCell(r, c));
        }
    }
    return cells;
}

TDataSeen Seen(const TPilesortsObject& data)
{
    TDataSeen seen;
    seen.Text = WrittenText(data);
    seen.Title = data.Title;
    seen.Sections = int(data.Sections.toInt());
    seen.ItemCells = CellsOf(data.ItemMatrix);
    seen.RespondentCells = CellsOf(data.RespondentMatrix);
    const timat& profile = data.Pilesorts.Profile;
    seen.ProfileCells = {profile.RowCapacity(), profile.ColCapacity()};
    for (int r = 1; r <= profile.RowCapacity(); ++r) {
        for (int c = 1; c <= profile.ColCapacity(); ++c) {
            seen.ProfileCells.push_back(profile.GetCell(r, c));
        }
    }
    for (const TRespPiles& block : data.Pilesorts.Respondents) {
        seen.Codes.push_back(block.Codes());
    }
    for (int k = 1; k <= data.Pilesorts.Competence.Count(); ++k) {
        seen.Competence.push_back(data.Pilesorts.Competence.GetItem(k));
    }
    seen.EigenValue = data.Pilesorts.EigenValue;
    return seen;
}

// Writes the lines, joined by '\n', into a scratch file and asserts that both load and integrity
// check give code 0. A failed ASSERT returns from this helper only.
void LoadStudy(TPilesortsObject& data, const QStringList& lines)
{
    TScratchFile file;
    ASSERT_EQ(data.LoadFromFile(file.Write(lines.join(u'\n').toUtf8())).code(), 0);
    ASSERT_EQ(data.CheckIntegrity().code(), 0);
}

/// The small study of the notes, processed and with its consensus computed.
void LoadProcessedFruit(TPilesortsObject& data)
{
    // The same fixture the reader tests use. Process and RunConsensus fill the matrices and the
    // consensus profile that every capture must carry.
    ASSERT_EQ(
        data.LoadFromFile(TestDataPath(QStringLiteral("core/uPilesortsReader/fruit_and_nuts.txt"))).code(),
        0);
    ASSERT_EQ(data.CheckIntegrity().code(), 0);
    ASSERT_EQ(data.Process().code(), 0);
    ASSERT_EQ(data.RunConsensus().code(), 0);
}

// The set of the heavy parts' addresses, so comparisons ignore order and repeats.
std::set<const void*> Addresses(const TPilesortsImage& image)
{
    std::set<const void*> addresses;
    for (const TPilesortsImage::TPart& part : image.SharedParts()) {
        addresses.insert(part.Address);
    }
    return addresses;
}

} // namespace

TEST(TPilesortsImage, PutsBackEveryPartAsCaptured)
{
    TPilesortsObject data;
    LoadProcessedFruit(data);
    ASSERT_GT(data.Pilesorts.Profile.RowCapacity(), 0) << "the consensus profile is part of what is kept";
    const TDataSeen captured = Seen(data);
    // A null previous capture leaves nothing to share, so every part is taken fresh.
    const auto image = TPilesortsImage::Capture(data, nullptr);

    // Changes of every kind after the capture: they must all go.
    data.Title = QStringLiteral("Changed");
    data.Respondents.EditData().SetCell(0, 0, QStringLiteral("other"));
    data.Pilesorts.Respondents.pop_back();
    data.ItemMatrix.SetCell(1, 2, 0.25f);
    data.RespondentMatrix.FreeData();
    data.Pilesorts.ClearConsensus();
    // Guards the test: if the edits had left Seen unchanged, the restore below would prove
    // nothing.
    ASSERT_NE(Seen(data), captured);

    image->RestoreInto(data);
    EXPECT_EQ(Seen(data), captured);

    // Restoring into a default object must rebuild everything, not only patch what differs.
    TPilesortsObject fresh;
    image->RestoreInto(fresh);
    EXPECT_EQ(Seen(fresh), captured) << "also into an empty object";
}

TEST(TPilesortsImage, SharesOnlyThePartsThatStayedEqual)
{
    TPilesortsObject data;
    LoadProcessedFruit(data);
    const auto first = TPilesortsImage::Capture(data, nullptr);
    const std::vector<TPilesortsImage::TPart> firstParts = first->SharedParts();

    // An edit of the tables only: every heavy part is the first capture's.
    data.Items.EditData().SetCell(0, 0, data.Items.Data().GetCell(0, 0));
    data.Title = QStringLiteral("Retitled");
    // With first as the previous capture, unchanged heavy parts are taken from it by address
    // rather than copied.
    const auto titled = TPilesortsImage::Capture(data, first.get());
    EXPECT_EQ(Addresses(*titled), Addresses(*first));

    // One changed cell of one matrix: that matrix alone is copied.
    data.RespondentMatrix.SetCell(1, 2, data.RespondentMatrix.GetCell(1, 2) + 1.0f);
    const auto changed = TPilesortsImage::Capture(data, titled.get());
    const std::vector<TPilesortsImage::TPart> changedParts = changed->SharedParts();
    ASSERT_EQ(changedParts.size(), firstParts.size());
    for (std::size_t k = 0; k < changedParts.size(); ++k) {
        // The test relies on index 2 of SharedParts being the respondent matrix. Every other index
        // must keep its address.
        const bool respondentMatrix = k == 2;
        EXPECT_EQ(changedParts[k].Address != firstParts[k].Address, respondentMatrix) << "part " << k;
    }

    // Processing again builds new individual matrices: the blocks are no longer shared.
    ASSERT_EQ(data.Process().code(), 0);
    const auto processed = TPilesortsImage::Capture(data, changed.get());
    EXPECT_NE(processed->SharedParts()[0].Address, firstParts[0].Address);
    TPilesortsObject restored;
    changed->RestoreInto(restored);
    // This holds only if Process put the cell back to its value before the +1, while the capture
    // kept its own raised copy.
    EXPECT_FLOAT_EQ(restored.RespondentMatrix.GetCell(1, 2), data.RespondentMatrix.GetCell(1, 2) + 1.0f)
        << "each capture keeps its own values";
}

TEST(TPilesortsImage, EditedPilesAreNotTakenForTheOldOnes)
{
    // The same counts, one item moved between piles: the blocks differ.
    const QStringList head{QStringLiteral("*item data"),
                           QStringLiteral("id"),
                           QStringLiteral("a"),
                           QStringLiteral("b"),
                           QStringLiteral("c"),
                           QString(),
                           QStringLiteral("*respondent data"),
                           QStringLiteral("id"),
                           QStringLiteral("r1"),
                           QString(),
                           QStringLiteral("*pilesorts"),
                           QStringLiteral("respondent r1")};
    TPilesortsObject data;
    // Both files give one respondent with two piles and three placed items. The only difference is
    // which pile holds b.
    LoadStudy(data, head + QStringList{QStringLiteral("pile 1: a b"), QStringLiteral("pile 2: c")});
    const auto before = TPilesortsImage::Capture(data, nullptr);
    TPilesortsObject moved;
    LoadStudy(moved, head + QStringList{QStringLiteral("pile 1: a"), QStringLiteral("pile 2: b c")});
    // The previous capture belongs to another object, so sharing must still be decided by content.
    const auto after = TPilesortsImage::Capture(moved, before.get());
    EXPECT_NE(after->SharedParts()[0].Address, before->SharedParts()[0].Address);
    TPilesortsObject restored;
    after->RestoreInto(restored);
    // The restored text must be the moved sort, not the blocks of the earlier capture.
    EXPECT_EQ(WrittenText(restored), WrittenText(moved));
}

// A pile label is part of the blocks: a snapshot taken after only a label changed keeps the new label, not
// the blocks of the snapshot before.
TEST(TPilesortsImage, ASnapshotAfterAPileLabelChangeKeepsTheLabel)
{
    TPilesortsObject data;
    LoadStudy(data, {QStringLiteral("*item data"), QStringLiteral("id"), QStringLiteral("a"),
                     QStringLiteral("b"), QString(), QStringLiteral("*respondent data"), QStringLiteral("id"),
                     QStringLiteral("r1"), QString(), QStringLiteral("*pilesorts"),
                     QStringLiteral("respondent r1"), QStringLiteral("pile label 1: sweet"),
                     QStringLiteral("pile 1: a"), QStringLiteral("pile 2: b")});
    const auto before = TPilesortsImage::Capture(data, nullptr);
    // Only the label changes; counts and items stay the same.
    data.Pilesorts.Respondents.at(0).Piles.at(0).Label = QStringLiteral("sour");
    const auto after = TPilesortsImage::Capture(data, before.get());
    EXPECT_FALSE(after->SameData(*before));
    TPilesortsObject restored;
    after->RestoreInto(restored);
    EXPECT_EQ(restored.Pilesorts.Respondents.at(0).Piles.at(0).Label, QStringLiteral("sour"));
    // Restoring the earlier capture into the same object brings the old label back.
    before->RestoreInto(restored);
    EXPECT_EQ(restored.Pilesorts.Respondents.at(0).Piles.at(0).Label, QStringLiteral("sweet"));
}

// A hundred snapshots of a 200 x 2,000 study, each after an edit of the respondents' table, share the
// matrices: what they hold apart from the tables stays within a few megabytes, and the heap grows by less
// than 50 MB (a deep copy each would take over 1.6 GB for the agreement matrix alone).
TEST(TPilesortsImage, AHundredSnapshotsOfALargeStudyShareTheirMatrices)
{
    // Default shape. The test depends on it giving 2,000 respondents.
    const TGeneratedStudy study = GenerateStudy(TStudyShape{});
    TPilesortsObject data;
    LoadStudy(data, study.ToDataLanguage());
    ASSERT_EQ(data.Process().code(), 0);
    ASSERT_EQ(data.RespondentMatrix.Rows(), 2000);

    // Column 1 as loaded, used to check the rows that the chosen snapshot had not yet edited.
    const QStringList original = data.Respondents.Data().GetCol(1);
    // In-use heap bytes as reported by glibc's mallinfo2.
    const std::size_t heapBefore = mallinfo2().uordblks;
    std::vector<std::shared_ptr<const TPilesortsImage>> snapshots;
    for (int step = 0; step < 100; ++step) {
        // Step k writes column 1 of row k: "yes" when k is odd, "no" when it is even. Each capture
        // takes the previous one, so unchanged matrices are shared along the whole chain.
        data.Respondents.EditData().SetCell(1, step, step % 2 ? QStringLiteral("yes") : QStringLiteral("no"));
        snapshots.push_back(
            TPilesortsImage::Capture(data, snapshots.empty() ? nullptr : snapshots.back().get()));
    }
    // The check below uses heapAfter - min(heapAfter, heapBefore). This is 0 if the heap shrank,
    // rather than wrapping round the unsigned size, and it is compared with 50 << 20 bytes.
    const std::size_t heapAfter = mallinfo2().uordblks;

    std::set<const void*> distinct;
    std::size_t heavyBytes = 0;
    for (const auto& snapshot : snapshots) {
        for (const TPilesortsImage::TPart& part : snapshot->SharedParts()) {
            // Bytes are summed once per distinct address, so shared parts are not counted a
            // hundred times.
            if (distinct.insert(part.Address).second) {
                heavyBytes += part.Bytes;
            }
        }
    }
    EXPECT_EQ(distinct.size(), 4u) << "one copy of each heavy part for all hundred snapshots";
    // 2,000 x 2,000 floats take 16,000,000 bytes, so the sum must exceed that.
    EXPECT_GT(heavyBytes, std::size_t(16'000'000)) << "the agreement matrix is among them";
    EXPECT_LT(heavyBytes, std::size_t(20'000'000));
    // Sanitizer builds do not count through mallinfo2 (then both readings are the same).
    EXPECT_LT(heapAfter - std::min(heapAfter, heapBefore), std::size_t(50) << 20);

    TPilesortsObject restored;
    // Snapshot 41 was taken after steps 0 to 41. Row 41 (odd) reads "yes", row 40 reads "no", and
    // row 42 still holds its loaded value.
    snapshots[41]->RestoreInto(restored);
    for (int row = 0; row < 100; ++row) {
        const QString expected = row > 41  ? original[row]
                                 : row % 2 ? QStringLiteral("yes")
                                           : QStringLiteral("no");
        ASSERT_EQ(restored.Respondents.Data().GetCell(1, row), expected) << "row " << row;
    }
}

// Two captures hold the same data exactly when restoring one over the other would change nothing: every
// kind of change after a capture makes them differ, and captures of unchanged data (shared or not) agree.
TEST(TPilesortsImage, SameDataOnlyWhenNothingChanged)
{
    TPilesortsObject data;
    LoadProcessedFruit(data);
    const auto first = TPilesortsImage::Capture(data, nullptr);
    // Two routes to sameness are tested. One capture reuses first's parts; the other is built
    // without sharing, so its parts must be compared by content.
    EXPECT_TRUE(TPilesortsImage::Capture(data, first.get())->SameData(*first)) << "shared parts";
    EXPECT_TRUE(TPilesortsImage::Capture(data, nullptr)->SameData(*first)) << "parts compared";

    struct Case
    {
        const char* name;
        std::function<void(TPilesortsObject&)> change;
    };
    // One case per kind of state a capture holds, and each must make the captures differ.
    const Case cases[] = {
        {"title", [](TPilesortsObject& d) { d.Title += u'x'; }},
        {"item cell", [](TPilesortsObject& d) { d.Items.EditData().SetCell(0, 0, QStringLiteral("zz")); }},
        {"respondent flag",
         [](TPilesortsObject& d) { d.Respondents.SetEnabled(0, !d.Respondents.IsEnabled(0)); }},
        {"variable",
         [](TPilesortsObject& d) { d.Items.AddVariable(QStringLiteral("extra"), vkCategorical); }},
        {"clustering", [](TPilesortsObject& d) { d.Items.Partitions().SetLevelCount(3); }},
        {"pile sorts", [](TPilesortsObject& d) { d.Pilesorts.Respondents.pop_back(); }},
        {"item matrix", [](TPilesortsObject& d) { d.ItemMatrix.SetCell(1, 2, 0.125f); }},
        {"consensus", [](TPilesortsObject& d) { d.Pilesorts.ClearConsensus(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TPilesortsObject changed;
        // Each case starts from a fresh object restored from first, so the changes do not
        // accumulate.
        first->RestoreInto(changed);
        // Restoring alone must not count as a change.
        ASSERT_TRUE(TPilesortsImage::Capture(changed, first.get())->SameData(*first));
        c.change(changed);
        const auto image = TPilesortsImage::Capture(changed, first.get());
        // Checked both ways, since sameness must not depend on which side shares the parts.
        EXPECT_FALSE(image->SameData(*first));
        EXPECT_FALSE(first->SameData(*image));
    }
}
