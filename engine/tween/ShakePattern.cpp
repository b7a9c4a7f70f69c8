/*
 * Computes shake offsets on demand instead of storing the path. The constructor checks the
 * settings and fixes the segment count, Begin draws the seed, and OffsetAt finds the current
 * segment and blends linearly between its two waypoints. Waypoint depends only on the settings,
 * the seed and k, so adjoining segments agree on the point they share. Calling Begin in mid-shake
 * would change the path and make it jump if randomness is on.
 */
#include "engine/tween/ShakePattern.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "engine/core/Random.h"
#include "engine/math/Mathf.h"

namespace Engine {

namespace {

// A well-mixed 32-bit hash (two multiply-xorshift rounds): waypoint k's random
// numbers are a function of the seed and k, so no table has to be stored.
std::uint32_t Mix(std::uint32_t x) {
    // Each step can be undone in 32 bits (the multipliers are odd), so different inputs never give
    // the same hash.
    x ^= x >> 16;
    x *= 0x7feb352du;
    x ^= x >> 15;
    x *= 0x846ca68bu;
    x ^= x >> 16;
    return x;
}

}  // namespace

ShakePattern::ShakePattern(const float* strength, int axes, float duration, int vibrato, float randomness,
                           bool fadeOut) {
    if (axes < 1 || axes > 3) throw std::invalid_argument("A shake moves one to three axes");
    if (vibrato < 0) throw std::invalid_argument("Shake vibrato must be zero or more");
    // Written as a negated comparison so that NaN is rejected too.
    if (!(randomness >= 0.0f)) throw std::invalid_argument("Shake randomness must be zero or more degrees");
    if (!(duration >= 0.0f) || std::isinf(duration)) throw std::invalid_argument("Shake duration must be finite");
    for (int i = 0; i < axes; ++i) {
        if (!std::isfinite(strength[i])) throw std::invalid_argument("Shake strength must be finite");
        _strength[i] = strength[i];
    }
    _axes = static_cast<std::uint8_t>(axes);
    _randomness = std::min(randomness, 180.0f);
    _fadeOut = fadeOut;
    const double n = std::round(static_cast<double>(vibrato) * duration);
    // Clamped before the cast, which would be undefined for a double too large for the integer. A
    // vibrato of 10 over 0.5 s gives 5 segments; a vibrato of 0 gives 2.
    _segments = static_cast<std::int32_t>(std::clamp(n, 2.0, 1.0e6));
}

void ShakePattern::Begin() {
    if (_randomness > 0.0f) _seed = Random::NextUInt();
}

// Each waypoint owns four slots: j = 0 for the angle and 1 to 3 for the direction, so k = 2, j = 1
// is slot 9. Keeping 24 bits lets a float hold the number exactly, so the result cannot round up
// to 1.
float ShakePattern::Unit(int k, int j) const {
    const std::uint32_t h = Mix(_seed ^ Mix(static_cast<std::uint32_t>(k) * 4u + static_cast<std::uint32_t>(j) + 0x9e3779b9u));
    return static_cast<float>(h >> 8) * (1.0f / 16777216.0f);  // [0, 1)
}

void ShakePattern::Waypoint(int k, float* out) const {
    for (int i = 0; i < _axes; ++i) out[i] = 0.0f;
    if (k <= 0 || k >= _segments) return;
    // With 5 segments the fade gives 0.8 at k = 1 and 0.2 at k = 4.
    const float amplitude = _fadeOut ? static_cast<float>(_segments - k) / static_cast<float>(_segments) : 1.0f;
    const float sign = (k & 1) ? 1.0f : -1.0f;
    float d[3] = {0.0f, 0.0f, 0.0f};
    int moving[3];
    int m = 0;
    for (int i = 0; i < _axes; ++i)
        if (moves(i)) {
            d[i] = sign;
            moving[m++] = i;
        }
    if (m == 0) return;
    if (_randomness > 0.0f) {
        const float angle = (Unit(k, 0) * 2.0f - 1.0f) * _randomness * Mathf::Deg2Rad;
        const float c = std::cos(angle);
        const float s = std::sin(angle);
        if (m == 1) {
            d[moving[0]] *= c;
        } else {
            // A random direction among the moving axes, made perpendicular to d
            // and as long as d, so that turning by `angle` keeps d's length.
            float w[3] = {0.0f, 0.0f, 0.0f};
            for (int a = 0; a < m; ++a) w[moving[a]] = Unit(k, 1 + a) * 2.0f - 1.0f;
            // Squared length of d, as each moving component is +1 or -1.
            const float dd = static_cast<float>(m);
            float wd = 0.0f;
            for (int i = 0; i < 3; ++i) wd += w[i] * d[i];
            float len2 = 0.0f;
            for (int i = 0; i < 3; ++i) {
                w[i] -= d[i] * (wd / dd);
                len2 += w[i] * w[i];
            }
            // The random direction was almost parallel to d, and scaling up the tiny remainder
            // would magnify rounding noise. Swapping two components and negating one is
            // perpendicular: d = (1, 1) gives w = (1, -1).
            if (len2 < 1e-8f) {
                for (float& x : w) x = 0.0f;
                w[moving[0]] = d[moving[1]];
                w[moving[1]] = -d[moving[0]];
                len2 = 2.0f;
            }
            const float scale = std::sqrt(dd / len2);
            // A turn can push one component past 1: (1, 1) turned by 45 degrees becomes (1.41, 0).
            // The clamp keeps each axis within its strength.
            for (int i = 0; i < 3; ++i) d[i] = std::clamp(d[i] * c + w[i] * scale * s, -1.0f, 1.0f);
        }
    }
    for (int i = 0; i < _axes; ++i) out[i] = _strength[i] * amplitude * d[i];
}

void ShakePattern::OffsetAt(float progress, float* out) const {
    if (!(progress > 0.0f) || progress >= 1.0f) {
        for (int i = 0; i < _axes; ++i) out[i] = 0.0f;
        return;
    }
    const float x = progress * static_cast<float>(_segments);
    // Keeps k + 1 from passing the last waypoint. With 5 segments, progress 0.5 gives x = 2.5, so
    // k = 2 and f = 0.5, halfway from W(2) to W(3).
    const int k = std::min(static_cast<int>(x), _segments - 1);
    const float f = x - static_cast<float>(k);
    float a[3];
    float b[3];
    Waypoint(k, a);
    Waypoint(k + 1, b);
    for (int i = 0; i < _axes; ++i) out[i] = a[i] + (b[i] - a[i]) * f;
}

}  // namespace Engine
