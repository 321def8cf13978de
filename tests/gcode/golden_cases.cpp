/*
 * Holds the table of golden cases and turns a case into its NC program. goldenProgram has
 * layOutGolden fill a fresh state, then passes that state to ncProgram, so no case inherits
 * anything from an earlier one.
 */
#include "tests/gcode/golden_cases.h"

#include <array>
#include <memory>
#include <stdexcept>

#include "output/nc_program.h"

namespace holelayout {

namespace {

constexpr std::array cases{
    GoldenCase{"run1.cnc", LayoutMode::Run1, 1.5},
    GoldenCase{"run2.cnc", LayoutMode::Run2, 1.5},
    GoldenCase{"run3.cnc", LayoutMode::Run3, 1.5},
    GoldenCase{"run4.cnc", LayoutMode::Run4, 1.5},
    GoldenCase{"run5.cnc", LayoutMode::Run5, 1.5},
    // A negative radius turns the pattern half a turn: every sign flips.
    GoldenCase{"run1-negative-radius.cnc", LayoutMode::Run1, -1.5},
};

}  // namespace

std::span<const GoldenCase> goldenCases() { return cases; }

void layOutGolden(const GoldenCase& goldenCase, DesignState& state) {
    loadDefaults(state);
    NullLayoutSink sink;
    runLayout(goldenCase.mode, state, sink);
    // Set last, so that loadDefaults cannot overwrite it and the layout still runs with the
    // start-up radius.
    state.rad = goldenCase.rad;
}

std::string goldenProgram(const GoldenCase& goldenCase) {
    const auto state = std::make_unique<DesignState>();  // 80 kB of hole table
    layOutGolden(goldenCase, *state);
    std::optional<std::string> program = ncProgram(*state);
    // An empty result becomes an exception, so callers never receive a missing program as text.
    if (!program) throw std::runtime_error("no NC program for " + std::string(goldenCase.fileName));
    return *std::move(program);
}

}  // namespace holelayout
