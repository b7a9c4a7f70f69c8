// Post-processing logic without drawing: volume components, what the pass
// records for the active effects, and how the renderer feature hands it out.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "EngineFixture.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/render/Camera.h"
#include "engine/render/CommandBufferPool.h"
#include "engine/render/RenderContext.h"
#include "engine/render/Renderer.h"
#include "engine/render/Shader.h"
#include "engine/render/Texture2D.h"
#include "engine/render/Volume.h"
#include "engine/render/VolumeManager.h"
#include "graphics/Hatching.h"
#include "graphics/MainRendererFeature.h"
#include "graphics/Monochrome.h"
#include "graphics/PostProcessPass.h"

using namespace Engine;
using Quillmoor::PostProcess::Hatching;
using Quillmoor::PostProcess::Monochrome;
using Quillmoor::Rendering::MainRendererFeature;
using Quillmoor::Rendering::PostProcessPass;
using Type = CommandBuffer::Type;

namespace {

// Checks post-processing by reading what is recorded instead of drawn pixels. Settings travel from
// the components on volumes through VolumeManager::Update into the blended stack, and from there
// PostProcessPass::RecordEffects copies them into its materials and writes commands to a buffer.
// The feature creates the pass, aims it at a camera's target and queues it. A changed volume has
// no effect until the stack is blended again, so tests that record directly call Update first.
// Whether an effect ran is read from the command types or from its material's _Weight property.
class PostProcessTest : public TestSupport::EngineFixture {
protected:
    void TearDown() override {
        EngineFixture::TearDown();
        Renderer::ClearRendererFeatures();
        // The stack outlives the volumes: blend again so that no test sees another's settings.
        VolumeManager::Update();
    }

    // The object's name matters: tests look it up as Volume to switch it off. The returned
    // component belongs to the volume.
    template <class T> static T* AddVolume(float volumeWeight = 1.0f) {
        auto* v = GameObject::Create("Volume")->AddComponent<Volume>();
        v->SetWeight(volumeWeight);
        return v->Add<T>();
    }

    // Reduces a buffer to its sequence of command types, so that order and count are compared in a
    // single check.
    static std::vector<Type> Types(const CommandBuffer& cmd) {
        std::vector<Type> types;
        for (const auto& c : cmd.commands()) types.push_back(c.type);
        return types;
    }

    // The sequence one effect records: take a temporary texture, publish it as a global, copy the
    // target into it, draw it back through the material, release it. The detour is needed because
    // a texture cannot be read while it is the target of the same draw.
    static const std::vector<Type>& CopyBack() {
        static const std::vector<Type> t{Type::GetTemporaryRT, Type::SetGlobal, Type::Blit, Type::Blit,
                                         Type::ReleaseTemporaryRT};
        return t;
    }

