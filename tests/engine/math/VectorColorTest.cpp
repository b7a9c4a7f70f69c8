/*
 * Pins the maths helpers to values worked out by hand, with emphasis on edges: clamping, wrapping,
 * zero length, equal ends and inclusive or exclusive borders. Results that come out exact in float
 * are compared with EXPECT_EQ, and a tolerance is used where rounding may creep in. The tests
 * share no state and can run in any order.
 */
#include <cmath>

#include "MathTestUtil.h"
#include "engine/math/Bounds.h"
#include "engine/math/Color.h"
#include "engine/math/Mathf.h"
#include "engine/math/Rect.h"
#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"
#include "engine/math/Vector4.h"

using namespace Engine;

TEST(Mathf, Basics) {
    // A static_assert also requires the function to stay constexpr; losing that breaks the build,
    // not just the test.
    static_assert(Mathf::Clamp01(2.0f) == 1.0f);
    static_assert(Mathf::Lerp(0.0f, 10.0f, 0.25f) == 2.5f);
    EXPECT_EQ(Mathf::Lerp(0.0f, 10.0f, 2.0f), 10.0f);
    EXPECT_EQ(Mathf::LerpUnclamped(0.0f, 10.0f, 2.0f), 20.0f);
    EXPECT_EQ(Mathf::InverseLerp(10.0f, 20.0f, 15.0f), 0.5f);
    // Equal ends would mean dividing by zero; the result is defined as 0.
    EXPECT_EQ(Mathf::InverseLerp(5.0f, 5.0f, 5.0f), 0.0f);
    // Zero counts as positive, so Sign never yields 0 here.
    EXPECT_EQ(Mathf::Sign(0.0f), 1.0f);
    EXPECT_EQ(Mathf::Sign(-0.1f), -1.0f);
    EXPECT_TRUE(Mathf::Approximately(0.1f + 0.2f, 0.3f));
    EXPECT_FALSE(Mathf::Approximately(1.0f, 1.001f));
    EXPECT_NEAR(Mathf::Repeat(7.5f, 3.0f), 1.5f, 1e-6f);
    // Negative input wraps upwards, -1 + 3 = 2, where std::fmod would return -1.
    EXPECT_NEAR(Mathf::Repeat(-1.0f, 3.0f), 2.0f, 1e-6f);
    // 4 is 1 past the end at 3, so the value runs back to 3 - 1 = 2.
    EXPECT_NEAR(Mathf::PingPong(4.0f, 3.0f), 2.0f, 1e-6f);
    EXPECT_EQ(Mathf::MoveTowards(0.0f, 10.0f, 3.0f), 3.0f);
    EXPECT_EQ(Mathf::MoveTowards(9.0f, 10.0f, 3.0f), 10.0f);
    EXPECT_EQ(Mathf::SmoothStep(0.0f, 1.0f, 0.5f), 0.5f);
    // The result is the signed shorter way round: from 350 up through 0 to 10 is +20, and back is
    // -20.
    EXPECT_NEAR(Mathf::DeltaAngle(350.0f, 10.0f), 20.0f, 1e-4f);
    EXPECT_NEAR(Mathf::DeltaAngle(10.0f, 350.0f), -20.0f, 1e-4f);
    // Halves go up here; rounding to even would give 2.
    EXPECT_EQ(Mathf::RoundToInt(2.5f), 3);
    EXPECT_EQ(Mathf::FloorToInt(-0.5f), -1);
    EXPECT_EQ(Mathf::CeilToInt(0.2f), 1);
}

TEST(Vector, NormalisingZeroStaysZero) {
    EXPECT_EQ(Vector2::zero().normalized(), Vector2::zero());
    EXPECT_EQ(Vector3::zero().normalized(), Vector3::zero());
    EXPECT_EQ(Vector4::zero().normalized(), Vector4::zero());
    // This length is not zero, but it is too short to give a dependable direction and is treated
    // as zero.
    EXPECT_EQ(Vector3::Normalize(Vector3(1e-9f, 0, 0)), Vector3::zero());
    Vector3 v;
    v.Normalize();
    EXPECT_EQ(v, Vector3::zero());
    // A zero vector has no direction, and dividing by its length would produce NaN.
    EXPECT_FALSE(std::isnan(Vector3::Angle(Vector3::zero(), Vector3::up())));
    EXPECT_VEC3_NEAR(Vector3(3, 0, 4).normalized(), Vector3(0.6f, 0, 0.8f), 1e-6f);
    EXPECT_NEAR(Vector3(1, 2, 3).normalized().magnitude(), 1.0f, 1e-6f);
}

