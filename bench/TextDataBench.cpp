// Text lookups and the formats the in-game interface rewrites every frame:
// time per call and heap allocations per call (there should be none once warm).
// The lookup is a hash index, so its time does not grow with the table.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#include "AllocationCounter.h"
#include "engine/content/Resources.h"
#include "ui/CompositeFormat.h"
#include "ui/SystemLanguage.h"
#include "ui/TextData.h"

namespace {

std::string KeyOf(int i) { return "Bench.Key" + std::to_string(i); }

// Writes a Japanese table of `entries` keys (each one twice, the first one
// counting) into its own folder and makes it the current table.
void UseTable(int entries) {
    static std::string mounted;
    const auto folder = std::filesystem::temp_directory_path() / ("vornik-textdata-" + std::to_string(entries));
    std::filesystem::create_directories(folder / "Fonts");
    std::ofstream out(folder / "Fonts" / "TextDataja.json");
    out << R"({"language": "Ja", "textPairs": [)";
    for (int copy = 0; copy < 2; ++copy)
        for (int i = 0; i < entries; ++i)
            out << (copy || i ? "," : "") << R"({"key": ")" << KeyOf(i) << R"(", "text": "text )" << i << " " << copy
                << R"("})";
    out << "]}";
    out.close();
    if (!mounted.empty()) Engine::Resources::Unmount(mounted);
    mounted = folder.string();
    Engine::Resources::Mount(mounted);
    Engine::Resources::Clear();
    Quillmoor::SystemLanguage::SetOverride("ja");
    Quillmoor::TextData::ClearCache();
}

void BM_GetLastKey(benchmark::State& state) {
    const int entries = static_cast<int>(state.range(0));
    UseTable(entries);
    const std::string key = KeyOf(entries - 1);  // the worst case for a scan in order
    if (Quillmoor::TextData::Get(key) != "text " + std::to_string(entries - 1) + " 0") {
        state.SkipWithError("the table did not load, or the first entry did not win");
        return;
    }
    const long before = BenchAlloc::Count();
    for (auto _ : state) benchmark::DoNotOptimize(&Quillmoor::TextData::Get(key));
    state.counters["allocs/op"] = benchmark::Counter(double(BenchAlloc::Count() - before) / double(state.iterations()));
}
BENCHMARK(BM_GetLastKey)->Arg(10)->Arg(100)->Arg(1000)->Arg(10000);

void BM_GetMissingKey(benchmark::State& state) {
    UseTable(static_cast<int>(state.range(0)));
    if (!Quillmoor::TextData::GetCurrentTextData()) {  // loaded here, outside the timing
        state.SkipWithError("the table did not load");
        return;
    }
    const long before = BenchAlloc::Count();
    for (auto _ : state) benchmark::DoNotOptimize(&Quillmoor::TextData::Get("Bench.NoSuchKey"));
    state.counters["allocs/op"] = benchmark::Counter(double(BenchAlloc::Count() - before) / double(state.iterations()));
}
BENCHMARK(BM_GetMissingKey)->Arg(10)->Arg(10000);

// The HUD's timer: minutes, seconds and hundredths into a kept buffer.
void BM_FormatRemainingTime(benchmark::State& state) {
    std::string buffer;
    int ms = 130000;
    Quillmoor::CompositeFormat::FormatTo(buffer, "{0}:{1:00}.{2:00}", 2, 10, 0);
    const long before = BenchAlloc::Count();
    for (auto _ : state) {
        ms = ms > 16 ? ms - 16 : 130000;
        Quillmoor::CompositeFormat::FormatTo(buffer, "{0}:{1:00}.{2:00}", ms / 60000, ms / 1000 - ms / 60000 * 60,
                                             ms % 1000 / 10);
        benchmark::DoNotOptimize(buffer.data());
    }
    state.counters["allocs/op"] = benchmark::Counter(double(BenchAlloc::Count() - before) / double(state.iterations()));
}
BENCHMARK(BM_FormatRemainingTime);

// The score and the signed pop-up value.
void BM_FormatScore(benchmark::State& state) {
    std::string buffer;
    long long score = 0;
    Quillmoor::CompositeFormat::FormatTo(buffer, "{0:#,0}", 1999999);
    Quillmoor::CompositeFormat::AppendTo(buffer, " {0:+#,0;-#,0;}", -1999249);
    const long before = BenchAlloc::Count();
    for (auto _ : state) {
        score = (score + 1573) % 2000000;
        Quillmoor::CompositeFormat::FormatTo(buffer, "{0:#,0}", score);
        Quillmoor::CompositeFormat::AppendTo(buffer, " {0:+#,0;-#,0;}", 750 - score);
        benchmark::DoNotOptimize(buffer.data());
    }
    state.counters["allocs/op"] = benchmark::Counter(double(BenchAlloc::Count() - before) / double(state.iterations()));
}
BENCHMARK(BM_FormatScore);

}  // namespace

BENCHMARK_MAIN();
