#pragma once

#include <span>
#include <string>
#include <string_view>

#include "design/design_state.h"
#include "design/layout_modes.h"

namespace holelayout {

// One checked-in NC program: the start-up design, laid out by one mode, with
// the radius changed after the run where it is not the start-up radius.
struct GoldenCase {
    std::string_view fileName;
    LayoutMode mode;
    double rad;
};

std::span<const GoldenCase> goldenCases();

// Sets state to the design of a case: defaults, the layout run, then the radius.
void layOutGolden(const GoldenCase& goldenCase, DesignState& state);

// The NC program of a case, exactly as Make NC writes it.
std::string goldenProgram(const GoldenCase& goldenCase);

}  // namespace holelayout
