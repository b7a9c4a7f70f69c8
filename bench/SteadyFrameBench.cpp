// A steady-state frame as the game has it: components updating, tweens and a
// sequence running, routines waiting, and pooled objects going in and out of
// use. Once warm, such a frame must not touch the heap.
#include <benchmark/benchmark.h>

#include <functional>
#include <vector>

#include "AllocationCounter.h"
#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/core/World.h"
#include "engine/routine/NextFrame.h"
#include "engine/routine/Routines.h"
#include "engine/routine/WaitForSeconds.h"
#include "engine/tween/TransformTweens.h"
#include "engine/tween/Tweens.h"

namespace {

using namespace Engine;

Routine Ticker(int* counter) {
    for (;;) {
        co_await NextFrame();
        ++*counter;
        co_await WaitForSeconds(0.05f);
    }
}

// Takes a parked object, slides it, parks it again when the slide ends: the
// shape of tiles, pop-ups and effects in play.
class Recycler : public Behaviour {
public:
    std::vector<GameObject*> parked;
    int ticks = 0;

protected:
    void Start() override { Routines::Start(this, Ticker(&ticks)); }
    void Update() override {
        if (parked.empty()) return;
        GameObject* o = parked.back();
        parked.pop_back();
        o->SetActive(true);
        o->transform()->SetLocalPosition(Vector3::zero());
        DOLocalMove(o->transform(), Vector3(1, 0, 0), 0.2f).OnComplete([this, o] {
            o->SetActive(false);
            parked.push_back(o);
        });
    }
};

void BM_SteadyFrame(benchmark::State& state) {
    World::Reset();
    for (int i = 0; i < 200; ++i) {
        auto* r = GameObject::Create("recycler")->AddComponent<Recycler>();
        for (int k = 0; k < 16; ++k) {
            auto* o = GameObject::Create("pooled");
            o->SetActive(false);
            r->parked.push_back(o);
        }
        r->parked.reserve(32);
    }
    // A looping sequence of two slides on one object keeps sequences in the mix.
    auto* banner = GameObject::Create("banner")->transform();
    std::function<void()> restart;
    restart = [&] {
        Tweens::Sequence()
            .Append(DOLocalMove(banner, Vector3(0, 1, 0), 0.25f))
            .Append(DOLocalMove(banner, Vector3(0, 0, 0), 0.25f))
            .OnComplete([&restart] { restart(); });
    };
    restart();
    for (int i = 0; i < 600; ++i) World::Get().Step(1.0f / 60.0f);  // warm every pool

    long allocs = 0;
    for (auto _ : state) {
        long before = BenchAlloc::Count();
        World::Get().Step(1.0f / 60.0f);
        allocs += BenchAlloc::Count() - before;
    }
    state.counters["allocs_per_frame"] = benchmark::Counter(double(allocs) / double(state.iterations()));
    state.counters["tweens"] = double(Tweens::Count());
    state.counters["routines"] = double(Routines::Count());
    World::Reset();
}
BENCHMARK(BM_SteadyFrame)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
