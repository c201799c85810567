// SPDX-License-Identifier: MIT
// The graph model behind every map: nodes with place, label, look, selection, enabling and cluster.
#include "network/DGraphs.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <iterator>
#include <limits>

namespace {

// Pairs a colour's name text with its value; both colour lookups below walk NamedColors from the
// front and take the first entry that matches.
struct TNamedColor
{
    const char* Name;
    TColor Value;
};

// The twenty colours that have a name in colour texts, in the order their names are looked up.
constexpr TNamedColor NamedColors[] = {
    {"clBlack", 0x000000},      {"clMaroon", 0x000080},  {"clGreen", 0x008000}, {"clOlive", 0x008080},
    {"clNavy", 0x800000},       {"clPurple", 0x800080},  {"clTeal", 0x808000},  {"clGray", 0x808080},
    {"clSilver", 0xC0C0C0},     {"clRed", 0x0000FF},     {"clLime", 0x00FF00},  {"clYellow", 0x00FFFF},
    {"clBlue", 0xFF0000},       {"clFuchsia", 0xFF00FF}, {"clAqua", 0xFFFF00},  {"clWhite", 0xFFFFFF},
    {"clMoneyGreen", 0xC0DCC0}, {"clSkyBlue", 0xF0CAA6}, {"clCream", 0xF0FBFF}, {"clMedGray", 0xA4A0A0},
};

} // namespace

// A value that matches a table entry always comes out as that entry's name; the hex form is used
// only for values with no name.
QString ColorToText(TColor color)
{
    for (const TNamedColor& named : NamedColors) {
        if (named.Value == color) {
            return QLatin1String(named.Name);
        }
    }
    // Width 8 with '0' fill pads short values, so 0x7B00 becomes "$00007B00"; arg writes hex
    // letters in lower case, which toUpper raises.
    return QStringLiteral("$%1").arg(color, 8, 16, QLatin1Char('0')).toUpper();
}

// Surrounding blanks are dropped first. Names are tried before numbers and match in any case. A
// number must be "$" plus hex digits or plain decimal digits; a sign, a "0x" or any other text
// yields nothing.
std::optional<TColor> TextToColor(const QString& text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty()) {
        return std::nullopt;
    }
    for (const TNamedColor& named : NamedColors) {
        if (trimmed.compare(QLatin1String(named.Name), Qt::CaseInsensitive) == 0) {
            return named.Value;
        }
    }
    // ok stays false unless one of the two parses below ran and succeeded, so text that fits
    // neither form reaches the nullopt return.
    bool ok = false;
    qulonglong value = 0;
    if (trimmed.startsWith(QLatin1Char('$'))) {
        const QStringView digits = QStringView(trimmed).mid(1);
        // QString's parser would take a sign or a "0x" here as well; a colour text has only hex digits.
        const bool allHex = !digits.isEmpty() && std::all_of(digits.begin(), digits.end(), [](QChar c) {
            return c.isDigit() || (c.toLower() >= QLatin1Char('a') && c.toLower() <= QLatin1Char('f'));
        });
        if (allHex) {
            value = digits.toULongLong(&ok, 16);
        }
    } else if (std::all_of(trimmed.begin(), trimmed.end(), [](QChar c) { return c.isDigit(); })) {
        value = trimmed.toULongLong(&ok, 10);
    }
    // Anything wider than 32 bits is refused: "$100000000" and "4294967296" give nothing, while
    // "4294967295" still passes. toULongLong also leaves ok false when a number overflows 64 bits.
    if (!ok || value > 0xFFFFFFFFull) {
        return std::nullopt;
    }
    return TColor(value);
}

int RoundToPixel(long double value)
{
    if (std::isnan(value)) {
        return 0;
    }
    // std::nearbyint follows the current rounding mode, which by default rounds halves to even:
    // 2.5 gives 2, 3.5 gives 4.
    const long double rounded = std::nearbyint(value);
    // The limits are checked on the rounded value in long double, so 1e30 or +∞ gives INT_MAX and
    // −∞ gives INT_MIN, and no out-of-range value is ever converted to int.
    if (rounded <= (long double)std::numeric_limits<int>::min()) {
        return std::numeric_limits<int>::min();
    }
    if (rounded >= (long double)std::numeric_limits<int>::max()) {
        return std::numeric_limits<int>::max();
    }
    return int(rounded);
}

// Both factors are made non-negative and widened to 64 bits, so a negative size still gives a
// positive height and the product cannot overflow. Adding 36 before dividing by 72 rounds halves
// up: 11 × 96 = 1056, and (1056 + 36) / 72 = 15.
int TNodeFont::PixelHeight(int pixelsPerInch) const
{
    // The platform's MulDiv: the product over 72, rounded half away from zero.
    const long long product = (long long)(std::abs(Size)) * std::abs(pixelsPerInch);
    return int((product + 36) / 72);
}

