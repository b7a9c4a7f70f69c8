/*
 * Follows a single tile from its type table through its whole life: set up from the pool, worn
 * down by damage, broken into halves and handed back for reuse. Damage is counted in seconds, the
 * same unit as the type's time, so a tile starts with its time as hit points and passes on
 * whatever a blow has left over. The fixture stands in for the stack: it fetches an instance from
 * the pool and then runs Setup on it, and the tests drive the tile from there.
 */
#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "gameplay/KawaraData.h"
#include "gameplay/GameplayFixture.h"

namespace GameplayTests {
namespace {

using Vornik::Kawara;
using Vornik::KawaraData;

TEST(KawaraDataTest, TableHoldsTheFourTypesWithTheirBalance) {
    // The expected balance is written out a second time, so a changed value in the table fails
    // here until this copy follows.
    struct Row {
        int id;
        const char* prefab;
        float time;
        Engine::Color color;
        bool good;
        const char* small;
        const char* big;
        std::vector<std::string> sounds;
    };
    const Row rows[] = {
        {1, "Kawara01", 0.1f, {1, 0, 0, 1}, false, "Crash0101", "Crash0101", {"KawaraMiss"}},
        {2, "Kawara02", 0.1f, {0, 0.2f, 0.4f, 1}, true, "Crash0201", "Crash0202", {"Kawara01", "Kawara02"}},
        {3, "Kawara03", 0.2f, {0, 0, 0, 1}, true, "Crash0201", "Crash0202", {"Kawara01", "Kawara02"}},
        {4, "Kawara04", 0.1f, {1, 0.8f, 0, 1}, true, "Crash0301", "Crash0302", {"Kawara01", "Kawara02"}},
    };
    // With four rows and four distinct ids found below, equal sizes leave no room for a type that
    // is not listed.
    ASSERT_EQ(KawaraData::table.size(), std::size(rows));
    for (const Row& row : rows) {
        SCOPED_TRACE(row.id);
        const KawaraData* d = KawaraData::Find(row.id);
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d->prefabName, row.prefab);
        EXPECT_FLOAT_EQ(d->time, row.time);
        EXPECT_EQ(d->crashPartsColor, row.color);
        EXPECT_EQ(d->isGood, row.good);
        EXPECT_EQ(d->hitEffectSmallName, row.small);
        EXPECT_EQ(d->hitEffectBigName, row.big);
        EXPECT_EQ(d->crashSeNames, row.sounds);
        EXPECT_EQ(Kawara::GetPath(*d), std::string("Prefabs/") + row.prefab);
    }
}

TEST(KawaraDataTest, FindByUnknownIdFindsNothing) {
    // 0 and 5 lie just outside the valid range of 1 to 4.
    EXPECT_EQ(KawaraData::Find(0), nullptr);
    EXPECT_EQ(KawaraData::Find(5), nullptr);
    EXPECT_EQ(KawaraData::Find(-1), nullptr);
}

class KawaraTest : public GameplayFixture {
protected:
    // A tile of type `id` as a stack makes it: from the pool, under the stack root.
    Kawara* MakeKawara(int id, int index = 0) {
        // The id has to be one from the table, as the result of the lookup is dereferenced at
        // once.
        const KawaraData& data = *KawaraData::Find(id);
        auto* source = const_cast<Engine::GameObject*>(Template(Kawara::GetPath(data)));
        // This may be a tile used before rather than a new one, which is why Setup has to follow
        // each fetch.
        Engine::GameObject* o = pool->InstantiateOrGetObject(source, stackRoot);
        auto* k = o->GetComponent<Kawara>();
        k->Setup(source, data, index);
        return k;
    }
};

TEST_F(KawaraTest, DamageCarriesWhatTheTileDidNotAbsorb) {
    // `excess` is `hp` with its sign turned, because hit points are not clamped at zero: a black
    // tile's 0.2 less 0.15 leaves 0.05, returned as -0.05. A caller can therefore read a positive
    // result as damage for the next tile and a negative one as a tile still standing.
    struct Case {
        int type;
        float damage;
        float hp;
        float excess;
        bool crash;
    };
    const Case cases[] = {
        {2, 0.25f, -0.15f, 0.15f, true},   // breaks, 0.15 s go on to the next tile
        {2, 0.05f, 0.05f, -0.05f, false},  // absorbed, 0.05 s of hit points left
        {2, 0.1f, 0.0f, 0.0f, true},       // exactly used up: broken, nothing carried
        {3, 0.15f, 0.05f, -0.05f, false},  // the black tile takes 0.2 s
        {3, 0.25f, -0.05f, 0.05f, true},
        {1, 0.1f, 0.0f, 0.0f, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "type " << c.type << " damage " << c.damage);
        // Each case takes its own tile; the earlier ones are never ended, so none of them returns
        // through the pool with its damage.
        Kawara* k = MakeKawara(c.type);
        EXPECT_FLOAT_EQ(k->hp(), KawaraData::Find(c.type)->time);
        EXPECT_FALSE(k->IsCrash());
        EXPECT_NEAR(k->Damage(c.damage), c.excess, 1e-6f);
        EXPECT_NEAR(k->hp(), c.hp, 1e-6f);
        EXPECT_EQ(k->IsCrash(), c.crash);
    }
}

TEST_F(KawaraTest, DamageAddsUpOverFrames) {
    Kawara* k = MakeKawara(3);
    EXPECT_LT(k->Damage(0.1f), 0.0f);
    EXPECT_FALSE(k->IsCrash());
    // Both blows count against the same 0.2 s: 0.1 + 0.15 = 0.25, so 0.05 is left over.
    EXPECT_NEAR(k->Damage(0.15f), 0.05f, 1e-6f);
    EXPECT_TRUE(k->IsCrash());
}

TEST_F(KawaraTest, SetupStacksTilesAndShowsTheWholeTile) {
    Kawara* k = MakeKawara(2, 7);
    EXPECT_EQ(k->index(), 7);
    EXPECT_EQ(k->data().id, 2);
    EXPECT_FLOAT_EQ(k->score(), 0.0f);
    // Each index lifts the tile by 0.05, so index 7 sits at 7 * 0.05 = 0.35.
    EXPECT_NEAR(k->transform()->localPosition().y, 0.35f, 1e-6f);
    EXPECT_TRUE(k->baseObject()->activeSelf());
    for (const auto& part : k->crashParts()) EXPECT_FALSE(part->activeSelf());
    ASSERT_NE(k->collider(), nullptr);
    EXPECT_TRUE(k->collider()->enabled());
    ASSERT_EQ(k->crashPartRigidbodies().size(), 2u);
    for (const auto& body : k->crashPartRigidbodies()) EXPECT_NE(body.get(), nullptr);
}

TEST_F(KawaraTest, CrashThrowsTheHalvesUpAndApart) {
    Kawara* k = MakeKawara(2);
    k->Crash();
    EXPECT_TRUE(k->IsCrash());
    // Crash works without any damage before it: a full tile drops straight to zero hit points and
    // counts as broken.
    EXPECT_FLOAT_EQ(k->hp(), 0.0f);
    EXPECT_FALSE(k->collider()->enabled());
    EXPECT_FALSE(k->baseObject()->activeSelf());
    for (const auto& part : k->crashParts()) EXPECT_TRUE(part->activeSelf());
    Frames(3);
    const Engine::Vector3 v0 = k->crashPartRigidbodies()[0]->velocity();
    const Engine::Vector3 v1 = k->crashPartRigidbodies()[1]->velocity();
    EXPECT_GT(v0.x, 0.0f);
    EXPECT_LT(v1.x, 0.0f);
    EXPECT_GT(v0.y, 0.0f);
    EXPECT_GT(v1.y, 0.0f);
    // Between 15 and 45 degrees off the vertical, each to its own side.
    for (const Engine::Vector3& v : {v0, v1}) {
        // Measured from straight up, hence x before y: equal parts sideways and upwards give 45
        // degrees. The bounds below leave five degrees on either side of the throw's own range, as
        // the velocities are read three frames after it.
        const float degrees = std::atan2(std::fabs(v.x), v.y) * 180.0f / 3.14159265f;
        EXPECT_GT(degrees, 10.0f);
        EXPECT_LT(degrees, 50.0f);
    }
}

TEST_F(KawaraTest, PooledTileComesBackWhole) {
    Kawara* k = MakeKawara(2, 3);
    // These are copies, not references. The pool returns the same instance later, and references
    // into it would compare the tile with itself.
    const auto defaults = k->crashPartDefaultPositions();
    const auto rotations = k->crashPartDefaultRotations();
    const auto bodies = k->crashPartRigidbodies();
    // A score other than zero, so that the check for zero after reuse proves a reset.
    k->SetScore(250.0f);
    k->Crash();
    Frames(20);  // the halves fly off
    // Makes sure the half has really left its place; otherwise the checks on its return would pass
    // without anything being restored.
    ASSERT_GT(Engine::Vector3::Distance(k->crashParts()[0]->transform()->localPosition(), defaults[0]), 0.05f);

    k->End();
    EXPECT_FALSE(k->gameObject()->activeSelf());
    EXPECT_EQ(Pooled("Prefabs/Kawara02"), 1);

    Kawara* again = MakeKawara(2, 0);
    // Fatal, since everything below is about a reused tile and would prove little on a new one.
    ASSERT_EQ(again, k);  // the same instance, reused
    EXPECT_EQ(Pooled("Prefabs/Kawara02"), 0);
    EXPECT_FALSE(again->IsCrash());
    EXPECT_FLOAT_EQ(again->score(), 0.0f);
    EXPECT_TRUE(again->collider()->enabled());
    EXPECT_TRUE(again->baseObject()->activeSelf());
    // The halves keep their own bodies through the round trip; they are reset, not replaced.
    EXPECT_EQ(again->crashPartRigidbodies()[0], bodies[0]);
    EXPECT_EQ(again->crashPartRigidbodies()[1], bodies[1]);
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        Engine::Transform* part = again->crashParts()[i]->transform();
        EXPECT_FALSE(part->gameObject()->activeSelf());
        EXPECT_LT(Engine::Vector3::Distance(part->localPosition(), defaults[i]), 1e-5f);
        EXPECT_LT(Engine::Quaternion::Angle(part->localRotation(), rotations[i]), 0.05f);
        EXPECT_EQ(again->crashPartRigidbodies()[i]->velocity(), Engine::Vector3::zero());
        EXPECT_EQ(again->crashPartRigidbodies()[i]->angularVelocity(), Engine::Vector3::zero());
    }
    // Shown again, the halves rest where they were put instead of flying on.
    again->crashParts()[0]->SetActive(true);
    Frames(1);
    EXPECT_LT(again->crashPartRigidbodies()[0]->velocity().magnitude(), 0.5f);
}

TEST_F(KawaraTest, EndWithoutPoolManagerDoesNothing) {
    Kawara* k = MakeKawara(1);
    Engine::Object::Destroy(pool->gameObject());
    // Gives the destruction a frame to take effect; the check below confirms that the manager is
    // gone before End is called.
    Frames(1);
    ASSERT_FALSE(Quillmoor::PrefabManager::IsExistInstance());
    k->End();
    // Still active: with no pool to go back to, End leaves the tile as it is instead of hiding it.
    EXPECT_TRUE(k->gameObject()->activeSelf());
}

}  // namespace
}  // namespace GameplayTests
