// Framework cameras: set-up, view measures, moves to a stored set-up, and the
// registry by object name.
#include <gtest/gtest.h>

#include <cmath>

#include "EngineFixture.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/math/Mathf.h"
#include "engine/math/Quaternion.h"
#include "engine/platform/Screen.h"
#include "engine/tween/Ease.h"
#include "graphics/CameraBase.h"
#include "graphics/CameraInfo.h"
#include "graphics/CameraManager.h"
#include "graphics/FocusCamera.h"

using namespace Engine;
using Quillmoor::CameraBase;
using Quillmoor::CameraInfo;
using Quillmoor::CameraManager;
using Quillmoor::FocusCamera;

namespace {

// Sixty of these steps make one second, which the frame counts below rely on.
constexpr float kFrame = 1.0f / 60.0f;

// Compares by component, so a failure names the axis. It reports the line in here and not the
// caller's, which is why loops add a trace.
void ExpectNear(Vector3 actual, Vector3 expected, float eps = 1e-4f) {
    EXPECT_NEAR(actual.x, expected.x, eps);
    EXPECT_NEAR(actual.y, expected.y, eps);
    EXPECT_NEAR(actual.z, expected.z, eps);
}

// Gives each test a camera manager, reached through its static instance, and a way to step the
// world by whole frames.
class CameraManagerTest : public TestSupport::EngineFixture {
protected:
    void SetUp() override {
        CameraManager::CreateObject(nullptr);
        manager = CameraManager::instance();
        ASSERT_NE(manager, nullptr);
    }
    static void Step(int frames = 1) {
        for (int i = 0; i < frames; ++i) World::Get().Step(kFrame);
    }

