// The NC programs of the start-up design, compared byte for byte with the
// checked-in files of tests/golden. A difference means the drilling output
// changed: review it, and only then regenerate (tests/golden/README.md).

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tests/gcode/golden_cases.h"

namespace holelayout {

void PrintTo(const GoldenCase& goldenCase, std::ostream* out) { *out << goldenCase.fileName; }

namespace {

const std::filesystem::path goldenFolder = HOLELAYOUT_GOLDEN_DIR;

std::string readFile(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    if (!file) return {};
    return std::string(std::istreambuf_iterator<char>(file), {});
}

std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    size_t begin = 0;
    while (begin < text.size()) {
        const size_t end = std::min(text.find('\n', begin), text.size() - 1) + 1;
        lines.push_back(text.substr(begin, end - begin));
        begin = end;
    }
    return lines;
}

// The first line that differs, to keep a failure readable when the files are
// thousands of lines long.
std::string firstDifference(const std::string& golden, const std::string& generated) {
    const std::vector<std::string> expected = linesOf(golden);
    const std::vector<std::string> actual = linesOf(generated);
    size_t line = 0;
    while (line < expected.size() && line < actual.size() && expected[line] == actual[line])
        ++line;
    const auto shown = [line](const std::vector<std::string>& lines) {
        return line < lines.size() ? testing::PrintToString(lines[line]) : "<end of file>";
    };
    std::ostringstream out;
    out << "first difference in line " << line + 1 << "\n  golden:    " << shown(expected)
        << "\n  generated: " << shown(actual);
    return out.str();
}

class GoldenProgram : public testing::TestWithParam<GoldenCase> {};

TEST_P(GoldenProgram, MatchesTheCheckedInFileByteForByte) {
    const GoldenCase& goldenCase = GetParam();
    const std::filesystem::path path = goldenFolder / goldenCase.fileName;
    ASSERT_TRUE(std::filesystem::is_regular_file(path)) << path << " is missing";
    const std::string golden = readFile(path);
    const std::string generated = goldenProgram(goldenCase);
    EXPECT_TRUE(golden == generated) << firstDifference(golden, generated);
}

std::string caseName(const testing::TestParamInfo<GoldenCase>& info) {
    std::string name(info.param.fileName.substr(0, info.param.fileName.find('.')));
    std::replace(name.begin(), name.end(), '-', '_');
    return name;
}

INSTANTIATE_TEST_SUITE_P(Defaults, GoldenProgram, testing::ValuesIn(goldenCases()), caseName);

// A golden file that no case produces would never be compared again.
TEST(GoldenFolder, HoldsNoFileWithoutACase) {
    std::set<std::string> expected;
    for (const GoldenCase& goldenCase : goldenCases())
        expected.emplace(goldenCase.fileName);
    for (const auto& entry : std::filesystem::directory_iterator(goldenFolder)) {
        if (entry.path().extension() != ".cnc") continue;
        EXPECT_TRUE(expected.count(entry.path().filename().string()))
            << entry.path() << " has no golden case";
    }
}

}  // namespace
}  // namespace holelayout
