// SPDX-License-Identifier: MIT
// Layout of scaling results: pair order, scaling refusals, pixels in a rectangle with halves to even, a new
// map from the subjects, and updates that match nodes and rows by ID and keep styling and dragged labels.
#include "network/uGraphUtils.h"

#include "core/uCommonObjects.h"
#include "core/ug2minissa.h"
#include "core/utmat.h"
#include "core/utvec.h"

#include "common/TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

// Builds a subject table from a space-separated header and data rows. Kinds are assigned only once
// every row is in. Tables built by hand with AddVariable skip this step and set their kinds
// themselves.
std::unique_ptr<TSubjects> MakeSubjects(const QString& header, const QStringList& rows)
{
    auto subjects = std::make_unique<TSubjects>();
    subjects->AddDataHeader(header);
    for (const QString& row : rows) {
        subjects->AddDataRow(row);
    }
    subjects->AssignVariableKinds();
    return subjects;
}

// Returns void because gtest's ASSERT macros need a void function. Row r of the matrix takes
// points[r - 1], with x in column 1 and y in column 2, since the matrices are 1-based.
void SetPixels(timat& pixels, const std::vector<QPoint>& points)
{
    const int rows = int(points.size());
    ASSERT_TRUE(pixels.SetSize(rows, 2));
    pixels.SetRows(rows);
    pixels.SetCols(2);
    for (int row = 1; row <= rows; ++row) {
        pixels.SetCell(row, 1, points[std::size_t(row - 1)].x());
        pixels.SetCell(row, 2, points[std::size_t(row - 1)].y());
    }
}

// Fills a float configuration with one (x, y) pair per row. The refusal test skips this helper for
// an empty list, so its config keeps its default size.
void SetConfig(tsmat& config, const std::vector<std::pair<float, float>>& rows)
{
    ASSERT_TRUE(config.SetSize(int(rows.size()), 2));
    for (int row = 1; row <= int(rows.size()); ++row) {
        config.SetCell(row, 1, rows[std::size_t(row - 1)].first);
        config.SetCell(row, 2, rows[std::size_t(row - 1)].second);
    }
}

// Reads rows 1..Rows() back as points, so a whole pixel matrix can be compared in one EXPECT_EQ.
std::vector<QPoint> Pixels(const timat& pixels)
{
    std::vector<QPoint> points;
    for (int row = 1; row <= pixels.Rows(); ++row) {
        points.emplace_back(pixels.GetCell(row, 1), pixels.GetCell(row, 2));
    }
    return points;
}

// Node IDs in model order. Model indices start at 0, unlike the matrix rows.
QStringList NodeIDs(const IGraphModel& model)
{
    QStringList ids;
    for (int index = 0; index < model.Count(); ++index) {
        ids.append(model.GetNode(index)->GetID());
    }
    return ids;
}

} // namespace

// The matrix is filled with 10 * row + column, so each value names its cell: cell (3, 2) holds 32.
// The pairs must come from below the diagonal, row by row: (2,1), (3,1), (3,2), (4,1), (4,2),
// (4,3). That is 4·3/2 = 6 entries, and no upper-triangle value such as 23 appears.
TEST(FillLowerTrianglePairs, TakesTheLowerTriangleRowByRow)
{
    tsmat prox;
    ASSERT_TRUE(prox.SetSize(4, 4));
    for (int row = 1; row <= 4; ++row) {
        for (int column = 1; column <= 4; ++column) {
            prox.SetCell(row, column, float(10 * row + column));
        }
    }
    tedgelist pairs;
    ASSERT_TRUE(FillLowerTrianglePairs(prox, pairs));
    ASSERT_EQ(pairs.Count(), 6);
    const int from[] = {2, 3, 3, 4, 4, 4};
    const int to[] = {1, 1, 2, 1, 2, 3};
    for (int entry = 1; entry <= 6; ++entry) {
        SCOPED_TRACE(entry);
        EXPECT_EQ(pairs.FromIndex().GetItem(entry), from[entry - 1]);
        EXPECT_EQ(pairs.ToIndex().GetItem(entry), to[entry - 1]);
        EXPECT_EQ(pairs.GetItem(entry), float(10 * from[entry - 1] + to[entry - 1]));
    }

    // The same list is filled again and ends with exactly one entry, so a fill replaces earlier
    // contents rather than appending. A 2×2 matrix gives the single pair (2, 1).
    tsmat two;
    ASSERT_TRUE(two.SetSize(2, 2));
    two.SetCell(2, 1, 0.5f);
    ASSERT_TRUE(FillLowerTrianglePairs(two, pairs));
    ASSERT_EQ(pairs.Count(), 1);
    EXPECT_EQ(pairs.FromIndex().GetItem(1), 2);
    EXPECT_EQ(pairs.ToIndex().GetItem(1), 1);
}

