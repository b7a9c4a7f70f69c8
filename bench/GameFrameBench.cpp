// The game's own frames, headless, as players play them: the program's run
// flags and frame loop over recorded games (a perfect Time Attack game, a
// Choiwari game, 1,000 Survival chops), each in a fresh process. Counts every
// heap allocation of the frame (malloc, calloc, realloc, the aligned ones and
// operator new), times every frame, and reads the resident memory at start-up,
// when play starts and when the game is over. Also the real-time factor of
// the whole run, and of the same run taking one screenshot at 30 s.
//
//   GameFrameBench                 measure every recorded game
//   GameFrameBench --game NAME     measure one
//   GameFrameBench --record        play and record the games again
//   BENCH_ALLOC_STACKS=N           print the call stacks of the first N allocations in play
//   BENCH_ALLOC_LATE=1             ... in late play only
//   BENCH_SUMMARY=FILE             append the figures as JSON lines (make bench's table)
#include "AllocationCounter.h"
#include "GamePlayback.h"

#include <ctime>
#include <iostream>

namespace {

using namespace BenchGame;
using Clock = std::chrono::steady_clock;

// Play frames after this many count as late play, when every pool and cache
// a game fills in its first stacks is warm.
constexpr long kWarmPlayFrames = 1800;

struct Figures {
    long playFrames = 0;
    long allocations = 0;
    long lateAllocations = 0;
    long framesWithAllocations = 0;
    long maxInFrame = 0;
    double updateSeconds = 0;
    double slowest = 0;
    long slowestFrame = 0;
    std::string slowestStep;
    std::vector<double> times;
    // Resident memory every kRssEvery frames of play: growth shows as a slope.
    long rss[32] = {};
    int rssSamples = 0;
};
constexpr long kRssEvery = 10000;
constexpr int kRssSamples = 32;

double Percentile(std::vector<double> v, double p) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, static_cast<std::size_t>(p * static_cast<double>(v.size())))];
}

// CPU seconds of this process: on a shared machine the wall clock also
// counts other programs' turns, so the real-time factor is given both ways.
double CpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

const char* StepName(Vornik::MainStatePlaying::Step step) {
    using Step = Vornik::MainStatePlaying::Step;
    switch (step) {
        case Step::CameraIn: return "CameraIn";
        case Step::Hajime: return "Hajime";
        case Step::Nerai: return "Nerai";
        case Step::HandUp: return "HandUp";
        case Step::FailedChop: return "FailedChop";
        case Step::Chop: return "Chop";
        case Step::Break: return "Break";
        case Step::End: return "End";
        case Step::Shodan: return "Shodan";
    }
    return "?";
}

