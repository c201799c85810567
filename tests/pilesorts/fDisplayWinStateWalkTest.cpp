// SPDX-License-Identifier: MIT
// A seeded walk through the real pile-sort window against a model: after every step a user's edit, query,
// addition, analysis, undo or redo can make, what the window shows is what the core computes from the data as
// they stand, or marked out of date.
#include "core/uGlobalVars.h"
#include "core/uPilesorts.h"
#include "network/ui/fClusteringOptions.h"
#include "network/ui/fFilterBox.h"
#include "network/ui/fObjectSpaceQueryIntf.h"
#include "network/ui/fSelectResp.h"
#include "pilesorts/fDisplayWin.h"
#include "pilesorts/fGraphTab.h"
#include "pilesorts/fMain.h"
#include "pilesorts/uManager.h"
#include "platform/uDialogs.h"
#include "platform/uStringAlignGrid.h"

#include "AnalysesTestSupport.h"
#include "GraphTabTestAccess.h"
#include "StateChecks.h"

#include "common/CellEditorKeys.h"
#include "common/DisplayWinBaseTestAccess.h"
#include "common/LeaveRoutes.h"
#include "common/StateWalk.h"
#include "network/ui/ClusteringOptionsTestAccess.h"
#include "network/ui/ClusteringTestAccess.h"
#include "network/ui/FilterBoxTestAccess.h"
#include "network/ui/SelectRespTestAccess.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTabBar>
#include <QTest>
#include <QTextCursor>
#include <QToolButton>

#include <algorithm>
#include <functional>
#include <iostream>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <vector>

using Access = TGraphTabTestAccess;

namespace {

/// Off while the Text Data in sight may show result columns of other data: its columns then are held against
/// the data only where they were computed from the data as they stand.
constexpr bool TextDataShowsCurrentResults = true;
/// Off while File/New leaves an edit of the Text Data in the text without the data: the Text Data is then
/// held against the data only once a study is opened again.
constexpr bool FileNewTakesThePendingEditOver = true;
/// Off while the Text Data File/New leaves in sight may keep the result columns of the study before: until a
/// study is opened again they are held only where they were computed from the data as they stand.
constexpr bool TextDataAfterFileNewShowsCurrentResults = true;
/// Off while an edit of the Text Data taken over by a command that leaves it in sight may leave result
/// columns of the data before it there: until the Text Data is entered again the walk holds only its other
/// lines.
constexpr bool TextDataTakenOverInSightShowsCurrentResults = true;
/// Off while File/Add may share its undo step with the edit before it: the walk then forgets the studies of
/// the depths below it.
constexpr bool FileAddIsItsOwnUndoStep = true;
/// Off while a map's query that sets the flags back to those of an earlier revision gives the data that
/// revision while the maps and results of the later one stay shown as current: the walk then leaves the
/// results alone while they are of a revision newer than the data's.
constexpr bool ResultsOfAGivenBackRevisionAreMarked = true;
/// Off while a flag typed on a row added since its map was drawn gives way to the map's query (the items
/// map's query on "use", or either map's list of IDs): the walk then holds only the other values of such a
/// row.
constexpr bool FlagTypedOnANewRowStands = true;

/// The names the user types as headers of columns of their own: a note, and names the program itself fills
/// (the consensus, a level and an attribute partition, a level no clustering of the walk writes).
const QStringList UserUnderscoreNames[2] = {
    {QStringLiteral("_note"), QStringLiteral("_competence"), QStringLiteral("_partition2"),
     QStringLiteral("_partition_sex"), QStringLiteral("_partition7")},
    {QStringLiteral("_note"), QStringLiteral("_competence"), QStringLiteral("_partition2"),
     QStringLiteral("_partition_use"), QStringLiteral("_partition7")},
};

/// The values the user types into a column named name.
QStringList UserValuesFor(const QString& name)
{
    if (name.compare(QStringLiteral("_competence"), Qt::CaseInsensitive) == 0) {
        return {QStringLiteral("0.123"), QStringLiteral("0.5"), QStringLiteral("0.25")};
    }
    if (name.startsWith(QStringLiteral("_partition"), Qt::CaseInsensitive)) {
        return {QStringLiteral("1"), QStringLiteral("5"), QStringLiteral("9")};
    }
    return {QStringLiteral("seen"), QStringLiteral("kept"), QStringLiteral("new")};
}

/// The first of the values the user typed under "_" names (their columns the user's as a whole) that the
/// window does not hold as the user's: a column gone, held as the program's or called out of date, a value
/// the data or the attribute grid do not hold; empty when every one stands.
QString UserColumnFault(const TfrmDisplayWin& display, const TPilesortsObject& data,
                        const std::vector<TTyped>& cells)
{
    for (const TTyped& cell : cells) {
        const TSubjects& subjects = cell.Items ? data.Items : data.Respondents;
        const TTabKind kind = cell.Items ? TTabKind::ItemAttr : TTabKind::RespAttr;
        const QString side = cell.Items ? QStringLiteral("item") : QStringLiteral("respondent");
        if (subjects.Variables().IndexOf(cell.Column) < 0) {
            return QStringLiteral("the user's %1 column %2 is gone").arg(side, cell.Column);
        }
        if (subjects.IsComputedColumn(cell.Column)) {
            return QStringLiteral("the user's %1 column %2 is held as the program's").arg(side, cell.Column);
        }
        if (display.StaleColumns(kind).contains(cell.Column, Qt::CaseInsensitive)) {
            return QStringLiteral("the user's %1 column %2 is called out of date").arg(side, cell.Column);
        }
        const std::optional<QString> shown =
            ShownCell(TDisplayWinBaseTestAccess::Grid(display, kind), 1, cell.ID, cell.Column);
        if (shown && shown->trimmed() != cell.Value) {
            return QStringLiteral("%1 %2 typed %3, the grid shows %4")
                .arg(cell.ID, cell.Column, cell.Value, *shown);
        }
    }
    return TypedValueFault(data.Items, data.Respondents, cells);
}

} // namespace

