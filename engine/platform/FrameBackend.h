#pragma once

namespace Engine {

// Where frames come from: the platform's events, the length of each frame and
// the presentation of the drawn picture. The headless backend and the windowed
// one run identical game logic; only this differs.
class FrameBackend {
public:
    virtual ~FrameBackend() = default;
    // Reads platform events into Input; false once the user asked to quit.
    virtual bool PumpEvents() = 0;
    // Real seconds the coming frame stands for.
    virtual float FrameDelta() = 0;
    // Shows the frame and waits for the frame pacing, if any.
    virtual void EndFrame() {}
    virtual bool headless() const = 0;
};

}  // namespace Engine
