// SPDX-License-Identifier: MIT
#include "pilesorts/fDisplayWin.h"

#include "core/uStagedFile.h"
#include "core/uTextReader.h"

#include "core/uCommonObjects.h"
#include "core/uGlobalVars.h"
#include "core/uStrings6.h"
#include "core/uTStringMatrix.h"
#include "core/ui/grUtils.h"
#include "core/ui/uDisplayShared.h"
#include "core/ui/uElidedLabel.h"
#include "core/ui/uExcelExport.h"
#include "core/ui/uGridCellSources.h"
#include "core/ui/uGridChecks.h"
#include "core/ui/uGridEditing.h"
#include "core/ui/uGridExport.h"
#include "core/ui/uGridMouse.h"
#include "core/ui/uGridText.h"
#include "core/ui/uMainIcons.h"
#include "core/ui/uSourceEditor.h"
#include "core/utmat.h"
#include "network/ui/uGraphPrinter.h"
#include "pilesorts/fGraphTab.h"
#include "pilesorts/uScrollBoxEx.h"
#include "platform/uDialogs.h"
#include "platform/uPageControl.h"
#include "platform/uStringAlignGrid.h"

#include <QClipboard>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHash>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QRegularExpression>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QTextEdit>
#include <QToolButton>
#include <QToolTip>
#include <QVBoxLayout>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>

namespace {

// Shows a study's text data, the item and respondent maps, and ten result or attribute grids as
// tabs built from PageSpecs; at start only the text tab is visible. The base class drives tab
// changes and calls back into HandOverEdits, TabEntered, TabSettled and ProcessEnteredTab. Those
// callbacks pass edits and processing to m_client, which reparses the text, applies attribute or
// map edits, recomputes results and takes undo snapshots. Matrices reach the grids through the
// Fill methods, and each of them runs SetupGrid, installs a cell source and then AutoSizeColumns.
// m_outOfDate and m_staleColumns record which results and attribute columns no longer match the
// data; they drive the blinking update signal and the totals note.
const QColor TitleColour = DisplayTitleColour(); // the titles' blue, also the diagonal and the verdict
const QColor DisabledColour(0x8C, 0x8C, 0x8C);
const QColor InfoBackground(0xFF, 0xFF, 0xE1);
const QString FixedFontName = QStringLiteral("Tahoma");
constexpr qsizetype MaxMeasuredHeaders = 100000; // header widths kept before they are measured afresh

/// Puts a matrix into a grid through a cell source made of args; when the grid's source already serves those
/// cells, showing it again resets the grid without copying the matrix (an undo refreshes every result grid).
template <typename... TArgs> void ShowMatrixCells(TStringAlignGrid* grid, const TArgs&... args)
{
    // dynamic_cast gives null when the grid has no source or a source of another type, and a new
    // matrix source is then built from args.
    const auto* shown = dynamic_cast<const TMatrixCellSource*>(grid->CellSource());
    if (shown && shown->Shows(args...)) {
        grid->SetCellSource(shown->shared_from_this()); // drops what was set on single cells, copies nothing
    } else {
        grid->SetCellSource(std::make_shared<TMatrixCellSource>(args...));
    }
}

// One row of PageSpecs: caption and hint go to the tab, heading goes to the page's heading strip,
// and a non-empty infoName becomes the object name of the page's info label.
struct TPageSpec
{
    TTabKind kind;
    const char* caption;
    const char* hint;
    const char* heading;
    const char* infoName;
};

// The pages in their first order; only Text Data is visible at start.
constexpr TPageSpec PageSpecs[] = {
    {TTabKind::Source, "Text Data", "", "Text Data", ""},
    {TTabKind::ItemMDS, "Items MDS", "", "", ""},
    {TTabKind::RespMDS, "Resp. MDS", "", "", ""},
    {TTabKind::ItemAggProx, "I - Agg.Prox.Matrix", "Items Aggregate Proximity Matrix",
     "Aggregate Proximity Matrix", "Label2"},
    {TTabKind::ItemIndProx, "I - Ind.Prox.Matrix", "Items Individual Proximity Matrix",
     "Individual Proximity Matrix", "lbRespID"},
    {TTabKind::ItemAttr, "I - Attr.Matrix", "Items Attribute Matrix", "Attribute Matrix", "lbItemsTotal"},
    {TTabKind::ItemCoord, "I - Coord.Matrix", "Items Coordinates Matrix",
     "Coordinates Matrix (Minissa coordinates)", "Label11"},
    {TTabKind::RespAgr, "R - Agreem.Matrix", "Respondents Agreement Matrix", "Agreement Matrix", "Label14"},
    {TTabKind::RespAttr, "R - Attr.Matrix", "Respondents Attribute Matrix", "Attribute Matrix",
     "lbRespTotal"},
    {TTabKind::RespCoord, "R - Coord.Matrix", "Respondents Coordinates Matrix",
     "Coordinates Matrix (Minissa coordinates)", "Label21"},
    {TTabKind::ItemUltr, "I - Ultr.Matrix", "Items Clustering Ultrametric Matrix",
     "Clustering Ultrametric Matrix", "Label3"},
    {TTabKind::RespUltr, "R - Ultr.Matrix", "Respondents Clustering Ultrametric Matrix",
     "Clustering Ultrametric Matrix", "Label5"},
    {TTabKind::RespComp, "R - Comp.Matrix", "Respondents Competence Matrix", "Competence Matrix ", "Label7"},
};

/// Enabled subjects in black, disabled ones in grey; the diagonal of a square matrix in the title colour.
TGridColours CellColours(bool diagonal)
{
    // When diagonal is false, an invalid QColor is passed in the diagonal's place.
    return {QColor(Qt::black), DisabledColour, diagonal ? TitleColour : QColor()};
}

} // namespace

