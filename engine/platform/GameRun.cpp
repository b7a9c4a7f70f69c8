#include "engine/platform/GameRun.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <exception>
#include <iostream>
#include <stdexcept>

#include "engine/audio/AudioDevice.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/core/Trace.h"
#include "engine/core/World.h"
#include "engine/input/InputReplay.h"
#include "engine/input/LockstepReader.h"
#include "engine/input/ReplayClick.h"
#include "engine/platform/Application.h"
#include "engine/platform/HeadlessBackend.h"
#include "engine/platform/FrameBackend.h"
#include "engine/platform/SdlBackendOptions.h"
#include "engine/platform/WindowBackend.h"
#include "engine/render/Renderer.h"
#include "engine/save/SaveStore.h"

namespace Engine {

namespace {

// The commands a script may give beyond the replay's own.
bool RunExtension(const InputReplay::Command& c) {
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

GameRun::GameRun(std::string programName) : _programName(std::move(programName)) { DeclareRunFlags(); }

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
    _flags.Declare("help", false, "show this help");
    Renderer::DeclareScreenshotFlags(_flags);
    SdlBackendOptions::DeclareFlags(_flags);
}

void GameRun::Parse(int argc, const char* const* argv) {
    _flags.Parse(argc, argv);
    const double dt = _flags.Number("dt", 1.0 / 60.0);
    if (!(dt > 0.0) || dt > 1.0) throw std::invalid_argument("flag '--dt' needs seconds above 0 and at most 1");
    _dt = static_cast<float>(dt);
    const double seed = _flags.Number("seed", 1.0);
    if (seed < 0.0 || seed > 4294967295.0 || seed != std::floor(seed))
        throw std::invalid_argument("flag '--seed' needs a whole number from 0 to 4294967295");
    _seed = static_cast<std::uint32_t>(seed);
    if (auto lang = language(); lang && *lang != "ja" && *lang != "en")
        throw std::invalid_argument("flag '--lang' needs ja or en, got '" + *lang + "'");
    if (auto dir = saveDirectory(); dir && dir->empty()) throw std::invalid_argument("flag '--save-dir' needs a directory");
    const double frames = _flags.Number("frames", -1.0);
    if (_flags.Has("frames") && (frames < 0.0 || frames != std::floor(frames)))
        throw std::invalid_argument("flag '--frames' needs a whole number of frames");
    if (_flags.Has("at") && !_flags.Has("screenshot")) throw std::invalid_argument("flag '--at' needs '--screenshot'");
    (void)_flags.Number("at", 0.0);
    (void)SdlBackendOptions::FromFlags(_flags);
}

void GameRun::SetLockstepStreams(std::istream& in, std::ostream& out) {
    _lockstepIn = &in;
    _lockstepOut = &out;
}

void GameRun::Setup() {
    if (_setUp) throw std::logic_error("GameRun::Setup called twice");
    _setUp = true;
    Random::InitState(_seed);
    if (auto dir = saveDirectory()) SaveStore::SetDirectoryOverride(*dir);
    if (auto lang = language(); lang && _onLanguage) _onLanguage(*lang);

    if (auto path = _flags.Value("trace")) {
        Trace::OpenFile(*path);
        InstallLogSink();
    }
    // A replay is read whole before the first frame, so a malformed line stops
    // the run before anything happens.
    OpenReplay();

    // Pictures need a GL context: headless runs get Mesa's off-screen one for
    // --screenshot, or for a script's own "screenshot" commands with --offscreen.
    const bool wantsPicture = _flags.Has("screenshot") || _flags.Has("offscreen");
    std::unique_ptr<FrameBackend> backend;
    if (headless()) {
        AudioDevice::SetSilent(true);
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
    Renderer::ApplyScreenshotFlags(_flags);
}

void GameRun::InstallLogSink() {
    _logSink = Log::AddSink([](LogLevel level, std::string_view text) {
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
        _lockstep->SetBeforeAnswer([] { Trace::Flush(); });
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

long GameRun::Run() {
    if (!_app) throw std::logic_error("GameRun::Run before Setup");
    const long maxFrames = static_cast<long>(_flags.Number("frames", -1.0));
    long frames = 0;
    while (maxFrames < 0 || frames < maxFrames) {
        if (Application::quitRequested()) break;
        if (_lockstep && !_lockstep->WaitForFrame(Time::realtimeSinceStartup() + _dt)) break;
        if (!_app->RunFrame()) break;
        ++frames;
    }
    Trace::Flush();
    return frames;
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
    _lockstep.reset();
    _replay.reset();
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
    run.Shutdown();
    World::Reset();
    return code;
}

}  // namespace Engine
