#pragma once
#include <cstdint>

namespace Engine {

// The path of a shake, as offsets from the rest position on up to three axes.
//
// A shake of `duration` seconds with `vibrato` vibrations per second is
// n = max(2, round(vibrato * duration)) equal segments. The path runs in straight
// lines through the waypoints W(0) .. W(n), where W(0) = W(n) = 0 (it starts and
// ends at rest) and, for 0 < k < n,
//     W(k) = strength * a(k) * d(k)        (per axis)
// with a(k) = 1 - k / n when fading out (1 otherwise) and d(k) = +1 on every axis
// for odd k, -1 for even k: a strict zig-zag through the rest position. An axis
// of strength 0 never moves. `randomness` (degrees, at most 180) turns each d(k)
// by a random angle in [-randomness, randomness] towards a random direction
// among the moving axes (with one moving axis: scales it by the cosine), each
// component kept within [-1, 1]. The random numbers come from one seed drawn
// from the engine's shared generator when the shake starts, so a shake without
// randomness draws nothing and is fully deterministic.
class ShakePattern {
public:
    ShakePattern(const float* strength, int axes, float duration, int vibrato, float randomness, bool fadeOut);

    // Draws the seed for the random directions (nothing without randomness).
    void Begin();
    int segments() const { return _segments; }
    int axes() const { return _axes; }
    bool moves(int axis) const { return _strength[axis] != 0.0f; }
    // Waypoint k (0..segments()), written to out[0.._axes).
    void Waypoint(int k, float* out) const;
    // Offset at linear progress p along the whole shake (clamped to [0, 1]).
    void OffsetAt(float progress, float* out) const;

private:
    float Unit(int k, int j) const;

    float _strength[3] = {0.0f, 0.0f, 0.0f};
    float _randomness = 0.0f;
    std::uint32_t _seed = 0;
    std::int32_t _segments = 2;
    std::uint8_t _axes = 3;
    bool _fadeOut = true;
};

}  // namespace Engine
