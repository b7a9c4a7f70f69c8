// The game's clock paused (a phone's focus gone, the pause sheet up): every
// wait and tween that follows it stands, the frames and real time go on, and
// a tween marked to ignore the pause runs on real time.
#include "RoutineFixture.h"
#include "engine/tween/Tweens.h"

namespace RoutineTest {
namespace {

using namespace Engine;

class PausedClock : public RoutineFixture {
protected:
    void TearDown() override {
        Time::SetPaused(false);
        Tweens::Clear();
        RoutineFixture::TearDown();
    }
};

Routine WaitThenNote(float seconds, bool realtime) {
    if (realtime)
        co_await WaitForSecondsRealtime(seconds);
    else
        co_await WaitForSeconds(seconds);
    Note(realtime ? "realtime" : "scaled");
}

TEST_F(PausedClock, WaitsAndTweensStandWhileFramesAndRealTimeGoOn) {
    constexpr float dt = 0.125f;
    Host* host = MakeHost();
    Routines::Start(host, WaitThenNote(0.5f, false));
    Routines::Start(host, WaitThenNote(0.5f, true));
    float scaled = 0.0f, unscaled = 0.0f, pauseFree = 0.0f;
    Tweens::To([&](float v) { scaled = v; }, 0.0f, 1.0f, 1.0f).SetEase(Ease::Linear);
    Tweens::To([&](float v) { unscaled = v; }, 0.0f, 1.0f, 1.0f).SetEase(Ease::Linear).SetUpdate(true);
    Tweens::To([&](float v) { pauseFree = v; }, 0.0f, 1.0f, 1.0f).SetEase(Ease::Linear).SetIgnorePause();
    Frame(2, dt);
    const float gameTime = Time::time();
    const double realBefore = Time::realtimeSinceStartup();
    const auto framesBefore = Time::frameCount();
    ASSERT_NEAR(scaled, 0.25f, 1e-5f);

    Time::SetPaused(true);
    Frame(8, dt);
    EXPECT_TRUE(log().empty()) << "no wait ran out while paused";
    EXPECT_FLOAT_EQ(Time::time(), gameTime);
    EXPECT_FLOAT_EQ(Time::deltaTime(), 0.0f);
    EXPECT_FLOAT_EQ(Time::unscaledDeltaTime(), 0.0f);
    EXPECT_FLOAT_EQ(Time::realDeltaTime(), dt);
    EXPECT_DOUBLE_EQ(Time::realtimeSinceStartup() - realBefore, 8 * dt);
    EXPECT_EQ(Time::frameCount() - framesBefore, 8);
    EXPECT_NEAR(scaled, 0.25f, 1e-5f);
    EXPECT_NEAR(unscaled, 0.25f, 1e-5f);
    EXPECT_NEAR(pauseFree, 1.0f, 1e-5f) << "the pause sheet's own animation";

    Time::SetPaused(false);
    Frame(2, dt);
    EXPECT_NEAR(scaled, 0.5f, 1e-5f);
    EXPECT_EQ(log().size(), 2u) << "both waits end half a second of game time after they began";
}

}  // namespace
}  // namespace RoutineTest
