#pragma once
#include <cstddef>
#include <memory>
#include <vector>

#include "engine/input/Input.h"
#include "engine/platform/FrameBackend.h"

namespace Engine {

class Application;
class RunRecording;

// Shows a recorded run inside a running program: it stands in front of the
// program's own backend (whose window, events and pacing go on) and gives the
// world the recorded frames instead of the viewer's. Until the game begins the
// run (RunRecorder::BeginRun) frames are `bootDelta` long; from the frame after,
// each frame gets its recorded time step and its recorded input, as a
// verifier's playback does. The viewer's own input never reaches the world:
// a Begin-stage hook takes it off the input queue (so scripted clicks and
// platform events alike) and keeps it for the watch screen's own controls.
//
// Recorded pointer positions are scaled from the recorded screen to this
// screen; the recorded screen changes only change that scale: the viewer's
// window keeps its size.
class RunWatchBackend final : public FrameBackend {
public:
    // Puts a watch backend for `run` in front of `app`'s backend; `app` owns
    // it until Uninstall. `run` must outlive it. Callable from inside a frame:
    // the recorded frames begin with the next one.
    static RunWatchBackend* Install(Application& app, const RunRecording& run, float bootDelta = 1.0f / 60.0f);
    // Gives `app` its own backend back (nothing when no watch backend is in
    // front of it). Callable from inside a frame.
    static void Uninstall(Application& app);

    RunWatchBackend(std::unique_ptr<FrameBackend> inner, const RunRecording& run, float bootDelta = 1.0f / 60.0f);
    ~RunWatchBackend() override;
    RunWatchBackend(const RunWatchBackend&) = delete;
    RunWatchBackend& operator=(const RunWatchBackend&) = delete;

    bool PumpEvents() override;
    float FrameDelta() override { return _delta; }
    void EndFrame() override;
    bool headless() const override;

    // In the next frame the input starts afresh, with what was held when the
    // run began held (the frame before play begins, as a playback does).
    void QueueHeldInput() { _queueHeld = true; }
    // The viewer's input of this frame, kept from the world.
    const std::vector<PointerEvent>& viewerPointers() const { return _viewerPointers; }
    const std::vector<Input::KeyChange>& viewerKeys() const { return _viewerKeys; }

    std::size_t framesPlayed() const { return _next; }
    bool finished() const;

private:
    void OnBegin();
    void QueueRecordedFrame();
    // A recorded position on this screen.
    Vector2 ToScreen(float x, float y) const;

    std::unique_ptr<FrameBackend> _inner;
    const RunRecording& _run;
    float _bootDelta;
    float _delta;
    std::size_t _next = 0;
    // The recorded frame this frame plays (its events are queued at Begin).
    std::size_t _pending = 0;
    bool _hasPending = false;
    bool _queueHeld = false;
    int _recordedWidth, _recordedHeight;
    int _hook = 0;
    std::vector<PointerEvent> _viewerPointers;
    std::vector<Input::KeyChange> _viewerKeys;
};

}  // namespace Engine
