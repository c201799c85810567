// SPDX-License-Identifier: MIT
#include "pilesorts/fGraphTab.h"

#include "core/uAttributeFilter.h"
#include "core/uCommonObjects.h"
#include "core/uGlobalVars.h"
#include "core/uLogSink.h"
#include "core/ui/uMainIcons.h"
#include "network/uGraphUtils.h"
#include "network/uStylingRules.h"
#include "network/ui/fClusterSelectionLogic.h"
#include "network/ui/fColoring.h"
#include "network/ui/fEnabling.h"
#include "network/ui/fLabeling.h"
#include "network/ui/fObjectSpaceQueryIntf.h"
#include "network/ui/fShaping.h"
#include "network/ui/fSizing.h"
#include "network/ui/uGraphPrinter.h"
#include "network/ui/uMapDrawers.h"
#include "pilesorts/uGraphTabHost.h"
#include "pilesorts/uScrollBoxEx.h"
#include "platform/uDialogs.h"
#include "platform/uEvents.h"

#include <QFontDialog>
#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHash>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QScreen>
#include <QSignalBlocker>
#include <QSplitter>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <functional>
#include <utility>

namespace {

// Each zoom step multiplies the map's width and height by this factor, and a step out divides by
// it: a map 800 wide becomes 960 on Zoom In and 800 again on Zoom Out. ZoomTo scales the node
// positions of the model by the same factor, so nodes keep their place relative to the resized
// map.
constexpr double ZoomFactor = 1.2;
/// The manual list's height when restored.
constexpr int ManualPanelHeight = 95;

// std::nearbyint rounds with the current rounding mode, which by default sends a half to the even
// neighbour: 2.5 gives 2, 3.5 gives 4 and -1.5 gives -2. Zoom sizes, scroll positions, relayed
// points and the iteration count in the info line all go through here.
int RoundHalfEven(double value)
{
    return int(std::nearbyint(value));
}

/// Lines of a text ended by CR LF (or LF), without the empty ones.
QStringList NonEmptyLines(const QString& text)
{
    QStringList lines;
    // Splitting on LF alone and then chopping one trailing CR handles both CR LF and LF endings:
    // "a\r\n\r\nb\r\n" gives "a" and "b". A line of blanks is not empty and is kept as it stands.
    for (const QString& line : text.split(QLatin1Char('\n'))) {
        QString trimmed = line;
        if (trimmed.endsWith(QLatin1Char('\r'))) {
            trimmed.chop(1);
        }
        if (!trimmed.isEmpty()) {
            lines.append(trimmed);
        }
    }
    return lines;
}

// No blank after the comma: {"3", "7"} gives "3,7", which is how MemoText lists the manual
// exceptions.
QString JoinIDs(const QStringList& ids)
{
    return ids.join(QLatin1Char(','));
}

/// A small drawn image for a tool button, so the page needs no icon theme.
QIcon DrawnIcon(const std::function<void(QPainter&)>& draw)
{
    // The callback paints on a transparent 16×16 pixmap, so anything it leaves unpainted shows the
    // button's background.
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    draw(painter);
    return QIcon(pixmap);
}

QIcon ToolIcon(const QString& glyph, const QColor& color)
{
    // One glyph in bold 13-pixel Arial, centred in a transparent 16×16 square and drawn in the
    // given colour. The glyph and colour are all that tells the buttons of the first two rows
    // apart.
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(13);
    font.setBold(true);
    painter.setFont(font);
    painter.setPen(color);
    painter.drawText(QRect(0, 0, 16, 16), Qt::AlignCenter, glyph);
    return QIcon(pixmap);
}

QToolButton* MakeToolButton(QWidget* parent, const QString& name, const QString& hint, const QIcon& icon)
{
    // Every tool button of the Graphic Controls rows is built here: a fixed 26×24 size, raised
    // only under the mouse, with its hint as the tooltip and its name set as the object name.
    auto* button = new QToolButton(parent);
    button->setObjectName(name);
    button->setToolTip(hint);
    button->setIcon(icon);
    button->setAutoRaise(true);
    button->setFixedSize(26, 24);
    return button;
}

QToolButton* MakeTitleButton(QWidget* parent, const QString& name, const QString& caption)
{
    // The caption is text ("X", an arrow), not an icon, and the fixed 18×16 size fits inside the
    // 18-pixel bar of MakeTitleBar. A null parent is allowed: MakeTitleBar reparents the button
    // when it is handed in.
    auto* button = new QToolButton(parent);
    button->setObjectName(name);
    button->setText(caption);
    button->setAutoRaise(true);
    button->setFixedSize(18, 16);
    return button;
}

QFrame* MakeTitleBar(QWidget* parent, const QString& caption, QToolButton* closeButton)
{
    // A grey strip with a white bold caption. The caption takes all the stretch, so a close button
    // added after it sits at the right end of the bar.
    auto* bar = new QFrame(parent);
    bar->setAutoFillBackground(true);
    QPalette palette = bar->palette();
    palette.setColor(QPalette::Window, QColor(0x80, 0x80, 0x80));
    palette.setColor(QPalette::WindowText, Qt::white);
    bar->setPalette(palette);
    auto* layout = new QHBoxLayout(bar);
    layout->setContentsMargins(4, 0, 1, 0);
    auto* label = new QLabel(caption, bar);
    QFont bold = label->font();
    bold.setBold(true);
    label->setFont(bold);
    layout->addWidget(label, 1);
    // Without a close button the bar shows only its caption.
    if (closeButton) {
        closeButton->setParent(bar);
        layout->addWidget(closeButton);
    }
    bar->setFixedHeight(18);
    return bar;
}

QFont ToQFont(const TNodeFont& font)
{
    // QFont has no colour, so TNodeFont.Color is dropped here; NodeFontClick keeps it aside and
    // gives it back through FromQFont.
    QFont result(font.Name);
    result.setPointSize(font.Size);
    result.setBold(font.Bold);
    result.setItalic(font.Italic);
    result.setUnderline(font.Underline);
    result.setStrikeOut(font.StrikeOut);
    return result;
}

TNodeFont FromQFont(const QFont& font, TColor color)
{
    TNodeFont result;
    result.Name = font.family();
    // pointSize() is -1 for a font whose size was set in pixels, so such a font is stored as 11
    // points rather than a non-positive size.
    result.Size = font.pointSize() > 0 ? font.pointSize() : 11;
    result.Color = color;
    result.Bold = font.bold();
    result.Italic = font.italic();
    result.Underline = font.underline();
    result.StrikeOut = font.strikeOut();
    return result;
}

} // namespace

TfrmGraphTab::TfrmGraphTab(QWidget* parent) : QWidget(parent)
{
    // BuildLayout must run first: it creates grGraph, sbScrollBox and every label that the
    // following lines and ResetScrollState use.
    BuildLayout();
    grGraph->SetColor(0x00FFFFFF);
    ResetScrollState();
    // The model, both drawers and the map's events are set up only when the display came without a
    // model, so WireMapEvents (and its event filters) runs only in that case.
    if (!grGraph->GetModel()) {
        grGraph->SetModel(std::make_shared<TCustomGraphModel>());
        grGraph->SetNodeDrawer(std::make_shared<TKorvantaNodeDrawer>());
        grGraph->SetClusterDrawer(std::make_shared<TKorvantaClusterDrawer>());
        WireMapEvents();
    }
    // The info line stays empty until ShowMap writes the node count, iterations and stress.
    lbInfoLabel->clear();
}

TfrmGraphTab::~TfrmGraphTab() = default;

void TfrmGraphTab::BuildLayout()
{
    // The page is one column: the title strip, then a vertical splitter whose upper pane is a
    // horizontal splitter (map area, right column) and whose lower pane is the query memo.
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    // Filled by BuildTitleStrip with the title's font made bold; the right column and the memo
    // header reuse it, so BuildTitleStrip has to be called before them.
    QFont bold;
    outer->addWidget(BuildTitleStrip(bold));

    auto* vertical = new QSplitter(Qt::Vertical, this);
    // Neither pane of either splitter can be dragged down to nothing.
    vertical->setChildrenCollapsible(false);
    outer->addWidget(vertical, 1);

    auto* horizontal = new QSplitter(Qt::Horizontal, vertical);
    horizontal->setChildrenCollapsible(false);
    BuildMapArea(horizontal);
    BuildRightColumn(horizontal, bold);
    BuildQueryMemo(vertical, bold);

    // Only the map grows when the window grows; the right column and the memo keep their size, and
    // the memo starts about 70 pixels high under a 600-pixel map pane.
    horizontal->setStretchFactor(0, 1);
    horizontal->setStretchFactor(1, 0);
    vertical->setStretchFactor(0, 1);
    vertical->setStretchFactor(1, 0);
    vertical->setSizes({600, 70});

    // Connected last, when every button, list and title button exists.
    ConnectControls();
}

QWidget* TfrmGraphTab::BuildTitleStrip(QFont& bold)
{
    auto* title = new QWidget(this);
    // A fixed 20-pixel strip: both side icons, the bold title, a 40-pixel gap and the info label,
    // which takes the remaining width. ShowSideIcon later hides the icon that does not belong to
    // this map.
    title->setFixedHeight(20);
    auto* titleLayout = new QHBoxLayout(title);
    titleLayout->setContentsMargins(4, 0, 8, 0);
    ItemImage = new QLabel(title);
    ItemImage->setObjectName(QStringLiteral("ItemImage"));
    ItemImage->setPixmap(CommandIcon(TCommandIcon::ItemsMap).pixmap(16, 16));
    RespImage = new QLabel(title);
    RespImage->setObjectName(QStringLiteral("RespImage"));
    RespImage->setPixmap(CommandIcon(TCommandIcon::RespondentsMap).pixmap(16, 16));
    lbTitleLabel = new QLabel(QStringLiteral("Multi-dimensional Scaling"), title);
    lbTitleLabel->setObjectName(QStringLiteral("lbTitleLabel"));
    bold = lbTitleLabel->font();
    bold.setBold(true);
    lbTitleLabel->setFont(bold);
    lbInfoLabel = new QLabel(title);
    lbInfoLabel->setObjectName(QStringLiteral("lbInfoLabel"));
    titleLayout->addWidget(ItemImage);
    titleLayout->addWidget(RespImage);
    titleLayout->addWidget(lbTitleLabel);
    titleLayout->addSpacing(40);
    titleLayout->addWidget(lbInfoLabel, 1);
    return title;
}

