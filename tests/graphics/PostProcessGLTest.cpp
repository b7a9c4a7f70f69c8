// Post-processing drawn on an off-screen GL 3.3 context (SDL and Mesa);
// without one each test is skipped with the reason.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <stdexcept>
#include <string>

#include "EngineFixture.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/platform/Screen.h"
#include "engine/platform/SdlBackend.h"
#include "engine/render/Camera.h"
#include "engine/render/GraphicsDevice.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Renderer.h"
#include "engine/render/Shader.h"
#include "engine/render/Texture2D.h"
#include "engine/render/Volume.h"
#include "engine/render/VolumeManager.h"
#include "graphics/GraphicsManager.h"
#include "graphics/Hatching.h"
#include "graphics/MainRendererFeature.h"
#include "graphics/Monochrome.h"
#include "graphics/PostProcessPass.h"

using namespace Engine;
using Quillmoor::GraphicsManager;
using Quillmoor::PostProcess::Hatching;
using Quillmoor::PostProcess::Monochrome;
using Quillmoor::Rendering::MainRendererFeature;
using Quillmoor::Rendering::PostProcessPass;

namespace {

// Draws the monochrome and hatching effects for real and compares the pixels read back with values
// worked out here on the CPU. The first tests send a small picture straight through an effect's
// material; later ones render a whole frame, in which a camera, blended volumes and
// MainRendererFeature work together. One GL context, held in this pointer, serves the suite,
// because it is made once and only closed after the last test. Feature list, render scale and
// volume stack are shared as well, so each TearDown resets them.
std::unique_ptr<SdlBackend> g_backend;
// Holds the reason when the context could not be made. A non-empty text also stops a second
// attempt.
std::string g_why;

// The window goes before the renderer's own statics, while its context can
// still free what the renderer holds.
class CloseWindow : public ::testing::Environment {
public:
    void TearDown() override { g_backend.reset(); }
};
// Registration happens during static initialisation, ahead of the test run. GoogleTest owns the
// environment and deletes it; the pointer exists only to make the call happen.
const auto* const g_closeWindow = ::testing::AddGlobalTestEnvironment(new CloseWindow);

// Luminance with the Rec. 709 weights, scaled to 0 to 255. The weights add up to 1, so white stays
// 255; pure red gives 0.2126 * 255 = 54.2, hence 54.
int Grey(Color c) { return static_cast<int>(std::lround((0.2126f * c.r + 0.7152f * c.g + 0.0722f * c.b) * 255.0f)); }

// Alpha is not compared. The default tolerance allows for rounding to 8 bits in the shader's
// output and in the expected value.
void ExpectNear(Color32 actual, int r, int g, int b, int tolerance = 2) {
    EXPECT_NEAR(actual.r, r, tolerance);
    EXPECT_NEAR(actual.g, g, tolerance);
    EXPECT_NEAR(actual.b, b, tolerance);
}

class PostProcessGLTest : public TestSupport::EngineFixture {
protected:
    static void SetUpTestSuite() {
        if (g_backend || !g_why.empty()) return;
        try {
            SdlBackendOptions o;
            o.offscreen = true;
            o.width = 64;
            o.height = 64;
            g_backend = std::make_unique<SdlBackend>(o);
        } catch (const std::exception& e) {
            g_why = e.what();
        }
    }
    void SetUp() override {
        // Skipping in SetUp keeps the test body from running, but GoogleTest still calls TearDown,
        // which therefore has to work without a context.
        if (!g_backend) GTEST_SKIP() << "no off-screen GL context: " << g_why;
        Screen::SetResolution(64, 64);
    }
    void TearDown() override {
        EngineFixture::TearDown();
        Renderer::ClearRendererFeatures();
        Renderer::SetRenderScale(1.0f);
        // Has to come after the fixture's own TearDown: blending again while the volumes still
        // exist would keep their settings in the stack.
        VolumeManager::Update();
    }

    // The volume's weight scales how far its components move the stack away from the defaults, on
    // top of the component's own weight parameter. The returned component belongs to the volume.
    template <class T> static T* AddVolume(float volumeWeight = 1.0f) {
        auto* v = GameObject::Create("Volume")->AddComponent<Volume>();
        v->SetWeight(volumeWeight);
        return v->Add<T>();
    }

    // A camera drawing into its own 64 x 64 target, with the feature installed.
    static Camera* MakeScene(Color background, bool postProcessing = true) {
        // The feature goes in before the first frame, and TearDown takes it out again, so scenes
        // do not pile up features.
        Renderer::AddRendererFeature(std::make_shared<MainRendererFeature>());
        GameObject* o = GameObject::Create("Camera");
        o->transform()->SetPosition({0, 0, -3});
        auto* cam = o->AddComponent<Camera>();
        cam->SetClearFlags(CameraClearFlags::SolidColor);
        cam->SetBackgroundColor(background);
        cam->SetTargetTexture(RenderTexture::Create(64, 64));
        cam->SetRenderPostProcessing(postProcessing);
        return cam;
    }
    // The cube sits at the origin, in front of the camera at z = -3. An unlit shader shows the
    // given colour unchanged, with no light in the scene.
    static void AddCube(Color color) {
        GameObject* o = GameObject::Create("Cube");
        o->AddComponent<MeshFilter>()->SetSharedMesh(Mesh::CreateCube());
        auto m = Material::Create(Shader::Find("Shaders/Unlit"));
        m->SetColor(color);
        o->AddComponent<MeshRenderer>()->SetSharedMaterial(m);
    }