TfrmDisplayWin::TfrmDisplayWin(QWidget* parent) : TDisplayWinBase(QStringLiteral("frmDisplayWin"), parent)
{
    AddNeedUpdateSignal();
    btnHide = new QToolButton(this);
    btnHide->setObjectName(QStringLiteral("btnHide"));
    btnHide->setText(QStringLiteral("X"));
    btnHide->setToolTip(QStringLiteral("Close this tab"));
    btnHide->setAutoRaise(true);
    TitleLayout()->addWidget(btnHide);

    // AddPage appends to m_pages, so m_pages.last() is the page just built and its info label can
    // be named here.
    for (const TPageSpec& spec : PageSpecs) {
        AddPage(spec.kind, QString::fromLatin1(spec.caption), QString::fromLatin1(spec.hint),
                QString::fromLatin1(spec.heading));
        if (spec.infoName[0] != '\0') {
            m_pages.last().Info->setObjectName(QString::fromLatin1(spec.infoName));
        }
    }
    // Index 0 is Text Data, the first spec; every later tab starts hidden.
    for (int index = 1; index < pcTabs->count(); ++index) {
        pcTabs->setTabVisible(index, false);
    }
    pcTabs->setCurrentIndex(0);

    // Edits are handed over before the tab bar moves, and the entered tab is processed after the
    // change through ProcessEnteredTab.
    BindTabChange({.HandOver = TEditHandOver::BeforeTheBarMoves, .ProcessAfterChange = true});
    connect(btnHide, &QToolButton::clicked, this, [this]() { HideCurrentTab(); });
    connect(this, &TDisplayWinBase::SourceEdited, this, [this]() { SetDataChanged(true); });
    BuildPopupMenu();
    // Each area gets a custom context menu. The click position is mapped from the area's
    // coordinates to the screen before the shared popup opens.
    const auto popupOn = [this](QWidget* widget, QWidget* area) {
        area->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(area, &QWidget::customContextMenuRequested, this, [this, widget, area](const QPoint& pos) {
            Q_UNUSED(widget);
            ShowPopupMenu(area->mapToGlobal(pos));
        });
    };
    popupOn(reSource, reSource);
    // reCompetenceInfo is created by AddPage for the RespComp page; the check keeps this step from
    // dereferencing a null pointer.
    if (reCompetenceInfo) {
        popupOn(reCompetenceInfo, reCompetenceInfo);
    }
    for (const TDisplayPage& page : m_pages) {
        if (page.Grid) {
            popupOn(page.Grid, page.Grid);
        }
    }
    // Set before UpdateCloseButton, which reads the current kind to hide the button on Text Data.
    m_currentTabKind = TTabKind::Source;
    UpdateCloseButton();
}

QWidget* TfrmDisplayWin::AddPage(TTabKind kind, const QString& caption, const QString& hint,
                                 const QString& heading)
{
    // The map pages have no heading strip.
    const QIcon icon = CommandIcon(kind == TTabKind::Source ? TCommandIcon::Log : TCommandIcon::Table);
    TDisplayPage page = NewPage(
        kind, kind == TTabKind::ItemMDS || kind == TTabKind::RespMDS ? QString() : heading, &icon, QString());
    // The static_cast relies on the sheet from NewPage having a vertical box layout.
    auto* layout = static_cast<QVBoxLayout*>(page.Sheet->layout());

    if (kind == TTabKind::Source) {
        QFont fixedPitch(QStringLiteral("Courier New"));
        fixedPitch.setPointSize(9);
        reSource = AddSourceEditor(page, fixedPitch);
    } else if (kind == TTabKind::ItemMDS || kind == TTabKind::RespMDS) {
        const bool items = kind == TTabKind::ItemMDS;
        auto* map = new TfrmGraphTab(page.Sheet);
        map->setObjectName(items ? QStringLiteral("ItemsMap") : QStringLiteral("RespondentsMap"));
        layout->addWidget(map, 1);
        // The respondents page shows its own icon where the items page shows the items icon.
        map->ShowSideIcon(items);
        // Moving the map only marks the graph changed and takes a snapshot (MapChanged). Disabling
        // nodes also marks the data changed (MapDataChanged).
        connect(map, &TfrmGraphTab::MapChanging, this, [this]() { MapChanged(); });
        connect(map, &TfrmGraphTab::DisablingNodes, this, [this]() { MapDataChanged(); });
        map->SetHeader(items ? QStringLiteral("Select items such that:")
                             : QStringLiteral("Select resps such that:"));
        (items ? m_itemsMap : m_respondentsMap) = map;
    } else {
        page.Grid = new TStringAlignGrid(page.Sheet);
        page.Grid->setObjectName(QStringLiteral("Grid%1").arg(int(kind)));
        page.Grid->SetDefaultColWidth(55);
        page.Grid->SetDefaultRowHeight(18);
        page.Grid->SetFixedColor(InfoBackground);
        QFont cellFont(QStringLiteral("Courier New"));
        cellFont.setPointSize(8);
        page.Grid->SetCellFont(cellFont);
        QFont fixedFont(FixedFontName);
        fixedFont.setPointSize(8);
        page.Grid->SetFixedFont(fixedFont);
        TStringAlignGrid* grid = page.Grid;
        InstallGridMouseRules(grid);
        // A column header click selects that column from row 1 to the last row, leaving out the
        // header row. A row header click does the same across the data columns.
        connect(grid, &TStringAlignGrid::ColumnHeaderClicked, grid, [grid](int col) {
            grid->SetSelection({col, 1, col, grid->RowCount() - 1});
        });
        connect(grid, &TStringAlignGrid::RowHeaderClicked, grid, [grid](int row) {
            grid->SetSelection({1, row, grid->ColCount() - 1, row});
        });
        // Only the two attribute grids are editable, and only they get this window as event
        // filter, which routes their Delete key to AttributeGridKeyPress.
        if (kind == TTabKind::ItemAttr || kind == TTabKind::RespAttr) {
            grid->installEventFilter(this);
            grid->SetEditing(true);
            grid->SetAutoEditNextCell(true);
            // One undo step per edit: the snapshot waits until the editor changes the cell, since after Enter
            // the editor opens on the next cell by itself and an unchanged cell would leave an empty step.
            connect(grid, &TStringAlignGrid::BeforeEdit, this, [this]() { SetDataChanged(true); });
            connect(grid, &TStringAlignGrid::BeforeCellEdited, this, [this]() { RequestSnapshot(); });
        }
        // The competence page puts the grid beside a fixed-width, read-only verdict pane aligned
        // to the top; SetCompetenceText fills that pane.
        if (kind == TTabKind::RespComp) {
            auto* area = new QWidget(page.Sheet);
            auto* areaLayout = new QHBoxLayout(area);
            areaLayout->setContentsMargins(0, 0, 0, 0);
            areaLayout->addWidget(grid, 1);
            reCompetenceInfo = new QTextEdit(area);
            reCompetenceInfo->setObjectName(QStringLiteral("reCompetenceInfo"));
            reCompetenceInfo->setReadOnly(true);
            reCompetenceInfo->setFrameShape(QFrame::NoFrame);
            reCompetenceInfo->setFixedWidth(305);
            reCompetenceInfo->viewport()->setCursor(Qt::ArrowCursor);
            QFont verdict(QStringLiteral("Tahoma"));
            verdict.setBold(true);
            reCompetenceInfo->setFont(verdict);
            reCompetenceInfo->setTextColor(TitleColour);
            areaLayout->addWidget(reCompetenceInfo, 0, Qt::AlignTop);
            layout->addWidget(area, 1);
        } else {
            layout->addWidget(grid, 1);
        }
    }

    AddTab(page, caption, hint);
    return page.Sheet;
}

