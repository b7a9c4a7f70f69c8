/*
 * Drops, moves, disables and destroys boxes in a running physics world, then checks which
 * collision and trigger entries reach the objects' contact logs and where the bodies come to rest.
 * A typical test builds its boxes, advances the simulation with Frame(n), and compares log sizes
 * and transform heights. Log entries accumulate through a test, so a count covers everything since
 * its start, and a second entry means the contact began anew. Many expected heights come from one
 * sum: the ground's top face is at 0.5, and a unit box adds half its height, so it rests at y =
 * 1.0.
 */
#include "PhysicsFixture.h"

using namespace Engine;

namespace PhysicsTest {
namespace {

class ContactTest : public Fixture {};

const Vector3 kUnit{1.0f, 1.0f, 1.0f};
const Vector3 kSlab{4.0f, 1.0f, 4.0f};  // ground, top face at y = 0.5

// Both sides of the pair are checked. The box starts at y = 2, so its lower face falls one unit,
// from 1.5 to the ground's 0.5. The long run matters because a contact that persists through
// resting must not be logged again.
TEST_F(ContactTest, ABoxLandingOnAStaticBoxGetsOneCollisionEnter) {
    Box ground = MakeBox("ground", Vector3::zero(), kSlab, false);
    Box box = MakeBox("box", {0.0f, 2.0f, 0.0f}, kUnit, true);
    Frame(150);  // falls, lands, settles and sleeps

    // ASSERT rather than EXPECT, because the code below indexes entry 0 and would read past an
    // empty log.
    ASSERT_EQ(box.log->collisions.size(), 1u);
    ASSERT_EQ(ground.log->collisions.size(), 1u);
    const Collision& hit = box.log->collisions[0];
    EXPECT_EQ(hit.collider, ground.collider);
    // A static collider has no rigidbody, so the entry is identified by its collider and object
    // alone.
    EXPECT_EQ(hit.rigidbody, nullptr);
    EXPECT_EQ(hit.gameObject(), ground.object);
    EXPECT_NEAR(hit.point.y, 0.5f, 0.05f);
    // The normal points from the other collider towards the receiver: the box is told up, while
    // the ground is told down for the same touch.
    EXPECT_TRUE(Vector3::ApproxEqual(hit.normal, Vector3::up(), 1e-3f));
    EXPECT_LT(hit.relativeVelocity.y, -3.0f) << "the speed of the fall, taken before the landing";
    const Collision& seen = ground.log->collisions[0];
    EXPECT_EQ(seen.collider, box.collider);
    EXPECT_EQ(seen.rigidbody, box.body);
    EXPECT_TRUE(Vector3::ApproxEqual(seen.normal, Vector3::down(), 1e-3f));
    EXPECT_NEAR(box.object->transform()->position().y, 1.0f, 0.02f) << "it rests on the ground";
    EXPECT_TRUE(box.log->triggers.empty());

    // Lifted clear and dropped again: a new contact.
    box.body->SetVelocity(Vector3::zero());
    // The velocity was cleared first, so this drop starts from rest like the first one. Moving the
    // transform by code breaks the old contact, which is why the landing counts as a second entry.
    box.object->transform()->SetPosition({0.0f, 2.0f, 0.0f});
    Frame(90);
    EXPECT_EQ(box.log->collisions.size(), 2u);
}

// Static colliders keep their broadphase boxes between steps; one that code
// moves must take its new place at once, or a body would fall through it.
TEST_F(ContactTest, AStaticColliderMovedUnderAFallingBoxCatchesIt) {
    // Centred at x = 10 with a width of 4, the slab spans 8 to 12, so nothing lies beneath the box
    // at x = 0 until the slab is moved.
    Box ground = MakeBox("ground", {10.0f, 0.0f, 0.0f}, kSlab, false);
    Box box = MakeBox("box", {0.0f, 3.0f, 0.0f}, kUnit, true);
    Frame(10);
    // Confirms that the box is still in free fall before the move; otherwise the single collision
    // checked later could have come from the old position.
    ASSERT_TRUE(box.log->collisions.empty());
    ground.object->transform()->SetPosition(Vector3::zero());
    Frame(120);
    ASSERT_EQ(box.log->collisions.size(), 1u);
    EXPECT_EQ(box.log->collisions[0].collider, ground.collider);
    EXPECT_NEAR(box.object->transform()->position().y, 1.0f, 0.02f) << "it rests on the moved ground";
}

struct RestCase {
    const char* name;
    Vector3 scale;
    Vector3 center;
    // The sum is 0.5 + half the scaled height - the scaled center offset. For "ScaledCenter" the
    // half height is 1 and the offset 0.5 * 2 = 1, giving 0.5 + 1 - 1 = 0.5.
    float restHeight;  // of the body's origin on the ground's top face at 0.5
};

class RestHeightTest : public ContactTest, public ::testing::WithParamInterface<RestCase> {};

TEST_P(RestHeightTest, TheBoxShapeFollowsScaleAndCenter) {
    const RestCase& c = GetParam();
    MakeBox("ground", Vector3::zero(), kSlab, false);
    Box box = MakeBox("box", {0.0f, 3.0f, 0.0f}, kUnit, true);
    // Scale and center are changed after the box is built but before the first frame, so the shape
    // must be derived from the current values and not from those at creation.
    box.object->transform()->SetLocalScale(c.scale);
    box.collider->SetCenter(c.center);
    Frame(150);
    EXPECT_NEAR(box.object->transform()->position().y, c.restHeight, 0.02f);
}

// GoogleTest appends the name returned by the lambda to the test name, so the names must be unique
// and hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Shapes, RestHeightTest,
                         ::testing::Values(RestCase{"Unit", kUnit, Vector3::zero(), 1.0f},
                                           RestCase{"Scaled", {2.0f, 0.5f, 2.0f}, Vector3::zero(), 0.75f},
                                           RestCase{"Centered", kUnit, {0.0f, 0.5f, 0.0f}, 0.5f},
                                           RestCase{"ScaledCenter", {1.0f, 2.0f, 1.0f}, {0.0f, 0.5f, 0.0f}, 0.5f}),
                         [](const auto& tested) { return std::string(tested.param.name); });

TEST_F(ContactTest, AScaleChangedWhileSimulatingReshapesTheBody) {
    MakeBox("ground", Vector3::zero(), kSlab, false);
    Box box = MakeBox("box", {0.0f, 1.5f, 0.0f}, kUnit, true);
    Frame(120);
    ASSERT_NEAR(box.object->transform()->position().y, 1.0f, 0.02f);
    box.object->transform()->SetLocalScale({1.0f, 3.0f, 1.0f});
    // At three times the height the half height is 1.5, so the lower face starts at 0.6, just
    // clear of the ground. Left at y = 1.0 the enlarged box would begin deep inside it. It then
    // settles at 0.5 + 1.5 = 2.0.
    box.object->transform()->SetPosition({0.0f, 2.1f, 0.0f});
    Frame(120);
    EXPECT_NEAR(box.object->transform()->position().y, 2.0f, 0.02f);
}

TEST_F(ContactTest, AStaticTriggerReportsEntryAndLetsTheBodyThrough) {
    Box gate = MakeBox("gate", Vector3::zero(), {2.0f, 1.0f, 2.0f}, false);
    gate.collider->SetIsTrigger(true);
    Box box = MakeBox("box", {0.0f, 2.0f, 0.0f}, kUnit, true);
    Frame(90);

    // One entry on either side although the overlap lasts several frames: triggers report the
    // entry, not the stay.
    ASSERT_EQ(box.log->triggers.size(), 1u);
    EXPECT_EQ(box.log->triggers[0], gate.collider);
    ASSERT_EQ(gate.log->triggers.size(), 1u);
    EXPECT_EQ(gate.log->triggers[0], box.collider);
    EXPECT_TRUE(box.log->collisions.empty());
    EXPECT_TRUE(gate.log->collisions.empty());
    EXPECT_LT(box.object->transform()->position().y, -3.0f) << "a trigger has no physical response";
    EXPECT_LT(box.body->velocity().y, -10.0f);
}

// Neither side is driven by forces here: the sensor is placed by code before every frame, and the
// wall is static. The pair must still be found because one side carries a body, even a kinematic
// one.
TEST_F(ContactTest, AKinematicBodyWithATriggerMovedByCodeMeetsStaticColliders) {
    Box wall = MakeBox("wall", {3.0f, 0.0f, 0.0f}, kUnit, false);
    auto* mover = GameObject::Create("mover");
    auto* log = mover->AddComponent<ContactLog>();
    auto* sensor = mover->AddComponent<BoxCollider>();
    sensor->SetIsTrigger(true);
    mover->AddComponent<Rigidbody>()->SetIsKinematic(true);
    for (int i = 0; i < 60; ++i) {
        // Runs from x = 0 to 5.9 in steps of 0.1. The wall spans 2.5 to 3.5, so the sensor goes
        // right through it and out the other side, and must log a single entry for the whole pass.
        mover->transform()->SetPosition({0.1f * i, 0.0f, 0.0f});
        Frame();
    }
    ASSERT_EQ(log->triggers.size(), 1u);
    EXPECT_EQ(log->triggers[0], wall.collider);
    EXPECT_EQ(wall.log->triggers.size(), 1u);
    EXPECT_EQ(wall.object->transform()->position(), Vector3(3.0f, 0.0f, 0.0f));
}

struct DisabledCase {
    const char* name;
    bool onGround;     // which collider is switched off
    bool byObject;     // by deactivating a child object that carries it, not the component
};

class DisabledColliderTest : public ContactTest, public ::testing::WithParamInterface<DisabledCase> {};

// Checks both halves of the switch: no entries while the collider is off, then exactly one per
// side once it is back.
TEST_P(DisabledColliderTest, TakesNoContactUntilEnabledAgain) {
    const DisabledCase& c = GetParam();
    Box ground = MakeBox("ground", Vector3::zero(), kSlab, false);
    Box box = MakeBox("box", {0.0f, 2.0f, 0.0f}, kUnit, true);
    Collider* off = c.onGround ? ground.collider : box.collider;
    if (c.byObject)
        off->gameObject()->SetActive(false);
    else
        off->SetEnabled(false);
    Frame(60);
    if (c.byObject && !c.onGround) {
        // Deactivating the box's object takes its body out too, so the height is compared exactly.
        // In the other three cases the body stays simulated and falls past the ground.
        EXPECT_EQ(box.object->transform()->position().y, 2.0f) << "an inactive body stays out of the simulation";
    } else {
        EXPECT_LT(box.object->transform()->position().y, -1.0f) << "fell through";
    }
    EXPECT_TRUE(box.log->collisions.empty());
    EXPECT_TRUE(ground.log->collisions.empty());

    // The body may have gathered speed while falling through; clearing it makes the second drop
    // start from rest.
    box.body->SetVelocity(Vector3::zero());
    box.object->transform()->SetPosition({0.0f, 2.0f, 0.0f});
    if (c.byObject)
        off->gameObject()->SetActive(true);
    else
        off->SetEnabled(true);
    Frame(90);
    EXPECT_EQ(box.log->collisions.size(), 1u);
    EXPECT_EQ(ground.log->collisions.size(), 1u);
    EXPECT_NEAR(box.object->transform()->position().y, 1.0f, 0.02f);
}

// No frame runs between off and on, so comparing the touching pairs of two successive steps would
// show no change. The departure has to be noted when the switch happens for the second entry to
// appear.
TEST_P(DisabledColliderTest, LeavingAndReturningBetweenTwoStepsIsANewContact) {
    const DisabledCase& c = GetParam();
    Box ground = MakeBox("ground", Vector3::zero(), kSlab, false);
    Box box = MakeBox("box", {0.0f, 1.5f, 0.0f}, kUnit, true);
    Frame(60);
    ASSERT_EQ(box.log->collisions.size(), 1u);
    Collider* off = c.onGround ? ground.collider : box.collider;
    if (c.byObject) {
        off->gameObject()->SetActive(false);
        off->gameObject()->SetActive(true);
    } else {
        off->SetEnabled(false);
        off->SetEnabled(true);
    }
    // A short run is enough, since the box is already resting on the ground and need not fall
    // again.
    Frame(10);
    EXPECT_EQ(box.log->collisions.size(), 2u);
    EXPECT_EQ(ground.log->collisions.size(), 2u);
}

TEST_F(ContactTest, ShapesThatPassCloseWithoutTouchingMakeNoContact) {
    Box wall = MakeBox("wall", Vector3::zero(), kUnit, false);
    // The two half widths add up to 1.0, leaving a gap of 0.004 as the box falls along the wall's
    // full height. Being near enough for a candidate pair must not count as touching.
    Box box = MakeBox("box", {1.004f, 3.0f, 0.0f}, kUnit, true);  // 4 mm beside the wall
    Frame(90);
    EXPECT_LT(box.object->transform()->position().y, -3.0f);
    EXPECT_TRUE(box.log->collisions.empty());
    EXPECT_TRUE(wall.log->collisions.empty());
}

INSTANTIATE_TEST_SUITE_P(Cases, DisabledColliderTest,
                         ::testing::Values(DisabledCase{"GroundCollider", true, false},
                                           DisabledCase{"BoxCollider", false, false},
                                           DisabledCase{"GroundObject", true, true},
                                           DisabledCase{"BoxObject", false, true}),
                         [](const auto& tested) { return std::string(tested.param.name); });

TEST_F(ContactTest, ACollisionNeedsANonKinematicBody) {
    MakeBox("ground", Vector3::zero(), kSlab, false);
    // The lower face is at 0.4, which is 0.1 inside the ground, so the overlap exists from the
    // start. A kinematic body is not pushed out of it either, hence the exact height check below.
    Box box = MakeBox("box", {0.0f, 0.9f, 0.0f}, kUnit, true);  // overlapping the ground
    box.body->SetIsKinematic(true);
    Frame(30);
    EXPECT_TRUE(box.log->collisions.empty());
    EXPECT_EQ(box.object->transform()->position().y, 0.9f);
}

// The first two act from within a collision callback, the other three between frames after the box
// has landed. "Now" uses DestroyImmediate, "Later" the deferred Destroy.
enum class Removal { DestroyOtherNowInHandler, DestroySelfLaterInHandler, DestroyRestingBody, DestroyColliderNow, DestroyBodyNow };

struct RemovalCase {
    const char* name;
    Removal removal;
};

class RemovalTest : public ContactTest, public ::testing::WithParamInterface<RemovalCase> {};

// Runs under AddressSanitizer: any use of a deleted body, collider or
// component is a failure there.
TEST_P(RemovalTest, RemovingPartsMidSimulationIsSafe) {
    Box ground = MakeBox("ground", Vector3::zero(), kSlab, false);
    Box box = MakeBox("box", {0.0f, 2.0f, 0.0f}, kUnit, true);
    Box other = MakeBox("other", {0.2f, 4.0f, 0.0f}, kUnit, true);  // lands on box later
    // These references test false once their target is destroyed. The raw pointers in box give no
    // such sign, so the checks below use them only where the part they name survives.
    Ref<GameObject> boxRef = box.object;
    Ref<BoxCollider> colliderRef = box.collider;
    Ref<Rigidbody> bodyRef = box.body;
    switch (GetParam().removal) {
        case Removal::DestroyOtherNowInHandler:
            // The ground's log runs after the box's own components and before
            // the rest of the pair's calls: the box is gone mid-delivery.
            ground.log->onCollision = [boxRef](ContactLog&, const Collision& c) {
                // The comparison spares the other box, which also lands on the ground later and
                // has to survive for its height to be measured.
                if (c.gameObject() == boxRef.get()) Object::DestroyImmediate(c.gameObject());
            };
            break;
        case Removal::DestroySelfLaterInHandler:
            box.log->onCollision = [](ContactLog& self, const Collision&) { Object::Destroy(self.gameObject()); };
            break;
        default:
            break;
    }
    // Gives the box time to land, so the handler cases have already fired and the remaining ones
    // remove a part that is in live contact.
    Frame(60);
    switch (GetParam().removal) {
        case Removal::DestroyRestingBody:
            Object::Destroy(box.object);
            break;
        case Removal::DestroyColliderNow:
            Object::DestroyImmediate(box.collider);
            break;
        case Removal::DestroyBodyNow:
            Object::DestroyImmediate(box.body);
            break;
        default:
            break;
    }
    Frame(150);

    switch (GetParam().removal) {
        case Removal::DestroyOtherNowInHandler:
        case Removal::DestroySelfLaterInHandler:
        case Removal::DestroyRestingBody:
            EXPECT_FALSE(boxRef);
            EXPECT_NEAR(other.object->transform()->position().y, 1.0f, 0.05f) << "other lands on the ground";
            break;
        case Removal::DestroyColliderNow:
            EXPECT_FALSE(colliderRef);
            EXPECT_LT(box.object->transform()->position().y, -5.0f) << "a body without a shape falls through";
            EXPECT_NEAR(other.object->transform()->position().y, 1.0f, 0.05f);
            break;
        case Removal::DestroyBodyNow:
            // The collider stays as a static one, and other lands on it.
            EXPECT_FALSE(bodyRef);
            EXPECT_NEAR(box.object->transform()->position().y, 1.0f, 0.02f);
            // Stacked on the remaining collider: its top is at 1.5, and half a unit more gives
            // 2.0, against 1.0 where the box is gone.
            EXPECT_NEAR(other.object->transform()->position().y, 2.0f, 0.05f);
            break;
    }
    // The static ground is not counted. Losing only its collider leaves the box's body in the
    // world beside the other one, making 2; in the remaining cases just the other body is left.
    EXPECT_EQ(physics().bodyCount(), GetParam().removal == Removal::DestroyColliderNow ? 2 : 1);
    ASSERT_FALSE(ground.log->collisions.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RemovalTest,
    ::testing::Values(RemovalCase{"DestroyOtherNowInHandler", Removal::DestroyOtherNowInHandler},
                      RemovalCase{"DestroySelfLaterInHandler", Removal::DestroySelfLaterInHandler},
                      RemovalCase{"DestroyRestingBody", Removal::DestroyRestingBody},
                      RemovalCase{"DestroyColliderNow", Removal::DestroyColliderNow},
                      RemovalCase{"DestroyBodyNow", Removal::DestroyBodyNow}),
    [](const auto& tested) { return std::string(tested.param.name); });

}  // namespace
}  // namespace PhysicsTest
