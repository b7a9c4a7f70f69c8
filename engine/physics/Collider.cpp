#include "engine/physics/Collider.h"

#include <btBulletDynamicsCommon.h>

#include "engine/physics/BulletMath.h"
#include "engine/physics/BulletPool.h"
#include "engine/reflect/FieldCodec.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"

namespace Engine {

namespace {
int nextHandle = 1;
}

Collider::Collider() : _handle(nextHandle++) {}

void Collider::DeclareFields(FieldList<Collider>& fields) { fields.Add("isTrigger", &Collider::_isTrigger); }

Collider::~Collider() {
    // The lifecycle takes a collider out before deletion; this covers a world
    // torn down in an unusual order.
    if (_inWorld)
        if (PhysicsWorld* w = PhysicsWorld::Find()) w->RemoveStandalone(this);
}

void Collider::SetIsTrigger(bool isTrigger) {
    if (_isTrigger == isTrigger) return;
    _isTrigger = isTrigger;
    ShapeChanged();
}

Rigidbody* Collider::attachedRigidbody() const { return gameObject() ? gameObject()->GetComponent<Rigidbody>() : nullptr; }

void Collider::OnEnable() {
    // Set before Refresh, which reads the flag to decide what to build and add.
    _simulated = true;
    PhysicsWorld::Get().Refresh(gameObject());
}

void Collider::OnDisable() {
    _simulated = false;
    // Find, unlike Get, does not create a world just to leave it.
    if (PhysicsWorld* w = PhysicsWorld::Find()) w->Refresh(gameObject());
}

void Collider::ShapeChanged() {
    _shapeStale = true;
    if (!_simulated) return;  // shapes are built when the collider enters
    if (PhysicsWorld* w = PhysicsWorld::Find()) w->Refresh(gameObject());
}

bool Collider::NeedsShape(const Vector3& scale) const { return !_shape || _shapeStale || scale != _builtScale; }

void Collider::BuildShape(const Vector3& scale) {
    BulletPool::Install();
    _shape = CreateShape(scale, _offset);
    _builtScale = scale;
    _shapeStale = false;
}

void Collider::PlaceFromTransform() {
    Transform* t = transform();
    _syncedPosition = t->position();
    _syncedRotation = t->rotation();
    _syncedChanges = t->changeCount();
    btTransform pose(PhysicsMath::ToBullet(_syncedRotation),
                     PhysicsMath::ToBullet(_syncedPosition + _syncedRotation * _offset));
    _object->setWorldTransform(pose);
    _object->setInterpolationWorldTransform(pose);
    // The world leaves static boxes alone from step to step (PhysicsWorld's
    // DynamicsWorld): a static collider that moves has its box refreshed here.
    if (_inWorld && _object->isStaticObject() && !_object->isKinematicObject())
        if (PhysicsWorld* w = PhysicsWorld::Find()) w->bulletWorld().updateSingleAabb(_object.get());
}

bool Collider::TransformMoved() const {
    Transform* t = transform();
    if (t->changeCount() == _syncedChanges) return false;  // nothing touched it since
    return t->position() != _syncedPosition || t->rotation() != _syncedRotation;
}

}  // namespace Engine
