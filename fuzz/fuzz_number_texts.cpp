// The number texts of finite doubles built from the input: the general text
// reads back to the same value within its 15 significant digits; the inch
// text and the two-decimal text have their exact shapes and equal a rounding
// of their own, done on the exact binary value with a half going away from
// zero.

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "design/number_text.h"
#include "fuzz/fuzz_check.h"
#include "output/inch_text.h"

namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

size_t countDigits(std::string_view text, size_t from) {
    size_t k = from;
    while (k < text.size() && isDigit(text[k]))
        ++k;
    return k - from;
}

// -?(0|[1-9][0-9]*)(\.[0-9]*[1-9])?(E[+-][0-9]+)?, with a mantissa of at most
// 15 significant digits and, in exponent form, one digit before the point.
void checkNumberTextShape(std::string_view text) {
    size_t k = text.front() == '-' ? 1 : 0;
    const size_t whole = countDigits(text, k);
    FUZZ_CHECK(whole >= 1);
    FUZZ_CHECK(whole == 1 || text[k] != '0');
    size_t significant = text[k] == '0' ? 0 : whole;
    k += whole;
    if (k < text.size() && text[k] == '.') {
        const size_t fraction = countDigits(text, k + 1);
        FUZZ_CHECK(fraction >= 1);
        FUZZ_CHECK(text[k + fraction] != '0');  // no trailing zero
        std::string_view digits = text.substr(k + 1, fraction);
        if (significant == 0)
            digits.remove_prefix(std::min(digits.find_first_not_of('0'), digits.size()));
        significant += digits.size();
        k += 1 + fraction;
    }
    FUZZ_CHECK(significant <= 15);
    if (k < text.size()) {
        FUZZ_CHECK(text[k] == 'E');
        FUZZ_CHECK(whole == 1 && text[text.front() == '-' ? 1 : 0] != '0');
        FUZZ_CHECK(k + 1 < text.size() && (text[k + 1] == '+' || text[k + 1] == '-'));
        const size_t exponent = countDigits(text, k + 2);
        FUZZ_CHECK(exponent >= 1 && k + 2 + exponent == text.size());
    }
}

void checkNumberText(double value) {
    const std::string text = holelayout::numberText(value);
    FUZZ_CHECK(!text.empty());
    checkNumberTextShape(text);
    if (value == 0) {
        FUZZ_CHECK(text == "0");
        return;
    }
    FUZZ_CHECK((text.front() == '-') == (value < 0));
    // Labels show everyday values as plain decimals.
    const double magnitude = std::fabs(value);
    if (magnitude >= 1e-3 && magnitude <= 1e14) FUZZ_CHECK(text.find('E') == std::string::npos);

    const double back = holelayout::readLeadingNumber(text);
    // Next to the largest double, 15 digits round up past it ("1.79769313486232E+308").
    if (std::isinf(back)) {
        FUZZ_CHECK(magnitude > 1.797693134862315e308 && (back < 0) == (value < 0));
        return;
    }
    // 15 significant digits are off by at most half a unit of the 15th, that
    // is 5e-15 of the value, plus the rounding of the read-back.
    const double allowed = 5.2e-15 * magnitude + std::numeric_limits<double>::denorm_min();
    FUZZ_CHECK(std::fabs(back - value) <= allowed);
    const std::optional<double> whole = holelayout::readWholeNumber(text);
    FUZZ_CHECK(whole.has_value() && *whole == back);
}

