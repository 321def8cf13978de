// The number texts of labels and entries: the general conversion, the
// leading number, the whole-text number and the two-decimal form.

#include <gtest/gtest.h>

#include <limits>
#include <optional>
#include <string>

#include "design/number_text.h"

namespace holelayout {
namespace {

// Checks two writers and two readers of numbers, largely through tables in which each row runs as
// its own test. numberText keeps up to 15 significant digits and takes the decimal separator from
// the caller, while twoDecimalText writes a fixed two decimals and drops a lone zero before the
// point. readLeadingNumber yields a double for whatever it is given, with 0 when no number starts
// the entry; readWholeNumber returns an empty optional unless the entire entry, apart from blanks
// around it, is one number. Values are compared exactly, so the readers must round correctly to
// the last bit.
constexpr double inf = std::numeric_limits<double>::infinity();

struct TextCase {
    double value;
    const char* separator;
    const char* text;
};

// GoogleTest finds PrintTo through the namespace of its argument, so it must stay beside the type;
// it shows the expected text in place of raw bytes.
void PrintTo(const TextCase& c, std::ostream* os) { *os << c.text; }

class NumberTextTable : public ::testing::TestWithParam<TextCase> {};

TEST_P(NumberTextTable, Writes) {
    const auto& c = GetParam();
    EXPECT_EQ(numberText(c.value, c.separator), c.text);
}

// The value with 6.2828 works out as 1.25656 * 1.5 / 6.666 = 0.28275427..., cut to 15 significant
// digits. Negative zero loses its sign. The literals with the multi-byte separator are split
// before the following digit because a \x escape takes in as many hex digits as follow it, and
// would swallow the 5.
INSTANTIATE_TEST_SUITE_P(
    Examples, NumberTextTable,
    ::testing::Values(
        TextCase{276, ".", "276"}, TextCase{1.5, ".", "1.5"},
        TextCase{((6.2828 / 5) * 1.5) / 6.666, ".", "0.282754275427543"}, TextCase{1.5, ",", "1,5"},
        TextCase{0.282754275427543, ",", "0,282754275427543"}, TextCase{-1.5, ".", "-1.5"},
        TextCase{-0.75, ",", "-0,75"}, TextCase{12, ".", "12"}, TextCase{12, ",", "12"},
        TextCase{2.5, ".", "2.5"}, TextCase{0.02, ".", "0.02"}, TextCase{0.5, ".", "0.5"},
        TextCase{10.5, ".", "10.5"}, TextCase{5001, ".", "5001"}, TextCase{0, ".", "0"},
        TextCase{-0.0, ".", "0"}, TextCase{1.0 / 3, ".", "0.333333333333333"},
        TextCase{2.0 / 3, ".", "0.666666666666667"},
        TextCase{0.1 + 0.2, ".", "0.3"},  // 15 digits, not 17
        TextCase{123456.789, ".", "123456.789"},
        TextCase{100000000000000.0, ".", "100000000000000"}, TextCase{0.0001, ".", "0.0001"},
        TextCase{1.5, "\xd9\xab",
                 "1\xd9\xab"
                 "5"},  // a multi-byte separator
        TextCase{-0.25, "\xd9\xab",
                 "-0\xd9\xab"
                 "25"}));

// 1e14 in the table above still fits 15 digits and is written out, while 1e20 does not. The tests
// fix the capital E but leave the exact digits of such texts open.
TEST(NumberText, OnlyExtremeValuesTakeAnExponent) {
    EXPECT_NE(numberText(1e20).find('E'), std::string::npos);
    EXPECT_NE(numberText(1e-20).find('E'), std::string::npos);
    EXPECT_EQ(numberText(1e20).find('e'), std::string::npos);
}

struct LeadingCase {
    std::string entry;
    double value;
};

// UniversalPrint quotes and escapes the entry, so tabs, line feeds and an empty entry can be told
// apart in a failure message.
void PrintTo(const LeadingCase& c, std::ostream* os) {
    ::testing::internal::UniversalPrint(c.entry, os);
}

class LeadingNumberTable : public ::testing::TestWithParam<LeadingCase> {};

TEST_P(LeadingNumberTable, Reads) {
    const auto& c = GetParam();
    EXPECT_EQ(readLeadingNumber(c.entry), c.value);
}

// Blanks are dropped even inside a number, so "1 2" reads as 12 and "- 2" as -2. Reading stops at
// the first character that cannot continue the number: "2,5" gives 2, "0x10" gives 0, and "5e+"
// gives 5 because an exponent without digits is ignored. The words inf and nan are not numbers,
// yet a numeric entry that is too large does become infinity.
INSTANTIATE_TEST_SUITE_P(
    ReadingsOfEntries, LeadingNumberTable,
    ::testing::Values(LeadingCase{"1 2", 12}, LeadingCase{"2,5", 2}, LeadingCase{".5e1", 5},
                      LeadingCase{"12 rings", 12}, LeadingCase{"", 0}, LeadingCase{"inf", 0},
                      LeadingCase{"nan", 0}, LeadingCase{"infinity", 0}, LeadingCase{"0x10", 0},
                      LeadingCase{"1e999", inf}, LeadingCase{"-1e999", -inf},
                      LeadingCase{"1e-999", 0}, LeadingCase{"-.5", -0.5}, LeadingCase{"+3", 3},
                      LeadingCase{"-2", -2}, LeadingCase{"1\t2\n3", 123},
                      LeadingCase{" \t\n 7 \n", 7}, LeadingCase{"- 2", -2}, LeadingCase{"5e", 5},
                      LeadingCase{"5e+", 5}, LeadingCase{"5E-", 5}, LeadingCase{"5x", 5},
                      LeadingCase{"2E2", 200}, LeadingCase{"2e-1", 0.2}, LeadingCase{"1.2.3", 1.2},
                      LeadingCase{"12.7", 12.7}, LeadingCase{"abc", 0}, LeadingCase{".", 0},
                      LeadingCase{"-", 0}, LeadingCase{"+", 0}, LeadingCase{"e5", 0},
                      LeadingCase{"5.", 5}, LeadingCase{"0.30000000000000004", 0.30000000000000004},
                      LeadingCase{"1.0000000000000002", 1.0000000000000002},
                      LeadingCase{"2.2250738585072014e-308", 2.2250738585072014e-308},
                      LeadingCase{"1.7976931348623157e308", 1.7976931348623157e308},
                      // Non-ASCII digits (Arabic-Indic three, fullwidth five) are no digits.
                      LeadingCase{"\xd9\xa3", 0}, LeadingCase{"\xef\xbc\x95", 0},
                      LeadingCase{"4\xef\xbc\x95", 4},
                      LeadingCase{"\xc3\xa9"
                                  "5",
                                  0}));

TEST(LeadingNumber, LongEntries) {
    // 9996 zeros and the four characters of "12.5" make 10,000. Leading zeros must neither count
    // toward the magnitude nor use up a limit on digits.
    const std::string zeros(9996, '0');
    EXPECT_EQ(readLeadingNumber(zeros + "12.5"), 12.5);               // 10,000 characters
    EXPECT_EQ(readLeadingNumber("1" + std::string(9999, '0')), inf);  // 1E9999
    EXPECT_EQ(readLeadingNumber("0." + std::string(9997, '0') + "1"), 0.0);
    EXPECT_EQ(readLeadingNumber("7" + std::string(9999, 'x')), 7);
    // 1 + 2^-53 is the exact midpoint between 1 and the next double: it reads
    // as 1 (ties to even), and a 1 in the 10,000th place tips it upward.
    const std::string midpoint = "1.00000000000000011102230246251565404236316680908203125";
    EXPECT_EQ(readLeadingNumber(midpoint), 1.0);
    // The midpoint text has 55 characters, so 9944 zeros and the final 1 bring it to 10,000. A
    // reader that drops digits after some fixed count would miss that 1 and return 1.0.
    const std::string tipped = midpoint + std::string(10000 - midpoint.size() - 1, '0') + "1";
    ASSERT_EQ(tipped.size(), 10000u);
    EXPECT_EQ(readLeadingNumber(tipped), 1.0000000000000002);
    EXPECT_EQ(readWholeNumber(" " + tipped + " "), 1.0000000000000002);
    // With its blanks dropped this is a 3 followed by 4999 zeros, far beyond the double range.
    std::string spaced;
    for (int k = 0; k < 5000; ++k)
        spaced += k == 0 ? "3 " : "0 ";
    EXPECT_EQ(readLeadingNumber(spaced), inf);
}

// An empty optional marks a rejected entry, which keeps it apart from an entry that really reads
// as 0.
struct WholeCase {
    std::string entry;
    std::optional<double> value;
};

void PrintTo(const WholeCase& c, std::ostream* os) {
    ::testing::internal::UniversalPrint(c.entry, os);
}

class WholeNumberTable : public ::testing::TestWithParam<WholeCase> {};

TEST_P(WholeNumberTable, Reads) {
    const auto& c = GetParam();
    EXPECT_EQ(readWholeNumber(c.entry), c.value) << "entry [" << c.entry << "]";
}

// Several entries that readLeadingNumber accepts in part are refused here: "1 2" would be 12, "5e"
// would be 5 and "1.2.3" would be 1.2. Blanks are allowed around the number but not within it, and
// an entry of blanks alone has no value.
INSTANTIATE_TEST_SUITE_P(
    WholeNumberEntries, WholeNumberTable,
    ::testing::Values(WholeCase{"0.05", 0.05}, WholeCase{" 0.05 ", 0.05}, WholeCase{" 0.05", 0.05},
                      WholeCase{"0.05   ", 0.05}, WholeCase{"1e-3", 0.001}, WholeCase{"2E-1", 0.2},
                      WholeCase{"0.2", 0.2}, WholeCase{".1", 0.1}, WholeCase{"+.5", 0.5},
                      WholeCase{"-0.5", -0.5}, WholeCase{"0.001", 0.001}, WholeCase{"3.", 3},
                      WholeCase{"abc", std::nullopt}, WholeCase{"1 2", std::nullopt},
                      WholeCase{"", std::nullopt}, WholeCase{"   ", std::nullopt},
                      WholeCase{"0.1x", std::nullopt}, WholeCase{"x0.1", std::nullopt},
                      WholeCase{".", std::nullopt}, WholeCase{"-", std::nullopt},
                      WholeCase{"1,5", std::nullopt}, WholeCase{"5e", std::nullopt},
                      WholeCase{"1.2.3", std::nullopt}, WholeCase{"inf", std::nullopt},
                      WholeCase{"nan", std::nullopt}, WholeCase{"0x1", std::nullopt}));

struct TwoDecimalCase {
    double value;
    const char* text;
};

void PrintTo(const TwoDecimalCase& c, std::ostream* os) { *os << c.text; }

class TwoDecimalTable : public ::testing::TestWithParam<TwoDecimalCase> {};

TEST_P(TwoDecimalTable, Writes) { EXPECT_EQ(twoDecimalText(GetParam().value), GetParam().text); }

// Rounding goes by the exact stored value. Multiplying by 100 first would go wrong: 2.675 * 100
// comes out as exactly 267.5 in double arithmetic and would round to 2.68. The zero before the
// point is dropped after rounding, so 0.9951 keeps its 1 as 1.00 while 0.995 becomes .99. Large
// values stay in plain digits, unlike the E form of numberText.
INSTANTIATE_TEST_SUITE_P(
    RadiusDisplays, TwoDecimalTable,
    ::testing::Values(TwoDecimalCase{1.5, "1.50"}, TwoDecimalCase{0.75, ".75"},
                      TwoDecimalCase{3, "3.00"}, TwoDecimalCase{-2, "-2.00"},
                      TwoDecimalCase{0.125, ".13"},  // exact binary tie, away from zero
                      TwoDecimalCase{-0.125, "-.13"}, TwoDecimalCase{0.375, ".38"},
                      TwoDecimalCase{2.675, "2.67"},  // stored just below the tie
                      TwoDecimalCase{1.005, "1.00"},  // stored just below the tie
                      TwoDecimalCase{0.005, ".01"},   // stored just above the tie
                      TwoDecimalCase{0.015, ".01"}, TwoDecimalCase{0.025, ".03"},
                      TwoDecimalCase{0.995, ".99"}, TwoDecimalCase{0.9951, "1.00"},
                      TwoDecimalCase{9.999, "10.00"}, TwoDecimalCase{-0.75, "-.75"},
                      TwoDecimalCase{12345.678, "12345.68"},
                      TwoDecimalCase{1e15 + 0.125, "1000000000000000.13"},
                      TwoDecimalCase{1e20, "100000000000000000000.00"}));

}  // namespace
}  // namespace holelayout
