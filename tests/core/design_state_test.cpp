// The design record: the defaults and what a run leaves in the hole table.

#include <gtest/gtest.h>

#include <memory>

#include "layout_test_support.h"

namespace holelayout::test {
namespace {

TEST(DesignState, StartsEmpty) {
    auto state = std::make_unique<DesignState>();
    EXPECT_EQ(state->nholes, 0);
    EXPECT_EQ(state->xpos.size(), 5001u);
    EXPECT_EQ(state->ypos.size(), 5001u);
    for (int k = 0; k < holeTableSlots; ++k) {
        ASSERT_EQ(state->xpos[size_t(k)], 0.0);
        ASSERT_EQ(state->ypos[size_t(k)], 0.0);
    }
}

TEST(DesignState, LoadDefaults) {
    auto state = std::make_unique<DesignState>();
    state->nholes = 7;
    state->xpos[3] = 1.25;
    loadDefaults(*state);
    EXPECT_EQ(state->addnum, 5);
    EXPECT_EQ(state->tiers, 10);
    EXPECT_EQ(state->rad, 1.5);
    EXPECT_EQ(state->stnum, 5);
    EXPECT_EQ(state->ctr, 1);
    EXPECT_EQ(state->siz.text, "0.02");
    EXPECT_EQ(state->siz.value, 0.02);
    // The table and the count are left alone.
    EXPECT_EQ(state->nholes, 7);
    EXPECT_EQ(state->xpos[3], 1.25);
}

TEST(DesignState, SmallerRunLeavesTheOlderSlotsStanding) {
    auto state = std::make_unique<DesignState>();
    loadDefaults(*state);
    RecordingSink first;
    ASSERT_EQ(runLayout(LayoutMode::Run1, *state, first), RunOutcome::Complete);
    ASSERT_EQ(state->nholes, 276);
    const DesignState afterFirst = *state;

    state->tiers = 2;
    RecordingSink second;
    ASSERT_EQ(runLayout(LayoutMode::Run1, *state, second), RunOutcome::Complete);
    EXPECT_EQ(state->nholes, 16);
    EXPECT_EQ(second.events.front().kind, SinkEvent::Clear);  // a fresh drawing
    EXPECT_EQ(second.count(SinkEvent::Dot), 16);

    // Slots 0..15 hold the new run, 16..275 still the first, the rest untouched.
    const RunResult fresh = runWith(LayoutMode::Run1, {2, 5, 5, 1});
    for (int k = 0; k < 16; ++k) {
        EXPECT_EQ(state->xpos[size_t(k)], fresh.state->xpos[size_t(k)]);
        EXPECT_EQ(state->ypos[size_t(k)], fresh.state->ypos[size_t(k)]);
    }
    EXPECT_EQ(state->xpos[15], 0.0);  // the centre hole of the second run
    for (int k = 16; k < holeTableSlots; ++k) {
        ASSERT_EQ(state->xpos[size_t(k)], afterFirst.xpos[size_t(k)]) << k;
        ASSERT_EQ(state->ypos[size_t(k)], afterFirst.ypos[size_t(k)]) << k;
    }
    EXPECT_NE(state->xpos[16], 0.0);
}

}  // namespace
}  // namespace holelayout::test
