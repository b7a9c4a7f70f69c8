#include "MathTestUtil.h"
#include "engine/math/Matrix4x4.h"

using namespace Engine;

TEST(Matrix4x4, LayoutIsColumnMajor) {
    const Matrix4x4 t = Matrix4x4::Translate({1, 2, 3});
    EXPECT_EQ(t.m[12], 1.0f);
    EXPECT_EQ(t.m[13], 2.0f);
    EXPECT_EQ(t.m[14], 3.0f);
    EXPECT_EQ(t(0, 3), 1.0f);
    EXPECT_EQ(t.GetColumn(3), Vector4(1, 2, 3, 1));
    EXPECT_EQ(t.GetRow(0), Vector4(1, 0, 0, 1));
    Matrix4x4 z = Matrix4x4::zero();
    EXPECT_EQ(z, Matrix4x4());
    z.SetColumn(1, {5, 6, 7, 8});
    EXPECT_EQ(z(2, 1), 7.0f);
    EXPECT_EQ(z.transpose()(1, 2), 7.0f);
}

TEST(Matrix4x4, TRSAppliesScaleRotateTranslate) {
    const Vector3 pos(1, 2, 3);
    const Quaternion rot = Quaternion::Euler(0, 90, 0);
    const Vector3 scale(2, 3, 4);
    const Matrix4x4 m = Matrix4x4::TRS(pos, rot, scale);
    const Vector3 p(1, 1, 1);
    EXPECT_VEC3_NEAR(m.MultiplyPoint3x4(p), pos + rot * Vector3::Scale(scale, p), 1e-5f);
    EXPECT_VEC3_NEAR(m.MultiplyPoint(p), pos + rot * Vector3::Scale(scale, p), 1e-5f);
    EXPECT_VEC3_NEAR(m.MultiplyVector(p), rot * Vector3::Scale(scale, p), 1e-5f);
    EXPECT_TRUE(Matrix4x4::ApproxEqual(
        m, Matrix4x4::Translate(pos) * Matrix4x4::Rotate(rot) * Matrix4x4::Scale(scale), 1e-6f));
}

TEST(Matrix4x4, TRSInverse) {
    const struct {
        Vector3 pos;
        Vector3 euler;
        Vector3 scale;
    } cases[] = {
        {{0, 0, 0}, {0, 0, 0}, {1, 1, 1}},
        {{1, 2, 3}, {10, 20, 30}, {2, 2, 2}},
        {{-5, 0.5f, 7}, {-15, 180, 0}, {0.5f, 3, 1}},
        {{100, -20, 3}, {80, 45, -60}, {1, -1, 2}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.euler));
        const Matrix4x4 m = Matrix4x4::TRS(c.pos, Quaternion::Euler(c.euler), c.scale);
        const Matrix4x4 inv = m.inverse();
        EXPECT_TRUE(Matrix4x4::ApproxEqual(m * inv, Matrix4x4::identity(), 1e-4f));
        EXPECT_TRUE(Matrix4x4::ApproxEqual(inv * m, Matrix4x4::identity(), 1e-4f));
        const Vector3 p(0.3f, -2, 5);
        EXPECT_VEC3_NEAR(inv.MultiplyPoint(m.MultiplyPoint(p)), p, 1e-4f);
        // The inverse of a TRS is S^-1 R^-1 T^-1.
        const Matrix4x4 expected = Matrix4x4::Scale({1 / c.scale.x, 1 / c.scale.y, 1 / c.scale.z}) *
                                   Matrix4x4::Rotate(Quaternion::Inverse(Quaternion::Euler(c.euler))) *
                                   Matrix4x4::Translate(-c.pos);
        EXPECT_TRUE(Matrix4x4::ApproxEqual(inv, expected, 1e-4f));
    }
    EXPECT_EQ(Matrix4x4::zero().inverse(), Matrix4x4::zero());
    EXPECT_EQ(Matrix4x4::Scale({1, 0, 1}).inverse(), Matrix4x4::zero());
}

