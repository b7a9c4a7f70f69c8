#pragma once
#include <functional>
#include <memory>

#include "engine/platform/FrameBackend.h"

namespace Engine {

// Runs the world's frames on a backend until something asks to quit. Also the
// home of the pacing settings that the game sets at start-up.
class Application {
public:
    explicit Application(std::unique_ptr<FrameBackend> backend);
    ~Application();

    // One frame: platform events, the world's stages, presentation. False when
    // no frame ran because the application was asked to stop.
    bool RunFrame();
    // Frames until quit (or `maxFrames` when not negative), the frame that asked
    // to quit included. Returns the frames run.
    long Run(long maxFrames = -1);

    FrameBackend& backend() { return *_backend; }

    static Application* current() { return _current; }
    static void Quit() { _quitRequested = true; }
    static bool quitRequested() { return _quitRequested; }
    static int targetFrameRate() { return _targetFrameRate; }
    static void SetTargetFrameRate(int fps) { _targetFrameRate = fps; }
    static int vSyncCount() { return _vSyncCount; }
    static void SetVSyncCount(int count) { _vSyncCount = count; }
    // The build's version, "1.0.0" style (the project version of the build files).
    static const char* version();
    // Whether the player is looking at the program: false while its window
    // has lost the focus, is minimised or hidden, or (on a phone) while it is
    // in the background. The backend or a script sets it; the game decides
    // what to pause.
    static bool isFocused() { return _focused; }
    static void SetFocused(bool focused) { _focused = focused; }
    static bool isHeadless() { return _current == nullptr || _current->_backend->headless(); }

private:
    std::unique_ptr<FrameBackend> _backend;
    static inline Application* _current = nullptr;
    static inline bool _quitRequested = false;
    static inline int _targetFrameRate = -1;
    static inline int _vSyncCount = 1;
    static inline bool _focused = true;
};

}  // namespace Engine
