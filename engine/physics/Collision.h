#pragma once
#include "engine/math/Vector3.h"
#include "engine/physics/Collider.h"

namespace Engine {

class Rigidbody;

// What one side of a new contact learns about it. The pointers are valid for
// the duration of the call; keep a Ref to hold on to them.
struct Collision {
    Collider* collider = nullptr;    // the other collider
    Rigidbody* rigidbody = nullptr;  // the other collider's body; empty for a static collider
    Vector3 point;                   // contact point in world space
    Vector3 normal;                  // world-space contact normal, pointing from the other collider to this one
    Vector3 relativeVelocity;        // this body's velocity minus the other's, just before the contact

    GameObject* gameObject() const { return collider ? collider->gameObject() : nullptr; }
};

}  // namespace Engine
