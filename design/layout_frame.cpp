/*
 * Keeps the drawing and the hole table in step during a run: begin resets both, plothole adds to
 * both and end reports the count. begin must come first, because the spacing shown for each hole
 * is computed there.
 */
#include "design/layout_frame.h"

namespace holelayout {

namespace {
constexpr int pureRed = 255;
constexpr int dotWidth = 2;
}  // namespace

double typicalSpacing(const DesignState& state) {
    return ((6.2828 / state.addnum) * state.rad) / 6.666;
}

LayoutFrame::LayoutFrame(DesignState& state, LayoutSink& sink) : state_(state), sink_(sink) {}

void LayoutFrame::begin() {
    sink_.clearDrawing();
    sink_.setDrawWidth(dotWidth);
    state_.nholes = 0;
    spacing_ = typicalSpacing(state_);
    tableFull_ = false;
}

void LayoutFrame::end() { sink_.showHoleCount(state_.nholes); }

bool LayoutFrame::plothole(double x, double y) {
    // Tested before drawing, so a refused hole leaves neither dot nor record; the last usable
    // index is 5000.
    if (state_.nholes >= holeTableSlots) {
        tableFull_ = true;
        return false;
    }
    sink_.setDot(static_cast<float>(x), static_cast<float>(y), pureRed);
    state_.xpos[state_.nholes] = x;
    state_.ypos[state_.nholes] = y;
    state_.nholes = state_.nholes + 1;
    return true;
}

bool LayoutFrame::ctrhole() {
    if (state_.ctr == 1) return plothole(0, 0);
    return true;
}

}  // namespace holelayout
