#pragma once

#include "design/layout_frame.h"

namespace holelayout {

// Placement rules of the four ring modes; each hands its holes to the frame
// through ringsweep and returns false once the table is full.
bool placeRun1(LayoutFrame& frame);  // rings spaced like the holes, constant add
bool placeRun2(LayoutFrame& frame);  // evenly spaced rings, constant add
bool placeRun3(LayoutFrame& frame);  // growth recurrence, increasing add
bool placeRun4(LayoutFrame& frame);  // evenly spaced rings, increasing add

}  // namespace holelayout
