/*
 * Swaps Unset for the library default, rejects values past the last enumerator and leaves the
 * curve itself to EvaluateCurve.
 */
#include "engine/tween/Ease.h"

#include <stdexcept>

#include "engine/tween/Tweens.h"

namespace Engine {

float Evaluate(Ease ease, float t) {
    if (ease == Ease::Unset) ease = Tweens::defaultEase();
    if (static_cast<unsigned>(ease) > static_cast<unsigned>(Ease::InOutBounce))
        throw std::invalid_argument("Unknown ease");
    return EvaluateCurve(ease, t);
}

}  // namespace Engine
