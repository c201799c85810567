// SPDX-License-Identifier: MIT
#include "platform/uPageControl.h"

#include "common/TestSupport.h"

#include <QApplication>
#include <QLabel>
#include <QSignalSpy>
#include <QTest>
#include <QWheelEvent>

namespace {

// Three tabs, each with a label page. The widget is shown and exposed so that tab rectangles are
// valid click targets.
std::unique_ptr<TPageControl> MakePages()
{
    auto pages = std::make_unique<TPageControl>();
    for (const char* caption : {"Text Data", "I - Attr.Matrix", "R - Attr.Matrix"}) {
        pages->addTab(new QLabel(QString::fromLatin1(caption)), QString::fromLatin1(caption));
    }
    pages->resize(400, 300);
    pages->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(pages.get()));
    return pages;
}

void ClickTab(TPageControl& pages, int index)
{
    // Clicks the centre of the tab's rectangle on the tab bar, the way a user would pick that tab.
    QTest::mouseClick(pages.tabBar(), Qt::LeftButton, {}, pages.tabBar()->tabRect(index).center());
}

} // namespace

TEST(TPageControl, RefusedChangeKeepsTheTabAndAskedBeforeTheChange)
{
    auto pages = MakePages();
    bool allow = false;
    int asked = 0;
    int currentWhenAsked = -1;
    // The callback answers with `allow`, counts each question and records the current index at the
    // time of asking.
    pages->SetOnChanging([&]() {
        ++asked;
        currentWhenAsked = pages->currentIndex();
        return allow;
    });
    QSignalSpy changed(pages.get(), &QTabWidget::currentChanged);

    ClickTab(*pages, 2);
    EXPECT_EQ(pages->currentIndex(), 0);
    EXPECT_EQ(changed.count(), 0);
    // Right arrow on the tab bar and Ctrl+Tab on the widget are two more attempted changes, both
    // asked and refused.
    QTest::keyClick(pages->tabBar(), Qt::Key_Right);
    QTest::keyClick(pages.get(), Qt::Key_Tab, Qt::ControlModifier);
    EXPECT_EQ(pages->currentIndex(), 0) << "keys are refused too";

    allow = true;
    ClickTab(*pages, 2);
    EXPECT_EQ(pages->currentIndex(), 2);
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(currentWhenAsked, 0) << "asked while the old tab was still current";
    // 4 = refused click + Right + Ctrl+Tab + the allowed click.
    EXPECT_EQ(asked, 4);

    ClickTab(*pages, 2);
    EXPECT_EQ(asked, 4) << "a click on the current tab is no change";
}

TEST(TPageControl, TheWheelOverTheTabsAsksBeforeItChangesTheTab)
{
    auto pages = MakePages();
    bool allow = false;
    int asked = 0;
    pages->SetOnChanging([&]() {
        ++asked;
        return allow;
    });
    const auto wheel = [&pages]() {
        QTabBar* bar = pages->tabBar();
        const QPointF at = QRectF(bar->tabRect(0)).center();
        // One wheel notch down (angle delta y = -120) over the first tab; when the change is
        // allowed it moves to the next tab, index 1.
        QWheelEvent event(at, bar->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QApplication::sendEvent(bar, &event);
    };

    wheel();
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(pages->currentIndex(), 0) << "refused: the tab stays";

    allow = true;
    wheel();
    EXPECT_EQ(asked, 2);
    EXPECT_EQ(pages->currentIndex(), 1) << "allowed: the wheel moves to the next tab";
}

// setCurrentIndex called from code bypasses the OnChanging callback, even though that callback
// would refuse.
TEST(TPageControl, ChangesFromCodeAreNotAsked)
{
    auto pages = MakePages();
    int asked = 0;
    pages->SetOnChanging([&]() {
        ++asked;
        return false;
    });
    pages->setCurrentIndex(1);
    EXPECT_EQ(pages->currentIndex(), 1);
    EXPECT_EQ(asked, 0);
}

TEST(TPageControl, MovedAndHiddenPagesKeepTheirWidgets)
{
    auto pages = MakePages();
    QWidget* respondents = pages->widget(2);
    // Hiding tab 1 and then moving page 2 onto index 1 pushes the hidden page to index 2. That is
    // why the visible pages are 0 and 1.
    pages->setTabVisible(1, false);
    pages->MovePage(2, 1);
    EXPECT_EQ(pages->widget(1), respondents);
    EXPECT_EQ(pages->tabText(1), QStringLiteral("R - Attr.Matrix"));
    EXPECT_EQ(pages->VisiblePages(), (QList<int>{0, 1}));
}
