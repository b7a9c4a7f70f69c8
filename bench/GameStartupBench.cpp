// Start-up of the game, headless: from registering the types and loading the
// scene to the title's first interactive frame, the first frame in which a
// tap on the start button is taken (its click sound plays). The frames are not
// paced here; the counter "frames" tells what a 60 Hz display adds to it.
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <stdexcept>

#include "core/GameSetup.h"
#include "core/Main.h"
#include "engine/audio/AudioDevice.h"
#include "engine/content/SceneManager.h"
#include "engine/core/Random.h"
#include "engine/core/World.h"
#include "engine/input/ReplayClick.h"
#include "engine/save/SaveStore.h"
#include "screens/MainStateTitle.h"
#include "services/SoundManager.h"

namespace {

using namespace Engine;

void BM_StartupToInteractiveTitle(benchmark::State& state) {
    const auto saves = std::filesystem::temp_directory_path() / "vornik-startup-bench";
    long frames = 0;
    double cold = -1.0;
    for (auto _ : state) {
        state.PauseTiming();
        World::Reset();
        std::filesystem::remove_all(saves);
        SaveStore::SetDirectoryOverride(saves);
        AudioDevice::SetSilent(true);
        Random::InitState(1);
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();

        Vornik::GameSetup::RegisterAll();
        if (!SceneManager::LoadScene("Main")) throw std::runtime_error("cannot load Scenes/Main");
        bool clicked = false;
        frames = 0;
        for (; frames < 600 && !clicked; ++frames) {
            auto* main = World::Get().FindObjectOfType<Vornik::Main>();
            if (main && main->IsState<Vornik::MainStateTitle>()) {
                auto* sound = Quillmoor::SoundManager::instance();
                if (sound && !sound->onPlay)
                    sound->onPlay = [&](Quillmoor::AudioType, const std::string& name) { clicked |= name == "Button01"; };
                // A tap on every frame: the first that the title takes ends the measurement.
                ReplayClick::Queue("TitlePanel._startButton");
            }
            World::Get().Step(1.0f / 60.0f);
        }
        if (!clicked) state.SkipWithError("the title never took a tap");
        if (cold < 0) cold = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    state.counters["cold_ms"] = cold * 1000.0;
    state.counters["frames"] = static_cast<double>(frames);
    state.counters["at60Hz_ms"] = benchmark::Counter(static_cast<double>(frames) * 1000.0 / 60.0);
    World::Reset();
}
// Each iteration is a whole start-up; the first one also loads the content cache.
BENCHMARK(BM_StartupToInteractiveTitle)->Iterations(5)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
