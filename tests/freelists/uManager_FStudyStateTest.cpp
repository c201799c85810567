// SPDX-License-Identifier: MIT
// The free-list twins of the pile-sort study state: "Done." says exactly that the reports are those of the
// data shown, and no heading line widens the window.
#include "freelists/uManager_F.h"

#include "core/uGlobalVars.h"
#include "freelists/fDisplayWin_F.h"
#include "freelists/fMain_F.h"
#include "platform/uStringAlignGrid.h"

#include "WorkbenchTestSupport.h"

#include "common/CellEditorKeys.h"
#include "common/DialogScript.h"
#include "common/DisplayWinBaseTestAccess.h"
#include "common/TestSupport.h"

#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>
#include <QTextCursor>

#include <functional>
#include <utility>

namespace {

class TFreelistsStudyStateTest : public TFreelistsWorkbenchTest
{
protected:
    bool SaysDone() const { return m_main->StatusText().trimmed() == QStringLiteral("Done."); }
    QPlainTextEdit* Editor() const { return TDisplayWinBaseTestAccess::Source(Display()); }
};

} // namespace

// An edit that gives back the study the reports were computed from (a key typed in the Text Data and taken
// back, a value typed over with itself) leaves the reports current once taken over: "Done." comes back and
// the reports do not blink. An edit that changes the study leaves them out of date, without "Done.".
TEST_F(TFreelistsStudyStateTest, DoneComesBackWhenAnEditTakenOverGivesBackTheStudyOfTheReports)
{
    const std::pair<const char*, std::function<void()>> edits[] = {
        {"a key typed in the Text Data and taken back",
         [this]() {
             ClickTab(QStringLiteral("Text Data"));
             Editor()->setFocus();
             Editor()->moveCursor(QTextCursor::End);
             QTest::keyClicks(Editor(), QStringLiteral(" x"));
             QTest::keyClick(Editor(), Qt::Key_Backspace);
             QTest::keyClick(Editor(), Qt::Key_Backspace);
         }},
        {"R2's age typed over with itself",
         [this]() {
             ClickTab(QStringLiteral("R - Attr.Matrix"));
             TStringAlignGrid* grid = TDisplayWinBaseTestAccess::Grid(Display(), TTabKind::RespAttr);
             ASSERT_EQ(grid->Cell(2, 2), QStringLiteral("51"));
             TypeIntoCell(grid, 2, 2, QStringLiteral("51"));
         }},
    };
    for (const auto& [name, edit] : edits) {
        SCOPED_TRACE(name);
        TDialogScript script;
        Open(script, Fixture("exampleA.txt"));
        ASSERT_TRUE(SaysDone());
        edit();
        ASSERT_TRUE(Globals().DataChanged());
        EXPECT_FALSE(SaysDone()) << "an edit is pending";
        ClickTab(QStringLiteral("I - Frequencies"));
        QApplication::processEvents();
        ASSERT_FALSE(Globals().DataChanged());
        EXPECT_TRUE(SaysDone()) << m_main->StatusText().toStdString();
        EXPECT_FALSE(Display().NeedUpdateBlinking());
    }
    // A change of the study leaves the reports out of date.
    TDialogScript script;
    Open(script, Fixture("exampleA.txt"));
    ClickTab(QStringLiteral("R - Attr.Matrix"));
    TypeIntoCell(TDisplayWinBaseTestAccess::Grid(Display(), TTabKind::RespAttr), 2, 2, QStringLiteral("52"));
    ClickTab(QStringLiteral("I - Frequencies"));
    QApplication::processEvents();
    EXPECT_FALSE(SaysDone());
    EXPECT_TRUE(Display().NeedUpdateBlinking());
    Trigger(TCommand::ItemsFrequency1);
    EXPECT_TRUE(SaysDone());
}

// A heading line of any length in a tab's strip shows what fits: the main window's minimum width does not
// grow with it.
TEST_F(TFreelistsStudyStateTest, ALongHeadingLineNeverWidensTheWindow)
{
    TDialogScript script;
    Open(script, Fixture("exampleA.txt"));
    ClickTab(QStringLiteral("R - Attr.Matrix"));
    QApplication::processEvents();
    const int minimum = m_main->minimumSizeHint().width();
    const int width = m_main->width();
    const QString line = QStringLiteral("Respondents:  5 ") + QString(2000, u'x');
    Display().SetTabInfo(TTabKind::RespAttr, line);
    QApplication::processEvents();
    EXPECT_EQ(Display().TabInfo(TTabKind::RespAttr), line) << "the whole line is kept";
    EXPECT_LE(m_main->minimumSizeHint().width(), minimum);
    EXPECT_LE(m_main->width(), width);
}
