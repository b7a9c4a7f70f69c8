#pragma once

#include "engine/render/VolumeComponent.h"
#include "engine/render/VolumeParameter.h"

namespace Vornik::PostProcess {

// Volume settings of the speed-line effect. The lines themselves are drawn as
// a mesh by the scene component of the same name; nothing reads this yet.
class RadialLine : public Engine::VolumeComponent {
public:
    RadialLine();

    Engine::ClampedFloatParameter weight{0.0f, 0.0f, 1.0f};

    // Nothing to do at weight 0.
    bool IsActive() const override;
    bool IsTileCompatible() const override { return false; }
};

}  // namespace Vornik::PostProcess
