/*
 * Blits the source picture into the destination with the material, on every call.
 */
#include "graphics/TvNoise.h"

#include "engine/render/Renderer.h"

namespace Quillmoor {

void TvNoise::OnRenderImage(Engine::RenderTexture& source, Engine::RenderTexture& destination) {
    Engine::Renderer::BlitTo(&source, &destination, material.get());
}

}  // namespace Quillmoor
