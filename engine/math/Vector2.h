/*
 * Provides a two-float value type whose small operations are inline, most of them usable in
 * constant expressions. Compound operators change the vector in place, while the binary operators
 * and static helpers return new values. Length-based helpers build on sqrMagnitude, and the
 * clamped Lerp forwards to LerpUnclamped.
 */
#pragma once
#include <cassert>
#include <cmath>

#include "engine/math/Mathf.h"

namespace Engine {

struct Vector3;

// 2D vector. Conventions: x right, y up. Comparison with == is exact; use
// ApproxEqual for computed values.
struct Vector2 {
    float x = 0.0f;
    float y = 0.0f;

    constexpr Vector2() = default;
    constexpr Vector2(float x_, float y_) : x(x_), y(y_) {}
    // Drops z. Defined in Vector3.h.
    constexpr explicit Vector2(const Vector3& v);

    static constexpr Vector2 zero() { return {0.0f, 0.0f}; }
    static constexpr Vector2 one() { return {1.0f, 1.0f}; }
    static constexpr Vector2 up() { return {0.0f, 1.0f}; }
    static constexpr Vector2 down() { return {0.0f, -1.0f}; }
    static constexpr Vector2 left() { return {-1.0f, 0.0f}; }
    static constexpr Vector2 right() { return {1.0f, 0.0f}; }

    // The range check disappears when NDEBUG is defined; any index other than 0 then selects y.
    constexpr float& operator[](int i) { assert(i >= 0 && i < 2); return i == 0 ? x : y; }
    constexpr float operator[](int i) const { assert(i >= 0 && i < 2); return i == 0 ? x : y; }

    // Skips the square root, so comparing lengths this way requires squaring the limit too, as
    // ClampMagnitude does.
    constexpr float sqrMagnitude() const { return x * x + y * y; }
    float magnitude() const { return std::sqrt(sqrMagnitude()); }
    // Unit vector in the same direction; a (near-)zero vector stays zero.
    Vector2 normalized() const;
    void Normalize() { *this = normalized(); }

    constexpr Vector2 operator-() const { return {-x, -y}; }
    constexpr Vector2& operator+=(Vector2 o) { x += o.x; y += o.y; return *this; }
    constexpr Vector2& operator-=(Vector2 o) { x -= o.x; y -= o.y; return *this; }
    constexpr Vector2& operator*=(float s) { x *= s; y *= s; return *this; }
    // A zero divisor is not checked; normalized() tests the length before dividing.
    constexpr Vector2& operator/=(float s) { x /= s; y /= s; return *this; }

    friend constexpr Vector2 operator+(Vector2 a, Vector2 b) { return {a.x + b.x, a.y + b.y}; }
    friend constexpr Vector2 operator-(Vector2 a, Vector2 b) { return {a.x - b.x, a.y - b.y}; }
    friend constexpr Vector2 operator*(Vector2 a, float s) { return {a.x * s, a.y * s}; }
    friend constexpr Vector2 operator*(float s, Vector2 a) { return {a.x * s, a.y * s}; }
    friend constexpr Vector2 operator/(Vector2 a, float s) { return {a.x / s, a.y / s}; }
    friend constexpr bool operator==(Vector2 a, Vector2 b) { return a.x == b.x && a.y == b.y; }
    friend constexpr bool operator!=(Vector2 a, Vector2 b) { return !(a == b); }

    // Compares each axis separately, so the accepted region is a square of half-width eps, not a
    // circle.
    static constexpr bool ApproxEqual(Vector2 a, Vector2 b, float eps = 1e-5f) {
        return Mathf::Abs(a.x - b.x) <= eps && Mathf::Abs(a.y - b.y) <= eps;
    }
    static constexpr float Dot(Vector2 a, Vector2 b) { return a.x * b.x + a.y * b.y; }
    static float Distance(Vector2 a, Vector2 b) { return (a - b).magnitude(); }
    // Values of t outside 0 to 1 extrapolate: from (0, 0) to (2, 4), t = 1.5 gives (3, 6).
    static constexpr Vector2 LerpUnclamped(Vector2 a, Vector2 b, float t) { return a + (b - a) * t; }
    static constexpr Vector2 Lerp(Vector2 a, Vector2 b, float t) { return LerpUnclamped(a, b, Mathf::Clamp01(t)); }
    static constexpr Vector2 Scale(Vector2 a, Vector2 b) { return {a.x * b.x, a.y * b.y}; }
    static Vector2 Normalize(Vector2 v) { return v.normalized(); }
    // Unsigned angle in degrees, [0, 180]; 0 if either vector is zero.
    static float Angle(Vector2 from, Vector2 to);
    // Signed angle in degrees, positive counter-clockwise (from +x towards +y).
    static float SignedAngle(Vector2 from, Vector2 to);
    static Vector2 MoveTowards(Vector2 current, Vector2 target, float maxDistanceDelta);
    static Vector2 ClampMagnitude(Vector2 v, float maxLength);
    // Works per component, so the result may equal neither input: (1, 5) and (3, 2) give (1, 2).
    static constexpr Vector2 Min(Vector2 a, Vector2 b) { return {Mathf::Min(a.x, b.x), Mathf::Min(a.y, b.y)}; }
    static constexpr Vector2 Max(Vector2 a, Vector2 b) { return {Mathf::Max(a.x, b.x), Mathf::Max(a.y, b.y)}; }
    // Rotated 90 degrees counter-clockwise.
    static constexpr Vector2 Perpendicular(Vector2 v) { return {-v.y, v.x}; }
    // The normal must be unit length, since its length enters twice. For dir (1, -1) and normal
    // (0, 1) the dot is -1, so the result is (1, -1) + (0, 2) = (1, 1).
    static constexpr Vector2 Reflect(Vector2 dir, Vector2 normal) { return dir - 2.0f * Dot(dir, normal) * normal; }
};

}  // namespace Engine
