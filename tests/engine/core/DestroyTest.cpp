/*
 * Exercises deferred destruction: Destroy only marks an object, the next stepped frame still runs
 * its due hooks and then deletes it, and from then on its Ref handles read empty. A typical test
 * builds objects, calls Destroy, steps the world once through the fixture and checks the
 * references or the journal written by Recorder components. The journal is shared by the recorders
 * of a test, so it is cleared wherever hooks logged during setup would disturb an exact
 * comparison. After the deleting frame a raw pointer to the object may be compared but not
 * dereferenced.
 */
#include <gtest/gtest.h>

#include "WorldFixture.h"
#include "engine/core/Ref.h"

using namespace Engine;
using EngineTest::Recorder;

namespace {

class DestroyTest : public EngineTest::WorldTest {};
using Journal = std::vector<std::string>;

TEST_F(DestroyTest, DestructionWaitsForTheEndOfTheFrameAndThenEveryReferenceReadsEmpty) {
    auto* go = GameObject::Create("a");
    auto* r = go->AddComponent<Recorder>();
    Ref<GameObject> goRef = go;
    Ref<Recorder> rRef = r;
    Object::Destroy(go);
    EXPECT_TRUE(goRef) << "still there until the frame ends";
    EXPECT_TRUE(go->IsPendingDestroy());
    // Awake and OnEnable ran before the frame. Dropping them leaves just the hooks of the frame
    // that deletes the object.
    journal().clear();
    Frame();
    EXPECT_FALSE(goRef);
    EXPECT_FALSE(rRef);
    EXPECT_TRUE(rRef == nullptr);
    // Start was still due when Destroy was called. A pending object gets it, and the updates,
    // before it is disabled and deleted.
    EXPECT_EQ(journal(), (Journal{"r.Start", "r.Update", "r.LateUpdate", "r.OnDisable", "r.OnDestroy"}));
}

TEST_F(DestroyTest, AReferenceComparesWithPointersOfItsOwnAndDerivedTypesUntilTheObjectIsDeleted) {
    auto* go = GameObject::Create("a");
    Recorder* r = go->AddComponent<Recorder>();
    Ref<Component> asComponent = r;
    Ref<Recorder> asRecorder = r;
    // Kept as a plain pointer so that its value can still be compared after the object is gone.
    Component* const base = r;
    EXPECT_TRUE(asComponent == r);  // a pointer of a derived type
    EXPECT_TRUE(r == asComponent);  // and the reversed order
    EXPECT_TRUE(asComponent == base);
    EXPECT_TRUE(base == asComponent);
    EXPECT_TRUE(asComponent == asRecorder);
    EXPECT_FALSE(asComponent != r);
    EXPECT_TRUE(asComponent != nullptr);
    Object::Destroy(go);
    Frame();
    // The stale pointer no longer matches: the reference reads empty.
    EXPECT_FALSE(asComponent == base);
    EXPECT_TRUE(asComponent != base);
    EXPECT_TRUE(asComponent == nullptr);
    // Two empty references are equal even though their types differ.
    EXPECT_TRUE(asComponent == asRecorder);
}

TEST_F(DestroyTest, DestroyingAParentTakesItsSubtreeChildrenFirst) {
    auto* parent = GameObject::Create("p");
    auto* child = GameObject::Create("c");
    child->transform()->SetParent(parent->transform());
    parent->AddComponent<Recorder>()->tag = "p";
    child->AddComponent<Recorder>()->tag = "c";
    Ref<GameObject> childRef = child;
    Object::Destroy(parent);
    journal().clear();
    // A step of zero seconds is enough: deletion depends on the frame ending, not on time passing.
    World::Get().Step(0.0f);
    EXPECT_FALSE(childRef);
    auto first = std::find(journal().begin(), journal().end(), "c.OnDestroy");
    auto second = std::find(journal().begin(), journal().end(), "p.OnDestroy");
    // Both must be found before the order is compared. A missing "p.OnDestroy" would give end(),
    // and first < end() would pass.
    ASSERT_NE(first, journal().end());
    ASSERT_NE(second, journal().end());
    EXPECT_LT(first, second);
    EXPECT_EQ(World::Get().objectCount(), 0u);
}

TEST_F(DestroyTest, DestroyingOneComponentLeavesTheObjectAndTheOtherComponents) {
    auto* go = GameObject::Create("a");
    auto* a = go->AddComponent<Recorder>();
    a->tag = "a";
    auto* b = go->AddComponent<Recorder>();
    b->tag = "b";
    Object::Destroy(a);
    Frame();
    // Both components have the same type, so getting b shows that a has left the lookup.
    EXPECT_EQ(go->GetComponent<Recorder>(), b);
    // The first frame also logged b's Start and a's last hooks. The second shows what b does on
    // its own.
    journal().clear();
    Frame();
    EXPECT_EQ(journal(), (Journal{"b.Update", "b.LateUpdate"}));
}

TEST_F(DestroyTest, AComponentThatWasNeverAwokenGetsNoOnDestroy) {
    auto* go = GameObject::Create("a");
    // Deactivated before the component is added, so its Awake does not run. The journal is not
    // cleared later, so the final check covers Awake as well as OnDestroy.
    go->SetActive(false);
    go->AddComponent<Recorder>();
    Object::Destroy(go);
    Frame();
    EXPECT_TRUE(journal().empty());
}

TEST_F(DestroyTest, DestroyingTwiceOrAlreadyDeletedIsHarmless) {
    auto* go = GameObject::Create("a");
    Ref<GameObject> ref = go;
    Object::Destroy(go);
    Object::Destroy(go);
    Frame();
    Object::Destroy(ref.get());  // null by now
    Frame();
    EXPECT_FALSE(ref);
}

// Destroys another object from its OnDestroy: the cascade finishes in the same frame.
class Chain : public Behaviour {
public:
    Ref<GameObject> next;

protected:
    void OnDestroy() override {
        // Runs while the world is already deleting, so the world has to pick up objects marked
        // during that pass.
        if (next) Object::Destroy(next.get());
    }
};

TEST_F(DestroyTest, ObjectsDestroyedFromOnDestroyGoInTheSameFrame) {
    auto* a = GameObject::Create("a");
    auto* b = GameObject::Create("b");
    a->AddComponent<Chain>()->next = b;
    Ref<GameObject> bRef = b;
    Object::Destroy(a);
    Frame();
    EXPECT_FALSE(bRef);
}

// Destroys its target during Update; the target still gets its own Update that frame.
class Killer : public Behaviour {
public:
    Ref<GameObject> target;

protected:
    void Update() override {
        if (target) Object::Destroy(target.get());
    }
};

TEST_F(DestroyTest, AnObjectDestroyedDuringUpdateStillFinishesTheFrame) {
    auto* killer = GameObject::Create("k")->AddComponent<Killer>();
    auto* victim = GameObject::Create("v");
    victim->AddComponent<Recorder>();
    killer->target = victim;
    Frame();
    // LateUpdate comes after the Update in which the victim was marked, so one entry proves that
    // the mark did not cut its frame short.
    EXPECT_EQ(std::count(journal().begin(), journal().end(), "r.LateUpdate"), 1);
    EXPECT_EQ(std::count(journal().begin(), journal().end(), "r.OnDestroy"), 1);
    EXPECT_FALSE(killer->target);
}

TEST_F(DestroyTest, ReferencesToADeletedSlotStayEmptyWhenTheSlotIsReused) {
    auto* a = GameObject::Create("a");
    Ref<GameObject> stale = a;
    Object::Destroy(a);
    Frame();
    std::vector<GameObject*> fresh;
    // Several creations give the freed slot a chance to be taken again. A reference that
    // remembered only the slot would then read one of these new objects.
    for (int i = 0; i < 8; ++i) fresh.push_back(GameObject::Create("n"));
    EXPECT_FALSE(stale);
    EXPECT_EQ(stale.get(), nullptr);
}

}  // namespace
