// vornik-verify: plays a recorded run (on standard input) back with the
// game's own simulation, headless, and prints one JSON line with what the
// replayed game reached. The leaderboard server runs it for every submission.
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/verify/RunVerifier.h"
#include "engine/core/Log.h"
#include "engine/input/RunRecording.h"
#include "engine/platform/CommandLine.h"

namespace {

// Default CPU seconds for one run: a whole game takes a fraction of a second.
constexpr double kDefaultCpuSeconds = 20.0;

// The line printed when the CPU limit ends the playback. Written with
// write(2) from the signal handler, so it is made before the limit is set.
std::string gCpuLimitLine;

void OnCpuLimit(int) {
    ssize_t ignored = write(STDOUT_FILENO, gCpuLimitLine.data(), gCpuLimitLine.size());
    (void)ignored;
    _exit(0);
}

void LimitCpu(double seconds) {
    gCpuLimitLine = nlohmann::json{{"ok", false}, {"reason", "too long"}, {"detail", "the CPU-time limit was reached"}}
                        .dump() + "\n";
    struct sigaction action {};
    action.sa_handler = OnCpuLimit;
    sigemptyset(&action.sa_mask);
    sigaction(SIGXCPU, &action, nullptr);
    rlimit limit{};
    getrlimit(RLIMIT_CPU, &limit);
    const auto soft = static_cast<rlim_t>(seconds < 1.0 ? 1.0 : seconds);
    // Never raise a limit the caller set lower; the hard limit (a kill) a second later.
    if (limit.rlim_cur == RLIM_INFINITY || soft < limit.rlim_cur) limit.rlim_cur = soft;
    if (limit.rlim_max == RLIM_INFINITY || limit.rlim_cur + 1 < limit.rlim_max) limit.rlim_max = limit.rlim_cur + 1;
    setrlimit(RLIMIT_CPU, &limit);
}

void Print(const std::string& line) {
    std::fputs((line + "\n").c_str(), stdout);
    std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
    Engine::CommandLine flags;
    flags.Declare("versions", false, "print the game versions and run format this program verifies");
    flags.Declare("trace", true, "write the playback's trace (JSON lines) to this file; - is standard error");
    flags.Declare("cpu-seconds", true, "CPU-time limit of the playback (default 20)");
    flags.Declare("help", false, "show this help");
    double cpuSeconds = kDefaultCpuSeconds;
    try {
        flags.Parse(argc, argv);
        cpuSeconds = flags.Number("cpu-seconds", kDefaultCpuSeconds);
        if (!(cpuSeconds > 0.0) || cpuSeconds > 3600.0)
            throw std::invalid_argument("flag '--cpu-seconds' needs seconds above 0 and at most 3600");
    } catch (const std::invalid_argument& e) {
        std::fprintf(stderr, "vornik-verify: %s\n%s", e.what(), flags.Usage("vornik-verify").c_str());
        return 2;
    }
    if (flags.Has("help")) {
        std::fputs("Reads a recorded run on standard input and prints one JSON line:\n"
                   "  {\"ok\":true,\"mode\":M,\"board\":B,\"score\":S,\"result\":true,\"frames\":F,\"version\":V}\n"
                   "  {\"ok\":false,\"reason\":R,\"detail\":D}\n",
                   stdout);
        std::fputs(flags.Usage("vornik-verify").c_str(), stdout);
        return 0;
    }
    if (flags.Has("versions")) {
        Print(nlohmann::json{{"versions", {Vornik::RunVerifier::Version()}},
                             {"format", Engine::RunRecording::kFormatVersion}}
                  .dump());
        return 0;
    }
    LimitCpu(cpuSeconds);
    // The answer is the one line on standard output; the game's own log goes to standard error.
    Engine::Log::SetConsoleLevel(Engine::LogLevel::Error);

    Vornik::RunVerifier::Options options;
    options.tracePath = flags.ValueOr("trace", "");
    if (options.tracePath == "-") options.tracePath = "/dev/stderr";
    // Read one byte past the limit, so that an oversized run is known as such
    // without reading all of it.
    const std::size_t limit = options.limits.maxRunBytes;
    std::vector<std::uint8_t> run;
    run.reserve(limit + 1);
    std::uint8_t chunk[65536];
    while (run.size() <= limit) {
        const std::size_t n = std::fread(chunk, 1, sizeof chunk, stdin);
        if (n == 0) break;
        run.insert(run.end(), chunk, chunk + std::min(n, limit + 1 - run.size()));
    }
    if (std::ferror(stdin)) {
        Print(nlohmann::json{{"ok", false}, {"reason", "malformed"}, {"detail", "cannot read standard input"}}.dump());
        return 0;
    }
    try {
        Print(Vornik::RunVerifier::Verify(run, options).ToJson());
    } catch (const std::exception& e) {
        Print(nlohmann::json{{"ok", false}, {"reason", "error"}, {"detail", e.what()}}.dump());
    }
    return 0;
}
