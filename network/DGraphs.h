// SPDX-License-Identifier: MIT
// The graph model behind every map: nodes with place, label, look, selection, enabling and cluster.
#pragma once

#include <QColor>
#include <QPoint>
#include <QString>

#include <cstdint>
#include <memory>
#include <optional>
#include <unordered_set>
#include <utility>
#include <vector>

class QPainter;

/// A colour as a 32-bit value in $00BBGGRR order (red in the low byte), as stored files and colour texts
/// carry it; converted to QColor only where something is painted.
using TColor = std::uint32_t;

/// Fill colour of a new or reset node: red 0, green 123, blue 222.
inline constexpr TColor DefaultNodeColor = 0x00DE7B00;

/// Shape codes of map nodes, drawn by the node drawer.
enum TNodeShape : std::uint8_t
{
    Rectangle = 0,
    Circle = 1,
    Diamond = 2,
    Triangle = 3,
    InvTriangle = 4,
    Ellipse = 5,
};

/// Shape, size and cluster of a new or reset node.
inline constexpr std::uint8_t DefaultNodeShape = Circle;
inline constexpr int DefaultNodeSize = 11;
inline constexpr int DefaultNodeCluster = -1;
/// A node is never created smaller than this, though `SetSize` stores any value.
inline constexpr int MinimumCreatedNodeSize = 8;
/// The logical resolution label heights are measured at: the screen's, so that every device agrees.
inline constexpr int LabelPixelsPerInch = 96;

/// A map coordinate from a computed value: nearest integer with halves to even (2.5 → 2, 3.5 → 4);
/// values beyond the int range are clamped to it and NaN gives 0, so no conversion is undefined.
int RoundToPixel(long double value);

/// The text form of a colour: one of twenty names ("clRed") when the value is one of them, else "$" and
/// eight upper-case hexadecimal digits ("$00DE7B00").
QString ColorToText(TColor color);
/// Reads a colour text: the twenty names in any case, a decimal number, or "$" and hexadecimal digits.
/// Returns nothing for any other text (a caller picks its own fallback colour).
std::optional<TColor> TextToColor(const QString& text);
/// The colour for painting.
inline QColor ColorToQColor(TColor color)
{
    return QColor(int(color & 0xFF), int((color >> 8) & 0xFF), int((color >> 16) & 0xFF));
}
/// A painted colour back in $00BBGGRR order (alpha dropped).
inline TColor QColorToColor(const QColor& color)
{
    return TColor(color.red()) | (TColor(color.green()) << 8) | (TColor(color.blue()) << 16);
}

/// \brief The label font of a node as a value: family, point size, colour and style.
struct TNodeFont
{
    /// Character height in pixels at the given logical resolution, as the label rule needs it:
    /// |size × dpi / 72| rounded half away from zero (15 for 11 points at 96 dpi).
    int PixelHeight(int pixelsPerInch = LabelPixelsPerInch) const;
    /// Family "Arial", size 11, black; the style is left as it is.
    void ResetToDefault();
    bool operator==(const TNodeFont& other) const = default;

    QString Name = QStringLiteral("Arial");
    int Size = 11;
    TColor Color = 0;
    bool Bold = false;
    bool Italic = false;
    bool Underline = false;
    bool StrikeOut = false;
};

/// \brief A rectangle as Left, Top, Right, Bottom in which a point lies when Left ≤ X < Right and
/// Top ≤ Y < Bottom (right and bottom edges excluded; a rectangle with Right ≤ Left holds nothing).
struct TGraphRect
{
    bool Contains(QPoint point) const
    {
        return Left <= point.x() && point.x() < Right && Top <= point.y() && point.y() < Bottom;
    }
    bool operator==(const TGraphRect& other) const = default;

    int Left = 0;
    int Top = 0;
    int Right = 0;
    int Bottom = 0;
};

/// \brief One map node: the item or respondent it stands for, its place, label and look.
class IGraphNode
{
public:
    virtual ~IGraphNode() = default;

    virtual QString GetLabel() const = 0;
    virtual QPoint GetPosition() const = 0;
    virtual bool GetSelected() const = 0;
    virtual QString GetID() const = 0;
    virtual QPoint GetLabelPos() const = 0;
    /// The node's own font: changing it changes the node.
    virtual TNodeFont& GetFont() = 0;
    virtual const TNodeFont& GetFont() const = 0;
    virtual std::uint8_t GetShape() const = 0;
    virtual TColor GetColor() const = 0;
    virtual int GetSize() const = 0;
    virtual int GetCluster() const = 0;
    virtual bool GetLabelMoved() const = 0;
    virtual bool GetEnabled() const = 0;

