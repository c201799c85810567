// SPDX-License-Identifier: MIT
#include "pilesorts/fDisplayWin.h"

#include "core/uCommonObjects.h"
#include "core/uGlobalVars.h"
#include "core/uTStringMatrix.h"
#include "core/utmat.h"
#include "platform/uEvents.h"
#include "platform/uPageControl.h"
#include "platform/uStringAlignGrid.h"

#include "common/DialogScript.h"
#include "common/DisplayWinBaseTestAccess.h"
#include "common/TestSupport.h"
#include "common/WorkbenchWindowTest.h"

#include <QApplication>
#include <QFontMetrics>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTest>
#include <QWheelEvent>

namespace {

/// A manager stand-in that records what the window asks and answers as told.
class TFakeClient : public IDisplayClient
{
public:
    // Counts snapshot requests only; the editing test reads Snapshots to check that the window
    // asks for one only after an edited cell's value changes, not when the editor merely opens.
    void TakeSnapshot() override { ++Snapshots; }
    // Counts each reparse and answers with Accept, so setting Accept to false makes the window's
    // take-over of Text Data edits fail; the failed-apply test relies on this to check that the
    // change of tab is then refused.
    bool ReparseSourceText() override
    {
        ++Reparses;
        return Accept;
    }
    // Both apply calls append the kind they were asked for to the same list, so an empty
    // AppliedKinds proves the window never asked the client to apply any tab.
    bool ApplyAttributeEdits(TTabKind kind) override
    {
        AppliedKinds << kind;
        return Accept;
    }
    bool ApplyMapEdits(TTabKind kind) override
    {
        AppliedKinds << kind;
        return Accept;
    }
    // Besides counting, this sets the global processed flag as real processing would, which is
    // what lets the processed-once test see that a second visit to the tab starts no new
    // processing.
    void ProcessData() override
    {
        ++Processings;
        Globals().SetDataProcessed(true);
    }
    // Answers with whichever pointer the test set for the asked side; the fixture sets only Items,
    // so respondents are answered with null.
    const TSubjects* Subjects(bool items) const override { return items ? Items : Respondents; }

    // Shared answer of ReparseSourceText and both apply calls; true unless a test sets it false.
    bool Accept = true;
    int Snapshots = 0;
    int Reparses = 0;
    int Processings = 0;
    QList<TTabKind> AppliedKinds;
    const TSubjects* Items = nullptr;
    const TSubjects* Respondents = nullptr;
};

/// Items a, b, c with a "name" column; b disabled.
void MakeItems(TSubjects& items)
{
    // The header yields two variables, ID and name; the three rows follow in order, so a, b and c
    // get 0-based indexes 0, 1 and 2.
    items.AddDataHeader(QStringLiteral("ID name"));
    items.AddDataRow(QStringLiteral("a apple"));
    items.AddDataRow(QStringLiteral("b banana"));
    items.AddDataRow(QStringLiteral("c cherry"));
    items.AssignVariableKinds();
    // Index 1 is b, so b is the one disabled row that the grey-colour and totals tests expect.
    items.SetEnabled(1, false);
}

// Each test gets a fresh shown window wired to a TFakeClient over items a, b, c.
class TfrmDisplayWinTest : public ::testing::Test
{
protected:
    // Globals are reset before anything else so flags such as data changed or processed cannot
    // carry over from an earlier test; delays are turned off so deferred work runs as soon as
    // events are pumped.
    void SetUp() override
    {
        Globals().Reset();
        SetDelaysEnabled(false);
        MakeItems(m_items);
        m_client.Items = &m_items;
        m_window.SetClient(&m_client);
        m_window.resize(900, 600);
        m_window.show();
        // Waiting for exposure keeps tab clicks, viewport geometry and scroll bars valid in the
        // tests below.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&m_window));
    }
    void TearDown() override
    {
        // Resets again and restores delays so later suites see the usual settings.
        Globals().Reset();
        SetDelaysEnabled(true);
    }