// Stress and iterations start at 7 so the test can show that both are reset to 0 even when the
// call refuses. The "no data" case leaves prox at its default size.
TEST(RunMDS2D, RefusesMatricesThatAreNotSquareOrTooSmall)
{
    struct Case
    {
        const char* name;
        int rows;
        int cols;
    };
    const Case cases[] = {{"no data", 0, 0}, {"one subject", 1, 1}, {"not square", 3, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        tsmat prox;
        if (c.rows > 0) {
            ASSERT_TRUE(prox.SetSize(c.rows, c.cols));
        }
        tsmat config;
        long double stress = 7;
        long double iterations = 7;
        EXPECT_FALSE(RunMDS2D(prox, true, config, stress, iterations));
        EXPECT_EQ(stress, 0);
        EXPECT_EQ(iterations, 0);
    }
}

TEST(RunMDS2D, RecoversTheOrderOfDistancesOfAPlanarConfiguration)
{
    // Similarities are minus the distances of six points in the plane, so a perfect two-dimensional
    // solution exists: the stress is near 0 and the map's distances keep the order of the proximities.
    const double points[6][2] = {{0, 0}, {4, 0}, {0, 3}, {5, 5}, {-3, 2}, {1, -4}};
    // Each cell holds the negated Euclidean distance, so a larger proximity means a closer pair.
    // The diagonal is 0.
    const int n = 6;
    tsmat prox;
    ASSERT_TRUE(prox.SetSize(n, n));
    for (int i = 1; i <= n; ++i) {
        for (int j = 1; j <= n; ++j) {
            const double dx = points[i - 1][0] - points[j - 1][0];
            const double dy = points[i - 1][1] - points[j - 1][1];
            prox.SetCell(i, j, float(-std::sqrt(dx * dx + dy * dy)));
        }
    }
    tsmat config;
    long double stress = -1;
    long double iterations = -1;
    ASSERT_TRUE(RunMDS2D(prox, true, config, stress, iterations));
    // A stress near zero means the map fits the proximities almost perfectly. A plane of six
    // points can be embedded exactly.
    EXPECT_LT(stress, 0.01L);
    EXPECT_GE(iterations, 1);
    ASSERT_EQ(config.Rows(), n);
    ASSERT_EQ(config.Cols(), 2);
    const auto distance = [&config](int i, int j) {
        const double dx = config.GetCell(i, 1) - config.GetCell(j, 1);
        const double dy = config.GetCell(i, 2) - config.GetCell(j, 2);
        return std::sqrt(dx * dx + dy * dy);
    };
    // Pairs whose proximities differ clearly keep their order in the map.
    for (int i = 2; i <= n; ++i) {
        for (int j = 1; j < i; ++j) {
            for (int k = 2; k <= n; ++k) {
                for (int l = 1; l < k; ++l) {
                    // The 0.5 margin skips near-ties whose order float rounding could swap.
                    // Example: pair 3-1 has proximity −3 and pair 2-1 has −4. Since −3 > −4 + 0.5,
                    // subjects 3 and 1 must end up closer in the map than subjects 2 and 1.
                    if (prox.GetCell(i, j) > prox.GetCell(k, l) + 0.5f) {
                        EXPECT_LT(distance(i, j), distance(k, l)) << i << "-" << j << " vs " << k << "-" << l;
                    }
                }
            }
        }
    }
}

TEST(RunMDS2D, ScalesTheEnabledPartStraightFromTheMatrixAsFromItsCopy)
{
    // An asymmetric matrix tells the triangles apart: the enabled part of a matrix mirrors its upper
    // triangle, the whole matrix keeps both. The reference is the scaling on the pair list of the copied
    // part.
    const int n = 9;
    tsmat prox;
    ASSERT_TRUE(prox.SetSize(n, n));
    for (int i = 1; i <= n; ++i) {
        for (int j = 1; j <= n; ++j) {
            // The formula makes the matrix asymmetric. Cell (1, 2) is (7 + 6) % 11 / 10 = 0.2, but
            // cell (2, 1) is (14 + 3) % 11 / 10 = 0.6. A solution that read the wrong triangle
            // would therefore differ.
            prox.SetCell(i, j, i == j ? 0.0f : float((i * 7 + j * 3) % 11) / 10.0f);
        }
    }
    QStringList ids;
    for (int row = 1; row <= n; ++row) {
        ids << QStringLiteral("s%1").arg(row);
    }
    // The cases disable no subject, the first one, scattered ones, and seven of nine, which leaves
    // only two. SetEnabled takes a 0-based index, hence row - 1 below.
    const std::vector<std::vector<int>> disabledCases = {{}, {1}, {2, 5, 9}, {1, 2, 3, 4, 5, 6, 7}};
    for (const std::vector<int>& disabled : disabledCases) {
        SCOPED_TRACE(::testing::PrintToString(disabled));
        auto subjects = MakeSubjects(QStringLiteral("ID"), ids);
        for (int row : disabled) {
            subjects->SetEnabled(row - 1, false);
        }
        tsmat part;
        // The reference result comes from the extracted copy: its lower-triangle pairs are handed
        // to Minissa directly.
        ExtractEnabledMatrix(prox, *subjects, part);
        tedgelist pairs;
        ASSERT_TRUE(FillLowerTrianglePairs(part, pairs));
        tsmat expected;
        tmdsoptions options;
        ASSERT_TRUE(Minissa(pairs, expected, part.Rows(), options, true, 2, pairs.Count()));

        // The row list must name exactly as many matrix rows as the copy has. RunMDS2D then works
        // on the full matrix through those rows.
        const std::vector<int> rows = EnabledMatrixRows(prox, *subjects);
        ASSERT_EQ(int(rows.size()), part.Rows());
        tsmat config;
        long double stress = 0;
        long double iterations = 0;
        ASSERT_TRUE(RunMDS2D(prox, rows, true, config, stress, iterations));
        // Stress, iterations and coordinates are compared with exact equality rather than a
        // tolerance. Both routes must therefore perform the same arithmetic.
        EXPECT_EQ(double(stress), options.Stress);
        EXPECT_EQ(int(iterations), options.Iterations);
        ASSERT_EQ(config.Rows(), part.Rows());
        for (int row = 1; row <= part.Rows(); ++row) {
            EXPECT_EQ(config.GetCell(row, 1), expected.GetCell(row, 1)) << row;
            EXPECT_EQ(config.GetCell(row, 2), expected.GetCell(row, 2)) << row;
        }
    }
}

TEST(ScaleCoordinatesToRect, StretchesEachAxisIntoTheRectangle)
{
    struct Case
    {
        const char* name;
        TGraphRect rect;
        std::vector<std::pair<float, float>> config;
        std::vector<QPoint> expected;
    };
    // Across these cases, the half-extent on an axis is the pixel count across the rectangle
    // halved with the remainder dropped. For example, 0..99 gives 50, 0..49 gives 25, and both
    // 0..100 and 0..99 give 50. Each coordinate is divided by the largest magnitude on its own
    // axis.
    const Case cases[] = {
        // a = 50, b = 25: +mx at 100, −mx at 0; 62.5 and 37.5 go to the even neighbours.
        {"both extremes and halves",
         {0, 0, 99, 49},
         {{2, 1}, {-2, -1}, {0.5f, 0.5f}},
         {{100, 50}, {0, 0}, {62, 38}}},
        {"one point at (−1, −1) lands at the top-left corner", {10, 20, 109, 69}, {{-1, -1}}, {{10, 20}}},
        {"the axes stretch independently",
         {0, 0, 19, 199},
         {{1, 0.001f}, {-1, -0.001f}},
         {{20, 200}, {0, 0}}},
        {"an odd width", {0, 0, 100, 100}, {{1, 1}, {-1, -1}}, {{100, 100}, {0, 0}}},
    };
    // Each case fills a fresh configuration and pixel matrix, so no result can leak from one case
    // into the next.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        tsmat config;
        SetConfig(config, c.config);
        timat pixels;
        ASSERT_TRUE(ScaleCoordinatesToRect(config, c.rect, pixels));
        EXPECT_EQ(Pixels(pixels), c.expected);
    }
}

