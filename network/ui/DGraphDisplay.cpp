// SPDX-License-Identifier: MIT
// The map control.
#include "network/ui/DGraphDisplay.h"

#include "core/uCommonObjects.h"
#include "core/uStrings6.h"
#include "network/ui/uMapPixels.h"

#include <QHelpEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>

#include <algorithm>

TDGraphDisplay::TDGraphDisplay(QWidget* parent)
    : QWidget(parent), m_undoModel(std::make_shared<TCustomGraphModel>())
{
    // Mouse tracking delivers move events with no button held, which mouseMoveEvent needs to hide
    // the hint once the pointer leaves a node. Strong focus lets the control receive the Delete
    // and arrow keys. The opaque flag tells Qt the widget paints every pixel itself, so Qt does
    // not erase the background first.
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_OpaquePaintEvent);
    BuildMenu();
}

TDGraphDisplay::TDGraphDisplay(QWidget* parent, std::shared_ptr<IGraphModel> model,
                               std::shared_ptr<IGraphNodeDrawer> nodeDrawer,
                               std::shared_ptr<IGraphClusterDrawer> clusterDrawer)
    : TDGraphDisplay(parent)
{
    // This constructor stores its arguments as given, null included; the setters below ignore a
    // null drawer.
    m_model = std::move(model);
    m_nodeDrawer = std::move(nodeDrawer);
    m_clusterDrawer = std::move(clusterDrawer);
}

TDGraphDisplay::~TDGraphDisplay() = default;

void TDGraphDisplay::BuildMenu()
{
    m_graphMenu = new QMenu(this);
    // Each menu action is connected with this widget as context, so the connection ends when the
    // widget is destroyed. The menu is parented to the widget, which owns it.
    const auto item = [this](const QString& caption, auto action) {
        QObject::connect(m_graphMenu->addAction(caption), &QAction::triggered, this, action);
    };
    item(QStringLiteral("Color"), [this] { emit OnColorRequest(); });
    item(QStringLiteral("Shape"), [this] { emit OnShapeRequest(); });
    item(QStringLiteral("Size"), [this] { emit OnSizeRequest(); });
    item(QStringLiteral("Font"), [this] { emit OnFontRequest(); });
    item(QStringLiteral("Labels"), [this] { emit OnLabelsRequest(); });
    item(QStringLiteral("Clusters"), [this] { emit OnClustersRequest(); });
    m_graphMenu->addSeparator();
    item(QStringLiteral("Select All"), [this] { SelectAll(); });
    item(QStringLiteral("Inverse Selection"), [this] { InverseSelection(); });
    m_graphMenu->addSeparator();
    // The shortcut texts are labels only: the Delete key is the control's own key handling.
    item(QStringLiteral("Disable\tDEL"), [this] { emit OnJustDisableRequest(); });
    item(QStringLiteral("Enable/Disable"), [this] { emit OnEnableRequest(); });
    item(QStringLiteral("Show/Hide Disabled Nodes"), [this] { emit OnShowHideDisabledRequest(); });
    m_graphMenu->addSeparator();
    item(QStringLiteral("Reset Clusters"), [this] { ResetClusters(); });
    item(QStringLiteral("Reset All"), [this] { ResetAllNodes(); });
    m_graphMenu->addSeparator();
    item(QStringLiteral("Undo\tCtrl+Z"), [this] { emit OnUndoRequest(); });
}

void TDGraphDisplay::SetModel(std::shared_ptr<IGraphModel> model)
{
    m_model = std::move(model);
    update();
}

void TDGraphDisplay::SetNodeDrawer(std::shared_ptr<IGraphNodeDrawer> drawer)
{
    // A null drawer is ignored and the current drawer stays in use.
    if (drawer) {
        m_nodeDrawer = std::move(drawer);
        update();
    }
}

void TDGraphDisplay::SetClusterDrawer(std::shared_ptr<IGraphClusterDrawer> drawer)
{
    if (drawer) {
        m_clusterDrawer = std::move(drawer);
        update();
    }
}

