#include "design/layout_modes.h"

#include "design/layout_frame.h"
#include "design/ring_layouts.h"
#include "design/triangle_layout.h"

namespace holelayout {

namespace {

bool placeRings(LayoutMode mode, LayoutFrame& frame) {
    switch (mode) {
        case LayoutMode::Run1:
            return placeRun1(frame);
        case LayoutMode::Run2:
            return placeRun2(frame);
        case LayoutMode::Run3:
            return placeRun3(frame);
        case LayoutMode::Run4:
            return placeRun4(frame);
        case LayoutMode::Run5:
            break;
    }
    return true;
}

}  // namespace

RunOutcome runLayout(LayoutMode mode, DesignState& state, LayoutSink& sink) {
    LayoutFrame frame(state, sink);
    frame.begin();
    if (mode == LayoutMode::Run5) {
        placeRun5(frame);  // the lattice has no centre-hole step
    } else if (placeRings(mode, frame)) {
        frame.ctrhole();
    }
    frame.end();
    return frame.tableFull() ? RunOutcome::TableFull : RunOutcome::Complete;
}

}  // namespace holelayout