void TNodeFont::ResetToDefault()
{
    Name = QStringLiteral("Arial");
    Size = 11;
    Color = 0;
}

TCustomGraphNode::TCustomGraphNode(const QString& label, const QString& id, QPoint position, bool selected,
                                   const std::optional<TNodeFont>& font, std::uint8_t shape, TColor color,
                                   int size, int cluster)
    : m_label(label), m_position(position), m_selected(selected), m_id(id),
      m_font(font.value_or(TNodeFont())), m_shape(shape), m_color(color),
      m_size(std::max(size, MinimumCreatedNodeSize)), m_cluster(cluster)
{
    // m_labelMoved starts false, so a new node's label is always placed by the rule. Position
    // (100, 50), size 11 and the default font (height 15) put it at (100 + 5 + 5, 50 − 7 − 3) =
    // (110, 40).
    UpdateLabelPos();
}

// Returned as shared_ptr so it can go straight into a model's list; Assign and FrozenCopy use it
// as a blank node to copy into.
std::shared_ptr<TCustomGraphNode> TCustomGraphNode::CreateDefault(const QString& label, const QString& id,
                                                                  QPoint position)
{
    return std::make_shared<TCustomGraphNode>(label, id, position, false, std::nullopt, DefaultNodeShape,
                                              DefaultNodeColor, DefaultNodeSize, DefaultNodeCluster);
}

// Unlike the constructor, no floor applies here, so 0 or a negative size is stored as given.
void TCustomGraphNode::SetSize(int size)
{
    m_size = size;
    UpdateLabelPos();
}

bool TCustomGraphNode::Assign(const IGraphNode& source)
{
    // The order matters: the size goes last but two, through SetSize, so the label position is recomputed
    // from the copied position and font unless the copied LabelMoved says it was placed by hand.
    m_label = source.GetLabel();
    m_position = source.GetPosition();
    m_selected = source.GetSelected();
    m_id = source.GetID();
    m_labelMoved = source.GetLabelMoved();
    m_labelPos = source.GetLabelPos();
    m_font = source.GetFont();
    m_shape = source.GetShape();
    m_color = source.GetColor();
    SetSize(source.GetSize());
    m_cluster = source.GetCluster();
    m_enabled = source.GetEnabled();
    // Reports success for any source node.
    return true;
}

void TCustomGraphNode::UpdateLabelPos()
{
    if (m_labelMoved) {
        return;
    }
    const int height = m_font.PixelHeight();
    // Integer division truncates toward zero, as the label rule asks, also for negative sizes.
    m_labelPos = QPoint(m_position.x() + m_size / 2 + 5, m_position.y() - height / 2 - 3);
}

// Clear runs before the members are destroyed. A node still held through another shared_ptr
// outlives the model.
TCustomGraphModel::~TCustomGraphModel()
{
    Clear();
}

// Negative and too-large indexes both give null. A valid index returns the stored node itself, so
// edits through the result change this model.
std::shared_ptr<IGraphNode> TCustomGraphModel::GetNode(int index) const
{
    if (index < 0 || index >= Count()) {
        return nullptr;
    }
    return m_nodes[std::size_t(index)];
}

int TCustomGraphModel::SelectedCount() const
{
    return int(
        std::count_if(m_nodes.begin(), m_nodes.end(), [](const auto& node) { return node->GetSelected(); }));
}

int TCustomGraphModel::DisabledCount() const
{
    return int(
        std::count_if(m_nodes.begin(), m_nodes.end(), [](const auto& node) { return !node->GetEnabled(); }));
}

bool TCustomGraphModel::Assign(const IGraphModel& source)
{
    // Assigning a model to itself would clear it first and copy nothing.
    if (&source == this) {
        return true;
    }
    Clear();
    const int count = source.Count();
    m_nodes.reserve(std::size_t(count));
    for (int index = 0; index < count; ++index) {
        const std::shared_ptr<IGraphNode> sourceNode = source.GetNode(index);
        // Each source node is copied into a fresh blank node, so later edits to either model never
        // reach the other.
        auto node = TCustomGraphNode::CreateDefault(QString(), QString(), QPoint(0, 0));
        AddNode(node);
        node->Assign(*sourceNode);
    }
    m_clusterCount = source.GetClusterCount();
    return true;
}

