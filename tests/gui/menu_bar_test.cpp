// The menu bar: its items, that every one of them stays on the bar however
// long the captions grow, what assistive tools read, and clicks.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QMenu>
#include <QTest>
#include <QToolButton>

#include "tests/support/form_harness.h"
#include "window/drawing_area.h"

namespace holelayout::testing {
namespace {

// Builds the window through FormHarness and reads its menu bar and labels as a user or an
// assistive tool would meet them: by order, geometry, font size, accessible name and mouse click.
// Items are looked up by object name, because their captions change with the values entered. Tests
// that measure the bar or click on it with the mouse call settle() after a change and before
// reading the result. Each test makes its own harness, so it starts from the default captions.
TEST(MenuBar, HoldsTheItemsInOrderWithoutAccessKeys) {
    FormHarness h;
    QStringList names;
    for (QAction* action : h.form.menuBar()->actions())
        names << action->objectName();
    EXPECT_EQ(names, menuBarItems);

    QMenu* print = h.item("mnupnt")->menu();
    ASSERT_NE(print, nullptr);
    QStringList inPrint;
    for (QAction* action : print->actions())
        inPrint << action->objectName();
    EXPECT_EQ(inPrint, printMenuItems);

    for (const QString& name : menuBarItems + printMenuItems) {
        // Qt takes an ampersand in an action's text as the mark of an access key.
        EXPECT_FALSE(h.caption(name).contains('&')) << name.toStdString();
        EXPECT_TRUE(h.item(name)->shortcut().isEmpty()) << name.toStdString();
        // Only mnupnt opens a submenu; every other item, those inside the print menu included, is
        // a plain command.
        EXPECT_EQ(h.item(name)->menu() != nullptr, name == "mnupnt") << name.toStdString();
    }
}

// Captions entered before the check, as (item, entry) pairs.
struct CaptionSet {
    const char* name;
    // Applied in order, so an item listed twice is entered twice: grownThenShort first lengthens
    // the tiers caption, then shortens it again.
    std::vector<std::pair<const char*, const char*>> entries;
};

// GoogleTest finds this overload by argument type and prints the case's name instead of its raw
// bytes.
void PrintTo(const CaptionSet& c, std::ostream* out) { *out << c.name; }

class MenuBarFit : public ::testing::TestWithParam<CaptionSet> {};

TEST_P(MenuBarFit, EveryItemLiesInsideTheBarAndNoneOverflows) {
    FormHarness h;
    const QSize areaAtStart = h.form.drawingArea()->size();
    for (const auto& [item, entry] : GetParam().entries) {
        // The centre item is a switch that asks for nothing, so it is clicked and the text paired
        // with it goes unused.
        if (std::string(item) == "mnuctr") {
            h.click(item);
        } else {
            h.enter(item, entry);
        }
    }
    // A rejected entry would leave its caption short, and the fit checked below would then prove
    // nothing about long captions.
    ASSERT_TRUE(h.platform.messages.empty());
    settle();

    QMenuBar* bar = h.form.menuBar();
    EXPECT_TRUE(bar->isVisible());
    EXPECT_EQ(bar->width(), h.form.width());
    for (QAction* action : bar->actions()) {
        const QRect where = bar->actionGeometry(action);
        EXPECT_FALSE(where.isEmpty()) << action->text().toStdString();
        // Both rectangles are in the bar's own coordinates, so an item even partly past the right
        // edge fails.
        EXPECT_TRUE(bar->rect().contains(where))
            << action->text().toStdString() << " at " << where.x() << "+" << where.width()
            << " on a bar " << bar->width() << " wide";
    }
    const auto buttons = bar->findChildren<QToolButton*>();
    // Without this check the loop below would also pass on an empty list, having looked at no
    // button.
    ASSERT_FALSE(buttons.isEmpty());  // the overflow button exists, hidden
    for (const QToolButton* button : buttons)
        EXPECT_FALSE(button->isVisible());

    // The drawing area starts right below the bar, which keeps its height:
    // the picture never moves as captions change.
    EXPECT_EQ(h.form.centralWidget()->y(), bar->geometry().bottom() + 1);
    EXPECT_EQ(h.form.drawingArea()->size(), areaAtStart);
}

INSTANTIATE_TEST_SUITE_P(
    Captions, MenuBarFit,
    ::testing::Values(
        CaptionSet{"atStart", {}},
        CaptionSet{"grown", {{"mnustnum", "12.5"}, {"mnutier", "12.75"}, {"mnunum", "2.5"}}},
        CaptionSet{"longTiers", {{"mnutier", "2.33333333333333"}}},
        CaptionSet{"allLongest",
                   {{"mnustnum", "12.3456789012345"},
                    {"mnunum", "2.33333333333333"},
                    {"mnutier", "12.3456789012345"},
                    {"mnuctr", ""}}},
        CaptionSet{"grownThenShort", {{"mnutier", "12.3456789012345"}, {"mnutier", "2"}}}),
    [](const auto& info) { return std::string(info.param.name); });

// The size a quarter point larger than the bar's would push an item off it.
void expectLargestFittingFont(QMenuBar& bar) {
    const QFont chosen = bar.font();
    // 9 points is the ceiling: a bar at that size has not been shrunk, so there is no larger size
    // to try.
    if (chosen.pointSizeF() >= 9) return;
    QFont larger = chosen;
    larger.setPointSizeF(chosen.pointSizeF() + 0.25);
    bar.setFont(larger);
    // With a chosen size of 8.25, for example, the captions at 8.5 points must ask for more width
    // than the bar has.
    EXPECT_GT(bar.sizeHint().width(), bar.width()) << "at " << chosen.pointSizeF() << " pt";
    // Put back because the caller goes on to compare the bar's font size.
    bar.setFont(chosen);
}

TEST(MenuBar, ShrinksOnlyAsFarAsTheCaptionsNeed) {
    FormHarness h;
    QMenuBar& bar = *h.form.menuBar();
    const qreal start = bar.font().pointSizeF();
    expectLargestFittingFont(bar);
    h.enter("mnutier", "12.3456789012345");
    h.enter("mnustnum", "12.3456789012345");
    EXPECT_LT(bar.font().pointSizeF(), start);
    expectLargestFittingFont(bar);
    // 10 tiers and a start of 5 are the defaults, so the captions are as short as at first. The
    // size must grow back, which a bar that only ever shrinks would fail.
    h.enter("mnutier", "10");
    h.enter("mnustnum", "5");
    EXPECT_EQ(bar.font().pointSizeF(), start);
}

TEST(MenuBar, AssistiveToolsReadEachCaption) {
    FormHarness h;
    h.enter("mnutier", "12.5");
    QAccessibleInterface* bar = QAccessible::queryAccessibleInterface(h.form.menuBar());
    ASSERT_NE(bar, nullptr);
    const QList<QAction*> actions = h.form.menuBar()->actions();
    // The loop uses one index for both lists, so unequal lengths must end the test here.
    ASSERT_EQ(bar->childCount(), actions.size());
    for (int i = 0; i < bar->childCount(); ++i) {
        QAccessibleInterface* child = bar->child(i);
        ASSERT_NE(child, nullptr);
        EXPECT_EQ(child->text(QAccessible::Name), actions[i]->text());
    }
    EXPECT_EQ(bar->child(7)->text(QAccessible::Name), "#tiers=12.5");
}

TEST(MenuBar, AClickOnTheBarRunsTheCommand) {
    FormHarness h;
    QMenuBar* bar = h.form.menuBar();
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(h.item("mnuctr")).center());
    settle();
    EXPECT_EQ(h.caption("mnuctr"), "Ctr=no");
    // The position is asked for again before each click, since a changed caption can shift the
    // items beside it.
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(h.item("mnurun1")).center());
    settle();
    // The default 276 holes less the centre hole switched off above.
    EXPECT_EQ(h.labelText("Label4"), "275");
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(h.item("mnuinfo")).center());
    settle();
    ASSERT_EQ(h.platform.messages.size(), 1u);
    EXPECT_EQ(h.platform.messages[0].title, "Information");
}

