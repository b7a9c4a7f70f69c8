// Cost of advancing many tweens and sequences per frame, and heap allocations
// when starting tweens from a warm pool.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <vector>

#include "engine/core/ObjectTable.h"
#include "engine/tween/Tweens.h"

// ---- counting global allocator (this program only) ---------------------------

namespace {
// Measures the tween engine's per-frame cost and its heap use, with every operator new below
// adding to one counter. Each benchmark clears the engine, builds its tweens over a vector of
// floats, runs one step or round as a warm-up, and then takes the difference of the counter around
// each measured step. The tweens hold raw pointers into that vector, so it is sized once before
// they are built and the engine is cleared again before it goes away.
std::atomic<long> g_allocations{0};

// Out of line so that the compiler does not pair an inlined free() with the
// replaced operator new and warn about a mismatch that is not there.
[[gnu::noinline]] void* Allocate(std::size_t size, std::size_t align) {
    // Relaxed order is enough: the total is all that is read, and no other data is published
    // through it.
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    // A request for zero bytes still asks malloc for one, so a null result can only mean failure.
    // For larger alignments the size is rounded up to a multiple of the alignment, as
    // aligned_alloc expects: 100 bytes at 64 become (100 + 63) / 64 * 64 = 128.
    void* p = align <= alignof(std::max_align_t) ? std::malloc(size ? size : 1)
                                                 : std::aligned_alloc(align, (size + align - 1) / align * align);
    if (!p) throw std::bad_alloc();
    return p;
}
[[gnu::noinline]] void Free(void* p) noexcept { std::free(p); }
}  // namespace

