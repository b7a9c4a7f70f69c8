#pragma once
#include "engine/math/Vector3.h"

namespace Engine {

// Axis-aligned box stored as center and extents (half the size). An aggregate:
// Bounds{center, extents}. Use FromCenterSize / FromMinMax for the other forms.
struct Bounds {
    Vector3 center;
    Vector3 extents;

    static constexpr Bounds FromCenterSize(Vector3 center, Vector3 size) { return {center, size * 0.5f}; }
    static constexpr Bounds FromMinMax(Vector3 min, Vector3 max) { return {(min + max) * 0.5f, (max - min) * 0.5f}; }

    constexpr Vector3 size() const { return extents * 2.0f; }
    constexpr Vector3 min() const { return center - extents; }
    constexpr Vector3 max() const { return center + extents; }
    constexpr void SetMinMax(Vector3 mn, Vector3 mx) { *this = FromMinMax(mn, mx); }

    // Grows to include the point / the other box.
    void Encapsulate(Vector3 point);
    void Encapsulate(const Bounds& other);
    // Grows the size by `amount` on every axis (extents by amount / 2).
    void Expand(float amount) { extents += Vector3::one() * (amount * 0.5f); }
    // Inclusive of the faces.
    bool Contains(Vector3 point) const;
    // True when the boxes touch or overlap.
    bool Intersects(const Bounds& other) const;
    // Closest point in (or on) the box.
    Vector3 ClosestPoint(Vector3 point) const;

    friend constexpr bool operator==(const Bounds& a, const Bounds& b) {
        return a.center == b.center && a.extents == b.extents;
    }
    friend constexpr bool operator!=(const Bounds& a, const Bounds& b) { return !(a == b); }
};

}  // namespace Engine
