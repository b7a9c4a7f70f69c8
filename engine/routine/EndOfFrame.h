#pragma once
#include "engine/routine/RoutineWait.h"

namespace Engine {

// co_await EndOfFrame(): resumes in the EndOfFrame stage of the current frame,
// after every LateUpdate and AfterUpdates hook and before drawing. Awaited in
// or after that stage (or between frames), it resumes in the next frame's.
struct EndOfFrame {
    bool IsReady() const { return false; }
    RoutineWait Describe() const { return {RoutineWait::Kind::EndOfFrame}; }
};

}  // namespace Engine
