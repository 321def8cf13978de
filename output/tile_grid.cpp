#include "output/tile_grid.h"

#include <algorithm>
#include <cmath>

namespace holelayout {

TileAxis coveringAxis(double low, double high, double length, double overlap) {
    TileAxis axis;
    axis.length = length;
    axis.step = length - overlap;
    const double extent = high - low;
    if (extent > length + edgeAllowance) {
        axis.count = std::ceil((extent - edgeAllowance - length) / axis.step) + 1;
    }
    const double span = length + (axis.count - 1) * axis.step;
    axis.start = low - (span - extent) / 2;
    return axis;
}

bool tileHolds(const TileAxis& axis, int k, double low, double high) {
    const double start = axis.tileStart(k);
    return low - start >= -edgeAllowance && high - start <= axis.length + edgeAllowance;
}

TileRange tilesHolding(const TileAxis& axis, double low, double high) {
    // The tiles that hold the span form one run; the estimate may be off by
    // one at either end, so it is widened by one and then trimmed.
    const double lastTile = axis.count - 1;
    const double first = std::ceil((high - axis.length - axis.start) / axis.step) - 1;
    const double last = std::floor((low - axis.start) / axis.step) + 1;
    TileRange range;
    range.first = int(std::clamp(first, 0.0, lastTile));
    range.last = int(std::clamp(last, 0.0, lastTile));
    while (range.first <= range.last && !tileHolds(axis, range.first, low, high))
        ++range.first;
    while (range.last >= range.first && !tileHolds(axis, range.last, low, high))
        --range.last;
    return range;
}

}  // namespace holelayout
