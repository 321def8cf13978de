// The frame every layout run shares: clear, draw width, red dots,
// the typical-spacing display before every dot, the hole count at the end.

#include <gtest/gtest.h>

#include <string>

#include "design/layout_frame.h"
#include "design/number_text.h"
#include "layout_test_support.h"

namespace holelayout::test {
namespace {

// Drives whole layout runs and single frame steps through a sink that records events, then checks
// that event stream against the hole table left in the DesignState. The parameterised tests go
// through runWith, while the FrameSteps tests call begin on a LayoutFrame and then plot holes by
// hand. The link between the two records is nholes: it is both the hole count and the next free
// index of xpos and ypos, so the nth Dot event must match slot n. A run that fills the table still
// has to end with its hole count, but gets no centre hole.
struct SpacingCase {
    double addnum;
    double rad;
    const char* text;
};

void PrintTo(const SpacingCase& c, std::ostream* os) {
    *os << "addnum " << c.addnum << " rad " << c.rad;
}

class TypicalSpacing : public ::testing::TestWithParam<SpacingCase> {};

TEST_P(TypicalSpacing, ShowsFifteenDigitText) {
    const auto& c = GetParam();
    DesignState state;
    loadDefaults(state);
    state.addnum = c.addnum;
    state.rad = c.rad;
    // The comparison is exact, so the order of operations matters as well as the formula. For
    // addnum 5 and rad 1.5, 6.2828 / 5 = 1.25656, times 1.5 = 1.88484, over 6.666 gives 0.28275...
    EXPECT_EQ(typicalSpacing(state), ((6.2828 / c.addnum) * c.rad) / 6.666);
    EXPECT_EQ(numberText(typicalSpacing(state)), c.text);

    // Every layout mode shows the same value.
    for (LayoutMode mode : {LayoutMode::Run1, LayoutMode::Run2, LayoutMode::Run3, LayoutMode::Run4,
                            LayoutMode::Run5}) {
        const RunResult run = runWith(mode, {10, 5, c.addnum, 1, c.rad});
        // Without this check the loop below would pass on a run that wrote no spacing at all.
        ASSERT_GT(run.sink.count(SinkEvent::Spacing), 0);
        for (const auto& e : run.sink.events) {
            if (e.kind == SinkEvent::Spacing) {
                ASSERT_EQ(numberText(e.a), c.text) << modeName(mode);
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(SpacingTexts, TypicalSpacing,
                         ::testing::Values(SpacingCase{5, 1.5, "0.282754275427543"},
                                           SpacingCase{2, 1.5, "0.706885688568857"},
                                           SpacingCase{10, 1.5, "0.141377137713771"},
                                           SpacingCase{2.5, 1.5, "0.565508550855085"},
                                           SpacingCase{5, -1.5, "-0.282754275427543"}));

class FrameEvents : public ::testing::TestWithParam<std::pair<LayoutMode, Params>> {};

TEST_P(FrameEvents, EventsInRunOrder) {
    const auto& [mode, params] = GetParam();
    const RunResult run = runWith(mode, params);
    const auto& ev = run.sink.events;
    // Must stop the test on failure, because the fixed indices below need a clear, a width and a
    // count to exist.
    ASSERT_GE(ev.size(), 3u);

    // First the drawing is cleared, then the draw width set to 2.
    EXPECT_EQ(ev[0].kind, SinkEvent::Clear);
    EXPECT_EQ(ev[1].kind, SinkEvent::Width);
    EXPECT_EQ(ev[1].i, 2);
    EXPECT_EQ(run.sink.count(SinkEvent::Clear), 1);
    EXPECT_EQ(run.sink.count(SinkEvent::Width), 1);

    // The hole count comes once, last.
    EXPECT_EQ(ev.back().kind, SinkEvent::Count);
    EXPECT_EQ(ev.back().i, run.state->nholes);
    EXPECT_EQ(run.sink.count(SinkEvent::Count), 1);

    // Every dot red, in the order of the table, at the table's coordinates in
    // single precision; every dot but the centre hole directly after a spacing write.
    const bool ringMode = mode != LayoutMode::Run5;
    const bool full = run.outcome == RunOutcome::TableFull;
    // Run5 ignores ctr, so a centre hole is expected from the ring modes alone.
    const bool centre = ringMode && params.ctr == 1 && !full;  // a full table has no room for it
    int dot = 0;
    // Starting past the clear and width events also keeps the k - 1 lookups in range.
    for (size_t k = 2; k < ev.size(); ++k) {
        if (ev[k].kind != SinkEvent::Dot) continue;
        EXPECT_EQ(ev[k].i, 255);
        // The sink receives floats while the table holds wider values, so both sides are narrowed
        // before comparing.
        EXPECT_EQ(float(ev[k].a), static_cast<float>(run.state->xpos[size_t(dot)]));
        EXPECT_EQ(float(ev[k].b), static_cast<float>(run.state->ypos[size_t(dot)]));
        // The centre hole is appended after the rings and so takes the last slot: index 275 of the
        // 276 holes in a default Run1.
        const bool isCentreHole = centre && dot == run.state->nholes - 1;
        if (isCentreHole) {
            EXPECT_EQ(ev[k - 1].kind, SinkEvent::Dot);  // ctrhole writes no spacing
            EXPECT_EQ(ev[k].a, 0.0);
            EXPECT_EQ(ev[k].b, 0.0);
        } else {
            EXPECT_EQ(ev[k - 1].kind, SinkEvent::Spacing) << "dot " << dot;
        }
        ++dot;
    }
    EXPECT_EQ(dot, run.state->nholes);

    // The ring modes write the spacing once per ring hole; Run5 once per lattice point.
    const int spacing = run.sink.count(SinkEvent::Spacing);
    if (full) {
        // Only a lower bound holds here: the refused hole may have written its spacing too, and
        // Run5 also writes for points that get no hole.
        EXPECT_GE(spacing, run.state->nholes);
    } else if (ringMode) {
        EXPECT_EQ(spacing, run.state->nholes - (centre ? 1 : 0));
    } else {
        // With default parameters Run5 examines 27 rows of 21 points, 567 spacing writes for 361
        // holes.
        EXPECT_GT(spacing, run.state->nholes);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Modes, FrameEvents,
    ::testing::Values(std::pair{LayoutMode::Run1, Params{}}, std::pair{LayoutMode::Run2, Params{}},
                      std::pair{LayoutMode::Run3, Params{}}, std::pair{LayoutMode::Run4, Params{}},
                      std::pair{LayoutMode::Run5, Params{}},
                      std::pair{LayoutMode::Run1, Params{10, 5, 5, 0}},
                      std::pair{LayoutMode::Run4, Params{7.5, 2.5, 2.5, 0}},
                      std::pair{LayoutMode::Run5, Params{2.5, 5, 5, 0}},
                      std::pair{LayoutMode::Run2, Params{45, 5, 5, 1}},
                      std::pair{LayoutMode::Run5, Params{50, 5, 5, 1}}),
    [](const auto& info) {
        // Modes repeat in the list, so the index keeps the test names unique.
        return std::string(modeName(info.param.first)) + "_" + std::to_string(info.index);
    });

TEST(FrameEvents, HoleCountTextForDefaultsAndFullTable) {
    EXPECT_EQ(numberText(runWith(LayoutMode::Run1, Params{}).sink.events.back().i), "276");
    EXPECT_EQ(numberText(runWith(LayoutMode::Run3, Params{}).sink.events.back().i), "312");
    EXPECT_EQ(numberText(runWith(LayoutMode::Run5, Params{}).sink.events.back().i), "361");
    // 45 rings would need 5 + 10 + ... + 225 = 5175 holes, so the count stops at the table size.
    EXPECT_EQ(runWith(LayoutMode::Run1, {45, 5, 5, 1}).sink.events.back().i, 5001);
}

// The parameters must leave room in the table; a full one would report 5001 with or without the
// centre hole.
TEST(FrameEvents, CentreToggleChangesRingCountsByOneAndRun5NotAtAll) {
    for (LayoutMode mode : {LayoutMode::Run1, LayoutMode::Run2, LayoutMode::Run3, LayoutMode::Run4,
                            LayoutMode::Run5}) {
        const int with = runWith(mode, {10, 5, 5, 1}).state->nholes;
        const int without = runWith(mode, {10, 5, 5, 0}).state->nholes;
        EXPECT_EQ(with - without, mode == LayoutMode::Run5 ? 0 : 1) << modeName(mode);
    }
}

TEST(FrameSteps, PlotholeRefusesOnceTheTableIsFull) {
    auto state = std::make_unique<DesignState>();
    loadDefaults(*state);
    RecordingSink sink;
    LayoutFrame frame(*state, sink);
    frame.begin();
    for (int k = 0; k < holeTableSlots; ++k)
        ASSERT_TRUE(frame.plothole(k, -k));
    // Filling the last slot does not raise the flag; it takes a refused hole to do that.
    EXPECT_FALSE(frame.tableFull());
    EXPECT_FALSE(frame.plothole(1, 1));
    EXPECT_TRUE(frame.tableFull());
    EXPECT_FALSE(frame.ctrhole());
    EXPECT_EQ(state->nholes, holeTableSlots);
    // The last slot still holds the hole from k = 5000, which shows that the refused (1, 1)
    // overwrote nothing.
    EXPECT_EQ(state->xpos[5000], 5000.0);
    EXPECT_EQ(state->ypos[5000], -5000.0);
    EXPECT_EQ(state->ypos[0], 0.0);
    EXPECT_EQ(sink.count(SinkEvent::Dot), holeTableSlots);
}

TEST(FrameSteps, CtrholeOnlyWhenCtrIsOne) {
    auto state = std::make_unique<DesignState>();
    loadDefaults(*state);
    RecordingSink sink;
    LayoutFrame frame(*state, sink);
    frame.begin();
    state->ctr = 0;
    // True here means that no hole was refused, not that one was placed. The later change of ctr
    // takes effect on the same frame, so ctrhole reads the state at each call.
    EXPECT_TRUE(frame.ctrhole());
    EXPECT_EQ(state->nholes, 0);
    state->ctr = 1;
    EXPECT_TRUE(frame.ctrhole());
    EXPECT_EQ(state->nholes, 1);
    EXPECT_EQ(sink.count(SinkEvent::Spacing), 0);
}

}  // namespace
}  // namespace holelayout::test
