/*
 * Registers the hatching settings as volume parameters and answers the two questions the pass
 * asks: whether to draw, and with which texture.
 */
#include "graphics/Hatching.h"

#include "engine/render/Texture2D.h"

namespace Quillmoor::PostProcess {

Hatching::Hatching() {
    Register(weight);
    Register(hatching);
    Register(hatchingUvScale);
    Register(hatchingColor);
    Register(depthOffsetScale);
    Register(depthDistanceScale);
    Register(normalOffsetScale);
    Register(normalDistanceScale);
    Register(lineScale);
}

// The default weight is 0, so the effect stays off until something raises it.
bool Hatching::IsActive() const { return weight.value() > 0.0f; }

std::shared_ptr<Engine::Texture> Hatching::GetHatchingTex() const {
    if (hatching.value()) return hatching.value();
    return Engine::Texture2D::blackTexture();
}

}  // namespace Quillmoor::PostProcess
