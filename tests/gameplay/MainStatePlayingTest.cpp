// The play state driven through the game scene: entry, the first press, the
// chop and its judgement, the clock and the stack supply.
#include <cmath>
#include <set>
#include <string>

#include "MainStatePlayingFixture.h"
#include "assets/AssetManager.h"

namespace PlayTests {
namespace {

using Vornik::KawaraBase;

// Each test enters the play state through the fixture, steps the world frame by frame and reads
// the outcome from the state's getters and from the trace of chops, stacks, lines and sounds. Chop
// length is counted in frames of dt, so a test picks the tile where the hand stops by the number
// of frames it holds the press. Tiles are indexed bottom to top and break from the top, good ones
// before the red ones. Tests that look at one chop clear the trace just before it, so earlier
// events do not count.
class MainStatePlayingTest : public PlayFixture {};

TEST_F(MainStatePlayingTest, EntryResetsAndMovesTheCameraIn) {
    ASSERT_NE(Enter(GameMode::TimeAttack), nullptr);
    EXPECT_EQ(play->step(), Step::CameraIn);
    ASSERT_NE(play->panel(), nullptr);
    EXPECT_FLOAT_EQ(play->timer(), 130.0f);
    EXPECT_FLOAT_EQ(play->time(), 130.0f);
    EXPECT_FALSE(play->isStart());
    EXPECT_EQ(play->level(), 1);
    auto* invalidated = play->invalidateObjects().at(0).get();
    ASSERT_NE(invalidated, nullptr);

    // Presses during the approach and the pause do nothing.
    QueuePress();
    Frames(179);
    EXPECT_EQ(play->step(), Step::CameraIn);
    EXPECT_TRUE(invalidated->activeSelf());
    QueueRelease();
    Frames(2);
    EXPECT_EQ(play->step(), Step::Nerai);
    EXPECT_FALSE(invalidated->activeSelf());
    Engine::Camera* camera = main->mainCamera();
    EXPECT_TRUE(Engine::Vector3::ApproxEqual(camera->transform()->position(), MainStatePlaying::cameraPosition, 1e-4f));
    EXPECT_NEAR(camera->fieldOfView(), 80.0f, 1e-3f);
    EXPECT_EQ(CountOf(Sounds("Se"), "ShakuHachi"), 1);
    EXPECT_EQ(CountOf(Sounds("Voice"), "3001"), 1);
    ASSERT_NE(play->nextKawaraBase(), nullptr);
    EXPECT_EQ(play->currentKawaraBase(), nullptr);

    QueuePress();
    Frame();
    QueueRelease();
    Frame();
    EXPECT_EQ(play->step(), Step::Nerai);
    // 2.5 s of real time after the Hajime frame.
    ASSERT_TRUE(FramesUntil([&] { return play->step() == Step::HandUp; }, 200));
    EXPECT_EQ(RoushiTypes().back(), "TapSurutoHajime");
    EXPECT_FALSE(play->isStart());
}

TEST_F(MainStatePlayingTest, AnInvalidModeIsRejectedAtEntry) {
    // The exception has to come out of SetState itself, so a bad mode stops the entry instead of
    // showing up in a later frame. The fixture's play pointer is then never assigned.
    EXPECT_THROW(Enter(static_cast<GameMode>(3)), std::invalid_argument);
}

// Level 1, stack 1 (two red tiles, eight good ones worth 1000 together):
// where the release falls decides the tiles broken, the points and the message.
TEST_F(MainStatePlayingTest, TheReleaseJudgesTheChop) {
    struct Case {
        const char* name;
        float seconds;
        int touchCount;
        float points;
        bool success;
        const char* message;
    };
    const Case cases[] = {
        {"success", 0.85f, 8, 1000.0f, true, "Wasshoi"},
        {"one good tile left", 0.75f, 7, 500.0f, false, "MouchoiOsoku"},
        {"one red tile broken", 0.95f, 9, 500.0f, false, "MouchoiHayaku"},
        {"two good tiles left", 0.65f, 6, 250.0f, false, "Madamada"},
        {"everything broken", 1.5f, 10, 0.0f, false, "Yarisugi"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (&c != &cases[0]) {
            TearDown();
            SetUp();
        }
        StartPlaying(GameMode::TimeAttack);
        KawaraBase* stack = play->currentKawaraBase();
        ASSERT_EQ(stack->data().id, 1);
        ClearTrace();
        Chop(static_cast<int>(std::lround(c.seconds / dt)));
        EXPECT_EQ(play->step(), Step::HandUp);
        EXPECT_EQ(play->finishedKawaraBase(), stack);
        EXPECT_EQ(play->currentKawaraBase(), nullptr);
        EXPECT_FLOAT_EQ(play->score(), c.points);
        EXPECT_EQ(play->exp(), c.success ? 1 : 0);
        auto chops = Events("chop");
        ASSERT_EQ(chops.size(), 1u);
        EXPECT_EQ(chops[0]["touchCount"], c.touchCount);
        EXPECT_EQ(chops[0]["tiles"], 10);
        EXPECT_EQ(chops[0]["success"], c.success);
        EXPECT_FLOAT_EQ(chops[0]["points"].get<float>(), c.points);
        ASSERT_FALSE(RoushiTypes().empty());
        EXPECT_EQ(RoushiTypes().back(), c.message);
        int broken = 0;
        for (const auto& k : stack->kawaras()) broken += k->IsCrash();
        EXPECT_EQ(broken, c.touchCount);
        EXPECT_EQ(play->redKawaraCount(), c.touchCount > 8 ? c.touchCount - 8 : 0);
        EXPECT_EQ(play->blueKawaraCount(), c.touchCount > 8 ? 8 : c.touchCount);
        // Every tile broken: the hand has snapped down.
        if (c.touchCount == 10) {
            ASSERT_NE(main->player(), nullptr);
            EXPECT_TRUE(main->player()->isEndChop());
        }
    }
}

TEST_F(MainStatePlayingTest, AReleaseInTheFrameAfterThePressBreaksNothing) {
    StartPlaying(GameMode::TimeAttack);
    ClearTrace();
    // The single frame lasts 0.017 s, well short of the 0.1 s the top tile needs, yet the release
    // is still judged and reported with a count of 0.
    Chop(1);
    EXPECT_FLOAT_EQ(play->score(), 0.0f);
    EXPECT_EQ(RoushiTypes().back(), "ChikaraKomero");
    EXPECT_EQ(CountOf(Sounds("Se"), "Pechin01"), 1);
    EXPECT_EQ(Events("chop").at(0)["touchCount"], 0);
    EXPECT_EQ(play->step(), Step::HandUp);
}

// The window is judged on the written times at frame boundaries: 0.8 s of
// chopping breaks the eight good tiles of level 1's first stack and 0.9 s
// breaks a red one too, whatever the frame rate that sums to them.
TEST_F(MainStatePlayingTest, HoldsOnExactTileBoundariesBreakExactlyThoseTiles) {
    struct Case {
        int rate;
        int frames;
        int touchCount;
    };
    const Case cases[] = {
        {60, 47, 7}, {60, 48, 8}, {60, 53, 8}, {60, 54, 9}, {60, 6, 1}, {60, 12, 2},
        {30, 24, 8}, {30, 27, 9}, {120, 96, 8}, {120, 108, 9}, {144, 144, 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.frames) + " frames at " + std::to_string(c.rate) + " Hz");
        if (&c != &cases[0]) {
            TearDown();
            SetUp();
        }
        dt = 1.0f / static_cast<float>(c.rate);
        StartPlaying(GameMode::TimeAttack);
        ASSERT_EQ(play->currentKawaraBase()->data().id, 1);
        ClearTrace();
        Chop(c.frames);
        auto chops = Events("chop");
        ASSERT_EQ(chops.size(), 1u);
        EXPECT_EQ(chops[0]["touchCount"], c.touchCount);
        EXPECT_EQ(chops[0]["success"], c.touchCount == 8);
    }
}

// A press and its release in one frame are a tap: the chop ends at once as the
// shortest hold, breaking nothing, even when that frame came late.
TEST_F(MainStatePlayingTest, APressReleasedInItsOwnFrameIsTheShortestHold) {
    for (float frameTime : {1.0f / 60.0f, 0.333f}) {
        SCOPED_TRACE(frameTime);
        if (frameTime != 1.0f / 60.0f) {
            TearDown();
            SetUp();
        }
        StartPlaying(GameMode::TimeAttack);
        KawaraBase* stack = play->currentKawaraBase();
        ClearTrace();
        QueuePress();
        QueueRelease();
        Engine::World::Get().Step(frameTime);
        EXPECT_EQ(play->step(), Step::HandUp);
        EXPECT_EQ(play->finishedKawaraBase(), stack);
        Frames(90);
        auto chops = Events("chop");
        ASSERT_EQ(chops.size(), 1u);
        EXPECT_EQ(chops[0]["touchCount"], 0);
        EXPECT_EQ(RoushiTypes().back(), "ChikaraKomero");
        EXPECT_EQ(CountOf(Sounds("Se"), "Pechin01"), 1);
        for (const auto& k : stack->kawaras()) EXPECT_FALSE(k->IsCrash());
        EXPECT_FLOAT_EQ(play->score(), 0.0f);
        // The next hold is a chop of its own.
        SucceedOnce();
        chops = Events("chop");
        ASSERT_EQ(chops.size(), 2u);
        EXPECT_EQ(chops[1]["success"], true);
    }
}

// A tap on a stack still sliding in is too early and over with its release;
// the next press on the arrived stack chops it.
TEST_F(MainStatePlayingTest, ATooEarlyTapDoesNotSwallowTheNextPress) {
    StartPlaying(GameMode::TimeAttack);
    Chop(static_cast<int>(std::lround(0.85f / dt)));
    ClearTrace();
    QueuePress();
    QueueRelease();
    Frame();
    EXPECT_EQ(RoushiTypes().back(), "Hayasugi");
    EXPECT_EQ(play->step(), Step::HandUp);
    WaitPlayable();
    Chop(SuccessFrames());
    auto chops = Events("chop");
    ASSERT_EQ(chops.size(), 1u);
    EXPECT_EQ(chops[0]["success"], true);
}

// Let go and pressed again within one frame: the release judges the chop and
// the new press counts, too early for the stack that is only setting off.
TEST_F(MainStatePlayingTest, APressAfterTheReleaseInTheSameFrameIsNotLost) {
    StartPlaying(GameMode::TimeAttack);
    Press();
    Frames(SuccessFrames() - 1);
    ClearTrace();
    QueueRelease();
    QueuePress();
    Frame();
    ASSERT_EQ(Events("chop").size(), 1u);
    EXPECT_EQ(Events("chop")[0]["success"], true);
    EXPECT_EQ(RoushiTypes(), (std::vector<std::string>{"Wasshoi", "Hayasugi"}));
    EXPECT_EQ(play->step(), Step::FailedChop);
    QueueRelease();
    Frame();
    EXPECT_EQ(play->step(), Step::HandUp);
    SucceedOnce();
    EXPECT_EQ(Events("chop").size(), 2u);
}

TEST_F(MainStatePlayingTest, OneLongFrameCarriesItsTimeDownTheStack) {
    StartPlaying(GameMode::TimeAttack);
    KawaraBase* stack = play->currentKawaraBase();
    Press();
    Engine::World::Get().Step(0.25f);
    EXPECT_EQ(BrokenTiles(stack), 2);
    const auto& tiles = stack->kawaras();
    EXPECT_TRUE(tiles[9]->IsCrash());
    EXPECT_TRUE(tiles[8]->IsCrash());
    EXPECT_NEAR(tiles[7]->hp(), 0.05f, 1e-5f);
    EXPECT_FALSE(tiles[7]->IsCrash());
    EXPECT_FLOAT_EQ(play->score(), 15.625f);
    // The hand rests on the highest whole tile.
    ASSERT_NE(main->player(), nullptr);
    EXPECT_NEAR(main->player()->leftHandTargetRoot()->localPosition().y,
                stack->kawaraRoot()->position().y + 0.1f + 7 * 0.05f, 1e-4f);
}

TEST_F(MainStatePlayingTest, AChopShowsTheSlashAndEveryBrokenTileItsEffects) {
    StartPlaying(GameMode::TimeAttack);
    KawaraBase* stack = play->currentKawaraBase();
    Engine::MeshRenderer* slash = play->slashLine();
    ASSERT_NE(slash, nullptr);
    EXPECT_FALSE(slash->enabled());
    Press();
    EXPECT_EQ(CountOf(Sounds("Se"), "wind-blowing-2"), 1);
    EXPECT_TRUE(slash->enabled());
    EXPECT_FLOAT_EQ(slash->material()->color().a, 1.0f);
    Frames(10);
    EXPECT_LT(slash->material()->color().a, 1.0f);
    EXPECT_EQ(BrokenTiles(stack), 1);
    Frames(6);
    EXPECT_FALSE(slash->enabled());
    EXPECT_EQ(BrokenTiles(stack), 2);

    // One cracking sound per broken good tile, and the speed lines from the last one.
    const int cracks = CountOf(Sounds("Se"), "Kawara01") + CountOf(Sounds("Se"), "Kawara02");
    EXPECT_EQ(cracks, 2);
    Vornik::RadialLine* lines = main->RadialLine();
    ASSERT_NE(lines, nullptr);
    EXPECT_EQ(lines->TargetTransform(), stack->kawaras()[8]->transform());
    EXPECT_TRUE(lines->MeshRenderer()->enabled());
    EXPECT_FALSE(lines->spikes().empty());
}

TEST_F(MainStatePlayingTest, APressOnAStackStillSlidingInIsTooEarly) {
    StartPlaying(GameMode::TimeAttack);
    Chop(static_cast<int>(std::lround(0.85f / dt)));
    ASSERT_TRUE(play->isStart());
    // The next stack comes in on the next frame; pressing then is too early.
    ClearTrace();
    const int exp = play->exp();
    const float score = play->score();
    // Press() would do the same, but Chop() would not serve here, since it asserts that the press
    // starts a chop.
    QueuePress();
    Frame();
    KawaraBase* next = play->currentKawaraBase();
    ASSERT_NE(next, nullptr);
    EXPECT_FALSE(next->IsPlayable());
    EXPECT_EQ(play->step(), Step::FailedChop);
    EXPECT_EQ(RoushiTypes().back(), "Hayasugi");
    EXPECT_EQ(CountOf(Sounds("Se"), "Pechin01"), 1);
    // Holding on changes nothing until the release.
    Frames(20);
    EXPECT_EQ(play->step(), Step::FailedChop);
    QueueRelease();
    Frame();
    EXPECT_EQ(play->step(), Step::HandUp);
    // The early press costs nothing: the stack stays current, and exp and score keep their values
    // from before it.
    EXPECT_EQ(play->currentKawaraBase(), next);
    EXPECT_EQ(play->exp(), exp);
    EXPECT_FLOAT_EQ(play->score(), score);
    EXPECT_TRUE(Events("chop").empty());
    // The arrived stack is chopped by the next press.
    Chop(2);
    // Chop also asserts that its press reached Step::Chop, so this shows the stack became playable
    // again after the refused press.
    EXPECT_EQ(Events("chop").size(), 1u);
}

TEST_F(MainStatePlayingTest, ATooEarlyFirstPressDoesNotStartTheClock) {
    ASSERT_NE(Enter(GameMode::TimeAttack), nullptr);
    // StartPlaying would wait on until a stack is playable, so the state is entered by hand and
    // the frames stop as soon as HandUp is reached.
    ASSERT_TRUE(FramesUntil([&] { return play->step() == Step::HandUp; }));
    // The stack starts its slide in the frame of the press.
    EXPECT_EQ(play->currentKawaraBase(), nullptr);
    QueuePress();
    Frame();
    ASSERT_NE(play->currentKawaraBase(), nullptr);
    EXPECT_FALSE(play->currentKawaraBase()->IsPlayable());
    EXPECT_EQ(play->step(), Step::FailedChop);
    EXPECT_EQ(RoushiTypes().back(), "Hayasugi");
    EXPECT_FALSE(play->isStart());
    EXPECT_TRUE(Sounds("Bgm").empty());
    QueueRelease();
    Frames(30);
    EXPECT_FLOAT_EQ(play->timer(), 130.0f);
}

TEST_F(MainStatePlayingTest, TheClockCountsOnlyFromTheFirstChop) {
    StartPlaying(GameMode::TimeAttack);
    // A full second passes at HandUp with a playable stack, and neither the clock nor the music
    // may react.
    Frames(60);
    EXPECT_FALSE(play->isStart());
    EXPECT_FLOAT_EQ(play->timer(), 130.0f);
    EXPECT_TRUE(Sounds("Bgm").empty());
    Press();
    EXPECT_TRUE(play->isStart());
    EXPECT_TRUE(play->isUpdateTimer());
    EXPECT_EQ(Sounds("Bgm"), std::vector<std::string>{"audiostock_831147"});
    // The frame of the press starts the clock but takes nothing from it; the next 30 frames take
    // 0.5 s.
    EXPECT_FLOAT_EQ(play->timer(), 130.0f);
    Frames(30);
    EXPECT_NEAR(play->timer(), 129.5f, 1e-3f);
}

TEST_F(MainStatePlayingTest, TheClockEndsTheGameAtZeroEvenMidChop) {
    StartPlaying(GameMode::Choiwari);
    EXPECT_FLOAT_EQ(play->timer(), 60.0f);
    Press();
    // Hold the press through the whole game.
    dt = 0.5f;
    // The long dt is set only after the press, so the approach ran at normal frames. 119 frames of
    // 0.5 s take 59.5 of the 60 s, and the next one reaches zero exactly.
    Frames(119);
    EXPECT_EQ(play->step(), Step::Chop);
    EXPECT_NEAR(play->timer(), 0.5f, 1e-3f);
    Frame();
    EXPECT_FLOAT_EQ(play->timer(), 0.0f);
    EXPECT_EQ(play->step(), Step::End);
    EXPECT_FALSE(play->isStart());
    // The tiles of the running chop count.
    EXPECT_EQ(play->redKawaraCount(), 2);
    // The counts are filled as tiles break, not at the release, so the held chop adds its 2 red
    // and 8 blue tiles although it is never judged.
    EXPECT_EQ(play->blueKawaraCount(), 8);
    EXPECT_EQ(RoushiTypes().back(), "Sokomade");
    QueueRelease();
    Frame();
    EXPECT_EQ(play->step(), Step::End);
    EXPECT_TRUE(Events("chop").empty());
}

TEST_F(MainStatePlayingTest, LevelOneDrawsItsListInOrderThenAtRandomFromIt) {
    StartPlaying(GameMode::TimeAttack);
    // Quick failed chops move the stacks on without advancing the level. The
    // stacks that have left go back to the pool; the trace names each one
    // that became current.
    for (int guard = 0; play->kawaraSetIndex() < 20 && guard < 100; ++guard) {
        WaitPlayable();
        Chop(1);
    }
    EXPECT_EQ(play->level(), 1);
    EXPECT_EQ(play->kawaraSetIndex(), 20);
    auto stacks = Events("stack");
    ASSERT_GE(stacks.size(), 18u);
    std::vector<int> ids;
    for (const auto& s : stacks) ids.push_back(s["id"].get<int>());
    const std::vector<int> list{1, 1, 1, 1, 2, 2, 2, 2, 1, 1, 1, 1, 2, 2, 2, 2};
    EXPECT_EQ(std::vector<int>(ids.begin(), ids.begin() + 16), list);
    for (std::size_t i = 16; i < ids.size(); ++i) EXPECT_TRUE(ids[i] == 1 || ids[i] == 2) << ids[i];
    // Bottom to top.
    EXPECT_EQ(stacks[0]["kawaraIds"], (std::vector<int>{1, 1, 2, 2, 2, 2, 2, 2, 2, 2}));
    // Only the stacks still out are held.
    EXPECT_LE(play->kawaraBases().size(), 4u);
}

TEST_F(MainStatePlayingTest, CreatingASecondWaitingStackIsRefused) {
    StartPlaying(GameMode::TimeAttack);
    ASSERT_NE(play->nextKawaraBase(), nullptr);
    const auto count = play->kawaraBases().size();
    // One stack already waits, so the call must leave the list as it is and only log an error,
    // which the fixture's log sink collects.
    play->CreateKawaraSet();
    EXPECT_EQ(play->kawaraBases().size(), count);
    ASSERT_FALSE(errors.empty());
    EXPECT_EQ(errors.back(), "tukurenai");
}

TEST_F(MainStatePlayingTest, SurvivalNeverCountsDownAndEndsOnAFailedChop) {
    StartPlaying(GameMode::Survival);
    EXPECT_FLOAT_EQ(play->timer(), 0.0f);
    SucceedOnce();
    EXPECT_TRUE(play->isStart());
    // The game counts as started, but its clock stays off; in the timed modes the first chop
    // switches on both.
    EXPECT_FALSE(play->isUpdateTimer());
    EXPECT_EQ(Sounds("Bgm"), std::vector<std::string>{"Wind01"});
    EXPECT_EQ(play->exp(), 1);
    EXPECT_FLOAT_EQ(play->score(), 0.0f);  // tiles are worth nothing here
    EXPECT_EQ(RoushiTypes().back(), "Wasshoi");
    SucceedOnce();
    EXPECT_EQ(play->exp(), 2);
    Frames(120);
    EXPECT_FLOAT_EQ(play->timer(), 0.0f);

    WaitPlayable();
    ClearTrace();
    Chop(1);
    EXPECT_EQ(play->step(), Step::End);
    // The only line is the one calling time.
    EXPECT_EQ(RoushiTypes(), std::vector<std::string>{"Sokomade"});
    // In the time attack the same one-frame chop brings up ChikaraKomero; here the end of the game
    // takes the place of that line.
    auto chops = Events("chop");
    ASSERT_EQ(chops.size(), 1u);
    EXPECT_EQ(chops[0]["success"], false);
    // The result is the two successes, although score() stayed at 0 in this mode.
    EXPECT_EQ(play->ResultScore(), 2);
}

}  // namespace
}  // namespace PlayTests

