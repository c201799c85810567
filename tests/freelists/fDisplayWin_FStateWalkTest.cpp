// SPDX-License-Identifier: MIT
// A seeded walk through the real free-list window against a model: after every step a user's edit, filter,
// addition or run can make, what the window shows is what the core computes from the data as they stand,
// or marked out of date.
#include "core/uAttributeFilter.h"
#include "core/uFreelists.h"
#include "core/uFreelistsStats.h"
#include "core/uGlobalVars.h"
#include "core/ui/uCommand.h"
#include "freelists/DisplayWin_FTestAccess.h"
#include "freelists/fTools_F.h"
#include "freelists/fTools_FTree.h"
#include "freelists/uManager_F.h"
#include "platform/uDialogs.h"
#include "platform/uStringAlignGrid.h"

#include "WorkbenchTestSupport.h"

#include "common/CellEditorKeys.h"
#include "common/DisplayWinBaseTestAccess.h"
#include "common/LeaveRoutes.h"
#include "common/StateWalk.h"

#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTreeWidget>

#include <algorithm>
#include <functional>
#include <iostream>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace {

/// On: a change of a tree's logic made with a typed flag not yet taken over (the cell left, the edit pending)
/// leaves that flag standing, as one taken over. Off, the walk lets such a change decide the table's flags.
constexpr bool LogicChangeKeepsAPendingTypedFlag = true;

/// A report as its grid shows it, one line per row, sorted: the grid's sorts order the rows, the model
/// does not.
QStringList ShownReport(const TStringAlignGrid* grid)
{
    QStringList rows;
    for (int row = 0; row < grid->RowCount(); ++row) {
        QStringList cells;
        for (int col = 0; col < grid->ColCount(); ++col) {
            cells << grid->Cell(col, row);
        }
        rows << cells.join(u'|');
    }
    const QString header = rows.isEmpty() ? QString() : rows.takeFirst();
    rows.sort();
    rows.prepend(header);
    return rows;
}

/// The same lines for a report the core computed: its column names, then every row, a missing value shown
/// as "na" and a separator row empty.
QStringList ExpectedReport(const TStringMatrix& report)
{
    QStringList rows;
    QStringList header;
    for (int col = 0; col < report.ColCount(); ++col) {
        header << report.ColName(col);
    }
    for (int row = 0; row < report.RowCount(); ++row) {
        const bool separator = report.GetCell(0, row).isEmpty();
        QStringList cells;
        for (int col = 0; col < report.ColCount(); ++col) {
            const QString text = report.GetCell(col, row);
            cells << (separator ? QString() : text.isEmpty() && col > 0 ? QStringLiteral("na") : text);
        }
        rows << cells.join(u'|');
    }
    rows.sort();
    rows.prepend(header.join(u'|'));
    return rows;
}

/// How the ticks of a tree after differ from those before, for the attributes and values it had before (new
/// values may come); empty when they stand.
QString TicksChanged(const TAttributeFilter& before, const TAttributeFilter& after)
{
    if (before.Logic != after.Logic) {
        return QStringLiteral("the logic changed");
    }
    for (const TFilterAttribute& attribute : before.Attributes) {
        const auto now = std::find_if(after.Attributes.begin(), after.Attributes.end(),
                                      [&](const TFilterAttribute& a) { return a.Name == attribute.Name; });
        if (now == after.Attributes.end()) {
            return attribute.Name + QStringLiteral(" is gone");
        }
        if (now->Checked != attribute.Checked) {
            return attribute.Name + QStringLiteral(" ticked ") + (now->Checked ? "on" : "off");
        }
        for (const auto& [value, ticked] : attribute.Values) {
            for (const auto& [nowValue, nowTicked] : now->Values) {
                if (nowValue == value && nowTicked != ticked) {
                    return attribute.Name + u'/' + value + QStringLiteral(" ticked ") +
                           (nowTicked ? "on" : "off");
                }
            }
        }
    }
    return QString();
}

