/*
 * Checks that a routine awaiting a tween resumes on the next frame once the tween is killed or
 * completed, and runs straight through when the tween is inactive. The awaiting routine writes a
 * note, and the tests compare that note and its frame number with the log.
 */
#include "RoutineFixture.h"
#include "engine/routine/WaitForTween.h"
#include "engine/tween/Tweens.h"

namespace RoutineTest {
namespace {

using namespace Engine;

class WaitingForTweens : public RoutineFixture {
protected:
    void SetUp() override {
        RoutineFixture::SetUp();
        Tweens::Clear();
    }
    void TearDown() override {
        Tweens::Clear();
        RoutineFixture::TearDown();
    }
};

Routine AwaitTween(Tween t) {
    co_await WaitForTween(t);
    Note("tween done");
}

TEST_F(WaitingForTweens, ResumesInTheFirstRoutinesStageAfterTheTweenIsGone) {
    struct Case {
        const char* name;
        bool complete;
    };
    for (const Case c : {Case{"killed", false}, Case{"completed", true}}) {
        SCOPED_TRACE(c.name);
        World::Reset();
        Tweens::Clear();
        log().clear();
        float value = 0.0f;
        // The span of 100 is far longer than the frames run here, so only Kill or Complete can
        // release the routine.
        Tween t = Tweens::To([&value](float v) { value = v; }, 0.0f, 1.0f, 100.0f);
        Routines::Start(MakeHost(), AwaitTween(t));
        Frame(3);
        EXPECT_TRUE(log().empty());
        if (c.complete)
            t.Complete();
        else
            t.Kill();
        Frame();
        EXPECT_EQ(log(), (std::vector<std::string>{"tween done@4"}));
    }
}

TEST_F(WaitingForTweens, InactiveTweenDoesNotSuspend) {
    Routines::Start(MakeHost(), AwaitTween(Tween{}));
    // Frame 0 shows that the note was written inside Start, before a frame ran.
    EXPECT_EQ(log(), (std::vector<std::string>{"tween done@0"}));
}

}  // namespace
}  // namespace RoutineTest
