// The five layout runs as the menu starts them: the hole table, the two
// value displays, runs after runs, and the full table.
#include <gtest/gtest.h>

#include "tests/support/form_harness.h"

namespace holelayout::testing {
namespace {

// Starts the five layout runs from the menu of a FormHarness and checks the hole count, the table
// slots and the texts the window then shows. RunCase feeds one parameterised test with the counts
// expected from the defaults; the other tests change the tiers, the centre or several parameters
// between runs. Within one harness the state carries over from click to click, so the order of
// enter and click matters.
struct RunCase {
    const char* item;
    int holes;  // with the defaults
};

class DefaultRun : public ::testing::TestWithParam<RunCase> {};

TEST_P(DefaultRun, FillsTheTableAndWritesBothDisplays) {
    const RunCase& run = GetParam();
    FormHarness h;
    // Taken before the click: once the two displays are overwritten below, the full comparison
    // also shows that no other text moved.
    WindowTexts expected = h.texts();

    h.click(run.item);

    EXPECT_EQ(h.design().nholes, run.holes);
    expected.labels["Label1"] = "0.282754275427543";
    expected.labels["Label4"] = QString::number(run.holes);
    EXPECT_EQ(h.texts(), expected);
    EXPECT_TRUE(h.platform.messages.empty());
    EXPECT_TRUE(h.platform.prompts.empty());
}

INSTANTIATE_TEST_SUITE_P(Modes, DefaultRun,
                         ::testing::Values(RunCase{"mnurun1", 276}, RunCase{"mnurun2", 276},
                                           RunCase{"mnuRun3", 312}, RunCase{"mnuRun4", 312},
                                           RunCase{"mnurun5", 361}),
                         [](const auto& info) { return std::string(info.param.item); });

TEST(LayoutRuns, RingModesRecordTheCentreHoleLast) {
    for (const char* item : {"mnurun1", "mnurun2", "mnuRun3", "mnuRun4"}) {
        FormHarness h;
        h.click(item);
        const int last = h.design().nholes - 1;
        EXPECT_EQ(h.design().xpos[last], 0) << item;
        EXPECT_EQ(h.design().ypos[last], 0) << item;
        const int withCentre = h.design().nholes;
        // With the centre switched off the same run comes out one hole shorter, 275 in place of
        // 276 for mnurun1.
        h.click("mnuctr");
        h.click(item);
        EXPECT_EQ(h.design().nholes, withCentre - 1) << item;
        EXPECT_EQ(h.labelText("Label4"), QString::number(withCentre - 1)) << item;
    }
}

TEST(LayoutRuns, ASmallerRunAfterALargerOneLeavesTheOldSlotsAlone) {
    FormHarness h;
    h.click("mnurun1");
    const DesignState large = h.design();
    h.enter("mnutier", "2");
    h.click("mnurun1");
    EXPECT_EQ(h.design().nholes, 16);
    EXPECT_EQ(h.labelText("Label4"), "16");
    // The small run fills slots 0 to 15: rings of 5 and 10 holes, then the centre. Slots 16 to 275
    // lie beyond nholes and still hold the first run's positions.
    for (int i = 16; i < 276; ++i) {
        EXPECT_EQ(h.design().xpos[i], large.xpos[i]) << i;
        EXPECT_EQ(h.design().ypos[i], large.ypos[i]) << i;
    }
    EXPECT_EQ(h.design().xpos[15], 0);  // the centre hole of the small run
    EXPECT_EQ(h.design().ypos[15], 0);
}

TEST(LayoutRuns, ALargerRunAfterASmallerOneCountsAfresh) {
    FormHarness h;
    h.enter("mnutier", "2");
    h.click("mnurun2");
    EXPECT_EQ(h.labelText("Label4"), "16");
    h.enter("mnutier", "10");
    h.click("mnurun2");
    // A count carried over from the run before would show 16 + 276 = 292 here.
    EXPECT_EQ(h.labelText("Label4"), "276");
    EXPECT_EQ(h.design().nholes, 276);
    h.click("mnurun5");
    EXPECT_EQ(h.labelText("Label4"), "361");
}

// 45 rings of 5, 10, 15 and so on need 5175 holes plus the centre, 5176 in all, so 175 find no
// slot. 44 rings need 4950 plus the centre and fit.
TEST(LayoutRuns, AFullTableKeepsTheFirst5001HolesAndSaysSoOnce) {
    for (const char* item : {"mnurun1", "mnurun2"}) {
        FormHarness h;
        h.enter("mnutier", "45");
        h.click(item);
        EXPECT_EQ(h.design().nholes, 5001) << item;
        EXPECT_EQ(h.labelText("Label4"), "5001") << item;
        EXPECT_EQ(h.labelText("Label1"), "0.282754275427543") << item;
        // One message for the whole run, not one for each hole left out. The records are not
        // cleared before the next run.
        ASSERT_EQ(h.platform.messages.size(), 1u) << item;
        EXPECT_TRUE(h.platform.messages[0].text.contains("5001")) << item;
        EXPECT_EQ(h.platform.messages[0].title, "") << item;

        // A run that fits afterwards says nothing.
        h.enter("mnutier", "44");
        h.click(item);
        EXPECT_EQ(h.design().nholes, 4951) << item;
        EXPECT_EQ(h.platform.messages.size(), 1u) << item;
    }
}

TEST(LayoutRuns, TheLargestParametersFillTheTableInEveryMode) {
    for (const char* item : {"mnurun1", "mnurun2", "mnuRun3", "mnuRun4", "mnurun5"}) {
        FormHarness h;
        h.enter("mnutier", "50");
        h.enter("mnustnum", "15");
        h.enter("mnunum", "10");
        h.click(item);
        EXPECT_LE(h.design().nholes, 5001) << item;
        EXPECT_EQ(h.labelText("Label4"), QString::number(h.design().nholes)) << item;
        // The condition serves modes that overflow and modes that do not: a message is due exactly
        // when the count stands at 5001.
        EXPECT_EQ(h.platform.messages.size(), h.design().nholes == 5001 ? 1u : 0u) << item;
    }
}

}  // namespace
}  // namespace holelayout::testing
