#pragma once

#include <cmath>

#include "design/design_state.h"
#include "design/layout_sink.h"

namespace holelayout {

// ((6.2828 / addnum) x rad) / 6.666: the same value in every layout mode.
double typicalSpacing(const DesignState& state);

// The steps that every layout mode shares: plothole, ringsweep, ctrhole and the
// two value displays. Once the table is full every further hole is refused, so
// a mode's loops can simply stop when a step returns false.
class LayoutFrame {
public:
    LayoutFrame(DesignState& state, LayoutSink& sink);

    // Before the holes: clears the drawing, sets the draw width 2 and
    // empties the table.
    void begin();
    // After them: the hole-count display.
    void end();

    // Plots a red dot and records the hole; false when no slot is free.
    bool plothole(double x, double y);

    // Places one ring of divisor n; position(c, s) gives the mode's x from
    // cos θ and y from sin θ. θ grows by repeated addition of the step.
    template <class PositionRule>
    bool ringsweep(double n, PositionRule position) {
        const double s = 6.2828 / n;
        for (double theta = 0; theta <= 6.28; theta += s) {
            const double x = position.x(std::cos(theta));
            const double y = position.y(std::sin(theta));
            showTypicalSpacing();
            if (!plothole(x, y)) return false;
        }
        return true;
    }

    // The centre hole of the ring modes, recorded after every ring hole.
    bool ctrhole();

    // The spacing depends on addnum and rad alone, which no run changes, so
    // it is computed once per run and written for every hole.
    void showTypicalSpacing() { sink_.showTypicalSpacing(spacing_); }

    bool tableFull() const { return tableFull_; }
    const DesignState& state() const { return state_; }

private:
    DesignState& state_;
    LayoutSink& sink_;
    double spacing_ = 0;
    bool tableFull_ = false;
};

}  // namespace holelayout
