/*
 * Splits each frame's real seconds into clocks that run on while paused and clocks that stop.
 */
#include "engine/core/Time.h"

#include <stdexcept>

namespace Engine {

void Time::SetTimeScale(float scale) {
    // Negated so that NaN is refused too.
    if (!(scale >= 0.0f)) throw std::invalid_argument("Time scale must be zero or more");
    _timeScale = scale;
}

void Time::BeginFrame(float unscaledDt) {
    _realDeltaTime = unscaledDt;
    _realtime += unscaledDt;
    ++_frameCount;
    if (_paused) {
        _unscaledDeltaTime = _deltaTime = 0.0f;
        return;
    }
    _unscaledDeltaTime = unscaledDt;
    _deltaTime = unscaledDt * _timeScale;
    // At scale 0.5 a 0.02 s frame adds 0.01 to _time, 0.02 here.
    _unscaledTime += unscaledDt;
    _time += _deltaTime;
}

void Time::Reset() {
    _deltaTime = _unscaledDeltaTime = _time = _unscaledTime = 0.0f;
    _realtime = 0.0;
    _timeScale = 1.0f;
    _realDeltaTime = 0.0f;
    _paused = false;
    _frameCount = 0;
}

}  // namespace Engine
