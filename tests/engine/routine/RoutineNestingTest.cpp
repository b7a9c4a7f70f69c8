/*
 * Checks routines that await other routines: the order in which parent and child run, teardown of
 * the chain, and the path of exceptions. A child runs within its parent's turn up to its first
 * real wait, and the parent goes on in the same stage in which the child ends. An exception climbs
 * from child to parent and, if nobody catches it, ends that routine alone and is logged.
 */
#include <stdexcept>

#include "RoutineFixture.h"
#include "engine/core/Log.h"

namespace RoutineTest {
namespace {

using namespace Engine;

class RoutineNesting : public RoutineFixture {};

// With 0 frames the loop awaits nothing, so the leaf ends without ever suspending.
Routine Leaf(int frames) {
    Note("leaf in");
    for (int i = 0; i < frames; ++i) co_await NextFrame();
    Note("leaf out");
}

Routine Middle() {
    Note("middle in");
    co_await Leaf(2);
    Note("middle between");
    co_await Leaf(0);  // ends at once: the parent goes straight on
    co_await EndOfFrame();
    Note("middle out");
}

Routine Outer() {
    Note("outer in");
    co_await Middle();
    Note("outer out");
}

// The first leaf waits two frames and ends in the Routines stage of frame 2. Everything up to the
// EndOfFrame wait then runs in that same stage, ahead of LateUpdate, and both remaining parents
// finish in the EndOfFrame stage.
TEST_F(RoutineNesting, ChildRunsAtOnceAndParentResumesWhenItEnds) {
    Host* host = MakeHost();
    host->noteHooks = true;
    Routines::Start(host, Outer());
    EXPECT_EQ(log(), (std::vector<std::string>{"outer in@0", "middle in@0", "leaf in@0"}));
    EXPECT_EQ(Routines::Count(), 1u);  // one routine, however deep
    Frame(2);
    EXPECT_EQ(log(), (std::vector<std::string>{
                         "outer in@0", "middle in@0", "leaf in@0",
                         "Update@1", "LateUpdate@1",
                         "Update@2", "leaf out@2", "middle between@2", "leaf in@2", "leaf out@2",
                         "LateUpdate@2", "middle out@2", "outer out@2",
                     }));
    EXPECT_EQ(Routines::Count(), 0u);
}

Routine GuardedLeaf(bool* destroyed) {
    Guard guard{destroyed};
    // Far longer than the two frames stepped, so only the Stop can end it.
    co_await WaitForSeconds(100.0f);
}

Routine GuardedParent(bool* parentDestroyed, bool* leafDestroyed, bool* resumed) {
    Guard guard{parentDestroyed};
    co_await GuardedLeaf(leafDestroyed);
    *resumed = true;
}

TEST_F(RoutineNesting, StoppingTheRoutineDestroysTheWholeChain) {
    bool parent = false, leaf = false, resumed = false;
    RoutineHandle h = Routines::Start(MakeHost(), GuardedParent(&parent, &leaf, &resumed));
    Frame(2);
    Routines::Stop(h);
    EXPECT_TRUE(parent);
    EXPECT_TRUE(leaf);
    EXPECT_FALSE(resumed);
}

Routine Throwing() {
    // Suspends first, so the exception comes out of a later resume and not out of Start.
    co_await NextFrame();
    throw std::runtime_error("broken");
}

Routine Catching(bool* caught, bool* destroyed) {
    Guard guard{destroyed};
    try {
        co_await Throwing();
    } catch (const std::runtime_error&) {
        *caught = true;
    }
    // Keeps the two throws in separate frames: the first is caught in frame 1, this wait ends in
    // frame 2, and the second throw ends the routine in frame 3.
    co_await NextFrame();
    co_await Throwing();  // not caught: ends the routine
    Note("unreachable");
}

TEST_F(RoutineNesting, ExceptionsReachTheParentAndEndTheRoutine) {
    bool caught = false, destroyed = false;
    LogCapture capture;
    RoutineHandle h = Routines::Start(MakeHost(), Catching(&caught, &destroyed));
    Frame();
    EXPECT_TRUE(caught);
    EXPECT_TRUE(h.IsRunning());
    Frame(3);
    EXPECT_TRUE(h.IsFinished());
    EXPECT_TRUE(destroyed);
    EXPECT_TRUE(log().empty());
    EXPECT_TRUE(capture.Contains(LogLevel::Error, "Routine stopped by an exception: broken"));
}

TEST_F(RoutineNesting, ThrowingPredicateEndsOnlyItsRoutine) {
    Host* host = MakeHost();
    bool destroyed = false;
    auto Bad = [](bool* gone) -> Routine {
        Guard guard{gone};
        bool first = true;
        // Capturing by reference is sound because the local lives in the coroutine frame, which
        // outlasts the wait.
        co_await WaitUntil([&first]() -> bool {
            if (first) {
                // Passing the first check without a throw lets Start return, so the exception
                // comes from the frame's own pass.
                first = false;
                return false;
            }
            throw std::logic_error("bad predicate");
        });
    };
    auto Good = []() -> Routine {
        co_await NextFrame();
        Note("good");
    };
    LogCapture capture;
    Routines::Start(host, Bad(&destroyed));
    // Started second, so it is resumed after the throw in the same pass and shows that the pass
    // goes on.
    Routines::Start(host, Good());
    Frame();
    EXPECT_TRUE(destroyed);
    EXPECT_EQ(log(), (std::vector<std::string>{"good@1"}));
    EXPECT_EQ(capture.Count(LogLevel::Error), 1);
}

}  // namespace
}  // namespace RoutineTest
