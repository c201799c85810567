// SPDX-License-Identifier: MIT
// The one state of a pile-sort study through the main window: File/Add as an undo step of its own, the Text
// Data as File/Save As would write it, result columns the user typed, results brought back current by undo,
// the "Processed." status, and the attribute tab's "Out of date" line that never widens the window.
#include "pilesorts/uManager.h"

#include "core/uGlobalVars.h"
#include "core/uPilesorts.h"
#include "core/ui/fLog.h"
#include "network/ui/fClusteringOptions.h"
#include "network/ui/fFilterBox.h"
#include "network/ui/fObjectSpaceQueryIntf.h"
#include "pilesorts/fDisplayWin.h"
#include "pilesorts/fGraphTab.h"
#include "pilesorts/fMain.h"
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
#include "network/ui/FilterBoxTestAccess.h"

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QTextCursor>

#include <functional>

namespace {

/// The tools study (six respondents sorting nine kitchen tools) driven through the shown main window.
class TStudyStateTest : public TPilesortsWindowTest
{
protected:
    static QString Tools(const char* name)
    {
        return TestDataPath(QStringLiteral("pilesorts/uManagerAnalyses/") + QString::fromLatin1(name));
    }
    /// File/Add of add_c7.txt (respondent c7 with a pile sort), every section.
    void AddC7()
    {
        TDialogScript script;
        script.OpenFile(Tools("add_c7.txt")).Form(QStringLiteral("Pilesorts Sections"), [](QDialog&) {
            return int(mrOk);
        });
        Trigger(TCommand::FileAddAttributes1);
        EXPECT_TRUE(script.Done());
        QApplication::processEvents();
    }
    /// Clicks the tab and lets the processing it posts run.
    void ClickTab(const QString& caption)
    {
        ClickVisibleTab(TDisplayWinBaseTestAccess::Tabs(Display()), caption);
        QApplication::processEvents();
        QApplication::processEvents();
    }
    TStringAlignGrid* Grid(TTabKind kind) const { return TDisplayWinBaseTestAccess::Grid(Display(), kind); }
    /// Types text over the cell of the subject id under column in an attribute grid, as a user does.
    void EditAttribute(TTabKind kind, const QString& id, const QString& column, const QString& text)
    {
        ClickTab(kind == TTabKind::ItemAttr ? QStringLiteral("I - Attr.Matrix")
                                            : QStringLiteral("R - Attr.Matrix"));
        const auto [col, row] = CellOf(Grid(kind), 1, id, column);
        ASSERT_GE(col, 0) << column.toStdString();
        ASSERT_GE(row, 0) << id.toStdString();
        TypeIntoCell(Grid(kind), col, row, text);
    }
    /// The clustering options answered with a method and a largest number of clusters.
    static void AnswerOptions(TDialogScript& script, int method, int maxClusters)
    {
        script.Form(QStringLiteral("Clustering Options"), [=](QDialog& dialog) {
            auto& form = static_cast<TfrmClusteringOptions&>(dialog);
            TClusteringOptionsTestAccess::MethodBox(form)->setCurrentIndex(method - 1);
            TClusteringOptionsTestAccess::MaxClustersEdit(form)->setText(QString::number(maxClusters));
            return int(mrOk);
        });
    }
    void Cluster(TCommand command, int maxClusters = 3)
    {
        TDialogScript script;
        AnswerOptions(script, 3, maxClusters);
        Trigger(command);
        EXPECT_TRUE(script.Done());
    }
    void Step(TCommand command)
    {
        Trigger(command);
        QApplication::processEvents();
    }
    QPlainTextEdit* Editor() const { return TDisplayWinBaseTestAccess::Source(Display()); }
    /// Types text at the end of the title "Kitchen tools" in the Text Data, as a user does.
    void TypeAfterTitle(const QString& text)
    {
        Editor()->setFocus();
        QTextCursor cursor = Editor()->textCursor();
        cursor.setPosition(int(Editor()->toPlainText().indexOf(QStringLiteral("Kitchen tools")) + 13));
        Editor()->setTextCursor(cursor);
        QTest::keyClicks(Editor(), text);
    }
    /// In the Text Data, c4's pan goes from the pile of the knife to that of the tongs, typed as a user does.
    void MoveC4sPanToTheTongs()
    {
        Editor()->setFocus();
        const QString knifePan = QStringLiteral("pile 1: knife pan");
        QTextCursor cursor = Editor()->textCursor();
        cursor.setPosition(int(Editor()->toPlainText().indexOf(knifePan) + knifePan.size()));
        Editor()->setTextCursor(cursor);
        for (int k = 0; k < 4; ++k) {
            QTest::keyClick(Editor(), Qt::Key_Backspace);
        }
        const QString tongs = QStringLiteral("pile 4: tongs");
        cursor.setPosition(int(Editor()->toPlainText().indexOf(tongs) + tongs.size()));
        Editor()->setTextCursor(cursor);
        QTest::keyClicks(Editor(), QStringLiteral(" pan"));
    }
    bool HasRespondent(const QString& id) const { return Data().Respondents.IndexOfID(id) >= 0; }
    bool RespondentEnabled(const QString& id) const
    {
        return Data().Respondents.IsEnabled(Data().Respondents.IndexOfID(id));
    }
    QString RespondentCell(const QString& id, const QString& column) const
    {
        const TSubjects& subjects = Data().Respondents;
        return subjects.Data()
            .GetCell(subjects.Variables().IndexOf(column), subjects.IndexOfID(id))
            .trimmed();
    }
    bool Blinks(TTabKind kind)
    {
        Display().ShowTab(kind, true);
        return Display().NeedUpdateBlinking();
    }
    /// The Text Data as File/Save As writes it into a fresh file, line ends as the editor has them.
    QString SaveAs(const QString& name) { return SaveTextAs(m_dir.filePath(name)); }
    /// The cells of column name of the section headed section of a study's text, in row order.
    static QStringList Column(const QString& text, const QString& section, const QString& name)
    {
        QStringList cells;
        int column = -1;
        bool inSection = false;
        for (const QString& line : text.split(QRegularExpression(QStringLiteral("\r?\n")))) {
            const QStringList tokens =
                line.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
            if (line.startsWith(u'*')) {
                inSection = line.trimmed().compare(section, Qt::CaseInsensitive) == 0;
                column = -1;
                continue;
            }
            if (!inSection || tokens.isEmpty()) {
                continue;
            }
            if (column < 0) {
                column = int(tokens.indexOf(name));
                if (column < 0) {
                    break;
                }
                continue;
            }
            cells << tokens.value(column);
        }
        return cells;
    }
    void ExpectState(const char* where)
    {
        EXPECT_EQ(StateChecks::Faults(*m_main).toStdString(), "") << where;
    }
    /// In the Text Data, the respondent header becomes header and every respondent's row gets values at its
    /// end, as a user types them.
    void TypeRespondentColumns(const QString& header, const QString& values)
    {
        QString text = Editor()->toPlainText();
        const QRegularExpression respondents(QStringLiteral("\\*respondent data\\n([^*]*)\\n\\*"));
        const QRegularExpressionMatch match = respondents.match(text);
        ASSERT_TRUE(match.hasMatch()) << text.toStdString();
        QStringList lines = match.captured(1).split(u'\n', Qt::SkipEmptyParts);
        lines[0] = header;
        for (int line = 1; line < lines.size(); ++line) {
            lines[line] = lines[line].trimmed() + u' ' + values;
        }
        text.replace(match.capturedStart(1), match.capturedLength(1), lines.join(u'\n'));
        Editor()->setFocus();
        Editor()->selectAll();
        QTest::keyClick(Editor(), Qt::Key_Delete);
        Editor()->insertPlainText(text);
    }

