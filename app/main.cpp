// The engine's sample program: a lit scene with falling blocks, an interface
// button with a sound, driven by the frame loop. It stands in for the game
// until the game exists.
#include <cstdio>
#include <exception>
#include <memory>
#include <optional>

#include "SampleScene.h"
#include "engine/audio/AudioDevice.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/input/InputReplay.h"
#include "engine/platform/Application.h"
#include "engine/platform/CommandLine.h"
#include "engine/platform/EngineSetup.h"
#include "engine/platform/HeadlessBackend.h"
#include "engine/platform/SdlBackend.h"
#include "engine/render/Renderer.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

namespace {

std::unique_ptr<Engine::FrameBackend> MakeBackend(const Engine::CommandLine& flags, float dt) {
    bool headless = flags.Has("headless");
    // A headless run that must take a picture renders off-screen through Mesa.
    if (headless && !flags.Has("screenshot")) return std::make_unique<Engine::HeadlessBackend>(dt);
    Engine::SdlBackendOptions options = Engine::SdlBackendOptions::FromFlags(flags);
    options.title = "Vornik engine sample";
    if (headless) {
        options.offscreen = true;
        options.fixedDelta = dt;
    }
    return std::make_unique<Engine::SdlBackend>(options);
}

#ifdef __EMSCRIPTEN__
// The browser owns the frame loop: it calls back once per animation frame, and
// the page learns of the end from the report line.
struct BrowserLoop {
    Engine::Application* app;
    long maxFrames;
    long frames;
};

void StepInBrowser(void* arg) {
    auto& loop = *static_cast<BrowserLoop*>(arg);
    if ((loop.maxFrames < 0 || loop.frames < loop.maxFrames) && loop.app->RunFrame()) {
        ++loop.frames;
        return;
    }
    emscripten_cancel_main_loop();
    Sample::Report(loop.frames);
}
#endif

}  // namespace

int main(int argc, char** argv) {
    Engine::CommandLine flags;
    flags.Declare("headless", false, "run without a window or sound device at a fixed time step");
    flags.Declare("frames", true, "stop after this many frames (default: run until closed; 600 when headless)");
    flags.Declare("dt", true, "seconds per frame when headless (default 1/60)");
    flags.Declare("seed", true, "seed of the shared random generator");
    flags.Declare("replay", true, "JSON-lines input file to play back");
    flags.Declare("help", false, "show this help");
    Engine::SdlBackendOptions::DeclareFlags(flags);
    Engine::Renderer::DeclareScreenshotFlags(flags);
    try {
        flags.Parse(argc, argv);
    } catch (const std::invalid_argument& e) {
        std::fprintf(stderr, "sample: %s\n%s", e.what(), flags.Usage("sample").c_str());
        return 2;
    }
    if (flags.Has("help")) {
        std::fputs(flags.Usage("sample").c_str(), stdout);
        return 0;
    }
    try {
        Engine::Random::InitState(static_cast<std::uint32_t>(flags.Number("seed", 1)));
        float dt = static_cast<float>(flags.Number("dt", 1.0 / 60.0));
        if (flags.Has("headless")) Engine::AudioDevice::SetSilent(true);
        Engine::EngineSetup::RegisterAll();
        Engine::Application app(MakeBackend(flags, dt));
        Engine::Application::SetTargetFrameRate(60);
        Engine::Renderer::ApplyScreenshotFlags(flags);

        std::optional<Engine::InputReplay> replay;
        if (auto path = flags.Value("replay")) {
            replay = Engine::InputReplay::Load(*path);
            Engine::World::Get().AddStageHook(Engine::FrameStage::Begin,
                                              [&] { replay->Feed(Engine::Time::realtimeSinceStartup()); });
        }
        Sample::BuildScene();
        long defaultFrames = flags.Has("headless") ? 600 : -1;
#ifdef __EMSCRIPTEN__
        // Never returns: the stack, and with it `app` and `replay`, stays
        // while the browser runs the frames.
        static BrowserLoop loop;
        loop = {&app, static_cast<long>(flags.Number("frames", static_cast<double>(defaultFrames))), 0};
        emscripten_set_main_loop_arg(StepInBrowser, &loop, 0, true);
#else
        long frames = app.Run(static_cast<long>(flags.Number("frames", static_cast<double>(defaultFrames))));
        Sample::Report(frames);
        Engine::World::Reset();
#endif
    } catch (const std::exception& e) {
        std::fprintf(stderr, "sample: %s\n", e.what());
        return 1;
    }
    return 0;
}