void TfrmGraphTab::BuildMapArea(QSplitter* parent)
{
    // The map lives in a white, frameless scroll box; grGraph is created without a parent and
    // placed as the box's widget.
    sbScrollBox = new TScrollBoxEx(parent);
    sbScrollBox->setObjectName(QStringLiteral("sbScrollBox"));
    sbScrollBox->setFrameShape(QFrame::NoFrame);
    sbScrollBox->setBackgroundRole(QPalette::Base);
    QPalette white = sbScrollBox->palette();
    white.setColor(QPalette::Base, Qt::white);
    white.setColor(QPalette::Window, Qt::white);
    sbScrollBox->setPalette(white);
    sbScrollBox->setAutoFillBackground(true);
    grGraph = new TDGraphDisplay(nullptr);
    grGraph->setObjectName(QStringLiteral("grGraph"));
    sbScrollBox->setWidget(grGraph);
    // Each scroll by the user records both ranges and positions; ZoomTo uses them to keep the
    // scrolled share across a zoom. The page's own scrolling blocks the box's signals so it does
    // not overwrite them.
    connect(sbScrollBox, &TScrollBoxEx::OnHScroll, this, [this]() { SaveScrollState(); });
    connect(sbScrollBox, &TScrollBoxEx::OnVScroll, this, [this]() { SaveScrollState(); });
}

void TfrmGraphTab::BuildRightColumn(QSplitter* parent, const QFont& bold)
{
    auto* column = new QWidget(parent);
    // The right column has a fixed width of 210: the Graphic Controls on top, the manual panel
    // below them and the query and cluster splitter taking all the height left (stretch 1).
    column->setFixedWidth(210);
    auto* columnLayout = new QVBoxLayout(column);
    columnLayout->setContentsMargins(0, 0, 0, 0);
    columnLayout->setSpacing(2);
    columnLayout->addWidget(BuildGraphicControls(column, bold));
    columnLayout->addWidget(BuildManualPanel(column));
    columnLayout->addWidget(BuildQueryAndClusterPanels(column), 1);
}

QFrame* TfrmGraphTab::BuildGraphicControls(QWidget* column, const QFont& bold)
{
    auto* controls = new QFrame(column);
    controls->setFrameShape(QFrame::StyledPanel);
    auto* controlsLayout = new QVBoxLayout(controls);
    controlsLayout->setContentsMargins(2, 2, 2, 2);
    controlsLayout->setSpacing(1);
    auto* controlsCaption = new QLabel(QStringLiteral("  Graphic Controls"), controls);
    controlsCaption->setFont(bold);
    controlsLayout->addWidget(controlsCaption);

    // Each call adds one row widget with a tight horizontal layout to the controls frame and
    // returns both, so each row is filled after the previous one and stacked in order.
    auto addBar = [controls, controlsLayout]() {
        auto* bar = new QWidget(controls);
        auto* layout = new QHBoxLayout(bar);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(1);
        controlsLayout->addWidget(bar);
        return std::make_pair(bar, layout);
    };
    auto [bar1, bar1Layout] = addBar();
    tbNodeColor = MakeToolButton(bar1, QStringLiteral("tbNodeColor"), QStringLiteral("Color"),
                                 ToolIcon(QStringLiteral("\u25CF"), QColor(0xD0, 0x20, 0x20)));
    tbNodeShape = MakeToolButton(bar1, QStringLiteral("tbNodeShape"), QStringLiteral("Shape"),
                                 ToolIcon(QStringLiteral("\u25B2"), QColor(0x20, 0x60, 0xC0)));
    tbNodeSize = MakeToolButton(bar1, QStringLiteral("tbNodeSize"), QStringLiteral("Size"),
                                ToolIcon(QStringLiteral("\u25A0"), QColor(0x20, 0x90, 0x40)));
    tbNodeFont = MakeToolButton(bar1, QStringLiteral("tbNodeFont"), QStringLiteral("Font"),
                                ToolIcon(QStringLiteral("F"), Qt::black));
    tbLabels = MakeToolButton(bar1, QStringLiteral("tbLabels"), QStringLiteral("Labels"),
                              ToolIcon(QStringLiteral("A"), QColor(0x40, 0x40, 0x90)));
    tbClusters = MakeToolButton(bar1, QStringLiteral("tbClusters"), QStringLiteral("Clusters"),
                                DrawnIcon([](QPainter& painter) {
                                    painter.setPen(QPen(QColor(0x90, 0x30, 0x90), 2));
                                    painter.drawEllipse(2, 2, 12, 12);
                                    painter.setBrush(QColor(0x00, 0x7B, 0xDE));
                                    painter.setPen(Qt::NoPen);
                                    painter.drawEllipse(5, 6, 3, 3);
                                    painter.drawEllipse(9, 8, 3, 3);
                                }));
    // The styling buttons sit side by side in this order; the stretch after them keeps the row
    // left-aligned.
    for (QToolButton* button : {tbNodeColor, tbNodeShape, tbNodeSize, tbNodeFont, tbLabels, tbClusters}) {
        bar1Layout->addWidget(button);
    }
    bar1Layout->addStretch(1);

    auto [bar2, bar2Layout] = addBar();
    tbSelectAll = MakeToolButton(bar2, QStringLiteral("tbSelectAll"), QStringLiteral("Select All Nodes"),
                                 ToolIcon(QStringLiteral("\u25A3"), Qt::black));
    tbInverse = MakeToolButton(bar2, QStringLiteral("tbInverse"), QStringLiteral("Inverse Selection"),
                               DrawnIcon([](QPainter& painter) {
                                   painter.setPen(Qt::black);
                                   painter.drawRect(2, 2, 11, 11);
                                   painter.fillRect(3, 3, 5, 10, Qt::black);
                               }));
    tbZoomIn = MakeToolButton(bar2, QStringLiteral("tbZoomIn"), QStringLiteral("Zoom In"),
                              ToolIcon(QStringLiteral("+"), Qt::black));
    tbZoomOut = MakeToolButton(bar2, QStringLiteral("tbZoomOut"), QStringLiteral("Zoom Out"),
                               ToolIcon(QStringLiteral("\u2212"), Qt::black));
    for (QToolButton* button : {tbSelectAll, tbInverse, tbZoomIn, tbZoomOut}) {
        bar2Layout->addWidget(button);
    }
    bar2Layout->addStretch(1);

    auto [bar3, bar3Layout] = addBar();
    // The third row uses text buttons rather than drawn icons.
    tbEnableAll = new QToolButton(bar3);
    tbEnableAll->setObjectName(QStringLiteral("tbEnableAll"));
    tbEnableAll->setText(QStringLiteral("Enable All"));
    tbEnableAll->setToolTip(QStringLiteral("Enable All Nodes"));
    tbShowHideDisabled = new QToolButton(bar3);
    tbShowHideDisabled->setObjectName(QStringLiteral("tbShowHideDisabled"));
    tbShowHideDisabled->setText(QStringLiteral("Show All"));
    tbShowHideDisabled->setToolTip(QStringLiteral("Show Disabled Nodes"));
    // Checkable, because its checked state is what SetShowDisabled is given; ShowHideRequest flips
    // the same state when the request comes from the map.
    tbShowHideDisabled->setCheckable(true);
    bar3Layout->addWidget(tbEnableAll);
    bar3Layout->addWidget(tbShowHideDisabled);
    bar3Layout->addStretch(1);
    return controls;
}

QFrame* TfrmGraphTab::BuildManualPanel(QWidget* column)
{
    // The manual panel always has a fixed height: ManualPanelHeight when restored, or the height
    // MaximizeManualList computes; it is hidden until a manual decision is shown.
    pnlManualControl = new QFrame(column);
    pnlManualControl->setObjectName(QStringLiteral("pnlManualControl"));
    pnlManualControl->setFrameShape(QFrame::StyledPanel);
    pnlManualControl->setFixedHeight(ManualPanelHeight);
    auto* manualLayout = new QVBoxLayout(pnlManualControl);
    manualLayout->setContentsMargins(1, 1, 1, 1);
    manualLayout->setSpacing(0);
    // Created without a parent: MakeTitleBar reparents it into the title bar.
    sbManualSelectionClose =
        MakeTitleButton(nullptr, QStringLiteral("sbManualSelectionClose"), QStringLiteral("X"));
    manualLayout->addWidget(
        MakeTitleBar(pnlManualControl, QStringLiteral("Manual Modifications"), sbManualSelectionClose));
    auto* listRow = new QWidget(pnlManualControl);
    auto* listLayout = new QHBoxLayout(listRow);
    listLayout->setContentsMargins(0, 0, 0, 0);
    listLayout->setSpacing(1);
    clbManualIDList = new QListWidget(listRow);
    clbManualIDList->setObjectName(QStringLiteral("clbManualIDList"));
    listLayout->addWidget(clbManualIDList, 1);
    auto* sizeButtons = new QVBoxLayout();
    // The two arrows switch the panel between its restored height and one that fits every row;
    // Restore starts disabled because the panel starts at the restored height, which
    // MinimizeManualList leaves alone.
    sbMinimize = MakeTitleButton(listRow, QStringLiteral("sbMinimize"), QStringLiteral("\u25B4"));
    sbMinimize->setToolTip(QStringLiteral("Restore"));
    sbMinimize->setEnabled(false);
    sbMaximize = MakeTitleButton(listRow, QStringLiteral("sbMaximize"), QStringLiteral("\u25BE"));
    sbMaximize->setToolTip(QStringLiteral("Maximize"));
    sizeButtons->addWidget(sbMinimize);
    sizeButtons->addWidget(sbMaximize);
    sizeButtons->addStretch(1);
    listLayout->addLayout(sizeButtons);
    manualLayout->addWidget(listRow, 1);
    // Hidden from the start; ShowManualPanel, ManualNodeAction and RestoreQueryState show it.
    pnlManualControl->hide();
    return pnlManualControl;
}

QSplitter* TfrmGraphTab::BuildQueryAndClusterPanels(QWidget* column)
{
    // The query panel and the clustering frame share this splitter; the clustering frame holds
    // only its title bar until ShowClusterPanel adds a selection panel to its layout.
    spToolTopBottom = new QSplitter(Qt::Vertical, column);
    spToolTopBottom->setObjectName(QStringLiteral("spToolTopBottom"));
    spToolTopBottom->setChildrenCollapsible(false);
    pnCategoryTree = new QFrame(spToolTopBottom);
    pnCategoryTree->setObjectName(QStringLiteral("pnCategoryTree"));
    auto* treeLayout = new QVBoxLayout(pnCategoryTree);
    treeLayout->setContentsMargins(0, 0, 0, 0);
    m_queryPanel = new TfrmObjectSpaceQueryIntf(pnCategoryTree);
    treeLayout->addWidget(m_queryPanel);
    m_queryPanel->show();

    pnlClustering = new QFrame(spToolTopBottom);
    pnlClustering->setObjectName(QStringLiteral("pnlClustering"));
    // When shown, the clustering frame is at least 136 pixels high, whatever the splitter's handle
    // says.
    pnlClustering->setMinimumHeight(136);
    auto* clusteringLayout = new QVBoxLayout(pnlClustering);
    clusteringLayout->setContentsMargins(0, 0, 0, 0);
    clusteringLayout->setSpacing(0);
    sbClosePartitionWindow =
        MakeTitleButton(nullptr, QStringLiteral("sbClosePartitionWindow"), QStringLiteral("X"));
    clusteringLayout->addWidget(
        MakeTitleBar(pnlClustering, QStringLiteral("Clustering"), sbClosePartitionWindow));
    // Hidden until ShowClusterPanel shows it; CloseClusterPanel hides it again.
    pnlClustering->hide();
    return spToolTopBottom;
}

