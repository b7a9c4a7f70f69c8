/*
 * Checks how a sequence lays tweens, intervals and callbacks out on one timeline and drives them
 * from the shared Tweens update. Each test builds the timeline first, then steps time with
 * Frames(count, seconds) and reads the Probe values and write counts, because a sequence that has
 * started accepts no more steps. Later tests cover how completing, killing or losing a linked
 * object spreads between a sequence and its steps. Expected values rely on the probes' own tweens
 * being linear.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "TweenTestUtil.h"
#include "engine/core/ObjectTable.h"

namespace Engine {
namespace {

class SequenceTest : public TweenFixture {};

TEST_F(SequenceTest, AStepThatEndsMidFrameHandsTheRestToTheNext) {
    Probe p;
    Tween s = Tweens::Sequence();
    s.Append(p.To(1.0f, 0.1f)).Append(p.To(2.0f, 0.1f));
    // The first step uses 0.1 s of the frame and the remaining 0.05 s goes to the second, which is
    // then half way from 1 to 2.
    Frames(1, 0.15f);
    EXPECT_FLOAT_EQ(p.value, 1.5f);  // the second move starts from where the first ended
    Frames(1, 0.05f);
    EXPECT_EQ(p.value, 2.0f);
    EXPECT_FALSE(s.IsActive());
    EXPECT_EQ(Tweens::Count(), 0u);
}

TEST_F(SequenceTest, OneLongFrameRunsEveryStepInOrder) {
    std::vector<std::string> log;
    Probe a, b;
    Tween s = Tweens::Sequence();
    s.Append(a.To(1.0f, 0.2f).OnComplete([&] { log.push_back("a"); }))
        .AppendCallback([&] { log.push_back("cb"); })
        .AppendInterval(0.3f)
        .Append(b.To(1.0f, 0.2f).OnStart([&] { log.push_back("b start"); }).OnComplete([&] { log.push_back("b"); }))
        .OnComplete([&] { log.push_back("seq"); });
    EXPECT_FLOAT_EQ(s.Duration(), 0.7f);
    Frames(1, 5.0f);
    EXPECT_EQ(log, (std::vector<std::string>{"a", "cb", "b start", "b", "seq"}));
    EXPECT_EQ(a.value, 1.0f);
    EXPECT_EQ(b.value, 1.0f);
}

TEST_F(SequenceTest, JoinRunsAlongsideThePreviousStep) {
    // The bars slide out: header and, joined with it, footer.
    Probe header, footer, after;
    Tween s = Tweens::Sequence();
    s.Append(header.To(300.0f, 0.5f)).Join(footer.To(-300.0f, 0.5f)).Append(after.To(1.0f, 0.1f));
    EXPECT_FLOAT_EQ(s.Duration(), 0.6f);
    Frames(1, 0.25f);
    EXPECT_FLOAT_EQ(header.value, 150.0f);
    EXPECT_FLOAT_EQ(footer.value, -150.0f);
    EXPECT_EQ(after.writes, 0);
    Frames(1, 0.3f);
    EXPECT_EQ(header.value, 300.0f);
    EXPECT_EQ(footer.value, -300.0f);
    EXPECT_NEAR(after.value, 0.5f, 1e-4f);

    // A longer joined step sets where the next append goes.
    Tween t = Tweens::Sequence();
    Probe x, y, z;
    // The joined y ends at 0.4 s, later than x at 0.2 s, so z runs from 0.4 to 0.5. Placing z
    // after x alone would give a duration of 0.4.
    t.Append(x.To(1.0f, 0.2f)).Join(y.To(1.0f, 0.4f)).Append(z.To(1.0f, 0.1f));
    EXPECT_FLOAT_EQ(t.Duration(), 0.5f);
}

TEST_F(SequenceTest, PauseThenFadeJoinedWithScale) {
    // The gauge's stop: a 0.3 s pause, then opacity to 0 joined with a scale to 1.5.
    Probe alpha, scale;
    alpha.value = 1.0f;
    scale.value = 1.0f;
    bool ended = false;
    Tween s = Tweens::Sequence();
    s.AppendInterval(0.3f)
        .Append(alpha.To(0.0f, 0.3f))
        .Join(scale.To(1.5f, 0.3f))
        .OnComplete([&] { ended = true; });
    Frames(1, 0.2f);
    EXPECT_EQ(alpha.writes + scale.writes, 0);
    alpha.value = 0.8f;  // start values are read when the steps begin
    // Time is now 0.45 s, so both steps are half way through their 0.3 s. Had alpha's start been
    // read while building, it would be 0.5 here and not 0.4.
    Frames(1, 0.25f);
    EXPECT_NEAR(alpha.value, 0.8f * (1.0f - 0.5f), 1e-5f);
    EXPECT_NEAR(scale.value, 1.25f, 1e-5f);
    Frames(1, 0.15f);
    EXPECT_TRUE(ended);
    EXPECT_EQ(alpha.value, 0.0f);
    EXPECT_EQ(scale.value, 1.5f);
}

TEST_F(SequenceTest, InsertAndPrependInterval) {
    Probe a, b;
    Tween s = Tweens::Sequence();
    // Insert takes an absolute time and leaves the end at 1.0, as b would finish at 0.75.
    // PrependInterval then shifts both steps by 0.5 s: a runs from 0.5 to 1.5 and b from 1.0 to
    // 1.25.
    s.Append(a.To(1.0f, 1.0f)).Insert(0.5f, b.To(1.0f, 0.25f)).PrependInterval(0.5f);
    EXPECT_FLOAT_EQ(s.Duration(), 1.5f);
    Frames(1, 0.45f);
    EXPECT_EQ(a.writes + b.writes, 0);
    Frames(1, 0.8f);  // at 1.25: a 0.75 of the way, b (1.0 to 1.25) just done
    EXPECT_NEAR(a.value, 0.75f, 1e-5f);
    EXPECT_EQ(b.value, 1.0f);
}

TEST_F(SequenceTest, ChildrenRunOnlyThroughTheirSequence) {
    Probe p;
    Tween child = p.To(1.0f, 0.5f);
    Tween s = Tweens::Sequence().AppendInterval(1.0f).Append(child);
    Frames(1, 0.75f);
    EXPECT_EQ(p.writes, 0);  // not advanced on its own
    EXPECT_TRUE(child.IsActive());
    // Neither call may take effect on a tween owned by a sequence. A working Complete would write
    // at once, and a working Pause would keep p from reaching 0.5 at 1.25 s.
    child.Pause();  // timing belongs to the sequence
    child.Complete();
    EXPECT_EQ(p.writes, 0);
    Frames(1, 0.5f);
    EXPECT_NEAR(p.value, 0.5f, 1e-5f);
    Frames(1, 0.25f);
    EXPECT_FALSE(child.IsActive());
    EXPECT_FALSE(s.IsActive());
}

TEST_F(SequenceTest, UnscaledSequenceDrivesItsChildrenOnRealTime) {
    Probe p;
    Tween s = Tweens::Sequence().Append(p.To(1.0f, 0.2f)).AppendInterval(0.8f).SetUpdate(true);
    const float dt = 1.0f / 60.0f;
    // The first argument is scaled time, the second real time. Twelve frames make 0.2 s of real
    // time but only 0.04 s scaled, so a child on scaled time would still be at 0.2.
    for (int i = 0; i < 12; ++i) Tweens::Update(0.2f * dt, dt);
    EXPECT_EQ(p.value, 1.0f);
    for (int i = 0; i < 48; ++i) Tweens::Update(0.2f * dt, dt);
    EXPECT_FALSE(s.IsActive());
}

TEST_F(SequenceTest, CompleteJumpsEveryStepToItsEnd) {
    // A message: enter, hold, leave. Completing it leaves the figure at its start.
    for (bool withCallbacks : {true, false}) {
        SCOPED_TRACE(withCallbacks);
        Tweens::Clear();
        Probe figure;
        figure.value = 300.0f;
        int callbacks = 0;
        Tween s = Tweens::Sequence();
        s.Append(figure.To(0.0f, 0.2f).OnComplete([&] { ++callbacks; }))
            .AppendInterval(1.0f)
            .AppendCallback([&] { ++callbacks; })
            .Append(figure.To(300.0f, 0.2f))
            .OnComplete([&] { ++callbacks; });
        Frames(1, 0.1f);
        // The figure is at 150 when this runs. Steps finish in order, 0 first and then 300, so the
        // last one decides the final value. Passing false silences all three callbacks, the
        // step's, the appended one and the sequence's own, yet the values are still written.
        s.Complete(withCallbacks);
        EXPECT_EQ(figure.value, 300.0f);
        EXPECT_EQ(callbacks, withCallbacks ? 3 : 0);
        EXPECT_FALSE(s.IsActive());
        EXPECT_EQ(Tweens::Count(), 0u);
    }
}

TEST_F(SequenceTest, KillStopsEveryStepWhereItStands) {
    Probe a, b;
    bool completed = false;
    Tween ta = a.To(1.0f, 1.0f);
    Tween s = Tweens::Sequence().Append(ta).Append(b.To(1.0f, 1.0f)).OnComplete([&] { completed = true; });
    Frames(1, 0.5f);
    s.Kill();
    EXPECT_FALSE(s.IsActive());
    EXPECT_FALSE(ta.IsActive());
    // Two more seconds would have finished both steps, so unchanged values show that the kill was
    // final.
    Frames(4, 0.5f);
    EXPECT_FLOAT_EQ(a.value, 0.5f);
    EXPECT_EQ(b.writes, 0);
    EXPECT_FALSE(completed);
    EXPECT_EQ(Tweens::Count(), 0u);
}

TEST_F(SequenceTest, KillingOneStepLeavesTheRestRunning) {
    Probe a, b;
    Tween ta = a.To(1.0f, 1.0f);
    Tween s = Tweens::Sequence().Append(ta).Join(b.To(1.0f, 1.0f));
    Frames(1, 0.25f);
    ta.Kill();
    Frames(1, 0.25f);
    EXPECT_FLOAT_EQ(a.value, 0.25f);
    EXPECT_FLOAT_EQ(b.value, 0.5f);
    EXPECT_TRUE(s.IsActive());
}

TEST_F(SequenceTest, BuildingRules) {
    Probe p;
    Tween s = Tweens::Sequence().Append(p.To(1.0f, 1.0f));
    Tween running = p.To(1.0f, 1.0f);
    Frames(1, 0.1f);
    // Each p.To here makes a fresh, unstarted tween, so the throw comes from the state of the
    // receiving sequence.
    EXPECT_THROW(s.Append(p.To(1.0f, 1.0f)), std::logic_error);   // the sequence has started
    EXPECT_THROW(s.AppendInterval(1.0f), std::logic_error);
    EXPECT_THROW(Tweens::Sequence().Append(running), std::logic_error);  // the tween has started
    EXPECT_THROW(running.Append(p.To(1.0f, 1.0f)), std::logic_error);   // not a sequence

    Tween fresh = Tweens::Sequence();
    Tween child = p.To(1.0f, 1.0f);
    fresh.Append(child);
    EXPECT_THROW(Tweens::Sequence().Append(child), std::logic_error);  // already in one
    EXPECT_THROW(fresh.Append(fresh), std::logic_error);
    EXPECT_THROW(fresh.Append(p.To(1.0f, 1.0f).SetLoops(-1)), std::logic_error);
    EXPECT_THROW(child.SetDelay(1.0f), std::logic_error);
    EXPECT_THROW(fresh.SetLoops(2), std::logic_error);
    Tween dead = p.To(1.0f, 1.0f);
    dead.Kill();
    // A dead tween adds no time and does not throw. The duration of 1.0 also shows that the
    // rejected calls above left the timeline with the one child.
    fresh.Append(dead);  // ignored
    EXPECT_FLOAT_EQ(fresh.Duration(), 1.0f);
}

TEST_F(SequenceTest, EmptySequenceCompletesOnTheFirstUpdate) {
    bool done = false;
    // No handle is kept: the sequence stays alive in Tweens until the update that completes it.
    Tweens::Sequence().OnComplete([&] { done = true; });
    Frames(1);
    EXPECT_TRUE(done);
}

TEST_F(SequenceTest, NestedSequenceAndDelayedSteps) {
    Probe a, b;
    // A step's delay counts towards its length: a fills 0 to 0.2, b waits until 0.3 and ends at
    // 0.5. With the outer interval of 0.5 s that makes 1.0 s.
    Tween inner = Tweens::Sequence().Append(a.To(1.0f, 0.2f)).Append(b.To(1.0f, 0.2f).SetDelay(0.1f));
    Tween outer = Tweens::Sequence().AppendInterval(0.5f).Append(inner);
    EXPECT_FLOAT_EQ(outer.Duration(), 1.0f);
    Frames(1, 0.75f);  // inner at 0.25: a done, b in its delay
    EXPECT_EQ(a.value, 1.0f);
    EXPECT_EQ(b.writes, 0);
    Frames(1, 0.15f);
    EXPECT_NEAR(b.value, 0.5f, 1e-5f);
    Frames(1, 0.1f);
    EXPECT_FALSE(outer.IsActive());
    EXPECT_EQ(b.value, 1.0f);
}

TEST_F(SequenceTest, ACallbackCompletingItsOwnSequenceCompletesItOnce) {
    Probe a, b;
    int completes = 0;
    Tween s = Tweens::Sequence();
    // The callback re-enters the sequence while an update is still running its first step.
    // Ordinary playback would bring b only to 0.4 after three frames, so 2.0 shows that Complete
    // took effect, and the count shows that the interrupted update did not complete it again. The
    // lambda refers to s, which must outlive the frames.
    s.Append(a.To(1.0f, 0.1f).OnComplete([&] { s.Complete(); }))
        .Append(b.To(2.0f, 1.0f))
        .OnComplete([&] { ++completes; });
    Frames(3, 0.1f);
    EXPECT_EQ(completes, 1);
    EXPECT_EQ(b.value, 2.0f);
    EXPECT_FALSE(s.IsActive());
}

TEST_F(SequenceTest, ADeadLinkOnAStepTakesTheSequenceWithIt) {
    int dummy = 0;
    // Only the id's liveness matters here. The pointer leads to a plain int, so it must not be
    // used as an Object.
    const ObjectId id = ObjectTable::Register(reinterpret_cast<Object*>(&dummy));
    Probe a, b;
    bool completed = false;
    Tween s = Tweens::Sequence()
                  .Append(a.To(1.0f, 0.5f))
                  .Append(b.To(1.0f, 0.5f).SetLink(id))
                  .OnComplete([&] { completed = true; });
    Frames(1, 0.25f);
    ObjectTable::Unregister(id);
    // This frame would carry time to 0.75 s, where b is due to have started. Zero writes mean the
    // dead link is noticed before b touches its target, and the sequence ends as if killed,
    // without OnComplete.
    Frames(1, 0.5f);
    EXPECT_FALSE(s.IsActive());
    EXPECT_EQ(b.writes, 0);
    Frames(2, 0.5f);
    EXPECT_FALSE(completed);
    EXPECT_EQ(Tweens::Count(), 0u);
}

}  // namespace
}  // namespace Engine
