#pragma once
#include "engine/platform/FrameBackend.h"

namespace Engine {

// No window, no audio device, a fixed time step, as fast as the machine goes.
class HeadlessBackend final : public FrameBackend {
public:
    explicit HeadlessBackend(float fixedDelta = 1.0f / 60.0f);
    bool PumpEvents() override { return true; }
    float FrameDelta() override { return _fixedDelta; }
    bool headless() const override { return true; }

private:
    float _fixedDelta;
};

}  // namespace Engine