namespace {

/// Every property a copy takes over, so equal nodes give equal copies.
bool SameNode(const IGraphNode& a, const IGraphNode& b)
{
    return a.GetLabel() == b.GetLabel() && a.GetPosition() == b.GetPosition() &&
           a.GetSelected() == b.GetSelected() && a.GetID() == b.GetID() &&
           a.GetLabelMoved() == b.GetLabelMoved() && a.GetLabelPos() == b.GetLabelPos() &&
           a.GetFont() == b.GetFont() && a.GetShape() == b.GetShape() && a.GetColor() == b.GetColor() &&
           a.GetSize() == b.GetSize() && a.GetCluster() == b.GetCluster() && a.GetEnabled() == b.GetEnabled();
}

} // namespace

// Two results are possible. earlier itself comes back when the counts and cluster counts agree and
// every index holds equal nodes; an empty source against an empty earlier qualifies. Otherwise a
// new model reuses nodes by index: 1000 nodes with only node 5 moved give 999 of earlier's nodes
// and one fresh copy.
std::shared_ptr<const TCustomGraphModel>
TCustomGraphModel::FrozenCopy(const IGraphModel& source,
                              const std::shared_ptr<const TCustomGraphModel>& earlier)
{
    const int count = source.Count();
    // A node of earlier is a copy of some older live node, and copying a node equal to it gives it again
    // (the label position is worked out from the same place, font and size).
    auto sharedAt = [&](int index) -> std::shared_ptr<IGraphNode> {
        if (!earlier || index >= earlier->Count()) {
            return nullptr;
        }
        std::shared_ptr<IGraphNode> old = earlier->m_nodes[std::size_t(index)];
        return SameNode(*old, *source.GetNode(index)) ? old : nullptr;
    };
    if (earlier && earlier->Count() == count && earlier->GetClusterCount() == source.GetClusterCount()) {
        int index = 0;
        // Stops at the first index whose node differs; only a run that reaches count returns
        // earlier.
        while (index < count && sharedAt(index)) {
            ++index;
        }
        if (index == count) {
            return earlier;
        }
    }
    auto copy = std::make_shared<TCustomGraphModel>();
    copy->m_nodes.reserve(std::size_t(count));
    for (int index = 0; index < count; ++index) {
        // sharedAt is evaluated again here for each index. A node that differs is deep-copied
        // through a blank node, as Assign does.
        if (std::shared_ptr<IGraphNode> old = sharedAt(index)) {
            copy->AddNode(old);
        } else {
            auto node = TCustomGraphNode::CreateDefault(QString(), QString(), QPoint(0, 0));
            copy->AddNode(node);
            node->Assign(*source.GetNode(index));
        }
    }
    copy->m_clusterCount = source.GetClusterCount();
    return copy;
}

// The member set must be cleared too, or AddNode would refuse nodes that were once in the list.
void TCustomGraphModel::Clear()
{
    while (!m_nodes.empty()) {
        m_nodes.pop_back();
    }
    m_members.clear();
}

void TCustomGraphModel::AddNode(const std::shared_ptr<IGraphNode>& node)
{
    // The set insert doubles as the duplicate test. A null node or one already present leaves both
    // containers unchanged, so m_nodes and m_members always hold the same nodes.
    if (!node || !m_members.insert(node.get()).second) {
        return;
    }
    m_nodes.push_back(node);
}

void TCustomGraphModel::RemoveNode(const std::shared_ptr<IGraphNode>& node)
{
    // Only a node the set knows is searched for, so the find always hits and erase gets a valid
    // iterator. The remaining nodes keep their order.
    if (!node || m_members.erase(node.get()) == 0) {
        return;
    }
    m_nodes.erase(std::find(m_nodes.begin(), m_nodes.end(), node));
}

// Also unselects a hidden node, not just selects a visible one.
void TCustomGraphModel::SelectIfVisible(IGraphNode& node) const
{
    node.SetSelected(IsVisible(node));
}

std::vector<std::pair<QString, bool>> TCustomGraphModel::GetIDs() const
{
    std::vector<std::pair<QString, bool>> ids;
    ids.reserve(m_nodes.size());
    for (const auto& node : m_nodes) {
        ids.emplace_back(node->GetID(), node->GetEnabled());
    }
    return ids;
}

// Both texts are lowered once, outside the loop. A node with label "ITEM" and ID "X1" is found by
// ("item", "x1"), but not by ("item", "x2").
int TCustomGraphModel::FindByLabelAndID(const QString& label, const QString& id) const
{
    const QString lowerLabel = label.toLower();
    const QString lowerID = id.toLower();
    for (int index = 0; index < Count(); ++index) {
        const IGraphNode& node = *m_nodes[std::size_t(index)];
        if (node.GetLabel().toLower() == lowerLabel && node.GetID().toLower() == lowerID) {
            return index;
        }
    }
    return -1;
}

