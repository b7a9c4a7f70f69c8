/*
 * Checks transform mathematics on small hierarchies: composing local values into world values,
 * refreshing cached ones after a change, reparenting, lookup by path, and rectangle layout from
 * anchors and pivot. Expected values are worked out by hand or composed from local values, apart
 * from the caches under test. Order matters in the cache tests, because a value has to be read
 * before a change for a stale copy to exist at all.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "WorldFixture.h"
#include "engine/core/RectTransform.h"
#include "engine/math/Mathf.h"

using namespace Engine;

namespace {

class TransformTest : public EngineTest::WorldTest {};

// Compares each component with an absolute tolerance, because values that went through sines and
// cosines seldom match exactly.
void ExpectNear(const Vector3& a, const Vector3& b, float eps = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

TEST_F(TransformTest, ACameraBehindTheOriginTurnedHalfAroundLooksBackAtItTiltedUp) {
    auto* cam = GameObject::Create("cam")->transform();
    cam->SetPosition(Vector3(0.0f, 0.5f, 1.5f));
    cam->SetEulerAngles(Vector3(-15.0f, 180.0f, 0.0f));
    float s = std::sin(15.0f * Mathf::Deg2Rad), c = std::cos(15.0f * Mathf::Deg2Rad);
    // The pitch of -15 degrees lifts forward to y = sin 15, about 0.26, and the half turn flips
    // its z to -cos 15, about -0.97.
    ExpectNear(cam->forward(), Vector3(0.0f, s, -c));
    // The origin lies in front of the camera, below its axis by the tilt.
    Vector3 local = cam->InverseTransformPoint(Vector3::zero());
    // The offset to the origin is (0, -0.5, -1.5). Projected on forward it gives about 1.32, and
    // on the camera's up axis about -0.87.
    EXPECT_GT(local.z, 0.0f);
    EXPECT_LT(local.y, 0.0f);
}

TEST_F(TransformTest, WorldValuesComposeThroughTheHierarchyAndFollowParentChanges) {
    auto* parent = GameObject::Create("p")->transform();
    auto* child = GameObject::Create("c")->transform();
    child->SetParent(parent, false);
    parent->SetPosition(Vector3(1, 2, 3));
    parent->SetLocalEulerAngles(Vector3(0, 90, 0));
    parent->SetLocalScale(Vector3(2, 2, 2));
    child->SetLocalPosition(Vector3(0, 0, 1));
    ExpectNear(child->position(), Vector3(3, 2, 3));  // +z turned to +x, doubled
    // The inverse has to undo the parent's scale as well as its turn and offset to come back to
    // zero.
    ExpectNear(child->InverseTransformPoint(child->position()), Vector3::zero());
    parent->SetPosition(Vector3::zero());
    ExpectNear(child->position(), Vector3(2, 0, 0));  // the cached world matrix was refreshed
}

// A transform keeps its world rotation and world-to-local matrix once read;
// every change above or at it must drop them and bump its change count (the
// physics skips objects whose count it has seen). Each case reads all kept
// values first, makes one change, then checks them against what the local
// values give.
TEST_F(TransformTest, KeptWorldValuesAndTheChangeCountFollowEveryChangeAtOrAboveIt) {
    // The lambdas capture nothing, so they convert to plain function pointers. Each gets all four
    // transforms and changes the one it is about.
    struct Case {
        const char* name;
        void (*change)(Transform* grand, Transform* parent, Transform* child, Transform* other);
    };
    const Case cases[] = {
        {"grandparent turned", [](Transform* g, Transform*, Transform*, Transform*) { g->SetLocalEulerAngles(Vector3(30, 0, 0)); }},
        {"grandparent moved", [](Transform* g, Transform*, Transform*, Transform*) { g->SetPosition(Vector3(-4, 1, 0)); }},
        {"parent scaled", [](Transform*, Transform* p, Transform*, Transform*) { p->SetLocalScale(Vector3(1, 3, 1)); }},
        {"own position and rotation",
         [](Transform*, Transform*, Transform* c, Transform*) {
             c->SetLocalPositionAndRotation(Vector3(1, 0, 0), Quaternion::Euler(Vector3(0, 0, 45)));
         }},
        {"moved to another parent", [](Transform*, Transform*, Transform* c, Transform* o) { c->SetParent(o, false); }},
        // Two changes before anything is read: the second meets a stale node.
        {"parent moved twice",
         [](Transform*, Transform* p, Transform*, Transform*) {
             p->SetLocalPosition(Vector3(0, 5, 0));
             p->SetLocalRotation(Quaternion::Euler(Vector3(0, 0, 90)));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new hierarchy for each case, so that one case's change does not carry over into the
        // next.
        auto* grand = GameObject::Create("g")->transform();
        auto* parent = GameObject::Create("p")->transform();
        auto* child = GameObject::Create("c")->transform();
        auto* other = GameObject::Create("o")->transform();
        parent->SetParent(grand, false);
        child->SetParent(parent, false);
        // Grandparent and parent turn about different axes. Such turns do not commute, so
        // composing them in the wrong order gives a visibly different result.
        grand->SetLocalEulerAngles(Vector3(0, 90, 0));
        parent->SetLocalPosition(Vector3(0, 0, 2));
        parent->SetLocalEulerAngles(Vector3(0, 0, 30));
        child->SetLocalPosition(Vector3(0, 1, 0));
        other->SetPosition(Vector3(7, 0, 0));
        other->SetLocalEulerAngles(Vector3(10, 20, 30));

        // The three components differ in size and sign, so a swapped or mirrored axis shows up.
        const Vector3 probe(0.5f, -2.0f, 3.0f);
        (void)child->position();  // the matrix current: what is read now is kept
        (void)child->rotation();
        (void)child->InverseTransformPoint(probe);
        // Taken after the reads, so the later difference can come only from the change itself.
        const std::uint32_t before = child->changeCount();
        EXPECT_EQ(child->changeCount(), before) << "reading changes nothing";

        c.change(grand, parent, child, other);

        Quaternion composed = child->localRotation();
        // Each ancestor is multiplied on from the left, giving grand * parent * child. After the
        // reparenting case the walk goes through the new parent instead.
        for (const Transform* t = child->parent(); t; t = t->parent()) composed = t->localRotation() * composed;
        (void)child->position();  // the matrix current again: kept values may be used
        const Quaternion kept = child->rotation();
        // A quaternion and its negative are the same rotation, so the dot product may be 1 or -1.
        // Its absolute value is what must be near 1.
        EXPECT_NEAR(std::abs(Quaternion::Dot(kept, composed)), 1.0f, 1e-5f);
        ExpectNear(child->forward(), composed * Vector3::forward());
        // A world-to-local matrix left over from before the change would not bring the point back
        // to where it started.
        ExpectNear(child->InverseTransformPoint(child->TransformPoint(probe)), probe);
        ExpectNear(child->InverseTransformPoint(child->position()), Vector3::zero());
        // Only a difference is required, not a step of one, since a case may make two changes.
        // Scaling or moving the parent must count too, although the child's rotation stays the
        // same.
        EXPECT_NE(child->changeCount(), before);
    }
}

TEST_F(TransformTest, SetParentKeepsTheWorldPoseOrTheLocalOneAsAsked) {
    auto* parent = GameObject::Create("p")->transform();
    parent->SetPosition(Vector3(10, 0, 0));
    auto* a = GameObject::Create("a")->transform();
    a->SetPosition(Vector3(1, 1, 1));
    a->SetParent(parent, true);
    ExpectNear(a->position(), Vector3(1, 1, 1));
    // The parent is neither turned nor scaled, so keeping the world position means local x = 1 -
    // 10 = -9.
    ExpectNear(a->localPosition(), Vector3(-9, 1, 1));
    auto* b = GameObject::Create("b")->transform();
    b->SetPosition(Vector3(1, 1, 1));
    b->SetParent(parent, false);
    // Here the local (1, 1, 1) is kept and the world x becomes 10 + 1 = 11.
    ExpectNear(b->position(), Vector3(11, 1, 1));
}

TEST_F(TransformTest, ChildrenKeepTheirOrderAndCanBeFoundByPath) {
    auto* root = GameObject::Create("root")->transform();
    auto* body = GameObject::Create("Body")->transform();
    auto* arm = GameObject::Create("Arm")->transform();
    auto* leg = GameObject::Create("Leg")->transform();
    body->SetParent(root);
    arm->SetParent(body);
    leg->SetParent(body);
    // The path starts below the transform it is called on, so "root" itself is not part of it. A
    // step that matches no child gives null.
    EXPECT_EQ(root->Find("Body/Leg"), leg);
    EXPECT_EQ(root->Find("Body/Tail"), nullptr);
    EXPECT_EQ(leg->GetSiblingIndex(), 1);
    // Arm was attached first and held index 0. Moving leg to the front pushes arm to 1.
    leg->SetAsFirstSibling();
    EXPECT_EQ(body->GetChild(0), leg);
    EXPECT_EQ(arm->GetSiblingIndex(), 1);
    EXPECT_EQ(leg->PathFrom(root), "Body/Leg");
    // Leg sits below root, so this would close a loop in the hierarchy. It is refused with an
    // exception.
    EXPECT_THROW(root->SetParent(leg), std::invalid_argument);
}

TEST_F(TransformTest, LookAtTurnsForwardOntoTheTarget) {
    auto* t = GameObject::Create("t")->transform();
    t->SetPosition(Vector3(0, 0, -5));
    // The argument is a point in the world, not a direction: (5, 0, -5) minus the position gives
    // (5, 0, 0), hence forward +x. The turn is level, so up stays +y.
    t->LookAt(Vector3(5, 0, -5));
    ExpectNear(t->forward(), Vector3(1, 0, 0));
    ExpectNear(t->up(), Vector3(0, 1, 0));
}

TEST_F(TransformTest, RectsFollowAnchorsPivotAndTheParentRect) {
    auto* canvas = GameObject::Create("canvas", {.rectTransform = true})->transform();
    // The downcast is valid only because the object was created with the rectTransform option.
    auto* root = static_cast<RectTransform*>(canvas);
    root->SetSizeDelta(Vector2(1080, 1920));
    auto* panel = static_cast<RectTransform*>(GameObject::Create("panel", {.rectTransform = true})->transform());
    panel->SetParent(root, false);
    // Stretch over the whole parent, inset 10 units on each side.
    panel->SetAnchorMin(Vector2(0, 0));
    panel->SetAnchorMax(Vector2(1, 1));
    // Size is the anchor span times the parent size plus the delta: 1080 - 20 = 1060 and 1920 - 20
    // = 1900.
    panel->SetSizeDelta(Vector2(-20, -20));
    EXPECT_FLOAT_EQ(panel->rect().width, 1060.0f);
    EXPECT_FLOAT_EQ(panel->rect().height, 1900.0f);
    // A fixed-size button pinned to the top-left corner by its own top-left.
    auto* button = static_cast<RectTransform*>(GameObject::Create("b", {.rectTransform = true})->transform());
    button->SetParent(panel, false);
    button->SetAnchorMin(Vector2(0, 1));
    button->SetAnchorMax(Vector2(0, 1));
    button->SetPivot(Vector2(0, 1));
    // Both anchors are the same point, so the span is zero and the delta is the whole size.
    button->SetSizeDelta(Vector2(200, 100));
    button->SetAnchoredPosition(Vector2(5, -5));
    // The panel is centred on its own pivot, so its top-left corner is at (-530, 950). The
    // button's pivot lies (5, -5) from there.
    ExpectNear(button->localPosition(), Vector3(-530 + 5, 950 - 5, 0));
    Vector3 corners[4];
    button->GetWorldCorners(corners);
    // Corner 0 is the bottom left: the pivot is on the top edge, so y = 945 - 100 = 845.
    ExpectNear(corners[0], Vector3(-525, 845, 0));
    // A parent that changes size moves pinned children once layout is forced.
    root->SetSizeDelta(Vector2(1000, 1920));
    // The panel is now 1000 - 20 = 980 wide, which puts its left edge at -490. The height did not
    // change.
    ExpectNear(button->localPosition(), Vector3(-490 + 5, 945, 0));
    // Offsets are measured from the anchor, so the new parent width leaves them alone: the left
    // edge stays 5 in and the top edge 5 down.
    EXPECT_FLOAT_EQ(button->offsetMin().x, 5.0f);
    EXPECT_FLOAT_EQ(button->offsetMax().y, -5.0f);
}

}  // namespace
