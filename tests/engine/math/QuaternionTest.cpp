#include <cmath>
#include <cstdint>

#include "MathTestUtil.h"
#include "engine/math/Quaternion.h"

using namespace Engine;

namespace {
const float kS15 = std::sin(15.0f * Mathf::Deg2Rad);
const float kC15 = std::cos(15.0f * Mathf::Deg2Rad);
const float kH = std::sqrt(0.5f);
}  // namespace

TEST(Quaternion, AxisConventions) {
    // Positive turn about +x turns +z towards -y; about +y turns +z towards +x;
    // about +z turns +x towards +y.
    EXPECT_VEC3_NEAR(Quaternion::Euler(90, 0, 0) * Vector3::forward(), Vector3(0, -1, 0), 1e-6f);
    EXPECT_VEC3_NEAR(Quaternion::Euler(0, 90, 0) * Vector3::forward(), Vector3(1, 0, 0), 1e-6f);
    EXPECT_VEC3_NEAR(Quaternion::Euler(0, 0, 90) * Vector3::right(), Vector3(0, 1, 0), 1e-6f);
    EXPECT_VEC3_NEAR(Quaternion::AngleAxis(90, Vector3::right()) * Vector3::up(), Vector3(0, 0, 1), 1e-6f);
}

TEST(Quaternion, IdentityAndDefault) {
    EXPECT_EQ(Quaternion(), Quaternion::identity());
    EXPECT_EQ(Quaternion::identity() * Vector3(1, 2, 3), Vector3(1, 2, 3));
    EXPECT_EQ(Quaternion::AngleAxis(30, Vector3::zero()), Quaternion::identity());
}

struct EulerCase {
    Vector3 euler;
    Vector3 in;
    Vector3 expected;
};

// Euler(x, y, z) applies z first, then x, then y.
TEST(Quaternion, EulerCompositionOrderTable) {
    const EulerCase cases[] = {
        // z=90 first takes +x to +y; then x=90 takes +y to +z; then y=90 takes +z to +x.
        {{90, 90, 90}, {1, 0, 0}, {1, 0, 0}},
        // x then y: +z -> -y (x=90) -> -y (y leaves y alone).
        {{90, 90, 0}, {0, 0, 1}, {0, -1, 0}},
        // z=90 takes +y to -x; x=90 leaves x alone; y=90 takes -x to +z.
        {{90, 90, 90}, {0, 1, 0}, {0, 0, 1}},
        // z=90: +x -> +y; x=-90: +y -> -z; y=0.
        {{-90, 0, 90}, {1, 0, 0}, {0, 0, -1}},
        // y=180 alone flips x and z.
        {{0, 180, 0}, {1, 2, 3}, {-1, 2, -3}},
        // x=45, y=90 on forward: (0,-s,c) then y=90 maps z->x.
        {{45, 90, 0}, {0, 0, 1}, {kH, -kH, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.euler));
        const Quaternion q = Quaternion::Euler(c.euler);
        EXPECT_VEC3_NEAR(q * c.in, c.expected, 1e-5f);
        const Quaternion composed = Quaternion::AngleAxis(c.euler.y, Vector3::up()) *
                                    Quaternion::AngleAxis(c.euler.x, Vector3::right()) *
                                    Quaternion::AngleAxis(c.euler.z, Vector3::forward());
        EXPECT_QUAT_NEAR(q, composed, 1e-6f);
    }
}

TEST(Quaternion, CompositionAppliesRightOperandFirst) {
    const Quaternion a = Quaternion::AngleAxis(90, Vector3::up());
    const Quaternion b = Quaternion::AngleAxis(90, Vector3::right());
    const Vector3 v(0, 0, 1);
    EXPECT_VEC3_NEAR((a * b) * v, a * (b * v), 1e-6f);
}

TEST(Quaternion, CameraLooksBackAtOriginTiltedUp) {
    // Camera at (0, 0.5, 1.5), Euler (-15, 180, 0): looks back towards the
    // origin (-z) and tilted up by 15 degrees.
    const Quaternion rot = Quaternion::Euler(-15, 180, 0);
    const Vector3 look = rot * Vector3::forward();
    EXPECT_VEC3_NEAR(look, Vector3(0, kS15, -kC15), 1e-6f);
    EXPECT_GT(look.y, 0.0f);
    EXPECT_LT(look.z, 0.0f);
    EXPECT_NEAR(Vector3::Angle(look, Vector3::back()), 15.0f, 1e-3f);
    // Camera up stays mostly up, and its right is world -x (it faces -z).
    EXPECT_VEC3_NEAR(rot * Vector3::right(), Vector3(-1, 0, 0), 1e-6f);
    EXPECT_GT((rot * Vector3::up()).y, 0.9f);
}

