#pragma once
#include <cstddef>

#include "engine/platform/FrameBackend.h"

namespace Engine {

class RunRecording;

// Plays a recorded run back headless: until the game begins the run it gives
// fixed frames of `bootDelta` (start-up and the title, which are not part of
// a run); from the frame after RunRecorder::BeginRun on, each frame gets the
// recorded time step and input, as the platform gave them when it was played.
class RunPlaybackBackend final : public FrameBackend {
public:
    // `run` must outlive the backend.
    explicit RunPlaybackBackend(const RunRecording& run, float bootDelta = 1.0f / 60.0f);

    bool PumpEvents() override;
    float FrameDelta() override { return _delta; }
    bool headless() const override { return true; }

    // Recorded frames handed out so far.
    std::size_t framesPlayed() const { return _next; }
    bool finished() const;

private:
    const RunRecording& _run;
    float _bootDelta;
    float _delta;
    std::size_t _next = 0;
};

}  // namespace Engine
