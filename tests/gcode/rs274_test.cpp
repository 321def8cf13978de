// Runs the NC programs through a real RS-274 interpreter, the standalone
// rs274 of Debian's linuxcnc-uspace (fetched by tools/test/fetch-rs274.sh), and
// checks what it makes of them: the program is accepted without a word of
// complaint, reaches its end, and drills exactly the holes of the hole table,
// in table order, at their inch values.
//
// The interpreter folder comes from -DHOLELAYOUT_RS274_DIR at configure time
// or from the environment variable of the same name. Without either the tests
// are skipped, and so they are when the fetch found no interpreter in this
// Debian release and left the reason in the folder's file "unavailable"; a
// folder that is named but holds neither a working interpreter nor that
// reason fails.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "design/design_state.h"
#include "design/layout_modes.h"
#include "output/nc_program.h"

namespace holelayout {
namespace {

namespace fs = std::filesystem;

std::string rs274Folder() {
    if (const char* fromEnvironment = std::getenv("HOLELAYOUT_RS274_DIR");
        fromEnvironment != nullptr && *fromEnvironment != '\0') {
        return fromEnvironment;
    }
    return HOLELAYOUT_RS274_DIR;
}

std::string shellQuoted(const std::string& text) {
    std::string quoted = "'";
    for (char c : text) {
        if (c == '\'') {
            quoted += "'\\''";
        } else {
            quoted += c;
        }
    }
    return quoted + "'";
}

std::string readFile(const fs::path& path) {
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), {});
}

void writeFile(const fs::path& path, const std::string& text) {
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(text.data(), std::streamsize(text.size()));
}