bool TfrmDisplayWin::eventFilter(QObject* watched, QEvent* event)
{
    // Only key presses on a grid are inspected. A press that AttributeGridKeyPress handles is
    // consumed, and every other event takes the default path.
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (auto* grid = qobject_cast<TStringAlignGrid*>(watched)) {
            if (AttributeGridKeyPress(grid, key)) {
                return true;
            }
        }
    }
    return QWidget::eventFilter(watched, event);
}

bool TfrmDisplayWin::CloseButtonVisible() const
{
    // isHidden is used rather than isVisible, so the answer does not depend on whether the window
    // itself is on screen.
    return !btnHide->isHidden();
}

void TfrmDisplayWin::LayOutPage(TTabKind kind)
{
    QWidget* sheet = TabOfKind(kind);
    QWidget* current = pcTabs->currentWidget();
    // Nothing is done when the kind has no page, the page is already current, there is no current
    // page to copy the geometry from, or the window is hidden.
    if (!sheet || sheet == current || !current || !isVisible()) {
        return;
    }
    // Showing the page for a moment delivers its pending resizes and lays out its children; no paint
    // happens in between, and the page control keeps its current page.
    sheet->setGeometry(current->geometry());
    sheet->show();
    sheet->hide();
}

void TfrmDisplayWin::RevealMapTabs()
{
    // Moves a hidden page right before (after) the visible page at anchor and shows it.
    const auto placeBeside = [this](int from, int anchor, bool after) {
        // Moving a page from before the anchor shifts the anchor down by one, hence anchor − 1.
        // With from 1 and anchor 4, to is 3 (before) or 4 (after); with from 5 and anchor 2, to is
        // 2 or 3.
        int to = from < anchor ? anchor - 1 : anchor;
        if (after) {
            ++to;
        }
        pcTabs->MovePage(from, to);
        pcTabs->setTabVisible(to, true);
    };
    // Both map pages must exist for either to be revealed.
    if (TabIndex(TTabKind::ItemMDS) < 0 || TabIndex(TTabKind::RespMDS) < 0) {
        return;
    }
    m_changingFromCode = true;
    if (!TabShown(TTabKind::ItemMDS)) {
        if (TabShown(TTabKind::RespMDS)) {
            placeBeside(TabIndex(TTabKind::ItemMDS), TabIndex(TTabKind::RespMDS), false);
        } else {
            const int index = TabIndex(TTabKind::ItemMDS);
            const QList<int> shown = pcTabs->VisiblePages();
            // With no visible page, lastVisible is -1, and placeBeside puts the items map at
            // position 0 (-1, then +1).
            const int lastVisible = shown.isEmpty() ? -1 : shown.last();
            placeBeside(index, lastVisible, true);
        }
    }
    // This runs after the items map has been placed, so a hidden respondents map lands right after
    // it.
    if (!TabShown(TTabKind::RespMDS)) {
        placeBeside(TabIndex(TTabKind::RespMDS), TabIndex(TTabKind::ItemMDS), true);
    }
    m_changingFromCode = false;
    UpdateCloseButton();
}

bool TfrmDisplayWin::TabShown(TTabKind kind) const
{
    const int index = TabIndex(kind);
    return index >= 0 && pcTabs->isTabVisible(index);
}

void TfrmDisplayWin::ClearAll()
{
    for (const TDisplayPage& page : m_pages) {
        if (page.Grid) {
            ClearGrid(page.Grid);
        }
        // A heading describes what its grid showed ("EigenValue: ...", "Respondent: ..."): it goes with it.
        if (page.Info) {
            page.Info->clear();
        }
    }
    reCompetenceInfo->clear();
    m_outOfDate.clear();
    m_staleColumns.clear();
    m_itemsMap->ClearGraph();
    m_respondentsMap->ClearGraph();
    // Read before HideResultTabs, which can change the current page. Focus goes back to the editor
    // only when the tab bar held it while Text Data was current.
    const bool focusSource = pcTabs->hasFocus() && m_currentTabKind == TTabKind::Source;
    HideResultTabs();
    if (focusSource) {
        reSource->setFocus();
    }
    SetDataChanged(false);
}

bool TfrmDisplayWin::IsSourceEmpty() const
{
    return reSource->document()->isEmpty();
}

void TfrmDisplayWin::MapChanged()
{
    // Sets only the graph flag and snapshots; MapDataChanged also marks the data changed.
    Globals().GraphChanged = true;
    RequestSnapshot();
}

void TfrmDisplayWin::SetDataChanged(bool value)
{
    // begins is read before the base call updates the flag, so EditPending is emitted only on a
    // change from unchanged to changed, never on repeated calls.
    const bool begins = value && !Globals().DataChanged();
    TDisplayWinBase::SetDataChanged(value);
    if (begins) {
        emit EditPending();
    }
}

