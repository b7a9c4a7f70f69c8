#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/math/Quaternion.h"
#include "engine/math/Vector3.h"
#include "engine/reflect/TypeInfo.h"

class btRigidBody;
class btCollisionShape;
class btCompoundShape;

namespace Engine {

class Collider;
class PhysicsWorld;

// How AddForce and AddTorque change the motion of a body of mass m over the
// fixed step dt:
//   Force           velocity change = force / m * dt, spread over the next step
//   Acceleration    velocity change = force * dt, whatever the mass
//   Impulse         velocity change = force / m, at once
//   VelocityChange  velocity change = force, at once
// For torques the inertia tensor stands in for the mass.
enum class ForceMode { Force = 0, Impulse = 1, VelocityChange = 2, Acceleration = 3 };

// A simulated body. Its shape is made of the colliders on the same object
// (trigger colliders move with it but do not shape it).
//
// Poses: after every fixed step a dynamic body's world pose is written to its
// transform. Before every fixed step, a transform that code has moved since
// then (its world pose differs from the one last exchanged with the simulation)
// puts the body there: a kinematic body is driven there over the step, any
// other body is placed there at once and woken. SyncFromTransform() does the
// same at once. So resetting a pooled object's local pose and zeroing its
// velocities needs no further call.
//
// A body on an inactive object, or a disabled body, leaves the simulation and
// re-enters with the pose of its transform when it is enabled again; its
// velocities are kept, forces added while it is out are dropped.
class Rigidbody : public Behaviour {
    ENGINE_COMPONENT(Rigidbody, Behaviour)

public:
    static void DeclareFields(FieldList<Rigidbody>& fields);
    Rigidbody();
    ~Rigidbody() override;

    float mass() const { return _mass; }
    // Throws std::invalid_argument unless mass is positive and finite.
    void SetMass(float mass);
    // A kinematic body is moved only by its transform and pushes dynamic bodies.
    bool isKinematic() const { return _isKinematic; }
    void SetIsKinematic(bool isKinematic);
    bool useGravity() const { return _useGravity; }
    void SetUseGravity(bool useGravity);

    Vector3 velocity() const;
    // A non-zero velocity wakes the body.
    void SetVelocity(const Vector3& velocity);
    // Radians per second about each world axis.
    Vector3 angularVelocity() const;
    void SetAngularVelocity(const Vector3& angularVelocity);

    // The body's pose in the simulation (its transform once written back).
    Vector3 position() const;
    Quaternion rotation() const;

    // Ignored on kinematic bodies and on bodies outside the simulation; wakes
    // the body. Throws std::invalid_argument for a mode outside ForceMode.
    void AddForce(const Vector3& force, ForceMode mode = ForceMode::Force);
    void AddTorque(const Vector3& torque, ForceMode mode = ForceMode::Force);

    // A sleeping body is not simulated until a contact, a force, a velocity
    // or a move of its transform wakes it.
    void Sleep();
    void WakeUp();
    bool IsSleeping() const;

    // Puts the body at its transform's pose now instead of before the next step.
    void SyncFromTransform();
    // Whether the body takes part in the simulation now.
    bool isSimulated() const { return _inWorld; }

protected:
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;
    bool WantsUpdates() const override { return false; }

private:
    friend class PhysicsWorld;
    friend class Collider;

    void DropShape();
    // Shapes the body from `solid`, keeping the compound when it already is.
    void UseShape(const std::vector<Collider*>& solid, const Vector3& scale);
    void Configure();
    void PlaceFromTransform(bool drive);
    bool TransformMoved() const;
    void RememberTransform();
    bool BodyMoved() const;
    void WriteToTransform();
    Collider* ColliderOfPart(int index) const;

    std::unique_ptr<btCollisionShape> _emptyShape;  // for a body without solid colliders
    std::unique_ptr<btCompoundShape> _compound;
    std::unique_ptr<btRigidBody> _body;
    std::vector<Collider*> _solid;  // the compound's parts, in order
    Vector3 _builtScale = Vector3::one();
    Vector3 _syncedPosition;  // transform pose last exchanged with the simulation
    Quaternion _syncedRotation;
    std::uint32_t _syncedChanges = 0;  // the transform's change count then
    std::array<float, 16> _syncedBodyPose{};  // the simulation's pose at that moment
    Vector3 _velocityBeforeStep;
    float _mass = 1.0f;
    bool _isKinematic = false;
    bool _useGravity = true;
    bool _simulated = false;  // enabled on an active object
    bool _removed = false;    // being destroyed: its colliders no longer belong to it
    bool _inWorld = false;
};

}  // namespace Engine