namespace PlayTests {
namespace {

// Stacks and their tiles go back to their pools once off the screen, so a
// long Survival game holds as many objects after 150 stacks as after 60, once
// the pools have reached their working size (the game used to keep every
// stack it had played, with its two red tiles).
TEST_F(MainStatePlayingTest, ALongSurvivalGameHoldsNoMoreObjectsThanAShortOne) {
    StartPlaying(GameMode::Survival);
    for (int i = 0; i < 60; ++i) SucceedOnce();
    Frames(60);
    const std::size_t early = Engine::World::Get().objectCount();
    for (int i = 0; i < 90; ++i) SucceedOnce();
    Frames(60);
    EXPECT_EQ(play->exp(), 150);
    EXPECT_EQ(Engine::World::Get().objectCount(), early);
}

}  // namespace
}  // namespace PlayTests

namespace PlayTests {
namespace {

// Every sound a game starts is loaded and decoded when the state is entered,
// before the camera moves in: a sound read on its first use stalls that frame
// (the music for ~90 ms, which cut the first hold short).
TEST_F(MainStatePlayingTest, EverySoundOfAGameIsLoadedBeforeTheCameraMovesIn) {
    for (GameMode mode : {GameMode::TimeAttack, GameMode::Survival}) {
        SCOPED_TRACE(static_cast<int>(mode));
        if (mode != GameMode::TimeAttack) {
            TearDown();
            SetUp();
        }
        ASSERT_NE(Enter(mode), nullptr);
        Frame();
        std::set<std::string> loaded;
        for (const auto& [path, request] : Quillmoor::AssetManager::instance()->LoadingRequest()) loaded.insert(path);
        ASSERT_TRUE(FramesUntil([&] { return play->step() == Step::HandUp; }, 2000));
        for (int i = 0; i < 6; ++i) SucceedOnce();
        WaitPlayable();
        Chop(1);  // too short: the master's other lines
        Frames(240);
        const auto sounds = Events("sound");
        ASSERT_GE(sounds.size(), 10u);
        for (const auto& s : sounds) {
            const std::string path = "Sounds/" + s["channel"].get<std::string>() + "/" + s["name"].get<std::string>();
            EXPECT_TRUE(loaded.contains(path)) << path << " was loaded only when it was played";
        }
    }
}

}  // namespace
}  // namespace PlayTests
