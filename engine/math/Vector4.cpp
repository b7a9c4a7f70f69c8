/*
 * Four-component versions of the length-based operations, with w counted in each length like the
 * other components.
 */
#include "engine/math/Vector4.h"

namespace Engine {

Vector4 Vector4::normalized() const {
    float m = magnitude();
    return m > 1e-5f ? *this / m : zero();
}

Vector4 Vector4::MoveTowards(Vector4 current, Vector4 target, float maxDistanceDelta) {
    Vector4 d = target - current;
    float sq = d.sqrMagnitude();
    // Returning target itself lands on it exactly, and the zero test keeps the division below from
    // producing NaN.
    if (sq == 0.0f || (maxDistanceDelta >= 0.0f && sq <= maxDistanceDelta * maxDistanceDelta)) return target;
    return current + d / std::sqrt(sq) * maxDistanceDelta;
}

Vector4 Vector4::ClampMagnitude(Vector4 v, float maxLength) {
    float sq = v.sqrMagnitude();
    if (sq > maxLength * maxLength) return v / std::sqrt(sq) * maxLength;
    return v;
}

}  // namespace Engine
