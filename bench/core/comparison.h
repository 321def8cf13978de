#pragma once

#include <string>

namespace holelayout::bench {

// A comparison between two benchmarks of the same run, read back by
// bench/bench_ratios.py from the JSON context. Times are per iteration.
enum class Goal {
    AtMost,   // subject time / baseline time must not exceed the limit
    AtLeast,  // baseline time / subject time (the speed-up) must reach the limit
};

// Declares a comparison; returns true so that a file can declare its
// comparisons in the initialiser of a namespace-scope constant.
bool declareComparison(const std::string& subject, const std::string& baseline, Goal goal,
                       double limit);

}  // namespace holelayout::bench