/// Every disagreement between the free-list window and the core, one per line; empty when the window shows
/// only what holds. The model: both reports computed apart from the study the Text Data holds (no groups,
/// no categories, every statistic: the walk opens neither dialog).
QString Faults(const TfrmMain_F& main, bool toldByMessage, const QString& scratchFile)
{
    Freelists::TOLMManager& manager = *main.Manager();
    const TfrmDisplayWin_F& display = *manager.Display();
    const TFreelistsObject& data = manager.Data();
    QStringList faults;
    const bool pending = Globals().DataChanged();
    const bool marked = !Globals().DataProcessed();
    // The study the Text Data holds, read by the core apart from the window (the flags, which the text does
    // not carry, taken by ID from the data shown); while an edit is pending, the data shown.
    auto fresh = std::make_unique<TFreelistsObject>();
    if (pending || display.IsSourceEmpty()) {
        fresh->Assign(data);
    } else {
        QFile file(scratchFile);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            return QStringLiteral("cannot write %1").arg(scratchFile);
        }
        file.write(display.SourceText().toUtf8());
        file.close();
        if (!fresh->LoadFromFile(scratchFile).ok()) {
            faults << QStringLiteral("[Text Data] the core cannot read it");
            fresh->Assign(data);
        } else {
            // A study read is completed as every reading of a study is.
            fresh->BuildItemList();
            fresh->BuildPositionMatrix();
        }
        TakeEnabledFlagsByID(fresh->Items, EnabledFlagsByID(data.Items));
        TakeEnabledFlagsByID(fresh->Respondents, EnabledFlagsByID(data.Respondents));
        // The study shown is the study the text holds.
        QStringList shownLines;
        QStringList textLines;
        data.WriteDataSections(shownLines);
        data.WriteFreelistsSection(shownLines);
        fresh->WriteDataSections(textLines);
        fresh->WriteFreelistsSection(textLines);
        if (const QString different = FirstDifferentLine(textLines, shownLines); !different.isEmpty()) {
            faults << different;
        }
    }
    const bool computed = fresh->Process({}, {}, flsAll).ok();
    const QStringList shownTabs = display.VisibleTabCaptions();
    bool reportsHold = computed && !pending;
    for (const auto& [kind, caption, report] :
         {std::tuple{TTabKind::ItemFreq, QStringLiteral("I - Frequencies"), &fresh->ItemStats},
          std::tuple{TTabKind::RespFreq, QStringLiteral("R - Frequencies"), &fresh->RespStats}}) {
        const TStringAlignGrid* grid = TDisplayWinBaseTestAccess::Grid(display, kind);
        if (!shownTabs.contains(caption) || grid->RowCount() <= 1) {
            continue;
        }
        const QStringList shown = ShownReport(grid);
        const QStringList expected = computed ? ExpectedReport(*report) : QStringList();
        const bool holds = computed && shown == expected;
        reportsHold = reportsHold && holds;
        if (!holds && !marked) {
            faults << QStringLiteral("[%1] shown as current:\n    %2\n  the data give:\n    %3")
                          .arg(caption, shown.join(QStringLiteral("\n    ")),
                               computed ? expected.join(QStringLiteral("\n    "))
                                        : QStringLiteral("no reports"));
        }
        // A run that failed said why in its message and stops the signal (the reports it could not replace
        // stay, marked again whenever their tab is entered).
        if (display.CurrentTabKind() == kind && !holds && !display.NeedUpdateBlinking() && !toldByMessage) {
            faults << QStringLiteral("[%1] out of date and not marked on screen").arg(caption);
        }
        if (display.CurrentTabKind() == kind && !marked && display.NeedUpdateBlinking()) {
            faults << QStringLiteral("[%1] marked out of date while current").arg(caption);
        }
    }
    if (main.StatusText().trimmed() == QStringLiteral("Done.")) {
        if (marked || pending || !reportsHold) {
            faults << QStringLiteral("the status says Done. while the reports are not those of the data%1%2")
                          .arg(marked ? QStringLiteral(" (not processed)") : QString(),
                               pending ? QStringLiteral(" (an edit pending)") : QString());
        }
    }

    // The enabled flags: while a filtering tree filters, every row is what the tree's verdict with the
    // user's typed decisions on top gives.
    TfrmTools* tools = TDisplayWin_FTestAccess::Tools(display);
    for (const bool items : {true, false}) {
        const TfrmToolsTree* tree = items ? tools->ItemsTree() : tools->RespondentsTree();
        const TSubjects& subjects = items ? data.Items : data.Respondents;
        const TAttributeFilter filter = tree->Filter();
        if (tree->Subjects() != &subjects || filter.AllChecked()) {
            continue;
        }
        const std::vector<bool> verdicts = filter.Verdicts(subjects);
        const QStringList ids = subjects.GetIDs();
        for (int row = 0; row < int(verdicts.size()) && row < ids.size(); ++row) {
            const bool expected = tree->TypedDecisions().Passes(ids.at(row), verdicts[std::size_t(row)]);
            if (subjects.IsEnabled(row) != expected) {
                faults << QStringLiteral("%1 %2 is %3, the tree and the typed decisions say %4")
                              .arg(items ? QStringLiteral("item") : QStringLiteral("respondent"), ids.at(row),
                                   subjects.IsEnabled(row) ? QStringLiteral("enabled")
                                                           : QStringLiteral("disabled"),
                                   expected ? QStringLiteral("enabled") : QStringLiteral("disabled"));
            }
        }
    }
    return faults.join(u'\n');
}

} // namespace