    void ClickTab(const QString& caption)
    {
        ClickVisibleTab(TDisplayWinBaseTestAccess::Tabs(m_window), caption);
    }
    // Fills the item attribute grid from the items' own data and names, without showing its tab;
    // tests that need the tab visible call ShowTab afterwards.
    void FillItemAttributes()
    {
        m_window.FillAttributeMatrix(TTabKind::ItemAttr, m_items.Data(), m_items, m_items.GetVariableNames());
    }

    // Declared before m_window, so the items and the client are built before the window and,
    // members being destroyed in reverse order, outlive it.
    TSubjects m_items;
    TFakeClient m_client;
    TfrmDisplayWin m_window;
};

} // namespace

TEST_F(TfrmDisplayWinTest, StartsWithTextDataAloneAndNoCloseButton)
{
    EXPECT_EQ(m_window.VisibleTabCaptions(), QStringList{QStringLiteral("Text Data")});
    EXPECT_EQ(m_window.CurrentTabKind(), TTabKind::Source);
    EXPECT_FALSE(m_window.CloseButtonVisible());
    EXPECT_EQ(TDisplayWinBaseTestAccess::Tabs(m_window)->tabPosition(), QTabWidget::South);
    // A kind whose tab does not exist maps to the Text Data index, so both sides are equal here.
    EXPECT_EQ(m_window.TabIndex(TTabKind::ItemFreq), m_window.TabIndex(TTabKind::Source))
        << "kinds without a tab give Text Data";
    // KindOfTab maps a page widget back to its kind even while that tab is hidden, as RespComp is
    // here.
    EXPECT_EQ(m_window.KindOfTab(
                  TDisplayWinBaseTestAccess::Tabs(m_window)->widget(m_window.TabIndex(TTabKind::RespComp))),
              TTabKind::RespComp);
}

TEST_F(TfrmDisplayWinTest, ShownTabsStandInTheOrderTheyWereShown)
{
    // Each shown tab is appended after the visible ones and becomes current, so the last one
    // shown, ItemMDS, is current and the close button appears.
    for (TTabKind kind : {TTabKind::ItemAttr, TTabKind::RespAttr, TTabKind::ItemAggProx, TTabKind::ItemMDS}) {
        m_window.ShowTab(kind, true);
    }
    EXPECT_EQ(m_window.VisibleTabCaptions(),
              (QStringList{QStringLiteral("Text Data"), QStringLiteral("I - Attr.Matrix"),
                           QStringLiteral("R - Attr.Matrix"), QStringLiteral("I - Agg.Prox.Matrix"),
                           QStringLiteral("Items MDS")}));
    EXPECT_EQ(m_window.CurrentTabKind(), TTabKind::ItemMDS);
    EXPECT_TRUE(m_window.CloseButtonVisible());

    // Hiding and showing again moves R - Attr.Matrix from second place to the end.
    m_window.ShowTab(TTabKind::RespAttr, false);
    m_window.ShowTab(TTabKind::RespAttr, true);
    EXPECT_EQ(m_window.VisibleTabCaptions().last(), QStringLiteral("R - Attr.Matrix"))
        << "back after the last visible";

    // Only Text Data survives, and with no result tab left the close button goes.
    m_window.HideResultTabs();
    EXPECT_EQ(m_window.VisibleTabCaptions(), QStringList{QStringLiteral("Text Data")});
    EXPECT_FALSE(m_window.CloseButtonVisible());
}

TEST_F(TfrmDisplayWinTest, ClosingTheLastResultTabHidesTheCloseButton)
{
    m_window.ShowTab(TTabKind::ItemAggProx, true);
    ASSERT_TRUE(m_window.CloseButtonVisible());
    // Closing the only result tab falls back to Text Data as the current tab.
    m_window.HideCurrentTab();
    EXPECT_EQ(m_window.VisibleTabCaptions(), QStringList{QStringLiteral("Text Data")});
    EXPECT_EQ(m_window.CurrentTabKind(), TTabKind::Source);
    EXPECT_FALSE(m_window.CloseButtonVisible());
}

