/*
 * Derives the hole size's text from its number, so caption and printed radius start equal.
 */
#include "design/design_state.h"

#include "design/number_text.h"

namespace holelayout {

void loadDefaults(DesignState& state) {
    state.addnum = 5;
    state.tiers = 10;
    state.rad = 1.5;
    state.stnum = 5;
    state.ctr = 1;
    state.siz = HoleSize{numberText(0.02), 0.02};
}

}  // namespace holelayout
