/*
 * Lays out small canvases and checks where their elements land on the screen, how graphics are
 * gathered into draw batches and in which order canvases draw. Layout tests change the screen or
 * the scaler, run Frame() and then read corners. Batch tests call drawBatches(), which brings the
 * batches up to date on demand without a frame. Positions are in pixels from the bottom left, and
 * tests that set no resolution rely on a 1080 x 1920 screen, whose centre is (540, 960).
 */
#include <cmath>

#include "UiFixture.h"
#include "engine/render/Camera.h"
#include "engine/render/Material.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/RectMask2D.h"

using namespace UiTest;

namespace {

class CanvasTest : public UiWorld {};

// Counts mesh generations, to show which graphics a rebuild regenerates.
class CountingGraphic : public Graphic {
public:
    int populated = 0;

protected:
    // The count goes up before the base builds the usual mesh, so these graphics still add four
    // vertices each to the batch.
    void OnPopulateMesh(VertexHelper& vh) override {
        ++populated;
        Graphic::OnPopulateMesh(vh);
    }
};

struct ScalerCase {
    int width, height;
    // 0 follows the width ratio alone, 1 the height ratio alone, and values between blend the two.
    float match;
    float expected;
};

TEST_F(CanvasTest, ScalerBlendsWidthAndHeightRatiosInLogSpaceAndSizesTheRootToTheScreen) {
    // The expected scale is (width / 1080)^(1 - match) * (height / 1920)^match. For 1080 x 2340 at
    // 0.5 the ratios are 1 and 1.21875, whose geometric mean is about 1.104. In the last row the
    // ratios are inverse to each other, so they cancel out to 1.
    const ScalerCase cases[] = {
        {1080, 1920, 0.5f, 1.0f},
        {540, 960, 0.5f, 0.5f},
        {2160, 3840, 0.5f, 2.0f},
        // Halfway in log space is the geometric mean of the two ratios.
        {1080, 2340, 0.5f, std::sqrt(1.0f * 2340.0f / 1920.0f)},
        {1440, 1920, 0.5f, std::sqrt(1440.0f / 1080.0f)},
        {720, 1280, 0.5f, std::sqrt(720.0f / 1080.0f * 1280.0f / 1920.0f)},
        {1080, 2340, 0.0f, 1.0f},
        {1080, 2340, 1.0f, 2340.0f / 1920.0f},
        {1920, 1080, 0.5f, std::sqrt(1920.0f / 1080.0f * 1080.0f / 1920.0f)},
    };
    Canvas* canvas = MakeCanvas("Root", true);
    auto* scaler = canvas->GetComponent<CanvasScaler>();
    for (const ScalerCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << " match " << c.match);
        Screen::SetResolution(c.width, c.height);
        scaler->SetMatchWidthOrHeight(c.match);
        Frame();
        EXPECT_NEAR(canvas->scaleFactor(), c.expected, 1e-4f);
        // The rect is in canvas units, so it shrinks as the scale grows: at scale 1.104, a 1080 x
        // 2340 screen is about 978 x 2120 units.
        Rect r = canvas->rectTransform()->rect();
        EXPECT_NEAR(r.width, c.width / c.expected, 1e-2f);
        EXPECT_NEAR(r.height, c.height / c.expected, 1e-2f);
        Vector3 corners[4];
        canvas->rectTransform()->GetWorldCorners(corners);
        // Corner 0 is the bottom left and corner 2 the top right. In world space the root spans
        // the screen's pixels whatever its scale is.
        EXPECT_TRUE(Vector3::ApproxEqual(corners[0], Vector3(0, 0, 0), 1e-2f));
        EXPECT_TRUE(Vector3::ApproxEqual(corners[2], Vector3(float(c.width), float(c.height), 0), 1e-2f));
    }
}

