#include "design/ring_layouts.h"

namespace holelayout {

namespace {

// Run1 and Run3: ring at relative radius r, scaled so that the outermost
// ring (relative radius outer) lies at 6.6666.
struct GrowthRing {
    double r;
    double outer;
    double x(double cosTheta) const { return ((r * cosTheta) * 6.6666) / outer; }
    double y(double sinTheta) const { return ((r * sinTheta) * 6.6666) / outer; }
};

// Run2 and Run4: ring i lies i steps of (10 / tiers) / 1.5 from the centre.
struct EvenRing {
    double i;
    double tiers;
    double x(double cosTheta) const { return ((i * (10 / tiers)) * cosTheta) / 1.5; }
    double y(double sinTheta) const { return ((i * (10 / tiers)) * sinTheta) / 1.5; }
};

// Constant add: ring i is laid out for (i - 1) x addnum + stnum holes.
double constantAddDivisor(const DesignState& s, double i) { return (i - 1) * s.addnum + s.stnum; }

// Increasing add: ring 1 has stnum holes, ring 2 addnum more, every later
// ring addnum + 1 more; k is the add counter, raised once per ring.
double increasingAddDivisor(const DesignState& s, double i, double k) {
    if (i == 1) return s.stnum;
    return ((((i - 2) * s.addnum) + k) + s.stnum) - 1;
}

// The pre-pass of Run1: relative radius of the outermost ring.
double run1OuterRadius(const DesignState& s) {
    double r = 1;
    const double last = s.tiers - 1;
    for (double i = 1; i <= last; i += 1)
        r = r + (r * 6.2828) / (i * s.addnum);
    return r;
}

// The pre-pass of Run3: the add counter is raised before each radius step.
double run3OuterRadius(const DesignState& s) {
    double r = 1;
    double k = s.addnum;
    const double last = s.tiers - 1;
    for (double i = 1; i <= last; i += 1) {
        k = k + 1;
        r = r + (r * 6.2828) / (i * k);
    }
    return r;
}

}  // namespace

bool placeRun1(LayoutFrame& frame) {
    const DesignState& s = frame.state();
    const double outer = run1OuterRadius(s);
    double r = 1;
    const double last = s.tiers;
    for (double i = 1; i <= last; i += 1) {
        if (!frame.ringsweep(constantAddDivisor(s, i), GrowthRing{r, outer})) return false;
        r = r + (r * 6.2828) / (i * s.addnum);
    }
    return true;
}

bool placeRun2(LayoutFrame& frame) {
    const DesignState& s = frame.state();
    const double last = s.tiers;
    for (double i = 1; i <= last; i += 1) {
        if (!frame.ringsweep(constantAddDivisor(s, i), EvenRing{i, s.tiers})) return false;
    }
    return true;
}

bool placeRun3(LayoutFrame& frame) {
    const DesignState& s = frame.state();
    const double outer = run3OuterRadius(s);
    double r = 1;
    double k = s.addnum;
    const double last = s.tiers;
    for (double i = 1; i <= last; i += 1) {
        if (!frame.ringsweep(increasingAddDivisor(s, i, k), GrowthRing{r, outer})) return false;
        k = k + 1;
        r = r + (r * 6.2828) / (i * k);
    }
    return true;
}

bool placeRun4(LayoutFrame& frame) {
    const DesignState& s = frame.state();
    double k = s.addnum;
    const double last = s.tiers;
    for (double i = 1; i <= last; i += 1) {
        if (!frame.ringsweep(increasingAddDivisor(s, i, k), EvenRing{i, s.tiers})) return false;
        k = k + 1;
    }
    return true;
}

}  // namespace holelayout