    QTemporaryDir m_dir;
};

/// An edit made before File/Add, and what holds while it is in the data.
struct TEditBeforeAdd
{
    const char* name;
    std::function<void()> edit;
    std::function<bool(const TPilesortsObject&)> holds;
};

bool Disabled(const TPilesortsObject& data, const char* id)
{
    const int row = data.Respondents.IndexOfID(QString::fromLatin1(id));
    return row >= 0 && !data.Respondents.IsEnabled(row);
}

} // namespace

// c2 (and c4) typed "no" in R - Attr.Matrix, a value typed, a Text Data edit not yet taken over, a value left
// in its cell editor: then File/Add of c7. Edit/Undo takes back the Add alone and leaves the edit as it was;
// Edit/Redo gives the Add back with the edit; after the undo a new edit keeps it. Before, the Add shared the
// undo step of the edit before it: its undo enabled c2 again, and a new edit lost c2's edit for good.
TEST_F(TStudyStateTest, FileAddIsAnUndoStepOfItsOwnAndLeavesTheEditBeforeItAsItWas)
{
    const auto typeNo = [this](const char* id) {
        EditAttribute(TTabKind::RespAttr, QString::fromLatin1(id), QStringLiteral("enabled"),
                      QStringLiteral("no"));
        Step(TCommand::RespondentsMDS1);
    };
    const TEditBeforeAdd edits[] = {
        {"c4 and c2 typed no, each taken over",
         [&] {
             typeNo("c4");
             typeNo("c2");
         },
         [](const TPilesortsObject& data) { return Disabled(data, "c4") && Disabled(data, "c2"); }},
        {"c2 typed no", [&] { typeNo("c2"); },
         [](const TPilesortsObject& data) { return Disabled(data, "c2"); }},
        {"c2's sex typed f",
         [this] {
             EditAttribute(TTabKind::RespAttr, QStringLiteral("c2"), QStringLiteral("sex"),
                           QStringLiteral("f"));
             Step(TCommand::RespondentsMDS1);
         },
         [](const TPilesortsObject& data) {
             const TSubjects& r = data.Respondents;
             return r.Data()
                        .GetCell(r.Variables().IndexOf(QStringLiteral("sex")), r.IndexOfID("c2"))
                        .trimmed() == QStringLiteral("f");
         }},
        {"the title line of the Text Data typed at, not taken over",
         [this] {
             ClickTab(QStringLiteral("Text Data"));
             TypeAfterTitle(QStringLiteral(" x"));
             ASSERT_TRUE(Globals().DataChanged());
         },
         [](const TPilesortsObject& data) { return data.Title == QStringLiteral("Kitchen tools x"); }},
        {"c2 typed no and left in its cell editor",
         [this] {
             EditAttribute(TTabKind::RespAttr, QStringLiteral("c5"), QStringLiteral("sex"),
                           QStringLiteral("m"));
             TypeWithoutEnter(Grid(TTabKind::RespAttr), 1, QStringLiteral("c2"), QStringLiteral("enabled"),
                              QStringLiteral("no"));
         },
         [](const TPilesortsObject& data) { return Disabled(data, "c2"); }},
    };
    for (const TEditBeforeAdd& each : edits) {
        SCOPED_TRACE(each.name);
        Open(Tools("tools.txt"));
        ASSERT_TRUE(HasRespondent(QStringLiteral("c2")));
        each.edit();
        const auto& holds = each.holds;
        AddC7();
        ASSERT_TRUE(HasRespondent(QStringLiteral("c7")));
        ASSERT_TRUE(holds(Data())) << "the Add takes the edit over";

        Step(TCommand::EditUndo1);
        EXPECT_FALSE(HasRespondent(QStringLiteral("c7"))) << "the Add undone";
        EXPECT_TRUE(holds(Data())) << "the edit before the Add stays";
        EXPECT_FALSE(Globals().DataChanged());
        ExpectState("after the undo of the Add");

        Step(TCommand::EditRedo1);
        EXPECT_TRUE(HasRespondent(QStringLiteral("c7"))) << "the Add redone";
        EXPECT_TRUE(holds(Data()));

        Step(TCommand::EditUndo1);
        ASSERT_FALSE(HasRespondent(QStringLiteral("c7")));
        // A new edit after the undo: the edit before the Add is kept.
        EditAttribute(TTabKind::RespAttr, QStringLiteral("c6"), QStringLiteral("enabled"),
                      QStringLiteral("no"));
        Step(TCommand::RespondentsMDS1);
        EXPECT_FALSE(RespondentEnabled(QStringLiteral("c6")));
        EXPECT_TRUE(holds(Data())) << "a new edit after the undo keeps the edit before the Add";
        EXPECT_FALSE(HasRespondent(QStringLiteral("c7")));
        ExpectState("after a new edit");
    }
}

