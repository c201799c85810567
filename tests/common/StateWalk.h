// SPDX-License-Identifier: MIT
// What the state walks of both programs do alike: how far and from where a walk goes and the trail of its
// steps, the user's answers to every dialog, a value typed into an attribute grid and left by one of the
// routes, and the values typed held against the data.
#pragma once

#include "core/uCommonObjects.h"
#include "core/ui/uWorkbenchWindow.h"
#include "platform/uDialogs.h"
#include "platform/uStringAlignGrid.h"

#include "common/CellEditorKeys.h"
#include "common/LeaveRoutes.h"

#include <QApplication>
#include <QLineEdit>
#include <QString>
#include <QStringList>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <cstddef>
#include <functional>
#include <iostream>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <vector>

/// One walk: its length and seed from the environment (OLM_STATE_WALK_STEPS steps, the walk's own default
/// without it; OLM_STATE_WALK_SEED; OLM_STATE_WALK_TRACE names every step as it is done, for a walk that
/// crashes), its random choices, and the trail of the steps done, for a failure's message and the summary.
class TStateWalk
{
public:
    explicit TStateWalk(int defaultSteps)
        : m_steps(qEnvironmentVariableIsSet("OLM_STATE_WALK_STEPS")
                      ? qEnvironmentVariableIntValue("OLM_STATE_WALK_STEPS")
                      : defaultSteps),
          m_seed(qEnvironmentVariableIsSet("OLM_STATE_WALK_SEED")
                     ? unsigned(qEnvironmentVariableIntValue("OLM_STATE_WALK_SEED"))
                     : 20261215u),
          m_trace(qEnvironmentVariableIsSet("OLM_STATE_WALK_TRACE")), m_random(m_seed)
    {
    }
    int Steps() const { return m_steps; }
    unsigned Seed() const { return m_seed; }
    /// A number in [0, n).
    int Pick(int n) { return int(m_random() % unsigned(std::max(n, 1))); }
    /// One more of a kind of event, for the summary.
    void Count(const std::string& what, int n = 1) { m_counts[what] += n; }
    /// A step done: counted by the first word of its name, named on the trail with the state after it.
    void Done(int step, const std::string& name, const std::string& state)
    {
        Count(name.substr(0, name.find(' ')));
        if (m_trace) {
            std::cerr << "step " << step << ": " << name << std::endl;
        }
        m_trail.push_back(name + " [" + state + "]");
    }
    std::string LastStep() const { return m_trail.empty() ? std::string() : m_trail.back(); }
    /// The last steps, one a line.
    std::string LastSteps(std::size_t count = 12) const
    {
        std::string steps;
        for (std::size_t k = m_trail.size() > count ? m_trail.size() - count : 0; k < m_trail.size(); ++k) {
            steps += "  " + m_trail[k] + "\n";
        }
        return steps;
    }
    /// How often each kind of step was done.
    std::string Summary() const
    {
        std::string summary;
        for (const auto& [what, count] : m_counts) {
            summary += what + " " + std::to_string(count) + ", ";
        }
        return summary;
    }

private:
    int m_steps = 0;
    unsigned m_seed = 0;
    bool m_trace = false;
    std::mt19937 m_random;
    std::map<std::string, int> m_counts;
    std::vector<std::string> m_trail;
};

/// Every dialog answered as a user who goes along, while it lives: messages confirmed (and counted), the
/// file a step chose opened (Cancel when none), every save into a new file of a throw-away folder, the text
/// a step chose typed into an input box, forms as the walk's own answer says.
class TWalkDialogs
{
public:
    using TFormAnswer = std::function<TDialogAnswer(const TDialogRequest&)>;
    explicit TWalkDialogs(TFormAnswer forms) : m_forms(std::move(forms))
    {
        m_previous = TDialogs::SetHook([this](const TDialogRequest& request) {
            switch (request.Kind) {
            case TDialogKind::Message:
                ++m_messages;
                ++m_messageTexts[request.Text.left(60).toStdString()];
                if (m_trace) {
                    std::cerr << "message: " << request.Text.toStdString() << std::endl;
                }
                return TDialogAnswer{mrOk, QString(), 1};
            case TDialogKind::OpenFile:
                return TDialogAnswer{FileToOpen.isEmpty() ? int(mrCancel) : int(mrOk), FileToOpen, 1};
            case TDialogKind::SaveFile:
                LastSaved = m_folder.filePath(QStringLiteral("walk%1.txt").arg(++m_saves));
                return TDialogAnswer{mrOk, LastSaved, 1};
            case TDialogKind::Input:
                return TDialogAnswer{InputText.isEmpty() ? int(mrCancel) : int(mrOk), InputText, 1};
            case TDialogKind::Form:
                return request.Form == nullptr ? TDialogAnswer{} : m_forms(request);
            default:
                return TDialogAnswer{mrCancel, QString(), 1};
            }
        });
    }
    ~TWalkDialogs() { TDialogs::SetHook(m_previous); }
    TWalkDialogs(const TWalkDialogs&) = delete;
    TWalkDialogs& operator=(const TWalkDialogs&) = delete;

    bool Valid() const { return m_folder.isValid(); }
    int Messages() const { return m_messages; }
    /// How often each message was said, for the line a walk prints at its end.
    std::string MessageSummary() const
    {
        std::string summary = std::to_string(m_messages) + " messages";
        for (const auto& [text, count] : m_messageTexts) {
            summary += "; " + std::to_string(count) + "x \"" + text + "\"";
        }
        return summary;
    }
    /// A file of the throw-away folder, for what a walk writes itself.
    QString FilePath(const QString& name) const { return m_folder.filePath(name); }