void TDGraphDisplay::SetDefaultClusterColor(TColor color)
{
    m_defaultClusterColor = color;
    update();
}

void TDGraphDisplay::SetColor(TColor color)
{
    m_color = color;
    update();
}

void TDGraphDisplay::SetBorderStyle(TMapBorder border)
{
    m_border = border;
    update();
}

void TDGraphDisplay::SetCtl3D(bool ctl3D)
{
    m_ctl3D = ctl3D;
    update();
}

void TDGraphDisplay::Clear()
{
    if (HasNodes()) {
        m_model->Clear();
        update();
    }
}

void TDGraphDisplay::SetCurrentNode(int index)
{
    // A repaint is requested only when the index actually changes.
    if (index != m_currentNode) {
        m_currentNode = index;
        update();
    }
}

bool TDGraphDisplay::IsVisible(const IGraphNode& node) const
{
    // A disabled node counts as visible only while the model shows disabled nodes. Without a
    // model, only enabled nodes are visible.
    return node.GetEnabled() || (m_model && m_model->GetShowDisabled());
}

std::shared_ptr<IGraphNode> TDGraphDisplay::NodeAt(int index) const
{
    return m_model ? m_model->GetNode(index) : nullptr;
}

int TDGraphDisplay::HitTest(int x, int y) const
{
    if (!m_model) {
        return -1;
    }
    // Node bodies are tested first, in index order, so the lowest-indexed visible node under the
    // point wins. Each body is the square of side GetSize centred on its position. The sums are
    // done in long long so that adding a half size or a label width to a coordinate cannot
    // overflow int.
    const int count = m_model->Count();
    for (int index = 0; index < count; ++index) {
        const std::shared_ptr<IGraphNode> node = m_model->GetNode(index);
        if (!node || !IsVisible(*node)) {
            continue;
        }
        const long long r = node->GetSize() / 2;
        const long long cx = node->GetPosition().x();
        const long long cy = node->GetPosition().y();
        if (BoxContains(cx - r, cy - r, cx + r, cy + r, x, y)) {
            return index;
        }
    }
    // Labels are tested only after every body has missed, from the highest index down, so the last
    // label drawn is found first.
    for (int index = count - 1; index >= 0; --index) {
        const std::shared_ptr<IGraphNode> node = m_model->GetNode(index);
        if (!node || !IsVisible(*node)) {
            continue;
        }
        const QPoint corner = node->GetLabelPos();
        TLabelMetrics& metrics = TLabelMetrics::For(node->GetFont());
        // The height is known per font: test it before measuring the label's width.
        if (!BoxContains(corner.x(), corner.y(), x + 1LL, corner.y() + (long long)metrics.Height(), x, y)) {
            continue;
        }
        if (BoxContains(corner.x(), corner.y(), corner.x() + (long long)metrics.Width(node->GetLabel()),
                        corner.y() + (long long)metrics.Height(), x, y)) {
            return index;
        }
    }
    return -1;
}

QString TDGraphDisplay::HintText(int index) const
{
    const std::shared_ptr<IGraphNode> node = NodeAt(index);
    if (!node || !m_subjects || !IsVisible(*node)) {
        return QString();
    }
    const QStringList names = m_subjects->GetVariableNames();
    const QStringList row = m_subjects->GetAttributeRow(node->GetID());
    // A row that does not line up with the variable names gives no hint, and neither does a table
    // without variables.
    if (names.size() != row.size() || names.isEmpty()) {
        return QString();
    }
    QStringList lines;
    for (int variable = 0; variable < names.size(); ++variable) {
        lines << names[variable] + QStringLiteral(": ") + row[variable];
    }
    return lines.join(QStringLiteral("\r\n"));
}

void TDGraphDisplay::SelectAll()
{
    // OnChanging is sent before the selection changes, so its handlers see the state as it was.
    emit OnChanging();
    if (m_model) {
        m_model->SelectAll();
    }
    update();
}

void TDGraphDisplay::InverseSelection()
{
    emit OnChanging();
    if (m_model) {
        m_model->InverseSelection();
    }
    update();
}

