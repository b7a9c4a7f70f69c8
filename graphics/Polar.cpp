#include "graphics/Polar.h"

#include <cmath>

#include "engine/math/Mathf.h"

namespace Quillmoor {

Polar::Polar(float d, float h_, float v_) : distance(d), h(NormalizeAngle(h_)), v(NormalizeAngle(v_)) {}

float Polar::NormalizeAngle(float degrees) {
    float r = std::fmod(degrees + 180.0f, 360.0f);
    if (r < 0.0f) r += 360.0f;
    r -= 180.0f;
    // Rounding just below a whole turn can land exactly on the excluded end.
    if (r >= 180.0f) r -= 360.0f;
    return r;
}

Polar Polar::Lerp(const Polar& a, const Polar& b, float rate) {
    const float t = Engine::Mathf::Clamp01(rate);
    Polar p;
    p.distance = Engine::Mathf::LerpUnclamped(a.distance, b.distance, t);
    p.h = Engine::Mathf::LerpUnclamped(a.h, b.h, t);
    p.v = Engine::Mathf::LerpUnclamped(a.v, b.v, t);
    return p;
}

}  // namespace Quillmoor
