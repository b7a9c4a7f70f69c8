/*
 * Steps the shared world and builds boxes for the physics tests. Simulated time moves either by 60
 * Hz frames or until a count of fixed steps is reached, and MakeBox gives a box with a log that
 * fills as contacts arrive. A test therefore builds its boxes, steps, and then reads the logs.
 */
#pragma once
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "EngineFixture.h"
#include "engine/core/Ref.h"
#include "engine/core/World.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Collision.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"

namespace PhysicsTest {

// Records the contacts its object receives; a handler may act on them.
class ContactLog : public Engine::Component {
public:
    std::vector<Engine::Collision> collisions;
    std::vector<Engine::Ref<Engine::Collider>> triggers;
    std::function<void(ContactLog&, const Engine::Collision&)> onCollision;

    // The contact is stored before the handler runs, so a handler that looks at the log finds the
    // current contact at its back.
    void OnCollisionEnter(const Engine::Collision& c) override {
        collisions.push_back(c);
        if (onCollision) onCollision(*this, c);
    }
    void OnTriggerEnter(Engine::Collider* other) override { triggers.push_back(other); }
};

class Fixture : public TestSupport::EngineFixture {
protected:
    static void Frame(int n = 1) {
        for (int i = 0; i < n; ++i) Engine::World::Get().Step(1.0f / 60.0f);
    }
    static Engine::PhysicsWorld& physics() { return Engine::PhysicsWorld::Get(); }
    // Runs frames until `steps` more fixed steps have been simulated.
    static void FixedSteps(int steps) {
        // Counted from the present total. Simulated time has to advance, since at a time scale of
        // 0 no step comes due and the loop would not end.
        auto target = physics().stepCount() + steps;
        while (physics().stepCount() < target) Frame();
    }

    struct Box {
        Engine::GameObject* object;
        Engine::BoxCollider* collider;
        Engine::Rigidbody* body;  // empty for a static box
        ContactLog* log;
    };
    static Box MakeBox(const char* name, Engine::Vector3 position, Engine::Vector3 size, bool dynamic) {
        auto* o = Engine::GameObject::Create(name);
        o->transform()->SetPosition(position);
        auto* log = o->AddComponent<ContactLog>();
        auto* c = o->AddComponent<Engine::BoxCollider>();
        c->SetSize(size);
        Engine::Rigidbody* b = dynamic ? o->AddComponent<Engine::Rigidbody>() : nullptr;
        return Box{o, c, b, log};
    }
};

}  // namespace PhysicsTest