void TDGraphDisplay::ResetClusters()
{
    if (m_model) {
        m_model->ResetClusters();
    }
    update();
}

void TDGraphDisplay::ResetAllNodes()
{
    emit OnChanging();
    if (m_model) {
        m_model->ResetAll();
    }
    update();
    emit OnResetDisplay();
}

void TDGraphDisplay::SetShowDisabled(bool show)
{
    if (!m_model) {
        return;
    }
    m_model->SetShowDisabled(show);
    // Only a model with disabled nodes needs work. When they are hidden, they are also unselected,
    // so no hidden node stays selected for later styling or enabling.
    if (HasNodes() && m_model->DisabledCount() > 0) {
        if (!show) {
            for (int index = m_model->Count() - 1; index >= 0; --index) {
                const std::shared_ptr<IGraphNode> node = m_model->GetNode(index);
                if (node && !node->GetEnabled()) {
                    node->SetSelected(false);
                }
            }
        }
        update();
    }
}

int TDGraphDisplay::FindNodeByID(const QString& id) const
{
    const int count = m_model ? m_model->Count() : 0;
    for (int index = 0; index < count; ++index) {
        const std::shared_ptr<IGraphNode> node = m_model->GetNode(index);
        // The IDs are compared exactly, with case. The first match is returned; no match gives -1.
        if (node && node->GetID() == id) {
            return index;
        }
    }
    return -1;
}

// ---- Bulk styling ---------------------------------------------------------------------------------------

std::vector<std::shared_ptr<IGraphNode>> TDGraphDisplay::NodesInScope() const
{
    std::vector<std::shared_ptr<IGraphNode>> nodes;
    // When any node is selected, only the selected nodes are in scope; otherwise every node is.
    // The nodes are collected from the highest index down. The model must exist, which callers
    // make sure of through HasNodes.
    const bool selectedOnly = m_model->SelectedCount() > 0;
    for (int index = m_model->Count() - 1; index >= 0; --index) {
        std::shared_ptr<IGraphNode> node = m_model->GetNode(index);
        if (node && (!selectedOnly || node->GetSelected())) {
            nodes.push_back(std::move(node));
        }
    }
    return nodes;
}

void TDGraphDisplay::UnselectIfHidden(IGraphNode& node) const
{
    // A node that is disabled while disabled nodes are hidden loses its selection.
    if (!node.GetEnabled() && !m_model->GetShowDisabled()) {
        node.SetSelected(false);
    }
}

void TDGraphDisplay::StyleNodesInScope(const std::function<void(IGraphNode&)>& style)
{
    if (!HasNodes()) {
        return;
    }
    emit OnChanging();
    if (!HasNodes()) { // a handler of the change may have emptied the map
        return;
    }
    // The scope is taken after OnChanging, so it reflects any change the handlers made.
    for (const std::shared_ptr<IGraphNode>& node : NodesInScope()) {
        style(*node);
    }
    update();
}

void TDGraphDisplay::SetNodesFont(const TNodeFont& font)
{
    StyleNodesInScope([&](IGraphNode& node) { node.SetFont(font); });
}

void TDGraphDisplay::SetNodesColor(TColor color)
{
    StyleNodesInScope([&](IGraphNode& node) { node.SetColor(color); });
}

void TDGraphDisplay::SetNodesShape(std::uint8_t shape)
{
    StyleNodesInScope([&](IGraphNode& node) { node.SetShape(shape); });
}

void TDGraphDisplay::SetNodesSize(int size)
{
    StyleNodesInScope([&](IGraphNode& node) { node.SetSize(size); });
}

QString TDGraphDisplay::GetNodeAttribute(int index, const QString& variable) const
{
    const std::shared_ptr<IGraphNode> node = NodeAt(index);
    if (!node || !m_subjects) {
        return QString();
    }
    const QStringList names = m_subjects->GetVariableNames();
    // The variable is found without regard to case, and the first matching name is used. The value
    // comes back lower-cased. The result is empty when the variable is missing or the node's row
    // is too short to hold it.
    const QString wanted = variable.toLower();
    int column = -1;
    for (int name = 0; name < names.size(); ++name) {
        if (names[name].toLower() == wanted) {
            column = name;
            break;
        }
    }
    const QStringList row = m_subjects->GetAttributeRow(node->GetID());
    if (column < 0 || column >= row.size()) {
        return QString();
    }
    return row[column].toLower();
}

