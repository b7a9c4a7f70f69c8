// The in-game panel's per-frame work: rewriting the timer, progress and level
// texts (or the Survival count) every frame, and showing score pop-ups from
// the primed pool when tiles break. Time per call and heap allocations per
// call: once warm there should be none.
#include <benchmark/benchmark.h>

#include <string>

#include "AllocationCounter.h"
#include "assets/AssetManager.h"
#include "assets/PrefabManager.h"
#include "core/FrameworkSetup.h"
#include "engine/audio/AudioDevice.h"
#include "engine/content/Resources.h"
#include "engine/core/World.h"
#include "engine/platform/Screen.h"
#include "engine/reflect/TypeRegistry.h"
#include "gameplay/GameMode.h"
#include "screens/PlayingPanel.h"
#include "services/SoundManager.h"
#include "ui/SystemLanguage.h"
#include "ui/TextData.h"
#include "ui/UIManager.h"

namespace {

constexpr float kDt = 1.0f / 60.0f;

// A world with the services the panel stands on and one panel set up for `mode`.
Vornik::PlayingPanel* MakePanel(Vornik::GameMode mode) {
    static const bool registered = [] {
        Quillmoor::FrameworkSetup::RegisterAll();
        Engine::TypeRegistry::Register<Vornik::ShodanGauge>();
        Engine::TypeRegistry::Register<Vornik::Roushi>();
        Engine::TypeRegistry::Register<Vornik::GetScore>();
        Engine::TypeRegistry::Register<Vornik::PlayingPanel>();
        Engine::AudioDevice::SetSilent(true);
        Quillmoor::SystemLanguage::SetOverride("ja");
        return true;
    }();
    (void)registered;
    Engine::World::Reset();
    Engine::Screen::SetResolution(1080, 1920);
    Quillmoor::AssetManager::CreateObject(nullptr);
    Quillmoor::SoundManager::CreateObject(nullptr)->GetComponent<Quillmoor::SoundManager>()->Setup();
    const std::string uiData = VORNIK_SOURCE_DIR "/tests/data/ui";
    Engine::Resources::Mount(uiData);
    Quillmoor::UIManager* ui = Quillmoor::UIManager::LoadInstance();
    Engine::Resources::Unmount(uiData);
    Quillmoor::PrefabManager::CreateObject(nullptr);
    if (!ui) return nullptr;
    auto* panel = ui->CreatePanel<Vornik::PlayingPanel>(Quillmoor::CanvasType::Main);
    if (!panel) return nullptr;
    panel->Setup(mode);
    panel->PlayInGame();
    for (int i = 0; i < 40; ++i) Engine::World::Get().Step(kDt);
    return panel;
}

void BM_TimedHudFrame(benchmark::State& state) {
    Vornik::PlayingPanel* panel = MakePanel(Vornik::GameMode::TimeAttack);
    if (!panel || Quillmoor::TextData::Get("Game.RemainingTime").empty()) {
        state.SkipWithError("the panel or the text table did not load");
        return;
    }
    const std::string level = Quillmoor::TextData::Get("Game.1st");
    float remain = 130.0f;
    int frame = 0;
    auto update = [&] {
        remain = remain > kDt ? remain - kDt : 130.0f;
        panel->SetRemainTime(remain, 130.0f);
        panel->SetExp(frame % 8, 8);
        panel->SetLevelText(level);
        panel->ApplyScore(static_cast<float>(frame) * 37.5f);
        ++frame;
    };
    for (int i = 0; i < 200; ++i) update();  // buffers grow to their size
    const long before = BenchAlloc::Count();
    for (auto _ : state) update();
    state.counters["allocs/op"] = benchmark::Counter(double(BenchAlloc::Count() - before) / double(state.iterations()));
}
BENCHMARK(BM_TimedHudFrame);

void BM_SurvivalHudFrame(benchmark::State& state) {
    Vornik::PlayingPanel* panel = MakePanel(Vornik::GameMode::Survival);
    if (!panel) {
        state.SkipWithError("the panel did not load");
        return;
    }
    int count = 0;
    for (int i = 0; i < 200; ++i) panel->SetSurvivalCount(i);
    const long before = BenchAlloc::Count();
    for (auto _ : state) panel->SetSurvivalCount(count++ % 1000);
    state.counters["allocs/op"] = benchmark::Counter(double(BenchAlloc::Count() - before) / double(state.iterations()));
}
BENCHMARK(BM_SurvivalHudFrame);

// A broken stack of six tiles: six pop-ups at once, played out to the pool
// again. The timing includes the frames that animate them. No object is made
// once the pool is primed; allocs/stack counts what taking them costs.
void BM_PopUpsForAStack(benchmark::State& state) {
    Vornik::PlayingPanel* panel = MakePanel(Vornik::GameMode::TimeAttack);
    if (!panel) {
        state.SkipWithError("the panel did not load");
        return;
    }
    auto burst = [&] {
        for (int i = 0; i < 6; ++i)
            panel->PlayGetScore(i < 4 ? 1500.0f : -300.0f, Engine::Vector3(540.0f, 700.0f + 60.0f * i, 5.0f));
        for (int f = 0; f < 62; ++f) Engine::World::Get().Step(kDt);
    };
    burst();
    burst();
    const long before = BenchAlloc::Count();
    for (auto _ : state) burst();
    state.counters["allocs/stack"] =
        benchmark::Counter(double(BenchAlloc::Count() - before) / double(state.iterations()));
}
BENCHMARK(BM_PopUpsForAStack)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