TEST(Labels, AreTheOnlyLabelsAndReadAsTheirText) {
    FormHarness h;
    h.click("mnurun1");
    h.enter("mnurad", "0.75");
    const auto labels = h.form.findChildren<QLabel*>();
    QStringList names;
    for (QLabel* label : labels) {
        names << label->objectName();
        // With no accessible name set, what a tool reads is the label's text, and it follows each
        // change by itself.
        EXPECT_TRUE(label->accessibleName().isEmpty()) << label->objectName().toStdString();
        QAccessibleInterface* read = QAccessible::queryAccessibleInterface(label);
        ASSERT_NE(read, nullptr);
        EXPECT_EQ(read->text(QAccessible::Name), label->text())
            << label->objectName().toStdString();
    }
    // Both lists are sorted because only the set of names matters, not the order in which the
    // labels were created.
    names.sort();
    QStringList expected = labelNames;
    expected.sort();
    EXPECT_EQ(names, expected);
    // The radius display drops the zero before the point: 0.75 reads as .75.
    EXPECT_EQ(QAccessible::queryAccessibleInterface(h.label("Label2"))->text(QAccessible::Name),
              "Radius=.75");
    EXPECT_EQ(QAccessible::queryAccessibleInterface(h.label("Label4"))->text(QAccessible::Name),
              "276");
}

}  // namespace
}  // namespace holelayout::testing
