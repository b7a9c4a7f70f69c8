/*
 * Pins down the order of the stages inside one World::Step, and how stage hooks, routines and
 * tweens behave around it. Probe starts two routines and a tween in Start, and each of them writes
 * its own word to the fixture's journal. The main test lets one frame pass for that setup, clears
 * the journal and compares the next frame as a whole. The other tests cover World::Reset and hooks
 * that edit the hook list while running.
 */
#include <gtest/gtest.h>

#include "WorldFixture.h"
#include "engine/core/Ref.h"
#include "engine/routine/EndOfFrame.h"
#include "engine/routine/NextFrame.h"
#include "engine/routine/Routines.h"
#include "engine/tween/Tweens.h"

using namespace Engine;

namespace {

class FrameOrderTest : public EngineTest::WorldTest {};
using Journal = std::vector<std::string>;

void Note(const char* what) { EngineTest::WorldTest::journal().push_back(what); }

Routine EveryFrame() {
    for (;;) {
        // Waiting comes before writing, so merely starting the routine adds no line.
        co_await NextFrame();
        Note("routine");
    }
}

Routine AtEndOfFrame() {
    for (;;) {
        co_await EndOfFrame();
        Note("endOfFrame");
    }
}

// Everything that can run in a frame, each writing one line when it does.
class Probe : public Behaviour {
public:
    Ref<GameObject> doomed;

protected:
    void Start() override {
        Note("Start");
        Routines::Start(this, EveryFrame());
        Routines::Start(this, AtEndOfFrame());
        // The link ties the tween to this probe; it has to be still running in the second frame,
        // which is the one compared.
        Tweens::To([](float) { Note("tween"); }, 0.0f, 1.0f, 10.0f).SetLink(this);
        SetReceivesAfterUpdates(true);
    }
    void Update() override {
        Note("Update");
        // Empty during the setup frame, because the test assigns it only afterwards.
        if (doomed) Object::Destroy(doomed.get());
    }
    void LateUpdate() override { Note("LateUpdate"); }
    void AfterUpdates() override { Note("AfterUpdates"); }
};

class Doomed : public Behaviour {
protected:
    void OnDestroy() override { Note("OnDestroy"); }
};

TEST_F(FrameOrderTest, EveryStageRunsInItsPlaceEachFrame) {
    int input = World::Get().AddStageHook(FrameStage::Input, [] { Note("input"); });
    int render = World::Get().AddStageHook(FrameStage::Render, [] { Note("render"); });
    GameObject::Create("probe")->AddComponent<Probe>();
    Frame();  // Start: routines and tween begin
    journal().clear();
    auto* doomed = GameObject::Create("doomed");
    doomed->AddComponent<Doomed>();
    World::Get().FindObjectOfType<Probe>()->doomed = doomed;
    journal().clear();
    Frame();
    World::Get().RemoveStageHook(input);
    World::Get().RemoveStageHook(render);
    // Doomed is marked during Update, yet its OnDestroy comes last, after the render hook.
    EXPECT_EQ(journal(), (Journal{"input", "Update", "routine", "tween", "LateUpdate", "AfterUpdates", "endOfFrame",
                                  "render", "OnDestroy"}));
}

TEST_F(FrameOrderTest, ResettingTheWorldDropsTweensAndRoutinesOfItsObjects) {
    GameObject::Create("probe")->AddComponent<Probe>();
    Frame(2);
    // Nonzero counts first, so that the zeros after the reset prove something was dropped.
    EXPECT_GT(Tweens::Count(), 0u);
    EXPECT_GT(Routines::Count(), 0u);
    World::Reset();
    EXPECT_EQ(Tweens::Count(), 0u);
    EXPECT_EQ(Routines::Count(), 0u);
}

}  // namespace

namespace {

TEST_F(FrameOrderTest, HooksMayAddAndRemoveHooksWhileTheyRun) {
    std::vector<int> tokens;
    int runs = 0;
    int self = 0;
    // The hook first runs inside Frame, after this assignment, so self already holds its token by
    // then.
    self = World::Get().AddStageHook(FrameStage::Update, [&] {
        ++runs;
        // Enough additions to move the hook list while this hook is running.
        for (int i = 0; i < 64; ++i) tokens.push_back(World::Get().AddStageHook(FrameStage::Render, [] {}));
        World::Get().RemoveStageHook(self);
    });
    Frame(3);
    // Three frames but one run: the hook removes itself the first time.
    EXPECT_EQ(runs, 1);
    for (int t : tokens) World::Get().RemoveStageHook(t);
}

}  // namespace
