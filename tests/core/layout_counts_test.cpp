// Hole counts per ring or row for the five layouts, each row for both modes of
// its pair, including the rows whose layout does not fit the 5001-slot table.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <numeric>
#include <string>
#include <vector>

#include "layout_test_support.h"

namespace holelayout::test {
namespace {

std::vector<int> arithmetic(int first, int step, int rings) {
    std::vector<int> out;
    for (int i = 0; i < rings; ++i)
        out.push_back(first + i * step);
    return out;
}

// Increasing add: ring 2 is `second`, every later ring `step` more.
std::vector<int> increasing(int first, int second, int step, int rings) {
    std::vector<int> out{first};
    for (int i = 1; i < rings; ++i)
        out.push_back(second + (i - 1) * step);
    return out;
}

double divisor(bool increasingAdd, const Params& p, int ring) {
    if (!increasingAdd) return (ring - 1) * p.addnum + p.stnum;
    if (ring == 1) return p.stnum;
    return p.stnum + (ring - 1) * p.addnum + (ring - 2);
}

// Independent long-double reference of the radius of ring `ring` of Run1
// (constant add) or Run3 (increasing add), in design units.
long double growthRingRadius(bool increasingAdd, const Params& p, int ring) {
    const auto stepDivisor = [&](int i) -> long double {
        return increasingAdd ? i * (p.addnum + i) : i * p.addnum;
    };
    long double outer = 1;
    for (int i = 1; i <= int(std::floor(p.tiers)) - 1; ++i)
        outer += outer * 6.2828L / stepDivisor(i);
    long double r = 1;
    for (int i = 1; i < ring; ++i)
        r += r * 6.2828L / stepDivisor(i);
    return r * 6.6666L / outer;
}

struct FullTable {
    int ring = 0;        // the ring of the hole that found no slot
    int hole = 0;        // that hole's number within its ring
    int heldBefore = 0;  // holes of the rings inside it
};

struct RingCase {
    std::string name;
    Params params;
    std::vector<int> rings;       // holes per ring, inside out, as the table lists them
    std::vector<int> listedTail;  // the last values the table writes out
    int recorded = 0;             // holes recorded; 5001 when the table fills up
    FullTable full{};             // ring 0: the layout fits
};

struct RingRow {
    LayoutMode mode;
    RingCase c;
};

void PrintTo(const RingRow& row, std::ostream* os) {
    *os << modeName(row.mode) << " " << row.c.name;
}

// Run1 and Run2: constant add.
std::vector<RingCase> constantAddCases() {
    return {
        {"defaults", {10, 5, 5, 1}, arithmetic(5, 5, 10), {45, 50}, 276},
        {"no_centre", {10, 5, 5, 0}, arithmetic(5, 5, 10), {45, 50}, 275},
        {"tiers2", {2, 5, 5, 1}, {5, 10}, {5, 10}, 16},
        {"start2_add2_tiers2", {2, 2, 2, 1}, {2, 4}, {2, 4}, 7},
        {"add2_5", {10, 5, 2.5, 1}, {5, 8, 10, 13, 15, 18, 20, 23, 25, 28}, {25, 28}, 166},
        {"start2_5", {10, 2.5, 5, 1}, arithmetic(3, 5, 10), {48}, 256},
        {"tiers10_5", {10.5, 5, 5, 1}, arithmetic(5, 5, 10), {45, 50}, 276},
        {"tiers44", {44, 5, 5, 1}, arithmetic(5, 5, 44), {220}, 4951},
        {"tiers45_full", {45, 5, 5, 1}, arithmetic(5, 5, 45), {225}, 5001, {45, 52, 4950}},
        {"tiers50_start15_add10_full",
         {50, 15, 10, 1},
         arithmetic(15, 10, 50),
         {505},
         5001,
         {31, 202, 4800}},
    };
}

// Run3 and Run4: increasing add.
std::vector<RingCase> increasingAddCases() {
    return {
        {"defaults", {10, 5, 5, 1}, {5, 10, 16, 22, 28, 34, 40, 46, 52, 58}, {58}, 312},
        {"no_centre", {10, 5, 5, 0}, {5, 10, 16, 22, 28, 34, 40, 46, 52, 58}, {58}, 311},
        {"tiers2", {2, 5, 5, 1}, {5, 10}, {10}, 16},
        {"start2_add2_tiers2", {2, 2, 2, 1}, {2, 4}, {4}, 7},
        {"add2_5", {10, 5, 2.5, 1}, {5, 8, 11, 15, 18, 22, 25, 29, 32, 36}, {36}, 202},
        {"start2_5", {10, 2.5, 5, 1}, {3, 8, 14, 20, 26, 32, 38, 44, 50, 56}, {56}, 292},
        {"start5_5", {10, 5.5, 5, 1}, {6, 11, 17, 23, 29, 35, 41, 47, 53, 59}, {59}, 322},
        {"tiers10_5", {10.5, 5, 5, 1}, {5, 10, 16, 22, 28, 34, 40, 46, 52, 58}, {58}, 312},
        {"tiers7_5", {7.5, 5, 5, 1}, {5, 10, 16, 22, 28, 34, 40}, {40}, 156},
        {"tiers40", {40, 5, 5, 1}, increasing(5, 10, 6, 40), {232, 238}, 4842},
        {"tiers41_full",
         {41, 5, 5, 1},
         increasing(5, 10, 6, 41),
         {238, 244},
         5001,
         {41, 161, 4841}},
        {"tiers29_start15_add10", {29, 15, 10, 1}, increasing(15, 25, 11, 29), {311, 322}, 4874},
        {"tiers50_start15_add10_full",
         {50, 15, 10, 1},
         increasing(15, 25, 11, 50),
         {542, 553},
         5001,
         {30, 129, 4873}},
        {"tiers50_start2_add2", {50, 2, 2, 1}, increasing(2, 4, 3, 50), {145, 148}, 3727},
    };
}

std::vector<RingRow> allRingRows() {
    std::vector<RingRow> rows;
    for (const auto& c : constantAddCases()) {
        rows.push_back({LayoutMode::Run1, c});
        rows.push_back({LayoutMode::Run2, c});
    }
    for (const auto& c : increasingAddCases()) {
        rows.push_back({LayoutMode::Run3, c});
        rows.push_back({LayoutMode::Run4, c});
    }
    return rows;
}

class RingCounts : public ::testing::TestWithParam<RingRow> {};

TEST_P(RingCounts, HoleCountsPerRing) {
    const auto& [mode, c] = GetParam();
    const bool increasingAdd = mode == LayoutMode::Run3 || mode == LayoutMode::Run4;
    const bool growth = mode == LayoutMode::Run1 || mode == LayoutMode::Run3;

    // The table row is consistent with itself.
    ASSERT_GE(c.rings.size(), c.listedTail.size());
    EXPECT_TRUE(std::equal(c.listedTail.begin(), c.listedTail.end(),
                           c.rings.end() - std::ptrdiff_t(c.listedTail.size())));

    const RunResult run = runWith(mode, c.params);
    const auto holes = run.holes();
    EXPECT_EQ(run.state->nholes, c.recorded);
    ASSERT_EQ(int(holes.size()), c.recorded);

    if (c.full.ring == 0) {
        EXPECT_EQ(run.outcome, RunOutcome::Complete);
        EXPECT_EQ(std::accumulate(c.rings.begin(), c.rings.end(), 0) + c.params.ctr, c.recorded);
        EXPECT_EQ(holesPerRing(holes, c.params.ctr == 1), c.rings);
        if (c.params.ctr == 1) {
            EXPECT_EQ(holes.back().x, 0.0);
            EXPECT_EQ(holes.back().y, 0.0);
        } else {
            // The last hole is the last hole of the outermost ring.
            EXPECT_NE(holes.back().radius(), 0.0);
        }
        return;
    }

    // Table full: the rings inside hold `heldBefore` holes, and the ring of
    // the refused hole holds the holes before it.
    EXPECT_EQ(run.outcome, RunOutcome::TableFull);
    std::vector<int> expected(c.rings.begin(), c.rings.begin() + (c.full.ring - 1));
    EXPECT_EQ(std::accumulate(expected.begin(), expected.end(), 0), c.full.heldBefore);
    EXPECT_LT(c.full.hole, c.rings[size_t(c.full.ring - 1)] + 1);
    expected.push_back(c.full.hole - 1);
    EXPECT_EQ(c.full.heldBefore + c.full.hole - 1, holeTableSlots);
    EXPECT_EQ(holesPerRing(holes, false), expected);

    // The last recorded hole is hole (hole - 1) of that ring: its radius and angle.
    const double n = divisor(increasingAdd, c.params, c.full.ring);
    const double radius = growth ? double(growthRingRadius(increasingAdd, c.params, c.full.ring))
                                 : (c.full.ring * (10 / c.params.tiers)) / 1.5;
    EXPECT_NEAR(holes.back().radius(), radius, 1e-9);
    EXPECT_NEAR(holes.back().angle(), (c.full.hole - 2) * (6.2828 / n), 1e-9);

    // No dot beyond the 5001st, no hole-count other than 5001, no centre hole.
    EXPECT_EQ(run.sink.count(SinkEvent::Dot), holeTableSlots);
    ASSERT_EQ(run.sink.count(SinkEvent::Count), 1);
    EXPECT_EQ(run.sink.events.back().kind, SinkEvent::Count);
    EXPECT_EQ(run.sink.events.back().i, holeTableSlots);
}

INSTANTIATE_TEST_SUITE_P(RingLayouts, RingCounts, ::testing::ValuesIn(allRingRows()),
                         [](const auto& info) {
                             return std::string(modeName(info.param.mode)) + "_" +
                                    info.param.c.name;
                         });

// Run5: the lattice.
struct LatticeCase {
    std::string name;
    double tiers;
    int rowsEvaluated;  // upper + lower
    int axisHoles;
    int recorded;          // 5001 when the table fills up
    int fullRowBelow = 0;  // the row below the axis of the refused hole
    int fullHole = 0;      // that hole's number within its row
};

void PrintTo(const LatticeCase& c, std::ostream* os) { *os << c.name; }

class LatticeCounts : public ::testing::TestWithParam<LatticeCase> {};

TEST_P(LatticeCounts, HoleCountsPerRow) {
    const LatticeCase& c = GetParam();
    for (int ctr : {0, 1}) {
        SCOPED_TRACE(ctr);
        const RunResult run = runWith(LayoutMode::Run5, {c.tiers, 5, 5, ctr, 1.5});
        const auto holes = run.holes();
        EXPECT_EQ(run.state->nholes, c.recorded);

        int onAxis = 0;
        for (const Hole& h : holes)
            onAxis += h.y == 0;
        EXPECT_EQ(onAxis, c.axisHoles);

        if (c.fullRowBelow == 0) {
            EXPECT_EQ(run.outcome, RunOutcome::Complete);
            // One typical-spacing write per lattice point examined; every row has
            // ⌊2 × tiers⌋ + 1 points.
            const int pointsPerRow = int(std::floor(2 * c.tiers)) + 1;
            EXPECT_EQ(run.sink.count(SinkEvent::Spacing), c.rowsEvaluated * pointsPerRow);
            continue;
        }

        EXPECT_EQ(run.outcome, RunOutcome::TableFull);
        EXPECT_EQ(run.sink.count(SinkEvent::Dot), holeTableSlots);
        EXPECT_EQ(run.sink.events.back().kind, SinkEvent::Count);
        EXPECT_EQ(run.sink.events.back().i, holeTableSlots);
        // Rows below the axis that received holes, and the holes of the last one.
        std::vector<int> lowerRows;
        double rowY = 1;
        for (const Hole& h : holes) {
            if (h.y >= 0) continue;
            if (lowerRows.empty() || h.y != rowY) lowerRows.push_back(0);
            rowY = h.y;
            ++lowerRows.back();
        }
        EXPECT_EQ(int(lowerRows.size()), c.fullRowBelow);
        ASSERT_FALSE(lowerRows.empty());
        EXPECT_EQ(lowerRows.back(), c.fullHole - 1);
        const double rowStepY = ((10 * 0.866) / c.tiers) / 1.5;
        EXPECT_NEAR(holes.back().y, -c.fullRowBelow * rowStepY, 1e-9);
    }
}

INSTANTIATE_TEST_SUITE_P(
    LatticeRows, LatticeCounts,
    ::testing::Values(
        LatticeCase{"tiers2", 2, 3 + 2, 3, 13}, LatticeCase{"tiers3", 3, 5 + 4, 5, 31},
        LatticeCase{"tiers5", 5, 7 + 6, 9, 85}, LatticeCase{"tiers10", 10, 14 + 13, 19, 361},
        LatticeCase{"tiers20", 20, 27 + 26, 39, 1453},
        LatticeCase{"tiers30", 30, 41 + 40, 59, 3253},
        LatticeCase{"tiers37", 37, 50 + 49, 73, 4939},
        LatticeCase{"tiers38_full", 38, 51 + 50, 75, 5001, 36, 31},
        LatticeCase{"tiers50_full", 50, 67 + 66, 99, 5001, 5, 27},
        LatticeCase{"tiers2_5", 2.5, 4 + 3, 4, 22}, LatticeCase{"tiers7_5", 7.5, 11 + 10, 14, 206},
        LatticeCase{"tiers10_5", 10.5, 15 + 14, 20, 400}),
    [](const auto& info) { return info.param.name; });

// A full table is never written beyond slot 5000: the slots hold exactly the
// 5001 dots in order, and the memory right after the record is untouched.
struct GuardedState {
    DesignState state;
    std::array<std::uint64_t, 64> guard;
};

class TableFullBounds : public ::testing::TestWithParam<std::pair<LayoutMode, Params>> {};

TEST_P(TableFullBounds, WritesNothingPastTheLastSlot) {
    const auto& [mode, params] = GetParam();
    auto guarded = std::make_unique<GuardedState>();
    constexpr std::uint64_t sentinel = 0x5A5A5A5A5A5A5A5AULL;
    guarded->guard.fill(sentinel);
    guarded->state.xpos.fill(std::nan(""));
    guarded->state.ypos.fill(std::nan(""));
    applyParams(guarded->state, params);

    RecordingSink sink;
    EXPECT_EQ(runLayout(mode, guarded->state, sink), RunOutcome::TableFull);
    EXPECT_EQ(guarded->state.nholes, holeTableSlots);
    for (std::uint64_t g : guarded->guard)
        ASSERT_EQ(g, sentinel);

    const auto dots = sink.dots();
    ASSERT_EQ(int(dots.size()), holeTableSlots);
    for (int k = 0; k < holeTableSlots; ++k) {
        ASSERT_EQ(float(dots[size_t(k)].a), static_cast<float>(guarded->state.xpos[size_t(k)]))
            << k;
        ASSERT_EQ(float(dots[size_t(k)].b), static_cast<float>(guarded->state.ypos[size_t(k)]))
            << k;
    }
    // The parameters themselves are untouched by the run.
    EXPECT_EQ(guarded->state.tiers, params.tiers);
    EXPECT_EQ(guarded->state.rad, params.rad);
}

INSTANTIATE_TEST_SUITE_P(AllModes, TableFullBounds,
                         ::testing::Values(std::pair{LayoutMode::Run1, Params{45, 5, 5, 1, 1.5}},
                                           std::pair{LayoutMode::Run2, Params{50, 15, 10, 1, 1.5}},
                                           std::pair{LayoutMode::Run3, Params{41, 5, 5, 1, 1.5}},
                                           std::pair{LayoutMode::Run4, Params{50, 15, 10, 1, 1.5}},
                                           std::pair{LayoutMode::Run5, Params{38, 5, 5, 1, 1.5}}),
                         [](const auto& info) { return std::string(modeName(info.param.first)); });

}  // namespace
}  // namespace holelayout::test
