#include "design/layout_modes.h"

#include "design/layout_frame.h"
#include "design/ring_layouts.h"
#include "design/triangle_layout.h"

namespace holelayout {

RunOutcome runLayout(LayoutMode mode, DesignState& state, LayoutSink& sink) {
    LayoutFrame frame(state, sink);
    frame.begin();
    // The ring modes end with the centre hole, unless the table is full.
    switch (mode) {
        case LayoutMode::Run1:
            if (placeRun1(frame)) frame.ctrhole();
            break;
        case LayoutMode::Run2:
            if (placeRun2(frame)) frame.ctrhole();
            break;
        case LayoutMode::Run3:
            if (placeRun3(frame)) frame.ctrhole();
            break;
        case LayoutMode::Run4:
            if (placeRun4(frame)) frame.ctrhole();
            break;
        case LayoutMode::Run5:
            placeRun5(frame);  // the lattice has no centre-hole step
            break;
    }
    frame.end();
    return frame.tableFull() ? RunOutcome::TableFull : RunOutcome::Complete;
}

}  // namespace holelayout
