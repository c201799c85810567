// SPDX-License-Identifier: MIT
// Padded convex hull: walking order from the origin, offsets along outward normals, degenerate sets, the
// guard against a walk that cannot close.
#include "network/uConvexHull6.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <set>
#include <utility>

namespace {

constexpr long double Tolerance = 1e-6L;

struct TExpectedEntry
{
    QPoint point;
    double inX, inY, outX, outY;
};

void ExpectHull(const TNodeList& hull, const std::vector<TExpectedEntry>& expected)
{
    ASSERT_EQ(hull.size(), expected.size());
    for (std::size_t index = 0; index < hull.size(); ++index) {
        SCOPED_TRACE(testing::Message() << "entry " << index);
        const TNode& node = hull[index];
        const TExpectedEntry& want = expected[index];
        EXPECT_NEAR(double(node.Point.X), want.point.x(), Tolerance);
        EXPECT_NEAR(double(node.Point.Y), want.point.y(), Tolerance);
        EXPECT_NEAR(double(node.InOffset.X), want.inX, Tolerance);
        EXPECT_NEAR(double(node.InOffset.Y), want.inY, Tolerance);
        EXPECT_NEAR(double(node.OutOffset.X), want.outX, Tolerance);
        EXPECT_NEAR(double(node.OutOffset.Y), want.outY, Tolerance);
    }
}

} // namespace

TEST(ConvexHull, WalksClockwiseFromTheOriginWithOutwardOffsets)
{
    // Offsets worked out by hand: the normal of an edge (x, y) is (y, −x), scaled to the margin.
    struct Case
    {
        const char* name;
        TPoints points;
        int margin;
        std::vector<TExpectedEntry> expected;
    };
    const double a = 1 / std::sqrt(5.0); // the unit normal of the edge (2, 1) is (1, −2)·a
    const Case cases[] = {
        {"two points give both sides of the segment",
         {{10, 10}, {30, 10}},
         5,
         {{{30, 10}, 30, 5, 30, 15}, {{10, 10}, 10, 15, 10, 5}, {{30, 10}, 30, 5, 30, 15}}},
        {"three collinear points keep the middle one with equal offsets",
         {{10, 10}, {20, 10}, {30, 10}},
         5,
         {{{30, 10}, 30, 5, 30, 15},
          {{20, 10}, 20, 15, 20, 15},
          {{10, 10}, 10, 15, 10, 5},
          {{30, 10}, 30, 5, 30, 15}}},
        {"two coincident points give the point twice with no offset",
         {{7, 7}, {7, 7}},
         5,
         {{{7, 7}, 7, 7, 7, 7}, {{7, 7}, 7, 7, 7, 7}}},
        {"a square starts at the corner nearest the x axis seen from the origin",
         {{10, 20}, {10, 10}, {20, 20}, {20, 10}},
         5,
         {{{20, 10}, 20, 5, 25, 10},
          {{20, 20}, 25, 20, 20, 25},
          {{10, 20}, 10, 25, 5, 20},
          {{10, 10}, 5, 10, 10, 5},
          {{20, 10}, 20, 5, 25, 10}}},
        {"an inner point is left out",
         {{15, 15}, {10, 20}, {10, 10}, {20, 20}, {20, 10}},
         5,
         {{{20, 10}, 20, 5, 25, 10},
          {{20, 20}, 25, 20, 20, 25},
          {{10, 20}, 10, 25, 5, 20},
          {{10, 10}, 5, 10, 10, 5},
          {{20, 10}, 20, 5, 25, 10}}},
        {"a point on the top edge of the control may be first",
         {{10, 10}, {10, 0}},
         2,
         {{{10, 0}, 8, 0, 12, 0}, {{10, 10}, 12, 10, 8, 10}, {{10, 0}, 8, 0, 12, 0}}},
        {"of two points in one direction the nearer comes first",
         {{40, 20}, {20, 10}},
         1,
         {{{20, 10}, 20 - a, 10 + 2 * a, 20 + a, 10 - 2 * a},
          {{40, 20}, 40 + a, 20 - 2 * a, 40 - a, 20 + 2 * a},
          {{20, 10}, 20 - a, 10 + 2 * a, 20 + a, 10 - 2 * a}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TNodeList hull;
        EXPECT_TRUE(ConvexHull(c.points, c.margin, hull));
        ExpectHull(hull, c.expected);
    }
}

TEST(ConvexHull, RefusesWhatCannotBeWalked)
{
    struct Case
    {
        const char* name;
        TPoints points;
    };
    const Case cases[] = {
        {"no point", {}},
        {"one point", {{5, 5}}},
        {"every point above the control", {{5, -5}, {10, -20}, {-3, -1}}},
        // From the origin nothing can be taken; the walk would then append its last vertex forever.
        {"the origin and points above it", {{0, 0}, {5, -5}}},
        {"every point at the origin", {{0, 0}, {0, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TNodeList hull{TNode{}};
        EXPECT_FALSE(ConvexHull(c.points, 5, hull));
        EXPECT_TRUE(hull.empty());
    }
}

TEST(ConvexHull, RandomSetsLieInsideASingleLoopWithOffsetsAtTheMargin)
{
    // Properties checked on seeded random sets (sizes of real clusters up to a large one): the hull closes,
    // passes each point at most once, every point lies on the inner side of every edge, every offset point
    // lies at the margin from its vertex. Taking the nearer of two almost equal directions used to leave
    // points outside and send the walk round the set several times on 1 set in 20 of 100 points.
    const unsigned seed = 20261214;
    SCOPED_TRACE(testing::Message() << "seed " << seed);
    std::mt19937 generator(seed);
    std::uniform_int_distribution<int> x(0, 800);
    std::uniform_int_distribution<int> y(0, 600);
    for (int round = 0; round < 300; ++round) {
        TPoints points(std::size_t(3 + round % 150));
        for (QPoint& point : points) {
            point = QPoint(x(generator), y(generator));
        }
        SCOPED_TRACE(testing::Message() << "round " << round << ", " << points.size() << " points");
        const int margin = 15;
        TNodeList hull;
        ASSERT_TRUE(ConvexHull(points, margin, hull));
        ASSERT_GE(hull.size(), 3u);
        EXPECT_EQ(hull.front().Point.X, hull.back().Point.X);
        EXPECT_EQ(hull.front().Point.Y, hull.back().Point.Y);
        std::set<std::pair<long double, long double>> passed;
        for (std::size_t index = 0; index + 1 < hull.size(); ++index) {
            EXPECT_TRUE(passed.emplace(hull[index].Point.X, hull[index].Point.Y).second)
                << "vertex passed twice";
            const TVector edge = hull[index + 1].Point - hull[index].Point;
            for (QPoint point : points) {
                const TVector relative =
                    TVector{(long double)point.x(), (long double)point.y()} - hull[index].Point;
                // Clockwise on the screen: the inside is where the cross product is not negative.
                EXPECT_GE(double(edge.Cross(relative)), 0.0);
            }
            EXPECT_NEAR(double((hull[index].InOffset - hull[index].Point).Length()), margin, 1e-9);
            EXPECT_NEAR(double((hull[index].OutOffset - hull[index].Point).Length()), margin, 1e-9);
        }
    }
}
