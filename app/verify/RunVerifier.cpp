#include "app/verify/RunVerifier.h"

#include <nlohmann/json.hpp>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <system_error>

#include "core/GameSetup.h"
#include "core/Main.h"
#include "engine/audio/AudioDevice.h"
#include "engine/content/SceneManager.h"
#include "engine/core/Random.h"
#include "engine/core/Trace.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/input/RunRecorder.h"
#include "engine/input/RunRecording.h"
#include "engine/platform/Application.h"
#include "engine/platform/RunPlaybackBackend.h"
#include "engine/platform/Screen.h"
#include "engine/save/SaveStore.h"
#include "gameplay/GameMode.h"
#include "gameplay/MainStatePlaying.h"
#include "screens/MainStateResult.h"
#include "screens/MainStateTitle.h"
#include "services/UrlOpener.h"
#include "ui/SystemLanguage.h"

namespace Vornik {

namespace {

using Engine::RunRecording;

constexpr float kBootDelta = 1.0f / 60.0f;
// Start-up and the title take about a second; past this something is broken.
constexpr int kMaxBootFrames = 60 * 30;
// The title is left alone this long before play begins, so that its fade-in
// and its panel's entrance have finished, as they have when a player can press.
constexpr int kTitleSettleFrames = 90;

RunVerifier::Verdict Fail(const char* reason, std::string detail) {
    RunVerifier::Verdict v;
    v.reason = reason;
    v.detail = std::move(detail);
    v.version = RunVerifier::Version();
    return v;
}

bool KnownMode(int mode) {
    return mode == static_cast<int>(GameMode::Choiwari) || mode == static_cast<int>(GameMode::TimeAttack) ||
           mode == static_cast<int>(GameMode::Survival);
}

// A folder of its own for the simulation's save data, removed with it.
class PrivateFolder {
public:
    explicit PrivateFolder(const std::string& given) {
        if (!given.empty()) {
            _path = given;
            return;
        }
        std::string pattern = (std::filesystem::temp_directory_path() / "vornik-verify-XXXXXX").string();
        if (!mkdtemp(pattern.data())) throw std::runtime_error("cannot make a folder for the simulation's save data");
        _path = pattern;
        _owned = true;
    }
    ~PrivateFolder() {
        std::error_code ignored;
        if (_owned) std::filesystem::remove_all(_path, ignored);
    }
    PrivateFolder(const PrivateFolder&) = delete;
    PrivateFolder& operator=(const PrivateFolder&) = delete;
    const std::string& path() const { return _path; }

private:
    std::string _path;
    bool _owned = false;
};

// Everything the playback changes in the engine's process-wide state, put
// back when it ends however it ends.
class PlaybackScope {
public:
    PlaybackScope(const RunRecording& run, const std::string& saveDir, const std::string& tracePath) {
        Engine::World::Reset();
        Engine::SaveStore::SetDirectoryOverride(saveDir);
        Engine::AudioDevice::SetSilent(true);
        Engine::Random::InitState(1);
        Engine::Screen::SetResolution(run.screenWidth, run.screenHeight);
        if (run.hasSafeArea)
            Engine::Screen::SetSafeArea(Engine::Rect(run.safeArea[0], run.safeArea[1], run.safeArea[2], run.safeArea[3]));
        else
            Engine::Screen::ClearSafeArea();
        // An empty language is a device whose locale names none: "C" says so
        // without reading this machine's locale.
        Quillmoor::SystemLanguage::SetOverride(run.language.empty() ? std::string_view("C") : std::string_view(run.language));
        Quillmoor::UrlOpener::SetHandler([](const std::string&) { return true; });
        Engine::RunRecorder::Uninstall();
        Engine::RunRecorder::SetPlayback(&run);
        if (!tracePath.empty()) {
            Engine::Trace::OpenFile(tracePath);
            _traced = true;
        }
    }
    ~PlaybackScope() {
        for (int hook : hooks) Engine::World::Get().RemoveStageHook(hook);
        app.reset();
        if (_traced) Engine::Trace::Close();
        Engine::RunRecorder::SetPlayback(nullptr);
        Engine::RunRecorder::Uninstall();
        Engine::World::Reset();
        Engine::Screen::Reset();
        Quillmoor::SystemLanguage::ClearOverride();
        Quillmoor::UrlOpener::SetHandler(nullptr);
        Engine::SaveStore::SetDirectoryOverride({});
    }
    PlaybackScope(const PlaybackScope&) = delete;
    PlaybackScope& operator=(const PlaybackScope&) = delete;