TEST(Vector, Operations) {
    // These two fix the operand order of Cross; swapping the operands flips the sign of the
    // result.
    static_assert(Vector3::Cross(Vector3::up(), Vector3::forward()) == Vector3::right());
    static_assert(Vector3::Cross(Vector3::right(), Vector3::up()) == Vector3::forward());
    static_assert(Vector3(1, 2, 3) * 2.0f == 2.0f * Vector3(1, 2, 3));
    EXPECT_EQ(Vector3(1, 2, 3) - Vector3(1, 1, 1), Vector3(0, 1, 2));
    EXPECT_EQ(-Vector3(1, 2, 3), Vector3(-1, -2, -3));
    EXPECT_EQ(Vector3(2, 4, 6) / 2.0f, Vector3(1, 2, 3));
    EXPECT_EQ(Vector3(1, 2, 3)[2], 3.0f);
    EXPECT_EQ(Vector3::Dot({1, 2, 3}, {4, 5, 6}), 32.0f);
    EXPECT_NEAR(Vector3::Angle(Vector3::right(), Vector3::up()), 90.0f, 1e-4f);
    EXPECT_NEAR(Vector2::Angle({1, 0}, {-1, 0}), 180.0f, 1e-4f);
    EXPECT_EQ(Vector3::Lerp({0, 0, 0}, {10, 0, 0}, 2.0f), Vector3(10, 0, 0));
    EXPECT_EQ(Vector3::LerpUnclamped({0, 0, 0}, {10, 0, 0}, 2.0f), Vector3(20, 0, 0));
    EXPECT_EQ(Vector3::MoveTowards({0, 0, 0}, {10, 0, 0}, 4.0f), Vector3(4, 0, 0));
    EXPECT_EQ(Vector3::MoveTowards({0, 0, 0}, {1, 0, 0}, 4.0f), Vector3(1, 0, 0));
    // The length is 50, so the vector is scaled by 5 / 50.
    EXPECT_VEC3_NEAR(Vector3::ClampMagnitude({0, 30, 40}, 5.0f), Vector3(0, 3, 4), 1e-5f);
    // Only the direction of the second vector matters: 15 / 25 * 5 = 3. ProjectOnPlane below
    // returns what is left after removing that part.
    EXPECT_EQ(Vector3::Project({2, 3, 4}, {0, 5, 0}), Vector3(0, 3, 0));
    EXPECT_EQ(Vector3::ProjectOnPlane({2, 3, 4}, {0, 5, 0}), Vector3(2, 0, 4));
    EXPECT_EQ(Vector3::Min({1, 5, 3}, {4, 2, 6}), Vector3(1, 2, 3));
    EXPECT_EQ(Vector3::Max({1, 5, 3}, {4, 2, 6}), Vector3(4, 5, 6));
    EXPECT_EQ(Vector3::Distance({1, 1, 1}, {1, 4, 5}), 5.0f);
    EXPECT_EQ(Vector3(Vector2(1, 2), 3), Vector3(1, 2, 3));
    EXPECT_EQ(Vector2(Vector3(1, 2, 3)), Vector2(1, 2));
    EXPECT_EQ(Vector4(Vector3(1, 2, 3), 1), Vector4(1, 2, 3, 1));
    EXPECT_TRUE(Vector3::ApproxEqual({1, 2, 3}, {1, 2, 3.000001f}));
    EXPECT_FALSE(Vector3::ApproxEqual({1, 2, 3}, {1, 2, 3.01f}));
}

TEST(Color, HexParsing) {
    const struct {
        const char* text;
        Color expected;
    } good[] = {
        {"#ff0000", Color::red()},
        {"#FF0000FF", Color::red()},
        {"#00ff0080", Color(0, 1, 0, 128 / 255.0f)},
        {"#000000", Color::black()},
        {"#00000000", Color::clear()},
        {"FFFFFF", Color::white()},
        {"#3366cc", Color(0.2f, 0.4f, 0.8f, 1)},
    };
    // The good cases show that the # is optional, that letter case is ignored and that six digits
    // mean an alpha of 1.
    for (const auto& g : good) {
        SCOPED_TRACE(g.text);
        const auto c = Color::FromHex(g.text);
        ASSERT_TRUE(c.has_value());
        EXPECT_TRUE(Color::ApproxEqual(*c, g.expected, 1e-6f)) << ::testing::PrintToString(*c);
    }
    // Several of these have an accepted length, such as "#ff 000" and "#-f0000", so each character
    // must be checked too; a lenient number parser could let a space or sign pass.
    const char* bad[] = {"", "#", "#fff", "#ff00", "#ff000", "#ff00000", "#ff0000f", "#ff0000fff", "#gg0000",
                         "#ff 000", "##ff0000", "#ff0000\n", "0xff0000", " #ff0000", "#-f0000"};
    for (const char* b : bad) {
        SCOPED_TRACE(::testing::PrintToString(std::string(b)));
        EXPECT_FALSE(Color::FromHex(b).has_value());
    }
    EXPECT_EQ(Color(0.2f, 0.4f, 0.8f, 1).ToHex(), "#3366CCFF");
}

