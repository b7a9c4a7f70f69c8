/*
 * Stateless geometry helpers that work from their arguments alone. The longest, Parabolloid, finds
 * the flight time first and derives the launch angle and speed from it, returning both results
 * through its last two parameters.
 */
#include "graphics/MathUtility.h"

#include <cmath>

#include "engine/math/Mathf.h"
#include "engine/math/Quaternion.h"

namespace Quillmoor::Math {

using Engine::Vector2;
using Engine::Vector3;

float Utility::Frac(float value) { return value - std::floor(value); }

std::vector<Vector3> Utility::GetVector3List(const std::vector<Vector2Int>& vectors, float z) {
    std::vector<Vector3> result;
    result.reserve(vectors.size());
    for (const Vector2Int& v : vectors) result.emplace_back(static_cast<float>(v.x), static_cast<float>(v.y), z);
    return result;
}

void Utility::Parabolloid(float gravity, Vector3 startPosition, Vector3 goalPosition, float height, Vector3& velocity,
                          float& time) {
    const bool flat = Engine::Mathf::Approximately(height - startPosition.y, 0.0f);
    // The sign of gravity is dropped, so -10 and 10 give the same arc.
    const float g = std::fabs(gravity);
    // Squared upward launch speed, from v * v = 2 * g * rise. With g 10, both ends at 0 and height
    // 5, it is 100: 10 up, 10 at landing, and a time of (10 + 10) / 10 = 2.
    const float vy2 = 2.0f * g * (height - startPosition.y);
    const float fall = std::sqrt(2.0f * g * (height - goalPosition.y));
    // Rise time plus fall time; a level start has no rise.
    time = flat ? fall / g : (std::sqrt(vy2) + fall) / g;

    const Vector3 horizontal(goalPosition.x - startPosition.x, 0.0f, goalPosition.z - startPosition.z);
    const float dist = horizontal.magnitude();
    // Upward speed over horizontal speed, the latter being dist / time. In the example above with
    // dist 20 this is atan(10 * 2 / 20), or 45 degrees.
    const float angle = std::atan(std::sqrt(vy2) * time / dist);
    // Turning about horizontal x up tilts the horizontal direction upwards.
    const Vector3 axis = Vector3::Cross(horizontal, Vector3::up()).normalized();
    // The factor turns radians into the degrees AngleAxis is given.
    const Vector3 direction = Engine::Quaternion::AngleAxis(angle * 57.29578f, axis) * horizontal.normalized();
    const float horizontalSpeed = dist / time;
    const float speed = std::sqrt(vy2 + horizontalSpeed * horizontalSpeed);
    velocity = direction * speed;
}

Vector3 Utility::GetBezier(Vector3 p0, Vector3 p1, Vector3 p2, Vector3 p3, float t) {
    // The four weights add up to 1; at t = 0.5 they are 0.125, 0.375, 0.375 and 0.125.
    const float u = 1.0f - t;
    return p0 * (u * u * u) + p1 * (3.0f * u * u * t) + p2 * (3.0f * u * t * t) + p3 * (t * t * t);
}

float Utility::GetArea(Vector2 A, Vector2 B, Vector2 C) {
    // Each side is named after the corner opposite it. Sides 3, 4 and 5 give s = 6 and p = 6 * 3 *
    // 2 * 1 = 36, so the area is 6.
    const float a = (B - C).magnitude();
    const float b = (A - C).magnitude();
    const float c = (A - B).magnitude();
    const float s = (a + b + c) * 0.5f;
    const float p = s * (s - a) * (s - b) * (s - c);
    // Rounding can leave a collinear triangle's product slightly negative.
    if (Engine::Mathf::Approximately(p, 0.0f) || p < 0.0f) return 0.0f;
    return std::sqrt(p);
}

}  // namespace Quillmoor::Math