void TfrmGraphTab::BuildQueryMemo(QSplitter* parent, const QFont& bold)
{
    auto* bottom = new QWidget(parent);
    auto* bottomLayout = new QVBoxLayout(bottom);
    bottomLayout->setContentsMargins(0, 0, 0, 0);
    bottomLayout->setSpacing(0);
    // The header above the memo, set by SetHeader.
    HdrPanel = new QLabel(bottom);
    HdrPanel->setObjectName(QStringLiteral("HdrPanel"));
    HdrPanel->setFont(bold);
    HdrPanel->setFrameShape(QFrame::StyledPanel);
    HdrPanel->setFixedHeight(20);
    memObjSpaceQuery = new QPlainTextEdit(bottom);
    memObjSpaceQuery->setObjectName(QStringLiteral("memObjSpaceQuery"));
    // Read-only: the memo only reports the query in words, as MemoText builds it, and
    // RestoreQueryState puts a saved text back.
    memObjSpaceQuery->setReadOnly(true);
    bottomLayout->addWidget(HdrPanel);
    bottomLayout->addWidget(memObjSpaceQuery, 1);
}

void TfrmGraphTab::ConnectControls()
{
    // The buttons call the same handlers as the map's own requests in WireMapEvents, so a styling
    // change works alike from either place.
    connect(tbNodeColor, &QToolButton::clicked, this, [this]() { NodeColorClick(); });
    connect(tbNodeShape, &QToolButton::clicked, this, [this]() { NodeShapeClick(); });
    connect(tbNodeSize, &QToolButton::clicked, this, [this]() { NodeSizeClick(); });
    connect(tbNodeFont, &QToolButton::clicked, this, [this]() { NodeFontClick(); });
    connect(tbLabels, &QToolButton::clicked, this, [this]() { LabelsClick(); });
    connect(tbClusters, &QToolButton::clicked, this, [this]() { ClustersClick(); });
    connect(tbSelectAll, &QToolButton::clicked, this, [this]() { grGraph->SelectAll(); });
    connect(tbInverse, &QToolButton::clicked, this, [this]() { grGraph->InverseSelection(); });
    connect(tbZoomIn, &QToolButton::clicked, this, [this]() { ZoomIn(); });
    connect(tbZoomOut, &QToolButton::clicked, this, [this]() { ZoomOut(); });
    connect(tbEnableAll, &QToolButton::clicked, this, [this]() { EnableAll(); });
    connect(tbShowHideDisabled, &QToolButton::clicked, this,
            [this]() { grGraph->SetShowDisabled(tbShowHideDisabled->isChecked()); });
    // Any change of an item, its check state included, re-runs the query; the code that changes
    // items itself holds a QSignalBlocker on the list so that it does not.
    connect(clbManualIDList, &QListWidget::itemChanged, this,
            [this](QListWidgetItem* item) { ManualListItemChanged(item); });
    connect(sbManualSelectionClose, &QToolButton::clicked, this, [this]() { CloseManualList(); });
    connect(sbMaximize, &QToolButton::clicked, this, [this]() { MaximizeManualList(); });
    connect(sbMinimize, &QToolButton::clicked, this, [this]() { MinimizeManualList(); });
    connect(sbClosePartitionWindow, &QToolButton::clicked, this, [this]() { CloseClusterPanel(); });
}

void TfrmGraphTab::WireMapEvents()
{
    // The map's own requests (its context commands) go to the same handlers as the buttons.
    connect(grGraph, &TDGraphDisplay::OnColorRequest, this, [this]() { NodeColorClick(); });
    connect(grGraph, &TDGraphDisplay::OnShapeRequest, this, [this]() { NodeShapeClick(); });
    connect(grGraph, &TDGraphDisplay::OnSizeRequest, this, [this]() { NodeSizeClick(); });
    connect(grGraph, &TDGraphDisplay::OnFontRequest, this, [this]() { NodeFontClick(); });
    connect(grGraph, &TDGraphDisplay::OnLabelsRequest, this, [this]() { LabelsClick(); });
    connect(grGraph, &TDGraphDisplay::OnClustersRequest, this, [this]() { ClustersClick(); });
    connect(grGraph, &TDGraphDisplay::OnJustDisableRequest, this, [this]() { DisableRequest(); });
    connect(grGraph, &TDGraphDisplay::OnEnableRequest, this, [this]() { EnableRequest(); });
    connect(grGraph, &TDGraphDisplay::OnShowHideDisabledRequest, this, [this]() { ShowHideRequest(); });
    // Deleting or disabling nodes on the map is a change of the data: MapNodesChanged turns it
    // into manual exceptions and re-runs the query.
    connect(grGraph, &TDGraphDisplay::OnDeleteNodes, this, [this]() { MapNodesChanged(); });
    connect(grGraph, &TDGraphDisplay::OnDisableNodes, this, [this]() { MapNodesChanged(); });
    connect(grGraph, &TDGraphDisplay::OnUnselectAll, this, []() {});
    // Undo is the host's: without a host the request does nothing.
    connect(grGraph, &TDGraphDisplay::OnUndoRequest, this, [this]() {
        if (m_host) {
            m_host->Undo();
        }
    });
    // The control reports each node of a Delete before it announces the change (OnDisablingNodes), on which
    // the host takes its undo snapshot: the list takes the decision once the change is made, so that the
    // snapshot holds the list as it stood with the nodes it enabled.
    connect(grGraph, &TDGraphDisplay::OnDeleteNode, this,
            [this](const QString& id) { m_deletedIDs.append(id); });
    connect(grGraph, &TDGraphDisplay::OnManualAction, this,
            [this](const QString& id, bool state) { ManualNodeAction(id, state); });
    // The host hears of a change before it is made, as the control tells it.
    connect(grGraph, &TDGraphDisplay::OnChanging, this, &TfrmGraphTab::MapChanging);
    connect(grGraph, &TDGraphDisplay::OnDisablingNodes, this, &TfrmGraphTab::DisablingNodes);
    // A press on the map gives it the keyboard, so its keys (Delete) reach it.
    grGraph->installEventFilter(this);
    // The map follows the window: a new size of the box lays the map out again.
    sbScrollBox->installEventFilter(this);
}

bool TfrmGraphTab::eventFilter(QObject* watched, QEvent* event)
{
    // Neither case consumes the event: it goes on to the base implementation and so to its target.
    if (watched == grGraph && event->type() == QEvent::MouseButtonPress) {
        grGraph->setFocus(Qt::MouseFocusReason);
    }
    if (watched == sbScrollBox && event->type() == QEvent::Resize) {
        FollowBox();
    }
    return QWidget::eventFilter(watched, event);
}

// ---------------------------------------------------------------------------------------------------------
// Scaling and layout

TGraphRect TfrmGraphTab::ViewRect(int width, int height) const
{
    // The view rectangle leaves room for the scroll bars and the node labels: with a scroll bar
    // extent of 16 the margins are 66 at the sides and 32 at top and bottom, so an 800×600 area
    // gives {66, 32, 734, 568}.
    const int scrollBar = style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    const int dx = scrollBar + 50;
    const int dy = 2 * scrollBar;
    return TGraphRect{dx, dy, width - dx, height - dy};
}

void TfrmGraphTab::ShowMap(const tsmat& prox, TSubjects& subjects, bool similarities)
{
    // An empty or non-square matrix is ignored without a message, and the map shown stays as it
    // was.
    if (prox.Rows() < 1 || prox.Rows() != prox.Cols()) {
        return;
    }
    lbInfoLabel->clear();
    // The subjects are borrowed: the page and the map keep a pointer to them, and every later
    // query, manual list and enabling step works on these rows.
    m_subjects = &subjects;
    grGraph->SetSubjects(&subjects);
    BindQueryPanel();
    FillManualList();
    // Any cluster outline drawn for the old map is dropped; the panel has to be opened again.
    CloseClusterPanel();

    // The enabled subjects are scaled straight from the matrix: a copy of their part would cost as much
    // memory again and its first touch.
    const std::vector<int> rows = EnabledMatrixRows(prox, subjects);
    const int scaled = int(rows.size());
    long double stress = 0;
    long double iterations = 0;
    // One enabled subject needs no scaling: it gets the single coordinate row (-1, -1) and counts
    // as one iteration with a stress of 0.
    if (scaled == 1) {
        m_coordinates.SetSize(1, 2);
        m_coordinates.SetCell(1, 1, -1);
        m_coordinates.SetCell(1, 2, -1);
        iterations = 1;
    } else {
        tsmat config;
        // On failure the user is told and the map keeps what it showed before; m_coordinates is
        // not replaced.
        if (!RunMDS2D(prox, rows, similarities, config, stress, iterations)) {
            TDialogs::MessageDlg(QStringLiteral("Coordinates conversion error. Cannot show the graph."),
                                 TMsgDlgType::Error);
            return;
        }
        m_coordinates.Assign(config);
    }
    // For example "Nodes: 12,  Iterations: 57,  Stress:  0.123": the stress is padded to six
    // places by "%6.3f".
    lbInfoLabel->setText(QStringLiteral("Nodes: %1,  Iterations: %2,  Stress: %3")
                             .arg(scaled)
                             .arg(RoundHalfEven(double(iterations)))
                             .arg(QString::asprintf("%6.3f", double(stress))));

    IGraphModel& model = *grGraph->GetModel();
    const TGraphRect view = ViewRect(grGraph->width(), grGraph->height());
    // First drawing (an empty model): nodes are built from the scaled coordinates, the scaled
    // places are kept as BaseCoords, the unzoomed places, and m_layoutBox holds the size they were
    // laid out in, which FollowBox relays from.
    if (model.Count() == 0) {
        if (ScaleCoordinatesToRect(m_coordinates, view, m_pixelCoords)) {
            // The scaled rows cover the enabled subjects only, while the model needs a node for
            // every subject row, so the disabled ones are given places before the nodes are built.
            if (subjects.EnabledCount() < subjects.Data().RowCount()) {
                ExpandPixelCoords();
            }
            BuildGraphFromCoordinates(model, *grGraph->GetUndoModel(), m_pixelCoords, subjects);
            BaseCoords.Assign(m_pixelCoords);
            m_layoutBox = grGraph->size();
        }
    } else {
        // Redraw: the stored places are first put in the order of the nodes, then the unzoomed
        // places are scaled to the box's client area and the node positions to the map's current
        // size, which may be zoomed in.
        RealignBaseCoords();
        timat scaled;
        if (ScaleCoordinatesToRect(
                m_coordinates, ViewRect(sbScrollBox->ClientWidth(), sbScrollBox->ClientHeight()), scaled)) {
            CopyEnabledBaseCoords(scaled);
            m_layoutBox = QSize(sbScrollBox->ClientWidth(), sbScrollBox->ClientHeight());
        }
        if (ScaleCoordinatesToRect(m_coordinates, view, m_pixelCoords)) {
            UpdateGraphFromCoordinates(model, m_pixelCoords, subjects, m_labelVariable);
        }
    }
    grGraph->update();
}

