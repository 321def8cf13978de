// The NC program of a full hole table against two ways of writing the same
// numbers: std::to_chars into a ready buffer, the floor of any formatting
// (10,002 numbers, fixed, three decimals, no lines around them, no
// allocation, the inch values worked out beforehand), and a plain
// std::ostringstream writer with std::fixed and std::setprecision(3) that
// writes the same header, drilling lines and trailer.

#include <benchmark/benchmark.h>

#include <charconv>
#include <iomanip>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "core/comparison.h"
#include "design/design_state.h"
#include "design/layout_modes.h"
#include "design/layout_sink.h"
#include "output/inch_text.h"
#include "output/nc_program.h"

namespace holelayout {
namespace {

// Run1 at 45 tiers with the other parameters at their defaults fills all
// 5001 slots of the table.
std::unique_ptr<DesignState> fullTable() {
    auto state = std::make_unique<DesignState>();
    loadDefaults(*state);
    state->tiers = 45;
    NullLayoutSink sink;
    runLayout(LayoutMode::Run1, *state, sink);
    return state;
}

bool checkFull(benchmark::State& bench, const DesignState& state) {
    if (state.nholes != holeTableSlots) {
        bench.SkipWithError("the layout did not fill the hole table");
        return false;
    }
    return true;
}

void ncProgramOfFullTable(benchmark::State& bench) {
    const auto state = fullTable();
    if (!checkFull(bench, *state)) return;
    size_t bytes = 0;
    for (auto _ : bench) {
        std::optional<std::string> program = ncProgram(*state);
        benchmark::DoNotOptimize(program);
        bytes = program ? program->size() : 0;
    }
    bench.counters["numbers"] = 2.0 * state->nholes;
    bench.counters["bytes"] = double(bytes);
}

void toCharsFloor(benchmark::State& bench) {
    const auto state = fullTable();
    if (!checkFull(bench, *state)) return;
    std::vector<double> values;
    for (int i = 0; i < state->nholes; ++i) {
        values.push_back(inchValue(state->rad, state->xpos[i]));
        values.push_back(inchValue(state->rad, state->ypos[i]));
    }
    std::vector<char> buffer(values.size() * 32);
    char* const end = buffer.data() + buffer.size();
    size_t bytes = 0;
    for (auto _ : bench) {
        char* out = buffer.data();
        for (const double v : values) {
            out = std::to_chars(out, end, v, std::chars_format::fixed, 3).ptr;
        }
        benchmark::DoNotOptimize(buffer.data());
        benchmark::ClobberMemory();
        bytes = size_t(out - buffer.data());
    }
    bench.counters["numbers"] = double(values.size());
    bench.counters["bytes"] = double(bytes);
}

std::string streamProgram(const DesignState& state) {
    std::ostringstream out;
    out << std::fixed << std::setprecision(3);
    out << "(Use text processor to replace codes not of your machine)\r\n"
           "G20 G40 G80\r\n"
           "G90\r\n"
           "G92 X0 Y0 Z0\r\n"
           "F20 S2000\r\n"
           "M03\r\n"
           "G00 Z0.1\r\n";
    for (int i = 0; i < state.nholes; ++i) {
        out << "G81 X" << inchValue(state.rad, state.xpos[i]) << " Y"
            << inchValue(state.rad, state.ypos[i]) << " Z-0.3 R0.1\r\n";
    }
    out << "G00 Z1\r\n"
           "G00 X0 Y0 Z0\r\n"
           "M30\r\n";
    return std::move(out).str();
}

void ostreamWriter(benchmark::State& bench) {
    const auto state = fullTable();
    if (!checkFull(bench, *state)) return;
    size_t bytes = 0;
    for (auto _ : bench) {
        std::string program = streamProgram(*state);
        benchmark::DoNotOptimize(program);
        bytes = program.size();
    }
    bench.counters["numbers"] = 2.0 * state->nholes;
    bench.counters["bytes"] = double(bytes);
}

BENCHMARK(ncProgramOfFullTable)->Name("nc/full_table/ncProgram")->Unit(benchmark::kMicrosecond);
BENCHMARK(toCharsFloor)->Name("nc/full_table/to_chars_floor")->Unit(benchmark::kMicrosecond);
BENCHMARK(ostreamWriter)->Name("nc/full_table/ostringstream")->Unit(benchmark::kMicrosecond);

const bool compared =
    bench::declareComparison("nc/full_table/ncProgram", "nc/full_table/to_chars_floor",
                             bench::Goal::AtMost, 2.0) &&
    bench::declareComparison("nc/full_table/ncProgram", "nc/full_table/ostringstream",
                             bench::Goal::AtLeast, 3.0);

}  // namespace
}  // namespace holelayout
