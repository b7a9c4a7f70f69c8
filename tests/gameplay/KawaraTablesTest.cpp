/*
 * Checks the static tables behind the game: the stack layouts, the levels that draw on them and
 * the points each stack pays out. The first three tests read the tables directly, following ids
 * from one table to the next through the find functions, where null means no such id. The last one
 * builds each stack a level can use in a running world, steps it until its tiles are there and
 * adds up the scores they carry.
 */
#include <gtest/gtest.h>

#include <set>

#include "gameplay/KawaraData.h"
#include "gameplay/MainStatePlaying.h"
#include "gameplay/GameplayFixture.h"

namespace GameplayTests {
namespace {

using Vornik::KawaraData;
using Vornik::MainStatePlaying;

TEST(KawaraTablesTest, EveryStackHasTwoRedTilesAtTheBottomAndOnlyGoodTilesAbove) {
    ASSERT_EQ(MainStatePlaying::kawaraSetDataArray.size(), 10u);
    std::set<int> ids;
    for (const auto& stack : MainStatePlaying::kawaraSetDataArray) {
        SCOPED_TRACE(stack.id);
        EXPECT_TRUE(ids.insert(stack.id).second) << "ids are unique";
        // Fatal, because the next lines index tiles 0 and 1; three is the smallest stack with a
        // good tile above its red pair.
        ASSERT_GE(stack.kawaraIds.size(), 3u);
        EXPECT_EQ(stack.kawaraIds[0], 1);
        EXPECT_EQ(stack.kawaraIds[1], 1);
        for (std::size_t i = 2; i < stack.kawaraIds.size(); ++i) {
            const KawaraData* type = KawaraData::Find(stack.kawaraIds[i]);
            ASSERT_NE(type, nullptr) << "tile " << i;
            EXPECT_TRUE(type->isGood) << "tile " << i;
            EXPECT_NE(type->id, 4) << "yellow tiles belong to the bonus only";
        }
    }
}

TEST(KawaraTablesTest, MissingStackIdsFindNothingAndNoLevelNamesOne) {
    // -1 has to find nothing, since the level lists use it as a marker and not as a stack id.
    for (int id : {0, 6, 7, 8, 9, 15, -1}) EXPECT_EQ(MainStatePlaying::FindKawaraSetData(id), nullptr) << id;
    for (const auto& level : MainStatePlaying::levelDataArray)
        for (int id : level.kawaraSetIds) {
            if (id == -1) continue;
            EXPECT_NE(MainStatePlaying::FindKawaraSetData(id), nullptr) << "level " << level.id;
        }
}

TEST(KawaraTablesTest, LevelFiveIsTheLastAndLeadsToItself) {
    const auto* five = MainStatePlaying::FindLevelData(5);
    ASSERT_NE(five, nullptr);
    EXPECT_EQ(MainStatePlaying::FindLevelData(five->nextId), five);
    // Every other level leads on to an existing one.
    for (const auto& level : MainStatePlaying::levelDataArray)
        EXPECT_NE(MainStatePlaying::FindLevelData(level.nextId), nullptr) << level.id;
}

// The points of a level are shared by the tiles the stacks build: whatever a
// stack of a level looks like, its good tiles carry exactly the level's
// points and its two red tiles cost as much together.
class KawaraSharingTest : public GameplayFixture {};

TEST_F(KawaraSharingTest, GoodTilesOfEveryStackOfALevelAddUpToTheLevelsScore) {
    for (const auto& level : MainStatePlaying::levelDataArray) {
        std::set<int> stackIds(level.kawaraSetIds.begin(), level.kawaraSetIds.end());
        // A -1 in a level's list is taken as any stack of the table, so the set widens to every
        // id; the marker itself is then dropped because it has no data to look up.
        if (stackIds.contains(-1))
            for (const auto& s : MainStatePlaying::kawaraSetDataArray) stackIds.insert(s.id);
        stackIds.erase(-1);
        for (int id : stackIds) {
            SCOPED_TRACE(testing::Message() << "level " << level.id << " stack " << id);
            Vornik::KawaraBase* stack = MakeStack();
            stack->Setup(*MainStatePlaying::FindKawaraSetData(id));
            stack->PlayInNext(&level);
            Frames(13);
            ASSERT_EQ(stack->kawaras().size(), MainStatePlaying::FindKawaraSetData(id)->kawaraIds.size());
            double good = 0.0, red = 0.0;
            for (const auto& k : stack->kawaras()) {
                if (k->data().isGood) {
                    // The sum alone would let a tile worth nothing slip through.
                    EXPECT_GT(k->score(), 0.0f);
                    good += k->score();
                } else {
                    // For a level worth 1000 each red tile carries -500, which makes -1000 for the
                    // pair.
                    EXPECT_FLOAT_EQ(k->score(), -level.score * 0.5f);
                    red += k->score();
                }
            }
            EXPECT_NEAR(good, level.score, 1e-3);
            EXPECT_NEAR(red, -level.score, 1e-3);
            stack->Cleanup();
            Engine::Object::Destroy(stack->gameObject());
        }
    }
}

}  // namespace
}  // namespace GameplayTests
