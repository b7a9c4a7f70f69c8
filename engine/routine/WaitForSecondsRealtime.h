#pragma once
#include <cmath>
#include <stdexcept>

#include "engine/routine/RoutineWait.h"

namespace Engine {

// co_await WaitForSecondsRealtime(s): as WaitForSeconds, but counts the
// unscaled frame times (Time::unscaledDeltaTime), so the time scale does not
// change it.
class WaitForSecondsRealtime {
public:
    explicit WaitForSecondsRealtime(float seconds) : _seconds(seconds > 0.0f ? seconds : 0.0f) {
        if (std::isnan(seconds)) throw std::invalid_argument("WaitForSecondsRealtime: the duration is NaN");
    }
    float seconds() const { return _seconds; }
    bool IsReady() const { return false; }
    RoutineWait Describe() const { return {RoutineWait::Kind::RealtimeSeconds, _seconds}; }

private:
    float _seconds;
};

}  // namespace Engine
