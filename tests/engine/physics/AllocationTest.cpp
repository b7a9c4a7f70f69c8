#include "CountingAllocator.h"
#include "PhysicsFixture.h"

using namespace Engine;

namespace PhysicsTest {
namespace {

class AllocationTest : public Fixture {};

// The shape of play: a tile's collider switched off and on as it breaks and
// comes back from the pool, its two halves (bodies) shown and hidden, and a
// box resting on the ground so that contacts exist in every step. Once every
// object has been in and out once, none of this may touch the heap.
TEST_F(AllocationTest, SwitchingBodiesAndCollidersAndRestingContactsAllocateNothingOnceWarm) {
    Box ground = MakeBox("ground", Vector3::zero(), {8.0f, 1.0f, 8.0f}, false);
    Box resting = MakeBox("resting", {0.0f, 1.0f, 0.0f}, Vector3::one(), true);
    Box tile = MakeBox("tile", {3.0f, 1.0f, 0.0f}, {1.0f, 0.2f, 1.0f}, false);
    Box halves[2] = {MakeBox("left", {-3.0f, 3.0f, 0.0f}, {0.5f, 0.2f, 1.0f}, true),
                     MakeBox("right", {-2.0f, 3.0f, 0.0f}, {0.5f, 0.2f, 1.0f}, true)};
    (void)ground;
    auto cycle = [&](int i) {
        const bool broken = i % 2 == 0;
        tile.collider->SetEnabled(!broken);
        for (Box& half : halves) {
            half.object->SetActive(broken);
            if (broken) {
                half.object->transform()->SetLocalPosition({half.object->transform()->localPosition().x, 3.0f, 0.0f});
                half.body->SetVelocity(Vector3::zero());
                half.body->AddForce({0.0f, 50.0f, 0.0f});
            }
        }
        Frame(3);
    };
    for (int i = 0; i < 40; ++i) cycle(i);  // every pool and list at its working size
    ASSERT_TRUE(resting.body->isSimulated());

    TestAlloc::CountAllocations count;
    for (int i = 0; i < 200; ++i) cycle(i);
    const long made = count.count();
    EXPECT_EQ(made, 0) << "heap allocations in 200 cycles of switching and 600 frames";
    EXPECT_NEAR(resting.object->transform()->position().y, 1.0f, 0.05f) << "the resting box still rests";
}

// Shapes are kept while they fit, and made again when their size changes.
TEST_F(AllocationTest, AKeptShapeStillFollowsALaterChangeOfSize) {
    MakeBox("ground", Vector3::zero(), {8.0f, 1.0f, 8.0f}, false);
    Box box = MakeBox("box", {0.0f, 3.0f, 0.0f}, Vector3::one(), true);
    Frame(120);
    EXPECT_NEAR(box.object->transform()->position().y, 1.0f, 0.02f);
    box.object->SetActive(false);
    box.collider->SetSize({1.0f, 3.0f, 1.0f});  // changed while out of the simulation
    box.object->transform()->SetPosition({0.0f, 4.0f, 0.0f});
    box.object->SetActive(true);
    Frame(150);
    EXPECT_NEAR(box.object->transform()->position().y, 2.0f, 0.02f) << "rests on its new, taller shape";
    box.object->SetActive(false);
    box.object->transform()->SetLocalScale({1.0f, 0.5f, 1.0f});
    box.object->transform()->SetPosition({0.0f, 4.0f, 0.0f});
    box.object->SetActive(true);
    Frame(150);
    EXPECT_NEAR(box.object->transform()->position().y, 1.25f, 0.02f) << "and on its scaled one";
}

}  // namespace
}  // namespace PhysicsTest
