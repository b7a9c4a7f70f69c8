/*
 * Checks how the physics world turns frame time into fixed steps, and how bodies answer to forces,
 * to moved transforms and to leaving and re-entering the simulation. The tests build a small
 * scene, step it through the fixture and compare body and transform state with values worked out
 * by hand. Tolerances carry meaning here: exact comparisons are used where a pose must be copied,
 * loose ones where it is integrated or converted between spaces. Two parameterised suites hold the
 * step-count rules and the force modes as tables.
 */
#include <cmath>
#include <stdexcept>

#include "PhysicsFixture.h"
#include "engine/core/Time.h"

using namespace Engine;

namespace PhysicsTest {
namespace {

class SimulationTest : public Fixture {};

TEST_F(SimulationTest, ABodyFallsUnderGravityByWholeFixedSteps) {
    auto* o = GameObject::Create("ball");
    o->transform()->SetPosition({0.0f, 10.0f, 0.0f});
    auto* rb = o->AddComponent<Rigidbody>();
    Frame(60);  // one second

    // One second of 60 Hz frames holds 50 steps of 0.02 s, so t and n below describe the same
    // stretch of time.
    const float g = 9.81f, dt = physics().fixedTimeStep(), t = 1.0f;
    ASSERT_EQ(physics().stepCount(), 50);
    // The integrator updates velocity, then position: after n steps the drop is
    // g dt^2 n(n+1)/2, which is 1/2 g t^2 plus half a step's worth of travel.
    const int n = 50;
    float drop = 10.0f - o->transform()->position().y;
    // In numbers: 9.81 * 0.0004 * 1275 is about 5.003, against 4.905 for the exact parabola. The
    // gap of 0.098 is too wide for this tight bound but fits the next one, which allows g t dt,
    // about 0.196.
    EXPECT_NEAR(drop, g * dt * dt * n * (n + 1) / 2.0f, 1e-3f);
    EXPECT_NEAR(drop, 0.5f * g * t * t, g * t * dt);
    EXPECT_NEAR(rb->velocity().y, -g * t, 1e-3f);
    // Compared without tolerance, so the transform has to hold the body's own pose and not a
    // recomputed one.
    EXPECT_EQ(rb->position(), o->transform()->position());
}

struct StepCase {
    const char* name;
    float timeScale;
    float fixedStep;
    std::vector<float> frames;  // unscaled frame times
    // Running totals, not steps per frame. The list needs one entry for each entry of frames,
    // because the test indexes both with the same counter.
    std::vector<int> stepsAfterEachFrame;
};

class FixedStepTest : public Fixture, public ::testing::WithParamInterface<StepCase> {};

TEST_P(FixedStepTest, StepsFollowTheScaledFrameTime) {
    const StepCase& c = GetParam();
    // Step length and time scale are set before the first frame, so no time has been gathered
    // under other settings and the totals start from 0.
    physics().SetFixedTimeStep(c.fixedStep);
    GameObject::Create("b")->AddComponent<Rigidbody>();
    Time::SetTimeScale(c.timeScale);
    for (std::size_t i = 0; i < c.frames.size(); ++i) {
        World::Get().Step(c.frames[i]);
        EXPECT_EQ(physics().stepCount(), c.stepsAfterEachFrame[i]) << "after frame " << i;
    }
}

const float f60 = 1.0f / 60.0f;
const float f180 = 1.0f / 180.0f;

INSTANTIATE_TEST_SUITE_P(
    Rules, FixedStepTest,
    ::testing::Values(
        // 60 Hz frames over a 50 Hz step: a step is due on 5 frames out of 6.
        StepCase{"SixtyHertzFrames", 1.0f, 0.02f, {f60, f60, f60, f60, f60, f60}, {0, 1, 2, 3, 4, 5}},
        StepCase{"FinerStep", 1.0f, 0.01f, {f60, f60, f60}, {1, 3, 5}},
        // Three of these frames make a step, although in floats they fall short of it.
        StepCase{"ThreeFramesPerStep", 1.0f, f60, {f180, f180, f180, f180, f180, f180}, {0, 0, 1, 1, 1, 2}},
        // Slow motion slows the simulation with everything else.
        StepCase{"OneFifthTimeScale", 0.2f, 0.02f, {f60, f60, f60, f60, f60, f60}, {0, 0, 0, 0, 0, 1}},
        StepCase{"Paused", 0.0f, 0.02f, {f60, f60, f60}, {0, 0, 0}},
        // A stalled frame runs at most four steps and drops the rest of its
        // backlog; the fraction of a step left over carries on.
        StepCase{"StalledFrame", 1.0f, 0.02f, {0.25f, f60, f60}, {4, 5, 6}}),
    [](const auto& tested) { return std::string(tested.param.name); });

TEST_F(SimulationTest, InvalidSettingsAreRejected) {
    EXPECT_THROW(physics().SetFixedTimeStep(0.0f), std::invalid_argument);
    // NaN compares false with everything, so a check written as "step <= 0" would let it through.
    EXPECT_THROW(physics().SetFixedTimeStep(NAN), std::invalid_argument);
    EXPECT_THROW(physics().SetMaxSubSteps(0), std::invalid_argument);
    auto* rb = GameObject::Create("b")->AddComponent<Rigidbody>();
    EXPECT_THROW(rb->SetMass(0.0f), std::invalid_argument);
    EXPECT_THROW(rb->SetMass(-1.0f), std::invalid_argument);
    // The cast makes a value that is none of the named modes, which must be refused and not fall
    // through to a default.
    EXPECT_THROW(rb->AddForce(Vector3::up(), static_cast<ForceMode>(7)), std::invalid_argument);
    // A refused mass must leave the old one in place: the body still has the 1 it was created
    // with.
    EXPECT_FLOAT_EQ(rb->mass(), 1.0f);
}

struct ForceCase {
    const char* name;
    ForceMode mode;
    bool torque;
    float immediate;  // change along x before the step
    float total;      // change along x after one step
};

class ForceModeTest : public Fixture, public ::testing::WithParamInterface<ForceCase> {};

// A unit cube of mass 2 (inertia 2/6 about each axis), no gravity, pushed with 4 along x.
TEST_P(ForceModeTest, VelocityChangesAsTheModeSays) {
    const ForceCase& c = GetParam();
    auto* o = GameObject::Create("cube");
    o->AddComponent<BoxCollider>();
    auto* rb = o->AddComponent<Rigidbody>();
    rb->SetMass(2.0f);
    rb->SetUseGravity(false);
    // Reads the body anew at each call, so the same expression serves before the step, after it
    // and after the second one.
    auto along = [&] { return c.torque ? rb->angularVelocity().x : rb->velocity().x; };

    if (c.torque)
        rb->AddTorque({4.0f, 0.0f, 0.0f}, c.mode);
    else
        rb->AddForce({4.0f, 0.0f, 0.0f}, c.mode);
    EXPECT_NEAR(along(), c.immediate, 1e-5f);
    // A 1/60 s frame is shorter than the default step, so no frame runs two steps and this stops
    // after exactly one, as the total column assumes.
    FixedSteps(1);
    EXPECT_NEAR(along(), c.total, 1e-4f);
    FixedSteps(1);
    EXPECT_NEAR(along(), c.total, 1e-4f) << "a force acts over one step only";
}

// Taken from the class constant because the table below is built before any test has a physics
// world to ask.
const float dt = PhysicsWorld::kDefaultFixedTimeStep;

// Mass 2 halves a push: Force gives 4 / 2 * dt = 0.04 and Impulse 4 / 2 = 2. Inertia 2/6 triples a
// torque: Force gives 12 * dt = 0.24 and Impulse 12. Acceleration and VelocityChange ignore both.
// The modes that act over time show 0 until the step; the other two act in the call itself, so
// their columns are equal.
INSTANTIATE_TEST_SUITE_P(
    Modes, ForceModeTest,
    ::testing::Values(ForceCase{"Force", ForceMode::Force, false, 0.0f, 4.0f / 2.0f * dt},
                      ForceCase{"Acceleration", ForceMode::Acceleration, false, 0.0f, 4.0f * dt},
                      ForceCase{"Impulse", ForceMode::Impulse, false, 2.0f, 2.0f},
                      ForceCase{"VelocityChange", ForceMode::VelocityChange, false, 4.0f, 4.0f},
                      ForceCase{"TorqueForce", ForceMode::Force, true, 0.0f, 4.0f * 3.0f * dt},
                      ForceCase{"TorqueAcceleration", ForceMode::Acceleration, true, 0.0f, 4.0f * dt},
                      ForceCase{"TorqueImpulse", ForceMode::Impulse, true, 12.0f, 12.0f},
                      ForceCase{"TorqueVelocityChange", ForceMode::VelocityChange, true, 4.0f, 4.0f}),
    [](const auto& tested) { return std::string(tested.param.name); });

TEST_F(SimulationTest, AForceOutlastsAChangeOfShapeBeforeTheStep) {
    auto* o = GameObject::Create("cube");
    auto* rb = o->AddComponent<Rigidbody>();
    rb->SetUseGravity(false);
    rb->AddForce({50.0f, 0.0f, 0.0f});
    o->AddComponent<BoxCollider>()->SetSize({0.5f, 0.5f, 0.5f});  // rebuilds the body
    FixedSteps(1);
    // At mass 1 a push of 50 over one 0.02 s step gives a speed of 1. A rebuild that lost the
    // waiting force would leave 0.
    EXPECT_NEAR(rb->velocity().x, 50.0f * physics().fixedTimeStep(), 1e-5f);
}

TEST_F(SimulationTest, ForcesDoNotMoveKinematicOrInactiveBodies) {
    auto* k = GameObject::Create("k")->AddComponent<Rigidbody>();
    k->SetIsKinematic(true);
    auto* off = GameObject::Create("off")->AddComponent<Rigidbody>();
    // Without gravity, any speed found on this body at the end could have come only from the
    // pushes.
    off->SetUseGravity(false);
    off->gameObject()->SetActive(false);
    // Both kinds of push are tried, since one waits for the step and the other acts in the call,
    // and they could be lost or kept separately.
    for (Rigidbody* rb : {k, off}) {
        rb->AddForce({0.0f, 100.0f, 0.0f}, ForceMode::Force);
        rb->AddForce({0.0f, 100.0f, 0.0f}, ForceMode::Impulse);
    }
    FixedSteps(1);
    // Stepping once more after the return shows that the pushes were not kept waiting for it.
    off->gameObject()->SetActive(true);
    FixedSteps(1);
    EXPECT_EQ(k->transform()->position(), Vector3::zero());
    EXPECT_EQ(off->velocity(), Vector3::zero()) << "a force added while out of the simulation is dropped";
    EXPECT_EQ(off->transform()->position(), Vector3::zero());
}

// A fragment half under a tile, as a pooled tile has it.
struct Fragment {
    GameObject* tile;
    GameObject* half;
    Rigidbody* body;
    Vector3 restPosition{0.3f, 0.05f, 0.0f};
    Quaternion restRotation = Quaternion::Euler(0.0f, 0.0f, 10.0f);

