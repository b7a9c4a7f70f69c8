// Drawing tests: they need a GL 3.3 context, made off-screen through SDL and
// Mesa; without one each test is skipped with the reason.
#include <SDL2/SDL.h>
#include <epoxy/gl.h>
#include <unistd.h>
#include <gtest/gtest.h>
#include <stb/stb_image.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <stdexcept>
#include <vector>

#include "EngineFixture.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/platform/CommandLine.h"
#include "engine/platform/Screen.h"
#include "engine/platform/SdlBackend.h"
#include "engine/render/Camera.h"
#include "engine/render/CommandBufferPool.h"
#include "engine/render/GraphicsDevice.h"
#include "engine/render/Light.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/RenderContext.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture2D.h"
#include "engine/render/ImageEffect.h"

using namespace Engine;

namespace {

// One window and GL context shared by all the drawing tests. CloseWindow below lets go of it once
// the last test has run.
std::unique_ptr<SdlBackend> g_backend;
// The reason the backend could not be made. Once it is filled, later suites do not try again and
// their tests are skipped with this text.
std::string g_why;

class GLTest : public TestSupport::EngineFixture {
protected:
    static void SetUpTestSuite() {
        // The suite set-up is inherited, so it runs again for StaticPictureTest. This check keeps
        // it from opening a second window, or from repeating an attempt that has already failed.
        if (g_backend || !g_why.empty()) return;
        try {
            SdlBackendOptions o;
            o.offscreen = true;
            o.width = 120;
            o.height = 200;
            g_backend = std::make_unique<SdlBackend>(o);
        } catch (const std::exception& e) {
            g_why = e.what();
        }
    }
    void SetUp() override {
        // A skip in SetUp keeps the test body from running, but TearDown still runs, so TearDown
        // must cope with there being no context.
        if (!g_backend) GTEST_SKIP() << "no off-screen GL context: " << g_why;
        Screen::SetResolution(120, 200);
    }
    void TearDown() override {
        EngineFixture::TearDown();
        // Features, render scale and ambient colour are static state of the engine, not part of
        // the world, so each is put back by hand. A test that changes another such setting has to
        // restore it as well.
        Renderer::ClearRendererFeatures();
        Renderer::SetRenderScale(1.0f);
        Light::SetAmbientColor(Color(0.2f, 0.2f, 0.2f, 1.0f));
    }