// The plain forms pass alignment 0, which always takes the malloc branch.
void* operator new(std::size_t size) { return Allocate(size, 0); }
void* operator new[](std::size_t size) { return Allocate(size, 0); }
void* operator new(std::size_t size, std::align_val_t align) { return Allocate(size, static_cast<std::size_t>(align)); }
void* operator new[](std::size_t size, std::align_val_t align) { return Allocate(size, static_cast<std::size_t>(align)); }
// Every delete form ends in the same free, which is right for both malloc and aligned_alloc, so
// size and alignment can be ignored.
void operator delete(void* p) noexcept { Free(p); }
void operator delete[](void* p) noexcept { Free(p); }
void operator delete(void* p, std::size_t) noexcept { Free(p); }
void operator delete[](void* p, std::size_t) noexcept { Free(p); }
void operator delete(void* p, std::align_val_t) noexcept { Free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { Free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { Free(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { Free(p); }

namespace {

using Engine::Tween;
using Engine::Tweens;

constexpr float kDt = 1.0f / 60.0f;

// kIsRate divides the item total by the measured time and kInvert turns the result over. With 1000
// items, 500 iterations and 0.01 s, that is 0.01 / 500000, or 20 ns per item.
void PerItemCounters(benchmark::State& state, double items, long allocs, const char* name) {
    // Seconds per item, shown by the reporter with an n/u suffix.
    state.counters[name] = benchmark::Counter(items * static_cast<double>(state.iterations()),
                                              benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["allocs_per_frame"] =
        benchmark::Counter(static_cast<double>(allocs) / static_cast<double>(state.iterations()));
}

// Running float tweens, each writing its own float: the per-frame cost of the
// tween stage when nothing completes.
void BM_UpdateFloatTweens(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    const bool linked = state.range(1) != 0;
    // The engine's tweens are shared by the whole program, so whatever an earlier run left is
    // removed first.
    Tweens::Clear();
    std::vector<float> values(static_cast<std::size_t>(n), 0.0f);
    int owner = 0;
    const Engine::ObjectId id = Engine::ObjectTable::Register(reinterpret_cast<Engine::Object*>(&owner));
    for (int i = 0; i < n; ++i) {
        float* v = &values[static_cast<std::size_t>(i)];
        // At 1/60 s a step, a length of 1.0e6 seconds takes 60 million steps, which keeps
        // completion out of the measurement. The setter writes through v, so values must not be
        // resized while the tween lives.
        Tween t = Tweens::To([v] { return *v; }, [v](float x) { *v = x; }, 1.0f, 1.0e6f);
        if (linked) t.SetLink(id);
    }
    Tweens::Update(kDt, kDt);  // first step reads the start values
    long allocs = 0;
    for (auto _ : state) {
        const long before = g_allocations.load(std::memory_order_relaxed);
        Tweens::Update(kDt, kDt);
        allocs += g_allocations.load(std::memory_order_relaxed) - before;
        benchmark::DoNotOptimize(values.data());
    }
    PerItemCounters(state, n, allocs, "per_tween");
    Tweens::Clear();
    Engine::ObjectTable::Unregister(id);
}
// Four runs: 1000 and 64000 tweens, each without and with a link. Comparing the pairs shows what
// the link costs.
BENCHMARK(BM_UpdateFloatTweens)
    ->ArgsProduct({{1000, 64000}, {0, 1}})
    ->ArgNames({"tweens", "linked"})
    ->Unit(benchmark::kMicrosecond);

// Starting tweens with a completion callback and a link, then killing them, on
// a warm pool: allocations per start must be 0.
void BM_StartAndKillTweens(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    Tweens::Clear();
    std::vector<float> values(static_cast<std::size_t>(n), 0.0f);
    std::vector<Tween> handles(static_cast<std::size_t>(n));
    int completions = 0;
    // One full life of n tweens: start, one step, kill, clean up. One step is 1/60 s of a 0.5 s
    // tween, so none reaches its end before Kill.
    auto round = [&] {
        for (int i = 0; i < n; ++i) {
            float* v = &values[static_cast<std::size_t>(i)];
            // Handles are overwritten in place in a vector of fixed size, so storing them does not
            // add to the allocation count.
            handles[static_cast<std::size_t>(i)] =
                Tweens::To([v] { return *v; }, [v](float x) { *v = x; }, 1.0f, 0.5f)
                    .SetEase(Engine::Ease::OutBack)
                    .OnComplete([&completions] { ++completions; });
        }
        Tweens::Update(kDt, kDt);
        for (Tween& t : handles) t.Kill();
        Tweens::Update(kDt, kDt);  // drops the dead entries
    };
    // Run once before counting, so that storage the engine keeps for reuse is already there when
    // the measured rounds begin.
    round();  // warm the pool
    long allocs = 0;
    for (auto _ : state) {
        const long before = g_allocations.load(std::memory_order_relaxed);
        round();
        allocs += g_allocations.load(std::memory_order_relaxed) - before;
    }
    // The time per start is the whole round divided by n, so it includes both updates and the
    // kill.
    state.counters["per_start"] = benchmark::Counter(static_cast<double>(n) * static_cast<double>(state.iterations()),
                                                     benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["allocs_per_start"] = benchmark::Counter(
        static_cast<double>(allocs) / (static_cast<double>(n) * static_cast<double>(state.iterations())));
    Tweens::Clear();
}
BENCHMARK(BM_StartAndKillTweens)->Arg(1000)->Unit(benchmark::kMicrosecond);

// Three-step sequences (move, joined move, then a callback and a move), all running.
void BuildSequences(int n, std::vector<float>& values) {
    for (int i = 0; i < n; ++i) {
        // Each sequence owns three neighbouring floats: sequence 2 uses values[6] to values[8].
        // The vector must therefore hold at least 3 * n elements.
        float* v = &values[static_cast<std::size_t>(3 * i)];
        Tween s = Tweens::Sequence();
        // The first two moves run side by side for 1.0e5 seconds, or 6 million steps of 1/60 s.
        // Until then the callback and the third move are waiting, so BM_UpdateSequences measures
        // sequences in their first stage.
        s.Append(Tweens::To([v] { return v[0]; }, [v](float x) { v[0] = x; }, 1.0f, 1.0e5f))
            .Join(Tweens::To([v] { return v[1]; }, [v](float x) { v[1] = x; }, 1.0f, 1.0e5f))
            .AppendCallback([v] { v[2] = -1.0f; })
            .Append(Tweens::To([v] { return v[2]; }, [v](float x) { v[2] = x; }, 1.0f, 1.0e5f));
    }
}

void BM_UpdateSequences(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    Tweens::Clear();
    std::vector<float> values(static_cast<std::size_t>(3 * n), 0.0f);
    BuildSequences(n, values);
    Tweens::Update(kDt, kDt);
    long allocs = 0;
    for (auto _ : state) {
        const long before = g_allocations.load(std::memory_order_relaxed);
        Tweens::Update(kDt, kDt);
        allocs += g_allocations.load(std::memory_order_relaxed) - before;
        benchmark::DoNotOptimize(values.data());
    }
    // The divisor is n sequences, not the 3 * n moves inside them.
    PerItemCounters(state, n, allocs, "per_sequence");
    Tweens::Clear();
}
BENCHMARK(BM_UpdateSequences)->Arg(1000)->Arg(20000)->Unit(benchmark::kMicrosecond);

// Building, starting and completing short sequences on a warm pool.
void BM_StartAndCompleteSequences(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    Tweens::Clear();
    std::vector<float> values(static_cast<std::size_t>(3 * n), 0.0f);
    // The moves are far too long to end by themselves in one step; KillAll(true) is what finishes
    // them. The last Update then runs before the next round builds its own.
    auto round = [&] {
        BuildSequences(n, values);
        Tweens::Update(kDt, kDt);
        Tweens::KillAll(true);
        Tweens::Update(kDt, kDt);
    };
    round();
    long allocs = 0;
    for (auto _ : state) {
        const long before = g_allocations.load(std::memory_order_relaxed);
        round();
        allocs += g_allocations.load(std::memory_order_relaxed) - before;
    }
    state.counters["per_sequence"] =
        benchmark::Counter(static_cast<double>(n) * static_cast<double>(state.iterations()),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["allocs_per_sequence"] = benchmark::Counter(
        static_cast<double>(allocs) / (static_cast<double>(n) * static_cast<double>(state.iterations())));
    Tweens::Clear();
}
BENCHMARK(BM_StartAndCompleteSequences)->Arg(1000)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
