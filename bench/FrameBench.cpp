// Cost of the frame loop itself: per-frame hooks of many components, and heap
// allocations in a steady-state frame.
#include <benchmark/benchmark.h>

#include "AllocationCounter.h"
#include "engine/core/Behaviour.h"
#include "engine/core/World.h"

namespace {

// The hook does next to nothing, so the measured time is mostly the frame loop's own cost of
// calling it.
class Mover : public Engine::Behaviour {
public:
    float phase = 0.0f;

protected:
    void Update() override { phase += 0.01f; }
};

// Starts from an empty world, and runs the first frame here so that its one-time work stays out of
// the measurements.
void BuildComponents(int count) {
    Engine::World::Reset();
    for (int i = 0; i < count; ++i) Engine::GameObject::Create("m")->AddComponent<Mover>();
    Engine::World::Get().Step(1.0f / 60.0f);  // Start hooks
}

void BM_FrameWithUpdatingComponents(benchmark::State& state) {
    BuildComponents(static_cast<int>(state.range(0)));
    long allocs = 0;
    for (auto _ : state) {
        // Only allocations made inside Step are counted. The counter below is their average: 50
        // allocations over 1000 frames show as 0.05.
        long before = BenchAlloc::Count();
        Engine::World::Get().Step(1.0f / 60.0f);
        allocs += BenchAlloc::Count() - before;
    }
    state.counters["allocs_per_frame"] = benchmark::Counter(double(allocs) / double(state.iterations()));
    Engine::World::Reset();
}
BENCHMARK(BM_FrameWithUpdatingComponents)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

// Activating and deactivating pooled-style objects, as tiles and effects do.
void BM_ToggleActive(benchmark::State& state) {
    BuildComponents(100);
    std::vector<Engine::GameObject*> objs;
    // Collected before timing starts, so the growth of this list is not counted and no object is
    // toggled during the walk.
    Engine::World::Get().ForEachObject([&](Engine::GameObject* o) { objs.push_back(o); });
    long allocs = 0;
    for (auto _ : state) {
        long before = BenchAlloc::Count();
        // One iteration switches every object off and on again, then runs one frame, so all three
        // parts enter the time and the allocation count.
        for (auto* o : objs) o->SetActive(false);
        for (auto* o : objs) o->SetActive(true);
        Engine::World::Get().Step(1.0f / 60.0f);
        allocs += BenchAlloc::Count() - before;
    }
    state.counters["allocs_per_frame"] = benchmark::Counter(double(allocs) / double(state.iterations()));
    Engine::World::Reset();
}
BENCHMARK(BM_ToggleActive)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
