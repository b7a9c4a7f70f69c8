#pragma once

namespace Quillmoor {

// A position around a point: a distance and two angles in degrees (h about the
// polar axis, v the elevation away from the plane of h).
struct Polar {
    float distance = 0.0f;
    float h = 0.0f;
    float v = 0.0f;

    Polar() = default;
    // Both angles are brought into [-180, 180).
    Polar(float d, float h, float v);

    // Component-wise, rate clamped to [0, 1]. Not normalised, and angles blend
    // as plain numbers: from 170 to -170 the way passes through 0.
    static Polar Lerp(const Polar& a, const Polar& b, float rate);

    // Whole turns added or taken off until the angle is in [-180, 180).
    static float NormalizeAngle(float degrees);

    friend Polar operator+(const Polar& a, const Polar& b) {
        return Polar(a.distance + b.distance, a.h + b.h, a.v + b.v);
    }
    friend Polar operator-(const Polar& a, const Polar& b) {
        return Polar(a.distance - b.distance, a.h - b.h, a.v - b.v);
    }
};

}  // namespace Quillmoor