    // Puts the effects between one begin and one end marker. The first effect therefore fills
    // indices 1 to 5 and the second 6 to 10, with their draws through the material at 4 and 9.
    static std::vector<Type> Scoped(std::vector<std::vector<Type>> effects) {
        std::vector<Type> all{Type::BeginSample};
        for (auto& e : effects) all.insert(all.end(), e.begin(), e.end());
        all.push_back(Type::EndSample);
        return all;
    }
};

TEST_F(PostProcessTest, VolumeComponentsStartInactiveWithTheirDefaultsAndKeepTheirRanges) {
    Monochrome m;
    EXPECT_EQ(m.weight.value(), 0.0f);
    EXPECT_FALSE(m.weight.overrideState());
    EXPECT_FALSE(m.IsActive());
    EXPECT_FALSE(m.IsTileCompatible());
    // Values outside 0 to 1 are pulled to the nearer limit on setting, not refused: 5 becomes 1
    // and -1 becomes 0. The effect counts as active as soon as the weight is above 0.
    m.weight.SetValue(5.0f);
    EXPECT_EQ(m.weight.value(), 1.0f);
    EXPECT_TRUE(m.IsActive());
    m.weight.SetValue(-1.0f);
    EXPECT_EQ(m.weight.value(), 0.0f);
    EXPECT_FALSE(m.IsActive());

    Hatching h;
    EXPECT_EQ(h.weight.value(), 0.0f);
    EXPECT_EQ(h.hatching.value(), nullptr);
    EXPECT_EQ(h.hatchingUvScale.value(), 32.0f);
    EXPECT_EQ(h.hatchingColor.value(), Color::black());
    EXPECT_EQ(h.depthOffsetScale.value(), 1.0f);
    EXPECT_EQ(h.depthDistanceScale.value(), 1.0f);
    EXPECT_EQ(h.normalOffsetScale.value(), 1.0f);
    EXPECT_EQ(h.normalDistanceScale.value(), 1.0f);
    EXPECT_EQ(h.lineScale.value(), 1.0f);
    EXPECT_FALSE(h.IsActive());
    EXPECT_FALSE(h.IsTileCompatible());
    // Blending pairs parameters by position.
    const std::vector<const VolumeParameterBase*> order{
        &h.weight, &h.hatching, &h.hatchingUvScale, &h.hatchingColor, &h.depthOffsetScale,
        &h.depthDistanceScale, &h.normalOffsetScale, &h.normalDistanceScale, &h.lineScale};
    ASSERT_EQ(h.parameters().size(), order.size());
    for (std::size_t i = 0; i < order.size(); ++i) {
        // Compares addresses, not values: several parameters share the default 1, so equal values
        // would not reveal a swapped pair.
        EXPECT_EQ(h.parameters()[i], order[i]) << i;
        EXPECT_FALSE(order[i]->overrideState()) << i;
    }
    // The line scale has an upper limit of 20, unlike the weight with its limit of 1.
    h.lineScale.SetValue(25.0f);
    EXPECT_EQ(h.lineScale.value(), 20.0f);
    h.weight.SetValue(0.01f);
    EXPECT_TRUE(h.IsActive());
}

TEST_F(PostProcessTest, HatchingTextureFallsBackToTheBuiltInBlackTexture) {
    Hatching h;
    // With the fallback the material gets a valid texture even when none is chosen, and black
    // means no strokes.
    EXPECT_EQ(h.GetHatchingTex(), Texture2D::blackTexture());
    auto strokes = Texture2D::Create(2, 2);
    h.hatching.SetValue(strokes);
    EXPECT_EQ(h.GetHatchingTex(), strokes);
}

TEST_F(PostProcessTest, TryGetVolumeReadsTheBlendedStack) {
    Monochrome* blended = nullptr;
    // The out parameter is filled even when the result is false, so the return value reports
    // whether the effect is active, not whether the component exists.
    EXPECT_FALSE(PostProcessPass::TryGetVolume(blended));
    ASSERT_NE(blended, nullptr);  // the stack's component exists, it is only inactive

    Monochrome* m = AddVolume<Monochrome>(0.5f);
    m->weight.SetValue(1.0f);
    VolumeManager::Update();
    ASSERT_TRUE(PostProcessPass::TryGetVolume(blended));
    // Half the volume weight moves the value half the way from the default: 0 + (1 - 0) * 0.5.
    EXPECT_FLOAT_EQ(blended->weight.value(), 0.5f);

    World::Get().FindObjectByName("Volume")->SetActive(false);
    // After an inactive volume drops out, blending starts again from the defaults, so the weight
    // returns to 0 instead of keeping 0.5.
    VolumeManager::Update();
    EXPECT_FALSE(PostProcessPass::TryGetVolume(blended));
    EXPECT_EQ(blended->weight.value(), 0.0f);
}

TEST_F(PostProcessTest, PassTakesItsEventAndAMaterialForEachShader) {
    PostProcessPass pass(RenderPassEvent::AfterRenderingTransparents);
    EXPECT_EQ(pass.renderPassEvent(), RenderPassEvent::AfterRenderingTransparents);
    ASSERT_NE(pass.monochromeMaterial(), nullptr);
    ASSERT_NE(pass.hatchingMaterial(), nullptr);
    EXPECT_EQ(pass.monochromeMaterial()->shader(), Shader::Find("Shaders/PostProcess/Monochrome"));
    EXPECT_EQ(pass.hatchingMaterial()->shader(), Shader::Find("Shaders/PostProcess/Hatching"));
    // The materials must be separate objects, since both carry a property named _Weight.
    EXPECT_NE(pass.monochromeMaterial(), pass.hatchingMaterial());
    EXPECT_EQ(pass.profilingSampler(), "PostProcessPass");
    // The temporary texture is addressed by this property id, which the recorded commands below
    // are compared with.
    EXPECT_EQ(PostProcessPass::keepFrameBuffer(), Shader::PropertyToID("KeepFrameBuffer"));
}

TEST_F(PostProcessTest, MissingShaderGivesNoMaterialAndNamesIt) {
    LogCapture log;
    // The failure is reported in the log and as a null result, not as an exception. The pass copes
    // with a null material by leaving that effect out.
    EXPECT_EQ(PostProcessPass::FindMaterial("PostProcess/NoSuchEffect"), nullptr);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "Not found shader!PostProcess/NoSuchEffect"));
}

