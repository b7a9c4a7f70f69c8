#pragma once
#include "engine/render/VolumeComponent.h"
#include "engine/render/VolumeParameter.h"

namespace Quillmoor::PostProcess {

// Settings of the full-screen effect that turns the picture towards grey.
class Monochrome : public Engine::VolumeComponent {
public:
    Monochrome();

    // 0: the picture as drawn, 1: fully grey.
    Engine::ClampedFloatParameter weight{0.0f, 0.0f, 1.0f};

    // Nothing to draw at weight 0, so the pass skips the effect then.
    bool IsActive() const override;
    bool IsTileCompatible() const override { return false; }
};

}  // namespace Quillmoor::PostProcess