TEST_F(TfrmDisplayWinTest, BlankCellRefusesTheChangeNamingTheFirstBlankColumn)
{
    FillItemAttributes();
    m_window.ShowTab(TTabKind::ItemAttr, true);
    TStringAlignGrid* grid = TDisplayWinBaseTestAccess::Grid(m_window, TTabKind::ItemAttr);
    // Grid cells are addressed (col, row): this puts a lone space in name for c, and the next line
    // empties ID for a.
    grid->SetCell(2, 3, QStringLiteral(" "));
    grid->SetCell(1, 1, QString()); // the leftmost column wins, top to bottom
    TDialogScript script;
    // The script expects exactly this message; the ID column is named because it is the leftmost
    // column holding a blank.
    script.Message(QStringLiteral("Item attribute tab contains empty value(s). Check attribute \"ID\"."),
                   TMsgDlgType::Information);
    // Leaving the tab is refused, so the tab widget's index also stays on the attribute tab.
    ClickTab(QStringLiteral("Text Data"));
    EXPECT_EQ(m_window.CurrentTabKind(), TTabKind::ItemAttr);
    EXPECT_EQ(TDisplayWinBaseTestAccess::Tabs(m_window)->currentIndex(),
              m_window.TabIndex(TTabKind::ItemAttr));
}

TEST_F(TfrmDisplayWinTest, FailedApplyKeepsTheTabAndThePendingEdit)
{
    m_window.ShowTab(TTabKind::ItemAggProx, true);
    m_window.ShowTab(TTabKind::Source, true);
    // Typing into the Text Data marks the data changed, which forces a reparse before any other
    // tab is entered.
    QTest::keyClicks(TDisplayWinBaseTestAccess::Source(m_window), QStringLiteral("*title"));
    ASSERT_TRUE(Globals().DataChanged());
    m_client.Accept = false;
    // The refused reparse happens once and the window stays on Text Data, with the change still
    // pending and nothing processed.
    ClickTab(QStringLiteral("I - Agg.Prox.Matrix"));
    EXPECT_EQ(m_client.Reparses, 1);
    EXPECT_EQ(m_window.CurrentTabKind(), TTabKind::Source);
    EXPECT_TRUE(Globals().DataChanged()) << "the edit stays pending";
    EXPECT_FALSE(Globals().DataProcessed());

    m_client.Accept = true;
    // With the reparse accepted the same click succeeds and the pending flag is cleared.
    ClickTab(QStringLiteral("I - Agg.Prox.Matrix"));
    EXPECT_EQ(m_window.CurrentTabKind(), TTabKind::ItemAggProx);
    EXPECT_FALSE(Globals().DataChanged());
}

TEST_F(TfrmDisplayWinTest, AResultTabShownUnprocessedIsProcessedOnceAfterTheChange)
{
    m_window.ShowTab(TTabKind::ItemAttr, true);
    m_window.ShowTab(TTabKind::ItemAggProx, true);
    m_window.ShowTab(TTabKind::Source, true);
    // Marking the data unprocessed makes the next entry into a result tab ask for processing.
    Globals().SetDataProcessed(false);

    ClickTab(QStringLiteral("I - Attr.Matrix"));
    QCoreApplication::processEvents();
    EXPECT_EQ(m_client.Processings, 0) << "attribute tabs are never processed";

    ClickTab(QStringLiteral("I - Agg.Prox.Matrix"));
    // The click only schedules processing; it runs when events are next pumped, after the change
    // of tab has been drawn.
    EXPECT_EQ(m_client.Processings, 0) << "deferred until the change has been drawn";
    QCoreApplication::processEvents();
    EXPECT_EQ(m_client.Processings, 1);
    ClickTab(QStringLiteral("Text Data"));
    ClickTab(QStringLiteral("I - Agg.Prox.Matrix"));
    QCoreApplication::processEvents();
    EXPECT_EQ(m_client.Processings, 1) << "processed data are not processed again";
    // No tab was edited, so the client was never asked to apply attribute or map edits.
    EXPECT_TRUE(m_client.AppliedKinds.isEmpty()) << "unchanged tabs never call the manager";
}

