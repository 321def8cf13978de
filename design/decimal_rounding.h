#pragma once

#include <array>
#include <string_view>

namespace holelayout {

// The magnitude of a finite value rounded to a fixed number of decimals, a
// half going away from zero. The tie is judged on the exact binary value, so
// 0.0625 rounds to 0.063 and 0.125 to 0.13, where printf would round to even.
class RoundedDecimal {
public:
    static constexpr int maxPlaces = 6;

    RoundedDecimal(double value, int places);

    bool negative() const { return negative_; }  // the value was below zero
    bool isZero() const { return zero_; }        // the rounded magnitude is 0
    std::string_view integerDigits() const { return {digits_.data(), size_t(integerLength_)}; }
    std::string_view fractionDigits() const {
        return {digits_.data() + integerLength_, size_t(length_ - integerLength_)};
    }

private:
    void roundSmall(double magnitude, int places);
    void roundLarge(double magnitude, int places);

    // Up to 309 integer digits of the largest double, then the decimals.
    std::array<char, 320 + maxPlaces> digits_;
    int integerLength_ = 0;
    int length_ = 0;
    bool negative_ = false;
    bool zero_ = false;
};

}  // namespace holelayout