// One edit, then File/Add: the first undo gives back the study with the edit, the second the study as opened.
TEST_F(TStudyStateTest, UndoTwiceAfterAnEditAndFileAddGoesBackToTheStudyAsOpened)
{
    Open(Tools("tools.txt"));
    EditAttribute(TTabKind::RespAttr, QStringLiteral("c2"), QStringLiteral("enabled"), QStringLiteral("no"));
    Step(TCommand::RespondentsMDS1);
    AddC7();
    Step(TCommand::EditUndo1);
    ASSERT_FALSE(HasRespondent(QStringLiteral("c7")));
    ASSERT_FALSE(RespondentEnabled(QStringLiteral("c2")));
    Step(TCommand::EditUndo1);
    EXPECT_TRUE(RespondentEnabled(QStringLiteral("c2"))) << "the study as opened";
    EXPECT_FALSE(HasRespondent(QStringLiteral("c7")));
    EXPECT_FALSE(Manager().CanUndo());
}

// Items/Cluster Analysis and Respondents/Consensus fill "_partition<n>" and "_competence"; c4 and knife typed
// "no" and taken over. The Text Data then shows what File/Save As writes: c4's competence "na" (it takes no
// part), the partitions and competences of the data as they are (the figures of
// tests/reference/tools_consensus_values.py for c4 and knife disabled). Before, it showed c4's old 0.464 and
// the results of the data before the edit, while Save As wrote the results computed again.
TEST_F(TStudyStateTest, TheTextDataShowsWhatSaveAsWouldWrite)
{
    ASSERT_TRUE(m_dir.isValid());
    Open(Tools("tools.txt"));
    Cluster(TCommand::ItemsClusterAnalysis1);
    Step(TCommand::RespondentsConsensus1);
    EditAttribute(TTabKind::RespAttr, QStringLiteral("c4"), QStringLiteral("enabled"), QStringLiteral("no"));
    Step(TCommand::RespondentsMDS1);
    EditAttribute(TTabKind::ItemAttr, QStringLiteral("knife"), QStringLiteral("enabled"),
                  QStringLiteral("no"));
    Step(TCommand::ItemsMDS1);
    ClickTab(QStringLiteral("Text Data"));
    const QString shown = Editor()->toPlainText();
    EXPECT_EQ(Column(shown, QStringLiteral("*respondent data"), QStringLiteral("_competence")),
              (QStringList{"0.948", "0.672", "0.733", "na", "0.805", "0.723"}));
    EXPECT_EQ(Column(shown, QStringLiteral("*item data"), QStringLiteral("_partition1")).value(0),
              QStringLiteral("na"))
        << "knife is disabled";
    EXPECT_EQ(SaveAs(QStringLiteral("now.txt")).trimmed(), shown.trimmed());
    EXPECT_EQ(Editor()->toPlainText(), shown) << "Save As finds nothing to compute";
    EXPECT_TRUE(Display().StaleColumns(TTabKind::RespAttr).isEmpty());
    EXPECT_TRUE(Display().StaleColumns(TTabKind::ItemAttr).isEmpty());
    ExpectState("the Text Data shown");
}

