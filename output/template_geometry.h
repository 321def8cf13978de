#pragma once

#include <vector>

#include "design/design_state.h"

namespace holelayout {

// One disc of the printed template, in inches from the top-left corner of
// the printable area, y downward, single precision.
struct TemplateDisc {
    float x;
    float y;
    float radius;
};

// Where the design's centre lands on the single page: 4 in from the left
// and 5.5 in from the top of the printable area.
inline constexpr double templateCentreX = 4;
inline constexpr double templateCentreY = 5.5;

// One disc per recorded hole in table order: centre (4 + inch x, 5.5 + inch y)
// from the three-decimal inch values the NC program holds, computed in double
// and rounded once to single precision; radius the hole size. The design y is
// added unchanged, so the page is the window's picture mirrored top to bottom.
std::vector<TemplateDisc> templateDiscs(const DesignState& state);

}  // namespace holelayout
