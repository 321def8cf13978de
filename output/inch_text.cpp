/*
 * Rounds inch values to three-decimal text and can read that text back, so positions used as
 * numbers agree with the written ones; both functions that take a design scale with inchValue,
 * then go through writeInchText.
 */
#include "output/inch_text.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "design/decimal_rounding.h"

namespace holelayout {

char* writeInchText(char* out, double inches) {
    if (!std::isfinite(inches)) {  // never reaches a file: the NC writer refuses it
        return std::to_chars(out, out + maxInchTextLength, inches).ptr;
    }
    const RoundedDecimal rounded(inches, 3);
    if (rounded.negative() && !rounded.isZero()) *out++ = '-';
    const std::string_view whole = rounded.integerDigits();
    out = std::copy(whole.begin(), whole.end(), out);
    *out++ = '.';
    std::string_view decimals = rounded.fractionDigits();
    // Stops at one digit, so 1.250 ends as 1.25 and 2.000 as 2.0.
    while (decimals.size() > 1 && decimals.back() == '0')
        decimals.remove_suffix(1);
    return std::copy(decimals.begin(), decimals.end(), out);
}

std::string inchtext(const DesignState& state, double value) {
    char buffer[maxInchTextLength];
    return std::string(buffer, writeInchText(buffer, inchValue(state.rad, value)));
}

double inchTextValue(const DesignState& state, double value) {
    const double inches = inchValue(state.rad, value);
    // Infinities and NaN skip the round trip; a finite 1.23456 becomes "1.235", then 1.235.
    if (!std::isfinite(inches)) return inches;
    char buffer[maxInchTextLength];
    const char* end = writeInchText(buffer, inches);
    double result = 0;
    std::from_chars(buffer, end, result);
    return result;
}

}  // namespace holelayout
