// "Print" and "Printer Setup" from the submenu: what the window hands to the
// printer, and what it says when printing fails.
#include <gtest/gtest.h>

#include "output/template_geometry.h"
#include "tests/support/form_harness.h"

namespace holelayout::testing {
namespace {

void expectSameDiscs(const std::vector<TemplateDisc>& actual,
                     const std::vector<TemplateDisc>& expected) {
    ASSERT_EQ(actual.size(), expected.size());
    for (size_t i = 0; i < actual.size(); ++i) {
        EXPECT_EQ(actual[i].x, expected[i].x) << i;
        EXPECT_EQ(actual[i].y, expected[i].y) << i;
        EXPECT_EQ(actual[i].radius, expected[i].radius) << i;
    }
}

TEST(Print, HandsTheTemplateOfTheLastRunToThePrinter) {
    FormHarness h;
    h.click("mnurun1");
    h.enter("mnusiz", " 0.05");
    h.enter("mnurad", "2");
    const WindowTexts before = h.texts();

    h.click("mnudump");

    ASSERT_EQ(h.platform.printedPages.size(), 1u);
    expectSameDiscs(h.platform.printedPages[0], templateDiscs(h.design()));
    ASSERT_EQ(h.platform.printedPages[0].size(), 276u);
    EXPECT_EQ(h.platform.printedPages[0][0].radius, 0.05f);
    // The centre hole, last in the table, lies at the page's centre.
    EXPECT_EQ(h.platform.printedPages[0].back().x, 4.0f);
    EXPECT_EQ(h.platform.printedPages[0].back().y, 5.5f);
    EXPECT_TRUE(h.platform.messages.empty());
    EXPECT_EQ(h.texts(), before);
}

TEST(Print, BeforeAnyRunPrintsAnEmptyPage) {
    FormHarness h;
    h.click("mnudump");
    ASSERT_EQ(h.platform.printedPages.size(), 1u);
    EXPECT_TRUE(h.platform.printedPages[0].empty());
}

TEST(Print, AFailedPrintSaysSoAndChangesNothing) {
    FormHarness h;
    h.click("mnurun5");
    const WindowTexts before = h.texts();
    const DesignState design = h.design();
    h.platform.printAnswers = {false, true};

    h.click("mnudump");
    ASSERT_EQ(h.platform.messages.size(), 1u);
    EXPECT_EQ(h.platform.messages[0].text, "Printer Error, Check Printer");
    EXPECT_EQ(h.platform.messages[0].title, "");
    EXPECT_EQ(h.texts(), before);
    EXPECT_TRUE(sameDesign(h.design(), design));

    h.click("mnudump");  // the printer is back
    EXPECT_EQ(h.platform.printedPages.size(), 2u);
    EXPECT_EQ(h.platform.messages.size(), 1u);
}

TEST(Print, PrinterSetupOnlyShowsTheSetupForm) {
    FormHarness h;
    h.click("mnurun1");
    const WindowTexts before = h.texts();
    const DesignState design = h.design();
    h.click("mnusetpr");
    EXPECT_EQ(h.platform.printerSetups, 1);
    EXPECT_TRUE(h.platform.printedPages.empty());
    EXPECT_TRUE(h.platform.messages.empty());
    EXPECT_EQ(h.texts(), before);
    EXPECT_TRUE(sameDesign(h.design(), design));
}

}  // namespace
}  // namespace holelayout::testing