// The Text Data shows what Save As writes also after an undo lands on it: a consensus, the title typed at
// in the Text Data and File/Add chosen there; Edit/Undo of the Add brings back the Text Data of the edited
// study, whose competences belong to the data before the edit.
TEST_F(TStudyStateTest, TheTextDataShowsWhatSaveAsWouldWriteAfterAnUndoLandsOnIt)
{
    ASSERT_TRUE(m_dir.isValid());
    Open(Tools("tools.txt"));
    Step(TCommand::RespondentsConsensus1);
    ClickTab(QStringLiteral("Text Data"));
    TypeAfterTitle(QStringLiteral(" x"));
    AddC7();
    ASSERT_TRUE(HasRespondent(QStringLiteral("c7")));
    Step(TCommand::EditUndo1);
    ASSERT_FALSE(HasRespondent(QStringLiteral("c7")));
    ASSERT_EQ(Display().CurrentTabKind(), TTabKind::Source);
    EXPECT_EQ(Data().Title, QStringLiteral("Kitchen tools x")) << "the edit before the Add stays";
    const QString shown = Editor()->toPlainText();
    EXPECT_EQ(Column(shown, QStringLiteral("*respondent data"), QStringLiteral("_competence")),
              (QStringList{"0.946", "0.748", "0.740", "0.464", "0.832", "0.757"}));
    EXPECT_EQ(SaveAs(QStringLiteral("undone.txt")).trimmed(), shown.trimmed());
    ExpectState("after the undo");
}

// The respondent header typed as "id sex _competence _note", every row "0.123 seen": the columns are the
// user's. R - Attr.Matrix calls none of them out of date, File/Save As keeps every 0.123, and the window's
// data keep them. Respondents/Consensus then writes its competences over them as an undo step: Edit/Undo
// gives the 0.123 back. Before, Save As replaced them by the consensus without an undo step.
TEST_F(TStudyStateTest, ColumnsTheUserTypedUnderAnUnderscoreNameAreTheUsers)
{
    ASSERT_TRUE(m_dir.isValid());
    Open(Tools("tools.txt"));
    ClickTab(QStringLiteral("Text Data"));
    TypeRespondentColumns(QStringLiteral("id sex _competence _note"), QStringLiteral("0.123 seen"));
    ClickTab(QStringLiteral("R - Attr.Matrix"));
    ASSERT_EQ(RespondentCell(QStringLiteral("c1"), QStringLiteral("_competence")), QStringLiteral("0.123"));
    EXPECT_TRUE(Display().StaleColumns(TTabKind::RespAttr).isEmpty());
    EXPECT_FALSE(Display().TabInfo(TTabKind::RespAttr).contains(QStringLiteral("Out of date")))
        << Display().TabInfo(TTabKind::RespAttr).toStdString();
    ClickTab(QStringLiteral("Text Data"));
    const QString saved = SaveAs(QStringLiteral("typed.txt"));
    EXPECT_EQ(Column(saved, QStringLiteral("*respondent data"), QStringLiteral("_competence")),
              QStringList(6, QStringLiteral("0.123")));
    EXPECT_EQ(Column(saved, QStringLiteral("*respondent data"), QStringLiteral("_note")),
              QStringList(6, QStringLiteral("seen")));
    EXPECT_EQ(RespondentCell(QStringLiteral("c4"), QStringLiteral("_competence")), QStringLiteral("0.123"));
    EXPECT_EQ(
        Column(Editor()->toPlainText(), QStringLiteral("*respondent data"), QStringLiteral("_competence")),
        QStringList(6, QStringLiteral("0.123")));

    // An explicit consensus writes its result over the typed values, as an undo step of its own.
    Step(TCommand::RespondentsConsensus1);
    EXPECT_EQ(RespondentCell(QStringLiteral("c4"), QStringLiteral("_competence")), QStringLiteral("0.464"));
    Step(TCommand::EditUndo1);
    EXPECT_EQ(RespondentCell(QStringLiteral("c4"), QStringLiteral("_competence")), QStringLiteral("0.123"));
    EXPECT_EQ(RespondentCell(QStringLiteral("c4"), QStringLiteral("_note")), QStringLiteral("seen"));
}