namespace {
/// The entry whose value equals the text without regard to case.
const std::pair<QString, qint64>* FindCategory(const TCategoryList& categories, const QString& value)
{
    for (const auto& category : categories) {
        // The first entry whose text matches case-insensitively is returned, as a pointer into the
        // caller's list.
        if (category.first.compare(value, Qt::CaseInsensitive) == 0) {
            return &category;
        }
    }
    return nullptr;
}
} // namespace

template <typename Apply, typename Fallback>
void TDGraphDisplay::StyleByAttribute(const QString& variable, TCategoryList& categories, Apply apply,
                                      Fallback fallback)
{
    if (!HasNodes()) {
        return;
    }
    // Styling by attribute applies to all nodes, so the selection is cleared before OnChanging is
    // sent.
    m_model->UnselectAll();
    emit OnChanging();
    for (auto& category : categories) {
        // The caller's category texts are lower-cased in place, because the list is taken by
        // non-const reference.
        category.first = category.first.toLower();
    }
    // By index, re-reading the count: a handler above may have copied the model.
    for (int index = m_model->Count() - 1; index >= 0; --index) {
        const std::shared_ptr<IGraphNode> node = m_model->GetNode(index);
        if (!node) {
            continue;
        }
        const auto* category = FindCategory(categories, GetNodeAttribute(index, variable));
        // A node whose value matches no category gets the default through the fallback. For
        // example, with categories "red" and "blue", a node with value "green" or with no value
        // for the variable gets the default.
        if (category) {
            apply(*node, category->second);
        } else {
            fallback(*node);
        }
    }
    update();
}

void TDGraphDisplay::ColorByAttribute(const QString& variable, TCategoryList& categories)
{
    StyleByAttribute(
        variable, categories, [](IGraphNode& node, qint64 value) { node.SetColor(TColor(value)); },
        [](IGraphNode& node) { node.SetColor(DefaultNodeColor); });
}

void TDGraphDisplay::ShapeByAttribute(const QString& variable, TCategoryList& categories)
{
    StyleByAttribute(
        variable, categories, [](IGraphNode& node, qint64 value) { node.SetShape(std::uint8_t(value)); },
        [](IGraphNode& node) { node.SetShape(DefaultNodeShape); });
}

void TDGraphDisplay::SizeByAttribute(const QString& variable, TCategoryList& categories)
{
    StyleByAttribute(
        variable, categories, [](IGraphNode& node, qint64 value) { node.SetSize(int(value)); },
        [](IGraphNode& node) { node.SetSize(DefaultNodeSize); });
}

void TDGraphDisplay::SetSelectedEnabled(bool enabled)
{
    if (!HasNodes()) {
        return;
    }
    // OnDisablingNodes goes out before any change and OnDisableNodes after the repaint. Each
    // node's OnManualAction is sent before its state changes.
    emit OnDisablingNodes();
    // By index with the count read each time: OnManualAction handlers take snapshots inside this loop.
    for (int index = 0; m_model && index < m_model->Count(); ++index) {
        const std::shared_ptr<IGraphNode> node = m_model->GetNode(index);
        if (!node || !node->GetSelected()) {
            continue;
        }
        emit OnManualAction(node->GetID(), enabled);
        node->SetEnabled(enabled);
        UnselectIfHidden(*node);
    }
    update();
    emit OnDisableNodes();
}

void TDGraphDisplay::SetAllEnabled(bool enabled)
{
    if (!HasNodes()) {
        return;
    }
    emit OnDisablingNodes();
    if (enabled) {
        m_model->EnableAll();
    } else {
        m_model->DisableAll();
    }
    update();
    emit OnDisableNodes();
}

