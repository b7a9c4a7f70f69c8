/*
 * Follows a stack of tiles through its life: it slides in from the left to a waiting place, builds
 * its tiles on arrival, moves to the centre to be chopped, steps aside, leaves on the right and
 * hands its tiles back to the pool. The moves are tweens driven by world frames, so the tests
 * count frames of 1/60 second and look just before and just after a move should end. Setup has to
 * come before PlayInNext, because the tiles are built from the data it stores. Stacks and levels
 * come from the game's own tables, and the expected numbers depend on those records.
 */
#include <gtest/gtest.h>

#include <set>

#include "engine/core/Log.h"
#include "gameplay/MainStatePlaying.h"
#include "gameplay/GameplayFixture.h"

namespace GameplayTests {
namespace {

using Vornik::KawaraBase;
using Vornik::KawaraSetData;
using Vornik::LevelData;
using Vornik::MainStatePlaying;

// Dereferences the lookup result unchecked, so tests must pass an id that exists in the table; the
// same goes for Level.
const KawaraSetData& Stack(int id) { return *MainStatePlaying::FindKawaraSetData(id); }
const LevelData& Level(int id) { return *MainStatePlaying::FindLevelData(id); }

class KawaraBaseTest : public GameplayFixture {
protected:
    // A stack of `id` that has arrived at the waiting place with its tiles.
    KawaraBase* WaitingStack(int id, const LevelData* level) {
        KawaraBase* stack = MakeStack();
        stack->Setup(Stack(id));
        stack->PlayInNext(level);
        // The entry slide lasts 0.2 seconds, which is 12 frames, and the tiles appear on the last
        // of them.
        Frames(12);
        return stack;
    }
    static float X(const KawaraBase* stack) { return stack->transform()->localPosition().x; }
    // Lists the scores from the bottom tile up, as index 0 is the lowest tile.
    static std::vector<float> Scores(const KawaraBase* stack) {
        std::vector<float> out;
        for (const auto& k : stack->kawaras()) out.push_back(k->score());
        return out;
    }
};

TEST_F(KawaraBaseTest, TemplateGivesTheTileRootOnTheBlocks) {
    KawaraBase* stack = MakeStack();
    ASSERT_NE(stack, nullptr);
    ASSERT_NE(stack->kawaraRoot(), nullptr);
    EXPECT_NEAR(stack->kawaraRoot()->position().y, 0.3f, 1e-6f);
    EXPECT_TRUE(stack->kawaras().empty());
    // Room for 32 tiles is reserved before any is added, so a stack of usual size does not make
    // the list grow during play.
    EXPECT_GE(stack->kawaras().capacity(), 32u);
}

TEST_F(KawaraBaseTest, SetupStoresTheStackAndIsNotPlayable) {
    KawaraBase* stack = MakeStack();
    // Set to true first, so that the check below shows Setup clearing the flag and not merely its
    // initial value.
    stack->SetIsPlayable(true);
    stack->Setup(Stack(10));
    EXPECT_FALSE(stack->IsPlayable());
    EXPECT_EQ(stack->data().id, 10);
    EXPECT_EQ(stack->data().kawaraIds, Stack(10).kawaraIds);
}

TEST_F(KawaraBaseTest, PlayInNextSlidesToWaitingAndBuildsTheTilesOnArrival) {
    KawaraBase* stack = MakeStack();
    stack->Setup(Stack(10));
    stack->PlayInNext(&Level(4));
    EXPECT_FLOAT_EQ(X(stack), -1.2f);
    Frames(6);  // halfway, out-quadratic: three quarters of the way
    // Out-quadratic easing at half time gives 1 - 0.5 * 0.5 = 0.75, so the stack has covered 0.45
    // of its 0.6 units and stands at -0.75.
    EXPECT_NEAR(X(stack), -1.2f + 0.6f * 0.75f, 1e-4f);
    Frames(5);
    EXPECT_TRUE(stack->kawaras().empty()) << "no tiles before the stack arrives";
    Frames(1);
    EXPECT_FLOAT_EQ(X(stack), -0.6f);
    ASSERT_EQ(stack->kawaras().size(), Stack(10).kawaraIds.size());
    for (std::size_t i = 0; i < stack->kawaras().size(); ++i) {
        SCOPED_TRACE(i);
        const auto& k = stack->kawaras()[i];
        EXPECT_EQ(k->data().id, Stack(10).kawaraIds[i]);
        EXPECT_EQ(k->index(), static_cast<int>(i));
        EXPECT_EQ(k->transform()->parent(), stack->kawaraRoot());
        // Tiles lie 0.05 apart, so tile 6 sits 0.3 above the tile root.
        EXPECT_NEAR(k->transform()->localPosition().y, 0.05f * static_cast<float>(i), 1e-6f);
        EXPECT_FLOAT_EQ(k->hp(), k->data().time);
    }
    EXPECT_FLOAT_EQ(stack->kawaras()[6]->hp(), 0.2f);  // the black tile
    EXPECT_FALSE(stack->IsPlayable());
}

TEST_F(KawaraBaseTest, PointsAreHalvedFromTheBottomAndTheTopTileTakesTheRest) {
    KawaraBase* stack = WaitingStack(1, &Level(1));
    // The eight good tiles share 1000 points: each takes half of what is left, and the top one
    // takes the whole remainder, 7.8125, so that the sum is exact. Either of the two red tiles at
    // the bottom costs half the total, 500. Halves like these are exact in a float, so the scores
    // can be compared without a tolerance.
    const std::vector<float> expected = {-500, -500, 500, 250, 125, 62.5f, 31.25f, 15.625f, 7.8125f, 7.8125f};
    EXPECT_EQ(Scores(stack), expected);
}

TEST_F(KawaraBaseTest, SingleGoodTileTakesAllThePoints) {
    KawaraBase* stack = WaitingStack(5, &Level(2));
    // The only good tile is also the top one, so it takes all 1500 points without any halving, and
    // the red tiles cost 750 each.
    EXPECT_EQ(Scores(stack), (std::vector<float>{-750, -750, 1500}));
}

TEST_F(KawaraBaseTest, SurvivalTilesAreWorthNothing) {
    // A null level is valid and stands for survival play, where the tiles are built as usual but
    // carry no points.
    KawaraBase* stack = WaitingStack(12, nullptr);
    ASSERT_EQ(stack->kawaras().size(), 10u);
    for (float s : Scores(stack)) EXPECT_EQ(s, 0.0f);
}

TEST_F(KawaraBaseTest, LevelDataIsCopiedAtTheStart) {
    // The caller's record may be gone by the time the stack arrives.
    KawaraBase* stack = MakeStack();
    stack->Setup(Stack(5));
    {
        LevelData level = Level(2);
        stack->PlayInNext(&level);
        // Overwrites the record while the stack is still sliding. Had the stack kept the pointer,
        // the scores would no longer come from 1500 points.
        level.score = 1;
    }
    Frames(12);
    EXPECT_EQ(Scores(stack), (std::vector<float>{-750, -750, 1500}));
}

TEST_F(KawaraBaseTest, PlayInReachesTheChoppingPlaceAndThenIsPlayable) {
    KawaraBase* stack = WaitingStack(4, &Level(2));
    int calls = 0;
    Engine::Tween slide = stack->PlayIn(0.2f, [&] { ++calls; });
    EXPECT_TRUE(slide.IsActive());
    EXPECT_FLOAT_EQ(X(stack), -0.6f);
    // One frame short of the 12 that 0.2 seconds take: the stack is still left of the centre,
    // cannot be chopped, and the callback has not run.
    Frames(11);
    EXPECT_FALSE(stack->IsPlayable());
    EXPECT_EQ(calls, 0);
    EXPECT_LT(X(stack), 0.0f);
    Frames(1);
    EXPECT_FLOAT_EQ(X(stack), 0.0f);
    EXPECT_TRUE(stack->IsPlayable());
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(slide.IsActive());
    // Extra frames show that the callback runs once and not again after the slide has ended.
    Frames(5);
    EXPECT_EQ(calls, 1);
}

TEST_F(KawaraBaseTest, PlayInDuringTheEntrySlideFinishesItFirst) {
    KawaraBase* stack = MakeStack();
    stack->Setup(Stack(4));
    stack->PlayInNext(&Level(2));
    Frames(3);
    int first = 0, second = 0;
    // Three frames into the entry slide this call completes it at once: the stack jumps to -0.6
    // and builds its tiles, then starts towards the centre. Without that step it would reach the
    // chopping place empty.
    stack->PlayIn(0.2f, [&] { ++first; });
    EXPECT_EQ(stack->kawaras().size(), 4u) << "the tiles are built when the entry slide is cut short";
    EXPECT_FLOAT_EQ(X(stack), -0.6f);
    Frames(3);
    // A second PlayIn completes the first in the same way, so the first callback runs immediately
    // and the second waits for its own 12 frames.
    stack->PlayIn(0.2f, [&] { ++second; });
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 0);
    Frames(12);
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 1);
    EXPECT_TRUE(stack->IsPlayable());
    EXPECT_EQ(stack->kawaras().size(), 4u);
}

