#pragma once

namespace holelayout {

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
// [low, high], with the spare length shared equally before and after it.
// Needs length > overlap.
TileAxis coveringAxis(double low, double high, double length, double overlap);

// The tiles first..last that hold [low, high] wholly, a rounding error of
// the position aside; none when last < first.
struct TileRange {
    int first = 0;
    int last = -1;
};
TileRange tilesHolding(const TileAxis& axis, double low, double high);

// Whether tile k holds [low, high] wholly, a rounding error aside.
bool tileHolds(const TileAxis& axis, int k, double low, double high);

}  // namespace holelayout
