// inchtext and the inch texts of the outputs: "##0.0##", a half away from zero
// judged on the exact binary value, no exponent, zero without a sign.

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "output/inch_text.h"

namespace holelayout {
namespace {

std::string inchText(double inches) {
    char buffer[maxInchTextLength];
    return std::string(buffer, writeInchText(buffer, inches));
}

// Independent reference: glibc's printf writes the exact decimal expansion of
// a double when given enough places (1074 suffice for any double); round that
// string at the third decimal, a half (digit 5 or more, exactly) away from zero.
std::string referenceInchText(double value) {
    static char exact[1600];
    std::snprintf(exact, sizeof exact, "%.1080f", std::fabs(value));
    const char* point = std::strchr(exact, '.');
    std::string digits(static_cast<const char*>(exact), point);  // integer digits
    digits.append(point + 1, point + 4);                         // three decimals
    if (point[4] >= '5') {
        int k = int(digits.size()) - 1;
        while (k >= 0 && digits[size_t(k)] == '9')
            digits[size_t(k--)] = '0';
        if (k >= 0) {
            ++digits[size_t(k)];
        } else {
            digits.insert(digits.begin(), '1');
        }
    }
    std::string whole = digits.substr(0, digits.size() - 3);
    std::string decimals = digits.substr(digits.size() - 3);
    while (decimals.size() > 1 && decimals.back() == '0')
        decimals.pop_back();
    const bool zero = digits.find_first_not_of('0') == std::string::npos;
    return (value < 0 && !zero ? "-" : "") + whole + "." + decimals;
}

TEST(ReferenceInchText, SelfCheck) {
    EXPECT_EQ(referenceInchText(0.0625), "0.063");
    EXPECT_EQ(referenceInchText(999.9995), "1000.0");
    EXPECT_EQ(referenceInchText(-0.0004), "0.0");
    EXPECT_EQ(referenceInchText(1.0005), "1.0");
}

struct InchCase {
    double inches;
    const char* text;
};

void PrintTo(const InchCase& c, std::ostream* os) { *os << c.text; }

class InchTextTable : public ::testing::TestWithParam<InchCase> {};

TEST_P(InchTextTable, Writes) {
    const auto& c = GetParam();
    EXPECT_EQ(inchText(c.inches), c.text);
    EXPECT_EQ(referenceInchText(c.inches), c.text);
}

constexpr double twoTo52 = 4503599627370496.0;

INSTANTIATE_TEST_SUITE_P(
    InchTexts, InchTextTable,
    ::testing::Values(
        // Inch texts of design coordinates at radius 1.5 and beyond.
        InchCase{(1.5 * 6.6666) / 6.666, "1.5"}, InchCase{0, "0.0"},
        InchCase{(1.5 * -3.3333) / 6.666, "-0.75"}, InchCase{(1.5 * 5.7735) / 6.666, "1.299"},
        InchCase{0.0625, "0.063"}, InchCase{(5000 * 6.6666) / 6.666, "5000.45"}, InchCase{2, "2.0"},
        // Zeros carry no sign.
        InchCase{-0.0, "0.0"}, InchCase{-0.0004, "0.0"}, InchCase{-0.0004999, "0.0"},
        InchCase{-1e-300, "0.0"}, InchCase{DBL_TRUE_MIN, "0.0"},
        // Ties on the exact binary value go away from zero.
        InchCase{0.1875, "0.188"}, InchCase{2.0625, "2.063"}, InchCase{-0.0625, "-0.063"},
        InchCase{-2.0625, "-2.063"}, InchCase{0.0005, "0.001"}, InchCase{-0.0005, "-0.001"},
        InchCase{1.0005, "1.0"},  // stored below the tie
        InchCase{0.9995, "1.0"}, InchCase{999.9995, "1000.0"}, InchCase{123.4565, "123.457"},
        InchCase{1.2, "1.2"}, InchCase{0.1, "0.1"}, InchCase{0.75, "0.75"}, InchCase{-1.5, "-1.5"},
        InchCase{6.666, "6.666"}, InchCase{0.001, "0.001"}, InchCase{0.0015, "0.002"},
        // Large values: every digit, no exponent, no grouping.
        InchCase{1e15, "1000000000000000.0"}, InchCase{5e12 + 0.0625, "5000000000000.063"},
        InchCase{5e12 + 0.0615234375, "5000000000000.062"},
        InchCase{-5e12 - 0.0625, "-5000000000000.063"},
        InchCase{twoTo52 / 1000, "4503599627370.496"},
        InchCase{twoTo52 / 1000 - 0.0009765625, "4503599627370.495"},
        InchCase{twoTo52 / 1000 + 0.0009765625, "4503599627370.497"},
        InchCase{1e20, "100000000000000000000.0"}, InchCase{twoTo52, "4503599627370496.0"},
        InchCase{twoTo52 + 1, "4503599627370497.0"}));

TEST(InchText, LargestDoublesHaveAllTheirDigits) {
    const std::string max = inchText(DBL_MAX);
    EXPECT_EQ(max.size(), 309u + 2);
    EXPECT_EQ(max.substr(0, 17), "17976931348623157");
    EXPECT_EQ(max.substr(max.size() - 2), ".0");
    EXPECT_EQ(max, referenceInchText(DBL_MAX));
    const std::string min = inchText(-DBL_MAX);
    EXPECT_EQ(min, "-" + max);
    EXPECT_EQ(int(min.size()), maxInchTextLength - 2);
    EXPECT_EQ(max.find_first_of("eE,"), std::string::npos);
}

struct DesignCase {
    double rad;
    double value;
    const char* text;
    double number;  // inchTextValue
};

void PrintTo(const DesignCase& c, std::ostream* os) {
    *os << "rad " << c.rad << " value " << c.value;
}

class InchTextOfDesign : public ::testing::TestWithParam<DesignCase> {};

TEST_P(InchTextOfDesign, UsesTheCurrentRadius) {
    const auto& c = GetParam();
    DesignState state;
    loadDefaults(state);
    state.rad = c.rad;
    EXPECT_EQ(inchValue(c.rad, c.value), (c.rad * c.value) / 6.666);
    EXPECT_EQ(inchtext(state, c.value), c.text);
    EXPECT_EQ(inchTextValue(state, c.value), c.number);
}

INSTANTIATE_TEST_SUITE_P(
    DesignCoordinates, InchTextOfDesign,
    ::testing::Values(DesignCase{1.5, 6.6666, "1.5", 1.5}, DesignCase{1.5, -3.3333, "-0.75", -0.75},
                      DesignCase{1.5, 5.7735, "1.299", 1.299},
                      DesignCase{-1.5, -3.3333, "0.75", 0.75},
                      DesignCase{-1.5, 5.7735, "-1.299", -1.299}, DesignCase{1.5, 0, "0.0", 0},
                      DesignCase{-1.5, 0, "0.0", 0},  // a zero reached through a negative radius
                      DesignCase{5000, 6.6666, "5000.45", 5000.45},
                      // a hole at 6.666 is rad inches out.
                      DesignCase{1.5, 6.666, "1.5", 1.5}, DesignCase{3, 6.666, "3.0", 3},
                      DesignCase{-1.5, 6.666, "-1.5", -1.5}, DesignCase{1e-3, 1, "0.0", 0},
                      DesignCase{-1e-3, 1, "0.0", 0}));

// Property: the writer agrees with the reference on many doubles, on both the
// small-value path and the path above 2^52 / 1000.
TEST(InchText, AgreesWithTheExactReference) {
    std::mt19937_64 rng(20240611);
    std::uniform_real_distribution<double> unit(0, 1);
    std::vector<double> values;
    for (int k = 0; k < 4000; ++k)
        values.push_back(-10 + 20 * unit(rng));
    for (int k = 0; k < 4000; ++k) {  // any finite bit pattern
        double v;
        do {
            const std::uint64_t bits = rng();
            std::memcpy(&v, &bits, sizeof v);
        } while (!std::isfinite(v));
        values.push_back(v);
    }
    for (int k = 0; k < 4000; ++k) {  // decimal ties and their neighbours, all magnitudes
        const double scale = std::pow(10.0, std::floor(unit(rng) * 16));
        const double tie = (std::floor(unit(rng) * scale) + 0.5) / 1000 * (rng() % 2 ? 1 : -1);
        values.push_back(tie);
        values.push_back(std::nextafter(tie, 0.0));
        values.push_back(std::nextafter(tie, tie * 2));
    }
    for (int k = 0; k < 4000; ++k) {  // exact binary fractions: many exact ties
        const double v = std::ldexp(double(rng() % (1u << 30)), -int(rng() % 14));
        values.push_back(rng() % 2 ? v : -v);
    }
    double around = twoTo52 / 1000;  // both sides of the path boundary
    for (int k = 0; k < 2000; ++k) {
        values.push_back(around);
        values.push_back(-around);
        around = std::nextafter(around, 0.0);
    }
    around = twoTo52 / 1000;
    for (int k = 0; k < 2000; ++k)
        around = std::nextafter(around, DBL_MAX), values.push_back(around);
    for (int k = 0; k < 4000; ++k)
        values.push_back(std::ldexp(1 + unit(rng), 40 + int(rng() % 40)));

    int large = 0;
    for (double v : values) {
        large += std::fabs(v) >= twoTo52 / 1000;
        ASSERT_EQ(inchText(v), referenceInchText(v)) << std::hexfloat << v;
    }
    EXPECT_GT(large, 5000);
    EXPECT_GT(int(values.size()) - large, 15000);

    // inchtext and inchTextValue at random radii.
    DesignState state;
    loadDefaults(state);
    for (int k = 0; k < 5000; ++k) {
        state.rad = (unit(rng) - 0.5) * 10000;
        const double v = (unit(rng) - 0.5) * 13.4;
        const std::string reference = referenceInchText((state.rad * v) / 6.666);
        ASSERT_EQ(inchtext(state, v), reference) << state.rad << " " << v;
        ASSERT_EQ(inchTextValue(state, v), std::strtod(reference.c_str(), nullptr));
    }
}

}  // namespace
}  // namespace holelayout
