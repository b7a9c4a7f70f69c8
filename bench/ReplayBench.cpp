// What a frame of scripted input costs as the script grows: a frame must pay
// for the commands due in it, never for the lines still waiting behind them.
#include <benchmark/benchmark.h>

#include <sstream>
#include <string>

#include "engine/input/InputReplay.h"
#include "engine/input/LockstepReader.h"

namespace {

// `lines` presses, one every 0.1 s, read in lockstep before the frames run.
std::string Script(int lines) {
    std::string text;
    for (int i = 0; i < lines; ++i)
        text += "{\"at\": " + std::to_string(i * 0.1) + ", \"press\": \"" + (i % 2 ? "up" : "down") + "\"}\n";
    return text;
}

void BM_LockstepFrameWithWaitingLines(benchmark::State& state) {
    const int lines = static_cast<int>(state.range(0));
    std::istringstream in(Script(lines));
    std::ostringstream out;
    long delivered = 0;
    Engine::LockstepReader reader(in, out, [&](const Engine::InputReplay::Command&) { ++delivered; });
    // Read everything first: the worst case, every line waiting.
    reader.WaitForFrame(lines * 0.1);
    double now = 0.0;
    for (auto _ : state) {
        now += 1.0 / 60.0;
        if (now > lines * 0.1 - 1.0) now = 0.0;  // stay inside the script
        reader.BeforeFrame(now);
        benchmark::DoNotOptimize(reader.WaitForFrame(now + 1.0 / 60.0));
        reader.AfterFrame(now);
    }
    state.counters["delivered"] = static_cast<double>(delivered);
}
BENCHMARK(BM_LockstepFrameWithWaitingLines)->Arg(1000)->Arg(200000);

}  // namespace

BENCHMARK_MAIN();
