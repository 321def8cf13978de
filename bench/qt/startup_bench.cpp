// Start-up of the window against a minimal Qt Widgets window: each iteration
// starts one of the programs built in this tree on the offscreen platform,
// times it from the start of the process to the line it prints after its
// first frame, and reads from that line the peak resident memory the
// program had reached (first_frame.h). All start Qt the same way; the window's program also builds
// Form1, its menu bar, labels and platform services, as app/ does.
//
// The times are the processes' own, so they are reported as manual times
// and as the counters first_frame_ms and peak_rss_kib, which
// process_ratios.py compares (the CPU time of this process says nothing).

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <string>
#include <vector>

extern char** environ;

namespace holelayout {
namespace {

struct ChildRun {
    bool ok = false;
    std::string error;
    double firstFrameSeconds = 0;
    double peakRssKib = 0;
};

// The environment of this process with the offscreen platform.
std::vector<std::string> childEnvironment() {
    std::vector<std::string> variables;
    for (char** v = environ; *v != nullptr; ++v) {
        if (std::strncmp(*v, "QT_QPA_PLATFORM=", 16) != 0) variables.emplace_back(*v);
    }
    variables.emplace_back("QT_QPA_PLATFORM=offscreen");
    return variables;
}

ChildRun runToFirstFrame(const char* program) {
    ChildRun run;
    int out[2];
    if (pipe2(out, O_CLOEXEC) != 0) {
        run.error = "pipe failed";
        return run;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);

    static const std::vector<std::string> variables = childEnvironment();
    std::vector<char*> envp;
    for (const std::string& v : variables)
        envp.push_back(const_cast<char*>(v.c_str()));
    envp.push_back(nullptr);
    char* argv[] = {const_cast<char*>(program), nullptr};

    const auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, program, &actions, nullptr, argv, envp.data());
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    if (spawned != 0) {
        close(out[0]);
        run.error = std::string("cannot start ") + program;
        return run;
    }

    std::string printed;
    char buffer[256];
    bool framed = false;
    for (;;) {
        const ssize_t got = read(out[0], buffer, sizeof buffer);
        if (got <= 0) break;
        printed.append(buffer, size_t(got));
        if (!framed && printed.find('\n') != std::string::npos) {
            run.firstFrameSeconds =
                std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            framed = true;
        }
    }
    close(out[0]);

    int status = 0;
    if (waitpid(pid, &status, 0) != pid) {
        run.error = "wait failed";
        return run;
    }
    const size_t number = printed.find_first_of("0123456789");
    if (framed && number != std::string::npos) run.peakRssKib = std::stod(printed.substr(number));
    run.ok = framed && run.peakRssKib > 0 && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    if (!run.ok) run.error = std::string(program) + " printed no first frame or failed";
    return run;
}

void startUp(benchmark::State& state, const char* program) {
    double frames = 0;
    double rss = 0;
    for (auto _ : state) {
        const ChildRun run = runToFirstFrame(program);
        if (!run.ok) {
            state.SkipWithError(run.error.c_str());
            break;
        }
        state.SetIterationTime(run.firstFrameSeconds);
        frames += run.firstFrameSeconds * 1e3;
        rss += run.peakRssKib;
    }
    const double n = double(state.iterations());
    if (n > 0) {
        state.counters["first_frame_ms"] = frames / n;
        state.counters["peak_rss_kib"] = rss / n;
    }
}

void BM_startup_holelayoutWindow(benchmark::State& state) {
    startUp(state, HOLELAYOUT_FIRST_FRAME);
}
void BM_startup_mainWindowBaseline(benchmark::State& state) {
    startUp(state, MAIN_WINDOW_FIRST_FRAME);
}
void BM_startup_bareWidget(benchmark::State& state) { startUp(state, BARE_WIDGET_FIRST_FRAME); }
BENCHMARK(BM_startup_holelayoutWindow)
    ->UseManualTime()
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_startup_mainWindowBaseline)
    ->UseManualTime()
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_startup_bareWidget)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

// For process_ratios.py: counter comparisons, "subject;baseline;counter;limit".
// The target is against the minimal main window: a window without text
// never loads the fonts, and one without a menu bar never loads the image
// plugins that the bar's overflow button needs, which this program's window
// must both do. The bare window is shown for comparison only.
const bool declared = [] {
    for (const char* counter : {"first_frame_ms", "peak_rss_kib"}) {
        const std::string subject = std::string("BM_startup_holelayoutWindow;");
        benchmark::AddCustomContext(
            std::string("holelayout.compare-counter main window ") + counter,
            subject + "BM_startup_mainWindowBaseline;" + counter + ";1.2");
        benchmark::AddCustomContext(std::string("holelayout.compare-counter bare ") + counter,
                                    subject + "BM_startup_bareWidget;" + counter + ";none");
    }
    return true;
}();

}  // namespace
}  // namespace holelayout