void TfrmDisplayWin::MapDataChanged()
{
    SetDataChanged(true);
    RequestSnapshot();
}

void TfrmDisplayWin::SetMapHost(IGraphTabHost* host)
{
    m_itemsMap->SetHost(host);
    m_respondentsMap->SetHost(host);
}

TfrmGraphTab* TfrmDisplayWin::MapTab(TTabKind kind) const
{
    return kind == TTabKind::ItemMDS ? m_itemsMap : kind == TTabKind::RespMDS ? m_respondentsMap : nullptr;
}

void TfrmDisplayWin::DrawItemMap(const tsmat& matrix, TSubjects& subjects, bool similarities)
{
    m_itemsMap->ShowMap(matrix, subjects, similarities);
}

void TfrmDisplayWin::DrawRespondentMap(const tsmat& matrix, TSubjects& subjects, bool similarities)
{
    m_respondentsMap->ShowMap(matrix, subjects, similarities);
}

bool TfrmDisplayWin::ReadMapEdits(TTabKind kind, TSubjects& subjects)
{
    const TfrmGraphTab* map = MapTab(kind);
    if (!map) {
        return false;
    }
    // Flags go to the rows by ID; a subject the map does not know (a scaling that failed or was skipped)
    // keeps its row and its flag: a map edit never deletes data.
    for (const auto& [id, enabled] : map->EnabledByID()) {
        if (const int row = subjects.IndexOfID(id); row >= 0) {
            subjects.SetEnabled(row, enabled);
        }
    }
    return true;
}

void TfrmDisplayWin::ClearMaps()
{
    for (TfrmGraphTab* map : {m_itemsMap, m_respondentsMap}) {
        map->ClearUndoModel();
    }
}

TStatus TfrmDisplayWin::SaveOrPrintMap(TTabKind kind, bool toFile, const QString& fileName, int pixelFormat,
                                       const QPrinter* printer,
                                       const std::function<void(QPrinter&, int)>& preparePrinter)
{
    const TfrmGraphTab* map = MapTab(kind);
    // Saving to a file needs a name, and only the two map kinds have a map.
    if ((toFile && fileName.isEmpty()) || !map) {
        return TStatus::Failure(QString());
    }
    TGraphPrinter graphPrinter;
    graphPrinter.Title = lbSrcTitle->text();
    graphPrinter.TitleFont = lbSrcTitle->font();
    map->DescribePicture(graphPrinter);
    if (printer) {
        graphPrinter.PrinterName = printer->printerName();
        graphPrinter.Copies = printer->copyCount();
        graphPrinter.OutputFileName = printer->outputFileName();
        // A start page is passed only when a page range was chosen; otherwise FromPage keeps its
        // default.
        if (printer->printRange() == QPrinter::PageRange) {
            graphPrinter.FromPage = printer->fromPage();
        }
    }
    graphPrinter.PreparePrinter = preparePrinter;
    // An exception from saving or printing becomes a failure with an empty reason instead of
    // leaving the method.
    try {
        if (toFile) {
            return graphPrinter.SaveToFile(fileName, pixelFormat);
        }
        return graphPrinter.Print() ? TStatus() : TStatus::Failure(graphPrinter.Error);
    } catch (const std::exception&) {
        return TStatus::Failure(QString());
    }
}

void TfrmDisplayWin::RequestSnapshot()
{
    // Does nothing while no client is set.
    if (m_client) {
        m_client->TakeSnapshot();
    }
}

QString TfrmDisplayWin::NumberText(double value)
{
    return FormatMatrixValue(value);
}

bool TfrmDisplayWin::ChecksGridOnLeaving(TTabKind /*kind*/) const
{
    // Every grid tab, results included.
    return true;
}

// Returns whether the edits of the tab being left were taken. Each read-back kind also marks the
// data as not processed, whatever the outcome.
bool TfrmDisplayWin::HandOverEdits(TTabKind kind)
{
    bool taken = true; // result grids are not read back
    switch (kind) {
    case TTabKind::Source:
        // Without a client, the text cannot be read back and counts as refused.
        taken = m_client ? m_client->ReparseSourceText() : false;
        Globals().SetDataProcessed(false);
        break;
    case TTabKind::ItemAttr:
    case TTabKind::RespAttr:
        taken = m_client ? m_client->ApplyAttributeEdits(kind) : false;
        Globals().SetDataProcessed(false);
        break;
    case TTabKind::ItemMDS:
    case TTabKind::RespMDS:
        taken = m_client ? m_client->ApplyMapEdits(kind) : false;
        Globals().SetDataProcessed(false);
        break;
    default:
        break;
    }
    if (!taken) {
        // A refused read-back may have cleared the flag on its way (a text that reads is refused later by its
        // checks): the edit is marked pending again. The free-list window leaves the flags as they are.
        SetDataChanged(true);
    }
    return taken;
}

void TfrmDisplayWin::SetResultOutOfDate(TTabKind kind, bool outOfDate)
{
    // removeAll followed by append keeps each kind in the list at most once.
    m_outOfDate.removeAll(kind);
    if (outOfDate) {
        m_outOfDate.append(kind);
    }
    // Only the current tab's state drives the blinking, so marking another tab out of date shows
    // nothing until that tab is entered.
    UpdateNeedUpdate(m_currentTabKind);
}

bool TfrmDisplayWin::ResultOutOfDate(TTabKind kind) const
{
    return m_outOfDate.contains(kind);
}

void TfrmDisplayWin::UpdateNeedUpdate(TTabKind shown)
{
    // An out-of-date result blinks the signal only while its tab is visible in the bar.
    SetNeedUpdateBlinking(m_outOfDate.contains(shown) && TabShown(shown));
}

void TfrmDisplayWin::PageShown(TTabKind kind)
{
    UpdateNeedUpdate(kind);
}

void TfrmDisplayWin::TabEntered(TTabKind kind)
{
    UpdateNeedUpdate(kind);
    UpdateTotals(kind);
    if (TfrmGraphTab* map = MapTab(kind)) {
        map->FocusQuery();
    }
}

void TfrmDisplayWin::TabSettled(TTabKind kind)
{
    if (kind == TTabKind::Source && m_client) {
        m_client->TextDataShown();
    }
}

