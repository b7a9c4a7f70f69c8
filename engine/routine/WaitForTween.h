#pragma once
#include "engine/routine/RoutineWait.h"
#include "engine/tween/Tween.h"

namespace Engine {

// co_await WaitForTween(tween): goes on at once if the tween is no longer
// active (completed, killed, or an empty handle); otherwise resumes in the
// first Routines stage of a following frame at which it is inactive. Tweens
// run after routines in a frame, so a tween that completes in frame N resumes
// its routine in frame N+1's Routines stage.
class WaitForTween {
public:
    explicit WaitForTween(Tween tween) : _tween(tween) {}
    bool IsReady() const { return !_tween.IsActive(); }
    RoutineWait Describe() const {
        return {RoutineWait::Kind::Poll, 0.0f, &Poll, const_cast<WaitForTween*>(this)};
    }

private:
    static bool Poll(void* self) { return static_cast<WaitForTween*>(self)->IsReady(); }
    Tween _tween;
};

}  // namespace Engine
