#pragma once
#include "engine/math/Mathf.h"
#include "engine/math/Vector3.h"

namespace Engine {

// Rotation as a unit quaternion (x, y, z, w), w the scalar part.
//
// Conventions (the game's numbers depend on them):
//  - Axes: x right, y up, z forward; left-handed. Angles in degrees.
//  - Composition (a * b) and rotating a vector (q * v) use the ordinary Hamilton
//    formulas; a * b applies b first, then a.
//  - AngleAxis(+90, right) turns +z towards -y; AngleAxis(+90, up) turns +z
//    towards +x; AngleAxis(+90, forward) turns +x towards +y.
//  - Euler(x, y, z) applies z (about forward) first, then x (about right), then y
//    (about up): Euler(x,y,z) = AngleAxis(y, up) * AngleAxis(x, right) * AngleAxis(z, forward).
//  - eulerAngles() is the inverse decomposition, each angle in [0, 360), with
//    x in [0, 90] or [270, 360) (i.e. -90..90). At the gimbal poles (x = +-90)
//    z is reported as 0 and y carries the whole yaw.
//  - == / != compare components exactly; ApproxEqual treats q and -q (the same
//    rotation) as equal.
struct Quaternion {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    float w = 1.0f;

    // Default is the identity rotation.
    constexpr Quaternion() = default;
    constexpr Quaternion(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}

    static constexpr Quaternion identity() { return {0.0f, 0.0f, 0.0f, 1.0f}; }

    // Rotation by `degrees` about `axis` (normalised internally; zero axis gives identity).
    static Quaternion AngleAxis(float degrees, Vector3 axis);
    static Quaternion Euler(float x, float y, float z);
    static Quaternion Euler(Vector3 euler) { return Euler(euler.x, euler.y, euler.z); }
    // Rotation whose +z is `forward` and whose +y is as close as possible to `up`.
    // Identity for a zero forward. If up is parallel to forward, the shortest
    // rotation from +z to forward is used.
    static Quaternion LookRotation(Vector3 forward, Vector3 up = Vector3::up());
    // Shortest rotation taking direction `from` to direction `to`.
    static Quaternion FromToRotation(Vector3 from, Vector3 to);

    static constexpr Quaternion Inverse(Quaternion q) {
        // Conjugate divided by the squared norm (conjugate for unit quaternions).
        float n = Dot(q, q);
        if (n <= 0.0f) return identity();
        return {-q.x / n, -q.y / n, -q.z / n, q.w / n};
    }
    static constexpr float Dot(Quaternion a, Quaternion b) { return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w; }
    // Angle in degrees, [0, 180], between the two rotations.
    static float Angle(Quaternion a, Quaternion b);
    // Spherical interpolation along the shorter arc; t clamped to [0, 1].
    static Quaternion Slerp(Quaternion a, Quaternion b, float t);
    static Quaternion SlerpUnclamped(Quaternion a, Quaternion b, float t);
    // Normalised linear interpolation along the shorter arc; t clamped to [0, 1].
    static Quaternion Lerp(Quaternion a, Quaternion b, float t);
    static Quaternion LerpUnclamped(Quaternion a, Quaternion b, float t);
    // Rotates from towards to by at most maxDegreesDelta.
    static Quaternion RotateTowards(Quaternion from, Quaternion to, float maxDegreesDelta);
    // Unit-length copy; identity for a zero quaternion.
    static Quaternion Normalize(Quaternion q);
    Quaternion normalized() const { return Normalize(*this); }
    void Normalize() { *this = Normalize(*this); }

    // Euler angles (x, y, z) in degrees, each in [0, 360), such that
    // Euler(eulerAngles()) is this rotation.
    Vector3 eulerAngles() const;
    // Angle in degrees and unit axis of this rotation.
    void ToAngleAxis(float& degrees, Vector3& axis) const;

    friend constexpr Quaternion operator*(Quaternion a, Quaternion b) {
        return {a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y,
                a.w * b.y - a.x * b.z + a.y * b.w + a.z * b.x,
                a.w * b.z + a.x * b.y - a.y * b.x + a.z * b.w,
                a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z};
    }
    // Rotates v (q v q^-1, assuming q is unit length).
    friend constexpr Vector3 operator*(Quaternion q, Vector3 v) {
        Vector3 u{q.x, q.y, q.z};
        Vector3 t = 2.0f * Vector3::Cross(u, v);
        return v + q.w * t + Vector3::Cross(u, t);
    }
    constexpr Quaternion& operator*=(Quaternion o) { return *this = *this * o; }

    friend constexpr bool operator==(Quaternion a, Quaternion b) {
        return a.x == b.x && a.y == b.y && a.z == b.z && a.w == b.w;
    }
    friend constexpr bool operator!=(Quaternion a, Quaternion b) { return !(a == b); }
    // Component-wise within eps, accepting either sign (q and -q are the same rotation).
    static constexpr bool ApproxEqual(Quaternion a, Quaternion b, float eps = 1e-5f) {
        auto near = [eps](Quaternion p, Quaternion q) {
            return Mathf::Abs(p.x - q.x) <= eps && Mathf::Abs(p.y - q.y) <= eps && Mathf::Abs(p.z - q.z) <= eps &&
                   Mathf::Abs(p.w - q.w) <= eps;
        };
        return near(a, b) || near(a, Quaternion{-b.x, -b.y, -b.z, -b.w});
    }
};

}  // namespace Engine