void TfrmDisplayWin::ProcessEnteredTab(TTabKind kind)
{
    // The Text Data and the attribute tables show no result.
    if (kind != TTabKind::Source && kind != TTabKind::ItemAttr && kind != TTabKind::RespAttr && m_client) {
        m_client->ProcessData();
        if (TfrmGraphTab* map = MapTab(kind)) {
            map->FocusQuery();
        }
    }
}

void TfrmDisplayWin::SetStaleColumns(TTabKind kind, const QStringList& names)
{
    // An equal list returns early, so repeating the same names skips the totals refresh.
    if (StaleColumns(kind) == names) {
        return;
    }
    m_staleColumns[kind] = names;
    UpdateTotals(kind);
}

QStringList TfrmDisplayWin::StaleColumns(TTabKind kind) const
{
    const auto found = m_staleColumns.find(kind);
    return found == m_staleColumns.end() ? QStringList() : found->second;
}

QString TfrmDisplayWin::SubjectTotalsNote(TTabKind kind) const
{
    const QStringList stale = StaleColumns(kind);
    return stale.isEmpty() ? QString() : QStringLiteral("     Out of date:  ") + OutOfDateList(stale);
}

QString TfrmDisplayWin::OutOfDateList(const QStringList& names)
{
    // A run of level partitions is named by its first and last ("_partition1 ... _partition19"): a table of
    // many levels gives a line as short as one of few.
    static const QRegularExpression level(QStringLiteral("^_partition\\d+$"),
                                          QRegularExpression::CaseInsensitiveOption);
    QStringList parts;
    // Runs of three or more partition names are shortened, while runs of two stay in full. ["a",
    // "_partition1", "_partition2", "_partition3", "b"] gives "a, _partition1 ... _partition3, b",
    // while ["_partition1", "_partition2"] lists both names.
    for (qsizetype first = 0; first < names.size();) {
        qsizetype end = first;
        while (end < names.size() && level.match(names.at(end)).hasMatch()) {
            ++end;
        }
        if (end - first > 2) {
            parts << names.at(first) + QStringLiteral(" ... ") + names.at(end - 1);
            first = end;
        } else {
            parts << names.at(first);
            ++first;
        }
    }
    return parts.join(QStringLiteral(", "));
}

void TfrmDisplayWin::UpdateTotals(TTabKind kind)
{
    // Only the attribute tables show subject totals; without a client, or without subjects from
    // it, nothing changes.
    if ((kind != TTabKind::ItemAttr && kind != TTabKind::RespAttr) || !m_client) {
        return;
    }
    const bool items = kind == TTabKind::ItemAttr;
    const TSubjects* subjects = m_client->Subjects(items);
    if (!subjects) {
        return;
    }
    ShowSubjectTotals(kind, *subjects);
}

void TfrmDisplayWin::UpdateCloseButton()
{
    // The button shows only when more than one tab is visible and the current tab is not Text
    // Data, so neither the last visible tab nor the text page can be closed with it.
    btnHide->setVisible(pcTabs->VisiblePages().size() > 1 && m_currentTabKind != TTabKind::Source);
}

void TfrmDisplayWin::SetupGrid(TStringAlignGrid* grid, int rows, int cols, const QString& fontName)
{
    // The selection is cleared before the grid is resized.
    grid->SetSelection({-1, -1, -1, -1});
    // One extra row and one extra column hold the labels. They are fixed only when data lies
    // beside them, so a 0 × 0 matrix leaves a single unfixed cell, which FilledGrid treats as
    // empty.
    grid->SetRowCount(rows + 1);
    grid->SetColCount(cols + 1);
    grid->SetFixedRows(grid->RowCount() > 1 ? 1 : 0);
    grid->SetFixedCols(grid->ColCount() > 1 ? 1 : 0);
    grid->SetFixedColor(InfoBackground);
    QFont fixedFont = grid->FixedFont();
    fixedFont.setFamily(fontName);
    grid->SetFixedFont(fixedFont);
}

void TfrmDisplayWin::AutoSizeColumns(TStringAlignGrid* grid)
{
    // Above this many cells the data columns are measured on evenly spread rows, the first and the last
    // among them: a matrix of millions of cells is shown without formatting each cell once.
    constexpr qint64 MeasuredCells = 200000;
    constexpr int MinSampleRows = 16;
    const QFontMetrics fixedMetrics(grid->FixedFont());
    const QFontMetrics cellMetrics(grid->CellFont());
    // Widths of header texts by font, kept across refills: a grid of thousands of labels, refilled at every
    // undo, measures each label once. Grids live in the GUI thread only.
    static QString widthsFont;
    static QHash<QString, int> headerWidths;
    // The cache is dropped when the header font changes or when it has grown past
    // MaxMeasuredHeaders entries.
    if (widthsFont != grid->FixedFont().key() || headerWidths.size() > MaxMeasuredHeaders) {
        widthsFont = grid->FixedFont().key();
        headerWidths.clear();
    }
    const auto headerWidth = [&](const QString& text) {
        auto found = headerWidths.constFind(text);
        if (found == headerWidths.constEnd()) {
            found = headerWidths.insert(text, fixedMetrics.horizontalAdvance(text));
        }
        return found.value();
    };
    // While updates are off the header sizes a column without working out where every column starts.
    const bool updates = grid->updatesEnabled();
    grid->setUpdatesEnabled(false);
    const int rows = grid->RowCount();
    const int cols = grid->ColCount();
    int labelWidth = 0;
    for (int row = 0; row < rows; ++row) {
        labelWidth = std::max(labelWidth, headerWidth(grid->Cell(0, row)));
    }
    // The label column is as wide as its widest text plus 15 pixels.
    grid->SetColWidth(0, labelWidth + 15);

    std::vector<int> sampleRows;
    const int dataRows = rows - 1;
    // For example, 10,000 data rows by 1,000 data columns is more than 200,000 cells, so
    // sampleCount is max(16, 200000 / 1000) = 200 rows, capped at the 10,000 data rows.
    const int sampleCount =
        qint64(dataRows) * (cols - 1) <= MeasuredCells
            ? dataRows
            : std::min(dataRows, std::max(MinSampleRows, int(MeasuredCells / std::max(cols - 1, 1))));
    for (int index = 0; index < sampleCount; ++index) {
        // Spread rows run from 1 to dataRows inclusive. With 200 samples over 10,000 rows, index 0
        // gives row 1 and index 199 gives 1 + 199 × 9999 / 199 = 10000.
        const int row = sampleCount == dataRows || sampleCount == 1
                            ? 1 + index
                            : 1 + int(qint64(index) * (dataRows - 1) / (sampleCount - 1));
        sampleRows.push_back(row);
    }
    // The widths of all lengths at once: the cell font is measured once per length, not once per column.
    std::array<int, 22> widthOfLength{};
    for (int length = 4; length <= 20; ++length) {
        widthOfLength[size_t(length)] = cellMetrics.horizontalAdvance(QString(length + 1, u'0'));
    }
    for (int col = 1; col < cols; ++col) {
        int longest = 0;
        for (int row : sampleRows) {
            longest = std::max(longest, grid->CellLength(col, row));
        }
        // Cell lengths are clamped to 4..20, so a data column is sized between five and 21 zeros
        // unless its header is wider, plus 12 pixels.
        longest = std::clamp(longest, 4, 20);
        const int width = std::max(widthOfLength[size_t(longest)], headerWidth(grid->Cell(col, 0)));
        grid->SetColWidth(col, width + 12);
    }
    // Every column is right-aligned for numbers first, and then the label column and the header
    // row are set back to the left.
    for (int col = 0; col < cols; ++col) {
        grid->SetColAlignment(col, Qt::AlignRight | Qt::AlignVCenter);
    }
    grid->SetColAlignment(0, Qt::AlignLeft | Qt::AlignVCenter);
    grid->SetRowAlignment(0, Qt::AlignLeft | Qt::AlignVCenter);
    // The grid's earlier update state is restored rather than forced on.
    grid->setUpdatesEnabled(updates);
}