// A competence the user typed over in R - Attr.Matrix is the user's value from then on: Save As keeps it.
TEST_F(TStudyStateTest, AComputedColumnTheUserTypedIntoBecomesTheUsers)
{
    ASSERT_TRUE(m_dir.isValid());
    Open(Tools("tools.txt"));
    Step(TCommand::RespondentsConsensus1);
    EditAttribute(TTabKind::RespAttr, QStringLiteral("c3"), QStringLiteral("_competence"),
                  QStringLiteral("0.5"));
    ClickTab(QStringLiteral("Text Data"));
    EXPECT_TRUE(Display().StaleColumns(TTabKind::RespAttr).isEmpty());
    const QString saved = SaveAs(QStringLiteral("typed.txt"));
    EXPECT_EQ(Column(saved, QStringLiteral("*respondent data"), QStringLiteral("_competence")),
              (QStringList{"0.946", "0.748", "0.5", "0.464", "0.832", "0.757"}));
}

// The respondents clustered into two levels, then a column "_partition7" typed into the Text Data, every row
// "5": the program's level partitions, out of date with the edit, are computed again for the Text Data and
// for File/Save As, and the user's "_partition7" stands as typed, with no undo step. Before, computing them
// again replaced every "_partition<n>" column and dropped the user's.
TEST_F(TStudyStateTest, ALevelPartitionTheUserTypedStandsWhileTheProgramsAreComputedAgain)
{
    ASSERT_TRUE(m_dir.isValid());
    Open(Tools("tools.txt"));
    Cluster(TCommand::RespondentsClusterAnalysis1, 2);
    ASSERT_TRUE(Data().Respondents.IsComputedColumn(QStringLiteral("_partition2")));
    ClickTab(QStringLiteral("Text Data"));
    TypeRespondentColumns(QStringLiteral("id sex _partition1 _partition2 _partition7"), QStringLiteral("5"));
    ClickTab(QStringLiteral("R - Attr.Matrix"));
    ASSERT_EQ(RespondentCell(QStringLiteral("c1"), QStringLiteral("_partition7")), QStringLiteral("5"));
    ASSERT_EQ(Display().StaleColumns(TTabKind::RespAttr),
              (QStringList{QStringLiteral("_partition1"), QStringLiteral("_partition2")}));
    const int depth = Manager().UndoCount();
    ClickTab(QStringLiteral("Text Data"));
    EXPECT_EQ(
        Column(Editor()->toPlainText(), QStringLiteral("*respondent data"), QStringLiteral("_partition7")),
        QStringList(6, QStringLiteral("5")));
    const QString saved = SaveAs(QStringLiteral("typed.txt"));
    EXPECT_EQ(Column(saved, QStringLiteral("*respondent data"), QStringLiteral("_partition7")),
              QStringList(6, QStringLiteral("5")));
    EXPECT_EQ(RespondentCell(QStringLiteral("c4"), QStringLiteral("_partition7")), QStringLiteral("5"));
    EXPECT_FALSE(Data().Respondents.IsComputedColumn(QStringLiteral("_partition7")));
    EXPECT_EQ(Manager().UndoCount(), depth);
    ClickTab(QStringLiteral("R - Attr.Matrix"));
    EXPECT_TRUE(Display().StaleColumns(TTabKind::RespAttr).isEmpty());
    ExpectState("after the save");
}