Json Measure(const ReplayedGame& game) {
    const Json expect = ReadExpect(game);
    const long rssStartup = ResidentBytes();
    const auto wallStart = Clock::now();
    const double cpuStart = CpuSeconds();
    const std::string dir = FreshSaveDir(game.name);
    auto run = StartProgram({"--headless", "--seed", std::to_string(game.seed), "--replay", ReplayPath(game).string(),
                             "--save-dir", dir});
    Figures f;
    // Touched now, so that the benchmark's own list of frame times does not
    // show as the game's resident memory growing.
    f.times.resize(200000);
    f.times.clear();
    long frames = 0, rssPlay = 0;
    BenchAlloc::Tracking(false);
    const bool stacksLateOnly = std::getenv("BENCH_ALLOC_LATE") != nullptr;
    while (!Engine::Application::quitRequested() && frames < 60L * 60 * 60) {
        // A frame of play: the game is under way before and after it, and
        // the master has not yet called time.
        auto* before = CurrentState<Vornik::MainStatePlaying>();
        const bool inPlay = before && before->step() != Vornik::MainStatePlaying::Step::End;
        if (inPlay && rssPlay == 0) rssPlay = ResidentBytes();
        const auto step = inPlay ? before->step() : Vornik::MainStatePlaying::Step::End;
        BenchAlloc::Tracking(inPlay && (!stacksLateOnly || f.playFrames >= kWarmPlayFrames));
        const long made0 = BenchAlloc::Count();
        const auto start = Clock::now();
        Engine::Application::current()->RunFrame();
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        const long made = BenchAlloc::Count() - made0;
        BenchAlloc::Tracking(false);
        ++frames;
        if (!inPlay || CurrentState<Vornik::MainStatePlaying>() != before) continue;
        ++f.playFrames;
        if (f.playFrames % kRssEvery == 0 && f.rssSamples < kRssSamples) f.rss[f.rssSamples++] = ResidentBytes();
        f.allocations += made;
        if (f.playFrames > kWarmPlayFrames) f.lateAllocations += made;
        f.framesWithAllocations += made > 0;
        f.maxInFrame = std::max(f.maxInFrame, made);
        f.updateSeconds += seconds;
        f.times.push_back(seconds);
        if (seconds > f.slowest) {
            f.slowest = seconds;
            f.slowestFrame = frames;
            f.slowestStep = StepName(step);
        }
    }
    const double wall = std::chrono::duration<double>(Clock::now() - wallStart).count();
    const double cpu = CpuSeconds() - cpuStart;
    const long rssEnd = ResidentBytes();
    const std::string mismatch = CheckResult(game, expect);
    const double gameSeconds = static_cast<double>(frames) * run->dt();
    run->Shutdown();
    std::filesystem::remove_all(dir);
    return {{"game", game.name},
            {"frames", frames},
            {"playFrames", f.playFrames},
            {"allocsPerFrame", f.playFrames ? static_cast<double>(f.allocations) / static_cast<double>(f.playFrames) : 0.0},
            {"allocations", f.allocations},
            {"lateAllocsPerFrame", f.playFrames > kWarmPlayFrames
                                       ? static_cast<double>(f.lateAllocations) / static_cast<double>(f.playFrames - kWarmPlayFrames)
                                       : 0.0},
            {"framesWithAllocs", f.framesWithAllocations},
            {"maxAllocsInFrame", f.maxInFrame},
            {"otherThreadAllocs", BenchAlloc::OtherThreads()},
            {"meanUpdateUs", f.playFrames ? f.updateSeconds / static_cast<double>(f.playFrames) * 1e6 : 0.0},
            {"p99UpdateUs", Percentile(f.times, 0.99) * 1e6},
            {"slowestFrameMs", f.slowest * 1e3},
            {"slowestFrame", f.slowestFrame},
            {"slowestStep", f.slowestStep},
            {"rssStartupMB", static_cast<double>(rssStartup) / 1048576.0},
            {"rssPlayStartMB", static_cast<double>(rssPlay) / 1048576.0},
            {"rssEndMB", static_cast<double>(rssEnd) / 1048576.0},
            {"rssEvery10kFramesMB", [&] {
                 Json list = Json::array();
                 for (int i = 0; i < f.rssSamples; ++i) list.push_back(std::round(static_cast<double>(f.rss[i]) / 104857.6) / 10.0);
                 return list;
             }()},
            {"realTimeFactor", gameSeconds / wall},
            {"cpuRealTimeFactor", gameSeconds / cpu},
            {"asRecorded", mismatch.empty()},
            {"mismatch", mismatch}};
}

// The whole recorded game with one screenshot at 30 s: its real-time factor.
Json MeasureScreenshot(const ReplayedGame& game) {
    const std::string dir = FreshSaveDir(game.name + "-shot");
    const auto wallStart = Clock::now();
    const double cpuStart = CpuSeconds();
    auto run = StartProgram({"--headless", "--seed", std::to_string(game.seed), "--replay", ReplayPath(game).string(),
                             "--save-dir", dir, "--screenshot", dir + "/shot.png", "--at", "30"});
    long frames = 0;
    double toShot = 0;
    while (!Engine::Application::quitRequested() && frames < 60L * 60 * 60) {
        Engine::Application::current()->RunFrame();
        ++frames;
        if (toShot == 0 && std::filesystem::exists(dir + "/shot.png"))
            toShot = std::chrono::duration<double>(Clock::now() - wallStart).count();
    }
    const double wall = std::chrono::duration<double>(Clock::now() - wallStart).count();
    const double cpu = CpuSeconds() - cpuStart;
    const bool written = std::filesystem::exists(dir + "/shot.png");
    const double gameSeconds = static_cast<double>(frames) * run->dt();
    run->Shutdown();
    std::filesystem::remove_all(dir);
    return {{"game", game.name + " + screenshot at 30 s"},
            {"realTimeFactor", gameSeconds / wall},
            {"cpuRealTimeFactor", gameSeconds / cpu},
            {"secondsToShot", toShot},
            {"shotWritten", written}};
}

