/*
 * Checks the pool that clones templates and takes the clones back for reuse. An instance is either
 * handed out, active under the caller's parent, or waiting, inactive under the pool's own object.
 * The pool is chosen by the instance ID of the template, and callers may name it by path, by
 * template or by that key. The tests cover the order of reuse, the reset pose, filling ahead of
 * time, counting, destroying, and calls that are refused with a log entry.
 */
#include <string>
#include <vector>

#include "AssetFixture.h"
#include "engine/core/Log.h"

using namespace Quillmoor;
using Engine::GameObject;
using Engine::LogCapture;
using Engine::LogLevel;
using Engine::Quaternion;
using Engine::Vector3;

namespace AssetTests {
namespace {

class PrefabManagerTest : public AssetFixture {
protected:
    void SetUp() override {
        AssetFixture::SetUp();
        assets = MakeAssetManager();
        pool = MakePrefabManager();
        holder = GameObject::Create("Holder");
        // Moves the parent off the origin so that local and world positions differ: an instance
        // placed by world position would show an offset in the local values checked later.
        holder->transform()->SetPosition(Vector3(5, 0, 0));
    }
    // Goes through assets at every call, so that pointer must belong to the current world. The
    // result is dereferenced unchecked, which needs the template to exist.
    const GameObject* BlockTemplate() const { return assets->Load<GameObject>("Prefabs/Block")->Get().get(); }
    int BlockKey() const { return BlockTemplate()->GetInstanceID(); }

