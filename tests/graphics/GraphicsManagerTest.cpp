// Display set-up: frame rate, render scale and the two offered render textures.
#include <gtest/gtest.h>

#include <algorithm>

#include "EngineFixture.h"
#include "engine/platform/Application.h"
#include "engine/core/World.h"
#include "engine/platform/Screen.h"
#include "engine/render/Renderer.h"
#include "graphics/GraphicsManager.h"
#include "graphics/MainRendererFeature.h"

using namespace Engine;
using Quillmoor::GraphicsManager;
using Quillmoor::Vector2Int;

namespace {

// Follows the screen size through GraphicsManager::Setup: the size is recorded, each side is
// halved by integer division, the renderer gets a scale of 0.5, and two render textures are made
// from the results. Setup has to run after the screen size is set and before the buffers are read.
// Frame rate, render scale and the feature list are static engine state that would carry over into
// the next test, so TearDown puts them back.
class GraphicsManagerTest : public TestSupport::EngineFixture {
protected:
    void TearDown() override {
        EngineFixture::TearDown();
        Renderer::ClearRendererFeatures();
        Renderer::SetRenderScale(1.0f);
        Application::SetTargetFrameRate(-1);
    }

    // Creation and access are separate calls: the object is made in the world, then reached
    // through the static accessor. No set-up happens here, so callers can look at the state before
    // it.
    static GraphicsManager* Make() {
        GraphicsManager::CreateObject(nullptr);
        return GraphicsManager::instance();
    }

    // Counts by dynamic type, so features of other kinds in the renderer's list do not disturb the
    // result.
    static int MainFeatureCount() {
        const auto& f = Renderer::rendererFeatures();
        return static_cast<int>(std::count_if(f.begin(), f.end(), [](const auto& x) {
            return dynamic_cast<Quillmoor::Rendering::MainRendererFeature*>(x.get()) != nullptr;
        }));
    }
};

// The resolution is half of both sides, while the display buffer keeps the full width and halves
// the height. For 1081 x 2341 that is 540 x 1170 and 1081 x 1170.
struct SizeCase {
    int width, height;
    Vector2Int resolution, display;
};

TEST_F(GraphicsManagerTest, SetupHalvesTheResolutionAndSizesTheBuffers) {
    const SizeCase cases[] = {
        {1080, 2340, {540, 1170}, {1080, 1170}},
        {1081, 2341, {540, 1170}, {1081, 1170}},  // integer division
    };
    for (const SizeCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.height);
        Screen::SetResolution(c.width, c.height);
        GraphicsManager* g = Make();
        ASSERT_NE(g, nullptr);
        EXPECT_EQ(g->displayBuffer(), nullptr);
        g->Setup();

        EXPECT_EQ(Application::targetFrameRate(), 60);
        EXPECT_EQ(g->OriginalScreeenSize(), (Vector2Int{c.width, c.height}));
        EXPECT_EQ(g->resolution(), c.resolution);
        EXPECT_EQ(Renderer::renderScale(), 0.5f);
        // The window keeps its size; only the scene buffer shrinks.
        EXPECT_EQ(Screen::width(), c.width);
        EXPECT_EQ(Screen::height(), c.height);

        ASSERT_NE(g->displayBuffer(), nullptr);
        EXPECT_EQ(g->displayBuffer()->width(), c.display.x);
        EXPECT_EQ(g->displayBuffer()->height(), c.display.y);
        EXPECT_EQ(g->displayBuffer()->depth(), 24);
        EXPECT_EQ(g->displayBuffer()->name(), "DisplayBuffer");
        ASSERT_NE(g->CopieDepthBuffer(), nullptr);
        EXPECT_EQ(g->CopieDepthBuffer()->width(), c.resolution.x);
        EXPECT_EQ(g->CopieDepthBuffer()->height(), c.resolution.y);
        EXPECT_EQ(g->CopieDepthBuffer()->depth(), 0);
        EXPECT_EQ(g->CopieDepthBuffer()->name(), "CopiedDepthTexture");
        // Empties the world so that the next round begins with a manager without buffers, as the
        // null check above requires.
        World::Reset();
    }
    // The renderer rounds 540.5 up while the manager's integer division drops the half, so the two
    // widths can differ by a pixel on odd screens.
    EXPECT_EQ(Renderer::sceneWidth(), 541);  // 1081 at half scale, rounded
}

TEST_F(GraphicsManagerTest, SetupTwiceKeepsTheResolutionAndOneFeature) {
    Screen::SetResolution(1080, 2340);
    GraphicsManager* g = Make();
    g->Setup();
    EXPECT_EQ(MainFeatureCount(), 1);
    EXPECT_EQ(Renderer::sceneWidth(), 540);
    EXPECT_EQ(Renderer::sceneHeight(), 1170);
    auto firstDisplay = g->displayBuffer();

    // The second call has to start from the recorded full size again; halving the previous result
    // would give 270 x 585. The display buffer is replaced by a new one of the same size.
    g->Setup();
    EXPECT_EQ(g->OriginalScreeenSize(), (Vector2Int{1080, 2340}));
    EXPECT_EQ(g->resolution(), (Vector2Int{540, 1170}));
    EXPECT_EQ(Renderer::sceneWidth(), 540);
    EXPECT_EQ(Renderer::sceneHeight(), 1170);
    EXPECT_EQ(MainFeatureCount(), 1);
    EXPECT_NE(g->displayBuffer(), firstDisplay);
    EXPECT_EQ(g->displayBuffer()->height(), 1170);
}

TEST_F(GraphicsManagerTest, CreateRenderTextureHasTheAskedSizeAndDepth) {
    auto t = GraphicsManager::CreateRenderTexture(30, 20, 16);
    EXPECT_EQ(t->width(), 30);
    EXPECT_EQ(t->height(), 20);
    EXPECT_EQ(t->depth(), 16);
    EXPECT_EQ(GraphicsManager::CreateRenderTexture(8, 8, 0)->depth(), 0);
    // A side of 0 is refused, whereas a depth of 0 is valid and gives a texture without depth
    // bits.
    EXPECT_THROW(GraphicsManager::CreateRenderTexture(0, 8, 0), std::invalid_argument);
}

}  // namespace
