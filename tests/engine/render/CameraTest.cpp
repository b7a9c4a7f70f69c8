/*
 * Checks the camera's mapping between world, viewport and screen points, its rays, its pixel area
 * and the choice of the main camera. The tests work on a screen of 540 by 1170 set before each
 * one, with cameras added to fresh objects, and compare against positions worked out by hand or
 * against the inverse mapping. Nothing is rendered here.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "EngineFixture.h"
#include "engine/core/World.h"
#include "engine/math/Mathf.h"
#include "engine/platform/Screen.h"
#include "engine/render/Camera.h"

using namespace Engine;

namespace {

class CameraTest : public TestSupport::EngineFixture {
protected:
    void SetUp() override { Screen::SetResolution(540, 1170); }
    Camera* MakeCamera(Vector3 pos = Vector3::zero(), Quaternion rot = Quaternion::identity()) {
        GameObject* o = GameObject::Create("Camera");
        o->transform()->SetPosition(pos);
        o->transform()->SetRotation(rot);
        return o->AddComponent<Camera>();
    }
};

void ExpectNear(Vector3 a, Vector3 b, float eps) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

TEST_F(CameraTest, PointInFrontMapsToScreenCentreAndAxesKeepTheirSides) {
    for (bool ortho : {false, true}) {
        SCOPED_TRACE(ortho ? "orthographic" : "perspective");
        Camera* cam = MakeCamera();
        cam->SetOrthographic(ortho);
        // The centre is 540 / 2 = 270 and 1170 / 2 = 585. The z that comes back is the distance in
        // front of the camera, 5 in both projections.
        ExpectNear(cam->WorldToScreenPoint({0, 0, 5}), {270, 585, 5}, 1e-3f);
        // Left-handed, looking along +z: +x is right on screen, +y is up.
        Vector3 right = cam->WorldToScreenPoint({1, 0, 5}), up = cam->WorldToScreenPoint({0, 1, 5});
        EXPECT_GT(right.x, 270.0f);
        EXPECT_NEAR(right.y, 585.0f, 1e-3f);
        EXPECT_GT(up.y, 585.0f);
        EXPECT_NEAR(up.x, 270.0f, 1e-3f);
        // Clears the world so that the second projection starts without the first one's camera.
        World::Reset();
    }
}

TEST_F(CameraTest, FieldOfViewAndOrthographicSizeSpanTheScreenHeight) {
    Camera* cam = MakeCamera();
    cam->SetFieldOfView(40.0f);
    // The field of view is the full vertical angle, so half of 40 degrees reaches the screen edge:
    // at depth 7 that is 7 * tan(20 degrees), about 2.55 units above the axis.
    const float d = 7.0f, half = d * std::tan(20.0f * Mathf::Deg2Rad);
    EXPECT_NEAR(cam->WorldToScreenPoint({0, half, d}).y, 1170.0f, 1e-2f);
    EXPECT_NEAR(cam->WorldToScreenPoint({0, -half, d}).y, 0.0f, 1e-2f);
    // The width follows the aspect ratio.
    EXPECT_NEAR(cam->WorldToScreenPoint({half * 540.0f / 1170.0f, 0, d}).x, 540.0f, 1e-2f);

    cam->SetOrthographic(true);
    // The size is half the visible height, so 3 units up lands on the top edge, at depth 20 as at
    // depth 2.
    cam->SetOrthographicSize(3.0f);
    EXPECT_NEAR(cam->WorldToScreenPoint({0, 3, 20}).y, 1170.0f, 1e-2f);
    EXPECT_NEAR(cam->WorldToScreenPoint({0, 3, 2}).y, 1170.0f, 1e-2f);  // no perspective
}

TEST_F(CameraTest, ScreenAndWorldPointsRoundTripForMovedCameras) {
    struct Case {
        bool ortho;
        Vector3 pos;
        Vector3 euler;
        Vector3 screen;
    };
    const Case cases[] = {
        {false, {0, 0, 0}, {0, 0, 0}, {10, 20, 1}},
        {false, {3, -2, 5}, {30, 45, 10}, {500, 1100, 12.5f}},
        {false, {0, 5, -10}, {20, 0, 0}, {270, 585, 0.5f}},
        {true, {1, 2, 3}, {0, 90, 0}, {0, 0, 4}},
        {true, {-4, 0, 1}, {-15, 200, 5}, {540, 1170, 30}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "ortho " << c.ortho << " screen " << c.screen.x << "," << c.screen.y);
        Camera* cam = MakeCamera(c.pos, Quaternion::Euler(c.euler));
        cam->SetOrthographic(c.ortho);
        // Starting from the screen lets each case pick its own pixel and depth, corners included.
        // The world point found must then project back to where it started, within the 0.02
        // allowed for float error.
        Vector3 world = cam->ScreenToWorldPoint(c.screen);
        ExpectNear(cam->WorldToScreenPoint(world), c.screen, 2e-2f);
        // The z of a screen point is the depth along the view axis.
        EXPECT_NEAR(Vector3::Dot(world - c.pos, cam->transform()->forward()), c.screen.z, 1e-3f);
        World::Reset();
    }
}

TEST_F(CameraTest, RayThroughTheCentreStartsOnTheNearPlaneAlongForward) {
    Camera* cam = MakeCamera({1, 2, 3}, Quaternion::Euler(10, 20, 0));
    cam->SetNearClipPlane(0.5f);
    Ray r = cam->ScreenPointToRay({270, 585, 0});
    ExpectNear(r.direction, cam->transform()->forward(), 1e-4f);
    ExpectNear(r.origin, Vector3(1, 2, 3) + cam->transform()->forward() * 0.5f, 1e-4f);
    // Off-centre rays pass through the point they were cast at.
    Ray corner = cam->ScreenPointToRay({0, 1170, 0});
    Vector3 at = cam->ScreenToWorldPoint({0, 1170, 9});
    // The ray starts on the near plane and this point lies at depth 9 under the same pixel, so the
    // unit vector between them must equal the ray's direction.
    Vector3 along = (at - corner.origin).normalized();
    ExpectNear(along, corner.direction, 1e-4f);
}

TEST_F(CameraTest, ViewportRectAndTargetTextureSetThePixelArea) {
    Camera* cam = MakeCamera();
    cam->SetRect(Rect(0.5f, 0.0f, 0.5f, 1.0f));
    // The right half starts at 270 and is 270 wide, so its centre is at 270 + 135 = 405 on the
    // screen. Viewport coordinates run from 0 to 1 inside the rect and give 0.5 for the same
    // point.
    EXPECT_EQ(cam->pixelWidth(), 270);
    EXPECT_NEAR(cam->WorldToScreenPoint({0, 0, 5}).x, 405.0f, 1e-3f);
    EXPECT_NEAR(cam->WorldToViewportPoint({0, 0, 5}).x, 0.5f, 1e-5f);

    cam->SetRect(Rect(0, 0, 1, 1));
    cam->SetTargetTexture(RenderTexture::Create(64, 32, 0));
    EXPECT_EQ(cam->pixelWidth(), 64);
    // The target takes the place of the screen for size and aspect: 64 / 32 = 2, with the centre
    // at (32, 16).
    EXPECT_FLOAT_EQ(cam->aspect(), 2.0f);
    ExpectNear(cam->WorldToScreenPoint({0, 0, 5}), {32, 16, 5}, 1e-3f);
}

TEST_F(CameraTest, MainIsTheLowestDepthBaseCameraDrawingToTheScreen) {
    Camera* a = MakeCamera();
    a->SetDepth(5);
    Camera* b = MakeCamera();
    b->SetDepth(1);
    Camera* overlay = MakeCamera();
    overlay->SetDepth(-3);
    overlay->SetRenderType(CameraRenderType::Overlay);
    Camera* offscreen = MakeCamera();
    offscreen->SetDepth(-5);
    offscreen->SetTargetTexture(RenderTexture::Create(8, 8));
    // The overlay at -3 and the off-screen camera at -5 have lower depths but do not count, which
    // leaves b at 1 ahead of a at 5.
    EXPECT_EQ(Camera::main(), b);
    b->SetEnabled(false);
    EXPECT_EQ(Camera::main(), a);
    Object::DestroyImmediate(a->gameObject());
    // The overlay and the off-screen camera still exist, and b is only disabled, yet none of them
    // is taken as a stand-by: the result is null.
    EXPECT_EQ(Camera::main(), nullptr);
}

}  // namespace
