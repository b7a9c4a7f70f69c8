#pragma once
#include <memory>
#include <string>

#include "engine/render/CommandBuffer.h"
#include "engine/render/Material.h"
#include "engine/render/RenderPass.h"
#include "engine/render/RenderTargetIdentifier.h"
#include "engine/render/VolumeManager.h"

namespace Engine {
class Camera;
}

namespace Quillmoor::Rendering {

// Applies the monochrome and the hatching effects, each only while its volume
// component is active, to the colour target of the camera being drawn. Both
// read a copy of the target and draw back into it, so hatching over an active
// monochrome effect shades the grey picture.
class PostProcessPass : public Engine::RenderPass {
public:
    static constexpr const char* renderPostProcessingTag = "Render PostProcessing Effects";
    static constexpr const char* monochromeShaderName = "Shaders/PostProcess/Monochrome";
    static constexpr const char* hatchingShaderName = "Shaders/PostProcess/Hatching";
    // Id of the temporary copy of the camera target.
    static int keepFrameBuffer();

    explicit PostProcessPass(Engine::RenderPassEvent evt);

    // A new material for the named shader; null (with an error logged) when the
    // shader cannot be found.
    static std::shared_ptr<Engine::Material> FindMaterial(const std::string& shaderName);

    // The target the next execution draws into. Asks the renderer for the
    // camera's depth and normals, which the hatching outlines read, only
    // while the hatching will be drawn (the camera post-processes and its
    // volume is active): making them costs a copy of the depth and a second
    // drawing of every opaque mesh.
    void Setup(const Engine::RenderTargetIdentifier& target, bool postProcessing = true);

    void Execute(Engine::RenderContext& context, const Engine::RenderingData& data) override;

    // Records the active effects into `cmd` inside the profiling scope;
    // `camera` gives the hatching its view-to-world matrix (identity without one).
    void RecordEffects(Engine::CommandBuffer& cmd, const Engine::Camera* camera);

    // The blended component of type T; true when it has anything to draw.
    template <class T> static bool TryGetVolume(T*& component) {
        component = Engine::VolumeManager::stack().GetComponent<T>();
        return component != nullptr && component->IsActive();
    }

    // Lets the materials go; the effects are not drawn any more afterwards.
    void Cleanup();

    const std::shared_ptr<Engine::Material>& monochromeMaterial() const { return _monochromeMaterial; }
    const std::shared_ptr<Engine::Material>& hatchingMaterial() const { return _hatchingMaterial; }
    const Engine::RenderTargetIdentifier& target() const { return _target; }
    const std::string& profilingSampler() const { return _profilingSampler; }

private:
    // Copies the target aside and draws the copy back through `material`.
    void RecordCopyBack(Engine::CommandBuffer& cmd, const std::shared_ptr<Engine::Material>& material);

    std::shared_ptr<Engine::Material> _monochromeMaterial;
    std::shared_ptr<Engine::Material> _hatchingMaterial;
    Engine::RenderTargetIdentifier _target;
    std::string _profilingSampler = "PostProcessPass";
};

}  // namespace Quillmoor::Rendering
