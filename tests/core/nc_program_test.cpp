// The NC drilling program, byte for byte.

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "layout_test_support.h"
#include "output/inch_text.h"
#include "output/nc_program.h"

namespace holelayout::test {
namespace {

// Pins the text that ncProgram makes from a DesignState: seven fixed opening lines, one drill
// cycle per recorded hole in table order, and three closing lines, each ended by CR LF. Some cases
// build a state from given holes with stateWith and compare the whole program; real layouts come
// from runWith and are split by lines(), which puts the first hole at index 7. The result is empty
// when an inch value overflows. The C locale is the one process-wide setting changed here, and the
// test that changes it puts it back.
const std::string header =
    "(Use text processor to replace codes not of your machine)\r\n"
    "G20 G40 G80\r\n"
    "G90\r\n"
    "G92 X0 Y0 Z0\r\n"
    "F20 S2000\r\n"
    "M03\r\n"
    "G00 Z0.1\r\n";
const std::string trailer =
    "G00 Z1\r\n"
    "G00 X0 Y0 Z0\r\n"
    "M30\r\n";

// A tail without CR LF is kept and marked, so it fails a comparison instead of passing as a
// complete line. A program that ends in CR LF gives no empty entry at the end, while two breaks in
// a row do give an empty string.
std::vector<std::string> lines(const std::string& program) {
    std::vector<std::string> out;
    size_t start = 0;
    while (start < program.size()) {
        const size_t end = program.find("\r\n", start);
        if (end == std::string::npos) {
            out.push_back(program.substr(start) + "<no CR LF>");
            break;
        }
        out.push_back(program.substr(start, end - start));
        start = end + 2;
    }
    return out;
}

// The 7 header and 3 trailer lines explain the holes + 10. A failing ASSERT leaves this helper but
// not the calling test, which goes on with its next statement.
void expectWellFormed(const std::string& program, int holes) {
    // As unsigned char a byte above 127 keeps its value; a signed char would turn negative and
    // slip under the limit.
    for (unsigned char c : program)
        ASSERT_LT(c, 128u);
    EXPECT_EQ(program.substr(program.size() - 2), "\r\n");
    const auto all = lines(program);
    ASSERT_EQ(int(all.size()), holes + 10);
    for (const auto& line : all) {
        // Splitting at CR LF pairs leaves a lone CR or LF inside a line, where this finds it.
        EXPECT_EQ(line.find_first_of("\r\n"), std::string::npos) << line;
        EXPECT_FALSE(line.empty());
    }
    EXPECT_EQ(program.substr(0, header.size()), header);
    EXPECT_EQ(program.substr(program.size() - trailer.size()), trailer);
}

TEST(NcProgram, FixedLines) {
    EXPECT_EQ(header.size(), 117u);
    EXPECT_EQ(trailer.size(), 27u);
    auto state = std::make_unique<DesignState>();  // no layout run yet
    const auto program = ncProgram(*state);
    ASSERT_TRUE(program.has_value());
    EXPECT_EQ(program->size(), 144u);
    EXPECT_EQ(*program, header + trailer);
    expectWellFormed(*program, 0);
}

struct HoleLineCase {
    double rad;
    Hole hole;
    const char* line;
};

void PrintTo(const HoleLineCase& c, std::ostream* os) { *os << c.line; }

class HoleLines : public ::testing::TestWithParam<HoleLineCase> {};

TEST_P(HoleLines, OneDrillCycleBetweenHeaderAndTrailer) {
    const auto& c = GetParam();
    const auto program = ncProgram(*stateWith(c.rad, {c.hole}));
    ASSERT_TRUE(program.has_value());
    EXPECT_EQ(*program, header + c.line + "\r\n" + trailer);
}

// The coordinates agree with position * radius / 6.666 at three decimals: 6.6666 * 5000 / 6.666 =
// 5000.45005 gives 5000.45. Trailing zeros go, but one decimal stays, as in 3.0. At radius -1.5 a
// zero coordinate multiplies to negative zero, which has to print without a sign.
INSTANTIATE_TEST_SUITE_P(
    DrillingLines, HoleLines,
    ::testing::Values(HoleLineCase{1.5, {6.6666, 0}, "G81 X1.5 Y0.0 Z-0.3 R0.1"},
                      HoleLineCase{1.5, {-3.3333, 5.7735}, "G81 X-0.75 Y1.299 Z-0.3 R0.1"},
                      HoleLineCase{-1.5, {-3.3333, 5.7735}, "G81 X0.75 Y-1.299 Z-0.3 R0.1"},
                      HoleLineCase{1.5, {0, 0}, "G81 X0.0 Y0.0 Z-0.3 R0.1"},
                      HoleLineCase{123.25, {0, 0}, "G81 X0.0 Y0.0 Z-0.3 R0.1"},
                      HoleLineCase{-1.5, {0, 0}, "G81 X0.0 Y0.0 Z-0.3 R0.1"},
                      HoleLineCase{5000, {6.6666, 0}, "G81 X5000.45 Y0.0 Z-0.3 R0.1"},
                      HoleLineCase{1.5, {6.666, 0}, "G81 X1.5 Y0.0 Z-0.3 R0.1"},
                      HoleLineCase{3, {6.666, 0}, "G81 X3.0 Y0.0 Z-0.3 R0.1"},
                      HoleLineCase{-1.5, {6.666, 0}, "G81 X-1.5 Y0.0 Z-0.3 R0.1"}));

TEST(NcProgram, ReadsOnlyTheRecordedSlots) {
    auto state = stateWith(1.5, {{6.6666, 0}, {0, 0}});
    // Slots from nholes upward hold what a larger run left, or worse.
    state->xpos[2] = std::nan("");
    state->ypos[2] = 1e308;
    state->xpos[5000] = HUGE_VAL;
    const auto program = ncProgram(*state);
    ASSERT_TRUE(program.has_value());
    EXPECT_EQ(*program,
              header + "G81 X1.5 Y0.0 Z-0.3 R0.1\r\nG81 X0.0 Y0.0 Z-0.3 R0.1\r\n" + trailer);
}

TEST(NcProgram, DefaultRunInTableOrder) {
    const RunResult run = runWith(LayoutMode::Run1, Params{});
    const auto program = ncProgram(*run.state);
    ASSERT_TRUE(program.has_value());
    expectWellFormed(*program, 276);
    const auto all = lines(*program);
    // Both sides depend on inchtext here, so the loop proves order and line form; the literal
    // lines below pin the digits.
    for (int k = 0; k < 276; ++k) {
        EXPECT_EQ(all[size_t(7 + k)], "G81 X" + inchtext(*run.state, run.state->xpos[size_t(k)]) +
                                          " Y" + inchtext(*run.state, run.state->ypos[size_t(k)]) +
                                          " Z-0.3 R0.1");
    }
    EXPECT_EQ(all[7], "G81 X0.093 Y0.0 Z-0.3 R0.1");      // 0.413413 design units at 1.5 in
    EXPECT_EQ(all[7 + 275], "G81 X0.0 Y0.0 Z-0.3 R0.1");  // the centre hole last

    // The radius is applied at output time: the same table at rad 3.
    run.state->rad = 3;
    const auto doubled = ncProgram(*run.state);
    ASSERT_TRUE(doubled.has_value());
    EXPECT_EQ(lines(*doubled)[7], "G81 X0.186 Y0.0 Z-0.3 R0.1");
}

TEST(NcProgram, FullTable) {
    // Rings of 5, 10, 15 and so on would need 5 * 1035 = 5175 holes for 45 tiers, yet the recorded
    // count stops at 5001.
    const RunResult run = runWith(LayoutMode::Run2, {45, 5, 5, 1});
    ASSERT_EQ(run.state->nholes, 5001);
    const auto program = ncProgram(*run.state);
    ASSERT_TRUE(program.has_value());
    expectWellFormed(*program, 5001);
}

TEST(NcProgram, RefusesInchValuesThatOverflow) {
    EXPECT_FALSE(ncProgram(*stateWith(1e308, {{6.6666, 0}})).has_value());
    EXPECT_FALSE(ncProgram(*stateWith(1e308, {{0, 0}, {0, -6.6666}})).has_value());
    EXPECT_FALSE(ncProgram(*stateWith(-1e308, {{6.6666, 6.6666}})).has_value());
    // The centre stays finite at any radius; large finite values are written out.
    const auto centre = ncProgram(*stateWith(1e308, {{0, 0}}));
    ASSERT_TRUE(centre.has_value());
    EXPECT_EQ(*centre, header + "G81 X0.0 Y0.0 Z-0.3 R0.1\r\n" + trailer);
    const auto state = stateWith(1e300, {{6.666, 0}});
    const auto huge = ncProgram(*state);
    ASSERT_TRUE(huge.has_value());
    const std::string line = lines(*huge)[7];
    EXPECT_EQ(line, "G81 X" + inchtext(*state, 6.666) + " Y0.0 Z-0.3 R0.1");
    EXPECT_GT(line.size(), 300u);
    EXPECT_EQ(line.find_first_of("eE,"), std::string::npos);
}

TEST(NcProgram, IgnoresACommaLocale) {
    // Copied into a string because a later setlocale call may overwrite the text behind the
    // returned pointer.
    const std::string before = std::setlocale(LC_ALL, nullptr);
    const char* found = nullptr;
    for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "fr_FR.utf8",
                             "nl_NL.UTF-8", "ru_RU.UTF-8", "de_DE", "fr_FR"}) {
        if (std::setlocale(LC_ALL, name) != nullptr) {
            found = name;
            break;
        }
    }
    if (found == nullptr) GTEST_SKIP() << "no locale with a decimal comma is installed";
    const bool comma = std::localeconv()->decimal_point[0] == ',';
    const auto program = ncProgram(*stateWith(1.5, {{-3.3333, 5.7735}}));
    // Restored before the skip and the assertions below, which can leave the test early and would
    // otherwise pass the comma locale on to later tests.
    std::setlocale(LC_ALL, before.c_str());
    if (!comma) GTEST_SKIP() << found << " has no decimal comma";
    ASSERT_TRUE(program.has_value());
    EXPECT_EQ(*program, header + "G81 X-0.75 Y1.299 Z-0.3 R0.1\r\n" + trailer);
}

}  // namespace
}  // namespace holelayout::test
