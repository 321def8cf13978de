// The keyboard reaches every command without access keys or shortcuts: F10,
// or Alt pressed and released alone, opens the menu bar at its first item,
// the arrows move along it and into the Print submenu, Return runs the
// item and Escape leaves. Keys go in as the window system delivers them.
#include <gtest/gtest.h>

#include <QMenu>
#include <QTest>
#include <QWindow>

#include "tests/support/form_harness.h"
#include "window/window_geometry.h"

namespace holelayout::testing {
namespace {

// The form shown and active, so that keys reach it.
class KeyboardHarness : public FormHarness {
public:
    KeyboardHarness() {
        form.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&form));
    }

    void key(Qt::Key key, int times = 1) {
        for (int i = 0; i < times; ++i) {
            // A popup menu takes the keys while it is open.
            QWidget* popup = QApplication::activePopupWidget();
            QWindow* target = popup != nullptr ? popup->windowHandle() : form.windowHandle();
            QTest::keyClick(target, key);
            settle();
        }
    }

    QString highlighted() const {
        const QAction* action = form.menuBar()->activeAction();
        return action == nullptr ? QString() : action->objectName();
    }
    bool barHasFocus() const { return form.menuBar()->hasFocus(); }
    QMenu* printMenu() const { return item("mnupnt")->menu(); }
};

struct Opener {
    const char* name;
    Qt::Key key;
};

void PrintTo(const Opener& opener, std::ostream* out) { *out << opener.name; }

class MenuBarKeyboard : public ::testing::TestWithParam<Opener> {};

TEST_P(MenuBarKeyboard, OpensAtTheFirstItemAndEscapeLeaves) {
    KeyboardHarness h;
    EXPECT_EQ(h.highlighted(), "");
    h.key(GetParam().key);
    EXPECT_EQ(h.highlighted(), "mnurun1");
    EXPECT_TRUE(h.barHasFocus());
    h.key(Qt::Key_Right, 2);
    EXPECT_EQ(h.highlighted(), "mnuRun3");
    h.key(Qt::Key_Left);
    EXPECT_EQ(h.highlighted(), "mnurun2");
    h.key(Qt::Key_Escape);
    EXPECT_EQ(h.highlighted(), "");
    // Nothing ran on the way.
    EXPECT_EQ(h.design().nholes, 0);
    EXPECT_TRUE(h.platform.messages.empty());
}

TEST_P(MenuBarKeyboard, ReturnRunsTheHighlightedItemAndLeavesTheBar) {
    KeyboardHarness h;
    h.key(GetParam().key);
    h.key(Qt::Key_Return);
    EXPECT_EQ(h.design().nholes, 276);  // Run1 of the start-up design
    EXPECT_EQ(h.highlighted(), "");
}

TEST_P(MenuBarKeyboard, TheArrowsReachEveryItemOfThePrintSubmenu) {
    const std::pair<int, const char*> downs[] = {{0, "mnudump"}, {1, "mnusiz"}, {2, "mnusetpr"}};
    for (const auto& [down, wanted] : downs) {
        SCOPED_TRACE(wanted);
        KeyboardHarness h;
        h.key(GetParam().key);
        // Twelve steps from Run1 to Print, the last item of the bar.
        h.key(Qt::Key_Right, 12);
        EXPECT_EQ(h.highlighted(), "mnupnt");
        h.key(Qt::Key_Down);
        ASSERT_TRUE(h.printMenu()->isVisible());
        EXPECT_EQ(h.printMenu()->activeAction(), h.item("mnudump"));
        h.key(Qt::Key_Down, down);
        EXPECT_EQ(h.printMenu()->activeAction(), h.item(wanted));
        if (std::string(wanted) == "mnusetpr") {
            h.key(Qt::Key_Return);
            EXPECT_FALSE(h.printMenu()->isVisible());
            EXPECT_EQ(h.platform.printerSetups, 1);
        } else {
            // Escape closes the submenu, a second one leaves the bar.
            h.key(Qt::Key_Escape);
            EXPECT_FALSE(h.printMenu()->isVisible());
            h.key(Qt::Key_Escape);
            EXPECT_EQ(h.highlighted(), "");
            EXPECT_EQ(h.platform.printerSetups, 0);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Keys, MenuBarKeyboard,
                         ::testing::Values(Opener{"F10", Qt::Key_F10}, Opener{"Alt", Qt::Key_Alt}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(MenuBarKeyboardF10, ASecondF10LeavesTheBar) {
    KeyboardHarness h;
    h.key(Qt::Key_F10);
    h.key(Qt::Key_Right);
    EXPECT_EQ(h.highlighted(), "mnurun2");
    h.key(Qt::Key_F10);
    EXPECT_EQ(h.highlighted(), "");
    EXPECT_EQ(h.design().nholes, 0);
}

struct Placement {
    const char* name;
    QRect room;
    QPoint expected;
};

void PrintTo(const Placement& p, std::ostream* out) { *out << p.name; }

class WindowPlacement : public ::testing::TestWithParam<Placement> {};

TEST_P(WindowPlacement, LiesInsideTheScreenAsNearTheDesignPositionAsFits) {
    const QSize outer(pixels(outerWidthTwips), pixels(outerHeightTwips));
    const QPoint design(pixels(designLeftTwips), pixels(designTopTwips));
    ASSERT_EQ(design, QPoint(101, 49));
    const QRect& room = GetParam().room;
    const QPoint placed = placedInside(room, outer, design);
    EXPECT_EQ(placed, GetParam().expected);
    const QRect window(placed, outer);
    if (outer.width() <= room.width() && outer.height() <= room.height()) {
        EXPECT_TRUE(room.contains(window)) << window.bottom() << " " << room.bottom();
    } else {
        EXPECT_EQ(window.topLeft(), room.topLeft());  // the title bar stays reachable
    }
}

INSTANTIATE_TEST_SUITE_P(
    Screens, WindowPlacement,
    ::testing::Values(Placement{"FullHd", QRect(0, 0, 1920, 1080), QPoint(101, 49)},
                      // 1920 x 1080 at scale 2: the design position would end 4 px below.
                      Placement{"FullHdAtScale2", QRect(0, 0, 960, 540), QPoint(101, 45)},
                      Placement{"JustFits", QRect(0, 0, 691, 544), QPoint(101, 49)},
                      Placement{"NarrowAndLow", QRect(0, 0, 640, 500), QPoint(50, 5)},
                      Placement{"PanelOnTop", QRect(0, 60, 1024, 708), QPoint(101, 60)},
                      Placement{"SecondScreen", QRect(1920, 0, 1280, 1024), QPoint(1920, 49)},
                      Placement{"SmallerThanTheWindow", QRect(0, 0, 480, 360), QPoint(0, 0)}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(WindowPlacement, TheShownWindowLiesInsideItsScreen) {
    FormHarness h;
    const QRect room = h.form.screen()->availableGeometry();
    const QRect window = h.form.frameGeometry();
    EXPECT_EQ(window.size(), QSize(590, 495));
    EXPECT_EQ(window.topLeft(), placedInside(room, window.size(), QPoint(101, 49)));
    EXPECT_TRUE(room.contains(window));
}

}  // namespace
}  // namespace holelayout::testing
