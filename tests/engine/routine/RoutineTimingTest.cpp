/*
 * Checks in which frame and stage each kind of wait resumes. The routines and hooks write notes
 * tagged with the frame number, and the tests compare the whole log, so order counts as well as
 * timing. A frame runs Update, the Routines stage, LateUpdate, then EndOfFrame. Code run between
 * frames still sees the number of the last frame, which is 0 in a new world.
 */
#include <cmath>
#include <stdexcept>

#include "RoutineFixture.h"

namespace RoutineTest {
namespace {

using namespace Engine;

class RoutineTiming : public RoutineFixture {};

Routine Stages() {
    Note("start");
    co_await NextFrame();
    Note("next");
    co_await EndOfFrame();
    Note("eof");
    co_await EndOfFrame();  // awaited during EndOfFrame: the next frame's
    Note("eof");
    co_await NextFrame();
    Note("next");
}

// The hook notes mark the borders between stages, so the log places each resume within its frame
// and not just in it.
TEST_F(RoutineTiming, EachWaitResumesInItsStage) {
    Host* host = MakeHost();
    host->noteHooks = true;
    RoutineHandle h = Routines::Start(host, Stages());
    EXPECT_TRUE(h.IsRunning());
    Frame(3);
    EXPECT_EQ(log(), (std::vector<std::string>{
                         "start@0",
                         "Update@1", "next@1", "LateUpdate@1", "eof@1",
                         "Update@2", "LateUpdate@2", "eof@2",
                         "Update@3", "next@3", "LateUpdate@3",
                     }));
    EXPECT_TRUE(h.IsFinished());
    EXPECT_EQ(Routines::Count(), 0u);
}

// Started from an Update hook, before the frame's Routines stage: NextFrame
// still means the next frame, EndOfFrame the current one.
class Starter : public Behaviour {
public:
    static Routine WaitFrame() {
        co_await NextFrame();
        Note("next");
    }
    static Routine WaitEnd() {
        co_await EndOfFrame();
        Note("eof");
    }

protected:
    void Update() override {
        // Acts in a single frame, so each routine is started once.
        if (Time::frameCount() != 2) return;
        Routines::Start(this, WaitFrame());
        Routines::Start(this, WaitEnd());
    }
};

TEST_F(RoutineTiming, StartedInUpdateWaitsForTheNextFrame) {
    GameObject::Create("s")->AddComponent<Starter>();
    Frame(4);
    EXPECT_EQ(log(), (std::vector<std::string>{"eof@2", "next@3"}));
}

TEST_F(RoutineTiming, RoutinesInOneStageResumeInStartOrder) {
    Host* host = MakeHost();
    auto Tagged = [](int tag) -> Routine {
        co_await NextFrame();
        Note("r" + std::to_string(tag));
    };
    // Every routine makes the same wait, so their start order is all that can decide the order of
    // the notes.
    for (int i = 0; i < 4; ++i) Routines::Start(host, Tagged(i));
    Frame();
    EXPECT_EQ(log(), (std::vector<std::string>{"r0@1", "r1@1", "r2@1", "r3@1"}));
}

// One wait and the frame in which it should end; -1 in the last field means that it doesn't end.
struct SecondsCase {
    const char* name;
    float timeScale;
    bool realtime;
    float seconds;
    float dt;
    int frames;  // the frame after the start in which the routine resumes
};

Routine WaitSeconds(bool realtime, float seconds, std::int64_t* resumedAt) {
    if (realtime)
        co_await WaitForSecondsRealtime(seconds);
    else
        co_await WaitForSeconds(seconds);
    *resumedAt = Time::frameCount();
}

// A scaled wait adds up dt times the scale: 0.5 s at scale 0.2 takes 0.5 / (0.2 / 60) = 150
// frames. 0.11 s in frames of 1/30 s is 3.3 frames and so takes 4, and at scale 0 the sum stays at
// zero.
TEST_F(RoutineTiming, SecondsCountFrameTimesAfterTheWaitBegan) {
    const SecondsCase cases[] = {
        {"scaled at 1", 1.0f, false, 0.5f, 1.0f / 60, 30},
        {"scaled at 0.2 is five times longer", 0.2f, false, 0.5f, 1.0f / 60, 150},
        {"realtime ignores the scale", 0.2f, true, 0.5f, 1.0f / 60, 30},
        {"not a whole number of frames rounds up", 1.0f, false, 0.11f, 1.0f / 30, 4},
        {"float rounding of 0.1 s frames", 1.0f, false, 0.3f, 0.1f, 3},
        {"zero waits one frame", 1.0f, false, 0.0f, 1.0f / 60, 1},
        {"negative waits one frame", 1.0f, true, -2.0f, 1.0f / 60, 1},
        {"paused scaled time never gets there", 0.0f, false, 0.1f, 1.0f / 60, -1},
    };
    for (const SecondsCase& c : cases) {
        SCOPED_TRACE(c.name);
        World::Reset();
        // Set after the reset and before the wait starts, so each row runs under its own scale
        // from its first frame.
        Time::SetTimeScale(c.timeScale);
        Frame(2, c.dt);  // start mid-run, not at time zero
        std::int64_t resumedAt = -1;
        Routines::Start(MakeHost(), WaitSeconds(c.realtime, c.seconds, &resumedAt));
        // Longer than the slowest row, which needs 150 frames, so a wait still pending afterwards
        // counts as one that never ends.
        Frame(200, c.dt);
        // The two frames run before the start are added: the first row resumes in frame 2 + 30 =
        // 32.
        EXPECT_EQ(resumedAt, c.frames < 0 ? -1 : 2 + c.frames);
    }
}

TEST_F(RoutineTiming, TimeScaleChangesApplyFromTheFrameTheyAreMadeIn) {
    // As in the bonus: the scale drops to 0.2, a routine waits 0.5 scaled
    // seconds, then sets it back.
    std::int64_t resumedAt = -1;
    auto Slow = [](std::int64_t* at) -> Routine {
        Time::SetTimeScale(0.2f);
        co_await WaitForSeconds(0.5f);
        Time::SetTimeScale(1.0f);
        *at = Time::frameCount();
    };
    Routines::Start(MakeHost(), Slow(&resumedAt));
    // 149 frames of 0.2 / 60 s come to about 0.497 scaled seconds, just short of 0.5; the next
    // frame reaches it.
    Frame(149);
    EXPECT_EQ(resumedAt, -1);
    EXPECT_EQ(Time::timeScale(), 0.2f);
    Frame();
    EXPECT_EQ(resumedAt, 150);
    EXPECT_EQ(Time::timeScale(), 1.0f);
}

// The waits are only built here, not awaited, so the error comes at the call and needs no running
// routine.
TEST_F(RoutineTiming, NanSecondsAreRejected) {
    EXPECT_THROW(WaitForSeconds(std::nanf("")), std::invalid_argument);
    EXPECT_THROW(WaitForSecondsRealtime(std::nanf("")), std::invalid_argument);
}

// One check inside Start and one in each of three frames make 4. The flag opens between frames, so
// the fifth check, in frame 4, lets the routine through.
TEST_F(RoutineTiming, PredicatesAreCheckedAtOnceThenInEachRoutinesStage) {
    Host* host = MakeHost();
    host->noteHooks = true;
    int checks = 0;
    bool open = false;
    auto Gate = [](int* count, bool* isOpen) -> Routine {
        // Copies the pointers, not what they point to, so the test can open the gate and read the
        // count from outside.
        co_await WaitUntil([=] {
            ++*count;
            return *isOpen;
        });
        Note("until");
        co_await WaitWhile([=] { return !*isOpen; });  // already false: goes straight on
        Note("while");
    };
    Routines::Start(host, Gate(&checks, &open));
    EXPECT_EQ(checks, 1);
    Frame(3);
    EXPECT_EQ(checks, 4);
    open = true;
    Frame();
    EXPECT_EQ(checks, 5);
    EXPECT_EQ(log(), (std::vector<std::string>{"Update@1", "LateUpdate@1", "Update@2", "LateUpdate@2", "Update@3",
                                               "LateUpdate@3", "Update@4", "until@4", "while@4", "LateUpdate@4"}));
    EXPECT_EQ(Routines::Count(), 0u);
}

// A true predicate, an operation already done and a null operation all let the routine go straight
// on, so it ends inside Start.
TEST_F(RoutineTiming, SatisfiedWaitsDoNotSuspend) {
    auto Op = std::make_shared<AsyncOperation>();
    Op->MarkDone();
    auto Straight = [](AsyncOperationPtr op) -> Routine {
        co_await WaitUntil([] { return true; });
        co_await WaitFor(op);
        co_await WaitFor(nullptr);
        Note("done");
    };
    RoutineHandle h = Routines::Start(MakeHost(), Straight(Op));
    EXPECT_EQ(log(), (std::vector<std::string>{"done@0"}));
    EXPECT_TRUE(h.IsFinished());
}

// Finishes the operation in an Update hook at a chosen frame.
class Loader : public Behaviour {
public:
    AsyncOperationPtr op = std::make_shared<AsyncOperation>();
    std::int64_t doneAt = 0;

protected:
    void Update() override {
        if (Time::frameCount() == doneAt) op->MarkDone();
    }
};

// Update runs ahead of the Routines stage, so an operation finished there in frame 5 is noticed in
// frame 5 and not one frame later.
TEST_F(RoutineTiming, WaitForOperationResumesInTheFrameItIsDone) {
    auto* loader = GameObject::Create("l")->AddComponent<Loader>();
    loader->doneAt = 5;
    auto Load = [](AsyncOperationPtr op) -> Routine {
        co_await WaitFor(op);
        Note("loaded");
    };
    Routines::Start(loader, Load(loader->op));
    Frame(4);
    EXPECT_TRUE(log().empty());
    // Runs one frame past the expected one, so a late or repeated resume would show in the log.
    Frame(2);
    EXPECT_EQ(log(), (std::vector<std::string>{"loaded@5"}));
}

// The first note comes from Start, after frame 2. The awaits then end in frames 3, 4 and 5; the
// last of these only leaves the loop, so there is no fourth note.
TEST_F(RoutineTiming, EndOfFrameAwaitedBetweenFramesResumesInTheNextFrame) {
    Frame(2);
    auto PerFrame = []() -> Routine {
        for (int pass = 0; pass < 3; ++pass) {
            Note("pass");
            co_await EndOfFrame();
        }
    };
    Routines::Start(MakeHost(), PerFrame());
    Frame(3);
    EXPECT_EQ(log(), (std::vector<std::string>{"pass@2", "pass@3", "pass@4"}));
}

TEST_F(RoutineTiming, StartedDuringEndOfFrameWaitsForTheNextOne) {
    auto Inner = []() -> Routine {
        co_await EndOfFrame();
        Note("inner");
    };
    auto Outer = [](Host* host, decltype(Inner) inner) -> Routine {
        co_await EndOfFrame();
        // The inner routine reaches its own await inside this call, while the EndOfFrame stage is
        // still running. If that stage picked up waits added during its pass, the inner note would
        // come in frame 1.
        Routines::Start(host, inner());
        Note("outer");
    };
    Host* host = MakeHost();
    Routines::Start(host, Outer(host, Inner));
    Frame(2);
    EXPECT_EQ(log(), (std::vector<std::string>{"outer@1", "inner@2"}));
}

}  // namespace
}  // namespace RoutineTest
