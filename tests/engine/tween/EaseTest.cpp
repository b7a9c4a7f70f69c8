/*
 * Checks the easing curves through Evaluate, which maps a time fraction to a progress fraction,
 * and then the default ease that tweens fall back on. Two tests walk the shared kAll table, one
 * for the end points and one for overshoot, while a smaller table pins exact points of single
 * curves. The last test changes the default through Tweens and watches new tweens pick it up.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "TweenTestUtil.h"

namespace Engine {
namespace {

// Ease::Unset is left out because it resolves to the current default and has no curve of its own.
// A new ease must be added here by hand, or the two loops below pass without having tried it.
constexpr Ease kAll[] = {
    Ease::Linear,     Ease::InSine,    Ease::OutSine,    Ease::InOutSine,    Ease::InQuad,    Ease::OutQuad,
    Ease::InOutQuad,  Ease::InCubic,   Ease::OutCubic,   Ease::InOutCubic,   Ease::InQuart,   Ease::OutQuart,
    Ease::InOutQuart, Ease::InQuint,   Ease::OutQuint,   Ease::InOutQuint,   Ease::InExpo,    Ease::OutExpo,
    Ease::InOutExpo,  Ease::InCirc,    Ease::OutCirc,    Ease::InOutCirc,    Ease::InBack,    Ease::OutBack,
    Ease::InOutBack,  Ease::InElastic, Ease::OutElastic, Ease::InOutElastic, Ease::InBounce,  Ease::OutBounce,
    Ease::InOutBounce,
};

TEST(Ease, EveryEaseStartsAtZeroEndsAtOneAndIsContinuousNearTheEnds) {
    for (Ease e : kAll) {
        SCOPED_TRACE(static_cast<int>(e));
        EXPECT_EQ(Evaluate(e, 0.0f), 0.0f);
        EXPECT_EQ(Evaluate(e, 1.0f), 1.0f);
        EXPECT_EQ(Evaluate(e, -0.5f), 0.0f);
        EXPECT_EQ(Evaluate(e, 2.0f), 1.0f);
        // No jump at the clamped ends: a wrong sign or offset in a formula shows here.
        EXPECT_NEAR(Evaluate(e, 1e-6f), 0.0f, 0.01f);
        // The tolerance leaves room for steep but correct curves: a circular ease is already about
        // sqrt(2e-6) = 0.0014 from its end value at this distance, and an exponential one about
        // 2^-10 = 0.001.
        EXPECT_NEAR(Evaluate(e, 1.0f - 1e-6f), 1.0f, 0.01f);
        // The InOut eases pass the middle at exactly half way.
        if (e == Ease::InOutSine || e == Ease::InOutQuad || e == Ease::InOutCubic || e == Ease::InOutQuart ||
            e == Ease::InOutQuint || e == Ease::InOutExpo || e == Ease::InOutCirc || e == Ease::InOutBack ||
            e == Ease::InOutElastic || e == Ease::InOutBounce || e == Ease::Linear) {
            EXPECT_NEAR(Evaluate(e, 0.5f), 0.5f, 1e-5f);
        }
    }
}

TEST(Ease, KnownValues) {
    struct Case {
        Ease ease;
        float t;
        float expected;
    };
    const Case cases[] = {
        {Ease::Linear, 0.3f, 0.3f},
        {Ease::InQuad, 0.5f, 0.25f},
        {Ease::OutQuad, 0.5f, 0.75f},
        {Ease::InOutQuad, 0.25f, 0.125f},
        {Ease::InCubic, 0.5f, 0.125f},
        {Ease::OutCubic, 0.5f, 0.875f},
        {Ease::InQuint, 0.5f, 0.03125f},
        {Ease::InOutQuint, 0.25f, 0.015625f},
        {Ease::InSine, 0.5f, 0.29289322f},
        {Ease::OutSine, 0.5f, 0.70710678f},
        {Ease::InExpo, 0.5f, 0.03125f},
        {Ease::OutCirc, 0.5f, 0.8660254f},
        // Back: the overshoot constant 1.70158 gives the classic 10 % dip and peak.
        {Ease::InBack, 0.5f, -0.0876975f},
        {Ease::OutBack, 0.5f, 1.0876975f},
        {Ease::OutBounce, 0.5f, 0.765625f},
        {Ease::InBounce, 0.5f, 0.234375f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.ease));
        EXPECT_NEAR(Evaluate(c.ease, c.t), c.expected, 1e-5f);
    }
}

TEST(Ease, BackAndElasticLeaveTheUnitRangeOthersDoNot) {
    for (Ease e : kAll) {
        float lo = 0.0f, hi = 1.0f;
        for (int i = 1; i < 1000; ++i) {
            const float v = Evaluate(e, static_cast<float>(i) / 1000.0f);
            lo = std::min(lo, v);
            hi = std::max(hi, v);
        }
        const bool overshoots = e == Ease::InBack || e == Ease::OutBack || e == Ease::InOutBack ||
                                e == Ease::InElastic || e == Ease::OutElastic || e == Ease::InOutElastic;
        SCOPED_TRACE(static_cast<int>(e));
        // Comparing two booleans checks both directions: a back or elastic ease that stays in
        // range fails just as a plain one that strays does. The 1e-3 margin absorbs rounding.
        EXPECT_EQ(overshoots, lo < -1e-3f || hi > 1.0f + 1e-3f);
    }
}

TEST(Ease, UnknownValueIsAnInvalidArgument) {
    EXPECT_THROW(Evaluate(static_cast<Ease>(200), 0.5f), std::invalid_argument);
}

class DefaultEase : public TweenFixture {};

TEST_F(DefaultEase, IsOutQuadAndNewTweensTakeIt) {
    EXPECT_EQ(Tweens::defaultEase(), Ease::OutQuad);
    EXPECT_EQ(Evaluate(Ease::Unset, 0.5f), Evaluate(Ease::OutQuad, 0.5f));
    Probe p;
    Tweens::To(p.getter(), p.setter(), 1.0f, 1.0f);
    Frames(1, 0.5f);
    EXPECT_FLOAT_EQ(p.value, 0.75f);

    Tweens::SetDefaultEase(Ease::Linear);
    Probe q;
    // Setting Unset discards the earlier InQuad and returns to the default, by now Linear. The
    // value at half time tells them apart: InQuad would give 0.25, the old OutQuad 0.75, Linear
    // 0.5.
    Tweens::To(q.getter(), q.setter(), 1.0f, 1.0f).SetEase(Ease::InQuad).SetEase(Ease::Unset);
    Frames(1, 0.5f);
    EXPECT_FLOAT_EQ(q.value, 0.5f);
    EXPECT_THROW(Tweens::SetDefaultEase(Ease::Unset), std::invalid_argument);
}

}  // namespace
}  // namespace Engine
