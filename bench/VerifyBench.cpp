// The CPU time of verifying one whole recorded game, as the leaderboard
// server does for every submission: decode the run, start the game headless,
// play every recorded frame to the result. The run is recorded first by the
// real program from a replay.
#include <benchmark/benchmark.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "AllocationCounter.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/input/RunRecorder.h"
#include "engine/input/RunRecording.h"
#include "engine/platform/Screen.h"
#include "verify/RunVerifier.h"

namespace {

namespace fs = std::filesystem;

// A whole TimeAttack game for the program to play: the benchmarks' recorded
// perfect game where there is one, else a replay that picks the timed game on
// the title and then chops at a steady beat until well past the clock and the
// closing talk (its taps advance the talk's lines).
fs::path TimeAttackReplay(const fs::path& dir) {
    const fs::path perfect = fs::path(VORNIK_SOURCE_DIR) / "bench/data/Replays/TimeAttackPerfect.jsonl";
    if (fs::exists(perfect)) return perfect;
    const fs::path path = dir / "replay.jsonl";
    std::ofstream replay(path);
    replay << R"({"at": 1.5, "click": "TitlePanel._startButton"})" "\n"
           << R"({"at": 2.2, "click": "TitlePanel._normalButton"})" "\n";
    for (double at = 9.0; at < 330.0; at += 1.3)
        replay << R"({"at": )" << at << R"(, "press": "down"})" "\n"
               << R"({"at": )" << at + 0.85 << R"(, "press": "up"})" "\n";
    replay << R"({"at": 335, "quit": true})" "\n";
    return path;
}

// Records the game with the real program; empty when it could not.
std::vector<std::uint8_t> RecordTimeAttack(std::string& why) {
    const fs::path dir = fs::temp_directory_path() / ("vornik-verify-bench-" + std::to_string(getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    const fs::path run = dir / "timeattack.run";
    // The frame limit ends a replay that does not quit: six minutes of play.
    const std::string cmd = std::string(VORNIK_BIN) + " --headless --seed 21 --frames 21600 --replay " +
                            TimeAttackReplay(dir).string() + " --save-dir " + (dir / "saves").string() +
                            " --record " + run.string() + " > " + (dir / "output.txt").string() + " 2>&1";
    const int rc = std::system(cmd.c_str());
    std::vector<std::uint8_t> bytes;
    if (!WIFEXITED(rc) || WEXITSTATUS(rc) != 0) {
        why = "the game program failed: " + cmd;
    } else {
        std::ifstream in(run, std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        if (bytes.empty()) why = "the replayed game recorded no finished run";
    }
    fs::remove_all(dir);
    return bytes;
}

void BM_VerifyTimeAttackGame(benchmark::State& state) {
    std::string why;
    static const std::vector<std::uint8_t> run = RecordTimeAttack(why);
    if (run.empty()) {
        state.SkipWithError(why.c_str());
        return;
    }
    Vornik::RunVerifier::Verdict verdict;
    for (auto _ : state) {
        verdict = Vornik::RunVerifier::Verify(run);
        benchmark::DoNotOptimize(verdict.score);
    }
    if (!verdict.ok || verdict.mode != 1) {
        state.SkipWithError(("the recorded game did not verify as a TimeAttack game: " + verdict.ToJson()).c_str());
        return;
    }
    state.counters["frames"] = static_cast<double>(verdict.frames);
    state.counters["game_s"] = verdict.seconds;
    state.counters["score"] = static_cast<double>(verdict.score);
    state.counters["run_bytes"] = static_cast<double>(run.size());
}
// Each iteration is one whole game; the CPU column is the figure.
BENCHMARK(BM_VerifyTimeAttackGame)->Unit(benchmark::kMillisecond)->Iterations(5);

// The recorder's share of a frame of play: a frame with a pointer move and a
// key change, recorded into the buffer made at Install. It must not allocate.
void BM_RecordFrame(benchmark::State& state) {
    using namespace Engine;
    World::Reset();
    Screen::SetResolution(1080, 1920);
    RunRecorder::Install();
    RunRecorder::BeginRun(1, 1, "ja");
    World& world = World::Get();
    // A few frames first, so the input queues have reached their size.
    for (int i = 0; i < 8; ++i) {
        Input::QueuePointer({0, PointerPhase::Move, Vector2(1, 2)});
        Input::QueueKey(KeyCode::Space, i % 2 == 0);
        world.Step(1.0f / 60);
    }
    long allocations = 0;
    int i = 0;
    for (auto _ : state) {
        Input::QueuePointer({0, PointerPhase::Move, Vector2(static_cast<float>(i % 1080), 2)});
        Input::QueueKey(KeyCode::Space, ++i % 2 == 0);
        const long before = BenchAlloc::Count();
        world.Step(1.0f / 60);
        allocations += BenchAlloc::Count() - before;
    }
    if (!RunRecorder::recording()) state.SkipWithError("the run outgrew the recorder's buffer");
    state.counters["allocs/frame"] = static_cast<double>(allocations) / static_cast<double>(state.iterations());
    RunRecorder::EndRun(0);
    state.counters["run_bytes"] = static_cast<double>(RunRecorder::lastRun().size());
    RunRecorder::Uninstall();
    World::Reset();
    Screen::Reset();
}
// A long game's worth of frames: an hour at 60 frames a second.
BENCHMARK(BM_RecordFrame)->Iterations(216000)->Unit(benchmark::kNanosecond);

}  // namespace

BENCHMARK_MAIN();
