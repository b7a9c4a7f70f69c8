// Interface drawing on an off-screen GL 3.3 context (SDL and Mesa); without
// one each test is skipped with the reason.
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>

#include "EngineFixture.h"
#include "engine/core/World.h"
#include "engine/platform/Screen.h"
#include "engine/platform/SdlBackend.h"
#include "engine/render/Camera.h"
#include "engine/render/GraphicsDevice.h"
#include "engine/render/Renderer.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/UiAtlasTexture.h"
#include "engine/render/UiCanvasRenderer.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectMask2D.h"
#include "engine/ui/Text.h"

using namespace Engine;
using namespace Engine::UI;

namespace {

// Size of the window and the final frame in pixels. Literal coordinates in the tests assume it:
// the centre is (60, 100).
constexpr int kWidth = 120, kHeight = 200;

// Stays null when another suite made the context, so the teardown here closes only a context this
// suite opened.
std::unique_ptr<SdlBackend> g_backend;
// Why the context could not be made. Once set, it also stops another attempt and is shown in the
// skip message.
std::string g_why;

class UiDrawTest : public TestSupport::EngineFixture {
protected:
    static void SetUpTestSuite() {
        // Another suite of this program may already have made the context.
        if (g_backend || !g_why.empty() || GraphicsDevice::available()) return;
        try {
            SdlBackendOptions o;
            o.offscreen = true;
            o.width = kWidth;
            o.height = kHeight;
            // A failure to start is caught and kept as text, so the tests are skipped, not failed.
            g_backend = std::make_unique<SdlBackend>(o);
        } catch (const std::exception& e) {
            g_why = e.what();
        }
    }
    // The renderer's own state is gone by the time globals are destroyed at
    // exit, so a context made here is closed while it still exists.
    static void TearDownTestSuite() { g_backend.reset(); }
    void SetUp() override {
        if (!GraphicsDevice::available()) GTEST_SKIP() << "no off-screen GL context: " << g_why;
        EngineFixture::SetUp();
        // The context may come from a suite that used another size, so the size is set for each
        // test.
        Screen::SetResolution(kWidth, kHeight);
    }
    void TearDown() override {
        EngineFixture::TearDown();
        // The scale is static state of Renderer; a test that halves it would otherwise change the
        // pixels of those that follow.
        Renderer::SetRenderScale(1.0f);
    }

