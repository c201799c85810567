// SPDX-License-Identifier: MIT
// The page that shows one map of the pile-sort workbench: scaling, layout, zoom, styling tools, the manual
// include/exclude list, the query panel and the cluster panel.
#pragma once

#include "core/uPilesortsMemento.h"
#include "core/utmat.h"
#include "network/ui/DGraphDisplay.h"

#include <QHash>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <memory>
#include <utility>
#include <vector>

class IGraphTabHost;
class QFont;
class QFontDialog;
class QFrame;
class QLabel;
class QListWidget;
class QListWidgetItem;
class QPlainTextEdit;
class QSplitter;
class QToolButton;
class TScrollBoxEx;
class TSubjects;
class TfrmClusterSelectionLogic;
class TfrmObjectSpaceQueryIntf;
class TGraphPrinter;
struct TGraphTabTestAccess;

/// \brief One map page of the display window ("Items MDS" or "Resp. MDS").
///
/// `ShowMap` scales a proximity matrix reduced to the enabled subjects and builds or updates the map from
/// the configuration; the page keeps the unzoomed node positions and the scroll state, which undo snapshots
/// take with `CaptureView` and hand back to `RestoreView`. Its widgets are its own: the display window and
/// the manager reach the map through the methods below. Enabled flags travel between map and subjects by ID,
/// never by position.
class TfrmGraphTab : public QWidget
{
    Q_OBJECT
public:
    explicit TfrmGraphTab(QWidget* parent = nullptr);
    ~TfrmGraphTab() override;

    /// Borrowed; none allowed. The manager's side of the page.
    void SetHost(IGraphTabHost* host) { m_host = host; }
    IGraphTabHost* Host() const { return m_host; }

    /// Scales prox (square, at least one row) reduced to the enabled subjects and shows the result; a failed
    /// scaling says so and leaves the map as it was.
    void ShowMap(const tsmat& prox, TSubjects& subjects, bool similarities);
    /// An empty map in the fitted view; the matrices emptied.
    void ClearGraph();
    /// Every node enabled exactly when its subject (by ID) is: the map shows flags changed elsewhere without
    /// a new scaling.
    void TakeEnabledFromSubjects();
    /// The query boxes cleared, the cluster panel closed, the manual list emptied and hidden.
    void ResetQuery();
    /// The subjects' enabled flags as they stand become the filter's record, against which ReapplyFilter
    /// tells what the next edit changed: the manager calls it before the data are replaced. It holds every
    /// subject, whether or not the map was drawn with it.
    void RecordFlags();
    /// After an edit of the subjects was taken over, before the map is drawn again: the query panel takes the
    /// edited table and, while filtering by a query that leaves subjects out (before or after the edit) or
    /// by manual decisions, sets every subject's enabled flag from the query with the manual decisions on
    /// top, so that what the boxes and the words say is what is enabled. An enabled flag the edit itself
    /// changed (against the record RecordFlags made) becomes a manual decision, as a change made on the map
    /// does. A subject new to the table takes the query's verdict, unless flagsTyped says the edit showed
    /// and read back its flag (an attribute table): then its flag is the user's too. Without such a filter
    /// the flags stay as the edit set them.
    void ReapplyFilter(bool flagsTyped);
    void FocusQuery();
    void SetHeader(const QString& text);
    /// The cluster panel over the subjects' partitions, opened on its first one.
    void ShowClusterPanel(TSubjects& subjects);
    void CloseClusterPanel();
    /// Sizes the map to width x height and keeps the scroll proportions; with scaleModel the nodes move
    /// with the zoom, and a size that no longer exceeds the box gives the fitted view instead.
    void ZoomTo(int width, int height, bool scaleModel);
    /// The query panel's result: the memo text, then the IDs enabled (filtering) or selected (selection),
    /// with the manual list's decisions on top.
    void ApplyQuery(const QString& text, const QString& ids);
    /// The fit message: the scroll state reset and the map fitted to the box. Posted by the manager when the
    /// main window is first shown.
    void PostFitMap();
    void FitMap();

    /// Zoom In and Zoom Out, as the tool buttons.
    void ZoomIn();
    void ZoomOut();
    /// The nodes back to their unzoomed places in the fitted view.
    void ResetView();
    void SaveScrollState();
    void ResetScrollState();
    void FitToBox();
    /// Enable All, as its button.
    void EnableAll();
    /// The map's disable request: the selection, or after a confirmation every node.
    void DisableRequest();
    /// The enabling dialog, then the query applied again.
    void EnableRequest();
    void EnableDialog();
    /// The cluster panel's report: lines of member IDs and a colour per line; disabled nodes are dropped.
    void ClusterPanelChanged(const QString& lines, const QString& colors);
    /// The line without the words that name a disabled node of the map (whole words, by node ID).
    QString RemoveDisabledMembers(const QString& line) const;
    /// The manual list: every value of the subjects' key column, grayed.
    void FillManualList();
    /// The manual decision on an ID: ticked (true) or unticked (false); the panel shows.
    void ManualNodeAction(const QString& id, bool state);
    void ManualNodeDeleted(const QString& id);
    /// The manual list's close button: every decision grayed, the list hidden, the query applied again.
    void CloseManualList();
    void MaximizeManualList();
    void MinimizeManualList();

