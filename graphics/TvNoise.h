#pragma once
#include <memory>

#include "engine/core/Behaviour.h"
#include "engine/reflect/TypeInfo.h"
#include "engine/render/ImageEffect.h"
#include "engine/render/Material.h"

namespace Quillmoor {

// An image effect for the camera it sits on: the finished picture passes
// through `material` (its shader decides the look; none: a plain copy).
class TvNoise : public Engine::Behaviour, public Engine::ImageEffect {
    ENGINE_COMPONENT(TvNoise, Engine::Behaviour)
public:
    static void DeclareFields(Engine::FieldList<TvNoise>& f);

    std::shared_ptr<Engine::Material> material;

    void OnRenderImage(Engine::RenderTexture& source, Engine::RenderTexture& destination) override;
};

}  // namespace Quillmoor