    static Camera* MakeCamera(Vector3 pos, Color background) {
        GameObject* o = GameObject::Create("Camera");
        o->transform()->SetPosition(pos);
        auto* cam = o->AddComponent<Camera>();
        // A solid clear to a known colour lets tests tell the background from what is drawn by
        // reading single pixels.
        cam->SetClearFlags(CameraClearFlags::SolidColor);
        cam->SetBackgroundColor(background);
        return cam;
    }
    static GameObject* MakeCube(Vector3 pos, std::shared_ptr<Material> material, int layer = 0) {
        GameObject* o = GameObject::Create("Cube");
        o->SetLayer(layer);
        o->transform()->SetPosition(pos);
        o->AddComponent<MeshFilter>()->SetSharedMesh(Mesh::CreateCube());
        o->AddComponent<MeshRenderer>()->SetSharedMaterial(std::move(material));
        return o;
    }
    static std::shared_ptr<Material> Lit(Color c) {
        auto m = Material::Create(Shader::Find("Shaders/Lit"));
        m->SetColor(c);
        return m;
    }
    // The light shines down and along +z. The cameras here stand at negative z and look along +z,
    // so the cube faces turned to them are lit. Tests find the object again by its name, "Sun".
    static void AddSun() {
        GameObject* o = GameObject::Create("Sun");
        o->transform()->SetRotation(Quaternion::LookRotation({0.3f, -0.5f, 1.0f}));
        o->AddComponent<Light>();
    }
};

TEST_F(GLTest, LitCubeFillsTheCentreAndTheClearColourTheCorner) {
    auto target = RenderTexture::Create(64, 64);
    Camera* cam = MakeCamera({0, 0, -3}, Color(0, 0, 1, 1));
    cam->SetTargetTexture(target);
    MakeCube(Vector3::zero(), Lit(Color::red()));
    AddSun();
    Renderer::RenderCamera(*cam);
    Color32 centre = target->ReadPixel(32, 32), corner = target->ReadPixel(1, 1);
    // Loose bounds, since the shade depends on the light's angle: clearly red is enough. The
    // corner shows the clear colour, which no lighting touches, and can be compared exactly.
    EXPECT_GT(centre.r, 150);
    EXPECT_LT(centre.g, 40);
    EXPECT_LT(centre.b, 40);
    EXPECT_EQ(corner, Color32(0, 0, 255, 255));
    EXPECT_GE(Renderer::drawCallCount(), 1);

    // Lighting shades: with the light off only the ambient part is left.
    Light::SetAmbientColor(Color::black());
    // With the ambient set to black above and the sun inactive, no light is left, so the red cube
    // must come out nearly black.
    World::Get().FindObjectByName("Sun")->SetActive(false);
    Renderer::RenderCamera(*cam);
    EXPECT_LT(target->ReadPixel(32, 32).r, 10);
}

// A room of static objects behind a moving one: the room is drawn once into
// the kept picture, and every frame looks as it does when all is drawn anew.
class StaticPictureTest : public GLTest {
protected:
    void SetUp() override {
        GLTest::SetUp();
        // GTEST_SKIP in the base SetUp returns only from that function. Without this check the
        // set-up would go on to build the scene with no GL context.
        if (IsSkipped()) return;
        target = RenderTexture::Create(64, 64);
        cam = MakeCamera({0, 0, -4}, Color(0, 0, 0.3f, 1));
        cam->SetTargetTexture(target);
        AddSun();
        GameObject* lamp = GameObject::Create("Lamp");
        lamp->transform()->SetPosition({0.5f, 0.5f, -1.5f});
        auto* point = lamp->AddComponent<Light>();
        point->SetType(LightType::Point);
        point->SetRange(4.0f);
        point->SetColor(Color(1.0f, 0.6f, 0.3f, 1));
        wallMaterial = Lit(Color(0.8f, 0.7f, 0.5f, 1));
        wallTexture = Texture2D::Create(4, 4, Color32(255, 255, 255, 255));
        wallMaterial->SetMainTexture(wallTexture);
        wall = MakeCube({0, 0, 2}, wallMaterial);
        // The wall is scaled to 6 by 6 and stands behind everything else, so the room fills much
        // of the view. The static flag on wall and post is what puts them in the kept picture; the
        // mover never gets it and is drawn on each render.
        wall->transform()->SetLocalScale({6, 6, 1});
        wall->SetStatic(true);
        post = MakeCube({-0.8f, -0.5f, 1}, Lit(Color(0.3f, 0.6f, 0.3f, 1)));
        post->SetStatic(true);
        mover = MakeCube({0.6f, 0.2f, 0}, Lit(Color::red()));
        mover->transform()->SetLocalScale({0.6f, 0.6f, 0.6f});
    }
    void TearDown() override {
        // Both and the tests switch this setting off for a while, and a failed assertion could
        // leave it off. It is static, so it is restored here for whichever test comes next.
        Renderer::SetKeepsStaticPicture(true);
        GLTest::TearDown();
    }
    // The picture with the kept room, then drawn all anew, as the frame would be.
    std::pair<std::vector<Color32>, std::vector<Color32>> Both() {
        // The kept picture has to be taken first: the second render runs with keeping switched
        // off, and switching it on again makes the next render build the room anew. Each call
        // therefore costs one build. Afterwards the target holds the fully drawn picture.
        Renderer::SetKeepsStaticPicture(true);
        Renderer::RenderCamera(*cam);
        std::vector<Color32> kept = target->ReadPixels();
        Renderer::SetKeepsStaticPicture(false);
        Renderer::RenderCamera(*cam);
        std::vector<Color32> fresh = target->ReadPixels();
        Renderer::SetKeepsStaticPicture(true);
        return {kept, fresh};
    }
    std::shared_ptr<RenderTexture> target;
    Camera* cam = nullptr;
    std::shared_ptr<Material> wallMaterial;
    std::shared_ptr<Texture2D> wallTexture;
    GameObject *wall = nullptr, *post = nullptr, *mover = nullptr;
};

TEST_F(StaticPictureTest, StillRoomIsDrawnOnceAndFramesLookAsWhenAllIsDrawn) {
    // The first frame builds the shaders; what is not built yet is not kept.
    Renderer::RenderCamera(*cam);
    // The second frame is the one that can keep the room, so builds are counted only after it.
    // Counting after the first would take this build for an unwanted one.
    Renderer::RenderCamera(*cam);
    const int builds = Renderer::staticPictureBuilds();
    // Draw calls add up over RenderCamera calls (a frame starts them at 0).
    int calls = Renderer::drawCallCount();
    Renderer::RenderCamera(*cam);
    EXPECT_EQ(Renderer::staticPictureBuilds(), builds) << "nothing changed: the picture is kept";
    // The counter runs on across renders, so the cost of one render is the difference between the
    // readings before and after it.
    const int keptCalls = Renderer::drawCallCount() - calls;
    Renderer::SetKeepsStaticPicture(false);
    calls = Renderer::drawCallCount();
    Renderer::RenderCamera(*cam);
    // The static objects are two cubes, wall and post, with one draw call each, so drawing
    // everything costs exactly two calls more than using the kept room.
    EXPECT_EQ(Renderer::drawCallCount() - calls, keptCalls + 2) << "wall and post come from the picture";
    Renderer::SetKeepsStaticPicture(true);

    // What moves is drawn over the kept room, in front of it and behind the
    // post, in the first frame after it moved: the depth it is tested against
    // is the room's, not what the frame before left (near the camera, then
    // deeper where it was).
    for (Vector3 at : {Vector3(0.6f, 0.2f, 0.0f), Vector3(-0.9f, -0.4f, 1.6f), Vector3(0.0f, 0.0f, -1.5f),
                       Vector3(0.0f, 0.0f, 1.2f)}) {
        SCOPED_TRACE(at.z);
        // Only the moving cube changes between the rounds, so one extra build per round comes from
        // switching the setting in Both, not from the movement.
        mover->transform()->SetPosition(at);
        const int before = Renderer::staticPictureBuilds();
        auto [kept, fresh] = Both();
        EXPECT_EQ(Renderer::staticPictureBuilds(), before + 1) << "turned off and on: drawn again once";
        // The pictures must agree in every pixel, with no tolerance. A wrong depth under the mover
        // would show as parts of it missing or wrongly covering the post.
        EXPECT_EQ(kept, fresh);
    }
    // Guards the comparisons above: two equally empty pictures would also be equal.
    EXPECT_NE(target->ReadPixel(32, 32), target->ReadPixel(2, 2)) << "the room is drawn";
}

TEST_F(StaticPictureTest, WhateverTheRoomIsDrawnFromChangingDrawsItAgain) {
    struct Change {
        const char* what;
        std::function<void()> apply;
    };
    // The changes are applied one after another and never undone, so each entry works on the scene
    // the earlier ones left. A new entry must still alter the visible picture at its place in the
    // list; hiding the post comes last because two earlier entries need it in view.
    const std::vector<Change> changes = {
        {"camera moved", [&] { cam->transform()->SetPosition({0.2f, 0, -4}); }},
        {"camera background", [&] { cam->SetBackgroundColor(Color(0.3f, 0, 0, 1)); }},
        {"light colour", [&] { World::Get().FindObjectByName("Lamp")->GetComponent<Light>()->SetColor(Color::green()); }},
        {"light moved", [&] { World::Get().FindObjectByName("Lamp")->transform()->SetPosition({-0.5f, 0, -1}); }},
        {"sun turned", [&] { World::Get().FindObjectByName("Sun")->transform()->SetRotation(Quaternion::Euler(60, -30, 0)); }},
        {"sun colour", [&] { World::Get().FindObjectByName("Sun")->GetComponent<Light>()->SetColor(Color(0.3f, 0.3f, 1, 1)); }},
        {"ambient", [&] { Light::SetAmbientColor(Color(0.4f, 0.1f, 0.1f, 1)); }},
        {"static object moved", [&] { post->transform()->SetPosition({-0.6f, -0.3f, 1}); }},
        {"material value", [&] { wallMaterial->SetColor(Color(0.2f, 0.5f, 0.9f, 1)); }},
        {"texture pixels", [&] {
             // Sixteen separate writes must still lead to a single rebuild. No upload call follows
             // them, so the next draw has to notice the new pixels by itself.
             for (int y = 0; y < 4; ++y)
                 for (int x = 0; x < 4; ++x) wallTexture->SetPixel(x, y, Color(0.5f, 1, 0.5f, 1));
         }},
        {"mesh data", [&] {
             // This gives the post another mesh object. Editing the data of a mesh in place is
             // covered by ChangedMeshDataReachesTheNextDraw.
             auto mesh = Mesh::CreateSphere(0.7f);
             post->GetComponent<MeshFilter>()->SetSharedMesh(mesh);
         }},
        {"static object hidden", [&] { post->SetActive(false); }},
    };
    for (const Change& c : changes) {
        SCOPED_TRACE(c.what);
        // Brings the kept room up to date before the count is read. The end of the previous round
        // switched the setting off and on, and the rebuild caused by that must not be counted
        // against the change under test.
        Renderer::RenderCamera(*cam);
        const std::vector<Color32> was = target->ReadPixels();
        const int builds = Renderer::staticPictureBuilds();
        c.apply();
        Renderer::RenderCamera(*cam);
        EXPECT_EQ(Renderer::staticPictureBuilds(), builds + 1);
        const std::vector<Color32> now = target->ReadPixels();
        // A change that does not show would prove nothing: an outdated room would then pass the
        // comparison with the full drawing below.
        EXPECT_NE(now, was) << "the change shows";
        Renderer::SetKeepsStaticPicture(false);
        Renderer::RenderCamera(*cam);
        EXPECT_EQ(target->ReadPixels(), now) << "as when all is drawn anew";
        Renderer::SetKeepsStaticPicture(true);
    }
}

TEST_F(GLTest, UntexturedLitDrawsAsLitWithItsWhiteDefaultTexture) {
    auto target = RenderTexture::Create(64, 64);
    Camera* cam = MakeCamera({0, 0, -3}, Color(0, 0, 0.2f, 1));
    cam->SetTargetTexture(target);
    AddSun();
    GameObject* lamp = GameObject::Create("Lamp");
    lamp->transform()->SetPosition({0.7f, 0.4f, -1.2f});
    auto* point = lamp->AddComponent<Light>();
    point->SetType(LightType::Point);
    point->SetRange(3.0f);
    // The cube starts without a material; the loop gives it one before each render, so both
    // shaders draw the very same object.
    GameObject* cube = MakeCube(Vector3::zero(), nullptr);
    // Turning the cube shows faces at different angles to the lights, so the two shaders are
    // compared over a range of diffuse and specular values, not on one flat face.
    cube->transform()->SetRotation(Quaternion::Euler(20, 35, 0));
    std::vector<std::vector<Color32>> pictures;
    for (const char* shader : {"Shaders/Lit", "Shaders/LitUntextured"}) {
        auto m = Material::Create(Shader::Find(shader));
        m->SetColor(Color(0.8f, 0.45f, 0.3f, 1));
        // Both materials get the same specular values, which brings the highlight terms into the
        // comparison as well.
        m->SetFloat("_Specular", 0.4f);
        m->SetFloat("_Glossiness", 24.0f);
        cube->GetComponent<MeshRenderer>()->SetSharedMaterial(m);
        Renderer::RenderCamera(*cam);
        pictures.push_back(target->ReadPixels());
    }
    // The whole pictures must match exactly, so a change to the lighting in one shader has to be
    // made in the other too.
    EXPECT_EQ(pictures[0], pictures[1]);
    EXPECT_NE(target->ReadPixel(32, 32), target->ReadPixel(1, 1)) << "the cube is drawn";
}

TEST_F(GLTest, ChangedMeshDataReachesTheNextDraw) {
    auto target = RenderTexture::Create(32, 32);
    Camera* cam = MakeCamera({0, 0, -3}, Color::black());
    cam->SetTargetTexture(target);
    GameObject* cube = MakeCube(Vector3::zero(), Material::Create(Shader::Find("Shaders/Unlit")));
    auto mesh = cube->GetComponent<MeshFilter>()->sharedMesh();
    // One colour per vertex is needed, hence the vertex count. The material colour is left alone,
    // so the pixel read back shows the vertex colour directly.
    mesh->SetColors(std::vector<Color>(static_cast<std::size_t>(mesh->vertexCount()), Color::green()));
    Renderer::RenderCamera(*cam);
    EXPECT_EQ(target->ReadPixel(16, 16), Color32(0, 255, 0, 255));
    // The same mesh object is edited in place, and neither the filter nor the renderer is touched.
    // The draw has to see that the data changed, not that the mesh was replaced; a stale GPU
    // buffer would still give green.
    mesh->SetColors(std::vector<Color>(static_cast<std::size_t>(mesh->vertexCount()), Color::blue()));
    Renderer::RenderCamera(*cam);
    EXPECT_EQ(target->ReadPixel(16, 16), Color32(0, 0, 255, 255));
}

TEST_F(GLTest, BrokenOrMissingShadersDrawMagentaAndSayWhy) {
    LogCapture log;
    auto target = RenderTexture::Create(32, 32);
    Camera* cam = MakeCamera({0, 0, -3}, Color::black());
    cam->SetTargetTexture(target);
    // The vertex half is valid GLSL and only the fragment half calls an undeclared function. The
    // log must therefore carry both the shader's name and the compiler's text for the part that
    // failed.
    auto broken = Shader::FromCombinedSource("Test/Broken", "#ifdef VERTEX\nvoid main() { gl_Position = vec4(0); }\n"
                                                            "#endif\n#ifdef FRAGMENT\nvoid main() { nonsense(); }\n#endif\n");
    GameObject* cube = MakeCube(Vector3::zero(), Material::Create(broken));
    Renderer::RenderCamera(*cam);
    EXPECT_EQ(target->ReadPixel(16, 16), Color32(255, 0, 255, 255));
    EXPECT_FALSE(broken->isSupported());
    EXPECT_TRUE(log.Contains(LogLevel::Error, "Test/Broken"));
    EXPECT_TRUE(log.Contains(LogLevel::Error, "nonsense"));  // the compiler's own words
    Renderer::RenderCamera(*cam);
    EXPECT_EQ(log.Count(LogLevel::Error), 1);  // said once, not every frame

    // This shader name has no source at all. Finding it and making a material of it must still
    // work, and the cube shows magenta as with the broken one.
    cube->GetComponent<MeshRenderer>()->SetSharedMaterial(Material::Create(Shader::Find("Shaders/Nope")));
    Renderer::RenderCamera(*cam);
    EXPECT_EQ(target->ReadPixel(16, 16), Color32(255, 0, 255, 255));
}

// Every shader of the game's content builds with its shared includes, under
// the GLSL version the renderer asks for.
TEST_F(GLTest, EveryContentShaderCompilesAndLinks) {
    namespace fs = std::filesystem;
    // The shaders are read from the source tree, whose path comes from the VORNIK_SOURCE_DIR
    // macro, so the test does not depend on the working directory.
    const fs::path root = fs::path(VORNIK_SOURCE_DIR) / "content";
    int count = 0;
    for (const auto& entry : fs::recursive_directory_iterator(root / "Shaders")) {
        if (entry.path().extension() != ".glsl") continue;
        // Turns a file path into the name Shader::Find takes: content/Shaders/Lit.glsl becomes
        // Shaders/Lit, relative to the content folder, without the extension and with forward
        // slashes.
        std::string name = fs::relative(entry.path(), root).replace_extension().generic_string();
        SCOPED_TRACE(name);
        // A fresh capture for each shader, so that the error count of 0 below speaks of this one
        // alone.
        LogCapture log;
        auto shader = Shader::Find(name);
        ASSERT_NE(shader, nullptr);
        EXPECT_TRUE(shader->Use());
        EXPECT_EQ(log.Count(LogLevel::Error), 0);
        ++count;
    }
    // Without a lower bound the test would pass on an empty folder, having checked nothing.
    EXPECT_GE(count, 8);
}

TEST_F(GLTest, OverlayCamerasDrawOverTheBaseClearingDepthOnly) {
    Camera* base = MakeCamera({0, 0, -3}, Color(0, 0, 1, 1));
    // The masks split the scene by layer: bit 5 is the only one the overlay sees and the only one
    // the base leaves out. The green cube on layer 5 can thus reach the picture through the
    // overlay alone.
    base->SetCullingMask(~(1 << 5));
    Camera* overlay = MakeCamera({0, 0, -3}, Color(1, 1, 0, 1));
    overlay->SetRenderType(CameraRenderType::Overlay);
    overlay->SetCullingMask(1 << 5);
    // The overlay is drawn as part of the base camera's stack. The stack takes a plain pointer, so
    // the overlay must exist for as long as the base is drawn with it.
    base->cameraStack().push_back(overlay);
    // A big cube in the base view hides a smaller one that only the overlay sees.
    GameObject* wall = MakeCube({0, 0, 0}, Material::Create(Shader::Find("Shaders/Unlit")));
    wall->transform()->SetLocalScale({0.5f, 0.5f, 0.5f});
    wall->transform()->SetPosition({0, 0.6f, -1});
    auto green = Material::Create(Shader::Find("Shaders/Unlit"));
    green->SetColor(Color::green());
    MakeCube({0, 0, 1}, green, 5)->transform()->SetLocalScale({0.3f, 0.3f, 0.3f});
    Renderer::RenderFrame();
    auto frame = Renderer::frameTexture();
    ASSERT_TRUE(frame);
    EXPECT_EQ(frame->ReadPixel(60, 100), Color32(0, 255, 0, 255));  // overlay's cube
    // The overlay's own background is yellow, so if it cleared colour as well as depth this pixel
    // would read 255, 255, 0.
    EXPECT_EQ(frame->ReadPixel(2, 2), Color32(0, 0, 255, 255));     // base's background kept
}

// Inverts the camera's picture through a temporary, the way effects do.
class InvertPass : public RenderPass {
public:
    // The vertex stage passes positions straight to clip space, so the blit's geometry covers the
    // target without a camera. Nothing sets _Weight, so its initial value of 1.0 gives a full
    // inversion. The material is made together with the pass, when the test is already running.
    std::shared_ptr<Material> material = Material::Create(Shader::FromCombinedSource("Test/Invert", R"(
#pragma cull off
#ifdef VERTEX
in vec3 a_Position;
in vec2 a_TexCoord;
out vec2 uv;
void main() { uv = a_TexCoord; gl_Position = vec4(a_Position.xy, 0.0, 1.0); }
#endif
#ifdef FRAGMENT
uniform sampler2D _MainTex;
uniform float _Weight = 1.0;
in vec2 uv;
out vec4 fragColor;
void main() { vec4 c = texture(_MainTex, uv); fragColor = vec4(mix(c.rgb, 1.0 - c.rgb, _Weight), 1.0); }
#endif
)"));
    void Execute(RenderContext& context, const RenderingData& data) override {
        // The test relies on this: its first render leaves post-processing off and must show the
        // plain colour although the feature is installed.
        if (!data.postProcessingEnabled) return;
        CommandBuffer* cmd = CommandBufferPool::Get("invert");
        int id = Shader::PropertyToID("KeepFrameBuffer");
        // GL leaves it undefined to sample a texture while drawing into it. The camera's picture
        // is therefore copied to a temporary of the same size first, then drawn back from there
        // through the material. Point filtering keeps the copy exact, and the temporary is
        // released only after the second blit has read it.
        cmd->GetTemporaryRT(id, data.width, data.height, 0, FilterMode::Point);
        cmd->Blit(RenderTargetIdentifier::CameraTarget(), id);
        cmd->Blit(id, RenderTargetIdentifier::CameraTarget(), material, 0);
        cmd->ReleaseTemporaryRT(id);
        context.ExecuteCommandBuffer(*cmd);
        // The buffer came from the pool and goes back only after its commands have been executed;
        // a path that returns between the two calls would have to release it too.
        CommandBufferPool::Release(cmd);
    }
};

class InvertFeature : public RendererFeature {
public:
    // The queue is given the address of this member, so the feature must outlive the drawing of
    // the frame. The shared pointer handed to the renderer sees to that until the features are
    // cleared.
    InvertPass pass;
    void AddRenderPasses(RenderPassQueue& queue, const RenderingData&) override { queue.EnqueuePass(&pass); }
};

TEST_F(GLTest, BlitThroughAMaterialInvertsTheCamerasPicture) {
    auto target = RenderTexture::Create(16, 16);
    Camera* cam = MakeCamera({0, 0, -3}, Color(0.2f, 0.4f, 0.6f, 1));
    cam->SetTargetTexture(target);
    Renderer::AddRendererFeature(std::make_shared<InvertFeature>());
    Renderer::RenderCamera(*cam);
    Color32 plain = target->ReadPixel(8, 8);
    // No object is in the scene, so the pixel is the clear colour: 0.2 * 255 = 51, and likewise
    // 102 and 153 for the other channels. Inverted they become 204, 153 and 102; one step either
    // way is left for rounding.
    EXPECT_NEAR(plain.r, 51, 1);
    cam->SetRenderPostProcessing(true);
    Renderer::RenderCamera(*cam);
    Color32 inverted = target->ReadPixel(8, 8);
    EXPECT_NEAR(inverted.r, 255 - 51, 1);
    EXPECT_NEAR(inverted.g, 255 - 102, 1);
    EXPECT_NEAR(inverted.b, 255 - 153, 1);
}

TEST_F(GLTest, RenderScaleShrinksTheSceneBufferNotTheFrame) {
    MakeCamera({0, 0, -3}, Color(0, 0, 1, 1));
    auto white = Material::Create(Shader::Find("Shaders/Unlit"));
    MakeCube(Vector3::zero(), white);
    Renderer::SetRenderScale(0.5f);
    Renderer::RenderFrame();
    // Half of the 120 by 200 screen is 60 by 100. The frame and the reported screen size below
    // must keep the full values.
    EXPECT_EQ(Renderer::sceneWidth(), 60);
    EXPECT_EQ(Renderer::sceneHeight(), 100);
    auto frame = Renderer::frameTexture();
    ASSERT_TRUE(frame);
    EXPECT_EQ(frame->width(), 120);
    EXPECT_EQ(frame->height(), 200);
    EXPECT_EQ(Screen::width(), 120);
    EXPECT_EQ(frame->ReadPixel(60, 100), Color32(255, 255, 255, 255));  // the cube, scaled up
    EXPECT_EQ(frame->ReadPixel(1, 1), Color32(0, 0, 255, 255));
}

// A scaled scene with nothing drawn over it at window size goes to the window
// in one scaling copy, and the window-size frame is made only when asked for:
// the window must show what that frame holds.
TEST_F(GLTest, WindowShowsTheScaledSceneAsTheFrameCopyHoldsIt) {
    MakeCamera({0, 0, -3}, Color(0.1f, 0.2f, 0.6f, 1));
    GameObject* cube = MakeCube(Vector3::zero(), Lit(Color(1.0f, 0.6f, 0.2f, 1)));
    cube->transform()->SetRotation(Quaternion::Euler(30, 40, 10));  // shaded faces and slanted edges to filter
    AddSun();
    Renderer::SetRenderScale(0.5f);
    Renderer::RenderFrame();
    // Present comes before frameTexture on purpose. Asking for the frame first would make the
    // window-size copy, and the direct scaling to the window would not be what is tested.
    Renderer::Present(120, 200);
    std::vector<Color32> window(120 * 200);
    // Framebuffer 0 is the window's own. The pixels are read from the back buffer, where the
    // picture was drawn; the read fills the vector directly, so Color32 has to be four packed
    // bytes in RGBA order.
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    glReadBuffer(GL_BACK);
    glReadPixels(0, 0, 120, 200, GL_RGBA, GL_UNSIGNED_BYTE, window.data());

    auto frame = Renderer::frameTexture();
    ASSERT_TRUE(frame);
    const std::vector<Color32> copy = frame->ReadPixels();
    ASSERT_EQ(copy.size(), window.size());
    int worst = 0, differing = 0;
    for (std::size_t i = 0; i < copy.size(); ++i) {
        // Only the colour channels are compared; alpha is left out, since the window's may differ
        // from the frame's.
        const int d = std::max({std::abs(copy[i].r - window[i].r), std::abs(copy[i].g - window[i].g),
                                std::abs(copy[i].b - window[i].b)});
        worst = std::max(worst, d);
        differing += d > 0;
    }
    // Two routes through the scaling may round differently, so one step of 255 is allowed. The
    // number of differing pixels only helps to read a failure.
    EXPECT_LE(worst, 1) << differing << " pixels differ";
    // Index 100 * 120 + 60 is the pixel at x = 60, y = 100, the middle of the picture, and is set
    // against one on the bottom edge.
    EXPECT_NE(copy[100 * 120 + 60], copy[1]);  // the cube is there, not only the clear colour
}

TEST_F(GLTest, ParticlesAreDrawnAsQuadsFacingTheCamera) {
    auto target = RenderTexture::Create(32, 32);
    Camera* cam = MakeCamera({0, 0, -5}, Color::black());
    cam->SetTargetTexture(target);
    // The object starts inactive so that all settings are in place before the system begins to
    // play. Activated first, it could start with the default emission.
    GameObject* o = GameObject::Create("Sparks", GameObject::Options{.active = false});
    auto* ps = o->AddComponent<ParticleSystem>();
    ps->main().startSpeed = 0.0f;
    ps->main().startSize = 2.0f;
    ps->main().startColor = Color::green();
    // With no steady rate, the burst of 3 at time 0 is the only source. Zero speed and zero radius
    // keep the particles at the origin, in the middle of the view, so both the count and the pixel
    // are predictable.
    ps->emission().rateOverTime = 0.0f;
    ps->shape().radius = 0.0f;
    ps->emission().bursts = {{0.0f, 3}};
    o->SetActive(true);
    // A single step of a sixtieth of a second is enough for the burst at time 0 to be emitted;
    // rendering alone does not advance the particles.
    World::Get().Step(1.0f / 60.0f);
    ASSERT_EQ(ps->particleCount(), 3);
    Renderer::RenderCamera(*cam);
    Color32 c = target->ReadPixel(16, 16);
    EXPECT_GT(c.g, 200);
    EXPECT_LT(c.r, 20);
    EXPECT_EQ(target->ReadPixel(0, 0), Color32(0, 0, 0, 255));
}

TEST_F(GLTest, ScreenshotsWriteTheFrameAsAPng) {
    MakeCamera({0, 0, -3}, Color(0, 0, 1, 0));  // a transparent clear still gives an opaque picture
    MakeCube(Vector3::zero(), Lit(Color::white()));
    AddSun();
    // The process id in the name keeps test runs going on at the same time from writing to the
    // same file.
    const std::string path = (std::filesystem::temp_directory_path() /
                              ("vornik_render_test_" + std::to_string(getpid()) + ".png")).string();
    // Removes a leftover from an earlier run, which could otherwise be loaded in place of a
    // picture that was never written.
    std::filesystem::remove(path);
    Renderer::RequestScreenshot({path, 0.0f});
    // The request only waits in a list; the step is what draws the frame and writes the file,
    // after which the count of pending requests must be back at 0.
    World::Get().Step(1.0f / 60.0f);
    EXPECT_EQ(Renderer::pendingScreenshots(), 0);
    int w = 0, h = 0, n = 0;
    // The last argument asks for 4 channels whatever the file holds, so the offsets below can
    // count 4 bytes per pixel.
    unsigned char* pixels = stbi_load(path.c_str(), &w, &h, &n, 4);
    ASSERT_NE(pixels, nullptr) << "no PNG at " << path;
    EXPECT_EQ(w, 120);
    EXPECT_EQ(h, 200);
    // Top-left is background, the middle is the cube: the picture is not blank.
    EXPECT_EQ(pixels[0], 0);
    EXPECT_EQ(pixels[2], 255);
    EXPECT_EQ(pixels[3], 255);
    // Row 100, column 60 is byte (100 * 120 + 60) * 4 = 48240. A white cube under a light without
    // a tint stays grey, so red and green must be equal, however bright the face is.
    const unsigned char* mid = pixels + (static_cast<std::size_t>(100) * 120 + 60) * 4;
    EXPECT_GT(mid[0], 50);
    EXPECT_EQ(mid[0], mid[1]);
    stbi_image_free(pixels);
    std::filesystem::remove(path);
}

TEST_F(GLTest, MouseTouchAndKeysReachInputWithYUp) {
    Input::Reset();
    SDL_Event e{};
    e.type = SDL_MOUSEBUTTONDOWN;
    e.button.button = SDL_BUTTON_LEFT;
    // SDL marks mouse events it makes up from touches with a special id in this field; 0 makes
    // this one an ordinary mouse press.
    e.button.which = 0;
    e.button.x = 10;
    e.button.y = 20;
    EXPECT_TRUE(g_backend->HandleEvent(e));
    SDL_Event f{};
    f.type = SDL_FINGERDOWN;
    f.tfinger.fingerId = 42;
    // SDL gives touch positions as fractions of the window, measured from the top. A y of 0.25 is
    // thus 0.75 of the height once y points up.
    f.tfinger.x = 0.5f;
    f.tfinger.y = 0.25f;
    g_backend->HandleEvent(f);
    SDL_Event k{};
    k.type = SDL_KEYDOWN;
    k.key.keysym.scancode = SDL_SCANCODE_LSHIFT;
    g_backend->HandleEvent(k);
    // Events are handed over first and read after this call, which begins the input frame they are
    // seen in. The order of the pointer events is kept: mouse first, then touch.
    Input::BeginFrame();
    ASSERT_EQ(Input::pointerEvents().size(), 2u);
    // Mouse positions come in window units while Input works in drawable pixels, and this is the
    // factor between them. Where the two sizes agree it is 1, and the press at y = 20 in a window
    // 200 high lands at 180.
    const float sx = static_cast<float>(g_backend->drawableWidth()) / 120.0f;
    EXPECT_EQ(Input::pointerEvents()[0].phase, PointerPhase::Down);
    EXPECT_FLOAT_EQ(Input::pointerEvents()[0].position.x, 10.0f * sx);
    EXPECT_FLOAT_EQ(Input::pointerEvents()[0].position.y, g_backend->drawableHeight() - 20.0f * sx);
    EXPECT_EQ(Input::pointerEvents()[1].pointerId, 0);  // the first touch is pointer 0
    EXPECT_FLOAT_EQ(Input::pointerEvents()[1].position.y, g_backend->drawableHeight() * 0.75f);
    EXPECT_TRUE(Input::GetKeyDown(KeyCode::LeftShift));
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    // False is the answer that tells the caller to stop; the mouse press above returned true.
    EXPECT_FALSE(g_backend->HandleEvent(quit));
    // Shift and both pointers are still down, so the state is cleared before the next test.
    Input::Reset();
}

TEST(WindowOptionsTest, WindowSizeTextIsWidthByHeight) {
    EXPECT_EQ(SdlBackendOptions::ParseWindowSize("540x1170"), std::make_pair(540, 1170));
    EXPECT_EQ(SdlBackendOptions::ParseWindowSize("720X1280"), std::make_pair(720, 1280));
    // Refused are an empty text, a missing side, a zero or negative side, stray letters after the
    // number and a side far too large. Failure comes back as an empty optional, not as an
    // exception.
    for (const char* bad : {"", "540", "x1170", "540x", "0x100", "-5x100", "12ax100", "999999x10"})
        EXPECT_FALSE(SdlBackendOptions::ParseWindowSize(bad).has_value()) << bad;
}

TEST(WindowOptionsTest, FlagsFillTheOptions) {
    CommandLine flags;
    // The order is fixed: the flags are declared, then the arguments parsed, then the options
    // read. The argument count includes the program name in first place.
    SdlBackendOptions::DeclareFlags(flags);
    const char* argv[] = {"game", "--window", "720x1560", "--safe-area", "--offscreen"};
    flags.Parse(5, argv);
    SdlBackendOptions o = SdlBackendOptions::FromFlags(flags);
    EXPECT_EQ(o.width, 720);
    EXPECT_EQ(o.height, 1560);
    EXPECT_TRUE(o.simulateSafeArea);
    EXPECT_TRUE(o.offscreen);
    EXPECT_FALSE(o.fullscreen);
    CommandLine bad;
    SdlBackendOptions::DeclareFlags(bad);
    const char* badArgv[] = {"game", "--window", "big"};
    bad.Parse(3, badArgv);
    // The parser takes "big" as a plain text value; only the conversion to options finds that it
    // is no size. Parse stands outside the check, so an exception there would fail the test.
    EXPECT_THROW(SdlBackendOptions::FromFlags(bad), std::invalid_argument);
}

TEST(WindowOptionsTest, AWindowSizeOutsideItsRangeIsAnErrorNamingFlagAndRange) {
    // The game draws at half size and more: a window of a few pixels has no
    // picture to draw into, a huge one no texture to draw it in.
    for (const char* size : {"1x1", "63x1170", "540x63", "4097x1170", "540x99999"}) {
        SCOPED_TRACE(size);
        CommandLine flags;
        SdlBackendOptions::DeclareFlags(flags);
        const char* argv[] = {"game", "--window", size};
        flags.Parse(3, argv);
        try {
            SdlBackendOptions::FromFlags(flags);
            // Reached only if no exception was thrown. Without it an accepted size would pass
            // unnoticed, as the message is checked in the handler alone.
            ADD_FAILURE() << "accepted";
        } catch (const std::invalid_argument& e) {
            // The sizes 63 and 4097 lie one step outside the range on either side. The message has
            // to repeat the text as the user typed it.
            EXPECT_NE(std::string(e.what()).find("flag '--window' needs WIDTHxHEIGHT, each from 64 to 4096 pixels, got '" +
                                                 std::string(size) + "'"),
                      std::string::npos)
                << e.what();
        }
    }
    CommandLine flags;
    SdlBackendOptions::DeclareFlags(flags);
    // Both limits belong to the range, and this one size tries the lowest width and the greatest
    // height together.
    const char* argv[] = {"game", "--window", "64x4096"};
    flags.Parse(3, argv);
    SdlBackendOptions o = SdlBackendOptions::FromFlags(flags);
    EXPECT_EQ(o.width, 64);
    EXPECT_EQ(o.height, 4096);
}

TEST(WindowOptionsTest, SimulatedSafeAreaKeepsClearOfNotchAndBar) {
    SdlBackend::ApplySimulatedSafeArea(540, 1170);
    Rect safe = Screen::safeArea();
    EXPECT_GT(safe.y, 0.0f);                 // above the home bar
    EXPECT_LT(safe.yMax(), 1170.0f - 40.0f); // below the notch
    // The margin at the top, 1170 less the upper edge, must be larger than the one at the bottom.
    // The width stays whole, so the sides have no margin.
    EXPECT_GT(1170.0f - safe.yMax(), safe.y);
    EXPECT_EQ(safe.width, 540.0f);
    // The safe area is static state of Screen and no fixture clears it here.
    Screen::Reset();
}

// This does not use the GLTest fixture, so it also runs where no context could be made; both
// causes of failure must log the path.
TEST(CaptureTest, AFailedCaptureSaysWhichFile) {
    // Headless there is no frame; with a context the folder does not exist.
    LogCapture log;
    EXPECT_FALSE(Renderer::CaptureFrame("/nonexistent-folder/shot.png"));
    EXPECT_TRUE(log.Contains(LogLevel::Error, "/nonexistent-folder/shot.png"));
}

}  // namespace

// The window must close before the process exits, while GL is still loaded.
class CloseWindow : public ::testing::Environment {
public:
    // Googletest calls this after the last test and before RUN_ALL_TESTS returns, while a global
    // unique_ptr would be destroyed only at exit.
    void TearDown() override { g_backend.reset(); }
};
// The variable exists so that the registration runs during static initialisation, before main
// starts the tests. Googletest owns the object and deletes it, so nothing else may.
const auto* const g_closeWindow = ::testing::AddGlobalTestEnvironment(new CloseWindow);

namespace {

// Shows one of the camera's extra textures in place of its picture.
class ShowInputPass : public RenderPass {
public:
    std::string global;
    std::shared_ptr<Material> material;
    // The name is written into the shader source as the sampler's name, so it must be a valid GLSL
    // identifier and the same as the global texture's. The body reads the member, because the
    // parameter has been moved from by then.
    explicit ShowInputPass(std::string name) : global(std::move(name)) {
        ConfigureInput(RenderPassInput::Depth | RenderPassInput::Normal);
        material = Material::Create(Shader::FromCombinedSource("Test/Show", "#pragma cull off\n"
            "#ifdef VERTEX\nin vec3 a_Position;\nin vec2 a_TexCoord;\nout vec2 uv;\n"
            "void main() { uv = a_TexCoord; gl_Position = vec4(a_Position.xy, 0.0, 1.0); }\n#endif\n"
            "#ifdef FRAGMENT\nuniform sampler2D " + global + ";\nin vec2 uv;\nout vec4 fragColor;\n"
            "void main() { fragColor = vec4(texture(" + global + ", uv).rgb, 1.0); }\n#endif\n"));
    }
    void Execute(RenderContext& context, const RenderingData&) override {
        CommandBuffer cmd;
        // Source and destination may be the same here, unlike in InvertPass: the shader never
        // samples _MainTex, only the global texture, so it does not read what it is drawing into.
        cmd.Blit(RenderTargetIdentifier::CameraTarget(), RenderTargetIdentifier::CameraTarget(), material);
        context.ExecuteCommandBuffer(cmd);
    }
};

class ShowInputFeature : public RendererFeature {
public:
    ShowInputPass pass;
    explicit ShowInputFeature(std::string name) : pass(std::move(name)) {}
    void AddRenderPasses(RenderPassQueue& queue, const RenderingData&) override { queue.EnqueuePass(&pass); }
};

TEST_F(GLTest, PassesAskingForDepthAndNormalsGetThem) {
    auto target = RenderTexture::Create(32, 32, 24);
    Camera* cam = MakeCamera({0, 0, -3}, Color::black());
    cam->SetTargetTexture(target);
    MakeCube(Vector3::zero(), Lit(Color::white()));

    Renderer::AddRendererFeature(std::make_shared<ShowInputFeature>("_CameraNormalsTexture"));
    Renderer::RenderCamera(*cam);
    // The face seen head-on has the view-space normal (0, 0, -1).
    Color32 n = target->ReadPixel(16, 16);
    // Normals are stored with -1 to 1 mapped onto 0 to 1. The normal (0, 0, -1) becomes (0.5, 0.5,
    // 0), which reads as about 128, 128 and 0.
    EXPECT_NEAR(n.r, 128, 2);
    EXPECT_NEAR(n.g, 128, 2);
    EXPECT_EQ(n.b, 0);
    EXPECT_EQ(target->ReadPixel(0, 0), Color32(0, 0, 0, 255));
    EXPECT_EQ(Shader::FindGlobal("_CameraNormalsTexture"), nullptr);  // only while the camera draws

    // The first feature has to go, or its pass would also draw over the picture in the same
    // render.
    Renderer::ClearRendererFeatures();
    Renderer::AddRendererFeature(std::make_shared<ShowInputFeature>("_CameraDepthTexture"));
    Renderer::RenderCamera(*cam);
    // Depth runs from 0 at the near plane to 1 at the far plane, so an empty pixel reads 255 and
    // the cube must read less.
    EXPECT_EQ(target->ReadPixel(0, 0).r, 255);  // nothing drawn: the far plane
    EXPECT_LT(target->ReadPixel(16, 16).r, 250);
}

}  // namespace

namespace {

TEST_F(GLTest, CamerasFillOnlyTheirViewportRects) {
    Camera* left = MakeCamera({0, 0, -3}, Color::red());
    // On the 120 pixel wide screen the left camera covers x from 0 to 59 and the right one the
    // rest. The pixels read at 10 and 110 lie well inside each half.
    left->SetRect(Rect(0, 0, 0.5f, 1));
    Camera* right = MakeCamera({0, 0, -3}, Color::green());
    right->SetRect(Rect(0.5f, 0, 0.5f, 1));
    right->SetDepth(1);
    Camera* none = MakeCamera({0, 0, -3}, Color::blue());
    // This camera covers the whole screen and, with the greatest depth, comes last. If it cleared
    // anything, both halves would turn blue.
    none->SetClearFlags(CameraClearFlags::Nothing);  // draws over what is there
    none->SetDepth(2);
    Renderer::RenderFrame();
    auto frame = Renderer::frameTexture();
    ASSERT_TRUE(frame);
    EXPECT_EQ(frame->ReadPixel(10, 100), Color32(255, 0, 0, 255));
    EXPECT_EQ(frame->ReadPixel(110, 100), Color32(0, 255, 0, 255));
}

}  // namespace

namespace {

// Each call compiles a new shader and makes a new material, so two effects on one camera share
// nothing.
std::shared_ptr<Material> InvertMaterial() {
    return Material::Create(Shader::FromCombinedSource("Test/InvertEffect", R"(
#pragma cull off
#ifdef VERTEX
in vec3 a_Position;
in vec2 a_TexCoord;
out vec2 uv;
void main() { uv = a_TexCoord; gl_Position = vec4(a_Position.xy, 0.0, 1.0); }
#endif
#ifdef FRAGMENT
uniform sampler2D _MainTex;
in vec2 uv;
out vec4 fragColor;
void main() { vec4 c = texture(_MainTex, uv); fragColor = vec4(1.0 - c.rgb, 1.0); }
#endif
)"));
}

// The smallest image effect: the picture through a material.
class MaterialEffect : public Behaviour, public ImageEffect {
    ENGINE_COMPONENT(MaterialEffect, Behaviour)
public:
    // No field is declared, so the material is not among the reflected ones and has to be set from
    // code after the component is added.
    static void DeclareFields(FieldList<MaterialEffect>&) {}
    std::shared_ptr<Material> material;
    // The picture arrives in one texture and has to be written to another, so an effect needs no
    // temporary of its own. The component keeps the material alive while the blit uses the plain
    // pointer.
    void OnRenderImage(RenderTexture& source, RenderTexture& destination) override {
        Renderer::BlitTo(&source, &destination, material.get());
    }
};

}  // namespace

TEST_F(GLTest, ImageEffectsOnTheCameraWorkOnItsFinishedPictureInOrder) {
    auto target = RenderTexture::Create(16, 16);
    Camera* cam = MakeCamera({0, 0, -3}, Color(0.2f, 0.4f, 0.6f, 1));
    cam->SetTargetTexture(target);
    // The effect sits on the camera's own object, which is how the renderer finds it.
    // Post-processing is not switched on here, so image effects do not depend on that setting.
    auto* first = cam->gameObject()->AddComponent<MaterialEffect>();
    first->material = InvertMaterial();
    Renderer::RenderCamera(*cam);
    Color32 inverted = target->ReadPixel(8, 8);
    EXPECT_NEAR(inverted.r, 255 - 51, 1);
    EXPECT_NEAR(inverted.b, 255 - 153, 1);

    // A second effect sees the first one's output: inverting twice restores it.
    cam->gameObject()->AddComponent<MaterialEffect>()->material = InvertMaterial();
    Renderer::RenderCamera(*cam);
    // The inversions cancel out: 255 - 204 = 51. Had the second effect been given the camera's
    // original picture, the result would still be 204.
    EXPECT_NEAR(target->ReadPixel(8, 8).r, 51, 1);

    // A disabled effect is skipped.
    first->SetEnabled(false);
    Renderer::RenderCamera(*cam);
    // With the first effect off, the second one inverts the plain picture alone, which gives 204
    // again. The chain must go on past the disabled effect and not stop at it.
    EXPECT_NEAR(target->ReadPixel(8, 8).r, 255 - 51, 1);
}