TEST(ScaleCoordinatesToRect, RefusesAndLeavesThePixelsAlone)
{
    struct Case
    {
        const char* name;
        TGraphRect rect;
        std::vector<std::pair<float, float>> config;
    };
    // Every case below must fail, and the pixel matrix must still hold its preset (7, 8). The
    // cases are a zero extent on one axis, a single point at the origin, a rectangle with left
    // equal to right, a reversed rectangle, a NaN coordinate, and no rows at all.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const Case cases[] = {
        {"every x is 0", {0, 0, 99, 49}, {{0, 1}, {0, -2}}},
        {"every y is 0", {0, 0, 99, 49}, {{1, 0}, {-2, 0}}},
        {"a single point at the origin", {0, 0, 99, 49}, {{0, 0}}},
        {"a rectangle one pixel wide", {5, 0, 5, 49}, {{1, 1}, {-1, -1}}},
        {"a rectangle given right to left", {50, 0, 10, 49}, {{1, 1}, {-1, -1}}},
        {"a coordinate that is not a number", {0, 0, 99, 49}, {{1, 1}, {nan, -1}}},
        {"no rows", {0, 0, 99, 49}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        tsmat config;
        if (!c.config.empty()) {
            SetConfig(config, c.config);
        }
        timat pixels;
        SetPixels(pixels, {{7, 8}});
        EXPECT_FALSE(ScaleCoordinatesToRect(config, c.rect, pixels));
        EXPECT_EQ(Pixels(pixels), (std::vector<QPoint>{{7, 8}}));
    }
    // A configuration with three columns is refused even though its values are otherwise usable.
    tsmat threeColumns;
    ASSERT_TRUE(threeColumns.SetSize(2, 3));
    threeColumns.SetCell(1, 1, 1);
    threeColumns.SetCell(1, 2, 1);
    timat pixels;
    EXPECT_FALSE(ScaleCoordinatesToRect(threeColumns, {0, 0, 99, 49}, pixels));
}

