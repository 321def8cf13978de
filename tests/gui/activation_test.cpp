// The window's start: its captions and labels, and the activation that runs
// exactly once, at the first of "shown" or "activated".
#include <gtest/gtest.h>

#include <QEvent>

#include "tests/support/form_harness.h"
#include "window/drawing_area.h"

namespace holelayout::testing {
namespace {

// Whole maps are compared, so a missing or extra item fails just as a changed text does.
// Activation replaces one entry, mnusiz.
const std::map<QString, QString> startCaptions = {
    {"mnurun1", "Run1"},           {"mnurun2", "Run2"},      {"mnuRun3", "Run3"},
    {"mnuRun4", "Run4"},           {"mnurun5", "Run5"},      {"mnustnum", "#start=5"},
    {"mnunum", "#Add=5"},          {"mnutier", "#tiers=10"}, {"mnuctr", "Ctr=yes"},
    {"mnuinfo", "Info"},           {"mnusave", "Make NC"},   {"mnurad", "Radius"},
    {"mnupnt", "Print"},           {"mnudump", "Print"},     {"mnusiz", "Hole Size"},
    {"mnusetpr", "Printer Setup"},
};

// These texts already show the default numbers before activation, so they cannot prove that the
// defaults were loaded; expectDefaults checks the design itself.
const std::map<QString, QString> startLabels = {
    {"Label1", ""},           {"Label3", "Typ. Spacing"},
    {"Label2", "Radius=1.5"}, {"Label6", "Radius Inches"},
    {"Label8", "10"},         {"Label7", "Tiers or Rings"},
    {"Label12", "5"},         {"Label11", "Start#"},
    {"Label4", ""},           {"Label5", "#Holes"},
    {"Label9", "5"},          {"Label10", "Number Added/Tier"},
};

// The hole size is held as a number and as text, and both must agree with the default.
void expectDefaults(const DesignState& d) {
    EXPECT_EQ(d.addnum, 5);
    EXPECT_EQ(d.tiers, 10);
    EXPECT_EQ(d.rad, 1.5);
    EXPECT_EQ(d.stnum, 5);
    EXPECT_EQ(d.ctr, 1);
    EXPECT_EQ(d.siz.value, 0.02);
    EXPECT_EQ(d.siz.text, "0.02");
    EXPECT_EQ(d.nholes, 0);
}

TEST(Activation, BeforeTheWindowIsShownNothingIsLoaded) {
    FormHarness h(/*show=*/false);
    EXPECT_FALSE(h.form.activated());
    EXPECT_EQ(h.texts().captions, startCaptions);
    EXPECT_EQ(h.texts().labels, startLabels);
    EXPECT_FALSE(h.form.drawingArea()->hasUserScale());
}

TEST(Activation, ShowingLoadsTheDefaultsTheScaleAndTheHoleSizeCaption) {
    FormHarness h;
    EXPECT_TRUE(h.form.activated());
    expectDefaults(h.design());
    EXPECT_TRUE(h.form.drawingArea()->hasUserScale());
    // A copy takes the one expected change, leaving the shared table intact for the other tests.
    std::map<QString, QString> captions = startCaptions;
    captions["mnusiz"] = "Hole size=0.02";
    EXPECT_EQ(h.texts().captions, captions);
    EXPECT_EQ(h.texts().labels, startLabels);
    EXPECT_TRUE(h.platform.messages.empty());
    EXPECT_TRUE(h.platform.prompts.empty());
}

TEST(Activation, AnActivateEventAloneRunsIt) {
    FormHarness h(/*show=*/false);
    QEvent activate(QEvent::WindowActivate);
    // sendEvent delivers before it returns, so the checks can follow at once. The form was not
    // shown, which leaves this event as the trigger.
    QApplication::sendEvent(&h.form, &activate);
    EXPECT_TRUE(h.form.activated());
    expectDefaults(h.design());
    EXPECT_EQ(h.caption("mnusiz"), "Hole size=0.02");
}

TEST(Activation, RunsOnceWhateverFollows) {
    FormHarness h;
    // Each value entered differs from its default, such as 12 tiers against 10, so a second
    // loading of the defaults would show.
    h.enter("mnutier", "12");
    h.enter("mnustnum", "3");
    h.enter("mnunum", "2.5");
    h.enter("mnurad", "-2");
    h.enter("mnusiz", " 0.1 ");
    h.click("mnuctr");
    h.click("mnurun1");
    const WindowTexts entered = h.texts();
    const DesignState design = h.design();

    // Both triggers are repeated, with pending events settled between them. The event sent by hand
    // does not depend on the platform delivering one.
    h.form.hide();
    settle();
    h.form.show();
    settle();
    h.form.activateWindow();
    QEvent activate(QEvent::WindowActivate);
    QApplication::sendEvent(&h.form, &activate);
    settle();

    EXPECT_EQ(h.texts(), entered);
    EXPECT_TRUE(sameDesign(h.design(), design));
    // The comparisons above would also pass if the entries had never taken effect; these fixed
    // values rule that out. The caption keeps the spaces typed around 0.1.
    EXPECT_EQ(h.design().tiers, 12);
    EXPECT_EQ(h.caption("mnusiz"), "Hole size= 0.1 ");
}

}  // namespace
}  // namespace holelayout::testing