TEST_F(CanvasTest, AnchoredAndStretchedChildrenLandOnScreenAndFollowAResize) {
    Screen::SetResolution(540, 960);
    Canvas* canvas = MakeCanvas("Root", true);
    Frame();
    ASSERT_NEAR(canvas->scaleFactor(), 0.5f, 1e-6f);

    auto* stretched = GameObject::Create("Stretched", {.rectTransform = true});
    stretched->transform()->SetParent(canvas->transform(), false);
    RT(stretched)->SetAnchorMin(Vector2(0, 0));
    RT(stretched)->SetAnchorMax(Vector2(1, 1));
    // With the anchors in the parent's corners, the offsets are distances from those corners. In a
    // 1080 x 1920 parent the rect runs from (10, 20) to (1050, 1880), and half of that is the 5,
    // 10, 525, 940 expected below.
    RT(stretched)->SetOffsetMin(Vector2(10, 20));
    RT(stretched)->SetOffsetMax(Vector2(-30, -40));

    GameObject* corner = MakeElement("Corner", canvas->transform(), Vector2(1, 1), Vector2(-10, -10), Vector2(200, 100));
    // Puts the element's top right corner on its anchored position, 10 units in from the parent's
    // corner, at (1070, 1910). The size of 200 x 100 then places the bottom left at (870, 1810),
    // or (435, 905) in pixels at scale 0.5.
    RT(corner)->SetPivot(Vector2(1, 1));

    auto expectCorners = [](GameObject* go, Vector2 min, Vector2 max) {
        Vector3 c[4];
        RT(go)->GetWorldCorners(c);
        EXPECT_TRUE(Vector2::ApproxEqual(Vector2(c[0]), min, 1e-3f)) << go->name() << " min " << c[0].x << "," << c[0].y;
        EXPECT_TRUE(Vector2::ApproxEqual(Vector2(c[2]), max, 1e-3f)) << go->name() << " max " << c[2].x << "," << c[2].y;
    };
    // Canvas units are half a pixel here.
    expectCorners(stretched, Vector2(5, 10), Vector2(525, 940));
    expectCorners(corner, Vector2(435, 905), Vector2(535, 955));

    // At scale 1 the same layout covers twice the pixels: the children follow
    // their parent's new rect without being touched.
    Screen::SetResolution(1080, 1920);
    Frame();
    expectCorners(stretched, Vector2(10, 20), Vector2(1050, 1880));
    expectCorners(corner, Vector2(870, 1810), Vector2(1070, 1910));
}

TEST_F(CanvasTest, GroupAlphaAndRendererColourMultiplyTheGraphicsColourInTheBatch) {
    Canvas* canvas = MakeCanvas();
    GameObject* outer = MakeElement("Outer", canvas->transform(), Vector2(0.5f, 0.5f), Vector2(), Vector2(500, 500));
    outer->AddComponent<CanvasGroup>()->SetAlpha(0.5f);
    GameObject* inner = MakeElement("Inner", outer->transform(), Vector2(0.5f, 0.5f), Vector2(), Vector2(400, 400));
    auto* innerGroup = inner->AddComponent<CanvasGroup>();
    innerGroup->SetAlpha(0.5f);
    Image* img = inner->AddComponent<Image>();
    img->SetColor(Color(1.0f, 0.5f, 0.2f, 0.8f));
    img->canvasRenderer().SetColor(Color(0.5f, 1.0f, 1.0f, 1.0f));

    const auto& batches = canvas->drawBatches();
    ASSERT_EQ(batches.size(), 1u);
    ASSERT_EQ(batches[0].vertices.size(), 4u);
    // Red is 1 * 0.5, green 0.5 * 1 and blue 0.2 * 1. Alpha takes both groups as well: 0.8 * 0.5 *
    // 0.5 = 0.2.
    EXPECT_TRUE(Color::ApproxEqual(batches[0].vertices[0].color, Color(0.5f, 0.5f, 0.2f, 0.8f * 0.25f)));

    innerGroup->SetIgnoreParentGroups(true);
    // The outer group's 0.5 drops out and the inner one's stays, so alpha rises from 0.2 to 0.4.
    // Changing the flag must be enough to make the next drawBatches() rebuild.
    EXPECT_NEAR(canvas->drawBatches()[0].vertices[0].color.a, 0.8f * 0.5f, 1e-6f);
}

