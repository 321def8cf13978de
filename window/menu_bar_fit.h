#pragma once

class QMenuBar;

namespace holelayout {

// Chooses the menu bar's font size (compact item padding, the largest size
// that fits) so that every item stays on the bar within the given width and
// none is pushed behind the overflow button as captions grow.
void fitMenuBarFont(QMenuBar& bar, int width);

}  // namespace holelayout
