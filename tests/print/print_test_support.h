#pragma once

#include <memory>

#include "design/design_state.h"
#include "design/layout_modes.h"
#include "design/layout_sink.h"

namespace holelayout::testing {

// A layout sink that ignores what the run shows.
class IgnoringSink final : public LayoutSink {
public:
    void clearDrawing() override {}
    void setDrawWidth(int) override {}
    void setDot(float, float, int) override {}
    void showTypicalSpacing(double) override {}
    void showHoleCount(int) override {}
};

// The start-up design after one run of mode.
inline std::unique_ptr<DesignState> defaultsAfter(LayoutMode mode) {
    auto state = std::make_unique<DesignState>();
    loadDefaults(*state);
    IgnoringSink sink;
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