    /// The view state an undo snapshot keeps: the map control's size, the saved scroll state, the unzoomed
    /// node places and the query.
    TGeometryData CaptureView() const;
    /// Puts a captured view state back: the scroll state and unzoomed places, the size (when the capture
    /// had one, the nodes left where they are) and the query with its manual list.
    void RestoreView(const TGeometryData& view);
    /// A copy of the map's model for an undo snapshot, sharing what did not change with earlier (may be
    /// null), the copy captured before it.
    std::shared_ptr<const TCustomGraphModel>
    CaptureModel(const std::shared_ptr<const TCustomGraphModel>& earlier) const;
    /// The map shows a copy of model.
    void AdoptModel(const TCustomGraphModel& model);
    /// The model the map's undo goes back to becomes a copy of model.
    void AdoptUndoModel(const TCustomGraphModel& model);
    /// The map shows a copy of the model its undo goes back to.
    void RestoreModelFromUndo();
    /// The model the map's undo goes back to becomes a copy of the map as it stands.
    void KeepModelForUndo();
    /// The model the map's undo goes back to emptied.
    void ClearUndoModel();
    /// How many nodes the map has; 0 before a map was drawn.
    int NodeCount() const;
    /// The nodes' IDs with their enabled flags, in node order.
    std::vector<std::pair<QString, bool>> EnabledByID() const;
    /// The side this page shows: its icon in the title strip (the other side's is hidden).
    void ShowSideIcon(bool items);
    /// The scaling's report in the title strip ("Nodes: ..., Iterations: ..., Stress: ...").
    QString InfoText() const;
    /// The map's part of a picture or print: the title strip's caption and report with their fonts, the map
    /// control and the area of it the box shows.
    void DescribePicture(TGraphPrinter& picture) const;
    /// One row per enabled subject (n x 2): the scaling configuration the coordinate grids show.
    const tsmat& Coordinates() const { return m_coordinates; }
    TSubjects* Subjects() const { return m_subjects; }
    QString QueryText() const { return m_queryText; }
    QString QueryIDs() const { return m_queryIDs; }
    QString LabelVariable() const { return m_labelVariable; }
    const timat& PixelCoords() const { return m_pixelCoords; }

signals:
    /// The map control's change signals, passed on as they come (before the change): a host takes its
    /// snapshot on them.
    void MapChanging();
    void DisablingNodes();

protected:
    /// A press on the map gives it the keyboard focus.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    /// The tests reach the widgets and the view state through it (tests/pilesorts/GraphTabTestAccess.h).
    friend struct TGraphTabTestAccess;

    /// The page's widgets, top to bottom and left to right: the title strip, the map area with the right
    /// column beside it, the query in words below, then the controls' connections.
    void BuildLayout();
    /// The title strip: the icons of both sides, the caption and the scaling's report. bold receives the
    /// caption's bold face, which the other captions of the page share.
    QWidget* BuildTitleStrip(QFont& bold);
    /// The scroll box with the map control in it.
    void BuildMapArea(QSplitter* parent);
    /// The column right of the map: graphic controls, the manual list, the query and cluster panels.
    void BuildRightColumn(QSplitter* parent, const QFont& bold);
    /// The styling, selection, zoom and enabling buttons in three rows under a caption.
    QFrame* BuildGraphicControls(QWidget* column, const QFont& bold);
    /// The manual include/exclude list with its close and size buttons; hidden.
    QFrame* BuildManualPanel(QWidget* column);
    /// The query panel above the cluster panel's frame (hidden until clusters are shown).
    QSplitter* BuildQueryAndClusterPanels(QWidget* column);
    /// The header and the query in words below the map.
    void BuildQueryMemo(QSplitter* parent, const QFont& bold);
    /// The buttons and the manual list to the page's handlers.
    void ConnectControls();
    void WireMapEvents();
    void BindQueryPanel();
    void NodeColorClick();
    void NodeShapeClick();
    void NodeSizeClick();
    void NodeFontClick();
    void LabelsClick();
    void ClustersClick();
    void ShowHideRequest();
    void MapNodesChanged();
    /// Hand-made changes of enabled flags become manual decisions before the query runs again.
    void RecordHandEdits();
    void ManualListItemChanged(QListWidgetItem* item);
    /// The ID lines' item by ID (exact case), or null.
    QListWidgetItem* ManualItem(const QString& id) const;
    void ShowManualPanel();
    /// The manual list's unticked and ticked IDs, in list order.
    void ManualDecisions(QStringList& exclude, QStringList& include) const;
    /// The memo's words for the query text with the manual decisions on top.
    QString MemoText(const QString& text) const;
    /// A new item of the manual list with its decision (tick, untick or grayed).
    void AddManualItem(const QString& id, Qt::CheckState state);
    void SetAllManualGrayed();
    /// DataChanged := true (DataProcessed := false) through the host, or directly without one.
    void MarkDataChanged();
    void RefreshAttributeTabs();
    /// The subject row of a node (by its ID), or −1.
    int SubjectRowOfNode(int node) const;
    /// Sets the node's flag and its subject's row (by ID).
    void SetNodeAndSubjectEnabled(int node, bool enabled);
    /// The map control's client rectangle shrunk by the scroll bars and the margins.
    TGraphRect ViewRect(int width, int height) const;
    void ExpandPixelCoords();
    void RealignBaseCoords();
    void CopyEnabledBaseCoords(const timat& scaled);
    void RestoreBasePositions();
    /// A new size of the box: the unzoomed places laid out for it and, unless zoomed in, the fitted view.
    void FollowBox();
    /// The point of a layout in a box of size from at the same place of the layout in a box of size to.
    QPoint RelayPoint(QPoint point, QSize from, QSize to) const;
    /// A box large enough to hold a layout (its view rectangle has a positive half extent on both axes).
    bool CanLayOutIn(QSize box) const;
    bool FilteringMode() const;
    /// The query last reported and the manual list, for an undo snapshot.
    TMapQueryState QueryState() const;
    /// Puts a snapshot's query with its boxes, manual list and memo back; the nodes are left alone (the
    /// snapshot's map brings them back).
    void RestoreQueryState(const TMapQueryState& state);
    /// The query panel's boxes as they stand.
    QList<TQueryBoxState> BoxStates() const;
    /// The query last applied leaves some node out (while filtering, those nodes are disabled).
    bool QueryLeavesNodesOut() const;

