/*
 * Maps linear progress to eased progress with one switch over closed-form curves. Evaluate is the
 * checked way in: it settles the ease, then calls EvaluateCurve, which code holding an already
 * resolved ease can use directly. EvaluateCurve handles both ends before the switch, so the
 * formulas see only t strictly between 0 and 1 and need not reach their end values exactly. The
 * helpers in EaseDetail rely on that too.
 */
#pragma once
#include <cmath>
#include <cstdint>

#include "engine/math/Mathf.h"

namespace Engine {

// Easing curves of the tween library. Unset stands for "the library default"
// (Tweens::defaultEase(), OutQuad unless changed). Back eases overshoot by
// 1.70158; elastic eases use a period of 0.3 (0.45 for InOut).
enum class Ease : std::uint8_t {
    // Being zero, this is also what a value-initialised Ease holds.
    Unset,
    Linear,
    InSine, OutSine, InOutSine,
    InQuad, OutQuad, InOutQuad,
    InCubic, OutCubic, InOutCubic,
    InQuart, OutQuart, InOutQuart,
    InQuint, OutQuint, InOutQuint,
    InExpo, OutExpo, InOutExpo,
    InCirc, OutCirc, InOutCirc,
    InBack, OutBack, InOutBack,
    InElastic, OutElastic, InOutElastic,
    // InOutBounce has to stay the last enumerator, because Evaluate uses it as the upper bound of
    // its range check.
    InBounce, OutBounce, InOutBounce,
};

// Eased progress for a linear progress t. t <= 0 gives exactly 0 and t >= 1
// exactly 1 for every ease, so tweens land on their end values bit for bit;
// in between, back and elastic eases leave [0, 1]. Unset evaluates the current
// default ease; a value outside the enumeration throws std::invalid_argument.
float Evaluate(Ease ease, float t);

namespace EaseDetail {

constexpr float kBack = 1.70158f;
constexpr float kBackInOut = kBack * 1.525f;
constexpr float kHalfPi = Mathf::PI * 0.5f;
constexpr float kTwoPi = Mathf::PI * 2.0f;

// Four parabolas of equal steepness, each touching 1 at its edges. Since n = d * d, the first
// reaches 1 at t = 1 / 2.75. The second is centred on 1.5 / 2.75 and bottoms out at 0.75; half a
// unit of 1 / d away it has gained 0.25 and is back at 1. The constants 0.9375 and 0.984375 follow
// the same way from half-widths of 0.25 and 0.125.
inline float OutBounce(float t) {
    constexpr float n = 7.5625f;
    constexpr float d = 2.75f;
    if (t < 1.0f / d) return n * t * t;
    if (t < 2.0f / d) {
        t -= 1.5f / d;
        return n * t * t + 0.75f;
    }
    if (t < 2.5f / d) {
        t -= 2.25f / d;
        return n * t * t + 0.9375f;
    }
    t -= 2.625f / d;
    return n * t * t + 0.984375f;
}

// The quarter-period shift s puts the sine at -1 when t = 1, so the result there is 1. At t = 0
// with period 0.3 the formula gives about -0.0005, not 0, which is why EvaluateCurve answers the
// ends itself.
inline float InElastic(float t, float period) {
    const float s = period / 4.0f;
    const float u = t - 1.0f;
    return -std::exp2(10.0f * u) * std::sin((u - s) * kTwoPi / period);
}

// Mirror image of InElastic: the shift makes the sine -1 at t = 0, where the sum is 0, and about
// 1.0005 remains at t = 1 with period 0.3.
inline float OutElastic(float t, float period) {
    const float s = period / 4.0f;
    return std::exp2(-10.0f * t) * std::sin((t - s) * kTwoPi / period) + 1.0f;
}
}  // namespace EaseDetail

// Evaluate for a concrete, valid ease (not Unset, no range check); inline for
// the tween stage's inner loop.
[[gnu::always_inline]] inline float EvaluateCurve(Ease ease, float t) {
    if (!(t > 0.0f)) return 0.0f;  // NaN lands on the start too
    // Needed for exact landings: OutExpo, for one, would give 1 - 1/1024 at t = 1.
    if (t >= 1.0f) return 1.0f;
    switch (ease) {
        // Linear here, not the default ease; a caller that wants the default has to resolve Unset
        // first, as Evaluate does.
        case Ease::Unset:
        case Ease::Linear: return t;
        case Ease::InSine: return 1.0f - std::cos(t * EaseDetail::kHalfPi);
        case Ease::OutSine: return std::sin(t * EaseDetail::kHalfPi);
        case Ease::InOutSine: return -0.5f * (std::cos(Mathf::PI * t) - 1.0f);
        case Ease::InQuad: return t * t;
        case Ease::OutQuad: return t * (2.0f - t);
        // The second half is the first turned about the point (0.5, 0.5): t = 0.25 gives 0.125 and
        // t = 0.75 gives 0.875.
        case Ease::InOutQuad: return t < 0.5f ? 2.0f * t * t : 1.0f - 2.0f * (1.0f - t) * (1.0f - t);
        case Ease::InCubic: return t * t * t;
        case Ease::OutCubic: {
            const float u = 1.0f - t;
            return 1.0f - u * u * u;
        }
        case Ease::InOutCubic: {
            if (t < 0.5f) return 4.0f * t * t * t;
            const float u = 1.0f - t;
            return 1.0f - 4.0f * u * u * u;
        }
        case Ease::InQuart: return t * t * t * t;
        case Ease::OutQuart: {
            const float u = 1.0f - t;
            return 1.0f - u * u * u * u;
        }
        case Ease::InOutQuart: {
            if (t < 0.5f) return 8.0f * t * t * t * t;
            const float u = 1.0f - t;
            return 1.0f - 8.0f * u * u * u * u;
        }
        case Ease::InQuint: return t * t * t * t * t;
        case Ease::OutQuint: {
            const float u = 1.0f - t;
            return 1.0f - u * u * u * u * u;
        }
        case Ease::InOutQuint: {
            if (t < 0.5f) return 16.0f * t * t * t * t * t;
            const float u = 1.0f - t;
            return 1.0f - 16.0f * u * u * u * u * u;
        }
        case Ease::InExpo: return std::exp2(10.0f * (t - 1.0f));
        case Ease::OutExpo: return 1.0f - std::exp2(-10.0f * t);
        case Ease::InOutExpo:
            return t < 0.5f ? 0.5f * std::exp2(20.0f * t - 10.0f) : 1.0f - 0.5f * std::exp2(-20.0f * t + 10.0f);
        case Ease::InCirc: return 1.0f - std::sqrt(1.0f - t * t);
        case Ease::OutCirc: {
            const float u = t - 1.0f;
            return std::sqrt(1.0f - u * u);
        }
        case Ease::InOutCirc: {
            if (t < 0.5f) return 0.5f * (1.0f - std::sqrt(1.0f - 4.0f * t * t));
            const float u = 2.0f * t - 2.0f;
            return 0.5f * (std::sqrt(1.0f - u * u) + 1.0f);
        }
        // Negative until t is about 0.63, with its lowest value near -0.1 at t = 0.42.
        case Ease::InBack: return t * t * ((EaseDetail::kBack + 1.0f) * t - EaseDetail::kBack);
        case Ease::OutBack: {
            const float u = t - 1.0f;
            return u * u * ((EaseDetail::kBack + 1.0f) * u + EaseDetail::kBack) + 1.0f;
        }
        case Ease::InOutBack: {
            const float u = 2.0f * t;
            // Both halves give 0.5 at u = 1, whatever the overshoot constant, so changing it
            // cannot open a gap in the middle.
            if (u < 1.0f) return 0.5f * (u * u * ((EaseDetail::kBackInOut + 1.0f) * u - EaseDetail::kBackInOut));
            const float v = u - 2.0f;
            return 0.5f * (v * v * ((EaseDetail::kBackInOut + 1.0f) * v + EaseDetail::kBackInOut) + 2.0f);
        }
        case Ease::InElastic: return EaseDetail::InElastic(t, 0.3f);
        case Ease::OutElastic: return EaseDetail::OutElastic(t, 0.3f);
        case Ease::InOutElastic:
            return t < 0.5f ? 0.5f * EaseDetail::InElastic(2.0f * t, 0.45f) : 0.5f * EaseDetail::OutElastic(2.0f * t - 1.0f, 0.45f) + 0.5f;
        // The In form is the Out form run backwards and flipped; InOutBounce below joins both at
        // half size.
        case Ease::InBounce: return 1.0f - EaseDetail::OutBounce(1.0f - t);
        case Ease::OutBounce: return EaseDetail::OutBounce(t);
        case Ease::InOutBounce:
            return t < 0.5f ? 0.5f * (1.0f - EaseDetail::OutBounce(1.0f - 2.0f * t)) : 0.5f * EaseDetail::OutBounce(2.0f * t - 1.0f) + 0.5f;
    }
    // Reached only by a value outside the enumeration, which then behaves as Linear.
    return t;
}

}  // namespace Engine
