/*
 * Checks volume blending, the running of renderer features for each camera, and command buffers.
 * The volume tests set parameters on a Fade, call VolumeManager::Update and read the blended
 * result from the shared stack. The pipeline test adds a feature to the Renderer, steps the world
 * and compares what its pass noted for each camera. The command buffer test inspects the recorded
 * list first and executes it afterwards. Renderer, Screen, the volume stack and the buffer pool
 * are reached through static calls, so their state is not tied to one test object.
 */
#include <gtest/gtest.h>

#include "EngineFixture.h"
#include "engine/core/World.h"
#include "engine/platform/Screen.h"
#include "engine/render/Camera.h"
#include "engine/render/CommandBufferPool.h"
#include "engine/render/RenderContext.h"
#include "engine/render/Renderer.h"
#include "engine/render/Volume.h"
#include "engine/render/VolumeManager.h"

using namespace Engine;

namespace {

// A volume component with one parameter of each kind under test. Its defaults (0, white, 32) are
// what the blend gives where no volume overrides them, and a weight of 0 makes the blended
// component inactive.
class Fade : public VolumeComponent {
public:
    ClampedFloatParameter weight{0.0f, 0.0f, 1.0f};
    ColorParameter tint{Color::white()};
    FloatParameter scale{32.0f};
    Fade() {
        Register(weight);
        Register(tint);
        Register(scale);
    }
    bool IsActive() const override { return weight.value() > 0.0f; }
};

class VolumeTest : public TestSupport::EngineFixture {
protected:
    // The update comes after the base teardown, so the shared stack is blended again from the
    // volumes left by then and does not carry this test's values onward.
    void TearDown() override {
        EngineFixture::TearDown();
        VolumeManager::Update();
    }
    Volume* MakeVolume(float weight, float priority = 0.0f) {
        auto* v = GameObject::Create("Volume")->AddComponent<Volume>();
        v->SetWeight(weight);
        v->SetPriority(priority);
        return v;
    }
};

TEST_F(VolumeTest, OverriddenParametersBlendByWeightOthersKeepDefaults) {
    Fade* f = MakeVolume(0.5f)->Add<Fade>();
    // SetValue also switches the override on, as the clamping test checks, so weight joins the
    // blend without a further call.
    f->weight.SetValue(1.0f);
    f->tint.SetValue(Color::black());
    f->tint.SetOverrideState(false);  // set but not overridden: ignored
    VolumeManager::Update();
    Fade* blended = VolumeManager::stack().GetComponent<Fade>();
    // Halfway from the default 0 to 1, by the volume's weight of 0.5.
    EXPECT_FLOAT_EQ(blended->weight.value(), 0.5f);
    EXPECT_TRUE(blended->IsActive());
    EXPECT_EQ(blended->tint.value(), Color::white());
    EXPECT_FLOAT_EQ(blended->scale.value(), 32.0f);
}

TEST_F(VolumeTest, HigherPriorityBlendsLastAndInactiveVolumesDoNothing) {
    Fade* low = MakeVolume(1.0f, 0.0f)->Add<Fade>();
    low->weight.SetValue(0.2f);
    Volume* highVolume = MakeVolume(0.5f, 10.0f);
    highVolume->Add<Fade>()->weight.SetValue(1.0f);
    VolumeManager::Update();
    Fade* blended = VolumeManager::stack().GetComponent<Fade>();
    // The order matters: blending the high volume first would give 0.5, and the low one at full
    // weight would then replace it with 0.2.
    EXPECT_FLOAT_EQ(blended->weight.value(), 0.6f);  // 0.2 then halfway to 1

    // Two ways to drop out of the blend: disabling a whole volume, and deactivating a single
    // component inside an enabled one.
    highVolume->SetEnabled(false);
    low->SetActive(false);
    VolumeManager::Update();
    // The pointer fetched before the second update is read again, so the test relies on the stack
    // keeping the same Fade and rewriting its values.
    EXPECT_FLOAT_EQ(blended->weight.value(), 0.0f);
    EXPECT_FALSE(blended->IsActive());
}

TEST_F(VolumeTest, ClampedParametersStayInRange) {
    ClampedFloatParameter p(5.0f, 0.0f, 20.0f);
    p.SetValue(25.0f);
    EXPECT_FLOAT_EQ(p.value(), 20.0f);
    p.SetValue(-1.0f);
    EXPECT_FLOAT_EQ(p.value(), 0.0f);
    EXPECT_TRUE(p.overrideState());
    MakeVolume(1.0f)->SetWeight(3.0f);
    // A volume's own weight is clamped as well: 3 becomes 1.
    EXPECT_FLOAT_EQ(Volume::activeVolumes().back()->weight(), 1.0f);
}

// Records what the renderer tells passes, and draws through a command buffer.
class ProbePass : public RenderPass {
public:
    // Values copied out of RenderingData during Execute, so the test can compare them once the
    // frame is over.
    struct Seen {
        Camera* camera;
        bool post;
        int width, height;
        bool targetResolved;
    };
    std::vector<Seen> seen;
    ProbePass() : RenderPass(RenderPassEvent::BeforeRenderingPostProcessing) {}
    void Execute(RenderContext& context, const RenderingData& data) override {
        seen.push_back({data.camera, data.postProcessingEnabled, data.width, data.height,
                        context.Resolve(data.cameraColorTarget) != nullptr});
        // Cameras without post-processing are noted but draw nothing, so the command buffer path
        // runs just for those that have it.
        if (!data.postProcessingEnabled) return;
        CommandBuffer* cmd = CommandBufferPool::Get("probe");
        int id = Shader::PropertyToID("ProbeTemp");
        cmd->GetTemporaryRT(id, -1, -1);
        cmd->Blit(RenderTargetIdentifier::CameraTarget(), id);
        cmd->ReleaseTemporaryRT(id);
        context.ExecuteCommandBuffer(*cmd);
        // Returned after execution, once its commands are no longer needed. The test compares the
        // pool's in-use count around the frame, so a missing release would show there.
        CommandBufferPool::Release(cmd);
    }
};

class ProbeFeature : public RendererFeature {
public:
    ProbePass pass;
    int created = 0, disposed = 0;
    void Create() override { ++created; }
    // Queues the address of a member, so the feature has to outlive the frame that runs the pass;
    // the test's shared pointer holds it.
    void AddRenderPasses(RenderPassQueue& queue, const RenderingData&) override { queue.EnqueuePass(&pass); }
    void Dispose() override { ++disposed; }
};

TEST(RendererPipelineTest, FeaturesRunForEveryCameraOfTheStackHeadless) {
    Screen::SetResolution(540, 1170);
    Renderer::SetRenderScale(0.5f);
    auto feature = std::make_shared<ProbeFeature>();
    Renderer::AddRendererFeature(feature);
    Renderer::AddRendererFeature(feature);  // once only
    // Create runs on adding, before any frame, and the second add of the same feature does not
    // call it again.
    EXPECT_EQ(feature->created, 1);

    auto* base = GameObject::Create("Main")->AddComponent<Camera>();
    base->SetRenderPostProcessing(true);
    auto* overlay = GameObject::Create("UI")->AddComponent<Camera>();
    overlay->SetRenderType(CameraRenderType::Overlay);
    // The overlay is drawn through the base camera's stack and not a second time by itself, hence
    // three records for three cameras.
    base->cameraStack().push_back(overlay);
    auto* offscreen = GameObject::Create("Probe")->AddComponent<Camera>();
    offscreen->SetTargetTexture(RenderTexture::Create(16, 8));
    offscreen->SetDepth(-1);

    const int buffersBefore = CommandBufferPool::inUseCount();
    World::Get().Step(1.0f / 60.0f);
    ASSERT_EQ(feature->pass.seen.size(), 3u);
    // Depth order: the off-screen camera first, then the base and its overlay.
    EXPECT_EQ(feature->pass.seen[0].camera, offscreen);
    // A camera with a target texture takes that texture's size; the 0.5 render scale does not turn
    // 16 into 8.
    EXPECT_EQ(feature->pass.seen[0].width, 16);
    EXPECT_EQ(feature->pass.seen[1].camera, base);
    EXPECT_TRUE(feature->pass.seen[1].post);
    // 540 x 0.5 = 270 wide and 1170 x 0.5 = 585 high.
    EXPECT_EQ(feature->pass.seen[1].width, 270);  // the scaled scene buffer
    EXPECT_EQ(feature->pass.seen[1].height, 585);
    EXPECT_EQ(feature->pass.seen[2].camera, overlay);
    EXPECT_FALSE(feature->pass.seen[2].post);
    for (const auto& s : feature->pass.seen) EXPECT_TRUE(s.targetResolved);
    EXPECT_EQ(CommandBufferPool::inUseCount(), buffersBefore);
    EXPECT_EQ(Screen::width(), 540);  // the window keeps its size

    Renderer::RemoveRendererFeature(feature);
    EXPECT_EQ(feature->disposed, 1);
    // After removal another frame must add no records, so the count stays at 3.
    World::Get().Step(1.0f / 60.0f);
    EXPECT_EQ(feature->pass.seen.size(), 3u);
    Renderer::SetRenderScale(1.0f);
    EXPECT_THROW(Renderer::SetRenderScale(0.0f), std::invalid_argument);
    // This is a plain TEST with no fixture to clean up, so it clears its own objects from the
    // world.
    World::Reset();
}

TEST(CommandBufferTest, RecordsCommandsInOrderWithoutAContext) {
    CommandBuffer cmd("Render PostProcessing Effects");
    // No shader is needed, since the recording checks only compare the material pointer.
    auto mat = Material::Create(nullptr);
    int id = Shader::PropertyToID("KeepFrameBuffer");
    EXPECT_EQ(Shader::PropertyToID("KeepFrameBuffer"), id);
    EXPECT_EQ(Shader::IDToProperty(id), "KeepFrameBuffer");
    cmd.BeginSample("scope");
    cmd.GetTemporaryRT(id, 100, 50, 0, FilterMode::Point);
    cmd.SetGlobalTexture("_MainTex", id);
    cmd.Blit(RenderTargetIdentifier::CameraTarget(), id);
    cmd.Blit(id, RenderTargetIdentifier::CameraTarget(), mat, 0);
    cmd.ReleaseTemporaryRT(id);
    cmd.EndSample("scope");
    // Each call above adds one command, the sample markers included, so indices 3 and 4 are the
    // two blits.
    ASSERT_EQ(cmd.commandCount(), 7);
    EXPECT_EQ(cmd.commands()[3].type, CommandBuffer::Type::Blit);
    EXPECT_EQ(cmd.commands()[4].material, mat);
    EXPECT_EQ(cmd.commands()[4].source, RenderTargetIdentifier(id));

    // Run headless: temporaries come and go, and the global goes with its target.
    RenderingData data;
    data.cameraColorTarget = RenderTexture::Create(100, 50);
    {
        RenderContext context(data);
        context.ExecuteCommandBuffer(cmd);
        EXPECT_EQ(context.executedCount(), 1);
        // Read while the context still exists, so its destruction cannot be what removed the
        // global.
        EXPECT_EQ(Shader::FindGlobal("_MainTex"), nullptr);
    }
    cmd.Clear();
    EXPECT_EQ(cmd.commandCount(), 0);
}

}  // namespace