    // A 4 x 4 picture of assorted colours in a render texture, to filter directly.
    static std::shared_ptr<RenderTexture> Picture() {
        auto source = Texture2D::Create(4, 4);
        // Eight colours fill two rows and then repeat, so row 2 equals row 0. They mix pure,
        // blended and grey values, including both extremes of brightness.
        const Color colours[] = {Color::red(), Color::green(), Color::blue(), Color(0.9f, 0.6f, 0.1f, 1.0f),
                                 Color(0.2f, 0.4f, 0.8f, 1.0f), Color::white(), Color::black(), Color::gray()};
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 4; ++x) source->SetPixel(x, y, colours[(x + y * 4) % 8]);
        // Point filtering and equal sizes map one texel to one pixel; a smoothing filter could mix
        // neighbours and spoil the exact comparisons.
        source->SetFilterMode(FilterMode::Point);
        auto picture = RenderTexture::Create(4, 4, 0);
        picture->SetFilterMode(FilterMode::Point);
        Renderer::BlitTo(source.get(), picture.get(), nullptr);
        return picture;
    }
    // Draws into a second texture of the same size, as a target cannot be sampled while it is
    // drawn to. Pixel i of the result matches pixel i of the source.
    static std::vector<Color32> Filter(const std::shared_ptr<RenderTexture>& picture, const Material& material) {
        auto out = RenderTexture::Create(4, 4, 0);
        Renderer::BlitTo(picture.get(), out.get(), &material);
        return out->ReadPixels();
    }
};

TEST_F(PostProcessGLTest, MonochromeShaderKeepsThePictureAtZeroAndGreysItAtOne) {
    auto picture = Picture();
    // Read back from the render texture and not taken from the colour table, so the reference
    // already contains the 8-bit rounding.
    const std::vector<Color32> original = picture->ReadPixels();
    auto material = PostProcessPass::FindMaterial(PostProcessPass::monochromeShaderName);
    ASSERT_NE(material, nullptr);

    material->SetFloat("_Weight", 0.0f);
    // Compared without tolerance: at weight 0 the shader has to hand back the exact bytes.
    EXPECT_EQ(Filter(picture, *material), original);

    material->SetFloat("_Weight", 1.0f);
    const std::vector<Color32> grey = Filter(picture, *material);
    ASSERT_EQ(grey.size(), original.size());
    for (std::size_t i = 0; i < grey.size(); ++i) {
        SCOPED_TRACE(i);
        const int g = Grey(Color(original[i]));
        ExpectNear(grey[i], g, g, g);
    }
}

TEST_F(PostProcessGLTest, HatchingShaderKeepsThePictureAtZeroAndInksDarkPartsAtOne) {
    auto picture = Picture();
    const std::vector<Color32> original = picture->ReadPixels();
    auto material = PostProcessPass::FindMaterial(PostProcessPass::hatchingShaderName);
    ASSERT_NE(material, nullptr);
    material->SetTexture("_HatchingTex", Texture2D::whiteTexture());  // ink everywhere
    material->SetColor("_HatchingColor", Color::green());
    // Lines and strokes are both switched on here, so the unchanged picture at weight 0 is due to
    // the weight alone.
    material->SetFloat("_LineScale", 1.0f);

    material->SetFloat("_Weight", 0.0f);
    EXPECT_EQ(Filter(picture, *material), original);

    // No outlines (no depth or normals here, and no offsets): strokes only,
    // inked by how dark each pixel is.
    material->SetFloat("_LineScale", 0.0f);
    material->SetFloat("_Weight", 1.0f);
    const std::vector<Color32> inked = Filter(picture, *material);
    for (std::size_t i = 0; i < inked.size(); ++i) {
        SCOPED_TRACE(i);
        Color c(original[i]);
        // Ink is one minus brightness. For red, with grey 54, ink is 0.788: red fades to 54, green
        // rises to 201 and blue stays 0. Black gets full ink and white none.
        const float ink = 1.0f - Grey(c) / 255.0f;
        ExpectNear(inked[i], std::lround(c.r * (1 - ink) * 255), std::lround((c.g * (1 - ink) + ink) * 255),
                   std::lround(c.b * (1 - ink) * 255), 3);
    }
}

