#pragma once
#include <array>
#include <cstdint>
#include <memory>

#include "engine/core/Behaviour.h"
#include "engine/math/Quaternion.h"
#include "engine/math/Vector3.h"
#include "engine/reflect/TypeInfo.h"

class btCollisionObject;
class btCollisionShape;

namespace Engine {

class Rigidbody;
class PhysicsWorld;

// A shape that takes part in contacts. On an object with a Rigidbody it is part
// of that body; without one it is a static collider that follows its transform
// when code moves it. A trigger detects overlaps (OnTriggerEnter) and has no
// physical response. A disabled collider, or one on an inactive object, takes
// no contacts. The transform's scale applies to the shape.
class Collider : public Behaviour {
    ENGINE_COMPONENT(Collider, Behaviour)

public:
    static void DeclareFields(FieldList<Collider>& fields);
    ~Collider() override;

    bool isTrigger() const { return _isTrigger; }
    void SetIsTrigger(bool isTrigger);

    // The Rigidbody on this collider's object; empty for a static collider.
    Rigidbody* attachedRigidbody() const;

protected:
    Collider();
    void OnEnable() override;
    void OnDisable() override;
    bool WantsUpdates() const override { return false; }

    // The shape with `scale` (the object's world scale) applied, and where its
    // centre sits relative to the transform, in the transform's rotated frame.
    virtual std::unique_ptr<btCollisionShape> CreateShape(const Vector3& scale, Vector3& offset) const = 0;
    // Subclasses call this when a property that shapes the collider changes.
    void ShapeChanged();

private:
    friend class PhysicsWorld;
    friend class Rigidbody;

    // Whether the shape must be made again for this scale (or first made).
    bool NeedsShape(const Vector3& scale) const;
    void BuildShape(const Vector3& scale);
    // Places a collider that has its own collision object where its transform is.
    void PlaceFromTransform();
    bool TransformMoved() const;

    std::unique_ptr<btCollisionShape> _shape;
    std::unique_ptr<btCollisionObject> _object;  // used when not part of a body's compound shape
    Vector3 _offset;                             // scaled centre, in the transform's rotated frame
    Vector3 _builtScale = Vector3::one();        // the scale _shape was built with
    Vector3 _syncedPosition;                     // transform pose when the collision object was last placed
    Quaternion _syncedRotation;
    std::uint32_t _syncedChanges = 0;            // the transform's change count then
    Rigidbody* _body = nullptr;                  // the body whose compound shape or triggers hold this
    int _handle;                                 // stable identity for contact pairs
    bool _isTrigger = false;
    bool _shapeStale = false;  // a property that shapes it changed since it was built
    bool _simulated = false;  // enabled on an active object
    bool _inWorld = false;    // its own collision object is in the simulation
};

}  // namespace Engine