TEST_F(KawaraBaseTest, PlayInTakesTheGivenTime) {
    KawaraBase* stack = WaitingStack(4, &Level(2));
    stack->PlayIn(0.5f);
    // Half a second is 30 frames, so after 29 the stack must not be playable yet.
    Frames(29);
    EXPECT_FALSE(stack->IsPlayable());
    Frames(1);
    EXPECT_TRUE(stack->IsPlayable());
}

TEST_F(KawaraBaseTest, PlayOutAndFinishMoveAsideThenLeaveAndHandBackEveryTile) {
    KawaraBase* stack = WaitingStack(1, &Level(1));
    stack->PlayIn(0.2f);
    Frames(12);
    // Breaks the eight good tiles and leaves the red ones at indices 0 and 1 whole, as after a
    // successful chop.
    for (std::size_t i = 2; i < 10; ++i) stack->kawaras()[i]->Crash();

    stack->PlayOut();
    Frames(6);
    // Halfway through the eased move from 0 to 0.6 the stack has covered three quarters of it,
    // 0.45.
    EXPECT_NEAR(X(stack), 0.45f, 1e-4f);
    Frames(6);
    EXPECT_FLOAT_EQ(X(stack), 0.6f);
    // Stepping aside keeps all ten tiles, broken or not; they are handed back when the stack
    // leaves the screen.
    EXPECT_EQ(stack->kawaras().size(), 10u);

    KawaraBase* gone = nullptr;
    int calls = 0;
    stack->PlayOutFinish([&](KawaraBase* s) {
        gone = s;
        ++calls;
    });
    Frames(11);
    EXPECT_TRUE(stack->gameObject()->activeSelf());
    EXPECT_EQ(stack->kawaras().size(), 10u);
    EXPECT_EQ(calls, 0);
    Frames(1);
    EXPECT_FLOAT_EQ(X(stack), 1.2f);
    EXPECT_FALSE(stack->gameObject()->activeSelf());
    // Off the screen the intact red tiles go back too: a long game must not
    // keep two tiles per stack it has played.
    EXPECT_TRUE(stack->kawaras().empty());
    EXPECT_EQ(Pooled("Prefabs/Kawara02"), 8);
    EXPECT_EQ(Pooled("Prefabs/Kawara01"), 2);
    EXPECT_EQ(gone, stack);
    EXPECT_EQ(calls, 1);
    Frames(30);
    EXPECT_EQ(calls, 1);
}