TEST(Quaternion, EulerAnglesRoundTripTable) {
    const Vector3 angles[] = {
        {0, 0, 0},      {10, 20, 30},   {-15, 180, 0}, {45, -30, 60},  {89, 10, 20},  {-89, 200, -45},
        {90, 30, 0},    {-90, 45, 0},   {90, 30, 40},  {170, 10, 10},  {0, 359, 1},   {-45, -45, -45},
        {30, 270, 120}, {359.5f, 0, 0}, {0, 0, 180},   {120, 240, 300},
    };
    for (const Vector3& a : angles) {
        SCOPED_TRACE(::testing::PrintToString(a));
        const Quaternion q = Quaternion::Euler(a);
        const Vector3 e = q.eulerAngles();
        for (int i = 0; i < 3; ++i) {
            EXPECT_GE(e[i], 0.0f);
            EXPECT_LT(e[i], 360.0f);
        }
        // Compare rotations, not angles (several angle triples give the same rotation).
        EXPECT_QUAT_NEAR(Quaternion::Euler(e), q, 1e-4f);
    }
}

TEST(Quaternion, EulerAnglesSimpleValues) {
    EXPECT_VEC3_NEAR(Quaternion::Euler(10, 20, 30).eulerAngles(), Vector3(10, 20, 30), 1e-3f);
    EXPECT_VEC3_NEAR(Quaternion::Euler(-15, 180, 0).eulerAngles(), Vector3(345, 180, 0), 1e-3f);
    EXPECT_VEC3_NEAR(Quaternion::identity().eulerAngles(), Vector3(0, 0, 0), 1e-6f);
}

TEST(Quaternion, LookRotation) {
    EXPECT_QUAT_NEAR(Quaternion::LookRotation(Vector3::forward()), Quaternion::identity(), 1e-6f);
    EXPECT_EQ(Quaternion::LookRotation(Vector3::zero()), Quaternion::identity());

    const Vector3 dirs[] = {{1, 0, 0}, {0, 0, -1}, {1, 1, 1}, {-3, 0.5f, 2}, {0, -1, 0.01f}, {0, std::sin(0.3f), -1}};
    for (const Vector3& d : dirs) {
        SCOPED_TRACE(::testing::PrintToString(d));
        const Quaternion q = Quaternion::LookRotation(d);
        EXPECT_VEC3_NEAR(q * Vector3::forward(), d.normalized(), 1e-5f);
        // +y is up projected onto the plane perpendicular to forward.
        const Vector3 expectedUp = Vector3::ProjectOnPlane(Vector3::up(), d).normalized();
        EXPECT_VEC3_NEAR(q * Vector3::up(), expectedUp, 1e-4f);
    }
    EXPECT_QUAT_NEAR(Quaternion::LookRotation(Vector3::right()), Quaternion::Euler(0, 90, 0), 1e-6f);
    EXPECT_QUAT_NEAR(Quaternion::LookRotation(Vector3(0, kS15, -kC15)), Quaternion::Euler(-15, 180, 0), 1e-5f);

    // Custom up: looking forward with up = right rolls the camera.
    const Quaternion rolled = Quaternion::LookRotation(Vector3::forward(), Vector3::right());
    EXPECT_VEC3_NEAR(rolled * Vector3::up(), Vector3::right(), 1e-6f);

    // Up parallel to forward still gives a valid rotation with the right forward.
    const Quaternion straightUp = Quaternion::LookRotation(Vector3::up(), Vector3::up());
    EXPECT_VEC3_NEAR(straightUp * Vector3::forward(), Vector3::up(), 1e-6f);
}

TEST(Quaternion, FromToRotation) {
    EXPECT_VEC3_NEAR(Quaternion::FromToRotation(Vector3::forward(), Vector3::right()) * Vector3::forward(),
                     Vector3::right(), 1e-6f);
    EXPECT_VEC3_NEAR(Quaternion::FromToRotation(Vector3(1, 2, 3), Vector3(-2, 0, 1)) * Vector3(1, 2, 3).normalized(),
                     Vector3(-2, 0, 1).normalized(), 1e-5f);
    EXPECT_VEC3_NEAR(Quaternion::FromToRotation(Vector3::up(), Vector3::down()) * Vector3::up(), Vector3::down(), 1e-6f);
    EXPECT_VEC3_NEAR(Quaternion::FromToRotation(Vector3::right(), Vector3::left()) * Vector3::right(), Vector3::left(),
                     1e-6f);
}

TEST(Quaternion, SlerpHalfway) {
    const Quaternion a = Quaternion::identity();
    const Quaternion b = Quaternion::AngleAxis(90, Vector3::up());
    EXPECT_QUAT_NEAR(Quaternion::Slerp(a, b, 0.5f), Quaternion::AngleAxis(45, Vector3::up()), 1e-6f);
    EXPECT_QUAT_NEAR(Quaternion::Slerp(a, b, 0.0f), a, 1e-6f);
    EXPECT_QUAT_NEAR(Quaternion::Slerp(a, b, 1.0f), b, 1e-6f);
    // Clamped vs unclamped.
    EXPECT_QUAT_NEAR(Quaternion::Slerp(a, b, 2.0f), b, 1e-6f);
    EXPECT_QUAT_NEAR(Quaternion::SlerpUnclamped(a, b, 2.0f), Quaternion::AngleAxis(180, Vector3::up()), 1e-5f);
    // Shortest path: -b is the same rotation, result must match.
    const Quaternion negB{-b.x, -b.y, -b.z, -b.w};
    EXPECT_QUAT_NEAR(Quaternion::Slerp(a, negB, 0.5f), Quaternion::AngleAxis(45, Vector3::up()), 1e-6f);
    // Halfway between two general rotations is equidistant from both.
    const Quaternion c = Quaternion::Euler(10, 20, 30), d = Quaternion::Euler(-40, 100, 5);
    const Quaternion h = Quaternion::Slerp(c, d, 0.5f);
    EXPECT_NEAR(Quaternion::Angle(c, h), Quaternion::Angle(c, d) * 0.5f, 1e-2f);
    EXPECT_NEAR(Quaternion::Angle(h, d), Quaternion::Angle(c, d) * 0.5f, 1e-2f);
    // Nlerp halfway of a symmetric pair equals slerp halfway.
    EXPECT_QUAT_NEAR(Quaternion::Lerp(a, b, 0.5f), Quaternion::AngleAxis(45, Vector3::up()), 1e-6f);
}

