#pragma once
#include <cstdint>

namespace Engine {

// Frame clock of the running world. Scaled time drives gameplay; unscaled time
// keeps real-time waits (messages, start delays) at their pace while the time
// scale slows everything else. The world advances it once per frame.
class Time {
public:
    static float deltaTime() { return _deltaTime; }
    static float unscaledDeltaTime() { return _unscaledDeltaTime; }
    static float time() { return _time; }
    static float unscaledTime() { return _unscaledTime; }
    static double realtimeSinceStartup() { return _realtime; }
    static float timeScale() { return _timeScale; }
    static void SetTimeScale(float scale);
    static std::int64_t frameCount() { return _frameCount; }

    // While paused the game's clock stands still: deltaTime and
    // unscaledDeltaTime read 0 and time() and unscaledTime() keep their value,
    // so gameplay, tweens, routines and sounds that follow them wait. Frames
    // still run; realtimeSinceStartup and realDeltaTime keep counting, for
    // what must go on meanwhile (the pause screen's own buttons, scripts).
    static bool paused() { return _paused; }
    static void SetPaused(bool paused) { _paused = paused; }
    // Real seconds of this frame, paused or not.
    static float realDeltaTime() { return _realDeltaTime; }

    // Advances the clock by one frame of `unscaledDt` real seconds.
    static void BeginFrame(float unscaledDt);
    // Back to the state at start-up: used when a world is torn down.
    static void Reset();

private:
    static inline float _deltaTime = 0.0f;
    static inline float _unscaledDeltaTime = 0.0f;
    static inline float _time = 0.0f;
    static inline float _unscaledTime = 0.0f;
    static inline double _realtime = 0.0;
    static inline float _timeScale = 1.0f;
    static inline float _realDeltaTime = 0.0f;
    static inline bool _paused = false;
    static inline std::int64_t _frameCount = 0;
};

}  // namespace Engine
