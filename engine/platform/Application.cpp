/*
 * Runs one world step per frame between the backend's event pump and its end-of-frame call, until
 * the shared quit flag is set.
 */
#include "engine/platform/Application.h"

#include <stdexcept>

#include "engine/core/World.h"

namespace Engine {

Application::Application(std::unique_ptr<FrameBackend> backend) : _backend(std::move(backend)) {
    // Both checks precede any change to the static state, so a refused second instance leaves the
    // first one current.
    if (!_backend) throw std::invalid_argument("Application needs a frame backend");
    if (_current) throw std::logic_error("Only one Application may exist at a time");
    _current = this;
    _quitRequested = false;
    _focused = true;
}

Application::~Application() { _current = nullptr; }

bool Application::RunFrame() {
    if (_quitRequested) return false;
    if (!_backend->PumpEvents()) {
        _quitRequested = true;
        return false;
    }
    World::Get().Step(_backend->FrameDelta());
    _backend->EndFrame();
    return true;
}

// The quit flag is read as a frame starts, so a frame that calls Quit still counts.
long Application::Run(long maxFrames) {
    long frames = 0;
    while ((maxFrames < 0 || frames < maxFrames) && RunFrame()) ++frames;
    return frames;
}

#ifndef VORNIK_VERSION
#define VORNIK_VERSION "0.0.0"
#endif

const char* Application::version() { return VORNIK_VERSION; }

}  // namespace Engine