TEST(BuildGraphFromCoordinates, MakesOneDefaultNodePerSubjectRow)
{
    // Given three subjects labelled by Name, the second disabled
    auto subjects = MakeSubjects(
        QStringLiteral("Name Age id"),
        {QStringLiteral("Apple 3 a1"), QStringLiteral("Pear 4 p2"), QStringLiteral("Plum 5 p3")});
    subjects->SetLabelVariable(QStringLiteral("Name"));
    // Index 1 disables Pear, the second row. Its node must still be built, from pixel row 2,
    // because building takes one pixel row per subject row whether the row is enabled or not.
    subjects->SetEnabled(1, false);
    timat pixels;
    SetPixels(pixels, {{10, 20}, {30, 40}, {50, 60}});
    TCustomGraphModel model;
    model.AddNode(
        TCustomGraphNode::CreateDefault(QStringLiteral("old"), QStringLiteral("old"), QPoint(0, 0)));
    TCustomGraphModel undoModel;
    undoModel.AddNode(
        TCustomGraphNode::CreateDefault(QStringLiteral("old"), QStringLiteral("old"), QPoint(0, 0)));
    undoModel.SetClusterCount(2);

    // When the map is built
    ASSERT_TRUE(BuildGraphFromCoordinates(model, undoModel, pixels, *subjects));

    // Then node r − 1 stands for row r with the defaults and the row's flag
    ASSERT_EQ(model.Count(), 3);
    // The IDs come from the lowercase "id" column even though it stands last, and they replace the
    // single old node.
    EXPECT_EQ(NodeIDs(model), (QStringList{"a1", "p2", "p3"}));
    const auto pear = model.GetNode(1);
    EXPECT_EQ(pear->GetLabel(), QStringLiteral("Pear"));
    EXPECT_EQ(pear->GetPosition(), QPoint(30, 40));
    // A new label sits at position + (10, −10), so (30, 40) gives (40, 30).
    EXPECT_EQ(pear->GetLabelPos(), QPoint(40, 30));
    EXPECT_FALSE(pear->GetEnabled());
    EXPECT_TRUE(model.GetNode(2)->GetEnabled());
    EXPECT_FALSE(pear->GetSelected());
    EXPECT_EQ(pear->GetShape(), Circle);
    EXPECT_EQ(pear->GetColor(), DefaultNodeColor);
    EXPECT_EQ(pear->GetSize(), 11);
    EXPECT_EQ(pear->GetCluster(), -1);
    // Building also empties the undo model and resets its cluster count from 2 to 0.
    EXPECT_EQ(undoModel.Count(), 0);
    EXPECT_EQ(undoModel.GetClusterCount(), 0);
}

