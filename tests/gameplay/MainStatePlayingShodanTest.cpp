// The Shodan bonus through the game scene: opened by the level's last
// success, judged by where the gauge is stopped, and followed by the next level.
#include <cmath>

#include "MainStatePlayingFixture.h"

namespace PlayTests {
namespace {

using Vornik::KawaraBase;
using Vornik::ShodanGauge;

class MainStatePlayingShodanTest : public PlayFixture {
protected:
    void SetUp() override {
        PlayFixture::SetUp();
        // Coarse frames keep the long runs short; every window is still hit.
        dt = 0.05f;
    }

    ShodanGauge* Gauge() const { return play->panel()->shodanGauge(); }

    // Successes until the bonus opens.
    void SucceedUntilShodan() {
        for (int i = 0; i < 40 && play->step() != Step::Shodan; ++i) SucceedOnce();
        ASSERT_EQ(play->step(), Step::Shodan);
    }
    // Plays the running bonus: a press once the gauge reaches `pressAt`
    // (none when above 1), then frames until normal play resumes.
    void PlayBonus(float pressAt) {
        ASSERT_EQ(play->step(), Step::Shodan);
        if (pressAt <= 1.0f) {
            ASSERT_TRUE(FramesUntil([&] { return !Gauge()->isStop() && Gauge()->fill() >= pressAt; }, 400));
            QueuePress();
            Frame();
            QueueRelease();
        }
        ASSERT_TRUE(FramesUntil([&] { return play->step() != Step::Shodan; }, 600));
        EXPECT_EQ(play->step(), Step::HandUp);
    }
    static float GoodScoreOf(const KawaraBase* stack) {
        float sum = 0.0f;
        for (const auto& k : stack->kawaras())
            if (k->data().isGood) sum += k->score();
        return sum;
    }
};

TEST_F(MainStatePlayingShodanTest, TheLevelsLastSuccessOpensTheBonusAndStopsTheClock) {
    StartPlaying(GameMode::TimeAttack);
    for (int i = 0; i < 9; ++i) SucceedOnce();
    EXPECT_EQ(play->exp(), 9);
    EXPECT_EQ(RoushiTypes().back(), "Wasshoi");
    SucceedOnce();
    EXPECT_EQ(play->exp(), 10);
    EXPECT_EQ(play->step(), Step::Shodan);
    EXPECT_EQ(RoushiTypes().back(), "Shodan");
    EXPECT_EQ(CountOf(RoushiTypes(), "Wasshoi"), 9);
    EXPECT_FALSE(play->isUpdateTimer());
    auto chops = Events("chop");
    ASSERT_EQ(chops.size(), 10u);
    EXPECT_EQ(chops.back()["success"], true);
    EXPECT_EQ(chops.back()["exp"], 10);

    // The waiting stack slides in and becomes the yellow bonus stack.
    const float timer = play->timer();
    ASSERT_TRUE(FramesUntil([&] { return Gauge()->fill() > 0.0f; }, 200));
    KawaraBase* bonus = play->currentKawaraBase();
    ASSERT_NE(bonus, nullptr);
    EXPECT_EQ(play->nextKawaraBase(), nullptr);
    ASSERT_EQ(bonus->kawaras().size(), 10u);
    for (const auto& k : bonus->kawaras()) {
        EXPECT_EQ(k->data().id, 4);
        EXPECT_FLOAT_EQ(k->score(), 1000.0f);
    }
    // Presses during the bonus's approach did not stop anything; the clock stands.
    EXPECT_FALSE(Gauge()->isStop());
    EXPECT_FLOAT_EQ(play->timer(), timer);
    PlayBonus(2.0f);
    Frames(10);
    EXPECT_LT(play->timer(), timer);
}

TEST_F(MainStatePlayingShodanTest, TheGaugeDecidesTheBonus) {
    struct Case {
        const char* name;
        float pressAt;  // above 1: no press
        const char* result;
        float points;
        int yellow;
        const char* message;
        float slowTimeScale;
    };
    const Case cases[] = {
        {"good", 0.8f, "good", 10000.0f, 10, "BonusGood", 0.2f},
        {"bad, early", 0.5f, "bad", 5000.0f, 5, "BonusBad", 0.2f},
        {"bad, late", 0.92f, "bad", 5000.0f, 5, "BonusBad", 0.2f},
        {"miss", 2.0f, "miss", 0.0f, 0, "BonusMiss", 1.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (&c != &cases[0]) {
            TearDown();
            SetUp();
        }
        StartPlaying(GameMode::TimeAttack);
        SucceedUntilShodan();
        const float before = play->score();
        ClearTrace();
        float lowest = 1.0f;
        ASSERT_EQ(play->step(), Step::Shodan);
        if (c.pressAt <= 1.0f) {
            ASSERT_TRUE(FramesUntil([&] { return !Gauge()->isStop() && Gauge()->fill() >= c.pressAt; }, 400));
            QueuePress();
            Frame();
            QueueRelease();
        }
        for (int i = 0; i < 600 && play->step() == Step::Shodan; ++i) {
            Frame();
            lowest = std::min(lowest, Engine::Time::timeScale());
        }
        ASSERT_EQ(play->step(), Step::HandUp);
        EXPECT_FLOAT_EQ(lowest, c.slowTimeScale);
        EXPECT_FLOAT_EQ(Engine::Time::timeScale(), 1.0f);

        auto shodan = Events("shodan");
        ASSERT_EQ(shodan.size(), 1u);
        EXPECT_EQ(shodan[0]["result"], c.result);
        EXPECT_FLOAT_EQ(shodan[0]["points"].get<float>(), c.points);
        EXPECT_FLOAT_EQ(play->score() - before, c.points);
        EXPECT_EQ(play->yellowKawaraCount(), c.yellow);
        EXPECT_EQ(CountOf(RoushiTypes(), c.message), 1);
        // The level moves on whatever the result.
        EXPECT_EQ(play->level(), 2);
        EXPECT_EQ(play->exp(), 0);
        EXPECT_EQ(play->kawaraSetIndex(), 0);
        EXPECT_TRUE(play->isUpdateTimer());
        EXPECT_EQ(play->currentKawaraBase(), nullptr);
        ASSERT_NE(play->finishedKawaraBase(), nullptr);
        EXPECT_EQ(play->finishedKawaraBase()->kawaras().at(0)->data().id, 4);
    }
}

TEST_F(MainStatePlayingShodanTest, APressAfterTheGaugeStoppedChangesNothing) {
    StartPlaying(GameMode::TimeAttack);
    SucceedUntilShodan();
    ASSERT_TRUE(FramesUntil([&] { return !Gauge()->isStop() && Gauge()->fill() >= 0.5f; }, 400));
    QueuePress();
    Frame();
    QueueRelease();
    ASSERT_TRUE(Gauge()->isStop());
    const float fill = Gauge()->fill();
    Frames(2);
    QueuePress();
    Frame();
    QueueRelease();
    EXPECT_FLOAT_EQ(Gauge()->fill(), fill);
    ASSERT_TRUE(FramesUntil([&] { return play->step() != Step::Shodan; }, 600));
    // One at the bonus's start, one for the only stop.
    EXPECT_EQ(CountOf(Sounds("Se"), "Shodan01"), 2);
    auto shodan = Events("shodan");
    ASSERT_EQ(shodan.size(), 1u);
    EXPECT_EQ(shodan[0]["result"], "bad");
}

// Perfect play at level 1: the eleventh stack is the bonus stack, the one
// drawn during the bonus continues level 1's list, and the one after it opens
// level 2's.
TEST_F(MainStatePlayingShodanTest, StacksAroundTheBonusBelongToTheirLevels) {
    StartPlaying(GameMode::TimeAttack);
    SucceedUntilShodan();
    PlayBonus(0.8f);
    // The newest stack is the last one held (those that have left are back in the pool).
    ASSERT_FALSE(play->kawaraBases().empty());
    KawaraBase* duringBonus = play->kawaraBases().back().get();
    EXPECT_EQ(duringBonus, play->nextKawaraBase());
    EXPECT_EQ(duringBonus->data().id, 1);  // the twelfth entry of level 1's list
    ASSERT_TRUE(FramesUntil([&] { return !duringBonus->kawaras().empty(); }, 20));
    EXPECT_FLOAT_EQ(GoodScoreOf(duringBonus), 1000.0f);
    Frame();
    KawaraBase* firstOfLevel2 = play->kawaraBases().back().get();
    ASSERT_NE(firstOfLevel2, duringBonus);
    EXPECT_EQ(firstOfLevel2->data().id, 4);
    ASSERT_TRUE(FramesUntil([&] { return !firstOfLevel2->kawaras().empty(); }, 20));
    EXPECT_FLOAT_EQ(GoodScoreOf(firstOfLevel2), 1500.0f);
}

TEST_F(MainStatePlayingShodanTest, TheLastLevelStaysAfterItsBonus) {
    StartPlaying(GameMode::TimeAttack);
    std::vector<int> levels;
    for (int bonus = 0; bonus < 5; ++bonus) {
        SucceedUntilShodan();
        levels.push_back(play->level());
        PlayBonus(0.8f);
    }
    EXPECT_EQ(levels, (std::vector<int>{1, 2, 3, 4, 5}));
    EXPECT_EQ(play->level(), 5);
    EXPECT_EQ(play->exp(), 0);
    EXPECT_GT(play->timer(), 0.0f);
    EXPECT_EQ(play->yellowKawaraCount(), 50);
}

}  // namespace
}  // namespace PlayTests
