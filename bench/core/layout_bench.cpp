// The five layout modes against the bare arithmetic they cannot avoid.
//
// A ring mode evaluates one cos and one sin per ring hole it examines; its
// baseline is a bare loop that evaluates cos and sin of the same angles the
// same number of times. Run5 evaluates no trigonometry: per lattice point it
// computes x, y and the distance from the centre. Its baseline walks the same
// lattice rows and columns and evaluates exactly that, the same number of
// times, and neither stores nor reports a point. Whatever a run costs beyond
// its baseline is the frame: the sink calls, the typical-spacing value, the
// position rule and the table stores.

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "core/comparison.h"
#include "design/design_state.h"
#include "design/layout_modes.h"
#include "design/layout_sink.h"

namespace holelayout {
namespace {

// Ignores everything it is told, but keeps every value alive so that nothing
// the run computes for the window can be optimised away.
class DiscardingSink final : public LayoutSink {
public:
    void clearDrawing() override { benchmark::ClobberMemory(); }
    void setDrawWidth(int pixels) override { benchmark::DoNotOptimize(pixels); }
    void setDot(float x, float y, int rgbColour) override {
        benchmark::DoNotOptimize(x);
        benchmark::DoNotOptimize(y);
        benchmark::DoNotOptimize(rgbColour);
    }
    void showTypicalSpacing(double spacing) override { benchmark::DoNotOptimize(spacing); }
    void showHoleCount(int holes) override { benchmark::DoNotOptimize(holes); }
};

// Counts the typical-spacing displays of a run: one per ring hole examined
// (one cos and one sin each) in the ring modes, one per lattice point in Run5.
class CountingSink final : public LayoutSink {
public:
    void clearDrawing() override {}
    void setDrawWidth(int) override {}
    void setDot(float, float, int) override {}
    void showTypicalSpacing(double) override { ++displays; }
    void showHoleCount(int) override {}

    long displays = 0;
};

struct Case {
    LayoutMode mode;
    const char* modeName;
    double tiers;  // 0: the start-up design
};

std::unique_ptr<DesignState> designFor(const Case& c) {
    auto state = std::make_unique<DesignState>();
    loadDefaults(*state);
    if (c.tiers > 0) state->tiers = c.tiers;
    return state;
}

std::string caseName(const Case& c) {
    const std::string size = c.tiers > 0 ? std::to_string(int(c.tiers)) + "_tiers" : "defaults";
    return std::string("layout/") + c.modeName + "/" + size;
}

struct Reference {
    long evaluations = 0;  // cos+sin pairs, or lattice points
    int holes = 0;
    bool tableFull = false;
    std::vector<int> ringSizes;  // ring modes: evaluations per ring, in run order
};

// Runs the case once and records what the run evaluated. A ring starts at
// θ = 0, the only angle of a sweep whose sine is exactly 0 with a positive
// cosine, so the ring sizes can be read off the hole table. The hole refused
// by a full table had its angle evaluated too: it counts with the last ring.
Reference measureReference(const Case& c) {
    auto state = designFor(c);
    CountingSink counter;
    const RunOutcome outcome = runLayout(c.mode, *state, counter);
    Reference ref;
    ref.evaluations = counter.displays;
    ref.holes = state->nholes;
    ref.tableFull = outcome == RunOutcome::TableFull;
    if (c.mode == LayoutMode::Run5) return ref;
    for (int i = 0; i < state->nholes; ++i) {
        const double x = state->xpos[i];
        const double y = state->ypos[i];
        if (y == 0 && x > 0) {
            ref.ringSizes.push_back(1);
        } else if (!(x == 0 && y == 0) && !ref.ringSizes.empty()) {
            ++ref.ringSizes.back();
        }
    }
    if (ref.tableFull && !ref.ringSizes.empty()) ++ref.ringSizes.back();
    return ref;
}

long total(const std::vector<int>& sizes) {
    long sum = 0;
    for (int s : sizes)
        sum += s;
    return sum;
}

void setCounters(benchmark::State& state, const Reference& ref) {
    state.counters["evaluations"] = double(ref.evaluations);
    state.counters["holes"] = ref.holes;
    state.counters["table_full"] = ref.tableFull ? 1 : 0;
}

void runCase(benchmark::State& state, Case c) {
    const Reference ref = measureReference(c);
    auto design = designFor(c);
    DiscardingSink sink;
    for (auto _ : state) {
        RunOutcome outcome = runLayout(c.mode, *design, sink);
        benchmark::DoNotOptimize(outcome);
        benchmark::DoNotOptimize(design->nholes);
        benchmark::ClobberMemory();
    }
    setCounters(state, ref);
}

// cos and sin of every angle the run evaluates: a ring of n holes is swept
// from 0 by steps of 6.2828 / n added up, as the run does.
void bareTrig(benchmark::State& state, Case c) {
    const Reference ref = measureReference(c);
    if (total(ref.ringSizes) != ref.evaluations) {
        state.SkipWithError("ring sizes do not add up to the counted evaluations");
        return;
    }
    for (auto _ : state) {
        for (const int size : ref.ringSizes) {
            const double step = 6.2828 / size;
            double theta = 0;
            for (int k = 0; k < size; ++k) {
                double c = std::cos(theta);
                double s = std::sin(theta);
                benchmark::DoNotOptimize(c);
                benchmark::DoNotOptimize(s);
                theta += step;
            }
        }
    }
    setCounters(state, ref);
}

// x, y and the distance test of each lattice point the run examines, walking
// the rows and columns in the run's order and stopping after as many points.
class BareLattice {
public:
    BareLattice(double tiers, long points) : tiers_(tiers), left_(points) {}

