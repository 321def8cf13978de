/*
 * Builds the drilling program in one pass: fixed header, a line per hole, fixed trailer. Each
 * piece goes in at a moving end pointer that append and writeInchText advance, so call order is
 * text order. One non-finite coordinate abandons the whole result.
 */
#include "output/nc_program.h"

#include <cmath>
#include <memory>
#include <string_view>

#include "output/inch_text.h"

namespace holelayout {

namespace {

constexpr std::string_view header =
    "(Use text processor to replace codes not of your machine)\r\n"
    "G20 G40 G80\r\n"
    "G90\r\n"
    "G92 X0 Y0 Z0\r\n"
    "F20 S2000\r\n"
    "M03\r\n"
    "G00 Z0.1\r\n";

constexpr std::string_view trailer =
    "G00 Z1\r\n"
    "G00 X0 Y0 Z0\r\n"
    "M30\r\n";

// With x 1.25 and y -0.5 the pieces give "G81 X1.25 Y-0.5 Z-0.3 R0.1".
constexpr std::string_view drillStart = "G81 X";
constexpr std::string_view drillMiddle = " Y";
constexpr std::string_view drillEnd = " Z-0.3 R0.1\r\n";

// Checks no bounds and adds no terminator; the capacity computed in ncProgram must cover every
// call.
char* append(char* out, std::string_view text) {
    for (char c : text)
        *out++ = c;
    return out;
}

}  // namespace

std::optional<std::string> ncProgram(const DesignState& state) {
    const int holes = state.nholes;
    constexpr size_t longestLine =
        drillStart.size() + drillMiddle.size() + drillEnd.size() + 2 * maxInchTextLength;

    // Written into a buffer sized for the longest lines, then copied once:
    // zero-filling a string of that size would cost more than the formatting.
    const size_t capacity = header.size() + trailer.size() + size_t(holes) * longestLine;
    const auto buffer = std::make_unique_for_overwrite<char[]>(capacity);
    char* out = append(buffer.get(), header);
    for (int i = 0; i < holes; ++i) {
        const double x = inchValue(state.rad, state.xpos[i]);
        const double y = inchValue(state.rad, state.ypos[i]);
        // Tested before writing, because writeInchText requires finite values.
        if (!std::isfinite(x) || !std::isfinite(y)) return std::nullopt;
        out = append(out, drillStart);
        out = writeInchText(out, x);
        out = append(out, drillMiddle);
        out = writeInchText(out, y);
        out = append(out, drillEnd);
    }
    out = append(out, trailer);
    // Copies only up to out; the buffer beyond it is uninitialised.
    return std::string(buffer.get(), out);
}

}  // namespace holelayout
