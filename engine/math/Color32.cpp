/*
 * Blends two byte colours; with t clamped, each result stays within 0 to 255 and fits its byte.
 */
#include "engine/math/Color32.h"

#include <cmath>

#include "engine/math/Mathf.h"

namespace Engine {

Color32 Color32::Lerp(Color32 x, Color32 y, float t) {
    t = Mathf::Clamp01(t);
    auto ch = [t](std::uint8_t p, std::uint8_t q) {
        // Halfway from 0 to 255 is 127.5, which rounds to 128.
        return static_cast<std::uint8_t>(std::lround(Mathf::LerpUnclamped(p, q, t)));
    };
    return {ch(x.r, y.r), ch(x.g, y.g), ch(x.b, y.b), ch(x.a, y.a)};
}

}  // namespace Engine