TEST(Matrix4x4, PerspectiveMapsNearToMinusOneAndFarToPlusOne) {
    const float n = 0.3f, f = 100.0f;
    const Matrix4x4 p = Matrix4x4::Perspective(60.0f, 16.0f / 9.0f, n, f);
    EXPECT_NEAR(p.MultiplyPoint({0, 0, n}).z, -1.0f, 1e-5f);
    EXPECT_NEAR(p.MultiplyPoint({0, 0, f}).z, 1.0f, 1e-4f);
    // A point on the view axis stays at the screen centre, z inside (-1, 1).
    const Vector3 mid = p.MultiplyPoint({0, 0, 10});
    EXPECT_NEAR(mid.x, 0.0f, 1e-6f);
    EXPECT_NEAR(mid.y, 0.0f, 1e-6f);
    EXPECT_GT(mid.z, -1.0f);
    EXPECT_LT(mid.z, 1.0f);
    // Clip w is +z: points in front of the camera have positive w.
    EXPECT_NEAR((p * Vector4(0, 0, 10, 1)).w, 10.0f, 1e-5f);
    // The top edge of the frustum (tan(fov/2) * z) lands on y = +1; right edge on x = +1.
    const float t = std::tan(30.0f * Mathf::Deg2Rad);
    EXPECT_NEAR(p.MultiplyPoint({0, t * 10, 10}).y, 1.0f, 1e-5f);
    EXPECT_NEAR(p.MultiplyPoint({t * 10 * 16.0f / 9.0f, 0, 10}).x, 1.0f, 1e-5f);
    // +x stays right and +y stays up (left-handed view, no mirroring).
    EXPECT_GT(p.MultiplyPoint({1, 1, 10}).x, 0.0f);
    EXPECT_GT(p.MultiplyPoint({1, 1, 10}).y, 0.0f);
}

TEST(Matrix4x4, Ortho) {
    const Matrix4x4 o = Matrix4x4::Ortho(-4, 4, -2, 2, 0.5f, 50.0f);
    EXPECT_VEC3_NEAR(o.MultiplyPoint({-4, -2, 0.5f}), Vector3(-1, -1, -1), 1e-6f);
    EXPECT_VEC3_NEAR(o.MultiplyPoint({4, 2, 50}), Vector3(1, 1, 1), 1e-6f);
    EXPECT_VEC3_NEAR(o.MultiplyPoint({0, 0, 25.25f}), Vector3(0, 0, 0), 1e-6f);
}

TEST(Matrix4x4, LookAt) {
    // The camera example: at (0, 0.5, 1.5) looking at the origin.
    const Vector3 eye(0, 0.5f, 1.5f);
    const Matrix4x4 view = Matrix4x4::LookAt(eye, Vector3::zero(), Vector3::up());
    const Vector3 target = view.MultiplyPoint(Vector3::zero());
    EXPECT_NEAR(target.x, 0.0f, 1e-6f);
    EXPECT_NEAR(target.y, 0.0f, 1e-6f);
    EXPECT_NEAR(target.z, eye.magnitude(), 1e-5f);
    EXPECT_VEC3_NEAR(view.MultiplyPoint(eye), Vector3::zero(), 1e-6f);
    // World +y above the target is up in view space; world -x is view right (camera faces -z).
    EXPECT_GT(view.MultiplyPoint({0, 1, 0}).y, 0.0f);
    EXPECT_GT(view.MultiplyPoint({-1, 0, 0}).x, 0.0f);
    // Same as the inverse of the camera's TRS.
    const Matrix4x4 camToWorld =
        Matrix4x4::TRS(eye, Quaternion::LookRotation(Vector3::zero() - eye, Vector3::up()), Vector3::one());
    EXPECT_TRUE(Matrix4x4::ApproxEqual(view, camToWorld.inverse(), 1e-5f));
    // Identity for a camera at the origin looking down +z.
    EXPECT_TRUE(Matrix4x4::ApproxEqual(Matrix4x4::LookAt({}, Vector3::forward()), Matrix4x4::identity(), 1e-6f));
}
