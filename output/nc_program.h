#pragma once

#include <optional>
#include <string>

#include "design/design_state.h"

namespace holelayout {

// The G-code drilling program of the hole table: seven header lines, one G81
// cycle per recorded hole in table order, three trailer lines, CR LF after
// every line, 7-bit ASCII. Nothing when a hole's inch value is not finite
// (a radius so large that the product overflows): such a program must not
// reach a machine.
std::optional<std::string> ncProgram(const DesignState& state);

}  // namespace holelayout
