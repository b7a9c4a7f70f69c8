/*
 * Ties one Bullet body to a scene object. Enabling, disabling and destroying only change flags and
 * then ask PhysicsWorld to refresh the object, which decides what is simulated. UseShape builds
 * the shape from the solid colliders, and Configure turns mass, kinematic mode and gravity into
 * Bullet settings. Poses pass both ways through PlaceFromTransform and WriteToTransform; both end
 * in RememberTransform, whose snapshot lets TransformMoved and BodyMoved tell which side has
 * changed since.
 */
#include "engine/physics/Rigidbody.h"

#include <btBulletDynamicsCommon.h>

#include <cmath>
#include <stdexcept>

#include "engine/core/Log.h"
#include "engine/physics/BulletMath.h"
#include "engine/physics/BulletPool.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/reflect/FieldCodec.h"

namespace Engine {

using PhysicsMath::FromBullet;
using PhysicsMath::ToBullet;

namespace {

// Without a solid collider a body has no extent; it gets the inertia of a unit cube.
btVector3 UnitCubeInertia(float mass) {
    // A solid cube of side 1 has m * (1 + 1) / 12 about each axis, so a mass of 3 gives 0.5.
    float i = mass / 6.0f;
    return btVector3(i, i, i);
}

// Callers run this before they test whether the body is simulated, so a bad mode throws even where
// the force would be ignored.
void CheckMode(ForceMode mode) {
    switch (mode) {
        case ForceMode::Force:
        case ForceMode::Impulse:
        case ForceMode::VelocityChange:
        case ForceMode::Acceleration:
            return;
    }
    throw std::invalid_argument("ForceMode out of range");
}

}  // namespace

void Rigidbody::DeclareFields(FieldList<Rigidbody>& fields) {
    fields.Add("mass", &Rigidbody::_mass).Add("isKinematic", &Rigidbody::_isKinematic).Add("useGravity", &Rigidbody::_useGravity);
}

// The comma expression runs BulletPool::Install before this object's first Bullet allocation. The
// shapes are declared ahead of _body, so they are destroyed after the body that points to them.
Rigidbody::Rigidbody() : _emptyShape((BulletPool::Install(), std::make_unique<btEmptyShape>())) {
    // With a null motion state Bullet copies no poses by itself; they are exchanged explicitly by
    // the methods below.
    btRigidBody::btRigidBodyConstructionInfo info(_mass, nullptr, _emptyShape.get(), UnitCubeInertia(_mass));
    _body = std::make_unique<btRigidBody>(info);
    _body->setUserPointer(this);
    _body->setUserIndex(PhysicsMath::kOwnerRigidbody);
    _body->getWorldTransform().getOpenGLMatrix(_syncedBodyPose.data());
}

// Find rather than Get, so that destroying a body never creates a simulation.
Rigidbody::~Rigidbody() {
    if (_inWorld)
        if (PhysicsWorld* w = PhysicsWorld::Find()) w->RemoveBody(this);
}

void Rigidbody::SetMass(float mass) {
    // The negated comparison also refuses NaN, for which every ordering test is false.
    if (!(mass > 0.0f) || !std::isfinite(mass)) throw std::invalid_argument("Rigidbody mass must be positive");
    _mass = mass;
    if (_inWorld) Configure();
}

void Rigidbody::SetIsKinematic(bool isKinematic) {
    if (_isKinematic == isKinematic) return;
    _isKinematic = isKinematic;
    // The broadphase group changes with it, which needs the body re-entered.
    if (_simulated)
        if (PhysicsWorld* w = PhysicsWorld::Find()) w->Refresh(gameObject());
}

void Rigidbody::SetUseGravity(bool useGravity) {
    _useGravity = useGravity;
    if (_inWorld) Configure();
}

Vector3 Rigidbody::velocity() const { return FromBullet(_body->getLinearVelocity()); }

void Rigidbody::SetVelocity(const Vector3& velocity) {
    _body->setLinearVelocity(ToBullet(velocity));
    // Setting zero does not wake the body, so clearing the velocity of a sleeping body leaves it
    // asleep.
    if (_inWorld && !_isKinematic && velocity != Vector3::zero()) _body->activate(true);
}

Vector3 Rigidbody::angularVelocity() const { return FromBullet(_body->getAngularVelocity()); }

void Rigidbody::SetAngularVelocity(const Vector3& angularVelocity) {
    _body->setAngularVelocity(ToBullet(angularVelocity));
    if (_inWorld && !_isKinematic && angularVelocity != Vector3::zero()) _body->activate(true);
}

Vector3 Rigidbody::position() const { return FromBullet(_body->getWorldTransform().getOrigin()); }

Quaternion Rigidbody::rotation() const { return FromBullet(_body->getWorldTransform().getRotation()); }

void Rigidbody::AddForce(const Vector3& force, ForceMode mode) {
    CheckMode(mode);
    if (!_inWorld || _isKinematic) return;
    btVector3 f = ToBullet(force);
    switch (mode) {
        case ForceMode::Force:
            _body->applyCentralForce(f);
            break;
        case ForceMode::Acceleration:
            // Bullet divides the force by the mass, so multiplying first cancels it: 10 on a mass
            // of 2 applies 20 and still accelerates by 10.
            _body->applyCentralForce(f * _mass);
            break;
        case ForceMode::Impulse:
            _body->applyCentralImpulse(f);
            break;
        case ForceMode::VelocityChange:
            _body->setLinearVelocity(_body->getLinearVelocity() + f);
            break;
    }
    _body->activate(true);
}

void Rigidbody::AddTorque(const Vector3& torque, ForceMode mode) {
    CheckMode(mode);
    if (!_inWorld || _isKinematic) return;
    btVector3 t = ToBullet(torque);
    switch (mode) {
        case ForceMode::Force:
            _body->applyTorque(t);
            break;
        case ForceMode::Acceleration: {
            // The torque that gives this angular acceleration: I * a in the body's frame.
            const btMatrix3x3& basis = _body->getWorldTransform().getBasis();
            // Vector times matrix multiplies by the transpose, which for a rotation is the
            // inverse: this takes the torque from world axes to the body's own, where the inertia
            // is diagonal.
            btVector3 local = t * basis;
            btVector3 inv = _body->getInvInertiaDiagLocal();
            // Bullet keeps the inverse inertia, so dividing by it multiplies by the inertia: 12
            // with an inverse of 6 needs a torque of 2. An inverse of 0 means the axis cannot
            // turn, and it gets no torque.
            for (int i = 0; i < 3; ++i) local[i] = inv[i] != 0.0f ? local[i] / inv[i] : 0.0f;
            _body->applyTorque(basis * local);
            break;
        }
        case ForceMode::Impulse:
            _body->applyTorqueImpulse(t);
            break;
        case ForceMode::VelocityChange:
            _body->setAngularVelocity(_body->getAngularVelocity() + t);
            break;
    }
    _body->activate(true);
}

void Rigidbody::Sleep() {
    if (!_inWorld || _isKinematic) return;
    _body->setLinearVelocity(btVector3(0, 0, 0));
    _body->setAngularVelocity(btVector3(0, 0, 0));
    // Bullet ignores this call while the state is DISABLE_DEACTIVATION; Configure takes
    // non-kinematic bodies out of that state.
    _body->setActivationState(ISLAND_SLEEPING);
}

void Rigidbody::WakeUp() {
    if (_inWorld && !_isKinematic) _body->activate(true);
}

bool Rigidbody::IsSleeping() const { return _inWorld && _body->getActivationState() == ISLAND_SLEEPING; }

void Rigidbody::SyncFromTransform() {
    if (!_inWorld) return;
    PhysicsWorld* w = PhysicsWorld::Find();
    if (w && transform()->lossyScale() != _builtScale) w->Refresh(gameObject());
    // Tested again because Refresh can change whether the body is in the simulation.
    if (!_inWorld) return;
    PlaceFromTransform(false);
    std::vector<Collider*> colliders;
    GetComponents(colliders);
    // Solid parts follow through the compound; colliders that are in the simulation themselves
    // have to be placed one by one.
    for (Collider* c : colliders)
        if (c->_inWorld) c->PlaceFromTransform();
}

void Rigidbody::OnEnable() {
    if (GetComponent<Rigidbody>() != this)
        Log::Warning("Only the first Rigidbody of a scene object is simulated: " + gameObject()->name());
    // Set before Refresh, which works from the flags. The warning above does not end the call.
    _simulated = true;
    PhysicsWorld::Get().Refresh(gameObject());
}

void Rigidbody::OnDisable() {
    _simulated = false;
    if (PhysicsWorld* w = PhysicsWorld::Find()) w->Refresh(gameObject());
}

void Rigidbody::OnDestroy() {
    // Colliders left on the object become static ones.
    _removed = true;
    if (PhysicsWorld* w = PhysicsWorld::Find()) w->Refresh(gameObject());
}

void Rigidbody::DropShape() {
    // The body holds a plain pointer to its shape, so it must be switched to the empty one before
    // the compound is freed.
    _body->setCollisionShape(_emptyShape.get());
    _compound.reset();
    _solid.clear();
}

void Rigidbody::UseShape(const std::vector<Collider*>& solid, const Vector3& scale) {
    // The same parts, none of them rebuilt since (Refresh drops the compound
    // when one is): the compound as it stands still fits.
    if (solid == _solid && (solid.empty() ? !_compound : _compound != nullptr) && scale == _builtScale) return;
    DropShape();
    // Recorded even without solid colliders, or SyncFromTransform would see a changed scale and
    // refresh on every call.
    _builtScale = scale;
    if (solid.empty()) return;
    // Children are added in this order, so a compound child index is also an index into _solid, as
    // ColliderOfPart relies on.
    _solid = solid;
    _compound = std::make_unique<btCompoundShape>(true, static_cast<int>(solid.size()));
    for (Collider* c : solid)
        _compound->addChildShape(btTransform(btQuaternion::getIdentity(), ToBullet(c->_offset)), c->_shape.get());
    _body->setCollisionShape(_compound.get());
}

void Rigidbody::Configure() {
    // Both mode bits are cleared first, so a body leaving kinematic mode does not keep the old
    // one.
    int flags = _body->getCollisionFlags() & ~(btCollisionObject::CF_KINEMATIC_OBJECT | btCollisionObject::CF_STATIC_OBJECT);
    if (_isKinematic) {
        _body->setCollisionFlags(flags | btCollisionObject::CF_KINEMATIC_OBJECT);
        _body->setMassProps(0.0f, btVector3(0, 0, 0));
        // A kinematic body must not fall asleep, since it has to follow its transform at any time.
        _body->forceActivationState(DISABLE_DEACTIVATION);
    } else {
        btVector3 inertia = UnitCubeInertia(_mass);
        if (_compound) _compound->calculateLocalInertia(_mass, inertia);
        _body->setCollisionFlags(flags);
        _body->setMassProps(_mass, inertia);
        // Only forceActivationState can leave DISABLE_DEACTIVATION. Other states are kept, so
        // changing the mass does not wake a sleeping body.
        if (_body->getActivationState() == DISABLE_DEACTIVATION) _body->forceActivationState(ACTIVE_TAG);
    }
    // setMassProps changes only the local inertia; the world-space tensor has to be derived from
    // it again.
    _body->updateInertiaTensor();
    PhysicsWorld* w = PhysicsWorld::Find();
    Vector3 g = w ? w->gravity() : Vector3(0.0f, -9.81f, 0.0f);
    if (_useGravity) {
        _body->setFlags(_body->getFlags() & ~BT_DISABLE_WORLD_GRAVITY);
        _body->setGravity(ToBullet(g));
    } else {
        // The flag stops Bullet from giving the body the world's gravity when it is added or when
        // that gravity changes, which would overwrite the zero set next.
        _body->setFlags(_body->getFlags() | BT_DISABLE_WORLD_GRAVITY);
        _body->setGravity(btVector3(0, 0, 0));
    }
}

void Rigidbody::PlaceFromTransform(bool drive) {
    Transform* t = transform();
    btTransform pose(ToBullet(t->rotation()), ToBullet(t->position()));
    if (drive) {
        // Only the target: the step derives the kinematic body's velocity from the move.
        _body->setWorldTransform(pose);
    } else {
        // Unlike setWorldTransform, this also updates the world-space inertia tensor for the new
        // rotation.
        _body->setCenterOfMassTransform(pose);
        if (!_isKinematic) _body->activate(true);
    }
    RememberTransform();
}

bool Rigidbody::TransformMoved() const {
    Transform* t = transform();
    if (t->changeCount() == _syncedChanges) return false;  // nothing touched it since
    // A raised count alone is not a move: a transform that was changed and put back compares equal
    // and leaves the body alone.
    return t->position() != _syncedPosition || t->rotation() != _syncedRotation;
}

void Rigidbody::RememberTransform() {
    Transform* t = transform();
    _syncedPosition = t->position();
    _syncedRotation = t->rotation();
    _syncedChanges = t->changeCount();
    _body->getWorldTransform().getOpenGLMatrix(_syncedBodyPose.data());
}

// Compares the pose exactly, without a tolerance, so the smallest drift counts as movement.
bool Rigidbody::BodyMoved() const {
    std::array<float, 16> now;
    _body->getWorldTransform().getOpenGLMatrix(now.data());
    return now != _syncedBodyPose;
}

void Rigidbody::WriteToTransform() {
    const btTransform& pose = _body->getWorldTransform();
    Transform* t = transform();
    t->SetPosition(FromBullet(pose.getOrigin()));
    t->SetRotation(FromBullet(pose.getRotation()));
    // The snapshot is read back from the transform, so rounding in its conversions is not taken
    // for a move made by code.
    RememberTransform();
}

Collider* Rigidbody::ColliderOfPart(int index) const {
    if (_solid.empty()) return nullptr;
    // An index that names no part falls back to the first collider: with three parts, -1 and 3
    // both give part 0.
    if (index < 0 || index >= static_cast<int>(_solid.size())) return _solid.front();
    return _solid[static_cast<std::size_t>(index)];
}

}  // namespace Engine
