/*
 * Checks which conversations the tutorial state plays for each mode and when it hands over to
 * play. A cut-down Main hosts the state machine, and Enter starts the state and keeps its panel
 * twice: as a plain pointer for clicking and as a Ref that tells when the object is really gone.
 * Tests wait for the slide before each tap and again before looking at the next talk.
 */
#include <gtest/gtest.h>

#include "SmallPanelFixture.h"
#include "core/Main.h"
#include "engine/core/GameObject.h"
#include "gameplay/GameMode.h"
#include "gameplay/MainStatePlaying.h"
#include "screens/MainStateTutorial.h"
#include "screens/TalkPanel.h"

using namespace ScreenTests;
using Vornik::GameMode;
using Vornik::MainStatePlaying;
using Vornik::MainStateTutorial;
using Vornik::TalkPanel;
using TalkType = TalkPanel::TalkType;

namespace {

// The game's scene controller as a bare state-machine host: the fixture has
// already brought up the services that its creation would.
class HostMain : public Vornik::Main {
protected:
    // Calls SceneBase directly and so passes over Main's own Awake, which would bring up the
    // services a second time.
    void Awake() override { SceneBase::Awake(); }
    void Start() override {}
};

class TutorialTest : public SmallPanelFixture {
protected:
    void SetUp() override {
        SmallPanelFixture::SetUp();
        // Created inactive and switched on only once the component is in place, so the host starts
        // up complete.
        auto* o = Engine::GameObject::Create("Main", {.active = false});
        host = o->AddComponent<HostMain>();
        o->SetActive(true);
    }
    // The mode goes in through the callback because the first talk depends on it: Choiwari opens
    // with Start1, Survival with StartSurvival.
    MainStateTutorial* Enter(GameMode mode) {
        auto* state = host->SetState<MainStateTutorial>([mode](MainStateTutorial* s) { s->SetGameMode(mode); });
        panel = state->panel();
        heldPanel = panel;
        return state;
    }
    TalkType Current() const { return panel->currentTalk()->talkType; }
    // Ends the talk on screen with its skip button, or its only line with a tap.
    void Skip() { Click(RectOf(panel->skipButton())); }
    void TapThrough() { Click(RectOf(panel->screenTap())); }
    void AfterSlide() { Seconds(0.3f); }
    // The hand-over happened and the conversation is gone.
    void ExpectPlaying(GameMode mode) {
        ASSERT_TRUE(host->IsState<MainStatePlaying>());
        EXPECT_EQ(static_cast<MainStatePlaying*>(host->CurrentState())->gameMode(), mode);
        EXPECT_EQ(ui->GetPanel<TalkPanel>(), nullptr);
        // The panel is off the interface at once, but the object is destroyed later, so heldPanel
        // turns false only after a frame.
        Frame();
        EXPECT_FALSE(heldPanel);
    }

    HostMain* host = nullptr;
    TalkPanel* panel = nullptr;
    Engine::Ref<TalkPanel> heldPanel;
};

TEST(TutorialState, StartsInTimeAttack) { EXPECT_EQ(MainStateTutorial().gameMode(), GameMode::TimeAttack); }

TEST_F(TutorialTest, ChoiwariRunsTheThreeTalksEvenWhenTheFirstIsSkippedThenPlays) {
    Enter(GameMode::Choiwari);
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->transform()->parent(), ui->mainCanvas()->transform());
    EXPECT_EQ(Current(), TalkType::Start1);
    AfterSlide();
    // Skipping ends just this talk: Start2 must follow, not the game.
    Skip();
    AfterSlide();
    ASSERT_EQ(Current(), TalkType::Start2);
    EXPECT_TRUE(panel->type2Root()->activeSelf());
    Click(RectOf(panel->readFinishButton()));
    AfterSlide();
    ASSERT_EQ(Current(), TalkType::Start3);
    EXPECT_TRUE(host->IsState<MainStateTutorial>());
    TapThrough();
    AfterSlide();
    ExpectPlaying(GameMode::Choiwari);
}

TEST_F(TutorialTest, SkippingTheSurvivalTalkStartsSurvivalAtOnce) {
    Enter(GameMode::Survival);
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(Current(), TalkType::StartSurvival);
    AfterSlide();
    Skip();
    AfterSlide();
    ExpectPlaying(GameMode::Survival);
}

TEST_F(TutorialTest, LeavingTheStateTakesTheConversationAlong) {
    Enter(GameMode::Choiwari);
    ASSERT_NE(panel, nullptr);
    int stray = 0;
    // Leaves in the middle of the conversation. A count of 1 shows that the callback ran once, and
    // the talk must not outlive the state that opened it.
    host->SetState<MainStatePlaying>([&](MainStatePlaying*) { ++stray; });
    EXPECT_EQ(stray, 1);
    EXPECT_EQ(ui->GetPanel<TalkPanel>(), nullptr);
    Frame();
    EXPECT_FALSE(heldPanel);
}

}  // namespace
