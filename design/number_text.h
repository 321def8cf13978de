#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace holelayout {

// How a label or caption shows a number: at most 15 significant digits, no
// trailing zeros, no separator for a whole number, 0 before the separator of
// values below 1. Only very large or very small values take an exponent.
std::string numberText(double value, std::string_view decimalSeparator = ".");

// Reads the number at the start of an entry: blanks, tabs and line feeds are
// dropped first, then an optional sign, digits with at most one point and an
// optional exponent are read up to the first character that cannot continue
// them. No number at the start reads as 0. Overflow reads as an infinity.
double readLeadingNumber(std::string_view entry);

// Reads an entry that must be one decimal number, blanks allowed around it;
// nothing when the entry is anything else.
std::optional<double> readWholeNumber(std::string_view entry);

// Two decimals, a half away from zero, no digit before the point when the
// whole part is 0: 1.5 gives 1.50, 0.75 gives .75, -2 gives -2.00.
std::string twoDecimalText(double value);

}  // namespace holelayout
