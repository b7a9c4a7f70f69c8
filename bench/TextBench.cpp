// Cost of laying out interface labels whose glyphs are already in the atlas,
// and heap allocations per layout in that steady state (there should be none).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>

// The counting operator new is malloc and its delete is free, a matched pair;
// GCC sees only free() where std::allocator's inlined delete meets it.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#include "AllocationCounter.h"
#include "engine/text/Font.h"
#include "engine/text/GlyphAtlas.h"
#include "engine/text/TextLayout.h"

namespace {

// 40 characters: a line of the master's, as long as the balloon holds.
constexpr const char* kLabel = "残り時間はあとほんの少しだ。最後まで集中を切らさず、一枚でも多く瓦を割るのだぞ！";

std::shared_ptr<Engine::Font> JapaneseFont() {
    static std::shared_ptr<Engine::Font> font = [] {
        auto f = Engine::Font::FindSystem("Noto Sans CJK JP");
        if (!f) {
            std::fprintf(stderr, "The font \"Noto Sans CJK JP\" is not installed: install the Debian package fonts-noto-cjk\n");
            std::exit(1);
        }
        return f;
    }();
    return font;
}

struct Label {
    Engine::GlyphAtlas atlas;
    Engine::TextLayout layout{atlas};

    Label(float size, float width) {
        layout.SetFont(JapaneseFont());
        layout.SetFontSize(size);
        layout.SetRect(Engine::Rect(0, 0, width, 200));
    }
};

void ReportAllocations(benchmark::State& state, long allocations) {
    state.counters["allocs_per_layout"] = benchmark::Counter(double(allocations) / double(state.iterations()));
}

void BM_LayoutJapaneseLabel(benchmark::State& state) {
    Label label(28.0f, 2000.0f);
    label.layout.SetText(kLabel);
    label.layout.Rebuild();  // rasterises the glyphs, warms shaping and buffers
    label.layout.Rebuild();
    long allocations = 0;
    for (auto _ : state) {
        const long before = BenchAlloc::Count();
        label.layout.Rebuild();
        allocations += BenchAlloc::Count() - before;
        benchmark::DoNotOptimize(label.layout.quads().data());
    }
    ReportAllocations(state, allocations);
    state.counters["quads"] = double(label.layout.quads().size());
}
BENCHMARK(BM_LayoutJapaneseLabel)->Unit(benchmark::kMicrosecond);

// The same label in a balloon: wrapped to three lines, outlined, one word coloured.
void BM_LayoutWrappedOutlinedColouredLabel(benchmark::State& state) {
    Label label(28.0f, 400.0f);
    label.layout.SetOutlineWidth(2.0f);
    label.layout.SetText("残り時間はあとほんの少しだ。最後まで<color=#ff4020>集中</color>を切らさず、一枚でも多く瓦を割るのだぞ！");
    label.layout.Rebuild();
    label.layout.Rebuild();
    long allocations = 0;
    for (auto _ : state) {
        const long before = BenchAlloc::Count();
        label.layout.Rebuild();
        allocations += BenchAlloc::Count() - before;
        benchmark::DoNotOptimize(label.layout.quads().data());
    }
    ReportAllocations(state, allocations);
    state.counters["lines"] = double(label.layout.lineCount());
}
BENCHMARK(BM_LayoutWrappedOutlinedColouredLabel)->Unit(benchmark::kMicrosecond);

// A timer label rewritten every frame from a format read at run time.
void BM_FormatAndLayoutTimer(benchmark::State& state) {
    Label label(32.0f, 600.0f);
    const std::string format = "残り時間 {0}:{1:02}.{2:02}";
    for (int d = 0; d < 10; ++d) {  // every digit into the atlas
        label.layout.SetTextFormat(fmt::runtime(format), d, d * 11, d * 11);
        label.layout.RebuildIfDirty();
    }
    int ms = 130000;
    long allocations = 0;
    for (auto _ : state) {
        const long before = BenchAlloc::Count();
        ms = ms > 17 ? ms - 17 : 130000;
        label.layout.SetTextFormat(fmt::runtime(format), ms / 60000, ms / 1000 % 60, ms % 1000 / 10);
        label.layout.RebuildIfDirty();
        allocations += BenchAlloc::Count() - before;
        benchmark::DoNotOptimize(label.layout.quads().data());
    }
    ReportAllocations(state, allocations);
}
BENCHMARK(BM_FormatAndLayoutTimer)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
