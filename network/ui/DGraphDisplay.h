// SPDX-License-Identifier: MIT
// The map control: shows a graph model, lets the user select, enable, drag labels and style nodes, and
// announces every change to its host.
#pragma once

#include "network/DGraphs.h"
#include "network/ui/uMapPainter.h"

#include <QPoint>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <memory>
#include <utility>
#include <vector>

class QMenu;
class TSubjects;

/// A category list of the styling dialogs: one attribute value per entry with the colour, shape, size or
/// enabled flag (1 or 0) chosen for it.
using TCategoryList = std::vector<std::pair<QString, qint64>>;

/// \brief The map control.
///
/// It draws through two exchangeable drawers, selects by click and rubber band (Shift toggles, Ctrl flips
/// enabling), drags labels but never nodes, disables the selection on the Delete key, offers a context
/// menu and styles nodes in bulk. It knows no files or undo stacks: it announces each change through its
/// signals, which run at once (direct connections), so a host can take a snapshot before the change.
/// Handlers may read the model and copy it; they must not add or remove nodes.
class TDGraphDisplay : public QWidget
{
    Q_OBJECT

public:
    explicit TDGraphDisplay(QWidget* parent = nullptr);
    TDGraphDisplay(QWidget* parent, std::shared_ptr<IGraphModel> model,
                   std::shared_ptr<IGraphNodeDrawer> nodeDrawer,
                   std::shared_ptr<IGraphClusterDrawer> clusterDrawer);
    ~TDGraphDisplay() override;

    std::shared_ptr<IGraphModel> GetModel() const { return m_model; }
    /// Any value, none included.
    void SetModel(std::shared_ptr<IGraphModel> model);
    /// Ignored when empty.
    void SetNodeDrawer(std::shared_ptr<IGraphNodeDrawer> drawer);
    void SetClusterDrawer(std::shared_ptr<IGraphClusterDrawer> drawer);
    const TSubjects* GetSubjects() const { return m_subjects; }
    /// Borrowed: the items or respondents the nodes stand for, for hints and attributes.
    void SetSubjects(const TSubjects* subjects) { m_subjects = subjects; }
    /// The second model kept for undo; the control never draws or changes it.
    std::shared_ptr<IGraphModel> GetUndoModel() const { return m_undoModel; }
    QString GetClusterColors() const { return m_clusterColors; }
    TColor GetDefaultClusterColor() const { return m_defaultClusterColor; }
    void SetDefaultClusterColor(TColor color);
    /// The background colour.
    TColor GetColor() const { return m_color; }
    void SetColor(TColor color);
    TMapBorder GetBorderStyle() const { return m_border; }
    void SetBorderStyle(TMapBorder border);
    void SetCtl3D(bool ctl3D);
    QMenu* GetGraphMenu() const { return m_graphMenu; }

    /// Empties the model when it has nodes.
    void Clear();
    void InvalidateMap() { update(); }
    int GetCurrentNode() const { return m_currentNode; }
    void SetCurrentNode(int index);
    /// The visible node whose shape box holds the point (first in list order), else the visible node whose
    /// label box holds it (last in list order first); −1 when none.
    int HitTest(int x, int y) const;
    /// The subject's attributes as "name: value" lines joined by CR LF; empty for a hidden node or when the
    /// subject's row and the variables differ in length.
    QString HintText(int index) const;
    void SelectAll();
    void InverseSelection();
    void ResetClusters();
    void ResetAllNodes();
    void SetShowDisabled(bool show);
    /// The first node whose ID equals the text exactly, or −1.
    int FindNodeByID(const QString& id) const;

    // Bulk styling: the selected nodes when any is selected, else all; each announces itself first.
    void SetNodesFont(const TNodeFont& font);
    void SetNodesColor(TColor color);
    void SetNodesShape(std::uint8_t shape);
    void SetNodesSize(int size);
    /// Looks per attribute value. Categories are put in lower case in place; nodes whose value is not among
    /// them get the default look.
    void ColorByAttribute(const QString& variable, TCategoryList& categories);
    void ShapeByAttribute(const QString& variable, TCategoryList& categories);
    void SizeByAttribute(const QString& variable, TCategoryList& categories);
    void SetSelectedEnabled(bool enabled);
    void SetAllEnabled(bool enabled);
    void SetUnselectedEnabled(bool enabled);
    /// Nodes whose value is among the categories take the category's flag (1 enabled, 0 disabled); others
    /// are left alone.
    void EnableByAttribute(const QString& variable, const TCategoryList& categories);
    /// Each node's label becomes its subject's cell of the variable (the subject found by the node's ID).
    void LabelsFromAttribute(const QString& variable);
    /// Line k holds the IDs (exact case) of cluster k; colours one colour text per line. No lines: nothing.
    void SetClusters(const QStringList& lines, const QString& colors);
    /// The node's subject's cell of the variable in lower case; empty without variable or row.
    QString GetNodeAttribute(int index, const QString& variable) const;

    /// Draws the whole control as the screen shows it, at the painter's origin.
    void PaintTo(QPainter& painter);
    /// The scene the map routine draws from.
    TMapScene Scene() const;

    QSize sizeHint() const override { return QSize(400, 300); }

signals:
    void OnChanging();
    void OnColorRequest();
    void OnShapeRequest();
    void OnSizeRequest();
    void OnFontRequest();
    void OnLabelsRequest();
    void OnClustersRequest();
    void OnJustDisableRequest();
    void OnEnableRequest();
    void OnShowHideDisabledRequest();
    void OnUnselectAll();
    void OnDeleteNodes();
    void OnDisablingNodes();
    void OnDisableNodes();
    void OnUndoRequest();
    void OnResetDisplay();
    void OnDeleteNode(const QString& nodeID);
    void OnManualAction(const QString& nodeID, bool state);

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void BuildMenu();
    bool HasNodes() const { return m_model && m_model->Count() > 0; }
    bool IsVisible(const IGraphNode& node) const;
    std::shared_ptr<IGraphNode> NodeAt(int index) const;
    /// The nodes the direct styling acts on, last to first.
    std::vector<std::shared_ptr<IGraphNode>> NodesInScope() const;
    /// Applies one styling to the nodes in scope, announced as a change first.
    void StyleNodesInScope(const std::function<void(IGraphNode&)>& style);
    /// Unselects a node that has just become hidden.
    void UnselectIfHidden(IGraphNode& node) const;
    template <typename Apply, typename Fallback>
    void StyleByAttribute(const QString& variable, TCategoryList& categories, Apply apply, Fallback fallback);
    void UpdateBand(QPoint pointer);

    int m_currentNode = -1;
    int m_dragAnnouncedNode = -1;
    std::shared_ptr<IGraphModel> m_model;
    std::shared_ptr<IGraphNodeDrawer> m_nodeDrawer;
    std::shared_ptr<IGraphClusterDrawer> m_clusterDrawer;
    bool m_dragging = false;
    bool m_wasSelected = false;
    bool m_shiftDown = false;
    bool m_ctrlDown = false;
    QMenu* m_graphMenu = nullptr;
    bool m_rubberBanding = false;
    QPoint m_bandOrigin;
    TGraphRect m_bandRect;
    int m_selectedAtPress = 0;
    QPoint m_dragOffset{-1, -1};
    const TSubjects* m_subjects = nullptr;
    QString m_clusterColors;
    std::shared_ptr<IGraphModel> m_undoModel;
    TColor m_defaultClusterColor = 0;
    TColor m_color = 0x00FFFFFF;
    TMapBorder m_border = TMapBorder::None;
    bool m_ctl3D = true;
};
