#pragma once
#include "engine/routine/RoutineWait.h"

namespace Engine {

// co_await NextFrame(): resumes in the Routines stage of the next frame, after
// that frame's Update hooks and before its tweens and LateUpdate hooks.
struct NextFrame {
    bool IsReady() const { return false; }
    RoutineWait Describe() const { return {RoutineWait::Kind::NextFrame}; }
};

}  // namespace Engine
