// Cost of resumable routines: frames with many waiting routines, and heap
// allocations per steady-state frame and per routine start once warm.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <new>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/routine/Routines.h"

// Every heap allocation of the program goes through here and is counted. Kept
// out of line: inlined into callers, the malloc/free inside would read to the
// compiler as a mismatch with the operator new it cannot see.
namespace {
long g_allocations = 0;
}

[[gnu::noinline]] void* operator new(std::size_t size) {
    ++g_allocations;
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
[[gnu::noinline]] void* operator new[](std::size_t size) { return ::operator new(size); }
[[gnu::noinline]] void* operator new(std::size_t size, std::align_val_t align) {
    ++g_allocations;
    const auto a = static_cast<std::size_t>(align);
    if (void* p = std::aligned_alloc(a, (size + a - 1) / a * a)) return p;
    throw std::bad_alloc();
}
[[gnu::noinline]] void* operator new[](std::size_t size, std::align_val_t align) { return ::operator new(size, align); }
[[gnu::noinline]] void operator delete(void* p) noexcept { std::free(p); }
[[gnu::noinline]] void operator delete[](void* p) noexcept { std::free(p); }
[[gnu::noinline]] void operator delete(void* p, std::size_t) noexcept { std::free(p); }
[[gnu::noinline]] void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
[[gnu::noinline]] void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
[[gnu::noinline]] void operator delete[](void* p, std::align_val_t) noexcept { std::free(p); }
[[gnu::noinline]] void operator delete(void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
[[gnu::noinline]] void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }

namespace {

using namespace Engine;

constexpr float kDt = 1.0f / 60.0f;

// A host without per-frame hooks of its own, so that frames measure routines.
class Host : public Component {};

std::vector<Host*> MakeHosts(int count) {
    World::Reset();
    std::vector<Host*> hosts;
    for (int i = 0; i < count; ++i) hosts.push_back(GameObject::Create("h")->AddComponent<Host>());
    World::Get().Step(kDt);
    return hosts;
}

Routine EveryFrame() {
    for (;;) co_await NextFrame();
}

void FrameCounters(benchmark::State& state, long allocations) {
    state.counters["allocs_per_frame"] = benchmark::Counter(double(allocations) / double(state.iterations()));
}

// The frame loop with 1,000 hosts and no routines: the baseline.
void BM_FrameWithoutRoutines(benchmark::State& state) {
    MakeHosts(1000);
    long allocations = 0;
    for (auto _ : state) {
        const long before = g_allocations;
        World::Get().Step(kDt);
        allocations += g_allocations - before;
    }
    FrameCounters(state, allocations);
    World::Reset();
}
BENCHMARK(BM_FrameWithoutRoutines)->Unit(benchmark::kMicrosecond);

// The same frame with one routine per host, each resumed every frame.
void BM_FrameWithRoutinesEachWaitingAFrame(benchmark::State& state) {
    for (Host* h : MakeHosts(1000)) Routines::Start(h, EveryFrame());
    World::Get().Step(kDt);
    long allocations = 0;
    for (auto _ : state) {
        const long before = g_allocations;
        World::Get().Step(kDt);
        allocations += g_allocations - before;
    }
    FrameCounters(state, allocations);
    state.counters["routines"] = double(Routines::Count());
    World::Reset();
}
BENCHMARK(BM_FrameWithRoutinesEachWaitingAFrame)->Unit(benchmark::kMicrosecond);

// Only the scheduler's two passes for 1,000 routines waiting a frame.
void BM_SchedulerPassesPerFrame(benchmark::State& state) {
    for (Host* h : MakeHosts(1000)) Routines::Start(h, EveryFrame());
    long allocations = 0;
    for (auto _ : state) {
        const long before = g_allocations;
        Time::BeginFrame(kDt);
        Routines::Update();
        Routines::EndOfFrame();
        allocations += g_allocations - before;
    }
    FrameCounters(state, allocations);
    World::Reset();
}
BENCHMARK(BM_SchedulerPassesPerFrame)->Unit(benchmark::kMicrosecond);

Routine Child(int frames) {
    for (int i = 0; i < frames; ++i) co_await NextFrame();
}

Routine Mixed(const bool* flag) {
    for (;;) {
        co_await WaitForSeconds(0.05f);
        co_await WaitUntil([flag] { return *flag; });
        co_await EndOfFrame();
        co_await Child(2);
        co_await WaitForSecondsRealtime(0.02f);
    }
}

// 1,000 routines cycling through every kind of wait, nested routines included.
void BM_FrameWithMixedWaits(benchmark::State& state) {
    bool flag = false;
    for (Host* h : MakeHosts(1000)) Routines::Start(h, Mixed(&flag));
    for (int i = 0; i < 30; ++i) {
        flag = (i % 3) != 0;
        World::Get().Step(kDt);
    }
    long allocations = 0;
    long frame = 0;
    for (auto _ : state) {
        flag = (++frame % 3) != 0;
        const long before = g_allocations;
        World::Get().Step(kDt);
        allocations += g_allocations - before;
    }
    FrameCounters(state, allocations);
    World::Reset();
}
BENCHMARK(BM_FrameWithMixedWaits)->Unit(benchmark::kMicrosecond);

Routine OneFrame() { co_await NextFrame(); }

// Starting routines that end a frame later, over and over: once the frame
// pool and the scheduler's tables are warm, a start allocates nothing.
void BM_RoutineStartAfterWarmup(benchmark::State& state) {
    std::vector<Host*> hosts = MakeHosts(100);
    for (int warm = 0; warm < 2; ++warm) {
        for (Host* h : hosts) Routines::Start(h, OneFrame());
        World::Get().Step(kDt);
    }
    long startAllocations = 0, frameAllocations = 0, starts = 0;
    for (auto _ : state) {
        const long before = g_allocations;
        for (Host* h : hosts) Routines::Start(h, OneFrame());
        const long started = g_allocations;
        World::Get().Step(kDt);
        startAllocations += started - before;
        frameAllocations += g_allocations - started;
        starts += static_cast<long>(hosts.size());
    }
    state.counters["allocs_per_start"] = benchmark::Counter(double(startAllocations) / double(starts));
    state.counters["allocs_per_frame"] = benchmark::Counter(double(frameAllocations) / double(state.iterations()));
    state.counters["starts_per_s"] = benchmark::Counter(double(starts), benchmark::Counter::kIsRate);
    World::Reset();
}
BENCHMARK(BM_RoutineStartAfterWarmup)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
