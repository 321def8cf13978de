#pragma once

namespace holelayout::bench {

// Deletes the window that the paint benchmarks built, if they built one;
// main calls it while the application still exists.
void releasePaintScene();

}  // namespace holelayout::bench
