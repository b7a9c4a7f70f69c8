/*
 * Checks that SafeAreaSizeFitter stretches a rect over its parent and moves the chosen edges in to
 * the safe area. The fixture leaves the content inactive, so a test can set edges and layout
 * first; Start then activates it and runs the frame that fits it. With anchors at the parent's
 * corners, sizeDelta is minus the sum of the two insets on an axis, and anchoredPosition is half
 * the lower inset minus the upper one. Later fits wait for a change of hierarchy.
 */
#include <gtest/gtest.h>

#include "EngineFixture.h"
#include "engine/core/GameObject.h"
#include "engine/core/RectTransform.h"
#include "engine/core/World.h"
#include "engine/platform/Screen.h"
#include "engine/render/Camera.h"
#include "engine/ui/Canvas.h"
#include "ui/SafeAreaSizeFitter.h"

using Engine::GameObject;
using Engine::Rect;
using Engine::RectTransform;
using Engine::Screen;
using Engine::Vector2;
using Engine::World;
using Quillmoor::SafeAreaSizeFitter;

namespace {

// A 1080 x 2340 phone with a notch above y = 2250 and a home bar below y = 80,
// and a camera-drawn canvas at 1:1 holding a full-screen content rect.
class SafeAreaSizeFitterTest : public TestSupport::EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        Screen::SetResolution(1080, 2340);
        // The rect is x, y, width, height, so the top edge is at 80 + 2170 = 2250, leaving insets
        // of 90 above and 80 below.
        Screen::SetSafeArea(Rect(0.0f, 80.0f, 1080.0f, 2170.0f));
        camera = GameObject::Create("UiCamera")->AddComponent<Engine::Camera>();
        canvas = GameObject::Create("Canvas", {.rectTransform = true})->AddComponent<Engine::UI::Canvas>();
        canvas->SetRenderMode(Engine::UI::RenderMode::ScreenSpaceCamera);
        canvas->SetWorldCamera(camera);
        canvas->UpdateLayout();
        auto* panel = GameObject::Create("Panel", {.rectTransform = true});
        panel->transform()->SetParent(canvas->transform(), false);
        Size(panel, {1080.0f, 2340.0f});
        // Created inactive so that the fitter does not run before a test has chosen its edges.
        auto* contentObject = GameObject::Create("Content", {.rectTransform = true, .active = false});
        contentObject->transform()->SetParent(panel->transform(), false);
        content = static_cast<RectTransform*>(contentObject->transform());
        Size(contentObject, {1080.0f, 2340.0f});
        fitter = contentObject->AddComponent<SafeAreaSizeFitter>();
    }
    // sizeDelta equals the size only while both anchors meet in one point, as they do on these new
    // rects. On a stretched rect it would be added to the parent's size.
    static void Size(GameObject* o, Vector2 size) { static_cast<RectTransform*>(o->transform())->SetSizeDelta(size); }
    static void Frame() { World::Get().Step(1.0f / 60.0f); }
    void Edges(bool top, bool bottom, bool left, bool right) {
        fitter->SetTop(top);
        fitter->SetBottom(bottom);
        fitter->SetLeft(left);
        fitter->SetRight(right);
    }
    // Runs the first frame, where the fit happens.
    void Start() {
        content->gameObject()->SetActive(true);
        Frame();
    }

    Engine::Camera* camera = nullptr;
    Engine::UI::Canvas* canvas = nullptr;
    RectTransform* content = nullptr;
    SafeAreaSizeFitter* fitter = nullptr;
};

TEST_F(SafeAreaSizeFitterTest, ChosenEdgesMoveInsideTheSafeArea) {
    struct Case {
        bool top, bottom, left, right;
        Vector2 sizeDelta, anchoredPosition;
    };
    // Top alone takes 90 off the height and lowers the centre by 45; bottom alone takes 80 and
    // raises it by 40. Together they take 170 and shift it by (80 - 90) / 2 = -5. With no edge
    // chosen the rect simply fills its parent.
    for (const Case& c : {Case{true, false, false, false, {0.0f, -90.0f}, {0.0f, -45.0f}},
                          Case{false, true, false, false, {0.0f, -80.0f}, {0.0f, 40.0f}},
                          Case{true, true, false, false, {0.0f, -170.0f}, {0.0f, -5.0f}},
                          Case{false, false, false, false, {0.0f, 0.0f}, {0.0f, 0.0f}}}) {
        // Builds a new scene for each case, since the last one has already been fitted and keeps
        // its edges.
        SetUp();
        Edges(c.top, c.bottom, c.left, c.right);
        Start();
        EXPECT_EQ(content->anchorMin(), Vector2(0.0f, 0.0f));
        EXPECT_EQ(content->anchorMax(), Vector2(1.0f, 1.0f));
        EXPECT_EQ(content->sizeDelta(), c.sizeDelta) << c.top << c.bottom;
        EXPECT_EQ(content->anchoredPosition(), c.anchoredPosition) << c.top << c.bottom;
    }
}

