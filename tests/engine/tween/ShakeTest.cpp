/*
 * Checks shake tweens, which swing a value around its starting point through evenly timed
 * waypoints and bring it back exactly. With zero randomness the path is a plain zigzag, so most
 * tests step by whole or half segments and compare with computed offsets. The fixture's Shake
 * helper writes to its pos member, which the tests read after each frame. Fading, snapping, seeded
 * randomness and 2D values are then tried one by one.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "TweenTestUtil.h"
#include "engine/core/Random.h"
#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"

namespace Engine {
namespace {

class ShakeTest : public TweenFixture {
protected:
    // Linear easing replaces the default so that waypoints fall at equal times; with another ease
    // the per-segment frame steps in these tests would miss them.
    Tween Shake(Vector3 strength, float duration, int vibrato, float randomness, bool snapping, bool fadeOut) {
        return Tweens::Shake([this] { return pos; }, [this](const Vector3& v) { pos = v; }, duration, strength,
                             vibrato, randomness, snapping, fadeOut)
            .SetEase(Ease::Linear);
    }
    Vector3 pos{5.0f, 2.0f, -3.0f};
};

TEST_F(ShakeTest, StrictZigZagAlongTheStrengthAxesEndingAtRest) {
    // 10 vibrations per second for 1 s: waypoints every 0.1 s alternate +1, -1.
    const Vector3 rest = pos;
    Tween t = Shake(Vector3(0.0f, 1.0f, 0.0f), 1.0f, 10, 0.0f, false, false);
    // Only nine of the ten segments end at full strength. The tenth leads back to rest, which the
    // frame after the loop checks.
    for (int k = 1; k <= 9; ++k) {
        Frames(1, 0.1f);
        SCOPED_TRACE(k);
        EXPECT_NEAR(pos.y, rest.y + ((k & 1) ? 1.0f : -1.0f), 1e-4f);
        EXPECT_EQ(pos.x, rest.x);  // strength 0: untouched, bit for bit
        EXPECT_EQ(pos.z, rest.z);
    }
    Frames(1, 0.1f);
    EXPECT_EQ(pos, rest);
    EXPECT_FALSE(t.IsActive());
}

TEST_F(ShakeTest, SegmentsMoveLinearlyBetweenWaypoints) {
    const Vector3 rest = pos;
    Shake(Vector3(2.0f, 0.0f, 0.0f), 1.0f, 10, 0.0f, false, false);
    Frames(1, 0.05f);
    EXPECT_NEAR(pos.x, rest.x + 1.0f, 1e-4f);  // half way from rest to +2
    Frames(1, 0.1f);
    EXPECT_NEAR(pos.x, rest.x, 1e-4f);  // half way from +2 to -2
}

TEST_F(ShakeTest, FadeOutShrinksTheOffsetsLinearly) {
    const Vector3 rest = pos;
    Shake(Vector3(1.0f, 0.0f, 0.5f), 1.0f, 10, 0.0f, false, true);
    for (int k = 1; k <= 9; ++k) {
        Frames(1, 0.1f);
        // Waypoint k of 10 keeps 1 - k/10 of the strength: 0.9 at k = 1, -0.8 at k = 2. The z axis
        // has strength 0.5 and follows at half of that.
        const float a = (k & 1 ? 1.0f : -1.0f) * (1.0f - k / 10.0f);
        SCOPED_TRACE(k);
        EXPECT_NEAR(pos.x - rest.x, a, 1e-4f);
        EXPECT_NEAR(pos.z - rest.z, 0.5f * a, 1e-4f);
    }
    Frames(1, 0.1f);
    EXPECT_EQ(pos, rest);
}

TEST_F(ShakeTest, SnappingWritesWholeUnitsOnTheMovingAxes) {
    pos = Vector3(3.0f, 0.25f, 0.0f);
    Shake(Vector3(1.6f, 0.0f, 0.0f), 1.0f, 10, 0.0f, true, false);
    std::vector<float> xs;
    // Nineteen steps of 0.05 s stop at 0.95 s, visiting both waypoints and segment middles, so
    // values between waypoints are seen to be rounded too.
    for (int i = 0; i < 19; ++i) {
        Frames(1, 0.05f);
        EXPECT_EQ(pos.x, std::round(pos.x));
        EXPECT_EQ(pos.y, 0.25f);  // not a moving axis: not snapped
        xs.push_back(pos.x);
    }
    EXPECT_EQ(xs[0], 4.0f);  // 3 + 0.8 rounds to 4
    EXPECT_EQ(xs[1], 5.0f);  // 3 + 1.6
    Frames(1, 0.05f);
    EXPECT_EQ(pos, Vector3(3.0f, 0.25f, 0.0f));
}

TEST_F(ShakeTest, VibratoCountsPerSecondOfTheShake) {
    // 0.05 s at 150 vibrations per second: round(7.5) = 8 segments of 1/160 s.
    const Vector3 rest = pos;
    Shake(Vector3(0.0f, 0.05f, 0.0f), 0.05f, 150, 0.0f, false, true);
    Frames(1, 0.05f / 8.0f);
    // After the first of 8 segments the fade leaves 7/8 of 0.05, or 0.04375; after the second, 6/8
    // with the sign flipped.
    EXPECT_NEAR(pos.y - rest.y, 0.05f * 7.0f / 8.0f, 1e-5f);
    Frames(1, 0.05f / 8.0f);
    EXPECT_NEAR(pos.y - rest.y, -0.05f * 6.0f / 8.0f, 1e-5f);
    Frames(6, 0.05f / 8.0f);
    EXPECT_EQ(pos, rest);
}

TEST_F(ShakeTest, ShakeStartsFromWhereTheTargetIsWhenItRuns) {
    Shake(Vector3(1.0f, 1.0f, 1.0f), 0.5f, 10, 0.0f, false, true);
    // Moving the target after creation but before the first frame shows when the rest position is
    // read: an early read would end the shake at (5, 2, -3).
    pos = Vector3(10.0f, 10.0f, 10.0f);
    Frames(30);
    EXPECT_EQ(pos, Vector3(10.0f, 10.0f, 10.0f));
}

TEST_F(ShakeTest, RandomnessStaysWithinStrengthAndRepeatsForTheSameSeed) {
    auto run = [this](std::uint32_t seed) {
        // Leftover tweens from the previous run must go and the generator must be reseeded before
        // the shake is made, or two runs with one seed could differ. Starting from zero makes
        // positions equal to offsets.
        Tweens::Clear();
        Random::InitState(seed);
        pos = Vector3::zero();
        Shake(Vector3(1.0f, 2.0f, 0.0f), 1.0f, 20, 90.0f, false, false);
        std::vector<Vector3> path;
        for (int i = 0; i < 20; ++i) {
            Frames(1, 0.05f);
            path.push_back(pos);
        }
        return path;
    };
    const auto a = run(7);
    const auto b = run(7);
    const auto c = run(8);
    EXPECT_EQ(a, b);
    EXPECT_NE(a, c);
    bool leftZigZag = false;
    // The last sample is the return to rest, so it is left out; at zero it would count as leaving
    // the zigzag by itself. Index 0 is the first waypoint, hence plus on even k.
    for (std::size_t k = 0; k + 1 < a.size(); ++k) {
        EXPECT_LE(std::abs(a[k].x), 1.0f + 1e-5f);
        EXPECT_LE(std::abs(a[k].y), 2.0f + 1e-5f);
        EXPECT_EQ(a[k].z, 0.0f);
        const float s = (k % 2 == 0) ? 1.0f : -1.0f;
        if (std::abs(a[k].x - s) > 0.05f || std::abs(a[k].y - 2.0f * s) > 0.05f) leftZigZag = true;
    }
    EXPECT_TRUE(leftZigZag);
    EXPECT_EQ(a.back(), Vector3::zero());
}

TEST_F(ShakeTest, ShakesA2DVector) {
    Vector2 anchored{40.0f, 10.0f};
    Tweens::Shake([&] { return anchored; }, [&](const Vector2& v) { anchored = v; }, 1.0f, Vector2(1.0f, 0.0f), 10,
                  0.0f, false, true)
        .SetEase(Ease::Linear);
    Frames(1, 0.1f);
    // The first of ten fading waypoints: 40 + 1 * (1 - 1/10) = 40.9.
    EXPECT_NEAR(anchored.x, 40.9f, 1e-4f);
    EXPECT_EQ(anchored.y, 10.0f);
    Frames(9, 0.1f);
    EXPECT_EQ(anchored, Vector2(40.0f, 10.0f));
}

TEST_F(ShakeTest, InvalidParameters) {
    EXPECT_THROW(Shake(Vector3::one(), 1.0f, -1, 0.0f, false, false), std::invalid_argument);
    EXPECT_THROW(Shake(Vector3::one(), 1.0f, 10, -5.0f, false, false), std::invalid_argument);
    EXPECT_THROW(Shake(Vector3::one(), -1.0f, 10, 0.0f, false, false), std::invalid_argument);
}

}  // namespace
}  // namespace Engine
