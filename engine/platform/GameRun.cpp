#include "engine/platform/GameRun.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <stdexcept>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioDevice.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/core/Trace.h"
#include "engine/core/World.h"
#include "engine/input/InputReplay.h"
#include "engine/input/LockstepReader.h"
#include "engine/input/RunRecorder.h"
#include "engine/input/ReplayClick.h"
#include "engine/platform/Application.h"
#include "engine/platform/HeadlessBackend.h"
#include "engine/platform/FrameBackend.h"
#include "engine/platform/SdlBackendOptions.h"
#include "engine/platform/WindowBackend.h"
#include "engine/render/Renderer.h"
#include "engine/save/SaveStore.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>

#include "engine/platform/Screen.h"
#endif

namespace Engine {

namespace {

// The commands a script may give beyond the replay's own.
bool RunExtension(const InputReplay::Command& c) {
    // False tells the caller that the command was not taken, either for an unknown key or for a
    // value that is not a string. A command holding both keys only queues the click.
    const auto& j = c.body;
    if (j.contains("click")) {
        if (!j["click"].is_string()) return false;
        ReplayClick::Queue(j["click"].get<std::string>());
        return true;
    }
    if (j.contains("screenshot")) {
        if (!j["screenshot"].is_string()) return false;
        // Taken at the end of the frame the command is delivered in.
        Renderer::RequestScreenshot({j["screenshot"].get<std::string>(), 0.0f});
        return true;
    }
    return false;
}

// A click on something that is not there names the script line it came from.
InputReplay::Extension LineNamingExtension(std::string source) {
    return [source = std::move(source)](const InputReplay::Command& c) {
        try {
            return RunExtension(c);
        } catch (const std::invalid_argument& e) {
            throw std::invalid_argument(source + " line " + std::to_string(c.line) + ": " + e.what());
        }
    };
}

}  // namespace

GameRun::GameRun(std::string programName) : _programName(std::move(programName)) {
    DeclareRunFlags();
    InputReplay::DeclareCommand("click", {}, InputReplay::Value::String);
    InputReplay::DeclareCommand("screenshot", {}, InputReplay::Value::String);
}

// After Main this is a second Shutdown, which finds the ids zeroed and the pointers empty.
GameRun::~GameRun() { Shutdown(); }

void GameRun::DeclareRunFlags() {
    _flags.Declare("headless", false, "run without a window or sound device at a fixed time step, as fast as possible");
    _flags.Declare("dt", true, "seconds per frame when headless or in lockstep (default 1/60)");
    _flags.Declare("seed", true, "seed of the shared random generator (default 1)");
    _flags.Declare("save-dir", true, "directory of the save data");
    _flags.Declare("lang", true, "interface language: ja or en");
    _flags.Declare("replay", true, "JSON-lines input to play back; - reads standard input in lockstep");
    _flags.Declare("trace", true, "write the run trace (JSON lines) to this file; - is standard output");
    _flags.Declare("frames", true, "stop after this many frames");
    _flags.Declare("record", true, "write each finished game's recorded run to this file");
    _flags.Declare("help", false, "show this help");
    Renderer::DeclareScreenshotFlags(_flags);
    SdlBackendOptions::DeclareFlags(_flags);
}

namespace {

// The value of a numeric flag checked against its range before anything
// converts it (a float beyond a target type's range is undefined behaviour),
// with an error naming the flag and the range.
double InRange(const CommandLine& flags, const std::string& name, double fallback, double min, double max,
               const std::string& what) {
    const double value = flags.Number(name, fallback);
    if (!(value >= min && value <= max))
        throw std::invalid_argument("flag '--" + name + "' needs " + what + ", got '" + flags.ValueOr(name, "") + "'");
    return value;
}

}  // namespace

#ifdef __EMSCRIPTEN__
// For whoever drives the page (the browser test): where on the canvas, in
// drawable pixels from its top-left corner, the element a script would name
// ("TitlePanel._startButton") is now, as "x y"; empty when it is not there.
// The page turns that into a real touch: nothing is pressed from here.
extern "C" EMSCRIPTEN_KEEPALIVE const char* vornik_screen_point(const char* target) {
    static std::string answer;
    try {
        const Vector2 point = ReplayClick::ScreenPointOf(target);
        answer = std::to_string(point.x) + " " + std::to_string(static_cast<float>(Screen::height()) - point.y);
    } catch (const std::invalid_argument&) {
        answer.clear();
    }
    return answer.c_str();
}
#endif

void GameRun::Parse(int argc, const char* const* argv) {
    _flags.Parse(argc, argv);
    // Below a millisecond the float clocks of a long run stop advancing.
    const double dt = InRange(_flags, "dt", 1.0 / 60.0, kMinDt, 1.0, "seconds from 0.001 to 1");
    _dt = static_cast<float>(dt);
    const double seed = _flags.Number("seed", 1.0);
    if (seed < 0.0 || seed > 4294967295.0 || seed != std::floor(seed))
        throw std::invalid_argument("flag '--seed' needs a whole number from 0 to 4294967295");
    _seed = static_cast<std::uint32_t>(seed);
    if (auto lang = language(); lang && *lang != "ja" && *lang != "en")
        throw std::invalid_argument("flag '--lang' needs ja or en, got '" + *lang + "'");
    if (auto dir = saveDirectory(); dir && dir->empty()) throw std::invalid_argument("flag '--save-dir' needs a directory");
    if (auto record = _flags.Value("record"); record && record->empty())
        throw std::invalid_argument("flag '--record' needs a file");
    const char* framesRange = "a whole number of frames from 0 to 2147483647";
    const double frames = InRange(_flags, "frames", 0.0, 0.0, kMaxFrames, framesRange);
    if (frames != std::floor(frames))
        throw std::invalid_argument(std::string("flag '--frames' needs ") + framesRange + ", got '" +
                                    _flags.ValueOr("frames", "") + "'");
    _maxFrames = _flags.Has("frames") ? static_cast<long long>(frames) : -1;
    if (_flags.Has("at") && !_flags.Has("screenshot")) throw std::invalid_argument("flag '--at' needs '--screenshot'");
    (void)InRange(_flags, "at", 0.0, 0.0, kMaxAt, "seconds from 0 to 86400");
    (void)SdlBackendOptions::FromFlags(_flags);
}

void GameRun::SetLockstepStreams(std::istream& in, std::ostream& out) {
    // Only the addresses are kept, and OpenReplay picks them up, so this has an effect only before
    // Setup.
    _lockstepIn = &in;
    _lockstepOut = &out;
}

void GameRun::Setup() {
    if (_setUp) throw std::logic_error("GameRun::Setup called twice");
    _setUp = true;
    // An earlier run's trace failure was its own.
    Trace::ClearFailure();
    Random::InitState(_seed);
    if (auto dir = saveDirectory()) SaveStore::SetDirectoryOverride(*dir);
    if (auto lang = language(); lang && _onLanguage) _onLanguage(*lang);

    if (auto path = _flags.Value("trace")) {
        Trace::OpenFile(*path);
        InstallLogSink();
    }
    InstallRecorder();
    // A replay is read whole before the first frame, so a malformed line stops
    // the run before anything happens.
    OpenReplay();

    // Pictures need a GL context: headless runs get Mesa's off-screen one for
    // --screenshot, or for a script's own "screenshot" commands with --offscreen.
    const bool wantsPicture = _flags.Has("screenshot") || _flags.Has("offscreen");
    std::unique_ptr<FrameBackend> backend;
    if (headless()) {
        AudioDevice::SetSilent(true);
        // Nothing is ever heard: sounds are timed by the lengths their files'
        // headers state (as the run verifier does) instead of being decoded,
        // which was a fifth of a headless game's time.
        AudioClip::SetDecodeSamples(false);
        if (!wantsPicture) backend = std::make_unique<HeadlessBackend>(_dt);
    }
    if (!backend) {
        SdlBackendOptions options = SdlBackendOptions::FromFlags(_flags);
        options.title = _windowTitle;
        if (headless()) options.offscreen = true;
        // Lockstep frames stand for a known time, so a controller can plan them.
        if (headless() || lockstep()) options.fixedDelta = _dt;
        backend = MakeWindowBackend(options);
    }
    _app = std::make_unique<Application>(std::move(backend));
    // Nobody sees a headless run's frames: only those its pictures need are drawn.
    Renderer::SetDrawOnlyForScreenshots(headless() && wantsPicture);
    Renderer::ApplyScreenshotFlags(_flags);
}

void GameRun::InstallRecorder() {
    // Every game is recorded in memory, so a finished one can be submitted;
    // --record also keeps the last one on disk.
    RunRecorder::Install();
    auto path = _flags.Value("record");
    if (!path) return;
    RunRecorder::SetOnFinished([path = *path](std::span<const std::uint8_t> run) {
        // Written aside and renamed, so the file always holds a whole run.
        const std::string part = path + ".part";
        {
            std::ofstream out(part, std::ios::binary | std::ios::trunc);
            out.write(reinterpret_cast<const char*>(run.data()), static_cast<std::streamsize>(run.size()));
            if (!out.flush()) {
                Log::Error("cannot write the recorded run to '{}'", part);
                return;
            }
        }
        std::error_code error;
        std::filesystem::rename(part, path, error);
        if (error) Log::Error("cannot write the recorded run to '{}': {}", path, error.message());
    });
}

void GameRun::InstallLogSink() {
    _logSink = Log::AddSink([](LogLevel level, std::string_view text) {
        // Info lines stay out of the trace; the other levels go in.
        if (level == LogLevel::Info || !Trace::enabled()) return;
        Trace::Emit("log", {{"level", Log::LevelName(level)}, {"text", std::string(text)}});
    });
}

void GameRun::OpenReplay() {
    auto path = _flags.Value("replay");
    if (!path) return;
    World& world = World::Get();
    if (*path == "-") {
        std::istream& in = _lockstepIn ? *_lockstepIn : std::cin;
        std::ostream& out = _lockstepOut ? *_lockstepOut : std::cout;
        // The replay delivers the commands it knows and hands the rest on.
        _replay = std::make_unique<InputReplay>(InputReplay::Parse("", "stdin"));
        _replay->SetExtension(LineNamingExtension("stdin"));
        _lockstep = std::make_unique<LockstepReader>(
            in, out, [this](const InputReplay::Command& c) { _replay->Deliver(c); }, "stdin");
        // Whoever waits for the answer can then read everything traced up to that point.
        _lockstep->SetBeforeAnswer([] { Trace::Flush(); });
        // Both hooks capture this and use the reader, so they must be gone before either is
        // destroyed.
        _beginHook = world.AddStageHook(FrameStage::Begin,
                                        [this] { _lockstep->BeforeFrame(Time::realtimeSinceStartup()); });
        _endHook = world.AddStageHook(FrameStage::Destroy,
                                      [this] { _lockstep->AfterFrame(Time::realtimeSinceStartup()); });
        return;
    }
    _replay = std::make_unique<InputReplay>(InputReplay::Load(*path));
    _replay->SetExtension(LineNamingExtension(*path));
    _beginHook = world.AddStageHook(FrameStage::Begin, [this] { _replay->Feed(Time::realtimeSinceStartup()); });
}

bool GameRun::Step() {
    if (_maxFrames >= 0 && _frames >= _maxFrames) return false;
    if (Application::quitRequested()) return false;
    if (_lockstep && !_lockstep->WaitForFrame(Time::realtimeSinceStartup() + _dt)) return false;
    if (!_app->RunFrame()) return false;
    ++_frames;
    // A trace that cannot be written is no trace: stop rather than run on.
    return !Trace::failed();
}

void GameRun::EndRun() {
    Trace::Flush();
    if (Trace::failed())
        throw std::runtime_error("flag '--trace': " + _flags.ValueOr("trace", "") + " could not be written (" +
                                 Trace::failure() + ")");
    if (auto path = _flags.Value("screenshot"); path && Renderer::pendingScreenshots() > 0)
        throw std::runtime_error("flag '--screenshot': " + *path + " was not taken: the run ended at " +
                                 std::to_string(Time::unscaledTime()) + " s, before '--at' " +
                                 _flags.ValueOr("at", "0"));
}

long GameRun::Run() {
    if (!_app) throw std::logic_error("GameRun::Run before Setup");
    _frames = 0;
    while (Step()) {
    }
    EndRun();
    return _frames;
}

void GameRun::Shutdown() {
    World& world = World::Get();
    if (_beginHook) world.RemoveStageHook(_beginHook);
    if (_endHook) world.RemoveStageHook(_endHook);
    _beginHook = _endHook = 0;
    // The log sink exists exactly when this run opened the trace.
    if (_logSink) {
        Log::RemoveSink(_logSink);
        Trace::Close();
    }
    _logSink = 0;
    if (_setUp) RunRecorder::Uninstall();
    _lockstep.reset();
    _replay.reset();
    if (_setUp) Renderer::SetDrawOnlyForScreenshots(false);
    _app.reset();
}

int GameRun::Main(int argc, const char* const* argv, GameRun& run, const std::function<void()>& buildScene) {
    try {
        run.Parse(argc, argv);
    } catch (const std::invalid_argument& e) {
        std::fprintf(stderr, "%s: %s\n%s", run.programName().c_str(), e.what(), run.flags().Usage(run.programName()).c_str());
        return 2;
    }
    if (run.flags().Has("help")) {
        std::fputs(run.flags().Usage(run.programName()).c_str(), stdout);
        return 0;
    }
    int code = 0;
#ifdef __EMSCRIPTEN__
    try {
        run.Setup();
        if (buildScene) buildScene();
        run._frames = 0;
        // Each animation frame of the page runs one of the game's.
        emscripten_set_main_loop_arg(
            [](void* arg) {
                auto& browserRun = *static_cast<GameRun*>(arg);
                int exitCode = 0;
                try {
                    // A headless run draws nothing and keeps no time: it plays
                    // many frames per animation frame.
                    const int frames = browserRun.headless() ? 120 : 1;
                    bool more = true;
                    for (int i = 0; i < frames && more; ++i) more = browserRun.Step();
                    if (more) {
                        EM_ASM({ if (Module.onFrame) Module.onFrame(); });
                        return;
                    }
                    browserRun.EndRun();
                } catch (const std::exception& e) {
                    std::fprintf(stderr, "%s: %s\n", browserRun.programName().c_str(), e.what());
                    exitCode = 1;
                }
                emscripten_cancel_main_loop();
                browserRun.Shutdown();
                World::Reset();
                EM_ASM({ if (Module.onGameEnded) Module.onGameEnded($0); }, exitCode);
            },
            &run, 0, 0);
        return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s: %s\n", run.programName().c_str(), e.what());
        code = 1;
    }
#else
    try {
        run.Setup();
        if (buildScene) buildScene();
        const auto start = std::chrono::steady_clock::now();
        const long frames = run.Run();
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        // What a run achieved, for measuring the frame rate of a whole session.
        Log::Info("{} frames in {:.2f} s ({:.1f} frames a second)", frames, seconds, seconds > 0 ? frames / seconds : 0.0);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s: %s\n", run.programName().c_str(), e.what());
        code = 1;
    }
#endif
    run.Shutdown();
    // Closing the trace writes what was still buffered, which may fail too.
    if (code == 0 && Trace::failed()) {
        std::fprintf(stderr, "%s: flag '--trace': %s could not be written (%s)\n", run.programName().c_str(),
                     run.flags().ValueOr("trace", "").c_str(), Trace::failure().c_str());
        code = 1;
    }
    World::Reset();
    return code;
}

}  // namespace Engine
