/*
 * Checks the state machine in which a host component owns states that are themselves components on
 * the same object. SetState finds or creates the state, runs an optional initializer, exits the
 * old state, enters the new one and leaves only the new one enabled. The recording states write to
 * one shared call list, and the tests compare that list to pin down the order. Further cases cover
 * states placed before activation, cleanup, destruction of the host and the hook through which a
 * scene announces itself.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "EngineFixture.h"
#include "core/SceneBase.h"
#include "core/StateBehavior.h"
#include "core/StateContextBehaviour.h"
#include "engine/core/World.h"

using namespace Quillmoor;
using namespace Quillmoor::DesignPattern;
using Engine::GameObject;
using Engine::World;

namespace {

// Shared by the states in these tests and emptied in SetUp. Tests also clear it midway, so that a
// comparison covers only the switch under examination.
std::vector<std::string> calls;

class Host;
using HostState = StateBehavior<Host>;

class Host : public StateContextBehaviour<Host, HostState> {
public:
    // Opens the host's state list to the tests, which use its size to tell reuse from a second
    // creation.
    size_t StateCount() const { return states().size(); }
};

// Logs enter and exit under the given name and counts enters and updates. handedOver holds a value
// that only the tests set, to show that a state keeps its data.
class Recorded : public HostState {
public:
    explicit Recorded(std::string name) : _name(std::move(name)) {}
    void OnEnter() override {
        ++enters;
        calls.push_back(_name + ".enter");
    }
    void OnExit() override { calls.push_back(_name + ".exit"); }
    int enters = 0;
    int updates = 0;
    int handedOver = 0;

protected:
    void Update() override { ++updates; }

private:
    std::string _name;
};

class A : public Recorded {
public:
    A() : Recorded("A") {}
};
class B : public Recorded {
public:
    B() : Recorded("B") {}
    // Calls the base first so that "B.enter" is logged before the extra entry, which records
    // whether A is still enabled while B is being entered.
    void OnEnter() override {
        Recorded::OnEnter();
        auto* a = Owner()->GetComponent<A>();
        calls.push_back(std::string("B.enter sees A ") + (a && a->enabled() ? "enabled" : "disabled"));
    }
};
// Counts as an A in any lookup by type and also logs as "A", so only a dynamic_cast tells the two
// apart.
class DerivedA : public A {};

class StateMachineTest : public TestSupport::EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        calls.clear();
    }
    static void Frame() { World::Get().Step(1.0f / 60.0f); }

    static Host* MakeHost() { return GameObject::Create("host")->AddComponent<Host>(); }
};

TEST_F(StateMachineTest, FirstSwitchOnlyEntersAndLaterSwitchesExitTheOldStateAfterTheInitializer) {
    Host* host = MakeHost();
    EXPECT_FALSE(host->IsState<A>());
    EXPECT_EQ(host->CurrentState(), nullptr);

    A* a = host->SetState<A>();
    EXPECT_EQ(calls, (std::vector<std::string>{"A.enter"}));
    EXPECT_TRUE(a->enabled());
    EXPECT_EQ(host->CurrentState(), a);
    EXPECT_EQ(a->Owner(), host);

    calls.clear();
    // During the initializer the new state already has its owner but is disabled, and A is still
    // current. Values set here are thus in place before OnEnter runs.
    B* b = host->SetState<B>([&](B* next) {
        calls.push_back(std::string("init ") + (next->enabled() ? "enabled" : "disabled"));
        EXPECT_EQ(next->Owner(), host);
        EXPECT_EQ(host->CurrentState(), a);
        next->handedOver = 7;
    });
    // A is disabled only after B has been entered, so code in OnEnter still sees the old state
    // enabled although its OnExit has already run.
    EXPECT_EQ(calls, (std::vector<std::string>{"init disabled", "A.exit", "B.enter", "B.enter sees A enabled"}));
    EXPECT_EQ(b->handedOver, 7);
    EXPECT_TRUE(b->enabled());
    EXPECT_FALSE(a->enabled());
    EXPECT_TRUE(host->IsState<B>());
    EXPECT_FALSE(host->IsState<A>());
}

TEST_F(StateMachineTest, StatesAreMadeOnceAndReusedWithTheirValues) {
    Host* host = MakeHost();
    A* a = host->SetState<A>();
    a->handedOver = 3;
    host->SetState<B>();
    EXPECT_EQ(host->SetState<A>(), a);
    EXPECT_EQ(a->handedOver, 3);
    // Entered once by the first switch and once on the return from B, while the object and its
    // handedOver value stayed the same.
    EXPECT_EQ(a->enters, 2);
    std::vector<A*> onObject;
    host->GetComponents(onObject);
    EXPECT_EQ(onObject.size(), 1u);
    EXPECT_EQ(host->StateCount(), 2u);
}

TEST_F(StateMachineTest, OnlyTheCurrentStateGetsFrames) {
    Host* host = MakeHost();
    A* a = host->SetState<A>();
    Frame();
    B* b = host->SetState<B>();
    Frame();
    Frame();
    // The one frame before the switch went to A and the two after it to B, because a disabled
    // state receives no Update.
    EXPECT_EQ(a->updates, 1);
    EXPECT_EQ(b->updates, 2);
}

// Old and new state are the same object here, so disabling the old one after enabling the new one
// would leave the current state switched off.
TEST_F(StateMachineTest, SwitchingToTheCurrentStateLeavesItEnabledAndCurrent) {
    Host* host = MakeHost();
    A* a = host->SetState<A>();
    EXPECT_EQ(host->SetState<A>(), a);
    EXPECT_TRUE(a->enabled());
    EXPECT_EQ(host->CurrentState(), a);
}

TEST_F(StateMachineTest, PlacedStatesAreCollectedInOrderAndDisabledAtCreation) {
    struct Case {
        bool derivedFirst;
        bool stateBeforeHost;
    };
    // Components listed before or after the host, as a template may have them.
    for (Case c : {Case{true, true}, Case{false, true}, Case{true, false}, Case{false, false}}) {
        // Each combination starts from an empty world and an empty list, as the fixture's SetUp
        // runs only once for the whole loop.
        World::Reset();
        calls.clear();
        // The object stays inactive until the host and both states are attached, so the host's
        // start-up can collect states added on either side of it.
        auto* o = GameObject::Create("host", {.active = false});
        auto place = [&] {
            if (c.derivedFirst) {
                o->AddComponent<DerivedA>();
                o->AddComponent<A>();
            } else {
                o->AddComponent<A>();
                o->AddComponent<DerivedA>();
            }
        };
        Host* host = nullptr;
        if (c.stateBeforeHost) place();
        host = o->AddComponent<Host>();
        if (!c.stateBeforeHost) place();
        o->SetActive(true);

        std::vector<Recorded*> placed;
        o->GetComponents(placed);
        for (Recorded* s : placed) {
            EXPECT_FALSE(s->enabled());
            EXPECT_EQ(s->Owner(), host);
        }
        // Collecting and disabling the placed states must not enter or exit any of them.
        EXPECT_TRUE(calls.empty());
        A* taken = host->SetState<A>();
        // The first placed component that is an A wins. With DerivedA placed first SetState<A>
        // returns it, otherwise the plain A.
        EXPECT_EQ(dynamic_cast<DerivedA*>(taken) != nullptr, c.derivedFirst);
        // Still the two placed states, so SetState took one of them and did not add a third.
        EXPECT_EQ(host->StateCount(), 2u);
    }
}

TEST_F(StateMachineTest, CleanupExitsTheCurrentStateOnceAndDestroysEveryState) {
    for (bool withCurrent : {true, false}) {
        World::Reset();
        calls.clear();
        Host* host = MakeHost();
        // Ref turns false once its object is destroyed, which lets the checks below ask about
        // states that a raw pointer could no longer name.
        Engine::Ref<A> a = host->SetState<A>();
        Engine::Ref<B> b = host->SetState<B>();
        calls.clear();
        // In the second pass this extra call uses up the current state, so the Cleanup under test
        // finds none and must log no exit.
        if (!withCurrent) {
            host->Cleanup();
            calls.clear();
        }
        host->Cleanup();
        EXPECT_EQ(calls, withCurrent ? std::vector<std::string>{"B.exit"} : std::vector<std::string>{});
        EXPECT_EQ(host->CurrentState(), nullptr);
        EXPECT_FALSE(host->IsState<B>());
        // The refs and the state count are read after a step, once the destruction requested by
        // Cleanup has gone through.
        Frame();
        EXPECT_FALSE(a);
        EXPECT_FALSE(b);
        EXPECT_EQ(host->StateCount(), 0u);

        // A cleaned host can be used again: the switch builds a new A, and the count goes from 0
        // to 1.
        A* fresh = host->SetState<A>();
        EXPECT_NE(fresh, nullptr);
        EXPECT_EQ(host->StateCount(), 1u);
    }
}

TEST_F(StateMachineTest, DestroyingTheHostExitsTheCurrentState) {
    Host* host = MakeHost();
    host->SetState<A>();
    host->SetState<B>();
    calls.clear();
    Engine::Object::Destroy(host->gameObject());
    Frame();
    // A was left earlier and its exit was cleared from the list, so only the current state may
    // exit, and only once.
    EXPECT_EQ(calls, (std::vector<std::string>{"B.exit"}));
}

class Scene;
using SceneState = StateBehavior<Scene>;
class Scene : public SceneBase<Scene, SceneState> {};
class SceneIdle : public SceneState {
public:
    void OnExit() override { calls.push_back("idle.exit"); }
};

// The hook's lambda captures nothing, so it passes the scene to the test through this variable.
ISceneBase* registered = nullptr;

TEST_F(StateMachineTest, ASceneRegistersWithTheSceneChangerWhenOneIsLinked) {
    registered = nullptr;
    // With no hook set, a scene must start up without registering anywhere.
    SceneChangerHook::registerCurrentScene = nullptr;
    EXPECT_NO_THROW(GameObject::Create("unlinked")->AddComponent<Scene>());

    SceneChangerHook::registerCurrentScene = [](ISceneBase* scene) { registered = scene; };
    Scene* scene = GameObject::Create("linked")->AddComponent<Scene>();
    // The hook is static and would outlast this test, so it is unset as soon as the scene has
    // registered.
    SceneChangerHook::registerCurrentScene = nullptr;
    ASSERT_EQ(registered, static_cast<ISceneBase*>(scene));

    scene->SetState<SceneIdle>();
    // Called through the interface, as a scene changer would: it must reach the host's Cleanup and
    // exit the state.
    registered->Cleanup();
    EXPECT_EQ(calls, (std::vector<std::string>{"idle.exit"}));
    EXPECT_EQ(scene->CurrentState(), nullptr);
}

}  // namespace