    // Cameras draw in order of rising depth, so one with depth 1 clears and draws after one with
    // depth 0.
    static Camera* MakeCamera(Color background, float depth = 0.0f) {
        GameObject* o = GameObject::Create("Camera");
        o->transform()->SetPosition({0, 0, -10});
        auto* cam = o->AddComponent<Camera>();
        cam->SetClearFlags(CameraClearFlags::SolidColor);
        cam->SetBackgroundColor(background);
        cam->SetDepth(depth);
        return cam;
    }
    // Without a camera the canvas keeps its default render mode, which the tests rely on being the
    // overlay.
    static Canvas* MakeCanvas(Camera* camera = nullptr) {
        auto* canvas = GameObject::Create("Canvas", {.rectTransform = true})->AddComponent<Canvas>();
        if (camera) {
            canvas->SetRenderMode(RenderMode::ScreenSpaceCamera);
            canvas->SetWorldCamera(camera);
        }
        return canvas;
    }
    // An element under `parent` whose lower-left corner is at `min` (pixels from
    // the parent's lower-left corner).
    static GameObject* MakeElement(Transform* parent, Vector2 min, Vector2 size) {
        auto* go = GameObject::Create("Element", {.rectTransform = true});
        go->transform()->SetParent(parent, false);
        // The cast relies on the object having been created with rectTransform set.
        auto* rt = dynamic_cast<RectTransform*>(go->transform());
        // With both anchors on the parent's lower-left corner, the size delta is the element's own
        // size, and with the pivot at zero the anchored position is its lower-left corner. A min
        // of (40, 80) and a size of (40, 40) cover x 40 to 79 and y 80 to 119.
        rt->SetAnchorMin(Vector2(0, 0));
        rt->SetAnchorMax(Vector2(0, 0));
        rt->SetPivot(Vector2(0, 0));
        rt->SetSizeDelta(size);
        rt->SetAnchoredPosition(min);
        return go;
    }
    static Image* MakeImage(Transform* parent, Vector2 min, Vector2 size, Color color) {
        Image* image = MakeElement(parent, min, size)->AddComponent<Image>();
        image->SetColor(color);
        return image;
    }
    // Steps the world once, which also renders. Changes to a canvas or its elements show in Pixel
    // only after this.
    static void Frame() { World::Get().Step(1.0f / 60.0f); }
    // Reads the last rendered frame, with y counted up from the bottom as in MakeElement, so
    // element positions and pixel positions agree.
    static Color32 Pixel(int x, int y) { return Renderer::frameTexture()->ReadPixel(x, y); }
};

// Compared exactly in all four channels, so they suit only opaque, unblended pixels.
const Color32 kRed(255, 0, 0, 255), kBlue(0, 0, 255, 255), kGreen(0, 255, 0, 255), kBlack(0, 0, 0, 255);

TEST_F(UiDrawTest, AnOverlayImageDrawsOverTheCamerasClear) {
    MakeCamera(Color(0, 0, 1, 1));
    Canvas* canvas = MakeCanvas();
    MakeImage(canvas->transform(), Vector2(40, 80), Vector2(40, 40), Color::red());
    Frame();
    ASSERT_TRUE(Renderer::frameTexture());
    EXPECT_EQ(Pixel(kWidth / 2, kHeight / 2), kRed);
    // The first and last covered pixels are checked along with their neighbours just outside, so a
    // shift or a growth of one pixel is caught.
    EXPECT_EQ(Pixel(40, 80), kRed);
    EXPECT_EQ(Pixel(79, 119), kRed);
    EXPECT_EQ(Pixel(39, 80), kBlue);
    EXPECT_EQ(Pixel(80, 119), kBlue);
    EXPECT_EQ(Pixel(1, 1), kBlue);
    EXPECT_EQ(Pixel(kWidth - 1, kHeight - 1), kBlue);
    EXPECT_EQ(UiCanvasRenderer::drawCallCount(), 1);

    // An unchanged frame draws the same again from the same buffers.
    Frame();
    EXPECT_EQ(Pixel(kWidth / 2, kHeight / 2), kRed);
}

TEST_F(UiDrawTest, NeighbouringBatchesOfTwoCanvasesShareADrawCall) {
    MakeCamera(Color(0, 0, 1, 1));
    Canvas* back = MakeCanvas();
    Canvas* front = MakeCanvas();
    // The squares overlap from 30 to 59 on both axes, and the sorting order decides which colour
    // shows there.
    front->SetSortingOrder(1);
    MakeImage(back->transform(), Vector2(0, 0), Vector2(60, 60), Color::red());
    MakeImage(front->transform(), Vector2(30, 30), Vector2(60, 60), Color::green());
    Frame();
    // Each canvas keeps its own batch, and the two are merged only when drawn. The merged call
    // must still keep their order, which the overlap at (45, 45) shows.
    EXPECT_EQ(UiCanvasRenderer::batchCount(), 2);
    EXPECT_EQ(UiCanvasRenderer::drawCallCount(), 1);
    EXPECT_EQ(Pixel(10, 10), kRed);
    EXPECT_EQ(Pixel(45, 45), kGreen) << "the canvas sorted later draws on top";
    EXPECT_EQ(Pixel(100, 150), kBlue);
}

TEST_F(UiDrawTest, AJapaneseLabelDrawsInsideItsRectOnly) {
    if (!Text::defaultFont()) GTEST_SKIP() << "no system font for labels";
    MakeCamera(Color::black());
    Canvas* canvas = MakeCanvas();
    const int x0 = 10, y0 = 80, w = 100, h = 40;
    Text* label = MakeElement(canvas->transform(), Vector2(x0, y0), Vector2(w, h))->AddComponent<Text>();
    label->SetText("日本語");
    label->SetFontSize(28);
    label->SetAlignment(TextAnchor::MiddleCenter);
    label->SetColor(Color::white());
    Frame();

    auto pixels = Renderer::frameTexture()->ReadPixels();
    int inside = 0, outside = 0, bright = 0;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            const Color32 c = pixels[static_cast<std::size_t>(y) * kWidth + x];
            // The camera clears to black, so any other pixel was drawn by the label.
            if (c == kBlack) continue;
            EXPECT_EQ(c.r, c.b) << "white text stays grey at its edges";
            const bool in = x >= x0 && x < x0 + w && y >= y0 && y < y0 + h;
            (in ? inside : outside)++;
            if (c.r > 200) ++bright;
        }
    EXPECT_GT(inside, 100);
    EXPECT_GT(bright, 30) << "glyph interiors are fully covered";
    EXPECT_EQ(outside, 0);

