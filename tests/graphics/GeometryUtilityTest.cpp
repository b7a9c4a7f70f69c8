// Geometry helpers: Bézier points, Heron areas, ballistic arcs, mesh areas.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "engine/render/Mesh.h"
#include "graphics/GraphicsUtility.h"
#include "graphics/MathUtil.h"
#include "graphics/MathUtility.h"

using Engine::Vector2;
using Engine::Vector3;
using Quillmoor::Math::Util;
using Quillmoor::Math::Utility;
using Quillmoor::Math::Vector2Int;

namespace {

// Compares axis by axis with an absolute tolerance, so a failure names the axis that is off.
void ExpectNear(Vector3 actual, Vector3 expected, float eps) {
    EXPECT_NEAR(actual.x, expected.x, eps);
    EXPECT_NEAR(actual.y, expected.y, eps);
    EXPECT_NEAR(actual.z, expected.z, eps);
}

}  // namespace

TEST(GeometryUtility, FracIsAlwaysInUnitRange) {
    struct Case { float value, expected; };
    // The negative values are the telling ones. Subtracting the floor gives -0.25 - (-1) = 0.75,
    // where cutting towards zero would leave -0.25. Whole numbers, negative ones included, give 0.
    for (const Case& c : std::vector<Case>{{2.75f, 0.75f}, {-0.25f, 0.75f}, {-3.0f, 0.0f}, {0.0f, 0.0f}}) {
        EXPECT_FLOAT_EQ(Utility::Frac(c.value), c.expected) << c.value;
        EXPECT_FLOAT_EQ(Util::Frac(c.value), c.expected) << c.value;
    }
}

TEST(GeometryUtility, Vector3ListKeepsOrderAndDepth) {
    const std::vector<Vector2Int> points{{1, 2}, {-3, 4}, {0, 0}};
    const std::vector<Vector3> list = Utility::GetVector3List(points, 7.5f);
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[0], Vector3(1, 2, 7.5f));
    EXPECT_EQ(list[1], Vector3(-3, 4, 7.5f));
    EXPECT_EQ(list[2], Vector3(0, 0, 7.5f));
    // Both helpers have to build the same list, compared exactly, because the coordinates are only
    // converted and not computed.
    EXPECT_EQ(Util::GetVector3List(points, 7.5f), list);
    EXPECT_TRUE(Utility::GetVector3List({}, 1.0f).empty());
}

TEST(GeometryUtility, BezierPoints) {
    const Vector3 p0(0, 0, 0), p1(1, 2, 0), p2(3, 2, 1), p3(4, 0, 2);
    struct Case { float t; Vector3 expected; };
    // The expected points are the cubic's weights written out. At t = 0.5 they are 1/8, 3/8, 3/8
    // and 1/8. At t = 2 the factor 1 - t is -1, which gives -1, 3 * 1 * 2 = 6, 3 * -1 * 4 = -12
    // and 8. The weights still sum to 1.
    const std::vector<Case> cases{
        {0.0f, p0},
        {1.0f, p3},
        {0.5f, (p0 + p1 * 3.0f + p2 * 3.0f + p3) / 8.0f},
        // Not clamped: t = 2 extrapolates along the cubic.
        {2.0f, p0 * -1.0f + p1 * 6.0f + p2 * -12.0f + p3 * 8.0f},
    };
    for (const Case& c : cases) {
        ExpectNear(Utility::GetBezier(p0, p1, p2, p3, c.t), c.expected, 1e-5f);
        ExpectNear(Util::GetBezier(p0, p1, p2, p3, c.t), c.expected, 1e-5f);
    }
}

TEST(GeometryUtility, HeronArea) {
    struct Case { Vector2 a, b, c; float expected; };
    // The first case has sides 3, 4 and 5, so the half perimeter is 6 and the area is the root of
    // 6 * 3 * 2 * 1 = 36, which is 6.
    const std::vector<Case> cases{
        {{0, 0}, {3, 0}, {0, 4}, 6.0f},
        {{0, 0}, {4, 0}, {2, 2}, 4.0f},
        {{-1, -1}, {1, -1}, {-1, 1}, 2.0f},
        // Degenerate ones are exactly zero, never the root of a rounding error.
        {{0, 0}, {1, 1}, {2, 2}, 0.0f},
        {{0.1f, 0.3f}, {0.7f, 2.1f}, {1.3f, 3.9f}, 0.0f},
        {{5, 5}, {5, 5}, {5, 5}, 0.0f},
    };
    for (const Case& c : cases) {
        const float area = Utility::GetArea(c.a, c.b, c.c);
        // Zero is compared exactly because a root magnifies small errors: a leftover of 1e-7 under
        // it would come out near 3e-4. The fourth and fifth cases are points on one line, the last
        // is a single point.
        if (c.expected == 0.0f) {
            EXPECT_EQ(area, 0.0f);
        } else {
            EXPECT_NEAR(area, c.expected, 1e-4f);
        }
    }
}

