// Where the window draws its own title bar (Wayland without server-side
// decorations): the window that the user sees keeps the design's outer
// size, the bar has the caption and a close button and nothing else, and
// neither a double click nor a request of the desktop maximises it.
#include <gtest/gtest.h>

#include <QMenuBar>
#include <QTest>
#include <QToolButton>

#include "tests/support/form_harness.h"
#include "window/drawing_area.h"
#include "window/title_bar.h"

namespace holelayout::testing {
namespace {

class OwnTitleBar : public ::testing::Test {
protected:
    FormHarness h{true, TitleBarDrawer::Window};
    TitleBar& bar() { return *h.form.titleBar(); }
};

TEST_F(OwnTitleBar, TheWholeWindowHasTheDesignSizeAndNoFrameOfThePlatform) {
    ASSERT_NE(h.form.titleBar(), nullptr);
    EXPECT_TRUE(h.form.windowFlags().testFlag(Qt::FramelessWindowHint));
    EXPECT_EQ(h.form.frameGeometry().size(), QSize(590, 495));
    EXPECT_EQ(h.form.minimumSize(), h.form.maximumSize());
    // The title bar spans the window; the menu bar and the drawing area lie
    // below it and inside the border.
    EXPECT_EQ(bar().geometry(), h.form.rect());
    const QMargins frame = bar().frame();
    EXPECT_GT(frame.top(), h.form.fontMetrics().height());
    EXPECT_EQ(h.form.menuBar()->geometry().top(), frame.top());
    EXPECT_EQ(h.form.menuBar()->geometry().left(), frame.left());
    EXPECT_EQ(h.form.menuBar()->width(), 590 - frame.left() - frame.right());
    const QRect area = h.form.drawingArea()->geometry();
    EXPECT_EQ(area.top(), h.form.menuBar()->geometry().bottom() + 1);
    EXPECT_EQ(area.bottom(), 495 - frame.bottom() - 1);
    // The menu bar still holds every item on one line.
    for (QAction* action : h.form.menuBar()->actions()) {
        const QRect item = h.form.menuBar()->actionGeometry(action);
        EXPECT_FALSE(item.isEmpty()) << action->objectName().toStdString();
        EXPECT_LE(item.right(), h.form.menuBar()->width());
    }
}

TEST_F(OwnTitleBar, OffersACloseButtonOnlyWhichClosesTheWindow) {
    const QList<QToolButton*> buttons = bar().findChildren<QToolButton*>();
    ASSERT_EQ(buttons.size(), 1);
    EXPECT_EQ(buttons.first()->accessibleName(), "Close");
    EXPECT_TRUE(bar().rect().contains(buttons.first()->geometry()));
    EXPECT_LT(buttons.first()->geometry().bottom(), bar().frame().top());
    QTest::mouseClick(buttons.first(), Qt::LeftButton);
    settle();
    EXPECT_FALSE(h.form.isVisible());
}

TEST_F(OwnTitleBar, ADoubleClickOnItLeavesTheWindowAsItWas) {
    const QRect before = h.form.frameGeometry();
    const QPoint onTitle(bar().width() / 3, bar().frame().top() / 2);
    QTest::mouseDClick(&bar(), Qt::LeftButton, Qt::NoModifier, onTitle);
    settle();
    EXPECT_EQ(h.form.windowState(), Qt::WindowNoState);
    EXPECT_EQ(h.form.frameGeometry().size(), before.size());
}

// Whatever asks: the desktop's keys or window menu, or another title bar.
TEST(FixedWindow, RefusesToBeMaximisedOrFullScreen) {
    for (const TitleBarDrawer drawer : {TitleBarDrawer::Desktop, TitleBarDrawer::Window}) {
        for (const Qt::WindowState state : {Qt::WindowMaximized, Qt::WindowFullScreen}) {
            SCOPED_TRACE(int(state));
            FormHarness h(true, drawer);
            const QSize size = h.form.size();
            h.form.setWindowState(state);
            settle();
            EXPECT_EQ(h.form.windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen), 0);
            EXPECT_EQ(h.form.size(), size);
        }
    }
}

}  // namespace
}  // namespace holelayout::testing