    // Changing the text uploads only what the new glyphs added to the page.
    const auto* page = dynamic_cast<const UiAtlasTexture*>(label->mainTexture());
    ASSERT_NE(page, nullptr);
    // The counter is a running total, so uploads are measured as differences from this value.
    const std::uint64_t before = page->uploadedTexels();
    label->SetText("漢字");
    Frame();
    const std::uint64_t added = page->uploadedTexels() - before;
    EXPECT_GT(added, 0u);
    // Two new glyphs must cost less than a quarter of the page; uploading the whole page again
    // would exceed that.
    EXPECT_LT(added, static_cast<std::uint64_t>(page->width()) * static_cast<std::uint64_t>(page->height()) / 4);
    // These glyphs were put in the atlas by the first frame at the same font size, so the total
    // must not move.
    label->SetText("日本語");
    Frame();
    EXPECT_EQ(page->uploadedTexels() - before, added) << "glyphs already in the atlas upload nothing";
}

TEST_F(UiDrawTest, ACanvasGroupsAlphaBlendsWithTheScene) {
    MakeCamera(Color(0, 0, 1, 1));
    Canvas* canvas = MakeCanvas();
    // The group fills the canvas from its lower-left corner, so positions inside it are still
    // frame pixels.
    GameObject* group = MakeElement(canvas->transform(), Vector2(0, 0), Vector2(kWidth, kHeight));
    group->AddComponent<CanvasGroup>()->SetAlpha(0.5f);
    MakeImage(group->transform(), Vector2(20, 20), Vector2(40, 40), Color::red());
    Frame();
    const Color32 c = Pixel(40, 40);
    // Half of red over half of blue gives 255 * 0.5 = 127.5 in each channel; the tolerance of 2
    // allows for rounding.
    EXPECT_NEAR(c.r, 128, 2);
    EXPECT_EQ(c.g, 0);
    EXPECT_NEAR(c.b, 128, 2);
    EXPECT_EQ(Pixel(100, 150), kBlue);
}

TEST_F(UiDrawTest, AClipRectScissorsItsChildren) {
    MakeCamera(Color(0, 0, 1, 1));
    Canvas* canvas = MakeCanvas();
    GameObject* mask = MakeElement(canvas->transform(), Vector2(40, 80), Vector2(40, 40));
    mask->AddComponent<RectMask2D>();
    // Placed relative to the mask, the image spans x 10 to 109 and y 50 to 149 of the frame. It
    // overhangs the mask on all four sides, so blue just outside the mask can only come from
    // clipping.
    MakeImage(mask->transform(), Vector2(-30, -30), Vector2(100, 100), Color::red());
    // A sibling of the mask, well outside its rect: it shows only if the scissor does not carry
    // over to it.
    MakeImage(canvas->transform(), Vector2(0, 0), Vector2(10, 10), Color::green());
    Frame();
    EXPECT_EQ(Pixel(60, 100), kRed);
    EXPECT_EQ(Pixel(40, 80), kRed);
    EXPECT_EQ(Pixel(79, 119), kRed);
    EXPECT_EQ(Pixel(39, 100), kBlue) << "inside the image, outside the clip";
    EXPECT_EQ(Pixel(80, 100), kBlue);
    EXPECT_EQ(Pixel(60, 79), kBlue);
    EXPECT_EQ(Pixel(60, 120), kBlue);
    EXPECT_EQ(Pixel(5, 5), kGreen) << "an unclipped sibling is not scissored";
}