// Widens m_pixelCoords, one row per enabled subject, to one row per subject. An enabled subject
// takes the next scaled row; a disabled one goes on a line at y = 20, 30 pixels apart: enabled,
// disabled, enabled, disabled gives p1, (30, 20), p2, (60, 20).
void TfrmGraphTab::ExpandPixelCoords()
{
    if (!m_subjects) {
        return;
    }
    const int rows = m_subjects->Data().RowCount();
    timat expanded;
    expanded.SetSize(rows, 2);
    expanded.SetRows(rows);
    expanded.SetCols(2);
    int next = 1;
    int disabled = 0;
    for (int row = 1; row <= rows; ++row) {
        // Once the scaled rows run out, the subjects still left are placed on the same line as the
        // disabled ones, whether enabled or not.
        if (m_subjects->IsEnabled(row - 1) && next <= m_pixelCoords.Rows()) {
            expanded.SetCell(row, 1, m_pixelCoords.GetCell(next, 1));
            expanded.SetCell(row, 2, m_pixelCoords.GetCell(next, 2));
            ++next;
        } else {
            ++disabled;
            expanded.SetCell(row, 1, 30 * disabled);
            expanded.SetCell(row, 2, 20);
        }
    }
    m_pixelCoords.Assign(expanded);
}

void TfrmGraphTab::RealignBaseCoords()
{
    // Rebuilds BaseCoords in node order, one row per node whose ID is still a subject, followed by
    // a row at (50, 50) for each subject that has no node yet. m_baseIDs records the ID of each
    // row so that CopyEnabledBaseCoords can find the rows by ID.
    const IGraphModel& model = *grGraph->GetModel();
    QStringList ids;
    QList<QPoint> rows;
    const QStringList subjectIDs = m_subjects ? m_subjects->GetIDs() : QStringList();
    for (int node = 0; node < model.Count(); ++node) {
        const QString id = model.GetNode(node)->GetID();
        // A node whose ID is no longer among the subjects gets no row.
        if (!m_subjects || m_subjects->IndexOfID(id) < 0) {
            continue;
        }
        ids.append(id);
        // A node without a stored place (a snapshot from before it existed) starts where new nodes do.
        rows.append(node < BaseCoords.Rows()
                        ? QPoint(BaseCoords.GetCell(node + 1, 1), BaseCoords.GetCell(node + 1, 2))
                        : QPoint(50, 50));
    }
    for (const QString& id : subjectIDs) {
        if (model.FindByID(id) < 0) {
            ids.append(id);
            rows.append(QPoint(50, 50));
        }
    }
    // The old rows are read by node index above, so BaseCoords is replaced only once the new rows
    // are gathered.
    BaseCoords.FreeData();
    BaseCoords.SetSize(int(rows.size()), 2);
    BaseCoords.SetRows(int(rows.size()));
    BaseCoords.SetCols(2);
    for (int row = 0; row < rows.size(); ++row) {
        BaseCoords.SetCell(row + 1, 1, rows[row].x());
        BaseCoords.SetCell(row + 1, 2, rows[row].y());
    }
    m_baseIDs = ids;
}

void TfrmGraphTab::CopyEnabledBaseCoords(const timat& scaled)
{
    // The scaled matrix has one row per enabled subject in the subjects' order, and each row is
    // written into the base row of that subject's ID.
    if (!m_subjects) {
        return;
    }
    // The base rows follow the node order, which may differ from the subjects' row order once a subject
    // was inserted: the row of each subject is found by its ID.
    QHash<QString, int> baseRowOfID;
    for (int row = 0; row < m_baseIDs.size(); ++row) {
        // IDs are matched without regard to case; a base row number starts at 1, so value 0 means
        // "not found".
        baseRowOfID.insert(m_baseIDs[row].toLower(), row + 1);
    }
    const QStringList ids = m_subjects->GetIDs();
    int next = 1;
    for (int row = 0; row < ids.size() && next <= scaled.Rows(); ++row) {
        if (!m_subjects->IsEnabled(row)) {
            continue;
        }
        const int baseRow = baseRowOfID.value(ids[row].toLower(), 0);
        // A subject without a base row still uses up its scaled row (next advances), so the
        // following subjects stay matched to their own rows.
        if (baseRow > 0 && baseRow <= BaseCoords.Rows()) {
            BaseCoords.SetCell(baseRow, 1, scaled.GetCell(next, 1));
            BaseCoords.SetCell(baseRow, 2, scaled.GetCell(next, 2));
        }
        ++next;
    }
}

// Each node that has a subject row takes that row's enabled flag; a node with none keeps its own
// flag. The map is redrawn afterwards.
void TfrmGraphTab::TakeEnabledFromSubjects()
{
    if (!m_subjects) {
        return;
    }
    IGraphModel& model = *grGraph->GetModel();
    for (int node = 0; node < model.Count(); ++node) {
        if (const int row = SubjectRowOfNode(node); row >= 0) {
            model.GetNode(node)->SetEnabled(m_subjects->IsEnabled(row));
        }
    }
    grGraph->update();
}

void TfrmGraphTab::ClearGraph()
{
    // Clears the model, the label variable, the scroll state and all three coordinate stores, so
    // the next ShowMap finds an empty model and builds the map afresh.
    grGraph->Clear();
    m_labelVariable.clear();
    ResetScrollState();
    FitToBox();
    m_coordinates.FreeData();
    m_pixelCoords.FreeData();
    BaseCoords.FreeData();
    m_baseIDs.clear();
    // Invalid size: FollowBox relays no places and does not treat the map as zoomed until the next
    // layout sets it again.
    m_layoutBox = QSize();
}

// ---------------------------------------------------------------------------------------------------------
// Query, manual list and cluster panel

void TfrmGraphTab::BindQueryPanel()
{
    // Without subjects the query panel stays bound to whatever it was given before.
    if (!m_subjects) {
        return;
    }
    // Binding evaluates the query once; that report only records it: the map is being built from the
    // subjects' flags, which an edit taken over just set.
    m_bindingQuery = true;
    const TStatus bound = m_queryPanel->Init(*m_subjects, [this](const QString& text, const QString& ids) {
        if (m_bindingQuery) {
            m_queryText = text;
            m_queryIDs = ids;
            return;
        }
        // A change of a box is an edit of the map: the snapshot taken now holds the query and the boxes as
        // they were applied last, so that undo brings them back with the nodes they enabled.
        emit MapChanging();
        ApplyQuery(text, ids);
    });
    m_bindingQuery = false;
    // The boxes as bound become the applied ones that RestoreQueryState compares against.
    m_appliedBoxes = BoxStates();
    // An empty memo means no query has been shown yet, and it stays empty; only a memo that
    // already shows a query is rewritten.
    if (!memObjSpaceQuery->toPlainText().isEmpty()) {
        // The query in words follows the lists the boxes now hold.
        memObjSpaceQuery->setPlainText(MemoText(m_queryText));
    }
    if (!bound) {
        // The map stands without a query panel to filter it; the log keeps why.
        LogLine(QStringLiteral("Error:  ") + bound.error());
    }
}

void TfrmGraphTab::ResetQuery()
{
    // Clears the query panel, the applied boxes, the memo and the cluster panel. The manual list
    // is emptied with its signals blocked, so clearing it does not re-run the query, and its panel
    // is hidden.
    m_queryPanel->Clear();
    m_appliedBoxes.clear();
    memObjSpaceQuery->clear();
    CloseClusterPanel();
    const QSignalBlocker blocker(clbManualIDList);
    clbManualIDList->clear();
    pnlManualControl->hide();
}

void TfrmGraphTab::RecordFlags()
{
    // The enabled flags by ID from before an edit; ReapplyFilter compares the edited subjects
    // against them. Without subjects the record is empty.
    m_recordedFlags = m_subjects ? EnabledFlagsByID(*m_subjects) : QHash<QString, bool>();
}

void TfrmGraphTab::ReapplyFilter(bool flagsTyped)
{
    // Besides the early returns, the order matters: QueryLeavesNodesOut must read m_queryIDs
    // before BindQueryPanel re-evaluates the query and replaces them.
    if (!m_subjects || NodeCount() == 0 || !FilteringMode()) {
        return; // no map yet, or a query that only selects: the map is bound to the edited table when drawn
    }
    // The nodes still carry the flags from before the edit, and m_queryIDs what the query gave then.
    const bool leftOutBefore = QueryLeavesNodesOut();
    BindQueryPanel();
    QSet<QString> wanted;
    for (const QString& id : NonEmptyLines(m_queryIDs)) {
        wanted.insert(id.toLower());
    }
    const QStringList ids = m_subjects->GetIDs();
    // True when any subject, compared without regard to case, is missing from the query's new IDs.
    const bool leftOutNow = std::any_of(
        ids.begin(), ids.end(), [&wanted](const QString& id) { return !wanted.contains(id.toLower()); });
    QStringList exclude;
    QStringList include;
    ManualDecisions(exclude, include);
    // When the query left nothing out before or after the edit and the list holds no decisions,
    // there is nothing to reconcile and the flags stay as the edit set them.
    if (!leftOutBefore && !leftOutNow && exclude.isEmpty() && include.isEmpty()) {
        return;
    }
    TRowDecisions decisions;
    // The list's unticked and ticked IDs become decisions that override the query's verdict for
    // those IDs.
    for (const QString& id : exclude) {
        decisions.Decide(id, false);
    }
    for (const QString& id : include) {
        decisions.Decide(id, true);
    }
    // One verdict per subject row: whether the re-run query takes that subject in.
    std::vector<bool> verdict(std::size_t(ids.size()));
    for (int row = 0; row < ids.size(); ++row) {
        verdict[std::size_t(row)] = wanted.contains(ids[row].toLower());
    }
    // The record holds every subject before the edit, also those added since the map was last drawn,
    // which have no node. A subject the edit brought in whose flag the user typed is judged as if the
    // filter had set it: a flag against the verdict is then the user's decision.
    QHash<QString, bool> before = m_recordedFlags;
    // A subject that is new since the record gets, as its earlier flag, the flag the filter and
    // the decisions would have given it; a typed flag that differs from it is then recorded as the
    // user's own decision.
    if (flagsTyped) {
        for (int row = 0; row < ids.size(); ++row) {
            if (!ids[row].isEmpty() && !before.contains(ids[row].toLower())) {
                before.insert(ids[row].toLower(), decisions.Passes(ids[row], verdict[std::size_t(row)]));
            }
        }
    }
    // The rule both programs share: a flag the edit changed against what the filter says is the user's own
    // decision on that subject, kept in the manual list.
    const QStringList recorded = KeepTypedFlags(*m_subjects, before, verdict, decisions);
    // Each recorded ID is ticked or unticked in the list as its decision says, and an item is
    // added for an ID the list does not hold yet. The list's signals are blocked, so the query is
    // not re-run for each item.
    for (const QString& id : recorded) {
        const Qt::CheckState state = decisions.Decision(id) == 1 ? Qt::Checked : Qt::Unchecked;
        const QSignalBlocker blocker(clbManualIDList);
        if (QListWidgetItem* item = ManualItem(id)) {
            item->setCheckState(state);
        } else {
            AddManualItem(id, state);
        }
    }
    const bool recordedAny = !recorded.isEmpty();
    // The nodes take the subjects' flags as reconciled; the boxes and the memo are then brought to
    // the rebound query.
    TakeEnabledFromSubjects();
    m_appliedBoxes = BoxStates();
    memObjSpaceQuery->setPlainText(MemoText(m_queryText));
    if (recordedAny) {
        ShowManualPanel();
    }
}