TEST_F(SafeAreaSizeFitterTest, AllEdgesCoverExactlyTheSafeArea) {
    // Landscape-style insets on the sides too.
    Screen::SetSafeArea(Rect(60.0f, 80.0f, 900.0f, 2170.0f));
    fitter->SetAllStretch();
    Start();
    Engine::Vector3 corners[4];
    content->GetWorldCorners(corners);
    // Corner 0 is the bottom left and corner 2 the top right. The safe area starts at x = 60 and
    // is 900 wide, so its right edge is at 960, an inset of 120 on that side against 60 on the
    // left.
    EXPECT_FLOAT_EQ(corners[0].x, 60.0f);
    EXPECT_FLOAT_EQ(corners[0].y, 80.0f);
    EXPECT_FLOAT_EQ(corners[2].x, 960.0f);
    EXPECT_FLOAT_EQ(corners[2].y, 2250.0f);
}

// No edge is chosen here, yet the rect is still stretched over its parent: the fitter overwrites
// what a template has set, so offsets placed by hand do not survive.
TEST_F(SafeAreaSizeFitterTest, ATemplatesOwnAnchorsAndOffsetsAreReplaced) {
    content->SetAnchorMin({0.5f, 1.0f});
    content->SetAnchorMax({0.5f, 1.0f});
    content->SetAnchoredPosition({10.0f, -300.0f});
    content->SetSizeDelta({300.0f, 200.0f});
    Start();
    EXPECT_EQ(content->anchorMin(), Vector2(0.0f, 0.0f));
    EXPECT_EQ(content->anchorMax(), Vector2(1.0f, 1.0f));
    EXPECT_EQ(content->anchoredPosition(), Vector2(0.0f, 0.0f));
    EXPECT_EQ(content->sizeDelta(), Vector2(0.0f, 0.0f));
}

// The first round keeps the canvas but draws it as an overlay, the second takes the content out of
// any canvas. In both, the size set by hand and the centred anchors must stay, although the top
// edge is chosen.
TEST_F(SafeAreaSizeFitterTest, WithoutACameraDrawnCanvasTheLayoutStays) {
    for (bool overlay : {true, false}) {
        SetUp();
        if (overlay)
            canvas->SetRenderMode(Engine::UI::RenderMode::ScreenSpaceOverlay);
        else
            content->SetParent(nullptr, false);
        content->SetSizeDelta({300.0f, 200.0f});
        fitter->SetTop(true);
        Start();
        EXPECT_EQ(content->sizeDelta(), Vector2(300.0f, 200.0f)) << overlay;
        EXPECT_EQ(content->anchorMin(), Vector2(0.5f, 0.5f)) << overlay;
    }
}

TEST_F(SafeAreaSizeFitterTest, RefitsAfterAHierarchyChangeButNotForANewSafeArea) {
    fitter->SetTop(true);
    Start();
    ASSERT_EQ(content->sizeDelta(), Vector2(0.0f, -90.0f));

    // A rotation's new safe area, or a new edge, waits for a change of hierarchy.
    Screen::SetSafeArea(Rect(0.0f, 80.0f, 1080.0f, 2070.0f));
    fitter->SetBottom(true);
    // A plain frame with both changes pending must leave the old fit of -90 alone.
    Frame();
    EXPECT_EQ(content->sizeDelta(), Vector2(0.0f, -90.0f));

    auto* child = GameObject::Create("Button", {.rectTransform = true});
    // Adding a child is the change that triggers the refit. The safe area now ends at 2150, so the
    // insets are 190 and 80: together 270, with a shift of (80 - 190) / 2 = -55.
    child->transform()->SetParent(content, false);
    Frame();
    EXPECT_EQ(content->sizeDelta(), Vector2(0.0f, -270.0f));
    EXPECT_EQ(content->anchoredPosition(), Vector2(0.0f, -55.0f));
    EXPECT_FALSE(fitter->isDirty());

    // Moving to another parent of another size.
    Screen::SetSafeArea(Rect(0.0f, 80.0f, 1080.0f, 2170.0f));
    auto* half = GameObject::Create("Half", {.rectTransform = true});
    half->transform()->SetParent(canvas->transform(), false);
    static_cast<RectTransform*>(half->transform())->SetSizeDelta({1080.0f, 2340.0f});
    // The new parent is itself the change of hierarchy. Both edges are still chosen and the first
    // safe area is back, so 90 + 80 gives 170.
    content->SetParent(half->transform(), false);
    Frame();
    EXPECT_EQ(content->sizeDelta(), Vector2(0.0f, -170.0f));
}

TEST_F(SafeAreaSizeFitterTest, FollowsTheCanvasScaleIntoCanvasUnits) {
    canvas->SetScaleFactor(2.0f);
    canvas->UpdateLayout();
    // At scale 2 the 1080 x 2340 screen is 540 x 1170 canvas units, so the panel is halved to keep
    // filling it.
    static_cast<RectTransform*>(content->parent())->SetSizeDelta({540.0f, 1170.0f});
    fitter->SetTop(true);
    fitter->SetBottom(true);
    Start();
    // The insets are halved as well, to 45 and 40 units: together 85, with a shift of (40 - 45) /
    // 2 = -2.5. Using pixels unscaled would give -170 and -5.
    EXPECT_EQ(content->sizeDelta(), Vector2(0.0f, -85.0f));
    EXPECT_EQ(content->anchoredPosition(), Vector2(0.0f, -2.5f));
}

}  // namespace