TEST_F(PostProcessTest, BothWeightsZeroRecordOnlyTheScope) {
    AddVolume<Monochrome>();  // present, weights left at 0
    AddVolume<Hatching>();
    VolumeManager::Update();
    PostProcessPass pass(RenderPassEvent::BeforeRenderingPostProcessing);
    CommandBuffer cmd;
    // No target has been set and the camera is null; with nothing active, neither is needed.
    pass.RecordEffects(cmd, nullptr);
    EXPECT_EQ(Types(cmd), Scoped({}));
    EXPECT_EQ(cmd.commands().front().name, "Render PostProcessing Effects");
    EXPECT_EQ(cmd.commands().back().name, "Render PostProcessing Effects");
    // An absent property shows that the material was not touched at all, which a value of 0 could
    // not prove. Later tests use the same sign.
    EXPECT_EQ(pass.monochromeMaterial()->FindProperty("_Weight"), nullptr);
}

TEST_F(PostProcessTest, MonochromeCopiesTheTargetAsideAndDrawsItBackThroughItsMaterial) {
    AddVolume<Monochrome>()->weight.SetValue(0.7f);
    VolumeManager::Update();
    auto target = RenderTexture::Create(32, 48);
    PostProcessPass pass(RenderPassEvent::BeforeRenderingPostProcessing);
    // The target given here is both the source of the copy and the destination of the final draw.
    pass.Setup(RenderTargetIdentifier(target));
    CommandBuffer cmd;
    pass.RecordEffects(cmd, nullptr);

    ASSERT_EQ(Types(cmd), Scoped({CopyBack()}));
    const int keep = PostProcessPass::keepFrameBuffer();
    const auto& c = cmd.commands();
    EXPECT_EQ(c[1].nameId, keep);
    EXPECT_EQ(c[1].width, -1);  // the camera target's size
    EXPECT_EQ(c[1].height, -1);
    // Only colour is copied, so the temporary texture carries no depth bits.
    EXPECT_EQ(c[1].depthBits, 0);
    EXPECT_EQ(c[1].filter, FilterMode::Point);
    // The global is set ahead of both blits, so the material can find the copy under this name
    // when it draws.
    EXPECT_EQ(c[2].name, "_MainTex");
    EXPECT_TRUE(c[2].valueIsTarget);
    EXPECT_EQ(c[2].target, RenderTargetIdentifier(keep));
    EXPECT_EQ(c[3].source, RenderTargetIdentifier(target));
    EXPECT_EQ(c[3].target, RenderTargetIdentifier(keep));
    // A plain copy, without a material; the effect is applied on the way back.
    EXPECT_EQ(c[3].material, nullptr);
    EXPECT_EQ(c[4].source, RenderTargetIdentifier(keep));
    EXPECT_EQ(c[4].target, RenderTargetIdentifier(target));
    EXPECT_EQ(c[4].material, pass.monochromeMaterial());
    EXPECT_EQ(c[4].pass, 0);
    // The release comes after the draw that reads the copy, and names the same id that was taken
    // at the start.
    EXPECT_EQ(c[5].nameId, keep);
    EXPECT_FLOAT_EQ(pass.monochromeMaterial()->GetFloat("_Weight"), 0.7f);
}

