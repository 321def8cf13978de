// Where the ring modes put their holes: the six-decimal radius tables of the
// default design, the first holes of each mode, and the angles within a ring.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "layout_test_support.h"

namespace holelayout::test {
namespace {

// Runs the four ring layouts through runWith and compares the resulting hole tables with known
// radii, positions and angles. The tables are flat, with the rings one after another from the
// inside out and an optional centre hole last, so the tests use firstHoleOfEachRing and
// holesPerRing to find the ring limits. Run1 and Run3 grow their spacing and end at radius 6.6666;
// Run2 and Run4 space the rings evenly. Comparisons with rounded literals use the tolerance below,
// while relations between computed values use much tighter ones or exact equality.
constexpr double six = 1e-6;  // the expected values have six decimals

// The first hole of a ring lies on the positive x-axis, so its x alone is the radius. RingStart
// checks that precondition.
std::vector<double> ringRadii(const RunResult& run) {
    std::vector<double> radii;
    for (const Hole& h : firstHoleOfEachRing(run.holes()))
        radii.push_back(h.x);
    return radii;
}

// The ring count is rounded down, but the spacing keeps the fraction of tiers. For 10.5 that gives
// 10 rings with the first at 10 / 10.5 / 1.5 = 0.634921 and the last at 6.349206, short of the
// 6.666667 that 10 tiers reach.
std::vector<double> evenRadii(double tiers) {
    std::vector<double> out;
    for (int i = 1; i <= int(std::floor(tiers)); ++i)
        out.push_back(i * (10 / tiers) / 1.5);
    return out;
}

void expectNear(const std::vector<double>& actual, const std::vector<double>& expected,
                double tol) {
    // Stops before the loop when the sizes differ, since indexing the shorter list would run past
    // its end.
    ASSERT_EQ(actual.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_NEAR(actual[i], expected[i], tol) << "ring " << i + 1;
}

// Default parameters: the six-decimal tables.
struct RadiusCase {
    LayoutMode mode;
    std::vector<double> radii;
    // Each radius divided by that of ring 1. Left empty for the even modes, which makes the test
    // skip this check.
    std::vector<double> relative;  // r, for Run1 and Run3
};

void PrintTo(const RadiusCase& c, std::ostream* os) { *os << modeName(c.mode); }

class DefaultRadii : public ::testing::TestWithParam<RadiusCase> {};

TEST_P(DefaultRadii, SixDecimalRadiusTable) {
    const auto& c = GetParam();
    const RunResult run = runWith(c.mode, Params{});
    const auto radii = ringRadii(run);
    expectNear(radii, c.radii, six);
    if (!c.relative.empty()) {
        std::vector<double> ratio;
        // The ratios come from the unrounded radii. Dividing the six-decimal table entries instead
        // could shift the last ratio by about 2e-5, well outside the tolerance.
        for (double r : radii)
            ratio.push_back(r / radii.front());
        expectNear(ratio, c.relative, six);
    }
    // Every hole of a ring lies at the ring's radius.
    const auto holes = run.holes();
    size_t ring = 0;
    // The true says that the table ends with a centre hole, which belongs to no ring. The index k
    // runs on through the flat table while count marks where each ring stops.
    const auto rings = holesPerRing(holes, true);
    size_t k = 0;
    for (int count : rings) {
        for (int h = 0; h < count; ++h, ++k)
            EXPECT_NEAR(holes[k].radius(), radii[ring], 1e-12);
        ++ring;
    }
}

// These values fit a simple growth rule: the gap to the next ring equals the spacing of holes
// along the current one, 6.2828 * r / n. From ring 1 with n = 5 the factor is 1 + 1.25656 =
// 2.25656, and from ring 2 with n = 10 it is 1.62828, giving 3.674312. The whole set is then
// scaled so that ring 10 lies at 6.6666, which puts ring 1 at 6.6666 / 16.125761 = 0.413413.
const std::vector<double> run1Radii{0.413413, 0.932891, 1.519008, 2.155250, 2.832300,
                                    3.544091, 4.286319, 5.055750, 5.849856, 6.666600};
const std::vector<double> run1Relative{1,        2.256560,  3.674312,  5.213309,  6.851018,
                                       8.572761, 10.368126, 12.229293, 14.150149, 16.125761};
const std::vector<double> run3Radii{1.028212, 2.104887, 3.049500, 3.847808, 4.519336,
                                    5.087218, 5.571490, 5.988211, 6.349968, 6.666600};
const std::vector<double> run3Relative{1,        2.047133, 2.965828, 3.742233, 4.395335,
                                       4.947636, 5.418621, 5.823908, 6.175739, 6.483683};
const std::vector<double> evenTable{0.666667, 1.333333, 2.000000, 2.666667, 3.333333,
                                    4.000000, 4.666667, 5.333333, 6.000000, 6.666667};

// The last argument builds the test names from the mode, so a mode may appear just once in this
// list.
INSTANTIATE_TEST_SUITE_P(Defaults, DefaultRadii,
                         ::testing::Values(RadiusCase{LayoutMode::Run1, run1Radii, run1Relative},
                                           RadiusCase{LayoutMode::Run2, evenTable, {}},
                                           RadiusCase{LayoutMode::Run3, run3Radii, run3Relative},
                                           RadiusCase{LayoutMode::Run4, evenTable, {}}),
                         [](const auto& info) { return std::string(modeName(info.param.mode)); });

// The first three holes (ring 1) and the last hole.
struct KnownHoles {
    LayoutMode mode;
    std::vector<Hole> firstThree;
    // Includes the centre hole: 5 + 10 + ... + 50 = 275 ring holes and 1 make 276 for Run1 and
    // Run2.
    int total;
};

void PrintTo(const KnownHoles& c, std::ostream* os) { *os << modeName(c.mode); }

class FirstAndLastHoles : public ::testing::TestWithParam<KnownHoles> {};

TEST_P(FirstAndLastHoles, StartOnTheXAxisAndEndAtTheCentre) {
    const auto& c = GetParam();
    const auto holes = runWith(c.mode, Params{}).holes();
    ASSERT_EQ(int(holes.size()), c.total);
    for (size_t k = 0; k < 3; ++k) {
        EXPECT_NEAR(holes[k].x, c.firstThree[k].x, six) << k;
        EXPECT_NEAR(holes[k].y, c.firstThree[k].y, six) << k;
    }
    // Exact comparisons: angle 0 must give a y of exactly zero, and the centre must not pick up a
    // rounding remainder.
    EXPECT_EQ(holes[0].y, 0.0);
    EXPECT_EQ(holes.back().x, 0.0);
    EXPECT_EQ(holes.back().y, 0.0);
}

// Shared by Run2 and Run4, which have the same first radius and five holes in ring 1. The second
// hole is at angle 6.2828 / 5 = 1.25656.
const std::vector<Hole> evenFirstThree{{0.666667, 0}, {0.206060, 0.634022}, {-0.539284, 0.391940}};

INSTANTIATE_TEST_SUITE_P(
    Defaults, FirstAndLastHoles,
    ::testing::Values(KnownHoles{LayoutMode::Run1,
                                 {{0.413413, 0}, {0.127782, 0.393169}, {-0.334421, 0.243050}},
                                 276},
                      KnownHoles{LayoutMode::Run2, evenFirstThree, 276},
                      KnownHoles{LayoutMode::Run3,
                                 {{1.028212, 0}, {0.317810, 0.977863}, {-0.831748, 0.604496}},
                                 312},
                      KnownHoles{LayoutMode::Run4, evenFirstThree, 312}),
    [](const auto& info) { return std::string(modeName(info.param.mode)); });

// Radii for other parameters, from the edge-case lists.
struct RadiusExample {
    std::string name;
    LayoutMode mode;
    Params params;
    std::vector<double> radii;  // all rings, or only the first when `firstOnly`
    // Lets a row give a single value where the full radius table would add little.
    bool firstOnly = false;
};

void PrintTo(const RadiusExample& c, std::ostream* os) { *os << c.name; }

class RadiusExamples : public ::testing::TestWithParam<RadiusExample> {};

TEST_P(RadiusExamples, OuterRingRadius) {
    const auto& c = GetParam();
    auto radii = ringRadii(runWith(c.mode, c.params));
    // An empty result would be padded with 0.0 here and then fail the comparison, so a missing
    // ring is still noticed.
    if (c.firstOnly) radii.resize(1);
    expectNear(radii, c.radii, six);
}

// The rows separate what each parameter affects. Changing the second one from 5 to 2.5 leaves the
// growth radii as they were, whereas changing the third does move them: Run1 ring 1 drops to
// 6.6666 / 115.544710 = 0.057697. At 7.5 tiers Run3 has 7 rings, so its divisor is the seventh
// entry of the relative table, 5.418621. Test names may hold only letters, digits and underscores,
// hence 2_5 for 2.5.
INSTANTIATE_TEST_SUITE_P(
    EdgeCases, RadiusExamples,
    ::testing::Values(
        RadiusExample{"Run1_tiers2", LayoutMode::Run1, {2, 5, 5, 1}, {2.954320, 6.6666}},
        RadiusExample{"Run2_tiers2", LayoutMode::Run2, {2, 5, 5, 1}, {3.333333, 6.666667}},
        RadiusExample{"Run3_tiers2", LayoutMode::Run3, {2, 5, 5, 1}, {3.256554, 6.6666}},
        RadiusExample{"Run4_tiers2", LayoutMode::Run4, {2, 5, 5, 1}, {3.333333, 6.666667}},
        RadiusExample{
            "Run1_add2_5", LayoutMode::Run1, {10, 5, 2.5, 1}, {6.6666 / 115.544710}, true},
        RadiusExample{"Run1_add2_5_ring1", LayoutMode::Run1, {10, 5, 2.5, 1}, {0.057697}, true},
        RadiusExample{"Run3_add2_5", LayoutMode::Run3, {10, 5, 2.5, 1}, {6.6666 / 13.314648}, true},
        RadiusExample{"Run3_add2_5_ring1", LayoutMode::Run3, {10, 5, 2.5, 1}, {0.500697}, true},
        RadiusExample{"Run1_start2_5", LayoutMode::Run1, {10, 2.5, 5, 1}, run1Radii},
        RadiusExample{"Run3_start2_5", LayoutMode::Run3, {10, 2.5, 5, 1}, run3Radii},
        RadiusExample{"Run3_start5_5", LayoutMode::Run3, {10, 5.5, 5, 1}, run3Radii},
        RadiusExample{"Run1_tiers10_5", LayoutMode::Run1, {10.5, 5, 5, 1}, run1Radii},
        RadiusExample{"Run3_tiers10_5", LayoutMode::Run3, {10.5, 5, 5, 1}, run3Radii},
        RadiusExample{"Run2_tiers10_5", LayoutMode::Run2, {10.5, 5, 5, 1}, evenRadii(10.5)},
        RadiusExample{"Run4_tiers10_5", LayoutMode::Run4, {10.5, 5, 5, 1}, evenRadii(10.5)},
        RadiusExample{"Run3_tiers7_5", LayoutMode::Run3, {7.5, 5, 5, 1}, {6.6666 / 5.418621}, true},
        RadiusExample{"Run4_tiers7_5", LayoutMode::Run4, {7.5, 5, 5, 1}, evenRadii(7.5)}),
    [](const auto& info) { return info.param.name; });

// For 7.5 tiers the even modes place ring 7 at 7 * (10 / 7.5) / 1.5 = 6.222222. The tight
// tolerance on the growth modes also tells 6.6666 from 6.666667.
TEST(RadiusExamples, OuterRingForFractionalTiers) {
    // The growth modes keep the outer ring at 6.6666; the even modes move it in.
    const auto run3 = ringRadii(runWith(LayoutMode::Run3, {7.5, 5, 5, 1}));
    ASSERT_EQ(run3.size(), 7u);
    EXPECT_NEAR(run3.back(), 6.6666, 1e-12);
    const auto run1 = ringRadii(runWith(LayoutMode::Run1, {10.5, 5, 5, 1}));
    ASSERT_EQ(run1.size(), 10u);
    EXPECT_NEAR(run1.back(), 6.6666, 1e-12);
    EXPECT_NEAR(ringRadii(runWith(LayoutMode::Run2, {10.5, 5, 5, 1})).back(), 6.349206, six);
    EXPECT_NEAR(ringRadii(runWith(LayoutMode::Run4, {7.5, 5, 5, 1})).back(), 6.222222, six);
    EXPECT_NEAR(evenRadii(10.5)[0], 0.634921, six);
}

TEST(RadiusExamples, TenAndAHalfTiersGiveTheTenTierLayoutInTheGrowthModes) {
    for (LayoutMode mode : {LayoutMode::Run1, LayoutMode::Run3}) {
        SCOPED_TRACE(modeName(mode));
        const auto ten = runWith(mode, {10, 5, 5, 1}).holes();
        const auto tenAndAHalf = runWith(mode, {10.5, 5, 5, 1}).holes();
        ASSERT_EQ(ten.size(), tenAndAHalf.size());
        for (size_t k = 0; k < ten.size(); ++k) {
            // Equal to the last bit, which holds only if the fraction of tiers is dropped before
            // it enters any calculation of the growth modes.
            EXPECT_EQ(ten[k].x, tenAndAHalf[k].x);
            EXPECT_EQ(ten[k].y, tenAndAHalf[k].y);
        }
    }
}

// The first hole of every ring lies on the positive x-axis, y exactly 0, and
// the holes of a ring follow with growing angle.
class RingStart : public ::testing::TestWithParam<std::pair<LayoutMode, Params>> {};

TEST_P(RingStart, IsOnThePositiveXAxis) {
    const auto& [mode, params] = GetParam();
    const auto holes = runWith(mode, params).holes();
    // The flag must match the ctr parameter, or the centre hole would be handled as part of a ring
    // and fail the x > 0 check.
    const auto rings = holesPerRing(holes, params.ctr == 1);
    size_t k = 0;
    for (int count : rings) {
        EXPECT_EQ(holes[k].y, 0.0) << "hole " << k;
        EXPECT_GT(holes[k].x, 0.0) << "hole " << k;
        // Needs angle() to count on from 0 past pi; the negative angles that atan2 gives for the
        // lower half would break the growing order.
        for (int h = 1; h < count; ++h)
            EXPECT_GT(holes[k + h].angle(), holes[k + h - 1].angle());
        k += size_t(count);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Modes, RingStart,
    ::testing::Values(std::pair{LayoutMode::Run1, Params{}}, std::pair{LayoutMode::Run2, Params{}},
                      std::pair{LayoutMode::Run3, Params{}}, std::pair{LayoutMode::Run4, Params{}},
                      std::pair{LayoutMode::Run1, Params{10.5, 2.5, 2.5, 0}},
                      std::pair{LayoutMode::Run2, Params{10.5, 2.5, 2.5, 0}},
                      std::pair{LayoutMode::Run3, Params{7.5, 5.5, 2.5, 0}},
                      std::pair{LayoutMode::Run4, Params{7.5, 5.5, 2.5, 0}}),
    [](const auto& info) {
        // The index is added because each mode occurs twice in the list and test names must be
        // unique.
        return std::string(modeName(info.param.first)) + "_" + std::to_string(info.index);
    });

// Angles within a ring: 6.2828 / n apart, never 2π / n.
std::vector<double> anglesOfRing(const std::vector<Hole>& holes, int ring) {
    const auto rings = holesPerRing(holes, false);
    // Rings are numbered from 1, so k skips the holes of the rings before the wanted one. Ring 10
    // of the default Run2 layout starts at slot 5 + 10 + ... + 45 = 225.
    size_t k = 0;
    for (int i = 0; i < ring - 1; ++i)
        k += size_t(rings[size_t(i)]);
    std::vector<double> out;
    for (int h = 0; h < rings[size_t(ring - 1)]; ++h)
        out.push_back(holes[k + size_t(h)].angle());
    return out;
}

TEST(RingAngles, DivisorTwoGivesZeroAnd3_1414) {
    for (LayoutMode mode :
         {LayoutMode::Run1, LayoutMode::Run2, LayoutMode::Run3, LayoutMode::Run4}) {
        SCOPED_TRACE(modeName(mode));
        const auto angles = anglesOfRing(runWith(mode, {2, 2, 2, 1}).holes(), 1);
        ASSERT_EQ(angles.size(), 2u);
        EXPECT_EQ(angles[0], 0.0);
        // Half of 6.2828 is 3.1414, about 0.0002 less than pi, so this tolerance rejects a layout
        // that divides the true full circle.
        EXPECT_NEAR(angles[1], 3.1414, 1e-12);
    }
}

TEST(RingAngles, DivisorFive) {
    const auto angles = anglesOfRing(runWith(LayoutMode::Run2, Params{}).holes(), 1);
    const std::vector<double> expected{0, 1.25656, 2.51312, 3.76968, 5.02624};
    ASSERT_EQ(angles.size(), expected.size());
    for (size_t k = 0; k < expected.size(); ++k)
        EXPECT_NEAR(angles[k], expected[k], 1e-12);
}

// The step is 6.2828 / 7.5 = 0.837707. Hole 8 lies at 7 * 0.837707 = 5.863947 and a ninth would
// pass the full turn at 6.701653, so 8 holes fit. About half a step, 0.419239, remains before the
// first hole.
TEST(RingAngles, FractionalDivisorSevenAndAHalf) {
    // addnum 2.5: ring 2 has the divisor 7.5 and gets 8 holes.
    for (LayoutMode mode :
         {LayoutMode::Run1, LayoutMode::Run2, LayoutMode::Run3, LayoutMode::Run4}) {
        SCOPED_TRACE(modeName(mode));
        const auto angles = anglesOfRing(runWith(mode, {10, 5, 2.5, 1}).holes(), 2);
        ASSERT_EQ(angles.size(), 8u);
        for (size_t k = 1; k < angles.size(); ++k)
            EXPECT_NEAR(angles[k] - angles[k - 1], 0.837707, six);
        EXPECT_NEAR(angles.back(), 5.863947, six);
        EXPECT_NEAR(2 * std::numbers::pi - angles.back(), 0.419239, six);
    }
}

// The last of 50 holes lies at 49 * 0.125656 = 6.157144. The gap back to the first exceeds a
// normal step by 2 pi - 6.2828 = 0.000385.
TEST(RingAngles, WholeDivisorLeavesTheExtraGapBeforeTheFirstHole) {
    const auto angles = anglesOfRing(runWith(LayoutMode::Run2, Params{}).holes(), 10);  // n = 50
    ASSERT_EQ(angles.size(), 50u);
    const double step = 6.2828 / 50;
    EXPECT_NEAR(angles[1] - angles[0], step, 1e-12);
    EXPECT_NEAR((2 * std::numbers::pi - angles.back()) - step, 0.000385, six);
}

TEST(RingLayouts, NoCentreEndsWithTheLastHoleOfTheOuterRing) {
    struct Case {
        LayoutMode mode;
        int count;
        int lastRingHoles;
    };
    for (const Case c : {Case{LayoutMode::Run1, 275, 50}, Case{LayoutMode::Run2, 275, 50},
                         Case{LayoutMode::Run3, 311, 58}, Case{LayoutMode::Run4, 311, 58}}) {
        SCOPED_TRACE(modeName(c.mode));
        const auto holes = runWith(c.mode, {10, 5, 5, 0}).holes();
        ASSERT_EQ(int(holes.size()), c.count);
        // The two outer radii, 6.6666 and 6.666667, differ by about 0.00007, so the tolerance of
        // 1e-12 does tell the two kinds of mode apart.
        const double outer =
            (c.mode == LayoutMode::Run1 || c.mode == LayoutMode::Run3) ? 6.6666 : 10 / 1.5;
        EXPECT_NEAR(holes.back().radius(), outer, 1e-12);
        // Holes count from angle 0, so the last one is a step short of the turn: for 58 holes, 57
        // * (6.2828 / 58) = 6.174476.
        EXPECT_NEAR(holes.back().angle(), (c.lastRingHoles - 1) * (6.2828 / c.lastRingHoles), 1e-9);
        // The same table as with the centre hole, less its last slot.
        const auto withCentre = runWith(c.mode, Params{}).holes();
        // Asking for the centre must add one slot at the end and leave the earlier slots in place,
        // which makes the comparison by index valid.
        ASSERT_EQ(withCentre.size(), holes.size() + 1);
        for (size_t k = 0; k < holes.size(); ++k)
            EXPECT_EQ(withCentre[k].x, holes[k].x);
    }
}

}  // namespace
}  // namespace holelayout::test
