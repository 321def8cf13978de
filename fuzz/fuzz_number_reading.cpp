// The two readings of an entry, against an automaton of their own and the C
// library's strtod: the leading number is the longest decimal number at the
// start of the entry once blanks, tabs and line feeds are gone (0 when there
// is none); the whole-text number exists exactly when the entry is one decimal
// number between blanks, and then equals the leading number. Neither is ever
// NaN, and both round the decimal correctly.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "design/number_text.h"
#include "fuzz/fuzz_check.h"

namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Length of the longest prefix of text that is a decimal number: optional
// sign, digits with at most one point (at least one digit), optional E with
// optional sign and at least one digit. 0 when there is none.
size_t decimalPrefix(std::string_view text) {
    enum State { Start, Sign, Whole, PointFirst, Fraction, E, ESign, EDigits, Dead };
    State state = Start;
    size_t longest = 0;
    for (size_t k = 0; k < text.size() && state != Dead; ++k) {
        const char c = text[k];
        switch (state) {
            case Start:
                state = (c == '+' || c == '-') ? Sign
                        : isDigit(c)           ? Whole
                        : c == '.'             ? PointFirst
                                               : Dead;
                break;
            case Sign:
                state = isDigit(c) ? Whole : c == '.' ? PointFirst : Dead;
                break;
            case Whole:
                state = isDigit(c)               ? Whole
                        : c == '.'               ? Fraction
                        : (c == 'e' || c == 'E') ? E
                                                 : Dead;
                break;
            case PointFirst:
                state = isDigit(c) ? Fraction : Dead;
                break;
            case Fraction:
                state = isDigit(c) ? Fraction : (c == 'e' || c == 'E') ? E : Dead;
                break;
            case E:
                state = (c == '+' || c == '-') ? ESign : isDigit(c) ? EDigits : Dead;
                break;
            case ESign:
            case EDigits:
                state = isDigit(c) ? EDigits : Dead;
                break;
            case Dead:
                break;
        }
        if (state == Whole || state == Fraction || state == EDigits) longest = k + 1;
    }
    return longest;
}

bool same(double a, double b) { return a == b && std::signbit(a) == std::signbit(b); }

double reference(std::string_view number) {
    const std::string text(number);
    return std::strtod(text.c_str(), nullptr);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
    const std::string_view entry(reinterpret_cast<const char*>(data), size);

    const double leading = holelayout::readLeadingNumber(entry);
    FUZZ_CHECK(!std::isnan(leading));
    std::string squeezed;
    for (char c : entry) {
        if (c != ' ' && c != '\t' && c != '\n') squeezed.push_back(c);
    }
    const size_t prefix = decimalPrefix(squeezed);
    if (prefix == 0) {
        FUZZ_CHECK(leading == 0);
    } else {
        FUZZ_CHECK(same(leading, reference(std::string_view(squeezed).substr(0, prefix))));
    }

    std::string_view trimmed = entry;
    while (!trimmed.empty() && (trimmed.front() == ' ' || trimmed.front() == '\t'))
        trimmed.remove_prefix(1);
    while (!trimmed.empty() && (trimmed.back() == ' ' || trimmed.back() == '\t'))
        trimmed.remove_suffix(1);
    const std::optional<double> whole = holelayout::readWholeNumber(entry);
    const bool oneNumber = !trimmed.empty() && decimalPrefix(trimmed) == trimmed.size();
    FUZZ_CHECK(whole.has_value() == oneNumber);
    if (whole) {
        FUZZ_CHECK(!std::isnan(*whole));
        FUZZ_CHECK(same(*whole, holelayout::readLeadingNumber(trimmed)));
        FUZZ_CHECK(same(*whole, leading));
        FUZZ_CHECK(same(*whole, reference(trimmed)));
    }
    return 0;
}