TEST(BuildGraphFromCoordinates, RefusesWithoutChangingTheMap)
{
    auto subjects = MakeSubjects(QStringLiteral("ID"), {QStringLiteral("a"), QStringLiteral("b")});
    // Here the variable is added by hand as categorical and no kinds are assigned, so the table
    // has no key variable.
    TSubjects noKey;
    noKey.AddVariable(QStringLiteral("Name"), vkCategorical);
    noKey.AddDataRow(QStringLiteral("a"));
    noKey.AddDataRow(QStringLiteral("b"));
    struct Case
    {
        const char* name;
        const TSubjects* subjects;
        std::vector<QPoint> pixels;
    };
    const Case cases[] = {
        {"fewer pixel rows than subjects", subjects.get(), {{1, 1}}},
        {"a table without key", &noKey, {{1, 1}, {2, 2}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TCustomGraphModel model;
        model.AddNode(
            TCustomGraphNode::CreateDefault(QStringLiteral("kept"), QStringLiteral("kept"), QPoint(0, 0)));
        TCustomGraphModel undoModel;
        undoModel.SetClusterCount(3);
        timat pixels;
        SetPixels(pixels, c.pixels);
        EXPECT_FALSE(BuildGraphFromCoordinates(model, undoModel, pixels, *c.subjects));
        // The "kept" node and the undo model's cluster count of 3 show that a refusal touches
        // neither model.
        EXPECT_EQ(NodeIDs(model), QStringList{QStringLiteral("kept")});
        EXPECT_EQ(undoModel.GetClusterCount(), 3);
    }
}

class UpdateGraphFromCoordinatesTest : public testing::Test
{
protected:
    // Builds nodes a, b, c and Kiwi along y = 100 at x = 100, 200, 300 and 400. Their labels sit
    // at (10, −10) from each node. The local undo model is thrown away.
    void SetUp() override
    {
        // A map of a, b, c, d built from the first data
        auto first =
            MakeSubjects(QStringLiteral("ID Name"), {QStringLiteral("a Ant"), QStringLiteral("b Bee"),
                                                     QStringLiteral("c Cat"), QStringLiteral("Kiwi Kiwi")});
        timat pixels;
        SetPixels(pixels, {{100, 100}, {200, 100}, {300, 100}, {400, 100}});
        TCustomGraphModel undoModel;
        ASSERT_TRUE(BuildGraphFromCoordinates(model, undoModel, pixels, *first));
    }

    TCustomGraphModel model;
};

TEST_F(UpdateGraphFromCoordinatesTest, DropsStaleNodesAppendsNewOnesAndMovesTheEnabled)
{
    // Given styling on a, a dragged label on c, and new data without b, with x inserted (disabled) and y
    // appended, the row order differing from the node order
    const auto a = model.GetNode(0);
    a->SetColor(0x0000FF);
    a->SetShape(Diamond);
    a->SetSize(20);
    a->SetCluster(1);
    a->SetSelected(true);
    a->GetFont().Bold = true;
    // Captures a's default label offset, (10, −10). An unmoved label must keep this offset when
    // its node moves.
    const QPoint aOffset = a->GetLabelPos() - a->GetPosition();
    const auto c = model.GetNode(2);
    c->SetLabelPos(QPoint(250, 30));
    c->SetLabelMoved(true);
    auto second = MakeSubjects(QStringLiteral("ID Name"),
                               {QStringLiteral("c Cat2"), QStringLiteral("a Ant2"), QStringLiteral("x Xen"),
                                QStringLiteral("kiwi Kiwi2"), QStringLiteral("y Yak")});
    // Index 2 disables x. The pixel rows then pair with the enabled subjects in row order: c (11,
    // 12), a (21, 22), kiwi (31, 32), and y (41, 42).
    second->SetEnabled(2, false);
    timat pixels; // one row per enabled subject: c, a, kiwi, y
    SetPixels(pixels, {{11, 12}, {21, 22}, {31, 32}, {41, 42}});

    // An empty label variable makes the IDs serve as labels.
    ASSERT_TRUE(UpdateGraphFromCoordinates(model, pixels, *second, QString()));

    // Then b is gone, x and y come last, and every node sits at its own row's pixels
    EXPECT_EQ(NodeIDs(model), (QStringList{"a", "c", "Kiwi", "x", "y"}));
    EXPECT_EQ(model.GetNode(0), a);
    EXPECT_EQ(a->GetPosition(), QPoint(21, 22));
    EXPECT_EQ(a->GetLabelPos() - a->GetPosition(), aOffset);
    EXPECT_EQ(a->GetLabel(), QStringLiteral("a")); // the IDs serve as labels: no label variable
    EXPECT_EQ(a->GetColor(), 0x0000FFu);
    EXPECT_EQ(a->GetShape(), Diamond);
    EXPECT_EQ(a->GetSize(), 20);
    EXPECT_EQ(a->GetCluster(), 1);
    EXPECT_TRUE(a->GetSelected());
    EXPECT_TRUE(a->GetFont().Bold);
    EXPECT_EQ(c->GetPosition(), QPoint(11, 12));
    // A dragged label keeps its offset from the old position. That offset is (250 − 300, 30 − 100)
    // = (−50, −70), so the label lands at (−39, −58) after the node moves to (11, 12).
    EXPECT_EQ(c->GetLabelPos(), QPoint(250 - 300 + 11, 30 - 100 + 12));
    const auto kiwi = model.GetNode(2);
    EXPECT_EQ(kiwi->GetID(), QStringLiteral("Kiwi")); // found by ID in any case, and kept
    EXPECT_EQ(kiwi->GetPosition(), QPoint(31, 32));
    const auto x = model.GetNode(3);
    EXPECT_FALSE(x->GetEnabled());
    // A new subject that is disabled gets no pixel row and stays where it was created.
    EXPECT_EQ(x->GetPosition(), QPoint(30, 20));
    const auto y = model.GetNode(4);
    EXPECT_TRUE(y->GetEnabled());
    EXPECT_EQ(y->GetPosition(), QPoint(41, 42));
    EXPECT_EQ(y->GetLabelPos(), QPoint(41 + 10, 42 - 10)); // created at (60, 20), moved with its label
}

TEST_F(UpdateGraphFromCoordinatesTest, DisabledNodesStayWhereTheyAre)
{
    // The update uses the same data with b disabled. The three pixel rows belong to a, c and Kiwi.
    auto second =
        MakeSubjects(QStringLiteral("ID Name"), {QStringLiteral("a Ant"), QStringLiteral("b Bee"),
                                                 QStringLiteral("c Cat"), QStringLiteral("Kiwi Kiwi")});
    second->SetEnabled(1, false);
    timat pixels;
    SetPixels(pixels, {{1, 1}, {3, 3}, {4, 4}});
    ASSERT_TRUE(UpdateGraphFromCoordinates(model, pixels, *second, QString()));
    EXPECT_FALSE(model.GetNode(1)->GetEnabled());
    // b keeps the position from the fixture. c receives the second pixel row because b is skipped.
    EXPECT_EQ(model.GetNode(1)->GetPosition(), QPoint(200, 100));
    EXPECT_EQ(model.GetNode(2)->GetPosition(), QPoint(3, 3));
}

TEST_F(UpdateGraphFromCoordinatesTest, LabelsComeFromTheLabelVariableWhenItExists)
{
    auto second =
        MakeSubjects(QStringLiteral("ID Name"), {QStringLiteral("a Ant"), QStringLiteral("b Bee"),
                                                 QStringLiteral("c Cat"), QStringLiteral("Kiwi Kiwi")});
    timat pixels;
    SetPixels(pixels, {{1, 1}, {2, 2}, {3, 3}, {4, 4}});
    // The label variable is matched without regard to case, so "name" finds Name. The second call,
    // on the same model, shows that labels are recomputed on each update: an unknown variable
    // falls back to the ID.
    ASSERT_TRUE(UpdateGraphFromCoordinates(model, pixels, *second, QStringLiteral("name")));
    EXPECT_EQ(model.GetNode(1)->GetLabel(), QStringLiteral("Bee"));
    ASSERT_TRUE(UpdateGraphFromCoordinates(model, pixels, *second, QStringLiteral("Weight")));
    EXPECT_EQ(model.GetNode(1)->GetLabel(), QStringLiteral("b"));
}

TEST_F(UpdateGraphFromCoordinatesTest, RefusesPixelsThatDoNotMatchTheEnabledSubjects)
{
    // Two enabled subjects face only one pixel row, so the update must refuse. The model must keep
    // all four nodes and their positions, with no z appended and no b dropped.
    auto second = MakeSubjects(QStringLiteral("ID"), {QStringLiteral("a"), QStringLiteral("z")});
    timat pixels;
    SetPixels(pixels, {{1, 1}});
    EXPECT_FALSE(UpdateGraphFromCoordinates(model, pixels, *second, QString()));
    EXPECT_EQ(NodeIDs(model), (QStringList{"a", "b", "c", "Kiwi"}));
    EXPECT_EQ(model.GetNode(0)->GetPosition(), QPoint(100, 100));
}
