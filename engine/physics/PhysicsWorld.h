#pragma once
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "engine/math/Vector3.h"

class btDefaultCollisionConfiguration;
class btCollisionDispatcher;
class btBroadphaseInterface;
class btSequentialImpulseConstraintSolver;
class btDiscreteDynamicsWorld;
class btCollisionObject;

namespace Engine {

class Collider;
class GameObject;
class Rigidbody;

// The one physics simulation of the process, made on first use. Once a body
// or collider has entered it, it advances in the frame's Start stage (after
// first-frame hooks, before per-frame hooks) by whole fixed steps taken from
// the scaled frame time: the remainder carries over to the next frame, and at
// most maxSubSteps steps run per frame (a longer backlog is dropped, so a
// stalled frame does not snowball). A time scale of 0 stops it.
//
// Each fixed step: objects whose scale changed get new shapes; transforms
// moved by code put their bodies there; the simulation steps; dynamic bodies
// write their poses to their transforms; then every new contact pair is
// reported to every component of both objects, OnTriggerEnter when one of the
// colliders is a trigger, OnCollisionEnter otherwise. A pair reports again only
// after it has been apart. Collisions need one non-kinematic body; triggers need
// one body of any kind; two static colliders never meet.
class PhysicsWorld {
public:
    static constexpr float kDefaultFixedTimeStep = 1.0f / 50.0f;
    static constexpr int kDefaultMaxSubSteps = 4;

    static PhysicsWorld& Get();
    // The simulation if it exists; never makes one.
    static PhysicsWorld* Find();
    // Drops the simulation and its frame hook (tests). Bodies and colliders
    // still alive leave it and enter the next one when they are next enabled.
    static void Reset();

    ~PhysicsWorld();
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    Vector3 gravity() const { return _gravity; }
    void SetGravity(const Vector3& gravity);
    float fixedTimeStep() const { return _fixedTimeStep; }
    // Throws std::invalid_argument unless step is positive and finite.
    void SetFixedTimeStep(float step);
    int maxSubSteps() const { return _maxSubSteps; }
    // Throws std::invalid_argument when steps is below 1.
    void SetMaxSubSteps(int steps);

    // What the frame hook does with the frame's scaled delta time.
    void Advance(float deltaTime);
    // One step of `step` seconds as described above, outside the frame clock.
    void Simulate(float step);

    // Fixed steps simulated so far.
    std::int64_t stepCount() const { return _stepCount; }
    // Bodies taking part in the simulation now.
    int bodyCount() const { return static_cast<int>(_bodies.size()); }
    btDiscreteDynamicsWorld& bulletWorld() { return *_world; }

private:
    friend class Rigidbody;
    friend class Collider;
    PhysicsWorld();

    struct Contact;
    // Takes part in contacts now: on its own or as part of a simulated body.
    static bool Participating(const Collider* collider);
    static Collider* ColliderOf(const btCollisionObject* object, int part);
    // Rebuilds the simulation's view of one object after one of its bodies or
    // colliders changed: which colliders shape which body, which stand alone.
    void Refresh(GameObject* object);
    void AddBody(Rigidbody* body, bool keepPose);
    void RemoveBody(Rigidbody* body);
    void AddStandalone(Collider* collider, int group);
    void RemoveStandalone(Collider* collider);
    void ForgetPairs(int handle);
    void EnsureHook();
    void PrepareStep();
    void WriteBack();
    void CollectContacts(std::vector<Contact>& out);
    void Deliver(const std::vector<Contact>& contacts);

    std::unique_ptr<btDefaultCollisionConfiguration> _configuration;
    std::unique_ptr<btCollisionDispatcher> _dispatcher;
    std::unique_ptr<btBroadphaseInterface> _broadphase;
    std::unique_ptr<btSequentialImpulseConstraintSolver> _solver;
    std::unique_ptr<btDiscreteDynamicsWorld> _world;

    std::vector<Rigidbody*> _bodies;       // in the simulation, in the order they entered
    std::vector<Collider*> _standalone;    // colliders with their own collision objects
    std::vector<std::pair<int, int>> _touching;  // collider handle pairs in contact after the last step, sorted
    Vector3 _gravity{0.0f, -9.81f, 0.0f};
    float _fixedTimeStep = kDefaultFixedTimeStep;
    int _maxSubSteps = kDefaultMaxSubSteps;
    double _accumulator = 0.0;
    std::int64_t _stepCount = 0;
    int _hookToken = 0;
};

// Makes the physics components known to content files by type name
// ("Rigidbody", "BoxCollider"); safe to call more than once.
void RegisterPhysicsTypes();

}  // namespace Engine
