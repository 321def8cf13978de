#pragma once

#include "design/layout_frame.h"

namespace holelayout {

// Run5: a triangular lattice of pitch (10 / tiers) / 1.5 clipped to the
// circle of radius 6.666; false once the table is full.
bool placeRun5(LayoutFrame& frame);

}  // namespace holelayout
