// SPDX-License-Identifier: MIT
// Layout of scaling results: proximities to a configuration to pixels to map nodes.
#include "network/uGraphUtils.h"

#include "core/uCommonObjects.h"
#include "core/uLogSink.h"
#include "core/ug2minissa.h"
#include "core/utmat.h"
#include "core/utvec.h"

#include <QHash>
#include <QSet>

#include <algorithm>
#include <cmath>

namespace {

/// The map node's label and ID for a subject row; labels may be shorter than the IDs only for a label
/// variable without a column, where the row then has an empty label.
QString RowText(const QStringList& texts, int row)
{
    return row < texts.size() ? texts[row] : QString();
}

} // namespace

bool FillLowerTrianglePairs(const tsmat& prox, tedgelist& pairs)
{
    const int order = prox.Rows();
    const int count = order * (order - 1) / 2;
    if (!pairs.SetCapacity(count, true)) {
        return false;
    }
    int entry = 1;
    for (int row = 2; row <= order; ++row) {
        for (int column = 1; column < row; ++column) {
            pairs.SetItem(entry, prox.GetCell(row, column));
            pairs.FromIndex().SetItem(entry, row);
            pairs.ToIndex().SetItem(entry, column);
            ++entry;
        }
    }
    return true;
}

namespace {

/// Scales the pairs of n points in two dimensions with the default options and puts the coordinates into
/// config (n x 2), as the scaling on a pair list does.
bool ScalePairs2D(std::vector<TMdsPair>& pairs, int n, bool similarities, tsmat& config, long double& stress,
                  long double& iterations)
{
    constexpr int dimensions = 2;
    if (!config.SetSize(n, dimensions)) {
        return false;
    }
    tmdsoptions options;
    std::vector<float> coordinates;
    if (const TStatus scaled = MinissaPairs(pairs, n, dimensions, similarities, options, coordinates);
        !scaled) {
        // The caller's box says only that no map can be drawn; the log keeps why.
        LogLine(QStringLiteral("Error:  ") + scaled.error());
        // A start whose eigen decomposition did not converge counts as a failed allocation, as everywhere.
        if (scaled.code() == msEigenFailed) {
            AllocError = 1;
        }
        return false;
    }
    for (int i = 1; i <= n; ++i) {
        for (int a = 1; a <= dimensions; ++a) {
            config.SetCell(i, a, coordinates[std::size_t(i - 1) * dimensions + std::size_t(a - 1)]);
        }
    }
    stress = options.Stress;
    iterations = options.Iterations;
    return true;
}

} // namespace

bool RunMDS2D(const tsmat& prox, bool similarities, tsmat& config, long double& stress,
              long double& iterations)
{
    stress = 0;
    iterations = 0;
    if (!prox.IsAllocated() || prox.Rows() != prox.Cols() || prox.Rows() < 2) {
        return false;
    }
    std::vector<int> rows(static_cast<std::size_t>(prox.Rows()));
    for (int row = 1; row <= prox.Rows(); ++row) {
        rows[std::size_t(row - 1)] = row;
    }
    return RunMDS2D(prox, rows, similarities, config, stress, iterations);
}

bool RunMDS2D(const tsmat& prox, const std::vector<int>& rows, bool similarities, tsmat& config,
              long double& stress, long double& iterations)
{
    stress = 0;
    iterations = 0;
    const int order = int(rows.size());
    if (!prox.IsAllocated() || prox.Rows() != prox.Cols() || order < 2) {
        return false;
    }
    const bool whole = order == prox.Rows();
    try {
        // The pairs straight from the matrix, in the order of the lower triangle's rows: no copy of the part
        // scaled, no second pair list. Millions of pairs are written once, onto huge pages.
        std::vector<TMdsPair> pairs;
        const std::size_t count = std::size_t(order) * std::size_t(order - 1) / 2;
        pairs.reserve(count);
        AdviseHugePages(pairs.data(), count * sizeof(TMdsPair));
        for (int a = 2; a <= order; ++a) {
            const int row = rows[std::size_t(a - 1)];
            for (int b = 1; b < a; ++b) {
                const int column = rows[std::size_t(b - 1)];
                pairs.push_back({whole ? prox.GetCell(row, column) : prox.GetCell(column, row), a, b});
            }
        }
        return ScalePairs2D(pairs, order, similarities, config, stress, iterations);
    } catch (const std::bad_alloc&) {
    } catch (const std::length_error&) {
    }
    AllocError = 1;
    return false;
}

bool ScaleCoordinatesToRect(const tsmat& config, const TGraphRect& rect, timat& pixels)
{
    if (!config.IsAllocated() || config.Rows() < 1 || config.Cols() != 2) {
        return false;
    }
    // Integer division truncates toward zero, as the layout rule's div does.
    const long long halfWidth = (static_cast<long long>(rect.Right) - rect.Left + 1) / 2;
    const long long halfHeight = (static_cast<long long>(rect.Bottom) - rect.Top + 1) / 2;
    if (halfWidth <= 0 || halfHeight <= 0) {
        return false;
    }
    const int rows = config.Rows();
    long double mx = 0;
    long double my = 0;
    for (int row = 1; row <= rows; ++row) {
        const long double x = config.GetCell(row, 1);
        const long double y = config.GetCell(row, 2);
        // A configuration cell that is not finite would make every pixel meaningless.
        if (!std::isfinite(x) || !std::isfinite(y)) {
            return false;
        }
        mx = std::max(mx, std::fabs(x));
        my = std::max(my, std::fabs(y));
    }
    if (mx == 0 || my == 0) {
        return false;
    }
    if (!pixels.SetSize(rows, 2)) {
        return false;
    }
    pixels.SetRows(rows);
    pixels.SetCols(2);
    pixels.FillZero();
    const long double centreX = static_cast<long double>(rect.Left) + halfWidth;
    const long double centreY = static_cast<long double>(rect.Top) + halfHeight;
    const long double stretchX = halfWidth / mx;
    const long double stretchY = halfHeight / my;
    for (int row = 1; row <= rows; ++row) {
        pixels.SetCell(row, 1, RoundToPixel(centreX + stretchX * config.GetCell(row, 1)));
        pixels.SetCell(row, 2, RoundToPixel(centreY + stretchY * config.GetCell(row, 2)));
    }
    return true;
}