// A seeded walk through the real window against a model: typed grid values left by each route of
// LeaveRoutes (Enter, another cell, a tab, F9, Save As), enabled flags, rows made by Add Row under the maps'
// queries, Text Data edits, columns of the user's under "_" names (typed into the Text Data's header or added
// in an attribute grid, among them names the program fills), values typed into "_" columns, a query, the
// maps' clustering by an attribute, File/Add, every analysis, Undo and Redo, File/New, File/Open. After
// every step what the window shows is what the core computes from the data as they stand, or marked out of
// date; the Text Data holds the study shown and is what File/Save As would write (its result columns those of
// the study it holds, read by the core apart from the window); the status says "Processed." only of processed
// data; every value typed is in the data once taken over; undo and redo bring back exactly the study of the
// depth they reach, and File/Add is one undo step of its own. A column the user typed is the user's: its
// values stand, never called out of date nor computed again, until the user changes them or a run of the
// program computes a column of its name. OLM_STATE_WALK_STEPS=N walks N steps (120 by
// default) from OLM_STATE_WALK_SEED; OLM_STATE_WALK_TRACE names every step and message as it comes.
TEST_F(TStateTest, AWalkOfEditsAnalysesUndoAndRedoShowsOnlyWhatHolds)
{
    TStateWalk walk(120);
    // The attribute the last clustering by an attribute chose; empty when it was cancelled or not asked.
    QString clusterAttribute;
    // Every dialog answered as a user who goes along: forms confirmed (the clustering with average linkage),
    // the respondent picker on a random respondent, files as the step chose.
    TWalkDialogs dialogs([&walk, &clusterAttribute](const TDialogRequest& request) {
        if (request.Caption == QStringLiteral("Clustering Options")) {
            auto& form = static_cast<TfrmClusteringOptions&>(*request.Form);
            TClusteringOptionsTestAccess::MethodBox(form)->setCurrentIndex(2);
            TClusteringOptionsTestAccess::MaxClustersEdit(form)->setText(QString::number(2 + walk.Pick(3)));
            return TDialogAnswer{mrOk, QString(), 1};
        }
        if (request.Caption == QStringLiteral("Clusters")) {
            QComboBox* box = TClusteringTestAccess::AttributeBox(static_cast<TfrmClustering&>(*request.Form));
            box->setCurrentIndex(walk.Pick(box->count()));
            clusterAttribute = box->currentText();
            return TDialogAnswer{mrOk, QString(), 1};
        }
        if (request.Caption == QStringLiteral("Respondents")) {
            auto& form = static_cast<TfrmSelectResp&>(*request.Form);
            QListWidget* list = TSelectRespTestAccess::List(form);
            if (list->count() == 0) {
                return TDialogAnswer{mrCancel, QString(), 1};
            }
            list->setCurrentRow(walk.Pick(list->count()));
            return TDialogAnswer{mrOk, QString(), 1};
        }
        return TDialogAnswer{request.Caption == QStringLiteral("Pilesorts Sections") ? int(mrOk)
                                                                                     : int(mrCancel),
                             QString(), 1};
    });
    ASSERT_TRUE(dialogs.Valid());

    const auto open = [&] {
        dialogs.FileToOpen = Tools("tools.txt");
        Trigger(TCommand::FileOpen1);
        dialogs.FileToOpen.clear();
    };
    open();
    std::vector<TTyped> typed;
    // An edit of the Text Data pending when File/New was chosen stays in the text and never reaches the data.
    bool editLeftByFileNew = false;
    bool sinceFileNew = false;
    bool textTakenOverInSight = false;
    int addedRows = 0;
    // The study at each depth of the undo history, once taken over, and the values typed up to it: undo and
    // redo bring back exactly the study of a depth, and with it the values typed up to it.
    struct TDepth
    {
        std::vector<TTyped> Typed;
        QStringList Study;
        std::vector<TTyped> UserCells;
        /// The Text Data was in sight with an edit taken over there: undo or redo back to it shows it so.
        bool TextTakenOverInSight = false;
    };
    // The cells of the columns the user typed under "_" names, whole columns: they stand through every step
    // until the user changes them or a run of the program computes a column of that name.
    std::vector<TTyped> userCells;
    const auto forgetUserColumns = [&userCells](bool items,
                                                const std::function<bool(const QString&)>& which) {
        std::erase_if(userCells, [&](const TTyped& t) { return t.Items == items && which(t.Column); });
    };
    std::map<int, TDepth> atDepth;
    // File/Open: nothing the model knew of the study before holds.
    const auto openAfresh = [&] {
        open();
        typed.clear();
        userCells.clear();
        atDepth.clear();
        editLeftByFileNew = false;
        sinceFileNew = false;
    };
    const TCommand commands[] = {
        TCommand::ItemsMDS1,
        TCommand::RespondentsMDS1,
        TCommand::RespondentsConsensus1,
        TCommand::ItemsClusterAnalysis1,
        TCommand::RespondentsClusterAnalysis1,
        TCommand::ItemsClusteringUltrametric1,
        TCommand::RespondentsClusteringUltrametric1,
        TCommand::ItemsCoordinates1,
        TCommand::RespondentsCoordinates1,
        TCommand::ItemsAggregateProximity1,
        TCommand::RespondentsAgreement1,
        TCommand::ItemsIndividualProximity1,
    };
    // The attribute grid of a side, its tab clicked as the user clicks it; null when it is not shown or an
    // edit elsewhere was refused.
    const auto enterAttributes = [this](bool items) -> TStringAlignGrid* {
        const TTabKind kind = items ? TTabKind::ItemAttr : TTabKind::RespAttr;
        if (!Display().TabShown(kind)) {
            return nullptr;
        }
        ClickTab(items ? QStringLiteral("I - Attr.Matrix") : QStringLiteral("R - Attr.Matrix"));
        return Display().CurrentTabKind() == kind ? TDisplayWinBaseTestAccess::Grid(Display(), kind)
                                                  : nullptr;
    };
    // A command of the attribute grid's context menu, its input box answered with text.
    const auto choosePopup = [this, &dialogs](const QString& command, const QString& text) {
        dialogs.InputText = text;
        for (QAction* popup : TDisplayWinBaseTestAccess::PopupMenu(Display())->actions()) {
            if (popup->objectName() == command) {
                popup->trigger();
            }
        }
        dialogs.InputText.clear();
    };
    const QStringList captions = {QStringLiteral("Text Data"),           QStringLiteral("I - Attr.Matrix"),
                                  QStringLiteral("R - Attr.Matrix"),     QStringLiteral("R - Comp.Matrix"),
                                  QStringLiteral("I - Agg.Prox.Matrix"), QStringLiteral("Resp. MDS")};
    for (int step = 0; step < walk.Steps(); ++step) {
        if (Display().IsSourceEmpty()) {
            openAfresh();
            walk.Count("open");
        }
        ActivateWindow(m_main.get());
        const int action = walk.Pick(112);
        const int depthBefore = Manager().UndoCount();
        const bool textPendingBefore =
            Globals().DataChanged() && Display().CurrentTabKind() == TTabKind::Source;
        const int redoBefore = Manager().RedoCount();
        const QString savedBefore = dialogs.LastSaved;
        std::string name;
        if (action >= 100) {
            const bool items = walk.Pick(2) == 0;
            // The side's data as they stand now: a take-over puts other data in their place.
            const auto subjects = [this, items]() -> const TSubjects& {
                return items ? Data().Items : Data().Respondents;
            };
            if (action < 104) {
                // A column of the user's typed into the Text Data: a "_" name on the header line of the data
                // section, a value at the end of each of its rows.
                ClickTab(QStringLiteral("Text Data"));
                if (Display().CurrentTabKind() != TTabKind::Source) {
                    continue;
                }
                QPlainTextEdit* editor = TDisplayWinBaseTestAccess::Source(Display());
                const QStringList lines = editor->toPlainText().split(u'\n');
                const QString section =
                    items ? QStringLiteral("*item data") : QStringLiteral("*respondent data");
                qsizetype header = -1;
                for (qsizetype k = 0; k < lines.size() && header < 0; ++k) {
                    header = lines.at(k).trimmed().compare(section, Qt::CaseInsensitive) == 0 ? k + 1 : -1;
                }
                if (header <= 0 || header >= lines.size() || lines.at(header).trimmed().isEmpty() ||
                    lines.at(header).startsWith(u'*')) {
                    continue;
                }
                const QStringList names =
                    lines.at(header).split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
                QStringList free;
                for (const QString& candidate : UserUnderscoreNames[items ? 1 : 0]) {
                    if (!names.contains(candidate, Qt::CaseInsensitive)) {
                        free << candidate;
                    }
                }
                if (free.isEmpty()) {
                    continue;
                }
                const QString column = free.at(walk.Pick(int(free.size())));
                const QStringList values = UserValuesFor(column);
                const qsizetype key = std::max<qsizetype>(0, names.indexOf(QStringLiteral("id")));
                std::vector<TTyped> cells;
                QTextCursor cursor = editor->textCursor();
                for (qsizetype line = header; line < lines.size(); ++line) {
                    const QString text = lines.at(line).trimmed();
                    if (line > header && (text.isEmpty() || text.startsWith(u'*'))) {
                        break;
                    }
                    const QString value = line == header ? column : values.at(walk.Pick(int(values.size())));
                    cursor.movePosition(QTextCursor::Start);
                    cursor.movePosition(QTextCursor::Down, QTextCursor::MoveAnchor, int(line));
                    cursor.movePosition(QTextCursor::EndOfLine);
                    editor->setTextCursor(cursor);
                    QTest::keyClicks(editor, u' ' + value);
                    if (line > header) {
                        cells.push_back({items,
                                         text.split(QRegularExpression(QStringLiteral("\\s+"))).value(key),
                                         column, value});
                    }
                }
                typed.clear(); // the Text Data is read back as a whole
                forgetUserColumns(items, [&column](const QString& name) { return name == column; });
                userCells.insert(userCells.end(), cells.begin(), cells.end());
                name = "header " + column.toStdString() + " typed into the Text Data";
            } else if (action < 107) {
                // A column of the user's added in the attribute grid, a value typed into every row, the last
                // left by one of the routes.
                TStringAlignGrid* grid = enterAttributes(items);
                if (grid == nullptr || grid->RowCount() < 2) {
                    continue;
                }
                QStringList free;
                for (const QString& candidate : UserUnderscoreNames[items ? 1 : 0]) {
                    if (!ShownCell(grid, 1, grid->Cell(1, 1), candidate)) {
                        free << candidate;
                    }
                }
                if (free.isEmpty()) {
                    continue;
                }
                const QString column = free.at(walk.Pick(int(free.size())));
                const QStringList values = UserValuesFor(column);
                choosePopup(QStringLiteral("AddColumn1"), column);
                const int col = grid->ColCount() - 1;
                ASSERT_EQ(grid->Cell(col, 0), column) << "step " << step << ": Add Column";
                std::vector<TTyped> cells;
                for (int row = 1; row < grid->RowCount(); ++row) {
                    cells.push_back(
                        {items, grid->Cell(1, row), column, values.at(walk.Pick(int(values.size())))});
                    if (row + 1 < grid->RowCount()) {
                        TypeIntoCell(grid, col, row, cells.back().Value);
                    }
                }
                const TLeaveRoute* route = TypeAndLeaveCell(walk, grid, col, grid->RowCount() - 1,
                                                            cells.back().Value, 1, Tabs(), m_main.get());
                if (route == nullptr) {
                    continue;
                }
                // A row whose ID is not typed yet names no subject to hold its value by.
                std::erase_if(cells, [](const TTyped& t) { return t.ID.isEmpty(); });
                forgetUserColumns(items, [&column](const QString& name) { return name == column; });
                userCells.insert(userCells.end(), cells.begin(), cells.end());
                name = "column " + column.toStdString() + " added, left by " + route->Name;
            } else if (action < 109) {
                // A value typed into a "_" column: one of the user's, or one the program computed, which is
                // the user's as a whole from then on.
                TStringAlignGrid* grid = enterAttributes(items);
                if (grid == nullptr) {
                    continue;
                }
                QStringList underscored;
                for (int col = 1; col < grid->ColCount(); ++col) {
                    if (grid->Cell(col, 0).startsWith(u'_')) {
                        underscored << grid->Cell(col, 0);
                    }
                }
                if (underscored.isEmpty()) {
                    continue;
                }
                const QString column = underscored.at(walk.Pick(int(underscored.size())));
                const bool pendingBefore = Globals().DataChanged();
                const bool users = std::any_of(userCells.begin(), userCells.end(), [&](const TTyped& t) {
                    return t.Items == items && t.Column == column;
                });
                // The column as the user sees it before typing.
                std::vector<TTyped> seen;
                for (int row = 1; row < grid->RowCount(); ++row) {
                    if (subjects().IndexOfID(grid->Cell(1, row)) >= 0) {
                        seen.push_back(
                            {items, grid->Cell(1, row), column,
                             ShownCell(grid, 1, grid->Cell(1, row), column).value_or(QString()).trimmed()});
                    }
                }
                const std::optional<TTypedCell> cell =
                    TypeAndLeave(walk, grid, 1, column, UserValuesFor(column), Tabs(), m_main.get());
                if (!cell || cell->ID.isEmpty()) {
                    continue;
                }
                const bool known =
                    std::any_of(seen.begin(), seen.end(), [&](const TTyped& t) { return t.ID == cell->ID; });
                if (users) {
                    std::erase_if(userCells, [&](const TTyped& t) {
                        return t.Items == items && t.Column == column && t.ID == cell->ID;
                    });
                    userCells.push_back({items, cell->ID, column, cell->Value});
                } else if (!pendingBefore && !Globals().DataChanged() && known &&
                           cell->Value != cell->Before.trimmed()) {
                    // Taken over at once: the column is the user's, with the values it showed.
                    for (TTyped& t : seen) {
                        t.Value = t.ID == cell->ID ? cell->Value : t.Value;
                    }
                    userCells.insert(userCells.end(), seen.begin(), seen.end());
                }
                name = "cell " + cell->ID.toStdString() + " " + column.toStdString() + " typed " +
                       cell->Value.toStdString() + ", left by " + cell->Route->Name;
            } else {
                // The map's clustering by an attribute, the attribute chosen at random.
                const TTabKind kind = items ? TTabKind::ItemMDS : TTabKind::RespMDS;
                if (!Display().TabShown(kind)) {
                    continue;
                }
                ClickTab(items ? QStringLiteral("Items MDS") : QStringLiteral("Resp. MDS"));
                if (Display().CurrentTabKind() != kind) {
                    continue;
                }
                clusterAttribute.clear();
                Access::ClustersButton(*(items ? Display().ItemsMap() : Display().RespondentsMap()))->click();
                QApplication::processEvents();
                name = "Clusters " +
                       (clusterAttribute.isEmpty() ? std::string("(not asked)")
                                                   : clusterAttribute.toStdString()) +
                       (items ? " of the items" : " of the respondents");
                // A run computes the attribute's partition (every attribute's, for all of them) over a column
                // of the user's of that name.
                const QString computed = QStringLiteral("_partition_") + clusterAttribute;
                forgetUserColumns(items, [&](const QString& column) {
                    return (clusterAttribute == QStringLiteral("All attributes")
                                ? StateChecks::IsAttributePartition(column)
                                : column.compare(computed, Qt::CaseInsensitive) == 0) &&
                           (subjects().Variables().IndexOf(column) < 0 ||
                            subjects().IsComputedColumn(column));
                });
            }
        } else if (action < 3) {
            // A row made by Add Row (while the items map's query filters, if it does), every cell typed, the
            // enabled flag last and left by one of the routes.
            const bool items = walk.Pick(2) == 0;
            TStringAlignGrid* grid = enterAttributes(items);
            if (grid == nullptr) {
                continue;
            }
            const QString id = QStringLiteral("%1%2")
                                   .arg(items ? QStringLiteral("board") : QStringLiteral("n"))
                                   .arg(++addedRows);
            choosePopup(QStringLiteral("AddRow1"), id);
            const int row = grid->RowCount() - 1;
            ASSERT_EQ(grid->Cell(0, row), id) << "step " << step << ": Add Row";
            std::vector<TTyped> rowTyped;
            int enabledCol = -1;
            for (int col = 1; col < grid->ColCount(); ++col) {
                const QString header = grid->Cell(col, 0);
                const QString value = header == QStringLiteral("id")        ? id
                                      : header == QStringLiteral("name")    ? QStringLiteral("Board")
                                      : header == QStringLiteral("use")     ? QStringLiteral("cut")
                                      : header == QStringLiteral("sex")     ? QStringLiteral("f")
                                      : header == QStringLiteral("enabled") ? QString()
                                                                            : QStringLiteral("na");
                if (value.isEmpty()) {
                    enabledCol = col;
                    continue;
                }
                TypeIntoCell(grid, col, row, value);
                if (header == QStringLiteral("use") || header == QStringLiteral("sex")) {
                    rowTyped.push_back({items, id, header, value});
                }
            }
            ASSERT_GE(enabledCol, 0);
            const QString flag = walk.Pick(2) == 0 ? QStringLiteral("yes") : QStringLiteral("no");
            const TLeaveRoute* route =
                TypeAndLeaveCell(walk, grid, enabledCol, row, flag, 1, Tabs(), m_main.get());
            if (route == nullptr) {
                continue;
            }
            // A flag typed on a row its map has not drawn yet is the user's decision as any other.
            if (FlagTypedOnANewRowStands) {
                rowTyped.push_back({items, id, QStringLiteral("enabled"), flag});
            }
            typed.insert(typed.end(), rowTyped.begin(), rowTyped.end());
            name = "Add Row " + id.toStdString() + " " + flag.toStdString() + ", left by " + route->Name;
        } else if (action < 28) {
            // A typed value: an enabled flag or a user attribute, left by one of the routes.
            const bool items = walk.Pick(2) == 0;
            TStringAlignGrid* grid = enterAttributes(items);
            if (grid == nullptr) {
                continue;
            }
            const bool flag = walk.Pick(2) == 0;
            const QString column = flag    ? QStringLiteral("enabled")
                                   : items ? QStringLiteral("use")
                                           : QStringLiteral("sex");
            const QStringList values =
                flag    ? QStringList{QStringLiteral("yes"), QStringLiteral("no")}
                : items ? QStringList{QStringLiteral("cut"), QStringLiteral("mix"), QStringLiteral("heat")}
                        : QStringList{QStringLiteral("f"), QStringLiteral("m")};
            const std::optional<TTypedCell> cell =
                TypeAndLeave(walk, grid, 1, column, values, Tabs(), m_main.get());
            // A row whose ID is not typed yet (an undo back into an Add Row) names no subject to hold it by.
            if (!cell || cell->ID.isEmpty()) {
                continue;
            }
            // A flag typed as it stood is no decision of the user's: a route that takes the edit over may
            // leave it to a filtering query.
            if (!flag || cell->Value != cell->Before) {
                ASSERT_EQ(ShownCell(grid, 1, cell->ID, column), cell->Value)
                    << "step " << step << " left by " << cell->Route->Name << ", " << cell->ID.toStdString()
                    << " " << column.toStdString() << " in " << grid->RowCount()
                    << " rows, the data: " << (items ? Data().Items : Data().Respondents).Data().RowCount()
                    << " rows, last step " << walk.LastStep();
            }
            std::erase_if(typed, [&](const TTyped& t) {
                return t.Items == items && t.ID == cell->ID && t.Column == column;
            });
            typed.push_back({items, cell->ID, column, cell->Value});
            // An edit of the attribute the items map's query reads makes that row follow the query again.
            if (items && column == QStringLiteral("use") &&
                TFilterBoxTestAccess::Variables(*Access::QueryPanel(*Display().ItemsMap())->Boxes().front())
                        ->currentText() == column) {
                std::erase_if(typed, [&](const TTyped& t) {
                    return t.Items && t.ID == cell->ID && t.Column == QStringLiteral("enabled");
                });
            }
            name = std::string("typed ") + cell->Value.toStdString() + " into " + cell->ID.toStdString() +
                   " " + column.toStdString() + ", left by " + cell->Route->Name;
        } else if (action < 38) {
            const QString caption = captions.at(walk.Pick(int(captions.size())));
            bool shown = false;
            QTabBar* bar = Tabs()->tabBar();
            for (int index = 0; index < bar->count(); ++index) {
                shown = shown || (bar->tabText(index) == caption && bar->isTabVisible(index));
            }
            if (!shown) {
                continue;
            }
            ClickTab(caption);
            name = "tab " + caption.toStdString();
        } else if (action < 46) {
            // A Text Data edit: the last item of a pile of several leaves it, or the title grows.
            ClickTab(QStringLiteral("Text Data"));
            if (Display().CurrentTabKind() != TTabKind::Source) {
                continue;
            }
            QPlainTextEdit* editor = TDisplayWinBaseTestAccess::Source(Display());
            const QStringList lines = editor->toPlainText().split(u'\n');
            std::vector<int> candidates;
            for (int k = 0; k < lines.size(); ++k) {
                if (lines.at(k).startsWith(QStringLiteral("pile")) &&
                    lines.at(k).trimmed().count(u' ') >= 3) {
                    candidates.push_back(k);
                }
            }
            QTextCursor cursor = editor->textCursor();
            cursor.movePosition(QTextCursor::Start);
            const bool title = candidates.empty() || walk.Pick(4) == 0;
            const int line = title ? int(lines.indexOf(QStringLiteral("*title"))) + 1
                                   : candidates.at(std::size_t(walk.Pick(int(candidates.size()))));
            if (line <= 0 || line >= lines.size()) {
                continue;
            }
            cursor.movePosition(QTextCursor::Down, QTextCursor::MoveAnchor, line);
            cursor.movePosition(QTextCursor::EndOfLine);
            editor->setTextCursor(cursor);
            if (title) {
                QTest::keyClicks(editor, QStringLiteral(" v"));
            } else {
                const QString text = lines.at(line).trimmed();
                const int word = int(text.size() - text.lastIndexOf(u' '));
                for (int k = 0; k < word; ++k) {
                    QTest::keyClick(editor, Qt::Key_Backspace);
                }
            }
            typed.clear(); // the Text Data is read back as a whole
            name = title ? "title" : "pile";
        } else if (action < 50) {
            // The items map's query: a category of "use" ticked or unticked.
            if (!Display().TabShown(TTabKind::ItemMDS)) {
                continue;
            }
            // The query is reached on its map's tab, as the user reaches it.
            ClickTab(QStringLiteral("Items MDS"));
            if (Display().CurrentTabKind() != TTabKind::ItemMDS) {
                continue;
            }
            TfrmFilterBox& box = *Access::QueryPanel(*Display().ItemsMap())->Boxes().front();
            QComboBox* variables = TFilterBoxTestAccess::Variables(box);
            if (variables->currentText() != QStringLiteral("use")) {
                variables->setCurrentIndex(variables->findText(QStringLiteral("use")));
            }
            QListWidget* categories = TFilterBoxTestAccess::Categories(box);
            if (categories->count() == 0) {
                continue;
            }
            QListWidgetItem* item = categories->item(walk.Pick(categories->count()));
            item->setCheckState(item->checkState() == Qt::Checked ? Qt::Unchecked : Qt::Checked);
            QApplication::processEvents();
            // The query the user changed after typing a flag decides the items' flags from now on.
            std::erase_if(typed,
                          [](const TTyped& t) { return t.Items && t.Column == QStringLiteral("enabled"); });
            name = "query";
        } else if (action < 72) {
            const TCommand command = commands[walk.Pick(int(std::size(commands)))];
            Trigger(command);
            QApplication::processEvents();
            name = m_main->Action(command)->objectName().toStdString();
            // A run of the consensus or of a clustering computes its columns over the user's of their names.
            if (command == TCommand::RespondentsConsensus1) {
                forgetUserColumns(false, [this](const QString& column) {
                    return column.compare(QStringLiteral("_competence"), Qt::CaseInsensitive) == 0 &&
                           Data().Respondents.IsComputedColumn(column);
                });
            } else if (command == TCommand::ItemsClusterAnalysis1 ||
                       command == TCommand::RespondentsClusterAnalysis1) {
                const bool items = command == TCommand::ItemsClusterAnalysis1;
                const TSubjects& subjects = items ? Data().Items : Data().Respondents;
                forgetUserColumns(items, [&subjects](const QString& column) {
                    return StateChecks::IsLevelPartition(column) &&
                           (subjects.Variables().IndexOf(column) < 0 || subjects.IsComputedColumn(column));
                });
            }
        } else if (action < 96) {
            const int chain = 1 + walk.Pick(3);
            const bool undo = walk.Pick(3) != 0;
            const bool pending = Globals().DataChanged();
            for (int k = 0; k < chain; ++k) {
                Trigger(undo ? TCommand::EditUndo1 : TCommand::EditRedo1);
                QApplication::processEvents();
            }
            // Undo and redo bring back the values typed up to the depth they reach, typed flags kept over a
            // query among them; an edit not yet taken over makes a depth the walk has not seen taken over.
            name = (undo ? "undo x" : "redo x") + std::to_string(chain);
            const auto known = atDepth.find(Manager().UndoCount());
            if (pending || Globals().DataChanged() || known == atDepth.end()) {
                typed.clear();
                userCells.clear();
            } else {
                typed = known->second.Typed;
                userCells = known->second.UserCells;
                textTakenOverInSight = known->second.TextTakenOverInSight;
                walk.Count("values brought back by undo or redo", int(typed.size()));
                ASSERT_EQ(StateChecks::StudyLines(Data(), true).join(u'\n').toStdString(),
                          known->second.Study.join(u'\n').toStdString())
                    << "step " << step << " (" << name << "): not the study of depth "
                    << Manager().UndoCount() << "\nthe steps before:\n"
                    << walk.LastSteps();
                walk.Count("studies brought back by undo or redo");
            }
        } else if (action < 98) {
            if (Data().Respondents.IndexOfID(QStringLiteral("c7")) >= 0) {
                continue;
            }
            const bool pending = Globals().DataChanged();
            dialogs.FileToOpen = Tools("add_c7.txt");
            Trigger(TCommand::FileAddAttributes1);
            dialogs.FileToOpen.clear();
            QApplication::processEvents();
            name = "File/Add";
            if (Data().Respondents.IndexOfID(QStringLiteral("c7")) < 0) {
                // Refused (the data fail their check): nothing was added.
            } else if (!FileAddIsItsOwnUndoStep) {
                atDepth.clear(); // its undo may take back the edit before it too
            } else {
                // One undo step of its own, over whatever was typed before it: undo gives back exactly the
                // study before it, redo the study it made.
                ASSERT_EQ(Manager().UndoCount(), depthBefore + 1) << "step " << step << ": File/Add";
                ASSERT_EQ(Manager().RedoCount(), 0) << "step " << step << ": File/Add";
                const auto before = atDepth.find(depthBefore);
                if (walk.Pick(2) == 0) {
                    const QStringList added = StateChecks::StudyLines(Data(), true);
                    Trigger(TCommand::EditUndo1);
                    QApplication::processEvents();
                    ASSERT_LT(Data().Respondents.IndexOfID(QStringLiteral("c7")), 0)
                        << "step " << step << ": undo of File/Add";
                    if (!pending && before != atDepth.end()) {
                        ASSERT_EQ(StateChecks::StudyLines(Data(), true).join(u'\n').toStdString(),
                                  before->second.Study.join(u'\n').toStdString())
                            << "step " << step << ": undo of File/Add\nthe steps before:\n"
                            << walk.LastSteps();
                    }
                    const QString lost = TypedValueFault(Data().Items, Data().Respondents, typed);
                    ASSERT_TRUE(lost.isEmpty())
                        << "step " << step << ": undo of File/Add " << lost.toStdString();
                    const QString users = UserColumnFault(Display(), Data(), userCells);
                    ASSERT_TRUE(users.isEmpty())
                        << "step " << step << ": undo of File/Add " << users.toStdString();
                    Trigger(TCommand::EditRedo1);
                    QApplication::processEvents();
                    ASSERT_EQ(StateChecks::StudyLines(Data(), true).join(u'\n').toStdString(),
                              added.join(u'\n').toStdString())
                        << "step " << step << ": redo of File/Add";
                    name = "File/Add, undone and redone";
                }
            }
        } else if (action < 99) {
            editLeftByFileNew = editLeftByFileNew || Globals().DataChanged();
            sinceFileNew = true;
            Trigger(TCommand::FileNew1);
            typed.clear();
            userCells.clear();
            atDepth.clear();
            name = "File/New";
        } else {
            openAfresh();
            name = "File/Open";
        }
        // A depth reached by a new edit, or holding an edit not taken over, is no longer the one recorded.
        const bool moved = name.rfind("undo", 0) == 0 || name.rfind("redo", 0) == 0;
        if (!moved && (Manager().UndoCount() != depthBefore || Manager().RedoCount() != redoBefore)) {
            atDepth.erase(atDepth.upper_bound(std::min(depthBefore, Manager().UndoCount())), atDepth.end());
        }
        if (Globals().DataChanged()) {
            atDepth.erase(Manager().UndoCount());
        }
        walk.Done(step, name,
                  std::to_string(Data().Items.EnabledCount()) + "/" +
                      std::to_string(Data().Respondents.EnabledCount()) + " enabled" +
                      (Globals().DataChanged() ? ", pending" : "") + ", depth " +
                      std::to_string(Manager().UndoCount()) + "+" + std::to_string(Manager().RedoCount()));
        // The Text Data is what File/Save As would write: its result columns are those of the data it holds.
        const bool textHeld = FileNewTakesThePendingEditOver || !editLeftByFileNew;
        // In sight it shows what File/Save As would write; out of sight its result columns may wait for the
        // moment it is entered (the attribute tabs call those of other data out of date).
        if (textPendingBefore && !Globals().DataChanged() && Display().CurrentTabKind() == TTabKind::Source) {
            textTakenOverInSight = true;
        } else if (Display().CurrentTabKind() != TTabKind::Source) {
            textTakenOverInSight = false;
        }
        const bool inSight = TextDataShowsCurrentResults && Display().CurrentTabKind() == TTabKind::Source &&
                             (TextDataAfterFileNewShowsCurrentResults || !sinceFileNew) &&
                             (TextDataTakenOverInSightShowsCurrentResults || !textTakenOverInSight);
        const QStringList everyResultColumn{QStringLiteral("*")};
        // Results drawn from a revision newer than the data's: a map's flags gave the data an earlier
        // revision back while the results of the later one stood.
        const bool revisionGivenBack =
            !ResultsOfAGivenBackRevisionAreMarked && Data().MatricesRevision > Data().Revision;
        const QString faults =
            ((revisionGivenBack ? QString() : StateChecks::Faults(*m_main)) + u'\n' +
             (!textHeld ? QString()
                        : StateChecks::TextDataFaults(*m_main, dialogs.FilePath(QStringLiteral("text.txt")),
                                                      inSight ? QStringList() : everyResultColumn,
                                                      inSight ? QStringList() : everyResultColumn)))
                .trimmed();
        ASSERT_TRUE(faults.isEmpty()) << "step " << step << " (" << name << ", seed " << walk.Seed() << "):\n"
                                      << faults.toStdString() << "\nthe steps before:\n"
                                      << walk.LastSteps();
        if (!Globals().DataChanged()) {
            // A flag typed against the items map's query stands as the user's decision in the manual list.
            const QString fault = TypedValueFault(Data().Items, Data().Respondents, typed);
            ASSERT_TRUE(fault.isEmpty())
                << "step " << step << " (" << name << ") " << fault.toStdString() << "\nthe steps before:\n"
                << walk.LastSteps();
            const QString users = UserColumnFault(Display(), Data(), userCells);
            walk.Count("values of the user's columns held", int(userCells.size()));
            ASSERT_TRUE(users.isEmpty()) << "step " << step << " (" << name << ", seed " << walk.Seed()
                                         << ") " << users.toStdString() << "\nthe steps before:\n"
                                         << walk.LastSteps();
            // File/Save As wrote the user's columns as typed.
            if (dialogs.LastSaved != savedBefore) {
                TPilesortsObject saved;
                ASSERT_TRUE(saved.LoadFromFile(dialogs.LastSaved).ok())
                    << "step " << step << " (" << name << ")";
                const QString written = TypedValueFault(saved.Items, saved.Respondents, userCells);
                ASSERT_TRUE(written.isEmpty())
                    << "step " << step << " (" << name << ", seed " << walk.Seed()
                    << ") File/Save As wrote: " << written.toStdString() << "\nthe steps before:\n"
                    << walk.LastSteps();
                walk.Count("saves held against the user's columns");
            }
            atDepth[Manager().UndoCount()] = {typed, StateChecks::StudyLines(Data(), true), userCells,
                                              textTakenOverInSight};
        }
    }
    std::cout << "state walk, seed " << walk.Seed() << ", " << walk.Steps() << " steps: " << walk.Summary()
              << dialogs.MessageSummary() << "\n";
}
