// The printed template's discs: centre (4 + inch x, 5.5 + inch y)
// from the three-decimal inch values, one rounding to single precision.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "layout_test_support.h"
#include "output/inch_text.h"
#include "output/template_geometry.h"

namespace holelayout::test {
namespace {

struct DiscCase {
    double rad;
    Hole hole;
    double x;  // the page position, as the double sum it is
    double y;
};

void PrintTo(const DiscCase& c, std::ostream* os) {
    *os << "rad " << c.rad << " hole (" << c.hole.x << ", " << c.hole.y << ")";
}

class TemplateDiscs : public ::testing::TestWithParam<DiscCase> {};

TEST_P(TemplateDiscs, CentresAtTheTemplatePositions) {
    const auto& c = GetParam();
    const auto discs = templateDiscs(*stateWith(c.rad, {c.hole}));
    ASSERT_EQ(discs.size(), 1u);
    EXPECT_EQ(discs[0].x, static_cast<float>(c.x));
    EXPECT_EQ(discs[0].y, static_cast<float>(c.y));
    EXPECT_EQ(discs[0].radius, 0.02f);
}

INSTANTIATE_TEST_SUITE_P(
    PageCentres, TemplateDiscs,
    ::testing::Values(DiscCase{1.5, {6.6666, 0}, 5.5, 5.5},
                      DiscCase{1.5, {-3.3333, 5.7735}, 4 + -0.75, 5.5 + 1.299},
                      DiscCase{1.5, {0, 0}, 4, 5.5}, DiscCase{-7.25, {0, 0}, 4, 5.5},
                      DiscCase{-1.5, {-3.3333, 5.7735}, 4 + 0.75, 5.5 - 1.299}));

TEST(TemplateDiscs, LatticeCornerBelowThePageCentre) {
    const auto discs = templateDiscs(*stateWith(1.5, {{-3.3333, 5.7735}}));
    EXPECT_NEAR(discs[0].x, 3.25, 1e-6);
    EXPECT_NEAR(discs[0].y, 6.799, 1e-6);  // below the centre on the page
}

TEST(TemplateDiscs, RadiusIsTheHoleSize) {
    auto state = stateWith(1.5, {{6.6666, 0}, {0, 0}});
    for (const auto& d : templateDiscs(*state))
        EXPECT_EQ(d.radius, 0.02f);
    state->siz = HoleSize{"0.1", 0.1};
    for (const auto& d : templateDiscs(*state))
        EXPECT_EQ(d.radius, 0.1f);
    state->siz = HoleSize{" 0.05", 0.05};
    for (const auto& d : templateDiscs(*state))
        EXPECT_EQ(d.radius, 0.05f);
}

TEST(TemplateDiscs, NoRunNoDiscs) {
    auto state = std::make_unique<DesignState>();
    loadDefaults(*state);
    EXPECT_TRUE(templateDiscs(*state).empty());
}

// Every disc of a run, in table order and only up to nholes, is the single
// precision of the double sum of 4 or 5.5 and the value of the inch text.
TEST(TemplateDiscs, WholeRunInTableOrder) {
    const RunResult run = runWith(LayoutMode::Run3, Params{});
    run.state->xpos[size_t(run.state->nholes)] = 1e9;  // not read
    const auto discs = templateDiscs(*run.state);
    ASSERT_EQ(int(discs.size()), run.state->nholes);
    int roundedOnce = 0;
    for (size_t k = 0; k < discs.size(); ++k) {
        const std::string xt = inchtext(*run.state, run.state->xpos[k]);
        const std::string yt = inchtext(*run.state, run.state->ypos[k]);
        const double xv = std::strtod(xt.c_str(), nullptr);
        const double yv = std::strtod(yt.c_str(), nullptr);
        EXPECT_EQ(discs[k].x, static_cast<float>(4 + xv)) << k;
        EXPECT_EQ(discs[k].y, static_cast<float>(5.5 + yv)) << k;
        roundedOnce += static_cast<float>(4 + xv) != 4.0f + static_cast<float>(xv);
        roundedOnce += static_cast<float>(5.5 + yv) != 5.5f + static_cast<float>(yv);
    }
    // The run holds centres where rounding the parts first would differ.
    EXPECT_GT(roundedOnce, 0);
    EXPECT_EQ(discs.back().x, 4.0f);
    EXPECT_EQ(discs.back().y, 5.5f);
}

TEST(TemplateDiscs, RadiusIsAppliedAtOutputTime) {
    auto state = stateWith(1.5, {{6.666, 6.666}});
    EXPECT_EQ(templateDiscs(*state)[0].x, 5.5f);
    state->rad = 3;
    EXPECT_EQ(templateDiscs(*state)[0].x, 7.0f);
    EXPECT_EQ(templateDiscs(*state)[0].y, 8.5f);
}

}  // namespace
}  // namespace holelayout::test