    IGraphTabHost* m_host = nullptr;
    TSubjects* m_subjects = nullptr;
    TfrmObjectSpaceQueryIntf* m_queryPanel = nullptr;
    TfrmClusterSelectionLogic* m_clusterPanel = nullptr;
    QString m_queryText;
    QString m_queryIDs;
    /// The boxes that made m_queryText: those of the last query applied, bound or restored.
    QList<TQueryBoxState> m_appliedBoxes;
    timat m_pixelCoords;
    QString m_labelVariable;
    /// The node IDs BaseCoords' rows belong to after the last realignment.
    QStringList m_baseIDs;
    /// The nodes of a Delete reported by the control and not yet put in the manual list (MapNodesChanged).
    QStringList m_deletedIDs;
    /// The subjects' flags before the data were last replaced, by lower-cased ID (RecordFlags).
    QHash<QString, bool> m_recordedFlags;
    /// The query state captured last, whose unchanged lists the next capture shares.
    mutable TMapQueryState m_capturedQuery;
    /// The size of the box BaseCoords are laid out for; invalid while there is no layout.
    QSize m_layoutBox;
    bool m_fillingManualList = false;
    bool m_bindingQuery = false;

    // Components.
    QLabel* lbTitleLabel = nullptr;
    QLabel* lbInfoLabel = nullptr;
    QLabel* ItemImage = nullptr;
    QLabel* RespImage = nullptr;
    TScrollBoxEx* sbScrollBox = nullptr;
    TDGraphDisplay* grGraph = nullptr;
    QToolButton* tbNodeColor = nullptr;
    QToolButton* tbNodeShape = nullptr;
    QToolButton* tbNodeSize = nullptr;
    QToolButton* tbNodeFont = nullptr;
    QToolButton* tbLabels = nullptr;
    QToolButton* tbClusters = nullptr;
    QToolButton* tbSelectAll = nullptr;
    QToolButton* tbInverse = nullptr;
    QToolButton* tbZoomIn = nullptr;
    QToolButton* tbZoomOut = nullptr;
    QToolButton* tbEnableAll = nullptr;
    QToolButton* tbShowHideDisabled = nullptr;
    QFrame* pnlManualControl = nullptr;
    QToolButton* sbManualSelectionClose = nullptr;
    QListWidget* clbManualIDList = nullptr;
    QToolButton* sbMinimize = nullptr;
    QToolButton* sbMaximize = nullptr;
    QFrame* pnCategoryTree = nullptr;
    QSplitter* spToolTopBottom = nullptr;
    QFrame* pnlClustering = nullptr;
    QToolButton* sbClosePartitionWindow = nullptr;
    QLabel* HdrPanel = nullptr;
    QPlainTextEdit* memObjSpaceQuery = nullptr;

    /// Attribute of the last styling, enabling or labels dialog, or "All/Selected nodes".
    QString DialogAttribute;
    TColor LastColor = 255;
    TCategoryList ColorCategories;
    std::uint8_t LastShape = 0;
    TCategoryList ShapeCategories;
    int LastSize = 11;
    TCategoryList SizeCategories;
    TCategoryList EnableCategories;
    /// One row per enabled subject (n x 2): the scaling configuration; the coordinate grids show it.
    tsmat m_coordinates;
    /// Node positions for the unzoomed view, in node order; undo snapshots keep them.
    timat BaseCoords;
    int HorzRange = 0;
    int HorzPosition = 0;
    int VertRange = 0;
    int VertPosition = 0;
};
