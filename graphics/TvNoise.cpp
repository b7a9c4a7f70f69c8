/*
 * Blits the source picture into the destination through a material, which is registered as the
 * component's one declared field.
 */
#include "graphics/TvNoise.h"

#include "engine/reflect/FieldCodec.h"
#include "engine/render/Renderer.h"

namespace Quillmoor {

void TvNoise::OnRenderImage(Engine::RenderTexture& source, Engine::RenderTexture& destination) {
    Engine::Renderer::BlitTo(&source, &destination, material.get());
}

void TvNoise::DeclareFields(Engine::FieldList<TvNoise>& f) {
    f.Add("material", &TvNoise::material);
}

}  // namespace Quillmoor
