// The keyboard reaches every command without access keys or shortcuts: F10,
// or Alt pressed and released alone, opens the menu bar at its first item,
// the arrows move along it and into the Print submenu, Return runs the
// item and Escape leaves. Keys go in as the window system delivers them,
// under each of Qt's own styles and under one that turns the menu bar's
// Alt navigation off, as KDE's does. The item the keyboard is on stands
// out from the bar at least 3 : 1 in every colour scheme.
#include <gtest/gtest.h>

#include <QImage>
#include <QMenu>
#include <QProxyStyle>
#include <QStyleFactory>
#include <QTest>
#include <QWindow>
#include <map>

#include "tests/gui/colour_scheme_palettes.h"
#include "tests/support/form_harness.h"
#include "window/menu_bar_style.h"
#include "window/readable_colour.h"
#include "window/window_geometry.h"

namespace holelayout::testing {
namespace {

// The way a style of KDE's has it.
class AltNavigationOff final : public QProxyStyle {
public:
    AltNavigationOff() : QProxyStyle(QStringLiteral("Fusion")) {}
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* returnData) const override {
        if (hint == SH_MenuBar_AltKeyNavigation) return 0;
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
};

// The application's style for the life of a case: Qt's own by name, or
// (empty name) Fusion with the bar's Alt navigation turned off.
class StyleInUse {
public:
    explicit StyleInUse(const QString& name) : before_(QApplication::style()->name()) {
        if (!name.isEmpty()) QApplication::setStyle(QStyleFactory::create(name));
    }
    ~StyleInUse() { QApplication::setStyle(QStyleFactory::create(before_)); }
    // Under the style without Alt navigation, the form's bar is built on it.
    static void applyTo(const QString& name, Form1& form) {
        if (!name.isEmpty()) return;
        auto* style = new MenuBarStyle(new AltNavigationOff);
        style->setParent(form.menuBar());
        form.menuBar()->setStyle(style);
        form.menuItem("mnupnt")->menu()->setStyle(style);
    }

private:
    QString before_;
};

// The form shown and active, so that keys reach it.
class KeyboardHarness : public FormHarness {
public:
    explicit KeyboardHarness(const char* style = "Fusion") {
        StyleInUse::applyTo(QString::fromLatin1(style), form);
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
    const char* style;  // empty: without Alt navigation
};

void PrintTo(const Opener& opener, std::ostream* out) { *out << opener.name; }

class MenuBarKeyboard : public ::testing::TestWithParam<Opener> {
protected:
    StyleInUse style_{QString::fromLatin1(GetParam().style)};
};

TEST_P(MenuBarKeyboard, OpensAtTheFirstItemAndEscapeLeaves) {
    KeyboardHarness h(GetParam().style);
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
    KeyboardHarness h(GetParam().style);
    h.key(GetParam().key);
    h.key(Qt::Key_Return);
    EXPECT_EQ(h.design().nholes, 276);  // Run1 of the start-up design
    EXPECT_EQ(h.highlighted(), "");
}

TEST_P(MenuBarKeyboard, TheArrowsReachEveryItemOfThePrintSubmenu) {
    const std::pair<int, const char*> downs[] = {{0, "mnudump"}, {1, "mnusiz"}, {2, "mnusetpr"}};
    for (const auto& [down, wanted] : downs) {
        SCOPED_TRACE(wanted);
        KeyboardHarness h(GetParam().style);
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
                         ::testing::Values(Opener{"F10Fusion", Qt::Key_F10, "Fusion"},
                                           Opener{"AltFusion", Qt::Key_Alt, "Fusion"},
                                           Opener{"F10Windows", Qt::Key_F10, "Windows"},
                                           Opener{"AltWindows", Qt::Key_Alt, "Windows"},
                                           Opener{"F10WithoutAltNavigation", Qt::Key_F10, ""},
                                           Opener{"AltWithoutAltNavigation", Qt::Key_Alt, ""}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(MenuBarKeyboardAlt, AltWithAnotherKeyOrASecondAltLeavesTheBarAlone) {
    KeyboardHarness h;
    // Alt held while another key goes down is a combination, not Alt alone.
    QTest::keyPress(h.form.windowHandle(), Qt::Key_Alt);
    QTest::keyClick(h.form.windowHandle(), Qt::Key_X, Qt::AltModifier);
    QTest::keyRelease(h.form.windowHandle(), Qt::Key_Alt);
    settle();
    EXPECT_EQ(h.highlighted(), "");
    // And Alt+F10 is not F10.
    QTest::keyClick(h.form.windowHandle(), Qt::Key_F10, Qt::AltModifier);
    settle();
    EXPECT_EQ(h.highlighted(), "");
    h.key(Qt::Key_Alt);
    EXPECT_EQ(h.highlighted(), "mnurun1");
    h.key(Qt::Key_Alt);
    EXPECT_EQ(h.highlighted(), "");
    EXPECT_EQ(h.design().nholes, 0);
}

// The colour most of a rectangle's pixels have.
QColor mostCommonColour(const QImage& image, const QRect& rect) {
    std::map<QRgb, int> counts;
    for (int y = rect.top(); y <= rect.bottom(); ++y)
        for (int x = rect.left(); x <= rect.right(); ++x)
            ++counts[image.pixel(x, y)];
    QRgb most = 0;
    int best = -1;
    for (const auto& [colour, count] : counts) {
        if (count > best) most = colour, best = count;
    }
    return QColor::fromRgb(most);
}

struct Scheme {
    const char* name;
    QPalette (*palette)();
};

void PrintTo(const Scheme& scheme, std::ostream* out) { *out << scheme.name; }

QPalette lightPalette() { return QApplication::style()->standardPalette(); }

class KeyboardHighlight : public ::testing::TestWithParam<Scheme> {
protected:
    void SetUp() override {
        before_ = QApplication::palette();
        QApplication::setPalette(GetParam().palette());
    }
    void TearDown() override { QApplication::setPalette(before_); }

private:
    QPalette before_;
};

TEST_P(KeyboardHighlight, TheBarsItemStandsOutFromTheBar) {
    KeyboardHarness h;
    QMenuBar& bar = *h.form.menuBar();
    const QRect item = bar.actionGeometry(h.item("mnuRun3"));
    const QColor usual = mostCommonColour(bar.grab().toImage(), item);
    h.key(Qt::Key_F10);
    h.key(Qt::Key_Right, 2);
    ASSERT_EQ(h.highlighted(), "mnuRun3");
    const QImage shown = bar.grab().toImage();
    const QColor highlight = mostCommonColour(shown, item);
    EXPECT_GE(contrastRatio(highlight, usual), visibleGraphicContrast)
        << highlight.name().toStdString() << " on " << usual.name().toStdString();
    // Its neighbour keeps the bar's look.
    const QRect neighbour = bar.actionGeometry(h.item("mnuRun4"));
    EXPECT_EQ(mostCommonColour(shown, neighbour), usual);
}

TEST_P(KeyboardHighlight, TheSubmenusItemStandsOutFromTheMenu) {
    KeyboardHarness h;
    h.key(Qt::Key_F10);
    h.key(Qt::Key_Right, 12);
    h.key(Qt::Key_Down);
    QMenu& menu = *h.printMenu();
    ASSERT_TRUE(menu.isVisible());
    ASSERT_EQ(menu.activeAction(), h.item("mnudump"));
    const QImage shown = menu.grab().toImage();
    const QColor highlight = mostCommonColour(shown, menu.actionGeometry(h.item("mnudump")));
    const QColor usual = mostCommonColour(shown, menu.actionGeometry(h.item("mnusetpr")));
    EXPECT_GE(contrastRatio(highlight, usual), visibleGraphicContrast)
        << highlight.name().toStdString() << " on " << usual.name().toStdString();
    h.key(Qt::Key_Escape);
}

INSTANTIATE_TEST_SUITE_P(Schemes, KeyboardHighlight,
                         ::testing::Values(Scheme{"Light", lightPalette},
                                           Scheme{"Darker", darkerSchemePalette},
                                           Scheme{"GtkDark", gtkDarkPalette},
                                           Scheme{"HighContrast", highContrastPalette}),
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