void Summary(const char* bench, const Json& figures) {
    Json line = {{"bench", bench}};
    line.update(figures);
    if (const char* path = std::getenv("BENCH_SUMMARY")) std::ofstream(path, std::ios::app) << line.dump() << "\n";
}

}  // namespace

int main(int argc, char** argv) {
    bool record = false;
    std::string only;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--record") record = true;
        else if (a == "--game" && i + 1 < argc) only = argv[++i];
        else if (a.rfind("--benchmark", 0) == 0) continue;  // make bench passes Google Benchmark's flags to all
        else {
            std::cerr << "usage: GameFrameBench [--record] [--game NAME]\n";
            return 2;
        }
    }
    int failures = 0;
    std::printf("%-22s %8s %10s %10s %9s %9s %9s %10s %8s %8s %8s %8s %8s %s\n", "game", "frames", "allocs/fr", "late a/fr", "allocFrms",
                "mean µs", "p99 µs", "slowest ms", "RSS0 MB", "RSSp MB", "RSSe MB", "× real", "× CPU", "check");
    for (const ReplayedGame& game : Games()) {
        if (!only.empty() && game.name != only) continue;
        if (record) {
            Json r = InChild([&] { return Record(game); });
            std::printf("%-22s recorded: %s\n", game.name.c_str(), r.dump().c_str());
            failures += r.contains("error");
            continue;
        }
        Json r = InChild([&] { return Measure(game); });
        if (r.contains("error")) {
            std::printf("%-22s error: %s\n", game.name.c_str(), r["error"].get<std::string>().c_str());
            ++failures;
            continue;
        }
        std::printf("%-22s %8ld %10.4f %10.4f %9ld %9.1f %9.1f %10.2f %8.1f %8.1f %8.1f %8.0f %8.0f %s\n", game.name.c_str(),
                    r["playFrames"].get<long>(), r["allocsPerFrame"].get<double>(),
                    r["lateAllocsPerFrame"].get<double>(), r["framesWithAllocs"].get<long>(),
                    r["meanUpdateUs"].get<double>(), r["p99UpdateUs"].get<double>(), r["slowestFrameMs"].get<double>(),
                    r["rssStartupMB"].get<double>(), r["rssPlayStartMB"].get<double>(), r["rssEndMB"].get<double>(),
                    r["realTimeFactor"].get<double>(), r["cpuRealTimeFactor"].get<double>(),
                    r["asRecorded"].get<bool>() ? "as recorded" : r["mismatch"].get<std::string>().c_str());
        std::printf("%-22s slowest frame %ld (%s); %ld allocations on other threads\n", "",
                    r["slowestFrame"].get<long>(), r["slowestStep"].get<std::string>().c_str(),
                    r["otherThreadAllocs"].get<long>());
        if (!r["rssEvery10kFramesMB"].empty())
            std::printf("%-22s resident MB every 10,000 frames of play: %s\n", "", r["rssEvery10kFramesMB"].dump().c_str());
        Summary("GameFrame", r);
        failures += !r["asRecorded"].get<bool>();
        if (game.mode == "TimeAttack") {
            Json s = InChild([&] { return MeasureScreenshot(game); });
            if (s.contains("error")) {
                std::printf("%-22s screenshot run error: %s\n", "", s["error"].get<std::string>().c_str());
                ++failures;
                continue;
            }
            std::printf("%-22s with a screenshot at 30 s: %.0f× real time (%.0f× on CPU time), the shot after %.2f s%s\n", "",
                        s["realTimeFactor"].get<double>(), s["cpuRealTimeFactor"].get<double>(), s["secondsToShot"].get<double>(),
                        s["shotWritten"].get<bool>() ? "" : " (NOT WRITTEN)");
            Summary("HeadlessShot", s);
            failures += !s["shotWritten"].get<bool>();
        }
    }
    return failures ? 1 : 0;
}