// Respondents/Consensus (3.482 / 4.664), c4 typed "no" and Respondents/MDS, Edit/Undo: the consensus shown is
// that of exactly these data, so R - Comp.Matrix does not blink and R - Attr.Matrix names nothing out of
// date; the same for both clusterings' ultrametric tabs.
TEST_F(TStudyStateTest, UndoBackToTheDataOfAResultLeavesItUnmarked)
{
    Open(Tools("tools.txt"));
    Cluster(TCommand::ItemsClusterAnalysis1);
    Cluster(TCommand::RespondentsClusterAnalysis1);
    Step(TCommand::RespondentsConsensus1);
    EditAttribute(TTabKind::RespAttr, QStringLiteral("c4"), QStringLiteral("enabled"), QStringLiteral("no"));
    Step(TCommand::RespondentsMDS1);
    ASSERT_TRUE(Blinks(TTabKind::RespComp));
    Step(TCommand::EditUndo1);
    ASSERT_TRUE(RespondentEnabled(QStringLiteral("c4")));
    // The tabs clicked as a user does: leaving R - Attr.Matrix, where the undo lands, finds nothing to take
    // over.
    ClickTab(QStringLiteral("R - Comp.Matrix"));
    ASSERT_EQ(Display().CurrentTabKind(), TTabKind::RespComp);
    EXPECT_FALSE(Display().NeedUpdateBlinking());
    for (const TCommand command :
         {TCommand::ItemsClusteringUltrametric1, TCommand::RespondentsClusteringUltrametric1}) {
        Step(command);
        EXPECT_FALSE(Display().NeedUpdateBlinking())
            << TDisplayWinBase::KindTitle(Display().CurrentTabKind()).toStdString();
    }
    ClickTab(QStringLiteral("R - Attr.Matrix"));
    EXPECT_EQ(Display().StaleColumns(TTabKind::RespAttr), QStringList());
    EXPECT_EQ(Display().StaleColumns(TTabKind::ItemAttr), QStringList());
    EXPECT_FALSE(Display().TabInfo(TTabKind::RespAttr).contains(QStringLiteral("Out of date")));
    ExpectState("after the undo");
}

// data/animals.txt: bird unticked on the items map, F9, Edit/Undo: the map of the opened study is that of
// the data shown, not marked; F9 draws the same map.
TEST_F(TStudyStateTest, UndoOfAFilterChangeBringsTheMapBackUnmarked)
{
    Open(ExampleDataPath(QStringLiteral("animals.txt")));
    TfrmGraphTab* tab = Display().ItemsMap();
    ClickTab(QStringLiteral("Items MDS"));
    TfrmFilterBox& box = *TGraphTabTestAccess::QueryPanel(*tab)->Boxes().front();
    TFilterBoxTestAccess::Variables(box)->setCurrentIndex(
        TFilterBoxTestAccess::Variables(box)->findText(QStringLiteral("class")));
    const QList<QListWidgetItem*> bird =
        TFilterBoxTestAccess::Categories(box)->findItems(QStringLiteral("bird"), Qt::MatchExactly);
    ASSERT_EQ(bird.size(), 1);
    bird.first()->setCheckState(Qt::Unchecked);
    Step(TCommand::ItemsMDS1);
    ASSERT_EQ(Data().Items.EnabledCount(), 15);
    while (Data().Items.EnabledCount() != 20 && Manager().CanUndo()) {
        Step(TCommand::EditUndo1);
    }
    ASSERT_EQ(Data().Items.EnabledCount(), 20);
    EXPECT_FALSE(Display().ResultOutOfDate(TTabKind::ItemMDS));
    EXPECT_FALSE(Blinks(TTabKind::ItemMDS));
    ExpectState("after the undo");
}

// File/New on a processed study, " x" typed on the title line, Edit/Undo: nothing is processed, and the
// status does not say "Processed.".
TEST_F(TStudyStateTest, UndoAfterFileNewDoesNotSayProcessed)
{
    Open(Tools("tools.txt"));
    ASSERT_TRUE(SaysProcessed());
    Step(TCommand::FileNew1);
    ASSERT_FALSE(SaysProcessed());
    TypeAfterTitle(QStringLiteral(" x"));
    Step(TCommand::EditUndo1);
    EXPECT_FALSE(SaysProcessed()) << m_main->StatusText().toStdString();
    EXPECT_FALSE(Globals().DataProcessed());
}

// After an edit, once every result is computed again (both clusterings, the consensus, both maps) the status
// says "Processed." again; while R - Attr.Matrix names an out-of-date column it does not.
TEST_F(TStudyStateTest, ProcessedComesBackOnceEveryResultIsOfTheDataShown)
{
    Open(Tools("tools.txt"));
    Cluster(TCommand::ItemsClusterAnalysis1);
    Cluster(TCommand::RespondentsClusterAnalysis1);
    Step(TCommand::RespondentsConsensus1);
    EXPECT_TRUE(SaysProcessed()) << m_main->StatusText().toStdString();
    EditAttribute(TTabKind::RespAttr, QStringLiteral("c4"), QStringLiteral("enabled"), QStringLiteral("no"));
    Step(TCommand::RespondentsMDS1);
    ASSERT_FALSE(Display().StaleColumns(TTabKind::RespAttr).isEmpty());
    EXPECT_FALSE(SaysProcessed()) << "R - Attr.Matrix names out-of-date columns";
    Cluster(TCommand::ItemsClusterAnalysis1);
    Cluster(TCommand::RespondentsClusterAnalysis1);
    Step(TCommand::RespondentsConsensus1);
    Step(TCommand::ItemsMDS1);
    ASSERT_TRUE(Display().StaleColumns(TTabKind::RespAttr).isEmpty());
    EXPECT_TRUE(SaysProcessed()) << m_main->StatusText().toStdString();
    ExpectState("everything computed again");
}

