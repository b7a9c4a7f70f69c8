// The game's own frames, headless: the real scene, a timed game chosen on the
// title and played by a scripted player that chops every stack cleanly and
// stops every bonus gauge in its good band. After the pools have been primed
// by the first stacks and the first bonus, a frame of play must not touch the
// heap, and the frame's update must stay well inside its budget.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>

#include "AllocationCounter.h"
#include "assets/AssetManager.h"
#include "core/GameSetup.h"
#include "core/Main.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioDevice.h"
#include "engine/content/SceneManager.h"
#include "engine/core/Random.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/input/ReplayClick.h"
#include "engine/platform/Screen.h"
#include "engine/save/SaveStore.h"
#include "gameplay/KawaraBase.h"
#include "gameplay/KawaraData.h"
#include "gameplay/MainStatePlaying.h"
#include "screens/MainStateTitle.h"
#include "screens/PlayingPanel.h"
#include "screens/ShodanGauge.h"

namespace {

using namespace Engine;
constexpr float kDt = 1.0f / 60.0f;

void Press(PointerPhase phase) {
    Input::QueuePointer({0, phase, Vector2(Screen::width() * 0.5f, Screen::height() * 0.5f)});
}

// Chops each stack for exactly its good tiles' seconds plus half a tile, and
// stops each bonus gauge at about 0.85.
class ScriptedPlayer {
public:
    void BeforeFrame(Vornik::MainStatePlaying* play) {
        if (!play) return;
        if (_holdFrames > 0) {
            if (--_holdFrames == 0) Press(PointerPhase::Up);
            return;
        }
        using Step = Vornik::MainStatePlaying::Step;
        if (play->step() == Step::HandUp) {
            Vornik::KawaraBase* stack = play->currentKawaraBase();
            if (!stack || !stack->IsPlayable()) return;
            float seconds = 0.05f;
            for (const auto& tile : stack->kawaras())
                if (tile && tile->data().isGood) seconds += tile->data().time;
            Press(PointerPhase::Down);
            _holdFrames = static_cast<int>(std::lround(seconds / kDt)) + 1;
        } else if (play->step() == Step::Shodan && play->panel()) {
            Vornik::ShodanGauge* gauge = play->panel()->shodanGauge();
            if (gauge && !gauge->isStop() && gauge->fill() >= 0.84f) {
                Press(PointerPhase::Down);
                _holdFrames = 1;
            }
        }
    }

private:
    int _holdFrames = 0;
};

struct Game {
    Vornik::Main* main = nullptr;
    ScriptedPlayer player;

    Vornik::MainStatePlaying* playing() const {
        return main ? dynamic_cast<Vornik::MainStatePlaying*>(main->CurrentState()) : nullptr;
    }
    void Frame() {
        player.BeforeFrame(playing());
        World::Get().Step(kDt);
    }
    void FramesUntil(const std::function<bool()>& done, int limit, const char* what) {
        for (int i = 0; i < limit && !done(); ++i) Frame();
        if (!done()) throw std::runtime_error(std::string("the scripted game never reached ") + what);
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) Frame();
    }

    // From start-up through the title into a timed game.
    void Start() {
        World::Reset();
        const auto saves = std::filesystem::temp_directory_path() / "vornik-frame-bench";
        std::filesystem::remove_all(saves);
        SaveStore::SetDirectoryOverride(saves);
        AudioDevice::SetSilent(true);
        Random::InitState(1);
        Vornik::GameSetup::RegisterAll();
        if (!SceneManager::LoadScene("Main")) throw std::runtime_error("cannot load Scenes/Main");
        FramesUntil([&] { return (main = World::Get().FindObjectOfType<Vornik::Main>()) != nullptr; }, 10, "Main");
        FramesUntil([&] { return main->IsState<Vornik::MainStateTitle>(); }, 120, "the title");
        Frames(60);
        ReplayClick::Queue("TitlePanel._startButton");
        Frames(30);
        ReplayClick::Queue("TitlePanel._normalButton");
        FramesUntil([&] { return playing() != nullptr; }, 60, "the timed game");
    }
};

void BM_GamePlayFrame(benchmark::State& state) {
    Game game;
    game.Start();
    // Priming: the stacks of level 1, its bonus, and the first stacks of level 2.
    game.FramesUntil([&] { return game.playing()->level() >= 2; }, 60 * 60, "level 2");
    game.Frames(300);
    // The master's voices load on their first use, which a long game has had
    // for every one of them; the scripted minute has not, so load them here.
    if (const char* content = std::getenv("VORNIK_CONTENT"); content && Quillmoor::AssetManager::instance())
        for (const auto& file : std::filesystem::directory_iterator(std::filesystem::path(content) / "Sounds/Voice"))
            Quillmoor::AssetManager::instance()->Load<Engine::AudioClip>("Sounds/Voice/" + file.path().stem().string(),
                                                                         nullptr, nullptr);

    long allocations = 0, framesWithAllocations = 0, maxInFrame = 0;
    double slowest = 0.0;
    for (auto _ : state) {
        const long before = BenchAlloc::Count();
        const auto start = std::chrono::steady_clock::now();
        game.Frame();
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        const long made = BenchAlloc::Count() - before;
        allocations += made;
        framesWithAllocations += made > 0;
        maxInFrame = std::max(maxInFrame, made);
        slowest = std::max(slowest, seconds);
    }
    if (!game.playing()) state.SkipWithError("the game left the play state during the measurement");
    state.counters["allocs/frame"] = static_cast<double>(allocations) / static_cast<double>(state.iterations());
    state.counters["framesWithAllocs"] = static_cast<double>(framesWithAllocations);
    state.counters["maxAllocsInFrame"] = static_cast<double>(maxInFrame);
    state.counters["slowestFrame_ms"] = slowest * 1000.0;
    state.counters["level"] = game.playing() ? game.playing()->level() : 0;
    World::Reset();
}
// A fixed count: 50 seconds of play after priming, inside one 130-second game.
BENCHMARK(BM_GamePlayFrame)->Iterations(3000)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