TEST(Quaternion, AngleInverseRotateTowards) {
    const Quaternion a = Quaternion::Euler(0, 30, 0), b = Quaternion::Euler(0, 100, 0);
    EXPECT_NEAR(Quaternion::Angle(a, b), 70.0f, 1e-3f);
    EXPECT_NEAR(Quaternion::Angle(a, a), 0.0f, 1e-6f);
    EXPECT_QUAT_NEAR(a * Quaternion::Inverse(a), Quaternion::identity(), 1e-6f);
    EXPECT_QUAT_NEAR(Quaternion::RotateTowards(a, b, 20.0f), Quaternion::Euler(0, 50, 0), 1e-5f);
    EXPECT_QUAT_NEAR(Quaternion::RotateTowards(a, b, 200.0f), b, 1e-6f);
}

TEST(Quaternion, ApproxEqualTreatsNegatedAsEqual) {
    const Quaternion q = Quaternion::Euler(10, 20, 30);
    EXPECT_TRUE(Quaternion::ApproxEqual(q, Quaternion{-q.x, -q.y, -q.z, -q.w}));
    EXPECT_FALSE(Quaternion::ApproxEqual(q, Quaternion::identity()));
    EXPECT_EQ(Quaternion::Normalize(Quaternion{0, 0, 0, 0}), Quaternion::identity());
    EXPECT_NEAR(Quaternion::Normalize(Quaternion{1, 2, 3, 4}).normalized().w, 4.0f / std::sqrt(30.0f), 1e-6f);
}

TEST(Quaternion, EulerAnglesAtGimbalPoles) {
    // At x = +-90 only y -+ z is defined; z is reported as 0.
    EXPECT_VEC3_NEAR(Quaternion::Euler(90, 30, 0).eulerAngles(), Vector3(90, 30, 0), 1e-3f);
    EXPECT_VEC3_NEAR(Quaternion::Euler(90, 30, 40).eulerAngles(), Vector3(90, 350, 0), 1e-3f);
    EXPECT_VEC3_NEAR(Quaternion::Euler(-90, 30, 40).eulerAngles(), Vector3(270, 70, 0), 1e-3f);
    // x beyond 90 comes back as 180 - x with y and z flipped by 180.
    EXPECT_VEC3_NEAR(Quaternion::Euler(100, 0, 0).eulerAngles(), Vector3(80, 180, 180), 1e-3f);
}

TEST(Quaternion, EulerAnglesRoundTripRandom) {
    // Deterministic LCG so the test needs no <random> distribution guarantees.
    std::uint32_t state = 12345u;
    auto next = [&state] {
        state = state * 1664525u + 1013904223u;
        return static_cast<float>(state >> 8) / 16777216.0f * 1440.0f - 720.0f;  // [-720, 720)
    };
    float worst = 0.0f;
    for (int i = 0; i < 20000; ++i) {
        Vector3 a{next(), next(), next()};
        if (i % 4 == 0) a.x = (i % 8 == 0 ? 90.0f : -90.0f) + next() * 1e-4f;  // near the poles
        const Quaternion q = Quaternion::Euler(a);
        worst = Mathf::Max(worst, Quaternion::Angle(q, Quaternion::Euler(q.eulerAngles())));
    }
    EXPECT_LT(worst, 0.01f);
}

TEST(Quaternion, AngleIsPreciseForSmallAngles) {
    const Quaternion a = Quaternion::Euler(10, 20, 30);
    EXPECT_NEAR(Quaternion::Angle(a, a * Quaternion::AngleAxis(0.05f, Vector3::up())), 0.05f, 1e-3f);
    EXPECT_NEAR(Quaternion::Angle(Quaternion::identity(), Quaternion::AngleAxis(180, Vector3::up())), 180.0f, 1e-3f);
    // Nearly identical inputs go through the nlerp path and stay unit length.
    const Quaternion b = a * Quaternion::AngleAxis(0.01f, Vector3::right());
    const Quaternion h = Quaternion::Slerp(a, b, 0.5f);
    EXPECT_NEAR(Quaternion::Dot(h, h), 1.0f, 1e-6f);
    EXPECT_NEAR(Quaternion::Angle(a, h), 0.005f, 1e-3f);
}
