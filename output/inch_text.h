#pragma once

#include <string>

#include "design/design_state.h"

namespace holelayout {

// A design coordinate in inches: (rad x value) / 6.666, the product first.
inline double inchValue(double rad, double value) { return (rad * value) / 6.666; }

// Writes an inch value in the form "##0.0##": three decimals, a half away
// from zero, trailing zeros dropped but one decimal kept, always a point and
// never an exponent; a value that rounds to zero is "0.0", without a sign.
// The value must be finite; returns the end of what was written.
char* writeInchText(char* out, double inches);

// Longest text writeInchText can produce: sign, 309 digits, point, 3 decimals.
inline constexpr int maxInchTextLength = 1 + 309 + 1 + 3;

// The inch text of one design coordinate at the design's current radius.
std::string inchtext(const DesignState& state, double value);

// The number an inch text stands for: the inch value rounded to three decimals.
double inchTextValue(const DesignState& state, double value);

}  // namespace holelayout
