/*
 * Owns one post-processing pass: Create builds it, AddRenderPasses gives it the current colour
 * target before queueing it, and Dispose cleans it up.
 */
#include "graphics/MainRendererFeature.h"

namespace Quillmoor::Rendering {

void MainRendererFeature::Create() {
    _postProcessPass = std::make_unique<PostProcessPass>(Engine::RenderPassEvent::BeforeRenderingPostProcessing);
}

void MainRendererFeature::AddRenderPasses(Engine::RenderPassQueue& queue, const Engine::RenderingData& data) {
    if (!_postProcessPass) return;
    _postProcessPass->Setup(data.cameraColorTarget, data.postProcessingEnabled);
    // The queue gets a raw pointer; ownership stays with this feature.
    queue.EnqueuePass(_postProcessPass.get());
}

void MainRendererFeature::Dispose() {
    if (_postProcessPass) _postProcessPass->Cleanup();
    Engine::RendererFeature::Dispose();
}

}  // namespace Quillmoor::Rendering
