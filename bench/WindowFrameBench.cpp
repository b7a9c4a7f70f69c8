// The game's windowed frames on software GL, as a player gets them: the real
// program in a hidden 540 x 1170 window (SDL's off-screen video driver over
// Mesa's llvmpipe), real frame times, the game's own 60 fps pacing, and the
// recorded perfect Time Attack game as its input. Each rasteriser thread
// count (LP_NUM_THREADS 1, 2 and 4) plays in a fresh process.
//
// Per frame of play: the interval between frame starts (what the player
// sees), the frame's work (the interval less the time it waited for its slot
// under the 60 fps pacing), draw calls, and heap allocations (malloc, calloc,
// realloc, the aligned ones and operator new) on the main thread, those of
// them the GL driver made (Mesa, and LLVM compiling shader variants), and on
// the other threads (Mesa's rasteriser threads, the sound mixer). How many of
// the recorded game's chops succeeded, which the frame times decide, since a
// chop lasts as many real frame times as the press was held: read from the
// playing state's count of successes after each frame, not from a trace (a
// player's game writes none, and building its lines allocates).
//
//   WindowFrameBench                  1, 2 and 4 threads, the whole game
//   WindowFrameBench --threads N      one thread count
//   WindowFrameBench --seconds S      stop S seconds into the run (a quick look; no chop check)
//   WindowFrameBench --startup        start-up only: from the program's start to the title's
//                                     first frame that takes a tap, and resident memory there
//   BENCH_ALLOC_STACKS=N              call stacks of the first N main-thread allocations in play
//   BENCH_SUMMARY=FILE                append the figures as JSON lines (make bench's table)
//   BENCH_TRACE=FILE                  the run's trace, to see why a chop failed (its lines
//                                     are built in play: the allocations then include them)
#include "AllocationCounter.h"
#include "GamePlayback.h"

#include <iostream>

#include "engine/platform/SdlBackend.h"
#include "engine/render/Renderer.h"
#include "engine/render/UiCanvasRenderer.h"

namespace {

using namespace BenchGame;
using Clock = std::chrono::steady_clock;

// Frames of play after this many are late play, when the first stacks have
// filled every pool and cache.
constexpr long kWarmPlayFrames = 600;

double Percentile(std::vector<double> v, double p) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, static_cast<std::size_t>(p * static_cast<double>(v.size())))];
}