// The decimal digits of a whole number m x 2^shift, m below 2^53.
std::string wholeDigits(std::uint64_t m, int shift) {
    std::vector<std::uint32_t> limbs{std::uint32_t(m % 1'000'000'000),
                                     std::uint32_t(m / 1'000'000'000 % 1'000'000'000),
                                     std::uint32_t(m / 1'000'000'000'000'000'000)};
    for (int k = 0; k < shift; ++k) {
        std::uint32_t carry = 0;
        for (std::uint32_t& limb : limbs) {
            const std::uint64_t doubled = std::uint64_t(limb) * 2 + carry;
            limb = std::uint32_t(doubled % 1'000'000'000);
            carry = std::uint32_t(doubled / 1'000'000'000);
        }
        if (carry != 0) limbs.push_back(carry);
    }
    while (limbs.size() > 1 && limbs.back() == 0)
        limbs.pop_back();
    std::string digits = std::to_string(limbs.back());
    for (size_t k = limbs.size() - 1; k-- > 0;) {
        const std::string limb = std::to_string(limbs[k]);
        digits += std::string(9 - limb.size(), '0') + limb;
    }
    return digits;
}

constexpr double twoTo52 = 4503599627370496.0;

// The magnitude rounded to a number of decimals, as whole digits and the
// decimals; a half goes away from zero, judged on the exact value.
struct Rounded {
    std::string whole;
    std::string decimals;
    bool zero;
};

Rounded roundedMagnitude(double magnitude, int places) {
    const long double scale = places == 3 ? 1000.0L : 100.0L;
    if (magnitude < twoTo52) {
        // magnitude x 1000 needs at most 63 bits: exact in long double.
        const auto scaled =
            static_cast<std::uint64_t>(std::roundl(static_cast<long double>(magnitude) * scale));
        const auto unit = static_cast<std::uint64_t>(scale);
        std::string decimals = std::to_string(scaled % unit);
        decimals.insert(0, size_t(places) - decimals.size(), '0');
        return {std::to_string(scaled / unit), decimals, scaled == 0};
    }
    // From 2^52 on every double is a whole number.
    int exponent = 0;
    const double fraction = std::frexp(magnitude, &exponent);
    const auto m = static_cast<std::uint64_t>(std::ldexp(fraction, 53));
    return {wholeDigits(m, exponent - 53), std::string(size_t(places), '0'), false};
}

void checkInchText(double value) {
    char buffer[holelayout::maxInchTextLength];
    char* end = holelayout::writeInchText(buffer, value);
    FUZZ_CHECK(end > buffer && end <= buffer + holelayout::maxInchTextLength);
    const std::string text(buffer, end);

    // ^-?[0-9]+\.[0-9]{1,3}$
    size_t k = text.front() == '-' ? 1 : 0;
    const size_t whole = countDigits(text, k);
    FUZZ_CHECK(whole >= 1 && k + whole < text.size() && text[k + whole] == '.');
    const size_t decimals = countDigits(text, k + whole + 1);
    FUZZ_CHECK(decimals >= 1 && decimals <= 3 && k + whole + 1 + decimals == text.size());

    const Rounded rounded = roundedMagnitude(std::fabs(value), 3);
    std::string digits = rounded.decimals;
    while (digits.size() > 1 && digits.back() == '0')
        digits.pop_back();
    const std::string expected =
        (value < 0 && !rounded.zero ? "-" : "") + rounded.whole + "." + digits;
    FUZZ_CHECK(text == expected);
}

void checkTwoDecimalText(double value) {
    const std::string text = holelayout::twoDecimalText(value);

    // ^-?([1-9][0-9]*)?\.[0-9]{2}$
    size_t k = text.front() == '-' ? 1 : 0;
    const size_t whole = countDigits(text, k);
    FUZZ_CHECK(whole == 0 || text[k] != '0');
    FUZZ_CHECK(k + whole + 3 == text.size() && text[k + whole] == '.');
    FUZZ_CHECK(countDigits(text, k + whole + 1) == 2);

    const Rounded rounded = roundedMagnitude(std::fabs(value), 2);
    const std::string expected = (value < 0 ? "-" : "") +
                                 (rounded.whole == "0" ? "" : rounded.whole) + "." +
                                 rounded.decimals;
    FUZZ_CHECK(text == expected);
}

void checkAll(double value) {
    if (!std::isfinite(value)) return;
    checkNumberText(value);
    checkInchText(value);
    checkTwoDecimalText(value);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
    for (size_t at = 0; at + 8 <= size; at += 8) {
        std::uint64_t bits;
        std::memcpy(&bits, data + at, sizeof bits);
        double raw;
        std::memcpy(&raw, &bits, sizeof raw);
        checkAll(raw);

        // Values near the roundings' halves are rare among raw bit patterns:
        // dyadic fractions hit exact ties (0.0625), thousandths and their
        // halves the decimals that binary cannot hold (1.0005).
        const auto whole = static_cast<std::int32_t>(bits & 0xffffffff);
        const int shift = int((bits >> 32) & 0x1f);
        checkAll(std::ldexp(double(whole), -shift));
        checkAll(double(whole) / 1000);
        checkAll((double(whole) + 0.5) / 1000);
        checkAll((double(whole) + 0.5) / 100);
    }
    return 0;
}
