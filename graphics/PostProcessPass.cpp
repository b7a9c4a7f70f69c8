/*
 * Draws up to two full-screen effects over the camera's colour target, grey first and hatching
 * second. The constructor builds one material per effect; Setup then stores the target and
 * requests inputs, and Execute records the effects into a pooled command buffer and submits it. An
 * effect is recorded only when its volume component is active and its material exists, so a shader
 * that was not found just leaves that effect out.
 */
#include "graphics/PostProcessPass.h"

#include "engine/core/Log.h"
#include "engine/render/Camera.h"
#include "engine/render/CommandBufferPool.h"
#include "engine/render/RenderContext.h"
#include "engine/render/Shader.h"
#include "graphics/Hatching.h"
#include "graphics/Monochrome.h"

namespace Quillmoor::Rendering {

using Engine::CommandBuffer;
using Engine::Material;

int PostProcessPass::keepFrameBuffer() {
    // Looked up on the first call and kept, since the id of a name does not change during a run.
    static const int id = Engine::Shader::PropertyToID("KeepFrameBuffer");
    return id;
}

PostProcessPass::PostProcessPass(Engine::RenderPassEvent evt) {
    SetRenderPassEvent(evt);
    _monochromeMaterial = FindMaterial(monochromeShaderName);
    _hatchingMaterial = FindMaterial(hatchingShaderName);
}

std::shared_ptr<Material> PostProcessPass::FindMaterial(const std::string& shaderName) {
    auto shader = Engine::Shader::Find(shaderName);
    if (!shader) {
        Engine::Log::Error("Not found shader!" + shaderName);
        return nullptr;
    }
    return Material::Create(std::move(shader));
}

void PostProcessPass::Setup(const Engine::RenderTargetIdentifier& target, bool postProcessing) {
    _target = target;
    PostProcess::Hatching* hatching = nullptr;
    // Must agree with the hatching test in RecordEffects: a looser one would pay for unused
    // inputs, a stricter one would draw hatching without them.
    const bool outlines = postProcessing && TryGetVolume(hatching) && _hatchingMaterial;
    ConfigureInput(outlines ? Engine::RenderPassInput::Depth | Engine::RenderPassInput::Normal
                            : Engine::RenderPassInput::None);
}

void PostProcessPass::Execute(Engine::RenderContext& context, const Engine::RenderingData& data) {
    // Leaves before a buffer is taken, so nothing has to be released.
    if (!data.postProcessingEnabled) return;
    CommandBuffer* cmd = Engine::CommandBufferPool::Get(_profilingSampler);
    RecordEffects(*cmd, data.camera);
    context.ExecuteCommandBuffer(*cmd);
    context.Submit();
    Engine::CommandBufferPool::Release(cmd);
}

void PostProcessPass::RecordEffects(CommandBuffer& cmd, const Engine::Camera* camera) {
    cmd.BeginSample(renderPostProcessingTag);
    PostProcess::Monochrome* monochrome = nullptr;
    if (TryGetVolume(monochrome) && _monochromeMaterial) {
        _monochromeMaterial->SetFloat("_Weight", monochrome->weight.value());
        RecordCopyBack(cmd, _monochromeMaterial);
    }
    PostProcess::Hatching* hatching = nullptr;
    if (TryGetVolume(hatching) && _hatchingMaterial) {
        Material& m = *_hatchingMaterial;
        m.SetFloat("_Weight", hatching->weight.value());
        m.SetTexture("_HatchingTex", hatching->GetHatchingTex());
        m.SetFloat("_HatchingScale", hatching->hatchingUvScale.value());
        m.SetColor("_HatchingColor", hatching->hatchingColor.value());
        m.SetFloat("_DepthOffsetScale", hatching->depthOffsetScale.value());
        m.SetFloat("_DepthDistanceScale", hatching->depthDistanceScale.value());
        m.SetFloat("_NormalOffsetScale", hatching->normalOffsetScale.value());
        m.SetFloat("_NormalDistanceScale", hatching->normalDistanceScale.value());
        m.SetFloat("_LineScale", hatching->lineScale.value());
        m.SetMatrix("_ViewToWorld", camera ? camera->cameraToWorldMatrix() : Engine::Matrix4x4::identity());
        RecordCopyBack(cmd, _hatchingMaterial);
    }
    cmd.EndSample(renderPostProcessingTag);
}

void PostProcessPass::RecordCopyBack(CommandBuffer& cmd, const std::shared_ptr<Material>& material) {
    const int copy = keepFrameBuffer();
    cmd.GetTemporaryRT(copy, -1, -1, 0, Engine::FilterMode::Point);
    cmd.SetGlobalTexture("_MainTex", copy);
    // The effect cannot sample the target while drawing into it, so the picture is copied aside
    // first and the second blit reads that copy.
    cmd.Blit(_target, copy);
    cmd.Blit(copy, _target, material, 0);
    cmd.ReleaseTemporaryRT(copy);
}

// With both materials null, Setup requests no inputs and RecordEffects records nothing but the
// sample markers.
void PostProcessPass::Cleanup() {
    _monochromeMaterial.reset();
    _hatchingMaterial.reset();
}

}  // namespace Quillmoor::Rendering