// A seeded walk through the real window against a model: typed grid values and enabled flags left by each
// route of LeaveRoutes (Enter, another cell, a tab, F9, Save As), Text Data edits, the filtering trees (a
// value ticked or unticked, the AND/OR/REPLACE logic), File/Add of a small section under the trees, both
// frequency analyses by key and menu, Save As, Undo and Redo, File/New. After every step each shown report is
// the core's report of the study the Text Data holds (read by the core apart from the window) or marked out
// of date, the Text Data holds the study shown and Save As writes it as it reads, "Done." is said only of
// such reports, every value typed is in the data once taken over (a change of a tree's logic leaves typed
// flags standing), File/Add keeps the trees' ticks, and the flags are what the trees and the user's typed
// decisions say. OLM_STATE_WALK_STEPS=N walks N steps (80 by default) from OLM_STATE_WALK_SEED;
// OLM_STATE_WALK_TRACE names every step and message as it comes.
TEST_F(TFreelistsWorkbenchTest, AWalkOfEditsFiltersAndRunsShowsOnlyWhatHolds)
{
    TStateWalk walk(80);
    // Every dialog answered as a user who goes along: messages confirmed, every section added, files as the
    // step chose, a new file for every save.
    TWalkDialogs dialogs([](const TDialogRequest& request) {
        return TDialogAnswer{request.Caption == QStringLiteral("Freelists Sections") ? int(mrOk)
                                                                                     : int(mrCancel),
                             QString(), 1};
    });
    ASSERT_TRUE(dialogs.Valid());

    const auto open = [&] {
        dialogs.FileToOpen = Fixture("exampleA.txt");
        Trigger(TCommand::FileOpen1);
        dialogs.FileToOpen.clear();
    };
    open();
    const auto data = [this]() -> TFreelistsObject& { return Manager().Data(); };
    const auto tabShown = [this](const QString& caption) {
        return Display().VisibleTabCaptions().contains(caption);
    };
    QTabWidget* tabs = TDisplayWinBaseTestAccess::Tabs(Display());
    TfrmTools* tools = TDisplayWin_FTestAccess::Tools(Display());
    const QStringList fruits = {QStringLiteral("apple"), QStringLiteral("banana"), QStringLiteral("cherry"),
                                QStringLiteral("grape"), QStringLiteral("kiwi"),   QStringLiteral("mango")};
    std::vector<TTyped> typed;
    // The tab a failed run's message left current, or none.
    bool told = false;
    TTabKind toldOn = TTabKind::Source;
    for (int step = 0; step < walk.Steps(); ++step) {
        if (Display().IsSourceEmpty()) {
            open();
            typed.clear();
            walk.Count("open");
        }
        ActivateWindow(m_main.get());
        const int messagesBefore = dialogs.Messages();
        const int action = walk.Pick(100);
        std::string name;
        if (action < 28) {
            // A typed value: an enabled flag or an attribute, left by one of the routes.
            const bool items = walk.Pick(2) == 0;
            const TTabKind kind = items ? TTabKind::ItemAttr : TTabKind::RespAttr;
            const QString caption =
                items ? QStringLiteral("I - Attr.Matrix") : QStringLiteral("R - Attr.Matrix");
            if (!tabShown(caption)) {
                continue;
            }
            ClickTab(caption);
            if (Display().CurrentTabKind() != kind) {
                continue; // an edit elsewhere was refused
            }
            TStringAlignGrid* grid = TDisplayWinBaseTestAccess::Grid(Display(), kind);
            // The item table of a study is the lists' spellings: its only attribute the user types is the
            // flag, unless the study gives it another column.
            bool hasColour = false;
            for (int c = 0; c < grid->ColCount(); ++c) {
                hasColour = hasColour || grid->Cell(c, 0) == QStringLiteral("Colour");
            }
            const bool flag = walk.Pick(2) == 0 || (items && !hasColour);
            const QString column = flag    ? QStringLiteral("enabled")
                                   : items ? QStringLiteral("Colour")
                                           : QStringLiteral("Age");
            const QStringList values =
                flag    ? QStringList{QStringLiteral("yes"), QStringLiteral("no")}
                : items ? QStringList{QStringLiteral("red"), QStringLiteral("green"), QStringLiteral("blue")}
                        : QStringList{QStringLiteral("31"), QStringLiteral("45"), QStringLiteral("70")};
            const std::optional<TTypedCell> cell =
                TypeAndLeave(walk, grid, 0, column, values, tabs, m_main.get());
            if (!cell) {
                continue;
            }
            // A flag typed as it stood is no decision of the user's: the filtering tree goes on deciding it.
            if (!flag || cell->Value != cell->Before) {
                const std::optional<QString> shown = ShownCell(grid, 0, cell->ID, column);
                ASSERT_TRUE(shown.has_value())
                    << "step " << step << ": " << cell->ID.toStdString() << " left the grid";
                ASSERT_EQ(*shown, cell->Value)
                    << "step " << step << " left by " << cell->Route->Name << ", " << cell->ID.toStdString()
                    << " " << column.toStdString() << ", tree filtering: "
                    << !(items ? tools->ItemsTree() : tools->RespondentsTree())->Filter().AllChecked()
                    << ", pending: " << Globals().DataChanged() << ", in the data: "
                    << (items ? data().Items : data().Respondents)
                           .IsEnabled((items ? data().Items : data().Respondents).IndexOfID(cell->ID))
                    << ", editor open: " << grid->EditorMode() << ", active window: "
                    << (QApplication::activeWindow() ? QApplication::activeWindow()->metaObject()->className()
                                                     : "none")
                    << ", focus: "
                    << (QApplication::focusWidget() ? QApplication::focusWidget()->metaObject()->className()
                                                    : "none")
                    << ", last step " << walk.LastStep();
                std::erase_if(typed, [&](const TTyped& t) {
                    return t.Items == items && t.ID == cell->ID && t.Column == column;
                });
                typed.push_back({items, cell->ID, column, cell->Value});
            }
            name = std::string("typed ") + cell->Value.toStdString() + " into " + cell->ID.toStdString() +
                   " " + column.toStdString() + ", left by " + cell->Route->Name;
        } else if (action < 36) {
            const QStringList captions = {QStringLiteral("Text Data"), QStringLiteral("I - Attr.Matrix"),
                                          QStringLiteral("R - Attr.Matrix"),
                                          QStringLiteral("I - Frequencies"),
                                          QStringLiteral("R - Frequencies")};
            const QString caption = captions.at(walk.Pick(int(captions.size())));
            if (!tabShown(caption)) {
                continue;
            }
            ClickTab(caption);
            name = "tab " + caption.toStdString();
        } else if (action < 46) {
            // A Text Data edit: the title grows, a list loses an item, or gains one.
            ClickTab(QStringLiteral("Text Data"));
            if (Display().CurrentTabKind() != TTabKind::Source) {
                continue;
            }
            QPlainTextEdit* editor = TDisplayWinBaseTestAccess::Source(Display());
            const QStringList lines = editor->toPlainText().split(u'\n');
            const int lists = int(lines.indexOf(QStringLiteral("*freelists")));
            std::vector<int> itemLines;    // item lines after another item line: their list keeps one
            std::vector<int> anyItemLines; // every item line
            for (int k = lists + 1; lists >= 0 && k < lines.size(); ++k) {
                const QString line = lines.at(k).trimmed();
                const auto isItem = [](const QString& text) {
                    return !text.isEmpty() && !text.startsWith(u'*') &&
                           !text.startsWith(QStringLiteral("resp")) &&
                           !text.startsWith(QStringLiteral("label"));
                };
                if (isItem(line)) {
                    anyItemLines.push_back(k);
                    if (isItem(lines.at(k - 1).trimmed())) {
                        itemLines.push_back(k);
                    }
                }
            }
            const int kindOfEdit = walk.Pick(3);
            const int titleLine = int(lines.indexOf(QStringLiteral("*title"))) + 1;
            QTextCursor cursor = editor->textCursor();
            editor->setFocus();
            if (kindOfEdit == 0 || (kindOfEdit == 1 && itemLines.empty()) ||
                (kindOfEdit == 2 && anyItemLines.empty())) {
                if (titleLine <= 0 || titleLine >= lines.size()) {
                    continue;
                }
                cursor.setPosition(editor->document()->findBlockByNumber(titleLine).position());
                cursor.movePosition(QTextCursor::EndOfBlock);
                editor->setTextCursor(cursor);
                QTest::keyClicks(editor, QStringLiteral(" v"));
                name = "title";
            } else if (kindOfEdit == 1) {
                const int line = itemLines.at(std::size_t(walk.Pick(int(itemLines.size()))));
                cursor.setPosition(editor->document()->findBlockByNumber(line).position());
                cursor.movePosition(QTextCursor::EndOfBlock);
                editor->setTextCursor(cursor);
                QTest::keyClick(editor, Qt::Key_Home, Qt::ShiftModifier);
                QTest::keyClick(editor, Qt::Key_Backspace);
                QTest::keyClick(editor, Qt::Key_Backspace);
                name = "item out";
            } else {
                const int line = anyItemLines.at(std::size_t(walk.Pick(int(anyItemLines.size()))));
                cursor.setPosition(editor->document()->findBlockByNumber(line).position());
                cursor.movePosition(QTextCursor::EndOfBlock);
                editor->setTextCursor(cursor);
                QTest::keyClick(editor, Qt::Key_Return);
                QTest::keyClicks(editor, fruits.at(walk.Pick(int(fruits.size()))));
                name = "item in";
            }
            typed.clear(); // the Text Data is read back as a whole
        } else if (action < 56) {
            // A filtering tree: a node ticked or unticked, or its logic changed.
            const bool pendingBefore = Globals().DataChanged();
            const bool items = walk.Pick(2) == 0;
            TfrmToolsTree* tree = items ? tools->ItemsTree() : tools->RespondentsTree();
            QTreeWidget* view = TToolsTreeTestAccess::Tree(*tree);
            if (walk.Pick(5) == 0) {
                QRadioButton* buttons[] = {TToolsTreeTestAccess::AndButton(*tree),
                                           TToolsTreeTestAccess::OrButton(*tree),
                                           TToolsTreeTestAccess::ReplaceButton(*tree)};
                QRadioButton* button = buttons[walk.Pick(3)];
                if (!button->isVisible() && !button->isVisibleTo(tree)) {
                    continue;
                }
                button->click();
                name =
                    std::string(items ? "items" : "respondents") + " logic " + button->text().toStdString();
            } else {
                if (view->topLevelItemCount() == 0) {
                    continue;
                }
                QTreeWidgetItem* attribute = view->topLevelItem(walk.Pick(view->topLevelItemCount()));
                QTreeWidgetItem* node = attribute->childCount() > 0 && walk.Pick(4) != 0
                                            ? attribute->child(walk.Pick(attribute->childCount()))
                                            : attribute;
                tree->ClickNode(node);
                name = std::string(items ? "items" : "respondents") + " tree " +
                       attribute->text(0).toStdString() +
                       (node == attribute ? std::string() : "/" + node->text(0).toStdString());
            }
            QApplication::processEvents();
            // The user's change of a tree's ticks decides that table's flags from now on; a change of its
            // logic leaves the flags the user typed standing.
            if (name.find(" logic ") == std::string::npos ||
                (pendingBefore && !LogicChangeKeepsAPendingTypedFlag)) {
                std::erase_if(typed, [items](const TTyped& t) {
                    return t.Items == items && t.Column == QStringLiteral("enabled");
                });
            }
        } else if (action < 76) {
            const int how = walk.Pick(3);
            if (how == 0) {
                QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : m_main.get(),
                                Qt::Key_F9);
                name = "F9";
            } else {
                const TCommand command =
                    how == 1 ? TCommand::ItemsFrequency1 : TCommand::RespondentsFrequency1;
                Trigger(command);
                name = m_main->Action(command)->objectName().toStdString();
            }
            QApplication::processEvents();
        } else if (action < 82) {
            const TTabKind kind = Display().CurrentTabKind();
            dialogs.LastSaved.clear();
            Trigger(TCommand::FileSaveAs1);
            QApplication::processEvents();
            name = "File/Save As";
            // Saved from the Text Data or an attribute tab: the file holds the Text Data as it then reads.
            if ((kind == TTabKind::Source || kind == TTabKind::ItemAttr || kind == TTabKind::RespAttr) &&
                !dialogs.LastSaved.isEmpty() && !Globals().DataChanged()) {
                QFile saved(dialogs.LastSaved);
                ASSERT_TRUE(saved.open(QIODevice::ReadOnly)) << "step " << step << ": nothing saved";
                // Line ends as the system writes them, and the last one, aside.
                const auto lines = [](QString text) {
                    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
                    while (text.endsWith(u'\n')) {
                        text.chop(1);
                    }
                    return text.toStdString();
                };
                ASSERT_EQ(lines(QString::fromUtf8(saved.readAll())), lines(Display().SourceText()))
                    << "step " << step << ": File/Save As";
            }
        } else if (action < 88) {
            Trigger(walk.Pick(2) == 0 ? TCommand::EditUndo1 : TCommand::EditRedo1);
            QApplication::processEvents();
            typed.clear();
            name = "undo/redo";
        } else if (action < 95) {
            if (data().Respondents.IndexOfID(QStringLiteral("R6")) >= 0) {
                continue;
            }
            const TAttributeFilter itemTicks = tools->ItemsTree()->Filter();
            const TAttributeFilter respondentTicks = tools->RespondentsTree()->Filter();
            dialogs.FileToOpen = Fixture("add_lists.txt");
            Trigger(TCommand::FileAddFreelists1);
            dialogs.FileToOpen.clear();
            QApplication::processEvents();
            name = "File/Add";
            // The trees keep their ticks (and so filter the rows the Add brought).
            if (data().Respondents.IndexOfID(QStringLiteral("R6")) >= 0) {
                for (const auto& [tree, before] : {std::pair{tools->ItemsTree(), &itemTicks},
                                                   std::pair{tools->RespondentsTree(), &respondentTicks}}) {
                    const QString changed = TicksChanged(*before, tree->Filter());
                    ASSERT_TRUE(changed.isEmpty()) << "step " << step << ": File/Add "
                                                   << changed.toStdString() << "\nthe steps before:\n"
                                                   << walk.LastSteps();
                }
            }
        } else {
            Trigger(TCommand::FileNew1);
            QApplication::processEvents();
            typed.clear();
            name = "File/New";
        }
        walk.Done(step, name,
                  std::to_string(data().Items.EnabledCount()) + "/" +
                      std::to_string(data().Respondents.EnabledCount()) + " enabled" +
                      (Globals().DataChanged() ? ", pending" : "") +
                      (Globals().DataProcessed() ? ", processed" : "") + ", status \"" +
                      m_main->StatusText().trimmed().toStdString() + "\"");
        // A failed run's message stands for the signal on the tab it left current, until another tab is.
        if (dialogs.Messages() > messagesBefore) {
            told = true;
            toldOn = Display().CurrentTabKind();
        } else if (told && toldOn != Display().CurrentTabKind()) {
            told = false;
        }
        const QString faults = Faults(*m_main, told, dialogs.FilePath(QStringLiteral("text.txt")));
        ASSERT_TRUE(faults.isEmpty()) << "step " << step << " (" << name << ", seed " << walk.Seed() << "):\n"
                                      << faults.toStdString() << "\nthe steps before:\n"
                                      << walk.LastSteps();
        if (!Globals().DataChanged()) {
            const QString fault = TypedValueFault(data().Items, data().Respondents, typed);
            ASSERT_TRUE(fault.isEmpty())
                << "step " << step << " (" << name << ") " << fault.toStdString() << "\nthe steps before:\n"
                << walk.LastSteps();
        }
    }
    std::cout << "free-list state walk, seed " << walk.Seed() << ", " << walk.Steps()
              << " steps: " << walk.Summary() << dialogs.MessageSummary() << "\n";
}
