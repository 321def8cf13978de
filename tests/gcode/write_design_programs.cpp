// Writes the NC programs of designs beyond the golden ones into a folder, one
// file a design, for tests that hand our programs to outside G-code tools:
// every layout with a negative radius, radii of four integer digits, a ring
// layout without its centre hole (the program then ends off the centre),
// fractional parameters, the fewest tiers and a full hole table.

#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>

#include "design/design_state.h"
#include "design/layout_modes.h"
#include "design/layout_sink.h"
#include "output/nc_program.h"

namespace {

using holelayout::LayoutMode;

struct Design {
    const char* fileName;
    LayoutMode mode;
    double rad;
    double tiers = 10;  // the start-up values unless a design says otherwise
    double stnum = 5;
    double addnum = 5;
    int ctr = 1;
};

const Design designs[] = {
    {"run2-negative-radius.cnc", LayoutMode::Run2, -1.5},
    {"run3-negative-radius.cnc", LayoutMode::Run3, -1.5},
    {"run4-negative-radius.cnc", LayoutMode::Run4, -1.5},
    {"run5-negative-radius.cnc", LayoutMode::Run5, -1.5},
    {"run2-radius-5000.cnc", LayoutMode::Run2, 5000},
    {"run5-radius-minus-5000.cnc", LayoutMode::Run5, -5000},
    {"run3-no-centre-hole.cnc", LayoutMode::Run3, 1.5, 10, 5, 5, 0},
    {"run4-fractional.cnc", LayoutMode::Run4, 2.25, 3.5, 7.5, 2.5},
    {"run1-two-tiers.cnc", LayoutMode::Run1, 0.5, 2, 2, 2, 0},
    {"run5-two-tiers.cnc", LayoutMode::Run5, 0.75, 2},
    {"run1-full-table.cnc", LayoutMode::Run1, 1.5, 50, 15, 10},
    {"run5-full-table.cnc", LayoutMode::Run5, 1.5, 50},
};

std::optional<std::string> programOf(const Design& design) {
    const auto state = std::make_unique<holelayout::DesignState>();  // 80 kB of hole table
    holelayout::loadDefaults(*state);
    state->tiers = design.tiers;
    state->stnum = design.stnum;
    state->addnum = design.addnum;
    state->ctr = design.ctr;
    state->rad = design.rad;
    holelayout::NullLayoutSink sink;
    holelayout::runLayout(design.mode, *state, sink);
    return holelayout::ncProgram(*state);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s FOLDER\n", argv[0]);
        return 2;
    }
    const std::filesystem::path folder = argv[1];
    try {
        for (const Design& design : designs) {
            const std::optional<std::string> program = programOf(design);
            if (!program) {
                std::fprintf(stderr, "no NC program for %s\n", design.fileName);
                return 1;
            }
            const std::filesystem::path path = folder / design.fileName;
            std::ofstream file(path, std::ios::binary | std::ios::trunc);
            file.write(program->data(), std::streamsize(program->size()));
            file.close();
            if (!file) {
                std::fprintf(stderr, "cannot write %s\n", path.c_str());
                return 1;
            }
        }
    } catch (const std::exception& error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
    return 0;
}
