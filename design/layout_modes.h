#pragma once

#include "design/design_state.h"
#include "design/layout_sink.h"

namespace holelayout {

enum class LayoutMode { Run1, Run2, Run3, Run4, Run5 };

enum class RunOutcome {
    Complete,
    // A hole found no free slot: the run stopped there, that hole was neither
    // drawn nor recorded, and the table holds the first 5001 holes.
    TableFull,
};

// Clears the drawing, refills the hole table from the current parameters and
// shows the typical spacing and the hole count.
RunOutcome runLayout(LayoutMode mode, DesignState& state, LayoutSink& sink);

}  // namespace holelayout