TEST_F(CanvasTest, RebuildRegeneratesOnlyChangedGraphicsAndSkipsAnUnchangedCanvas) {
    Canvas* canvas = MakeCanvas();
    CountingGraphic* g[3];
    for (int i = 0; i < 3; ++i)
        g[i] = MakeElement("G" + std::to_string(i), canvas->transform(), Vector2(0.5f, 0.5f), Vector2(i * 100.0f, 0),
                           Vector2(50, 50))
                   ->AddComponent<CountingGraphic>();
    // This first build populates each graphic once and sets the baseline for the counts below.
    canvas->drawBatches();
    for (auto* x : g) EXPECT_EQ(x->populated, 1);
    std::uint64_t builds = canvas->rebuildCount();

    canvas->drawBatches();
    EXPECT_EQ(canvas->rebuildCount(), builds) << "nothing changed";
    for (auto* x : g) EXPECT_EQ(x->populated, 1);

    g[1]->SetColor(Color::red());
    const auto& batches = canvas->drawBatches();
    EXPECT_EQ(g[0]->populated, 1);
    EXPECT_EQ(g[1]->populated, 2);
    EXPECT_EQ(g[2]->populated, 1);
    // One rebuild of the canvas, although a single graphic regenerated its mesh: the other two
    // enter the new batch with the meshes they already had.
    EXPECT_EQ(canvas->rebuildCount(), builds + 1);
    ASSERT_EQ(batches.size(), 1u);
    ASSERT_EQ(batches[0].vertices.size(), 12u);
    // Four vertices per graphic in hierarchy order: the second graphic owns 4 to 7 and the third
    // starts at 8.
    EXPECT_EQ(batches[0].vertices[4].color, Color::red());

    // Moving re-places the vertices without regenerating; resizing regenerates.
    RT(g[2]->gameObject())->SetAnchoredPosition(Vector2(300, 10));
    const auto& moved = canvas->drawBatches();
    EXPECT_EQ(g[2]->populated, 1);
    // Vertex 8 is the bottom left of the third graphic. Its centre is at (840, 970) and half its
    // size is 25, which gives (815, 945).
    EXPECT_TRUE(Vector3::ApproxEqual(moved[0].vertices[8].position, Vector3(540 + 300 - 25, 960 + 10 - 25, 0)));
    RT(g[2]->gameObject())->SetSizeDelta(Vector2(80, 80));
    canvas->drawBatches();
    EXPECT_EQ(g[2]->populated, 2);

    // Deactivating one drops it from the list.
    g[0]->gameObject()->SetActive(false);
    EXPECT_EQ(canvas->drawBatches()[0].vertices.size(), 8u);
    // A culled one too, though nothing else about it changed.
    g[1]->canvasRenderer().SetCull(true);
    // Three quads made 12 vertices, deactivating one left 8 and culling another leaves 4. A cull
    // flag that did not mark the canvas as changed would still return the old 8.
    EXPECT_EQ(canvas->drawBatches()[0].vertices.size(), 4u);
}

TEST_F(CanvasTest, BatchesSplitOnMaterialAndClipAndKeepHierarchyOrder) {
    Canvas* canvas = MakeCanvas();
    Image* a = MakeImage("A", canvas->transform(), Vector2(-200, 0), Vector2(50, 50));
    Image* b = MakeImage("B", canvas->transform(), Vector2(0, 0), Vector2(50, 50));
    GameObject* maskGo = MakeElement("Mask", canvas->transform(), Vector2(0.5f, 0.5f), Vector2(200, 0), Vector2(100, 100));
    maskGo->AddComponent<RectMask2D>();
    // Wider than the mask (300 against 100) but still overlapping it, so it is drawn with a clip
    // rect rather than dropped.
    Image* c = MakeImage("C", maskGo->transform(), Vector2(0, 0), Vector2(300, 30));
    Image* d = MakeImage("D", canvas->transform(), Vector2(0, 300), Vector2(50, 50));
    d->SetMaterial(std::make_shared<Material>(nullptr));

    const auto& batches = canvas->drawBatches();
    // A and B agree in material and clip. C differs by its clip and D by its material. D could not
    // join an earlier batch without drawing out of hierarchy order.
    ASSERT_EQ(batches.size(), 3u);
    EXPECT_EQ(batches[0].vertices.size(), 8u) << "A and B share one batch";
    EXPECT_FALSE(batches[0].clipped);
    EXPECT_TRUE(batches[1].clipped);
    // The mask is centred at (740, 960) and is 100 x 100, so its bottom left is at (690, 910).
    EXPECT_EQ(batches[1].clipRect, Rect(540 + 150, 960 - 50, 100, 100));
    EXPECT_EQ(batches[2].material, d->material().get());
    EXPECT_EQ(a->depth(), 0);
    EXPECT_EQ(b->depth(), 1);
    // Depth counts graphics across batches. The mask object has no graphic of its own and takes no
    // number, so C follows B directly.
    EXPECT_EQ(c->depth(), 2);
    EXPECT_EQ(d->depth(), 3);
}

