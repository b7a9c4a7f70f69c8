// Orbiting camera: polar arithmetic, placement on both axes, aiming, clip
// planes and field of view, and the decaying zig-zag shakes.
#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>
#include <string>
#include <vector>

#include "EngineFixture.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/reflect/Json.h"
#include "engine/reflect/TypeRegistry.h"
#include "graphics/CameraTypes.h"
#include "graphics/FocusCamera.h"
#include "graphics/Polar.h"

using namespace Engine;
using Quillmoor::FocusCamera;
using Quillmoor::Polar;
using Axis = FocusCamera::PolarAxis;

namespace {

// The expected shake values below are fractions of this step, so changing it changes them too.
constexpr float kFrame = 1.0f / 60.0f;

void ExpectNear(Vector3 actual, Vector3 expected, float eps = 1e-4f) {
    EXPECT_NEAR(actual.x, expected.x, eps);
    EXPECT_NEAR(actual.y, expected.y, eps);
    EXPECT_NEAR(actual.z, expected.z, eps);
}

// The axis is a template setting; this stands in for a template that picks it.
class AxisFocusCamera : public FocusCamera {
public:
    // Make() passes the axis through AddComponent, so the setting is there from construction on
    // and before the first frame.
    explicit AxisFocusCamera(Axis axis = Axis::Y) { _polarAxis = axis; }
    void SetAxis(Axis axis) { _polarAxis = axis; }
};

// The range is [-180, 180): 540 becomes 180 after one turn, which counts as -180, and -190 becomes
// 170. The same angle goes into both fields because both follow the same rule.
TEST(PolarTest, AnglesAreBroughtIntoTheHalfOpenTurn) {
    struct Case {
        float in, out;
    };
    for (const Case& c : {Case{180.0f, -180.0f}, Case{-180.0f, -180.0f}, Case{540.0f, -180.0f}, Case{-190.0f, 170.0f},
                          Case{179.5f, 179.5f}, Case{360.0f, 0.0f}, Case{-720.0f, 0.0f}, Case{725.0f, 5.0f}}) {
        SCOPED_TRACE(c.in);
        Polar p(5.0f, c.in, c.in);
        EXPECT_FLOAT_EQ(p.distance, 5.0f);
        EXPECT_FLOAT_EQ(p.h, c.out);
        EXPECT_FLOAT_EQ(p.v, c.out);
    }
    // Just below -180 rounds to a whole turn; it must not come out as +180.
    const float r = Polar::NormalizeAngle(std::nextafter(-180.0f, -200.0f));
    // Both bounds are needed, as a result of exactly 180 would break just the second.
    EXPECT_GE(r, -180.0f);
    EXPECT_LT(r, 180.0f);
}

TEST(PolarTest, SumsAndDifferencesNormaliseAndBlendsDoNot) {
    // The constructor already turns 190 into -170, and adding 180 gives 10. In the difference
    // below, -170 - 20 = -190 becomes 170, and 100 + 90 = 190 becomes -170.
    Polar sum = Polar(5.0f, 190.0f, 0.0f) + Polar(0.0f, 180.0f, 0.0f);
    EXPECT_FLOAT_EQ(sum.distance, 5.0f);
    EXPECT_FLOAT_EQ(sum.h, 10.0f);
    Polar diff = Polar(3.0f, -170.0f, 100.0f) - Polar(1.0f, 20.0f, -90.0f);
    EXPECT_FLOAT_EQ(diff.distance, 2.0f);
    EXPECT_FLOAT_EQ(diff.h, 170.0f);
    EXPECT_FLOAT_EQ(diff.v, -170.0f);

    // The blend runs over the raw numbers and not the short way around: halfway from 170 to -170
    // is 0, not 180. The rate is held to 0 to 1, so -1 gives `a` and 3 gives `b`. At 0.25 the
    // angle is 170 - 0.25 * 340 = 85.
    const Polar a(2.0f, 170.0f, 10.0f), b(4.0f, -170.0f, 30.0f);
    struct Case {
        float rate, d, h, v;
    };
    for (const Case& c : {Case{0.5f, 3.0f, 0.0f, 20.0f}, Case{-1.0f, 2.0f, 170.0f, 10.0f}, Case{3.0f, 4.0f, -170.0f, 30.0f},
                          Case{0.25f, 2.5f, 85.0f, 15.0f}}) {
        SCOPED_TRACE(c.rate);
        Polar p = Polar::Lerp(a, b, c.rate);
        EXPECT_FLOAT_EQ(p.distance, c.d);
        EXPECT_NEAR(p.h, c.h, 1e-4f);
        EXPECT_FLOAT_EQ(p.v, c.v);
    }
    Polar wide;  // fields set directly stay as they are
    wide.h = 300.0f;
    // Normalising would have turned the 300 into -60.
    EXPECT_FLOAT_EQ(Polar::Lerp(Polar(), wide, 1.0f).h, 300.0f);
}

class FocusCameraTest : public TestSupport::EngineFixture {
protected:
    // The time scale is global state. A test that stops time can leave early through a fatal
    // assertion, so it is set back here, where later tests are covered in that case too.
    void TearDown() override {
        Time::SetTimeScale(1.0f);
        EngineFixture::TearDown();
    }
    // Builds a camera on its own object, without a camera manager.
    AxisFocusCamera* Make(Axis axis = Axis::Y) {
        auto* o = GameObject::Create("Focus");
        return o->AddComponent<AxisFocusCamera>(axis);
    }
    static void Step(int frames = 1) {
        for (int i = 0; i < frames; ++i) World::Get().Step(kFrame);
    }
};

TEST_F(FocusCameraTest, StartsWithItsDefaults) {
    auto* c = Make();
    EXPECT_EQ(c->polarAxis(), Axis::Y);
    EXPECT_FLOAT_EQ(c->baseSize(), 10.0f);
    EXPECT_FLOAT_EQ(c->nearFarSize(), 10.0f);
    ExpectNear(c->focusPoint(), Vector3::zero());
    EXPECT_TRUE(c->shakes().empty());
    EXPECT_FLOAT_EQ(c->myCamera()->nearClipPlane(), 0.1f);
    EXPECT_FLOAT_EQ(c->myCamera()->farClipPlane(), 20.0f);
}

TEST_F(FocusCameraTest, PlacesAndAimsByPolarOnEitherAxis) {
    struct Case {
        Axis axis;
        Polar polar;
        Vector3 focus, position, up;
    };
    // On axis Y the offset from the focus is x = d cos v sin h, y = -d sin v, z = d cos v cos h;
    // on axis Z it is x = d cos v sin h, y = d cos v cos h, z = d sin v. With d = 10 and v = -45
    // on Y, this gives y = z = 7.071. Looking straight along the usual up direction would leave
    // the roll undefined, so the overhead rows expect another one.
    const Case cases[] = {
        {Axis::Y, Polar(10, 0, 0), {0, 0, 0}, {0, 0, 10}, {0, 1, 0}},
        {Axis::Y, Polar(10, 90, 0), {0, 0, 0}, {10, 0, 0}, {0, 1, 0}},
        {Axis::Y, Polar(10, 0, 90), {0, 0, 0}, {0, -10, 0}, {0, 0, 1}},  // overhead: forward as up
        {Axis::Y, Polar(10, 0, -45), {0, 0, 0}, {0, 7.0710678f, 7.0710678f}, {0, 0.7071068f, -0.7071068f}},
        {Axis::Y, Polar(5, 0, 0), {1, 2, 3}, {1, 2, 8}, {0, 1, 0}},
        {Axis::Z, Polar(10, 0, 0), {0, 0, 0}, {0, 10, 0}, {0, 0, -1}},
        {Axis::Z, Polar(10, 0, 90), {0, 0, 0}, {0, 0, 10}, {0, 1, 0}},  // overhead: up as up
        {Axis::Z, Polar(10, 90, 0), {0, 0, 0}, {10, 0, 0}, {0, 0, -1}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << "axis " << int(k.axis) << " polar " << k.polar.distance << ", "
                                        << k.polar.h << ", " << k.polar.v);
        auto* c = Make(k.axis);
        c->SetFocusPoint(k.focus);
        c->SetPolar(k.polar);
        Step();
        Transform* t = c->transform();
        ExpectNear(t->localPosition(), k.position);
        ExpectNear(t->forward(), (k.focus - k.position).normalized());
        ExpectNear(t->up(), k.up);
        // Removed at once and not at the end of a frame, so that the next case steps without this
        // camera.
        Object::DestroyImmediate(c->gameObject());
    }
}

// Axis X leaves the position to others but still turns the camera towards the focus, here the
// origin. On the other axes the stored polar sets the position again in each frame.
TEST_F(FocusCameraTest, PolarXLeavesThePositionAndPlacingByHandLastsOneFrame) {
    auto* x = Make(Axis::X);
    x->transform()->SetLocalPosition({3, 4, 5});
    x->SetPolar(Polar(10, 30, 30));
    Step();
    ExpectNear(x->transform()->localPosition(), {3, 4, 5});
    ExpectNear(x->transform()->forward(), Vector3(-3, -4, -5).normalized());

    auto* c = Make();
    c->SetPolar(Polar(10, 0, 0));
    Step();
    // Acts without a frame and does not store its argument: the distance stays 10, and the next
    // step goes back to the stored polar.
    c->SetPositionByFocusPolar(Polar(4, 90, 0));
    ExpectNear(c->transform()->localPosition(), {4, 0, 0});
    EXPECT_FLOAT_EQ(c->polar().distance, 10.0f);
    Step();
    ExpectNear(c->transform()->localPosition(), {0, 0, 10});
}

TEST_F(FocusCameraTest, SetterKeepsThePolarUnnormalised) {
    auto* c = Make();
    // The fields are filled one by one because the constructor would bring 450 down to 90. The
    // position comes out the same either way, as sine and cosine repeat after a full turn.
    Polar p;
    p.distance = 10.0f;
    p.h = 450.0f;  // a quarter turn past a full one
    c->SetPolar(p);
    EXPECT_FLOAT_EQ(c->polar().h, 450.0f);
    Step();
    ExpectNear(c->transform()->localPosition(), {10, 0, 0});
}

TEST_F(FocusCameraTest, ClipPlanesAndFieldOfViewFitTheFocus) {
    struct Case {
        float dist, nearFarSize, baseSize, near, far, fov;
    };
    // Near and far lie half the near-far size before and behind the focus, with near held at 0.01
    // or more and far at 2000 or less: 4 - 5 = -1 gives 0.01, and 1990 + 20 = 2010 gives 2000. The
    // field of view is 2 * atan(base size / distance), so equal values give 90 degrees.
    const Case cases[] = {
        {4, 10, 10, 0.01f, 9, 2 * std::atan(2.5f) * 57.29578f},  // near would be negative
        {100, 10, 100, 95, 105, 90},
        {1990, 40, 1990, 1970, 2000, 90},  // far capped
        {10, 0, 5.7735027f, 10, 10, 60},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.dist);
        auto* c = Make();
        // The angles are arbitrary, since just the distance enters the planes and the field of
        // view.
        c->SetPolar(Polar(k.dist, 20, 10));
        c->SetNearFarSize(k.nearFarSize);
        c->SetBaseSize(k.baseSize);
        Step();
        EXPECT_NEAR(c->myCamera()->nearClipPlane(), k.near, 1e-3f);
        EXPECT_NEAR(c->myCamera()->farClipPlane(), k.far, 1e-3f);
        EXPECT_NEAR(c->myCamera()->fieldOfView(), k.fov, 1e-3f);
        Object::DestroyImmediate(c->gameObject());
    }
}