TEST_F(UiDrawTest, OverlaysStayAtWindowResolutionUnderRenderScale) {
    Renderer::SetRenderScale(0.5f);
    MakeCamera(Color(0, 0, 1, 1));
    Canvas* canvas = MakeCanvas();
    // A single pixel at odd coordinates. In a half-size buffer it would share one texel with the
    // block from (60, 100) to (61, 101).
    MakeImage(canvas->transform(), Vector2(61, 101), Vector2(1, 1), Color::red());
    Frame();
    // The coordinates below mean window pixels only if the frame itself keeps the full size.
    ASSERT_EQ(Renderer::frameTexture()->width(), kWidth);
    ASSERT_EQ(Renderer::frameTexture()->height(), kHeight);
    EXPECT_EQ(Pixel(61, 101), kRed);
    // A half-size buffer scaled up would have spread it over its neighbours.
    for (auto [x, y] : {std::pair{60, 101}, std::pair{62, 101}, std::pair{61, 100}, std::pair{61, 102}})
        EXPECT_EQ(Pixel(x, y), kBlue) << x << "," << y;
}

TEST_F(UiDrawTest, ACameraCanvasDrawsInItsCamerasTurn) {
    Camera* first = MakeCamera(Color(0, 0, 1, 1), 0.0f);
    Camera* second = MakeCamera(Color(0, 1, 0, 1), 1.0f);
    // The second camera takes the right half, x 60 to 119, and its clear must stay there for the
    // red at (10, 10) to survive.
    second->SetRect(Rect(0.5f, 0.0f, 0.5f, 1.0f));
    Canvas* cameraCanvas = MakeCanvas(first);
    MakeImage(cameraCanvas->transform(), Vector2(0, 0), Vector2(kWidth, kHeight), Color::red());
    Canvas* overlay = MakeCanvas();
    // Spans x 50 to 69, across the border between the cameras at 60, so the two white checks cover
    // one side each.
    MakeImage(overlay->transform(), Vector2(50, 90), Vector2(20, 20), Color::white());
    Frame();
    EXPECT_EQ(Pixel(10, 10), kRed) << "drawn after its camera's clear";
    EXPECT_EQ(Pixel(110, 10), kGreen) << "the later camera draws over it";
    EXPECT_EQ(Pixel(55, 100), Color32(255, 255, 255, 255)) << "overlays go over every camera";
    EXPECT_EQ(Pixel(65, 100), Color32(255, 255, 255, 255));
}

TEST_F(UiDrawTest, ACameraCanvasUnderRenderScaleCoversTheWholeCamera) {
    Renderer::SetRenderScale(0.5f);
    Camera* cam = MakeCamera(Color(0, 0, 1, 1));
    Canvas* canvas = MakeCanvas(cam);
    // Half the window's width, although the camera renders into a smaller buffer. If canvas units
    // were taken as buffer pixels, 60 units would fill a buffer 60 wide and the pixels at x 70 and
    // 115 would turn red.
    MakeImage(canvas->transform(), Vector2(0, 0), Vector2(kWidth / 2, kHeight), Color::red());
    Frame();
    EXPECT_EQ(Pixel(5, 5), kRed);
    EXPECT_EQ(Pixel(50, 190), kRed);
    EXPECT_EQ(Pixel(70, 190), kBlue);
    EXPECT_EQ(Pixel(115, 5), kBlue);
}

}  // namespace
