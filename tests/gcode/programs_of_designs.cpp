// Answers designs read from standard input with their NC programs, for tests
// that compare our programs with another computation of the same designs.
//
// One design a line: MODE TIERS STNUM ADDNUM CTR RAD, MODE being run1 to
// run5 and the numbers as a shortest round-trip text (Python's repr), so both
// sides start from the same doubles. For each design the answer is the line
// "holes N complete|full bytes B" and then the B bytes of the program; a
// program that cannot be written (an inch value that is not finite) answers
// "holes N complete|full none".

#include <charconv>
#include <cstdio>
#include <iostream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>

#include "design/design_state.h"
#include "design/layout_modes.h"
#include "design/layout_sink.h"
#include "output/nc_program.h"

namespace {

using holelayout::LayoutMode;

std::optional<LayoutMode> modeNamed(const std::string& name) {
    if (name == "run1") return LayoutMode::Run1;
    if (name == "run2") return LayoutMode::Run2;
    if (name == "run3") return LayoutMode::Run3;
    if (name == "run4") return LayoutMode::Run4;
    if (name == "run5") return LayoutMode::Run5;
    return std::nullopt;
}

bool readNumber(std::istream& words, double& value) {
    std::string word;
    if (!(words >> word)) return false;
    const auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), value);
    return error == std::errc() && end == word.data() + word.size();
}

}  // namespace

int main() {
    const auto state = std::make_unique<holelayout::DesignState>();  // 80 kB of hole table
    std::string line;
    while (std::getline(std::cin, line)) {
        std::istringstream words(line);
        std::string modeName;
        double ctr = 0;
        words >> modeName;
        const std::optional<LayoutMode> mode = modeNamed(modeName);
        holelayout::loadDefaults(*state);
        if (!mode || !readNumber(words, state->tiers) || !readNumber(words, state->stnum) ||
            !readNumber(words, state->addnum) || !readNumber(words, ctr) ||
            !readNumber(words, state->rad)) {
            std::fprintf(stderr, "not a design: %s\n", line.c_str());
            return 2;
        }
        state->ctr = int(ctr);
        holelayout::NullLayoutSink sink;
        const bool full =
            holelayout::runLayout(*mode, *state, sink) == holelayout::RunOutcome::TableFull;
        const std::optional<std::string> program = holelayout::ncProgram(*state);
        std::cout << "holes " << state->nholes << (full ? " full" : " complete");
        if (program)
            std::cout << " bytes " << program->size() << '\n' << *program;
        else
            std::cout << " none\n";
        std::cout.flush();
    }
    return std::cout ? 0 : 1;
}
