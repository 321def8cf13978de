#include "output/template_geometry.h"

#include "output/inch_text.h"

namespace holelayout {

std::vector<TemplateDisc> templateDiscs(const DesignState& state) {
    std::vector<TemplateDisc> discs;
    discs.reserve(size_t(state.nholes));
    const auto radius = static_cast<float>(state.siz.value);
    for (int i = 0; i < state.nholes; ++i) {
        const auto x = static_cast<float>(templateCentreX + inchTextValue(state, state.xpos[i]));
        const auto y = static_cast<float>(templateCentreY + inchTextValue(state, state.ypos[i]));
        discs.push_back({x, y, radius});
    }
    return discs;
}

}  // namespace holelayout