// A folder of its own for each run: rs274 writes a backup of its variable file
// and (through the wrapper of tools/test/fetch-rs274.sh) its tool table's memory map.
class ScratchFolder {
public:
    ScratchFolder() {
        std::string pattern = (fs::temp_directory_path() / "holelayout-rs274-XXXXXX").string();
        if (mkdtemp(pattern.data()) != nullptr) path_ = pattern;
    }
    ~ScratchFolder() {
        std::error_code ignored;
        if (!path_.empty()) fs::remove_all(path_, ignored);
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    const fs::path& path() const { return path_; }

private:
    fs::path path_;
};

// rs274 keeps its state in a shared memory segment of a fixed key: two runs at
// once, from this test or another build's, crash each other. Held for a run.
class InterpreterLock {
public:
    InterpreterLock() {
        const std::string path = (fs::temp_directory_path() / "holelayout-rs274.lock").string();
        descriptor_ = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
        if (descriptor_ >= 0) flock(descriptor_, LOCK_EX);
    }
    ~InterpreterLock() {
        if (descriptor_ >= 0) close(descriptor_);
    }
    InterpreterLock(const InterpreterLock&) = delete;
    InterpreterLock& operator=(const InterpreterLock&) = delete;

private:
    int descriptor_ = -1;
};

struct Interpretation {
    int exitStatus = -1;
    std::string canonical;  // standard output: one canonical machining call a line
    std::string messages;   // standard error
};

Interpretation interpret(const std::string& interpreter, const std::string& program) {
    ScratchFolder scratch;
    if (scratch.path().empty()) return {};
    writeFile(scratch.path() / "program.cnc", program);
    writeFile(scratch.path() / "empty.var", "");
    writeFile(scratch.path() / "tool.tbl", "T1 P1 Z0 D0.125 ;drill\n");
    const std::string command = "cd " + shellQuoted(scratch.path().string()) + " && " +
                                shellQuoted(interpreter) +
                                " -g -v empty.var -t tool.tbl program.cnc"
                                " >canonical.txt 2>messages.txt </dev/null";
    int status = -1;
    {
        const InterpreterLock lock;
        status = std::system(command.c_str());
    }
    Interpretation result;
    result.exitStatus = (status != -1 && WIFEXITED(status)) ? WEXITSTATUS(status) : -1;
    result.canonical = readFile(scratch.path() / "canonical.txt");
    result.messages = readFile(scratch.path() / "messages.txt");
    return result;
}

// One line of the canonical output, "   17 N..... STRAIGHT_FEED(1.5000, ...)".
struct CanonicalCall {
    std::string name;
    std::vector<std::string> arguments;
    double number(size_t k) const { return std::strtod(arguments.at(k).c_str(), nullptr); }
};

std::vector<CanonicalCall> canonicalCalls(const std::string& output) {
    std::vector<CanonicalCall> calls;
    std::istringstream lines(output);
    std::string line;
    while (std::getline(lines, line)) {
        const size_t marker = line.find("N..... ");
        if (marker == std::string::npos) continue;
        const size_t nameStart = marker + 7;
        const size_t open = line.find('(', nameStart);
        const size_t close = line.rfind(')');
        if (open == std::string::npos || close == std::string::npos || close < open) continue;
        CanonicalCall call{line.substr(nameStart, open - nameStart), {}};
        std::istringstream arguments(line.substr(open + 1, close - open - 1));
        std::string argument;
        while (std::getline(arguments, argument, ',')) {
            const size_t first = argument.find_first_not_of(' ');
            call.arguments.push_back(first == std::string::npos ? "" : argument.substr(first));
        }
        calls.push_back(std::move(call));
    }
    return calls;
}

bool isMotion(const CanonicalCall& call) {
    return call.name == "STRAIGHT_TRAVERSE" || call.name == "STRAIGHT_FEED" ||
           call.name == "ARC_FEED";
}

struct Point {
    double x;
    double y;
};

// A design coordinate as the NC file states it: (rad x v) / 6.666 rounded to
// three decimals, a half away from zero. The product with 1000 is exact in
// long double, so the rounding is judged on the exact value.
double expectedInches(double rad, double value) {
    const double inches = (rad * value) / 6.666;
    return double(std::roundl(static_cast<long double>(inches) * 1000.0L) / 1000.0L);
}

struct InterpreterCase {
    const char* name;
    LayoutMode mode;
    double rad;
    double tiers = 10;  // the start-up values unless a case says otherwise
    double stnum = 5;
    double addnum = 5;
    bool fillsTheTable = false;
};

void PrintTo(const InterpreterCase& c, std::ostream* out) { *out << c.name; }

const InterpreterCase interpreterCases[] = {
    {"Run1", LayoutMode::Run1, 1.5},
    {"Run2", LayoutMode::Run2, 1.5},
    {"Run3", LayoutMode::Run3, 1.5},
    {"Run4", LayoutMode::Run4, 1.5},
    {"Run5", LayoutMode::Run5, 1.5},
    {"Run1NegativeRadius", LayoutMode::Run1, -1.5},
    {"Run2NegativeRadius", LayoutMode::Run2, -1.5},
    {"Run3NegativeRadius", LayoutMode::Run3, -1.5},
    {"Run4NegativeRadius", LayoutMode::Run4, -1.5},
    {"Run5NegativeRadius", LayoutMode::Run5, -1.5},
    // Inch values of four integer digits.
    {"Run2Radius5000", LayoutMode::Run2, 5000},
    // The longest program there is: all 5001 slots of the table.
    {"Run1FullTable", LayoutMode::Run1, 1.5, 50, 15, 10, true},
    {"Run5FullTable", LayoutMode::Run5, 1.5, 50, 5, 5, true},
};

class Rs274Interpreter : public testing::TestWithParam<InterpreterCase> {};

TEST_P(Rs274Interpreter, DrillsEveryHoleOfTheTableInOrder) {
    const std::string folder = rs274Folder();
    if (folder.empty()) {
        GTEST_SKIP() << "rs274 has not been fetched: run tools/test/fetch-rs274.sh FOLDER and configure "
                        "with -DHOLELAYOUT_RS274_DIR=FOLDER";
    }
    const std::string interpreter = (fs::path(folder) / "rs274").string();
    if (const fs::path unavailable = fs::path(folder) / "unavailable";
        !fs::exists(interpreter) && fs::is_regular_file(unavailable)) {
        GTEST_SKIP() << readFile(unavailable);
    }
    ASSERT_TRUE(fs::is_regular_file(interpreter))
        << interpreter << " is missing: run tools/test/fetch-rs274.sh " << folder;

    const InterpreterCase& c = GetParam();
    const auto state = std::make_unique<DesignState>();
    loadDefaults(*state);
    state->tiers = c.tiers;
    state->stnum = c.stnum;
    state->addnum = c.addnum;
    state->rad = c.rad;
    struct : LayoutSink {
        void clearDrawing() override {}
        void setDrawWidth(int) override {}
        void setDot(float, float, int) override {}
        void showTypicalSpacing(double) override {}
        void showHoleCount(int) override {}
    } sink;
    runLayout(c.mode, *state, sink);
    ASSERT_EQ(state->nholes == holeTableSlots, c.fillsTheTable) << state->nholes << " holes";
    const std::optional<std::string> program = ncProgram(*state);
    ASSERT_TRUE(program.has_value());

    const Interpretation run = interpret(interpreter, *program);
    ASSERT_EQ(run.exitStatus, 0) << run.messages;
    // rs274 announces that it runs; anything else on standard error is a complaint.
    std::string complaints;
    std::istringstream messageLines(run.messages);
    for (std::string line; std::getline(messageLines, line);) {
        if (line != "executing") complaints += line + "\n";
    }
    EXPECT_EQ(complaints, "");

    const std::vector<CanonicalCall> calls = canonicalCalls(run.canonical);
    size_t end = 0;
    while (end < calls.size() && calls[end].name != "PROGRAM_END")
        ++end;
    ASSERT_LT(end, calls.size()) << "the program never reached its end";

    std::vector<CanonicalCall> motions;
    bool inches = false, feedRate = false, spindle = false;
    for (size_t k = 0; k < end; ++k) {
        const CanonicalCall& call = calls[k];
        if (isMotion(call)) {
            ASSERT_GE(call.arguments.size(), 3u) << call.name;
            motions.push_back(call);
        } else if (call.name == "USE_LENGTH_UNITS" && motions.empty()) {
            inches = call.arguments.at(0) == "CANON_UNITS_INCHES";
        } else if (call.name == "SET_FEED_RATE" && motions.empty()) {
            feedRate = call.number(0) == 20;
        } else if (call.name == "START_SPINDLE_CLOCKWISE" && motions.empty()) {
            spindle = true;
        }
    }
    EXPECT_TRUE(inches) << "no G20 before the first move";
    EXPECT_TRUE(feedRate) << "no feed rate 20 before the first move";
    EXPECT_TRUE(spindle) << "the spindle was not started before the first move";
    for (const CanonicalCall& motion : motions)
        EXPECT_NE(motion.name, "ARC_FEED");

    // Each G81 cycle: rapid to X Y at the reference plane 0.1, feed to -0.3,
    // rapid back up to 0.1.
    std::vector<Point> drilled;
    for (size_t k = 0; k < motions.size(); ++k) {
        if (motions[k].name != "STRAIGHT_FEED") continue;
        const double x = motions[k].number(0), y = motions[k].number(1);
        SCOPED_TRACE("hole " + std::to_string(drilled.size()));
        EXPECT_EQ(motions[k].number(2), -0.3);
        ASSERT_GT(k, 0u);
        ASSERT_LT(k + 1, motions.size());
        for (const CanonicalCall* rapid : {&motions[k - 1], &motions[k + 1]}) {
            EXPECT_EQ(rapid->name, "STRAIGHT_TRAVERSE");
            EXPECT_EQ(rapid->number(0), x);
            EXPECT_EQ(rapid->number(1), y);
            EXPECT_EQ(rapid->number(2), 0.1);
        }
        drilled.push_back({x, y});
    }

    ASSERT_EQ(drilled.size(), size_t(state->nholes));
    for (int i = 0; i < state->nholes; ++i) {
        SCOPED_TRACE("hole " + std::to_string(i));
        EXPECT_NEAR(drilled[size_t(i)].x, expectedInches(c.rad, state->xpos[size_t(i)]), 1e-9);
        EXPECT_NEAR(drilled[size_t(i)].y, expectedInches(c.rad, state->ypos[size_t(i)]), 1e-9);
    }

    // The trailer: up to Z1 over the last hole, then back to the start point.
    ASSERT_GE(motions.size(), 2u);
    const CanonicalCall& up = motions[motions.size() - 2];
    const CanonicalCall& home = motions.back();
    EXPECT_EQ(up.name, "STRAIGHT_TRAVERSE");
    EXPECT_EQ(up.number(0), drilled.back().x);
    EXPECT_EQ(up.number(1), drilled.back().y);
    EXPECT_EQ(up.number(2), 1.0);
    EXPECT_EQ(home.name, "STRAIGHT_TRAVERSE");
    EXPECT_EQ(home.number(0), 0.0);
    EXPECT_EQ(home.number(1), 0.0);
    EXPECT_EQ(home.number(2), 0.0);
}

INSTANTIATE_TEST_SUITE_P(NcProgram, Rs274Interpreter, testing::ValuesIn(interpreterCases),
                         [](const testing::TestParamInfo<InterpreterCase>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
}  // namespace holelayout