bool BuildGraphFromCoordinates(IGraphModel& model, IGraphModel& undoModel, const timat& pixels,
                               const TSubjects& subjects)
{
    const int rows = subjects.Data().RowCount();
    if (rows != pixels.Rows()) {
        return false;
    }
    // Checked before the map is cleared, so that a table without key leaves the map as it was.
    const QStringList ids = subjects.GetIDs();
    if (ids.isEmpty()) {
        return false;
    }
    const QStringList labels = subjects.GetLabels();
    model.Clear();
    undoModel.Clear();
    undoModel.ResetClusters();
    for (int row = 0; row < rows; ++row) {
        auto node =
            TCustomGraphNode::CreateDefault(RowText(labels, row), RowText(ids, row),
                                            QPoint(pixels.GetCell(row + 1, 1), pixels.GetCell(row + 1, 2)));
        model.AddNode(node);
        node->SetEnabled(subjects.IsEnabled(row));
    }
    return true;
}

bool UpdateGraphFromCoordinates(IGraphModel& model, const timat& pixels, const TSubjects& subjects,
                                const QString& labelVariable)
{
    if (subjects.EnabledCount() != pixels.Rows()) {
        return false;
    }
    const QStringList ids = subjects.GetIDs();
    if (ids.isEmpty()) {
        return false;
    }
    const QStringList enabledIDs = subjects.GetEnabledIDs();
    const QStringList labels = !labelVariable.isEmpty() && subjects.Variables().IndexOf(labelVariable) >= 0
                                   ? GetVariableValues(subjects, labelVariable)
                                   : subjects.GetLabels();

    // Drop the nodes whose ID left the key column (found as the ID, or else as the ID in lower case).
    // The kept nodes are put back in their order in one pass, rather than erasing one at a time.
    const QSet<QString> keyCells(ids.begin(), ids.end());
    std::vector<std::shared_ptr<IGraphNode>> kept;
    kept.reserve(std::size_t(model.Count()));
    for (int index = 0; index < model.Count(); ++index) {
        std::shared_ptr<IGraphNode> node = model.GetNode(index);
        const QString id = node->GetID();
        if (keyCells.contains(id) || keyCells.contains(id.toLower())) {
            kept.push_back(std::move(node));
        }
    }
    if (int(kept.size()) != model.Count()) {
        model.Clear();
        for (const auto& node : kept) {
            model.AddNode(node);
        }
    }

    // The first node of each lower-cased ID, as the model's FindByID finds it; kept up to date as nodes are
    // appended below (appending never changes which node comes first for an ID already present).
    QHash<QString, int> nodeOfID;
    nodeOfID.reserve(model.Count() + ids.size());
    for (int index = 0; index < model.Count(); ++index) {
        const QString lower = model.GetNode(index)->GetID().toLower();
        if (!nodeOfID.contains(lower)) {
            nodeOfID.insert(lower, index);
        }
    }
    // 0-based place of each enabled ID among the enabled rows, compared without regard to case.
    QHash<QString, int> placeOfEnabledID;
    placeOfEnabledID.reserve(enabledIDs.size());
    for (int place = 0; place < enabledIDs.size(); ++place) {
        const QString folded = enabledIDs[place].toCaseFolded();
        if (!placeOfEnabledID.contains(folded)) {
            placeOfEnabledID.insert(folded, place);
        }
    }

    const auto moveNode = [&](IGraphNode& node, QPoint labelOffset) {
        const auto place = placeOfEnabledID.constFind(node.GetID().toCaseFolded());
        if (place == placeOfEnabledID.constEnd()) {
            return;
        }
        const QPoint position(pixels.GetCell(*place + 1, 1), pixels.GetCell(*place + 1, 2));
        node.SetPosition(position);
        node.SetLabelPos(position + labelOffset);
    };

    // New nodes line up along y = 20, 30 pixels apart.
    constexpr int NewNodeStep = 30;
    constexpr int NewNodeRow = 20;
    int x0 = 0;
    for (int row = 0; row < ids.size(); ++row) {
        const QString& id = ids[row];
        const bool enabled = subjects.IsEnabled(row);
        const auto found = nodeOfID.constFind(id.toLower());
        if (found != nodeOfID.constEnd()) {
            const std::shared_ptr<IGraphNode> node = model.GetNode(*found);
            const QPoint labelOffset = node->GetLabelPos() - node->GetPosition();
            node->SetEnabled(enabled);
            if (enabled) {
                moveNode(*node, labelOffset);
            }
            node->SetLabel(RowText(labels, row));
        } else {
            auto node = TCustomGraphNode::CreateDefault(RowText(labels, row), id,
                                                        QPoint(x0 + NewNodeStep, NewNodeRow));
            x0 += NewNodeStep;
            const QPoint labelOffset = node->GetLabelPos() - node->GetPosition();
            node->SetEnabled(enabled);
            if (enabled) {
                moveNode(*node, labelOffset);
            }
            model.AddNode(node);
            nodeOfID.insert(id.toLower(), model.Count() - 1);
        }
    }
    return true;
}