TEST_F(TfrmDisplayWinTest, AChangeOfTabDuringACommandIsProcessedOnlyAfterIt)
{
    // Processing pumps the posted events while it runs: the posted change of tab must not start processing
    // inside the running command (or inside the processing itself), only once the command has ended.
    m_window.ShowTab(TTabKind::ItemAggProx, true);
    m_window.ShowTab(TTabKind::Source, true);
    Globals().SetDataProcessed(false);
    {
        // While this scope is alive a command counts as running, so the 60 ms of pumped events
        // must not start processing.
        const TCommandScope command;
        ClickTab(QStringLiteral("I - Agg.Prox.Matrix"));
        QTest::qWait(60);
        EXPECT_EQ(m_client.Processings, 0);
    }
    // Once the scope ends processing starts within 2 s, and a further pause confirms it ran
    // exactly once.
    EXPECT_TRUE(QTest::qWaitFor([&] { return m_client.Processings == 1; }, 2000));
    QTest::qWait(60);
    EXPECT_EQ(m_client.Processings, 1);
}

TEST_F(TfrmDisplayWinTest, AttributeTabShowsItsTotalsWhenEntered)
{
    FillItemAttributes();
    m_window.ShowTab(TTabKind::ItemAttr, true);
    ClickTab(QStringLiteral("Text Data"));
    ClickTab(QStringLiteral("I - Attr.Matrix"));
    // Three items with b disabled give the totals 3 and 2.
    EXPECT_EQ(m_window.TabInfo(TTabKind::ItemAttr), QStringLiteral("Items:  3     Items enabled:  2"));
}

TEST_F(TfrmDisplayWinTest, AttributeFillShowsLabelsValuesAndTheEnabledColumn)
{
    FillItemAttributes();
    TStringAlignGrid* grid = TDisplayWinBaseTestAccess::Grid(m_window, TTabKind::ItemAttr);
    // The all -1 range copies the whole grid: row 0 holds the empty corner and headers, column 0
    // repeats the ID as row label, and the extra enabled column shows yes or no, each row ending
    // in CR LF.
    EXPECT_EQ(grid->CopyText({-1, -1, -1, -1}, u'\t'),
              QStringLiteral(
                  "\tID\tname\tenabled\r\na\ta\tapple\tyes\r\nb\tb\tbanana\tno\r\nc\tc\tcherry\tyes\r\n"));
    EXPECT_EQ(grid->FixedRows(), 1);
    EXPECT_EQ(grid->FixedCols(), 1);
    // Column 2 row 2 is b's name, greyed because b is disabled, while a's name in row 1 stays
    // black.
    EXPECT_EQ(grid->CellFontColor(2, 2), QColor(0x8C, 0x8C, 0x8C)) << "a disabled row is grey";
    EXPECT_EQ(grid->CellFontColor(2, 1), QColor(Qt::black));
}

