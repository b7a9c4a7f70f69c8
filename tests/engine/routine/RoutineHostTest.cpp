/*
 * Checks how the life of a routine is tied to the behaviour hosting it: destruction, deactivation,
 * stopping by handle or by host, and a world reset. Most cases start a Waiter, step frames, then
 * read its Probe, which holds a resume count and a flag set by the Guard inside the coroutine
 * frame. Routines write through raw pointers to locals of the test, so a case that leaves a
 * routine alive calls World::Reset() before those locals go out of scope.
 */
#include <stdexcept>

#include "RoutineFixture.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"

namespace RoutineTest {
namespace {

using namespace Engine;

class RoutineHosts : public RoutineFixture {};

// Written by a Waiter through a raw pointer, so it has to outlive the coroutine frame.
struct Probe {
    bool destroyed = false;
    int resumes = 0;
};

// Waits forever in steps of the given kind, counting every resume.
Routine Waiter(Probe* p, int kind) {
    // Lives in the coroutine frame. The loop below has no exit, so the flag can only be set by
    // tearing the frame down.
    Guard guard{&p->destroyed};
    for (;;) {
        if (kind == 0) co_await NextFrame();
        // 0.05 s is three frames of 1/60 s, which makes this the slowest of the kinds; the frame
        // counts in the tests are chosen with that in mind.
        if (kind == 1) co_await WaitForSeconds(0.05f);
        if (kind == 2) co_await EndOfFrame();
        ++p->resumes;
    }
}

TEST_F(RoutineHosts, DestroyedHostEndsItsRoutinesWithoutResuming) {
    for (int kind = 0; kind < 3; ++kind) {
        SCOPED_TRACE(kind);
        // The fixture gives one fresh world per test, so each pass of the loop has to make its
        // own.
        World::Reset();
        Host* host = MakeHost();
        Host* other = MakeHost("other");
        Probe p, q;
        RoutineHandle h = Routines::Start(host, Waiter(&p, kind));
        // The control: same kind of wait on another host, which must survive the destruction of
        // the first.
        Routines::Start(other, Waiter(&q, kind));
        Frame(5);
        const int before = p.resumes;
        EXPECT_GT(before, 0);
        // Called between frames, so the bound below leaves room for one more resume before the
        // routine is gone.
        Object::Destroy(host->gameObject());
        Frame(5);
        EXPECT_TRUE(p.destroyed);
        EXPECT_LE(p.resumes, before + 1);  // it may still resume in the frame of Destroy()
        EXPECT_TRUE(h.IsFinished());
        EXPECT_FALSE(q.destroyed);
        EXPECT_EQ(Routines::Count(), 1u);
        World::Reset();  // before the probes go out of scope
    }
}

// Without the deletion the first frame would resume this NextFrame wait, so a count of 0 shows
// that the host is checked before the resume and not after it.
TEST_F(RoutineHosts, ImmediateDeletionIsSeenBeforeTheNextResume) {
    Host* host = MakeHost();
    Probe p;
    Routines::Start(host, Waiter(&p, 0));
    Object::DestroyImmediate(host->gameObject());
    Frame(2);
    EXPECT_TRUE(p.destroyed);
    EXPECT_EQ(p.resumes, 0);
}

// One way to switch a host off, and whether its routines should end. With both switches false the
// host's own object is deactivated.
struct ActivityCase {
    const char* name;
    bool deactivateParent;
    bool disableBehaviour;
    bool stops;
};

TEST_F(RoutineHosts, DeactivationStopsForGoodDisablingDoesNot) {
    const ActivityCase cases[] = {
        {"object deactivated", false, false, true},
        {"parent deactivated", true, false, true},
        {"behaviour disabled", false, true, false},
    };
    for (const ActivityCase& c : cases) {
        for (int kind = 0; kind < 3; ++kind) {
            SCOPED_TRACE(c.name);
            SCOPED_TRACE(kind);
            World::Reset();
            GameObject* parent = GameObject::Create("parent");
            Host* host = MakeHost();
            // Parenting lets one row deactivate the host through its parent alone.
            host->transform()->SetParent(parent->transform());
            Probe p;
            Routines::Start(host, Waiter(&p, kind));
            Frame(3);
            const int before = p.resumes;
            if (c.disableBehaviour)
                host->SetEnabled(false);
            else
                (c.deactivateParent ? parent : host->gameObject())->SetActive(false);
            Frame(3);
            // Looked at before anything is switched back on, so the end is due to the deactivation
            // itself.
            EXPECT_EQ(p.destroyed, c.stops);
            if (c.stops) {
                EXPECT_EQ(p.resumes, before);
            }
            // Undoes the switch: a stopped routine must not come back with its object.
            if (c.disableBehaviour)
                host->SetEnabled(true);
            else
                (c.deactivateParent ? parent : host->gameObject())->SetActive(true);
            // Enough for the slowest kind: with one resume by frame 3, a wait of three frames
            // resumes again in frames 6, 9 and 12, which gives the three expected below. This also
            // needs the routine to have kept running while its behaviour was disabled.
            Frame(6);
            if (c.stops)
                EXPECT_EQ(p.resumes, before);
            else
                EXPECT_GE(p.resumes, before + 3);
            World::Reset();
        }
    }
}

// The EndOfFrame wait resumes once in frame 1. In frame 2 the host goes inactive after the
// Routines pass but before EndOfFrame, so that stage has to check the host again.
TEST_F(RoutineHosts, DeactivatedInTheFrameBeforeAnEndOfFrameResume) {
    Host* host = MakeHost();
    Probe p;
    Routines::Start(host, Waiter(&p, 2));
    // LateUpdate runs after this frame's Routines pass and before its EndOfFrame.
    struct Switch : Behaviour {
        GameObject* target = nullptr;
        void LateUpdate() override {
            if (Time::frameCount() == 2) target->SetActive(false);
        }
    };
    GameObject::Create("switch")->AddComponent<Switch>()->target = host->gameObject();
    Frame(3);
    EXPECT_EQ(p.resumes, 1);
    EXPECT_TRUE(p.destroyed);
}

// The host is active again by the time the next pass runs, so a check of its current state alone
// would miss the gap. The deactivation has to leave a trace or end the routine at once.
TEST_F(RoutineHosts, DeactivatedAndReactivatedBetweenTwoPassesStillEnds) {
    for (int kind = 0; kind < 3; ++kind) {
        SCOPED_TRACE(kind);
        World::Reset();
        GameObject* parent = GameObject::Create("parent");
        Host* host = MakeHost();
        host->transform()->SetParent(parent->transform());
        Probe p;
        Routines::Start(host, Waiter(&p, kind));
        Frame(2);
        const int before = p.resumes;
        parent->SetActive(false);
        parent->SetActive(true);
        Frame(4);
        EXPECT_TRUE(p.destroyed);
        EXPECT_EQ(p.resumes, before);
        World::Reset();
    }
}

TEST_F(RoutineHosts, StopAllFromInsideARoutine) {
    Host* host = MakeHost();
    Host* other = MakeHost("other");
    Probe sibling, foreign;
    Routines::Start(host, Waiter(&sibling, 0));
    Routines::Start(other, Waiter(&foreign, 0));
    bool selfDestroyed = false;
    int after = 0;
    // Lambda coroutines here take what they need as parameters, which are copied into the
    // coroutine frame. Captures would stay in the closure object and dangle if it went away first.
    auto Quit = [](Host* owner, bool* gone, int* steps) -> Routine {
        Guard guard{gone};
        co_await NextFrame();
        // Stops the routine that is running this very call, so its frame can't be destroyed until
        // it suspends.
        Routines::StopAll(owner);
        ++*steps;  // still running up to the next suspension
        co_await NextFrame();
        ++*steps;
    };
    // Started after the sibling, so in frame 1 the sibling has already resumed when StopAll runs.
    // Quit then counts one step and is torn down at its second await, leaving the count at 1.
    RoutineHandle h = Routines::Start(host, Quit(host, &selfDestroyed, &after));
    Frame();
    EXPECT_TRUE(sibling.destroyed);
    EXPECT_TRUE(selfDestroyed);
    EXPECT_EQ(after, 1);
    EXPECT_TRUE(h.IsFinished());
    EXPECT_FALSE(foreign.destroyed);
    Frame(3);
    EXPECT_EQ(after, 1);
    EXPECT_EQ(Routines::Count(), 1u);
    World::Reset();  // before the probes go out of scope
}

// The predicate is checked once inside Start and again in frame 1. The second check stops the
// routine whose wait is being evaluated, so the scheduler has to survive that.
TEST_F(RoutineHosts, StoppingOwnHandleAndFromAPredicate) {
    Host* host = MakeHost();
    RoutineHandle self;
    bool destroyed = false;
    int checks = 0;
    auto StopInPredicate = [](RoutineHandle* handle, bool* gone, int* count) -> Routine {
        Guard guard{gone};
        co_await WaitUntil([=] {
            // The handle is assigned only when Start returns, so the first check, made inside
            // Start, must not use it.
            if (++*count == 2) Routines::Stop(*handle);
            // Never satisfied, so nothing but the Stop above can end the wait.
            return false;
        });
    };
    self = Routines::Start(host, StopInPredicate(&self, &destroyed, &checks));
    EXPECT_TRUE(self.IsRunning());
    Frame();
    EXPECT_TRUE(destroyed);
    EXPECT_TRUE(self.IsFinished());
    Frame(2);
    EXPECT_EQ(checks, 2);
    // Stopping a finished handle, a default one, or one whose slot was reused, is a no-op.
    Probe p;
    RoutineHandle fresh = Routines::Start(host, Waiter(&p, 0));
    // The precondition of the next check: both handles name the same slot, so the old one must be
    // told from the new by more than its slot.
    EXPECT_EQ(fresh.slot, self.slot);
    Routines::Stop(self);
    Routines::Stop(RoutineHandle{});
    EXPECT_TRUE(fresh.IsRunning());
    EXPECT_FALSE(p.destroyed);
    World::Reset();  // before the probe goes out of scope
}

TEST_F(RoutineHosts, RoutinesStartedAndStoppedFromRoutines) {
    Host* host = MakeHost();
    auto Child = [](int tag) -> Routine {
        Note("child" + std::to_string(tag));
        co_await NextFrame();
        Note("child" + std::to_string(tag) + " next");
    };
    // Takes the child lambda by value, so the coroutine frame holds its own copy.
    auto Spawner = [](Host* owner, decltype(Child) child) -> Routine {
        // Enough starts to move the scheduler's tables under the running routine.
        for (int i = 0; i < 40; ++i) Routines::Start(owner, child(i));
        Note("spawned");
        co_await NextFrame();
        Note("spawner next");
    };
    Routines::Start(host, Spawner(host, Child));
    // Each child runs up to its first await inside its Start call: 40 child notes, then the
    // spawner's own, make 41.
    EXPECT_EQ(log().size(), 41u);
    EXPECT_EQ(log().front(), "child0@0");
    EXPECT_EQ(log().back(), "spawned@0");
    EXPECT_EQ(Routines::Count(), 41u);
    log().clear();
    Frame();
    ASSERT_EQ(log().size(), 41u);
    // The spawner was started before its children, so it keeps its place ahead of them although
    // they reached their awaits first.
    EXPECT_EQ(log().front(), "spawner next@1");
    EXPECT_EQ(log()[1], "child0 next@1");
    EXPECT_EQ(Routines::Count(), 0u);
}

// A null host is a caller's error and throws. An inactive one gives a finished handle and a
// warning, and the body doesn't run in either case.
TEST_F(RoutineHosts, StartChecksItsHost) {
    auto Body = [](bool* ran) -> Routine {
        *ran = true;
        co_return;
    };
    bool ran = false;
    EXPECT_THROW(Routines::Start(nullptr, Body(&ran)), std::invalid_argument);
    Host* host = MakeHost();
    host->gameObject()->SetActive(false);
    LogCapture capture;
    RoutineHandle h = Routines::Start(host, Body(&ran));
    EXPECT_TRUE(h.IsFinished());
    EXPECT_FALSE(ran);
    EXPECT_EQ(capture.Count(LogLevel::Warning), 1);
    // A disabled behaviour on an active object may host routines.
    host->gameObject()->SetActive(true);
    host->SetEnabled(false);
    Routines::Start(host, Body(&ran));
    EXPECT_TRUE(ran);
}

// A wait that is already satisfied doesn't suspend, so the body runs to its end and the frame is
// gone before Start returns its handle.
TEST_F(RoutineHosts, SynchronousRoutineEndsInsideStart) {
    bool destroyed = false;
    auto Quick = [](bool* gone) -> Routine {
        Guard guard{gone};
        co_await WaitUntil([] { return true; });
        Note("body");
    };
    RoutineHandle h = Routines::Start(MakeHost(), Quick(&destroyed));
    EXPECT_TRUE(destroyed);
    EXPECT_TRUE(h.IsFinished());
    EXPECT_EQ(Routines::Count(), 0u);
    EXPECT_EQ(log(), (std::vector<std::string>{"body@0"}));
}

// Uses two hosts and two kinds of wait, so a reset that missed one stage's waiting routines would
// show.
TEST_F(RoutineHosts, ClearDestroysEveryRoutine) {
    Probe a, b;
    Routines::Start(MakeHost(), Waiter(&a, 0));
    RoutineHandle h = Routines::Start(MakeHost(), Waiter(&b, 2));
    Frame();
    World::Reset();
    EXPECT_TRUE(a.destroyed);
    EXPECT_TRUE(b.destroyed);
    EXPECT_TRUE(h.IsFinished());
    EXPECT_EQ(Routines::Count(), 0u);
}

TEST_F(RoutineHosts, UnstartedRoutineIsDestroyedWithoutRunning) {
    bool destroyed = false, ran = false;
    // Calling this only builds the coroutine. The body waits for a Start that never comes, so
    // dropping the Routine frees a frame in which no local was made.
    auto Body = [](bool* gone, bool* didRun) -> Routine {
        Guard guard{gone};
        *didRun = true;
        co_return;
    };
    { Routine r = Body(&destroyed, &ran); }
    EXPECT_FALSE(ran);
    EXPECT_FALSE(destroyed);  // the body never ran, so neither did the guard
}

}  // namespace
}  // namespace RoutineTest