Json Measure(const ReplayedGame& game, int threads, double seconds) {
    // Before the first GL call of this process: Mesa reads these once.
    setenv("LP_NUM_THREADS", std::to_string(threads).c_str(), 1);
    setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
    setenv("GALLIUM_DRIVER", "llvmpipe", 1);
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    const Json expect = ReadExpect(game);
    const std::string dir = FreshSaveDir(game.name + "-window-" + std::to_string(threads));
    std::vector<std::string> args{"--offscreen", "--window", "540x1170", "--seed", std::to_string(game.seed),
                                  "--save-dir", dir};
    if (const char* trace = std::getenv("BENCH_TRACE")) args.insert(args.end(), {"--trace", trace});
    auto run = StartProgram(args);
    auto* window = dynamic_cast<Engine::SdlBackend*>(&Engine::Application::current()->backend());
    if (!window) throw std::runtime_error("the run has no window");
    // The recorded commands, on the clock of this run's title: software GL
    // starts up slower than the headless recording did, and a click given
    // before the title is there would be lost. From the title on, the game
    // runs on real time here as it ran on recorded time there, so the
    // presses meet the same moments of play.
    Engine::InputReplay replay = Engine::InputReplay::Load(ReplayPath(game).string());
    // A click that finds no button (frames on real time can bring a screen a
    // little later than the recording had it) is counted, not fatal: the
    // figures of play stand, and the result check says whether the game
    // still ended as recorded.
    int missedClicks = 0;
    replay.SetExtension([&missedClicks](const Engine::InputReplay::Command& c) {
        if (!c.body.contains("click")) return false;
        try {
            Engine::ReplayClick::Queue(c.body["click"].get<std::string>());
        } catch (const std::invalid_argument&) {
            ++missedClicks;
        }
        return true;
    });
    if (replay.commands().empty()) throw std::runtime_error("the recorded game has no commands");
    // The recorder clicks a second after the title first shows.
    const double recordedTitle = replay.commands().front().at - 1.0;
    double offset = -1.0;
    const int feed = Engine::World::Get().AddStageHook(Engine::FrameStage::Begin, [&] {
        const double now = Engine::Time::realtimeSinceStartup();
        if (offset < 0.0) {
            if (!CurrentState<Vornik::MainStateTitle>()) return;
            offset = std::max(0.0, now - recordedTitle);
        }
        replay.Feed(now - offset);
    });

    std::vector<double> intervals, work;
    intervals.reserve(20000);
    work.reserve(20000);
    long frames = 0, playFrames = 0, drawCalls = 0, allocations = 0, lateAllocations = 0, maxInFrame = 0;
    long otherInPlay = 0, driverAllocations = 0, lateOwn = 0;
    // Successful chops: the rises of the playing state's count of them (a
    // level's bonus sets it back to 0, seconds after the chop that filled it).
    int succeeded = 0, lastExp = 0;
    const Vornik::MainStatePlaying* counted = nullptr;
    BenchAlloc::Classify(true);
    double playSeconds = 0;
    const auto start = Clock::now();
    while (!Engine::Application::quitRequested() && frames < 60L * 60 * 30) {
        if (seconds > 0 && std::chrono::duration<double>(Clock::now() - start).count() > seconds) break;
        auto* before = CurrentState<Vornik::MainStatePlaying>();
        const bool inPlay = before && before->step() != Vornik::MainStatePlaying::Step::End;
        BenchAlloc::Tracking(inPlay);
        const long made0 = BenchAlloc::Count(), other0 = BenchAlloc::OtherThreads(), driver0 = BenchAlloc::FromDriver();
        const auto t0 = Clock::now();
        Engine::Application::current()->RunFrame();
        const double length = std::chrono::duration<double>(Clock::now() - t0).count();
        const long made = BenchAlloc::Count() - made0, byDriver = BenchAlloc::FromDriver() - driver0;
        BenchAlloc::Tracking(false);
        ++frames;
        if (const auto* playing = CurrentState<Vornik::MainStatePlaying>()) {
            if (playing != counted) counted = playing, lastExp = 0;
            succeeded += std::max(0, playing->exp() - lastExp);
            lastExp = playing->exp();
        }
        if (!inPlay || CurrentState<Vornik::MainStatePlaying>() != before) continue;
        ++playFrames;
        intervals.push_back(length);
        work.push_back(length - window->lastPaceSeconds());
        playSeconds += length;
        drawCalls += Engine::Renderer::drawCallCount() + Engine::UiCanvasRenderer::drawCallCount();
        allocations += made;
        driverAllocations += byDriver;
        if (playFrames > kWarmPlayFrames) {
            lateAllocations += made;
            lateOwn += made - byDriver;
        }
        maxInFrame = std::max(maxInFrame, made);
        otherInPlay += BenchAlloc::OtherThreads() - other0;
    }
    Engine::World::Get().RemoveStageHook(feed);
    const bool whole = Engine::Application::quitRequested();
    std::string mismatch = whole ? CheckResult(game, expect) : "stopped early";
    if (missedClicks > 0) mismatch += (mismatch.empty() ? "" : "; ") + std::to_string(missedClicks) + " clicks found no button";
    run->Shutdown();
    std::filesystem::remove_all(dir);
    const double n = playFrames ? static_cast<double>(playFrames) : 1.0;
    return {{"game", game.name},
            {"threads", threads},
            {"playFrames", playFrames},
            {"fps", playSeconds > 0 ? static_cast<double>(playFrames) / playSeconds : 0.0},
            {"p50FrameMs", Percentile(intervals, 0.5) * 1e3},
            {"p99FrameMs", Percentile(intervals, 0.99) * 1e3},
            {"p50WorkMs", Percentile(work, 0.5) * 1e3},
            {"p99WorkMs", Percentile(work, 0.99) * 1e3},
            {"drawCallsPerFrame", static_cast<double>(drawCalls) / n},
            {"allocsPerFrame", static_cast<double>(allocations) / n},
            {"lateAllocsPerFrame", playFrames > kWarmPlayFrames
                                       ? static_cast<double>(lateAllocations) / static_cast<double>(playFrames - kWarmPlayFrames)
                                       : 0.0},
            {"driverAllocsPerFrame", static_cast<double>(driverAllocations) / n},
            {"lateOwnAllocsPerFrame", playFrames > kWarmPlayFrames
                                          ? static_cast<double>(lateOwn) / static_cast<double>(playFrames - kWarmPlayFrames)
                                          : 0.0},
            {"maxAllocsInFrame", maxInFrame},
            {"otherThreadAllocsPerFrame", static_cast<double>(otherInPlay) / n},
            {"chopsSucceeded", succeeded},
            {"recordedChops", expect["chops"]},
            {"asRecorded", mismatch.empty() && succeeded == expect["chops"].get<int>()},
            {"missedClicks", missedClicks},
            {"mismatch", mismatch}};
}

