#include "engine/platform/RunWatchBackend.h"

#include <stdexcept>

#include "engine/core/World.h"
#include "engine/input/RunRecorder.h"
#include "engine/input/RunRecording.h"
#include "engine/platform/Application.h"
#include "engine/platform/HeadlessBackend.h"
#include "engine/platform/Screen.h"

namespace Engine {

RunWatchBackend::RunWatchBackend(std::unique_ptr<FrameBackend> inner, const RunRecording& run, float bootDelta)
    : _inner(std::move(inner)),
      _run(run),
      _bootDelta(bootDelta),
      _delta(bootDelta),
      _recordedWidth(run.screenWidth),
      _recordedHeight(run.screenHeight) {
    if (!_inner) throw std::invalid_argument("RunWatchBackend needs the program's backend");
    _viewerPointers.reserve(16);
    _viewerKeys.reserve(16);
    // Hooks run in the order they were added, so the program's own Begin
    // hooks (a script's clicks, a lockstep controller) have queued theirs.
    _hook = World::Get().AddStageHook(FrameStage::Begin, [this] { OnBegin(); });
}

RunWatchBackend::~RunWatchBackend() { World::Get().RemoveStageHook(_hook); }

RunWatchBackend* RunWatchBackend::Install(Application& app, const RunRecording& run, float bootDelta) {
    // Made around a stand-in, then swapped in: the program's backend is never
    // out of the application's hands.
    auto watch = std::make_unique<RunWatchBackend>(std::make_unique<HeadlessBackend>(bootDelta), run, bootDelta);
    RunWatchBackend* raw = watch.get();
    raw->_inner = app.SwapBackend(std::move(watch));
    return raw;
}

void RunWatchBackend::Uninstall(Application& app) {
    auto* watch = dynamic_cast<RunWatchBackend*>(&app.backend());
    if (!watch) return;
    // The watch backend is handed back and dies here, after the swap.
    std::unique_ptr<FrameBackend> done = app.SwapBackend(std::move(watch->_inner));
}

bool RunWatchBackend::finished() const { return _next >= _run.frames.size(); }

bool RunWatchBackend::headless() const { return _inner ? _inner->headless() : true; }

void RunWatchBackend::EndFrame() {
    if (_inner) _inner->EndFrame();
}

bool RunWatchBackend::PumpEvents() {
    // The window's events (its closing, a resize) go on as before.
    if (_inner && !_inner->PumpEvents()) return false;
    _hasPending = false;
    if (RunRecorder::beganAtFrame() < 0) {
        _delta = _bootDelta;
        return true;
    }
    if (finished()) {
        // The run is over; the program lives on at its own pace.
        _delta = _inner ? _inner->FrameDelta() : _bootDelta;
        return true;
    }
    _pending = _next++;
    _hasPending = true;
    _delta = _run.frames[_pending].dt;
    return true;
}

void RunWatchBackend::OnBegin() {
    Input::TakeQueued(_viewerPointers, _viewerKeys);
    if (_queueHeld) {
        _queueHeld = false;
        // Nothing the viewer held goes on being held in the watched game.
        Input::Reset();
        for (std::uint8_t key : _run.heldKeys) Input::QueueKey(static_cast<KeyCode>(key), true);
        if (_run.pointerHeld)
            Input::QueuePointer({0, PointerPhase::Down, ToScreen(_run.pointerX, _run.pointerY)});
    }
    if (_hasPending) QueueRecordedFrame();
}

Vector2 RunWatchBackend::ToScreen(float x, float y) const {
    return Vector2(x * static_cast<float>(Screen::width()) / static_cast<float>(_recordedWidth),
                   y * static_cast<float>(Screen::height()) / static_cast<float>(_recordedHeight));
}

void RunWatchBackend::QueueRecordedFrame() {
    const RunRecording::Frame& frame = _run.frames[_pending];
    using Kind = RunRecording::EventKind;
    for (const RunRecording::Event& e : _run.EventsOf(frame)) {
        const auto at = [&] { return ToScreen(e.x, e.y); };
        switch (e.kind) {
            case Kind::PointerDown: Input::QueuePointer({e.id, PointerPhase::Down, at()}); break;
            case Kind::PointerUp: Input::QueuePointer({e.id, PointerPhase::Up, at()}); break;
            case Kind::PointerMove: Input::QueuePointer({e.id, PointerPhase::Move, at()}); break;
            case Kind::KeyDown: Input::QueueKey(static_cast<KeyCode>(e.id), true); break;
            case Kind::KeyUp: Input::QueueKey(static_cast<KeyCode>(e.id), false); break;
            case Kind::Screen:
                // A decoded run's sides are 16 or more: never a division by zero.
                _recordedWidth = static_cast<int>(e.x);
                _recordedHeight = static_cast<int>(e.y);
                break;
        }
    }
}

}  // namespace Engine