    // The tile stands away from the origin and is turned by 30 degrees, so local and world poses
    // differ and a mix-up between them shows in the comparisons.
    Fragment() {
        tile = GameObject::Create("tile");
        tile->transform()->SetPosition({0.5f, 1.0f, -0.25f});
        tile->transform()->SetRotation(Quaternion::Euler(0.0f, 30.0f, 0.0f));
        half = GameObject::Create("half");
        half->transform()->SetParent(tile->transform(), false);
        half->transform()->SetLocalPositionAndRotation(restPosition, restRotation);
        half->AddComponent<BoxCollider>()->SetSize({0.5f, 0.03f, 0.4f});
        body = half->AddComponent<Rigidbody>();
    }
    // The throw is one push: 150 over a single 0.02 s step at mass 1 gives 3 units per second, and
    // the fragment coasts from there. It steps the world directly because the fixture's Frame is
    // protected and out of reach here.
    void ThrowAndFly(int frames) {
        body->AddForce(Quaternion::AngleAxis(-30.0f, Vector3::forward()) * Vector3::up() * 150.0f);
        body->AddTorque({0.0f, 0.0f, 0.05f}, ForceMode::Impulse);
        for (int i = 0; i < frames; ++i) World::Get().Step(1.0f / 60.0f);
    }
    // Speeds go to the body, but the pose is written to the transform alone. The body picks it up
    // on re-entry or before the next step, and the two tests below check one way each.
    void ResetToRest() {
        body->SetVelocity(Vector3::zero());
        body->SetAngularVelocity(Vector3::zero());
        half->transform()->SetLocalPosition(restPosition);
        half->transform()->SetLocalRotation(restRotation);
    }
};

TEST_F(SimulationTest, APooledFragmentResetWhileHiddenReentersExactlyAtItsRestPose) {
    Fragment f;
    f.ThrowAndFly(30);
    ASSERT_GT(Vector3::Distance(f.half->transform()->localPosition(), f.restPosition), 0.5f) << "it flew";
    ASSERT_NE(f.half->transform()->localRotation(), f.restRotation);

    f.tile->SetActive(false);  // back to the pool
    EXPECT_FALSE(f.body->isSimulated());
    // The fragment is the scene's one body, so hiding its parent has to take the count to 0.
    EXPECT_EQ(physics().bodyCount(), 0);
    Frame(5);
    f.ResetToRest();
    f.tile->SetActive(true);  // taken again

    // No step has run since the tile was shown again, so the body must have read its pose while
    // re-entering.
    EXPECT_TRUE(f.body->isSimulated());
    // Exact on purpose: a pose sent to world space and back through the turned parent would pick
    // up rounding.
    EXPECT_EQ(f.half->transform()->localPosition(), f.restPosition);
    EXPECT_EQ(f.body->position(), f.half->transform()->position());
    EXPECT_TRUE(Quaternion::ApproxEqual(f.body->rotation(), f.half->transform()->rotation(), 1e-6f));
    EXPECT_EQ(f.body->velocity(), Vector3::zero());
    EXPECT_EQ(f.body->angularVelocity(), Vector3::zero());
}

TEST_F(SimulationTest, APooledFragmentResetWhileShownIsPutThereBeforeTheNextStep) {
    physics().SetGravity(Vector3::zero());  // so that the reset pose is where it stays
    Fragment f;
    f.ThrowAndFly(30);
    ASSERT_GT(Vector3::Distance(f.half->transform()->localPosition(), f.restPosition), 0.5f);
    f.ResetToRest();
    // Taken after the reset and before any step, so it is the pose the transform asks for and not
    // one the body wrote.
    Vector3 restWorld = f.half->transform()->position();
    FixedSteps(3);
    EXPECT_EQ(f.body->position(), restWorld);
    // After steps the local pose may have been worked out from the world pose, hence a tolerance
    // here while the body's world position is compared exactly.
    EXPECT_TRUE(Vector3::ApproxEqual(f.half->transform()->localPosition(), f.restPosition, 1e-6f));
    EXPECT_TRUE(Quaternion::ApproxEqual(f.half->transform()->localRotation(), f.restRotation, 1e-6f));
    EXPECT_EQ(f.body->velocity(), Vector3::zero());

    // The explicit form applies at once.
    f.half->transform()->SetLocalPosition({0.0f, 2.0f, 0.0f});
    f.body->SyncFromTransform();
    EXPECT_EQ(f.body->position(), f.half->transform()->position());
}

TEST_F(SimulationTest, ABodyFollowsItsTransformWhenKinematicOrAsleep) {
    auto* k = GameObject::Create("k")->AddComponent<Rigidbody>();
    k->SetIsKinematic(true);
    auto* s = GameObject::Create("s")->AddComponent<Rigidbody>();
    s->SetUseGravity(false);
    s->Sleep();
    EXPECT_TRUE(s->IsSleeping());

    k->transform()->SetPosition({1.0f, 2.0f, 3.0f});
    // A sleeping body must notice this move as well, although nothing wakes it explicitly.
    s->transform()->SetPosition({-1.0f, 0.0f, 4.0f});
    FixedSteps(1);
    EXPECT_EQ(k->position(), Vector3(1.0f, 2.0f, 3.0f));
    EXPECT_EQ(k->transform()->position(), Vector3(1.0f, 2.0f, 3.0f));
    EXPECT_EQ(s->position(), Vector3(-1.0f, 0.0f, 4.0f));
    // A kinematic body moved by code moves at the speed of the move, to push what it meets.
    k->transform()->SetPosition({1.0f, 2.2f, 3.0f});
    FixedSteps(1);
    // The whole move of 0.2 is made within one 0.02 s step, which is a speed of 10 units per
    // second.
    EXPECT_NEAR(k->velocity().y, 0.2f / physics().fixedTimeStep(), 1e-3f);
}

TEST_F(SimulationTest, TheSameScenarioGivesTheSameResult) {
    auto run = [] {
        // Both worlds are emptied first, so the second run starts from the same state as the first
        // and meets none of its boxes.
        World::Reset();
        PhysicsWorld::Reset();
        auto ground = MakeBox("ground", {0.0f, 0.0f, 0.0f}, {6.0f, 1.0f, 6.0f}, false);
        (void)ground;
        std::vector<Rigidbody*> bodies;
        // Each box is shifted, turned and spun by its index, so the stack lands unevenly and
        // contact order and rounding have a chance to show.
        for (int i = 0; i < 4; ++i) {
            auto b = MakeBox("b", {0.1f * i, 1.5f + 1.1f * i, 0.05f * i}, {1.0f, 1.0f, 1.0f}, true);
            b.object->transform()->SetRotation(Quaternion::Euler(5.0f * i, 10.0f * i, 0.0f));
            b.body->SetAngularVelocity({0.5f, 0.2f * i, 0.0f});
            bodies.push_back(b.body);
        }
        Frame(120);
        std::vector<float> state;
        for (Rigidbody* b : bodies) {
            Vector3 p = b->transform()->position();
            Quaternion q = b->transform()->rotation();
            // Seven floats a body, in the order the bodies were made, so equal positions in the
            // two lists belong to the same box.
            state.insert(state.end(), {p.x, p.y, p.z, q.x, q.y, q.z, q.w});
        }
        return state;
    };
    std::vector<float> first = run();
    std::vector<float> second = run();
    // No tolerance: a tiny difference grows with further contacts, so the same scenario has to
    // give the same floats.
    EXPECT_EQ(first, second);
    EXPECT_LT(first[1], 1.6f) << "the scenario did something: the boxes fell";
}

}  // namespace
}  // namespace PhysicsTest