    // Points still to evaluate after a walk: 0 when the lattice had enough.
    long left() const { return left_; }

    void walk() {
        constexpr double rowStep = 0.866;
        int rowNumber = 1;  // the row on the axis is even, so unshifted
        for (double i = 0; i <= tiers_ / rowStep; i += rowStep) {
            if (!row(i, ++rowNumber)) return;
        }
        rowNumber = 0;  // the row just below the axis is odd, so shifted
        for (double i = -rowStep; i >= (-tiers_) / rowStep; i += -rowStep) {
            if (!row(i, ++rowNumber)) return;
        }
    }

private:
    // Odd rows are shifted by half a pitch.
    bool row(double i, int rowNumber) {
        const double shift = 0.5 * (rowNumber % 2);
        for (double j = -tiers_ - shift; j <= tiers_; j += 1) {
            if (left_ == 0) return false;
            --left_;
            const double x = ((10 * j) / tiers_) / 1.5;
            const double y = ((10 * i) / tiers_) / 1.5;
            bool kept = std::sqrt(x * x + y * y) < 6.666;
            benchmark::DoNotOptimize(kept);
        }
        return true;
    }

    double tiers_;
    long left_;
};

void bareLattice(benchmark::State& state, Case c) {
    const Reference ref = measureReference(c);
    const double tiers = designFor(c)->tiers;
    BareLattice check(tiers, ref.evaluations);
    check.walk();
    if (check.left() != 0) {
        state.SkipWithError("the lattice walk has fewer points than the run evaluated");
        return;
    }
    for (auto _ : state) {
        BareLattice lattice(tiers, ref.evaluations);
        lattice.walk();
    }
    setCounters(state, ref);
}

constexpr double ratioLimit = 1.5;

const bool registered = [] {
    const Case cases[] = {
        {LayoutMode::Run1, "Run1", 0}, {LayoutMode::Run1, "Run1", 45},
        {LayoutMode::Run2, "Run2", 0}, {LayoutMode::Run2, "Run2", 45},
        {LayoutMode::Run3, "Run3", 0}, {LayoutMode::Run3, "Run3", 41},
        {LayoutMode::Run4, "Run4", 0}, {LayoutMode::Run4, "Run4", 41},
        {LayoutMode::Run5, "Run5", 0}, {LayoutMode::Run5, "Run5", 38},
    };
    for (const Case& c : cases) {
        const std::string name = caseName(c);
        const bool lattice = c.mode == LayoutMode::Run5;
        const std::string baseline = name + (lattice ? "/bare_lattice" : "/bare_trig");
        benchmark::RegisterBenchmark(name.c_str(), runCase, c)->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark(baseline.c_str(), lattice ? bareLattice : bareTrig, c)
            ->Unit(benchmark::kMicrosecond);
        bench::declareComparison(name, baseline, bench::Goal::AtMost, ratioLimit);
    }
    return true;
}();

}  // namespace
}  // namespace holelayout