    /// Neither of the next two recomputes the label position.
    virtual void SetLabel(const QString& label) = 0;
    virtual void SetPosition(QPoint position) = 0;
    virtual void SetSelected(bool selected) = 0;
    virtual void SetID(const QString& id) = 0;
    /// Leaves `LabelMoved` as it is.
    virtual void SetLabelPos(QPoint labelPos) = 0;
    virtual void SetFont(const TNodeFont& font) = 0;
    virtual void SetShape(std::uint8_t shape) = 0;
    virtual void SetColor(TColor color) = 0;
    /// Stores the size as given (no lower bound), then `UpdateLabelPos`.
    virtual void SetSize(int size) = 0;
    virtual void SetCluster(int cluster) = 0;
    virtual void SetLabelMoved(bool moved) = 0;
    /// Leaves the selection as it is.
    virtual void SetEnabled(bool enabled) = 0;
    /// Copies every property of source into this node; the size goes through `SetSize`.
    virtual bool Assign(const IGraphNode& source) = 0;
    /// Unless the label was moved by hand: label top-left := (X + Size div 2 + 5, Y − h div 2 − 3) with h
    /// the font's character height in pixels.
    virtual void UpdateLabelPos() = 0;
};

/// \brief An ordered list of nodes with a cluster count and the show-disabled flag.
///
/// A node is "visible" when it is enabled, or disabled while `ShowDisabled` is set.
class IGraphModel
{
public:
    virtual ~IGraphModel() = default;

    /// The node at 0-based index; null when the index lies outside 0..Count−1.
    virtual std::shared_ptr<IGraphNode> GetNode(int index) const = 0;
    virtual int Count() const = 0;
    /// Selected nodes, visible or not.
    virtual int SelectedCount() const = 0;
    virtual int DisabledCount() const = 0;
    virtual int GetClusterCount() const = 0;
    virtual void SetClusterCount(int count) = 0;
    virtual bool GetShowDisabled() const = 0;
    /// Stores the flag only.
    virtual void SetShowDisabled(bool show) = 0;
    /// Deep copy: new nodes equal to the source's, and its cluster count; `ShowDisabled` is not copied.
    /// The copy shares no node with the source.
    virtual bool Assign(const IGraphModel& source) = 0;
    /// Removes every node, last to first.
    virtual void Clear() = 0;
    /// Appends the node unless that very node is already in the list.
    virtual void AddNode(const std::shared_ptr<IGraphNode>& node) = 0;
    /// Removes that very node if present.
    virtual void RemoveNode(const std::shared_ptr<IGraphNode>& node) = 0;
    /// Selected := visible.
    virtual void SelectIfVisible(IGraphNode& node) const = 0;
    /// One entry per node in list order: its ID and whether it is enabled.
    virtual std::vector<std::pair<QString, bool>> GetIDs() const = 0;
    /// The find operations compare in lower case and return the 0-based index of the first match, or −1.
    virtual int FindByLabelAndID(const QString& label, const QString& id) const = 0;
    virtual int FindByID(const QString& id) const = 0;
    /// The first node whose label, or else whose ID, matches.
    virtual int FindByLabelOrID(const QString& text) const = 0;
    virtual void SetAllSelected(bool selected) = 0;
    /// Selects every visible node whose centre lies in rect; returns how many it selected.
    virtual int SelectInRect(const TGraphRect& rect) = 0;
    /// Nodes, visible or not, whose centre lies in rect.
    virtual int CountInRect(const TGraphRect& rect) const = 0;
    virtual void SelectAll() = 0;
    virtual void UnselectAll() = 0;
    /// Visible nodes flip their selection; hidden nodes become unselected.
    virtual void InverseSelection() = 0;
    virtual void EnableAll() = 0;
    /// Selection untouched.
    virtual void DisableAll() = 0;
    /// Every node back to the default look, unselected, enabled, in no cluster; dragged labels stay.
    virtual void ResetAll() = 0;
    /// Every node out of its cluster, then no clusters.
    virtual void ResetClusters() = 0;
    /// Scales positions about (0, 0), halves to even, each label keeping its offset from its node.
    /// A factor within 0.001 of 1 does nothing.
    virtual void ScaleBy(long double factor) = 0;
};

/// \brief Draws one node on a painter (the map control's drawing hook).
class IGraphNodeDrawer
{
public:
    virtual ~IGraphNodeDrawer() = default;
    virtual void Draw(QPainter& canvas, const IGraphNode& node) = 0;
};

/// \brief Draws the outline of one cluster of a model (the map control's drawing hook).
class IGraphClusterDrawer
{
public:
    virtual ~IGraphClusterDrawer() = default;
    virtual void Draw(QPainter& canvas, const IGraphModel& model, TColor color, int clusterIndex) = 0;
};

/// \brief The node of every map.
class TCustomGraphNode : public IGraphNode
{
public:
    /// The size is raised to 8 when smaller; the label position follows the label rule. With no font the
    /// node gets "Arial" 11 black.
    TCustomGraphNode(const QString& label, const QString& id, QPoint position, bool selected,
                     const std::optional<TNodeFont>& font, std::uint8_t shape, TColor color, int size,
                     int cluster);
    /// A node with the defaults: unselected, default font, circle, `DefaultNodeColor`, size 11, no cluster.
    static std::shared_ptr<TCustomGraphNode> CreateDefault(const QString& label, const QString& id,
                                                           QPoint position);