    CameraManager* manager = nullptr;
};

TEST_F(CameraManagerTest, SetUpOverridesTheClipPlanesOfAnExistingCamera) {
    // Created inactive and switched on last, so the engine camera with its planes at 5 and 50 is
    // in place before the object becomes active. The values differ from 0.1 and 20 so that the
    // override can be seen.
    auto* o = GameObject::Create("Existing", {.active = false});
    auto* engineCamera = o->AddComponent<Camera>();
    engineCamera->SetNearClipPlane(5.0f);
    engineCamera->SetFarClipPlane(50.0f);
    auto* c = o->AddComponent<CameraBase>();
    o->SetActive(true);
    EXPECT_EQ(c->myCamera(), engineCamera);  // reused, not a second camera
    EXPECT_FLOAT_EQ(engineCamera->nearClipPlane(), 0.1f);
    EXPECT_FLOAT_EQ(engineCamera->farClipPlane(), 20.0f);

    auto* created = manager->CreateCamera<CameraBase>("Fresh");
    ASSERT_NE(created->myCamera(), nullptr);
    EXPECT_FLOAT_EQ(created->myCamera()->nearClipPlane(), 0.1f);
    EXPECT_FLOAT_EQ(created->myCamera()->farClipPlane(), 20.0f);
    // Cameras made by the manager hang below its own transform.
    EXPECT_EQ(created->transform()->parent(), manager->transform());
}

// At 800 by 400 the aspect is 2. For depth 4 and a 60 degree field of view the height is 2 * 4 *
// tan(30) = 4.619 and the width 9.238. Divided by the size (2, 0.5), this gives a scale of (4.619,
// 9.238).
TEST_F(CameraManagerTest, ViewMeasuresAtADepthFollowTheCameraPose) {
    Screen::SetResolution(800, 400);
    auto* c = manager->CreateCamera<CameraBase>("Measure");
    c->myCamera()->SetFieldOfView(60.0f);
    // An odd pose: the view measures must come out in the camera's own axes.
    c->transform()->SetLocalPosition({1.0f, 2.0f, 3.0f});
    c->transform()->SetLocalRotation(Quaternion::Euler(20.0f, 35.0f, 10.0f));
    const Vector3 forward = c->transform()->forward();
    // Half the field of view, since the view height is built from two equal right triangles.
    const float halfTan = std::tan(30.0f * Mathf::Deg2Rad);

    struct Case {
        float depth;
        Vector2 size;
    };
    for (const Case& k : {Case{1.0f, {1.0f, 1.0f}}, Case{7.5f, {1.0f, 1.0f}}, Case{4.0f, {2.0f, 0.5f}}}) {
        SCOPED_TRACE(testing::Message() << "depth " << k.depth);
        const float height = 2.0f * k.depth * halfTan;
        const float width = height * 2.0f;  // aspect 800 / 400
        Vector3 scale = c->GetScaleFromNearFarDistance(k.depth, k.size);
        EXPECT_NEAR(scale.x, width / k.size.x, 1e-3f);
        EXPECT_NEAR(scale.y, height / k.size.y, 1e-3f);
        EXPECT_EQ(scale.z, 0.0f);
        ExpectNear(c->GetPositionFromNearFarDistance(k.depth), Vector3{1.0f, 2.0f, 3.0f} + forward * k.depth, 1e-3f);
    }
}

// A second camera posed as the target of the moves.
CameraInfo TargetInfo(CameraManager* manager) {
    // Every value set here differs from that of a fresh camera, so a move that forgets one of them
    // fails. The camera stays registered under "Target" during the test.
    auto* target = manager->CreateCamera<CameraBase>("Target");
    target->transform()->SetLocalPosition({4.0f, -2.0f, 8.0f});
    target->transform()->SetLocalRotation(Quaternion::Euler(0.0f, 90.0f, 0.0f));
    target->myCamera()->SetFieldOfView(30.0f);
    target->myCamera()->SetNearClipPlane(1.0f);
    target->myCamera()->SetFarClipPlane(100.0f);
    return CameraInfo(target);
}

// A length of 0 has to apply the whole set-up and call back inside DOPlay itself. The three later
// frames show that no tween is left behind to call a second time.
TEST_F(CameraManagerTest, MoveOfNoLengthArrivesAndCallsBackAtOnce) {
    const CameraInfo info = TargetInfo(manager);
    auto* c = manager->CreateCamera<CameraBase>("Mover");
    int calls = 0;
    c->DOPlay(info, 0.0f, Ease::OutQuad, [&calls] { ++calls; });
    // No frame has run.
    EXPECT_EQ(calls, 1);
    ExpectNear(c->transform()->localPosition(), info.localPos);
    EXPECT_TRUE(Quaternion::ApproxEqual(c->transform()->localRotation(), info.localRot));
    EXPECT_FLOAT_EQ(c->myCamera()->fieldOfView(), 30.0f);
    EXPECT_FLOAT_EQ(c->myCamera()->nearClipPlane(), 1.0f);
    EXPECT_FLOAT_EQ(c->myCamera()->farClipPlane(), 100.0f);
    Step(3);
    EXPECT_EQ(calls, 1);

    // A null callback is allowed.
    c->DOPlay(CameraInfo(c), 0.0f, Ease::Linear, nullptr);
    // A negative length is refused with an exception instead of being treated like 0.
    EXPECT_THROW(c->DOPlay(info, -1.0f, Ease::Linear, nullptr), std::invalid_argument);
}

TEST_F(CameraManagerTest, MoveBlendsEveryValueAndCallsBackOnArrival) {
    const CameraInfo info = TargetInfo(manager);
    auto* c = manager->CreateCamera<CameraBase>("Mover");  // at the origin, fov 60, clips 0.1 / 20
    int calls = 0;
    c->DOPlay(info, 1.0f, Ease::Linear, [&calls] { ++calls; });
    // Thirty frames are half of the second, so a linear move shows plain averages: field of view
    // (60 + 30) / 2 = 45, near (0.1 + 1) / 2 = 0.55, far (20 + 100) / 2 = 60.
    Step(30);  // made between frames, it runs from the first one on
    EXPECT_EQ(calls, 0);
    ExpectNear(c->transform()->localPosition(), {2.0f, -1.0f, 4.0f}, 1e-3f);
    EXPECT_NEAR(c->myCamera()->fieldOfView(), 45.0f, 1e-3f);
    EXPECT_NEAR(c->myCamera()->nearClipPlane(), 0.55f, 1e-4f);
    EXPECT_NEAR(c->myCamera()->farClipPlane(), 60.0f, 1e-3f);
    // Normalised component-wise blend halfway from identity to 90 degrees of
    // yaw is the same rotation as 45 degrees of yaw.
    EXPECT_TRUE(Quaternion::ApproxEqual(c->transform()->localRotation(), Quaternion::Euler(0.0f, 45.0f, 0.0f), 1e-4f));
    // Brings the count to 61 frames, one more than the second needs, so that rounding in the
    // summed time cannot delay the arrival past the check.
    Step(31);
    EXPECT_EQ(calls, 1);
    ExpectNear(c->transform()->localPosition(), info.localPos);
    EXPECT_FLOAT_EQ(c->myCamera()->farClipPlane(), 100.0f);
}

TEST_F(CameraManagerTest, MoveStopsQuietlyWhenTheCameraIsDestroyed) {
    const CameraInfo info = TargetInfo(manager);
    auto* c = manager->CreateCamera<CameraBase>("Mover");
    int calls = 0;
    c->DOPlay(info, 0.5f, Ease::Linear, [&calls] { ++calls; });
    // The move takes 30 frames and the camera goes after 5. The 60 frames that follow run well
    // past the planned arrival, so a callback that was still pending would show.
    Step(5);
    manager->DestroyCamera("Mover");
    Step(60);
    EXPECT_EQ(calls, 0);
}

// Lookup takes the first entry with that exact name and only then checks its type, so a match of
// the wrong type gives null and the search does not go on.
TEST_F(CameraManagerTest, NamesResolveToTheFirstRegisteredCamera) {
    auto* first = manager->CreateCamera<CameraBase>("Cam");
    auto* second = manager->CreateCamera<FocusCamera>("Cam");
    EXPECT_EQ(manager->cameras().size(), 2u);
    EXPECT_EQ(manager->GetCamera<CameraBase>("Cam"), first);
    // The first match is not a focus camera, and hides the later one that is.
    EXPECT_EQ(manager->GetCamera<FocusCamera>("Cam"), nullptr);
    EXPECT_EQ(manager->GetCamera<CameraBase>("cam"), nullptr);  // exact names only

    // These turn false once their object is gone, which the raw pointers could not tell.
    Ref<CameraBase> firstRef(first), secondRef(second);
    // An unknown name and a null camera are both ignored. The cast selects the overload that takes
    // a camera, not a name.
    manager->DestroyCamera("Nobody");
    manager->DestroyCamera(static_cast<CameraBase*>(nullptr));
    EXPECT_EQ(manager->cameras().size(), 2u);

    // Removes just the first of the two; the second then answers to the name. The refs are read
    // after a step, when the destruction has been carried out.
    manager->DestroyCamera("Cam");
    Step();
    EXPECT_FALSE(firstRef);
    ASSERT_TRUE(secondRef);
    EXPECT_EQ(manager->GetCamera<FocusCamera>("Cam"), second);
    EXPECT_EQ(manager->cameras().size(), 1u);
}

// The registry also accepts cameras it did not create. Adding one twice leaves a single entry, and
// removing it ends the registration but not the object's life.
TEST_F(CameraManagerTest, AddKeepsOneEntryAndRemoveLeavesTheObject) {
    auto* o = GameObject::Create("Outside");
    auto* c = o->AddComponent<FocusCamera>();
    manager->AddCamera(c);
    manager->AddCamera(c);
    EXPECT_EQ(manager->cameras().size(), 1u);
    EXPECT_EQ(manager->GetCamera<FocusCamera>("Outside"), c);

    Ref<FocusCamera> ref(c);
    manager->RemoveCamera(c);
    Step();
    EXPECT_EQ(manager->GetCamera<CameraBase>("Outside"), nullptr);
    EXPECT_TRUE(ref);
    // Destroying by name no longer reaches it.
    manager->DestroyCamera("Outside");
    Step();
    EXPECT_TRUE(ref);
}

}  // namespace