// The windowed program's start-up, in a fresh process: from its start to the
// first frame in which the title takes a tap on its start button, frames
// paced as a player's are, and the resident memory then (Mesa's and the
// uploaded resources' included). With `shaderCache` set, Mesa keeps the code
// it compiles in that folder, as it does for a player's window (off-screen
// runs turn its shared cache off): a start after the first finds it there.
Json MeasureStartup(int threads, const std::string& shaderCache) {
    if (!shaderCache.empty()) {
        setenv("MESA_SHADER_CACHE_DISABLE", "false", 1);
        setenv("MESA_SHADER_CACHE_DIR", shaderCache.c_str(), 1);
    }
    setenv("LP_NUM_THREADS", std::to_string(threads).c_str(), 1);
    setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
    setenv("GALLIUM_DRIVER", "llvmpipe", 1);
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    const std::string dir = FreshSaveDir("startup-" + std::to_string(threads));
    const long before = ResidentBytes();
    const auto start = Clock::now();
    auto run = StartProgram({"--offscreen", "--window", "540x1170", "--save-dir", dir});
    long frames = 0;
    bool tapped = false;
    double firstFrame = 0;
    for (; frames < 600 && !tapped; ++frames) {
        if (CurrentState<Vornik::MainStateTitle>()) {
            try {
                Engine::ReplayClick::Queue("TitlePanel._startButton");
                tapped = true;  // taken in the frame that runs now
            } catch (const std::invalid_argument&) {
            }
        }
        Engine::Application::current()->RunFrame();
        if (frames == 0) firstFrame = std::chrono::duration<double>(Clock::now() - start).count();
    }
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    const long resident = ResidentBytes();
    run->Shutdown();
    std::filesystem::remove_all(dir);
    if (!tapped) throw std::runtime_error("the title never took a tap");
    return {{"threads", threads},          {"startupSeconds", seconds}, {"firstFrameSeconds", firstFrame},
            {"frames", frames},            {"rssMB", static_cast<double>(resident) / 1048576.0},
            {"residentBeforeMB", static_cast<double>(before) / 1048576.0}};
}