TEST_F(PostProcessGLTest, PassGreysTheCameraPictureByTheBlendedWeight) {
    Camera* cam = MakeScene(Color::red());
    Monochrome* m = AddVolume<Monochrome>();
    m->weight.SetValue(1.0f);
    Renderer::RenderFrame();
    const int g = Grey(Color::red());
    // The background fills the whole picture, so the choice of pixel does not matter.
    ExpectNear(cam->targetTexture()->ReadPixel(10, 50), g, g, g);

    m->weight.SetValue(0.5f);
    Renderer::RenderFrame();
    // Halfway between red and its grey of 54: (255 + 54) / 2 = 154 for red and 27 for the other
    // two channels.
    ExpectNear(cam->targetTexture()->ReadPixel(10, 50), (255 + g) / 2, g / 2, g / 2);

    // The renderer's own passes run with it: the picture is still scaled to the frame.
    EXPECT_NE(Renderer::frameTexture(), nullptr);
}

TEST_F(PostProcessGLTest, CameraWithoutPostProcessingKeepsItsPicture) {
    Camera* cam = MakeScene(Color::red(), false);
    // Both effects have full weight and the strokes have a texture, so either of them would change
    // the pixel if it ran.
    AddVolume<Monochrome>()->weight.SetValue(1.0f);
    Hatching* h = AddVolume<Hatching>();
    h->weight.SetValue(1.0f);
    h->hatching.SetValue(Texture2D::whiteTexture());
    Renderer::RenderFrame();
    EXPECT_EQ(cam->targetTexture()->ReadPixel(10, 50), Color32(255, 0, 0, 255));
}

TEST_F(PostProcessGLTest, HatchingShadesTheMonochromePicture) {
    Camera* cam = MakeScene(Color::red());
    AddVolume<Monochrome>()->weight.SetValue(1.0f);
    Hatching* h = AddVolume<Hatching>();
    h->weight.SetValue(1.0f);
    h->hatching.SetValue(Texture2D::whiteTexture());
    h->hatchingColor.SetValue(Color::green());
    h->lineScale.SetValue(0.0f);
    Renderer::RenderFrame();
    // Grey first, then green strokes by its darkness; the other order would
    // have greyed the strokes too.
    const float grey = Grey(Color::red()) / 255.0f, ink = 1.0f - grey;
    // With grey 54 the result is about (11, 212, 11). Hatching first would leave (54, 201, 0),
    // which greys to about 155 in all channels.
    ExpectNear(cam->targetTexture()->ReadPixel(10, 50), std::lround(grey * grey * 255),
               std::lround((grey * grey + ink) * 255), std::lround(grey * grey * 255), 3);
}

TEST_F(PostProcessGLTest, HatchingOutlinesShapesFromDepthAndNormalsWithoutAStrokeTexture) {
    Camera* cam = MakeScene(Color::white());
    // White on white: the shape cannot be told from the background by colour, so dark pixels have
    // to come from the depth and normal comparison.
    AddCube(Color::white());
    Hatching* h = AddVolume<Hatching>();
    h->weight.SetValue(1.0f);  // no texture: the black one, so no strokes
    Renderer::RenderFrame();
    // Finds the darkest red value along the middle row, which crosses the cube's left and right
    // edges. It reads the target anew on each call, so it serves for both frames. One channel is
    // enough for black lines on white.
    auto row = [&] {
        int darkest = 255;
        for (int x = 0; x < 64; ++x) darkest = std::min<int>(darkest, cam->targetTexture()->ReadPixel(x, 32).r);
        return darkest;
    };
    EXPECT_EQ(cam->targetTexture()->ReadPixel(32, 32), Color32(255, 255, 255, 255));  // inside the face
    EXPECT_EQ(cam->targetTexture()->ReadPixel(2, 2), Color32(255, 255, 255, 255));    // background
    EXPECT_LT(row(), 40);  // the cube's silhouette

    // With a line scale of 0 the outline disappears although the effect is still at full weight,
    // which ties the dark pixels to that setting.
    h->lineScale.SetValue(0.0f);
    Renderer::RenderFrame();
    EXPECT_EQ(row(), 255);
}

TEST_F(PostProcessGLTest, CreateRenderTextureClearsItAndRebindsThePreviousTarget) {
    auto previous = RenderTexture::Create(8, 8, 24);
    // A known target is bound first, to see whether creating another texture leaves it bound.
    ASSERT_TRUE(Renderer::BindTarget(previous.get()));
    auto made = GraphicsManager::CreateRenderTexture(16, 16, 24);
    Renderer::ClearTarget(false, true, Color::red());  // lands on whatever is bound now
    EXPECT_EQ(previous->ReadPixel(4, 4), Color32(255, 0, 0, 255));
    // Transparent black shows two things: the new texture was cleared when it was made, and the
    // red clear did not reach it.
    EXPECT_EQ(made->ReadPixel(8, 8), Color32(0, 0, 0, 0));
}

}  // namespace