TEST(GeometryUtility, Parabolloid) {
    struct Case { float gravity; Vector3 start, goal; float height; float time; Vector3 velocity; };
    // Launch speed needed to rise 5 units at 9.8: the root of 2 * 9.8 * 5, about 9.899. Rising
    // takes 9.899 / 9.8 = 1.01 s and falling back takes the same, so a flight over level ground
    // lasts 2.02 s and covers 10 units at 4.950 per second.
    const float root98 = std::sqrt(98.0f);
    const std::vector<Case> cases{
        {-9.8f, {0, 0, 0}, {10, 0, 0}, 5.0f, 2.0f * root98 / 9.8f, {4.950f, 9.899f, 0.0f}},
        // Only the sign of gravity's magnitude matters.
        {9.8f, {0, 0, 0}, {10, 0, 0}, 5.0f, 2.0f * root98 / 9.8f, {4.950f, 9.899f, 0.0f}},
        // Starting at the apex: horizontal launch, fall time only.
        {-9.8f, {0, 5, 0}, {10, 0, 0}, 5.0f, root98 / 9.8f, {10.0f * 9.8f / root98, 0.0f, 0.0f}},
        // Along -z the arc still tilts upwards.
        {-9.8f, {1, 0, 2}, {1, 0, -8}, 5.0f, 2.0f * root98 / 9.8f, {0.0f, 9.899f, -4.950f}},
    };
    for (const Case& c : cases) {
        Vector3 velocity;
        float time = 0.0f;
        // Velocity and time are results, written through the last two arguments.
        Utility::Parabolloid(c.gravity, c.start, c.goal, c.height, velocity, time);
        EXPECT_NEAR(time, c.time, 1e-3f);
        ExpectNear(velocity, c.velocity, 2e-3f);
        Vector3 viaUtil;
        float utilTime = 0.0f;
        Util::Parabolloid(c.gravity, c.start, c.goal, c.height, viaUtil, utilTime);
        // The two helpers must agree to the last bit here, while the checks against the rounded
        // table values allow a tolerance.
        EXPECT_EQ(utilTime, time);
        EXPECT_EQ(viaUtil, velocity);
    }
}

TEST(GeometryUtility, ParabolloidLandsOnTheGoal) {
    // Start and goal differ in height, so the way up and the way down take different times. The
    // height argument, 6, is a y coordinate and not a rise above the start: the arc climbs 4 from
    // y = 2, then drops 5 to y = 1.
    const Vector3 start(1, 2, 3), goal(-4, 1, 6);
    const float g = -9.8f;
    Vector3 v;
    float t = 0.0f;
    Utility::Parabolloid(g, start, goal, 6.0f, v, t);
    // Replays the flight from the returned velocity and time. Gravity is already negative here, so
    // its term is added.
    const Vector3 landing = start + v * t + Vector3(0, 0.5f * g * t * t, 0);
    ExpectNear(landing, goal, 1e-3f);
    // The apex is reached when the vertical speed runs out.
    const float apexTime = v.y / 9.8f;
    // With a climb of 4, v.y is about 8.854 and the apex comes after about 0.90 s, at 2 + 4 = 6.
    EXPECT_NEAR(start.y + v.y * apexTime - 0.5f * 9.8f * apexTime * apexTime, 6.0f, 1e-3f);
}

TEST(GeometryUtility, MeshAreaSumsTrianglesInTheXyPlane) {
    // A null mesh counts as area 0.
    EXPECT_EQ(Quillmoor::Graphics::Utility::GetArea(nullptr), 0.0f);

    // A quad of edge 2 is two triangles of area 2 each.
    EXPECT_NEAR(Quillmoor::Graphics::Utility::GetArea(Engine::Mesh::CreateQuad(2.0f)), 4.0f, 1e-4f);

    // Depth is ignored: a triangle leaning back measures its xy shadow.
    auto mesh = Engine::Mesh::Create();
    mesh->SetVertices({{0, 0, 0}, {3, 0, 5}, {0, 4, -2}, {10, 10, 0}});
    // The triangles share the edge from vertex 0 to vertex 1, which is 3 long in the xy plane. The
    // heights over it are 4 and 10, giving 6 and 15. Counting the depths 5 and -2 would make the
    // first one larger.
    mesh->SetTriangles({0, 1, 2, 0, 1, 3});
    EXPECT_NEAR(Quillmoor::Graphics::Utility::GetArea(mesh), 6.0f + 15.0f, 1e-4f);
}