    std::unique_ptr<Engine::Application> app;
    std::vector<int> hooks;

private:
    bool _traced = false;
};

RunVerifier::Verdict Play(const RunRecording& run, const RunVerifier::Options& options) {
    PrivateFolder saves(options.saveDirectory);
    PlaybackScope scope(run, saves.path(), options.tracePath);
    auto backendOwner = std::make_unique<Engine::RunPlaybackBackend>(run, kBootDelta);
    Engine::RunPlaybackBackend& backend = *backendOwner;
    scope.app = std::make_unique<Engine::Application>(std::move(backendOwner));

    GameSetup::RegisterAll();
    if (!Engine::SceneManager::LoadScene("Main")) throw std::runtime_error("cannot load the scene Scenes/Main");

    // Start-up to a settled title.
    Main* main = nullptr;
    int settled = 0;
    for (int frame = 0; settled < kTitleSettleFrames; ++frame) {
        if (frame >= kMaxBootFrames) throw std::runtime_error("the game did not reach its title");
        scope.app->RunFrame();
        if (!main) main = Engine::World::Get().FindObjectOfType<Main>();
        if (main && main->IsState<MainStateTitle>()) ++settled;
    }

    // What the player held when play began is held here too: pressed a frame
    // ahead, so that in the frame play begins it is held, not newly down.
    for (std::uint8_t key : run.heldKeys) Engine::Input::QueueKey(static_cast<Engine::KeyCode>(key), true);
    if (run.pointerHeld)
        Engine::Input::QueuePointer({0, Engine::PointerPhase::Down, Engine::Vector2(run.pointerX, run.pointerY)});
    scope.app->RunFrame();

    // Play begins in the same stage of a frame as it did for the player.
    const GameMode mode = static_cast<GameMode>(run.mode);
    bool entered = false;
    Engine::Ref<Main> owner(main);
    scope.hooks.push_back(Engine::World::Get().AddStageHook(static_cast<Engine::FrameStage>(run.startStage), [&] {
        if (entered) return;
        entered = true;
        if (Main* m = owner.get())
            m->SetState<MainStatePlaying>([mode](MainStatePlaying* next) { next->SetGameMode(mode); });
    }));
    scope.app->RunFrame();
    if (!entered || Engine::RunRecorder::beganAtFrame() < 0) throw std::runtime_error("the game did not begin the run");

    while (!backend.finished()) {
        scope.app->RunFrame();
        Main* m = owner.get();
        if (!m) throw std::runtime_error("the game's scene went away");
        if (auto* result = dynamic_cast<MainStateResult*>(m->CurrentState())) {
            RunVerifier::Verdict v;
            v.ok = true;
            v.mode = static_cast<int>(result->gameMode());
            v.board = MainStateResult::BoardOf(result->gameMode());
            v.score = result->score();
            v.frames = backend.framesPlayed();
            v.version = RunVerifier::Version();
            return v;
        }
    }
    return Fail("no result", "the run's " + std::to_string(run.frames.size()) + " frames end before the game's result");
}

}  // namespace

std::string RunVerifier::Version() { return Engine::Application::version(); }

std::string RunVerifier::Verdict::ToJson() const {
    nlohmann::json j;
    if (ok) {
        j = {{"ok", true},     {"mode", mode},   {"board", board},    {"score", score},
             {"result", true}, {"frames", frames}, {"version", version}};
    } else {
        j = {{"ok", false}, {"reason", reason}, {"detail", detail}};
    }
    return j.dump();
}

RunVerifier::Verdict RunVerifier::Verify(std::span<const std::uint8_t> bytes, const Options& options) {
    const Limits& limits = options.limits;
    double longest = 0.0;
    for (double s : limits.maxSeconds) longest = std::max(longest, s);
    RunRecording::Limits readLimits;
    readLimits.maxCompressedBytes = limits.maxRunBytes;
    readLimits.maxFrames = static_cast<std::size_t>(longest * limits.maxFramesPerSecond);

    RunRecording run;
    try {
        run = RunRecording::Decode(bytes, readLimits);
    } catch (const RunRecording::Error& e) {
        return Fail(RunRecording::ProblemName(e.problem()), e.what());
    }
    if (run.gameVersion != Version())
        return Fail("wrong version", "a run of version '" + run.gameVersion + "', this verifier plays " + Version());
    if (!KnownMode(run.mode)) return Fail("malformed", "unknown game mode " + std::to_string(run.mode));
    if (run.startStage > static_cast<std::uint8_t>(Engine::FrameStage::Destroy))
        return Fail("malformed", "unknown frame stage " + std::to_string(run.startStage));
    const double seconds = run.Duration();
    const double cap = limits.maxSeconds[run.mode];
    if (seconds > cap)
        return Fail("too long", "the run lasts " + std::to_string(seconds) + " s, more than the " + std::to_string(cap) +
                                    " s a game of its mode may");
    if (static_cast<double>(run.frames.size()) > cap * limits.maxFramesPerSecond)
        return Fail("too long", std::to_string(run.frames.size()) + " frames, more than a game of its mode may have");
    try {
        return Play(run, options);
    } catch (const std::exception& e) {
        return Fail("error", e.what());
    }
}

}  // namespace Vornik