// A Text Data edit taken over by F9: "Processed." does not stand while R - Attr.Matrix names out-of-date
// columns.
TEST_F(TStudyStateTest, ProcessedDoesNotStandWhileAnAttributeTabNamesOutOfDateColumns)
{
    Open(Tools("tools.txt"));
    Step(TCommand::RespondentsConsensus1);
    ClickTab(QStringLiteral("Text Data"));
    MoveC4sPanToTheTongs();
    Step(TCommand::ItemsMDS1);
    ASSERT_FALSE(Globals().DataChanged());
    ASSERT_EQ(Display().StaleColumns(TTabKind::RespAttr), QStringList{QStringLiteral("_competence")});
    EXPECT_FALSE(SaysProcessed()) << m_main->StatusText().toStdString();
    ExpectState("after F9");
}

// Items/Cluster Analysis and Respondents/Consensus fill "_partition<n>" and "_competence"; in the Text Data
// c4's pan goes from the knife's pile to the tongs', and a command takes the edit over while the Text Data
// stays in sight: Items/View/Individual Proximity (which asks for the processing first), or the export of the
// item attributes. The Text Data then shows what File/Save As writes: the competences of the edited piles
// (those of tests/reference/tools_consensus_values.py on the edited text) and the partitions the core
// computes from its text, and so does the Text Data Redo brings back. Before, it kept the competences and
// partitions of the piles before the edit until the Text Data was entered again.
TEST_F(TStudyStateTest, ACommandThatTakesATextDataEditOverInSightLeavesWhatSaveAsWouldWrite)
{
    ASSERT_TRUE(m_dir.isValid());
    const struct
    {
        const char* name;
        TCommand command;
        std::function<void(TDialogScript&)> answer;
    } commands[] = {
        {"Individual Proximity, refused until the data are processed", TCommand::ItemsIndividualProximity1,
         [](TDialogScript& script) {
             script.Message(QStringLiteral("Please run Multi-dimensional Scaling first."),
                            TMsgDlgType::Information);
         }},
        {"the item attributes exported", TCommand::FileItemAttributes1,
         [this](TDialogScript& script) {
             script.SaveFile(m_dir.filePath(QStringLiteral("tools_iam.##h")))
                 .Message(QStringLiteral("Item Attribute Matrix exported successfully."),
                          TMsgDlgType::Information);
         }},
    };
    for (const auto& command : commands) {
        SCOPED_TRACE(command.name);
        Open(Tools("tools.txt"));
        Cluster(TCommand::ItemsClusterAnalysis1);
        Step(TCommand::RespondentsConsensus1);
        ClickTab(QStringLiteral("Text Data"));
        MoveC4sPanToTheTongs();
        ASSERT_TRUE(Globals().DataChanged());
        {
            TDialogScript script;
            command.answer(script);
            Trigger(command.command);
            EXPECT_TRUE(script.Done());
        }
        QApplication::processEvents();
        ASSERT_FALSE(Globals().DataChanged()) << "the edit is taken over";
        ASSERT_EQ(Display().CurrentTabKind(), TTabKind::Source);
        const QString shown = Editor()->toPlainText();
        EXPECT_EQ(Column(shown, QStringLiteral("*respondent data"), QStringLiteral("_competence")),
                  (QStringList{"0.939", "0.767", "0.737", "0.490", "0.827", "0.754"}));
        EXPECT_EQ(
            StateChecks::TextDataFaults(*m_main, m_dir.filePath(QStringLiteral("core.txt"))).toStdString(),
            "");
        EXPECT_EQ(SaveAs(QStringLiteral("now.txt")).trimmed(), shown.trimmed());
        EXPECT_EQ(Editor()->toPlainText(), shown) << "Save As finds nothing to compute";
        ExpectState("after the take-over");
        // Undo goes back to the study before the edit; Redo lands on the Text Data as the command left it.
        Step(TCommand::EditUndo1);
        Step(TCommand::EditRedo1);
        ASSERT_EQ(Display().CurrentTabKind(), TTabKind::Source);
        EXPECT_EQ(Editor()->toPlainText(), shown);
        ExpectState("after undo and redo");
    }
}

