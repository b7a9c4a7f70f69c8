#pragma once
#include <cmath>
#include <stdexcept>

#include "engine/routine/RoutineWait.h"

namespace Engine {

// co_await WaitForSeconds(s): resumes in the first Routines stage at which the
// scaled frame times (Time::deltaTime) of the frames after the one it began in
// add up to `s`. The time scale thus stretches it: at a scale of 0.2, half a
// second takes 2.5 real seconds. Zero or less waits for the next frame; NaN
// throws std::invalid_argument; infinity waits until the routine is stopped.
class WaitForSeconds {
public:
    explicit WaitForSeconds(float seconds) : _seconds(seconds > 0.0f ? seconds : 0.0f) {
        if (std::isnan(seconds)) throw std::invalid_argument("WaitForSeconds: the duration is NaN");
    }
    float seconds() const { return _seconds; }
    bool IsReady() const { return false; }
    RoutineWait Describe() const { return {RoutineWait::Kind::Seconds, _seconds}; }

private:
    float _seconds;
};

}  // namespace Engine
