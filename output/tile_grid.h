#pragma once

namespace holelayout {

// How far a disc may seem to reach past an edge and still lie inside it: a
// millionth of an inch, far below anything a printer places, yet above the
// rounding of a position to single precision.
inline constexpr double edgeAllowance = 1e-6;

// One direction of a grid of overlapping sheets: tile k covers
// [start + k step, start + k step + length], and neighbours share the band
// of length - step.
struct TileAxis {
    double count = 1;  // a double: a huge template needs more tiles than an int holds
    double start = 0;
    double length = 0;
    double step = 0;

    double tileStart(int k) const { return start + k * step; }
};

// The fewest tiles of the given length, overlapping by overlap, that cover
// [low, high] but for the edge allowance, with the spare length shared
// equally before and after it. Needs length > overlap.
TileAxis coveringAxis(double low, double high, double length, double overlap);

// The tiles first..last that hold [low, high] wholly, within the edge
// allowance; none when last < first.
struct TileRange {
    int first = 0;
    int last = -1;
};
TileRange tilesHolding(const TileAxis& axis, double low, double high);

// Whether tile k holds [low, high] wholly, within the edge allowance.
bool tileHolds(const TileAxis& axis, int k, double low, double high);

}  // namespace holelayout