// X offsets from the rest position over the first frames.
std::vector<float> Offsets(FocusCamera* c, Vector3 rest, Vector3 axis, int frames) {
    std::vector<float> out;
    for (int i = 0; i < frames; ++i) {
        World::Get().Step(kFrame);
        // Projects the offset onto `axis`, which has to be of unit length for the result to be the
        // signed distance moved.
        out.push_back(Vector3::Dot(c->transform()->localPosition() - rest, axis));
    }
    return out;
}

TEST_F(FocusCameraTest, ShakesZigZagWithFallingAmplitudeAndAddUp) {
    struct Case {
        Vector3 direction;
        float length, duration;
        float first[3];
    };
    // The offset is length * |direction| * remaining time / duration, with the sign changing from
    // frame to frame. After one frame of a 1 s shake, 59/60 = 0.98333 is left, then -58/60 and
    // 57/60. The second row has strength 2 * 0.5 = 1 and starts at 119/120.
    const Case cases[] = {
        {{1, 0, 0}, 1.0f, 1.0f, {0.98333f, -0.96667f, 0.95f}},
        {{0, 2, 0}, 0.5f, 2.0f, {0.99167f, -0.98333f, 0.975f}},  // direction length scales
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.duration);
        auto* c = Make();
        c->SetPolar(Polar(10, 0, 0));
        Step();
        c->Shake(k.direction, k.length, k.duration);
        const Vector3 axis = k.direction.normalized();
        std::vector<float> o = Offsets(c, {0, 0, 10}, axis, 3);
        for (int i = 0; i < 3; ++i) EXPECT_NEAR(o[i], k.first[i], 1e-3f) << "frame " << i;
        Object::DestroyImmediate(c->gameObject());
    }

    // Two overlapping shakes: each contributes on its own axis.
    auto* c = Make();
    c->SetPolar(Polar(10, 0, 0));
    c->Shake({1, 0, 0}, 1.0f, 1.0f);
    Step();
    // Added one frame later, so the two shakes are out of step: the first is in its second frame
    // at -58/60, the second in its first at 29/30. Both come to 0.96667, with opposite signs.
    c->Shake({0, 1, 0}, 1.0f, 0.5f);
    Step();
    ExpectNear(c->transform()->localPosition(), {-0.96667f, 0.96667f, 10.0f}, 1e-3f);
    EXPECT_EQ(c->shakes().size(), 2u);
}