void TfrmGraphTab::FocusQuery()
{
    m_queryPanel->FocusFirstBox();
}

void TfrmGraphTab::SetHeader(const QString& text)
{
    HdrPanel->setText(text);
}

bool TfrmGraphTab::FilteringMode() const
{
    // True when the query enables and disables nodes, false when it only selects them; every query
    // step branches on this.
    return m_queryPanel->Filtering();
}

void TfrmGraphTab::ApplyQuery(const QString& text, const QString& ids)
{
    // The text and IDs are stored first, so a later re-run (a list tick, Enable All) reapplies the
    // same query.
    m_queryText = text;
    m_queryIDs = ids;
    const QStringList idLines = NonEmptyLines(ids);

    QStringList exclude;
    QStringList include;
    ManualDecisions(exclude, include);
    memObjSpaceQuery->setPlainText(MemoText(text));

    IGraphModel& model = *grGraph->GetModel();
    QSet<QString> wanted;
    for (const QString& id : idLines) {
        wanted.insert(id.toLower());
    }
    // Node IDs are compared with the query's IDs without regard to case.
    const auto nodeWanted = [&](int node) { return wanted.contains(model.GetNode(node)->GetID().toLower()); };

    // In filtering mode the query's nodes are enabled and all others disabled, then ticked IDs are
    // enabled and unticked ones disabled; excludes run last, so an ID the query takes in but the
    // user unticked ends up disabled. The subject rows follow every step.
    if (FilteringMode()) {
        model.UnselectAll();
        if (!idLines.isEmpty()) {
            for (int node = 0; node < model.Count(); ++node) {
                SetNodeAndSubjectEnabled(node, nodeWanted(node));
            }
            for (const QString& id : include) {
                if (const int node = grGraph->FindNodeByID(id); node >= 0) {
                    SetNodeAndSubjectEnabled(node, true);
                }
            }
            for (const QString& id : exclude) {
                if (const int node = grGraph->FindNodeByID(id); node >= 0) {
                    SetNodeAndSubjectEnabled(node, false);
                }
            }
        } else {
            for (int node = 0; node < model.Count(); ++node) {
                SetNodeAndSubjectEnabled(node, false);
            }
            for (const QString& id : include) {
                if (const int node = grGraph->FindNodeByID(id); node >= 0) {
                    SetNodeAndSubjectEnabled(node, true);
                }
            }
        }
        // The attribute tabs are refreshed, since the subjects' enabled column changed along with
        // the nodes.
        RefreshAttributeTabs();
    } else {
        // Selecting mode enables every node of the map and lets the query pick the selection
        // instead, by the same include and exclude rules.
        model.EnableAll();
        if (!idLines.isEmpty()) {
            for (int node = 0; node < model.Count(); ++node) {
                model.GetNode(node)->SetSelected(nodeWanted(node));
            }
            for (const QString& id : include) {
                if (const int node = grGraph->FindNodeByID(id); node >= 0) {
                    model.GetNode(node)->SetSelected(true);
                }
            }
            for (const QString& id : exclude) {
                if (const int node = grGraph->FindNodeByID(id); node >= 0) {
                    model.GetNode(node)->SetSelected(false);
                }
            }
        } else {
            model.UnselectAll();
            for (const QString& id : include) {
                if (const int node = grGraph->FindNodeByID(id); node >= 0) {
                    model.GetNode(node)->SetSelected(true);
                }
            }
        }
    }
    m_appliedBoxes = BoxStates();
    // Applying a query always marks the data changed, even when it leaves every flag as it was.
    MarkDataChanged();
    // With the cluster panel open its refresh redraws the map; otherwise the map is simply
    // repainted.
    if (pnlClustering->isVisible() && m_clusterPanel) {
        m_clusterPanel->Refresh();
    } else {
        grGraph->update();
    }
}

QList<TQueryBoxState> TfrmGraphTab::BoxStates() const
{
    // The panel's boxes in the form an undo snapshot keeps (variable, ticked categories, join),
    // compared as a whole by RestoreQueryState.
    QList<TQueryBoxState> states;
    for (const TQueryCondition& box : m_queryPanel->BoxStates()) {
        states.append({box.Variable, box.Categories, box.Join});
    }
    return states;
}

bool TfrmGraphTab::QueryLeavesNodesOut() const
{
    // True as soon as one node's ID is missing from the query's IDs, compared without regard to
    // case; an empty ID list with any node gives true, and a map with no nodes gives false.
    QSet<QString> found;
    for (const QString& id : NonEmptyLines(m_queryIDs)) {
        found.insert(id.toLower());
    }
    const IGraphModel& model = *grGraph->GetModel();
    for (int node = 0; node < model.Count(); ++node) {
        if (!found.contains(model.GetNode(node)->GetID().toLower())) {
            return true;
        }
    }
    return false;
}

QString TfrmGraphTab::MemoText(const QString& text) const
{
    QStringList exclude;
    QStringList include;
    ManualDecisions(exclude, include);
    QString memo = text;
    // With text "A", excluded 3 and 7 and included 9 the memo reads "((A) AND not ID in [3,7]) OR
    // ID in[9]"; the excludes are wrapped first, then the includes.
    if (!text.isEmpty()) {
        if (!exclude.isEmpty()) {
            memo = QStringLiteral("(") + memo + QStringLiteral(") AND not ID in [") + JoinIDs(exclude) +
                   QStringLiteral("]");
        }
        if (!include.isEmpty()) {
            memo = QStringLiteral("(") + memo + QStringLiteral(") OR ID in[") + JoinIDs(include) +
                   QStringLiteral("]");
        }
    } else {
        if (!exclude.isEmpty()) {
            memo = QStringLiteral("Not ID in [") + JoinIDs(exclude) + QStringLiteral("]");
        }
        if (!include.isEmpty()) {
            memo = memo.isEmpty() ? QStringLiteral("ID in[") + JoinIDs(include) + QStringLiteral("]")
                                  : QStringLiteral("(") + memo + QStringLiteral(") OR ID in[") +
                                        JoinIDs(include) + QStringLiteral("]");
        }
    }
    return memo;
}

void TfrmGraphTab::ManualDecisions(QStringList& exclude, QStringList& include) const
{
    // Unticked items are excluded and ticked ones included; grey (partly checked) items are
    // neither, so the query decides them. Both lists are appended to, so callers pass them empty.
    for (int row = 0; row < clbManualIDList->count(); ++row) {
        const QListWidgetItem* item = clbManualIDList->item(row);
        if (item->checkState() == Qt::Unchecked) {
            exclude.append(item->text());
        } else if (item->checkState() == Qt::Checked) {
            include.append(item->text());
        }
    }
}

TMapQueryState TfrmGraphTab::QueryState() const
{
    // Taken for each undo snapshot; the cluster variable and checks are kept only while the
    // cluster panel is open.
    TMapQueryState state;
    state.Text = m_queryText;
    state.IDs = m_queryIDs;
    state.Boxes = m_appliedBoxes;
    state.Memo = memObjSpaceQuery->toPlainText();
    state.ManualShown = !pnlManualControl->isHidden();
    state.ClustersShown = m_clusterPanel && !pnlClustering->isHidden();
    if (state.ClustersShown) {
        state.ClusterVariable = m_clusterPanel->Variable();
        state.ClusterChecked = m_clusterPanel->Checked();
    }
    for (int row = 0; row < clbManualIDList->count(); ++row) {
        const QListWidgetItem* item = clbManualIDList->item(row);
        state.ManualIDs.append(item->text());
        // Each decision is stored as 1 (ticked), 0 (unticked) or -1 (grey).
        state.ManualDecisions.append(item->checkState() == Qt::Checked     ? 1
                                     : item->checkState() == Qt::Unchecked ? 0
                                                                           : -1);
    }
    // A run of snapshots of a large map holds one copy of an unchanged list, not one each.
    if (state.ManualIDs == m_capturedQuery.ManualIDs) {
        state.ManualIDs = m_capturedQuery.ManualIDs;
    }
    if (state.ManualDecisions == m_capturedQuery.ManualDecisions) {
        state.ManualDecisions = m_capturedQuery.ManualDecisions;
    }
    if (state.Memo == m_capturedQuery.Memo) {
        state.Memo = m_capturedQuery.Memo;
    }
    m_capturedQuery = state;
    return state;
}