    /// The file the next File/Open or File/Add chooses; empty: the user cancels.
    QString FileToOpen;
    /// The text the next input box gets; empty: the user cancels.
    QString InputText;
    /// The file the last save wrote into.
    QString LastSaved;

private:
    TFormAnswer m_forms;
    bool m_trace = qEnvironmentVariableIsSet("OLM_STATE_WALK_TRACE");
    TDialogHook m_previous;
    QTemporaryDir m_folder;
    int m_messages = 0;
    std::map<std::string, int> m_messageTexts;
    int m_saves = 0;
};

/// The user's keys (F9 among them) go to the window they work in: the walk's window is made the active one
/// before each step, since the offscreen platform may leave none active after a dialog or a raise.
inline void ActivateWindow(QWidget* main)
{
    if (QApplication::activeWindow() != main) {
        main->activateWindow();
        QApplication::setActiveWindow(main);
    }
}

/// A value typed into a cell of an attribute grid and left by one of the routes.
struct TTypedCell
{
    QString ID;
    QString Column;
    QString Before; ///< the cell as it stood
    QString Value;
    const TLeaveRoute* Route = nullptr;
};

/// Types value into the cell (col, row) through the cell editor as a user does, and leaves it by a random
/// route (another cell being one of keyColumn); the route, or null when no editor opens on the cell (counted
/// "no editor").
inline const TLeaveRoute* TypeAndLeaveCell(TStateWalk& walk, TStringAlignGrid* grid, int col, int row,
                                           const QString& value, int keyColumn, QTabWidget* tabs,
                                           TWorkbenchWindow* main)
{
    QLineEdit* editor = grid->EditCell(col, row) ? OpenCellEditor(grid) : nullptr;
    if (editor == nullptr) {
        walk.Count("no editor");
        return nullptr;
    }
    editor->selectAll();
    QTest::keyClicks(editor, value);
    const TLeaveRoute* route = &LeaveRoutes[walk.Pick(int(std::size(LeaveRoutes)))];
    route->Leave({grid, editor, keyColumn, row == 1 ? 2 : 1, tabs, main});
    return route;
}

/// Types one of the values into the column headed column of a random row of the grid (its subject's ID in
/// keyColumn) and leaves the cell by a random route (TypeAndLeaveCell). Nothing when the grid has no such
/// column or fewer than two rows, or when no editor opens on the cell.
inline std::optional<TTypedCell> TypeAndLeave(TStateWalk& walk, TStringAlignGrid* grid, int keyColumn,
                                              const QString& column, const QStringList& values,
                                              QTabWidget* tabs, TWorkbenchWindow* main)
{
    int col = -1;
    for (int c = 0; c < grid->ColCount(); ++c) {
        col = grid->Cell(c, 0) == column ? c : col;
    }
    if (col < 0 || grid->RowCount() < 3) {
        return std::nullopt;
    }
    const int row = 1 + walk.Pick(grid->RowCount() - 1);
    TTypedCell typed{grid->Cell(keyColumn, row), column, grid->Cell(col, row),
                     values.at(walk.Pick(int(values.size()))), nullptr};
    typed.Route = TypeAndLeaveCell(walk, grid, col, row, typed.Value, keyColumn, tabs, main);
    if (typed.Route == nullptr) {
        return std::nullopt;
    }
    return typed;
}

/// The cell a grid shows for the subject id in the column headed column (a route that computes results again
/// may add or drop columns, and a sort may move rows); nothing when either is gone.
inline std::optional<QString> ShownCell(const TStringAlignGrid* grid, int keyColumn, const QString& id,
                                        const QString& column)
{
    const auto [col, row] = CellOf(grid, keyColumn, id, column);
    if (col < 0 || row < 0) {
        return std::nullopt;
    }
    return grid->Cell(col, row);
}

/// The first value typed that the data do not hold, with what they hold instead; empty when every one is
/// there.
inline QString TypedValueFault(const TSubjects& items, const TSubjects& respondents,
                               const std::vector<TTyped>& typed)
{
    for (const TTyped& t : typed) {
        const TSubjects& subjects = t.Items ? items : respondents;
        const int row = subjects.IndexOfID(t.ID);
        if (row < 0) {
            return QStringLiteral("%1 is gone from the data").arg(t.ID);
        }
        const QString inData =
            t.Column == QStringLiteral("enabled")
                ? (subjects.IsEnabled(row) ? QStringLiteral("yes") : QStringLiteral("no"))
                : subjects.Data().GetCell(subjects.Variables().IndexOf(t.Column), row).trimmed();
        if (inData != t.Value) {
            return QStringLiteral("%1 %2 typed %3, the data hold %4").arg(t.ID, t.Column, t.Value, inData);
        }
    }
    return QString();
}

/// Where the lines a text reads first differ from the lines of the study shown, named for a fault; empty when
/// they are the same.
inline QString FirstDifferentLine(const QStringList& textLines, const QStringList& shownLines)
{
    for (qsizetype line = 0; line < std::max(shownLines.size(), textLines.size()); ++line) {
        if (shownLines.value(line) != textLines.value(line)) {
            return QStringLiteral("[Text Data] line %1 reads \"%2\", the study shown has \"%3\"")
                .arg(line + 1)
                .arg(textLines.value(line), shownLines.value(line));
        }
    }
    return QString();
}