TEST_F(TfrmDisplayWinTest, SquareFillFormatsNumbersMarksMissingAndColoursTheDiagonal)
{
    tsmat matrix;
    ASSERT_TRUE(matrix.SetSize(3, 3));
    const float values[3][3] = {{1.0f, 0.5f, 1e37f}, {0.5f, 1.0f, 9.99e36f}, {1e37f, 9.99e36f, 1.0f}};
    for (int r = 1; r <= 3; ++r) {
        for (int c = 1; c <= 3; ++c) {
            // The matrix is 1-based, so values[0][0] lands in cell (1, 1).
            matrix.SetCell(r, c, values[r - 1][c - 1]);
        }
    }
    m_window.FillSquareMatrix(TTabKind::ItemAggProx, matrix, m_items);
    TStringAlignGrid* grid = TDisplayWinBaseTestAccess::Grid(m_window, TTabKind::ItemAggProx);
    EXPECT_EQ(grid->Cell(0, 2), QStringLiteral("b"));
    EXPECT_EQ(grid->Cell(2, 0), QStringLiteral("b"));
    // 0.5 is written as " 0.500", six characters wide with three decimals.
    EXPECT_EQ(grid->Cell(2, 1), QStringLiteral(" 0.500"));
    // 1e37 is shown as "na", while 9.99e36 just below it is still written as a number.
    EXPECT_EQ(grid->Cell(3, 1), QStringLiteral("na")) << "1e37 is the missing mark";
    EXPECT_NE(grid->Cell(3, 2), QStringLiteral("na")) << "just below it is a number";
    // Diagonal cells are blue; the column of disabled b is grey and other cells are black.
    EXPECT_EQ(grid->CellFontColor(1, 1), QColor(0x00, 0x7B, 0xDE));
    EXPECT_EQ(grid->CellFontColor(3, 1), QColor(Qt::black));
    EXPECT_EQ(grid->CellFontColor(2, 1), QColor(0x8C, 0x8C, 0x8C)) << "b is disabled";

    tsmat notSquare;
    ASSERT_TRUE(notSquare.SetSize(2, 3));
    m_window.FillSquareMatrix(TTabKind::ItemAggProx, notSquare, m_items);
    // The 2 x 3 matrix is ignored, so the grid keeps the earlier three data columns plus the label
    // column.
    EXPECT_EQ(grid->ColCount(), 4) << "a matrix that is not square changes nothing";
}

