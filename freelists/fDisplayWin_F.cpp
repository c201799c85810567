// SPDX-License-Identifier: MIT
#include "freelists/fDisplayWin_F.h"

#include "core/uCommonObjects.h"
#include "core/uFreelists.h"
#include "core/uGlobalVars.h"
#include "core/uLogSink.h"
#include "core/uStagedFile.h"
#include "core/uStrings6.h"
#include "core/uTStringMatrix.h"
#include "core/uTextReader.h"
#include "core/ui/grUtils.h"
#include "core/ui/uDisplayShared.h"
#include "core/ui/uExcelExport.h"
#include "core/ui/uGridCellSources.h"
#include "core/ui/uGridChecks.h"
#include "core/ui/uGridEditing.h"
#include "core/ui/uGridExport.h"
#include "core/ui/uGridMouse.h"
#include "core/ui/uGridText.h"
#include "core/ui/uMainIcons.h"
#include "core/ui/uSourceEditor.h"
#include "freelists/fTools_F.h"
#include "freelists/fTools_FTree.h"
#include "freelists/grUtils_F.h"
#include "platform/uDialogs.h"
#include "platform/uEvents.h"
#include "platform/uPageControl.h"
#include "platform/uStringAlignGrid.h"

#include <QApplication>
#include <QClipboard>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHash>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QSignalBlocker>
#include <QSplitter>
#include <QStyle>
#include <QTextCursor>
#include <QTextDocument>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

// Text colour of disabled subjects in the grids.
const QColor DisabledColour(0x8C, 0x8C, 0x8C);
// Background of the fixed header cells of the two attribute grids.
const QColor InfoBackground(0xFF, 0xFF, 0xE1);
const QString ReportFontName = QStringLiteral("Tahoma");
// Upper limit, in pixels, of a column width set by FormatReportGrid.
constexpr int MaxColumnWidth = 200;

QColor TextColour(bool enabled)
{
    return enabled ? QColor(Qt::black) : DisabledColour;
}

TGridColours CellColours()
{
    // Enabled text, disabled text, and an invalid QColor in the third place.
    return {TextColour(true), TextColour(false), QColor()};
}

