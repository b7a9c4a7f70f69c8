/*
 * Follows physics settings from template text to a simulated object. The reader builds a template,
 * which must stay out of the simulation, and Instantiate makes a copy that must enter it with the
 * same values. The last part pushes the copy, so the values are checked by their effect as well as
 * through getters.
 */
#include "PhysicsFixture.h"
#include "engine/content/TemplateReader.h"

using namespace Engine;

namespace PhysicsTest {
namespace {

class TemplateTest : public Fixture {
protected:
    void SetUp() override {
        // The base reset comes first; the physics types must be registered before the reader meets
        // their names in the text.
        Fixture::SetUp();
        RegisterPhysicsTypes();
    }
};

// A pooled fragment's template: copies must simulate with the template's values.
TEST_F(TemplateTest, ReadTemplatesAndTheirCopiesKeepThePhysicsValues) {
    const char* text = R"({
        "name": "Half",
        "components": [
            {"type": "Rigidbody", "fields": {"mass": 2.5, "useGravity": false}},
            {"type": "BoxCollider", "fields": {"center": [0, 0.25, 0], "size": [0.5, 0.1, 0.4], "isTrigger": true}},
            {"type": "BoxCollider", "enabled": false, "fields": {"size": [2, 2, 2]}}
        ]
    })";
    GameObject* half = TemplateReader::Read(text, "Half.prefab", "Prefabs/Half", "Half");
    ASSERT_NE(half, nullptr);
    EXPECT_EQ(physics().bodyCount(), 0) << "templates do not simulate";

    GameObject* copy = GameObject::Instantiate(half);
    ASSERT_NE(copy, nullptr);
    auto* rb = copy->GetComponent<Rigidbody>();
    std::vector<BoxCollider*> boxes;
    copy->GetComponents(boxes);
    ASSERT_NE(rb, nullptr);
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_FLOAT_EQ(rb->mass(), 2.5f);
    EXPECT_FALSE(rb->useGravity());
    EXPECT_FALSE(rb->isKinematic());
    EXPECT_EQ(boxes[0]->center(), Vector3(0.0f, 0.25f, 0.0f));
    EXPECT_EQ(boxes[0]->size(), Vector3(0.5f, 0.1f, 0.4f));
    EXPECT_TRUE(boxes[0]->isTrigger());
    EXPECT_FALSE(boxes[1]->enabled());
    EXPECT_TRUE(rb->isSimulated());
    // One body for the whole object, although it carries two colliders.
    EXPECT_EQ(physics().bodyCount(), 1);

    rb->AddForce({5.0f, 0.0f, 0.0f}, ForceMode::Impulse);
    // 5 / 2.5 = 2, whereas the default mass of 1 would give 5.
    EXPECT_FLOAT_EQ(rb->velocity().x, 2.0f) << "the copy has the template's mass";
    FixedSteps(5);
    EXPECT_EQ(rb->velocity().y, 0.0f) << "and its gravity setting";
}

}  // namespace
}  // namespace PhysicsTest
