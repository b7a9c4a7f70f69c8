/*
 * Feeds a recording to the engine one frame per PumpEvents call, which queues that frame's events
 * and stores its time step. FrameDelta only returns the stored step, so PumpEvents must run first
 * in a frame. The cursor _next stays at zero until the run has begun.
 */
#include "engine/platform/RunPlaybackBackend.h"

#include "engine/input/Input.h"
#include "engine/input/RunRecorder.h"
#include "engine/input/RunRecording.h"
#include "engine/platform/Screen.h"

namespace Engine {

RunPlaybackBackend::RunPlaybackBackend(const RunRecording& run, float bootDelta)
    : _run(run), _bootDelta(bootDelta), _delta(bootDelta) {}

// Turns true once the last frame is handed out, so with three frames the third call still returns
// true and the fourth ends playback.
bool RunPlaybackBackend::finished() const { return _next >= _run.frames.size(); }

bool RunPlaybackBackend::PumpEvents() {
    if (RunRecorder::beganAtFrame() < 0) {
        _delta = _bootDelta;
        return true;
    }
    // Past the last recorded frame there is nothing more to play.
    if (finished()) return false;
    const RunRecording::Frame& frame = _run.frames[_next++];
    _delta = frame.dt;
    using Kind = RunRecording::EventKind;
    for (const RunRecording::Event& e : _run.EventsOf(frame)) {
        switch (e.kind) {
            case Kind::PointerDown:
                // Positions go in unscaled, because Screen events set the resolution to the
                // recorded size.
                Input::QueuePointer({e.id, PointerPhase::Down, Vector2(e.x, e.y)});
                break;
            case Kind::PointerUp:
                Input::QueuePointer({e.id, PointerPhase::Up, Vector2(e.x, e.y)});
                break;
            case Kind::PointerMove:
                Input::QueuePointer({e.id, PointerPhase::Move, Vector2(e.x, e.y)});
                break;
            case Kind::KeyDown:
                Input::QueueKey(static_cast<KeyCode>(e.id), true);
                break;
            case Kind::KeyUp:
                Input::QueueKey(static_cast<KeyCode>(e.id), false);
                break;
            case Kind::Screen:
                // As a window's backend does it: before the frame, outside the world.
                Screen::SetResolution(static_cast<int>(e.x), static_cast<int>(e.y));
                // Here id is a flag: zero drops any earlier safe area, making the whole screen
                // count as safe.
                if (e.id)
                    Screen::SetSafeArea(Rect(e.rect[0], e.rect[1], e.rect[2], e.rect[3]));
                else
                    Screen::ClearSafeArea();
                break;
        }
    }
    return true;
}

}  // namespace Engine
