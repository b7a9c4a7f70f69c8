/*
 * Solves a one-armed skeleton towards a target and checks the resulting bone positions. SetUp
 * builds the chain, hands it to the solver and aims the left hand effector at the target. Each
 * test then moves a target, sets weights and calls Solve directly, without stepping the world.
 */
#include <gtest/gtest.h>

#include "EngineFixture.h"
#include "engine/core/World.h"
#include "engine/ik/FullBodyIK.h"

using namespace Engine;

namespace {

// A body with a left arm: shoulder at (−0.2, 1.4, 0), upper arm and forearm
// 0.3 long hanging down, and a target somewhere in reach.
class FullBodyIKTest : public TestSupport::EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        body = GameObject::Create("Body")->transform();
        // Offsets are local, so they add up down the chain: the hand rests at y = 1.4 - 0.3 - 0.3
        // = 0.8.
        upper = Child(body, "UpperArm", Vector3(-0.2f, 1.4f, 0.0f));
        fore = Child(upper, "Forearm", Vector3(0.0f, -0.3f, 0.0f));
        hand = Child(fore, "Hand", Vector3(0.0f, -0.3f, 0.0f));
        target = GameObject::Create("Target")->transform();
        ik = body->gameObject()->AddComponent<FullBodyIK>();
        ik->SetBones({body, upper, fore, hand});
        ik->leftHandEffector().target = target;
    }
    static Transform* Child(Transform* parent, const char* name, Vector3 local) {
        auto* t = GameObject::Create(name)->transform();
        t->SetParent(parent, false);
        t->SetLocalPosition(local);
        return t;
    }
    Transform *body, *upper, *fore, *hand, *target;
    FullBodyIK* ik;
};

TEST_F(FullBodyIKTest, AtWeightZeroTheAnimatedPoseIsUntouched) {
    target->SetPosition(Vector3(0.0f, 1.5f, 0.4f));
    Vector3 before = hand->position();
    ik->Solve();
    // Compared exactly, without a tolerance: no weight has been set, and the solver must then
    // leave the pose as it was.
    EXPECT_EQ(hand->position(), before);
}

TEST_F(FullBodyIKTest, AtFullWeightTheHandReachesATargetInReachAndBonesKeepTheirLengths) {
    // The distances from the shoulder are about 0.45, 0.47 and 0.45, inside the arm's full length
    // of 0.6. The pose is not reset between goals, so each solve starts from the previous result.
    const Vector3 goals[] = {{-0.2f, 1.4f, 0.45f}, {0.1f, 1.6f, 0.3f}, {-0.2f, 1.0f, 0.2f}};
    for (const Vector3& g : goals) {
        target->SetPosition(g);
        ik->leftHandEffector().positionWeight = 1.0f;
        ik->Solve();
        EXPECT_LT(Vector3::Distance(hand->position(), g), 1e-3f);
        EXPECT_NEAR(Vector3::Distance(upper->position(), fore->position()), 0.3f, 1e-4f);
        EXPECT_NEAR(Vector3::Distance(fore->position(), hand->position()), 0.3f, 1e-4f);
    }
}

TEST_F(FullBodyIKTest, AnOutOfReachTargetStretchesTheArmTowardsIt) {
    // The target is 2.0 straight ahead of the shoulder and the arm is 0.6 long. The hand cannot
    // arrive, so only its direction is checked.
    target->SetPosition(Vector3(-0.2f, 1.4f, 2.0f));
    ik->leftHandEffector().positionWeight = 1.0f;
    ik->Solve();
    Vector3 dir = (hand->position() - upper->position()).normalized();
    EXPECT_GT(dir.z, 0.99f);
}

TEST_F(FullBodyIKTest, RotationWeightTurnsTheHandToTheTargetsRotation) {
    // Kept in reach, so that position and rotation can both be met at full weight.
    target->SetPosition(Vector3(-0.2f, 1.4f, 0.45f));
    target->SetRotation(Quaternion::Euler(0, 90, -180));
    ik->leftHandEffector().positionWeight = 1.0f;
    ik->leftHandEffector().rotationWeight = 1.0f;
    ik->Solve();
    EXPECT_LT(Quaternion::Angle(hand->rotation(), target->rotation()), 0.05f);
}

TEST_F(FullBodyIKTest, TheBodyEffectorPinsTheBodyByItsWeight) {
    auto* pin = GameObject::Create("Pin")->transform();
    pin->SetPosition(Vector3(0, 0, 1));
    ik->bodyEffector().target = pin;
    ik->bodyEffector().positionWeight = 0.5f;
    ik->Solve();
    // Half the weight moves the body half of the way from z = 0 to the pin at z = 1.
    EXPECT_NEAR(body->position().z, 0.5f, 1e-5f);
}

}  // namespace