void TfrmDisplayWin::FillSquareMatrix(TTabKind kind, const tsmat& matrix, const TSubjects& subjects)
{
    const TDisplayPage* page = PageOfKind(kind);
    // Non-square matrices are ignored, since only a square one has a diagonal to colour.
    if (!page || !page->Grid || matrix.Rows() != matrix.Cols()) {
        return;
    }
    TStringAlignGrid* grid = page->Grid;
    const int count = matrix.Rows();
    SetupGrid(grid, count, count, FixedFontName);
    ShowMatrixCells(grid, matrix, subjects, CellColours(true));
    AutoSizeColumns(grid);
}

void TfrmDisplayWin::FillAttributeMatrix(TTabKind kind, const TStringMatrix& data, const TSubjects& subjects,
                                         QStringList columnNames)
{
    const TDisplayPage* page = PageOfKind(kind);
    if (!page || !page->Grid) {
        return;
    }
    TStringAlignGrid* grid = page->Grid;
    SetupGrid(grid, data.RowCount(), data.ColCount() + 1, FixedFontName);
    // columnNames is taken by value so that "enabled" can be appended for the extra column given
    // to SetupGrid without touching the caller's list.
    columnNames.append(QStringLiteral("enabled"));
    // An attribute grid always gets a new source, unlike the matrix grids, which reuse a matching
    // source through ShowMatrixCells.
    grid->SetCellSource(
        std::make_shared<TAttributeCellSource>(data, subjects, columnNames, true, CellColours(false)));
    AutoSizeColumns(grid);
}

void TfrmDisplayWin::FillRectMatrix(TTabKind kind, const tsmat& matrix, const TSubjects& subjects,
                                    const QStringList& columnNames)
{
    const TDisplayPage* page = PageOfKind(kind);
    if (!page || !page->Grid) {
        return;
    }
    TStringAlignGrid* grid = page->Grid;
    SetupGrid(grid, matrix.Rows(), matrix.Cols(), FixedFontName);
    ShowMatrixCells(grid, matrix, subjects, columnNames, CellColours(false));
    AutoSizeColumns(grid);
}

void TfrmDisplayWin::FillRectMatrix(TTabKind kind, const tsmat& matrix, const QStringList& rowLabels,
                                    const std::vector<bool>& rowEnabled, const QStringList& columnNames)
{
    const TDisplayPage* page = PageOfKind(kind);
    if (!page || !page->Grid) {
        return;
    }
    TStringAlignGrid* grid = page->Grid;
    SetupGrid(grid, matrix.Rows(), matrix.Cols(), FixedFontName);
    ShowMatrixCells(grid, matrix, rowLabels, rowEnabled, columnNames, CellColours(false));
    AutoSizeColumns(grid);
}

void TfrmDisplayWin::SetCompetenceText(const QString& text)
{
    // Clearing first makes the insert replace the old verdict rather than add to it.
    reCompetenceInfo->clear();
    reCompetenceInfo->insertPlainText(text);
}

void TfrmDisplayWin::ClearCompetenceText()
{
    reCompetenceInfo->clear();
}

QString TfrmDisplayWin::CompetenceText() const
{
    return reCompetenceInfo->toPlainText();
}

bool TfrmDisplayWin::AttributeGridShows(TTabKind kind, const TSubjects& subjects) const
{
    // 1 is the first data column, as in ReadAttributeGrid.
    return AttributeTableShows(kind, 1, subjects);
}

bool TfrmDisplayWin::ReadAttributeGrid(TTabKind kind, TSubjects& subjects)
{
    // Column 0 holds the labels, which are not read back.
    return ReadAttributeTable(kind, 1, subjects);
}

QList<QStringList> TfrmDisplayWin::PendingGrid(TTabKind kind) const
{
    // Copies every cell, headers included, row by row; RestorePendingGrid puts the same table back
    // and marks the data changed.
    QList<QStringList> cells;
    if (const TStringAlignGrid* grid = Grid(kind)) {
        for (int row = 0; row < grid->RowCount(); ++row) {
            QStringList line;
            for (int col = 0; col < grid->ColCount(); ++col) {
                line << grid->Cell(col, row);
            }
            cells << line;
        }
    }
    return cells;
}

