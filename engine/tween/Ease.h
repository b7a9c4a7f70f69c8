#pragma once
#include <cstdint>

namespace Engine {

// Easing curves of the tween library. Unset stands for "the library default"
// (Tweens::defaultEase(), OutQuad unless changed). Back eases overshoot by
// 1.70158; elastic eases use a period of 0.3 (0.45 for InOut).
enum class Ease : std::uint8_t {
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
    InBounce, OutBounce, InOutBounce,
};

// Eased progress for a linear progress t. t <= 0 gives exactly 0 and t >= 1
// exactly 1 for every ease, so tweens land on their end values bit for bit;
// in between, back and elastic eases leave [0, 1]. Unset evaluates the current
// default ease; a value outside the enumeration throws std::invalid_argument.
float Evaluate(Ease ease, float t);

}  // namespace Engine