TEST_F(TfrmDisplayWinTest, TheWheelScrollsAGridOnlyWhileItHasASelection)
{
    TSubjects none;
    tsmat matrix;
    // 80 x 80 cells are enough to give the 900 x 600 window a vertical scroll range.
    ASSERT_TRUE(matrix.SetSize(80, 80));
    m_window.ShowTab(TTabKind::ItemAggProx, true);
    m_window.FillSquareMatrix(TTabKind::ItemAggProx, matrix, none);
    TStringAlignGrid* grid = TDisplayWinBaseTestAccess::Grid(m_window, TTabKind::ItemAggProx);
    QCoreApplication::processEvents();
    QScrollBar* bar = grid->verticalScrollBar();
    ASSERT_GT(bar->maximum(), 0) << "the grid must be able to scroll";
    const auto wheel = [grid]() {
        const QPointF centre = QRectF(grid->viewport()->rect()).center();
        // A delta of -120 is one wheel notch downwards.
        QWheelEvent event(centre, grid->viewport()->mapToGlobal(centre), QPoint(), QPoint(0, -120),
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(grid->viewport(), &event);
    };

    // Left at -1 means the grid has no selection.
    ASSERT_EQ(grid->Selection().Left, -1);
    wheel();
    EXPECT_EQ(bar->value(), 0) << "no selection: the wheel is swallowed";

    grid->SetSelection({2, 2, 2, 2});
    // Resetting to 0 after selecting makes any scrolling caused by the selection itself irrelevant
    // to the check.
    bar->setValue(0);
    wheel();
    EXPECT_GT(bar->value(), 0) << "with a selection the grid scrolls as usual";
}

TEST_F(TfrmDisplayWinTest, SquareFillWithoutLabelsNumbersTheHeaders)
{
    TSubjects none;
    tsmat matrix;
    ASSERT_TRUE(matrix.SetSize(2, 2));
    m_window.FillSquareMatrix(TTabKind::RespAgr, matrix, none);
    // Without subject labels the headers are numbered from 1, both on the left (row 1) and on top
    // (column 2).
    EXPECT_EQ(TDisplayWinBaseTestAccess::Grid(m_window, TTabKind::RespAgr)->Cell(1, 0), QStringLiteral("1"));
    EXPECT_EQ(TDisplayWinBaseTestAccess::Grid(m_window, TTabKind::RespAgr)->Cell(0, 2), QStringLiteral("2"));
}

TEST_F(TfrmDisplayWinTest, AttributeGridReadBackKeepsCellsWholeAndReadsTheEnabledColumn)
{
    FillItemAttributes();
    TStringAlignGrid* grid = TDisplayWinBaseTestAccess::Grid(m_window, TTabKind::ItemAttr);
    // Column 2 row 1 is a's name; it is read back as data column 1 row 0 with the space turned to
    // an underscore, so the value stays one cell.
    grid->SetCell(2, 1, QStringLiteral("New York"));
    struct Case
    {
        const char* text;
        bool enabled;
    };
    // Enabled cells are read without regard to case, and "y" counts as yes.
    const Case cases[] = {{"YES", true}, {"y", true}, {"no", false}};
    for (int row = 1; row <= 3; ++row) {
        grid->SetCell(3, row, QString::fromLatin1(cases[row - 1].text));
    }
    TSubjects items;
    MakeItems(items);
    // The read goes into a fresh copy of the items, so every value checked below comes from the
    // grid.
    ASSERT_TRUE(m_window.ReadAttributeGrid(TTabKind::ItemAttr, items));
    EXPECT_EQ(items.GetVariableNames(), (QStringList{QStringLiteral("ID"), QStringLiteral("name")}));
    EXPECT_EQ(items.Data().ColCount(), 2) << "columns never shift";
    EXPECT_EQ(items.Data().GetCell(1, 0), QStringLiteral("New_York"));
    for (int row = 0; row < 3; ++row) {
        SCOPED_TRACE(cases[row].text);
        EXPECT_EQ(items.IsEnabled(row), cases[row].enabled);
    }

    // After the enabled column is deleted, every row is read back as enabled, so b is on again.
    grid->DeleteColumn(3); // without an enabled column every row is enabled
    ASSERT_TRUE(m_window.ReadAttributeGrid(TTabKind::ItemAttr, items));
    EXPECT_EQ(items.EnabledCount(), 3);
}

TEST_F(TfrmDisplayWinTest, EditingAnAttributeCellMarksTheDataChangedAndAsksForASnapshot)
{
    FillItemAttributes();
    m_window.ShowTab(TTabKind::ItemAttr, true);
    TStringAlignGrid* grid = TDisplayWinBaseTestAccess::Grid(m_window, TTabKind::ItemAttr);
    Globals().SetDataProcessed(true);
    grid->setFocus();
    // Opening the editor alone already marks the data changed and clears the processed flag.
    EXPECT_TRUE(grid->EditCell(2, 1));
    EXPECT_TRUE(grid->EditorMode());
    EXPECT_TRUE(Globals().DataChanged());
    EXPECT_FALSE(Globals().DataProcessed());
    EXPECT_EQ(m_client.Snapshots, 0) << "the snapshot waits for a change of the cell";
    auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    ASSERT_NE(editor, nullptr);
    QTest::keyClicks(editor, QStringLiteral("x"));
    // Return commits the typed change, and only then is a snapshot requested, once.
    QTest::keyClick(editor, Qt::Key_Return);
    QCoreApplication::processEvents();
    EXPECT_EQ(m_client.Snapshots, 1);
    // Closes whatever editor is still open so teardown starts from a plain grid.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
}

namespace {

// The grid's own calls take (col, row), whereas the model index takes (row, col); this helper
// keeps the grid's order.
QVariant Shown(TStringAlignGrid* grid, int col, int row, int role = Qt::DisplayRole)
{
    return grid->model()->index(row, col).data(role);
}

QVariant ShownHeader(TStringAlignGrid* grid, Qt::Orientation orientation, int section,
                     int role = Qt::DisplayRole)
{
    return grid->model()->headerData(section, orientation, role);
}

} // namespace

TEST_F(TfrmDisplayWinTest, SquareFillIsWhatTheViewShowsHeadersIncluded)
{
    // Given a 3 x 3 matrix over items a, b (disabled), c
    tsmat matrix;
    ASSERT_TRUE(matrix.SetSize(3, 3));
    for (int r = 1; r <= 3; ++r) {
        for (int c = 1; c <= 3; ++c) {
            // Off-diagonal values are 0.25 x (r + c), so (1, 3) and (3, 1) hold 1.0 and (2, 3)
            // holds 1.25.
            matrix.SetCell(r, c, r == c ? 1.0f : 0.25f * float(r + c));
        }
    }
    // When it is shown on its tab
    m_window.ShowTab(TTabKind::ItemAggProx, true);
    m_window.FillSquareMatrix(TTabKind::ItemAggProx, matrix, m_items);
    TStringAlignGrid* grid = TDisplayWinBaseTestAccess::Grid(m_window, TTabKind::ItemAggProx);
    QCoreApplication::processEvents();

    // Then the frozen headers carry the labels, greyed for b, and the cells the formatted values
    EXPECT_TRUE(grid->horizontalHeader()->isVisible());
    // Row 0 holds the labels, which the frozen header shows, so the row itself is hidden.
    EXPECT_TRUE(grid->isRowHidden(0)) << "row 0 is shown by the header, not twice";
    EXPECT_EQ(ShownHeader(grid, Qt::Horizontal, 1).toString(), QStringLiteral("a"));
    EXPECT_EQ(ShownHeader(grid, Qt::Vertical, 3).toString(), QStringLiteral("c"));
    EXPECT_EQ(ShownHeader(grid, Qt::Vertical, 2, Qt::ForegroundRole).value<QColor>(),
              QColor(0x8C, 0x8C, 0x8C));
    EXPECT_EQ(ShownHeader(grid, Qt::Horizontal, 1, Qt::BackgroundRole).value<QColor>(),
              QColor(0xFF, 0xFF, 0xE1))
        << "fixed cells in the info colour";
    // Column 3 row 1: 0.25 x (3 + 1) = 1.000, right-aligned.
    EXPECT_EQ(Shown(grid, 3, 1).toString(), QStringLiteral(" 1.000")) << "0.25 x (3 + 1)";
    EXPECT_EQ(Shown(grid, 2, 3).toString(), QStringLiteral(" 1.250"));
    EXPECT_EQ(Shown(grid, 2, 2, Qt::ForegroundRole).value<QColor>(), QColor(0x00, 0x7B, 0xDE)) << "diagonal";
    EXPECT_EQ(Shown(grid, 3, 2, Qt::ForegroundRole).value<QColor>(), QColor(0x8C, 0x8C, 0x8C));
    EXPECT_EQ(Qt::Alignment(Shown(grid, 3, 1, Qt::TextAlignmentRole).toInt()),
              Qt::AlignRight | Qt::AlignVCenter);
    // After the fill the view is not scrolled away from the first data cell.
    EXPECT_TRUE(grid->viewport()->rect().intersects(grid->visualRect(grid->model()->index(1, 1))))
        << "the first data cell is on screen";

    // And a later fill replaces edits, sorting and size of the earlier one
    grid->SetCell(1, 1, QStringLiteral("edited"));
    // The earlier fill is edited and sorted so the check below can show that the next fill
    // discards both.
    grid->SortByColumn(1, false);
    TSubjects two;
    two.AddDataHeader(QStringLiteral("ID"));
    two.AddDataRow(QStringLiteral("x"));
    two.AddDataRow(QStringLiteral("y"));
    two.AssignVariableKinds();
    tsmat small;
    ASSERT_TRUE(small.SetSize(2, 2));
    small.SetCell(1, 1, 0.0f);
    small.SetCell(2, 2, 0.0f);
    small.SetCell(1, 2, 0.5f);
    small.SetCell(2, 1, 0.5f);
    m_window.FillSquareMatrix(TTabKind::ItemAggProx, small, two);
    // Only the two labels x and y and the 2 x 2 values remain; no trace of the 3 x 3 fill, the
    // edit or the sort.
    EXPECT_EQ(grid->CopyText({-1, -1, -1, -1}, u'\t'),
              QStringLiteral("\tx\ty\r\nx\t 0.000\t 0.500\r\ny\t 0.500\t 0.000\r\n"));
}

TEST_F(TfrmDisplayWinTest, LargeMatrixColumnsAreSizedForTheirWidestNumber)
{
    // 600 x 600 cells are measured on a sample of rows; every cell is "%6.3f" wide, so the sample finds the
    // same width as measuring all of them: seven zeros in the cell font plus 12 pixels, or the header.
    const int count = 600;
    TSubjects subjects;
    subjects.AddDataHeader(QStringLiteral("ID"));
    for (int index = 1; index <= count; ++index) {
        subjects.AddDataRow(index == 7 ? QStringLiteral("a_rather_long_label")
                                       : QStringLiteral("s%1").arg(index));
    }
    subjects.AssignVariableKinds();
    tsmat matrix;
    ASSERT_TRUE(matrix.SetSize(count, count));
    for (int r = 1; r <= count; ++r) {
        for (int c = 1; c <= count; ++c) {
            // (r x c) mod 1000 / 1000 stays between 0 and 0.999, so every cell is formatted as "
            // 0.xxx".
            matrix.SetCell(r, c, float((r * c) % 1000) / 1000.0f);
        }
    }
    m_window.FillSquareMatrix(TTabKind::RespAgr, matrix, subjects);
    TStringAlignGrid* grid = TDisplayWinBaseTestAccess::Grid(m_window, TTabKind::RespAgr);
    const QFontMetrics cells(grid->CellFont());
    const QFontMetrics fixed(grid->FixedFont());
    const int dataWidth = cells.horizontalAdvance(QStringLiteral("0000000")) + 12;
    const int longWidth = fixed.horizontalAdvance(QStringLiteral("a_rather_long_label")) + 12;
    // A short header such as s1 leaves the column at the data width, unless the header is wider.
    EXPECT_EQ(grid->ColWidth(1), std::max(dataWidth, fixed.horizontalAdvance(QStringLiteral("s1")) + 12));
    EXPECT_EQ(grid->ColWidth(count),
              std::max(dataWidth, fixed.horizontalAdvance(QStringLiteral("s600")) + 12));
    EXPECT_EQ(grid->ColWidth(7), std::max(dataWidth, longWidth)) << "a long header widens its column";
    // Column 0 is sized for the widest label: its measured width plus 12 plus 3 more.
    EXPECT_EQ(grid->ColWidth(0), longWidth + 3) << "the label column: widest label + 15";
    // 360000 mod 1000 is 0, giving " 0.000".
    EXPECT_EQ(grid->Cell(count, count), QStringLiteral(" 0.000")) << "600 x 600 = 360000";
}

TEST_F(TfrmDisplayWinTest, AnAttributeTypedIntoTheGridIsReadBack)
{
    FillItemAttributes();
    m_window.ShowTab(TTabKind::ItemAttr, true);
    TStringAlignGrid* grid = TDisplayWinBaseTestAccess::Grid(m_window, TTabKind::ItemAttr);
    grid->setFocus();
    ASSERT_TRUE(grid->EditCell(2, 1));
    auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    ASSERT_NE(editor, nullptr);
    // Selecting all first makes the typed text replace a's name rather than add to it.
    editor->selectAll();
    QTest::keyClicks(editor, QStringLiteral("pear"));
    QTest::keyClick(editor, Qt::Key_Return);
    QCoreApplication::processEvents();
    EXPECT_EQ(grid->CurrentCol(), 2);
    // Return commits the value and moves the current cell down to row 2, where the editor is then
    // closed with Escape.
    EXPECT_EQ(grid->CurrentRow(), 2) << "the editor moves down";
    EXPECT_EQ(Shown(grid, 2, 1).toString(), QStringLiteral("pear"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);

    TSubjects items;
    MakeItems(items);
    ASSERT_TRUE(m_window.ReadAttributeGrid(TTabKind::ItemAttr, items));
    // Grid column 2 row 1 is data column 1 row 0: a's name is now pear, and b's banana is
    // untouched.
    EXPECT_EQ(items.Data().GetCell(1, 0), QStringLiteral("pear"));
    EXPECT_EQ(items.Data().GetCell(1, 1), QStringLiteral("banana"));
}
