// SPDX-License-Identifier: MIT
// The pile-sort window tests on the analyses and the state of the study: the shown main window, the
// kitchen-tools study and the steps that read its results back as the user sees them.
#pragma once

#include "core/uGlobalVars.h"
#include "core/uPilesorts.h"
#include "network/DGraphs.h"
#include "network/ui/DGraphDisplay.h"
#include "network/ui/fClusteringOptions.h"
#include "pilesorts/fDisplayWin.h"
#include "pilesorts/fGraphTab.h"
#include "pilesorts/fMain.h"
#include "pilesorts/uManager.h"
#include "platform/uEvents.h"
#include "platform/uPageControl.h"
#include "platform/uStringAlignGrid.h"

#include "GraphTabTestAccess.h"
#include "StateChecks.h"
#include "WindowTestSupport.h"

#include "common/CellEditorKeys.h"
#include "common/DialogScript.h"
#include "common/DisplayWinBaseTestAccess.h"
#include "common/TestSupport.h"
#include "network/ui/ClusteringOptionsTestAccess.h"

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QRegularExpression>
#include <QStringList>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTextCursor>

#include <utility>

class TAnalysesTest : public TPilesortsWindowTest
{
protected:
    static QString Fixture(const char* name)
    {
        return TestDataPath(QStringLiteral("pilesorts/uManager/") + QString::fromLatin1(name));
    }
    /// The clustering options answered with a method and a largest number of clusters.
    static void AnswerOptions(TDialogScript& script, int method, int maxClusters, int answer = mrOk)
    {
        script.Form(QStringLiteral("Clustering Options"), [=](QDialog& dialog) {
            auto& form = static_cast<TfrmClusteringOptions&>(dialog);
            TClusteringOptionsTestAccess::MethodBox(form)->setCurrentIndex(method - 1);
            TClusteringOptionsTestAccess::MaxClustersEdit(form)->setText(QString::number(maxClusters));
            return answer;
        });
    }
    double Number(TTabKind kind, int col, int row) const { return Cell(kind, col, row).trimmed().toDouble(); }
    /// Marks the workbench edited, as typing into the Text Data does, without changing the data.
    void TouchTextData()
    {
        Display().ShowTab(TTabKind::Source, true);
        TDisplayWinBaseTestAccess::Source(Display())->moveCursor(QTextCursor::End);
        QTest::keyClicks(TDisplayWinBaseTestAccess::Source(Display()), QStringLiteral(" "));
        ASSERT_TRUE(Globals().DataChanged());
    }
};

/// The kitchen-tools study (9 tools sorted by 6 respondents) and the results of its analyses as they go out
/// of date: an edit, an addition or a filter changes the data under them.
class TOutOfDateTest : public TAnalysesTest
{
protected:
    static QString Tools(const char* name)
    {
        return TestDataPath(QStringLiteral("pilesorts/uManagerAnalyses/") + QString::fromLatin1(name));
    }
    QTabWidget* Tabs() const { return TDisplayWinBaseTestAccess::Tabs(Display()); }
    /// Clicks the tab and lets the processing it posts run.
    void ClickTab(const QString& caption)
    {
        ClickVisibleTab(Tabs(), caption);
        QApplication::processEvents();
        QApplication::processEvents();
    }
    /// Types text over the cell of the subject id in the column headed column of an attribute grid, through
    /// the grid's cell editor, as a user does; the editor that opens on the next cell is closed.
    void EditAttribute(TTabKind kind, const QString& id, const QString& column, const QString& text)
    {
        ClickTab(kind == TTabKind::ItemAttr ? QStringLiteral("I - Attr.Matrix")
                                            : QStringLiteral("R - Attr.Matrix"));
        TStringAlignGrid* grid = TDisplayWinBaseTestAccess::Grid(Display(), kind);
        const auto [col, row] = CellOf(grid, 1, id, column);
        ASSERT_GE(col, 0) << column.toStdString();
        ASSERT_GE(row, 0) << id.toStdString();
        TypeIntoCell(grid, col, row, text);
    }
    /// The eigen line's two numbers.
    std::pair<double, double> EigenLine() const
    {
        const QRegularExpression format(QStringLiteral("^EigenValue: (.{6})    EigenRatio: (.{6})$"));
        const QRegularExpressionMatch match = format.match(Display().TabInfo(TTabKind::RespComp));
        EXPECT_TRUE(match.hasMatch()) << Display().TabInfo(TTabKind::RespComp).toStdString();
        return {match.captured(1).toDouble(), match.captured(2).toDouble()};
    }
    /// The competence shown for a respondent.
    QString Competence(const QString& id) const
    {
        const qsizetype row = RowHeads(TTabKind::RespComp).indexOf(id);
        return row < 0 ? QStringLiteral("(none)") : Cell(TTabKind::RespComp, 1, int(row) + 1).trimmed();
    }
    bool Blinking() const { return Display().NeedUpdateBlinking(); }
    int EnabledNodes(const TfrmGraphTab* tab) const
    {
        const IGraphModel& model = *TGraphTabTestAccess::Map(*tab)->GetModel();
        int enabled = 0;
        for (int node = 0; node < model.Count(); ++node) {
            enabled += model.GetNode(node)->GetEnabled() ? 1 : 0;
        }
        return enabled;
    }
    bool ItemEnabled(const QString& id) const { return Data().Items.IsEnabled(Data().Items.IndexOfID(id)); }
};

/// The tools study's results against its data through edits, undo and redo: what the window shows is the
/// data's, or marked out of date, and the status claims only what holds.
class TStateTest : public TOutOfDateTest
{
protected:
    void ExpectState(const char* where)
    {
        EXPECT_EQ(StateChecks::Faults(*m_main).toStdString(), "") << where;
    }
    QString Header(const TfrmGraphTab* tab) const { return tab->InfoText(); }
    /// The Text Data as saved by File/Save As into a fresh file.
    QString SaveAs(const QString& name) { return SaveTextAs(m_dir.filePath(name)); }
    /// The cells of the "_competence" column of the respondent data section of a saved study, in row order.
    static QStringList SavedCompetence(const QString& text)
    {
        const QStringList lines = text.split(QRegularExpression(QStringLiteral("\r?\n")));
        QStringList cells;
        int column = -1;
        bool inSection = false;
        for (const QString& line : lines) {
            const QStringList tokens =
                line.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
            if (line.startsWith(u'*')) {
                inSection =
                    line.trimmed().compare(QStringLiteral("*respondent data"), Qt::CaseInsensitive) == 0;
                column = -1;
                continue;
            }
            if (!inSection || tokens.isEmpty()) {
                continue;
            }
            if (column < 0) {
                column = int(tokens.indexOf(QStringLiteral("_competence")));
                if (column < 0) {
                    break;
                }
                continue;
            }
            cells << tokens.value(column);
        }
        return cells;
    }
    QTemporaryDir m_dir;
};
