// SPDX-License-Identifier: MIT
// Padded convex hull of a point set, the outline of a cluster of map nodes.
#pragma once

#include <QPoint>

#include <vector>

/// \brief A plane vector in extended precision.
struct TVector
{
    long double Length() const;
    TVector operator+(const TVector& other) const { return {X + other.X, Y + other.Y}; }
    TVector operator-(const TVector& other) const { return {X - other.X, Y - other.Y}; }
    TVector operator*(long double factor) const { return {X * factor, Y * factor}; }
    /// A.X·B.Y − A.Y·B.X: negative when other turns counter-clockwise from this in y-up terms.
    long double Cross(const TVector& other) const { return X * other.Y - Y * other.X; }
    /// Cosine of the angle to other; 0 when either has length 0.
    long double CosineTo(const TVector& other) const;

    long double X = 0;
    long double Y = 0;
};

/// \brief One hull vertex with its two padded points: pushed out along the normal of the edge that arrives
/// at it (`InOffset`) and of the edge that leaves it (`OutOffset`).
struct TNode
{
    TVector Point;
    TVector InOffset;
    TVector OutOffset;
};

using TPoints = std::vector<QPoint>;
using TNodeList = std::vector<TNode>;

/// Gift-wrapping hull (Jarvis march) of the points in map coordinates (y grows downward), padded by margin.
///
/// The walk starts at (0, 0) heading along +x, so the first vertex is the point whose direction from the
/// origin is closest to the x axis (points with y < 0 are never first), and it takes the smallest turn at
/// every step: the hull comes out clockwise on the screen with outward normals. Of points in almost the
/// same direction (cosines within 1e-4) the one that turns less wins, of exactly collinear ones the nearer,
/// of equal candidates the earlier one; so no point is left outside and the walk goes round once.
/// Cost O(h·n) for n points and h hull vertices.
///
/// hull receives the vertices in walking order with the first repeated at the end (k vertices give k + 1
/// entries), each with its offsets; a vertex passed twice carries the offsets of its last visit. Two
/// points give (B, A, B); collinear points keep the middle ones (with equal offsets); coincident points
/// give that point twice with offsets equal to it.
///
/// Returns false with hull empty for fewer than two points, and when the walk cannot close: no point lies
/// at y ≥ 0 away from the origin, or the walk exceeds 2n + 2 steps (it then would append its last vertex
/// forever).
bool ConvexHull(const TPoints& points, int margin, TNodeList& hull);
