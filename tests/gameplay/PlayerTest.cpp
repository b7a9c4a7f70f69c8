/*
 * Drives a player built from its template through simulated frames and checks the hand target
 * root, the effector weights of the body solver and the tween handles. The fixture takes its
 * pointers after one frame; the tests then call the player, step time in small slices and read
 * those pointers again. SetChopPosition places the hand directly or, for index -1, starts a snap
 * tween. HandUp and Kamae run over time, while SetupChop and Idle act at once. A second fixture
 * reuses the same set-up to watch the breathing and the forward lean.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/input/Input.h"
#include "gameplay/GameplayFixture.h"

namespace GameplayTests {
namespace {

using Engine::Quaternion;
using Engine::Vector3;
using Vornik::Player;

// The student from his template, after his first frame.
class PlayerTest : public GameplayFixture {
protected:
    // The position is set before the first frame, and the three pointers are read after it, so
    // they hold what the player has set up by then. They are borrowed from the player's objects
    // and must not be deleted here.
    void SetUp() override {
        GameplayFixture::SetUp();
        auto source = assets->Load<Engine::GameObject>("Prefabs/Player");
        // A fatal assertion leaves SetUp early, and GoogleTest then skips the test body, so the
        // tests may use `player` without checking it.
        ASSERT_TRUE(source && source->Get());
        player = Engine::GameObject::Instantiate(source->Get().get(), nullptr)->GetComponent<Player>();
        ASSERT_NE(player, nullptr);
        player->transform()->SetPosition(Vector3(0.0f, 0.0f, -0.55f));
        Frame();
        root = player->leftHandTargetRoot();
        target = player->leftHandTarget();
        ik = player->ik();
    }
    // Steps the world by exactly `seconds` in frames of at most 1/60 s.
    static void Seconds(float seconds) {
        // The 1e-6 threshold drops the rounding rest of the subtraction, which would otherwise
        // cost an extra tiny frame. 0.02 s runs as 1/60 s and then about 0.0033 s. A length of 0
        // runs no frame at all, so tests that need an empty frame call Frame(0.0f) themselves.
        while (seconds > 1e-6f) {
            const float dt = std::min(seconds, 1.0f / 60.0f);
            Frame(dt);
            seconds -= dt;
        }
    }
    static float Near(Vector3 a, Vector3 b) { return Vector3::Distance(a, b); }

    Player* player = nullptr;
    Engine::Transform* root = nullptr;
    Engine::Transform* target = nullptr;
    Engine::FullBodyIK* ik = nullptr;
};

// The target is assigned to the effector while both weights are 0, so the solver has a goal but
// does not pull the arm towards it yet.
TEST_F(PlayerTest, FirstFrameTurnsTheTargetAndLeavesTheArmToTheAnimation) {
    ASSERT_NE(ik, nullptr);
    ASSERT_NE(root, nullptr);
    ASSERT_NE(target, nullptr);
    EXPECT_EQ(target->parent(), root);
    EXPECT_LT(Quaternion::Angle(target->localRotation(), Quaternion::Euler(0, 90, -180)), 0.01f);
    EXPECT_EQ(ik->leftHandEffector().positionWeight, 0.0f);
    EXPECT_EQ(ik->leftHandEffector().rotationWeight, 0.0f);
    EXPECT_EQ(ik->leftHandEffector().target.get(), target);
    EXPECT_EQ(player->state(), Player::State::Idle);
    const float before = player->timer();
    EXPECT_NEAR(before, 1.0f / 60.0f, 1e-6f);  // the first frame counts too
    Seconds(0.5f);
    // Comparing with the earlier reading leaves out the frame already spent in SetUp.
    EXPECT_NEAR(player->timer() - before, 0.5f, 1e-4f);
}

TEST_F(PlayerTest, ChopPositionPutsTheHandOnTheTile) {
    player->SetChopPosition(9, 0.2f, 0.1f);
    EXPECT_LT(Near(root->localPosition(), Vector3(0.0f, 0.75f, 0.0f)), 1e-6f);
    player->SetChopPosition(0, 0.3f, 0.1f);
    EXPECT_LT(Near(root->localPosition(), Vector3(0.0f, 0.4f, 0.0f)), 1e-6f);
    EXPECT_FALSE(player->chopTween().IsActive());
}

// Index -1 stands for a stack with no tile left. The first such call starts the snap and raises
// the end flag; later ones must leave the running tween alone until SetupChop clears the flag.
TEST_F(PlayerTest, AllTilesBrokenSnapsTheHandDownOncePerChop) {
    player->SetupChop();
    player->SetChopPosition(2, 0.3f, 0.1f);
    player->SetChopPosition(-1, 0.3f, 0.1f);
    // The handle is copied so that it can still be compared and queried after the player has
    // replaced its own.
    const Engine::Tween snap = player->chopTween();
    EXPECT_TRUE(snap.IsActive());
    EXPECT_TRUE(player->isEndChop());
    Seconds(0.1f);
    // This falls in the middle of the snap. A restart would give a different handle and would
    // still be running 0.1 s later, when the hand has to be at zero.
    player->SetChopPosition(-1, 0.3f, 0.1f);
    EXPECT_EQ(player->chopTween(), snap) << "a second call starts nothing";
    Seconds(0.1f);
    EXPECT_FALSE(snap.IsActive());
    EXPECT_LT(Near(root->localPosition(), Vector3::zero()), 1e-5f);

    // The next chop may snap again.
    player->SetupChop();
    EXPECT_FALSE(player->isEndChop());
    // Lifts the hand off the block again, so the second snap has a distance to travel.
    player->SetChopPosition(5, 0.3f, 0.1f);
    player->SetChopPosition(-1, 0.3f, 0.1f);
    EXPECT_TRUE(player->chopTween().IsActive());
    EXPECT_NE(player->chopTween(), snap);
}

TEST_F(PlayerTest, SnapOvershootsWithAnOutBackEase) {
    player->SetChopPosition(4, 0.3f, 0.1f);
    player->SetChopPosition(-1, 0.3f, 0.1f);
    // Starts above the snap's first height of 0.3 + 0.1 + 4 * 0.05 = 0.6, so the first frame
    // already lowers it. The position is sampled after each of 12 frames, 0.2 s in total, because
    // the dip below zero is gone again at the end.
    float lowest = 1.0f;
    for (int i = 0; i < 12; ++i) {
        Frame();
        lowest = std::min(lowest, root->localPosition().y);
    }
    EXPECT_LT(lowest, -0.01f);
    EXPECT_NEAR(root->localPosition().y, 0.0f, 1e-5f);
}

// HandUp moves first and turns second, and divides its time by path length: the straight distance
// d against the quarter circle that the target describes around the root at radius m. With d =
// 1.315 and a radius of 0.5, for example, the arc is 0.785 and the move gets 1.315 / 2.1 = 0.63 of
// the time.
TEST_F(PlayerTest, HandUpSharesItsTimeBetweenTheMoveAndTheTurn) {
    root->SetLocalPosition(Vector3::zero());
    root->SetLocalRotation(Quaternion::identity());
    const float d = Vector3(0.0f, 1.3f, -0.2f).magnitude();
    const float m = target->localPosition().magnitude();
    // With a radius of 0 the turn would have no share of the time, and the checks around t1 would
    // mean nothing.
    ASSERT_GT(m, 0.0f);
    const float t1 = 1.0f * d / (d + 2.0f * 3.14159265f * m * 0.25f);
    Engine::Tween up = player->HandUp(1.0f);
    EXPECT_NEAR(up.Duration(), 1.0f, 1e-5f);
    EXPECT_EQ(ik->bodyEffector().positionWeight, 1.0f);
    Frame(0.0f);  // the sequence starts with the next frame
    // The steps add up to t1 - 0.01, t1 + 0.01, 0.98 and 1.02 s. They bracket first the change
    // from move to turn and then the end, so a wrong share shows up on one side or the other.
    Seconds(t1 - 0.01f);
    EXPECT_GT(Near(root->localPosition(), Player::kHandUpPosition), 1e-3f);
    EXPECT_LT(Quaternion::Angle(root->localRotation(), Quaternion::identity()), 0.01f);
    Seconds(0.02f);
    EXPECT_LT(Near(root->localPosition(), Player::kHandUpPosition), 1e-5f);
    EXPECT_GT(Quaternion::Angle(root->localRotation(), Quaternion::identity()), 0.1f);
    Seconds(1.0f - t1 - 0.03f);
    EXPECT_TRUE(up.IsActive());
    Seconds(0.04f);
    EXPECT_FALSE(up.IsActive());
    EXPECT_LT(Quaternion::Angle(root->localRotation(), Quaternion::Euler(-90, 0, 0)), 0.01f);
}

TEST_F(PlayerTest, HandUpFromTheRaisePointGivesTheTurnAllTheTime) {
    // Starting on the raise point makes the distance 0, so the move's share of the time is 0 and
    // the turn begins at once.
    root->SetLocalPosition(Player::kHandUpPosition);
    root->SetLocalRotation(Quaternion::identity());
    Engine::Tween up = player->HandUp(0.25f);
    Frame(0.0f);
    Seconds(0.125f);
    // Out-quadratic at half time: three quarters of the turn.
    EXPECT_NEAR(Quaternion::Angle(root->localRotation(), Quaternion::identity()), 67.5f, 0.5f);
    EXPECT_LT(Near(root->localPosition(), Player::kHandUpPosition), 1e-6f);
    Seconds(0.125f);
    EXPECT_FALSE(up.IsActive());
    EXPECT_LT(Quaternion::Angle(root->localRotation(), Quaternion::Euler(-90, 0, 0)), 0.01f);
}

// Distance and arc are both 0, so the share d / (d + arc) has no value. The call must still
// produce a tween that ends and leaves the root at its final rotation.
TEST_F(PlayerTest, HandUpWithNoDistanceAndNoRadiusDoesNotFail) {
    target->SetLocalPosition(Vector3::zero());
    root->SetLocalPosition(Player::kHandUpPosition);
    Engine::Tween up;
    ASSERT_NO_THROW(up = player->HandUp(0.25f));
    Seconds(0.3f);
    EXPECT_FALSE(up.IsActive());
    EXPECT_LT(Quaternion::Angle(root->localRotation(), Quaternion::Euler(-90, 0, 0)), 0.01f);
}

// Snap and raise both write the root's position. If the snap lived on, the two would compete for
// it, so HandUp has to end it first; the last check proves that the raise arrives undisturbed.
TEST_F(PlayerTest, HandUpKillsARunningSnap) {
    player->SetChopPosition(5, 0.3f, 0.1f);
    player->SetChopPosition(-1, 0.3f, 0.1f);
    const Engine::Tween snap = player->chopTween();
    Seconds(0.05f);
    player->HandUp(0.25f);
    EXPECT_FALSE(snap.IsActive());
    EXPECT_FALSE(player->chopTween().IsActive());
    Seconds(0.4f);
    EXPECT_LT(Near(root->localPosition(), Player::kHandUpPosition), 1e-5f);
}

// No frame runs after SetupChop, so the body weight and the root's rotation have to be reset
// inside the call itself.
TEST_F(PlayerTest, SetupChopFreesTheBodyAndStraightensTheRoot) {
    player->HandUp(0.25f);
    Seconds(0.3f);
    player->SetupChop();
    EXPECT_EQ(ik->bodyEffector().positionWeight, 0.0f);
    EXPECT_LT(Quaternion::Angle(root->localRotation(), Quaternion::identity()), 1e-3f);
}

TEST_F(PlayerTest, KamaeBlendsTheArmOntoTheTargetOverThreeSeconds) {
    int calls = 0;
    player->Kamae([&] { ++calls; });
    EXPECT_EQ(ik->bodyEffector().positionWeight, 1.0f);
    EXPECT_LT(Near(root->localPosition(), Vector3(0.0f, 1.0f, 0.0f)), 1e-6f);
    Seconds(1.5f);
    // Has to refer to the live effector, since the checks below read it again after further
    // frames.
    const auto& hand = ik->leftHandEffector();
    EXPECT_NEAR(hand.positionWeight, 0.75f, 1e-3f);  // the default ease, out-quadratic
    EXPECT_EQ(hand.positionWeight, hand.rotationWeight);
    EXPECT_EQ(calls, 0);
    // Stops one frame short of 3 s, so the next Frame() is the one that completes the blend. The
    // half second after that shows that the callback does not fire again.
    Seconds(1.5f - 1.0f / 60.0f);
    EXPECT_EQ(calls, 0);
    Frame();
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(hand.positionWeight, 1.0f);
    EXPECT_EQ(hand.rotationWeight, 1.0f);
    Seconds(0.5f);
    EXPECT_EQ(calls, 1);

    // Unlike the way in, the way out has no blend: both weights are 0 before another frame runs.
    player->Idle();
    EXPECT_EQ(hand.positionWeight, 0.0f);
    EXPECT_EQ(hand.rotationWeight, 0.0f);
}

TEST_F(PlayerTest, TheArmFollowsTheTargetUpAndDownThroughTheStack) {
    const auto& bones = ik->bones();
    ASSERT_TRUE(bones.leftHand && bones.leftUpperArm);
    const float restHandY = bones.leftHand->position().y;
    // Kamae sets the root directly, so it comes before HandUp, which starts from wherever the root
    // is. The 3.2 s cover the longer of the two, the 3 s blend of the arm.
    player->Kamae();
    player->HandUp(1.0f);
    Seconds(3.2f);
    // Raised: above the shoulder and close to the target.
    EXPECT_GT(bones.leftHand->position().y, bones.leftUpperArm->position().y);
    EXPECT_LT(Near(bones.leftHand->position(), target->position()), 0.05f);
    EXPECT_LT(Quaternion::Angle(bones.leftHand->rotation(), target->rotation()), 1.0f);

    // Cutting down through a ten-tile stack on its 0.3 blocks.
    player->SetupChop();
    float previous = bones.leftHand->position().y;
    // The target sinks from 0.85 at index 9 to 0.4 at index 0. The hand gets three frames per tile
    // and may trail the target by up to 0.15, but it must not rise from one tile to the next.
    for (int index = 9; index >= 0; --index) {
        player->SetChopPosition(index, 0.3f, 0.1f);
        Frames(3);
        const float y = bones.leftHand->position().y;
        EXPECT_LT(y, previous + 1e-4f) << "tile " << index;
        EXPECT_LT(Near(bones.leftHand->position(), target->position()), 0.15f) << "tile " << index;
        previous = y;
    }
    EXPECT_LT(previous, restHandY + 0.1f);
}

TEST_F(PlayerTest, SpaceKeyTestHookTogglesTheState) {
    // Kept to prove that the target really moves; without the check against it, a target already
    // resting at the goal would pass too.
    const Vector3 before = target->localPosition();
    Engine::Input::QueueKey(Engine::KeyCode::Space, true);
    Frame();
    // Queued after the frame that saw the press. The following frames then see the key go up, so
    // the second press starts from a released key.
    Engine::Input::QueueKey(Engine::KeyCode::Space, false);
    EXPECT_EQ(player->state(), Player::State::Chop);
    Seconds(0.25f);
    EXPECT_LT(Near(target->localPosition(), Vector3(0.0f, 0.0f, 0.5f)), 1e-5f);
    EXPECT_GT(Near(before, target->localPosition()), 0.1f);
    Engine::Input::QueueKey(Engine::KeyCode::Space, true);
    Frame();
    Engine::Input::QueueKey(Engine::KeyCode::Space, false);
    Frame();
    EXPECT_EQ(player->state(), Player::State::Idle);
    EXPECT_LT(Near(target->localPosition(), Vector3(0.0f, 0.0f, 0.5f)), 1e-5f);
}

}  // namespace
}  // namespace GameplayTests

namespace GameplayTests {
namespace {

// Adds access to the idle motion component, which sits on the same object as the player.
class PlayerIdleMotionTest : public PlayerTest {
protected:
    Vornik::PlayerIdleMotion* motion() const { return player->GetComponent<Vornik::PlayerIdleMotion>(); }
};

TEST_F(PlayerIdleMotionTest, BreathesAndStaysUprightWhileTheArmIsFree) {
    ASSERT_NE(motion(), nullptr);
    Engine::Transform* body = ik->bones().body;
    // Start values outside the expected range, so the first frame sets both. The 300 frames are 5
    // s, enough for the body to rise and fall by the measured amount.
    float lowest = 10.0f, highest = -10.0f;
    for (int i = 0; i < 300; ++i) {
        Frame();
        lowest = std::min(lowest, body->localPosition().y);
        highest = std::max(highest, body->localPosition().y);
        // Nothing but the breath and a slight sway.
        ASSERT_LT(Quaternion::Angle(body->localRotation(), Quaternion::identity()), 3.0f);
    }
    EXPECT_GT(highest - lowest, 0.004f);
    EXPECT_LT(highest - lowest, 0.03f);
    EXPECT_EQ(motion()->lean(), 0.0f);
}

TEST_F(PlayerIdleMotionTest, BendsForwardOnlyAsFarAsTheReachNeeds) {
    player->Kamae();
    // Runs past the 3 s blend, so the arm follows the target at full weight before the lean is
    // measured.
    Seconds(3.1f);
    player->SetupChop();
    player->SetChopPosition(12, 0.3f, 0.1f);  // high on a tall stack: within reach standing
    Seconds(0.5f);
    const float high = motion()->lean();
    player->SetChopPosition(2, 0.3f, 0.1f);   // low: the body has to bend
    Seconds(0.5f);
    const float low = motion()->lean();
    // By the heights used for chopping, index 12 lies at 1.0 and index 2 at 0.5. The lower one
    // must cost at least 10 degrees more lean, yet stay within the limit of 60.
    EXPECT_GT(low, high + 10.0f);
    EXPECT_LE(low, 60.0f);
    player->Idle();
    Seconds(1.0f);
    EXPECT_LT(motion()->lean(), 1.0f) << "upright again once the arm is free";
}

}  // namespace
}  // namespace GameplayTests
