/*
 * Plays a recorded run again in the game itself and answers whether its mode and score hold.
 * Verify decodes the bytes and rejects what can be judged without playing; Play then boots the
 * game to its title, starts the recorded mode and runs frames until the result appears. Play
 * reports what the game computed, and Verify compares that with the run and the caller's claims.
 * PlaybackScope changes process-wide engine state and puts it back, so playbacks in one process
 * must not overlap.
 */
#include "verify/RunVerifier.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <system_error>

#include "core/GameSetup.h"
#include "core/Main.h"
#include "engine/audio/AudioClip.h"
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

RunVerifier::Verdict Fail(const char* error, std::string detail) {
    RunVerifier::Verdict v;
    v.error = error;
    v.detail = std::move(detail);
    return v;
}

const char* ModeName(int mode) {
    switch (static_cast<GameMode>(mode)) {
        case GameMode::Choiwari: return "Choiwari";
        case GameMode::TimeAttack: return "TimeAttack";
        case GameMode::Survival: return "Survival";
    }
    return "unknown";
}

std::string Seconds(double s) {
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", s);
    return text;
}

// Verify asks this before it uses the mode as an index into maxSeconds or casts it for BoardOf and
// Play.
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
        // mkdtemp writes the chosen name over the six X's, so it needs this writable string, which
        // then holds the real path.
        std::string pattern = (std::filesystem::temp_directory_path() / "vornik-verify-XXXXXX").string();
        if (!mkdtemp(pattern.data())) throw std::runtime_error("cannot make a folder for the simulation's save data");
        _path = pattern;
        // Set only for a folder made here; one given by the caller is left in place with its
        // contents.
        _owned = true;
    }
    ~PrivateFolder() {
        // The overload with an error code does not throw for a file system error, which would end
        // the process if it left a destructor.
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
        // Nothing is heard: the clips' lengths are enough, and decoding the
        // music took a good part of a playback's time.
        Engine::AudioClip::SetDecodeSamples(false);
        // Each playback starts from the same random state, whatever ran in this process before.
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
        // The hook added in Play refers to locals of Play that are already gone when this
        // destructor runs, so hooks are removed before anything else is torn down. The application
        // then goes while the playback's settings still apply, and the world is reset after it.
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
        Engine::AudioClip::SetDecodeSamples(true);
    }
    PlaybackScope(const PlaybackScope&) = delete;
    PlaybackScope& operator=(const PlaybackScope&) = delete;

    std::unique_ptr<Engine::Application> app;
    std::vector<int> hooks;

private:
    bool _traced = false;
};

// Without a stop flag a playback is not interrupted. Play asks before each frame of the start-up
// and of the run, so a stop takes effect between frames.
bool Stopped(const RunVerifier::Options& options) { return options.stop && options.stop->load(); }

RunVerifier::Verdict CpuLimit() { return Fail(RunVerifier::kTooLong, "the playback reached its CPU-time limit"); }

