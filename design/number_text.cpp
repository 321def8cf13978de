/*
 * Converts between numbers and text independently of the locale. Both readers take off the sign,
 * measure mantissa and exponent with the same two scanners, and hand only checked syntax to the
 * conversion. They differ in what may follow the number: readLeadingNumber ignores it,
 * readWholeNumber refuses the entry. Writing goes through to_chars for labels and through
 * RoundedDecimal for two fixed decimals.
 */
#include "design/number_text.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

#include "design/decimal_rounding.h"

namespace holelayout {

namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Length of the longest prefix of text that is digits with at most one point,
// and whether it holds a digit at all.
size_t scanMantissa(std::string_view text, bool& hasDigit) {
    size_t pos = 0;
    bool seenPoint = false;
    hasDigit = false;
    while (pos < text.size()) {
        if (isDigit(text[pos])) {
            hasDigit = true;
        } else if (text[pos] == '.' && !seenPoint) {
            seenPoint = true;
        } else {
            // A second point ends the number: 1.2.3 gives length 3.
            break;
        }
        ++pos;
    }
    return pos;
}

// Length of an exponent part ("E", optional sign, digits) at the start of
// text, or 0 when there is none.
size_t scanExponent(std::string_view text) {
    if (text.empty() || (text[0] != 'e' && text[0] != 'E')) return 0;
    size_t pos = 1;
    if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) ++pos;
    const size_t digitsStart = pos;
    while (pos < text.size() && isDigit(text[pos]))
        ++pos;
    // An E without digits is no exponent: 5e+ reads as 5 in readLeadingNumber, while
    // readWholeNumber refuses it because characters are left over.
    return pos == digitsStart ? 0 : pos;
}

// Powers of ten of the first significant digit of an unsigned decimal number
// such as "0.0012e5", saturated; decides overflow against underflow.
long long decimalMagnitude(std::string_view number) {
    const size_t e = number.find_first_of("eE");
    const std::string_view mantissa = number.substr(0, e);
    long long exponent = 0;
    if (e != std::string_view::npos) {
        std::string_view digits = number.substr(e + 1);
        const bool negative = !digits.empty() && digits[0] == '-';
        if (!digits.empty() && (digits[0] == '-' || digits[0] == '+')) digits.remove_prefix(1);
        // The cap at each digit keeps a long exponent from overflowing.
        for (char c : digits)
            exponent = std::min<long long>(exponent * 10 + (c - '0'), 1'000'000);
        if (negative) exponent = -exponent;
    }
    const size_t point = std::min(mantissa.find('.'), mantissa.size());
    const size_t firstSignificant = mantissa.find_first_of("123456789");
    // An all-zero mantissa returns before a negative exponent could be added to the minimum and
    // overflow.
    if (firstSignificant == std::string_view::npos) return std::numeric_limits<long long>::min();
    // Counted from the point: 12.5 gives 2 and 0.0012 gives -2, so 0.0012e5, which is 120, gives
    // 3.
    const long long position = firstSignificant < point
                                   ? (long long)(point - firstSignificant)
                                   : -(long long)(firstSignificant - point - 1);
    return position + exponent;
}

// The correctly rounded value of an unsigned decimal number in the syntax
// checked above; out-of-range values become infinity or zero.
double unsignedDecimalValue(std::string_view number) {
    double value = 0;
    const auto result = std::from_chars(number.data(), number.data() + number.size(), value,
                                        std::chars_format::general);
    // from_chars reports overflow and underflow with the same error and leaves value unchanged, so
    // the magnitude has to tell them apart.
    if (result.ec == std::errc::result_out_of_range) {
        return decimalMagnitude(number) > 0 ? std::numeric_limits<double>::infinity() : 0.0;
    }
    return value;
}

// The sign is kept apart because from_chars accepts no plus; negating afterwards also turns -0
// into a negative zero.
double signedValue(bool negative, std::string_view number) {
    const double value = unsignedDecimalValue(number);
    return negative ? -value : value;
}

}  // namespace

std::string numberText(double value, std::string_view decimalSeparator) {
    if (value == 0) return "0";  // also for -0
    char buffer[64];
    // Fifteen digits hide binary noise: 0.1 + 0.2 shows as 0.3.
    const auto result =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 15);
    std::string text;
    for (const char* c = buffer; c != result.ptr; ++c) {
        if (*c == '.') {
            text.append(decimalSeparator);
        } else {
            // 1e+20 becomes 1E+20.
            text.push_back(*c == 'e' ? 'E' : *c);
        }
    }
    return text;
}

double readLeadingNumber(std::string_view entry) {
    std::string text;
    text.reserve(entry.size());
    // Blanks inside the entry go too, so "1 2" reads as 12 and "- 5" as -5.
    for (char c : entry) {
        if (c != ' ' && c != '\t' && c != '\n') text.push_back(c);
    }
    std::string_view rest = text;
    bool negative = false;
    if (!rest.empty() && (rest[0] == '+' || rest[0] == '-')) {
        negative = rest[0] == '-';
        rest.remove_prefix(1);
    }
    bool hasDigit = false;
    const size_t mantissa = scanMantissa(rest, hasDigit);
    if (!hasDigit) return 0;
    const size_t exponent = scanExponent(rest.substr(mantissa));
    return signedValue(negative, rest.substr(0, mantissa + exponent));
}

std::optional<double> readWholeNumber(std::string_view entry) {
    const auto isBlank = [](char c) { return c == ' ' || c == '\t'; };
    // Only the ends are trimmed, and line feeds stay, so "1 2" and "- 5" are refused here.
    while (!entry.empty() && isBlank(entry.front()))
        entry.remove_prefix(1);
    while (!entry.empty() && isBlank(entry.back()))
        entry.remove_suffix(1);

    bool negative = false;
    if (!entry.empty() && (entry[0] == '+' || entry[0] == '-')) {
        negative = entry[0] == '-';
        entry.remove_prefix(1);
    }
    bool hasDigit = false;
    const size_t mantissa = scanMantissa(entry, hasDigit);
    if (!hasDigit) return std::nullopt;
    const size_t exponent = scanExponent(entry.substr(mantissa));
    // The scan must reach the end: "5." passes, "5mm" does not.
    if (mantissa + exponent != entry.size()) return std::nullopt;
    return signedValue(negative, entry);
}

std::string twoDecimalText(double value) {
    // The value must be finite, which RoundedDecimal asserts; the readers above can return an
    // infinity.
    const RoundedDecimal rounded(value, 2);
    std::string text;
    if (rounded.negative()) text.push_back('-');
    // A zero whole part is exactly one digit 0, so this comparison drops it without touching 10 or
    // 100.
    if (rounded.integerDigits() != "0") text.append(rounded.integerDigits());
    text.push_back('.');
    text.append(rounded.fractionDigits());
    return text;
}

}  // namespace holelayout