/// Runs a step before its object handles an event of the given types.
class TBeforeEvents : public QObject
{
public:
    // The filter object is a child of the watched object, so it is destroyed with it and needs no
    // separate cleanup.
    TBeforeEvents(QObject* watched, QList<QEvent::Type> types, std::function<void()> step)
        : QObject(watched), m_types(std::move(types)), m_step(std::move(step))
    {
        watched->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // The step runs, then the base call returns false, so the watched object still handles the
        // event, after the step.
        if (m_types.contains(event->type())) {
            m_step();
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QList<QEvent::Type> m_types;
    std::function<void()> m_step;
};

/// The Delete key on an editable grid: empties the selected cells and marks the data changed.
class TGridDeleteKey : public QObject
{
public:
    // Unlike TBeforeEvents, this filter does not install itself; the caller installs it on the
    // grid.
    TGridDeleteKey(TStringAlignGrid* grid, std::function<void()> changed)
        : QObject(grid), m_grid(grid), m_changed(std::move(changed))
    {
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // The key is consumed and the data marked changed only when ClearSelectedCells reports
        // that it cleared something; otherwise the grid handles Delete as usual.
        if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Delete &&
            ClearSelectedCells(m_grid)) {
            m_changed();
            return true;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    TStringAlignGrid* m_grid;
    std::function<void()> m_changed;
};

} // namespace

TfrmDisplayWin_F::TfrmDisplayWin_F(QWidget* parent)
    : TDisplayWinBase(QStringLiteral("frmDisplayWin_F"), parent)
{
    TitleLayout()->setContentsMargins(6, 0, 8, 0);
    AddNeedUpdateSignal();

    // One tools panel is shared by both frequency pages and moved between them by DockTools.
    m_tools = new TfrmTools(this);
    // A change of a tree's logic takes a pending edit over first, as a command does.
    for (TfrmToolsTree* tree : {m_tools->ItemsTree(), m_tools->RespondentsTree()}) {
        tree->OnLogicChanging = [this]() { return ApplyEdits(); };
    }
    AddPage(TTabKind::Source, QStringLiteral("Text Data"), QString(), QStringLiteral("Text Data"), QString());
    AddPage(TTabKind::ItemAttr, QStringLiteral("I - Attr.Matrix"), QStringLiteral("Items Attribute Matrix"),
            QStringLiteral("Attribute Matrix"), QStringLiteral("lbItemsTotal"));
    AddPage(TTabKind::RespAttr, QStringLiteral("R - Attr.Matrix"),
            QStringLiteral("Respondents Attribute Matrix"), QStringLiteral("Attribute Matrix"),
            QStringLiteral("lbRespTotal"));
    AddPage(TTabKind::ItemFreq, QStringLiteral("I - Frequencies"), QString(), QStringLiteral("Frequencies"),
            QStringLiteral("Label3"));
    AddPage(TTabKind::RespFreq, QStringLiteral("R - Frequencies"), QString(), QStringLiteral("Frequencies"),
            QStringLiteral("Label7"));
    // Only the Text Data tab is visible at start; the result tabs are shown once data has been
    // processed.
    for (int index = 1; index < pcTabs->count(); ++index) {
        pcTabs->setTabVisible(index, false);
    }
    pcTabs->setCurrentIndex(0);
    // The tools panel starts docked on the item-frequency page.
    DockTools(TTabKind::ItemFreq);

    AddPopupItem("SelectAll1", QStringLiteral("Select All"), [this]() { SelectAllInTab(); });
    AddPopupItem("Copy1", QStringLiteral("Copy"), [this]() { CopySelection(); });
    AddPopupItem("Paste1", QStringLiteral("Paste"), [this]() { PasteIntoTab(); });
    AddPopupSeparator("N4");
    AddPopupItem("Find1", QStringLiteral("Find"), [this]() { Find(); });
    AddPopupSeparator("N2");
    AddPopupItem("AddColumn1", QStringLiteral("Add Column"), [this]() { AddColumn(); });
    AddPopupItem("DeleteColumn1", QStringLiteral("Delete Column"), [this]() { DeleteColumn(); });
    AddPopupSeparator("N1");
    AddPopupSeparator("N3");
    AddPopupItem("SortAZ1", QStringLiteral("Sort Ascending (A-Z)"), [this]() { SortCurrentGrid(true); });
    AddPopupItem("SortZA1", QStringLiteral("Sort Descending (Z-A)"), [this]() { SortCurrentGrid(false); });
    AddPopupSeparator("N5");

    // Pending edits are handed over after the tab bar has moved, and no processing runs after a
    // change of tab.
    BindTabChange({.HandOver = TEditHandOver::AfterTheBarMoved, .ProcessAfterChange = false});
    connect(this, &TDisplayWinBase::SourceEdited, this, [this]() { SetDataChanged(true); });
    // Any change of the text, quiet or not, makes it differ from what SetSourceText was given.
    connect(this, &TDisplayWinBase::SourceTextChanged, this, [this]() {
        m_sourceTextState = TSourceTextState::None;
        m_sourceText.clear();
    });
    // The editor takes a kept-back text before it is drawn, clicked or typed into.
    new TBeforeEvents(reSource->viewport(), {QEvent::Paint, QEvent::MouseButtonPress},
                      [this]() { FlushSourceText(); });
    // Focus and key presses on the editor itself also flush a kept-back text, so typing never
    // edits an outdated document.
    new TBeforeEvents(reSource, {QEvent::FocusIn, QEvent::KeyPress}, [this]() { FlushSourceText(); });
    reSource->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(reSource, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { OpenPopup(reSource->viewport(), at); });
    // Set directly, since no tab change has been signalled yet.
    m_currentTabKind = TTabKind::Source;
    ShowNeedUpdate(false);
}

void TfrmDisplayWin_F::AddPage(TTabKind kind, const QString& caption, const QString& hint,
                               const QString& heading, const QString& infoName)
{
    const QIcon icon = CommandIcon(kind == TTabKind::Source ? TCommandIcon::Log : TCommandIcon::Table);
    TDisplayPage page = NewPage(kind, heading, &icon, infoName);
    // The page's layout is expected to be a QVBoxLayout.
    auto* layout = static_cast<QVBoxLayout*>(page.Sheet->layout());

    if (kind == TTabKind::Source) {
        QFont fixedPitch(QStringLiteral("Courier New"));
        fixedPitch.setPixelSize(12);
        // The source page has no grid; its editor is kept in reSource.
        reSource = AddSourceEditor(page, fixedPitch);
    } else {
        page.Grid = new TStringAlignGrid(page.Sheet);
        TStringAlignGrid* grid = page.Grid;
        // Each grid kind gets its own fixed object name.
        grid->setObjectName(QStringLiteral("StringAlignGrid%1")
                                .arg(kind == TTabKind::ItemAttr   ? 3
                                     : kind == TTabKind::RespAttr ? 6
                                     : kind == TTabKind::ItemFreq ? 2
                                                                  : 4));
        grid->SetDefaultRowHeight(18);
        QFont fixedFont(ReportFontName);
        fixedFont.setPixelSize(11);
        grid->SetFixedFont(fixedFont);
        InstallGridMouseRules(grid);
        connect(grid, &TStringAlignGrid::ColumnHeaderClicked, grid,
                [grid](int col) { SelectGridColumn(grid, col); });
        grid->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(grid, &QWidget::customContextMenuRequested, this,
                [this, grid](const QPoint& at) { OpenPopup(grid->viewport(), at); });
        // The two attribute grids are editable tables; the two frequency grids are read-only
        // reports with the tools panel beside them.
        if (kind == TTabKind::ItemAttr || kind == TTabKind::RespAttr) {
            grid->SetDefaultColWidth(55);
            grid->SetFixedColor(InfoBackground);
            QFont cellFont(QStringLiteral("Courier New"));
            cellFont.setPixelSize(11);
            grid->SetCellFont(cellFont);
            grid->SetEditing(true);
            // After a cell edit is confirmed, the editor moves on to the next cell.
            grid->SetAutoEditNextCell(true);
            // One undo step per edit: the snapshot waits until the editor changes the cell, since after Enter
            // the editor opens on the next cell by itself and an unchanged cell would leave an empty step.
            connect(grid, &TStringAlignGrid::BeforeEdit, this, [this]() { SetDataChanged(true); });
            connect(grid, &TStringAlignGrid::BeforeCellEdited, this, [this]() { RequestSnapshot(); });
            // Delete empties the selected cells of an attribute grid and marks the data changed.
            grid->installEventFilter(new TGridDeleteKey(grid, [this]() { SetDataChanged(true); }));
            layout->addWidget(grid, 1);
        } else {
            grid->SetFixedColor(QColor(Qt::white));
            grid->setShowGrid(false);
            QFont cellFont(ReportFontName);
            cellFont.setPixelSize(11);
            grid->SetCellFont(cellFont);
            // Report pages put the grid and a container for the tools panel side by side in a
            // splitter that keeps both panes from collapsing.
            auto* splitter = new QSplitter(Qt::Horizontal, page.Sheet);
            splitter->setChildrenCollapsible(false);
            splitter->addWidget(grid);
            QWidget* toolsBase = new QWidget(splitter);
            toolsBase->setObjectName(kind == TTabKind::ItemFreq ? QStringLiteral("pnIToolsBase")
                                                                : QStringLiteral("pnRToolsBase"));
            toolsBase->setMinimumWidth(100);
            auto* baseLayout = new QVBoxLayout(toolsBase);
            baseLayout->setContentsMargins(0, 0, 0, 0);
            splitter->addWidget(toolsBase);
            // DockTools finds the container of a frequency page through this map.
            m_toolsBases.insert(kind, toolsBase);
            splitter->setStretchFactor(0, 1);
            splitter->setStretchFactor(1, 0);
            // Initial widths are 800 and 190 pixels; stretch goes to the grid only, so resizing
            // widens the report.
            splitter->setSizes({800, 190});
            layout->addWidget(splitter, 1);
        }
    }

    AddTab(page, caption, hint);
}

void TfrmDisplayWin_F::DockTools(TTabKind kind)
{
    QWidget* toolsBase = m_toolsBases.value(kind);
    // Kinds without a tools container (source and attribute pages) leave the panel where it is; an
    // already docked panel is not moved.
    if (!toolsBase || m_tools->parentWidget() == toolsBase) {
        return;
    }
    // Reparenting removes the panel from the other page's layout before it is added here.
    m_tools->setParent(toolsBase);
    toolsBase->layout()->addWidget(m_tools);
    m_tools->show();
}

void TfrmDisplayWin_F::ActivateTab(TTabKind kind)
{
    QWidget* sheet = TabOfKind(kind);
    // The flag is raised only for the length of the programmatic switch.
    m_changingFromCode = true;
    if (pcTabs->currentWidget() != sheet) {
        pcTabs->setCurrentWidget(sheet);
    }
    // The kind is read back from the sheet actually current rather than taken from the argument.
    m_currentTabKind = KindOfTab(sheet);
    DockTools(m_currentTabKind);
    m_changingFromCode = false;
}

void TfrmDisplayWin_F::ClearAll()
{
    {
        // The blocker keeps the clear from emitting change signals, so clearing is not recorded as
        // an edit.
        const QSignalBlocker quiet(reSource);
        reSource->clear();
        m_sourceTextState = TSourceTextState::None;
        m_sourceText.clear();
    }
    for (const TDisplayPage& page : m_pages) {
        if (page.Grid) {
            ClearGrid(page.Grid);
        }
        page.Info->clear();
    }
    // Read before HideResultTabs, which can change the current tab and focus.
    const bool focusSource = pcTabs->hasFocus() && m_currentTabKind == TTabKind::Source;
    HideResultTabs();
    if (focusSource) {
        reSource->setFocus();
    }
    // An empty window holds no unsaved change.
    SetDataChanged(false);
}

void TfrmDisplayWin_F::SetSourceText(const QString& text)
{
    // The same text already pending or shown is not set again; a shown editor only moves its
    // cursor back to the start.
    if (m_sourceTextState != TSourceTextState::None && text == m_sourceText) {
        if (m_sourceTextState == TSourceTextState::Shown) {
            const QSignalBlocker quiet(reSource);
            reSource->moveCursor(QTextCursor::Start);
        }
        return;
    }
    m_sourceText = text;
    // The text is only stored here; FlushSourceText puts it into the editor when it is painted,
    // clicked, focused or typed into, or when Source is called.
    m_sourceTextState = TSourceTextState::Pending;
    reSource->viewport()->update(); // a shown editor takes the text at once, when it is drawn
}

void TfrmDisplayWin_F::FlushSourceText() const
{
    if (m_sourceTextState != TSourceTextState::Pending) {
        return;
    }
    const QString text = m_sourceText; // the editor's change event empties the member
    const QSignalBlocker quiet(reSource);
    reSource->SetText(text);
    reSource->moveCursor(QTextCursor::Start);
    // Stored again because the editor's change handler cleared it, so that SetSourceText can still
    // recognise the same text.
    m_sourceText = text;
    m_sourceTextState = TSourceTextState::Shown;
}

TSourceEditor* TfrmDisplayWin_F::Source() const
{
    // Flushing first means callers always get an editor holding the latest text.
    FlushSourceText();
    return reSource;
}

bool TfrmDisplayWin_F::IsSourceEmpty() const
{
    if (m_sourceTextState == TSourceTextState::Pending) {
        // A pending text answers without being loaded into the editor.
        return m_sourceText.isEmpty();
    }
    return reSource->document()->isEmpty();
}

void TfrmDisplayWin_F::SetDataChanged(bool value)
{
    // True only for a change from unchanged to changed, so EditPending is emitted once per run of
    // edits.
    const bool begins = value && !Globals().DataChanged();
    Globals().SetDataChanged(value);
    // Records the tab where the change was made; clearing writes 15 instead.
    Globals().ChangedTabKind = value ? static_cast<unsigned char>(m_currentTabKind) : 15;
    if (begins) {
        emit EditPending();
    }
}

void TfrmDisplayWin_F::RequestSnapshot()
{
    // Without a client, no snapshot is taken.
    if (m_client) {
        m_client->TakeSnapshot();
    }
}

// ---- change of tab ----------------------------------------------------------------------------------------

bool TfrmDisplayWin_F::ChecksGridOnLeaving(TTabKind kind) const
{
    // Report tabs are never read back: their empty separator rows must not keep the user there.
    return kind == TTabKind::ItemAttr || kind == TTabKind::RespAttr;
}

void TfrmDisplayWin_F::PageShown(TTabKind kind)
{
    DockTools(kind);
}

void TfrmDisplayWin_F::TabEntered(TTabKind /*kind*/)
{
    ShowNeedUpdate(!Globals().DataProcessed());
}

bool TfrmDisplayWin_F::HandOverEdits(TTabKind kind)
{
    // Report tabs hold nothing to hand over and count as taken.
    bool taken = true;
    switch (kind) {
    case TTabKind::Source:
        // The source text is reparsed by the client; without a client the edit is not taken.
        taken = m_client && m_client->ReparseSourceText();
        break;
    case TTabKind::ItemAttr:
    case TTabKind::RespAttr:
        taken = m_client && m_client->ApplyAttributeEdits(kind);
        break;
    default:
        break;
    }
    // Only kinds up to RespAttr carry editable data, so only they clear the processed flag and
    // refill after a successful hand-over.
    if (taken && kind <= TTabKind::RespAttr) {
        // The client says whether the reports are still those of the data (an edit that gave them back).
        Globals().SetDataProcessed(false);
        if (m_client) {
            m_client->RefillAfterApply(kind);
        }
    }
    return taken;
}

// ---- the out-of-date signal
// ---------------------------------------------------------------------------------

void TfrmDisplayWin_F::ShowNeedUpdate(bool value)
{
    // The out-of-date signal blinks only on the two frequency tabs, whatever value is passed for
    // the others.
    SetNeedUpdateBlinking(value &&
                          (m_currentTabKind == TTabKind::ItemFreq || m_currentTabKind == TTabKind::RespFreq));
}

// ---- fills ------------------------------------------------------------------------------------------------

void TfrmDisplayWin_F::SetupGrid(TStringAlignGrid* grid, int rows, int cols, const QString& fontName)
{
    // All -1 clears the selection before the size changes.
    grid->SetSelection({-1, -1, -1, -1});
    // One row more than the data for the header row.
    grid->SetRowCount(rows + 1);
    grid->SetColCount(cols);
    grid->SetFixedCols(0);
    // A grid with no data rows (RowCount 1) has no fixed header row.
    grid->SetFixedRows(grid->RowCount() > 1 ? 1 : 0);
    QFont fixedFont = grid->FixedFont();
    fixedFont.setFamily(fontName);
    grid->SetFixedFont(fixedFont);
}

void TfrmDisplayWin_F::FillAttributeMatrix(TTabKind kind, const TStringMatrix& data,
                                           const TSubjects& subjects, QStringList columnNames)
{
    TStringAlignGrid* grid = Grid(kind);
    // Only the two attribute kinds are filled here.
    if (!grid || kind > TTabKind::RespAttr) {
        return;
    }
    grid->setUpdatesEnabled(false);
    // One column more than the data for the "enabled" column.
    SetupGrid(grid, data.RowCount(), data.ColCount() + 1, ReportFontName);
    columnNames.append(QStringLiteral("enabled"));
    // A mismatch is logged and the fill goes on: e.g. 3 data columns give 4 grid columns, but two
    // names plus "enabled" are only 3.
    if (columnNames.size() != grid->ColCount()) {
        LogLine(
            QStringLiteral("Number of data columns in *respondent section is different from column headers "
                           "specified. Please check the *respondent section and add quoted-string as "
                           "necessary."));
    }
    // Header cells only as far as both the names and the columns reach.
    while (columnNames.size() > grid->ColCount()) {
        columnNames.removeLast();
    }
    grid->SetCellSource(
        std::make_shared<TAttributeCellSource>(data, subjects, columnNames, false, CellColours()));
    FormatReportGrid(grid);
    grid->setUpdatesEnabled(true);
}

void TfrmDisplayWin_F::RefreshEnabledColumn(TTabKind kind, const TSubjects& subjects)
{
    TStringAlignGrid* grid = Grid(kind);
    // A grid that holds only its header row has nothing to refresh.
    if (!grid || grid->RowCount() <= 1 || kind > TTabKind::RespAttr) {
        return;
    }
    int enabledCol = -1;
    int keyCol = -1;
    const int keyVariable = subjects.Variables().IndexOfKind(vkKey);
    // Without a key variable the name stays empty, no key column is found, and the method returns
    // below.
    const QString keyName = keyVariable >= 0 ? subjects.Variables().Name(keyVariable) : QString();
    for (int col = 0; col < grid->ColCount(); ++col) {
        const QString header = grid->Cell(col, 0);
        // Only the first column headed "enabled", in any case, and the first column headed with
        // the key variable's name are used.
        if (enabledCol < 0 && header.toLower() == QStringLiteral("enabled")) {
            enabledCol = col;
        } else if (keyCol < 0 && !keyName.isEmpty() && header.compare(keyName, Qt::CaseInsensitive) == 0) {
            keyCol = col;
        }
    }
    if (enabledCol < 0 || keyCol < 0) {
        return;
    }
    grid->setUpdatesEnabled(false);
    for (int row = 1; row < grid->RowCount(); ++row) {
        // Rows whose ID is unknown to the subjects are left untouched.
        const int subject = subjects.IndexOfID(grid->Cell(keyCol, row));
        if (subject < 0) {
            continue;
        }
        // Only what differs is written: the cells a filter tick leaves alone stay served by the grid's
        // source.
        const bool enabled = subjects.IsEnabled(subject);
        const QString flag = enabled ? QStringLiteral("yes") : QStringLiteral("no");
        if (grid->Cell(enabledCol, row) != flag) {
            grid->SetCell(enabledCol, row, flag);
        }
        // The whole row is drawn in the colour for its enabled state.
        const QColor colour = TextColour(enabled);
        for (int col = 0; col < grid->ColCount(); ++col) {
            if (grid->CellFontColor(col, row) != colour) {
                grid->SetCellFontColor(col, row, colour);
            }
        }
    }
    grid->setUpdatesEnabled(true);
    // The totals label is brought up to date with the new enabled states.
    ShowSubjectTotals(kind, subjects);
}

void TfrmDisplayWin_F::FillReportGrid(const TSubjects& subjects, TStringAlignGrid* grid,
                                      const TStringMatrix& report)
{
    SetupGrid(grid, report.RowCount(), report.ColCount(), ReportFontName);
    grid->SetCellSource(std::make_shared<TReportCellSource>(report, subjects, CellColours()));
    if (grid->RowCount() > 1) {
        // The header row is 1.3 times the first data row, rounded: 18 pixels give 23.4, so 23.
        grid->setRowHeight(0, int(std::nearbyint(grid->rowHeight(1) * 1.3)));
    }
    FormatReportGrid(grid);
}

int TfrmDisplayWin_F::WidestText(const TStringAlignGrid* grid, int col, const QFont& font)
{
    constexpr qsizetype MaxRemembered = 500000;
    // One cache of measured widths per font; operator[] creates an empty cache for a new font.
    QHash<QString, int>& known = m_textWidths[font.key()];
    // A cache grown past 500000 texts is emptied to bound its memory.
    if (known.size() > MaxRemembered) {
        known.clear();
    }
    const QFontMetrics metrics(font);
    int widest = 0;
    // Row 0 is skipped; the caller measures the header in its own font.
    for (int row = 1; row < grid->RowCount(); ++row) {
        const QString text = grid->Cell(col, row);
        auto found = known.constFind(text);
        if (found == known.cend()) {
            // Each distinct text is measured once per font and reused in later calls.
            found = known.insert(text, metrics.horizontalAdvance(text));
        }
        widest = std::max(widest, found.value());
    }
    return widest;
}

void TfrmDisplayWin_F::FormatReportGrid(TStringAlignGrid* grid)
{
    // A "category" header in the first cell means two left-aligned label columns; otherwise only
    // the first column is a label.
    const int first = grid->Cell(0, 0).toLower() == QStringLiteral("category") ? 2 : 1;
    for (int col = first; col < grid->ColCount(); ++col) {
        grid->SetColAlignment(col, Qt::AlignRight | Qt::AlignVCenter);
    }
    // The column-count bound covers a grid narrower than the label columns.
    for (int col = 0; col < first && col < grid->ColCount(); ++col) {
        grid->SetColAlignment(col, Qt::AlignLeft | Qt::AlignVCenter);
        grid->SetColFontName(col, ReportFontName);
    }
    for (int col = 0; col < grid->ColCount(); ++col) {
        grid->SetCellFontName(col, 0, ReportFontName);
    }
    // Widest text of each column in its own cell font, plus 15 pixels, at most 200. Below the header every
    // cell of a column has the column's font: no cell of these grids has a family of its own.
    for (int col = 0; col < grid->ColCount(); ++col) {
        const QFontMetrics header(grid->FontOfCell(col, 0));
        int widest = header.horizontalAdvance(grid->Cell(col, 0));
        if (grid->RowCount() > 1) {
            widest = std::max(widest, WidestText(grid, col, grid->FontOfCell(col, 1)));
        }
        // A widest text of 40 gives 55 pixels; 190 gives 205, capped to 200.
        grid->SetColWidth(col, std::min(widest + 15, MaxColumnWidth));
    }
}

void TfrmDisplayWin_F::FillItemReport(const TFreelistsObject& data, bool hasCategories)
{
    TStringAlignGrid* grid = Grid(TTabKind::ItemFreq);
    setUpdatesEnabled(false);
    FillReportGrid(data.Items, grid, data.ItemStats);
    // Without categories the report is sorted on column 1, descending; with them the grouping
    // order of the data is kept.
    if (!hasCategories) {
        SortReportColumn(TTabKind::ItemFreq, 1, false);
    }
    setUpdatesEnabled(true);
}

void TfrmDisplayWin_F::FillRespondentReport(const TFreelistsObject& data)
{
    TStringAlignGrid* grid = Grid(TTabKind::RespFreq);
    setUpdatesEnabled(false);
    FillReportGrid(data.Respondents, grid, data.RespStats);
    // The respondent report is always sorted on column 3, descending.
    SortReportColumn(TTabKind::RespFreq, 3, false);
    setUpdatesEnabled(true);
}

void TfrmDisplayWin_F::ShowReportTop(TTabKind kind)
{
    ShowGridColumnTop(Grid(kind), 0);
}

void TfrmDisplayWin_F::FillItemsFilter(TSubjects* items)
{
    m_tools->ItemsTree()->Fill(items);
}

void TfrmDisplayWin_F::FillRespondentsFilter(TSubjects* respondents)
{
    m_tools->RespondentsTree()->Fill(respondents);
}

bool TfrmDisplayWin_F::RefillItemsFilter(TSubjects* items)
{
    return m_tools->ItemsTree()->FillKeepingTicks(items);
}

void TfrmDisplayWin_F::RebindFilters(TSubjects* items, TSubjects* respondents)
{
    m_tools->ItemsTree()->SetSubjects(items);
    m_tools->RespondentsTree()->SetSubjects(respondents);
}

bool TfrmDisplayWin_F::RefillRespondentsFilter(TSubjects* respondents)
{
    return m_tools->RespondentsTree()->FillKeepingTicks(respondents);
}

void TfrmDisplayWin_F::SetFilterChangedHandler(std::function<void(bool items)> handler)
{
    m_tools->ItemsTree()->OnFilterChanged = [handler]() { handler(true); };
    m_tools->RespondentsTree()->OnFilterChanged = [handler]() { handler(false); };
}

void TfrmDisplayWin_F::SortReportColumn(TTabKind kind, int col, bool ascending)
{
    TStringAlignGrid* grid = Grid(kind);
    // A sort needs the header plus at least two data rows, and the column must exist.
    if (!grid || grid->RowCount() <= 2 || grid->ColCount() < col + 1) {
        return;
    }
    // SortGridBySelectedColumn sorts by the selection, so one cell of the column is selected
    // first.
    grid->SetSelection({col, 1, col, 1});
    SortGridBySelectedColumn(grid, ascending);
    ShowGridColumnTop(grid, 0);
}

// ---- sorting from the popup -----------------------------------------------------------------------------

void TfrmDisplayWin_F::SortCurrentGrid(bool ascending)
{
    // Only grid tabs are sorted; on the source tab the command does nothing.
    TStringAlignGrid* grid = m_currentTabKind >= TTabKind::ItemAttr ? Grid(m_currentTabKind) : nullptr;
    if (!grid) {
        return;
    }
    if (grid->Cell(0, 0).toLower() != QStringLiteral("category")) {
        const int col = grid->Selection().Left;
        // The grid is scrolled to the sorted column only when a sort took place.
        if (SortGridBySelectedColumn(grid, ascending)) {
            ShowGridColumnTop(grid, col);
        }
        return;
    }
    SortWithinCategories(grid, ascending);
}

void TfrmDisplayWin_F::SortWithinCategories(TStringAlignGrid* grid, bool ascending)
{
    const TGridRect selection = grid->Selection();
    // Without a selected column there is nothing to sort.
    if (grid->RowCount() <= 2 || selection.Left < 0 || selection.Right < 0) {
        return;
    }
    // With several columns selected the sort key would be ambiguous, so the user is asked for one.
    if (selection.Left != selection.Right) {
        TDialogs::MessageDlg(QStringLiteral("Please select single column to sort."),
                             TMsgDlgType::Information);
        return;
    }
    const int col = selection.Left;
    // Pending events run before the busy cursor and the frozen display begin.
    ProcessMessages();
    TBusyCursor busy;
    setUpdatesEnabled(false);
    // Each block is a folder row and the item rows below it that repeat its name; the items are ordered
    // within the block, the folder row stays on top.
    int head = -1;
    QString name;
    const auto closeBlock = [&](int last) {
        // A block is sorted only with at least two item rows: a head at row 1 closed at row 3
        // sorts rows 2 to 3.
        if (head >= 0 && last - head >= 2) {
            SortGridRows(grid, head + 1, last, col, ascending);
        }
        head = -1;
    };
    for (int row = 1; row < grid->RowCount(); ++row) {
        const QString key = grid->Cell(0, row);
        // Outside a block, the first row with a non-empty first cell becomes the folder row of a
        // new block.
        if (head < 0) {
            if (!key.isEmpty()) {
                head = row;
                name = key;
            }
            continue;
        }
        // A row that ends a block by another name does not open one itself.
        if (key.isEmpty() || key != name) {
            closeBlock(row - 1);
        }
    }
    // The block still open at the end runs to the last row.
    closeBlock(grid->RowCount() - 1);
    ShowGridColumnTop(grid, col);
    setUpdatesEnabled(true);
}

// ---- reading back, saving, printing ----------------------------------------------------------------------

bool TfrmDisplayWin_F::AttributeGridShows(TTabKind kind, const TSubjects& subjects) const
{
    // Column 0 is passed as the ID column, as in ReadAttributeGrid.
    return AttributeTableShows(kind, 0, subjects);
}

bool TfrmDisplayWin_F::ReadAttributeGrid(TTabKind kind, TSubjects& subjects)
{
    // Column 0 holds the IDs, read back with the other attributes.
    return ReadAttributeTable(kind, 0, subjects);
}

QStringList TfrmDisplayWin_F::GridText(TTabKind kind)
{
    // Only grid tabs produce text; for other kinds the grid is null and the result empty.
    TStringAlignGrid* grid = kind >= TTabKind::ItemAttr && kind <= TTabKind::RespFreq ? Grid(kind) : nullptr;
    // A 1 by 1 grid counts as empty.
    if (!grid || (grid->RowCount() == 1 && grid->ColCount() == 1)) {
        return {};
    }
    // Two title lines and a blank line come before the grid lines.
    QStringList lines{SourceTitle(), KindTitle(kind), QString()};
    lines << WholeGridLines(grid);
    return lines;
}

TStatus TfrmDisplayWin_F::SaveOrPrintGrid(TTabKind kind, bool toFile, const QString& fileName,
                                          QPrinter* printer)
{
    // A missing file name or printer fails at once, with an empty message.
    if ((toFile && fileName.isEmpty()) || (!toFile && !printer)) {
        return TStatus::Failure(QString());
    }
    const QStringList lines = GridText(kind);
    // An empty grid also fails without writing or printing anything.
    return lines.isEmpty()
               ? TStatus::Failure(QString())
               : SaveOrPrintLines(lines, toFile, fileName, printer, QStringLiteral("OLM Matrix Data"));
}

// ---- editing --------------------------------------------------------------------------------------------

void TfrmDisplayWin_F::CutSelection()
{
    if (m_currentTabKind == TTabKind::Source) {
        // Source() flushes a kept-back text first, so the cut acts on the text shown.
        Source()->cut();
        SetDataChanged(true);
    }
}

bool TfrmDisplayWin_F::ExportToExcel()
{
    // On the source tab a null grid is passed, and the message text goes with it.
    return ExportGridToExcel(
        m_currentTabKind >= TTabKind::ItemAttr ? Grid(m_currentTabKind) : nullptr,
        QStringLiteral("To export data to Excel please select a tab containing frequency report or grid."),
        QStringLiteral("report"));
}

void TfrmDisplayWin_F::AddColumn()
{
    TStringAlignGrid* grid = Grid(TTabKind::RespAttr);
    // Only the respondent attribute tab takes new columns.
    if (m_currentTabKind != TTabKind::RespAttr) {
        return;
    }
    QString header;
    if (!AskNewColumnHeader(header)) {
        return;
    }
    // The data is marked changed and the snapshot taken before the grid changes, so undo restores
    // the grid as it was before the column.
    SetDataChanged(true);
    RequestSnapshot();
    // The new column is appended after the last one.
    const int col = grid->ColCount();
    grid->SetColCount(col + 1);
    ShowNewColumn(grid, col, header);
}

void TfrmDisplayWin_F::DeleteColumn()
{
    TStringAlignGrid* grid = Grid(TTabKind::RespAttr);
    if (m_currentTabKind != TTabKind::RespAttr) {
        return;
    }
    const TGridRect selection = grid->Selection();
    // Nothing happens without a selected column.
    if (selection.Left < 0 || selection.Right < 0) {
        return;
    }
    if (selection.Left == selection.Right) {
        // A single column is named in the confirmation.
        if (TDialogs::MessageDlg(QStringLiteral("This will delete attribute \"") +
                                     grid->Cell(selection.Left, 0) +
                                     QStringLiteral("\" data.\r\n\r\nContinue?"),
                                 TMsgDlgType::Confirmation, TMsgButtons::YesNo) != mrYes) {
            return;
        }
        SetDataChanged(true);
        RequestSnapshot();
        grid->DeleteColumn(selection.Left);
        return;
    }
    // A range of columns gets one confirmation for all of them.
    if (TDialogs::MessageDlg(QStringLiteral("This will delete selected attributes' data.\r\n\r\nContinue?"),
                             TMsgDlgType::Confirmation, TMsgButtons::YesNo) != mrYes) {
        return;
    }
    SetDataChanged(true);
    RequestSnapshot();
    DeleteColumnsButEnabled(grid, selection.Left, selection.Right);
}

void TfrmDisplayWin_F::PreparePopup()
{
    const TTabKind kind = m_currentTabKind;
    // Items are found by the names given in the constructor.
    const auto show = [this](const char* name, bool visible) {
        SetPopupItemVisible(QString::fromLatin1(name), visible);
    };
    show("Paste1", kind == TTabKind::RespAttr);
    // N4 and N5 are hidden on every tab.
    show("N4", false);
    show("Find1", kind == TTabKind::Source);
    show("AddColumn1", kind == TTabKind::RespAttr);
    show("DeleteColumn1", kind == TTabKind::RespAttr);
    // Sorting is offered only on grid tabs.
    show("SortAZ1", kind >= TTabKind::ItemAttr);
    show("SortZA1", kind >= TTabKind::ItemAttr);
    show("N5", false);
}

void TfrmDisplayWin_F::OpenPopup(QWidget* source, const QPoint& at)
{
    // Visibility is set again before each opening, so the menu follows the current tab.
    PreparePopup();
    PopupMenu()->popup(source->mapToGlobal(at));
}
