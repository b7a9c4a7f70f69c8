// vornik-verify: plays a recorded run back with the game's own simulation,
// headless, and prints one JSON line with what the replayed game reached. The
// leaderboard server runs it for every submission; docs/RUN_FORMAT.md
// describes the command line, the line it prints and its exit statuses.
#include <signal.h>
#include <sys/resource.h>
#include <time.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "engine/platform/CommandLine.h"
#include "verify/RunVerifier.h"

namespace {

// Default CPU seconds for one run: a whole game takes a fraction of a second.
constexpr double kDefaultCpuSeconds = 20.0;

// Exit statuses: a verdict was printed (accepted or rejected); the verifier
// could not do its work (the run is not to blame); the command line is wrong.
constexpr int kExitVerdict = 0;
constexpr int kExitInternal = 1;
constexpr int kExitUsage = 2;

// Set when the CPU limit is reached: the playback ends at its next frame
// with a verdict and cleans up; the hard limit a second later ends the
// program if it cannot.
std::atomic<bool> gStop{false};
static_assert(std::atomic<bool>::is_always_lock_free, "set from a signal handler");

void OnCpuLimit(int) { gStop.store(true); }

void LimitCpu(double seconds) {
    struct sigaction action {};
    action.sa_handler = OnCpuLimit;
    sigemptyset(&action.sa_mask);
    sigaction(SIGXCPU, &action, nullptr);
    rlimit limit{};
    getrlimit(RLIMIT_CPU, &limit);
    const auto soft = static_cast<rlim_t>(std::ceil(seconds));
    // Never raise a limit the caller set lower; the hard limit (a kill) a second later.
    if (limit.rlim_cur == RLIM_INFINITY || soft < limit.rlim_cur) limit.rlim_cur = soft;
    if (limit.rlim_max == RLIM_INFINITY || limit.rlim_cur + 1 < limit.rlim_max) limit.rlim_max = limit.rlim_cur + 1;
    setrlimit(RLIMIT_CPU, &limit);
    // RLIMIT_CPU counts whole seconds; a timer on the process's CPU clock
    // keeps a limit such as 0.3 s exactly (absolute: the time since start
    // counts, as it does for the rlimit).
    sigevent event{};
    event.sigev_notify = SIGEV_SIGNAL;
    event.sigev_signo = SIGXCPU;
    timer_t timer{};
    if (timer_create(CLOCK_PROCESS_CPUTIME_ID, &event, &timer) == 0) {
        itimerspec when{};
        when.it_value.tv_sec = static_cast<time_t>(seconds);
        when.it_value.tv_nsec = static_cast<long>((seconds - std::floor(seconds)) * 1e9);
        if (when.it_value.tv_sec == 0 && when.it_value.tv_nsec == 0) when.it_value.tv_nsec = 1;
        timer_settime(timer, TIMER_ABSTIME, &when, nullptr);
    }
}

void Print(const std::string& line) {
    std::fputs((line + "\n").c_str(), stdout);
    std::fflush(stdout);
}

int Internal(const std::string& detail) {
    Print(nlohmann::ordered_json{{"ok", false}, {"error", Vornik::RunVerifier::kInternal}, {"detail", detail}}.dump());
    return kExitInternal;
}

// Reads at most `limit` + 1 bytes, so that an oversized run is known as such
// without reading all of it. False when the stream cannot be read.
bool ReadRun(std::FILE* in, std::size_t limit, std::vector<std::uint8_t>& run) {
    run.reserve(limit + 1);
    std::uint8_t chunk[65536];
    while (run.size() <= limit) {
        const std::size_t n = std::fread(chunk, 1, sizeof chunk, in);
        if (n == 0) break;
        run.insert(run.end(), chunk, chunk + std::min(n, limit + 1 - run.size()));
    }
    return !std::ferror(in);
}

// A whole number flag within [low, high], or nothing when it is not given.
std::optional<long long> WholeFlag(const Engine::CommandLine& flags, const char* name, double low, double high) {
    if (!flags.Has(name)) return std::nullopt;
    const double v = flags.Number(name, 0.0);
    if (!(v >= low && v <= high) || v != std::floor(v))
        throw std::invalid_argument(std::string("flag '--") + name + "' needs a whole number from " +
                                    std::to_string(static_cast<long long>(low)) + " to " +
                                    std::to_string(static_cast<long long>(high)));
    return static_cast<long long>(v);
}

}  // namespace