TEST_F(KawaraBaseTest, CleanupCrushedKawaraLeavesTheTwoRedTiles) {
    KawaraBase* stack = WaitingStack(1, &Level(1));
    // Remembers the two red tiles by address, to show that the clean-up keeps these very objects
    // and does not replace them.
    std::vector<Vornik::Kawara*> reds = {stack->kawaras()[0].get(), stack->kawaras()[1].get()};
    for (std::size_t i = 2; i < 10; ++i) {
        stack->kawaras()[i]->Damage(0.1f);
        stack->kawaras()[i]->Crash();
    }
    stack->CleanupCrushedKawara();
    ASSERT_EQ(stack->kawaras().size(), 2u);
    EXPECT_EQ(stack->kawaras()[0].get(), reds[0]);
    EXPECT_EQ(stack->kawaras()[1].get(), reds[1]);
    for (const auto& k : stack->kawaras()) {
        EXPECT_EQ(k->data().id, 1);
        EXPECT_TRUE(k->gameObject()->activeSelf());
    }
    EXPECT_EQ(Pooled("Prefabs/Kawara02"), 8);
    // The red tiles are still in the stack, so none of their kind is idle in the pool.
    EXPECT_EQ(Pooled("Prefabs/Kawara01"), 0);
}

TEST_F(KawaraBaseTest, CleanupReturnsEveryTileAndTheNextStackReusesThem) {
    KawaraBase* first = WaitingStack(10, &Level(4));
    std::set<Vornik::Kawara*> used;
    for (const auto& k : first->kawaras()) used.insert(k.get());
    // One tile is broken so that the reuse below also covers a tile that must be restored.
    first->kawaras()[9]->Crash();
    first->Cleanup();
    EXPECT_TRUE(first->kawaras().empty());
    EXPECT_EQ(Pooled("Prefabs/Kawara01"), 2);
    EXPECT_EQ(Pooled("Prefabs/Kawara02"), 7);
    EXPECT_EQ(Pooled("Prefabs/Kawara03"), 1);

    // The second stack needs the same 2, 7 and 1 tiles that the first handed back, so the pool can
    // supply all ten without making new ones. The broken tile has to come out whole and be
    // attached to the new root.
    KawaraBase* second = WaitingStack(10, &Level(4));
    ASSERT_EQ(second->kawaras().size(), 10u);
    for (const auto& k : second->kawaras()) {
        EXPECT_TRUE(used.contains(k.get())) << "tiles are reused, not made again";
        EXPECT_FALSE(k->IsCrash());
        EXPECT_EQ(k->transform()->parent(), second->kawaraRoot());
    }
    EXPECT_EQ(Pooled("Prefabs/Kawara02"), 0);
}

