#include "design/triangle_layout.h"

#include <cmath>

namespace holelayout {

namespace {

constexpr double rowStep = 0.866;
constexpr double keepRadius = 6.666;

// One lattice row at row coordinate i; odd row numbers are shifted half a pitch.
bool placeRow(LayoutFrame& frame, double i, int rowNumber) {
    const double tiers = frame.state().tiers;
    const double shift = 0.5 * (rowNumber % 2);
    const double first = -tiers - shift;
    const double last = tiers;
    for (double j = first; j <= last; j += 1) {
        const double x = ((10 * j) / tiers) / 1.5;
        const double y = ((10 * i) / tiers) / 1.5;
        frame.showTypicalSpacing();  // for every lattice point, kept or not
        if (std::sqrt(x * x + y * y) < keepRadius) {
            if (!frame.plothole(x, y)) return false;
        }
    }
    return true;
}

}  // namespace

bool placeRun5(LayoutFrame& frame) {
    const double tiers = frame.state().tiers;

    // Upper half, from the row on the x-axis upward; that row is unshifted.
    int rowNumber = 1;
    const double upperEnd = tiers / rowStep;
    for (double i = 0; i <= upperEnd; i += rowStep) {
        rowNumber = rowNumber + 1;
        if (!placeRow(frame, i, rowNumber)) return false;
    }

    // Lower half, from the row just below the axis downward; that row is shifted.
    rowNumber = 0;
    const double lowerEnd = (-tiers) / rowStep;
    for (double i = -rowStep; i >= lowerEnd; i += -rowStep) {
        rowNumber = rowNumber + 1;
        if (!placeRow(frame, i, rowNumber)) return false;
    }
    return true;
}

}  // namespace holelayout
