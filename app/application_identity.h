#pragma once

namespace holelayout {

// Tells the desktop who the program is: its name (also the title of its
// boxes), version, desktop entry and window icon. Call after QApplication
// exists and before the window is created.
void setUpApplicationIdentity();

}  // namespace holelayout