int TCustomGraphModel::FindByID(const QString& id) const
{
    const QString lowerID = id.toLower();
    for (int index = 0; index < Count(); ++index) {
        if (m_nodes[std::size_t(index)]->GetID().toLower() == lowerID) {
            return index;
        }
    }
    return -1;
}

// A node matches on either field, so a text equal to one node's ID and an earlier node's label
// returns the earlier node.
int TCustomGraphModel::FindByLabelOrID(const QString& text) const
{
    const QString lowerText = text.toLower();
    for (int index = 0; index < Count(); ++index) {
        const IGraphNode& node = *m_nodes[std::size_t(index)];
        if (node.GetLabel().toLower() == lowerText || node.GetID().toLower() == lowerText) {
            return index;
        }
    }
    return -1;
}

void TCustomGraphModel::SetAllSelected(bool selected)
{
    for (const auto& node : m_nodes) {
        node->SetSelected(selected);
    }
}

// Nodes outside rect keep their selection. The count includes visible nodes in rect that were
// already selected, so it is not the number newly selected.
int TCustomGraphModel::SelectInRect(const TGraphRect& rect)
{
    int selected = 0;
    for (const auto& node : m_nodes) {
        if (IsVisible(*node) && rect.Contains(node->GetPosition())) {
            node->SetSelected(true);
            ++selected;
        }
    }
    return selected;
}

int TCustomGraphModel::CountInRect(const TGraphRect& rect) const
{
    return int(std::count_if(m_nodes.begin(), m_nodes.end(),
                             [&rect](const auto& node) { return rect.Contains(node->GetPosition()); }));
}

// Each node goes through SelectIfVisible, so hidden disabled nodes end up unselected even if they
// were selected before.
void TCustomGraphModel::SelectAll()
{
    for (const auto& node : m_nodes) {
        SelectIfVisible(*node);
    }
}

void TCustomGraphModel::InverseSelection()
{
    for (const auto& node : m_nodes) {
        node->SetSelected(IsVisible(*node) && !node->GetSelected());
    }
}

void TCustomGraphModel::EnableAll()
{
    for (const auto& node : m_nodes) {
        node->SetEnabled(true);
    }
}

void TCustomGraphModel::DisableAll()
{
    for (const auto& node : m_nodes) {
        node->SetEnabled(false);
    }
}

void TCustomGraphModel::ResetAll()
{
    for (const auto& node : m_nodes) {
        node->SetSelected(false);
        node->SetShape(DefaultNodeShape);
        node->SetColor(DefaultNodeColor);
        // The size before the font, as stored maps were reset: an undragged label keeps the place the old
        // font's height gives it until the next size change.
        node->SetSize(DefaultNodeSize);
        node->GetFont().ResetToDefault();
        node->SetCluster(DefaultNodeCluster);
        node->SetEnabled(true);
    }
}

// The count drops to 0 along with every node's cluster, so no node is left pointing into a cluster
// the count no longer covers.
void TCustomGraphModel::ResetClusters()
{
    for (const auto& node : m_nodes) {
        node->SetCluster(DefaultNodeCluster);
    }
    m_clusterCount = 0;
}

void TCustomGraphModel::ScaleBy(long double factor)
{
    // Below this distance from 1 a zoom step is taken as no zoom at all.
    constexpr long double NoScaleTolerance = 0.001L;
    // NaN and infinite factors change nothing. Zero and negative factors are applied like any
    // other.
    if (!std::isfinite(factor) || std::fabs(factor - 1.0L) < NoScaleTolerance) {
        return;
    }
    for (const auto& node : m_nodes) {
        const QPoint position = node->GetPosition();
        const QPoint label = node->GetLabelPos();
        // Factor 1.5 turns (3, 5) into (4.5 → 4, 7.5 → 8) = (4, 8). A label at (13, 0) keeps its
        // unscaled offset (10, −5) and lands at (14, 3). UpdateLabelPos is not called, so the
        // label rule is not reapplied.
        const QPoint scaled(RoundToPixel(factor * position.x()), RoundToPixel(factor * position.y()));
        node->SetPosition(scaled);
        // Offsets are taken in long double: near the int limits QPoint arithmetic would overflow.
        const long double offsetX = static_cast<long double>(label.x()) - position.x();
        const long double offsetY = static_cast<long double>(label.y()) - position.y();
        node->SetLabelPos(QPoint(RoundToPixel(scaled.x() + offsetX), RoundToPixel(scaled.y() + offsetY)));
    }
}
