#pragma once

#include <memory>

#include "design/design_state.h"
#include "design/layout_modes.h"
#include "design/layout_sink.h"

namespace holelayout::testing {

// The start-up design after one run of mode.
inline std::unique_ptr<DesignState> defaultsAfter(LayoutMode mode) {
    auto state = std::make_unique<DesignState>();
    loadDefaults(*state);
    NullLayoutSink sink;
    runLayout(mode, *state, sink);
    return state;
}

// The start-up design before any run: an empty table.
inline std::unique_ptr<DesignState> defaultsWithoutRun() {
    auto state = std::make_unique<DesignState>();
    loadDefaults(*state);
    return state;
}

}  // namespace holelayout::testing