    AssetManager* assets = nullptr;
    PrefabManager* pool = nullptr;
    GameObject* holder = nullptr;
};

// Compares local values, so the result does not depend on where the parent stands. The parent must
// not be null.
void ExpectIdentityPoseUnder(const GameObject* o, const GameObject* parent) {
    EXPECT_EQ(o->transform()->parent(), parent->transform());
    EXPECT_EQ(o->transform()->localPosition(), Vector3::zero());
    EXPECT_EQ(o->transform()->localRotation(), Quaternion::identity());
    EXPECT_EQ(o->transform()->localScale(), Vector3::one());
    EXPECT_TRUE(o->activeSelf());
}

TEST_F(PrefabManagerTest, ANewInstanceIsACloneWithAnIdentityPoseThatSurvivesSceneLoads) {
    GameObject* made = pool->InstantiateOrGetObject("Prefabs/Block", holder->transform());
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->name(), "Block(Clone)");
    EXPECT_FALSE(made->isTemplate());
    EXPECT_EQ(made->ChildCount(), 1);
    ExpectIdentityPoseUnder(made, holder);
    // With a null parent the instance becomes a root in the persistent scene, so a scene load does
    // not take it away.
    GameObject* root = pool->InstantiateOrGetObject("Prefabs/Block", nullptr);
    EXPECT_EQ(root->sceneHandle(), Engine::World::kPersistentScene);
}

TEST_F(PrefabManagerTest, ThePoolHandsBackTheLastPushedInstanceFirst) {
    GameObject* a = pool->InstantiateOrGetObject("Prefabs/Block", holder->transform());
    GameObject* b = pool->InstantiateOrGetObject("Prefabs/Block", holder->transform());
    pool->PushObject("Prefabs/Block", a);
    // One object is pushed by path and the other by template, and both land in the same pool. b
    // goes in last and therefore comes out first.
    pool->PushObject(BlockTemplate(), b);
    EXPECT_FALSE(a->activeSelf());
    EXPECT_EQ(b->transform()->parent(), pool->transform());
    EXPECT_EQ(pool->InstantiateOrGetObject("Prefabs/Block", holder->transform()), b);
    EXPECT_EQ(pool->InstantiateOrGetObject("Prefabs/Block", holder->transform()), a);
    // Both waiting instances have been taken, so the pool is empty and has to make a new clone.
    GameObject* fresh = pool->InstantiateOrGetObject("Prefabs/Block", holder->transform());
    EXPECT_NE(fresh, a);
    EXPECT_NE(fresh, b);
}

TEST_F(PrefabManagerTest, AReusedInstanceComesBackWithAnIdentityPoseUnderItsNewParent) {
    GameObject* a = pool->InstantiateOrGetObject("Prefabs/Block", nullptr);
    // Position, rotation and scale are all changed, so a reset that misses one of them is noticed.
    a->transform()->SetLocalPosition(Vector3(7, 8, 9));
    a->transform()->SetLocalEulerAngles(Vector3(10, 20, 30));
    a->transform()->SetLocalScale(Vector3(3, 3, 3));
    pool->PushObject(BlockKey(), a);
    // Pushed by key and fetched by template: the two forms must lead to the same pool.
    EXPECT_EQ(pool->InstantiateOrGetObject(BlockTemplate(), holder->transform()), a);
    ExpectIdentityPoseUnder(a, holder);
}

TEST_F(PrefabManagerTest, PathsOfOneTemplateShareItsPool) {
    // The two path strings have separate asset requests, but both hold the same template, and the
    // pool goes by its ID.
    GameObject* a = pool->InstantiateOrGetObject("Prefabs/Block.prefab", nullptr);
    pool->PushObject("Prefabs/Block.prefab", a);
    EXPECT_EQ(pool->GetInstanceCount(BlockKey()), 1);
    EXPECT_EQ(pool->InstantiateOrGetObject("Prefabs/Block", nullptr), a);
}

TEST_F(PrefabManagerTest, PreInstantiateFillsThePoolUpToTheNumberAsked) {
    struct Case {
        int pooled;
        int asked;
        int after;
    };
    // PreInstantiate tops up to the number asked and does not add that many: from 0 it makes 24,
    // from 10 it makes 14, and from 30 it makes none and removes none.
    for (const Case c : {Case{0, 24, 24}, Case{10, 24, 24}, Case{30, 24, 30}}) {
        SCOPED_TRACE(c.pooled);
        // Each case needs an empty pool. The reset removes the managers as well, so both pointers
        // have to be set again before BlockKey or the pool is used.
        Engine::World::Reset();
        assets = MakeAssetManager();
        pool = MakePrefabManager();
        std::vector<GameObject*> made;
        // All instances are made before the first goes back. Pushing inside this loop would let
        // the next call reuse the same object, and only one would ever exist.
        for (int i = 0; i < c.pooled; ++i) made.push_back(pool->InstantiateOrGetObject("Prefabs/Block", nullptr));
        for (GameObject* o : made) pool->PushObject(BlockKey(), o);
        pool->PreInstantiate("Prefabs/Block", c.asked);
        EXPECT_EQ(pool->GetInstanceCount(BlockKey()), c.after);
        // Waiting instances hang under the pool's object, so its number of children has to agree
        // with the count the pool reports.
        int parked = 0;
        for (int i = 0; i < pool->gameObject()->ChildCount(); ++i) {
            const GameObject* child = pool->gameObject()->ChildObject(i);
            EXPECT_FALSE(child->activeSelf());
            ++parked;
        }
        EXPECT_EQ(parked, c.after);
    }
}

TEST_F(PrefabManagerTest, DestroyPooledTakesOnlyTheWaitingInstances) {
    GameObject* handedOut = pool->InstantiateOrGetObject("Prefabs/Block", holder->transform());
    // The instance already handed out does not count towards the three, so three new ones are
    // made.
    pool->PreInstantiate("Prefabs/Block", 3);
    std::vector<GameObject*> waiting;
    // Collected before the pool is emptied, so that the same objects can be looked at afterwards.
    for (int i = 0; i < pool->gameObject()->ChildCount(); ++i) waiting.push_back(pool->gameObject()->ChildObject(i));
    ASSERT_EQ(waiting.size(), 3u);

    pool->DestroyPooled("Prefabs/Block");
    EXPECT_EQ(pool->GetInstanceCount(BlockKey()), 0);
    // No frame has run since the call, so the objects are marked for destruction but can still be
    // asked.
    for (GameObject* o : waiting) EXPECT_TRUE(o->IsPendingDestroy());
    EXPECT_FALSE(handedOut->IsPendingDestroy());

    // The pool works on: what comes back is pooled again, and a new request makes a fresh copy.
    pool->PushObject(BlockKey(), handedOut);
    EXPECT_EQ(pool->GetInstanceCount(BlockKey()), 1);
    EXPECT_EQ(pool->InstantiateOrGetObject("Prefabs/Block", nullptr), handedOut);
}

TEST_F(PrefabManagerTest, OnlyWaitingInstancesAreCounted) {
    GameObject* a = pool->InstantiateOrGetObject("Prefabs/Block", nullptr);
    pool->InstantiateOrGetObject("Prefabs/Block", nullptr);
    EXPECT_EQ(pool->GetInstanceCount(BlockKey()), 0);
    pool->PushObject(BlockKey(), a);
    EXPECT_EQ(pool->GetInstanceCount(BlockKey()), 1);
    // A key the pool has not seen gives 0 and not an error.
    EXPECT_EQ(pool->GetInstanceCount(BlockKey() + 100000), 0);
}

TEST_F(PrefabManagerTest, HandingAnInstanceBackTwiceKeepsItInOnePoolOnce) {
    GameObject* a = pool->InstantiateOrGetObject("Prefabs/Block", nullptr);
    pool->PushObject(BlockKey(), a);
    // Capturing starts after the first, valid push, so the two warnings belong to the two refused
    // ones.
    LogCapture log;
    pool->PushObject(BlockKey(), a);
    // A different key is refused too: an object waiting in one pool must not enter another.
    pool->PushObject(BlockKey() + 1, a);
    EXPECT_EQ(log.Count(LogLevel::Warning), 2);
    EXPECT_EQ(pool->GetInstanceCount(BlockKey()), 1);
    EXPECT_EQ(pool->GetInstanceCount(BlockKey() + 1), 0);
    EXPECT_EQ(pool->InstantiateOrGetObject("Prefabs/Block", nullptr), a);
    // Had the second push been stored, this call would hand out the same object to a second owner.
    EXPECT_NE(pool->InstantiateOrGetObject("Prefabs/Block", nullptr), a);
    // Once taken out, it may go back again.
    pool->PushObject(BlockKey(), a);
    EXPECT_EQ(pool->GetInstanceCount(BlockKey()), 1);
}

TEST_F(PrefabManagerTest, AnInstanceDestroyedWhileWaitingIsNeverHandedOut) {
    GameObject* a = pool->InstantiateOrGetObject("Prefabs/Block", nullptr);
    GameObject* b = pool->InstantiateOrGetObject("Prefabs/Block", nullptr);
    pool->PushObject(BlockKey(), a);
    pool->PushObject(BlockKey(), b);
    // b was pushed last and would be the next one out. Once it is destroyed, the pool has to pass
    // over it and give a.
    Engine::Object::Destroy(b);
    // Lets the destruction take effect before the pool is asked.
    Frame();
    EXPECT_EQ(pool->GetInstanceCount(BlockKey()), 1);
    EXPECT_EQ(pool->InstantiateOrGetObject("Prefabs/Block", nullptr), a);
}

TEST_F(PrefabManagerTest, AMissingTemplateIsLoggedAndGivesNothing) {
    LogCapture log;
    EXPECT_EQ(pool->InstantiateOrGetObject("Prefabs/Nope", holder->transform()), nullptr);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "Load Failed! path = Prefabs/Nope"));
    // With no template to clone, filling the pool does nothing; the child counts below confirm
    // that no stray object was made on either side.
    pool->PreInstantiate("Prefabs/Nope", 3);
    EXPECT_EQ(holder->ChildCount(), 0);
    EXPECT_EQ(pool->gameObject()->ChildCount(), 0);
}

TEST_F(PrefabManagerTest, HandingBackByPathWithoutAnAssetManagerLeavesTheObjectAlone) {
    // Removes the managers made in SetUp, and only the pool is created again. assets now points
    // into the old world, so BlockTemplate and BlockKey cannot be used in this test.
    Engine::World::Reset();
    pool = MakePrefabManager();
    holder = GameObject::Create("Holder");
    GameObject* loose = GameObject::Create("Loose");
    loose->transform()->SetParent(holder->transform(), false);
    LogCapture log;
    // Turning a path into a pool key takes the asset manager. Without one the object keeps its
    // parent and its active state.
    pool->PushObject("Prefabs/Block", loose);
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "AssetManager is Null!"));
    EXPECT_TRUE(loose->activeSelf());
    EXPECT_EQ(loose->transform()->parent(), holder->transform());
}

}  // namespace
}  // namespace AssetTests