void TDGraphDisplay::SetUnselectedEnabled(bool enabled)
{
    if (!HasNodes()) {
        return;
    }
    // The selection is flipped so that SetSelectedEnabled works on the unselected nodes, then
    // flipped back. The model is checked again because SetSelectedEnabled's loop also allows for
    // the model vanishing.
    m_model->InverseSelection();
    SetSelectedEnabled(enabled);
    if (m_model) {
        m_model->InverseSelection();
    }
    update();
}

void TDGraphDisplay::EnableByAttribute(const QString& variable, const TCategoryList& categories)
{
    if (!HasNodes()) {
        return;
    }
    emit OnDisablingNodes();
    for (int index = m_model->Count() - 1; index >= 0; --index) {
        const std::shared_ptr<IGraphNode> node = m_model->GetNode(index);
        if (!node) {
            continue;
        }
        // Nodes whose value matches no category keep their state; there is no fallback here,
        // unlike styling. A category value of 0 disables a node, and any other value enables it.
        const auto* category = FindCategory(categories, GetNodeAttribute(index, variable));
        if (!category) {
            continue;
        }
        node->SetEnabled(category->second != 0);
        UnselectIfHidden(*node);
    }
    update();
    emit OnDisableNodes();
}

void TDGraphDisplay::LabelsFromAttribute(const QString& variable)
{
    if (!HasNodes() || !m_subjects || variable.isEmpty()) {
        return;
    }
    const QStringList names = m_subjects->GetVariableNames();
    int column = -1;
    for (int name = 0; name < names.size(); ++name) {
        if (names[name].compare(variable, Qt::CaseInsensitive) == 0) {
            column = name;
            break;
        }
    }
    if (column < 0) {
        return;
    }
    // Each node finds its subject by ID, so nodes appended after a later edit still get their own label.
    const TStringMatrix& data = m_subjects->Data();
    for (int index = 0; index < m_model->Count(); ++index) {
        const std::shared_ptr<IGraphNode> node = m_model->GetNode(index);
        // A node whose ID is not in the table keeps its label. GetCell takes the column before the
        // row.
        const int row = node ? m_subjects->IndexOfID(node->GetID()) : -1;
        if (row >= 0 && column < data.ColCount()) {
            node->SetLabel(data.GetCell(column, row));
        }
    }
    update();
}

void TDGraphDisplay::SetClusters(const QStringList& lines, const QString& colors)
{
    if (!HasNodes() || lines.isEmpty()) {
        return;
    }
    m_clusterColors = colors;
    m_model->ResetClusters();
    // Each word of line i that names a node puts that node in cluster i. Unknown IDs are skipped.
    // An ID listed on several lines ends up in the cluster of the last one.
    for (int line = 0; line < lines.size(); ++line) {
        for (const QString& word : SplitToList(lines[line])) {
            const int index = FindNodeByID(word);
            if (index >= 0) {
                m_model->GetNode(index)->SetCluster(line);
            }
        }
    }
    // The cluster count is the number of lines, including lines where no ID was found.
    m_model->SetClusterCount(int(lines.size()));
    update();
}

// ---- Painting -------------------------------------------------------------------------------------------

TMapScene TDGraphDisplay::Scene() const
{
    // The scene holds raw pointers to the model and drawers, which are valid only while this
    // widget keeps its shared pointers, such as during the paint call that uses them.
    TMapScene scene;
    scene.Model = m_model.get();
    scene.NodeDrawer = m_nodeDrawer.get();
    scene.ClusterDrawer = m_clusterDrawer.get();
    scene.ClusterColors = m_clusterColors;
    scene.DefaultClusterColor = m_defaultClusterColor;
    scene.Background = ColorToQColor(m_color);
    scene.ClientRect = rect();
    if (m_rubberBanding) {
        // QRect built from two corners includes both corners, so the adjustment makes the width
        // the difference of the edges. For example, Left 10 and Right 20 give width 10 instead of
        // 11.
        scene.Band =
            QRect(QPoint(m_bandRect.Left, m_bandRect.Top), QPoint(m_bandRect.Right, m_bandRect.Bottom))
                .adjusted(0, 0, -1, -1);
    }
    scene.Border = m_border;
    scene.Ctl3D = m_ctl3D;
    return scene;
}