void TfrmGraphTab::RestoreQueryState(const TMapQueryState& state)
{
    m_queryText = state.Text;
    m_queryIDs = state.IDs;
    // The query panel is rebuilt only when the saved boxes differ from the applied ones.
    if (state.Boxes != m_appliedBoxes) {
        std::vector<TQueryCondition> boxes;
        boxes.reserve(state.Boxes.size());
        for (const TQueryBoxState& box : state.Boxes) {
            boxes.push_back({box.Variable, box.Checked, box.Join});
        }
        m_queryPanel->RestoreBoxes(boxes);
        m_appliedBoxes = state.Boxes;
    }
    {
        // The list is rebuilt with its signals blocked, so restoring it does not re-run the query;
        // the flags come back with the restored model. A decision missing from the saved state
        // comes back grey.
        const QSignalBlocker blocker(clbManualIDList);
        clbManualIDList->clear();
        for (int row = 0; row < state.ManualIDs.size(); ++row) {
            const int decision = row < state.ManualDecisions.size() ? state.ManualDecisions[row] : -1;
            AddManualItem(state.ManualIDs[row], decision == 1   ? Qt::Checked
                                                : decision == 0 ? Qt::Unchecked
                                                                : Qt::PartiallyChecked);
        }
    }
    pnlManualControl->setVisible(state.ManualShown);
    memObjSpaceQuery->setPlainText(state.Memo);
    // The cluster panel comes back with the outline it drew: the map's model, put back beside it, holds it.
    const bool clustersShown = m_clusterPanel && !pnlClustering->isHidden();
    // The cluster panel is recreated only when it is closed or shows another variable or other
    // checks; otherwise the open panel is kept as it is. A state saved with the panel closed
    // closes it.
    if (state.ClustersShown && m_subjects) {
        if (!clustersShown || m_clusterPanel->Variable() != state.ClusterVariable ||
            m_clusterPanel->Checked() != state.ClusterChecked) {
            ShowClusterPanel(*m_subjects);
            if (m_clusterPanel) {
                m_clusterPanel->RestoreState(state.ClusterVariable, state.ClusterChecked);
            }
        }
    } else if (clustersShown) {
        CloseClusterPanel();
    }
}

void TfrmGraphTab::AddManualItem(const QString& id, Qt::CheckState state)
{
    auto* item = new QListWidgetItem(id, clbManualIDList);
    // User-tristate items: ticked is a forced include, unticked a forced exclude, and grey no
    // decision.
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable |
                   Qt::ItemIsUserTristate);
    item->setCheckState(state);
}

int TfrmGraphTab::SubjectRowOfNode(int node) const
{
    // -1 without subjects or when the node's ID has no subject row.
    if (!m_subjects) {
        return -1;
    }
    return m_subjects->IndexOfID(grGraph->GetModel()->GetNode(node)->GetID());
}

void TfrmGraphTab::SetNodeAndSubjectEnabled(int node, bool enabled)
{
    // Keeps the node and its subject row in step; a node without a subject row changes only on the
    // map.
    grGraph->GetModel()->GetNode(node)->SetEnabled(enabled);
    if (const int row = SubjectRowOfNode(node); row >= 0) {
        m_subjects->SetEnabled(row, enabled);
    }
}

void TfrmGraphTab::MarkDataChanged()
{
    // Without a host the global data-changed flag is set instead.
    if (m_host) {
        m_host->SetDataChanged(true);
    } else {
        Globals().SetDataChanged(true);
    }
}

void TfrmGraphTab::RefreshAttributeTabs()
{
    if (m_host) {
        m_host->RefreshAttributeTabs();
    }
}

void TfrmGraphTab::FillManualList()
{
    // Rebuilds the list with one item per subject in the subjects' order. A tick or untick is kept
    // by ID, compared without regard to case; a new subject starts grey, and a subject no longer
    // present drops out of the list.
    if (!m_subjects) {
        return;
    }
    // The list follows the subjects the map is drawn from; a decision the user made on a subject (ticked,
    // unticked, or a typed flag kept over the query) stands through the new drawing, shown or not.
    QHash<QString, Qt::CheckState> decided;
    for (int row = 0; row < clbManualIDList->count(); ++row) {
        const QListWidgetItem* item = clbManualIDList->item(row);
        if (item->checkState() != Qt::PartiallyChecked) {
            decided.insert(item->text().toLower(), item->checkState());
        }
    }
    const QSignalBlocker blocker(clbManualIDList);
    clbManualIDList->clear();
    for (const QString& id : m_subjects->GetIDs()) {
        AddManualItem(id, decided.value(id.toLower(), Qt::PartiallyChecked));
    }
}

QListWidgetItem* TfrmGraphTab::ManualItem(const QString& id) const
{
    // The text must match exactly, case included; the first match is returned, or null when there
    // is none.
    for (int row = 0; row < clbManualIDList->count(); ++row) {
        if (clbManualIDList->item(row)->text() == id) {
            return clbManualIDList->item(row);
        }
    }
    return nullptr;
}

void TfrmGraphTab::ShowManualPanel()
{
    pnlManualControl->show();
}

void TfrmGraphTab::ManualNodeAction(const QString& id, bool state)
{
    // The map reports a node the user switched by hand; the list records it with its signals
    // blocked, so the query is not re-run here. The panel is shown even when the ID is not in the
    // list.
    if (QListWidgetItem* item = ManualItem(id)) {
        const QSignalBlocker blocker(clbManualIDList);
        item->setCheckState(state ? Qt::Checked : Qt::Unchecked);
    }
    ShowManualPanel();
}

void TfrmGraphTab::ManualNodeDeleted(const QString& id)
{
    // A deleted node becomes an unticked item, so re-running the query keeps it out.
    ManualNodeAction(id, false);
}

void TfrmGraphTab::ManualListItemChanged(QListWidgetItem* /*item*/)
{
    // Whatever changed in the list, the stored query is reapplied; ApplyQuery reads the decisions
    // from the list itself.
    ApplyQuery(m_queryText, m_queryIDs);
}

void TfrmGraphTab::SetAllManualGrayed()
{
    // Every item goes grey, with the list's signals blocked so the query is not re-run once per
    // item.
    const QSignalBlocker blocker(clbManualIDList);
    for (int row = 0; row < clbManualIDList->count(); ++row) {
        clbManualIDList->item(row)->setCheckState(Qt::PartiallyChecked);
    }
}

void TfrmGraphTab::CloseManualList()
{
    // Closing the panel drops every decision, and the plain query is applied again.
    SetAllManualGrayed();
    pnlManualControl->hide();
    ApplyQuery(m_queryText, m_queryIDs);
}

void TfrmGraphTab::MaximizeManualList()
{
    // The panel grows so that every row fits: its height plus the rows' height plus one pixel per
    // row, less the list's height. With 20 rows of 16 pixels, a 60-pixel list and a 95-pixel panel
    // this gives 375. A list that already fits is left as it is.
    const int count = clbManualIDList->count();
    const int itemHeight = count > 0 ? clbManualIDList->sizeHintForRow(0) : 0;
    const int listHeight = clbManualIDList->height();
    if (listHeight < count * itemHeight) {
        pnlManualControl->setFixedHeight(pnlManualControl->height() + count * itemHeight + count -
                                         listHeight);
        sbMaximize->setEnabled(false);
        sbMinimize->setEnabled(true);
    }
}

void TfrmGraphTab::MinimizeManualList()
{
    // Only a panel taller than the restored height shrinks back to ManualPanelHeight, and the
    // arrow buttons swap their enabled states.
    if (pnlManualControl->height() >= ManualPanelHeight + 1) {
        pnlManualControl->setFixedHeight(ManualPanelHeight);
        sbMaximize->setEnabled(true);
        sbMinimize->setEnabled(false);
    }
}

void TfrmGraphTab::ShowClusterPanel(TSubjects& subjects)
{
    // Each opening creates a new selection panel and deletes the previous one at once; deleting a
    // null pointer does nothing.
    delete m_clusterPanel;
    m_clusterPanel = new TfrmClusterSelectionLogic(pnlClustering);
    m_clusterPanel->setObjectName(QStringLiteral("ClusterPanel"));
    pnlClustering->layout()->addWidget(m_clusterPanel);
    m_clusterPanel->show();
    spToolTopBottom->show();
    pnlClustering->show();
    const TStatus status =
        m_clusterPanel->Init(subjects, [this](const QString& lines, const QString& colors) {
            ClusterPanelChanged(lines, colors);
        });
    // When Init fails the user sees its message and the panel stays open with no variable
    // selected.
    if (!status) {
        TDialogs::MessageDlg(status.error(), TMsgDlgType::Error);
        return;
    }
    m_clusterPanel->SelectFirstVariable();
}

void TfrmGraphTab::CloseClusterPanel()
{
    pnlClustering->hide();
    // Closing also removes the cluster outlines from the map.
    grGraph->ResetClusters();
    grGraph->update();
    if (m_clusterPanel) {
        m_clusterPanel->hide();
        // Deletion is left to the event loop, while the pointer is cleared at once so that later
        // calls see no panel.
        m_clusterPanel->deleteLater();
        m_clusterPanel = nullptr;
    }
}

void TfrmGraphTab::ClusterPanelChanged(const QString& lines, const QString& colors)
{
    // An empty report removes every outline.
    if (lines.isEmpty()) {
        grGraph->ResetClusters();
        grGraph->update();
        return;
    }
    // Cluster lines are separated by CR LF; the empty piece after a final line break is dropped.
    QStringList clusters = lines.split(QStringLiteral("\r\n"));
    if (!clusters.isEmpty() && clusters.last().isEmpty()) {
        clusters.removeLast();
    }
    for (QString& line : clusters) {
        // Disabled nodes leave every cluster line before the clusters are drawn.
        line = RemoveDisabledMembers(line);
    }
    grGraph->SetClusters(clusters, colors);
}

QString TfrmGraphTab::RemoveDisabledMembers(const QString& line) const
{
    // Cluster lines name their members by ID, so a disabled node's ID is what leaves the line; a number
    // inside a longer word is never touched.
    QString result = line;
    const IGraphModel& model = *grGraph->GetModel();
    for (int node = 0; node < model.Count(); ++node) {
        const std::shared_ptr<IGraphNode> current = model.GetNode(node);
        if (current->GetEnabled()) {
            continue;
        }
        const QString word = current->GetID();
        if (word.isEmpty()) {
            continue;
        }
        // Only the first whole-word match of each disabled ID is removed, together with the blank
        // after it. With 12 disabled, "3 12 7" becomes "3 7"; a disabled 7 at the end leaves "3 12
        // " (the blank before it stays); a disabled 1 leaves "3 12" untouched.
        for (qsizetype from = 0; (from = result.indexOf(word, from)) >= 0; ++from) {
            const qsizetype end = from + word.size();
            const bool startsWord = from == 0 || result.at(from - 1) == QLatin1Char(' ');
            const bool endsWord = end == result.size() || result.at(end) == QLatin1Char(' ');
            if (startsWord && endsWord) {
                result.remove(from, end < result.size() ? word.size() + 1 : word.size());
                break;
            }
        }
    }
    return result;
}

// ---------------------------------------------------------------------------------------------------------
// Styling, selection and enabling

