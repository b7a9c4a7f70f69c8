/*
 * Checks the shortcut functions that tween a Transform or RectTransform directly, against real
 * objects in the World. Each test creates game objects, starts shortcuts on their transforms and
 * runs frames, then reads the transform back. Besides final values, the tests cover world targets
 * under a moving parent, the link that ends a tween with its object, and the rejection of null
 * targets. Frames without a step length advances 1/60 s at a time.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "TweenTestUtil.h"
#include "engine/core/GameObject.h"
#include "engine/core/RectTransform.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/math/Quaternion.h"
#include "engine/tween/TransformTweens.h"

namespace Engine {
namespace {

class TransformTweensTest : public TweenFixture {
protected:
    void SetUp() override {
        TweenFixture::SetUp();
        World::Reset();
    }
    void TearDown() override {
        // The tween fixture is torn down before the World is reset, the reverse of SetUp.
        TweenFixture::TearDown();
        World::Reset();
    }
};

TEST_F(TransformTweensTest, MovesRotatesAndScales) {
    Transform* t = GameObject::Create("stack")->transform();
    t->SetLocalPosition(Vector3(-0.6f, 0.0f, 0.0f));
    DOLocalMove(t, Vector3::zero(), 0.2f).SetEase(Ease::OutQuad);
    DOLocalRotate(t, Vector3(-90.0f, 0.0f, 0.0f), 0.2f);
    DOScale(t, 2.0f, 0.2f).SetEase(Ease::Linear);
    // Six frames are 0.1 s, half of each tween.
    Frames(6);
    EXPECT_NEAR(t->localPosition().x, -0.6f * 0.25f, 1e-4f);  // out-quad at half time: 75 % of the way
    EXPECT_NEAR(t->localScale().y, 1.5f, 1e-4f);
    Frames(6);
    EXPECT_EQ(t->localPosition(), Vector3::zero());
    EXPECT_TRUE(Quaternion::ApproxEqual(t->localRotation(), Quaternion::Euler(-90.0f, 0.0f, 0.0f), 1e-6f));
    EXPECT_EQ(t->localScale(), Vector3(2.0f, 2.0f, 2.0f));
    EXPECT_EQ(Tweens::Count(), 0u);
}

TEST_F(TransformTweensTest, WorldPositionSingleAxisAndAnchoredPosition) {
    GameObject* parent = GameObject::Create("parent");
    parent->transform()->SetPosition(Vector3(10.0f, 0.0f, 0.0f));
    GameObject* child = GameObject::Create("child");
    child->transform()->SetParent(parent->transform(), false);
    // Tweens advance in creation order: the parent moves first in every frame.
    DOLocalMoveY(parent->transform(), 3.0f, 1.0f);
    // The local position has to make up for the parent at every step. At the end the parent stands
    // at (10, 3, 0), so the child needs a local (-10, -2.5, 1.5) to be at the world target.
    // Writing the target as a local position would put it at (10, 3.5, 1.5).
    DOMove(child->transform(), Vector3(0.0f, 0.5f, 1.5f), 1.0f);

    GameObject* bar = GameObject::Create("bar", GameObject::Options{.rectTransform = true});
    auto* rect = dynamic_cast<RectTransform*>(bar->transform());
    ASSERT_NE(rect, nullptr);
    rect->SetAnchoredPosition(Vector2(0.0f, 300.0f));
    DOAnchorPos(rect, Vector2::zero(), 0.5f);

    Frames(60);
    EXPECT_EQ(parent->transform()->position(), Vector3(10.0f, 3.0f, 0.0f));
    // The world target was read and written as a world position, under a moving parent.
    EXPECT_TRUE(Vector3::ApproxEqual(child->transform()->position(), Vector3(0.0f, 0.5f, 1.5f), 1e-5f));
    EXPECT_EQ(rect->anchoredPosition(), Vector2::zero());
}

TEST_F(TransformTweensTest, ShortcutsAreLinkedToTheirTransform) {
    GameObject* go = GameObject::Create("camera");
    bool completed = false;
    Tween t = DOShakePosition(go->transform(), 0.1f, Vector3(0.0f, 0.05f, 0.0f), 150, 0.0f, false, true)
                  .SetEase(Ease::Linear)
                  .OnComplete([&] { completed = true; });
    Frames(2);
    // Two frames are about 0.03 s into a 0.1 s shake. The ten that follow run well past its
    // planned end, so an unlinked tween would have completed and set the flag.
    World::Get().DestroyImmediate(go);
    Frames(10);
    EXPECT_FALSE(t.IsActive());
    EXPECT_FALSE(completed);
}

TEST_F(TransformTweensTest, AnchoredShakeEndsWhereItStarted) {
    // A figure's disappointment: strength 1 along x only, 10 per second, fading.
    GameObject* go = GameObject::Create("figure", GameObject::Options{.rectTransform = true});
    auto* rect = dynamic_cast<RectTransform*>(go->transform());
    rect->SetAnchoredPosition(Vector2(12.0f, -4.0f));
    float maxOffset = 0.0f;
    // No ease is set here, so frames need not land on waypoints and the peak is only bounded: the
    // first fading waypoint is at 0.9, which lies between the limits of 0.5 and 1. The callback
    // holds references to rect and maxOffset, which must outlive the frames.
    DOShakeAnchorPos(rect, 1.0f, Vector2(1.0f, 0.0f), 10, 0.0f, false, true).OnUpdate([&] {
        maxOffset = std::max(maxOffset, std::abs(rect->anchoredPosition().x - 12.0f));
        EXPECT_EQ(rect->anchoredPosition().y, -4.0f);
    });
    Frames(60);
    EXPECT_GT(maxOffset, 0.5f);
    EXPECT_LE(maxOffset, 1.0f);
    EXPECT_EQ(rect->anchoredPosition(), Vector2(12.0f, -4.0f));
}

TEST_F(TransformTweensTest, NullTargetIsAnInvalidArgument) {
    // The exception must come from the call itself, not from a later update; no frames are run
    // here.
    EXPECT_THROW(DOLocalMove(nullptr, Vector3::zero(), 1.0f), std::invalid_argument);
    EXPECT_THROW(DOShakeAnchorPos(nullptr, 1.0f, Vector2::one(), 10, 0.0f, false, true), std::invalid_argument);
}

}  // namespace
}  // namespace Engine
