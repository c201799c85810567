// SPDX-License-Identifier: MIT
// Padded convex hull of a point set, the outline of a cluster of map nodes.
#include "network/uConvexHull6.h"

#include <cmath>
#include <cstddef>
#include <optional>

namespace {

// Cosines closer than this count as the same direction, so that the nearer point of a near tie wins.
constexpr long double CosineTolerance = 1e-4L;
// An edge shorter than this is taken as this long when its normal is scaled to the margin.
constexpr long double MinimumEdgeLength = 0.0001L;

/// The point pushed out from vertex by margin along edge rotated by −π/2, i.e. (edge.Y, −edge.X).
/// A zero edge gives the vertex itself.
TVector PushedOut(const TVector& vertex, const TVector& edge, int margin)
{
    const TVector normal{edge.Y, -edge.X};
    long double length = edge.Length();
    if (length < MinimumEdgeLength) {
        length = MinimumEdgeLength;
    }
    return vertex + normal * (static_cast<long double>(margin) / length);
}

void SetOffsets(TNode& node, const TVector& in, const TVector& out, int margin)
{
    node.InOffset = PushedOut(node.Point, in, margin);
    node.OutOffset = PushedOut(node.Point, out, margin);
}

} // namespace

long double TVector::Length() const
{
    return std::sqrt(X * X + Y * Y);
}

long double TVector::CosineTo(const TVector& other) const
{
    const long double length = Length();
    const long double otherLength = other.Length();
    if (length == 0 || otherLength == 0) {
        return 0;
    }
    return (X * other.X + Y * other.Y) / length / otherLength;
}

bool ConvexHull(const TPoints& points, int margin, TNodeList& hull)
{
    hull.clear();
    const std::size_t count = points.size();
    if (count < 2) {
        return false;
    }
    TNodeList vertices(count);
    for (std::size_t index = 0; index < count; ++index) {
        vertices[index].Point = {static_cast<long double>(points[index].x()),
                                 static_cast<long double>(points[index].y())};
    }

    // The walk records vertex indexes; the offsets are read from the vertices at the end, so an index
    // visited twice shows the offsets of its last visit.
    std::vector<std::size_t> walk;
    std::vector<bool> inHull(count, false);
    std::optional<std::size_t> first;
    // Current is an index, or none for the start at the origin (which is no vertex).
    std::optional<std::size_t> current;
    TVector currentPoint{0, 0};
    TVector heading{1, 0};
    // A closing walk appends at most every vertex, one repeat after each, and the first again.
    const std::size_t maximumSteps = 2 * count + 2;

    // Invariant: walk holds the vertices passed so far in order; inHull[i] is true exactly for those;
    // currentPoint is the last of them (or the origin before the first step) and heading the last edge.
    while (true) {
        if (walk.size() >= maximumSteps) {
            return false;
        }
        long double best = -2;
        long double nearest = 0;
        std::optional<std::size_t> choice = current;
        const long double headingLength = heading.Length();
        std::optional<TVector> rememberedIn;
        TVector rememberedOut;
        for (std::size_t candidate = 0; candidate < count; ++candidate) {
            if (inHull[candidate] && candidate != first) {
                continue;
            }
            const TVector edge = vertices[candidate].Point - currentPoint;
            const long double length = edge.Length();
            if (length == 0 || heading.Cross(edge) < 0) {
                continue;
            }
            // The cosine of the angle to the heading, as TVector::CosineTo, with the heading's length
            // computed once per step.
            const long double cosine =
                headingLength == 0 ? 0 : (heading.X * edge.X + heading.Y * edge.Y) / headingLength / length;
            if (cosine > best + CosineTolerance) {
                choice = candidate;
                best = cosine;
                nearest = length;
                rememberedIn = heading;
                rememberedOut = edge;
            } else if (cosine > best - CosineTolerance) {
                // A near tie. Taking the nearer of two directions that differ by a hair leaves the other
                // point outside the hull, and the walk can then miss the first vertex and circle the set
                // again. So the direction that turns less wins; of exactly collinear ones the nearer.
                // Without a heading (after a step that found nothing) the nearer wins.
                const long double side = headingLength == 0 ? 0 : rememberedOut.Cross(edge);
                if (side < 0) {
                    choice = candidate;
                    best = cosine;
                    nearest = length;
                    rememberedIn = heading;
                    rememberedOut = edge;
                } else if (side == 0 && length < nearest) {
                    choice = candidate;
                    nearest = length;
                    rememberedIn = heading;
                    rememberedOut = edge;
                }
            }
        }
        if (!choice) {
            // Nothing lies at y ≥ 0 away from the origin: the start would become the first vertex, which
            // no later step can return to.
            return false;
        }
        if (current && rememberedIn) {
            SetOffsets(vertices[*current], *rememberedIn, rememberedOut, margin);
        }
        walk.push_back(*choice);
        inHull[*choice] = true;
        const TVector chosenPoint = vertices[*choice].Point;
        heading = chosenPoint - currentPoint;
        if (!first) {
            first = choice;
        } else if (choice == first) {
            break;
        }
        current = choice;
        currentPoint = chosenPoint;
    }

    // Close: the first vertex's arriving edge is the last hull edge, its leaving edge the first one.
    TNode& start = vertices[*first];
    const TVector& beforeClosing = vertices[walk[walk.size() - 2]].Point;
    const TVector& second = vertices[walk[1]].Point;
    SetOffsets(start, start.Point - beforeClosing, second - start.Point, margin);

    hull.reserve(walk.size());
    for (std::size_t index : walk) {
        hull.push_back(vertices[index]);
    }
    return true;
}