RunVerifier::Verdict Play(const RunRecording& run, const RunVerifier::Options& options) {
    // Declared before the scope, so it is destroyed after it: the folder is removed only once the
    // application and world that may use it are gone.
    PrivateFolder saves(options.saveDirectory);
    PlaybackScope scope(run, saves.path(), options.tracePath);
    auto backendOwner = std::make_unique<Engine::RunPlaybackBackend>(run, kBootDelta);
    // The application takes ownership of the backend; this reference stays usable because
    // scope.app lives until Play returns.
    Engine::RunPlaybackBackend& backend = *backendOwner;
    scope.app = std::make_unique<Engine::Application>(std::move(backendOwner));

    GameSetup::RegisterAll();
    if (!Engine::SceneManager::LoadScene("Main")) throw std::runtime_error("cannot load the scene Scenes/Main");

    // Start-up to a settled title.
    Main* main = nullptr;
    int settled = 0;
    // At 1/60 s a frame, the 90 title frames are 1.5 s and the limit of 1800 frames is 30 s. Only
    // frames that end in the title state count as settled. Running out throws, which Verify
    // reports as kInternal and not as a fault of the run.
    for (int frame = 0; settled < kTitleSettleFrames; ++frame) {
        if (frame >= kMaxBootFrames) throw std::runtime_error("the game did not reach its title");
        if (Stopped(options)) return CpuLimit();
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
    // The hook stays installed until the scope ends and would fire again in later frames;
    // `entered` lets it start play only once. It captures by reference, which holds because the
    // locals outlive each RunFrame call below.
    scope.hooks.push_back(Engine::World::Get().AddStageHook(static_cast<Engine::FrameStage>(run.startStage), [&] {
        if (entered) return;
        entered = true;
        if (Main* m = owner.get())
            m->SetState<MainStatePlaying>([mode](MainStatePlaying* next) { next->SetGameMode(mode); });
    }));
    scope.app->RunFrame();
    // Both must hold: the hook ran in this frame, and the recorder noted a beginning. Otherwise
    // the frames that follow would be played into the wrong state.
    if (!entered || Engine::RunRecorder::beganAtFrame() < 0) throw std::runtime_error("the game did not begin the run");

    if (!Engine::RunRecorder::playbackBeganAsRecorded())
        return Fail(RunVerifier::kMismatch, "the run says it began at level " + std::to_string(run.level) +
                                                ", a game of its mode begins elsewhere");

    // Plays until the recorded frames are used up or the result shows. If the game shows its
    // result in frame 550 of 600, finished() is still false and the run is refused; in frame 600
    // it is true and the verdict is filled in. Leaving the loop without a result gives kNoResult.
    while (!backend.finished()) {
        if (Stopped(options)) return CpuLimit();
        // A game asked to close plays no further frame.
        if (!scope.app->RunFrame()) break;
        Main* m = owner.get();
        if (!m) throw std::runtime_error("the game's scene went away");
        auto* result = dynamic_cast<MainStateResult*>(m->CurrentState());
        if (!result) continue;
        // The recorder stopped in the frame the result came: an honest run
        // reaches it in its last frame, neither sooner nor later.
        if (!backend.finished())
            return Fail(RunVerifier::kMismatch, "the game reaches its result in frame " +
                                                    std::to_string(backend.framesPlayed()) + " of the run's " +
                                                    std::to_string(run.frames.size()));
        RunVerifier::Verdict v;
        v.ok = true;
        // Mode, board and score come from the game's own result, so Verify can hold them against
        // the run. Level, duration and game version are copied from the run; the level was checked
        // when play began.
        v.mode = static_cast<int>(result->gameMode());
        v.board = MainStateResult::BoardOf(result->gameMode());
        v.score = result->score();
        v.level = run.level;
        v.frames = backend.framesPlayed();
        v.seconds = run.Duration();
        v.gameVersion = run.gameVersion;
        return v;
    }
    return Fail(RunVerifier::kNoResult,
                "the run's " + std::to_string(run.frames.size()) + " frames end before the game's result");
}

}  // namespace

int RunVerifier::RunVersion() { return RunRecording::kVersion; }

std::string RunVerifier::GameVersion() { return Engine::Application::version(); }

std::string RunVerifier::Verdict::ToJson() const {
    // ordered_json keeps the keys in the order they are set here; the plain json type would sort
    // them by name.
    nlohmann::ordered_json j;
    if (ok) {
        j["ok"] = true;
        j["version"] = RunVersion();
        j["game"] = gameVersion;
        j["mode"] = ModeName(mode);
        j["board"] = board;
        j["score"] = score;
        j["result"] = true;
        j["level"] = level;
        j["frames"] = frames;
        // Hundredths, so the line does not carry float noise.
        j["seconds"] = std::round(seconds * 100.0) / 100.0;
    } else {
        j["ok"] = false;
        j["error"] = error;
        j["detail"] = detail;
    }
    return j.dump();
}