// data/animals.txt: Items/Cluster Analysis with up to 999 clusters (19 level partitions), an item typed "no"
// and Items/MDS: I - Attr.Matrix names the out-of-date columns in a short line, and the main window's
// minimum width does not grow. Before, the line listed all nineteen and the window grew to its width.
TEST_F(TStudyStateTest, TheOutOfDateLineNeverWidensTheWindow)
{
    Open(ExampleDataPath(QStringLiteral("animals.txt")));
    Cluster(TCommand::ItemsClusterAnalysis1, 999);
    Step(TCommand::ItemsMDS1);
    const int minimum = m_main->minimumSizeHint().width();
    const int width = m_main->width();
    EditAttribute(TTabKind::ItemAttr, QStringLiteral("dog"), QStringLiteral("enabled"), QStringLiteral("no"));
    Step(TCommand::ItemsMDS1);
    ClickTab(QStringLiteral("I - Attr.Matrix"));
    QApplication::processEvents();
    const QStringList stale = Display().StaleColumns(TTabKind::ItemAttr);
    ASSERT_GE(stale.size(), 10);
    const QString line = Display().TabInfo(TTabKind::ItemAttr);
    EXPECT_TRUE(line.contains(QStringLiteral("Out of date:  ") + stale.first() + QStringLiteral(" ... ") +
                              stale.last()))
        << line.toStdString();
    EXPECT_LE(m_main->minimumSizeHint().width(), minimum);
    EXPECT_LE(m_main->width(), width);
}

// " v" typed on the title line of the Text Data, no tab left, then File/New: the edit is taken over, so the
// study File/New starts from is the text shown, and nothing is left pending. Before, File/New dropped the
// edit from the data while the text kept it: the data held the old title and F9 processed the old study.
TEST_F(TStudyStateTest, FileNewTakesAPendingTextDataEditOver)
{
    Open(Tools("tools.txt"));
    ClickTab(QStringLiteral("Text Data"));
    TypeAfterTitle(QStringLiteral(" v"));
    ASSERT_TRUE(Globals().DataChanged());
    Step(TCommand::FileNew1);
    EXPECT_TRUE(Editor()->toPlainText().contains(QStringLiteral("Kitchen tools v")));
    EXPECT_FALSE(Globals().DataChanged());
    EXPECT_EQ(Data().Title, QStringLiteral("Kitchen tools v"));
    EXPECT_EQ(Data().Respondents.EnabledCount(), 6);
    ExpectState("after File/New");
}

// A consensus with every respondent enabled, then c4 typed "no" and the consensus run again; File/New enables
// every respondent again, and the Text Data it leaves in sight shows the competences of every respondent, as
// File/Save As writes them. Before, it kept the competences of the data with c4 disabled (c4 "na").
TEST_F(TStudyStateTest, TheTextDataAfterFileNewShowsWhatSaveAsWouldWrite)
{
    ASSERT_TRUE(m_dir.isValid());
    Open(Tools("tools.txt"));
    Step(TCommand::RespondentsConsensus1);
    EditAttribute(TTabKind::RespAttr, QStringLiteral("c4"), QStringLiteral("enabled"), QStringLiteral("no"));
    Step(TCommand::RespondentsMDS1);
    Step(TCommand::RespondentsConsensus1);
    ASSERT_EQ(RespondentCell(QStringLiteral("c4"), QStringLiteral("_competence")), QStringLiteral("na"));
    Step(TCommand::FileNew1);
    ASSERT_EQ(Display().CurrentTabKind(), TTabKind::Source);
    EXPECT_EQ(Data().Respondents.EnabledCount(), 6);
    const QString shown = Editor()->toPlainText();
    EXPECT_EQ(Column(shown, QStringLiteral("*respondent data"), QStringLiteral("_competence")),
              (QStringList{"0.946", "0.748", "0.740", "0.464", "0.832", "0.757"}));
    EXPECT_EQ(SaveAs(QStringLiteral("new.txt")).trimmed(), shown.trimmed());
    ExpectState("after File/New");
}

// A pile sort of an unknown respondent typed at the end of the Text Data, then File/New: the data refuse the
// edit (the log says why), and File/New keeps it pending exactly as typed for the next analysis to read.
TEST_F(TStudyStateTest, FileNewKeepsATextDataEditTheDataRefusePending)
{
    Open(Tools("tools.txt"));
    ClickTab(QStringLiteral("Text Data"));
    Editor()->moveCursor(QTextCursor::End);
    Editor()->setFocus();
    QTest::keyClick(Editor(), Qt::Key_Return);
    QTest::keyClicks(Editor(), QStringLiteral("respondent r9"));
    QTest::keyClick(Editor(), Qt::Key_Return);
    QTest::keyClicks(Editor(), QStringLiteral("pile 1: knife"));
    const QString edited = Editor()->toPlainText();
    Step(TCommand::FileNew1);
    EXPECT_EQ(Editor()->toPlainText(), edited);
    EXPECT_TRUE(Globals().DataChanged()) << "the edit stays pending";
    EXPECT_FALSE(HasRespondent(QStringLiteral("r9")));
    EXPECT_EQ(m_main->Log()->Lines().value(m_main->Log()->Lines().size() - 1),
              QStringLiteral("Error:  Respondent ID not found in respondents list: \"r9\""));
}