void TfrmGraphTab::NodeColorClick()
{
    if (!m_subjects) {
        return;
    }
    // The dialog returns 1 when accepted. The attribute choice AllSelectedNodes gives the single
    // colour LastColor through SetNodesColor; any other attribute colours the nodes by its
    // categories.
    if (TfrmColoring::Execute(*m_subjects, DialogAttribute, ColorCategories, LastColor) != 1) {
        return;
    }
    if (DialogAttribute == AllSelectedNodes) {
        grGraph->SetNodesColor(LastColor);
    } else {
        grGraph->ColorByAttribute(DialogAttribute, ColorCategories);
    }
}

void TfrmGraphTab::NodeShapeClick()
{
    if (!m_subjects) {
        return;
    }
    const IGraphModel& model = *grGraph->GetModel();
    // The dialog starts from the first node's shape, or 0 when the map has no nodes.
    LastShape = model.Count() > 0 ? model.GetNode(0)->GetShape() : 0;
    if (TfrmShaping::Execute(*m_subjects, DialogAttribute, ShapeCategories, LastShape) != 1) {
        return;
    }
    if (DialogAttribute == AllSelectedNodes) {
        grGraph->SetNodesShape(LastShape);
    } else {
        grGraph->ShapeByAttribute(DialogAttribute, ShapeCategories);
    }
}

void TfrmGraphTab::NodeSizeClick()
{
    if (!m_subjects) {
        return;
    }
    const IGraphModel& model = *grGraph->GetModel();
    // The dialog starts from the first node's size, or 11 when the map has no nodes.
    LastSize = model.Count() > 0 ? model.GetNode(0)->GetSize() : 11;
    if (TfrmSizing::Execute(*m_subjects, DialogAttribute, SizeCategories, LastSize) != 1) {
        return;
    }
    if (DialogAttribute == AllSelectedNodes) {
        grGraph->SetNodesSize(LastSize);
    } else {
        grGraph->SizeByAttribute(DialogAttribute, SizeCategories);
    }
}

void TfrmGraphTab::NodeFontClick()
{
    const IGraphModel& model = *grGraph->GetModel();
    // The colour is taken from the first node and handed back unchanged, since the font dialog has
    // none; it is 0 when the map is empty. A cancelled dialog leaves every font as it was.
    TColor color = 0;
    QFontDialog dialog(this);
    dialog.setObjectName(QStringLiteral("FontDialog1"));
    if (model.Count() > 0) {
        dialog.setCurrentFont(ToQFont(model.GetNode(0)->GetFont()));
        color = model.GetNode(0)->GetFont().Color;
    }
    if (TDialogs::ExecModal(dialog) != mrOk) {
        return;
    }
    grGraph->SetNodesFont(FromQFont(dialog.selectedFont(), color));
}

void TfrmGraphTab::LabelsClick()
{
    if (!m_subjects) {
        return;
    }
    // The dialog starts from the current label variable; cancelling or choosing nothing leaves the
    // labels as they are.
    DialogAttribute = m_labelVariable;
    if (TfrmLabeling::Execute(*m_subjects, DialogAttribute) != 1 || DialogAttribute.isEmpty()) {
        return;
    }
    grGraph->LabelsFromAttribute(DialogAttribute);
    // The variable is kept for ShowMap, which labels redrawn nodes with it, and given to the
    // subjects as well, so the host refreshes both kinds of tab.
    m_labelVariable = DialogAttribute;
    m_subjects->SetLabelVariable(DialogAttribute);
    if (m_host) {
        m_host->RefreshAttributeTabs();
        m_host->RefreshMatrixTabs();
    }
}

void TfrmGraphTab::ClustersClick()
{
    if (m_host) {
        // Clustering by attribute is the host's business; without a host the request does nothing.
        m_host->ClusterByAttribute(this);
    }
}

void TfrmGraphTab::DisableRequest()
{
    const IGraphModel& model = *grGraph->GetModel();
    // Nothing to do when every node is already disabled; without a selection the user is asked
    // before every node is disabled.
    if (model.DisabledCount() == model.Count()) {
        return;
    }
    if (model.SelectedCount() > 0) {
        grGraph->SetSelectedEnabled(false);
    } else if (TDialogs::MessageDlg(QStringLiteral("Selected nodes not found. Disable all nodes?"),
                                    TMsgDlgType::Confirmation, TMsgButtons::YesNo) == mrYes) {
        grGraph->SetAllEnabled(false);
    }
}

void TfrmGraphTab::EnableRequest()
{
    EnableDialog();
    // The query is reapplied after the dialog, whether it was accepted or not.
    ApplyQuery(m_queryText, m_queryIDs);
}

void TfrmGraphTab::EnableDialog()
{
    if (!m_subjects) {
        return;
    }
    const IGraphModel& model = *grGraph->GetModel();
    // The dialog starts on disabling (false) when nothing is selected and nothing is disabled, or
    // when every selected node is already enabled; otherwise, with some node disabled and none
    // selected or a selected node disabled, it starts on enabling.
    bool choice = true;
    if (model.SelectedCount() == 0 && model.DisabledCount() == 0) {
        choice = false;
    } else if (model.SelectedCount() > 0) {
        bool allEnabled = true;
        for (int node = 0; node < model.Count(); ++node) {
            const std::shared_ptr<IGraphNode> current = model.GetNode(node);
            if (current->GetSelected() && !current->GetEnabled()) {
                allEnabled = false;
            }
        }
        if (allEnabled) {
            choice = false;
        }
    }
    if (TfrmEnabling::Execute(*m_subjects, DialogAttribute, EnableCategories, choice) != 1) {
        return;
    }
    // The choice then applies to the selected nodes, to all the others, or by the categories of an
    // attribute.
    if (DialogAttribute == AllSelectedNodes) {
        grGraph->SetSelectedEnabled(choice);
    } else if (DialogAttribute == AllExceptSelectedNodes) {
        grGraph->SetUnselectedEnabled(choice);
    } else {
        grGraph->EnableByAttribute(DialogAttribute, EnableCategories);
    }
}

void TfrmGraphTab::EnableAll()
{
    // Every node and every subject row with a node is enabled, and all manual decisions are
    // dropped with their panel hidden.
    grGraph->SetAllEnabled(true);
    SetAllManualGrayed();
    if (pnlManualControl->isVisible()) {
        pnlManualControl->hide();
    }
    IGraphModel& model = *grGraph->GetModel();
    for (int node = 0; node < model.Count(); ++node) {
        SetNodeAndSubjectEnabled(node, true);
    }
    // In filtering mode a query that still leaves nodes out is cleared and the panel bound again,
    // so the query re-run below does not disable them once more.
    if (FilteringMode() && QueryLeavesNodesOut()) {
        // Enable All is the way back whichever control disabled the nodes: a filtering query that leaves
        // some out (a list unticked under the key) starts afresh from one box on the key, every value ticked.
        m_queryPanel->Clear();
        BindQueryPanel();
    }
    ApplyQuery(m_queryText, m_queryIDs);
}

void TfrmGraphTab::ShowHideRequest()
{
    // Flips the button's state first, so the map and the button always agree.
    tbShowHideDisabled->setChecked(!tbShowHideDisabled->isChecked());
    grGraph->SetShowDisabled(tbShowHideDisabled->isChecked());
}

void TfrmGraphTab::MapNodesChanged()
{
    // The deletions recorded by OnDeleteNode become exclusions here, once the change is made;
    // std::exchange empties the list so that they are not recorded twice.
    for (const QString& id : std::exchange(m_deletedIDs, {})) {
        ManualNodeDeleted(id);
    }
    MarkDataChanged();
    RecordHandEdits();
    ApplyQuery(m_queryText, m_queryIDs);
}

void TfrmGraphTab::RecordHandEdits()
{
    // While filtering, the query decides which nodes are enabled and the manual list holds the exceptions.
    // A change made on the map itself (Ctrl+click, "Disable all nodes", the enabling dialog by attribute)
    // becomes such an exception, so re-running the query keeps it instead of undoing it.
    if (!FilteringMode() || clbManualIDList->count() == 0) {
        return;
    }
    const QStringList idLines = NonEmptyLines(m_queryIDs);
    QSet<QString> wanted;
    for (const QString& id : idLines) {
        wanted.insert(id.toLower());
    }
    const IGraphModel& model = *grGraph->GetModel();
    bool recorded = false;
    for (int node = 0; node < model.Count(); ++node) {
        const std::shared_ptr<IGraphNode> current = model.GetNode(node);
        QListWidgetItem* item = ManualItem(current->GetID());
        if (!item) {
            continue;
        }
        // A node's expected state is the query's verdict unless its item is ticked or unticked; a
        // node that differs has its current state written into its item, which makes it an
        // exception.
        bool expected = wanted.contains(current->GetID().toLower());
        if (item->checkState() == Qt::Checked) {
            expected = true;
        } else if (item->checkState() == Qt::Unchecked) {
            expected = false;
        }
        if (current->GetEnabled() != expected) {
            const QSignalBlocker blocker(clbManualIDList);
            item->setCheckState(current->GetEnabled() ? Qt::Checked : Qt::Unchecked);
            recorded = true;
        }
    }
    if (recorded) {
        ShowManualPanel();
    }
}

// ---------------------------------------------------------------------------------------------------------
// Zoom and scroll state

void TfrmGraphTab::SaveScrollState()
{
    // Kept so that a zoom can keep the share scrolled over and an undo snapshot can take the view
    // with it.
    HorzRange = sbScrollBox->HorzRange();
    HorzPosition = sbScrollBox->HorzPosition();
    VertRange = sbScrollBox->VertRange();
    VertPosition = sbScrollBox->VertPosition();
}

void TfrmGraphTab::ResetScrollState()
{
    {
        // The positions are set with the box's signals blocked, so SaveScrollState does not record
        // them.
        const QSignalBlocker blocker(sbScrollBox);
        sbScrollBox->SetHorzPosition(0);
        sbScrollBox->SetVertPosition(0);
    }
    // The box scrolls over nothing from here on: the map is fitted to it next.
    HorzRange = 0;
    HorzPosition = 0;
    VertRange = 0;
    VertPosition = 0;
}

void TfrmGraphTab::FitToBox()
{
    // The map goes back to the box's origin at the box's full size, so nothing is left to scroll;
    // the box's signals are blocked meanwhile.
    const QSignalBlocker blocker(sbScrollBox);
    grGraph->move(0, 0);
    grGraph->resize(sbScrollBox->maximumViewportSize());
}

void TfrmGraphTab::RestoreBasePositions()
{
    IGraphModel& model = *grGraph->GetModel();
    // Node n takes base row n + 1; nodes beyond the stored rows stay where they are. Each label
    // moves by the same shift as its node, so it keeps its offset.
    for (int node = 0; node < model.Count() && node < BaseCoords.Rows(); ++node) {
        const std::shared_ptr<IGraphNode> current = model.GetNode(node);
        const QPoint target(BaseCoords.GetCell(node + 1, 1), BaseCoords.GetCell(node + 1, 2));
        const QPoint shift = target - current->GetPosition();
        current->SetPosition(target);
        current->SetLabelPos(current->GetLabelPos() + shift);
    }
}

