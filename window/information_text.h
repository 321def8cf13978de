#pragma once

#include <QString>

namespace holelayout {

// The text of the "Information" box: one line per layout mode, a blank line,
// what the program is for and its notice, every line ended by CR LF.
QString informationText();

}  // namespace holelayout
