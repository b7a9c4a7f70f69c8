#pragma once
#include <memory>

#include "engine/math/Color.h"
#include "engine/render/Texture.h"
#include "engine/render/VolumeComponent.h"
#include "engine/render/VolumeParameter.h"

namespace Quillmoor::PostProcess {

// Settings of the pen-stroke effect: strokes from a tiled texture where the
// picture is dark, and outlines where the camera's depth or normals change.
class Hatching : public Engine::VolumeComponent {
public:
    Hatching();

    // Blending pairs parameters by position: keep this order.
    Engine::ClampedFloatParameter weight{0.0f, 0.0f, 1.0f};
    Engine::TextureParameter hatching{nullptr};
    Engine::FloatParameter hatchingUvScale{32.0f};
    Engine::ColorParameter hatchingColor{Engine::Color::black()};
    Engine::FloatParameter depthOffsetScale{1.0f};
    Engine::FloatParameter depthDistanceScale{1.0f};
    Engine::FloatParameter normalOffsetScale{1.0f};
    Engine::FloatParameter normalDistanceScale{1.0f};
    Engine::ClampedFloatParameter lineScale{1.0f, 0.0f, 20.0f};

    bool IsActive() const override;
    bool IsTileCompatible() const override { return false; }

    // The stroke texture, or the built-in black one (no strokes) when none is set.
    std::shared_ptr<Engine::Texture> GetHatchingTex() const;
};

}  // namespace Quillmoor::PostProcess