void TfrmDisplayWin::RestorePendingGrid(TTabKind kind, const QList<QStringList>& cells)
{
    if (TStringAlignGrid* grid = Grid(kind)) {
        grid->SetTable(cells);
        SetDataChanged(true);
    }
}

TStringAlignGrid* TfrmDisplayWin::FilledGrid(TTabKind kind) const
{
    const TDisplayPage* page = PageOfKind(kind);
    TStringAlignGrid* grid = page ? page->Grid : nullptr;
    // A 1 × 1 grid is what SetupGrid leaves for an empty matrix, so it counts as not filled.
    return grid && !(grid->RowCount() == 1 && grid->ColCount() == 1) ? grid : nullptr;
}

QStringList TfrmDisplayWin::MatrixHeadLines(TTabKind kind, int format, const TStringAlignGrid* grid) const
{
    // Formats above 2 fall back to 1, and a format of 0 or below gives no head lines at all.
    if (format > 2) {
        format = 1;
    }
    const int rows = grid->RowCount() - grid->FixedRows();
    const int cols = grid->ColCount() - grid->FixedCols();
    QStringList lines;
    if (format == 1) {
        QString title = KindTitle(kind);
        // The individual proximity title also carries the page's info label text, after two tabs.
        if (kind == TTabKind::ItemIndProx) {
            title += QStringLiteral("\t\t") + InfoLabel(TTabKind::ItemIndProx)->text();
        }
        lines << QStringLiteral("*title") << lbSrcTitle->text() << title
              << QStringLiteral("*matrix dimensions") << QStringLiteral("rows %1").arg(rows)
              << QStringLiteral("columns %1").arg(cols) << QStringLiteral("*matrix data");
    } else if (format == 2) {
        // A grid with 3 data rows and 4 data columns gives "dl nm=1 nr=3 nc=4 format=fullmatrix".
        // The embedded-label lines follow only for fixed columns and rows that exist.
        lines << QStringLiteral("dl nm=1 nr=%1 nc=%2 format=fullmatrix").arg(rows).arg(cols);
        if (grid->FixedCols() > 0) {
            lines << QStringLiteral("row labels embedded");
        }
        if (grid->FixedRows() > 0) {
            lines << QStringLiteral("column labels embedded");
        }
        lines << QStringLiteral("data:");
    }
    return lines;
}

std::optional<QStringList> TfrmDisplayWin::MatrixText(TTabKind kind, int format)
{
    TStringAlignGrid* grid = FilledGrid(kind);
    if (!grid) {
        return std::nullopt;
    }
    // All data cells selected and copied: the whole grid with its headers travels through the clipboard.
    return MatrixHeadLines(kind, format, grid) << WholeGridLines(grid);
}

std::optional<QByteArray> TfrmDisplayWin::MatrixFileBytes(TTabKind kind, int format)
{
    TStringAlignGrid* grid = FilledGrid(kind);
    if (!grid) {
        return std::nullopt;
    }
    QByteArray head;
    for (const QString& line : MatrixHeadLines(kind, format, grid)) {
        head += line.toUtf8();
        head += "\r\n";
    }
    QByteArray bytes = WholeGridBytes(grid, head);
    if (bytes.size() == head.size()) {
        bytes += "\r\n"; // the lines of an empty copy are one empty line
    }
    return bytes;
}

TStatus TfrmDisplayWin::SaveOrPrintMatrix(TTabKind kind, bool toFile, const QString& fileName, int format,
                                          QPrinter* printer)
{
    // A file needs a name, and printing needs a printer.
    if ((toFile && fileName.isEmpty()) || (!toFile && printer == nullptr)) {
        return TStatus::Failure(QString());
    }
    if (toFile) {
        // The bytes the lines of MatrixText would give, made without cutting the grid's text into lines.
        const std::optional<QByteArray> bytes = MatrixFileBytes(kind, format);
        return bytes ? SaveBytesToFile(fileName, *bytes) : TStatus::Failure(QString());
    }
    const std::optional<QStringList> lines = MatrixText(kind, format);
    return lines ? SaveOrPrintLines(*lines, false, QString(), printer, QStringLiteral("OLM Matrix Data"))
                 : TStatus::Failure(QString());
}

bool TfrmDisplayWin::ExportToExcel()
{
    return ExportGridToExcel(CurrentGrid(),
                             QStringLiteral("To export data to Excel please select a tab containing grid."),
                             QStringLiteral("grid"));
}

TStringAlignGrid* TfrmDisplayWin::CurrentGrid() const
{
    const TTabKind kind = m_currentTabKind;
    // The range check relies on the order of TTabKind from ItemAggProx to RespComp; the text and
    // map tabs have no grid here.
    const bool gridTab = kind == TTabKind::ItemAttr || kind == TTabKind::RespAttr ||
                         (kind >= TTabKind::ItemAggProx && kind <= TTabKind::RespComp);
    return gridTab ? Grid(kind) : nullptr;
}

TStringAlignGrid* TfrmDisplayWin::CurrentAttributeGrid() const
{
    return m_currentTabKind == TTabKind::ItemAttr || m_currentTabKind == TTabKind::RespAttr
               ? Grid(m_currentTabKind)
               : nullptr;
}

bool TfrmDisplayWin::AttributeGridKeyPress(TStringAlignGrid* grid, QKeyEvent* event)
{
    // Only Delete that clears at least one cell is consumed and marks the data changed; every
    // other key goes on to the grid.
    if (event->key() != Qt::Key_Delete || !ClearSelectedCells(grid)) {
        return false;
    }
    SetDataChanged(true);
    return true;
}