// The checks go from cheap to dear: decoding limits, then the run's own header and claims, then
// the playback. Each failure returns at once, so the first one found is the one reported.
RunVerifier::Verdict RunVerifier::Verify(std::span<const std::uint8_t> bytes, const Options& options) {
    const Limits& limits = options.limits;
    // The mode is not known until the run is decoded, so the frame limit for decoding uses the
    // longest time of all modes. With 600 s and 200 frames per second it would be 120000 frames.
    // The mode's own cap is applied further down.
    double longest = 0.0;
    for (double s : limits.maxSeconds) longest = std::max(longest, s);
    RunRecording::Limits readLimits;
    readLimits.maxCompressedBytes = limits.maxRunBytes;
    readLimits.maxRawBytes = limits.maxBodyBytes;
    readLimits.maxFrames = static_cast<std::size_t>(longest * limits.maxFramesPerSecond);

    RunRecording run;
    try {
        run = RunRecording::Decode(bytes, readLimits);
    } catch (const RunRecording::Error& e) {
        return Fail(RunRecording::ProblemName(e.problem()), e.what());
    }
    if (!KnownMode(run.mode)) return Fail(kMalformed, "unknown game mode " + std::to_string(run.mode));
    // Play casts this number to a FrameStage and hooks into that stage, so values past the last
    // one stop here.
    if (run.startStage > static_cast<std::uint8_t>(Engine::FrameStage::Destroy))
        return Fail(kMalformed, "unknown frame stage " + std::to_string(run.startStage));
    if (!run.hasResult) return Fail(kNoResult, "the run was recorded without reaching a result");
    const int board = MainStateResult::BoardOf(static_cast<GameMode>(run.mode));
    // A claim is optional; without one the board follows from the run's mode alone.
    if (options.claimedBoard && *options.claimedBoard != board)
        return Fail(kWrongMode, std::string("the run is a ") + ModeName(run.mode) + " game, of board " +
                                    std::to_string(board) + ", not board " + std::to_string(*options.claimedBoard));
    const double seconds = run.Duration();
    const double cap = limits.maxSeconds[run.mode];
    if (seconds > cap)
        return Fail(kTooLong, "the run lasts " + Seconds(seconds) + " s, more than the " + Seconds(cap) + " s a " +
                                  ModeName(run.mode) + " game may");
    // Runs shorter than a second are judged as a full second, so a few quick frames are not
    // refused. At a limit of 200 frames per second, a run of 0.2 s may have 200 frames, not 40.
    if (static_cast<double>(run.frames.size()) > std::max(seconds, 1.0) * limits.maxFramesPerSecond)
        return Fail(kMalformed, std::to_string(run.frames.size()) + " frames in " + Seconds(seconds) +
                                    " s: a frame rate no display has");

    Verdict verdict;
    try {
        // Play returns a verdict when the run is at fault and throws when the playback itself
        // could not be done. The exception becomes kInternal, which keeps the two apart for the
        // caller.
        verdict = Play(run, options);
    } catch (const std::exception& e) {
        return Fail(kInternal, e.what());
    }
    // A refusal from Play already carries its reason, and its mode and score were not filled in,
    // so it must not reach the comparisons below.
    if (!verdict.ok) return verdict;
    if (verdict.mode != run.mode)
        return Fail(kWrongMode, std::string("the run says ") + ModeName(run.mode) + ", its playback is " +
                                    ModeName(verdict.mode));
    // The recorded score and the claimed score are each compared with the playback's. A run
    // recorded at 500 that plays back at 500 is still refused when the caller claims 600.
    if (verdict.score != run.score)
        return Fail(kMismatch, "the run says it scored " + std::to_string(run.score) + ", its playback scores " +
                                   std::to_string(verdict.score));
    if (options.claimedScore && *options.claimedScore != verdict.score)
        return Fail(kMismatch, "the claimed score is " + std::to_string(*options.claimedScore) +
                                   ", the playback scores " + std::to_string(verdict.score));
    return verdict;
}

}  // namespace Vornik