void TDGraphDisplay::PaintTo(QPainter& painter)
{
    PaintMap(painter, Scene());
}

void TDGraphDisplay::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    PaintTo(painter);
}

// ---- Keys, mouse, hint ----------------------------------------------------------------------------------

bool TDGraphDisplay::event(QEvent* event)
{
    if (event->type() == QEvent::ToolTip) {
        const auto* help = static_cast<QHelpEvent*>(event);
        const int index = HitTest(help->pos().x(), help->pos().y());
        const QString hint = index >= 0 ? HintText(index) : QString();
        // Without a hint, any tooltip is hidden and the event is ignored. The event still counts
        // as handled, so QWidget never shows a tooltip of its own.
        if (hint.isEmpty()) {
            QToolTip::hideText();
            event->ignore();
        } else {
            // The tool tip breaks lines at LF; the hint's own lines are joined by CR LF.
            QToolTip::showText(help->globalPos(), QString(hint).remove(QLatin1Char('\r')), this);
        }
        return true;
    }
    return QWidget::event(event);
}

void TDGraphDisplay::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Up:
    case Qt::Key_Down:
        // The control wants the arrow keys, so a scrolling parent does not take them.
        event->accept();
        return;
    case Qt::Key_Delete:
        // Delete does not remove nodes: it reports each selected ID through OnDeleteNode, then
        // disables the selected nodes. Nothing happens while a node is being dragged.
        event->accept();
        if (!HasNodes() || m_dragging) {
            return;
        }
        for (int index = 0; m_model && index < m_model->Count(); ++index) {
            const std::shared_ptr<IGraphNode> node = m_model->GetNode(index);
            if (node && node->GetSelected()) {
                emit OnDeleteNode(node->GetID());
            }
        }
        SetSelectedEnabled(false);
        emit OnDeleteNodes();
        return;
    default:
        QWidget::keyPressEvent(event);
    }
}

void TDGraphDisplay::mousePressEvent(QMouseEvent* event)
{
    const QPoint point = event->position().toPoint();
    const int hit = HitTest(point.x(), point.y());
    const std::shared_ptr<IGraphNode> pressed = NodeAt(hit);
    // The offset is taken for every button and is measured from the label's corner, not the node's
    // centre. A press on no node sets (-1, -1), which mouseMoveEvent treats as "do not move".
    m_dragOffset = pressed ? point - pressed->GetLabelPos() : QPoint(-1, -1);
    // A non-left button, or a map without nodes, only causes a repaint.
    if (event->button() != Qt::LeftButton || !HasNodes()) {
        update();
        return;
    }
    m_bandRect = TGraphRect();
    m_bandOrigin = point;
    if (!pressed) {
        // The selection count at press time is kept so that the release sends OnChanging only when
        // this press has not already sent it.
        m_selectedAtPress = m_model->SelectedCount();
        if (m_selectedAtPress > 0) {
            emit OnChanging();
        }
        if (m_model) {
            m_model->UnselectAll();
        }
        SetCurrentNode(-1);
        m_dragAnnouncedNode = -1;
        m_shiftDown = false;
        m_ctrlDown = false;
        m_dragging = false;
        m_rubberBanding = true;
        emit OnUnselectAll();
    } else {
        emit OnChanging();
        m_shiftDown = event->modifiers().testFlag(Qt::ShiftModifier);
        m_ctrlDown = event->modifiers().testFlag(Qt::ControlModifier);
        SetCurrentNode(hit);
        // Without Shift, pressing an unselected node makes it the only selected one. Pressing an
        // already selected node keeps the group, so the group stays intact.
        if (!m_shiftDown && !pressed->GetSelected() && m_model) {
            m_model->UnselectAll();
        }
        m_dragging = true;
        // The state before the press is kept for the Shift toggle on release, since the node is
        // selected right away.
        m_wasSelected = pressed->GetSelected();
        pressed->SetSelected(true);
    }
    update();
}

