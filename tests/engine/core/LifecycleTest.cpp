/*
 * Describes when the hooks of a Behaviour run as objects are activated, disabled, parented or
 * created as templates. The tests drive GameObject and Recorder directly, then compare the
 * journal, either whole to fix the order or by counting one entry. Awake and OnEnable are written
 * during the call that causes them, while Start and the update hooks need a Frame. Where setup
 * writes lines that don't matter, the journal is cleared before the step under test.
 */
#include <gtest/gtest.h>

#include "WorldFixture.h"
#include "engine/core/Ref.h"

using namespace Engine;
using EngineTest::Recorder;

namespace {

class LifecycleTest : public EngineTest::WorldTest {};

using Journal = std::vector<std::string>;

TEST_F(LifecycleTest, AddingToAnActiveObjectRunsAwakeAndOnEnableAtOnceAndStartBeforeTheFirstUpdate) {
    auto* go = GameObject::Create("a");
    go->AddComponent<Recorder>();
    EXPECT_EQ(journal(), (Journal{"r.Awake", "r.OnEnable"}));
    Frame();
    // The journal wasn't cleared in between, so the first two entries are the old ones and only
    // the last three belong to the frame.
    EXPECT_EQ(journal(), (Journal{"r.Awake", "r.OnEnable", "r.Start", "r.Update", "r.LateUpdate"}));
}

TEST_F(LifecycleTest, AnInactiveObjectDefersAwakeUntilItIsFirstActivated) {
    auto* go = GameObject::Create("a");
    go->SetActive(false);
    go->AddComponent<Recorder>();
    Frame();
    EXPECT_TRUE(journal().empty());
    go->SetActive(true);
    EXPECT_EQ(journal(), (Journal{"r.Awake", "r.OnEnable"}));
}

TEST_F(LifecycleTest, ADisabledBehaviourIsAwokenButNeverStartedOrUpdatedUntilEnabled) {
    auto* go = GameObject::Create("a");
    go->SetActive(false);
    auto* r = go->AddComponent<Recorder>();
    // Done while the object is still inactive, so activation finds the behaviour already disabled
    // and runs Awake without OnEnable.
    r->SetEnabled(false);
    go->SetActive(true);
    Frame(2);
    EXPECT_EQ(journal(), (Journal{"r.Awake"}));
    r->SetEnabled(true);
    Frame();
    EXPECT_EQ(journal(), (Journal{"r.Awake", "r.OnEnable", "r.Start", "r.Update", "r.LateUpdate"}));
}

TEST_F(LifecycleTest, StartRunsOnceAcrossDisableAndEnable) {
    auto* r = GameObject::Create("a")->AddComponent<Recorder>();
    Frame();
    r->SetEnabled(false);
    r->SetEnabled(true);
    // Second of two frames: two Updates are expected, but the disable and enable between them must
    // not bring a second Start.
    Frame();
    EXPECT_EQ(std::count(journal().begin(), journal().end(), "r.Start"), 1);
    EXPECT_EQ(std::count(journal().begin(), journal().end(), "r.Update"), 2);
}

TEST_F(LifecycleTest, DeactivatingAParentDisablesTheWholeSubtreeAndReactivatingEnablesIt) {
    auto* parent = GameObject::Create("p");
    auto* child = GameObject::Create("c");
    child->transform()->SetParent(parent->transform());
    auto* pr = parent->AddComponent<Recorder>();
    // Awake and OnEnable have already been written as "r." by the time the tag changes, which is
    // why the journal is cleared below.
    pr->tag = "p";
    auto* cr = child->AddComponent<Recorder>();
    cr->tag = "c";
    journal().clear();

    parent->SetActive(false);
    EXPECT_FALSE(child->activeInHierarchy());
    // activeSelf keeps the child's own flag, so the child comes back by itself when the parent is
    // reactivated.
    EXPECT_TRUE(child->activeSelf());
    // Parent before child, here and on enabling; destruction goes the other way, children first.
    EXPECT_EQ(journal(), (Journal{"p.OnDisable", "c.OnDisable"}));
    Frame();
    EXPECT_EQ(journal().size(), 2u) << "no per-frame calls while inactive";

    journal().clear();
    parent->SetActive(true);
    EXPECT_EQ(journal(), (Journal{"p.OnEnable", "c.OnEnable"}));
}

TEST_F(LifecycleTest, ParentingAnActiveChildUnderAnInactiveParentDisablesIt) {
    auto* parent = GameObject::Create("p");
    parent->SetActive(false);
    auto* child = GameObject::Create("c");
    child->AddComponent<Recorder>();
    journal().clear();
    // Reparenting alone must trigger OnDisable, without any SetActive on the child.
    child->transform()->SetParent(parent->transform());
    EXPECT_FALSE(child->activeInHierarchy());
    EXPECT_EQ(journal(), (Journal{"r.OnDisable"}));
}

TEST_F(LifecycleTest, AfterUpdatesRunsOnlyForComponentsThatAskedAfterEveryLateUpdate) {
    auto* a = GameObject::Create("a")->AddComponent<Recorder>();
    a->tag = "a";
    a->SetReceivesAfterUpdates(true);
    auto* b = GameObject::Create("b")->AddComponent<Recorder>();
    b->tag = "b";
    journal().clear();
    Frame();
    // Each pass covers both components before the next one begins. Recorder overrides AfterUpdates
    // in both cases, but b never asked for it and so gets no call.
    EXPECT_EQ(journal(), (Journal{"a.Start", "b.Start", "a.Update", "b.Update", "a.LateUpdate", "b.LateUpdate",
                                  "a.AfterUpdates"}));
}

// A component that adds another component while updating: the newcomer starts
// and updates from the next frame on, never mid-pass.
class Spawner : public Behaviour {
protected:
    void Update() override {
        // Without the guard a new Recorder would be added every frame and the counts of one below
        // would fail.
        if (!done) {
            done = true;
            auto* r = gameObject()->AddComponent<Recorder>();
            r->tag = "new";
        }
    }
    bool done = false;
};

TEST_F(LifecycleTest, AComponentAddedDuringUpdateIsUpdatedFromTheNextFrame) {
    GameObject::Create("a")->AddComponent<Spawner>();
    Frame();
    // Written as "r" because Spawner sets the tag only after AddComponent has returned, and Awake
    // runs inside that call.
    EXPECT_EQ(std::count(journal().begin(), journal().end(), "r.Awake"), 1);
    EXPECT_EQ(std::count(journal().begin(), journal().end(), "new.Update"), 0);
    EXPECT_EQ(std::count(journal().begin(), journal().end(), "new.Start"), 0);
    Frame();
    EXPECT_EQ(std::count(journal().begin(), journal().end(), "new.Start"), 1);
    EXPECT_EQ(std::count(journal().begin(), journal().end(), "new.Update"), 1);
}

TEST_F(LifecycleTest, FindObjectOfTypeSkipsInactiveObjectsAndReturnsTheFirstActive) {
    auto* off = GameObject::Create("off");
    off->AddComponent<Recorder>();
    off->SetActive(false);
    auto* on1 = GameObject::Create("on1")->AddComponent<Recorder>();
    GameObject::Create("on2")->AddComponent<Recorder>();
    // "off" was created earlier but is inactive, so the search passes over it and stops at on1,
    // before on2.
    EXPECT_EQ(World::Get().FindObjectOfType<Recorder>(), on1);
    auto* tmpl = GameObject::Create("t", {.asTemplate = true});
    tmpl->AddComponent<Recorder>();
    // Now both "off" and "on1" are inactive, which leaves on2 as the first match.
    on1->gameObject()->SetActive(false);
    EXPECT_EQ(World::Get().FindObjectOfType<Recorder>()->gameObject()->name(), "on2");
}

TEST_F(LifecycleTest, TemplateObjectsNeverRunHooks) {
    auto* tmpl = GameObject::Create("t", {.asTemplate = true});
    tmpl->AddComponent<Recorder>();
    // The template is never deactivated here; being a template is enough to hold back even Awake.
    Frame(2);
    EXPECT_TRUE(journal().empty());
}

}  // namespace
