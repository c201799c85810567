// SPDX-License-Identifier: MIT
// Layout of scaling results: proximities to a configuration to pixels to map nodes.
#pragma once

#include "network/DGraphs.h"

#include <QString>

#include <vector>

class TSubjects;
class tedgelist;
class timat;
class tsmat;

/// Fills the pair list from the lower triangle of the square matrix, row by row: (2, 1), (3, 1), (3, 2),
/// (4, 1), ... with the cell's value, `FromIndex` = row and `ToIndex` = column. Unchecked: prox is square.
/// False when the pair list cannot be allocated.
bool FillLowerTrianglePairs(const tsmat& prox, tedgelist& pairs);

/// Two-dimensional non-metric scaling (Minissa) of a square proximity matrix with the default options.
/// Stress and Iterations are 0 unless the run succeeds; then they are the run's final stress and iteration
/// count and Config holds n × 2 coordinates. False for a matrix without data, not square or of order below 2,
/// and when the scaling fails (missing or non-finite values, no convergence of its start).
/// Cost: that of the scaling on n(n−1)/2 pairs.
bool RunMDS2D(const tsmat& prox, bool similarities, tsmat& config, long double& stress,
              long double& iterations);

/// RunMDS2D on the part of a square matrix that `ExtractEnabledMatrix` would take for Rows (1-based rows of
/// prox, ascending, as `EnabledMatrixRows` gives them), without copying it: pair (a, b), a > b, of the part
/// holds prox[Rows[a], Rows[b]] when Rows holds every row (the matrix as it stands) and prox[Rows[b],
/// Rows[a]] otherwise (the part mirrors the upper triangle). The same result as RunMDS2D on that part; n is
/// the length of Rows. Unchecked: the rows lie in the matrix.
bool RunMDS2D(const tsmat& prox, const std::vector<int>& rows, bool similarities, tsmat& config,
              long double& stress, long double& iterations);

/// Stretches each axis of the n × 2 configuration on its own into rect, whose centre (Left + a, Top + b),
/// a = (Right − Left + 1) div 2 and b likewise, is the configuration's origin; coordinates are rounded to the
/// nearest pixel with halves to even. False, leaving Pixels untouched, when Config has no data or not 2
/// columns, when a or b is not positive, when all x or all y are 0, or when a value is not finite.
/// Modifies Pixels (n × 2). Linear in n.
bool ScaleCoordinatesToRect(const tsmat& config, const TGraphRect& rect, timat& pixels);

/// A new map: the model gets one node per subject row, node r − 1 for row r, with the row's label and ID, at
/// (Pixels[r, 1], Pixels[r, 2]), the default look and the row's enabled flag; the undo model is emptied and
/// loses its clusters. False, changing nothing, when the rows of Subjects and Pixels differ or the subjects
/// have no key. Linear in the rows.
bool BuildGraphFromCoordinates(IGraphModel& model, IGraphModel& undoModel, const timat& pixels,
                               const TSubjects& subjects);

/// Updates a map after the scaling ran again. Pixels holds one row per enabled subject, in row order.
/// Nodes whose ID left the key column are removed; every subject row then, in row order, updates its node
/// (found by ID without regard to case): the enabled flag, the place (enabled nodes only, the label keeping
/// its offset) and the label (of labelVariable when it names a variable, else the subjects' labels), while
/// shape, colour, size, font, cluster and selection stay. A subject without node gets a default node at
/// (30, 20), the next at (60, 20) and so on, moved like the others when enabled, appended to the model.
/// False, changing nothing, when Pixels has not one row per enabled subject or the subjects have no IDs.
/// Linear in nodes + rows (hashes of the IDs).
bool UpdateGraphFromCoordinates(IGraphModel& model, const timat& pixels, const TSubjects& subjects,
                                const QString& labelVariable);
