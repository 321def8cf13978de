#include "output/template_geometry.h"

#include <cmath>
#include <limits>

#include "output/inch_text.h"

namespace holelayout {

namespace {

// Single precision; a value beyond its range becomes an infinity of the
// same sign, where a plain conversion would be undefined.
float toSingle(double value) {
    if (std::abs(value) <= std::numeric_limits<float>::max()) return static_cast<float>(value);
    if (std::isnan(value)) return std::numeric_limits<float>::quiet_NaN();
    const float infinity = std::numeric_limits<float>::infinity();
    return value > 0 ? infinity : -infinity;
}

}  // namespace

std::vector<TemplateDisc> templateDiscs(const DesignState& state) {
    std::vector<TemplateDisc> discs;
    discs.reserve(size_t(state.nholes));
    const float radius = toSingle(state.siz.value);
    for (int i = 0; i < state.nholes; ++i) {
        const float x = toSingle(templateCentreX + inchTextValue(state, state.xpos[i]));
        const float y = toSingle(templateCentreY + inchTextValue(state, state.ypos[i]));
        discs.push_back({x, y, radius});
    }
    return discs;
}

}  // namespace holelayout