TEST_F(FocusCameraTest, ShakeEndsAfterItsDurationAndLeavesTheRestPosition) {
    auto* c = Make();
    c->SetPolar(Polar(10, 0, 0));
    c->Shake({1, 0, 0}, 1.0f, 1.0f);
    // A shake of 1 s lasts 60 frames. The checks at 58 and 61 leave room for rounding in the
    // summed time on both sides of the end.
    Step(58);
    EXPECT_EQ(c->shakes().size(), 1u);
    Step(3);
    EXPECT_TRUE(c->shakes().empty());
    ExpectNear(c->transform()->localPosition(), {0, 0, 10});

    // With a duration of 0 the ratio of remaining time to duration has no value, so the shake has
    // to be dropped before it adds an offset.
    c->Shake({1, 0, 0}, 1.0f, 0.0f);  // no length: gone on its first frame, nothing moved
    Step();
    EXPECT_TRUE(c->shakes().empty());
    ExpectNear(c->transform()->localPosition(), {0, 0, 10});
}

// Waiting means that a shake keeps its remaining time and its sign, not just that its offset is
// hidden. After both pauses it therefore starts with the same values as a new one.
TEST_F(FocusCameraTest, ShakesWaitWhileTimeStopsOrTheCameraIsOrthographic) {
    auto* c = Make();
    c->SetPolar(Polar(10, 0, 0));
    c->SetBaseSize(3.0f);
    c->Shake({1, 0, 0}, 1.0f, 1.0f);

    Time::SetTimeScale(0.0f);
    Step(5);
    ExpectNear(c->transform()->localPosition(), {0, 0, 10});
    ASSERT_EQ(c->shakes().size(), 1u);
    EXPECT_FLOAT_EQ(c->shakes()[0].time, 1.0f);
    Time::SetTimeScale(1.0f);

    // Time runs again here, so it is the orthographic mode alone that holds the shake back. The
    // base size then serves directly as the orthographic size.
    c->myCamera()->SetOrthographic(true);
    Step(5);
    ExpectNear(c->transform()->localPosition(), {0, 0, 10});
    EXPECT_FLOAT_EQ(c->myCamera()->orthographicSize(), 3.0f);
    ASSERT_EQ(c->shakes().size(), 1u);
    EXPECT_FLOAT_EQ(c->shakes()[0].time, 1.0f);

    c->myCamera()->SetOrthographic(false);
    std::vector<float> o = Offsets(c, {0, 0, 10}, {1, 0, 0}, 2);
    EXPECT_NEAR(o[0], 0.98333f, 1e-3f);
    EXPECT_NEAR(o[1], -0.96667f, 1e-3f);
}

}  // namespace