TEST_F(PostProcessTest, HatchingHandsItsSettingsAndTheCameraToItsMaterial) {
    Hatching* h = AddVolume<Hatching>();
    // The scales are all different, so a setting that ended up in the wrong property would show.
    h->weight.SetValue(0.6f);
    h->hatchingUvScale.SetValue(12.0f);
    h->hatchingColor.SetValue(Color(0.1f, 0.2f, 0.3f, 0.9f));
    h->depthOffsetScale.SetValue(2.0f);
    h->depthDistanceScale.SetValue(3.0f);
    h->normalOffsetScale.SetValue(4.0f);
    h->normalDistanceScale.SetValue(5.0f);
    h->lineScale.SetValue(6.0f);
    VolumeManager::Update();
    GameObject* o = GameObject::Create("Camera");
    o->transform()->SetPosition({1, 2, 3});
    // Moved and turned, so that the camera's matrix cannot be mistaken for the identity, which a
    // forgotten assignment might leave behind.
    o->transform()->SetRotation(Quaternion::Euler(10, 20, 30));
    auto* cam = o->AddComponent<Camera>();

    PostProcessPass pass(RenderPassEvent::BeforeRenderingPostProcessing);
    CommandBuffer cmd;
    pass.RecordEffects(cmd, cam);
    ASSERT_EQ(Types(cmd), Scoped({CopyBack()}));
    EXPECT_EQ(cmd.commands()[4].material, pass.hatchingMaterial());

    const Material& m = *pass.hatchingMaterial();
    EXPECT_FLOAT_EQ(m.GetFloat("_Weight"), 0.6f);
    EXPECT_EQ(m.GetTexture("_HatchingTex"), Texture2D::blackTexture());  // none set
    EXPECT_FLOAT_EQ(m.GetFloat("_HatchingScale"), 12.0f);
    EXPECT_EQ(m.GetColor("_HatchingColor"), Color(0.1f, 0.2f, 0.3f, 0.9f));
    EXPECT_FLOAT_EQ(m.GetFloat("_DepthOffsetScale"), 2.0f);
    EXPECT_FLOAT_EQ(m.GetFloat("_DepthDistanceScale"), 3.0f);
    EXPECT_FLOAT_EQ(m.GetFloat("_NormalOffsetScale"), 4.0f);
    EXPECT_FLOAT_EQ(m.GetFloat("_NormalDistanceScale"), 5.0f);
    EXPECT_FLOAT_EQ(m.GetFloat("_LineScale"), 6.0f);
    EXPECT_EQ(m.GetMatrix("_ViewToWorld"), cam->cameraToWorldMatrix());
    EXPECT_NE(m.GetMatrix("_ViewToWorld"), Matrix4x4::identity());
    // The hatching settings must not spill over: no weight is set on the other effect's material.
    EXPECT_EQ(pass.monochromeMaterial()->FindProperty("_Weight"), nullptr);

    auto strokes = Texture2D::Create(2, 2);
    h->hatching.SetValue(strokes);
    VolumeManager::Update();
    cmd.Clear();
    // The settings are written to the material again on each recording, so the reference m sees
    // the new texture without a new pass.
    pass.RecordEffects(cmd, cam);
    EXPECT_EQ(m.GetTexture("_HatchingTex"), strokes);
}

TEST_F(PostProcessTest, HatchingFollowsMonochromeAndAnEffectWithoutMaterialIsLeftOut) {
    AddVolume<Monochrome>()->weight.SetValue(1.0f);
    AddVolume<Hatching>()->weight.SetValue(1.0f);
    VolumeManager::Update();
    PostProcessPass pass(RenderPassEvent::BeforeRenderingPostProcessing);
    CommandBuffer cmd;
    pass.RecordEffects(cmd, nullptr);
    // Each effect makes its own copy of the target, so hatching starts from the picture monochrome
    // has already drawn.
    ASSERT_EQ(Types(cmd), Scoped({CopyBack(), CopyBack()}));
    EXPECT_EQ(cmd.commands()[4].material, pass.monochromeMaterial());
    EXPECT_EQ(cmd.commands()[9].material, pass.hatchingMaterial());

    pass.Cleanup();
    EXPECT_EQ(pass.monochromeMaterial(), nullptr);
    EXPECT_EQ(pass.hatchingMaterial(), nullptr);
    cmd.Clear();
    // Both volumes are still active at full weight; the missing materials alone keep the effects
    // out, and the scope is recorded as before.
    pass.RecordEffects(cmd, nullptr);
    EXPECT_EQ(Types(cmd), Scoped({}));
}

