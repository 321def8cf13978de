// Run5, the triangular lattice.

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "layout_test_support.h"

namespace holelayout::test {
namespace {

// Checks the hole table that runWith fills for LayoutMode::Run5: row sizes, positions, order,
// symmetry and the cut at the keep circle. The tests take the holes in table order and hold them
// against literal values or the rule of the lattice. Order matters, because a row is recognised
// only as a run of neighbouring entries with equal y. The last test compares whole tables between
// runs instead.
constexpr double six = 1e-6;

// Kept holes of consecutive rows (runs of equal y), in table order.
std::vector<int> holesPerRow(const std::vector<Hole>& holes) {
    std::vector<int> rows;
    for (size_t k = 0; k < holes.size(); ++k) {
        // The comparison is exact, so a row that keeps no hole gets no entry, and an empty table
        // gives an empty list.
        if (k == 0 || holes[k].y != holes[k - 1].y) rows.push_back(0);
        ++rows.back();
    }
    return rows;
}

TEST(Run5, KeptHolesPerRowForTenTiers) {
    // m = 0 .. 11 above the axis, then m = 1 .. 11 below; rows 12 and 13 keep none.
    const std::vector<int> kept{19, 20, 19, 20, 19, 18, 17, 16, 15, 12, 9, 6};
    std::vector<int> expected(kept);
    // Starting at begin() + 1 counts the axis row once: 23 entries that add up to 2 × 190 − 19 =
    // 361.
    expected.insert(expected.end(), kept.begin() + 1, kept.end());

    const RunResult run = runWith(LayoutMode::Run5, Params{});
    const auto holes = run.holes();
    EXPECT_EQ(holesPerRow(holes), expected);
    EXPECT_EQ(run.state->nholes, 361);

    // Rows at ±m lie m row steps (0.577333) from the axis; odd m are shifted.
    std::vector<double> rowY;
    std::vector<double> firstX;
    for (size_t k = 0; k < holes.size(); ++k) {
        if (k == 0 || holes[k].y != holes[k - 1].y) {
            rowY.push_back(holes[k].y);
            firstX.push_back(holes[k].x);
        }
    }
    const double pitch = 10.0 / 15;
    for (size_t row = 0; row < rowY.size(); ++row) {
        // Entry 11 is the top row, so entry 12 maps to m = -1 and entry 22 to m = -11.
        const int m = row < 12 ? int(row) : -int(row - 11);
        // The rounded step is about 3.3e-7 short, which grows to 3.7e-6 at m = 11, hence the wider
        // tolerance than in the next check.
        EXPECT_NEAR(rowY[row], m * 0.577333, 1e-5) << row;  // the step written to six decimals
        EXPECT_NEAR(rowY[row], m * (0.866 / 1.5), 1e-12) << row;
        const double halfPitches = firstX[row] / (pitch / 2);
        const bool shifted = std::abs(m) % 2 == 1;
        EXPECT_NEAR(halfPitches, std::round(halfPitches), 1e-9);
        // The axis row starts at x = -6, 18 half pitches out, and row m = 1 at -6.333333, 19 out.
        // abs comes before % because -19 % 2 is -1 in C++.
        EXPECT_EQ(std::abs(long(std::round(halfPitches))) % 2 == 1, shifted) << row;
    }
    // Within a row: left to right, one pitch apart.
    for (size_t k = 1; k < holes.size(); ++k) {
        if (holes[k].y == holes[k - 1].y) {
            EXPECT_NEAR(holes[k].x - holes[k - 1].x, pitch, 1e-12);
        }
    }
}

TEST(Run5, TwoTiersInOrder) {
    const std::vector<Hole> expected{{-3.333333, 0},        {0, 0},
                                     {3.333333, 0},         {-5, 2.886667},
                                     {-1.666667, 2.886667}, {1.666667, 2.886667},
                                     {5, 2.886667},         {0, 5.773333},
                                     {-5, -2.886667},       {-1.666667, -2.886667},
                                     {1.666667, -2.886667}, {5, -2.886667},
                                     {0, -5.773333}};
    const auto holes = runWith(LayoutMode::Run5, {2, 5, 5, 1}).holes();
    ASSERT_EQ(holes.size(), expected.size());
    for (size_t k = 0; k < holes.size(); ++k) {
        EXPECT_NEAR(holes[k].x, expected[k].x, six) << k;
        EXPECT_NEAR(holes[k].y, expected[k].y, six) << k;
    }
}

TEST(Run5, FirstLastAndCentreForTenTiers) {
    const auto holes = runWith(LayoutMode::Run5, Params{}).holes();
    ASSERT_EQ(holes.size(), 361u);
    EXPECT_NEAR(holes.front().x, -6, 1e-12);
    EXPECT_EQ(holes.front().y, 0.0);
    EXPECT_NEAR(holes.back().x, 1.666667, six);
    EXPECT_NEAR(holes.back().y, -6.350667, six);
    // Nine pitches of 10 / 15 to the right of the first hole at -6.
    EXPECT_EQ(holes[9].x, 0.0);  // the 10th hole
    EXPECT_EQ(holes[9].y, 0.0);
    int centres = 0;
    for (const Hole& h : holes)
        centres += h.x == 0 && h.y == 0;
    EXPECT_EQ(centres, 1);
    // Every hole strictly inside the keep circle.
    for (const Hole& h : holes)
        EXPECT_LT(std::sqrt(h.x * h.x + h.y * h.y), 6.666);
}

bool contains(const std::vector<Hole>& holes, double x, double y) {
    for (const Hole& h : holes)
        if (std::fabs(h.x - x) < 1e-9 && std::fabs(h.y - y) < 1e-9) return true;
    return false;
}

class Run5Symmetry : public ::testing::TestWithParam<double> {};

TEST_P(Run5Symmetry, AboutBothAxes) {
    const auto holes = runWith(LayoutMode::Run5, {GetParam(), 5, 5, 1}).holes();
    for (const Hole& h : holes) {
        EXPECT_TRUE(contains(holes, -h.x, h.y)) << h.x << ", " << h.y;
        EXPECT_TRUE(contains(holes, h.x, -h.y)) << h.x << ", " << h.y;
    }
}

INSTANTIATE_TEST_SUITE_P(Tiers, Run5Symmetry, ::testing::Values(2.0, 3.0, 10.0, 7.5));

TEST(Run5, DropsThePointsJustOutsideTheKeepCircle) {
    const auto holes = runWith(LayoutMode::Run5, Params{}).holes();
    for (double sx : {-1.0, 1.0})
        for (double sy : {-1.0, 1.0}) {
            // At 6.66652 these points are beyond the limit 6.666 yet inside 10 / 1.5 = 6.666667,
            // so a layout using the latter as its radius would keep them and fail here.
            EXPECT_NEAR(std::hypot(3.333333, 5.773333), 6.66652, 1e-5);
            for (const Hole& h : holes)
                EXPECT_FALSE(std::fabs(h.x - sx * 3.333333) < six &&
                             std::fabs(h.y - sy * 5.773333) < six);
        }
    // The x-axis row keeps 2 × tiers − 1 holes: its end points at ±10 / 1.5 fail.
    EXPECT_FALSE(contains(holes, 10 / 1.5, 0));
    EXPECT_FALSE(contains(holes, -10 / 1.5, 0));
}

TEST(Run5, NoCentreHoleForSevenAndAHalfTiers) {
    const auto holes = runWith(LayoutMode::Run5, {7.5, 5, 5, 1}).holes();
    ASSERT_EQ(holes.size(), 206u);
    // With the pitch 10 / (1.5 × tiers) seen in the ten- and two-tier tables, 10 / 1.5 is 7.5
    // pitches here, so an axis row counted from that end steps over x = 0.
    for (const Hole& h : holes)
        EXPECT_FALSE(h.x == 0 && h.y == 0);
    // The shifted rows have a hole on the y-axis.
    int onYAxis = 0;
    for (const Hole& h : holes)
        onYAxis += std::fabs(h.x) < 1e-12;
    EXPECT_GT(onYAxis, 0);
}

TEST(Run5, StartNumberAndCentreHaveNoEffect) {
    const RunResult reference = runWith(LayoutMode::Run5, Params{});
    for (const Params p : {Params{10, 2, 5, 1}, Params{10, 15, 5, 0}, Params{10, 5, 5, 0},
                           Params{10, 5, 2.5, 1, 1.5}, Params{10, 5, 5, 1, -3}}) {
        const RunResult run = runWith(LayoutMode::Run5, p);
        // Stops on a different count, since the loop indexes both tables by this run's nholes.
        ASSERT_EQ(run.state->nholes, reference.state->nholes);
        for (int k = 0; k < run.state->nholes; ++k) {
            EXPECT_EQ(run.state->xpos[size_t(k)], reference.state->xpos[size_t(k)]);
            EXPECT_EQ(run.state->ypos[size_t(k)], reference.state->ypos[size_t(k)]);
        }
    }
}

}  // namespace
}  // namespace holelayout::test
