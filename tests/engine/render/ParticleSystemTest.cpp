/*
 * Runs a ParticleSystem through whole world frames and checks its particle counts, motion, colours
 * and play state afterwards. Make builds an inactive effect with no emission rate and no start
 * speed, so a test turns on just what it measures. The test sets its parameters first and
 * activates the object after that; playOnAwake decides whether activation starts the system or the
 * test drives it with Emit and Play. Expected numbers follow from frame counts at 60 frames a
 * second.
 */
#include <gtest/gtest.h>

#include "EngineFixture.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/render/ParticleSystem.h"

using namespace Engine;

namespace {

class ParticleSystemTest : public TestSupport::EngineFixture {
protected:
    ParticleSystem* Make(bool playOnAwake = true) {
        GameObject* o = GameObject::Create("Effect", GameObject::Options{.active = false});
        auto* ps = o->AddComponent<ParticleSystem>();
        ps->main().playOnAwake = playOnAwake;
        ps->main().startSpeed = 0.0f;
        ps->emission().rateOverTime = 0.0f;
        // A constant seed gives every system made here the same random sequence, which the repeat
        // test at the end depends on.
        ps->SetRandomSeed(7);
        return ps;
    }
    // Steps by a fixed 1/60 s instead of the real clock, so n frames are n/60 s of world time on a
    // machine of any speed.
    static void Frames(int n) {
        for (int i = 0; i < n; ++i) World::Get().Step(1.0f / 60.0f);
    }
};

TEST_F(ParticleSystemTest, RateFillsUpToRateTimesLifetimeThenStopsWithTheDuration) {
    ParticleSystem* ps = Make();
    ps->emission().rateOverTime = 20.0f;
    ps->main().startLifetime = 1.0f;
    ps->main().duration = 2.0f;
    ps->main().loop = false;
    ps->gameObject()->SetActive(true);
    Frames(30);  // half a second
    // 20 a second for 0.5 s gives 10; the tolerance of one covers a birth that falls on a frame's
    // edge.
    EXPECT_NEAR(ps->particleCount(), 10, 1);
    Frames(60);  // 1.5 s: as many die as are born
    // At 1.5 s, 30 have been born and the 10 from the first half second are past their 1 s
    // lifetime, which leaves 20.
    EXPECT_NEAR(ps->particleCount(), 20, 1);
    EXPECT_TRUE(ps->isEmitting());
    Frames(45);  // past the 2 s duration: no more births
    EXPECT_FALSE(ps->isEmitting());
    EXPECT_TRUE(ps->IsAlive());
    // Brings the clock to 195 frames, 3.25 s. The last birth is near 2 s and lives 1 s, so nothing
    // can remain.
    Frames(60);  // the last ones have died
    EXPECT_EQ(ps->particleCount(), 0);
    EXPECT_TRUE(ps->isStopped());
    EXPECT_FALSE(ps->IsAlive());
}

TEST_F(ParticleSystemTest, BurstsFireAtTheirTimeOncePerLoopWithinTheCap) {
    ParticleSystem* ps = Make();
    // Longer than the whole test, so no particle dies and every change in the count is a burst.
    ps->main().startLifetime = 10.0f;
    ps->main().duration = 0.5f;
    ps->main().loop = true;
    ps->main().maxParticles = 100;
    ps->emission().bursts = {{0.0f, 30}, {0.25f, 5}};
    ps->gameObject()->SetActive(true);
    Frames(1);
    EXPECT_EQ(ps->particleCount(), 30);
    Frames(15);  // 0.267 s
    EXPECT_EQ(ps->particleCount(), 35);
    Frames(15);  // 0.517 s: the next loop's first burst
    EXPECT_EQ(ps->particleCount(), 65);
    // Ends at 91 frames, about 1.52 s. Bursts at 0.75 s and 1.0 s take 65 to 70 and then 100; the
    // later ones at 1.25 s and 1.5 s would make 135 without the cap.
    Frames(60);  // capped by maxParticles
    EXPECT_EQ(ps->particleCount(), 100);
}

TEST_F(ParticleSystemTest, ParticlesTakeTheStartColourOfTheirBirthAndDieAtTheirLifetime) {
    ParticleSystem* ps = Make(false);
    ps->main().startLifetime = 0.5f;
    ps->gameObject()->SetActive(true);
    ps->main().startColor = Color(1, 0, 0, 1);
    ps->Emit(3);
    ps->main().startColor = Color(0, 0, 1, 0.5f);  // recolouring affects the next ones only
    ps->Emit(2);
    ASSERT_EQ(ps->particleCount(), 5);
    EXPECT_EQ(ps->particles()[0].color, Color(1, 0, 0, 1));
    EXPECT_EQ(ps->particles()[4].color, Color(0, 0, 1, 0.5f));
    // 29 frames are 0.483 s and two more make 0.517 s. The checks sit on either side of the 0.5 s
    // lifetime, not on frame 30, where float rounding could tip the result.
    Frames(29);
    EXPECT_EQ(ps->particleCount(), 5);
    Frames(2);
    EXPECT_EQ(ps->particleCount(), 0);
}

TEST_F(ParticleSystemTest, GravityAndSpeedMoveParticlesOnScaledTime) {
    ParticleSystem* ps = Make(false);
    ps->main().gravityModifier = 1.0f;
    ps->main().startLifetime = 10.0f;
    ps->main().simulationSpace = ParticleSystemSimulationSpace::World;
    ps->shape().enabled = false;  // straight along +z
    ps->main().startSpeed = 2.0f;
    ps->gameObject()->SetActive(true);
    ps->Emit(1);
    Frames(60);
    const auto& p = ps->particles()[0];
    EXPECT_NEAR(p.position.z, 2.0f, 1e-3f);
    EXPECT_NEAR(p.velocity.y, -9.81f, 1e-3f);
    // One second of fall is about 4.9 units, but the exact figure depends on how the steps are
    // integrated, so the bound is loose.
    EXPECT_LT(p.position.y, -4.0f);
    Time::SetTimeScale(0.0f);
    // A copy, because p refers to the live particle and would follow it if it moved.
    Vector3 frozen = p.position;
    Frames(10);
    EXPECT_EQ(ps->particles()[0].position, frozen);
    // The time scale is global, so it goes back to 1 before other tests step the world.
    Time::SetTimeScale(1.0f);
}

TEST_F(ParticleSystemTest, StopEndsEmissionAndCanClearWhilePlayRestarts) {
    ParticleSystem* ps = Make();
    ps->emission().rateOverTime = 60.0f;
    // Outlasts the 30 frames run here, so the count can change only through births or the clear.
    ps->main().startLifetime = 5.0f;
    ps->gameObject()->SetActive(true);
    Frames(10);
    int alive = ps->particleCount();
    EXPECT_GT(alive, 5);
    ps->Stop();
    EXPECT_FALSE(ps->isPlaying());
    Frames(10);
    EXPECT_EQ(ps->particleCount(), alive);  // no births, no deaths yet
    ps->Play();
    Frames(10);
    EXPECT_GT(ps->particleCount(), alive);
    ps->Stop(true, ParticleSystemStopBehavior::StopEmittingAndClear);
    EXPECT_EQ(ps->particleCount(), 0);
    EXPECT_TRUE(ps->isStopped());
}

TEST_F(ParticleSystemTest, PlayAndStopReachSystemsOnChildren) {
    ParticleSystem* parent = Make(false);
    GameObject* child = GameObject::Create("Child");
    child->transform()->SetParent(parent->transform());
    auto* sub = child->AddComponent<ParticleSystem>();
    // With playOnAwake off on both systems, the child can be playing only because the parent's
    // Play reached it.
    sub->main().playOnAwake = false;
    parent->gameObject()->SetActive(true);
    parent->Play();
    EXPECT_TRUE(sub->isPlaying());
    parent->Stop();
    EXPECT_FALSE(sub->isPlaying());
}

TEST_F(ParticleSystemTest, FixedSeedRepeatsTheSameParticles) {
    auto run = [this] {
        ParticleSystem* ps = Make(false);
        ps->main().startSpeed = ParticleRange(1.0f, 3.0f);
        ps->main().startSize = ParticleRange(0.1f, 0.5f);
        ps->gameObject()->SetActive(true);
        ps->Emit(20);
        // Copied out before World::Reset, which ends this run's world so that the second run
        // starts afresh.
        std::vector<ParticleSystem::Particle> out = ps->particles();
        World::Reset();
        return out;
    };
    auto a = run(), b = run();
    ASSERT_EQ(a.size(), 20u);
    // Guards the comparison: two runs would also match if the size range were ignored and all
    // particles came out alike.
    bool varied = false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        EXPECT_EQ(a[i].velocity, b[i].velocity);
        EXPECT_EQ(a[i].size, b[i].size);
        EXPECT_GE(a[i].size, 0.1f);
        EXPECT_LE(a[i].size, 0.5f);
        varied |= a[i].size != a[0].size;
    }
    EXPECT_TRUE(varied);
}

}  // namespace