void TfrmDisplayWin::AddColumn()
{
    TStringAlignGrid* grid = CurrentAttributeGrid();
    QString name;
    if (grid == nullptr || !AskNewColumnHeader(name)) {
        return;
    }
    // The data is marked changed and a snapshot is taken before the column is added, so the undo
    // step holds the table as it was.
    SetDataChanged(true);
    RequestSnapshot();
    const int col = grid->ColCount();
    grid->SetColCount(col + 1);
    // A grid that had only its label column gets its fixed column, and a fixed header row if it
    // has data rows, now that a data column exists.
    if (col == 1) {
        grid->SetFixedCols(1);
        grid->SetColWidth(0, 120);
        if (grid->RowCount() > 1) {
            grid->SetFixedRows(1);
        }
        grid->SetFixedColor(InfoBackground);
    }
    ShowNewColumn(grid, col, name);
}

void TfrmDisplayWin::AddRow()
{
    TStringAlignGrid* grid = CurrentAttributeGrid();
    QString name;
    if (grid == nullptr ||
        !TDialogs::InputQuery(QStringLiteral("Add Row (new subject)"), QStringLiteral("Enter row header:"),
                              name) ||
        name.isEmpty()) {
        return;
    }
    SetDataChanged(true);
    RequestSnapshot();
    const int row = grid->RowCount();
    grid->SetRowCount(row + 1);
    // The first data row makes the header row fixed, and also the label column when data columns
    // exist.
    if (row == 1) {
        grid->SetFixedRows(1);
        if (grid->ColCount() > 1) {
            grid->SetFixedCols(1);
        }
        grid->SetColWidth(0, 120);
        grid->SetFixedColor(InfoBackground);
    }
    // Every cell of the new row is blanked before the label is set. The selection then moves to
    // its first data cell, and the view scrolls to the bottom left.
    for (int col = 0; col < grid->ColCount(); ++col) {
        grid->SetCell(col, row, QString());
    }
    grid->SetCell(0, row, name);
    if (grid->ColCount() > 1) {
        grid->SetSelection({1, row, 1, row});
    }
    grid->verticalScrollBar()->setValue(grid->verticalScrollBar()->maximum());
    grid->horizontalScrollBar()->setValue(0);
}

void TfrmDisplayWin::DeleteColumn()
{
    TStringAlignGrid* grid = CurrentAttributeGrid();
    if (grid == nullptr) {
        return;
    }
    const TGridRect selection = grid->Selection();
    if (selection.Left == -1 || selection.Right == -1) {
        return;
    }
    const auto isEnabledColumn = [grid](int col) {
        return grid->Cell(col, 0).compare(QStringLiteral("enabled"), Qt::CaseInsensitive) == 0;
    };
    // The label column is no category: it is never deleted.
    const int first = std::max(selection.Left, grid->FixedCols());
    if (first > selection.Right) {
        return;
    }
    // A single selected column is named in the confirmation, and the "enabled" column is refused
    // outright. A wider selection goes through DeleteColumnsButEnabled after a general
    // confirmation.
    if (first == selection.Right) {
        if (isEnabledColumn(first)) {
            return;
        }
        const QString question =
            QStringLiteral("This will permanently delete category \"%1\".\r\n\r\nContinue?")
                .arg(grid->Cell(first, 0));
        if (TDialogs::MessageDlg(question, TMsgDlgType::Confirmation, TMsgButtons::YesNo) != mrYes) {
            return;
        }
        SetDataChanged(true);
        RequestSnapshot();
        grid->DeleteColumn(first);
        return;
    }
    if (TDialogs::MessageDlg(
            QStringLiteral("This will permanently delete selected categories.\r\n\r\nContinue?"),
            TMsgDlgType::Confirmation, TMsgButtons::YesNo) != mrYes) {
        return;
    }
    SetDataChanged(true);
    RequestSnapshot();
    DeleteColumnsButEnabled(grid, first, selection.Right);
}

void TfrmDisplayWin::BuildPopupMenu()
{
    // Each item calls a member function through a pointer, and its object name is what
    // UpdatePopupMenu matches against.
    const auto add = [this](const char* name, const QString& caption, void (TfrmDisplayWin::*handler)()) {
        AddPopupItem(name, caption, [this, handler]() { (this->*handler)(); });
    };
    const auto separator = [this](const char* name) { AddPopupSeparator(name); };
    add("SelectAll1", QStringLiteral("Select All"), &TfrmDisplayWin::SelectAllInTab);
    add("Copy1", QStringLiteral("Copy"), &TfrmDisplayWin::CopySelection);
    add("Paste1", QStringLiteral("Paste"), &TfrmDisplayWin::PasteIntoTab);
    separator("N4");
    add("Find1", QStringLiteral("Find"), &TfrmDisplayWin::Find);
    separator("N2");
    add("AddColumn1", QStringLiteral("Add Column"), &TfrmDisplayWin::AddColumn);
    add("AddRow1", QStringLiteral("Add Row"), &TfrmDisplayWin::AddRow);
    separator("N1");
    add("DeleteColumn1", QStringLiteral("Delete Column"), &TfrmDisplayWin::DeleteColumn);
    separator("N3");
    add("Close1", QStringLiteral("Close this tab"), &TfrmDisplayWin::HideCurrentTab);
}

void TfrmDisplayWin::UpdatePopupMenu()
{
    const TTabKind kind = m_currentTabKind;
    const bool attributes = kind == TTabKind::ItemAttr || kind == TTabKind::RespAttr;
    for (QAction* action : PopupMenu()->actions()) {
        const QString name = action->objectName();
        bool visible = true;
        // The editing items show only on attribute tables, Find only on Text Data, and Close on
        // every other tab. The separator N4 is always hidden, and the remaining entries are always
        // shown.
        if (name == QLatin1String("Paste1") || name == QLatin1String("AddColumn1") ||
            name == QLatin1String("AddRow1") || name == QLatin1String("DeleteColumn1")) {
            visible = attributes;
        } else if (name == QLatin1String("N4")) {
            visible = false;
        } else if (name == QLatin1String("Find1")) {
            visible = kind == TTabKind::Source;
        } else if (name == QLatin1String("Close1")) {
            visible = kind != TTabKind::Source;
        }
        action->setVisible(visible);
    }
}

void TfrmDisplayWin::ShowPopupMenu(const QPoint& globalPos)
{
    // Visibility is worked out again before every popup, because the current tab may have changed
    // since the last one.
    UpdatePopupMenu();
    PopupMenu()->popup(globalPos);
}
