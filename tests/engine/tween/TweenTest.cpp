/*
 * Steps tweens with chosen frame times and checks the values written, the callbacks run and the
 * handles' state after each step. A test makes a tween through a probe or the Tweens functions,
 * then advances the pool with Frames() or Tweens::Update(), which takes a scaled and a real time
 * step. All tweens live in one shared pool, so the order of creation decides who is stepped first,
 * and the tests of callbacks that change the pool depend on that order. The link tests tie tweens
 * to object ids and unregister those ids to play the death of an owner.
 */
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "TweenTestUtil.h"
#include "engine/core/ObjectTable.h"
#include "engine/math/Color.h"
#include "engine/math/Quaternion.h"
#include "engine/math/Vector3.h"

namespace Engine {
namespace {

class TweenTest : public TweenFixture {};

TEST_F(TweenTest, StartsOnTheNextUpdateAndEndsExactlyOnTimeUnderAFixedStep) {
    Probe p;
    p.value = 5.0f;
    Tween t = p.To(8.0f, 0.2f);
    EXPECT_TRUE(t.IsActive());
    EXPECT_EQ(p.writes, 0);  // nothing is written before the first update

    p.value = 2.0f;  // the start value is read at the first update, not at creation
    Frames(11);
    EXPECT_TRUE(t.IsActive());
    // Eleven of twelve frames from 2 towards 8: 2 + 6 * 11 / 12 = 7.5. A start value taken at
    // creation would give 5 + 3 * 11 / 12 = 7.75 instead.
    EXPECT_NEAR(p.value, 2.0f + 6.0f * 11.0f / 12.0f, 1e-4f);
    Frames(1);  // 12 frames of 1/60 s = 0.2 s
    EXPECT_FALSE(t.IsActive());
    EXPECT_EQ(p.value, 8.0f);
    EXPECT_EQ(p.writes, 12);
}

// One tween is made before the tween stage of frame 5 and one after it. Both must take their first
// step in frame 6 and their twelfth in frame 17, so the place in the frame where a tween is made
// does not change when it ends.
TEST_F(TweenTest, UnderTheFrameLoopATweenMadeInFrameNFirstMovesInFrameNPlusOne) {
    // The frame loop: clock, per-frame updates (which start tweens), tween stage.
    Probe early, late;
    Tween te, tl;
    int endFrame[2] = {0, 0};
    for (int frame = 1; frame <= 20; ++frame) {
        Time::BeginFrame(1.0f / 60.0f);
        if (frame == 5) te = early.To(1.0f, 0.2f).OnComplete([&] { endFrame[0] = frame; });
        Tweens::Update();
        if (frame == 5) {
            EXPECT_EQ(early.writes, 0);  // frame 5 still shows where the slide starts
            tl = late.To(1.0f, 0.2f).OnComplete([&] { endFrame[1] = frame; });  // after the stage
        }
    }
    EXPECT_EQ(endFrame[0], 17);  // 12 frames of 1/60 s after frame 5
    EXPECT_EQ(endFrame[1], 17);
    EXPECT_EQ(early.writes, 12);
}

TEST_F(TweenTest, FrameTimesThatSumToTheDurationEndTheTweenInThatFrame) {
    // 3 x 0.1f summed falls a hair short of 0.3f; the tween must still end then.
    Probe p;
    Tween t = p.To(1.0f, 0.3f);
    Frames(3, 0.1f);
    EXPECT_FALSE(t.IsActive());
    EXPECT_EQ(p.value, 1.0f);
}

TEST_F(TweenTest, ZeroDurationCompletesOnTheFirstUpdateWithCallbacks) {
    Probe p;
    std::vector<std::string> calls;
    Tween t = p.To(3.0f, 0.0f)
                  .OnStart([&] { calls.push_back("start"); })
                  .OnUpdate([&] { calls.push_back("update"); })
                  .OnComplete([&] { calls.push_back("complete"); })
                  .OnKill([&] {
                      calls.push_back("kill");
                      return calls.size();  // a result is allowed and ignored
                  });
    // Even a step of no time completes a tween of zero duration, and the whole chain of callbacks
    // runs within this one update.
    Tweens::Update(0.0f, 0.0f);
    EXPECT_FALSE(t.IsActive());
    EXPECT_EQ(p.value, 3.0f);
    EXPECT_EQ(calls, (std::vector<std::string>{"start", "update", "complete", "kill"}));
}

TEST_F(TweenTest, DelayHoldsTheStartAndHandsOverTheRestOfTheFrame) {
    Probe p;
    int starts = 0;
    Tween t = p.To(1.0f, 1.0f).SetDelay(0.5f).OnStart([&] { ++starts; });
    Frames(1, 0.4f);
    EXPECT_EQ(p.writes, 0);
    EXPECT_EQ(starts, 0);
    EXPECT_FLOAT_EQ(t.Elapsed(), 0.0f);
    p.value = 0.5f;  // read when the delay is over
    // 0.4 s of the 0.5 s delay has passed, so 0.1 s of this frame finishes the delay and the other
    // 0.25 s moves the tween. From the start value 0.5 that gives 0.5 + 0.5 * 0.25 = 0.625.
    Frames(1, 0.35f);
    EXPECT_EQ(starts, 1);
    EXPECT_NEAR(p.value, 0.5f + 0.5f * 0.25f, 1e-5f);
    EXPECT_NEAR(t.Elapsed(), 0.25f, 1e-5f);
}

TEST_F(TweenTest, LoopsRestartFromTheStartValue) {
    Probe p;
    Tween t = p.To(1.0f, 1.0f).SetLoops(3);
    // Time beyond a loop's end carries into the next loop. 1.25 s is one loop plus 0.25, the next
    // 1.5 s reaches 2.75 (third loop at 0.75), and the last 0.25 s ends all three at 3.0.
    Frames(1, 1.25f);
    EXPECT_NEAR(p.value, 0.25f, 1e-5f);
    Frames(1, 1.5f);
    EXPECT_NEAR(p.value, 0.75f, 1e-5f);
    Frames(1, 0.25f);
    EXPECT_FALSE(t.IsActive());
    EXPECT_EQ(p.value, 1.0f);

    Probe q;
    Tween endless = q.To(1.0f, 0.5f).SetLoops(-1);
    // 10 s is twenty rounds of 0.5 s, and the tween is still active. With no last loop to run to,
    // Complete() still lands on the end value.
    Frames(100, 0.1f);
    EXPECT_TRUE(endless.IsActive());
    endless.Complete();
    EXPECT_EQ(q.value, 1.0f);
    EXPECT_THROW(q.To(1.0f, 1.0f).SetLoops(0), std::invalid_argument);
}

TEST_F(TweenTest, ValueTypesBlendAndLandOnTheirEnds) {
    Vector3 v{1.0f, 2.0f, 3.0f};
    Color c{1.0f, 0.0f, 0.0f, 1.0f};
    Quaternion q = Quaternion::identity();
    Tweens::To([&] { return v; }, [&](Vector3 x) { v = x; }, Vector3(3.0f, 2.0f, -1.0f), 1.0f)
        .SetEase(Ease::Linear);
    Tweens::To([&] { return c; }, [&](Color x) { c = x; }, Color{0.0f, 0.0f, 1.0f, 0.0f}, 1.0f)
        .SetEase(Ease::Linear);
    Tweens::ToEuler([&] { return q; }, [&](const Quaternion& x) { q = x; }, Vector3(0.0f, 90.0f, 0.0f), 1.0f)
        .SetEase(Ease::Linear);
    // Half way, each component is the mean of its ends: the vector's z goes from 3 to -1 and reads
    // 1, and the colour's alpha goes from 1 to 0 and reads 0.5.
    Frames(1, 0.5f);
    EXPECT_TRUE(Vector3::ApproxEqual(v, Vector3(2.0f, 2.0f, 1.0f)));
    EXPECT_NEAR(c.r, 0.5f, 1e-6f);
    EXPECT_NEAR(c.b, 0.5f, 1e-6f);
    EXPECT_NEAR(c.a, 0.5f, 1e-6f);
    EXPECT_NEAR(Quaternion::Angle(q, Quaternion::Euler(0.0f, 45.0f, 0.0f)), 0.0f, 0.05f);
    Frames(1, 0.5f);
    // Exact comparison on purpose: the last step must land on the given end value itself, without
    // the rounding of a blend.
    EXPECT_EQ(v, Vector3(3.0f, 2.0f, -1.0f));
    EXPECT_EQ(c.b, 1.0f);
    EXPECT_EQ(q, Quaternion::Euler(0.0f, 90.0f, 0.0f));
}

TEST_F(TweenTest, OvershootingEasesWriteUnclampedValues) {
    Probe p;
    float peak = 0.0f;
    // OnUpdate runs after the setter, so it sees the value just written. OutBack goes above 1
    // before settling, and a clamp on the blend would hold the peak at 1.
    p.To(1.0f, 1.0f, Ease::OutBack).OnUpdate([&] { peak = std::max(peak, p.value); });
    Frames(60);
    EXPECT_GT(peak, 1.05f);
    EXPECT_EQ(p.value, 1.0f);
}

TEST_F(TweenTest, VirtualTweenAndAlphaTween) {
    // The gauge fill: 0 -> 1 over 2 s, in-quadratic, fill(t) = (t / 2)^2.
    float fill = -1.0f;
    // No getter here: the start value is passed in, and the setter receives each value. At 0.5 s
    // the fill is 0.25^2 = 0.0625, at 1.5 s it is 0.75^2 = 0.5625.
    Tweens::To([&](float v) { fill = v; }, 0.0f, 1.0f, 2.0f).SetEase(Ease::InQuad);
    Frames(1, 0.5f);
    EXPECT_NEAR(fill, 0.0625f, 1e-6f);
    Frames(1, 1.0f);
    EXPECT_NEAR(fill, 0.5625f, 1e-6f);

    Color c{0.2f, 0.4f, 0.6f, 1.0f};
    Tweens::ToAlpha([&] { return c; }, [&](const Color& x) { c = x; }, 0.0f, 1.0f).SetEase(Ease::Linear);
    Frames(1, 0.25f);
    c.r = 0.9f;  // someone else changes the colour meanwhile: only alpha is the tween's
    // The colour is read again for each write and only its alpha replaced. Writing back a colour
    // remembered from the start would undo the red of 0.9.
    Frames(1, 0.25f);
    EXPECT_EQ(c.r, 0.9f);
    EXPECT_EQ(c.g, 0.4f);
    EXPECT_NEAR(c.a, 0.5f, 1e-6f);
}

TEST_F(TweenTest, RelativeEndIsAddedToTheStartValue) {
    Probe p;
    p.value = 10.0f;
    // The 5 is an offset here: the tween ends at 10 + 5 = 15.
    p.To(5.0f, 1.0f).SetRelative();
    Frames(1, 1.0f);
    EXPECT_EQ(p.value, 15.0f);
}

TEST_F(TweenTest, CompleteAndKill) {
    // One way of ending a tween and what it must leave behind. Kill() stops at the current value,
    // while Kill(true) and Complete() jump to the end and run both callbacks. Complete(false)
    // jumps to the end but runs neither, not even OnKill.
    struct Case {
        const char* name;
        void (*end)(Tween&);
        float value;  // after ending half way through 0 -> 1
        int completes;
        int kills;
    };
    const Case cases[] = {
        {"Kill()", [](Tween& t) { t.Kill(); }, 0.5f, 0, 1},
        {"Kill(true)", [](Tween& t) { t.Kill(true); }, 1.0f, 1, 1},
        {"Complete()", [](Tween& t) { t.Complete(); }, 1.0f, 1, 1},
        {"Complete(false)", [](Tween& t) { t.Complete(false); }, 1.0f, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case counts the pool's tweens, so it has to start from an empty pool.
        Tweens::Clear();
        Probe p;
        int completes = 0, kills = 0;
        Tween t = p.To(1.0f, 1.0f).OnComplete([&] { ++completes; }).OnKill([&] { ++kills; });
        Frames(1, 0.5f);
        c.end(t);
        EXPECT_FALSE(t.IsActive());
        EXPECT_FALSE(t.IsPlaying());
        EXPECT_EQ(Tweens::Count(), 0u);
        const int writes = p.writes;
        // 1.5 s more would carry a tween that was still alive past its end, so an unchanged write
        // count proves it has left the pool.
        Frames(3, 0.5f);
        EXPECT_EQ(p.writes, writes);
        EXPECT_FLOAT_EQ(p.value, c.value);
        EXPECT_EQ(completes, c.completes);
        EXPECT_EQ(kills, c.kills);
        t.Complete();  // no-ops on a finished handle
        t.Kill();
        EXPECT_EQ(completes, c.completes);
    }
}

TEST_F(TweenTest, CompletingATweenThatNeverRanReadsItsStartAndJumpsToTheEnd) {
    Probe p;
    int starts = 0;
    Tween t = p.To(4.0f, 1.0f).SetDelay(3.0f).OnStart([&] { ++starts; });
    // The 3 s delay is skipped, but OnStart still runs once, as in a normal run.
    t.Complete();
    EXPECT_EQ(p.value, 4.0f);
    EXPECT_EQ(starts, 1);
}

TEST_F(TweenTest, AStaleHandleNeverReachesTheSlotsNextTween) {
    Probe a, b;
    Tween first = a.To(1.0f, 1.0f);
    first.Kill();
    Tween second = b.To(1.0f, 1.0f);  // reuses the slot
    EXPECT_FALSE(first.IsActive());
    EXPECT_NE(first, second);
    // Calls through a stale handle do nothing, and the setters still return something that can be
    // chained. Had any of them reached the reused slot, the value of b below would not be 0.5.
    first.SetEase(Ease::InQuad).SetDelay(5.0f).Pause();
    first.Kill();
    first.Complete();
    EXPECT_TRUE(second.IsActive());
    Frames(1, 0.5f);
    EXPECT_FLOAT_EQ(b.value, 0.5f);  // linear, no delay, not paused: untouched by `first`
    EXPECT_FALSE(Tween().IsActive());
    Tween().Kill();  // an empty handle is harmless
}

TEST_F(TweenTest, PauseStopsTheClockPlayResumes) {
    Probe p;
    Tween t = p.To(1.0f, 1.0f);
    Frames(1, 0.25f);
    t.Pause();
    EXPECT_TRUE(t.IsActive());
    EXPECT_FALSE(t.IsPlaying());
    // A full second passes while paused, enough to finish the tween if its clock still ran. Play()
    // then goes on from 0.25, without catching up.
    Frames(4, 0.25f);
    EXPECT_FLOAT_EQ(p.value, 0.25f);
    t.Play();
    EXPECT_TRUE(t.IsPlaying());
    Frames(1, 0.25f);
    EXPECT_FLOAT_EQ(p.value, 0.5f);
}

TEST_F(TweenTest, UnscaledTweensKeepRealTimeUnderATimeScale) {
    Probe scaled, real;
    Tween s = scaled.To(1.0f, 1.0f);
    Tween r = real.To(1.0f, 1.0f).SetUpdate(true);
    const float dt = 1.0f / 60.0f;
    // The first argument is scaled time and the second real time. After 60 frames the real clock
    // has run 1 s and the scaled one 0.2 s, so only the tween with SetUpdate(true) is done.
    for (int i = 0; i < 60; ++i) Tweens::Update(0.2f * dt, dt);
    EXPECT_FALSE(r.IsActive());
    EXPECT_EQ(real.value, 1.0f);
    EXPECT_TRUE(s.IsActive());
    EXPECT_NEAR(scaled.value, 0.2f, 1e-4f);
}

TEST_F(TweenTest, DelayedCallsOnScaledAndRealTime) {
    int scaledCalls = 0, realCalls = 0;
    Tweens::DelayedCall(1.0f, [&] { ++scaledCalls; });
    Tween real = Tweens::DelayedCall(2.5f, [&] { ++realCalls; }, true);
    EXPECT_FLOAT_EQ(real.Duration(), 2.5f);
    const float dt = 1.0f / 60.0f;
    for (int i = 0; i < 149; ++i) Tweens::Update(0.2f * dt, dt);
    EXPECT_EQ(realCalls, 0);
    Tweens::Update(0.2f * dt, dt);  // 150 frames = 2.5 s of real time
    EXPECT_EQ(realCalls, 1);
    EXPECT_EQ(scaledCalls, 0);  // 0.5 s of scaled time so far
    for (int i = 0; i < 149; ++i) Tweens::Update(0.2f * dt, dt);
    EXPECT_EQ(scaledCalls, 0);
    // This is frame 300. At 0.2 / 60 s of scaled time a frame, that is the full 1 s the scaled
    // call waits for, and frame 299 is still short of it.
    Tweens::Update(0.2f * dt, dt);
    EXPECT_EQ(scaledCalls, 1);
    EXPECT_EQ(realCalls, 1);
    EXPECT_EQ(Tweens::Count(), 0u);
}

TEST_F(TweenTest, InvalidArguments) {
    Probe p;
    EXPECT_THROW(p.To(1.0f, -1.0f), std::invalid_argument);
    // NaN needs a check of its own kind, since a plain "less than zero" test is false for it.
    EXPECT_THROW(p.To(1.0f, std::numeric_limits<float>::quiet_NaN()), std::invalid_argument);
    EXPECT_THROW(p.To(1.0f, 1.0f).SetDelay(-0.1f), std::invalid_argument);
    EXPECT_THROW(p.To(1.0f, 1.0f).SetEase(static_cast<Ease>(99)), std::invalid_argument);
    EXPECT_THROW(Tweens::DelayedCall(-1.0f, [] {}), std::invalid_argument);
}

// ---- links ------------------------------------------------------------------

class LinkTest : public TweenFixture {
protected:
    // Stands in for an engine object: the table only stores the pointer.
    ObjectId MakeId() { return ObjectTable::Register(reinterpret_cast<Object*>(&_dummy)); }
    int _dummy = 0;
};

TEST_F(LinkTest, ADeadLinkKillsSilently) {
    const ObjectId id = MakeId();
    Probe p;
    int callbacks = 0;
    Tween t = p.To(1.0f, 1.0f)
                  .SetLink(id)
                  .OnUpdate([&] { ++callbacks; })
                  .OnComplete([&] { ++callbacks; })
                  .OnKill([&] { ++callbacks; });
    Frames(2, 0.25f);
    EXPECT_EQ(p.writes, 2);
    EXPECT_EQ(callbacks, 2);
    // The link is looked up when the tween is next stepped. The tween then leaves the pool without
    // a write and without OnKill, so the count stays at the two earlier OnUpdate calls.
    ObjectTable::Unregister(id);
    Frames(4, 0.25f);
    EXPECT_EQ(p.writes, 2);
    EXPECT_EQ(callbacks, 2);
    EXPECT_FALSE(t.IsActive());
    EXPECT_EQ(Tweens::Count(), 0u);
}

TEST_F(LinkTest, ACallbackThatDestroysTheOwnerStopsEverythingAfterIt) {
    const ObjectId id = MakeId();
    Probe p;
    bool completed = false;
    // With zero duration the start, the write and the completion all fall into one step. OnStart
    // destroys the owner at the front of it, so the link has to be checked again after the
    // callback, before the setter is used.
    Tweens::To(p.getter(), p.setter(), 1.0f, 0.0f)
        .SetLink(id)
        .OnStart([&] { ObjectTable::Unregister(id); })
        .OnComplete([&] { completed = true; });
    Frames(1);
    EXPECT_EQ(p.writes, 0);  // the setter of a destroyed target is never called
    EXPECT_FALSE(completed);

    // An update callback that destroys the owner: the completion in the same step does not run.
    const ObjectId owner = MakeId();
    completed = false;
    // The duration equals the frame, so OnUpdate and OnComplete are due in the same step. The link
    // is checked between them as well.
    Tween last = p.To(1.0f, 0.1f)
                     .SetLink(owner)
                     .OnUpdate([&] { ObjectTable::Unregister(owner); })
                     .OnComplete([&] { completed = true; });
    Frames(1, 0.1f);
    EXPECT_FALSE(completed);
    EXPECT_FALSE(last.IsActive());

    // Completing or killing a tween whose target is gone runs nothing either.
    const ObjectId other = MakeId();
    bool ran = false;
    Tween t = p.To(1.0f, 1.0f).SetLink(other).OnComplete([&] { ran = true; }).OnKill([&] { ran = true; });
    ObjectTable::Unregister(other);
    t.Complete();
    EXPECT_FALSE(ran);
    EXPECT_FALSE(t.IsActive());
}

TEST_F(LinkTest, LinkingToNullRemovesTheLink) {
    const ObjectId id = MakeId();
    Probe p;
    // The cast selects the overload that takes an object pointer. The later SetLink replaces the
    // earlier one, so unregistering the id no longer affects the tween.
    Tween t = p.To(1.0f, 1.0f).SetLink(id).SetLink(static_cast<const Object*>(nullptr));
    ObjectTable::Unregister(id);
    Frames(1);
    EXPECT_TRUE(t.IsActive());
}

// ---- callbacks changing the pool during Update --------------------------------

class ReentryTest : public TweenFixture {};

TEST_F(ReentryTest, KillingALaterTweenStopsItThisFrame) {
    Probe a, b;
    Tween tb;
    // The first tween is made before the second and so is stepped first. In the other order b
    // would already have been written once by the time of the kill. The callback captures tb by
    // reference because it is assigned only afterwards.
    a.To(1.0f, 1.0f).OnUpdate([&] { tb.Kill(); });
    tb = b.To(1.0f, 1.0f);
    Frames(1);
    EXPECT_EQ(b.writes, 0);
    EXPECT_FALSE(tb.IsActive());
}

TEST_F(ReentryTest, KillingItselfAndStartingAnotherInTheSameCallback) {
    Probe a, c;
    Tween ta, tc;
    bool completed = false;
    ta = a.To(1.0f, 1.0f)
             .OnUpdate([&] {
                 ta.Kill();
                 tc = c.To(1.0f, 1.0f);  // must not take over the slot still being stepped
             })
             .OnComplete([&] { completed = true; });
    Frames(1, 0.5f);
    EXPECT_FALSE(ta.IsActive());
    EXPECT_TRUE(tc.IsActive());
    EXPECT_NE(ta, tc);
    EXPECT_FALSE(completed);
    EXPECT_EQ(c.writes, 0);  // made during this update: first stepped by the next
    Frames(1, 0.5f);
    EXPECT_FLOAT_EQ(c.value, 0.5f);
    // The one write came before the callback that killed the tween, and the second frame added
    // none.
    EXPECT_EQ(a.writes, 1);
}

TEST_F(ReentryTest, ATweenStartedOnCompletionRunsFromTheNextFrame) {
    Probe a, b;
    Tween next;
    // The new tween starts inside an update and sits that one out. Half of its 0.1 s in the next
    // frame gives 0.5.
    a.To(1.0f, 0.1f).OnComplete([&] { next = b.To(1.0f, 0.1f); });
    Frames(1, 0.1f);
    EXPECT_TRUE(next.IsActive());
    EXPECT_EQ(b.writes, 0);
    Frames(1, 0.05f);
    EXPECT_FLOAT_EQ(b.value, 0.5f);
}

TEST_F(ReentryTest, CompletingItselfFromItsUpdateCompletesOnce) {
    Probe p;
    int completes = 0;
    Tween t;
    // Complete() is called while the tween is being stepped. The step must notice on return that
    // the tween has ended, or it would go on and complete it a second time.
    t = p.To(1.0f, 1.0f).OnUpdate([&] { t.Complete(); }).OnComplete([&] { ++completes; });
    Frames(3);
    EXPECT_EQ(completes, 1);
    EXPECT_EQ(p.value, 1.0f);
    EXPECT_FALSE(t.IsActive());
}

TEST_F(ReentryTest, KillAllFromACallback) {
    Probe a, b, c;
    int kills = 0;
    // Stepped first, so the other two are killed before their first write. Their OnKill callbacks
    // still run, once each, although the pool is being walked at the time.
    a.To(1.0f, 1.0f).OnUpdate([&] { Tweens::KillAll(); });
    b.To(1.0f, 1.0f).OnKill([&] { ++kills; });
    c.To(1.0f, 1.0f).OnKill([&] { ++kills; });
    Frames(1);
    EXPECT_EQ(kills, 2);
    EXPECT_EQ(b.writes + c.writes, 0);
    EXPECT_EQ(Tweens::Count(), 0u);
}

TEST_F(ReentryTest, UpdateFromACallbackIsRefusedAndThePoolStaysUsable) {
    Probe a, b;
    a.To(1.0f, 1.0f).OnUpdate([] { Tweens::Update(0.1f, 0.1f); });
    Tween tb = b.To(1.0f, 1.0f);
    // The nested call throws, and the exception passes through the callback and the outer update
    // to the test. The tween not yet stepped stays active.
    EXPECT_THROW(Frames(1), std::logic_error);
    EXPECT_TRUE(tb.IsActive());
    // Removes the tween whose callback throws, which would otherwise throw again. The next update
    // then has to work normally, so the mark of a running update must have been cleared on the way
    // out of the exception.
    Tweens::Clear();
    Probe c;
    c.To(1.0f, 1.0f);
    Frames(1, 0.5f);
    EXPECT_FLOAT_EQ(c.value, 0.5f);
}

TEST_F(ReentryTest, ASetterThatKillsItsOwnTweenKeepsItsStateUntilItReturns) {
    Tween self, replacement;
    int seen = 0;
    // The marker is stored inside the setter, so reading it after the kill shows whether that
    // storage is still intact. If the replacement took the storage over at once, the running
    // setter would read 7 instead of 42.
    self = Tweens::To([] { return 0.0f; },
                      [&, marker = 42](float) {
                          self.Kill();
                          replacement = Tweens::To([] { return 0.0f; }, [&, marker = 7](float) { seen = marker; },
                                                   1.0f, 1.0f);
                          seen = marker;  // this payload must not have been reused yet
                      },
                      1.0f, 1.0f);
    Frames(1);
    EXPECT_EQ(seen, 42);
    EXPECT_FALSE(self.IsActive());
    EXPECT_TRUE(replacement.IsActive());
    // The replacement has its first step only now, and its own setter writes 7.
    Frames(1);
    EXPECT_EQ(seen, 7);
}

TEST_F(ReentryTest, EndedTweensReleaseWhatTheirCallbacksAndSettersHold) {
    auto held = std::make_shared<int>(0);
    {
        Tween t = Tweens::To([held] { return 0.0f; }, [held](float) {}, 1.0f, 1.0f).OnComplete([held] {});
        Tweens::DelayedCall(0.5f, [held] {});
        // Five owners: the local pointer, the getter, the setter, OnComplete and the delayed call.
        EXPECT_EQ(held.use_count(), 5);
        Frames(1, 0.5f);  // the delayed call ends
        EXPECT_EQ(held.use_count(), 4);
        t.Kill();
    }
    // Kill() gives back the getter, the setter and the OnComplete callback that never ran, leaving
    // the local pointer. Captures kept in a finished slot would hold their objects until the slot
    // was used again.
    EXPECT_EQ(held.use_count(), 1);
}

}  // namespace
}  // namespace Engine
