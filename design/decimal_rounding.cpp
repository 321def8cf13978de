#include "design/decimal_rounding.h"

#include <algorithm>
#include <cassert>
#include <charconv>
#include <cmath>
#include <cstdint>

namespace holelayout {

namespace {

constexpr double twoTo52 = 4503599627370496.0;

constexpr std::uint64_t powerOfTen(int places) {
    std::uint64_t p = 1;
    for (int k = 0; k < places; ++k)
        p *= 10;
    return p;
}

}  // namespace

RoundedDecimal::RoundedDecimal(double value, int places) {
    assert(std::isfinite(value) && places >= 0 && places <= maxPlaces);
    negative_ = value < 0;
    const double magnitude = std::fabs(value);
    if (magnitude < twoTo52 / double(powerOfTen(places))) {
        roundSmall(magnitude, places);
    } else {
        roundLarge(magnitude, places);
    }
    zero_ =
        std::all_of(digits_.begin(), digits_.begin() + length_, [](char c) { return c == '0'; });
}

// The scaled magnitude fits in 52 bits: find the nearest whole number q with
// fused multiply-adds, whose sign is exact, instead of trusting the rounded
// product (1.0005 is stored as 1.000499999..., but 1.0005 x 1000 rounds to 1000.5).
void RoundedDecimal::roundSmall(double magnitude, int places) {
    const std::uint64_t scaleInt = powerOfTen(places);
    const double scale = double(scaleInt);
    double q = std::floor(magnitude * scale);
    if (std::fma(magnitude, scale, -q) < 0) q -= 1;  // the product rounded up to a whole number
    if (std::fma(magnitude, scale, -(q + 0.5)) >= 0) q += 1;

    const auto whole = static_cast<std::uint64_t>(q);
    char* out = digits_.data();
    char* end = std::to_chars(out, out + 24, whole / scaleInt).ptr;
    integerLength_ = int(end - out);
    std::uint64_t fraction = whole % scaleInt;
    for (int k = places - 1; k >= 0; --k) {
        end[k] = char('0' + fraction % 10);
        fraction /= 10;
    }
    length_ = integerLength_ + places;
}

// From 2^52 / 10^places upward a double has at most 3.33 x places binary
// decimals (20 for six places), so sixty decimal places print it exactly;
// the first dropped digit decides.
void RoundedDecimal::roundLarge(double magnitude, int places) {
    std::array<char, 400> exact;
    const auto result = std::to_chars(exact.data(), exact.data() + exact.size(), magnitude,
                                      std::chars_format::fixed, 60);
    const char* begin = exact.data();
    const char* point = std::find(begin, static_cast<const char*>(result.ptr), '.');
    const int integerLength = int(point - begin);

    char* out = digits_.data() + 1;  // room for a carry into a new leading digit
    std::copy(begin, point, out);
    std::copy(point + 1, point + 1 + places, out + integerLength);
    int length = integerLength + places;

    if (point[1 + places] >= '5') {
        int k = length - 1;
        while (k >= 0 && out[k] == '9')
            out[k--] = '0';
        if (k >= 0) {
            ++out[k];
        } else {
            *--out = '1';
            ++length;
        }
    }
    std::copy(out, out + length, digits_.data());
    integerLength_ = length - places;
    length_ = length;
}

}  // namespace holelayout