void TfrmGraphTab::ResetView()
{
    // The unzoomed view: no scrolling, the map fitted to the box and each node back at its stored
    // unzoomed place.
    ResetScrollState();
    FitToBox();
    RestoreBasePositions();
    grGraph->update();
}

void TfrmGraphTab::ZoomIn()
{
    // The screen width is taken from the page's screen or the primary one, and 1024 when there is
    // neither; zooming stops once the map is five screens wide.
    const QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
    const int screenWidth = screen ? screen->geometry().width() : 1024;
    if (grGraph->width() < 5 * screenWidth) {
        ZoomTo(RoundHalfEven(grGraph->width() * ZoomFactor), RoundHalfEven(grGraph->height() * ZoomFactor),
               true);
    }
}

void TfrmGraphTab::ZoomOut()
{
    // A map that already has the box's size is not zoomed out further.
    if (grGraph->size() != sbScrollBox->maximumViewportSize()) {
        ZoomTo(RoundHalfEven(grGraph->width() / ZoomFactor), RoundHalfEven(grGraph->height() / ZoomFactor),
               true);
    }
}

void TfrmGraphTab::ZoomTo(int width, int height, bool scaleModel)
{
    // The map is not drawn while it changes size and place (a hidden widget would also keep its new size
    // from the box, which then could not scroll to the new place).
    grGraph->setUpdatesEnabled(false);
    const QSize box = sbScrollBox->maximumViewportSize();
    // A zoom whose result would no longer exceed the box in both directions goes back to the
    // fitted view.
    if (scaleModel && (width <= box.width() || height <= box.height())) {
        ResetView();
        grGraph->setUpdatesEnabled(true);
        return;
    }
    // Scrolling from here on is the page's own doing: it must not overwrite the saved state it reads.
    const QSignalBlocker blocker(sbScrollBox);
    // The old width tells a zoom in from a zoom out when the model is scaled below.
    const int oldWidth = grGraph->width();
    grGraph->resize(width, height);
    // The share of the scrollable extent that was scrolled over, kept across the zoom. A saved range equal
    // to the box's extent leaves nothing to scroll over: the map then starts at its left (top) edge.
    const auto proportion = [](int position, int range, int extent) {
        if (range == 0) {
            return 0.5;
        }
        if (range == extent) {
            return 0.0;
        }
        const double p = double(position) / double(range - extent);
        return p < 0 ? 0.0 : p;
    };
    const int clientWidth = sbScrollBox->ClientWidth();
    const int clientHeight = sbScrollBox->ClientHeight();
    // With a saved range of 1200, a client width of 800 and a position of 200 the share is 200 /
    // 400 = 0.5, so a new width of 1440 scrolls to round(640 × 0.5) = 320. A negative share is
    // taken as 0.
    const double ph = proportion(HorzPosition, HorzRange, clientWidth);
    sbScrollBox->SetHorzPosition(RoundHalfEven((width - clientWidth) * ph));
    const double pv = proportion(VertPosition, VertRange, clientHeight);
    sbScrollBox->SetVertPosition(RoundHalfEven((height - clientHeight) * pv));
    if (scaleModel) {
        // The node positions grow or shrink with the map. RestoreView passes scaleModel false
        // because the model it restores already holds its positions.
        grGraph->GetModel()->ScaleBy(width > oldWidth ? ZoomFactor : 1.0L / ZoomFactor);
    }
    grGraph->setUpdatesEnabled(true);
    grGraph->update();
}

QPoint TfrmGraphTab::RelayPoint(QPoint point, QSize from, QSize to) const
{
    // The layout puts the configuration's origin at the centre of the view rectangle and stretches each
    // axis to the rectangle's half extent: a point keeps its place relative to both.
    const TGraphRect a = ViewRect(from.width(), from.height());
    const TGraphRect b = ViewRect(to.width(), to.height());
    const auto relay = [](int value, int fromLow, int fromHigh, int toLow, int toHigh) {
        const double fromHalf = double((fromHigh - fromLow + 1) / 2);
        const double toHalf = double((toHigh - toLow + 1) / 2);
        // The halves are integer-divided before they become doubles. From 800 to 1000 wide, with a
        // scroll bar extent of 16, the half extents are 334 and 434: x = 400 goes to 500, and x =
        // 734 to 934.
        return RoundHalfEven(toLow + toHalf + (value - fromLow - fromHalf) * toHalf / fromHalf);
    };
    return QPoint(relay(point.x(), a.Left, a.Right, b.Left, b.Right),
                  relay(point.y(), a.Top, a.Bottom, b.Top, b.Bottom));
}

bool TfrmGraphTab::CanLayOutIn(QSize box) const
{
    const TGraphRect view = ViewRect(box.width(), box.height());
    // False when either half extent of the view rectangle is zero or less, which would leave
    // RelayPoint dividing by zero; with a scroll bar extent of 16 a width of 132 is already too
    // small.
    return (view.Right - view.Left + 1) / 2 > 0 && (view.Bottom - view.Top + 1) / 2 > 0;
}

void TfrmGraphTab::FollowBox()
{
    const QSize box = sbScrollBox->maximumViewportSize();
    // Zoomed in, the map stays as large as the user made it while it still exceeds the box (as a zoom
    // does); otherwise it is fitted to the box again.
    const bool zoomed =
        m_layoutBox.isValid() &&
        (grGraph->width() > m_layoutBox.width() || grGraph->height() > m_layoutBox.height()) &&
        grGraph->width() > box.width() && grGraph->height() > box.height();
    // Relaying is done only when the box has a layout size and both the old and the new box can
    // take a layout.
    if (m_layoutBox.isValid() && box != m_layoutBox && CanLayOutIn(m_layoutBox) && CanLayOutIn(box)) {
        // The unzoomed places follow the box, so that the fitted view (now, or at the end of zooming out)
        // shows the whole map in the window as it is now. A box too small for any layout leaves them be.
        for (int row = 1; row <= BaseCoords.Rows(); ++row) {
            const QPoint moved =
                RelayPoint(QPoint(BaseCoords.GetCell(row, 1), BaseCoords.GetCell(row, 2)), m_layoutBox, box);
            BaseCoords.SetCell(row, 1, moved.x());
            BaseCoords.SetCell(row, 2, moved.y());
        }
        m_layoutBox = box;
    }
    // Only an unzoomed map is fitted to the new box; a zoomed one keeps its size and scrolling.
    if (!zoomed) {
        ResetView();
    }
}

void TfrmGraphTab::PostFitMap()
{
    // The fit is queued through PostCall rather than made now.
    PostCall(this, [this]() { FitMap(); });
}

void TfrmGraphTab::FitMap()
{
    ResetScrollState();
    FitToBox();
}

// ---------------------------------------------------------------------------------------------------------
// View state and models for undo snapshots, and what the display window reads

TGeometryData TfrmGraphTab::CaptureView() const
{
    TGeometryData view;
    // The map's own size is kept, which is larger than the box when zoomed, together with the
    // scroll state, a copy of the unzoomed places and the query state.
    view.Width = grGraph->width();
    view.Height = grGraph->height();
    view.HorzRange = HorzRange;
    view.HorzPosition = HorzPosition;
    view.VertRange = VertRange;
    view.VertPosition = VertPosition;
    view.BaseCoords.Assign(BaseCoords);
    view.Query = QueryState();
    return view;
}

void TfrmGraphTab::RestoreView(const TGeometryData& view)
{
    // The scroll state is restored before ZoomTo because ZoomTo reads it to place the scroll
    // positions; the model is not scaled, since the restored model already holds its positions.
    HorzRange = view.HorzRange;
    HorzPosition = view.HorzPosition;
    VertRange = view.VertRange;
    VertPosition = view.VertPosition;
    BaseCoords.FreeData();
    BaseCoords.Assign(view.BaseCoords);
    // A snapshot taken before the map was ever laid out has no size to go back to.
    if (view.Width > 0 && view.Height > 0) {
        ZoomTo(view.Width, view.Height, false);
    }
    // The manual decisions and the query text go back with the nodes they made: a later tick of the list or
    // of a query box starts from what the user sees.
    RestoreQueryState(view.Query);
}

std::shared_ptr<const TCustomGraphModel>
TfrmGraphTab::CaptureModel(const std::shared_ptr<const TCustomGraphModel>& earlier) const
{
    // A frozen copy of the live model made with the earlier capture; without a live model the
    // capture is an empty model.
    if (const std::shared_ptr<IGraphModel> live = grGraph->GetModel()) {
        return TCustomGraphModel::FrozenCopy(*live, earlier);
    }
    return std::make_shared<TCustomGraphModel>();
}

void TfrmGraphTab::AdoptModel(const TCustomGraphModel& model)
{
    // The map's cache is invalidated so that it draws the adopted model.
    grGraph->GetModel()->Assign(model);
    grGraph->InvalidateMap();
}

void TfrmGraphTab::AdoptUndoModel(const TCustomGraphModel& model)
{
    grGraph->GetUndoModel()->Assign(model);
}

void TfrmGraphTab::RestoreModelFromUndo()
{
    // The live model and the undo model are copied into each other whole, one direction each.
    grGraph->GetModel()->Assign(*grGraph->GetUndoModel());
    grGraph->InvalidateMap();
}

void TfrmGraphTab::KeepModelForUndo()
{
    grGraph->GetUndoModel()->Assign(*grGraph->GetModel());
}

void TfrmGraphTab::ClearUndoModel()
{
    grGraph->GetUndoModel()->Clear();
}

int TfrmGraphTab::NodeCount() const
{
    return grGraph->GetModel()->Count();
}

std::vector<std::pair<QString, bool>> TfrmGraphTab::EnabledByID() const
{
    // The pairs come straight from the live model's GetIDs.
    return grGraph->GetModel()->GetIDs();
}

void TfrmGraphTab::ShowSideIcon(bool items)
{
    (items ? RespImage : ItemImage)->hide();
}

QString TfrmGraphTab::InfoText() const
{
    return lbInfoLabel->text();
}

void TfrmGraphTab::DescribePicture(TGraphPrinter& picture) const
{
    // The title, the info line and their fonts are given to the printed or saved picture; the area
    // is the box's client size from its origin.
    picture.Subtitle = lbTitleLabel->text();
    picture.SubtitleFont = lbTitleLabel->font();
    picture.Footer = lbInfoLabel->text();
    picture.FooterFont = lbInfoLabel->font();
    picture.Control = grGraph;
    picture.Area = QRect(0, 0, sbScrollBox->ClientWidth(), sbScrollBox->ClientHeight());
}