void TDGraphDisplay::UpdateBand(QPoint pointer)
{
    // The band is normalised whatever way the pointer moves. For example, origin (50, 40) and
    // pointer (20, 60) give Left 20, Top 40, Right 50, Bottom 60.
    m_bandRect.Left = std::min(m_bandOrigin.x(), pointer.x());
    m_bandRect.Top = std::min(m_bandOrigin.y(), pointer.y());
    m_bandRect.Right = std::max(m_bandOrigin.x(), pointer.x());
    m_bandRect.Bottom = std::max(m_bandOrigin.y(), pointer.y());
}

void TDGraphDisplay::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint point = event->position().toPoint();
    if (m_rubberBanding) {
        UpdateBand(point);
        update();
        return;
    }
    if (m_dragging) {
        const std::shared_ptr<IGraphNode> node = NodeAt(m_currentNode);
        if (!node) {
            return;
        }
        const QPoint corner = node->GetLabelPos();
        // Moves within two pixels of the label's corner are ignored.
        if (std::abs(corner.x() - point.x()) <= 2 && std::abs(corner.y() - point.y()) <= 2) {
            return;
        }
        // Dragging needs a press strictly right of and below the label's corner. A press exactly
        // on the corner gives offset (0, 0), and the label does not move.
        if (m_dragOffset.x() > 0 && m_dragOffset.y() > 0) {
            const QPoint moved = point - m_dragOffset;
            // OnChanging is sent once per drag of a node, when the label first moves more than a
            // pixel. m_dragAnnouncedNode is reset on release.
            if (m_dragAnnouncedNode != m_currentNode &&
                (std::abs(moved.x() - corner.x()) > 1 || std::abs(moved.y() - corner.y()) > 1)) {
                m_dragAnnouncedNode = m_currentNode;
                emit OnChanging();
            }
            node->SetLabelPos(moved);
            if (moved != corner) {
                node->SetLabelMoved(true);
            }
        }
        update();
        return;
    }
    // Outside a gesture the hint follows the pointer: hide it when the pointer leaves its node.
    if (HitTest(point.x(), point.y()) < 0) {
        QToolTip::hideText();
    }
}

void TDGraphDisplay::mouseReleaseEvent(QMouseEvent* event)
{
    m_dragAnnouncedNode = -1;
    if (event->button() == Qt::RightButton) {
        // A right-button release opens the menu at the pointer and leaves any gesture in progress
        // untouched.
        m_graphMenu->popup(mapToGlobal(event->position().toPoint()));
        return;
    }
    // Only the button that began a gesture ends it; a stray middle button changes nothing.
    if (event->button() != Qt::LeftButton) {
        return;
    }
    if (m_rubberBanding) {
        // When nodes were selected at press time, OnChanging has already gone out. Otherwise it is
        // sent only if the band actually takes in nodes.
        if (m_selectedAtPress <= 0 && m_model && m_model->CountInRect(m_bandRect) > 0) {
            emit OnChanging();
        }
        m_rubberBanding = false;
        if (m_model) {
            m_model->UnselectAll();
            // The selection is replaced by the nodes inside the band rather than added to.
            m_model->SelectInRect(m_bandRect);
        }
        m_bandRect = TGraphRect();
        update();
        emit OnUnselectAll();
        return;
    }
    // A handler may have rebuilt the model since the press.
    const std::shared_ptr<IGraphNode> node = NodeAt(m_currentNode);
    const bool shift = m_shiftDown;
    const bool ctrl = m_ctrlDown;
    m_shiftDown = false;
    m_ctrlDown = false;
    m_dragging = false;
    // Shift takes precedence over Ctrl. Shift toggles from the state before the press: a node that
    // was selected ends up unselected, even though the press selected it. Ctrl toggles the node's
    // enabled state instead.
    if (node && shift) {
        node->SetSelected(!m_wasSelected);
    } else if (node && ctrl) {
        emit OnDisablingNodes();
        node->SetEnabled(!node->GetEnabled());
        // A node that has just become hidden must not stay the invisible target of the next styling.
        if (m_model) {
            UnselectIfHidden(*node);
        }
        emit OnDisableNodes();
    }
    update();
}