TEST(Color, ArithmeticAndConversions) {
    EXPECT_EQ(Color(), Color(0, 0, 0, 0));
    EXPECT_EQ(Color(1, 0, 0).a, 1.0f);
    EXPECT_EQ(Color::Lerp(Color::black(), Color::white(), 0.5f), Color(0.5f, 0.5f, 0.5f, 1));
    EXPECT_EQ(Color::Lerp(Color::black(), Color::white(), 3.0f), Color::white());
    // Nothing is clamped, alpha included: 0 + (1 - 0) * 2 = 2.
    EXPECT_EQ(Color::LerpUnclamped(Color::clear(), Color(1, 1, 1, 1), 2.0f), Color(2, 2, 2, 2));
    EXPECT_EQ(Color(1, 0.5f, 0.25f, 1) * Color(0.5f, 0.5f, 0.5f, 0.5f), Color(0.5f, 0.25f, 0.125f, 0.5f));
    EXPECT_EQ(Color::white() * 0.5f, Color(0.5f, 0.5f, 0.5f, 0.5f));
    EXPECT_EQ(Color::red() + Color::green() - Color::green(), Color::red());
    const Color32 c32(Color(1, 0.5f, 0, 2));
    // 0.5 * 255 = 127.5 rounds up to 128, and the alpha of 2 is clamped to 255.
    EXPECT_EQ(c32, Color32(255, 128, 0, 255));
    EXPECT_TRUE(Color::ApproxEqual(Color(Color32(255, 0, 51, 255)), Color(1, 0, 0.2f, 1)));
    EXPECT_EQ(Color32::FromRGBA(0x11223344).ToRGBA(), 0x11223344u);
}

TEST(Rect, Basics) {
    const Rect r(1, 2, 4, 6);
    EXPECT_EQ(r.xMax(), 5.0f);
    EXPECT_EQ(r.yMax(), 8.0f);
    EXPECT_EQ(r.center(), Vector2(3, 5));
    EXPECT_EQ(r.size(), Vector2(4, 6));
    EXPECT_EQ(r.position(), Vector2(1, 2));
    // The minimum edges belong to the rect, the maximum edges do not: x = 5 is 1 + 4 and lies
    // outside.
    EXPECT_TRUE(r.Contains({1, 2}));
    EXPECT_FALSE(r.Contains({5, 2}));
    EXPECT_TRUE(r.Overlaps(Rect(4, 7, 10, 10)));
    // This rect starts exactly at xMax, and sharing an edge is no overlap.
    EXPECT_FALSE(r.Overlaps(Rect(5, 2, 1, 1)));
    EXPECT_EQ(Rect::MinMaxRect(1, 2, 5, 8), r);
}

TEST(Bounds, Basics) {
    // The second value is the half size, so the size is twice that.
    Bounds b{{0, 0, 0}, {1, 2, 3}};
    EXPECT_EQ(b.size(), Vector3(2, 4, 6));
    EXPECT_EQ(b.min(), Vector3(-1, -2, -3));
    EXPECT_EQ(b.max(), Vector3(1, 2, 3));
    // Unlike Rect, the maximum corner is inside.
    EXPECT_TRUE(b.Contains({1, 2, 3}));
    EXPECT_FALSE(b.Contains({1.1f, 0, 0}));
    // Only the side that must grow moves; min stays, so the centre shifts from x = 0 to x = 2.
    b.Encapsulate(Vector3(5, 0, 0));
    EXPECT_EQ(b.min(), Vector3(-1, -2, -3));
    EXPECT_EQ(b.max(), Vector3(5, 2, 3));
    b.Encapsulate(Bounds::FromMinMax({-2, 0, 0}, {0, 10, 0}));
    EXPECT_EQ(b.min(), Vector3(-2, -2, -3));
    EXPECT_EQ(b.max(), Vector3(5, 10, 3));
}
