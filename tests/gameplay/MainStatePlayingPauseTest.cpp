// A game in play when the phone's focus goes: its clock, tweens and sound
// stop behind the pause sheet, and wait there for the player.
#include "MainStatePlayingFixture.h"
#include "core/AppLifecycle.h"
#include "engine/audio/AudioDevice.h"
#include "engine/platform/Application.h"
#include "screens/MainStateTitle.h"
#include "screens/PausePanel.h"
#include "ui/UIManager.h"

namespace PlayTests {
namespace {

class MainStatePlayingPauseTest : public PlayFixture {
protected:
    void TearDown() override {
        Engine::Application::SetFocused(true);
        PlayFixture::TearDown();
    }
    Vornik::AppLifecycle* Life() const { return main->gameObject()->GetComponent<Vornik::AppLifecycle>(); }
};

TEST_F(MainStatePlayingPauseTest, TheFocusGoingStopsTheGameUntilThePlayerResumes) {
    StartPlaying(GameMode::TimeAttack);
    SucceedOnce();
    ASSERT_NE(Life(), nullptr);
    Frames(10);
    const float running = play->timer();

    // The game hears of the focus in the frame it went, after that frame's clock.
    Engine::Application::SetFocused(false);
    Frames(1);
    const float timer = play->timer();
    EXPECT_NEAR(timer, running - dt, 1e-4f);
    Frames(120);
    EXPECT_TRUE(Life()->isGamePaused());
    EXPECT_TRUE(Engine::Time::paused());
    EXPECT_TRUE(Engine::AudioDevice::paused());
    EXPECT_FLOAT_EQ(play->timer(), timer);
    ASSERT_NE(Life()->pausePanel(), nullptr);

    Engine::Application::SetFocused(true);
    Frames(60);
    EXPECT_TRUE(Life()->isGamePaused()) << "back on the sheet, not in the game";
    EXPECT_FLOAT_EQ(play->timer(), timer);
    Life()->ResumeGame();
    Frames(2);
    EXPECT_FALSE(Engine::Time::paused());
    EXPECT_FALSE(Engine::AudioDevice::paused());
    EXPECT_EQ(Quillmoor::UIManager::instance()->GetPanel<Vornik::PausePanel>(), nullptr);
    Frames(10);
    EXPECT_LT(play->timer(), timer) << "the clock counts down again";
}

// Leaving from the sheet during the bonus's slow motion: the title runs at full speed.
TEST_F(MainStatePlayingPauseTest, LeavingAPausedGameForTheTitleLeavesNothingRunning) {
    StartPlaying(GameMode::TimeAttack);
    SucceedOnce();
    Engine::Time::SetTimeScale(0.2f);
    Life()->PauseGame();
    ASSERT_TRUE(Life()->isGamePaused());
    Life()->QuitToTitle();
    Frames(5);
    EXPECT_TRUE(main->IsState<Vornik::MainStateTitle>());
    EXPECT_FALSE(Life()->isGamePaused());
    EXPECT_FALSE(Engine::Time::paused());
    EXPECT_FLOAT_EQ(Engine::Time::timeScale(), 1.0f);
    EXPECT_EQ(Quillmoor::UIManager::instance()->GetPanel<Vornik::PausePanel>(), nullptr);
    EXPECT_EQ(Quillmoor::UIManager::instance()->GetPanel<Vornik::PlayingPanel>(), nullptr);
    EXPECT_TRUE(Events("result").empty());
}

}  // namespace
}  // namespace PlayTests
