// The engine's sample program: a small scene that shows the object model, the
// frame loop and input replay working together. It stands in for the game
// until the game exists.
#include <cstdio>
#include <exception>
#include <memory>
#include <optional>

#include "app/SampleScene.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/input/InputReplay.h"
#include "engine/platform/Application.h"
#include "engine/platform/CommandLine.h"
#include "engine/platform/HeadlessBackend.h"

int main(int argc, char** argv) {
    Engine::CommandLine flags;
    flags.Declare("headless", false, "run without a window at a fixed time step");
    flags.Declare("frames", true, "stop after this many frames");
    flags.Declare("dt", true, "seconds per frame when headless (default 1/60)");
    flags.Declare("seed", true, "seed of the shared random generator");
    flags.Declare("replay", true, "JSON-lines input file to play back");
    flags.Declare("help", false, "show this help");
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
        if (!flags.Has("headless"))
            Engine::Log::Info("No window backend is built in yet: running headless");
        auto backend = std::make_unique<Engine::HeadlessBackend>(static_cast<float>(flags.Number("dt", 1.0 / 60.0)));
        Engine::Application app(std::move(backend));

        std::optional<Engine::InputReplay> replay;
        if (auto path = flags.Value("replay")) {
            replay = Engine::InputReplay::Load(*path);
            Engine::World::Get().AddStageHook(Engine::FrameStage::Begin,
                                              [&] { replay->Feed(Engine::Time::realtimeSinceStartup()); });
        }
        Sample::BuildScene();
        long frames = app.Run(static_cast<long>(flags.Number("frames", 600)));
        Sample::Report(frames);
        Engine::World::Reset();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "sample: %s\n", e.what());
        return 1;
    }
    return 0;
}