TEST_F(KawaraBaseTest, SetupShodanBuildsTheBonusStackAndShowsTheBurst) {
    KawaraBase* stack = WaitingStack(2, &Level(3));
    stack->PlayIn(0.2f);
    Frames(12);
    // Capturing starts here, so errors logged while the ordinary stack was built are not counted.
    Engine::LogCapture log;
    stack->SetupShodan(Level(3));
    EXPECT_EQ(log.Count(Engine::LogLevel::Error), 0);
    ASSERT_EQ(stack->kawaras().size(), 10u);
    for (std::size_t i = 0; i < 10; ++i) {
        const auto& k = stack->kawaras()[i];
        EXPECT_EQ(k->data().id, 4);
        EXPECT_EQ(k->index(), static_cast<int>(i));
        // Bonus tiles are worth the same at any height, 2000 each, unlike the halved points of an
        // ordinary stack.
        EXPECT_FLOAT_EQ(k->score(), 2000.0f);
    }
    // The eight ordinary tiles, two red and six others, went back to the pool before the ten bonus
    // tiles took their place.
    EXPECT_EQ(Pooled("Prefabs/Kawara01"), 2);
    EXPECT_EQ(Pooled("Prefabs/Kawara02"), 6);

    const Engine::GameObject* burstTemplate = Template("Prefabs/Effects/ShodanBonus");
    ASSERT_NE(burstTemplate, nullptr);
    std::vector<Quillmoor::EffectController*> controllers;
    // Searches the whole world because the burst is not a child of the stack. Inactive objects are
    // passed over, so an idle pooled effect is not taken for the one on show.
    Engine::World::Get().ForEachObject([&](Engine::GameObject* o) {
        if (auto* c = o->GetComponent<Quillmoor::EffectController>(); c && o->activeInHierarchy()) controllers.push_back(c);
    });
    ASSERT_EQ(controllers.size(), 1u);
    EXPECT_EQ(controllers[0]->BaseInstanceId(), burstTemplate->GetInstanceID());
    EXPECT_EQ(controllers[0]->transform()->position(), Engine::Vector3::zero());
    EXPECT_EQ(controllers[0]->transform()->parent(), nullptr);
}

TEST_F(KawaraBaseTest, MissingTileTemplateIsLoggedAndSkipped) {
    KawaraBase* stack = MakeStack();
    // Works on a copy, so the bad prefab name does not reach the shared table or later tests.
    Vornik::KawaraData bogus = Vornik::KawaraData::table[1];
    bogus.prefabName = "NoSuchKawara";
    Engine::LogCapture log;
    stack->CreateKawara(bogus);
    EXPECT_TRUE(log.Contains(Engine::LogLevel::Error, "Load Failed! path = Prefabs/NoSuchKawara"));
    // A tile that fails to load must not leave a null entry, since code that walks the list, such
    // as Scores above, uses its entries unchecked.
    EXPECT_TRUE(stack->kawaras().empty());
}

}  // namespace
}  // namespace GameplayTests
