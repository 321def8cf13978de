#pragma once

#include <array>
#include <string>

namespace holelayout {

// The hole table has 5001 slots, index 0 to 5000.
inline constexpr int holeTableSlots = 5001;

// The hole size keeps the entry exactly as typed (the menu caption shows it)
// beside the number it reads as (the printed template uses that).
struct HoleSize {
    std::string text;
    double value = 0;
};

// The one record of a design: six parameters, the hole table of the last
// layout run and the count of holes in it. Coordinates are design units.
struct DesignState {
    double addnum = 0;  // holes added per tier
    double tiers = 0;   // rings, or lattice steps from centre to rim in Run5
    std::array<double, holeTableSlots> xpos{};
    std::array<double, holeTableSlots> ypos{};
    int nholes = 0;    // slots 0 .. nholes-1 hold the last run's holes
    double rad = 0;    // machined radius in inches of 6.666 design units
    double stnum = 0;  // holes in the innermost ring
    int ctr = 0;       // 1: the ring layouts add a centre hole
    HoleSize siz;      // radius in inches of each printed disc
};

// Sets the six parameters to the start-up design; the hole table is left alone.
void loadDefaults(DesignState& state);

}  // namespace holelayout
