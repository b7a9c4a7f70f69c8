/*
 * Drives Fader frame by frame and checks what a fade does to the character, the camera and the
 * quad that stands in for it. While a fade runs, the character sits on the water layer, which the
 * fixture's camera leaves out, and the quad shows a picture of it whose alpha is the fade's value.
 * When the fade ends, the character returns to the default layer and the quad is hidden. Tests
 * start a fade, step a number of 1/60 s frames and read the state in between, so frame counts and
 * durations must be changed together.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "EngineFixture.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/platform/Screen.h"
#include "engine/render/Camera.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/RenderTypes.h"
#include "ui/Fader.h"

using Engine::GameObject;
using Engine::Vector3;
using Quillmoor::Fader;
using Journal = std::vector<std::string>;

namespace {

// A camera at the origin looking along +z and a character 10 units in front
// of it, under a fader placed off the origin.
class FaderTest : public TestSupport::EngineFixture {
protected:
    void SetUp() override {
        Engine::RegisterRenderTypes();
        EngineFixture::SetUp();
        Engine::Screen::SetResolution(1080, 1920);
        camera = GameObject::Create("Camera")->AddComponent<Engine::Camera>();
        // Leaves out the layer a fading character is moved to; otherwise the camera would draw the
        // character itself as well as its picture.
        camera->SetCullingMask(~(1 << Fader::kWaterLayer));
        camera->SetClearFlags(Engine::CameraClearFlags::Skybox);

        // Stays inactive until the body and the fader's camera are in place, so that the fader is
        // first activated with both.
        root = GameObject::Create("Character", {.active = false});
        root->transform()->SetPosition(Vector3(2, 0, 0));
        body = GameObject::Create("Body");
        body->transform()->SetParent(root->transform(), false);
        // The -2 cancels the root's offset, which puts the body at (0, 0, 10) in the world,
        // straight ahead of the camera.
        body->transform()->SetLocalPosition(Vector3(-2, 0, 10));
        body->AddComponent<Engine::MeshFilter>()->SetSharedMesh(Engine::Mesh::CreateCube());
        bodyRenderer = body->AddComponent<Engine::MeshRenderer>();
        fader = root->AddComponent<Fader>();
        fader->SetCamera(camera);
        root->SetActive(true);
    }
    static void Frames(int n) {
        for (int i = 0; i < n; ++i) Engine::World::Get().Step(1.0f / 60.0f);
    }
    float Alpha() const { return fader->material()->GetColor("_BaseColor").a; }
    std::shared_ptr<Engine::Texture> Picture() const { return fader->material()->GetTexture("_BaseMap"); }
    bool QuadShown() const { return fader->fadeMeshObject()->activeSelf(); }
    // Adds whether the root was still active when the callback ran, which is how the tests tell a
    // callback before the hiding from one after it. The function keeps a pointer to the fixture
    // and must not outlive it.
    std::function<void()> Note(const std::string& what) {
        return [this, what] { journal.push_back(what + (root->activeSelf() ? " active" : " inactive")); };
    }

    Engine::Camera* camera = nullptr;
    GameObject* root = nullptr;
    GameObject* body = nullptr;
    Engine::MeshRenderer* bodyRenderer = nullptr;
    Fader* fader = nullptr;
    Journal journal;
};

TEST_F(FaderTest, CreationBuildsAHiddenTransparentQuad) {
    EXPECT_EQ(fader->characterRenderer(), bodyRenderer);
    GameObject* quad = fader->fadeMeshObject();
    ASSERT_NE(quad, nullptr);
    EXPECT_EQ(quad->name(), "FadeMesh");
    EXPECT_EQ(quad->transform()->parent(), root->transform());
    EXPECT_FALSE(quad->activeSelf());
    const auto& mesh = fader->mesh();
    EXPECT_EQ(mesh->name(), "TestMesh");
    EXPECT_EQ(mesh->vertices(), (std::vector<Vector3>{{0.5f, 0.5f, 0}, {-0.5f, 0.5f, 0}, {0.5f, -0.5f, 0}, {-0.5f, -0.5f, 0}}));
    EXPECT_EQ(mesh->uv(), (std::vector<Engine::Vector2>{{1, 1}, {0, 1}, {1, 0}, {0, 0}}));
    // Vertices run top right, top left, bottom right, bottom left, so the two triangles share the
    // diagonal from 1 to 2 and turn the same way.
    EXPECT_EQ(mesh->triangles(), (std::vector<int>{1, 0, 2, 1, 2, 3}));
    EXPECT_TRUE(mesh->isDynamic());
    EXPECT_EQ(quad->GetComponent<Engine::MeshFilter>()->sharedMesh(), mesh);
    EXPECT_EQ(quad->GetComponent<Engine::MeshRenderer>()->sharedMaterial(), fader->material());
    EXPECT_EQ(fader->material()->GetFloat("_ZWrite"), 0.0f);
    EXPECT_EQ(fader->material()->renderQueue(), 3000);
}

TEST_F(FaderTest, AFadeInDrawsTheCharacterAloneAtAShrinkingResolutionAndRestoresTheCamera) {
    Engine::Tween t = fader->FadeIn(0.5f, Note("done"));
    EXPECT_TRUE(QuadShown());
    Frames(10);
    EXPECT_EQ(body->layer(), Fader::kWaterLayer);
    const float f = Alpha();
    ASSERT_GT(f, 0.0f);
    ASSERT_LT(f, 1.0f);
    ASSERT_NE(Picture(), nullptr);
    // The size follows the square of the value: at 0.5 a 1080 x 1920 screen gives 270 x 480.
    // Taking f from the material keeps the check independent of the fade's easing.
    EXPECT_EQ(Picture()->width(), static_cast<int>(std::round(1080 * f * f)));
    EXPECT_EQ(Picture()->height(), static_cast<int>(std::round(1920 * f * f)));
    // Mask, target and clear flags must be back as SetUp left them between frames, not just at the
    // end of the fade.
    EXPECT_EQ(camera->cullingMask(), ~(1 << Fader::kWaterLayer));
    EXPECT_EQ(camera->targetTexture(), nullptr);
    EXPECT_EQ(camera->clearFlags(), Engine::CameraClearFlags::Skybox);
    EXPECT_TRUE(journal.empty());

    // 31 frames in all, about 0.517 s, which is just past the 0.5 s duration.
    Frames(21);
    EXPECT_EQ(journal, (Journal{"done active"}));
    EXPECT_EQ(Alpha(), 1.0f);
    EXPECT_EQ(body->layer(), Fader::kDefaultLayer);
    EXPECT_FALSE(QuadShown());
    EXPECT_FALSE(t.IsActive());
}

TEST_F(FaderTest, AValueThatRoundsToNoPixelsDrawsOnePixel) {
    // The value stays at 0, so the size formula gives 0 x 0, and a texture needs at least one
    // pixel each way.
    fader->Fade(0.0f, 0.0f, 0.1f);
    Frames(2);
    ASSERT_NE(Picture(), nullptr);
    EXPECT_EQ(Picture()->width(), 1);
    EXPECT_EQ(Picture()->height(), 1);
}

TEST_F(FaderTest, AFadeOutCallsBackThenHidesTheWholeCharacter) {
    fader->FadeOut(0.5f, Note("done"));
    Frames(31);
    // The entry says active although the root is inactive now, so the callback ran before the
    // hiding.
    EXPECT_EQ(journal, (Journal{"done active"}));
    EXPECT_FALSE(root->activeSelf());
    EXPECT_FALSE(QuadShown());
    EXPECT_EQ(body->layer(), Fader::kDefaultLayer);
}

TEST_F(FaderTest, ANewFadeCompletesTheRunningOneWithoutItsCallbacks) {
    fader->FadeIn(1.0f, Note("first"));
    Frames(10);
    fader->FadeIn(0.5f, Note("second"));
    // 25 of the second fade's 30 frames. Had the first fade's completion run its callbacks, the
    // body would be back on the default layer here.
    Frames(25);
    EXPECT_EQ(body->layer(), Fader::kWaterLayer) << "the first fade's hand-back never ran";
    EXPECT_TRUE(journal.empty());
    Frames(10);
    EXPECT_EQ(journal, (Journal{"second active"}));
    EXPECT_EQ(body->layer(), Fader::kDefaultLayer);
}

TEST_F(FaderTest, TheQuadFillsTheViewAtTheCharactersDistance) {
    Frames(1);
    const Engine::Transform* quad = fader->fadeMeshObject()->transform();
    const float depth = camera->WorldToViewportPoint(body->transform()->position()).z;
    ASSERT_NEAR(depth, 10.0f, 1e-3f);
    // Viewport corners, (0, 0) at the bottom left and (1, 1) at the top right, listed in the
    // mesh's vertex order so that index i matches in both.
    const std::vector<Vector3> expected{{1, 1, depth}, {0, 1, depth}, {1, 0, depth}, {0, 0, depth}};
    const auto& vertices = fader->mesh()->vertices();
    ASSERT_EQ(vertices.size(), 4u);
    for (std::size_t i = 0; i < 4; ++i) {
        // Vertices are local to the quad, whose parent stands off the origin, so they go through
        // the quad's transform before the camera's.
        Vector3 seen = camera->WorldToViewportPoint(quad->TransformPoint(vertices[i]));
        EXPECT_NEAR(seen.x, expected[i].x, 1e-3f) << i;
        EXPECT_NEAR(seen.y, expected[i].y, 1e-3f) << i;
        EXPECT_NEAR(seen.z, expected[i].z, 1e-3f) << i;
    }
}

}  // namespace
