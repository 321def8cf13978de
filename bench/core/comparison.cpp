#include "core/comparison.h"

#include <benchmark/benchmark.h>

namespace holelayout::bench {

// The context key is unique per pair; the value is
// "subject;baseline;at-most|at-least;limit".
bool declareComparison(const std::string& subject, const std::string& baseline, Goal goal,
                       double limit) {
    const std::string kind = goal == Goal::AtMost ? "at-most" : "at-least";
    benchmark::AddCustomContext(
        "holelayout.compare " + subject + " : " + baseline,
        subject + ";" + baseline + ";" + kind + ";" + std::to_string(limit));
    return true;
}

}  // namespace holelayout::bench