TEST_F(CanvasTest, CanvasesDrawByCameraThenSortingOrderAndNestedCanvasesInlineUnlessTheyOverride) {
    Canvas* high = MakeCanvas("High");
    high->SetSortingOrder(10);
    Canvas* low = MakeCanvas("Low");
    Canvas* cam = MakeCanvas("Camera");
    cam->SetRenderMode(RenderMode::ScreenSpaceCamera);
    // The highest order of all, yet this canvas is expected first: a camera canvas draws before
    // the overlay ones, and sorting order decides just within a kind.
    cam->SetSortingOrder(100);

    auto* inlineGo = GameObject::Create("Inline", {.rectTransform = true});
    inlineGo->transform()->SetParent(low->transform(), false);
    Canvas* inlined = inlineGo->AddComponent<Canvas>();
    auto* overGo = GameObject::Create("Override", {.rectTransform = true});
    overGo->transform()->SetParent(low->transform(), false);
    Canvas* over = overGo->AddComponent<Canvas>();
    over->SetOverrideSorting(true);
    over->SetSortingOrder(20);
    MakeImage("InLow", low->transform(), Vector2(), Vector2(10, 10));
    MakeImage("InInline", inlineGo->transform(), Vector2(), Vector2(10, 10));
    MakeImage("InOverride", overGo->transform(), Vector2(), Vector2(10, 10));

    std::vector<Canvas*> order;
    Canvas::GetCanvasesInDrawOrder(order);
    // The inline canvas is missing because its parent draws it. The overriding one is listed on
    // its own and comes last, with 20 against 10 for `high`.
    EXPECT_EQ(order, (std::vector<Canvas*>{cam, low, high, over}));
    EXPECT_EQ(low->drawBatches()[0].vertices.size(), 8u) << "its own image and the inline canvas's";
    // Its quad went into the batch of `low`, so returning it here as well would draw it twice.
    EXPECT_TRUE(inlined->drawBatches().empty());
    EXPECT_EQ(over->drawBatches()[0].vertices.size(), 4u);
}

}  // namespace

namespace {

TEST_F(CanvasTest, ACameraCanvasCoversItsCameraPixelRectAndSortsByCameraDepth) {
    auto* upper = GameObject::Create("UpperCamera")->AddComponent<Camera>();
    // The rect is given in fractions of the screen, so this is the upper half: on 1080 x 1920 it
    // starts at y = 960 and is 960 high.
    upper->SetRect(Engine::Rect(0.0f, 0.5f, 1.0f, 0.5f));
    upper->SetDepth(5);
    auto* full = GameObject::Create("FullCamera")->AddComponent<Camera>();
    full->SetDepth(-1);

    Canvas* top = MakeCanvas("Top");
    top->SetRenderMode(RenderMode::ScreenSpaceCamera);
    top->SetWorldCamera(upper);
    Canvas* back = MakeCanvas("Back");
    back->SetRenderMode(RenderMode::ScreenSpaceCamera);
    back->SetWorldCamera(full);
    // Set above the order of `top` on purpose. Camera depth -1 against 5 has to win, so `back`
    // still draws first.
    back->SetSortingOrder(50);
    Image* img = MakeImage("Img", top->transform(), Vector2(), Vector2(100, 100));
    Frame();

    EXPECT_EQ(top->pixelRect(), Engine::Rect(0, 960, 1080, 960));
    EXPECT_TRUE(Vector2::ApproxEqual(top->rectTransform()->rect().size(), Vector2(1080, 960)));
    // The image sits at the centre of the camera's half, not of the screen: 960 + 960 / 2 = 1440.
    EXPECT_TRUE(Vector2::ApproxEqual(EventSystem::ScreenPointOf(img->rectTransform()), Vector2(540, 1440)));
    std::vector<Canvas*> order;
    Canvas::GetCanvasesInDrawOrder(order);
    EXPECT_EQ(order, (std::vector<Canvas*>{back, top})) << "camera depth before sorting order";

    // Once its camera is gone the canvas covers the screen again.
    Object::Destroy(upper->gameObject());
    Frame();
    // A destroyed camera has to read as null, not as a stale pointer. The canvas keeps its camera
    // mode but falls back to the full screen.
    EXPECT_EQ(top->worldCamera(), nullptr);
    EXPECT_EQ(top->pixelRect(), Engine::Rect(0, 0, 1080, 1920));
}

}  // namespace
