// Writes the checked-in NC programs of tests/golden anew. Run it (through the
// regenerate-golden target) only after a reviewed change of the NC output:
// the golden test then compares against what this program wrote.

#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>
#include <string>

#include "tests/gcode/golden_cases.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s GOLDEN_FOLDER\n", argv[0]);
        return 2;
    }
    const std::filesystem::path folder = argv[1];
    try {
        for (const holelayout::GoldenCase& goldenCase : holelayout::goldenCases()) {
            const std::string program = holelayout::goldenProgram(goldenCase);
            const std::filesystem::path path = folder / goldenCase.fileName;
            std::ofstream file(path, std::ios::binary | std::ios::trunc);
            file.write(program.data(), std::streamsize(program.size()));
            file.close();
            if (!file) {
                std::fprintf(stderr, "cannot write %s\n", path.string().c_str());
                return 1;
            }
            std::printf("wrote %s (%zu bytes)\n", path.string().c_str(), program.size());
        }
    } catch (const std::exception& error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
    return 0;
}
