// The end of a game through the game scene: the closing talk, the white fade,
// the hand-over to the result state and what the play state leaves behind.
#include <cmath>

#include "MainStatePlayingFixture.h"
#include "engine/ui/EventSystem.h"
#include "ui/UIManager.h"

namespace PlayTests {
namespace {

using Vornik::KawaraBase;
using Vornik::MainStateResult;
using Vornik::TalkPanel;

// Adds to the play fixture a way to run a game through to its result, and counters that reveal a
// talk or a state change happening twice.
class MainStatePlayingEndTest : public PlayFixture {
protected:
    static Quillmoor::UIManager* Ui() { return Quillmoor::UIManager::instance(); }

    // Goes through the whole panel list, because GetPanel returns a single panel and could not
    // show a duplicate.
    int TalkPanels() const {
        int n = 0;
        for (auto* p : Ui()->panels()) n += dynamic_cast<TalkPanel*>(p) != nullptr;
        return n;
    }
    // Taps through the closing talk until the result state is entered.
    MainStateResult* FinishGame() {
        // At most 1200 frames, 20 s of game time. If the result state is not reached by then, the
        // cast at the end gives null, so callers check the return value before using it.
        for (int i = 0; i < 1200 && !main->IsState<MainStateResult>(); ++i) {
            // Taps begin only once the talk is up and come every 20th frame, so the bars and the
            // fade run without input.
            if (play->talkPanel() && i % 20 == 0) {
                QueuePress();
                QueueRelease();
            }
            Frame();
            // Sampled after every frame, so a second panel is caught even if it lives for one
            // frame only.
            maxTalkPanels = std::max(maxTalkPanels, TalkPanels());
        }
        return dynamic_cast<MainStateResult*>(main->CurrentState());
    }
    // Counts from the trace, which Enter clears, so only entries since the latest start of a game
    // are included.
    int StateEntries(const std::string& name) const {
        int n = 0;
        for (const auto& e : Events("state")) n += e.value("name", "") == name;
        return n;
    }
    int maxTalkPanels = 0;
};

TEST_F(MainStatePlayingEndTest, RepeatedEndsGiveOneTalkAndOneStateChange) {
    StartPlaying(GameMode::TimeAttack);
    SucceedOnce();
    play->OnClickRetire();
    play->OnClickRetire();
    EXPECT_EQ(play->step(), Step::End);
    EXPECT_FALSE(play->isUpdateTimer());
    // Kept to show that neither the later calls nor the frames between them move the stopped
    // clock.
    const float timer = play->timer();
    // Again while the bars slide out, and once the talk is up.
    Frames(10);
    play->End();
    ASSERT_TRUE(FramesUntil([&] { return play->talkPanel() != nullptr; }, 120));
    play->OnClickRetire();
    Frame();
    EXPECT_FLOAT_EQ(play->timer(), timer);

    MainStateResult* result = FinishGame();
    ASSERT_NE(result, nullptr);
    // Runs on for two more seconds, so that a second state change arriving late would still be
    // counted.
    Frames(120);
    EXPECT_EQ(StateEntries("MainStateResult"), 1);
    EXPECT_EQ(maxTalkPanels, 1);
    EXPECT_EQ(CountOf(RoushiTypes(), "Sokomade"), 1);
    EXPECT_EQ(CountOf(Sounds("Voice"), "5001"), 1);
    EXPECT_EQ(result->gameMode(), GameMode::TimeAttack);
    EXPECT_EQ(result->score(), 1000);
    EXPECT_EQ(result->blueKawaraCount(), 8);
    EXPECT_EQ(result->redKawaraCount(), 0);
    EXPECT_EQ(result->blackKawaraCount(), 0);
    EXPECT_EQ(result->yellowKawaraCount(), 0);
}

TEST_F(MainStatePlayingEndTest, LeavingRemovesEverythingTheGameMade) {
    StartPlaying(GameMode::Choiwari);
    auto* invalidated = play->invalidateObjects().at(0).get();
    EXPECT_FALSE(invalidated->activeSelf());
    // One chop left half done on a stack, one whole stack waiting.
    Chop(static_cast<int>(std::lround(0.45f / dt)));
    WaitPlayable();
    // Not released before the retire, so the game ends in the middle of a chop.
    Press();
    Frames(10);
    play->OnClickRetire();
    ASSERT_NE(FinishGame(), nullptr);
    Frame();

    EXPECT_TRUE(play->kawaraBases().empty());
    EXPECT_EQ(play->currentKawaraBase(), nullptr);
    EXPECT_EQ(play->nextKawaraBase(), nullptr);
    EXPECT_EQ(play->finishedKawaraBase(), nullptr);
    EXPECT_EQ(play->panel(), nullptr);
    int stacks = 0, tiles = 0;
    // Stacks count even when inactive, tiles only when active, because tiles given back to the
    // pool stay in the world switched off.
    Engine::World::Get().ForEachObject([&](Engine::GameObject* o) {
        stacks += o->GetComponent<KawaraBase>() != nullptr;
        tiles += o->activeInHierarchy() && o->GetComponent<Vornik::Kawara>() != nullptr;
    });
    EXPECT_EQ(stacks, 0);
    EXPECT_EQ(tiles, 0);
    EXPECT_EQ(Ui()->GetPanel<Vornik::PlayingPanel>(), nullptr);
    EXPECT_EQ(Ui()->GetPanel<TalkPanel>(), nullptr);
    EXPECT_TRUE(invalidated->activeSelf());
}

TEST_F(MainStatePlayingEndTest, TheScoreIsRoundedHalfToEven) {
    struct Case {
        float score;
        int handedOver;
    };
    // Ties go to the even neighbour: 12345.5 rises to 12346 while 12344.5 falls to 12344. 7.8125
    // is no tie and simply goes to the nearest number.
    const Case cases[] = {{12345.5f, 12346}, {12344.5f, 12344}, {62.5f, 62}, {0.5f, 0}, {7.8125f, 8}, {-500.5f, -500}};
    for (const Case& c : cases) EXPECT_EQ(MainStatePlaying::RoundHalfToEven(c.score), c.handedOver) << c.score;

    // The top four tiles of level 1's first stack are worth 62.5 together.
    StartPlaying(GameMode::TimeAttack);
    Chop(static_cast<int>(std::lround(0.45f / dt)));
    ASSERT_FLOAT_EQ(play->score(), 62.5f);
    play->OnClickRetire();
    MainStateResult* result = FinishGame();
    ASSERT_NE(result, nullptr);
    // A real game has to land on a tie as well: rounding halves up would hand over 63.
    EXPECT_EQ(result->score(), 62);
    EXPECT_EQ(result->blueKawaraCount(), 4);
}

TEST_F(MainStatePlayingEndTest, SurvivalHandsOverItsSuccesses) {
    StartPlaying(GameMode::Survival);
    SucceedOnce();
    SucceedOnce();
    WaitPlayable();
    // One frame is 1/60 s, less than any tile takes, so the chop fails and the run ends by itself
    // without a retire.
    Chop(1);
    MainStateResult* result = FinishGame();
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(result->gameMode(), GameMode::Survival);
    // In this mode the score is the number of stacks cleared, not points.
    EXPECT_EQ(result->score(), 2);
}

TEST_F(MainStatePlayingEndTest, RetiringBeforeTheFirstChopHandsOverNothing) {
    StartPlaying(GameMode::TimeAttack);
    play->OnClickRetire();
    MainStateResult* result = FinishGame();
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(result->score(), 0);
    EXPECT_EQ(result->blueKawaraCount() + result->redKawaraCount() + result->blackKawaraCount() +
                  result->yellowKawaraCount(),
              0);
}

TEST_F(MainStatePlayingEndTest, ASecondGameStartsClean) {
    StartPlaying(GameMode::TimeAttack);
    SucceedOnce();
    WaitPlayable();
    // 57 frames make 0.95 s: 0.8 s for the good tiles, 0.1 s for the first red one, and the second
    // red one survives with half. The first game thus leaves points, progress and a red tile
    // behind for the next one to shed.
    Chop(static_cast<int>(std::lround(0.95f / dt)));
    ASSERT_EQ(play->redKawaraCount(), 1);
    play->OnClickRetire();
    ASSERT_NE(FinishGame(), nullptr);
    Frames(5);

    StartPlaying(GameMode::Choiwari);
    EXPECT_EQ(play->level(), 1);
    EXPECT_EQ(play->exp(), 0);
    EXPECT_FLOAT_EQ(play->score(), 0.0f);
    // Still the full time although frames have passed since entering: the clock stands until the
    // game counts as started.
    EXPECT_FLOAT_EQ(play->timer(), 60.0f);
    EXPECT_FALSE(play->isStart());
    EXPECT_EQ(play->blueKawaraCount() + play->redKawaraCount(), 0);
    // Only this game's two stacks: the current one and the waiting one.
    ASSERT_EQ(play->kawaraBases().size(), 2u);
    EXPECT_EQ(play->kawaraBases()[0]->data().id, 1);
    // Two stacks have been taken from the level's list, so the index already points at the third.
    EXPECT_EQ(play->kawaraSetIndex(), 2);
    ASSERT_NE(play->panel(), nullptr);
    SucceedOnce();
    // 1000 and not more, so nothing from the first game's score was carried over.
    EXPECT_FLOAT_EQ(play->score(), 1000.0f);
}

// The closing talk brings its own master: the HUD's one, still calling time,
// goes the moment the talk opens, and does not come back while it runs.
TEST_F(MainStatePlayingEndTest, TheHudMasterLeavesWhenTheClosingTalkOpens) {
    StartPlaying(GameMode::TimeAttack);
    SucceedOnce();
    auto* hud = Ui()->GetPanel<Vornik::PlayingPanel>();
    ASSERT_NE(hud, nullptr);
    ASSERT_NE(hud->roushi(), nullptr);
    play->OnClickRetire();
    Frame();
    EXPECT_TRUE(hud->roushi()->isShown()) << "he calls time first";
    ASSERT_TRUE(FramesUntil([&] { return play->talkPanel() != nullptr; }, 120));
    for (int i = 0; i < static_cast<int>(3.0f / dt); ++i) {
        // The first check comes before any further frame, so it covers the very frame in which the
        // talk opened.
        ASSERT_FALSE(hud->roushi()->isShown()) << "frame " << i << " of the talk";
        Frame();
    }
}

}  // namespace
}  // namespace PlayTests