TEST_F(PostProcessTest, ExecuteSkipsCamerasWithoutPostProcessingAndAlwaysReturnsItsBuffer) {
    AddVolume<Monochrome>()->weight.SetValue(1.0f);
    VolumeManager::Update();
    auto target = RenderTexture::Create(16, 16);
    PostProcessPass pass(RenderPassEvent::BeforeRenderingPostProcessing);
    pass.Setup(RenderTargetIdentifier(target));
    // A baseline, because the pool is static and may already have buffers in use. The pass has to
    // return to this count on each path.
    const int inUse = CommandBufferPool::inUseCount();

    RenderingData data;
    data.cameraColorTarget = RenderTargetIdentifier(target);
    data.width = data.height = 16;
    data.postProcessingEnabled = false;
    {
        RenderContext context(data);
        pass.Execute(context, data);
        // With post-processing off, nothing is submitted, not even an empty buffer. This differs
        // from the last case below, where the camera takes part but no effect is active.
        EXPECT_EQ(context.executedCount(), 0);
    }
    EXPECT_EQ(pass.monochromeMaterial()->FindProperty("_Weight"), nullptr);
    EXPECT_EQ(CommandBufferPool::inUseCount(), inUse);

    data.postProcessingEnabled = true;
    {
        RenderContext context(data);
        pass.Execute(context, data);
        EXPECT_EQ(context.executedCount(), 1);
        EXPECT_EQ(CommandBufferPool::inUseCount(), inUse);
        // The copy and the global naming it are gone once the effect is drawn.
        EXPECT_EQ(context.Resolve(RenderTargetIdentifier(PostProcessPass::keepFrameBuffer())), nullptr);
        EXPECT_EQ(Shader::FindGlobal("_MainTex"), nullptr);
    }
    EXPECT_FLOAT_EQ(pass.monochromeMaterial()->GetFloat("_Weight"), 1.0f);

    // Nothing active: the buffer is still taken, submitted and given back.
    World::Get().FindObjectByName("Volume")->SetActive(false);
    VolumeManager::Update();
    RenderContext context(data);
    pass.Execute(context, data);
    // The context is new, so the count of one belongs to this call: a buffer holding just the
    // scope is submitted.
    EXPECT_EQ(context.executedCount(), 1);
    EXPECT_EQ(CommandBufferPool::inUseCount(), inUse);
}

TEST_F(PostProcessTest, FeatureBuildsItsPassOnceAndAimsItAtEachCamerasTarget) {
    auto feature = std::make_shared<MainRendererFeature>();
    RenderPassQueue queue;
    RenderingData data;
    // The pass is built when the renderer takes the feature. Until then the call has to leave the
    // queue empty and not fail on the missing pass.
    feature->AddRenderPasses(queue, data);  // not taken by the renderer yet
    EXPECT_TRUE(queue.passes().empty());

    Renderer::AddRendererFeature(feature);
    PostProcessPass* pass = feature->postProcessPass();
    ASSERT_NE(pass, nullptr);
    EXPECT_EQ(pass->renderPassEvent(), RenderPassEvent::BeforeRenderingPostProcessing);

    auto first = RenderTexture::Create(8, 8), second = RenderTexture::Create(4, 4);
    // The same pass object is queued for both targets, so its target has to be set anew each time;
    // otherwise the second camera would be drawn into the first one's texture.
    for (const auto& target : {first, second}) {
        queue.Clear();
        data.cameraColorTarget = RenderTargetIdentifier(target);
        feature->AddRenderPasses(queue, data);
        ASSERT_EQ(queue.passes().size(), 1u);
        EXPECT_EQ(queue.passes()[0], pass);
        EXPECT_EQ(pass->target(), RenderTargetIdentifier(target));
        // Normals and depth are requested even though no volume exists here, so the request does
        // not depend on hatching being active.
        EXPECT_TRUE(HasInput(pass->input(), RenderPassInput::Normal));
        EXPECT_TRUE(HasInput(pass->input(), RenderPassInput::Depth));
    }

    Renderer::RemoveRendererFeature(feature);
    // Removal cleans up the materials but leaves the pass itself alive, as the feature is still
    // held here; the pointer would otherwise dangle.
    EXPECT_EQ(pass->monochromeMaterial(), nullptr);
    EXPECT_EQ(pass->hatchingMaterial(), nullptr);
}

TEST_F(PostProcessTest, RendererRunsThePassOnlyForCamerasThatPostProcess) {
    auto feature = std::make_shared<MainRendererFeature>();
    Renderer::AddRendererFeature(feature);
    // There is no explicit Update in this test: RenderFrame has to blend the volumes itself before
    // the pass reads the stack.
    AddVolume<Monochrome>()->weight.SetValue(0.25f);
    auto* cam = GameObject::Create("Camera")->AddComponent<Camera>();
    cam->SetTargetTexture(RenderTexture::Create(16, 16));
    const auto& material = feature->postProcessPass()->monochromeMaterial();

    Renderer::RenderFrame();
    // A new camera has post-processing switched off, so the first frame leaves the material
    // untouched despite the active volume.
    EXPECT_EQ(material->FindProperty("_Weight"), nullptr);

    cam->SetRenderPostProcessing(true);
    Renderer::RenderFrame();
    EXPECT_FLOAT_EQ(material->GetFloat("_Weight"), 0.25f);
}

}  // namespace