int main(int argc, char** argv) {
    Engine::CommandLine flags;
    flags.DeclareArguments(1, "RUNFILE", "the recorded run to play; - or none reads it from standard input");
    flags.Declare("score", true, "the claimed score: a playback that scores otherwise is a mismatch");
    flags.Declare("board", true, "the claimed board (0 TimeAttack, 1 Survival, 2 Choiwari): another is the wrong mode");
    flags.Declare("trace", true, "write the playback's trace (JSON lines) to this file");
    flags.Declare("cpu-seconds", true, "CPU-time limit of the playback (default 20)");
    flags.Declare("versions", false, "print the run versions this program plays and exit");
    flags.Declare("help", false, "show this help");
    Vornik::RunVerifier::Options options;
    double cpuSeconds = kDefaultCpuSeconds;
    try {
        flags.Parse(argc, argv);
        cpuSeconds = flags.Number("cpu-seconds", kDefaultCpuSeconds);
        if (!(cpuSeconds > 0.0) || cpuSeconds > 3600.0)
            throw std::invalid_argument("flag '--cpu-seconds' needs seconds above 0 and at most 3600");
        // Scores are whole numbers that a double holds exactly.
        if (auto score = WholeFlag(flags, "score", -9007199254740991.0, 9007199254740991.0))
            options.claimedScore = *score;
        if (auto board = WholeFlag(flags, "board", 0, 2)) options.claimedBoard = static_cast<int>(*board);
        if (auto trace = flags.Value("trace"); trace && trace->empty())
            throw std::invalid_argument("flag '--trace' needs a file");
    } catch (const std::invalid_argument& e) {
        std::fprintf(stderr, "vornik-verify: %s\n%s", e.what(), flags.Usage("vornik-verify").c_str());
        return kExitUsage;
    }
    if (flags.Has("help")) {
        std::fputs("Plays a recorded run back and prints one JSON line:\n"
                   "  {\"ok\":true,\"version\":V,\"game\":G,\"mode\":M,\"board\":B,\"score\":S,\"result\":true,"
                   "\"level\":L,\"frames\":F,\"seconds\":T}\n"
                   "  {\"ok\":false,\"error\":R,\"detail\":D}\n"
                   "See docs/RUN_FORMAT.md.\n",
                   stdout);
        std::fputs(flags.Usage("vornik-verify").c_str(), stdout);
        return 0;
    }
    if (flags.Has("versions")) {
        Print(nlohmann::ordered_json{{"versions", {Vornik::RunVerifier::RunVersion()}},
                                     {"game", Vornik::RunVerifier::GameVersion()}}
                  .dump());
        return 0;
    }

    // The answer is the one line on standard output; the game's own log goes to standard error.
    Engine::Log::SetConsoleLevel(Engine::LogLevel::Error);
    options.tracePath = flags.ValueOr("trace", "");

    const std::string path = flags.arguments().empty() ? "-" : flags.arguments().front();
    std::FILE* in = stdin;
    if (path != "-") {
        in = std::fopen(path.c_str(), "rb");
        if (!in) {
            std::fprintf(stderr, "vornik-verify: cannot open '%s': %s\n", path.c_str(), std::strerror(errno));
            return kExitUsage;
        }
    }
    std::vector<std::uint8_t> run;
    const bool read = ReadRun(in, options.limits.maxRunBytes, run);
    if (in != stdin) std::fclose(in);
    if (!read) return Internal("cannot read the run from " + (path == "-" ? std::string("standard input") : path));

    LimitCpu(cpuSeconds);
    options.stop = &gStop;
    try {
        const Vornik::RunVerifier::Verdict verdict = Vornik::RunVerifier::Verify(run, options);
        Print(verdict.ToJson());
        return verdict.error == Vornik::RunVerifier::kInternal ? kExitInternal : kExitVerdict;
    } catch (const std::exception& e) {
        return Internal(e.what());
    }
}
