#pragma once
#include <memory>

#include "engine/render/RendererFeature.h"
#include "graphics/PostProcessPass.h"

namespace Quillmoor::Rendering {

// Puts the framework's post-processing pass into every camera's drawing, just
// before the renderer's own post-processing.
class MainRendererFeature : public Engine::RendererFeature {
public:
    void Create() override;
    void AddRenderPasses(Engine::RenderPassQueue& queue, const Engine::RenderingData& data) override;
    void Dispose() override;

    // Empty until the renderer has taken the feature.
    PostProcessPass* postProcessPass() const { return _postProcessPass.get(); }

private:
    std::unique_ptr<PostProcessPass> _postProcessPass;
};

}  // namespace Quillmoor::Rendering