namespace {

// Turns a reading error into an exception, so a value that cannot be read fails the test instead
// of passing unnoticed.
class PlainRead final : public Engine::ReadContext {
protected:
    void Raise(const std::string& message) override { throw std::runtime_error(message); }
};

TEST_F(FocusCameraTest, TemplatesNameTheCamerasAndCarryTheirSettings) {
    Quillmoor::RegisterCameraTypes();
    Quillmoor::RegisterCameraTypes();  // a second call is harmless
    for (const char* name : {"CameraBase", "FocusCamera", "CameraManager"})
        EXPECT_NE(TypeRegistry::Find(name), nullptr) << name;

    // Set the axis as a template file would.
    auto* original = GameObject::Create("Focus")->AddComponent<FocusCamera>();
    // Goes through the registered field because the axis has no public setter on the plain camera.
    // The binding must accept the enum value by its name, "Z".
    const Engine::FieldBinding* axisField = TypeRegistry::Find("FocusCamera")->FindField("_polarAxis");
    ASSERT_NE(axisField, nullptr);
    PlainRead context;
    axisField->Read(original, Json("Z"), context);
    EXPECT_EQ(original->polarAxis(), Axis::Z);
    // These values differ from the defaults of 10, 10 and the origin, so the copy can have them
    // only from the original.
    original->SetBaseSize(3.0f);
    original->SetNearFarSize(4.0f);
    original->SetFocusPoint({1, 2, 3});
    // Set to show the opposite: unlike the settings above, the clip planes must not reach the
    // copy.
    original->myCamera()->SetNearClipPlane(5.0f);
    original->myCamera()->SetFarClipPlane(50.0f);

    GameObject* copy = GameObject::Instantiate(original->gameObject(), nullptr);
    auto* c = copy->GetComponent<FocusCamera>();
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->polarAxis(), Axis::Z);
    EXPECT_FLOAT_EQ(c->baseSize(), 3.0f);
    EXPECT_FLOAT_EQ(c->nearFarSize(), 4.0f);
    ExpectNear(c->focusPoint(), {1, 2, 3});
    // Whatever the template's camera had, a new one starts from the short planes.
    EXPECT_FLOAT_EQ(c->myCamera()->nearClipPlane(), 0.1f);
    EXPECT_FLOAT_EQ(c->myCamera()->farClipPlane(), 20.0f);
}

}  // namespace