void Summary(const Json& figures) {
    const int threads = figures["threads"].get<int>();
    Json line = {{"bench", "WindowFrame"},
                 {"row", figures["game"].get<std::string>() + ", " + std::to_string(threads) +
                             (threads == 1 ? " thread" : " threads")}};
    line.update(figures);
    if (const char* path = std::getenv("BENCH_SUMMARY")) std::ofstream(path, std::ios::app) << line.dump() << "\n";
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<int> threads{1, 2, 4};
    double seconds = 0;
    bool startupOnly = false;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--threads" && i + 1 < argc) threads = {std::atoi(argv[++i])};
        else if (a == "--seconds" && i + 1 < argc) seconds = std::atof(argv[++i]);
        else if (a == "--startup") startupOnly = true;
        else if (a.rfind("--benchmark", 0) == 0) continue;  // make bench passes Google Benchmark's flags to all
        else {
            std::cerr << "usage: WindowFrameBench [--threads N] [--seconds S] [--startup]\n";
            return 2;
        }
    }
    const ReplayedGame& game = Games().front();  // the perfect Time Attack game
    int failures = 0;
    std::printf("%-7s %10s %12s %7s %8s\n", "threads", "start s", "1st frame s", "frames", "RSS MB");
    const std::string cache = FreshSaveDir("shader-cache");
    for (int t : threads) {
        for (const bool warm : {false, true}) {
            // The warm start's cache is filled by a start of its own first.
            if (warm) InChild([&] { return MeasureStartup(t, cache); });
            Json r = InChild([&] { return MeasureStartup(t, warm ? cache : std::string()); });
            if (r.contains("error")) {
                std::printf("%-7d error: %s\n", t, r["error"].get<std::string>().c_str());
                ++failures;
                continue;
            }
            std::printf("%-7d %10.3f %12.3f %7ld %8.1f %s\n", t, r["startupSeconds"].get<double>(),
                        r["firstFrameSeconds"].get<double>(), r["frames"].get<long>(), r["rssMB"].get<double>(),
                        warm ? "shaders cached" : "no shader cache");
            Json line = {{"bench", "WindowStartup"},
                         {"row", std::string(warm ? "title, shaders cached, " : "title, no shader cache, ") +
                                     std::to_string(t) + (t == 1 ? " thread" : " threads")}};
            line.update(r);
            if (const char* path = std::getenv("BENCH_SUMMARY"))
                std::ofstream(path, std::ios::app) << line.dump() << "\n";
        }
    }
    std::filesystem::remove_all(cache);
    if (startupOnly) return failures ? 1 : 0;
    std::printf("%-7s %7s %7s %8s %8s %8s %8s %8s %10s %10s %10s %10s %7s %s\n", "threads", "frames", "fps", "p50 ms",
                "p99 ms", "work p50", "work p99", "draws/fr", "allocs/fr", "driver/fr", "late own", "other a/fr", "chops",
                "check");
    for (int t : threads) {
        Json r = InChild([&] { return Measure(game, t, seconds); });
        if (r.contains("error")) {
            std::printf("%-7d error: %s\n", t, r["error"].get<std::string>().c_str());
            ++failures;
            continue;
        }
        const std::string chops =
            std::to_string(r["chopsSucceeded"].get<int>()) + "/" + std::to_string(r["recordedChops"].get<int>());
        std::printf("%-7d %7ld %7.1f %8.2f %8.2f %8.2f %8.2f %8.1f %10.2f %10.2f %10.2f %10.2f %7s %s\n", t,
                    r["playFrames"].get<long>(), r["fps"].get<double>(), r["p50FrameMs"].get<double>(),
                    r["p99FrameMs"].get<double>(), r["p50WorkMs"].get<double>(), r["p99WorkMs"].get<double>(),
                    r["drawCallsPerFrame"].get<double>(), r["allocsPerFrame"].get<double>(),
                    r["driverAllocsPerFrame"].get<double>(), r["lateOwnAllocsPerFrame"].get<double>(),
                    r["otherThreadAllocsPerFrame"].get<double>(), chops.c_str(),
                    r["asRecorded"].get<bool>() ? "as recorded" : r["mismatch"].get<std::string>().c_str());
        std::fflush(stdout);
        // Late frames make chops fail on a slow or busy machine: reported in
        // the table, not a failure of the run.
        Summary(r);
    }
    return failures ? 1 : 0;
}