    QString GetLabel() const override { return m_label; }
    QPoint GetPosition() const override { return m_position; }
    bool GetSelected() const override { return m_selected; }
    QString GetID() const override { return m_id; }
    QPoint GetLabelPos() const override { return m_labelPos; }
    TNodeFont& GetFont() override { return m_font; }
    const TNodeFont& GetFont() const override { return m_font; }
    std::uint8_t GetShape() const override { return m_shape; }
    TColor GetColor() const override { return m_color; }
    int GetSize() const override { return m_size; }
    int GetCluster() const override { return m_cluster; }
    bool GetLabelMoved() const override { return m_labelMoved; }
    bool GetEnabled() const override { return m_enabled; }

    void SetLabel(const QString& label) override { m_label = label; }
    void SetPosition(QPoint position) override { m_position = position; }
    void SetSelected(bool selected) override { m_selected = selected; }
    void SetID(const QString& id) override { m_id = id; }
    void SetLabelPos(QPoint labelPos) override { m_labelPos = labelPos; }
    void SetFont(const TNodeFont& font) override { m_font = font; }
    void SetShape(std::uint8_t shape) override { m_shape = shape; }
    void SetColor(TColor color) override { m_color = color; }
    void SetSize(int size) override;
    void SetCluster(int cluster) override { m_cluster = cluster; }
    void SetLabelMoved(bool moved) override { m_labelMoved = moved; }
    void SetEnabled(bool enabled) override { m_enabled = enabled; }
    bool Assign(const IGraphNode& source) override;
    void UpdateLabelPos() override;

private:
    QString m_label;
    QPoint m_position;
    QPoint m_labelPos;
    bool m_selected = false;
    QString m_id;
    TNodeFont m_font;
    std::uint8_t m_shape = DefaultNodeShape;
    TColor m_color = DefaultNodeColor;
    int m_size = DefaultNodeSize;
    int m_cluster = DefaultNodeCluster;
    bool m_labelMoved = false;
    bool m_enabled = true;
};

/// \brief The model of every map: nodes in the order they were added.
///
/// No implicit copy: copying the node list would share nodes between the live map and an undo snapshot,
/// so later edits would change the snapshot. `Assign` is the only copy, and it is deep.
class TCustomGraphModel : public IGraphModel
{
public:
    TCustomGraphModel() = default;
    TCustomGraphModel(const TCustomGraphModel&) = delete;
    TCustomGraphModel& operator=(const TCustomGraphModel&) = delete;
    ~TCustomGraphModel() override;

    std::shared_ptr<IGraphNode> GetNode(int index) const override;
    int Count() const override { return int(m_nodes.size()); }
    int SelectedCount() const override;
    int DisabledCount() const override;
    int GetClusterCount() const override { return m_clusterCount; }
    void SetClusterCount(int count) override { m_clusterCount = count; }
    bool GetShowDisabled() const override { return m_showDisabled; }
    void SetShowDisabled(bool show) override { m_showDisabled = show; }
    bool Assign(const IGraphModel& source) override;
    /// A deep copy of source, as `Assign` makes it, for a snapshot that is never changed again. It shares
    /// what it can with earlier, an older such copy: earlier itself when source holds the same nodes and
    /// cluster count, else a new model whose nodes that equal earlier's node at the same place are
    /// earlier's. A run of snapshots of a large map then costs one copy and the nodes that changed.
    static std::shared_ptr<const TCustomGraphModel>
    FrozenCopy(const IGraphModel& source, const std::shared_ptr<const TCustomGraphModel>& earlier);
    void Clear() override;
    void AddNode(const std::shared_ptr<IGraphNode>& node) override;
    void RemoveNode(const std::shared_ptr<IGraphNode>& node) override;
    void SelectIfVisible(IGraphNode& node) const override;
    std::vector<std::pair<QString, bool>> GetIDs() const override;
    int FindByLabelAndID(const QString& label, const QString& id) const override;
    int FindByID(const QString& id) const override;
    int FindByLabelOrID(const QString& text) const override;
    void SetAllSelected(bool selected) override;
    int SelectInRect(const TGraphRect& rect) override;
    int CountInRect(const TGraphRect& rect) const override;
    void SelectAll() override;
    void UnselectAll() override { SetAllSelected(false); }
    void InverseSelection() override;
    void EnableAll() override;
    void DisableAll() override;
    void ResetAll() override;
    void ResetClusters() override;
    void ScaleBy(long double factor) override;

private:
    bool IsVisible(const IGraphNode& node) const { return node.GetEnabled() || m_showDisabled; }

    std::vector<std::shared_ptr<IGraphNode>> m_nodes;
    // The nodes of m_nodes, so that AddNode's "not already there" test does not walk the list.
    std::unordered_set<const IGraphNode*> m_members;
    int m_clusterCount = 0;
    bool m_showDisabled = false;
};
