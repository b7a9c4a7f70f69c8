/*
 * Forwards each call with its arguments unchanged to Utility, so preconditions and edge cases are
 * the ones given there, and a change to the maths belongs there too. Triangle area has no
 * counterpart here.
 */
#include "graphics/MathUtil.h"

namespace Quillmoor::Math {

using Engine::Vector3;

float Util::Frac(float value) { return Utility::Frac(value); }

std::vector<Vector3> Util::GetVector3List(const std::vector<Vector2Int>& vectors, float z) {
    return Utility::GetVector3List(vectors, z);
}

void Util::Parabolloid(float gravity, Vector3 startPosition, Vector3 goalPosition, float height, Vector3& velocity,
                       float& time) {
    Utility::Parabolloid(gravity, startPosition, goalPosition, height, velocity, time);
}

Vector3 Util::GetBezier(Vector3 p0, Vector3 p1, Vector3 p2, Vector3 p3, float t) {
    return Utility::GetBezier(p0, p1, p2, p3, t);
}

}  // namespace Quillmoor::Math
