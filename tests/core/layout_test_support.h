#pragma once

// Shared by the layout tests: a sink that records what a run tells the
// window, a run helper and a few views of the resulting hole table.

#include <cmath>
#include <memory>
#include <numbers>
#include <ostream>
#include <string>
#include <vector>

#include "design/design_state.h"
#include "design/layout_modes.h"
#include "design/layout_sink.h"

namespace holelayout::test {

struct SinkEvent {
    enum Kind { Clear, Width, Dot, Spacing, Count } kind;
    double a = 0;  // dot x, spacing value
    double b = 0;  // dot y
    int i = 0;     // width, colour, hole count
};

class RecordingSink : public LayoutSink {
public:
    std::vector<SinkEvent> events;

    void clearDrawing() override { events.push_back({SinkEvent::Clear}); }
    void setDrawWidth(int pixels) override { events.push_back({SinkEvent::Width, 0, 0, pixels}); }
    void setDot(float x, float y, int rgbColour) override {
        events.push_back({SinkEvent::Dot, x, y, rgbColour});
    }
    void showTypicalSpacing(double spacing) override {
        events.push_back({SinkEvent::Spacing, spacing});
    }
    void showHoleCount(int holes) override { events.push_back({SinkEvent::Count, 0, 0, holes}); }

    int count(SinkEvent::Kind kind) const {
        int n = 0;
        for (const auto& e : events)
            n += e.kind == kind;
        return n;
    }
    std::vector<SinkEvent> dots() const {
        std::vector<SinkEvent> out;
        for (const auto& e : events)
            if (e.kind == SinkEvent::Dot) out.push_back(e);
        return out;
    }
};

struct Params {
    double tiers = 10;
    double stnum = 5;
    double addnum = 5;
    int ctr = 1;
    double rad = 1.5;
};

struct Hole {
    double x;
    double y;
    double radius() const { return std::hypot(x, y); }
    // Angle from the positive x-axis in [0, 2π).
    double angle() const {
        const double a = std::atan2(y, x);
        return a < 0 ? a + 2 * std::numbers::pi : a;
    }
};

// The start-up design at radius rad with exactly these holes in the table.
inline std::unique_ptr<DesignState> stateWith(double rad, const std::vector<Hole>& holes) {
    auto state = std::make_unique<DesignState>();
    loadDefaults(*state);
    state->rad = rad;
    for (const Hole& h : holes) {
        state->xpos[size_t(state->nholes)] = h.x;
        state->ypos[size_t(state->nholes)] = h.y;
        ++state->nholes;
    }
    return state;
}

inline const char* modeName(LayoutMode mode) {
    switch (mode) {
        case LayoutMode::Run1:
            return "Run1";
        case LayoutMode::Run2:
            return "Run2";
        case LayoutMode::Run3:
            return "Run3";
        case LayoutMode::Run4:
            return "Run4";
        case LayoutMode::Run5:
            return "Run5";
    }
    return "?";
}

inline void PrintTo(const Params& p, std::ostream* os) {
    *os << "tiers " << p.tiers << " stnum " << p.stnum << " addnum " << p.addnum << " ctr " << p.ctr
        << " rad " << p.rad;
}

inline void PrintTo(const Hole& h, std::ostream* os) { *os << "(" << h.x << ", " << h.y << ")"; }

inline void applyParams(DesignState& state, const Params& p) {
    loadDefaults(state);
    state.tiers = p.tiers;
    state.stnum = p.stnum;
    state.addnum = p.addnum;
    state.ctr = p.ctr;
    state.rad = p.rad;
}

struct RunResult {
    std::unique_ptr<DesignState> state = std::make_unique<DesignState>();
    RecordingSink sink;
    RunOutcome outcome = RunOutcome::Complete;

    std::vector<Hole> holes() const {
        std::vector<Hole> out;
        for (int k = 0; k < state->nholes; ++k)
            out.push_back({state->xpos[k], state->ypos[k]});
        return out;
    }
};

inline RunResult runWith(LayoutMode mode, const Params& p) {
    RunResult result;
    applyParams(*result.state, p);
    result.outcome = runLayout(mode, *result.state, result.sink);
    return result;
}

// Sizes of the runs of consecutive holes that share a radius: the holes per
// ring of a ring mode, inside out. The centre hole is left out when asked.
inline std::vector<int> holesPerRing(const std::vector<Hole>& holes, bool dropCentre) {
    std::vector<int> rings;
    double radius = -1;
    for (size_t k = 0; k < holes.size(); ++k) {
        if (dropCentre && k + 1 == holes.size() && holes[k].x == 0 && holes[k].y == 0) break;
        const double r = holes[k].radius();
        if (rings.empty() || std::fabs(r - radius) > 1e-9) {
            rings.push_back(0);
            radius = r;
        }
        ++rings.back();
    }
    return rings;
}

// The first hole of every ring (the hole that starts a run of equal radii).
inline std::vector<Hole> firstHoleOfEachRing(const std::vector<Hole>& holes) {
    std::vector<Hole> out;
    double radius = -1;
    for (const Hole& h : holes) {
        if (h.x == 0 && h.y == 0) continue;
        if (out.empty() || std::fabs(h.radius() - radius) > 1e-9) {
            out.push_back(h);
            radius = h.radius();
        }
    }
    return out;
}

}  // namespace holelayout::test

namespace holelayout {
inline void PrintTo(LayoutMode mode, std::ostream* os) { *os << test::modeName(mode); }
}  // namespace holelayout
